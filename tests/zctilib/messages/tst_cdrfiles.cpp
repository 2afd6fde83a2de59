// Monthly call-centre CDR databases sent by the server, written into the
// user's folder for the supervisor panel.
#include "ctitestsession.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QDirIterator>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A real SQLite database with the given number of call rows, as bytes.
QByteArray cdrDatabase(const QString &folder, const QString &name, int calls)
{
    // The name serves as file name and as connection name. A name used again in the same folder
    // finds the table already there and adds its rows to the old ones.
    const QString path = folder + QLatin1Char('/') + name;
    {
        // The inner block ends the lives of the connection and the query before removeDatabase(),
        // which needs a connection nobody holds any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return {};
        QSqlQuery query(db);
        query.exec(QStringLiteral("CREATE TABLE call_details (uniqueid TEXT, queue TEXT, duration INTEGER)"));
        // Call 2, for example, gets the id 2.1 and a duration of 20.
        for (int i = 0; i < calls; ++i) {
            query.exec(QStringLiteral("INSERT INTO call_details VALUES ('%1.1', 'queue_3', %2)")
                           .arg(QString::number(i), QString::number(i * 10)));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int callRows(const QString &path)
{
    // Stays -1 when the file cannot be opened or has no such table, which keeps a broken file
    // apart from an empty table's 0.
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        // Without the read-only option SQLite would create a missing file, and the check itself
        // would change the folder under test.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM call_details"), db);
            if (query.next())
                rows = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// The database travels as Base64 because its raw bytes cannot stand in an XML text. The md5 is any
// text the test likes: it is compared with what the signal hands back, not computed from the
// content.
QString cdrEntry(const QString &period, const QString &md5, const QByteArray &content)
{
    return QStringLiteral("<CdrCallCenter><Period>%1</Period><Md5>%2</Md5><Content>%3</Content></CdrCallCenter>")
        .arg(period, md5, QString::fromLatin1(content.toBase64()));
}

QString cdrArray(const QStringList &entries)
{
    return QStringLiteral("<CdrCallCenterArray>") + entries.join(QString()) + QStringLiteral("</CdrCallCenterArray>");
}

// The test's own mount namespace (root), for a small file system of its own.
bool s_ownMounts = false;

// Bytes still free on the file system of path.
qint64 freeBytes(const QString &path)
{
    struct statvfs info = {};
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The blocks open to ordinary users times the fragment size, widened first so that the product
    // is computed in 64 bits.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// Fills the file system of folder until keep bytes at most are left.
bool fillUp(const QString &folder, qint64 keep)
{
    // Unbuffered, so that each block reaches the file system before freeBytes() looks again. The
    // file stays behind after the return, since removing it would free the space.
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    // With 16384 to keep and 20480 free, one block of 4096 is written and the loop ends at 16384.
    while (freeBytes(folder) > keep) {
        // A short write means that the disk took no more.
        if (filler.write(block) != block.size())
            break;
    }
    return freeBytes(folder) <= keep;
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files are listed as well, so a temporary file left behind by a failed write would
    // show up in the comparisons. Folders are not listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorted because the iterator gives no fixed order, and the tests compare whole lists.
    files.sort();
    return files;
}

} // namespace

// Checks which record files the library writes into ZCti/db and which signals and log lines go
// with them. Each data row gets a fresh session with its own HOME, while the folder of source
// databases lasts as long as the test object.
class TestCdrFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void databasesLandInTheFolder();
    void badPeriodsWriteNothing_data();
    void badPeriodsWriteNothing();
    void unwritableFolderWritesNothing_data();
    void unwritableFolderWritesNothing();
    void recordsNotAskedForWriteNothing_data();
    void recordsNotAskedForWriteNothing();
    void fullDiskKeepsTheMonth_data();
    void fullDiskKeepsTheMonth();

private:
    // Asks for the records, as the supervisor panel does, and delivers the
    // server's answer.
    bool deliverAsked(const QString &body)
    {
        // One request goes before each answer, because an answer nobody asked for is ignored.
        m_session->lib().getCallCenterCDR();
        return m_session->deliver(body);
    }
    QString dbFolder() const { return m_session->homePath() + QStringLiteral("/ZCti/db"); }

    std::unique_ptr<CtiTestSession> m_session;
    // Kept outside the session's HOME, so the source databases do not appear in the listings of
    // the user's folder.
    QTemporaryDir m_sources;
    // A file system mounted by the test.
    QString m_mounted;
};

void TestCdrFiles::init()
{
    QVERIFY(m_sources.isValid());
    m_session = std::make_unique<CtiTestSession>();
    QVERIFY(m_session->isValid());
    QVERIFY(m_session->logIn());
}

void TestCdrFiles::cleanup()
{
    // Unmounting comes before the session is reset, since the session's temporary folder holds the
    // mount point and is deleted with it. It stands here and not at the end of the test because
    // cleanup() also runs after a failed check.
    if (!m_mounted.isEmpty())
        umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    m_mounted.clear();
    m_session.reset();
}

void TestCdrFiles::databasesLandInTheFolder()
{
    // The test makes the folder itself; where it is missing, the write is expected to fail, as a
    // row of unwritableFolderWritesNothing() shows.
    QVERIFY(QDir().mkpath(dbFolder()));
    const QByteArray november = cdrDatabase(m_sources.path(), QStringLiteral("nov.db"), 3);
    const QByteArray december = cdrDatabase(m_sources.path(), QStringLiteral("dec.db"), 5);
    QVERIFY(!november.isEmpty() && !december.isEmpty());

    // Two months in one array must give two files and two signals, in the order of the entries.
    QVERIFY(deliverAsked(cdrArray({cdrEntry(QStringLiteral("2026-11"), QStringLiteral("md5-nov"), november),
                                         cdrEntry(QStringLiteral("2026-12"), QStringLiteral("md5-dec"), december)})));
    const QString novFile = dbFolder() + QStringLiteral("/call_center_cdr_2026-11.db");
    const QString decFile = dbFolder() + QStringLiteral("/call_center_cdr_2026-12.db");
    const QSignalSpy &spy = m_session->spy("sigNewCdrArrived(QString,QString)");
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0), (QVariantList {novFile, "md5-nov"}));
    QCOMPARE(spy.at(1), (QVariantList {decFile, "md5-dec"}));
    // No other signal may go with the records.
    QCOMPARE(m_session->emittedSignals(), QStringList {QStringLiteral("sigNewCdrArrived(QString,QString)")});

    // The exact listing also shows that no temporary file is left beside the two databases.
    QCOMPARE(filesUnder(dbFolder()), (QStringList {"call_center_cdr_2026-11.db", "call_center_cdr_2026-12.db"}));
    QCOMPARE(callRows(novFile), 3);
    QCOMPARE(callRows(decFile), 5);
    QVERIFY(m_session->logText().contains(
        QStringLiteral("<CdrCallCenterArray> - Cdr Call Center received. Filename = ") + decFile));

    // The same month again replaces the file.
    const QByteArray newer = cdrDatabase(m_sources.path(), QStringLiteral("dec2.db"), 8);
    QVERIFY(deliverAsked(cdrArray({cdrEntry(QStringLiteral("2026-12"), QStringLiteral("md5-2"), newer)})));
    // The month goes from 5 rows to 8, so the new content replaced the old and was not added to
    // it.
    QCOMPARE(callRows(decFile), 8);
    QCOMPARE(filesUnder(dbFolder()), (QStringList {"call_center_cdr_2026-11.db", "call_center_cdr_2026-12.db"}));
}

void TestCdrFiles::badPeriodsWriteNothing_data()
{
    QTest::addColumn<QString>("period");

    QTest::newRow("parent folders") << "../../../tmp/x";
    QTest::newRow("dot-dot") << "..";
    QTest::newRow("slash") << "2026/12";
    QTest::newRow("backslash") << "2026\\12";
    QTest::newRow("one-digit month") << "2026-1";
    QTest::newRow("letters") << "abcd-ef";
    // This row and the whole date below begin with a valid year and month, so they fail only if
    // the check covers the period to its end.
    QTest::newRow("trailing text") << "2026-12.db";
    QTest::newRow("empty") << "";
    QTest::newRow("whole date") << "2026-12-01";
}

void TestCdrFiles::badPeriodsWriteNothing()
{
    QFETCH(QString, period);

    QVERIFY(QDir().mkpath(dbFolder()));
    const QByteArray content = cdrDatabase(m_sources.path(), QStringLiteral("a.db"), 1);
    // Taken over the whole HOME, not just the record folder, to catch a period that leads the file
    // elsewhere.
    const QStringList before = filesUnder(m_session->homePath());
    QVERIFY(deliverAsked(cdrArray({cdrEntry(period, QStringLiteral("m"), content)})));

    // A refused period gives no signal at all, unlike a failed write, which is still signalled.
    QVERIFY(m_session->emittedSignals().isEmpty());
    QCOMPARE(filesUnder(m_session->homePath()), before);
    QVERIFY(!m_session->logText().contains(QStringLiteral("Cdr Call Center received.")));
    QVERIFY(m_session->logText().contains(QStringLiteral("invalid period")));

    // A good entry after a bad one is still written.
    QVERIFY(deliverAsked(cdrArray({cdrEntry(period, QStringLiteral("m"), content),
                                         cdrEntry(QStringLiteral("2027-01"), QStringLiteral("m2"), content)})));
    // The delivery emptied the spies, so the one signal belongs to the good entry alone.
    QCOMPARE(m_session->spy("sigNewCdrArrived(QString,QString)").size(), 1);
    QVERIFY(QFile::exists(dbFolder() + QStringLiteral("/call_center_cdr_2027-01.db")));
}

void TestCdrFiles::unwritableFolderWritesNothing_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing folder") << "missing";
    QTest::newRow("a file in place of the folder") << "file";
    QTest::newRow("read-only folder") << "read-only";
}

