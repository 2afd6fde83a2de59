/*
 * Runs the start-up cycles inside the test process, with a plain widget in the place of the main
 * window. A test sets the arguments and the exit codes, runCycles() hands StartupCycles a
 * callback, and createWindow() records what it finds at that moment and schedules the end of the
 * event loop with the next code. The checks then read those records. cleanup() has to delete the
 * last window and the application object, because a process can hold one application object at a
 * time and the next run makes its own.
 */
#include <QTest>
#include <QtEndian>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <unistd.h>
#include <vector>

#include "app/processsingleton.h"
#include "app/startupcycles.h"
#include "osalpid.h"
#include "osalprocessliveness.h"
#include "scriptedcrashreporter.h"
#include "scriptedpidimpl.h"
#include "scriptedprocesslivenessimpl.h"

// The start-up cycles in this process: the window of each cycle is a plain
// widget that ends its event loop with the next scripted code. No
// application object exists between the test functions.
class TestStartupCycles : public QObject
{
    Q_OBJECT

private:
    struct Cycle
    {
        // Turns null by itself when the widget is deleted, so the records can tell a window that
        // is still alive from one that is gone without owning it.
        QPointer<QWidget> window;
        // Used for comparing addresses only: the objects of the earlier cycles are deleted by the
        // time the checks run.
        QCoreApplication *app = nullptr;
        QString user, password, address;
        bool previousWindowGone = false;
        quint64 ownerDuringCycle = 0;
        bool translationsPresent = false;
    };

    QString m_key;
    // Owns the bytes that m_argv points into, so it must stay unchanged from setArgs() until the
    // run has ended.
    std::vector<QByteArray> m_argStorage;
    std::vector<char *> m_argv;
    int m_argc = 0;
    QList<int> m_codes;
    std::vector<Cycle> m_cycles;

    // Builds what main() would receive: setArgs({"-u", "alice"}) gives m_argc 3 and four pointers,
    // the last one null and not counted.
    void setArgs(const QList<QByteArray> &args)
    {
        m_argStorage.assign(1, QByteArrayLiteral("zelvano-cti"));
        for (const QByteArray &a : args)
            m_argStorage.push_back(a);
        m_argv.clear();
        // The pointers are taken once the storage has its final size, and data() detaches each
        // array from the caller's copy, so they lead to writable bytes of this object.
        for (QByteArray &b : m_argStorage)
            m_argv.push_back(b.data());
        m_argv.push_back(nullptr);
        m_argc = static_cast<int>(m_argStorage.size());
    }

    // The StartupCycles object is local: its destructor has run before the checks start, so a
    // window or application object they still find has outlived it.
    int runCycles()
    {
        StartupCycles cycles(m_argc, m_argv.data(), m_key,
                             [this](const QString &user, const QString &password, const QString &address) {
                                 return createWindow(user, password, address);
                             });
        return cycles.run();
    }

    QWidget *createWindow(const QString &user, const QString &password, const QString &address)
    {
        Cycle cycle;
        // The first cycle has no window before it and counts as true. For later ones back() is
        // still the previous cycle, since this one is appended further down.
        cycle.previousWindowGone = m_cycles.empty() || m_cycles.back().window.isNull();
        cycle.app = QCoreApplication::instance();
        cycle.user = user;
        cycle.password = password;
        cycle.address = address;
        cycle.ownerDuringCycle = ProcessSingleton(StartupCycles::userKey(m_key)).storedPid();
        cycle.translationsPresent = QFile::exists(QStringLiteral(":/languages/english.qm"))
            && QFile::exists(QStringLiteral(":/languages/spanish.qm"));
        auto *window = new QWidget;
        cycle.window = window;
        m_cycles.push_back(cycle);
        // With the codes used up a cycle ends with 0, so a test that sets none gets one cycle and
        // a normal end.
        const int code = m_codes.isEmpty() ? 0 : m_codes.takeFirst();
        // The exit has to come from inside the event loop, as a call made before exec() has no
        // effect; the zero timer fires only once the loop runs.
        QTimer::singleShot(0, window, [code] { QCoreApplication::exit(code); });
        return window;
    }

    // What a finished run leaves alive until the process would end.
    void disposeOfLastCycle()
    {
        // The widget goes before the application object it depends on. Both deletes do nothing on
        // null, as after a run that was refused before its first window.
        if (!m_cycles.empty())
            delete m_cycles.back().window.data();
        delete QCoreApplication::instance();
    }

private slots:
    void init()
    {
        // The process id and the function name keep test programs running side by side, and the
        // functions of this one, off each other's segment.
        m_key = QStringLiteral("ZELVANO_TEST_%1_%2").arg(getpid()).arg(QTest::currentTestFunction());
        m_codes.clear();
        m_cycles.clear();
        setArgs({});
    }

    void cleanup()
    {
        disposeOfLastCycle();
        OsalPid::setFactory({});
        OsalProcessLiveness::setFactory({});
    }

