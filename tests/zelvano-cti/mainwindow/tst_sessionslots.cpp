/*
 * Drives the window's slots for queue pauses, the desk phone's availability, error boxes, the call
 * log and SMS, each test on a freshly logged-in window. Server messages and direct slot calls go
 * in; labels, accessible names, recorded message boxes and the commands at the test server are
 * compared. The call-log tests build their lists with callList, which numbers the calls so that
 * row, caller and time can be worked out from each other. Those that depend on scrolling or column
 * widths first show the window on the log tab. Several tests close the connection from the
 * server's side to see what the window does without a session.
 */
#include "callstestfixture.h"
#include "directorytestaccess.h"
#include "zpguitestaccess.h"

#include "calls/wdgsms.h"
#include "directory/cdritemdelegate.h"
#include "zctilib.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

QString lampName(QWidget *lamp)
{
    // Reads the name a screen reader would be given. The lamp must exist, because the interface is
    // used without a check.
    return QAccessible::queryAccessibleInterface(lamp)->text(QAccessible::Name);
}

} // namespace

// The window's small session slots: queue pause state and requests, the
// desk phone's availability, engine notices and in-call requests that have
// nothing to act on.
class TestSessionSlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }

    void pauseStateFromQueueNotices_data();
    void pauseStateFromQueueNotices();
    void lampsFollowTheConnection();
    void pauseRequestsGoToTheServer();
    void deskPhoneAvailability_data();
    void deskPhoneAvailability();
    void activeCallsCheckResetsTheActiveLine();
    void engineErrorBoxes_data();
    void engineErrorBoxes();
    void holdFailureOnlyForAnOpenLine();
    void callLogInstalledDecoratedAndSearched();
    void callLogSentAgainChangesNothing();
    void callLogRefreshKeepsThePlace_data();
    void callLogRefreshKeepsThePlace();
    void callLogColumnsShareTheRoom_data();
    void callLogColumnsShareTheRoom();
    void smsNeedsTheSession();
};

void TestSessionSlots::pauseStateFromQueueNotices_data()
{
    QTest::addColumn<QList<bool>>("flags");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("trayEnd");
    QTest::addColumn<QString>("lamp");

    // One flag per queue. A single paused queue is enough to check the action and make it offer
    // the end of all pauses, but the tray text ends with a pause only when all queues are paused.
    QTest::newRow("one of two paused") << QList<bool>{true, false} << "Stato Code: PARZ.IN PAUSA"
                                       << "&Annullare tutte le pause" << true << " - CTI connesso"
                                       << "In pausa su alcune code";
    QTest::newRow("all paused") << QList<bool>{true, true} << "Stato Code: IN PAUSA" << "&Annullare tutte le pause"
                                << true << " - In pausa" << "In pausa su tutte le code";
    QTest::newRow("none paused") << QList<bool>{false, false} << "Stato Code: ATTIVE" << "&Pausa su tutte le code"
                                 << false << " - CTI connesso" << "Code attive";
}

void TestSessionSlots::pauseStateFromQueueNotices()
{
    QFETCH(QList<bool>, flags);
    QFETCH(QString, status);
    QFETCH(QString, action);
    QFETCH(bool, checked);
    QFETCH(QString, trayEnd);
    QFETCH(QString, lamp);

    LoggedInWindow w;
    QVERIFY(w.start(1));
    w.access().setRoleFlags(1);
    // The queues are numbered from 1, one notice each. With {true, false}, queue 1 is paused and
    // queue 2 is not, and what is compared below is the state after the last notice.
    for (int i = 0; i < flags.size(); ++i)
        w.gui->onQueuePauseStatusChanged(QString::number(i + 1), 1000, flags.at(i));
    QCOMPARE(w.access().widget<QLabel>("lblQueueStatus")->text(), status);
    QCOMPARE(w.access().pauseAction()->text(), action);
    QCOMPARE(w.access().pauseAction()->isChecked(), checked);
    // The tray text is compared by its end, as other parts stand before it. The whole text is
    // printed if the check fails.
    QVERIFY2(w.access().tray()->toolTip().endsWith(trayEnd), qPrintable(w.access().tray()->toolTip()));
    // The lamp beside the queues' state says the state it shows.
    QCOMPARE(lampName(w.access().widget<QLabel>("lblLedQueueStatus")), lamp);
}

