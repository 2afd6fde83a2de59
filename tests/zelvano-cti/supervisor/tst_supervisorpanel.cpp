// The supervisor panel on real widgets against the scripted CTI server:
// queue statistics and queue events into the tables and cards, member
// requests with their exact commands, CDR figures from real SQLite files,
// and the panel across log-offs and logins with and without the roles.
#include "app/wallclock.h"
#include "cdrfixture.h"
#include "ctitestsession.h"
#include "scopedtimezone.h"
#include "supervisor/dbhandler.h"
#include "supervisor/wdgadddynamicoperator.h"
#include "supervisor/wdgoperatorinfo.h"
#include "supervisor/zspmainwidget.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QKeySequence>
#include <QMenu>
#include <QMovie>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <memory>

#include <time.h>

namespace {

QString member(int exten, const QString &membership, int paused, qulonglong age, uint lastCall = 0)
{
    return QStringLiteral("<operator><name>SIP/%1</name><lastCall>%2</lastCall><membership>%3</membership>"
                          "<paused>%4</paused><statusAge>%5</statusAge></operator>")
        .arg(exten)
        .arg(lastCall)
        .arg(membership)
        .arg(paused)
        .arg(age);
}

QString queue(int id, const QString &name, int calls, const QStringList &members)
{
    return QStringLiteral("<QueueStats><Id>queue_%1</Id><Name>%2</Name><currentCalls>%3</currentCalls>%4</QueueStats>")
        .arg(id)
        .arg(name)
        .arg(calls)
        .arg(members.join(QString()));
}

QString statsMessage(const QStringList &queues)
{
    return QStringLiteral("<QueuesStatsList>") + queues.join(QString()) + QStringLiteral("</QueuesStatsList>");
}

// Why a card's state time ("h:mm:ss", the seconds cut) is not one the card
// can show, or nothing when it is: the age the message reported, gone on by
// at least leastSinceMs and by no more than the time since the message was
// sent (sinceSent started before it was). On a busy machine a second or
// more passes between the message and the reading: a fixed text failed then
// (0:01:01 for 0:01:00).
QString stateTimeOutside(const QString &shown, qulonglong reportedMs, const QElapsedTimer &sinceSent,
                         qulonglong leastSinceMs = 0)
{
    const qulonglong leastMs = reportedMs + leastSinceMs;
    const qulonglong mostMs = reportedMs + static_cast<qulonglong>(sinceSent.elapsed());
    const QStringList parts = shown.split(QLatin1Char(':'));
    bool ok = parts.size() == 3;
    qulonglong seconds = 0;
    for (const QString &part : parts) {
        bool number = false;
        seconds = seconds * 60 + part.toULongLong(&number);
        ok = ok && number;
    }
    if (ok && seconds >= leastMs / 1000 && seconds <= mostMs / 1000)
        return QString();
    return QStringLiteral("state time \"%1\" for an age of %2 to %3 ms").arg(shown).arg(leastMs).arg(mostMs);
}

// Queue 3 "Vendite": 202 (busy) and 203 (unavailable, paused). Queue 7
// "Assistenza": the own extension 201 (dynamic), 204 ringing, 205 on hold,
// 206 talking, and 2010 which the directory does not know.
QString twoQueues()
{
    return statsMessage({queue(3, QStringLiteral("Vendite"), 2,
                               {member(202, QStringLiteral("static"), 0, 1000),
                                member(203, QStringLiteral("static"), 1, 5000)}),
                         queue(7, QStringLiteral("Assistenza"), 5,
                               {member(201, QStringLiteral("dynamic"), 0, 3725000, 1428676200),
                                member(204, QStringLiteral("static"), 0, 0), member(205, QStringLiteral("static"), 0, 0),
                                member(206, QStringLiteral("static"), 0, 0),
                                member(2010, QStringLiteral("static"), 0, 0)})});
}

QString queueEvent(const QString &type, int queueId, int count, qulonglong maxHold)
{
    return QStringLiteral("<QueueEvent><EventType>%1</EventType><Queue>queue_%2</Queue><Count>%3</Count>"
                          "<CallerId>0612345678</CallerId><Channel>SIP/trunk-0001</Channel>"
                          "<MaxHoldTime>%4</MaxHoldTime></QueueEvent>")
        .arg(type)
        .arg(queueId)
        .arg(count)
        .arg(maxHold);
}

ZctiExtenDetails record(const QString &name, int state)
{
    ZctiExtenDetails details;
    details.name = name;
    details.state = state;
    return details;
}

QString cellText(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

QStringList headers(QTableWidget *table)
{
    QStringList labels;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *item = table->horizontalHeaderItem(c);
        labels << (item ? item->text() : QString());
    }
    return labels;
}

// Everything the operator table shows or offers, cell by cell: texts,
// colours, tooltips, lamps, the cards' labels and buttons, the add row's
// lists, and the chosen cell.
QStringList operatorTableView(QTableWidget *table)
{
    QStringList view {headers(table).join(QLatin1Char('|')),
                      QStringLiteral("current %1,%2").arg(table->currentRow()).arg(table->currentColumn())};
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            QString cell = QStringLiteral("%1,%2:").arg(r).arg(c);
            if (const QTableWidgetItem *item = table->item(r, c)) {
                cell += QStringLiteral(" item '%1' tip '%2' bg %3 icon %4 font %5")
                            .arg(item->text(), item->toolTip(), item->background().color().name(QColor::HexArgb))
                            .arg(item->icon().isNull() ? 0 : 1)
                            .arg(item->font().family());
            }
            QWidget *widget = table->cellWidget(r, c);
            if (auto *card = qobject_cast<wdgOperatorInfo *>(widget)) {
                cell += QStringLiteral(" card %1/%2 paused %3 type %4")
                            .arg(card->extenNum())
                            .arg(card->queueId())
                            .arg(card->isPaused())
                            .arg(card->operatorStatus());
                for (const char *name : {"lblCalls", "lblMembership", "lblLastCall", "lblStateTime"})
                    cell += QLatin1Char(' ') + card->findChild<QLabel *>(QLatin1String(name))->text();
                cell += QLatin1Char(' ') + card->findChild<QPushButton *>(QStringLiteral("btPause"))->text();
            } else if (auto *add = qobject_cast<wdgAddDynamicOperator *>(widget)) {
                QComboBox *list = add->findChild<QComboBox *>();
                QStringList entries;
                for (int i = 0; i < list->count(); ++i)
                    entries << list->itemText(i) + QLatin1Char('=') + list->itemData(i).toString();
                cell += QStringLiteral(" add %1 [%2] chosen %3").arg(add->queueId()).arg(entries.join(QLatin1Char(',')))
                            .arg(list->currentIndex());
            } else if (widget) {
                cell += QStringLiteral(" widget ") + QLatin1String(widget->metaObject()->className());
            }
            view << cell;
        }
    }
    return view;
}

// What the queue table shows: the queues' names, every figure with its
// tooltip, and the total of waiting calls beside it.
QStringList queueTableView(QWidget *panel)
{
    auto *table = panel->findChild<QTableWidget *>(QStringLiteral("tbQueues"));
    QStringList view {headers(table).join(QLatin1Char('|')),
                      QStringLiteral("total ") + panel->findChild<QLabel *>(QStringLiteral("lblTotCall"))->text()};
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            view << QStringLiteral("%1,%2: '%3' tip '%4'")
                        .arg(r)
                        .arg(c)
                        .arg(item ? item->text() : QStringLiteral("<none>"), item ? item->toolTip() : QString());
        }
    }
    return view;
}

// The card of an extension in a queue's column, or null.
wdgOperatorInfo *cardOf(QTableWidget *table, int exten, const QString &queueName)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *name = table->item(r, 0);
        if (!name || name->data(Qt::UserRole).toInt() != exten)
            continue;
        for (int c = 2; c < table->columnCount(); ++c) {
            if (table->horizontalHeaderItem(c) && table->horizontalHeaderItem(c)->text() == queueName)
                return qobject_cast<wdgOperatorInfo *>(table->cellWidget(r, c));
        }
    }
    return nullptr;
}

QString cardLabel(wdgOperatorInfo *card, const char *name)
{
    return card ? card->findChild<QLabel *>(QLatin1String(name))->text() : QStringLiteral("<no card>");
}

} // namespace

class TestSupervisorPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(translations); }
    void init();
    void cleanup();

    void statisticsFillTheTables_data();
    void statisticsFillTheTables();
    void ownQueuesAreAnnounced();
    void callsEnterAndLeave_data();
    void callsEnterAndLeave();
    void totalFollowsTheStatistics();
    void clockAgesTheOldestCall();
    void pauseEvents();
    void membersAddedAndRemoved();
    void memberEventsKeepEveryCard_data();
    void memberEventsKeepEveryCard();
    void extensionStateUpdates();
    void cardPauseSendsTheCommand();
    void addOperatorSendsTheCommand();
    void addedOperatorKeepsTheTableWhereItWas();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void menuKeyOpensTheMenuAtTheCell();
    void readerHearsEachOpeningsEntry();
    void menuKeepsTheAmpersandOfAQueuesName();
    void cdrFiguresReachTablesAndCards();
    void meanTimesKeepTheirHours_data();
    void meanTimesKeepTheirHours();
    void acrossLogOffAndLogins();
    void textsFitTheirPlaces();
    void panelFitsALaptopScreen_data();
    void panelFitsALaptopScreen();
    void cardsReadWholeWithManyQueues_data();
    void cardsReadWholeWithManyQueues();
    void noLastCallInEveryTimeZone_data();
    void noLastCallInEveryTimeZone();
    void periodsFollowTheClockAtMidnight_data();
    void periodsFollowTheClockAtMidnight();
    void periodsOnADayWithoutMidnight_data();
    void periodsOnADayWithoutMidnight();
    void openingGeometry_data();
    void openingGeometry();
    void splitterKeepsBothTables();
    void operatorsHeaderInTheProgramsLanguage_data();
    void operatorsHeaderInTheProgramsLanguage();
    void repeatedStatisticsShowWhatANewTableShows_data();
    void repeatedStatisticsShowWhatANewTableShows();
    void repeatedStatisticsKeepOneRequestPerClick();
    void statisticsWithoutQueuesEndTheLoading_data();
    void statisticsWithoutQueuesEndTheLoading();
    void panelWithoutQueuesReadsWhole_data();
    void panelWithoutQueuesReadsWhole();
    void keyboardLeavesEveryTable_data();
    void keyboardLeavesEveryTable();
    void tabMeetsTheCellsInTheOrderDrawn_data();
    void tabMeetsTheCellsInTheOrderDrawn();
    void readerHearsWhatTablesAndListsAreFor_data();
    void readerHearsWhatTablesAndListsAreFor();
    void panelReadAsAWindowByItsTitle();
    void readerHearsWhatTheCardsShow_data();
    void readerHearsWhatTheCardsShow();

private:
    QTableWidget *queues() { return m_panel->findChild<QTableWidget *>(QStringLiteral("tbQueues")); }
    QTableWidget *operators() { return m_panel->findChild<QTableWidget *>(QStringLiteral("tbOperators")); }
    // Starts the panel as the main window does at login.
    void startPanel(int flags);
    // Shows the panel at that size. The test's screen is smaller than the
    // screens it stands for: the panel, which fits itself into its screen as
    // it is shown, is made larger once it is on it.
    bool showAt(const QSize &size)
    {
        m_panel->show();
        if (!QTest::qWaitForWindowExposed(m_panel.get()))
            return false;
        m_panel->resize(size);
        return QTest::qWaitFor([&] { return m_panel->size() == size; }, TestWaits::kEventMs);
    }
    bool deliver(const QString &body) { return m_session->deliver(body); }
    // Commands the server received after the first `from`.
    QStringList commandsFrom(int from) { return m_session->server().commands().mid(from); }
    // The number of commands received once the client has stopped sending
    // (a rebuilt operator table asks for the extension states).
    int settledCommands();

    std::unique_ptr<CtiTestSession> m_session;
    std::unique_ptr<ZspMainWidget> m_panel;
    QMap<qulonglong, ZctiExtenDetails> m_extensions;
};

void TestSupervisorPanel::init()
{
    m_session = std::make_unique<CtiTestSession>();
    QVERIFY(m_session->isValid());
    QVERIFY(m_session->logIn(CtiTestSession::loginAnswer(QStringLiteral("OPERATOR,SUPERVISOR"))));
    m_extensions = {{0, record(QStringLiteral("Centralino"), 0)},   {201, record(QStringLiteral("Reception"), 0)},
                    {202, record(QStringLiteral("Vendite Uno"), 2)}, {203, record(QStringLiteral("Magazzino"), 4)},
                    {204, record(QStringLiteral("Ufficio"), 8)},     {205, record(QStringLiteral("Tecnico"), 16)},
                    {206, record(QStringLiteral("Amministrazione"), 1)}};
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
}

void TestSupervisorPanel::cleanup()
{
    m_panel.reset();
    m_session.reset();
}

void TestSupervisorPanel::startPanel(int flags)
{
    m_panel->initSupervisorPanel(&m_session->lib());
    m_panel->setCapabFlags(flags);
    m_panel->setPanelConnected(true);
}

int TestSupervisorPanel::settledCommands()
{
    // Settled means quiet for 200 ms: on a busy machine the client's last
    // request can come more than 40 ms after the one before it.
    int count = -1;
    for (int i = 0; i < 50 && count != m_session->server().commands().size(); ++i) {
        count = m_session->server().commands().size();
        QTest::qWait(200);
    }
    return count;
}

