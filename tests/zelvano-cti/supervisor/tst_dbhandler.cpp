// The CDR reader against real SQLite files: fixtures with the reader's
// columns, and files the CTI library writes from the scripted CTI server's
// messages. Figures are checked against hand counts.
#include "cdrfixture.h"
#include "ctitestsession.h"
#include "scopedtimezone.h"
#include "supervisor/dbhandler.h"
#include "supervisor/statsperiod.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QTest>

#include <memory>

// Lets a list of rows be a column of test data; it must come before the first addColumn() that
// uses the type.
Q_DECLARE_METATYPE(CdrRow)

namespace {

// Reads the text as local time of the zone in force at the moment of the call, so the same text
// can mean different instants in different tests. A time that the zone skips gives an invalid
// value, which periodsOnADayWithoutMidnight() relies on.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

using Files = QMap<QString, QList<CdrRow>>;

// Keys are months as "yyyy-MM". It stops at the first file that cannot be written, and callers
// wrap it in QVERIFY so that no figures are checked against half a fixture.
bool writeMonths(const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!CdrFixture::write(CdrFixture::monthPath(it.key()), it.value()))
            return false;
    }
    return true;
}

// A file that cannot be opened gives an empty array, not a hash.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The answers of one request, as the handler emits them.
struct Figures
{
    // The starting -1 is a value no correct answer has, so a signal that never came cannot pass
    // for a real zero.
    int lost = -1;
    int served = -1;
    float mwt = -1;
    float mct = -1;
    QMap<int, int> byOperator;
    QStringList order;
};

// Sends both requests for one queue and window and collects the answers. The handler's methods are
// called directly in the thread it lives in, so the signals arrive before the calls return and no
// waiting is needed.
Figures ask(DbHandler &handler, int queue, const QDateTime &from, const QDateTime &to)
{
    Figures f;
    // The connections end with this object. The lambdas write into a local variable, so without it
    // a second request on the same handler would still call them after that variable is gone.
    QObject guard;
    QObject::connect(&handler, &DbHandler::sigUpdatedLostCalls, &guard, [&](int, int n) { f.lost = n; });
    QObject::connect(&handler, &DbHandler::sigUpdatedMCT, &guard, [&](int, float t) {
        f.mct = t;
        f.order << QStringLiteral("MCT");
    });
    QObject::connect(&handler, &DbHandler::sigUpdatedMWT, &guard, [&](int, float t) {
        f.mwt = t;
        f.order << QStringLiteral("MWT");
    });
    QObject::connect(&handler, &DbHandler::sigUpdatedCompletedCalls, &guard,
                     [&](int, int n, const QMap<int, int> &map) {
                         f.served = n;
                         f.byOperator = map;
                         f.order << QStringLiteral("completed");
                     });
    handler.getQueueLostCalls(queue, from, to);
    handler.getQueueCompletedCalls(queue, from, to);
    return f;
}

// The tests pass no names or credentials, since their figures come from the files under HOME. HOME
// must already point to the test's folder; the files are either written before this call or
// announced later through addCdrDB().
std::unique_ptr<DbHandler> newHandler()
{
    return std::make_unique<DbHandler>(QString(), QString(), QString(), QStringLiteral("127.0.0.1"), 3306);
}

} // namespace

// Checks the reader from its files to its signals. init() points HOME to an empty folder, so the
// fixture writes exactly where the reader looks. Most tests then follow one path: write month
// files, create a handler, ask() for a queue and window, compare with figures worked out by hand.
// The period tests call StatsPeriod directly, and periodFigures() joins both halves.
class TestDbHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void monthKeys_data();
    void monthKeys();
    void figuresOfAWindow();
    void conversationAcrossClockChange_data();
    void conversationAcrossClockChange();
    void impossibleDurationsAreUnreadable_data();
    void impossibleDurationsAreUnreadable();
    void walkChoosesTheFiles_data();
    void walkChoosesTheFiles();
    void windowWithoutEnd();
    void unusableFilesAreSkipped_data();
    void unusableFilesAreSkipped();
    void noFilesGiveZeros();
    void newFileReplacesTheMonth();
    void lastHourMeanWaitingTime();
    void filesAreOnlyRead();
    void periods_data();
    void periods();
    void periodsOnADayWithoutMidnight_data();
    void periodsOnADayWithoutMidnight();
    void periodFigures_data();
    void periodFigures();
    void answersThroughTheWorkerThread();
    void filesWrittenByTheCtiLibrary();

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

void TestDbHandler::init()
{
    QVERIFY(m_home.isValid());
    // All tests and data rows share one temporary directory. Without emptying it first, month
    // files of an earlier row would be counted in the next.
    QDir(m_home.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_home.path() + QStringLiteral("/ZCti/db")));
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

void TestDbHandler::cleanup()
{
    // QTest runs this after a failed test as well, so the changed HOME does not reach the next
    // one.
    qputenv("HOME", m_oldHome);
}