// The lamps beside the connection's and the queues' state are images that
// a screen reader names by the state they show, as it changes: both were
// nameless images.
void TestSessionSlots::lampsFollowTheConnection()
{
    LoggedInWindow w;
    QVERIFY(w.start(1));
    auto *connection = w.access().widget<QLabel>("lblLedStatus");
    auto *queues = w.access().widget<QLabel>("lblLedQueueStatus");
    QCOMPARE(QAccessible::queryAccessibleInterface(connection)->role(), QAccessible::Graphic);
    QCOMPARE(lampName(connection), QStringLiteral("Server CTI connesso"));
    // No queue has reported yet, so the lamp says that the state is unavailable and does not claim
    // that the queues are active.
    QCOMPARE(lampName(queues), QStringLiteral("Stato delle code non disponibile"));
    w.access().setRoleFlags(1);
    w.gui->onQueuePauseStatusChanged(QStringLiteral("1"), 1000, false);
    QCOMPARE(lampName(queues), QStringLiteral("Code attive"));

    // The server goes: both lamps grey, and named so.
    w.server->closeConnection();
    // The status text serves as the sign that the window has noticed. Both lamps must have changed
    // by then, as they are read without a further wait.
    QTRY_COMPARE(w.access().widget<QLabel>("lblStatusText")->text(), QStringLiteral("ZCTI: NON CONNESSO"));
    QCOMPARE(lampName(connection), QStringLiteral("Server CTI non connesso"));
    QCOMPARE(lampName(queues), QStringLiteral("Stato delle code non disponibile"));
}

void TestSessionSlots::pauseRequestsGoToTheServer()
{
    LoggedInWindow w;
    QVERIFY(w.start(1));
    w.access().setRoleFlags(1);
    // Queue 1 paused and queue 2 active: the mixed state in which the toggle has to decide between
    // pausing and unpausing.
    w.gui->onQueuePauseStatusChanged(QStringLiteral("1"), 0, true);
    w.gui->onQueuePauseStatusChanged(QStringLiteral("2"), 0, false);
    int before = w.server->commands().size();
    // Some queues paused: the toggle unpauses all of them.
    w.gui->pauseQs();
    // Unlike the toggle, this names one queue. The command therefore carries a Queue tag and a
    // reason, whereas the toggle's command has neither and stands for all queues.
    w.gui->onQueuePauseStatusUpdateRequest(true, 201, QStringLiteral("2"));
    QVERIFY(w.server->waitForCommands(before + 2));
    QCOMPARE(w.commandsSince(before),
             (QStringList{"<PauseQueues><Exten>201</Exten><Status>false</Status></PauseQueues>",
                          "<PauseQueues><Exten>201</Exten><Status>true</Status><Reason>Requested by operator</Reason>"
                          "<Queue>2</Queue></PauseQueues>"}));
    // Nothing goes out once the session is down.
    w.server->closeConnection();
    // Closing at the server's end reaches the client a little later. Requests made before it has
    // noticed could still be sent.
    QTRY_VERIFY(!ZPGuiTestAccess(w.gui.get()).ctiLib()->isConnected());
    before = w.server->commands().size();
    w.gui->pauseQs();
    w.gui->onQueuePauseStatusUpdateRequest(true, 201, QStringLiteral("2"));
    // No command is expected, so a fixed pause stands in for a wait on the server.
    QTest::qWait(100);
    QCOMPARE(w.server->commands().size(), before);
}

void TestSessionSlots::deskPhoneAvailability_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("label");

    QTest::newRow("desk phone, available") << 1 << true << "snom 300" << "Tel. associato: snom 300";
    QTest::newRow("desk phone, none") << 1 << false << "" << "Tel. associato: nessuno";
    // In CTI-only mode the availability is still stored, but the label stays empty.
    QTest::newRow("cti only") << 0 << true << "snom 300" << "";
}