void TestSupervisorPanel::statisticsFillTheTables_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("waiting");
    QTest::addColumn<QStringList>("operatorCounts");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("cards");

    const QStringList allRows {"Reception (201)", "Vendite Uno (202)", "Magazzino (203)", "Ufficio (204)",
                               "Tecnico (205)", "Amministrazione (206)", "2010"};
    QTest::newRow("supervisor sees every queue")
        << 2 << twoQueues() << QStringList {"Vendite", "Assistenza"} << QStringList {"2", "5"}
        << QStringList {"0/1/0/1", "2/2/0/1"} << allRows << 6;
    QTest::newRow("operator and supervisor") << 3 << twoQueues() << QStringList {"Vendite", "Assistenza"}
                                             << QStringList {"2", "5"} << QStringList {"0/1/0/1", "2/2/0/1"}
                                             << allRows << 6;
    QTest::newRow("operator sees the own queues")
        << 1 << twoQueues() << QStringList {"Assistenza"} << QStringList {"5"} << QStringList {"2/2/0/1"}
        << QStringList {"Reception (201)", "Ufficio (204)", "Tecnico (205)", "Amministrazione (206)", "2010"}
        << 4;
    QTest::newRow("paused and unavailable counts as not registered")
        << 2
        << statsMessage({queue(4, QStringLiteral("Notte"), 0,
                               {member(203, QStringLiteral("static"), 1, 0), member(202, QStringLiteral("static"), 1, 0),
                                member(201, QStringLiteral("static"), 0, 0)})})
        << QStringList {"Notte"} << QStringList {"0"} << QStringList {"1/0/1/1"}
        << QStringList {"Reception (201)", "Vendite Uno (202)", "Magazzino (203)"} << 3;
    QTest::newRow("no queues") << 2 << statsMessage({}) << QStringList() << QStringList() << QStringList()
                               << QStringList() << 0;
}

void TestSupervisorPanel::statisticsFillTheTables()
{
    QFETCH(int, flags);
    QFETCH(QString, message);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, waiting);
    QFETCH(QStringList, operatorCounts);
    QFETCH(QStringList, rows);
    QFETCH(int, cards);

    startPanel(flags);
    QVERIFY(deliver(message));
    QCOMPARE(headers(queues()), columns);
    for (int c = 0; c < columns.size(); ++c) {
        QCOMPARE(cellText(queues(), 0, c), waiting.at(c));
        QCOMPARE(cellText(queues(), 3, c), operatorCounts.at(c));
        QCOMPARE(queues()->item(3, c)->toolTip(),
                 QStringLiteral("Operatori Disponibili/Occupati/In pausa/Non registrati"));
    }
    QCOMPARE(headers(operators()), QStringList({"Operatori", "T"}) + columns);
    QCOMPARE(operators()->rowCount(), rows.size() + 1);
    int cardCount = 0;
    for (int r = 0; r < rows.size(); ++r) {
        QCOMPARE(cellText(operators(), r, 0), rows.at(r));
        for (int c = 2; c < operators()->columnCount(); ++c)
            cardCount += qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(r, c)) ? 1 : 0;
    }
    QCOMPARE(cardCount, cards);
    // The add-operator row offers every directory extension but 0.
    for (int c = 2; c < operators()->columnCount(); ++c) {
        auto *add = qobject_cast<wdgAddDynamicOperator *>(operators()->cellWidget(rows.size(), c));
        QVERIFY(add);
        QCOMPARE(add->findChild<QComboBox *>()->count(), 6);
    }
}

void TestSupervisorPanel::ownQueuesAreAnnounced()
{
    startPanel(1);
    QSignalSpy lists(m_panel.get(), &ZspMainWidget::sigUpdatedQueuesList);
    QSignalSpy pauses(m_panel.get(), &ZspMainWidget::sigQueueMemberPauseChange);
    QSignalSpy lastCalls(m_panel.get(), &ZspMainWidget::sigUpdatedLastCall);
    QElapsedTimer sinceSent;
    sinceSent.start();
    QVERIFY(deliver(twoQueues()));
    const qulonglong mostSince = static_cast<qulonglong>(sinceSent.elapsed());
    QCOMPARE(lists.size(), 1);
    const QMap<QString, QString> ownQueues {{QStringLiteral("queue_7"), QStringLiteral("Assistenza")}};
    using QueueMap = QMap<QString, QString>;
    QCOMPARE(lists.at(0).at(0).value<QueueMap>(), ownQueues);
    // The own card reports its state age and last call to the agent panel:
    // the age reported, plus the little time since the message came.
    QCOMPARE(pauses.size(), 1);
    QCOMPARE(pauses.at(0).at(0).toString(), QStringLiteral("queue_7"));
    QCOMPARE(pauses.at(0).at(2).toBool(), false);
    const qulonglong age = pauses.at(0).at(1).toULongLong();
    QVERIFY2(age >= 3725000ull && age <= 3725000ull + mostSince, qPrintable(QString::number(age)));
    QCOMPARE(lastCalls.size(), 1);
    QCOMPARE(lastCalls.at(0).at(1).toString(),
             QDateTime::fromSecsSinceEpoch(1428676200).toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    auto *card = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(0, 2));
    QVERIFY(card);
    QCOMPARE(card->findChild<QLabel *>(QStringLiteral("lblMembership"))->text(), QStringLiteral("D"));
    const QString shown = card->findChild<QLabel *>(QStringLiteral("lblStateTime"))->text();
    QVERIFY2(stateTimeOutside(shown, 3725000, sinceSent).isEmpty(), qPrintable(stateTimeOutside(shown, 3725000, sinceSent)));
    // A member whose last call is epoch 0 shows "-".
    auto *other = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(1, 2));
    QCOMPARE(other->findChild<QLabel *>(QStringLiteral("lblLastCall"))->text(), QStringLiteral("-"));
}

void TestSupervisorPanel::callsEnterAndLeave_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<QString>("row1");
    QTest::addColumn<QString>("total");
    QTest::addColumn<int>("ownSignals");

    QTest::newRow("own queue, two waiting")
        << QStringList {queueEvent(QStringLiteral("enter"), 7, 2, 75)} << "2" << "01:15" << "4" << 1;
    QTest::newRow("leave to zero clears the age")
        << QStringList {queueEvent(QStringLiteral("enter"), 7, 1, 30), queueEvent(QStringLiteral("leave"), 7, 0, 75)}
        << "0" << "" << "2" << 2;
    QTest::newRow("long wait in minutes")
        << QStringList {queueEvent(QStringLiteral("enter"), 7, 9, 7507)} << "9" << "125:07" << "11" << 1;
    QTest::newRow("other types are ignored")
        << QStringList {queueEvent(QStringLiteral("join"), 7, 9, 10)} << "5" << "<none>" << "7" << 0;
    QTest::newRow("unknown queue") << QStringList {queueEvent(QStringLiteral("enter"), 99, 4, 10)} << "5"
                                   << "<none>" << "7" << 0;
}

void TestSupervisorPanel::callsEnterAndLeave()
{
    QFETCH(QStringList, events);
    QFETCH(QString, row0);
    QFETCH(QString, row1);
    QFETCH(QString, total);
    QFETCH(int, ownSignals);

    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QSignalSpy own(m_panel.get(), &ZspMainWidget::sigCallsCountUpdated);
    for (const QString &event : qAsConst(events))
        QVERIFY(deliver(event));
    QCOMPARE(cellText(queues(), 0, 1), row0);
    QCOMPARE(cellText(queues(), 1, 1), row1);
    QCOMPARE(m_panel->findChild<QLabel *>(QStringLiteral("lblTotCall"))->text(), total);
    QCOMPARE(own.size(), ownSignals);
    QCOMPARE(m_panel->queueStats().value(7).currentCalls, row0.toInt());
}

// The total of waiting calls sums the queues' counts as the table shows
// them, from the statistics as much as from the calls' events.
void TestSupervisorPanel::totalFollowsTheStatistics()
{
    startPanel(2);
    auto *total = m_panel->findChild<QLabel *>(QStringLiteral("lblTotCall"));
    QVERIFY(deliver(twoQueues()));
    QCOMPARE(total->text(), QStringLiteral("7"));

    // A later statistics message with other counts.
    QVERIFY(deliver(statsMessage({queue(3, QStringLiteral("Vendite"), 0, {member(202, QStringLiteral("static"), 0, 0)}),
                                  queue(7, QStringLiteral("Assistenza"), 4,
                                        {member(201, QStringLiteral("dynamic"), 0, 0)})})));
    QCOMPARE(cellText(queues(), 0, 0), QStringLiteral("0"));
    QCOMPARE(cellText(queues(), 0, 1), QStringLiteral("4"));
    QCOMPARE(total->text(), QStringLiteral("4"));

    QVERIFY(deliver(queueEvent(QStringLiteral("enter"), 3, 2, 40)));
    QCOMPARE(total->text(), QStringLiteral("6"));
}

void TestSupervisorPanel::clockAgesTheOldestCall()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QVERIFY(deliver(queueEvent(QStringLiteral("enter"), 7, 3, 59)));
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onUpdateDateTime"));
    QCOMPARE(cellText(queues(), 1, 1), QStringLiteral("01:00"));
    QVERIFY(!m_panel->findChild<QLabel *>(QStringLiteral("lblClock"))->text().isEmpty());

    QVERIFY(deliver(queueEvent(QStringLiteral("enter"), 7, 3, 5999)));
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onUpdateDateTime"));
    QCOMPARE(cellText(queues(), 1, 1), QStringLiteral("100:00"));

    // Nobody waiting any more: the age goes back to nothing at the next tick.
    queues()->item(0, 1)->setText(QStringLiteral("0"));
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onUpdateDateTime"));
    QCOMPARE(cellText(queues(), 1, 1), QString());
    QCOMPARE(queues()->item(1, 1)->data(Qt::UserRole).toULongLong(), 0ull);
    QCOMPARE(ZspMainWidget::formatMinSec(3725), QStringLiteral("62:05"));
    QCOMPARE(ZspMainWidget::formatMinSec(59), QStringLiteral("00:59"));
}

void TestSupervisorPanel::pauseEvents()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QSignalSpy own(m_panel.get(), &ZspMainWidget::sigQueueMemberPauseChange);

    // 202 paused in queue 3: card, cell colour and the counts follow.
    QVERIFY(deliver(QStringLiteral("<QueueMemberPause><Operator>202</Operator><Queue>queue_3</Queue>"
                                   "<Pause>1</Pause></QueueMemberPause>")));
    auto *card = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(1, 2));
    QVERIFY(card && card->isPaused());
    QCOMPARE(operators()->item(1, 2)->background().color(), QColor(255, 170, 0));
    QCOMPARE(cellText(queues(), 3, 0), QStringLiteral("0/0/1/1"));
    QCOMPARE(own.size(), 0);

    QVERIFY(deliver(QStringLiteral("<QueueMemberPause><Operator>202</Operator><Queue>queue_3</Queue>"
                                   "<Pause>0</Pause></QueueMemberPause>")));
    QVERIFY(!card->isPaused());
    QCOMPARE(operators()->item(1, 2)->background().color(), QColor(QStringLiteral("lightgreen")));

    // The own extension: announced with age 0, also for a queue without record.
    QVERIFY(deliver(QStringLiteral("<QueueMemberPause><Operator>201</Operator><Queue>queue_7</Queue>"
                                   "<Pause>1</Pause></QueueMemberPause>")));
    QVERIFY(deliver(QStringLiteral("<QueueMemberPause><Operator>201</Operator><Queue>queue_44</Queue>"
                                   "<Pause>1</Pause></QueueMemberPause>")));
    QCOMPARE(own.size(), 2);
    QCOMPARE(own.at(0), (QList<QVariant> {QStringLiteral("queue_7"), 0ull, true}));
    QCOMPARE(own.at(1), (QList<QVariant> {QStringLiteral("queue_44"), 0ull, true}));
}

void TestSupervisorPanel::membersAddedAndRemoved()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QSignalSpy lists(m_panel.get(), &ZspMainWidget::sigUpdatedQueuesList);
    int sent = settledCommands();

    // 202 (already in queue 3) joins queue 7 as a dynamic member: a card at once.
    QVERIFY(deliver(QStringLiteral("<QueueMemberAdded><Operator>202</Operator><Queue>queue_7</Queue>"
                                   "<Membership>dynamic</Membership></QueueMemberAdded>")));
    auto *card = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(1, 3));
    QVERIFY(card);
    QCOMPARE(card->operatorStatus(), 1);
    QCOMPARE(m_panel->operatorQueues().value(202), (QList<int> {3, 7}));
    QVERIFY(!commandsFrom(sent).contains(QStringLiteral("<GetQueuesStats></GetQueuesStats>")));

    // 207 joins its first queue: the panel asks for the whole statistics.
    QVERIFY(deliver(QStringLiteral("<QueueMemberAdded><Operator>207</Operator><Queue>queue_3</Queue>"
                                   "<Membership>dynamic</Membership></QueueMemberAdded>")));
    QTRY_VERIFY(commandsFrom(sent).contains(QStringLiteral("<GetQueuesStats></GetQueuesStats>")));

    // The own extension joins queue 3 and leaves it again.
    QVERIFY(deliver(QStringLiteral("<QueueMemberAdded><Operator>201</Operator><Queue>queue_3</Queue>"
                                   "<Membership>static</Membership></QueueMemberAdded>")));
    QCOMPARE(lists.size(), 1);
    using QueueMap = QMap<QString, QString>;
    QCOMPARE(lists.last().at(0).value<QueueMap>().keys(),
             (QStringList {QStringLiteral("queue_3"), QStringLiteral("queue_7")}));
    QVERIFY(deliver(QStringLiteral("<QueueMemberRemoved><Operator>201</Operator><Queue>queue_3</Queue>"
                                   "</QueueMemberRemoved>")));
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists.last().at(0).value<QueueMap>().keys(), (QStringList {QStringLiteral("queue_7")}));
    QVERIFY(!m_panel->queueStats().value(3).operators.contains(201));

    // Removing an extension without row (unknown to the directory) asks
    // for a full refresh.
    sent = settledCommands();
    QVERIFY(deliver(QStringLiteral("<QueueMemberRemoved><Operator>2010</Operator><Queue>queue_7</Queue>"
                                   "</QueueMemberRemoved>")));
    QTRY_VERIFY(commandsFrom(sent).contains(QStringLiteral("<GetQueuesStats></GetQueuesStats>")));
}

