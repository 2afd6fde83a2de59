/*
 * Checks the crash report by letting a helper process die of a chosen signal and reading the file
 * it leaves behind. HOME is redirected once for the whole run, the children inherit it, and the
 * report folder is emptied before each test, so the files found belong to that test. The crash
 * tests check how the child ended as well as the report's name, access rights and text. The name
 * builder is also called directly, with fixed times and a tight buffer.
 */
#include <QTest>

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include "crashreportname.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn hands the child the HOME
// and ASAN_OPTIONS set in initTestCase.
extern char **environ;

// The crash report of a child process (crashhelper) that dies on purpose,
// with HOME pointing into a folder of this test's own.
class TestCrashReport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;

    QString folder() const { return m_home.path() + QStringLiteral("/ZCti"); }

    static QString expectedName(const QDateTime &time)
    {
        // A file name, in Latin digits whatever the machine's language.
        return QLocale::c().toString(time, QStringLiteral("'zelvano-cti-'yyyy_MM_dd_hh_mm'.dmp'"));
    }

    // Runs the helper; returns the signal that ended it, or -1.
    static int crashChild(const char *how)
    {
        const QByteArray program =
            (QCoreApplication::applicationDirPath() + QStringLiteral("/zelvano_app_crashhelper")).toLocal8Bit();
        char *const args[] = {const_cast<char *>(program.constData()), const_cast<char *>(how), nullptr};
        pid_t child = 0;
        // posix_spawn returns an error number, so a value other than 0 means that there is no
        // child to wait for.
        if (posix_spawn(&child, program.constData(), nullptr, nullptr, args, environ) != 0)
            return -1;
        int status = 0;
        // A child that exits normally also gives -1, so a crash handler that swallowed the signal
        // would fail the tests.
        if (waitpid(child, &status, 0) != child || !WIFSIGNALED(status))
            return -1;
        return WTERMSIG(status);
    }

    QStringList reports() const
    {
        return QDir(folder()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toLocal8Bit());
        // Core files of the children would only slow the test down.
        qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":disable_coredump=1");
    }

    void cleanupTestCase() { qputenv("HOME", m_oldHome); }

    // The folder is made again each time because noReportWithoutTheSettingsFolder removes it and
    // the helper does not create it.
    void init()
    {
        QDir(folder()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
    }

    void reportOfAFatalSignal_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("segmentation fault") << QByteArray("segv") << int(SIGSEGV) << QByteArray("SIGSEGV");
        QTest::newRow("abort") << QByteArray("abort") << int(SIGABRT) << QByteArray("SIGABRT");
        QTest::newRow("illegal instruction") << QByteArray("ill") << int(SIGILL) << QByteArray("SIGILL");
        QTest::newRow("bus error") << QByteArray("bus") << int(SIGBUS) << QByteArray("SIGBUS");
        QTest::newRow("arithmetic error") << QByteArray("fpe") << int(SIGFPE) << QByteArray("SIGFPE");
    }

    void reportOfAFatalSignal()
    {
        QFETCH(QByteArray, how);
        QFETCH(int, signal);
        QFETCH(QByteArray, name);

        const QDateTime before = QDateTime::currentDateTime();
        // The child still dies of its own signal after the report.
        QCOMPARE(crashChild(how.constData()), signal);
        const QDateTime after = QDateTime::currentDateTime();

        const QStringList files = reports();
        QCOMPARE(files.size(), 1);
        // The minute may turn while the child runs, so the name may match the time before or after
        // it.
        QVERIFY2(files.first() == expectedName(before) || files.first() == expectedName(after),
                 qPrintable(files.first()));

        QFile file(folder() + QLatin1Char('/') + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The report must not be readable for the group or for others; the masked permissions have
        // to be empty.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const QByteArray report = file.readAll();
        QVERIFY2(report.startsWith("zelvano-cti crash report\nsignal: " + QByteArray::number(signal) + " ("
                                   + name + ")\n"),
                 report.constData());
        const int backtrace = report.indexOf("\nbacktrace:\n");
        QVERIFY2(backtrace > 0, report.constData());
        const QByteArray frames = report.mid(backtrace);
        QVERIFY2(frames.contains("crashOnPurpose"), report.constData());
        // Every frame, named or not, gives its module and address.
        QVERIFY2(frames.count("[0x") >= 3, report.constData());
    }

    void secondCrashInTheSameMinuteReplacesTheFirst()
    {
        const QDateTime before = QDateTime::currentDateTime();
        QCOMPARE(crashChild("segv"), int(SIGSEGV));
        QCOMPARE(crashChild("abort"), int(SIGABRT));
        const QDateTime after = QDateTime::currentDateTime();
        // The name is only as fine as a minute. If the minute changed, two files would be correct
        // and the test would have nothing to check.
        if (expectedName(before) != expectedName(after))
            QSKIP("the minute changed between the two crashes");

        QCOMPARE(reports(), QStringList{expectedName(before)});
        QFile file(folder() + QLatin1Char('/') + expectedName(before));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray report = file.readAll();
        QVERIFY(report.contains("signal: 6 (SIGABRT)"));
        // The old text must be gone, not merely followed by the new report.
        QVERIFY(!report.contains("SIGSEGV"));
    }

    void noReportWithoutTheSettingsFolder()
    {
        QVERIFY(QDir(folder()).removeRecursively());
        // Being unable to write a report must not change how the process dies.
        QCOMPARE(crashChild("abort"), int(SIGABRT));
        QVERIFY(!QDir(folder()).exists());
    }

    void reportName_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("epoch") << qint64(0);
        // One second before the epoch is 1969_12_31_23_59. Division that rounds towards zero would
        // give 1970_01_01_00_00 instead.
        QTest::newRow("before the epoch") << qint64(-1);
        // 951782400 is midnight UTC on 29 February 2000, so the name has to say 2000_02_29_13_05.
        QTest::newRow("leap day 2000") << qint64(951782400 + 13 * 3600 + 5 * 60);
        QTest::newRow("leap day 2024") << qint64(1709210096);
        QTest::newRow("last minute of 2026") << qint64(1798761599);
        // This is midnight on 1 March 2100, 59 days into the year; counting 2100 as a leap year
        // would give 29 February.
        QTest::newRow("2100, no leap year") << qint64(4107542400);
    }

    void reportName()
    {
        QFETCH(qint64, seconds);
        char name[128];
        // The seconds are turned into a date as they stand, without a time zone, hence the UTC on
        // the expected side. The crash tests above compare with local time.
        QVERIFY(CrashReportName::build(name, sizeof name, "/home/u/ZCti/", seconds));
        QCOMPARE(QString::fromLatin1(name),
                 QStringLiteral("/home/u/ZCti/") + expectedName(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)));
    }

    void reportNameThatDoesNotFit()
    {
        // The first name has 38 characters and needs 39 bytes with its final zero, so it fits. The
        // longer folder makes it 43 characters, which needs 44 bytes and has to be refused.
        char name[40];
        QVERIFY(CrashReportName::build(name, sizeof name, "/ZCti/", 0));
        QCOMPARE(QByteArray(name), QByteArray("/ZCti/zelvano-cti-1970_01_01_00_00.dmp"));
        QVERIFY(!CrashReportName::build(name, sizeof name, "/home/ZCti/", 0));
    }
};

QTEST_GUILESS_MAIN(TestCrashReport)
#include "tst_crashreport.moc"