void TestSessionSlots::deskPhoneAvailability()
{
    QFETCH(int, mode);
    QFETCH(bool, available);
    QFETCH(QString, phone);
    QFETCH(QString, label);

    LoggedInWindow w;
    QVERIFY(w.start(mode));
    auto *associated = w.access().widget<QLabel>("lblAssociatedPhone");
    // Clears what the login wrote, so the text compared below comes from the call that follows, or
    // stays empty in CTI-only mode.
    associated->clear();
    w.gui->setPhoneApiAvailable(available, phone, 1);
    QCOMPARE(w.access().phoneApiAvailable(), available);
    QCOMPARE(associated->text(), label);
    // The two buttons follow the phone in desk-phone mode only, so CTI-only mode makes no
    // statement about them.
    if (mode == 1) {
        QCOMPARE(w.access().widget<QPushButton>("btnDnd")->isEnabled(), available);
        QCOMPARE(w.access().widget<QPushButton>("btnRedirect")->isEnabled(), available);
    }
}

void TestSessionSlots::activeCallsCheckResetsTheActiveLine()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    // The line id and the list of open lines are set separately, so the test can leave an id
    // behind whose line is gone.
    w.access().setActiveLineId(42);
    w.access().addActiveLineEntry(42);
    QVERIFY(w.gui->checkForActiveCalls());
    QCOMPARE(w.access().activeLineId(), 42ULL);
    w.access().clearActiveLineEntries();
    // The question has a side effect: with no line open it answers false and also resets the
    // remembered id, 42, to NoLineId. With an entry present, the id was left alone above.
    QVERIFY(!w.gui->checkForActiveCalls());
    QCOMPARE(w.access().activeLineId(), ZPGui::NoLineId);
}

void TestSessionSlots::engineErrorBoxes_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::newRow("information") << 1 << int(QMessageBox::Information) << "ZelvanoCTI";
    QTest::newRow("warning") << 2 << int(QMessageBox::Warning) << "ZelvanoCTI";
    QTest::newRow("critical") << 3 << int(QMessageBox::Critical) << "ZelvanoCTI - Errore critico";
    // Levels outside 1 to 3 show no box. The icon -1 marks those rows, as it is no value of
    // QMessageBox::Icon.
    QTest::newRow("level 0") << 0 << -1 << "";
    QTest::newRow("level 4") << 4 << -1 << "";
}

void TestSessionSlots::engineErrorBoxes()
{
    QFETCH(int, level);
    QFETCH(int, icon);
    QFETCH(QString, title);
    LoggedInWindow w;
    QVERIFY(w.start(0));
    // Forgets boxes the login may have brought up, since the count and the first entry are
    // compared.
    w.env->boxes.clear();
    w.gui->onZPengineError(level, QStringLiteral("Audio device busy"));
    if (icon < 0) {
        QVERIFY(w.env->boxes.asked().isEmpty());
        return;
    }
    QCOMPARE(w.env->boxes.asked().size(), 1);
    QCOMPARE(int(w.env->boxes.asked().first().icon), icon);
    QCOMPARE(w.env->boxes.asked().first().title, title);
    QCOMPARE(w.env->boxes.asked().first().text, QStringLiteral("Audio device busy"));

    w.env->boxes.clear();
    // The code 0 is reported like another error: a box appears with the 0 in its text.
    w.gui->sipEngineErrorMessageReceived(0);
    QCOMPARE(w.env->boxes.asked().first().text, QStringLiteral("Il motore SIP ha restituito il seguente errore: 0"));
}

void TestSessionSlots::holdFailureOnlyForAnOpenLine()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    w.env->boxes.clear();
    w.gui->changeOnHoldStatusFailed(3);
    QVERIFY(w.env->boxes.asked().isEmpty());
    w.access().addActiveLineEntry(3);
    w.gui->changeOnHoldStatusFailed(3);
    // Done before the checks, because a failing QCOMPARE leaves the function at once and the
    // window would then be taken down with a line still open.
    w.access().clearActiveLineEntries();
    QCOMPARE(w.env->boxes.asked().size(), 1);
    QVERIFY(w.env->boxes.asked().first().text.endsWith(QStringLiteral("sulla linea 3.")));
}