void TestSupervisorPanel::memberEventsKeepEveryCard_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<bool>("refreshAsked");

    const auto removed = [](int exten, int queue) {
        return QStringLiteral("<QueueMemberRemoved><Operator>%1</Operator><Queue>queue_%2</Queue></QueueMemberRemoved>")
            .arg(exten)
            .arg(queue);
    };
    const auto added = [](int exten, int queue, const char *membership) {
        return QStringLiteral("<QueueMemberAdded><Operator>%1</Operator><Queue>queue_%2</Queue>"
                              "<Membership>%3</Membership></QueueMemberAdded>")
            .arg(exten)
            .arg(queue)
            .arg(QLatin1String(membership));
    };
    QTest::newRow("another member leaves") << QStringList {removed(205, 7)} << QStringList {"205@Assistenza"} << false;
    QTest::newRow("a member leaves its last queue")
        << QStringList {removed(206, 7)} << QStringList {"206@Assistenza"} << false;
    // The own extension's new queue asks for the statistics of the user's panel.
    QTest::newRow("the own extension leaves and comes back")
        << QStringList {removed(201, 7), added(201, 7, "dynamic")} << QStringList() << true;
    // The member has no row any more: the statistics bring it back.
    QTest::newRow("a member leaves its last queue and comes back")
        << QStringList {removed(204, 7), added(204, 7, "static")} << QStringList {"204@Assistenza"} << true;
}

// A member leaving or joining a queue changes that member's card only: the
// other cards keep the calls they served in the period and the time in
// their state, which goes on from the age the PBX reported; a member back
// in a queue shows the calls it served there.
void TestSupervisorPanel::memberEventsKeepEveryCard()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, gone);
    QFETCH(bool, refreshAsked);

    // Today: in Assistenza (7) the own extension 201 served two calls and
    // 204 one; in Vendite (3) 202 and 201 one each.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime early = today.addSecs(qMin<qint64>(60, today.secsTo(QDateTime::currentDateTime()) / 2));
    QVERIFY(CdrFixture::write(CdrFixture::monthPath(today.toString(QStringLiteral("yyyy-MM"))),
                              {CdrRow::served(7, 201, early, 20, 100), CdrRow::served(7, 201, early, 40, 200),
                               CdrRow::served(7, 204, early, 60, 3600), CdrRow::lost(7, early, 30),
                               CdrRow::served(3, 202, early, 5, 59), CdrRow::served(3, 201, early, 5, 59)}));
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    // 201 in Vendite and 204 in Assistenza changed state a millisecond short
    // of a minute before the message.
    const QString message =
        statsMessage({queue(3, QStringLiteral("Vendite"), 0,
                            {member(202, QStringLiteral("static"), 0, 1000), member(203, QStringLiteral("static"), 1, 5000),
                             member(201, QStringLiteral("static"), 0, 59999)}),
                      queue(7, QStringLiteral("Assistenza"), 0,
                            {member(201, QStringLiteral("dynamic"), 0, 3725000), member(204, QStringLiteral("static"), 0, 59999),
                             member(205, QStringLiteral("static"), 0, 0), member(206, QStringLiteral("static"), 0, 0)})});
    QElapsedTimer sinceSent;
    sinceSent.start();
    QVERIFY(deliver(message));
    QElapsedTimer sinceMessage;
    sinceMessage.start();
    const QMap<QString, QString> served {{"201@Assistenza", "2"}, {"204@Assistenza", "1"}, {"205@Assistenza", "0"},
                                         {"206@Assistenza", "0"}, {"201@Vendite", "1"}, {"202@Vendite", "1"},
                                         {"203@Vendite", "0"}};
    QTRY_COMPARE(cardLabel(cardOf(operators(), 201, QStringLiteral("Assistenza")), "lblCalls"), QStringLiteral("2"));
    QTRY_COMPARE(cardLabel(cardOf(operators(), 201, QStringLiteral("Vendite")), "lblCalls"), QStringLiteral("1"));
    QCOMPARE(cellText(queues(), 5, 1), QStringLiteral("3"));
    QTest::qWait(20);

    QSignalSpy ownPause(m_panel.get(), &ZspMainWidget::sigQueueMemberPauseChange);
    const int sent = m_session->server().commands().size();
    const qulonglong passed = static_cast<qulonglong>(sinceMessage.elapsed());
    for (const QString &event : qAsConst(events))
        QVERIFY(deliver(event));

    // Every card still there shows the hand count of its member's calls.
    for (auto it = served.cbegin(); it != served.cend(); ++it) {
        const QStringList where = it.key().split(QLatin1Char('@'));
        wdgOperatorInfo *card = cardOf(operators(), where.at(0).toInt(), where.at(1));
        QVERIFY2(!card == gone.contains(it.key()), qPrintable(it.key()));
        if (card)
            QCOMPARE(cardLabel(card, "lblCalls"), it.value());
    }
    QCOMPARE(cellText(queues(), 5, 1), QStringLiteral("3"));
    // The state times went on from the reported ages: past the minute.
    const QString vendite = cardLabel(cardOf(operators(), 201, QStringLiteral("Vendite")), "lblStateTime");
    QVERIFY2(stateTimeOutside(vendite, 59999, sinceSent, passed).isEmpty(),
             qPrintable(stateTimeOutside(vendite, 59999, sinceSent, passed)));
    if (wdgOperatorInfo *card = cardOf(operators(), 204, QStringLiteral("Assistenza"))) {
        const QString assistenza = cardLabel(card, "lblStateTime");
        QVERIFY2(stateTimeOutside(assistenza, 59999, sinceSent, passed).isEmpty(),
                 qPrintable(stateTimeOutside(assistenza, 59999, sinceSent, passed)));
    }
    // So does the age the user's own panel of Vendite gets.
    QList<QVariant> ownVendite;
    for (const QList<QVariant> &emitted : qAsConst(ownPause)) {
        if (emitted.at(0).toString() == QLatin1String("queue_3"))
            ownVendite = emitted;
    }
    QVERIFY(!ownVendite.isEmpty());
    QVERIFY2(ownVendite.at(1).toULongLong() >= 59999ull + passed, qPrintable(ownVendite.at(1).toString()));

    const bool asked = QTest::qWaitFor(
        [&] { return commandsFrom(sent).contains(QStringLiteral("<GetQueuesStats></GetQueuesStats>")); },
        refreshAsked ? 5000 : 100);
    QCOMPARE(asked, refreshAsked);
}

void TestSupervisorPanel::extensionStateUpdates()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QTableWidgetItem *status = operators()->item(1, 1);
    QCOMPARE(status->toolTip(), QStringLiteral("Stato dell'interno non disponibile"));
    // A screen reader names the lamp by the state it shows, as the tooltip
    // does: the cell was nameless.
    const auto lamp = [this] {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(operators());
        QAccessibleInterface *cell = table->tableInterface()->cellAt(1, 1);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
    };
    QCOMPARE(lamp(), QStringLiteral("Stato dell'interno non disponibile"));

    m_extensions[202].state = 0;
    m_panel->updateQueueOperatorStatus(202, 0, true);
    QCOMPARE(status->data(ZspMainWidget::ExtenStateRole).toInt(), 0);
    QCOMPARE(status->toolTip(), QStringLiteral("Interno libero"));
    QCOMPARE(lamp(), QStringLiteral("Interno libero"));
    QCOMPARE(cellText(queues(), 3, 0), QStringLiteral("1/0/0/1"));

    // Ringing: the blinking lamp in the cell.
    m_extensions[202].state = 8;
    m_panel->updateQueueOperatorStatus(202, 8, true);
    QVERIFY(qobject_cast<QLabel *>(operators()->cellWidget(1, 1)));
    QCOMPARE(lamp(), QStringLiteral("L'interno sta squillando"));
    m_extensions[202].state = 16;
    m_panel->updateQueueOperatorStatus(202, 16, true);
    QVERIFY(!operators()->cellWidget(1, 1));
    QCOMPARE(status->toolTip(), QStringLiteral("Interno in attesa"));
    QCOMPARE(lamp(), QStringLiteral("Interno in attesa"));

    // No row for 2010: the mutex stays free for the next event.
    m_panel->updateQueueOperatorStatus(2010, 0, true);
    m_panel->updateQueueOperatorStatus(202, 2, true);
    QCOMPARE(status->toolTip(), QStringLiteral("Interno in attesa"));
}

void TestSupervisorPanel::cardPauseSendsTheCommand()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    const int sent = settledCommands();
    auto *card = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(2, 2));
    QVERIFY(card && card->isPaused());
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("btPause")), Qt::LeftButton);
    QTRY_COMPARE(commandsFrom(sent),
                 QStringList {QStringLiteral("<PauseQueues><Exten>203</Exten><Status>false</Status>"
                                             "<Reason>Requested by supervisor</Reason><Queue>queue_3</Queue>"
                                             "</PauseQueues>")});
    // Nothing changes until the PBX reports.
    QVERIFY(card->isPaused());
}

void TestSupervisorPanel::addOperatorSendsTheCommand()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    const int sent = settledCommands();
    auto *add = qobject_cast<wdgAddDynamicOperator *>(operators()->cellWidget(7, 3));
    QVERIFY(add);
    QComboBox *list = add->findChild<QComboBox *>();
    list->setCurrentIndex(list->findData(202));
    QTest::mouseClick(add->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_COMPARE(commandsFrom(sent), QStringList {QStringLiteral("<QueueDynamicMemberAdd><QueueId>queue_7</QueueId>"
                                                                 "<Operator>202</Operator></QueueDynamicMemberAdd>")});
}

// Adding an operator from the add row at the bottom of a long table: the
// member's new row makes the panel rebuild the table, which stays where the
// user had scrolled it instead of jumping back to the top.
void TestSupervisorPanel::addedOperatorKeepsTheTableWhereItWas()
{
    startPanel(2);
    QStringList members;
    for (int exten = 3000; exten < 3030; ++exten)
        members << member(exten, QStringLiteral("static"), 0, 0);
    QVERIFY(deliver(statsMessage({queue(3, QStringLiteral("Vendite"), 0, members)})));
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    QScrollBar *scroll = operators()->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum());
    const int scrolled = scroll->value();

    const int sent = m_session->server().commands().size();
    auto *add = qobject_cast<wdgAddDynamicOperator *>(operators()->cellWidget(30, 2));
    QVERIFY(add);
    QComboBox *list = add->findChild<QComboBox *>();
    list->setCurrentIndex(list->findData(205));
    QTest::mouseClick(add->findChild<QPushButton *>(), Qt::LeftButton);
    QTRY_VERIFY(commandsFrom(sent).contains(QStringLiteral(
        "<QueueDynamicMemberAdd><QueueId>queue_3</QueueId><Operator>205</Operator></QueueDynamicMemberAdd>")));
    // The PBX adds 205 to its first queue; the panel asks for the statistics.
    QVERIFY(deliver(QStringLiteral("<QueueMemberAdded><Operator>205</Operator><Queue>queue_3</Queue>"
                                   "<Membership>dynamic</Membership></QueueMemberAdded>")));
    QTRY_VERIFY(commandsFrom(sent).contains(QStringLiteral("<GetQueuesStats></GetQueuesStats>")));
    QVERIFY(deliver(statsMessage(
        {queue(3, QStringLiteral("Vendite"), 0, members + QStringList {member(205, QStringLiteral("dynamic"), 0, 0)})})));
    QCOMPARE(operators()->rowCount(), 32);
    QVERIFY(cardOf(operators(), 205, QStringLiteral("Vendite")));
    QCOMPARE(scroll->value(), scrolled);
}

void TestSupervisorPanel::contextMenuEntries_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("command");

    QTest::newRow("dynamic member: remove")
        << 0 << 3 << "Rimuovi Reception (201) dalla coda \"Assistenza\""
        << "<QueueDynamicMemberRemove><QueueId>queue_7</QueueId><Operator>201</Operator></QueueDynamicMemberRemove>";
    QTest::newRow("empty queue cell: add")
        << 0 << 2 << "Aggiungi Reception (201) alla coda \"Vendite\""
        << "<QueueDynamicMemberAdd><QueueId>queue_3</QueueId><Operator>201</Operator></QueueDynamicMemberAdd>";
    QTest::newRow("static member: no menu") << 1 << 2 << QString() << QString();
    QTest::newRow("status column: no menu") << 0 << 1 << QString() << QString();
    QTest::newRow("add-operator row: no menu") << 7 << 2 << QString() << QString();
}

void TestSupervisorPanel::contextMenuEntries()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, entry);
    QFETCH(QString, command);

    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    const int sent = settledCommands();
    operators()->setCurrentCell(row, column);

    // The menu is modal: it is answered from the event loop, by choosing its
    // only entry.
    QStringList shown;
    QObject answer; // the posted answer goes with it, should no menu come
    QTimer::singleShot(0, &answer, [&shown] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            shown << action->text();
        QAction *chosen = menu->actions().value(0);
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "ops_cxtMenu", Q_ARG(QPoint, QPoint())));
    QApplication::processEvents();
    QCOMPARE(shown, entry.isEmpty() ? QStringList() : QStringList {entry});
    if (command.isEmpty()) {
        QTest::qWait(50);
        QCOMPARE(commandsFrom(sent), QStringList());
    } else {
        QTRY_COMPARE(commandsFrom(sent), QStringList {command});
    }
}