void TestCdrFiles::unwritableFolderWritesNothing()
{
    QFETCH(QString, kind);

    // Only the parent is made here: for the row with the missing folder this is the whole
    // preparation.
    QVERIFY(QDir().mkpath(m_session->homePath() + QStringLiteral("/ZCti")));
    if (kind == QLatin1String("file")) {
        // Opening creates an empty file under the folder's name, so no path below it can be
        // opened.
        QFile blocker(dbFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("read-only")) {
        // Permission bits do not stop root, so the write would succeed and the row would prove
        // nothing.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QVERIFY(QDir().mkpath(dbFolder()));
        // Read and execute rights still let the folder be listed and entered, but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(dbFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QStringList before = filesUnder(m_session->homePath());

    const QByteArray content = cdrDatabase(m_sources.path(), QStringLiteral("b.db"), 1);
    QVERIFY(deliverAsked(cdrArray({cdrEntry(QStringLiteral("2026-12"), QStringLiteral("m"), content)})));

    // The panel still hears of it, to stop waiting.
    const QString fileName = dbFolder() + QStringLiteral("/call_center_cdr_2026-12.db");
    QCOMPARE(m_session->spy("sigNewCdrArrived(QString,QString)").size(), 1);
    QCOMPARE(m_session->spy("sigNewCdrArrived(QString,QString)").first().first().toString(), fileName);
    QStringList after = filesUnder(m_session->homePath());
    after.removeAll(QStringLiteral("ZCti/zctiLibLog.txt"));
    QStringList expected = before;
    // The log is taken out of both lists, so that the comparison does not depend on when the
    // library first wrote it.
    expected.removeAll(QStringLiteral("ZCti/zctiLibLog.txt"));
    QCOMPARE(after, expected);

    const QStringList errorLines = m_session->logText().split(QLatin1Char('\n')).filter(QStringLiteral("Unable to write"));
    // One failed entry makes one error line, with its code and the path of the file.
    QCOMPARE(errorLines.size(), 1);
    QVERIFY2(errorLines.first().contains(QStringLiteral("[10]")), qPrintable(errorLines.first()));
    QVERIFY(errorLines.first().contains(fileName));

    if (kind == QLatin1String("read-only"))
        QFile::setPermissions(dbFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Records become files in the user's folder only when asked for, once per
// request, by a user whose role has queues.
void TestCdrFiles::recordsNotAskedForWriteNothing_data()
{
    QTest::addColumn<QString>("role");
    // requests counts the calls of getCallCenterCDR(), answers the deliveries, and written the
    // files and signals expected from them.
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("written");

    QTest::newRow("operator, not asked for") << "OPERATOR" << 0 << 1 << 0;
    // One request covers one answer: the first is written and the second ignored.
    QTest::newRow("supervisor, asked once, sent twice") << "SUPERVISOR" << 1 << 2 << 1;
    // Two requests made before any answer count as two, so both answers are written.
    QTest::newRow("operator, asked twice, sent twice") << "OPERATOR" << 2 << 2 << 2;
    QTest::newRow("no queue role, asked for") << "SMS" << 1 << 1 << 0;
}

void TestCdrFiles::recordsNotAskedForWriteNothing()
{
    QFETCH(QString, role);
    QFETCH(int, requests);
    QFETCH(int, answers);
    QFETCH(int, written);

    // init() has already logged in with the default roles; this second login puts the row's role
    // in their place.
    QVERIFY(m_session->logIn(CtiTestSession::loginAnswer(role)));
    QVERIFY(QDir().mkpath(dbFolder()));
    const QByteArray content = cdrDatabase(m_sources.path(), QStringLiteral("c.db"), 2);
    for (int i = 0; i < requests; ++i)
        m_session->lib().getCallCenterCDR();
    int signalled = 0;
    for (int i = 0; i < answers; ++i) {
        // Each answer names another month, 2026-01 and then 2026-02, so that an answer wrongly
        // accepted adds a file and cannot hide behind an earlier one. Plain deliver() is used
        // because deliverAsked() would add a request.
        QVERIFY(m_session->deliver(cdrArray({cdrEntry(QStringLiteral("2026-0%1").arg(i + 1), QStringLiteral("m"), content)})));
        // Added up after each delivery, since the next one empties the spies.
        signalled += m_session->spy("sigNewCdrArrived(QString,QString)").size();
    }
    QCOMPARE(signalled, written);
    QCOMPARE(QDir(dbFolder()).entryList(QDir::Files).size(), written);
    // Each refused answer leaves one line: asked once and sent twice gives 2 - 1 = 1.
    QCOMPARE(m_session->logText().count(QStringLiteral("Call-centre records not asked for, or not for this user's role: ignored.")),
             answers - written);
}

// The month's file is there; at the next log-in the disk is full (or has
// room for part of the new file only): the file keeps its records, nothing
// is left beside it, and the failure is logged. The disk is a small tmpfs.
void TestCdrFiles::fullDiskKeepsTheMonth_data()
{
    QTest::addColumn<int>("newRows");
    // Bytes left free, at most, before the new file arrives.
    QTest::addColumn<int>("room");

    // Smaller than a write buffer: the write itself succeeds, the disk
    // refuses the bytes only when they are flushed.
    QTest::newRow("full, small file") << 20 << 0;
    QTest::newRow("full, large file") << 3000 << 0;
    // Here the write can begin and breaks off midway, which must not damage the month already
    // stored.
    QTest::newRow("room for part of the file") << 3000 << 16384;
}

void TestCdrFiles::fullDiskKeepsTheMonth()
{
    QFETCH(int, newRows);
    QFETCH(int, room);
    // Set in main(), where the mount namespace is made.
    if (!s_ownMounts)
        QSKIP("a file system of the test's own needs root");

    QVERIFY(QDir().mkpath(dbFolder()));
    QVERIFY(mount("tmpfs", QFile::encodeName(dbFolder()).constData(), "tmpfs", 0, "size=512k,mode=0700") == 0);
    // Noted only after the mount succeeded, so cleanup() unmounts nothing else.
    m_mounted = dbFolder();
    const QString fileName = dbFolder() + QStringLiteral("/call_center_cdr_2026-12.db");
    // The source folder outlives the data row. With the row's name in the file names, each row
    // builds new databases instead of adding to those of the row before, and the month keeps its
    // 12 calls.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QByteArray month = cdrDatabase(m_sources.path(), tag + QStringLiteral(" month.db"), 12);
    QVERIFY(deliverAsked(cdrArray({cdrEntry(QStringLiteral("2026-12"), QStringLiteral("m1"), month)})));
    QCOMPARE(callRows(fileName), 12);

    const QByteArray newer = cdrDatabase(m_sources.path(), tag + QStringLiteral(" newer.db"), newRows);
    // Guards the test itself: a new file that fitted into the room left would be written without
    // an error.
    QVERIFY(newer.size() > room);
    // The disk is filled after the month was stored, so that the filler takes what the month has
    // left.
    QVERIFY(fillUp(dbFolder(), room));
    QVERIFY(deliverAsked(cdrArray({cdrEntry(QStringLiteral("2026-12"), QStringLiteral("m2"), newer)})));

    QFile kept(fileName);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Compared byte for byte, as a damaged page could leave the row count unchanged.
    QCOMPARE(kept.readAll(), month);
    QCOMPARE(callRows(fileName), 12);
    // Just the month and the test's own filler: a partly written temporary file must be gone.
    QCOMPARE(filesUnder(dbFolder()), (QStringList{"call_center_cdr_2026-12.db", "filler"}));
    const QStringList errorLines = m_session->logText().split(QLatin1Char('\n')).filter(QStringLiteral("Unable to write"));
    QCOMPARE(errorLines.size(), 1);
    QVERIFY2(errorLines.first().contains(QStringLiteral("[10]")), qPrintable(errorLines.first()));
    QVERIFY(errorLines.first().contains(fileName));
    // The panel still hears of it (it reads the file as it is).
    QCOMPARE(m_session->spy("sigNewCdrArrived(QString,QString)").size(), 1);
}

// Written out instead of using Qt's test macro because the namespace must exist before the
// application object: unshare() acts on the calling thread, and threads started later inherit the
// result. Making the mounts private keeps the test's tmpfs out of the rest of the system. Without
// the rights for this, the flag stays false and the full-disk rows are skipped while the others
// run.
int main(int argc, char **argv)
{
    // Before any thread: a mount namespace of the test's own.
    s_ownMounts = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    QCoreApplication app(argc, argv);
    TestCdrFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cdrfiles.moc"