void TestSessionSlots::callLogInstalledDecoratedAndSearched()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    auto *model = new QStandardItemModel(0, 3);
    // The columns are status, name, and date with duration. The third status is an unknown one, to
    // show that decoration passes over it without a tooltip.
    const QList<QStringList> rows = {{"NOANSWER_IN", "Mario Rossi", today + " 10:00 - 0 secs"},
                                     {"ANSWER_OUT", "Anna Verdi", today + " 11:00 - 65 secs"},
                                     {"STRANGE", "Ugo", today + " 12:00 - 1 secs"}};
    for (const QStringList &row : rows)
        model->appendRow({new QStandardItem(row[0]), new QStandardItem(row[1]), new QStandardItem(row[2])});
    QVERIFY(ZPGuiDirectoryTestAccess(w.gui.get()).showCallLog(model));

    auto *view = w.access().widget<QTreeView>("tvCdr");
    // The view is asked for its rows and the source model for its decoration: the searches below
    // shrink what the view shows, while the items stay in model.
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(model->item(0, 0)->toolTip(), QStringLiteral("Chiamata in ingresso non risposta"));
    QVERIFY(!model->item(0, 0)->icon().isNull());
    // The spoken text puts the row into one sentence, and the "secs" of the source text is read
    // out as "secondi".
    QCOMPARE(model->item(1, 0)->data(Qt::AccessibleTextRole).toString(),
             "Chiamata in uscita risposta con Anna Verdi data " + today + " 11:00 - 65 secondi");
    QCOMPARE(model->item(2, 0)->toolTip(), QString());
    // Role 1009 on the first column repeats the name from the second one.
    QCOMPARE(model->item(1, 0)->data(1009).toString(), QStringLiteral("Anna Verdi"));
    // Page 1 holds the list. Page 0 takes its place when a search leaves no rows, as checked
    // further down.
    QCOMPARE(w.access().widget<QStackedWidget>("cdrStckWidget")->currentIndex(), 1);

    auto *search = w.access().widget<QLineEdit>("txtCdrSearch");
    search->setText(QStringLiteral("anna"));
    // Setting the text alone is not relied on; this call applies it. Case is ignored, so "anna"
    // finds Anna Verdi.
    w.gui->triggerCdrSearch();
    QCOMPARE(view->model()->rowCount(), 1);
    search->setText(QStringLiteral("nobody"));
    w.gui->triggerCdrSearch();
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(w.access().widget<QStackedWidget>("cdrStckWidget")->currentIndex(), 0);
    search->clear();
    // The field was emptied without starting a search. The switch has to read it again, for with
    // "nobody" still applied no row could be left. Of the three calls, just the NOANSWER_IN one
    // counts as missed.
    w.gui->onMissedCallsRequested(Qt::Checked);
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("Mario Rossi"));
}

namespace {

// A call list as the server sends it: calls count of today from 08:00, one
// a minute, starting with call from (a later list leaves the oldest out);
// every seventh unanswered; empty and nested items among them, which show
// nothing.
QString callList(int from, int count)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QString calls;
    for (int i = from; i < from + count; ++i) {
        // Call 59 is Cliente 59 from 3059 at 08:59, and call 60 follows at 09:00. Calls 0, 7, 14
        // and so on get status 3, the others 8. Numbers up to 959 still fall on the same day, at
        // 23:59.
        calls += QStringLiteral("<Call><Caller>%1</Caller><CallerName>Cliente %2</CallerName><Called>201</Called>"
                                "<Status>%3</Status><Direction>1</Direction><Date>%4 %5:%6:00</Date>"
                                "<Duration>%7</Duration></Call>")
                     .arg(QString::number(3000 + i), QString::number(i), QString::number(i % 7 ? 8 : 3), today,
                          QString::number(8 + i / 60).rightJustified(2, QLatin1Char('0')),
                          QString::number(i % 60).rightJustified(2, QLatin1Char('0')), QString::number(i));
        // After calls 0, 10, 20 and so on come one empty item and one nested in another. A list of
        // 60 calls must still show exactly 60 rows.
        if (i % 10 == 0)
            calls += QStringLiteral("<Call></Call><Call><Call></Call></Call>");
    }
    return QStringLiteral("<CallList>") + calls + QStringLiteral("</CallList>");
}

QString party(int call)
{
    // The text of the log's second column, name above number: call 59 reads "Cliente 59", then
    // 3059 on the next line.
    return QStringLiteral("Cliente %1\n%2").arg(call).arg(3000 + call);
}

QStringList shownParties(const QAbstractItemModel *model)
{
    QStringList parties;
    // Without a model the loop does not run and the result is empty, so this can be polled before
    // the first list has arrived.
    for (int row = 0; model && row < model->rowCount(); ++row)
        parties << model->index(row, 1).data().toString();
    return parties;
}