// The keyboard's menu key opens the operator menu at the current cell, not
// at the mouse pointer.
void TestSupervisorPanel::menuKeyOpensTheMenuAtTheCell()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    m_panel->move(10, 10);
    m_panel->show();
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    QTableWidget *table = operators();
    // The panel is taller than the test screen, and how much depends on the
    // fonts: it is moved up so that the operators' first row is on the
    // screen, as a user would scroll it into view.
    const int rowTop = table->viewport()->mapTo(m_panel.get(), QPoint(0, 0)).y();
    m_panel->move(10, qMin(10, 100 - rowTop));
    QApplication::processEvents();
    table->setCurrentCell(0, 2);
    table->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(table));
    const QRect cell = table->visualRect(table->currentIndex());
    const QRect cellOnScreen(table->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    QVERIFY(m_panel->screen()->geometry().contains(cellOnScreen.topLeft()));

    QRect opened;
    QString shown;
    QObject answer; // the posted answer goes with it, should no menu come
    QTimer::singleShot(0, &answer, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            opened = menu->geometry();
            shown = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
            menu->close();
        }
    });
    // The pointer rests in the screen's corner, far from the table.
    QCursor::setPos(0, 0);
    // The menu key as the platform reports it: a keyboard context-menu
    // request to the window, handed to the focused table.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(0, 0));
    QApplication::sendEvent(m_panel->windowHandle(), &event);
    QCOMPARE(shown, QStringLiteral("Aggiungi Reception (201) alla coda \"Vendite\""));
    // The menu may be moved to fit the screen, but it covers the cell.
    QVERIFY2(opened.intersects(cellOnScreen),
             qPrintable(QStringLiteral("menu at %1,%2, cell at %3,%4")
                                    .arg(opened.x())
                                    .arg(opened.y())
                                    .arg(cellOnScreen.x())
                                    .arg(cellOnScreen.y())));
}

// Each opening of the operator menu is read as shown. The menu is made
// again each time from the same two entries, and the toolkit keeps one
// accessible object per entry, tied to the first menu it was read in: a
// reader was told the earlier menu's entry, or nothing once it was gone.
void TestSupervisorPanel::readerHearsEachOpeningsEntry()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    const struct
    {
        int row;
        int column;
        QString entry;
    } openings[] = {
        {0, 2, QStringLiteral("Aggiungi Reception (201) alla coda \"Vendite\"")},
        {0, 3, QStringLiteral("Rimuovi Reception (201) dalla coda \"Assistenza\"")},
        {0, 2, QStringLiteral("Aggiungi Reception (201) alla coda \"Vendite\"")},
    };
    for (const auto &opening : openings) {
        operators()->setCurrentCell(opening.row, opening.column);
        QStringList heard {QStringLiteral("no menu")};
        QTimer::singleShot(0, this, [&heard] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            heard.clear();
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; accessible && i < accessible->childCount(); ++i) {
                QAccessibleInterface *entry = accessible->child(i);
                QAccessibleInterface *parent = entry && entry->isValid() ? entry->parent() : nullptr;
                heard << (parent && parent->object() == menu ? entry->text(QAccessible::Name)
                                                             : QStringLiteral("(elsewhere)"));
            }
            menu->close();
        });
        QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "ops_cxtMenu", Q_ARG(QPoint, QPoint())));
        QCOMPARE(heard, QStringList {opening.entry});
        // Back in the window's own loop, the closed menu goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TestSupervisorPanel::cdrFiguresReachTablesAndCards()
{
    // Calls of today in the current month's file: queue 7 served two by the
    // own extension and one by 204, lost one; queue 3 served one by 202.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime early = today.addSecs(qMin<qint64>(60, today.secsTo(now) / 2));
    QVERIFY(CdrFixture::write(CdrFixture::monthPath(today.toString(QStringLiteral("yyyy-MM"))),
                              {CdrRow::served(7, 201, early, 20, 100), CdrRow::served(7, 201, early, 40, 200),
                               CdrRow::served(7, 204, early, 60, 3600), CdrRow::lost(7, early, 30),
                               CdrRow::served(3, 202, early, 5, 59)}));
    // The reader scanned its folder when the panel was made.
    m_panel.reset();
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    // The connected panel shows its loader, animated, while the figures load.
    auto *loading = m_panel->findChild<QLabel *>(QStringLiteral("lblLoading"));
    QMovie *loader = loading->movie();
    QVERIFY(loader->fileName().endsWith(QLatin1String("loader.gif")));
    QVERIFY(loader->state() == QMovie::Running);

    QSignalSpy local(m_panel.get(), &ZspMainWidget::sigUpdatedLocalCompletedCalls);
    QSignalSpy mct(m_panel.get(), &ZspMainWidget::sigUpdatedMCT);
    QSignalSpy period(m_panel.get(), &ZspMainWidget::sigStatsPeriodChanged);
    QVERIFY(deliver(twoQueues()));
    QCOMPARE(period.size(), 1);
    QTRY_COMPARE(cellText(queues(), 7, 1), QStringLiteral("21:40"));
    QTRY_COMPARE(cellText(queues(), 7, 0), QStringLiteral("00:59"));
    QCOMPARE(cellText(queues(), 4, 1), QStringLiteral("1"));
    QCOMPARE(cellText(queues(), 5, 1), QStringLiteral("3"));
    QCOMPARE(cellText(queues(), 6, 1), QStringLiteral("00:40"));
    QCOMPARE(cellText(queues(), 4, 0), QStringLiteral("0"));
    QCOMPARE(cellText(queues(), 5, 0), QStringLiteral("1"));

    auto *own = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(0, 3));
    auto *ringing = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(3, 3));
    QTRY_COMPARE(own->findChild<QLabel *>(QStringLiteral("lblCalls"))->text(), QStringLiteral("2"));
    QCOMPARE(ringing->findChild<QLabel *>(QStringLiteral("lblCalls"))->text(), QStringLiteral("1"));
    QTRY_COMPARE(local.size(), 1);
    QCOMPARE(local.at(0), (QList<QVariant> {7, 2}));
    QVERIFY(mct.contains(QList<QVariant> {7, QStringLiteral("21:40")}));
    // Every figure of every column answered: the loader is gone and rests.
    QTRY_VERIFY(loading->movie()->fileName().isEmpty());
    QVERIFY(loader->state() == QMovie::NotRunning);

    // "Ieri": nothing today counts.
    m_panel->findChild<QComboBox *>(QStringLiteral("cbTimeRange"))->setCurrentIndex(2);
    QTRY_COMPARE(cellText(queues(), 5, 1), QStringLiteral("0"));
    QTRY_COMPARE(cellText(queues(), 7, 1), QStringLiteral("00:00"));
}

// The mean times read as minutes and seconds; a mean of an hour or more
// keeps its hours as minutes (like the age of the oldest waiting call)
// instead of losing them, in the table and towards the main window.
void TestSupervisorPanel::meanTimesKeepTheirHours_data()
{
    QTest::addColumn<float>("seconds");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << 0.0f << "00:00";
    QTest::newRow("under a minute, fraction cut") << 59.9f << "00:59";
    QTest::newRow("just under an hour") << 3599.0f << "59:59";
    QTest::newRow("one hour") << 3600.0f << "60:00";
    QTest::newRow("an hour and ten minutes") << 4195.5f << "69:55";
    QTest::newRow("more than a day") << 90061.0f << "1501:01";
}

void TestSupervisorPanel::meanTimesKeepTheirHours()
{
    QFETCH(float, seconds);
    QFETCH(QString, shown);
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QSignalSpy mct(m_panel.get(), &ZspMainWidget::sigUpdatedMCT);
    QSignalSpy mwt(m_panel.get(), &ZspMainWidget::sigUpdatedMWT);
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onUpdatedMCT", Q_ARG(int, 7), Q_ARG(float, seconds)));
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onUpdatedMWT", Q_ARG(int, 7), Q_ARG(float, seconds)));
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onUpdatedLastHMWT", Q_ARG(int, 3), Q_ARG(float, seconds)));
    QCOMPARE(cellText(queues(), 7, 1), shown);
    QCOMPARE(cellText(queues(), 6, 1), shown);
    QCOMPARE(cellText(queues(), 2, 0), shown);
    QCOMPARE(mct.takeLast(), (QList<QVariant> {7, shown}));
    QCOMPARE(mwt.takeLast(), (QList<QVariant> {7, shown}));
}

// The operators' table names its first column with the word the queue
// table uses for its row of members, in the program's language, and the
// members' counts explain themselves in it.
void TestSupervisorPanel::operatorsHeaderInTheProgramsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("countsTip");
    QTest::addColumn<QString>("removeEntry");
    QTest::addColumn<QString>("addEntry");
    QTest::newRow("italian") << QString() << "Operatori" << "Operatori Disponibili/Occupati/In pausa/Non registrati"
                             << "Rimuovi Reception (201) dalla coda \"Assistenza\""
                             << "Aggiungi Reception (201) alla coda \"Vendite\"";
    QTest::newRow("english") << "english" << "Agents" << "Agents available/busy/paused/not registered"
                             << "Remove Reception (201) from queue \"Assistenza\""
                             << "Add Reception (201) to queue \"Vendite\"";
    QTest::newRow("spanish") << "spanish" << "Operadores"
                             << "Operadores disponibles/ocupados/en pausa/no registrados"
                             << "Quitar Reception (201) de la cola \"Assistenza\""
                             << QStringLiteral("Añadir Reception (201) a la cola \"Vendite\"");
}

void TestSupervisorPanel::operatorsHeaderInTheProgramsLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, header);
    QFETCH(QString, countsTip);
    QFETCH(QString, removeEntry);
    QFETCH(QString, addEntry);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    // Made in that language, as the program makes it after choosing one.
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QCOMPARE(queues()->verticalHeaderItem(3)->text(), header);
    QCOMPARE(headers(operators()).mid(0, 2), (QStringList {header, QStringLiteral("T")}));
    // The counts' tooltip names them in the same language.
    QCOMPARE(queues()->item(3, 0)->toolTip(), countsTip);
    // So do the operator menu's entries (closed without choosing).
    const auto menuAt = [this](int row, int column) {
        operators()->setCurrentCell(row, column);
        QStringList shown;
        QObject answer; // the posted answer goes with it, should no menu come
        QTimer::singleShot(0, &answer, [&shown] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    shown << action->text();
                menu->close();
            }
        });
        QMetaObject::invokeMethod(m_panel.get(), "ops_cxtMenu", Q_ARG(QPoint, QPoint()));
        return shown;
    };
    QCOMPARE(menuAt(0, 3), QStringList {removeEntry});
    QCOMPARE(menuAt(0, 2), QStringList {addEntry});
    QCoreApplication::removeTranslator(&translator);
}

void TestSupervisorPanel::acrossLogOffAndLogins()
{
    // A receiver of the main window's own on the library's signals.
    QSignalSpy mainWindowStats(&m_session->lib(), SIGNAL(sigQueueStatsRcvd(QString)));
    const int sent = settledCommands();

    startPanel(2);
    QTRY_COMPARE(commandsFrom(sent), QStringList {QStringLiteral("<DownloadCdrCallCenter><From></From>"
                                                                 "</DownloadCdrCallCenter>")});
    QVERIFY(m_panel->dbThread()->isRunning());
    QCOMPARE(m_panel->ownExten(), 201);
    QVERIFY(deliver(twoQueues()));
    QCOMPARE(queues()->columnCount(), 2);

    // Log-off: tables emptied, the panel deaf, the main window not.
    m_panel->setPanelConnected(false);
    QCOMPARE(operators()->columnCount(), 0);
    QCOMPARE(operators()->rowCount(), 0);
    QCOMPARE(queues()->rowCount(), 8);
    QCOMPARE(cellText(queues(), 0, 0), QStringLiteral("<none>"));
    QVERIFY(m_panel->queueStats().isEmpty());
    mainWindowStats.clear();
    QVERIFY(deliver(twoQueues()));
    QCOMPARE(mainWindowStats.size(), 1);
    QVERIFY(m_panel->queueStats().isEmpty());

    // A login without the two roles: the panel stays stopped and asks nothing.
    m_panel->setCapabFlags(4);
    m_panel->setPanelConnected(false);
    int before = settledCommands();
    m_panel->refreshQueueStats();
    QTest::qWait(50);
    QCOMPARE(commandsFrom(before), QStringList());

    // A supervisor login again: one thread, connections made once.
    QThread *thread = m_panel->dbThread();
    startPanel(2);
    QCOMPARE(m_panel->dbThread(), thread);
    QSignalSpy lists(m_panel.get(), &ZspMainWidget::sigUpdatedQueuesList);
    QSignalSpy lost(m_panel.get(), &ZspMainWidget::sigUpdateLostCalls);
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QCOMPARE(lists.size(), 1);
    // One answer per queue from the reader, not one per login.
    QTRY_COMPARE(lost.size(), 2);
    QTest::qWait(100);
    QCOMPARE(lost.size(), 2);
    QCOMPARE(queues()->columnCount(), 2);
    before = settledCommands();
    m_panel->refreshQueueStats();
    QTRY_COMPARE(commandsFrom(before), QStringList {QStringLiteral("<GetQueuesStats></GetQueuesStats>")});

    // The CTI session lost: requests are dropped without a word, and nothing
    // reconnects behind the main window's back.
    m_session->server().closeConnection();
    QTRY_VERIFY(!m_session->lib().isConnected());
    const int commandsBefore = m_session->server().commands().size();
    const int connections = m_session->server().connectionCount();
    m_panel->setPanelConnected(false);
    m_panel->refreshQueueStats();
    m_panel->requestPeriodicDataFromDB();
    QTest::qWait(50);
    QCOMPARE(m_session->server().commands().size(), commandsBefore);
    QCOMPARE(m_session->server().connectionCount(), connections);
    QVERIFY(!m_session->lib().isConnected());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(operators()->rowCount(), 0);
    QCOMPARE(cellText(queues(), 0, 0), QStringLiteral("<none>"));
}