void TestDbHandler::monthKeys_data()
{
    // The key is the year times 100 plus the month, so "2015-03" gives 201503 and keys sort by
    // time. The folder and the prefix do not matter, only the month before ".db"; a name without
    // one gives 0.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::newRow("bare name") << QStringLiteral("call_center_cdr_2015-03.db") << 201503;
    QTest::newRow("full path") << QStringLiteral("/home/x/ZCti/db/call_center_cdr_2026-12.db") << 202612;
    QTest::newRow("other prefix") << QStringLiteral("x2015-04.db") << 201504;
    QTest::newRow("no month") << QStringLiteral("cdr.db") << 0;
    QTest::newRow("short") << QStringLiteral("a.db") << 0;
}

void TestDbHandler::monthKeys()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QCOMPARE(DbHandler::monthKeyOfFileName(name), key);
}

void TestDbHandler::figuresOfAWindow()
{
    // Rows just outside the window carry far longer times (500 and 900 seconds) than those inside,
    // so counting one by mistake shifts the means clearly and not only the number of calls.
    QVERIFY(writeMonths(
        {{QStringLiteral("2015-03"),
          {CdrRow::served(3, 201, at("2015-03-10 09:00:00"), 30, 120),
           CdrRow::served(3, 202, at("2015-03-15 10:00:00"), 10, 300),
           CdrRow::lost(3, at("2015-03-20 11:00:00"), 45),
           CdrRow::served(3, 201, at("2015-03-09 23:59:59"), 500, 500), // before the window
           CdrRow::served(5, 201, at("2015-03-12 10:00:00"), 7, 70)}},
         {QStringLiteral("2015-04"),
          {CdrRow::served(3, 201, at("2015-04-01 08:00:00"), 20, 60),
           CdrRow::lost(3, at("2015-04-02 08:00:00"), 5),
           CdrRow::served(3, 202, at("2015-04-05 23:59:59"), 1, 1), // the end is included
           CdrRow::served(3, 202, at("2015-04-06 00:00:00"), 900, 900)}}})); // after the window
    auto handler = newHandler();

    const Figures q3 = ask(*handler, 3, at("2015-03-10 00:00:00"), at("2015-04-05 23:59:59"));
    QCOMPARE(q3.lost, 2);
    QCOMPARE(q3.served, 4);
    // Each operator has one call in each month, so the counts per operator have to be added up
    // across files, not replaced by those of the last one.
    QCOMPARE(q3.byOperator, (QMap<int, int> {{201, 2}, {202, 2}}));
    // Means are taken over all calls of both months: 61 / 4 = 15.25 seconds waiting and 481 / 4 =
    // 120.25 seconds talking. Averaging the two monthly means would differ whenever the months
    // have unequal numbers of calls.
    QCOMPARE(q3.mwt, float((30 + 10 + 20 + 1) / 4.0));
    QCOMPARE(q3.mct, float((120 + 300 + 60 + 1) / 4.0));
    // Both means come before the number of completed calls, so a receiver that acts on the last
    // signal already has them.
    QCOMPARE(q3.order, (QStringList {QStringLiteral("MCT"), QStringLiteral("MWT"), QStringLiteral("completed")}));

    const Figures q5 = ask(*handler, 5, at("2015-03-10 00:00:00"), at("2015-04-05 23:59:59"));
    QCOMPARE(q5.served, 1);
    QCOMPARE(q5.lost, 0);
    QCOMPARE(q5.mct, 70.0f);

    // A queue without calls still gets its answers: zeros and an empty map, with no division by
    // the zero calls.
    const Figures none = ask(*handler, 9, at("2015-03-10 00:00:00"), at("2015-04-05 23:59:59"));
    QCOMPARE(none.served, 0);
    QCOMPARE(none.lost, 0);
    QCOMPARE(none.mwt, 0.0f);
    QCOMPARE(none.mct, 0.0f);
    QVERIFY(none.byOperator.isEmpty());
}

void TestDbHandler::conversationAcrossClockChange_data()
{
    QTest::addColumn<QString>("answered");
    QTest::addColumn<QString>("ended");
    QTest::addColumn<float>("seconds");

    // Rome: clocks go from 02:00 to 03:00 on 29 March 2026 and back from
    // 03:00 to 02:00 on 25 October 2026.
    QTest::newRow("clocks forward") << "2026-03-29 01:50:00" << "2026-03-29 03:10:00" << 1200.0f;
    // On the clock each pair is 80 minutes apart, 4800 seconds. The skipped hour leaves 20
    // minutes, 1200 seconds; the repeated hour makes 140 minutes, 8400 seconds. Subtracting the
    // texts as plain clock times would give 4800 in all three rows.
    QTest::newRow("clocks back") << "2026-10-25 01:50:00" << "2026-10-25 03:10:00" << 8400.0f;
    QTest::newRow("no change") << "2026-10-26 01:50:00" << "2026-10-26 03:10:00" << 4800.0f;
}

