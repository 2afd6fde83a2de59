#include "internalaudioformat.h"
#include "jackthreadstart.h"
#include "mediaclock.h"
#include "orxcoreengine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QLoggingCategory>
#include <QMutex>

#include <QTemporaryFile>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include <unistd.h>

#ifdef ZELVANO_TEST_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef ZELVANO_TEST_HAVE_JACK
#include <jack/jack.h>
#endif

namespace {

// Threads of this process; one that has just been waited for may still be
// listed for a moment, hence the polling comparisons.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// The count once threads that are on their way out have left (bounded).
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

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void noCallback(ORXEventType, int, const char *) {}

// Debug messages of every thread while an object of this class lives.
class DebugMessages
{
public:
    DebugMessages()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&DebugMessages::collect);
    }
    ~DebugMessages() { qInstallMessageHandler(s_previous); }
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtDebugMsg) {
            QMutexLocker lock(&s_mutex);
            s_lines << QLatin1String(context.category) + QStringLiteral(": ") + text;
            return;
        }
        s_previous(type, context, text);
    }
    static QMutex s_mutex;
    static QStringList s_lines;
    static QtMessageHandler s_previous;
};
QMutex DebugMessages::s_mutex;
QStringList DebugMessages::s_lines;
QtMessageHandler DebugMessages::s_previous = nullptr;

// What the process writes to its standard error (the terminal) while an
// object of this class lives.
class TerminalCapture
{
public:
    TerminalCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file.open();
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~TerminalCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// A second of a 440 Hz tone, 8 kHz 16-bit mono.
QByteArray toneWav()
{
    QByteArray pcm;
    for (int i = 0; i < 8000; ++i) {
        const qint16 sample = qint16(8000 * std::sin(2 * M_PI * 440 * i / 8000.0));
        pcm.append(char(sample & 0xff)).append(char((sample >> 8) & 0xff));
    }
    auto le32 = [](quint32 v) {
        return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff) + char((v >> 16) & 0xff) + char(v >> 24);
    };
    auto le16 = [](quint16 v) { return QByteArray(1, char(v & 0xff)) + char(v >> 8); };
    return "RIFF" + le32(quint32(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000)
        + le32(16000) + le16(2) + le16(16) + "data" + le32(quint32(pcm.size())) + pcm;
}

} // namespace

class TestOrxCoreEngine : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString folder() const { return m_dir->path() + QLatin1Char('/'); }

    void writeIni()
    {
        QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The SIP user agent takes a port the system chooses: tests run in
        // parallel outside a network namespace of their own.
        file.write("[network]\nlocaludpport=0\n[LOG]\nlogpath=" + folder().toUtf8() + "\nloglevel=LOG_DEBUG\n");
    }