void TestSupervisorPanel::textsFitTheirPlaces()
{
    // The program speaks Italian: so do the period's day names.
    const QLocale oldLocale;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    startPanel(2);
    QStringList six;
    // The first name is wider than its column whichever fonts the machine
    // has (a narrow font once made a shorter name fit).
    const QStringList names {"Supporto Tecnico Livello 2 per i Clienti Aziendali", "Vendite", "Assistenza",
                             "Amministrazione", "Centralino", "Notte"};
    for (int q = 0; q < names.size(); ++q)
        six << queue(q + 1, names.at(q), q, {member(201 + q, QStringLiteral("static"), q % 2, 1000)});
    QVERIFY(deliver(statsMessage(six)));
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (!dir.isEmpty())
        m_panel->grab().save(dir + QStringLiteral("/supervisor-texts.png"));
    QLocale::setDefault(oldLocale);
    // The user drags the splitter to give the operators as much room as it
    // allows.
    auto *splitter = m_panel->findChild<QSplitter *>();
    splitter->setSizes({1, splitter->height()});
    QApplication::processEvents();
    QVERIFY(queues()->height() > 1);

    // Every row label, the two-line ones too, fits its row.
    QHeaderView *rows = queues()->verticalHeader();
    for (int r = 0; r < queues()->rowCount(); ++r)
        QVERIFY2(queues()->rowHeight(r) >= rows->sectionSizeHint(r), qPrintable(QString::number(r)));
    // A queue name wider than its column is elided, and whole in the tooltip.
    QHeaderView *columns = queues()->horizontalHeader();
    QVERIFY(columns->fontMetrics().horizontalAdvance(names.first()) > columns->sectionSize(0));
    QCOMPARE(columns->textElideMode(), Qt::ElideRight);
    QCOMPARE(queues()->horizontalHeaderItem(0)->toolTip(), names.first());
    // So is it above the operators' cards.
    QHeaderView *cardColumns = operators()->horizontalHeader();
    QVERIFY(cardColumns->fontMetrics().horizontalAdvance(names.first()) > cardColumns->sectionSize(2));
    QCOMPARE(cardColumns->textElideMode(), Qt::ElideRight);
    QCOMPARE(operators()->horizontalHeaderItem(2)->toolTip(), names.first());

    // "Da:" and "A:" are whole, beside their dates, not under them, and
    // stand at least a blank's width from them ("Da:mer" read as one word).
    // Where the desktop's font is a monospaced one (Liberation Mono, the
    // choice of a machine with only the Liberation fonts), its blank is a
    // whole letter's cell, far wider than a gap between words needs to be:
    // there a third of an em, the printers' word space and no less than
    // the blank of the proportional fonts, stands for it.
    const QList<QPair<QString, QString>> labels {{"label", "lblFromPeriod"}, {"label_3", "lblToPeriod"}};
    for (const auto &pair : labels) {
        auto *label = m_panel->findChild<QLabel *>(pair.first);
        auto *date = m_panel->findChild<QLabel *>(pair.second);
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QVERIFY(label->geometry().right() < date->geometry().left());
        const int textEnd = label->x() + label->contentsRect().left() + label->fontMetrics().horizontalAdvance(label->text());
        const int blank = qMin(label->fontMetrics().horizontalAdvance(QLatin1Char(' ')),
                               QFontInfo(label->font()).pixelSize() / 3);
        QVERIFY2(date->x() + date->contentsRect().left() - textEnd >= blank,
                 qPrintable(QStringLiteral("%1 px between").arg(date->x() - textEnd)));
        QVERIFY(date->width() >= date->fontMetrics().horizontalAdvance(date->text()));
    }
    const QString from = m_panel->findChild<QLabel *>(QStringLiteral("lblFromPeriod"))->text();
    QCOMPARE(from, QLocale(QLocale::Italian).toString(QDate::currentDate(), QStringLiteral("ddd dd/MM/yy"))
                       + QStringLiteral(" 00:00"));
}

void TestSupervisorPanel::panelFitsALaptopScreen_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("italian") << QString();
    QTest::newRow("english") << "english";
    QTest::newRow("spanish") << "spanish";
}

// A 1366 x 768 screen, less a task bar and the window's frame: the panel can
// be made that small and everything in it is usable there, with eight
// queues and more operators than fit (their table scrolls). No text on a
// card is cut mid-letter: the last call is shortened with "…" and whole in
// its tooltip.
void TestSupervisorPanel::panelFitsALaptopScreen()
{
    QFETCH(QString, language);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    const QSize laptop(1366, 768 - 40 - 40);
    QVERIFY2(m_panel->minimumSize().width() <= laptop.width() && m_panel->minimumSize().height() <= laptop.height(),
             qPrintable(QStringLiteral("minimum %1 x %2").arg(m_panel->minimumSize().width()).arg(m_panel->minimumSize().height())));
    const QSize needed = m_panel->minimumSizeHint();
    QVERIFY2(needed.width() <= laptop.width() && needed.height() <= laptop.height(),
             qPrintable(QStringLiteral("layout needs %1 x %2").arg(needed.width()).arg(needed.height())));

    const uint lastCall = QDateTime(QDate(2026, 12, 16), QTime(9, 41)).toSecsSinceEpoch();
    QStringList eight;
    for (int q = 0; q < 8; ++q) {
        QStringList members;
        for (int exten = 201; exten <= 206; ++exten)
            members << member(exten, QStringLiteral("static"), exten % 2, 90091000, lastCall);
        eight << queue(q + 1, QStringLiteral("Coda %1").arg(q + 1), q, members);
    }
    QVERIFY(deliver(statsMessage(eight)));
    QVERIFY(showAt(laptop));
    QApplication::processEvents();
    QCOMPARE(m_panel->size(), laptop);

    // The footer is on the panel, and the operators' table shows three rows
    // of cards at least (more where the desktop leaves more room).
    auto *footer = m_panel->findChild<QLabel *>(QStringLiteral("lblBottomStatus"));
    QVERIFY(m_panel->rect().contains(QRect(footer->mapTo(m_panel.get(), QPoint(0, 0)), footer->size())));
    QVERIFY2(operators()->viewport()->height() >= 3 * 48, qPrintable(QString::number(operators()->viewport()->height())));
    const QString whole = QDateTime::fromSecsSinceEpoch(lastCall).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    int cards = 0;
    for (int r = 0; r < operators()->rowCount(); ++r) {
        for (int c = 2; c < operators()->columnCount(); ++c) {
            auto *card = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(r, c));
            if (!card)
                continue;
            ++cards;
            for (const char *name : {"lblLastCall", "lblStateTime", "lblCalls"}) {
                auto *label = card->findChild<QLabel *>(QLatin1String(name));
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                         qPrintable(QStringLiteral("%1 '%2' in %3 px").arg(name, label->text()).arg(label->width())));
            }
            auto *last = card->findChild<QLabel *>(QStringLiteral("lblLastCall"));
            if (last->text() != whole) {
                // The date gives way; the time stays whole.
                QVERIFY2(last->text().contains(QChar(0x2026)), qPrintable(last->text()));
                QVERIFY2(last->text().endsWith(QStringLiteral(" 09:41")), qPrintable(last->text()));
                QCOMPARE(last->toolTip(), whole);
            }
        }
    }
    QCOMPARE(cards, 48);
}

void TestSupervisorPanel::cardsReadWholeWithManyQueues_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("queueCount");
    for (const char *language : {"", "english", "spanish"}) {
        for (int count : {10, 13, 14, 20})
            QTest::addRow("%s, %d queues", *language ? language : "italian", count) << QString::fromLatin1(language)
                                                                                      << count;
    }
}

// A laptop's screen and many queues: the cards get the width their texts
// need, and the tables scroll sideways, the queue figures above their
// queue's cards. No figure, button text or pause time is cut at either
// side; a last call that must shrink loses part of its date, never its time.
void TestSupervisorPanel::cardsReadWholeWithManyQueues()
{
    QFETCH(QString, language);
    QFETCH(int, queueCount);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    // Today the dynamic member 201 served 8882 calls of "Coda 7".
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime early = today.addSecs(qMin<qint64>(60, today.secsTo(QDateTime::currentDateTime()) / 2));
    const QString monthFile = CdrFixture::monthPath(today.toString(QStringLiteral("yyyy-MM")));
    QList<CdrRow> rows;
    for (int i = 0; i < 8882; ++i)
        rows << CdrRow::served(7, 201, early, 5, 60);
    QVERIFY(CdrFixture::write(monthFile, rows));
    auto removeFile = qScopeGuard([&monthFile] { QFile::remove(monthFile); });
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);

    // In every queue: 201 dynamic, 202 paused for 0:03:06, 203 paused for
    // 12 days, 204 to 206 active for an hour and more; calls at 09:41.
    const uint lastCall = QDateTime(QDate::currentDate(), QTime(9, 41)).toSecsSinceEpoch();
    QStringList queuesList;
    for (int q = 1; q <= queueCount; ++q) {
        QStringList members {member(201, QStringLiteral("dynamic"), 0, 4420000, lastCall),
                             member(202, QStringLiteral("static"), 1, 186000, lastCall),
                             member(203, QStringLiteral("static"), 1, 1115999000, lastCall)};
        for (int exten = 204; exten <= 206; ++exten)
            members << member(exten, QStringLiteral("static"), 0, 4420000, lastCall);
        queuesList << queue(q, QStringLiteral("Coda %1").arg(q), q % 3, members);
    }
    QVERIFY(deliver(statsMessage(queuesList)));
    const QSize laptop(1366, 768 - 40 - 40);
    QVERIFY(showAt(laptop));
    QTRY_COMPARE(cardLabel(cardOf(operators(), 201, QStringLiteral("Coda 7")), "lblCalls"), QStringLiteral("8882"));
    // The count widens its card, and the columns follow once the table has
    // had the card's layout request: waited for, not slept (on two busy
    // cores a tenth of a second was not enough). The layout requests still
    // posted are handled first, the cards' own included, so the cells are
    // judged as laid out.
    const auto cellsHaveTheirRoom = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (int r = 0; r < operators()->rowCount(); ++r) {
            for (int c = 2; c < operators()->columnCount(); ++c) {
                const QWidget *cell = operators()->cellWidget(r, c);
                if (cell && cell->width() < cell->minimumSizeHint().width())
                    return false;
            }
        }
        return true;
    };
    QTRY_VERIFY(cellsHaveTheirRoom());
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (!dir.isEmpty())
        m_panel->grab().save(QStringLiteral("%1/supervisor-%2-%3.png").arg(dir).arg(queueCount).arg(language));

    const QString whole = QLocale().toString(QDateTime::fromSecsSinceEpoch(lastCall), QStringLiteral("dd.MM.yyyy hh:mm"));
    const QString time = QLocale().toString(QDateTime::fromSecsSinceEpoch(lastCall), QStringLiteral("hh:mm"));
    const auto fits = [](const QLabel *label) {
        return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
    };
    const auto checkCells = [&] {
        int cards = 0;
        for (int r = 0; r < operators()->rowCount(); ++r) {
            for (int c = 2; c < operators()->columnCount(); ++c) {
                QWidget *cell = operators()->cellWidget(r, c);
                if (!cell)
                    continue;
                const QString where = QStringLiteral("row %1, %2").arg(r).arg(operators()->horizontalHeaderItem(c)->text());
                // The cell gives the card (or the add cell) the room it needs.
                QVERIFY2(cell->width() >= cell->minimumSizeHint().width(),
                         qPrintable(QStringLiteral("%1: %2 px of %3").arg(where).arg(cell->width())
                                        .arg(cell->minimumSizeHint().width())));
                for (QPushButton *button : cell->findChildren<QPushButton *>()) {
                    QVERIFY2(button->width() >= button->minimumSizeHint().width(),
                             qPrintable(QStringLiteral("%1: '%2' in %3 px").arg(where, button->text()).arg(button->width())));
                }
                auto *card = qobject_cast<wdgOperatorInfo *>(cell);
                if (!card)
                    continue;
                ++cards;
                for (const char *name : {"lblCalls", "lblMembership", "lblStateTime", "lblLastCall"}) {
                    auto *label = card->findChild<QLabel *>(QLatin1String(name));
                    QVERIFY2(fits(label), qPrintable(QStringLiteral("%1: %2 '%3' in %4 px")
                                                         .arg(where, QLatin1String(name), label->text())
                                                         .arg(label->contentsRect().width())));
                }
                auto *last = card->findChild<QLabel *>(QStringLiteral("lblLastCall"));
                QVERIFY2(last->text() == whole || (last->text().endsWith(QLatin1Char(' ') + time)
                                                   && last->text().contains(QChar(0x2026)) && last->toolTip() == whole),
                         qPrintable(QStringLiteral("%1: '%2'").arg(where, last->text())));
                // The count and the dynamic member's mark stand apart.
                auto *count = card->findChild<QLabel *>(QStringLiteral("lblCalls"));
                auto *mark = card->findChild<QLabel *>(QStringLiteral("lblMembership"));
                if (!mark->text().isEmpty()) {
                    const int countEnd = count->mapTo(card, count->contentsRect().topLeft()).x()
                        + count->fontMetrics().horizontalAdvance(count->text());
                    QVERIFY2(mark->mapTo(card, mark->contentsRect().topLeft()).x() - countEnd
                                 >= count->fontMetrics().horizontalAdvance(QLatin1Char(' ')),
                             qPrintable(where));
                }
            }
        }
        QCOMPARE(cards, queueCount * 6);
        // The names' column is as wide as the queue table's labels, and a
        // long name is cut to it ("Anna Amministraz…"): its tooltip has it
        // whole, extension included.
        for (int r = 0; r < operators()->rowCount(); ++r) {
            // (The add row has no name.)
            if (const QTableWidgetItem *name = operators()->item(r, 0))
                QCOMPARE(name->toolTip(), name->text());
        }
        // While the operators scroll sideways their names and lamps stay at
        // the left, each beside its own row of cards.
        auto *names = m_panel->findChild<QTableView *>(QStringLiteral("tbOperatorsFrozen"));
        QVERIFY(names);
        QCOMPARE(names->isVisible(), operators()->horizontalScrollBar()->maximum() > 0);
        if (names->isVisible()) {
            QCOMPARE(names->mapToGlobal(QPoint(0, 0)).x(), operators()->viewport()->mapToGlobal(QPoint(0, 0)).x());
            QCOMPARE(names->width(), operators()->columnWidth(0) + operators()->columnWidth(1));
            for (int r = 0; r < 3; ++r) {
                const QModelIndex name = operators()->model()->index(r, 0);
                const QRect nameRect = names->visualRect(name);
                const QRect cardRect = operators()->visualRect(operators()->model()->index(r, queueCount + 1));
                QCOMPARE(names->viewport()->mapToGlobal(nameRect.topLeft()).y(),
                         operators()->viewport()->mapToGlobal(cardRect.topLeft()).y());
                QVERIFY(r > 0 || names->viewport()->rect().contains(nameRect));
                QVERIFY(!names->isColumnHidden(0) && !names->isColumnHidden(1) && names->isColumnHidden(2));
            }
        }
        // Each queue's figures stand above its cards, as far as both are seen.
        for (int c = 0; c < queueCount; ++c) {
            const QRect above(queues()->viewport()->mapToGlobal(QPoint(queues()->columnViewportPosition(c), 0)),
                              QSize(queues()->columnWidth(c), 1));
            const QRect below(operators()->viewport()->mapToGlobal(QPoint(operators()->columnViewportPosition(c + 2), 0)),
                              QSize(operators()->columnWidth(c + 2), 1));
            QCOMPARE(above.left(), below.left());
            if (c < queueCount - 1)
                QCOMPARE(above.width(), below.width());
        }
    };
    checkCells();
    if (QTest::currentTestFailed())
        return;
    // Scrolled to the last queue, with the wheel's sideways turn on the
    // queue table as on the operators.
    QScrollBar *sideways = operators()->horizontalScrollBar();
    sideways->setValue(sideways->maximum());
    QApplication::processEvents();
    checkCells();
    if (QTest::currentTestFailed())
        return;
    QWheelEvent wheel(QPointF(10, 10), queues()->viewport()->mapToGlobal(QPoint(10, 10)), QPoint(), QPoint(120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(queues()->viewport(), &wheel);
    QApplication::processEvents();
    checkCells();
    if (QTest::currentTestFailed())
        return;

    // A ringing member's lamp blinks where the names stay too, and stops.
    auto *names = m_panel->findChild<QTableView *>(QStringLiteral("tbOperatorsFrozen"));
    const QModelIndex lamp = operators()->model()->index(3, 1);
    QCOMPARE(operators()->model()->index(3, 0).data().toString(), QStringLiteral("Ufficio (204)"));
    m_extensions[204].state = 8;
    m_panel->updateQueueOperatorStatus(204, 8, false);
    auto *blinking = qobject_cast<QLabel *>(names->indexWidget(lamp));
    QVERIFY(blinking && blinking->movie());
    m_extensions[204].state = 0;
    m_panel->updateQueueOperatorStatus(204, 0, false);
    QVERIFY(!names->indexWidget(lamp));
}

// A member who never took a call (the PBX's zero time) shows "-" in every
// time zone: west of Greenwich the zero time is the last evening of 1969.
void TestSupervisorPanel::noLastCallInEveryTimeZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Rome") << QByteArray("Europe/Rome");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles");
    QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo");
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
}