void TestDbHandler::conversationAcrossClockChange()
{
    QFETCH(QString, answered);
    QFETCH(QString, ended);
    QFETCH(float, seconds);

    // The files carry the PBX's local time; the reader runs in its zone.
    bool written = false;
    Figures figures;
    {
        const ScopedTimeZone inZone("Europe/Rome");
        // The row is written and read under the same zone, so at() and the reader agree on what
        // the texts mean.
        CdrRow row = CdrRow::served(4, 201, at(answered), 0, 0);
        // The times are set as text because the clock reading is what the file carries. The
        // durations given to served() above are only fillers.
        row.enterTime = row.answerTime = answered;
        row.exitTime = ended;
        // The first seven characters, such as "2026-03", are the month that names the file.
        written = writeMonths({{answered.left(7), {row}}});
        auto handler = newHandler();
        figures = ask(*handler, 4, at(answered.left(10) + QStringLiteral(" 00:00:00")),
                      at(answered.left(10) + QStringLiteral(" 23:59:59")));
    }
    QVERIFY(written);
    QCOMPARE(figures.served, 1);
    QCOMPARE(figures.mct, seconds);
}

// A row whose exit is before its answer, or whose waiting time is below
// zero, has a duration no call can have: it counts as served, like a row
// with a missing time, and adds nothing to the sums of the means.
void TestDbHandler::impossibleDurationsAreUnreadable_data()
{
    QTest::addColumn<QList<CdrRow>>("odd");
    QTest::addColumn<int>("served");
    QTest::addColumn<float>("mwt");
    QTest::addColumn<float>("mct");

    const QDateTime enter = at("2015-03-10 09:30:00");
    CdrRow exitBeforeAnswer = CdrRow::served(3, 203, enter, 20, 0);
    // The answer is at 09:30:20 and the exit at 09:28:20. Taken at face value, the -120 seconds
    // would pull the sum of talks from 200 down to 80.
    exitBeforeAnswer.exitTime = CdrFixture::timeText(enter.addSecs(20 - 120));
    CdrRow negativeWait = CdrRow::served(3, 203, enter, 20, 0);
    negativeWait.waitingTime = -50;
    CdrRow noAnswer = CdrRow::served(3, 203, enter, 20, 0);
    noAnswer.answerTime = QString();
    CdrRow garbledExit = CdrRow::served(3, 203, enter, 20, 0);
    garbledExit.exitTime = QStringLiteral("10/03/2015 09:31");

    // Beside four good calls: waits 10 + 20 + 30 + 20, talks 40 + 60 + 50 + 50.
    QTest::newRow("exit 120 s before the answer") << QList<CdrRow> {exitBeforeAnswer} << 5 << 100.0f / 5 << 200.0f / 5;
    // Only the bad duration is left out. Here the waits stay at 80 over five calls, while in the
    // row above the good wait of 20 still counts and makes it 100. The divisor is the number of
    // served calls, the odd one included.
    QTest::newRow("waiting time -50") << QList<CdrRow> {negativeWait} << 5 << 80.0f / 5 << 200.0f / 5;
    // Two odd calls raise the divisor to six, and only one of them brings a usable wait of 20.
    QTest::newRow("both") << QList<CdrRow> {exitBeforeAnswer, negativeWait} << 6 << 100.0f / 6 << 200.0f / 6;
    QTest::newRow("no answer time") << QList<CdrRow> {noAnswer} << 5 << 100.0f / 5 << 200.0f / 5;
    QTest::newRow("exit time in another form") << QList<CdrRow> {garbledExit} << 5 << 100.0f / 5 << 200.0f / 5;
}

void TestDbHandler::impossibleDurationsAreUnreadable()
{
    QFETCH(QList<CdrRow>, odd);
    QFETCH(int, served);
    QFETCH(float, mwt);
    QFETCH(float, mct);

    QList<CdrRow> rows {CdrRow::served(3, 201, at("2015-03-10 09:00:00"), 10, 40),
                        CdrRow::served(3, 201, at("2015-03-10 09:05:00"), 20, 60),
                        CdrRow::served(3, 202, at("2015-03-10 09:10:00"), 30, 50),
                        CdrRow::served(3, 202, at("2015-03-10 09:15:00"), 20, 50)};
    QVERIFY(writeMonths({{QStringLiteral("2015-03"), rows + odd}}));
    auto handler = newHandler();
    const Figures figures = ask(*handler, 3, at("2015-03-10 00:00:00"), at("2015-03-10 23:59:59"));
    QCOMPARE(figures.served, served);
    // Operator 203 appears in the odd rows alone, so this count shows that each of them was kept
    // as a served call.
    QCOMPARE(figures.byOperator.value(203), odd.size());
    QCOMPARE(figures.mwt, mwt);
    QCOMPARE(figures.mct, mct);
}