    void restartRunsANewCycleInTheSameProcess()
    {
        setArgs({"-u", "alice", "--password", "secret", "-address", "10.0.0.1"});
        m_codes = {StartupCycles::RestartCode, StartupCycles::RestartCode, 7};
        // Keeps the segment after the last guard has left it.
        QSharedMemory observer(StartupCycles::userKey(m_key));
        // create() fails when the key already has a segment, so this also shows that the test
        // starts from a fresh one.
        QVERIFY(observer.create(ProcessSingleton::SegmentSize));

        QCOMPARE(runCycles(), 7);

        QCOMPARE(m_cycles.size(), size_t(3));
        for (size_t i = 0; i < m_cycles.size(); ++i) {
            const Cycle &c = m_cycles[i];
            QVERIFY2(c.previousWindowGone, qPrintable(QString::number(i)));
            QCOMPARE(c.user, QStringLiteral("alice"));
            QCOMPARE(c.password, QStringLiteral("secret"));
            QCOMPARE(c.address, QStringLiteral("10.0.0.1"));
            QCOMPARE(c.ownerDuringCycle, static_cast<quint64>(getpid()));
            QVERIFY(c.translationsPresent);
        }
        // Each cycle had an application object of its own (a new one may
        // reuse the old one's address, so the last is compared by liveness).
        QVERIFY(m_cycles[2].window);
        QCOMPARE(QCoreApplication::instance(), m_cycles[2].app);
        QVERIFY(!m_cycles[0].window && !m_cycles[1].window);
        // The guard of the last cycle released its ownership.
        observer.lock();
        // The owner is stored as a little-endian 64-bit number at the start of the segment; 0
        // means that nobody owns it.
        QCOMPARE(qFromLittleEndian<quint64>(observer.constData()), quint64(0));
        observer.unlock();
    }

    void normalEndLeavesTheWindowAlive()
    {
        QCOMPARE(runCycles(), 0);
        QCOMPARE(m_cycles.size(), size_t(1));
        QVERIFY(m_cycles[0].window);
        QVERIFY(m_cycles[0].user.isEmpty() && m_cycles[0].password.isEmpty() && m_cycles[0].address.isEmpty());
        QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps));
    }

    void anotherLiveInstanceEndsWithOne()
    {
        QSharedMemory other(StartupCycles::userKey(m_key));
        QVERIFY(other.create(ProcessSingleton::SegmentSize));
        other.lock();
        qToLittleEndian<quint64>(5000, other.data());
        other.unlock();
        // Process 5000 counts as alive because the script says so, whatever really runs on the
        // machine.
        OsalProcessLiveness::setFactory(
            [] { return std::make_unique<ScriptedProcessLivenessImpl>(std::set<uint64_t>{5000}); });

        QCOMPARE(runCycles(), StartupCycles::InstanceRunningCode);
        QVERIFY(m_cycles.empty());
        // The refused start must leave the other instance's ownership as it was.
        QCOMPARE(ProcessSingleton(StartupCycles::userKey(m_key)).storedPid(), quint64(5000));
    }

    void badCommandLineEndsWithHundred()
    {
        setArgs({"-u", "alice", "--address=10.0.0.1"});
        QCOMPARE(runCycles(), StartupCycles::BadCommandLineCode);
        QVERIFY(m_cycles.empty());
    }

    void toolkitOptionsAreNotTheProgramsOwn()
    {
        // The same arguments are parsed again in every cycle: a toolkit
        // option is taken away by the first application object already.
        setArgs({"-u", "alice", "-platform", "offscreen"});
        // One restart is needed here, because only the second cycle parses the arguments after an
        // application object has already been at them.
        m_codes = {StartupCycles::RestartCode, 0};
        QCOMPARE(runCycles(), 0);
        QCOMPARE(m_cycles.size(), size_t(2));
        QCOMPARE(m_cycles[1].user, QStringLiteral("alice"));
    }

    void processPreparation()
    {
        qunsetenv("QT_DEVICE_PIXEL_RATIO");
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
        ScriptedCrashReporter reporter;
        StartupCycles::prepareProcess(reporter, QStringLiteral("/home/someone/ZCti/"));
        // Scaling by pixel density, without the variable Qt warns about,
        // at the desktop's own factor (1.5 is not rounded to 2).
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
        QVERIFY(!qEnvironmentVariableIsSet("QT_DEVICE_PIXEL_RATIO"));
        QCOMPARE(QGuiApplication::highDpiScaleFactorRoundingPolicy(),
                 Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        QCOMPARE(reporter.installedFolders(), std::vector<std::string>{"/home/someone/ZCti/"});
        // The attribute belongs to the process and not to an application object, so it would
        // outlast this test.
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, false);
    }
};

// No application object may come from the test's main(), because each cycle has to create its own.
QTEST_APPLESS_MAIN(TestStartupCycles)
#include "tst_startupcycles.moc"