private slots:
    void initTestCase()
    {
        // Qt and the system libraries start some helper threads of their own
        // on first use; counts are taken after one full engine life.
        m_dir = std::make_unique<QTemporaryDir>();
        writeIni();
        ORXCoreEngine engine(folder());
        QCOMPARE(engine.init(), 0);
        QCOMPARE(engine.shutdown(), 0);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void errorMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Last operation completed successfully";
        QTest::newRow("-1") << -1 << "ORX Engine was not properly setup. Maybe you forgot to call init()?";
        QTest::newRow("-11") << -11 << "The orx.ini config file was not found.";
        QTest::newRow("-41") << -41 << "There is no VoIP line with such id";
        QTest::newRow("-204") << -204
            << "You have exceeded the maximum number of connections available for this version of ORX";
        QTest::newRow("-613") << -613 << "Unable to add the RTP destination";
        QTest::newRow("-901") << -901 << "ORX was already stopped";
        QTest::newRow("-2 has no text") << -2 << "Sorry, there's no such error code";
        QTest::newRow("5 has no text") << 5 << "Sorry, there's no such error code";
        QTest::newRow("-902 has no text") << -902 << "Sorry, there's no such error code";
    }

    void errorMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        writeIni();
        ORXCoreEngine engine(folder());
        QCOMPARE(engine.getErrorMessage(code), text);
    }

    void resultTableHasFiftyOneCodes()
    {
        writeIni();
        ORXCoreEngine engine(folder());
        const QString none = QStringLiteral("Sorry, there's no such error code");
        int withText = 0;
        for (int code = -1000; code <= 1000; ++code) {
            if (engine.getErrorMessage(code) != none)
                ++withText;
        }
        QCOMPARE(withText, 51);
    }

    void versionInfo()
    {
        writeIni();
        ORXCoreEngine engine(folder());
        QCOMPARE(engine.getVersionInfo(), QStringLiteral("ORX Internal PL Version 1.2.0"));
    }

    void destructionWithoutInitWritesLogsInLogFolder()
    {
        writeIni();
        const int before = settledThreadCount();
        {
            ORXCoreEngine engine(folder());
            engine.registerCallback(&noCallback);
        }
        QTRY_COMPARE(threadCount(), before);
        const QString log = readAll(m_dir->filePath(QStringLiteral("orxlog-1.txt")));
        QVERIFY2(log.contains(QStringLiteral("[CORE]")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("ORX Internal PL Version 1.2.0")));
        QVERIFY(log.contains(QStringLiteral("Cannot register callback: init not done")));
        QVERIFY(!log.contains(QStringLiteral("Registering application callback")));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("VDLog-1.txt"))));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("ACLog-1.txt"))));
    }

    // Settings that name no log folder, or that cannot be read at all (a
    // folder in the file's place): the logs, with the reason the start
    // failed, go into the folder the engine was given, never into the
    // process's current folder.
    void logsStayInTheGivenFolder_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("initResult");
        QTest::newRow("no log folder named") << "file" << 0;
        QTest::newRow("no settings file") << "none" << -11;
        QTest::newRow("a folder in the file's place") << "folder" << -11;
    }

    void logsStayInTheGivenFolder()
    {
        QFETCH(QString, settings);
        QFETCH(int, initResult);
        const QString ini = m_dir->filePath(QStringLiteral("orx.ini"));
        if (settings == QLatin1String("file")) {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[network]\nlocaludpport=0\n[LOG]\nloglevel=LOG_DEBUG\n");
        } else if (settings == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(ini));
        }
        QTemporaryDir working;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        {
            ORXCoreEngine engine(folder());
            QCOMPARE(engine.init(), initResult);
            if (initResult == 0)
                QCOMPARE(engine.shutdown(), 0);
        }
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(QDir(working.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        const QString log = readAll(m_dir->filePath(QStringLiteral("orxlog-1.txt")));
        QVERIFY2(log.contains(QStringLiteral("[CORE]")), qPrintable(log));
        if (initResult != 0)
            QVERIFY2(log.contains(QStringLiteral("Cannot start in \"%1\": The orx.ini config file was not found.").arg(folder())),
                     qPrintable(log));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("VDLog-1.txt"))));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("ACLog-1.txt"))));
    }

    void lifecycleCodes()
    {
        writeIni();
        ORXCoreEngine engine(folder());
        QCOMPARE(engine.shutdown(), -901);
        QCOMPARE(engine.enableSipOptionsKeepalives(false), 0);
        QCOMPARE(engine.init(), 0);
        QVERIFY(engine.isRunning());
        QCOMPARE(engine.init(), -900);
        QCOMPARE(engine.enableSipOptionsKeepalives(true), -900);
        engine.registerCallback(&noCallback);
        QCOMPARE(engine.shutdown(), 0);
        QVERIFY(engine.isFinished());
        QCOMPARE(engine.shutdown(), -901);
        QCOMPARE(engine.enableSipOptionsKeepalives(true), 0);
    }

    void missingIniFailsThenSucceedsOnceWritten()
    {
        // The log folder comes from the file too: without it the logs go to
        // the current folder, so move there first.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        {
            ORXCoreEngine engine(folder());
            QCOMPARE(engine.init(), -11);
            QVERIFY(!engine.isRunning());
            QCOMPARE(engine.shutdown(), -901);
            writeIni();
            QCOMPARE(engine.init(), 0);
            QCOMPARE(engine.shutdown(), 0);
        }
        QVERIFY(QDir::setCurrent(previous));
    }

    void initShutdownCyclesLeaveNoThreads()
    {
        writeIni();
        ORXCoreEngine engine(folder());
        QCOMPARE(engine.init(), 0);
        QCOMPARE(engine.shutdown(), 0);
        const int afterFirstCycle = settledThreadCount();
        for (int cycle = 0; cycle < 4; ++cycle) {
            QCOMPARE(engine.init(), 0);
            // The engine thread and the SIP stack's own thread.
            QTRY_COMPARE(threadCount(), afterFirstCycle + 2);
            QCOMPARE(engine.shutdown(), 0);
            QTRY_COMPARE(threadCount(), afterFirstCycle);
        }
    }

    void mediaClockRunsFromTheFirstStartUntilDestruction()
    {
        writeIni();
        const int before = settledThreadCount();
        const quint64 ticksBefore = MediaClock::instance().ticks();
        {
            ORXCoreEngine engine(folder());
            const int constructed = settledThreadCount();
            QCOMPARE(engine.init(), 0);
            QTRY_VERIFY(MediaClock::instance().ticks() > ticksBefore + 10);
            QCOMPARE(engine.shutdown(), 0);
            // Engine thread gone, clock still there.
            QTRY_COMPARE(threadCount(), constructed + 1);
            const quint64 afterShutdown = MediaClock::instance().ticks();
            QTRY_VERIFY(MediaClock::instance().ticks() > afterShutdown + 10);
            QCOMPARE(engine.init(), 0);
            // Clock, engine thread and the SIP stack's own thread.
            QTRY_COMPARE(threadCount(), constructed + 3);
            QCOMPARE(engine.shutdown(), 0);
        }
        QTRY_COMPARE(threadCount(), before);
    }

    void destructionWhileStartedStopsTheEngineThread()
    {
        writeIni();
        const int before = settledThreadCount();
        {
            ORXCoreEngine engine(folder());
            QCOMPARE(engine.init(), 0);
        }
        QTRY_COMPARE(threadCount(), before);
    }

    void usableLines_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("linesAfterInit");
        QTest::newRow("above ten refused") << 11 << -3 << 10;
        QTest::newRow("negative means ten") << -5 << 0 << 10;
        QTest::newRow("three") << 3 << 0 << 3;
        QTest::newRow("none") << 0 << 0 << 0;
    }

    void usableLines()
    {
        QFETCH(int, count);
        QFETCH(int, result);
        QFETCH(int, linesAfterInit);
        writeIni();
        ORXCoreEngine engine(folder());
        QCOMPARE(engine.setMaxUsableLines(10), 0);
        QCOMPARE(engine.setMaxUsableLines(count), result);
        QCOMPARE(engine.init(), 0);
        QCOMPARE(engine.getNumberOfFreeLines(), linesAfterInit);
        QCOMPARE(engine.getNumberOfBusyLines(), 0);
        QCOMPARE(engine.setMaxUsableLines(2), -900);
        QCOMPARE(engine.shutdown(), 0);
        QCOMPARE(engine.setMaxUsableLines(10), 0);
    }

    void internalAudioFormatOnlyBeforeInit()
    {
        writeIni();
        ORXCoreEngine engine(folder());
        QCOMPARE(engine.setInternalAudioFormat(16000, 16, 2), 0);
        QCOMPARE(InternalAudioFormat::rate(), 16000.0);
        QCOMPARE(InternalAudioFormat::width(), 2u);
        QCOMPARE(InternalAudioFormat::channels(), 2u);
        QCOMPARE(engine.setInternalAudioFormat(8000, 8, 1), 0);
        QCOMPARE(InternalAudioFormat::width(), 1u);
        QCOMPARE(engine.init(), 0);
        QCOMPARE(engine.setInternalAudioFormat(8000, 16, 1), -900);
        QCOMPARE(InternalAudioFormat::width(), 1u);
        QCOMPARE(engine.shutdown(), 0);
        QCOMPARE(engine.setInternalAudioFormat(8000, 16, 1), 0);
        QCOMPARE(InternalAudioFormat::width(), 2u);
    }

    void remoteSignalChannelOpensWithTheEngine()
    {
        writeIni();
        ORXCoreEngine engine(folder());
        QCOMPARE(engine.getRemoteSignalPort(), -506);
        QCOMPARE(engine.init(), 0);
        const int port = engine.getRemoteSignalPort();
        QVERIFY(port > 0);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        QVERIFY(client.waitForConnected(TestWaits::kEventMs));
        QCOMPARE(engine.shutdown(), 0);
        QCOMPARE(engine.getRemoteSignalPort(), -506);
        QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);

        // A new start opens the channel again.
        QCOMPARE(engine.init(), 0);
        QVERIFY(engine.getRemoteSignalPort() > 0);
        QCOMPARE(engine.shutdown(), 0);
    }

    void logSettings()
    {
        writeIni();
        {
            ORXCoreEngine engine(folder());
            QCOMPARE(engine.setLogfileMaxSize(-1), -300);
            QCOMPARE(engine.setLogfileMaxSize(0), 0);
            QCOMPARE(engine.setLogfileRotationRange(0), -300);
            QCOMPARE(engine.setLogfileRotationRange(3), 0);
            QCOMPARE(engine.setModuleDebugLevel(LOG_CRITICAL, MODULE_CORE), -1);
            QCOMPARE(engine.init(), 0);
            QCOMPARE(engine.setModuleDebugLevel(LOG_CRITICAL, static_cast<ModuleNameType>(6)), -300);
            QCOMPARE(engine.setModuleDebugLevel(LOG_CRITICAL, MODULE_CORE), 0);
            // An info line that the core logger now drops.
            engine.registerCallback(&noCallback);
            QCOMPARE(engine.setModuleDebugLevel(LOG_INFO, MODULE_ALL), 0);
            engine.registerCallback(nullptr);
            QCOMPARE(engine.shutdown(), 0);
        }
        const QString log = readAll(m_dir->filePath(QStringLiteral("orxlog-1.txt")));
        QCOMPARE(log.count(QStringLiteral("Registering application callback at address: ")), 1);
    }

    // The engine's traces (rings, devices, codecs, SIP) reach the terminal
    // only when its logging categories are switched on; its log files keep
    // their lines either way.
    void tracesAreOffUnlessSwitchedOn_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("traced");
        QTest::newRow("default rules") << QString() << false;
        QTest::newRow("engine switched on") << QStringLiteral("zelvano.engine.*.debug=true") << true;
        QTest::newRow("program's traces switched on") << QStringLiteral("zelvano.*.debug=true") << true;
    }

    void tracesAreOffUnlessSwitchedOn()
    {
        QFETCH(QString, rules);
        QFETCH(bool, traced);
        writeIni();
        const QString tone = m_dir->filePath(QStringLiteral("tone.wav"));
        {
            QFile file(tone);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(toneWav());
        }
        QLoggingCategory::setFilterRules(rules);
        QStringList lines;
        {
            DebugMessages messages;
            ORXCoreEngine engine(folder());
            QCOMPARE(engine.init(), 0);
            const int player = engine.getFileInputDevice(tone, true, 0);
            const int recorder = engine.getFileOutputDevice(m_dir->filePath(QStringLiteral("recorded.wav")));
            QCOMPARE(engine.connectDevices(player, recorder), 0);
            QTest::qWait(100);
            QCOMPARE(engine.disconnectDevices(player, recorder), 0);
            QCOMPARE(engine.disposeFileInputDevice(player), 0);
            QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);
            QCOMPARE(engine.shutdown(), 0);
            lines = messages.lines();
        }
        QLoggingCategory::setFilterRules(QString());
        if (traced) {
            const QString all = lines.join(QLatin1Char('\n'));
            for (const char *trace : {"zelvano.engine.codecs: Audio Codec #0", "zelvano.engine.media: Ring address is",
                                      "zelvano.engine.media: trying to open file: ", "zelvano.engine.sip: "}) {
                QVERIFY2(all.contains(QLatin1String(trace)), qPrintable(QLatin1String(trace) + QLatin1Char('\n') + all));
            }
        } else {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.mid(0, 10).join(QLatin1Char('\n'))));
        }
        const QString log = readAll(m_dir->filePath(QStringLiteral("orxlog-1.txt")));
        QVERIFY2(log.contains(QStringLiteral("Connecting input device ")), qPrintable(log.left(2000)));
    }

    // The SIP stack, ALSA and JACK print their own messages to the terminal
    // unless told otherwise (the stack at every start: its event loop's
    // port, the registrar's password file); they go to the engine's log,
    // the sound libraries' at debug level. A device that does not exist and
    // a JACK server that does not run make ALSA and JACK speak.
    void stackAndSoundLibrariesWriteToTheLog()
    {
        QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[network]\nlocaludpport=0\n[LOG]\nlogpath=" + folder().toUtf8() + "\nloglevel=DEBUG\n");
        file.close();
        QString terminal;
        {
            TerminalCapture capture;
            ORXCoreEngine engine(folder());
            QCOMPARE(engine.init(), 0);
#ifdef ZELVANO_TEST_HAVE_ALSA
            snd_pcm_t *pcm = nullptr;
            QVERIFY(snd_pcm_open(&pcm, "zelvano_no_such_device", SND_PCM_STREAM_PLAYBACK, 0) < 0);
#endif
#ifdef ZELVANO_TEST_HAVE_JACK
            jack_status_t status;
            QVERIFY(!jack_client_open("zelvano-test", JackNoStartServer, &status));
#endif
            QCOMPARE(engine.shutdown(), 0);
            terminal = capture.text();
        }
        QVERIFY2(terminal.isEmpty(), qPrintable(terminal.left(3000)));
        const QString log = readAll(m_dir->filePath(QStringLiteral("orxlog-1.txt")));
        QVERIFY2(log.contains(QStringLiteral("[stack] ")), qPrintable(log.left(3000)));
#ifdef ZELVANO_TEST_HAVE_ALSA
        QVERIFY2(log.contains(QStringLiteral("[ALSA] ")) && log.contains(QStringLiteral("zelvano_no_such_device")),
                 qPrintable(log.right(3000)));
#endif
#ifdef ZELVANO_TEST_HAVE_JACK
        QVERIFY2(log.contains(QStringLiteral("[JACK] ")), qPrintable(log.right(3000)));
#endif
    }