void TestDbHandler::walkChoosesTheFiles_data()
{
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<int>("filesRead");

    // Every file holds one lost call dated inside the window, so the count
    // tells how many files the walk read.
    QTest::newRow("start and end month present")
        << QStringList {"2015-01", "2015-02", "2015-03", "2015-04"} << 2;
    // With no March file the walk begins at January: January, February and April make three files.
    // Dates outside the window are still sorted out row by row, so starting too early costs time
    // but no accuracy.
    QTest::newRow("start month missing: from the oldest")
        << QStringList {"2015-01", "2015-02", "2015-04"} << 3;
    // No April file ends the walk, so it runs on to the newest, which is March itself.
    QTest::newRow("end month missing: to the newest") << QStringList {"2015-01", "2015-02", "2015-03"} << 1;
    // March and April are read; May lies behind the end month and stays closed.
    QTest::newRow("stops at the end month")
        << QStringList {"2015-01", "2015-02", "2015-03", "2015-04", "2015-05"} << 2;
}

void TestDbHandler::walkChoosesTheFiles()
{
    QFETCH(QStringList, months);
    QFETCH(int, filesRead);
    Files files;
    for (const QString &month : qAsConst(months))
        files.insert(month, {CdrRow::lost(3, at("2015-03-15 12:00:00"), 10)});
    QVERIFY(writeMonths(files));
    auto handler = newHandler();
    QCOMPARE(ask(*handler, 3, at("2015-03-01 00:00:00"), at("2015-04-01 00:00:00")).lost, filesRead);
}

void TestDbHandler::windowWithoutEnd()
{
    QVERIFY(writeMonths({{QStringLiteral("2015-03"), {CdrRow::lost(3, at("2015-03-15 12:00:00"), 10)}},
                         {QStringLiteral("2015-06"), {CdrRow::lost(3, at("2015-06-15 12:00:00"), 10)}},
                         {QStringLiteral("2015-09"), {CdrRow::lost(3, at("2099-01-01 00:00:00"), 10)}}}));
    auto handler = newHandler();
    // An invalid end time means no upper limit: even the row dated 2099 counts.
    QCOMPARE(ask(*handler, 3, at("2015-03-01 00:00:00"), QDateTime()).lost, 3);
    // April has no file, so the walk starts at the oldest, March. Its row of 15 March lies before
    // the window and drops out, which leaves two.
    QCOMPARE(ask(*handler, 3, at("2015-04-01 00:00:00"), QDateTime()).lost, 2);
}

void TestDbHandler::unusableFilesAreSkipped_data()
{
    // Whatever is wrong with April, the expected figures are the same: those of March and May
    // alone. A bad month in the middle must neither end the walk nor disturb the sums.
    QTest::addColumn<QString>("fault");
    QTest::newRow("corrupt file") << QStringLiteral("corrupt");
    QTest::newRow("month without a file") << QStringLiteral("missing");
    QTest::newRow("empty month") << QStringLiteral("empty");
    QTest::newRow("no call table") << QStringLiteral("notable");
}