void TestSupervisorPanel::noLastCallInEveryTimeZone()
{
    QFETCH(QByteArray, zone);
    const ScopedTimeZone inZone(zone);

    startPanel(2);
    QSignalSpy lastCalls(m_panel.get(), &ZspMainWidget::sigUpdatedLastCall);
    // The own extension 201 never took a call; 202 took one at 1428676200.
    QVERIFY(deliver(statsMessage({queue(3, QStringLiteral("Vendite"), 0,
                                        {member(201, QStringLiteral("static"), 0, 0, 0),
                                         member(202, QStringLiteral("static"), 0, 0, 1428676200)})})));
    QCOMPARE(cardLabel(cardOf(operators(), 201, QStringLiteral("Vendite")), "lblLastCall"), QStringLiteral("-"));
    QCOMPARE(lastCalls.size(), 1);
    QCOMPARE(lastCalls.at(0), (QList<QVariant> {3, QStringLiteral("-")}));
    QCOMPARE(cardLabel(cardOf(operators(), 202, QStringLiteral("Vendite")), "lblLastCall"),
             QDateTime::fromSecsSinceEpoch(1428676200).toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

// The day-based periods follow the clock: at midnight "Oggi" starts empty,
// "Ieri" holds the day just ended, the week and the month start anew, in
// the table, on the cards and in the shown bounds, at the clock's tick
// after midnight rather than at the next refresh. Sunday 30 November 2025,
// then Monday 1 December.
void TestSupervisorPanel::periodsFollowTheClockAtMidnight_data()
{
    QTest::addColumn<int>("period");
    // Served and lost in "Assistenza" (7), served in "Vendite" (3), served
    // by 201 in Assistenza, and the period's start, before and after.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("Ultima ora") << 0 << QStringList {"2", "1", "0", "1", "2025-11-30 22:59"}
                                << QStringList {"2", "1", "0", "1", "2025-11-30 23:00"};
    QTest::newRow("Oggi") << 1 << QStringList {"2", "1", "0", "1", "2025-11-30 00:00"}
                          << QStringList {"0", "0", "0", "0", "2025-12-01 00:00"};
    QTest::newRow("Ieri") << 2 << QStringList {"1", "0", "0", "1", "2025-11-29 00:00"}
                          << QStringList {"2", "1", "0", "1", "2025-11-30 00:00"};
    QTest::newRow("Settimana corrente") << 3 << QStringList {"3", "1", "1", "2", "2025-11-24 00:00"}
                                        << QStringList {"0", "0", "0", "0", "2025-12-01 00:00"};
    QTest::newRow("Mese corrente") << 4 << QStringList {"4", "1", "1", "3", "2025-11-01 00:00"}
                                   << QStringList {"0", "0", "0", "0", "2025-12-01 00:00"};
    QTest::newRow("Mese precedente") << 5 << QStringList {"1", "0", "0", "0", "2025-10-01 00:00"}
                                     << QStringList {"4", "1", "1", "3", "2025-11-01 00:00"};
}

void TestSupervisorPanel::periodsFollowTheClockAtMidnight()
{
    QFETCH(int, period);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    const auto at = [](int month, int day, int h, int m, int s = 0) {
        return QDateTime(QDate(2025, month, day), QTime(h, m, s));
    };
    const QString october = CdrFixture::monthPath(QStringLiteral("2025-10"));
    const QString november = CdrFixture::monthPath(QStringLiteral("2025-11"));
    QVERIFY(CdrFixture::write(october, {CdrRow::served(7, 204, at(10, 31, 12, 0), 10, 60)}));
    QVERIFY(CdrFixture::write(november, {CdrRow::served(7, 201, at(11, 3, 9, 0), 10, 60),
                                         CdrRow::served(3, 202, at(11, 24, 9, 0), 10, 60),
                                         CdrRow::served(7, 201, at(11, 29, 10, 0), 10, 60),
                                         CdrRow::served(7, 201, at(11, 30, 23, 10), 10, 60),
                                         CdrRow::served(7, 204, at(11, 30, 23, 50), 10, 60),
                                         CdrRow::lost(7, at(11, 30, 23, 55), 20)}));
    WallClock::setNowForTesting(at(11, 30, 23, 59, 30));
    auto restore = qScopeGuard([&] {
        WallClock::setNowForTesting(QDateTime());
        QFile::remove(october);
        QFile::remove(november);
    });
    // The reader scans its folder when the panel is made.
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    m_panel->findChild<QComboBox *>(QStringLiteral("cbTimeRange"))->setCurrentIndex(period);
    QVERIFY(deliver(twoQueues()));

    auto *from = m_panel->findChild<QLabel *>(QStringLiteral("lblFromPeriod"));
    const auto figures = [&] {
        return QStringList {cellText(queues(), 5, 1), cellText(queues(), 4, 1), cellText(queues(), 5, 0),
                            cardLabel(cardOf(operators(), 201, QStringLiteral("Assistenza")), "lblCalls"),
                            from->text()};
    };
    const auto expected = [](const QStringList &values) {
        QStringList shown = values.mid(0, 4);
        shown << QLocale().toString(QDateTime::fromString(values.at(4), QStringLiteral("yyyy-MM-dd hh:mm")),
                                    QStringLiteral("ddd dd/MM/yy hh:mm"));
        return shown;
    };
    QTRY_COMPARE(figures(), expected(before));

    // Five seconds past midnight, the clock's next tick.
    WallClock::setNowForTesting(at(12, 1, 0, 0, 5));
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onUpdateDateTime"));
    QTRY_COMPARE(figures(), expected(after));
}

// In Santiago the clocks go from 00:00 to 01:00 on Sunday 6 September
// 2026: that day has no midnight. "Oggi" starts at 01:00 with the day's
// calls (it showed no start and every figure 0), and "Ieri" ends there
// (it counted today's calls as well), in the table, on the cards and in
// the shown bounds.
void TestSupervisorPanel::periodsOnADayWithoutMidnight_data()
{
    QTest::addColumn<int>("period");
    // Served and lost in "Assistenza" (7), served in "Vendite" (3), served
    // by 201 in Assistenza, and the period's start and end.
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("Oggi") << 1 << QStringList {"2", "0", "0", "2", "2026-09-06 01:00", "2026-09-06 10:00"};
    QTest::newRow("Ieri") << 2 << QStringList {"1", "1", "1", "0", "2026-09-05 00:00", "2026-09-06 01:00"};
}

void TestSupervisorPanel::periodsOnADayWithoutMidnight()
{
    QFETCH(int, period);
    QFETCH(QStringList, shown);

    const ScopedTimeZone inZone("America/Santiago");
    const QString september = CdrFixture::monthPath(QStringLiteral("2026-09"));
    auto restore = qScopeGuard([&] {
        WallClock::setNowForTesting(QDateTime());
        QFile::remove(september);
    });
    const auto at = [](int day, int h, int m) { return QDateTime(QDate(2026, 9, day), QTime(h, m)); };
    QVERIFY(!at(6, 0, 0).isValid());
    QVERIFY(CdrFixture::write(september, {CdrRow::served(7, 204, at(5, 12, 0), 10, 60),
                                          CdrRow::served(3, 202, at(5, 18, 0), 10, 60),
                                          CdrRow::lost(7, at(5, 23, 30), 20),
                                          CdrRow::served(7, 201, at(6, 1, 30), 10, 60),
                                          CdrRow::served(7, 201, at(6, 9, 0), 10, 60)}));
    WallClock::setNowForTesting(at(6, 10, 0));
    // The reader scans its folder when the panel is made.
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    // The agent panel of the main window shows the bounds the panel tells.
    QSignalSpy told(m_panel.get(), &ZspMainWidget::sigStatsPeriodChanged);
    m_panel->findChild<QComboBox *>(QStringLiteral("cbTimeRange"))->setCurrentIndex(period);
    QVERIFY(deliver(twoQueues()));

    auto *from = m_panel->findChild<QLabel *>(QStringLiteral("lblFromPeriod"));
    auto *to = m_panel->findChild<QLabel *>(QStringLiteral("lblToPeriod"));
    const auto figures = [&] {
        return QStringList {cellText(queues(), 5, 1), cellText(queues(), 4, 1), cellText(queues(), 5, 0),
                            cardLabel(cardOf(operators(), 201, QStringLiteral("Assistenza")), "lblCalls"),
                            from->text(), to->text()};
    };
    QStringList expected = shown.mid(0, 4);
    for (const QString &bound : shown.mid(4))
        expected << QLocale().toString(QDateTime::fromString(bound, QStringLiteral("yyyy-MM-dd hh:mm")),
                                       QStringLiteral("ddd dd/MM/yy hh:mm"));
    QTRY_COMPARE_WITH_TIMEOUT(figures(), expected, 30000);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last(), (QList<QVariant> {expected.at(4), expected.at(5)}));
}

// Where the panel opens: as large as its tables like where the screen has
// room for it and its frame, within the screen's free area otherwise, and
// never smaller than its layout needs.
void TestSupervisorPanel::openingGeometry_data()
{
    QTest::addColumn<QRect>("room");
    QTest::addColumn<QSize>("size");
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1050) << QSize(1280, 900);
    QTest::newRow("1600 x 1000, bar at the bottom") << QRect(0, 0, 1600, 972) << QSize(1280, 900);
    QTest::newRow("laptop, bar at the top") << QRect(0, 28, 1366, 740) << QSize(1280, 700);
    QTest::newRow("second screen to the right") << QRect(1920, 0, 1366, 768) << QSize(1280, 728);
    QTest::newRow("smaller than the layout") << QRect(0, 0, 800, 600) << QSize(792, 581);
}

void TestSupervisorPanel::openingGeometry()
{
    QFETCH(QRect, room);
    QFETCH(QSize, size);
    const QRect opened = ZspMainWidget::openingGeometry(room, QSize(774, 581));
    QCOMPARE(opened.size(), size);
    // With a frame of 4 px borders and a 36 px title bar it stays in the room
    // where it can, centred.
    const QRect framed = opened.adjusted(-4, -36, 4, 4);
    if (size.height() + 40 <= room.height()) {
        QVERIFY(room.contains(framed));
        QVERIFY(qAbs((framed.top() - room.top()) - (room.bottom() - framed.bottom())) <= 1);
    } else {
        QCOMPARE(framed.top(), room.top());
    }
    QVERIFY(qAbs((framed.left() - room.left()) - (room.right() - framed.right())) <= 1);
}

