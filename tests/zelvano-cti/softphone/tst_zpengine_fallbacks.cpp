// The wrapper's device fall-backs on its first set-up: devices the settings
// name but the system lacks give way to the system's defaults, each with its
// notice. Real engine and kamailio in a network namespace of the test's own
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
    void cleanupTestCase();

    void unknownDevicesFallBackToTheDefaults();
};

void TestZPEngineFallbacks::initTestCase()
{
    QVERIFY(writeTones());
}

void TestZPEngineFallbacks::cleanupTestCase()
{
    stopAll();
}

void TestZPEngineFallbacks::unknownDevicesFallBackToTheDefaults()
{
    QVERIFY2(startAll(QStringLiteral("no such microphone"), QStringLiteral("no such speaker"),
                      QStringLiteral("no such bell")),
             qPrintable(reason()));
    QCOMPARE(m_errors->count(), 0);
    QCOMPARE(m_notices->count(), 3);
    QVERIFY(m_notices->at(0).at(0).toString().startsWith(
        QStringLiteral("Il device audio per il microfono indicato nelle impostazioni non ha risposto")));
    QVERIFY(m_notices->at(1).at(0).toString().startsWith(
        QStringLiteral("Il device audio per l'ascolto indicato nelle impostazioni non ha risposto")));
    QVERIFY(m_notices->at(2).at(0).toString().startsWith(
        QStringLiteral("Il device audio per la suoneria indicato nelle impostazioni non ha risposto")));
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