void TestDbHandler::unusableFilesAreSkipped()
{
    QFETCH(QString, fault);
    QVERIFY(writeMonths({{QStringLiteral("2015-03"),
                          {CdrRow::lost(3, at("2015-03-15 12:00:00"), 10),
                           CdrRow::served(3, 201, at("2015-03-16 12:00:00"), 10, 100)}},
                         {QStringLiteral("2015-05"),
                          {CdrRow::lost(3, at("2015-05-15 12:00:00"), 10),
                           CdrRow::served(3, 202, at("2015-05-16 12:00:00"), 30, 300)}}}));
    const QString april = CdrFixture::monthPath(QStringLiteral("2015-04"));
    if (fault == QLatin1String("corrupt")) {
        QFile file(april);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length 16 is given because the header ends in a zero byte, where a plain C string
        // would stop. The file thus begins like a database, and the damage shows only behind the
        // header.
        file.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x5a'));
    } else if (fault == QLatin1String("empty")) {
        QVERIFY(CdrFixture::write(april, {}));
    } else if (fault == QLatin1String("notable")) {
        QVERIFY(CdrFixture::write(april, {}));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
        db.setDatabaseName(april);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE call_details")));
        db.close();
        // removeDatabase() needs the connection to be unused, so the last handle is replaced by an
        // empty one first. The query above was a temporary and is already gone.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    }
    auto handler = newHandler();
    if (fault == QLatin1String("missing"))
        handler->addCdrDB(april); // announced, but never written

    const Figures f = ask(*handler, 3, at("2015-03-01 00:00:00"), at("2015-05-31 23:59:59"));
    QCOMPARE(f.lost, 2);
    QCOMPARE(f.served, 2);
    // Waits 10 and 30 give 20, talks 100 and 300 give 200.
    QCOMPARE(f.mwt, 20.0f);
    QCOMPARE(f.mct, 200.0f);
    QCOMPARE(f.byOperator, (QMap<int, int> {{201, 1}, {202, 1}}));
}

void TestDbHandler::noFilesGiveZeros()
{
    // init() has just emptied the folder, so there is no month to walk through. Each figure must
    // still be reported as zero, since the -1 it starts with would fail.
    auto handler = newHandler();
    const Figures f = ask(*handler, 3, at("2015-03-01 00:00:00"), at("2015-04-01 00:00:00"));
    QCOMPARE(f.lost, 0);
    QCOMPARE(f.served, 0);
    QCOMPARE(f.mwt, 0.0f);
    QCOMPARE(f.mct, 0.0f);
}

void TestDbHandler::newFileReplacesTheMonth()
{
    QVERIFY(writeMonths({{QStringLiteral("2015-03"), {CdrRow::lost(3, at("2015-03-15 12:00:00"), 10)}}}));
    auto handler = newHandler();
    QSignalSpy updated(handler.get(), &DbHandler::sigCurrentMonthCdrUpdated);
    const QDateTime from = at("2015-03-01 00:00:00");
    const QDateTime to = at("2015-03-31 23:59:59");
    QCOMPARE(ask(*handler, 3, from, to).lost, 1);

    // The PBX sends the month again, with more calls, under another path.
    const QString newer = m_home.path() + QStringLiteral("/elsewhere/call_center_cdr_2015-03.db");
    QVERIFY(CdrFixture::write(newer, {CdrRow::lost(3, at("2015-03-15 12:00:00"), 10),
                                      CdrRow::lost(3, at("2015-03-16 12:00:00"), 10),
                                      CdrRow::lost(3, at("2015-03-17 12:00:00"), 10)}));
    // The month is recognised by the file name, not the folder. The new file takes the place of
    // the old one: the answer becomes 3, where reading both would give 4.
    handler->addCdrDB(newer);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(ask(*handler, 3, from, to).lost, 3);
}

void TestDbHandler::lastHourMeanWaitingTime()
{
    // The request takes no time argument and goes by the clock, so the rows are placed relative to
    // now. They keep well away from the one-hour limit, so the moments that pass during the test
    // change nothing.
    const QDateTime now = QDateTime::currentDateTime();
    Files files;
    // Sorts each row into the file of its own month: shortly after midnight on the first, two
    // hours back is still the month before.
    const auto add = [&files](const CdrRow &row) {
        files[row.enterTime.left(7)].append(row);
    };
    add(CdrRow::served(3, 201, now.addSecs(-30 * 60), 40, 10));
    add(CdrRow::served(3, 202, now.addSecs(-10 * 60), 20, 10));
    // This row and the two below must be left out: a lost call, one too old and one of another
    // queue. Their waits of 900, 1000 and 5000 seconds would show at once in the expected mean of
    // (40 + 20) / 2 = 30.
    add(CdrRow::lost(3, now.addSecs(-5 * 60), 900));
    add(CdrRow::served(3, 201, now.addSecs(-2 * 3600), 1000, 10));
    add(CdrRow::served(4, 201, now.addSecs(-60), 5000, 10));
    QVERIFY(writeMonths(files));
    auto handler = newHandler();
    QSignalSpy mwt(handler.get(), &DbHandler::sigLastHourUpdatedMWT);
    handler->getLastHourQueueMWT(3);
    QCOMPARE(mwt.size(), 1);
    QCOMPARE(mwt.at(0).at(0).toInt(), 3);
    QCOMPARE(mwt.at(0).at(1).toFloat(), 30.0f);
}

void TestDbHandler::filesAreOnlyRead()
{
    QVERIFY(writeMonths({{QStringLiteral("2015-03"), {CdrRow::lost(3, at("2015-03-15 12:00:00"), 10)}}}));
    const QString path = CdrFixture::monthPath(QStringLiteral("2015-03"));
    const QByteArray before = fileHash(path);
    const QStringList filesBefore = QDir(DbHandler::cdrFolder()).entryList(QDir::Files);
    auto handler = newHandler();
    QCOMPARE(ask(*handler, 3, at("2015-03-01 00:00:00"), at("2015-04-01 00:00:00")).lost, 1);
    // The handler is destroyed before the second look, so anything it might write while closing
    // its files would be noticed too.
    handler.reset();
    QCOMPARE(fileHash(path), before);
    // The hash covers the content of the month file; the listing catches side files, such as a
    // journal, left next to it.
    QCOMPARE(QDir(DbHandler::cdrFolder()).entryList(QDir::Files), filesBefore);
}

void TestDbHandler::periods_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("period");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");

    // Friday 10 April 2015.
    const QDateTime now = at("2015-04-10 14:30:00");
    QTest::newRow("last hour") << now << 0 << at("2015-04-10 13:30:00") << now;
    QTest::newRow("today") << now << 1 << at("2015-04-10 00:00:00") << now;
    // Yesterday ends at today's 00:00:00, not at 23:59:59. The reader includes the end of a
    // window, so a call at exactly midnight falls into both days.
    QTest::newRow("yesterday") << now << 2 << at("2015-04-09 00:00:00") << at("2015-04-10 00:00:00");
    // Weeks start on Monday: 10 April 2015 is a Friday, so the week begins on the 6th.
    QTest::newRow("current week") << now << 3 << at("2015-04-06 00:00:00") << now;
    QTest::newRow("current month") << now << 4 << at("2015-04-01 00:00:00") << now;
    QTest::newRow("previous month") << now << 8 << at("2015-03-01 00:00:00") << at("2015-04-01 00:00:00");
    // Periods counted in days keep the time of day: 30 days before 10 April 14:30 is 11 March
    // 14:30, not midnight.
    QTest::newRow("30 days") << now << 5 << at("2015-03-11 14:30:00") << now;
    QTest::newRow("60 days") << now << 6 << at("2015-02-09 14:30:00") << now;
    QTest::newRow("90 days") << now << 7 << at("2015-01-10 14:30:00") << now;
    // February has no 31st, so the previous month has to be found from the first of the month
    // rather than by keeping the day number.
    QTest::newRow("previous month on 31 March")
        << at("2015-03-31 09:00:00") << 8 << at("2015-02-01 00:00:00") << at("2015-03-01 00:00:00");
    QTest::newRow("week on a Monday") << at("2015-04-06 08:00:00") << 3 << at("2015-04-06 00:00:00")
                                      << at("2015-04-06 08:00:00");
    QTest::newRow("last hour across midnight")
        << at("2015-04-01 00:20:00") << 0 << at("2015-03-31 23:20:00") << at("2015-04-01 00:20:00");
}