// Dragging the splitter towards the queue table stops where the table still
// shows its rows whole; it no longer folds the table away at once.
void TestSupervisorPanel::splitterKeepsBothTables()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    QVERIFY(showAt(QSize(1280, 720)));
    auto *splitter = m_panel->findChild<QSplitter *>();
    QSplitterHandle *handle = splitter->handle(1);
    const auto drag = [handle](int dy) {
        const QPoint from = handle->rect().center();
        const QPoint to = from + QPoint(0, dy);
        QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + QPoint(0, dy * step / 10);
            QMouseEvent move(QEvent::MouseMove, at, handle->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
        QApplication::processEvents();
    };
    // Up to the top of the splitter, then down to its bottom.
    drag(2 - handle->y());
    QVERIFY2(queues()->height() >= queues()->minimumHeight(), qPrintable(QString::number(queues()->height())));
    for (int r = 0; r < queues()->rowCount(); ++r)
        QVERIFY(queues()->rowHeight(r) >= queues()->verticalHeader()->sectionSizeHint(r));
    drag(splitter->height() - 2 - handle->y());
    QVERIFY2(operators()->height() > 0 && operators()->viewport()->height() > 0,
             qPrintable(QString::number(operators()->height())));
}

void TestSupervisorPanel::repeatedStatisticsShowWhatANewTableShows_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("same message") << twoQueues() << twoQueues();
    // Same members, new states: 202 paused, 203 back, 201 static with a
    // shorter age, 204 with a last call.
    QTest::newRow("same members, new states")
        << twoQueues()
        << statsMessage({queue(3, QStringLiteral("Vendite"), 1,
                               {member(202, QStringLiteral("static"), 1, 7000),
                                member(203, QStringLiteral("static"), 0, 0)}),
                         queue(7, QStringLiteral("Assistenza"), 0,
                               {member(201, QStringLiteral("static"), 0, 1000),
                                member(204, QStringLiteral("static"), 0, 0, 1428676200),
                                member(205, QStringLiteral("dynamic"), 1, 0), member(206, QStringLiteral("static"), 0, 0),
                                member(2010, QStringLiteral("static"), 0, 0)})});
    // 202 leaves queue 3 but stays a member of queue 7: same rows, one card less.
    QTest::newRow("member leaves one of its queues")
        << statsMessage({queue(3, QStringLiteral("Vendite"), 0, {member(202, QStringLiteral("static"), 0, 0),
                                                               member(203, QStringLiteral("static"), 0, 0)}),
                         queue(7, QStringLiteral("Assistenza"), 0, {member(202, QStringLiteral("dynamic"), 0, 0)})})
        << statsMessage({queue(3, QStringLiteral("Vendite"), 0, {member(203, QStringLiteral("static"), 0, 0)}),
                         queue(7, QStringLiteral("Assistenza"), 0, {member(202, QStringLiteral("dynamic"), 0, 0)})});
    QTest::newRow("new member") << statsMessage({queue(3, QStringLiteral("Vendite"), 0,
                                                       {member(202, QStringLiteral("static"), 0, 0)})})
                                << statsMessage({queue(3, QStringLiteral("Vendite"), 0,
                                                       {member(202, QStringLiteral("static"), 0, 0),
                                                        member(203, QStringLiteral("static"), 1, 0)})});
    QTest::newRow("queues swap places") << twoQueues()
                                        << statsMessage({queue(7, QStringLiteral("Assistenza"), 0,
                                                               {member(202, QStringLiteral("static"), 0, 0)}),
                                                         queue(3, QStringLiteral("Vendite"), 0,
                                                               {member(203, QStringLiteral("static"), 0, 0)})});
    QTest::newRow("queue renamed") << twoQueues()
                                   << statsMessage({queue(3, QStringLiteral("Vendite Estero"), 2,
                                                          {member(202, QStringLiteral("static"), 0, 1000),
                                                           member(203, QStringLiteral("static"), 1, 5000)}),
                                                    queue(7, QStringLiteral("Assistenza"), 5,
                                                          {member(201, QStringLiteral("dynamic"), 0, 3725000),
                                                           member(204, QStringLiteral("static"), 0, 0),
                                                           member(205, QStringLiteral("static"), 0, 0),
                                                           member(206, QStringLiteral("static"), 0, 0),
                                                           member(2010, QStringLiteral("static"), 0, 0)})});
    // The PBX's queues 3 and 7 removed, a new queue 9 made under the name of
    // 3: nothing of queue 3 is taken for it (its waiting calls, members and
    // counts, the queue its add cell adds to).
    QTest::newRow("queues gone, a new one under an old name")
        << twoQueues()
        << statsMessage({queue(9, QStringLiteral("Vendite"), 0, {member(201, QStringLiteral("dynamic"), 0, 0)})});
    QTest::newRow("a queue gone, a new one under its name")
        << twoQueues()
        << statsMessage({queue(7, QStringLiteral("Assistenza"), 5, {member(204, QStringLiteral("static"), 0, 0)}),
                         queue(12, QStringLiteral("Vendite"), 1, {member(206, QStringLiteral("static"), 0, 0)})});
}

// A table that already shows a message and then gets another one shows
// exactly what a table that only got the second one shows, whatever the
// user and the PBX did in between.
void TestSupervisorPanel::repeatedStatisticsShowWhatANewTableShows()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    ZspMainWidget fresh;
    fresh.setExtensionsMap(&m_extensions);
    fresh.setCapabFlags(2);
    fresh.onQueueStatsRcvd(second);
    QTableWidget *freshTable = fresh.findChild<QTableWidget *>(QStringLiteral("tbOperators"));

    m_panel->setCapabFlags(2);
    m_panel->onQueueStatsRcvd(first);
    // Between the two: served calls counted, a pause, a ringing lamp, a
    // chosen cell and a chosen extension to add.
    for (int r = 0; r < operators()->rowCount(); ++r) {
        for (int c = 2; c < operators()->columnCount(); ++c) {
            if (auto *card = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(r, c)))
                card->setCalls(17);
            else if (auto *add = qobject_cast<wdgAddDynamicOperator *>(operators()->cellWidget(r, c)))
                add->findChild<QComboBox *>()->setCurrentIndex(2);
        }
    }
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "onQueueMemberPauseChanged", Q_ARG(QString, "202"),
                                      Q_ARG(QString, "queue_3"), Q_ARG(bool, true)));
    m_extensions[202].state = 8;
    m_panel->updateQueueOperatorStatus(202, 8, false);
    operators()->setCurrentCell(0, 2);
    m_extensions[202].state = 2;

    m_panel->onQueueStatsRcvd(second);
    QCOMPARE(operatorTableView(operators()), operatorTableView(freshTable));
    QCOMPARE(queueTableView(m_panel.get()), queueTableView(&fresh));
}

// Kept add cells and cards ask the PBX once per click, not once per
// statistics message received.
void TestSupervisorPanel::repeatedStatisticsKeepOneRequestPerClick()
{
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    auto *card = qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(2, 2));
    QVERIFY(deliver(twoQueues()));
    QVERIFY(deliver(twoQueues()));
    // The same card, not a new one: a kept table keeps its cards.
    QCOMPARE(qobject_cast<wdgOperatorInfo *>(operators()->cellWidget(2, 2)), card);
    const int sent = settledCommands();

    auto *add = qobject_cast<wdgAddDynamicOperator *>(operators()->cellWidget(7, 3));
    QVERIFY(add);
    QComboBox *list = add->findChild<QComboBox *>();
    list->setCurrentIndex(list->findData(202));
    QTest::mouseClick(add->findChild<QPushButton *>(), Qt::LeftButton);
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("btPause")), Qt::LeftButton);
    QTRY_COMPARE(commandsFrom(sent).size(), 2);
    QCOMPARE(settledCommands() - sent, 2);
    QCOMPARE(commandsFrom(sent),
             (QStringList {QStringLiteral("<QueueDynamicMemberAdd><QueueId>queue_7</QueueId>"
                                          "<Operator>202</Operator></QueueDynamicMemberAdd>"),
                           QStringLiteral("<PauseQueues><Exten>203</Exten><Status>false</Status>"
                                          "<Reason>Requested by supervisor</Reason><Queue>queue_3</Queue>"
                                          "</PauseQueues>")}));
}

// A queue's name is the server's: its "&" stays in the operator menu's
// entry (a menu takes "&" as the mark of the entry's key letter).
void TestSupervisorPanel::menuKeepsTheAmpersandOfAQueuesName()
{
    startPanel(2);
    QVERIFY(deliver(statsMessage({queue(3, QStringLiteral("Vendite & Post"), 0,
                                        {member(202, QStringLiteral("static"), 0, 0)}),
                                  queue(7, QStringLiteral("Assistenza"), 0,
                                        {member(201, QStringLiteral("dynamic"), 0, 0)})})));
    operators()->setCurrentCell(0, 2);
    QString text;
    QObject answer; // the posted answer goes with it, should no menu come
    QTimer::singleShot(0, &answer, [&text] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        text = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
        menu->close();
    });
    QVERIFY(QMetaObject::invokeMethod(m_panel.get(), "ops_cxtMenu", Q_ARG(QPoint, QPoint())));
    QApplication::processEvents();
    QVERIFY(QKeySequence::mnemonic(text).isEmpty());
    const QString shown = QString(text).replace(QLatin1String("&&"), QStringLiteral("\x1")).remove(QLatin1Char('&'))
                              .replace(QStringLiteral("\x1"), QStringLiteral("&"));
    QCOMPARE(shown, QStringLiteral("Aggiungi Reception (201) alla coda \"Vendite & Post\""));
}

void TestSupervisorPanel::statisticsWithoutQueuesEndTheLoading_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("no queues at all") << 2 << QStringList {statsMessage({})};
    // Queue 3 has neither the own extension 201 nor an empty list.
    QTest::newRow("an operator in no queue")
        << 1 << QStringList {statsMessage({queue(3, QStringLiteral("Vendite"), 2,
                                                 {member(202, QStringLiteral("static"), 0, 1000)})})};
    QTest::newRow("the last queue gone") << 2 << QStringList {twoQueues(), statsMessage({})};
}

// Statistics that list no queue leave no period figure to load: the
// loader stops and the panel shows its empty tables, whether there never
// was a queue, the operator belongs to none, or the last one went.
void TestSupervisorPanel::statisticsWithoutQueuesEndTheLoading()
{
    QFETCH(int, flags);
    QFETCH(QStringList, messages);
    startPanel(flags);
    auto *loading = m_panel->findChild<QLabel *>(QStringLiteral("lblLoading"));
    QMovie *loader = loading->movie();
    QVERIFY(loader->fileName().endsWith(QLatin1String("loader.gif")));
    for (int m = 0; m < messages.size(); ++m) {
        QVERIFY(deliver(messages.at(m)));
        // Each list's figures load to the end before the next list comes.
        const QByteArray which = "list " + QByteArray::number(m + 1);
        QTRY_VERIFY2(loading->movie()->fileName().isEmpty(), which.constData());
        QVERIFY2(loader->state() == QMovie::NotRunning, which.constData());
    }
    // The reader's last answers change nothing of that.
    QTest::qWait(100);
    QVERIFY(loading->movie()->fileName().isEmpty());
    QVERIFY(loader->state() == QMovie::NotRunning);

    QCOMPARE(queues()->columnCount(), 0);
    QCOMPARE(queues()->rowCount(), 8);
    QCOMPARE(headers(operators()), (QStringList {QStringLiteral("Operatori"), QStringLiteral("T")}));
    QCOMPARE(m_panel->findChild<QLabel *>(QStringLiteral("lblTotCall"))->text(), QStringLiteral("0"));
    QVERIFY(!m_panel->findChild<QLabel *>(QStringLiteral("lblFromPeriod"))->text().isEmpty());
}

void TestSupervisorPanel::panelWithoutQueuesReadsWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("shownWithQueues");
    for (const char *language : {"", "english", "spanish"}) {
        const QByteArray name = *language ? QByteArray(language) : QByteArray("italian");
        QTest::newRow(name + ", no queues") << QString::fromLatin1(language) << false;
        QTest::newRow(name + ", the last queue gone") << QString::fromLatin1(language) << true;
    }
}

