// The engine driving its SIP user agent, inside a network namespace of the
// test's own: the engine is at 127.0.0.2:5080, kamailio at 127.0.0.1:5060,
// SIPp at 127.0.0.3:5090.
#include "orxcoreengine.h"
#include "sippeers.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString EngineIp = QStringLiteral("127.0.0.2");
const int EnginePort = 5080;

int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// The count once threads on their way out have left (bounded).
int settledThreadCount()
{
    int last = threadCount();
    int unchanged = 0;
    for (int round = 0; round < 100 && unchanged < 5; ++round) {
        QThread::msleep(20);
        const int now = threadCount();
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace

class TestEngineSip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initShutdownCyclesLeaveNoThreads();

private:
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    void writeIni(const QByteArray &extra = QByteArray());

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEngineSip::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestEngineSip::cleanup()
{
    m_dir.reset();
}

void TestEngineSip::writeIni(const QByteArray &extra)
{
    QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[network]\nlocalip=" + EngineIp.toLatin1() + "\nlocaludpport=" + QByteArray::number(EnginePort)
               + "\n[log]\nlogpath=" + folder().toUtf8() + "\nloglevel=LOG_DEBUG\n" + extra);
}

void TestEngineSip::initShutdownCyclesLeaveNoThreads()
{
    writeIni();
    ORXCoreEngine engine(folder());
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.shutdown(), 0);
    const int stopped = settledThreadCount();
    for (int cycle = 0; cycle < 3; ++cycle) {
        QCOMPARE(engine.init(), 0);
        QVERIFY(threadCount() > stopped);
        QCOMPARE(engine.shutdown(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), stopped, 3000);
    }
}

int main(int argc, char **argv)
{
    if (!SipPeers::enterPrivateNetwork({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}))
        return 1;
    QCoreApplication app(argc, argv);
    TestEngineSip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_enginesip.moc"