void TestDbHandler::periods()
{
    QFETCH(QDateTime, now);
    QFETCH(int, period);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QDateTime gotFrom;
    QDateTime gotTo;
    QVERIFY(StatsPeriod::bounds(period, now, gotFrom, gotTo));
    QCOMPARE(gotFrom, from);
    QCOMPARE(gotTo, to);

    // An unknown period returns false and must leave both times as they were. They are filled
    // beforehand so that a change would be seen.
    QDateTime keptFrom = from;
    QDateTime keptTo = to;
    QVERIFY(!StatsPeriod::bounds(9, now, keptFrom, keptTo));
    QCOMPARE(keptFrom, from);
    QCOMPARE(keptTo, to);
}

// Where the clocks go from 00:00 straight to 01:00, the day has no
// midnight: its periods start at its first instant, 01:00, and the day
// before it ends there ("Oggi" was empty and "Ieri" counted today).
void TestDbHandler::periodsOnADayWithoutMidnight_data()
{
    // The times are kept as text because they can be read only once the zone is set; as QDateTime
    // values they would be made in the machine's own zone. An empty "to" stands for the moment
    // given as "now".
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("period");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");

    const QByteArray santiago("America/Santiago");
    QTest::newRow("Santiago, today") << santiago << "2026-09-06 10:00:00" << 1 << "2026-09-06 01:00:00" << "";
    QTest::newRow("Santiago, yesterday")
        << santiago << "2026-09-06 10:00:00" << 2 << "2026-09-05 00:00:00" << "2026-09-06 01:00:00";
    // Seen from the next day, the short day is yesterday: it starts at 01:00 and ends at an
    // ordinary midnight.
    QTest::newRow("Santiago, the day after: yesterday")
        << santiago << "2026-09-07 10:00:00" << 2 << "2026-09-06 01:00:00" << "2026-09-07 00:00:00";
    QTest::newRow("Havana, today") << QByteArray("America/Havana") << "2026-03-08 09:00:00" << 1
                                   << "2026-03-08 01:00:00" << "";
    QTest::newRow("Beirut, today") << QByteArray("Asia/Beirut") << "2026-03-29 09:00:00" << 1
                                   << "2026-03-29 01:00:00" << "";
    QTest::newRow("Cairo, today") << QByteArray("Africa/Cairo") << "2026-04-24 09:00:00" << 1
                                  << "2026-04-24 01:00:00" << "";
    // A month and a week that start on such a day.
    QTest::newRow("Asuncion, current month") << QByteArray("America/Asuncion") << "2023-10-15 12:00:00" << 4
                                             << "2023-10-01 01:00:00" << "";
    QTest::newRow("Asuncion, previous month") << QByteArray("America/Asuncion") << "2023-11-15 12:00:00" << 8
                                              << "2023-10-01 01:00:00" << "2023-11-01 00:00:00";
    // 24 March 2021 is a Wednesday; its week starts on Monday the 22nd, the day whose first hour
    // is skipped.
    QTest::newRow("Tehran, current week") << QByteArray("Asia/Tehran") << "2021-03-24 12:00:00" << 3
                                          << "2021-03-22 01:00:00" << "";
}