// A panel without queues, opened after the statistics came (as a user
// opens it after the login) or left by the last queue while open, at a
// laptop's size: every row label reads whole, its "(periodo)" line too,
// and so do the titles of the operators' names and lamps.
void TestSupervisorPanel::panelWithoutQueuesReadsWhole()
{
    QFETCH(QString, language);
    QFETCH(bool, shownWithQueues);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    const auto open = [this] { return showAt(QSize(1366, 768 - 40 - 40)); };
    if (shownWithQueues) {
        QVERIFY(deliver(twoQueues()));
        QVERIFY(open());
        QVERIFY(deliver(statsMessage({})));
    } else {
        QVERIFY(deliver(statsMessage({})));
        QVERIFY(open());
    }
    QApplication::processEvents();
    QCOMPARE(queues()->columnCount(), 0);

    QHeaderView *rows = queues()->verticalHeader();
    const int rowMargin = rows->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
    for (int r = 0; r < queues()->rowCount(); ++r) {
        const QString label = queues()->verticalHeaderItem(r)->text();
        const QStringList lines = label.split(QLatin1Char('\n'));
        QVERIFY2(queues()->rowHeight(r) >= lines.size() * rows->fontMetrics().height(),
                 qPrintable(QStringLiteral("'%1' in %2 px").arg(label).arg(queues()->rowHeight(r))));
        QVERIFY2(queues()->rowHeight(r) >= rows->sectionSizeHint(r), qPrintable(label));
        QVERIFY2(rows->sectionViewportPosition(r) + rows->sectionSize(r) <= queues()->viewport()->height(),
                 qPrintable(label));
        for (const QString &line : lines) {
            QVERIFY2(rows->fontMetrics().horizontalAdvance(line) + 2 * rowMargin <= rows->width(),
                     qPrintable(QStringLiteral("'%1' in %2 px").arg(line).arg(rows->width())));
        }
    }

    QHeaderView *titles = operators()->horizontalHeader();
    const int titleMargin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    const QStringList shown = headers(operators());
    QCOMPARE(shown.size(), 2);
    for (int c = 0; c < shown.size(); ++c) {
        QVERIFY2(titles->fontMetrics().horizontalAdvance(shown.at(c)) + 2 * titleMargin <= titles->sectionSize(c),
                 qPrintable(QStringLiteral("'%1' in %2 px").arg(shown.at(c)).arg(titles->sectionSize(c))));
    }
    // The names' column stands under the row labels, as it does with queues.
    QCOMPARE(titles->sectionSize(0) + titles->sectionSize(1), rows->width());

    // A queue again: the rows keep their labels whole and in view below
    // the queues' names.
    QVERIFY(deliver(twoQueues()));
    QApplication::processEvents();
    QCOMPARE(queues()->columnCount(), 2);
    for (int r = 0; r < queues()->rowCount(); ++r) {
        const QString label = queues()->verticalHeaderItem(r)->text();
        QVERIFY2(queues()->rowHeight(r) >= rows->sectionSizeHint(r), qPrintable(label));
        QVERIFY2(rows->sectionViewportPosition(r) + rows->sectionSize(r) <= queues()->viewport()->height(),
                 qPrintable(QStringLiteral("'%1' ends at %2 of %3 px")
                                .arg(label)
                                .arg(rows->sectionViewportPosition(r) + rows->sectionSize(r))
                                .arg(queues()->viewport()->height())));
    }
}

void TestSupervisorPanel::keyboardLeavesEveryTable_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

// Tab goes round the whole panel: the period, both tables, the cards' pause
// buttons, the add cells, and back to the period. The tables took Tab from
// cell to cell and, at the last cell, back to the first: the keyboard never
// left the queue table, and the operators and the add cells were out of its
// reach; the pause buttons took no keyboard at all. The arrows still walk
// the cells.
void TestSupervisorPanel::keyboardLeavesEveryTable()
{
    QFETCH(bool, backwards);
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    m_panel->show();
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    auto *period = m_panel->findChild<QComboBox *>(QStringLiteral("cbTimeRange"));
    period->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(period));

    QList<QWidget *> reached;
    for (int presses = 0; presses < 100; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        if (QApplication::focusWidget() == period)
            break;
        if (!reached.contains(QApplication::focusWidget()))
            reached << QApplication::focusWidget();
    }
    QVERIFY2(QApplication::focusWidget() == period, "Tab never came back to the period");
    // Whether a control Tab reached lies in a widget of the given class.
    const auto reachedIn = [&reached](const char *className) {
        return std::any_of(reached.cbegin(), reached.cend(), [className](QWidget *w) {
            for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
                if (p->inherits(className))
                    return true;
            }
            return false;
        });
    };
    QVERIFY(reached.contains(queues()));
    QVERIFY(reached.contains(operators()));
    QVERIFY(reachedIn("wdgOperatorInfo"));
    QVERIFY(reachedIn("wdgAddDynamicOperator"));
    // A card's pause button says whose pause it is.
    auto *pause = cardOf(operators(), 202, QStringLiteral("Vendite"))->findChild<QPushButton *>(QStringLiteral("btPause"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(pause);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Pausa"));
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Vendite Uno (202) nella coda \"Vendite\""));

    // Inside a table the arrows walk the cells.
    queues()->setCurrentCell(0, 0);
    queues()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(queues()));
    QTest::keyClick(queues(), Qt::Key_Down);
    QCOMPARE(queues()->currentRow(), 1);
}

void TestSupervisorPanel::tabMeetsTheCellsInTheOrderDrawn_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::newRow("a new table") << QStringList();
    QTest::newRow("a member joins a second queue")
        << QStringList {QStringLiteral("<QueueMemberAdded><Operator>202</Operator><Queue>queue_7</Queue>"
                                       "<Membership>dynamic</Membership></QueueMemberAdded>")};
    QTest::newRow("a member leaves a queue and comes back")
        << QStringList {QStringLiteral("<QueueMemberRemoved><Operator>201</Operator><Queue>queue_7</Queue>"
                                       "</QueueMemberRemoved>"),
                        QStringLiteral("<QueueMemberAdded><Operator>204</Operator><Queue>queue_3</Queue>"
                                       "<Membership>dynamic</Membership></QueueMemberAdded>")};
}

// From the operator table Tab meets the cards' pause buttons and the add
// cells as they are drawn: row by row, left to right, the add row last. The
// cards of a new table came queue by queue (Vendite's operators first,
// whatever their rows), and a card made for a member who joined a queue
// later came after the add cells.
void TestSupervisorPanel::tabMeetsTheCellsInTheOrderDrawn()
{
    QFETCH(QStringList, events);
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    for (const QString &event : qAsConst(events))
        QVERIFY(deliver(event));
    m_panel->show();
    m_panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));

    QList<QWidget *> drawn;
    for (int r = 0; r < operators()->rowCount(); ++r) {
        for (int c = 2; c < operators()->columnCount(); ++c) {
            QWidget *cell = operators()->cellWidget(r, c);
            if (auto *card = qobject_cast<wdgOperatorInfo *>(cell)) {
                drawn << card->findChild<QPushButton *>(QStringLiteral("btPause"));
            } else if (qobject_cast<wdgAddDynamicOperator *>(cell)) {
                drawn << cell->findChild<QPushButton *>() << cell->findChild<QComboBox *>();
            }
        }
    }
    QVERIFY(drawn.size() > 2);
    operators()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(operators()));
    QList<QWidget *> reached;
    while (reached.size() < drawn.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    const auto where = [this](const QList<QWidget *> &controls) {
        QStringList cells;
        for (QWidget *control : controls) {
            QString cell = QStringLiteral("?");
            for (int r = 0; r < operators()->rowCount(); ++r) {
                for (int c = 2; c < operators()->columnCount(); ++c) {
                    if (operators()->cellWidget(r, c) && operators()->cellWidget(r, c)->isAncestorOf(control))
                        cell = QStringLiteral("%1,%2 %3").arg(r).arg(c).arg(control->metaObject()->className());
                }
            }
            cells << cell;
        }
        return cells;
    };
    QCOMPARE(where(reached), where(drawn));
    // And on from the last add cell, round to the period.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_panel->findChild<QComboBox *>(QStringLiteral("cbTimeRange")));
}

void TestSupervisorPanel::readerHearsWhatTablesAndListsAreFor_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("queueTable");
    QTest::addColumn<QString>("operatorTable");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("addButton");
    QTest::addColumn<QString>("addList");
    QTest::newRow("italian") << QString() << "Statistiche delle code" << "Operatori delle code"
                             << "Periodo delle statistiche" << "Alla coda \"%1\""
                             << "Operatore da aggiungere alla coda \"%1\"";
    QTest::newRow("english") << "english" << "Queue statistics" << "Queue agents" << "Statistics period"
                             << "To queue \"%1\"" << "Agent to add to queue \"%1\"";
    QTest::newRow("spanish") << "spanish" << QStringLiteral("Estadísticas de las colas") << "Operadores de las colas"
                             << QStringLiteral("Período de las estadísticas") << "A la cola \"%1\""
                             << QStringLiteral("Operador que añadir a la cola \"%1\"");
}

// What a screen reader says of the two tables, the period list and each add
// cell: the tables and the period had no name at all, and an add cell's
// button and list did not say which queue they add to (the column's title
// above says it, the cell does not). A drop-down list is named by its value
// on this desktop: what it is for reaches the reader as its "labelled by"
// relation.
void TestSupervisorPanel::readerHearsWhatTablesAndListsAreFor()
{
    QFETCH(QString, language);
    QFETCH(QString, queueTable);
    QFETCH(QString, operatorTable);
    QFETCH(QString, period);
    QFETCH(QString, addButton);
    QFETCH(QString, addList);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    const auto cleanup = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    // A queue's name with an ampersand reads as written.
    QVERIFY(deliver(twoQueues().replace(QStringLiteral("Assistenza"), QStringLiteral("R&amp;D"))));

    const auto nameOf = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    const auto labelOf = [](QWidget *w) {
        const auto labels = QAccessible::queryAccessibleInterface(w)->relations(QAccessible::Label);
        return labels.isEmpty() ? QStringLiteral("<no label>") : labels.first().first->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(queues()), queueTable);
    QCOMPARE(nameOf(operators()), operatorTable);
    QCOMPARE(labelOf(m_panel->findChild<QComboBox *>(QStringLiteral("cbTimeRange"))), period);

    const int addRow = operators()->rowCount() - 1;
    for (int c = 2; c < operators()->columnCount(); ++c) {
        const QString queueName = operators()->horizontalHeaderItem(c)->text();
        QWidget *add = operators()->cellWidget(addRow, c);
        QVERIFY(qobject_cast<wdgAddDynamicOperator *>(add));
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(add->findChild<QPushButton *>());
        QCOMPARE(button->text(QAccessible::Description), addButton.arg(queueName));
        QCOMPARE(labelOf(add->findChild<QComboBox *>()), addList.arg(queueName));
    }
    QCOMPARE(operators()->horizontalHeaderItem(3)->text(), QStringLiteral("R&D"));
}

// A screen reader announces the panel as a window, by its title: it was an
// area inside a window ("filler"), as the chat window had been.
void TestSupervisorPanel::panelReadAsAWindowByItsTitle()
{
    m_panel->setWindowTitle(QStringLiteral("Zelvano Supervisor Panel"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_panel.get());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Zelvano Supervisor Panel"));
}

void TestSupervisorPanel::readerHearsWhatTheCardsShow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("exten");
    QTest::addColumn<QString>("queueName");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QString>("heard");
    const QString pause = QStringLiteral("<QueueMemberPause><Operator>202</Operator><Queue>queue_3</Queue>"
                                         "<Pause>1</Pause></QueueMemberPause>");
    const QString joined = QStringLiteral("<QueueMemberAdded><Operator>202</Operator><Queue>queue_7</Queue>"
                                          "<Membership>dynamic</Membership></QueueMemberAdded>");
    // The state's time runs on while the test goes: its seconds are any.
    QTest::newRow("a dynamic member with a last call")
        << QString() << 201 << "Assistenza" << QString() << -1
        << "Chiamate prese: 0, membro dinamico, attivo da 1:02:\\d\\d, ultima chiamata: LAST";
    QTest::newRow("paused, no call yet") << QString() << 203 << "Vendite" << QString() << -1
                                         << "Chiamate prese: 0, in pausa da 0:0\\d:\\d\\d";
    QTest::newRow("calls counted, then paused") << QString() << 202 << "Vendite" << pause << 12
                                                << "Chiamate prese: 12, in pausa da 0:0\\d:\\d\\d";
    QTest::newRow("a member who joins") << QString() << 202 << "Assistenza" << joined << -1
                                        << "Chiamate prese: 0, membro dinamico, attivo da 0:0\\d:\\d\\d";
    QTest::newRow("english") << "english" << 201 << "Assistenza" << QString() << -1
                             << "Calls taken: 0, dynamic member, active for 1:02:\\d\\d, last call: LAST";
    QTest::newRow("spanish") << "spanish" << 203 << "Vendite" << QString() << -1
                             << QStringLiteral("Llamadas atendidas: 0, en pausa desde hace 0:0\\d:\\d\\d");
}

// A screen reader reads the operator table's cells by their texts, and a
// card is drawn over a cell without one: it heard "table cell ''" where the
// card shows the served calls, the "D" of a dynamic member and the time in
// the pause state. The cell says what its card shows, as it shows it.
void TestSupervisorPanel::readerHearsWhatTheCardsShow()
{
    QFETCH(QString, language);
    QFETCH(int, exten);
    QFETCH(QString, queueName);
    QFETCH(QString, event);
    QFETCH(int, calls);
    QFETCH(QString, heard);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    const auto cleanup = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    m_panel = std::make_unique<ZspMainWidget>();
    m_panel->setExtensionsMap(&m_extensions);
    startPanel(2);
    QVERIFY(deliver(twoQueues()));
    if (!event.isEmpty())
        QVERIFY(deliver(event));
    if (calls >= 0) {
        QVERIFY(cardOf(operators(), exten, queueName));
        cardOf(operators(), exten, queueName)->setCalls(calls);
    }

    int row = -1;
    int column = -1;
    for (int r = 0; r < operators()->rowCount(); ++r) {
        if (operators()->item(r, 0) && operators()->item(r, 0)->data(Qt::UserRole).toInt() == exten)
            row = r;
    }
    for (int c = 2; c < operators()->columnCount(); ++c) {
        if (operators()->horizontalHeaderItem(c)->text() == queueName)
            column = c;
    }
    QVERIFY(row >= 0 && column >= 0);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(operators());
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
    QVERIFY(cell);
    const QString lastCall = QLocale().toString(QDateTime::fromSecsSinceEpoch(1428676200), QStringLiteral("dd.MM.yyyy hh:mm"));
    const QRegularExpression expected(QRegularExpression::anchoredPattern(heard.replace(QStringLiteral("LAST"), lastCall)));
    const QString name = cell->text(QAccessible::Name);
    QVERIFY2(expected.match(name).hasMatch(), qPrintable(name));
}

QTEST_MAIN(TestSupervisorPanel)
#include "tst_supervisorpanel.moc"