// The window shown on its call log.
QTreeView *showCallLogTab(LoggedInWindow &w)
{
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    // The log has to be the current tab of a visible window. Otherwise the view has no real size,
    // and scroll positions and column widths would mean nothing.
    tabs->setCurrentWidget(a.widget<QWidget>("cdrTabWidget"));
    w.gui->resize(600, 700);
    w.gui->show();
    // Null if the window does not get onto the screen in time; the callers check for it.
    return QTest::qWaitForWindowExposed(w.gui.get()) ? a.widget<QTreeView>("tvCdr") : nullptr;
}

} // namespace

// The list on screen sent again (every refresh without a new call) leaves
// the shown rows, their pictures, the current call and the scroll position
// as they are.
void TestSessionSlots::callLogSentAgainChangesNothing()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    QTreeView *view = showCallLogTab(w);
    QVERIFY(view);
    w.send(callList(0, 60));
    // The view may have no model until the first list has come, so the pointer is tested before
    // the rows are counted.
    QTRY_VERIFY(view->model() && view->model()->rowCount() == 60);
    // Newest first; the empty items show nothing.
    QCOMPARE(shownParties(view->model()).first(), party(59));
    QCOMPARE(shownParties(view->model()).last(), party(0));
    // Kept for its address: after the second list, the very same model must still be in use.
    QStandardItemModel *shown = a.callLog();
    // Newest first, row 20 is call 59 - 20 = 39. The current row is set before the scroll bar,
    // because making a row current can scroll the view.
    view->setCurrentIndex(view->model()->index(20, 1));
    view->verticalScrollBar()->setValue(15);
    QCOMPARE(view->verticalScrollBar()->value(), 15);

    // The spy can store an argument of this pointer type only once the type is registered.
    qRegisterMetaType<QStandardItemModel *>();
    // Nothing visible changes when the same list comes again, so the screen cannot tell when it
    // was handled. The decorator's signal can, and the spy has to be in place before the message
    // is sent.
    QSignalSpy decorated(ZPGuiTestAccess(w.gui.get()).cdrDecorator(),
                         SIGNAL(modelReady(QStandardItemModel*,QByteArray,QStringList)));
    w.send(callList(0, 60));
    QTRY_COMPARE(decorated.size(), 1);
    // The signal marks the end of the decoration. This lets events still queued behind it reach
    // the window before the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(a.callLog(), shown);
    QCOMPARE(view->model()->rowCount(), 60);
    QCOMPARE(view->currentIndex().row(), 20);
    QCOMPARE(view->currentIndex().data().toString(), party(39));
    QCOMPARE(view->verticalScrollBar()->value(), 15);
    QVERIFY(!shown->item(0, 0)->icon().isNull());
}

void TestSessionSlots::callLogRefreshKeepsThePlace_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("newest");

    // newest is from + count - 1, for instance 1 + 60 - 1 = 60 for the list that has lost its
    // oldest call.
    QTest::newRow("a new call") << 0 << 61 << 60;
    QTest::newRow("a new call, the oldest gone") << 1 << 60 << 60;
    QTest::newRow("three new calls") << 0 << 63 << 62;
}