void TestDbHandler::periodsOnADayWithoutMidnight()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(int, period);
    QFETCH(QString, from);
    QFETCH(QString, to);

    // Must stand before the first at() below, since every text is read in the zone set here.
    const ScopedTimeZone inZone(zone);
    // The bound at 01:00 is on a day that really has no midnight in the zone.
    const QString changeDay = (from.endsWith(QLatin1String("01:00:00")) ? from : to).left(10);
    QVERIFY(!at(changeDay + QStringLiteral(" 00:00:00")).isValid());

    QDateTime gotFrom;
    QDateTime gotTo;
    QVERIFY(StatsPeriod::bounds(period, at(now), gotFrom, gotTo));
    QVERIFY(gotFrom.isValid());
    QCOMPARE(gotFrom, at(from));
    QCOMPARE(gotTo, to.isEmpty() ? at(now) : at(to));
}

void TestDbHandler::periodFigures_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("lost");
    // Calls of the fixture below, counted by hand for each period at
    // 2015-04-10 14:30:00.
    QTest::newRow("last hour") << 0 << 1;
    QTest::newRow("today") << 1 << 2;
    QTest::newRow("yesterday") << 2 << 1;
    QTest::newRow("current week") << 3 << 4;
    QTest::newRow("current month") << 4 << 5;
    // Calls e, f and g. The one at 2015-04-01 00:00:00 lies exactly on the included end, so it
    // counts here and in the current month as well.
    QTest::newRow("previous month") << 8 << 3;
    // The window starts on 11 March at 14:30, so f of 15 March joins the five calls of April while
    // g of 5 March stays out. The 60 days reach back to 9 February and add g, the 90 days to 10
    // January and add h.
    QTest::newRow("30 days") << 5 << 6;
    QTest::newRow("60 days") << 6 << 7;
    QTest::newRow("90 days") << 7 << 8;
}

void TestDbHandler::periodFigures()
{
    QFETCH(int, period);
    QFETCH(int, lost);
    const QStringList times {
        "2015-04-10 14:00:00", // a: last hour and every period of this month
        "2015-04-10 08:00:00", // b: today
        "2015-04-09 12:00:00", // c: yesterday
        "2015-04-06 00:00:00", // d: Monday 00:00, first moment of the week
        "2015-04-01 00:00:00", // e: this month, and the end of the previous month
        "2015-03-15 10:00:00", // f
        "2015-03-05 10:00:00", // g: before the last 30 days
        "2015-02-01 10:00:00", // h: before the last 60 days
        "2015-01-05 10:00:00", // i: before the last 90 days
        "2015-04-10 14:30:01", // j: after now
    };
    Files files;
    for (const QString &t : times)
        files[t.left(7)].append(CdrRow::lost(3, at(t), 10));
    QVERIFY(writeMonths(files));

    QDateTime from;
    QDateTime to;
    // A fixed moment replaces the clock, so the hand counts stay right on whatever day the test
    // runs.
    QVERIFY(StatsPeriod::bounds(period, at("2015-04-10 14:30:00"), from, to));
    auto handler = newHandler();
    QCOMPARE(ask(*handler, 3, from, to).lost, lost);
}

void TestDbHandler::answersThroughTheWorkerThread()
{
    QVERIFY(writeMonths({{QStringLiteral("2015-03"),
                          {CdrRow::lost(3, at("2015-03-15 12:00:00"), 10),
                           CdrRow::served(4, 201, at("2015-03-15 12:00:00"), 10, 20)}}}));
    // The map of calls per operator crosses from one thread to another in a queued signal, and Qt
    // can copy it only if the type is registered under this name.
    qRegisterMetaType<QMap<int, int>>("QMap<int,int>");

    // Two readers in two threads at once, as two panels would have.
    QThread first;
    QThread second;
    // Created without a parent, since an object with a parent cannot be moved to another thread.
    auto *a = new DbHandler(QString(), QString(), QString(), QStringLiteral("127.0.0.1"), 3306);
    auto *b = new DbHandler(QString(), QString(), QString(), QStringLiteral("127.0.0.1"), 3306);
    // Moved before the threads start. From here on the readers are reached through queued calls
    // only, so their methods run in their own threads.
    a->moveToThread(&first);
    b->moveToThread(&second);
    first.start();
    second.start();

    // Lives in the test's thread, so the answers are queued to it and the lambdas run there. The
    // two lists are therefore touched by one thread alone and need no lock.
    QObject requester;
    QList<int> lostAnswers;
    QList<int> servedAnswers;
    connect(a, &DbHandler::sigUpdatedLostCalls, &requester, [&](int, int n) { lostAnswers << n; });
    connect(b, &DbHandler::sigUpdatedCompletedCalls, &requester,
            [&](int, int n, const QMap<int, int> &) { servedAnswers << n; });
    for (int i = 0; i < 20; ++i) {
        QMetaObject::invokeMethod(a, "getQueueLostCalls", Qt::QueuedConnection, Q_ARG(int, 3),
                                  Q_ARG(QDateTime, at("2015-03-01 00:00:00")),
                                  Q_ARG(QDateTime, at("2015-03-31 00:00:00")));
        QMetaObject::invokeMethod(b, "getQueueCompletedCalls", Qt::QueuedConnection, Q_ARG(int, 4),
                                  Q_ARG(QDateTime, at("2015-03-01 00:00:00")),
                                  Q_ARG(QDateTime, at("2015-03-31 00:00:00")));
        // Announces the same month again between the requests. It must replace the entry and not
        // add a second one, so every answer stays 1.
        QMetaObject::invokeMethod(a, "addCdrDB", Qt::QueuedConnection,
                                  Q_ARG(QString, CdrFixture::monthPath(QStringLiteral("2015-03"))));
    }
    // Waiting runs the event loop, which is what delivers the queued answers: 20 rounds with one
    // answer from each reader make 40.
    QTRY_COMPARE(lostAnswers.size() + servedAnswers.size(), 40);
    QCOMPARE(lostAnswers, QList<int>(QVector<int>(20, 1).toList()));
    QCOMPARE(servedAnswers, QList<int>(QVector<int>(20, 1).toList()));

    // The readers are destroyed in their own threads.
    QMetaObject::invokeMethod(a, "deleteLater", Qt::QueuedConnection);
    QMetaObject::invokeMethod(b, "deleteLater", Qt::QueuedConnection);
    first.quit();
    second.quit();
    // Destroying a QThread that still runs aborts the program, so both must have ended before they
    // go out of scope.
    QVERIFY(first.wait(TestWaits::kEventMs));
    QVERIFY(second.wait(TestWaits::kEventMs));
}

