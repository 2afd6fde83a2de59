// The call log left running across midnight, on a clock the test moves: the
// date range follows the day (and the month) unless the user has set it by
// hand, and the new day's calls come into sight.
#include "callstestfixture.h"
#include "directorytestaccess.h"

#include "app/wallclock.h"

#include <QDateEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace {

QString call(const QString &caller, const QString &when)
{
    return QStringLiteral("<Call><Caller>%1</Caller><CallerName>Cliente %1</CallerName><Called>201</Called>"
                          "<Status>3</Status><Direction>1</Direction><Date>%2</Date><Duration>0</Duration></Call>")
        .arg(caller, when);
}

// The callers the call log shows, newest first.
QStringList shownCallers(const QAbstractItemModel *model)
{
    QStringList callers;
    for (int row = 0; model && row < model->rowCount(); ++row)
        callers << model->index(row, 1).data().toString().section(QLatin1Char('\n'), -1);
    return callers;
}

} // namespace

class TestCallLogDay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }
    void cleanup() { WallClock::setNowForTesting(QDateTime()); }

    void rangeFollowsTheDayAtMidnight_data();
    void rangeFollowsTheDayAtMidnight();
};

void TestCallLogDay::rangeFollowsTheDayAtMidnight_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("fromByHand");
    QTest::addColumn<QDate>("toByHand");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("callers");

    // Calls of the 1st (301) and 5th (305) of December, of 23:31 on the
    // last day (399), and of 00:00:42 on the new one (400).
    const QDate dec16(2026, 12, 16);
    const QDate dec31(2026, 12, 31);
    QTest::newRow("overnight") << dec16 << QDate() << QDate() << QDate(2026, 12, 1) << QDate(2026, 12, 17)
                               << QStringList {"400", "399", "305", "301"};
    QTest::newRow("A set by hand stays") << dec16 << QDate() << QDate(2026, 12, 10) << QDate(2026, 12, 1)
                                         << QDate(2026, 12, 10) << QStringList {"305", "301"};
    QTest::newRow("Da set by hand stays, A follows") << dec16 << QDate(2026, 12, 5) << QDate() << QDate(2026, 12, 5)
                                                     << QDate(2026, 12, 17) << QStringList {"400", "399", "305"};
    QTest::newRow("new month") << dec31 << QDate() << QDate() << QDate(2027, 1, 1) << QDate(2027, 1, 1)
                               << QStringList {"400"};
    QTest::newRow("new month, Da set by hand") << dec31 << QDate(2026, 12, 5) << QDate() << QDate(2026, 12, 5)
                                               << QDate(2027, 1, 1) << QStringList {"400", "399", "305"};
    QTest::newRow("new month, A set by hand") << dec31 << QDate() << QDate(2026, 12, 20) << QDate(2026, 12, 1)
                                              << QDate(2026, 12, 20) << QStringList {"305", "301"};
}

void TestCallLogDay::rangeFollowsTheDayAtMidnight()
{
    QFETCH(QDate, day);
    QFETCH(QDate, fromByHand);
    QFETCH(QDate, toByHand);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, callers);

    // Started half a minute before midnight.
    WallClock::setNowForTesting(QDateTime(day, QTime(23, 59, 30)));
    LoggedInWindow w;
    QVERIFY(w.start(0));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *fromEdit = a.widget<QDateEdit>("cdrDateFrom");
    auto *toEdit = a.widget<QDateEdit>("cdrDateTo");
    QCOMPARE(fromEdit->date(), QDate(2026, 12, 1));
    QCOMPARE(fromEdit->minimumDate(), QDate(2026, 12, 1));
    QCOMPARE(toEdit->date(), day);
    a.widget<QTabWidget>("tabContactsWidget")->setCurrentWidget(a.widget<QWidget>("cdrTabWidget"));
    auto *view = a.widget<QTreeView>("tvCdr");

    const QString dayText = day.toString(Qt::ISODate);
    const QString earlier = call(QStringLiteral("301"), QStringLiteral("2026-12-01 09:00:00"))
        + call(QStringLiteral("305"), QStringLiteral("2026-12-05 10:00:00"))
        + call(QStringLiteral("399"), dayText + QStringLiteral(" 23:31:00"));
    w.send(QStringLiteral("<CallList>") + earlier + QStringLiteral("</CallList>"));
    QTRY_COMPARE(shownCallers(view->model()).value(0), QStringLiteral("399"));
    if (fromByHand.isValid())
        fromEdit->setDate(fromByHand);
    if (toByHand.isValid())
        toEdit->setDate(toByHand);

    // The window waits for midnight, not for a refresh.
    auto *midnight = w.gui->findChild<QTimer *>(QStringLiteral("callLogMidnight"));
    QVERIFY(midnight);
    QVERIFY(midnight->isActive());
    QVERIFY2(midnight->remainingTime() > 0 && midnight->remainingTime() <= 31 * 1000 + 500,
             qPrintable(QString::number(midnight->remainingTime())));

    // Midnight has passed; the server's next list starts with a call of the
    // new day.
    WallClock::setNowForTesting(QDateTime(day.addDays(1), QTime(0, 0, 5)));
    emit midnight->timeout({});
    w.send(QStringLiteral("<CallList>") + earlier
           + call(QStringLiteral("400"), day.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:42"))
           + QStringLiteral("</CallList>"));
    QTRY_COMPARE(shownCallers(view->model()), callers);
    QCOMPARE(fromEdit->date(), from);
    QCOMPARE(toEdit->date(), to);
    // Nothing earlier than a "Da" the user chose becomes out of reach.
    QVERIFY(fromEdit->minimumDate() <= from);
    QCOMPARE(fromEdit->minimumDate(), fromByHand.isValid() || toByHand.isValid() ? QDate(2026, 12, 1) : from);
    // And it waits for the next midnight (an hour at most, in case the
    // machine sleeps or the clock is set).
    QVERIFY(midnight->isActive());
    QVERIFY2(midnight->remainingTime() > 0 && midnight->remainingTime() <= 3600 * 1000,
             qPrintable(QString::number(midnight->remainingTime())));
}

QTEST_MAIN(TestCallLogDay)
#include "tst_calllogday.moc"