// A list with new calls replaces the rows; the call the user was on stays
// current, the call at the top of the view stays at the top, and the search
// and the missed-calls switch keep filtering.
void TestSessionSlots::callLogRefreshKeepsThePlace()
{
    QFETCH(int, from);
    QFETCH(int, count);
    QFETCH(int, newest);

    LoggedInWindow w;
    QVERIFY(w.start(0));
    QTreeView *view = showCallLogTab(w);
    QVERIFY(view);
    w.send(callList(0, 60));
    QTRY_VERIFY(view->model() && view->model()->rowCount() == 60);
    // Row 25 is call 59 - 25 = 34. It is named by its party below, since its row number changes
    // with the new list.
    view->setCurrentIndex(view->model()->index(25, 1));
    // The scroll bar counts rows here: at 20 the topmost one is call 59 - 20 = 39, which the next
    // lines confirm. The point (1, 1) lies in the first column, hence the step to column 1 for the
    // text.
    view->verticalScrollBar()->setValue(20);
    const QString top = view->indexAt(QPoint(1, 1)).sibling(view->indexAt(QPoint(1, 1)).row(), 1).data().toString();
    QCOMPARE(top, party(39));

    w.send(callList(from, count));
    QTRY_COMPARE(shownParties(view->model()).first(), party(newest));
    QCOMPARE(view->model()->rowCount(), count);
    // With one new call on top, call 34 has moved from row 25 to 26; with three, to 28. Place is
    // kept by call and not by row, for the top of the view as well.
    QCOMPARE(view->currentIndex().sibling(view->currentIndex().row(), 1).data().toString(), party(34));
    QCOMPARE(view->indexAt(QPoint(1, 1)).sibling(view->indexAt(QPoint(1, 1)).row(), 1).data().toString(), top);

    // The search and the missed-calls switch stay in force for the next list.
    ZPGuiDirectoryTestAccess a(w.gui.get());
    // Neither the search nor a refresh is started here; the two settings have to take effect
    // through the list sent next.
    a.widget<QLineEdit>("txtCdrSearch")->setText(QStringLiteral("cliente 1"));
    a.widget<QCheckBox>("cbMissedCalls")->setChecked(true);
    w.send(callList(0, 70));
    QStringList missed;
    // Unanswered calls are the multiples of 7, and of those below 70 just 21 and 14 contain a 1.
    // Call 21 is expected although "cliente 1" does not occur in "Cliente 21", so the words of the
    // search have to match separately.
    for (int call = 69; call >= 0; --call) {
        if (call % 7 == 0 && QString::number(call).contains(QLatin1Char('1')))
            missed << party(call);
    }
    QTRY_COMPARE(shownParties(view->model()), missed);
}

void TestSessionSlots::callLogColumnsShareTheRoom_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("largerType");
    // The date column's width stored at the last quit (0: none), and
    // whether the date stretched as the last column then.
    QTest::addColumn<int>("storedDate");
    QTest::addColumn<bool>("storedStretched");

    QTest::newRow("600") << 600 << false << 0 << false;
    QTest::newRow("1,000") << 1000 << false << 0 << false;
    QTest::newRow("1,600") << 1600 << false << 0 << false;
    QTest::newRow("1,000, larger type") << 1000 << true << 0 << false;
    // A date column stored without stretching carries the user's own width, 170, which must
    // return. The next row's 450 came from stretching, so it is no one's choice and must be
    // dropped.
    QTest::newRow("1,000, the user's width at the last quit") << 1000 << false << 170 << false;
    QTest::newRow("1,000, stored while the date stretched") << 1000 << false << 450 << true;
}

namespace {

int sectionsWidth(const QHeaderView *header)
{
    int width = 0;
    for (int section = 0; section < header->count(); ++section)
        width += header->sectionSize(section);
    return width;
}

// The settings line of the call log's columns as a quit stores them, the
// date column that wide.
QByteArray storedCallLogColumns(int dateWidth, bool dateStretched)
{
    // The header needs a model with three columns before its sections can be sized; rows are not
    // needed.
    QStandardItemModel model(0, 3);
    QTreeView view;
    view.setModel(&model);
    // The header's saved state includes this flag, by which a width the user chose can be told
    // from one that stretching produced.
    view.header()->setStretchLastSection(dateStretched);
    view.header()->resizeSection(1, 200);
    view.header()->resizeSection(2, dateWidth);
    return callLogColumnsSetting(view.header()->saveState());
}

} // namespace