#ifdef ZELVANO_TEST_HAVE_JACK
    // The JACK library gives the thread it starts at every client about a
    // second to run; one that waited longer for a processor (a busy machine)
    // was taken as failed, its objects freed, and it ran later into the
    // freed memory and ended the process. Here every thread of the library
    // runs three seconds late: the engine's start waits for them (so it
    // takes those three seconds at least) and the library gives none up.
    void lateJackThreadsAreWaitedFor()
    {
        QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[network]\nlocaludpport=0\n[LOG]\nlogpath=" + folder().toUtf8() + "\nloglevel=DEBUG\n");
        file.close();
        JackThreadStart::delayStartsForTest(std::chrono::milliseconds(3000));
        {
            ORXCoreEngine engine(folder());
            QElapsedTimer starting;
            starting.start();
            const int started = engine.init();
            const qint64 startMs = starting.elapsed();
            JackThreadStart::delayStartsForTest(std::chrono::milliseconds(0));
            QCOMPARE(started, 0);
            QVERIFY2(startMs >= 3000, qPrintable(QString::number(startMs)));
            QCOMPARE(engine.shutdown(), 0);
        }
        const QString log = readAll(m_dir->filePath(QStringLiteral("orxlog-1.txt")));
        QVERIFY2(log.contains(QStringLiteral("[JACK] ")), qPrintable(log.right(3000)));
        QVERIFY2(!log.contains(QStringLiteral("cannot start thread")), qPrintable(log.right(3000)));
    }
#endif

    void registeredCallbackIsLogged()
    {
        writeIni();
        {
            ORXCoreEngine engine(folder());
            QCOMPARE(engine.init(), 0);
            engine.registerCallback(&noCallback);
            QCOMPARE(engine.shutdown(), 0);
        }
        const QString log = readAll(m_dir->filePath(QStringLiteral("orxlog-1.txt")));
        QVERIFY2(log.contains(QStringLiteral("Registering application callback at address: ")), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestOrxCoreEngine)
#include "tst_orxcoreengine.moc"