void TestDbHandler::filesWrittenByTheCtiLibrary()
{
    // The session sets HOME to a folder of its own: the library writes there
    // and the reader looks there.
    CtiTestSession session;
    QVERIFY(session.isValid());
    QVERIFY(session.logIn());
    QVERIFY(QDir().mkpath(session.homePath() + QStringLiteral("/ZCti/db")));

    // The sources lie in the directory of this class and not in the session's home, so the reader
    // can get these months only from what the library writes.
    const QString sources = m_home.path() + QStringLiteral("/sources");
    const QString march = sources + QStringLiteral("/march.db");
    const QString april = sources + QStringLiteral("/april.db");
    QVERIFY(CdrFixture::write(march, {CdrRow::served(3, 201, at("2015-03-30 10:00:00"), 12, 100),
                                      CdrRow::lost(3, at("2015-03-30 11:00:00"), 50)}));
    QVERIFY(CdrFixture::write(april, {CdrRow::served(3, 202, at("2015-04-01 10:00:00"), 24, 200),
                                      CdrRow::served(3, 201, at("2015-04-02 10:00:00"), 36, 300),
                                      CdrRow::lost(3, at("2015-04-30 23:00:00"), 50)}));
    // Wraps a whole database file as one month of the server's message. Base64 turns the binary
    // content into characters that need no escaping in XML.
    const auto entry = [](const QString &period, const QString &path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QStringLiteral("<CdrCallCenter><Period>%1</Period><Md5>x</Md5><Content>%2</Content></CdrCallCenter>")
            .arg(period, QString::fromLatin1(file.readAll().toBase64()));
    };

    auto handler = newHandler();
    // The slot takes the first of the signal's two strings and Qt drops the second. Connections by
    // name are checked at run time only, hence the test of the result.
    QVERIFY(connect(&session.lib(), SIGNAL(sigNewCdrArrived(QString,QString)), handler.get(), SLOT(addCdrDB(QString))));
    QSignalSpy updated(handler.get(), &DbHandler::sigCurrentMonthCdrUpdated);
    session.lib().getCallCenterCDR();
    QVERIFY(session.deliver(QStringLiteral("<CdrCallCenterArray>") + entry(QStringLiteral("2015-03"), march)
                            + entry(QStringLiteral("2015-04"), april) + QStringLiteral("</CdrCallCenterArray>")));
    // One message carries two months, and each is announced by itself.
    QCOMPARE(updated.size(), 2);

    // The window ends at the first moment of 30 April, so the lost call at 23:00 that day is
    // outside and one lost call remains. The means are (12 + 24 + 36) / 3 = 24 and (100 + 200 +
    // 300) / 3 = 200.
    const Figures f = ask(*handler, 3, at("2015-03-01 00:00:00"), at("2015-04-30 00:00:00"));
    QCOMPARE(f.lost, 1);
    QCOMPARE(f.served, 3);
    QCOMPARE(f.mwt, 24.0f);
    QCOMPARE(f.mct, 200.0f);
    QCOMPARE(f.byOperator, (QMap<int, int> {{201, 2}, {202, 1}}));
}

// An event loop is enough here, as no test shows a widget, so the program runs without a display.
QTEST_GUILESS_MAIN(TestDbHandler)
#include "tst_dbhandler.moc"