// The caller's name and number take the room the window gives the call
// log; the date column keeps what its time and duration need (it took half
// of every width). A width the user gives the date column stays across the
// lists that follow, and from one start to the next.
void TestSessionSlots::callLogColumnsShareTheRoom()
{
    QFETCH(int, width);
    QFETCH(bool, largerType);
    QFETCH(int, storedDate);
    QFETCH(bool, storedStretched);

    LoggedInWindow w;
    const QByteArray stored = storedDate ? storedCallLogColumns(storedDate, storedStretched) : QByteArray();
    // Makes sure that a row with a stored width really has a settings line. An empty one would
    // quietly test a first start.
    QVERIFY(!storedDate || !stored.isEmpty());
    // The stored columns go in with the start, so that the window finds them as it would after an
    // earlier quit.
    QVERIFY(w.start(0, QByteArray(), stored));
    QTreeView *view = showCallLogTab(w);
    QVERIFY(view);
    w.gui->resize(width, 700);
    w.send(callList(0, 60));
    QTRY_VERIFY(view->model() && view->model()->rowCount() == 60);
    // The larger type is switched on with the list already shown, so the columns have to adapt to
    // text that has grown under them.
    if (largerType)
        w.gui->onVimpairedViewRequested(true);
    // The resize may take effect later than the call, and the widths below are meaningful only
    // once it has.
    QTRY_COMPARE(w.gui->width(), width);
    QHeaderView *header = view->header();

    // Nothing is cut off at the right, nothing left empty.
    QCOMPARE(sectionsWidth(header), view->viewport()->width());
    const int date = header->sectionSize(2);
    const int needed = neededColumnWidth(view, 2);
    // The user's width is compared exactly. Without one, the column may exceed its text by up to
    // 16 pixels: for 150 pixels of text, 150 to 166 pass.
    if (storedDate && !storedStretched) {
        QCOMPARE(date, storedDate);
    } else {
        QVERIFY2(date >= needed && date <= needed + 16,
                 qPrintable(QStringLiteral("date column %1 px for %2 px of text").arg(date).arg(needed)));
    }
    QVERIFY(header->sectionSize(1) >= view->viewport()->width() - header->sectionSize(0) - date);
    QVERIFY(header->sectionSize(1) > date);

    // A list with a new call and the same list again keep the user's width.
    const int own = needed + 60;
    header->resizeSection(2, own);
    w.send(callList(0, 61));
    QTRY_COMPARE(shownParties(view->model()).first(), party(60));
    QCOMPARE(header->sectionSize(2), own);
    QCOMPARE(sectionsWidth(header), view->viewport()->width());
    w.send(callList(0, 61));
    // The repeated list before this one leaves nothing to wait for. Call 61 at the top shows that
    // both lists have been dealt with.
    w.send(callList(0, 62));
    QTRY_COMPARE(shownParties(view->model()).first(), party(61));
    QCOMPARE(header->sectionSize(2), own);
    QCOMPARE(sectionsWidth(header), view->viewport()->width());
}

// An SMS goes to the server and its window closes; with the session down
// the window stays open with the text, and the user is told.
void TestSessionSlots::smsNeedsTheSession()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    // Asks for the SMS window and then looks it up among the visible top-level windows, as the
    // slot does not hand it back. The QPointer turns null when the window is deleted, which the
    // test uses to see it go; it is null from the start if none opened.
    auto openSms = [&w] {
        w.gui->onSmsSendRequest(QStringLiteral("3331234567"), QStringLiteral("Richiamami"));
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *sms = qobject_cast<wdgSms *>(top); sms && sms->isVisible())
                return QPointer<wdgSms>(sms);
        return QPointer<wdgSms>();
    };

    QPointer<wdgSms> sms = openSms();
    QVERIFY(sms);
    const int before = w.server->commands().size();
    // Emitting the window's own signal takes the place of filling in the form and pressing send.
    emit sms->sigSendSms(QStringLiteral("3331234567"), QStringLiteral("Richiamami"));
    // The commands are filtered by the message text, so others sent in the meantime do not matter.
    QTRY_VERIFY(!w.server->commands().mid(before).filter(QStringLiteral("Richiamami")).isEmpty());
    // Stricter than a check for visibility: the window has to be deleted, not merely hidden.
    QTRY_VERIFY(!sms);
    QVERIFY(w.env->boxes.asked().isEmpty());

    w.server->closeConnection();
    // The second SMS is opened only after the client knows that the session is down; before that,
    // the request could still go out.
    QTRY_VERIFY(!ZPGuiTestAccess(w.gui.get()).ctiLib()->isConnected());
    sms = openSms();
    QVERIFY(sms);
    const int sent = w.server->commands().size();
    emit sms->sigSendSms(QStringLiteral("3331234567"), QStringLiteral("Richiamami"));
    QTest::qWait(50);
    // The pointer is tested before it is used, as a deleted window would be the very failure
    // looked for here.
    QVERIFY(sms && sms->isVisible());
    QCOMPARE(w.server->commands().size(), sent);
    QCOMPARE(w.env->boxes.asked().size(), 1);
    QCOMPARE(w.env->boxes.asked().first().text,
             QStringLiteral("Impossibile inviare l'SMS: non si è connessi al ZelvanoPBX."));
    // The failed sending has left the window open, so the test closes it itself.
    sms->close();
}

// As Q_OBJECT is used in this source file, the moc file below has to be included here, or the test
// class would lack its meta-object code.
QTEST_MAIN(TestSessionSlots)
#include "tst_sessionslots.moc"
