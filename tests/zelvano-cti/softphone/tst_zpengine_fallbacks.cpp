// The wrapper's device fall-backs on its first set-up: devices the settings
// name but the system lacks give way to the system's defaults, each with its
// notice; devices the settings do not name are the defaults. Real engine and kamailio in a network namespace of the test's own
// with a PulseAudio null sink.
#include "orxqtengine.h"
#include "softphonecase.h"

#include <QTest>

using namespace SoftphoneTestBed;

class TestZPEngineFallbacks : public SoftphoneCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void unknownDevicesFallBackToTheDefaults_data();
    void unknownDevicesFallBackToTheDefaults();
};

void TestZPEngineFallbacks::initTestCase()
{
    QVERIFY(writeTones());
}

void TestZPEngineFallbacks::cleanup()
{
    stopAll();
}

// The first set-up: a device the settings name but the system lacks gives
// way to the default with a notice; a device the settings leave unnamed (a
// new user's) is the default without one.
void TestZPEngineFallbacks::unknownDevicesFallBackToTheDefaults_data()
{
    QTest::addColumn<QString>("mic");
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("ring");
    QTest::addColumn<QStringList>("notices");
    const QString micNotice = QStringLiteral("Il device audio per il microfono indicato nelle impostazioni");
    const QString speakerNotice = QStringLiteral("Il device audio per l'ascolto indicato nelle impostazioni");
    const QString ringNotice = QStringLiteral("Il device audio per la suoneria indicato nelle impostazioni");
    const QString none;
    QTest::newRow("devices the system lacks")
        << QStringLiteral("no such microphone") << QStringLiteral("no such speaker") << QStringLiteral("no such bell")
        << QStringList{micNotice, speakerNotice, ringNotice};
    QTest::newRow("no microphone or speaker named, a missing bell")
        << none << none << QStringLiteral("no such bell") << QStringList{ringNotice};
}

void TestZPEngineFallbacks::unknownDevicesFallBackToTheDefaults()
{
    QFETCH(QString, mic);
    QFETCH(QString, speaker);
    QFETCH(QString, ring);
    QFETCH(QStringList, notices);
    QVERIFY2(startAll(mic, speaker, ring), qPrintable(reason()));
    QCOMPARE(m_errors->count(), 0);
    QStringList told;
    for (const QList<QVariant> &notice : qAsConst(*m_notices))
        told << notice.at(0).toString().left(notices.value(told.size()).size());
    QCOMPARE(told, notices);
    QVERIFY(m_engine->micDeviceId() >= 0);
    QVERIFY(m_engine->speakerDeviceId() >= 0);
    QCOMPARE(m_engine->ringDeviceId(), m_engine->speakerDeviceId());
    // The defaults serve as any device does.
    QCOMPARE(m_engine->setOutputAudioValue(50), 0);
    QCOMPARE(m_engine->getOutputAudioValue(), 32.0);
    QCOMPARE(m_engine->setInputAudioValue(100), 0);
    QCOMPARE(m_engine->getInputAudioValue(), 64.0);
    QVERIFY(m_engine->startCallNotice(0));
    QVERIFY(tonePlaysOn(QStringLiteral("callNotice.wav"), m_engine->speakerDeviceId()));
    m_engine->stopCallNotice();
}

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    TestZPEngineFallbacks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_fallbacks.moc"
