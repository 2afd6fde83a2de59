// The window's directory against the scripted CTI server: the extension
// list and presence reports (lamps, tooltips, ringing animation, after a
// reconnection too), the phonebook merged with the address book, caller
// lookups, the extension search and favourites.
#include "callstestfixture.h"
#include "directorytestaccess.h"
#include "zpguitestaccess.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgincomingcallline.h"
#include "directory/contactdetails.h"
#include "directory/customsearchlineedit.h"
#include "directory/customtreeview.h"
#include "directory/extensionrows.h"
#include "settings/zsettingsdialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QStyledItemDelegate>
#include <QFontMetrics>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QUrlQuery>

namespace {

// Reads a recorded server message from the test data folder as UTF-8, without the white space
// around it. A file that cannot be opened gives an empty string and no error here, so a wrong name
// or path shows up only later, when the wait for the list it should have brought runs out.
QString fixture(const char *name)
{
    // DIRECTORY_DATA has to be a quoted string literal given by the build, since it is joined to
    // "/" at compile time inside QStringLiteral.
    QFile file(QStringLiteral(DIRECTORY_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Builds only the three elements of one report, with no element around them. statusMessage() wraps
// them for a single report, and the tests that send a list put each one in an <Exten>. The texts
// go in unescaped, so a name with "<" or "&" would have to be escaped by the caller.
QString status(const QString &exten, const QString &cti, const QString &state)
{
    return QStringLiteral("<EName>%1</EName><CTILogged>%2</CTILogged><State>%3</State>").arg(exten, cti, state);
}

// A report about one extension, sent by itself. The state stays text all the way ("16", "-1"),
// because the tests compare it both as a number in the record and as text in the lamp's item.
QString statusMessage(const QString &exten, const QString &cti, const QString &state)
{
    return QStringLiteral("<ExtensionStatus>") + status(exten, cti, state) + QStringLiteral("</ExtensionStatus>");
}

// The server's answer to the second login, in statusListAfterReconnection(). It names 201 as the
// own extension, the one the other tests call from and report on.
const char LoginAnswer[] = "<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>201</Exten>"
                           "<SipSecret>s</SipSecret><CcRole></CcRole><clientIpAddr>10.1.2.3</clientIpAddr></Authenticated>";

} // namespace

// Each test builds its own LoggedInWindow on the stack, so no window, server or settings pass from
// one test to the next. The integer modes are 0 for CTI only and 1 for a desk phone, as the data
// rows name them. The helpers return false, null or -1 instead of asserting, because a failed
// QVERIFY leaves only the function it stands in; the caller has to check.
class TestDirectorySlots : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test, so it takes effect before any window logs in.
    void initTestCase() { GuiTestEnv::trustTestServer(); }

    void extensionListBuildsRowsAndRecords();
    void presenceReportPaintsTheLamp_data();
    void presenceReportPaintsTheLamp();
    void ringingLabelsOnlyInSight();
    void statusListAfterReconnection();
    void reportsOfNamesTheListDoesNotHold_data();
    void reportsOfNamesTheListDoesNotHold();
    void busyClientKeepsItsPictureAcrossARebuild();
    void bookedExtensionFreeCallsIt();
    void ownExtensionFreeClosesLinesNotBeingDialled_data();
    void ownExtensionFreeClosesLinesNotBeingDialled();
    void phonebookMergedWithAddressBook();
    void incomingCallNamesTheCaller();
    void callerWithControlCharactersNamesNoOtherContact_data();
    void callerWithControlCharactersNamesNoOtherContact();
    void extensionSearchAndFavourites();
    void userLogOffEmptiesTheListsUnderTheirHeaders();
    void itemsWithNothingInThemAddNoRow_data();
    void itemsWithNothingInThemAddNoRow();
    void searchAfterOpeningNumbersShowsWholeRows_data();
    void searchAfterOpeningNumbersShowsWholeRows();
    void searchWordThatIsNoExpressionIsPlainText_data();
    void searchWordThatIsNoExpressionIsPlainText();
    void picture();
    void columnsTakeTheRoomAndKeepTheirWidths_data();
    void columnsTakeTheRoomAndKeepTheirWidths();
    void companiesReadWholeAtTheFirstSize_data();
    void companiesReadWholeAtTheFirstSize();
    void columnTitlesWholeBesideALongCompany();
    void phoneStateColumnOnlyWithAPhone_data();
    void phoneStateColumnOnlyWithAPhone();
    void cellsAreNotEditedInPlace_data();
    void cellsAreNotEditedInPlace();

private:
    // A logged-in window with the recorded extension list installed.
    bool startWithExtensions(LoggedInWindow &w, int mode = 0);
    bool showExtensions(LoggedInWindow &w);
    QStandardItem *lampOf(LoggedInWindow &w, const QString &exten);
    QStandardItem *kindOf(LoggedInWindow &w, const QString &exten);
    int rowOf(LoggedInWindow &w, const QString &exten);
};

// Logs in, sends the recorded list and returns true only when its three rows stand in the model
// and the window has asked for the extensions' states. A test that goes on from here can count new
// commands from a known point, with the list's own request already behind it.
bool TestDirectorySlots::startWithExtensions(LoggedInWindow &w, int mode)
{
    if (!w.start(mode))
        return false;
    // Counted before the list is sent. Taken afterwards, the count could already include the state
    // request, and the wait for one more command would then run out.
    const int before = w.server->commands().size();
    w.send(fixture("extenlist.xml"));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    // The CTI library leaves the user's own extension out of the list.
    if (!QTest::qWaitFor([&] { return a.extensions()->rowCount() == 3; }, TestWaits::kEventMs))
        return false;
    // The list is followed by a request for every extension's state.
    return w.server->waitForCommands(before + 1)
           && w.commandsSince(before).contains(QStringLiteral("<GetExtenStatus></GetExtenStatus>"));
}

// Brings the extensions' tab forward in the shown window, as a user looking
// at the lamps has it.
bool TestDirectorySlots::showExtensions(LoggedInWindow &w)
{
    // Makes the lamps really visible: shows the window, turns to the right tab and waits for both.
    // True only when the view itself is visible, which a view on a tab that is not current never
    // is.
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *view = a.widget<CustomTreeView>("tvExtensions");
    w.gui->show();
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    // The page is found by asking which one holds the view, so the test does not depend on the
    // order of the tabs.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(view))
            tabs->setCurrentIndex(i);
    }
    return QTest::qWaitForWindowExposed(w.gui.get()) && QTest::qWaitFor([view] { return view->isVisible(); });
}

// Finds the row by the exact text of the number column, so "0202" does not find 202. The row
// belongs to the source model, not to the sorted and filtered one the view shows, and has to be
// mapped before it is used with the view. Gives -1 when the extension has no row.
int TestDirectorySlots::rowOf(LoggedInWindow &w, const QString &exten)
{
    // The model is asked for on each call and not kept, so the search also works after a new list
    // has been installed.
    QStandardItemModel *model = ZPGuiDirectoryTestAccess(w.gui.get()).extensions();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->item(r, 2)->text() == exten)
            return r;
    }
    return -1;
}

// The item in column 1, which carries the lamp's icon, its tooltip and, under role 1011, the state
// as the server wrote it. Null when the extension has no row. A new list brings new items, so
// fetch it again after one instead of keeping the pointer.
QStandardItem *TestDirectorySlots::lampOf(LoggedInWindow &w, const QString &exten)
{
    const int row = rowOf(w, exten);
    return row < 0 ? nullptr : ZPGuiDirectoryTestAccess(w.gui.get()).extensions()->item(row, 1);
}

// The item in column 0, which shows the state of the extension's CTI client: role 1012 holds the
// client's state as the server wrote it, role 1013 the text that opens the accessible description.
// Null, and replaced by a new list, like the lamp's item.
QStandardItem *TestDirectorySlots::kindOf(LoggedInWindow &w, const QString &exten)
{
    const int row = rowOf(w, exten);
    return row < 0 ? nullptr : ZPGuiDirectoryTestAccess(w.gui.get()).extensions()->item(row, 0);
}

void TestDirectorySlots::extensionListBuildsRowsAndRecords()
{
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    // A copy taken once, so the comparisons below all look at the records of the same moment.
    const auto records = a.records();
    QCOMPARE(records.value(202).name, QStringLiteral("Carla Neri"));
    QCOMPARE(records.value(202).mobile, QStringLiteral("3331234567"));
    QCOMPARE(records.value(202).email, QStringLiteral("c.neri@acme.it"));
    // 4 is the state before any report has come; the same number in a report means "unavailable".
    // The test of unknown names relies on this starting value to show that 202 was left alone.
    QCOMPARE(records.value(202).state, 4);
    // The own extension has a record of its own.
    QCOMPARE(records.value(201).name, QStringLiteral("IO"));
    // Three cases: 203 is in the list, 204 is a number that is not, and "20x" is no number
    // although it begins like one.
    QVERIFY(a.isExtenNum(QStringLiteral("203")));
    QVERIFY(!a.isExtenNum(QStringLiteral("204")));
    QVERIFY(!a.isExtenNum(QStringLiteral("20x")));
    // In CTI-only mode the lamp column is hidden.
    QVERIFY(a.widget<CustomTreeView>("tvExtensions")->isColumnHidden(1));
    // Column 6 is the unit's ("Reparto"). It is hidden in this mode, and in desk-phone mode too,
    // as the log-off test checks.
    QVERIFY(a.widget<CustomTreeView>("tvExtensions")->isColumnHidden(6));

    // Shown with a phone to drive.
    LoggedInWindow other;
    // A second window with its own login, in mode 1, while the first one still exists: the lamp
    // column depends on the mode the window was started in.
    QVERIFY(startWithExtensions(other, 1));
    QVERIFY(!ZPGuiDirectoryTestAccess(other.gui.get()).widget<CustomTreeView>("tvExtensions")->isColumnHidden(1));
}

void TestDirectorySlots::presenceReportPaintsTheLamp_data()
{
    // "cti" and "state" are what the server sends, the rest is what must be seen. "lamp" names a
    // colour, with two special values: empty where the animation takes the icon's place, and
    // "initial" where the icon must stay the one it was before the report.
    QTest::addColumn<QString>("cti");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("lamp");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("ctiTip");
    QTest::addColumn<bool>("blinking");

    QTest::newRow("free, logged in") << "true" << "0" << "green" << "Interno libero" << "ZCTI collegato" << false;
    QTest::newRow("in conversation") << "false" << "1" << "red" << "Interno in conversazione" << "ZCTI non collegato"
                                     << false;
    // A busy client has a tooltip of its own, but its record says not logged in, as for "false":
    // the flag is 1 for "true" alone.
    QTest::newRow("busy, client busy") << "busy" << "2" << "red" << "Interno occupato" << "ZCTI occupato" << false;
    QTest::newRow("unavailable") << "true" << "4" << "gray" << "Stato dell'interno non disponibile"
                                 << "ZCTI collegato" << false;
    // No colour to compare here. The blinking branch of the test checks instead that the icon is
    // empty and that the animated label is there.
    QTest::newRow("ringing") << "true" << "8" << "" << "L'interno sta squillando" << "ZCTI collegato" << true;
    QTest::newRow("on hold") << "true" << "16" << "orange" << "Interno in attesa" << "ZCTI collegato" << false;
    QTest::newRow("no state") << "true" << "-1" << "gray" << "Stato Interno non disponibile" << "ZCTI collegato"
                              << false;
    // A state outside the table keeps the lamp as it was (grey, no tooltip).
    QTest::newRow("unknown state") << "true" << "3" << "initial" << "" << "ZCTI collegato" << false;
}

void TestDirectorySlots::presenceReportPaintsTheLamp()
{
    QFETCH(QString, cti);
    QFETCH(QString, state);
    QFETCH(QString, lamp);
    QFETCH(QString, tip);
    QFETCH(QString, ctiTip);
    QFETCH(bool, blinking);

    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    // The lamp in sight: in a view never shown, a row is in sight or not by
    // the chance of the view's first size and its header's font.
    QVERIFY(showExtensions(w));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    // The same item is used through the whole test. That works because no new list is sent after
    // this point.
    QStandardItem *item = lampOf(w, QStringLiteral("202"));
    QVERIFY(item);
    // Icons are compared by cache key. Copies of one QIcon share the key, so equal keys mean the
    // very same icon was set, not merely one that looks alike.
    const qint64 initialIcon = item->icon().cacheKey();

    w.send(statusMessage(QStringLiteral("202"), cti, state));
    // The flag is -1 until the first report, so both 0 and 1 prove that this one has arrived. The
    // comparisons after it do not wait: they also check that the row was painted by the time the
    // new flag can be seen.
    QTRY_COMPARE(a.records().value(202).ctiLogged, cti == QLatin1String("true") ? 1 : 0);
    QCOMPARE(a.records().value(202).state, state.toInt());
    QCOMPARE(item->data(1011).toString(), state);
    QCOMPARE(item->toolTip(), tip);
    // "initial" wants the icon untouched and a colour wants that lamp's icon. An empty name checks
    // nothing here and leaves it to the blinking branch below.
    if (lamp == QLatin1String("initial"))
        QCOMPARE(item->icon().cacheKey(), initialIcon);
    else if (!lamp.isEmpty())
        QCOMPARE(item->icon().cacheKey(), a.lamp(lamp).cacheKey());

    // What a screen reader is given joins both states. For a free extension with its client logged
    // in, the text under role 1013 is followed by "Interno libero REROVA collegato". With an
    // unknown state the first tooltip is empty, and the blank between the two remains.
    QStandardItem *kind = kindOf(w, QStringLiteral("202"));
    QCOMPARE(kind->data(1012).toString(), cti);
    QCOMPARE(kind->toolTip(), ctiTip);
    QCOMPARE(kind->accessibleText(), kind->data(1013).toString() + tip + QLatin1Char(' ')
                                         + QString(ctiTip).replace(QLatin1String("ZCTI"), QLatin1String("REROVA")));

    // The ringing animation sits over the lamp cell of the extensions view.
    auto *view = a.widget<CustomTreeView>("tvExtensions");
    // The view shows a proxy model while the item belongs to the model behind it. indexWidget()
    // knows only the view's own indexes, so the item's index has to be mapped first; unmapped, it
    // would find no widget.
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    auto *label = qobject_cast<QLabel *>(view->indexWidget(proxy->mapFromSource(item->index())));
    QCOMPARE(label != nullptr, blinking);
    // Follows one ringing extension through two more states, 8 to 16 and then 16 to 0. The tooltip
    // changes at each step, so waiting for it shows that the report was handled before the label
    // is looked for.
    if (blinking) {
        QCOMPARE(label->movie(), a.blinkMovie());
        QVERIFY(item->icon().isNull());
        // Put on hold while ringing: the label stays.
        w.send(statusMessage(QStringLiteral("202"), cti, QStringLiteral("16")));
        QTRY_COMPARE(item->toolTip(), QStringLiteral("Interno in attesa"));
        QVERIFY(view->indexWidget(proxy->mapFromSource(item->index())));
        // Free again: the label goes.
        w.send(statusMessage(QStringLiteral("202"), cti, QStringLiteral("0")));
        QTRY_COMPARE(item->toolTip(), QStringLiteral("Interno libero"));
        QVERIFY(!view->indexWidget(proxy->mapFromSource(item->index())));
    }
}

// A status list rings lamps in and out of the view's sight: only those in
// sight get the animated label at once, the others when they are scrolled
// into sight.
void TestDirectorySlots::ringingLabelsOnlyInSight()
{
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *view = a.widget<CustomTreeView>("tvExtensions");
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(view->model());
    // Looks up the item and its proxy index at each call, so the answer holds after scrolling or a
    // change of order. Null when the lamp has no label over it; the extension itself must have a
    // row.
    const auto labelOf = [&](const char *exten) {
        return qobject_cast<QLabel *>(view->indexWidget(proxy->mapFromSource(lampOf(w, exten)->index())));
    };
    QVERIFY(showExtensions(w));
    // Room for the first row (202) only; 203 and 9301 follow it.
    const int rowHeight = view->visualRect(proxy->index(0, 0)).height();
    QVERIFY(rowHeight > 0);
    // The view's height less its viewport's is what the header and frame take, so adding one row's
    // height leaves room for exactly one row. With a view of 300, a viewport of 270 and rows of
    // 20, the new height is 50 and the viewport gets 20.
    view->setFixedHeight(view->height() - view->viewport()->height() + rowHeight);
    // The viewport gets its new size only when the layout has run. Reports sent earlier would
    // still find 203 in sight.
    QTRY_COMPARE(view->viewport()->height(), rowHeight);

    w.send(QStringLiteral("<ExtenStatusList><Exten>") + status("202", "true", "8")
           + QStringLiteral("</Exten><Exten>") + status("203", "true", "8") + QStringLiteral("</Exten></ExtenStatusList>"));
    // 203 comes last in the message, so once its state has changed the report on 202 has been
    // handled too.
    QTRY_COMPARE(lampOf(w, "203")->data(1011).toString(), QStringLiteral("8"));
    QVERIFY(labelOf("202"));
    QCOMPARE(labelOf("202")->movie(), a.blinkMovie());
    QVERIFY(!labelOf("203"));
    // Out of sight the lamp shows no picture either (the animation is running).
    QVERIFY(lampOf(w, "203")->icon().isNull());
    // The tooltip says "ringing" whether the row is in sight or not; only the picture waits for
    // the row to be scrolled to.
    QCOMPARE(lampOf(w, "203")->toolTip(), lampOf(w, "202")->toolTip());

    // The label is expected straight after the scroll, with no wait, so it has to be made while
    // the view scrolls and not by a later timer.
    view->scrollTo(proxy->mapFromSource(lampOf(w, "203")->index()));
    QVERIFY(labelOf("203"));
    QCOMPARE(labelOf("203")->movie(), a.blinkMovie());

    // Free again: the label goes, in sight or not.
    w.send(QStringLiteral("<ExtenStatusList><Exten>") + status("202", "true", "0")
           + QStringLiteral("</Exten><Exten>") + status("203", "true", "0") + QStringLiteral("</Exten></ExtenStatusList>"));
    QTRY_COMPARE(lampOf(w, "203")->icon().cacheKey(), a.lamp("green").cacheKey());
    QVERIFY(!labelOf("203"));
    QVERIFY(!labelOf("202"));
}

// Follows the states through a lost session: a list of reports, the drop, a report while
// disconnected, a new login with the list sent again, and a last list of reports. The rows are
// rebuilt on the way, so what is known of each extension has to come from the records and not from
// the old rows.
void TestDirectorySlots::statusListAfterReconnection()
{
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    ZPGuiTestAccess session(w.gui.get());

    // Three kinds of entry in one message: 202 from the list, 9301, which is a remote extension,
    // and 555, which the list does not name.
    const QString list = QStringLiteral("<ExtenStatusList><Exten>") + status("202", "true", "1")
                         + QStringLiteral("</Exten><Exten>") + status("9301", "false", "0")
                         + QStringLiteral("</Exten><Exten>") + status("555", "false", "2")
                         + QStringLiteral("</Exten></ExtenStatusList>");
    w.send(list);
    QTRY_COMPARE(lampOf(w, "202")->toolTip(), QStringLiteral("Interno in conversazione"));
    // A remote extension shows the blue lamp whatever its state.
    QCOMPARE(lampOf(w, "9301")->icon().cacheKey(), a.lamp("blue").cacheKey());
    QCOMPARE(lampOf(w, "9301")->toolTip(), QStringLiteral("Interno remoto"));
    // An extension the list does not name gets no record.
    QVERIFY(!a.records().contains(555));

    // The server drops the session.
    w.send(QStringLiteral("<LoggedOff><Reason>Kicked</Reason></LoggedOff>"));
    // An active reconnect timer is the sign that the window has taken the session for lost. Only
    // then is the next report one that comes while disconnected.
    QTRY_VERIFY(session.reconnectTimer()->isActive());
    // A report meanwhile only updates the record.
    QMetaObject::invokeMethod(w.gui.get(), "updateExtenStatus",
                              Q_ARG(ExtenStatus, (ExtenStatus {QStringLiteral("203"), QStringLiteral("true"),
                                                               QStringLiteral("8"), {}, {}})));
    // The slot was invoked directly because there is no session to send through. The window lives
    // in this thread, so the call has finished when invokeMethod() returns and the record can be
    // read without waiting.
    QCOMPARE(a.records().value(203).state, 8);

    const int before = w.server->commands().size();
    // The first command of this session is the login, so the scripted answer is tied to its exact
    // text. The window has to log in again with the same command to be answered.
    w.server->expect(w.commandsSince(0).first(), {ScriptedCtiServer::Action::sendMessage(QLatin1String(LoginAnswer))});
    // Fires the timer's signal by hand instead of waiting for its interval. The empty braces stand
    // for the private argument that QTimer::timeout carries.
    emit session.reconnectTimer()->timeout({});
    // The new login has to bring nine commands before the list is sent, and the list then brings
    // the tenth. If the window sends more or fewer commands at login, both numbers here have to
    // change with it.
    QVERIFY(w.server->waitForCommands(before + 9));
    w.send(fixture("extenlist.xml"));
    QVERIFY(w.server->waitForCommands(before + 10));
    QCOMPARE(a.extensions()->rowCount(), 3);
    // The rebuilt rows keep the states reported before, until the next list.
    QCOMPARE(lampOf(w, "202")->data(1011).toString(), QStringLiteral("1"));
    // 202 goes from 1 to 0 and 203 from 8 to 16, so both lamps have to change from what the
    // records held through the reconnection.
    const QString again = QStringLiteral("<ExtenStatusList><Exten>") + status("202", "true", "0")
                          + QStringLiteral("</Exten><Exten>") + status("203", "true", "16")
                          + QStringLiteral("</Exten></ExtenStatusList>");
    w.send(again);
    QTRY_COMPARE(lampOf(w, "202")->icon().cacheKey(), a.lamp("green").cacheKey());
    QCOMPARE(lampOf(w, "203")->icon().cacheKey(), a.lamp("orange").cacheKey());
    QCOMPARE(lampOf(w, "203")->toolTip(), QStringLiteral("Interno in attesa"));
    QCOMPARE(kindOf(w, "203")->toolTip(), QStringLiteral("ZCTI collegato"));
    // The description is compared only by its ending; the accessible text below is compared whole,
    // with the text under role 1013 before it.
    QVERIFY(kindOf(w, "203")->data(Qt::AccessibleDescriptionRole).toString().endsWith(
        QStringLiteral("Interno in attesa REROVA collegato")));
    QCOMPARE(kindOf(w, "203")->accessibleText(),
             kindOf(w, "203")->data(1013).toString() + QStringLiteral("Interno in attesa REROVA collegato"));
}

// The names are chosen so that turning them into numbers would hit a record that exists or make a
// false one. QString's conversion reads "0201" and " 201" as 201, "0202" as 202, and gives 0 for
// "Anonimo" and for the empty name.
void TestDirectorySlots::reportsOfNamesTheListDoesNotHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("the own extension written with a zero") << "0201";
    QTest::newRow("a listed extension written with a zero") << "0202";
    QTest::newRow("an extension that is not listed") << "555";
    QTest::newRow("a name that is no number") << "Anonimo";
    QTest::newRow("a blank before the own extension") << " 201";
    QTest::newRow("no name") << "";
}

// Extensions are named by the server's text. A report for a name the list
// does not hold changes no record and adds none: "0201" is not the own
// extension 201 (whose lines a free report would close), a name that is no
// number does not become extension 0 (which then stood for every caller
// that is no number, shown unmasked in the log).
void TestDirectorySlots::reportsOfNamesTheListDoesNotHold()
{
    QFETCH(QString, name);
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 0));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    ZPGuiCallsTestAccess calls(w.gui.get());
    // Puts the own extension in conversation first. If the free report below were taken for 201,
    // its state would fall from 1 to 0 and the open line would close; from a free state nothing
    // would show.
    w.send(statusMessage(QStringLiteral("201"), QStringLiteral("true"), QStringLiteral("1")));
    QTRY_COMPARE(a.records().value(201).state, 1);
    w.gui->openActiveLine(QStringLiteral("305"), 6);
    // Taken after the report on 201 and before the one under test, so a record added by the odd
    // name would show as an extra key.
    const QList<unsigned long long> keys = a.records().keys();

    // Free and logged in, then a report of 203 that shows both were handled.
    w.send(statusMessage(name, QStringLiteral("true"), QStringLiteral("0")));
    w.send(statusMessage(QStringLiteral("203"), QStringLiteral("true"), QStringLiteral("2")));
    QTRY_COMPARE(a.records().value(203).state, 2);
    QCOMPARE(calls.activeLines(), QList<qulonglong>{6});
    QCOMPARE(a.records().keys(), keys);
    // 201 keeps the state from its own report, while 202 still has the values it had before any
    // report: state 4, flag -1 and nothing under role 1012.
    QCOMPARE(a.records().value(201).state, 1);
    QCOMPARE(a.records().value(202).state, 4);
    QCOMPARE(a.records().value(202).ctiLogged, -1);
    QVERIFY(kindOf(w, "202")->data(1012).isNull());

    // A caller that is no number stays masked in the log.
    w.send(QStringLiteral("<IncomingCall><From>Anonimo</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    // The line is found by the end of the channel's name read as hexadecimal: "SIP/201-0000002d"
    // gives 0x2d. The log is read only once the line is there, after the call has been taken in.
    QTRY_VERIFY(calls.ringingLine(0x2d));
    const QString log = QString::fromUtf8(SettingsTestHome::read(w.env->home.folder() + QStringLiteral("/zphoneLog.txt")));
    // Masked, the name keeps its start and has its last three letters replaced, so "Anonimo" reads
    // "AnonXXX". A caller taken for an extension would be in the log in full.
    QVERIFY(log.contains(QStringLiteral("Remote user = AnonXXX")));
    QVERIFY(!log.contains(QStringLiteral("Remote user = Anonimo")));
}

// "busy" and "false" both clear the logged-in flag but show different
// pictures: a change between them shows, and a rebuilt list keeps it.
void TestDirectorySlots::busyClientKeepsItsPictureAcrossARebuild()
{
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    // The extension's state is 2 in both reports and the flag is 0 after both. Only the client's
    // text differs, so the picture has to follow that text and not the flag.
    w.send(statusMessage(QStringLiteral("202"), QStringLiteral("false"), QStringLiteral("2")));
    QTRY_COMPARE(kindOf(w, "202")->data(1012).toString(), QStringLiteral("false"));
    w.send(statusMessage(QStringLiteral("202"), QStringLiteral("busy"), QStringLiteral("2")));
    QTRY_COMPARE(kindOf(w, "202")->data(1012).toString(), QStringLiteral("busy"));
    QCOMPARE(kindOf(w, "202")->toolTip(), QStringLiteral("ZCTI occupato"));

    // The new list has the same rows and texts as the old one, so a different item is the only
    // sign that it has been installed. The old pointer is only compared, not followed, since its
    // item may be gone by then.
    const QStandardItem *before = kindOf(w, "202");
    w.send(fixture("extenlist.xml"));
    QTRY_VERIFY(kindOf(w, "202") && kindOf(w, "202") != before);
    QCOMPARE(kindOf(w, "202")->data(1012).toString(), QStringLiteral("busy"));
    // 203 has had no report, so its client's state is still unset after the rebuild: what was kept
    // for 202 has not spread to another row.
    QCOMPARE(kindOf(w, "203")->data(1012), QVariant());
}

// A booked extension is called when it is reported free. The busy report (2) must leave the
// booking in place; the free one (0) must send the call and clear the booking to -1, so that a
// later free report does not call again.
void TestDirectorySlots::bookedExtensionFreeCallsIt()
{
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    a.setBookedExtension(203);
    w.send(statusMessage("203", "true", "2"));
    QTRY_COMPARE(a.records().value(203).state, 2);
    QCOMPARE(a.bookedExtension(), 203);
    // Counted after the busy report has been handled, so the first command after this point is the
    // call itself. It goes from the own extension 201 to 203.
    const int before = w.server->commands().size();
    w.send(statusMessage("203", "true", "0"));
    QVERIFY(w.server->waitForCommands(before + 1));
    QCOMPARE(w.commandsSince(before).first(),
             QStringLiteral("<C2C><Exten>201</Exten><Number2Call>203</Number2Call><Type>1</Type></C2C>"));
    QCOMPARE(a.bookedExtension(), -1);
}

// Without the desk phone's own reports, the PBX's word that the own
// extension is free ends the calls shown; a call still being dialled keeps
// its line, and a busy report closes nothing.
void TestDirectorySlots::ownExtensionFreeClosesLinesNotBeingDialled_data()
{
    // The rule must hold in both modes. In the second row no phone is reported to the window, so
    // the server's reports are all it has to go by.
    QTest::addColumn<int>("mode");
    QTest::newRow("CTI only") << 0;
    QTest::newRow("desk phone without its interface") << 1;
}

void TestDirectorySlots::ownExtensionFreeClosesLinesNotBeingDialled()
{
    QFETCH(int, mode);
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, mode));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    ZPGuiCallsTestAccess calls(w.gui.get());
    w.gui->openActiveLine(QStringLiteral("305"), 5)->setCallStatus(0);
    w.gui->openActiveLine(QStringLiteral("306"), 6);
    w.gui->openActiveLine(QStringLiteral("307"), 7)->setCallStatus(2);

    // In conversation first, so that the report of 0 is a real change. This step also shows that a
    // report other than free closes none of the three.
    w.send(statusMessage(QStringLiteral("201"), QStringLiteral("true"), QStringLiteral("1")));
    QTRY_COMPARE(a.records().value(201).state, 1);
    QCOMPARE(calls.activeLines(), (QList<qulonglong>{5, 6, 7}));

    w.send(statusMessage(QStringLiteral("201"), QStringLiteral("true"), QStringLiteral("0")));
    QTRY_COMPARE(a.records().value(201).state, 0);
    QCOMPARE(calls.activeLines(), QList<qulonglong>{5});
}

// First the server's phonebook alone, then the same list with a second book added, then lookups
// over the result and the extensions. The order matters: the lookups need both the extension list
// and the merged phonebook in place.
void TestDirectorySlots::phonebookMergedWithAddressBook()
{
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    // Set up before the phonebook is sent, because the list the signal carries is needed again
    // below. The signal is named by its text, so it must match the declaration letter by letter.
    QSignalSpy parsed(ZPGuiTestAccess(w.gui.get()).ctiLib(), SIGNAL(phonebookParsed(PhoneBookList)));
    w.send(fixture("phonebook.xml"));
    QTRY_VERIFY(a.contacts() && a.contacts()->rowCount() == 5);
    // Once a phonebook has come, the page with the contact list is the one in front. The view's
    // own model is then compared as well, since it could hide rows that the model behind it has.
    QCOMPARE(a.widget<QStackedWidget>("stackedContacts")->currentWidget(), a.widget<QWidget>("pageContacts"));
    QCOMPARE(a.widget<CustomTreeView>("tvContacts")->model()->rowCount(), 5);
    QCOMPARE(parsed.count(), 1);

    // The address book's contacts come after the server's.
    PhoneBookList books = parsed.first().first().value<PhoneBookList>();
    PhoneBookEntry outlook;
    outlook.contactId = QStringLiteral("outlook-1");
    outlook.firstName = QStringLiteral("Lia");
    outlook.lastName = QStringLiteral("Esterni");
    outlook.company = QStringLiteral("Fornitore");
    outlook.owner = QStringLiteral("-2");
    outlook.contactType = QStringLiteral("-2");
    // Written with blanks and a dash on purpose: the lookup of "+3906777888" further down finds it
    // only if the number is cleaned of them first.
    outlook.numbers.insert(QStringLiteral("+39 06 777-888"), NumberTypeFixed);
    outlook.numbers.insert(QStringLiteral("lia+cti@fornitore.it"), NumberTypeEmail);
    PhoneBook book;
    book.name = QStringLiteral("outlookbook");
    book.entries = {outlook};
    books.append(book);
    // A new phonebook is put in a new model and not added to the old one, so a changed pointer
    // shows that it has been taken in.
    QStandardItemModel *first = a.contacts();
    // The whole list goes in again, the server's book included, because it replaces what was
    // shown: five contacts and the added one make six. Passing the added book alone would leave
    // one.
    QMetaObject::invokeMethod(w.gui.get(), "recvdPhonebook", Q_ARG(PhoneBookList, books));
    QTRY_VERIFY(a.contacts() != first);
    QCOMPARE(a.contacts()->rowCount(), 6);
    QCOMPARE(a.contacts()->item(5, 1)->text(), QStringLiteral("Lia"));
    QCOMPARE(a.contacts()->item(5, 0)->toolTip(), QStringLiteral("Contatto Outlook"));

    // Lookups: extensions first, then contacts by their cleaned numbers.
    const struct
    {
        const char *number;
        const char *name;
        const char *company;
    } lookups[] = {
        {"202", "Carla Neri", "ACME"},
        {"0*202", "Carla Neri", "ACME"},
        {"021234", "Anna Bianchi", "ACME Vendite"},
        {"0*3331112222", "Anna Bianchi", "ACME Vendite"},
        {"+3906777888", "Lia Esterni", "Fornitore"},
        {"0000", "", ""},
    };
    // A leading "0*" does not count in a lookup, so "0*202" and "202" give the same person. A
    // number nobody has, "0000", still gives an object, with empty name and company; a caller can
    // tell "unknown" by the empty name and need not expect null.
    for (const auto &l : lookups) {
        const QSharedPointer<ContactDetails> found = a.resolve(QLatin1String(l.number));
        QVERIFY(found);
        QCOMPARE(found->name, QLatin1String(l.name));
        QCOMPARE(found->company, QLatin1String(l.company));
    }
}

// A ringing call fills the placeholders of a configured address with the caller's details, and the
// address is then opened. No extension list is sent, so the name can come only from the phonebook,
// which has to be in place before the call arrives.
void TestDirectorySlots::incomingCallNamesTheCaller()
{
    LoggedInWindow w;
    QVERIFY(w.start(0, QByteArray(),
                    actionsGroup({{QStringLiteral("zcrm://ringing/<callernum>?name=<callername>&c=<callercompany>"), 0, 0}})));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.send(fixture("phonebook.xml"));
    QTRY_VERIFY(a.contacts() && a.contacts()->rowCount() == 5);
    // Made before the call is sent, so that it is there when the address is opened.
    UrlCatcher catcher(QStringLiteral("zcrm"));
    w.send(QStringLiteral("<IncomingCall><From>0*021234</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    QTRY_COMPARE(w.access().ringingLines().size(), 1);
    QTRY_COMPARE(catcher.urls.size(), 1);
    const QUrlQuery query(catcher.urls.first());
    // The caller came as "0*021234" and the address gets "021234": the prefix is dropped before
    // the number is put in. The values are read fully decoded because the names hold blanks, which
    // are encoded in the address.
    QCOMPARE(catcher.urls.first().path(), QStringLiteral("/021234"));
    QCOMPARE(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("Anna Bianchi"));
    QCOMPARE(query.queryItemValue(QStringLiteral("c"), QUrl::FullyDecoded), QStringLiteral("ACME Vendite"));
}

void TestDirectorySlots::callerWithControlCharactersNamesNoOtherContact_data()
{
    // "from" goes into the message as it stands; "shown" is the whole text of the line's label,
    // with the name in quotes above the number; "name" is what the opened address gets for the
    // caller.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("name");

    // "&#13;&#10;" is the XML way to write a carriage return and a line feed. The parser turns it
    // into the characters themselves, which is how a line end gets into the caller's number.
    QTest::newRow("line end after the number") << "0*0698765&#13;&#10;" << "\"Giulia Verdi\"\n0698765"
                                               << "Giulia Verdi";
    // The contact's own name wins over the one sent with the number: "Portineria" is shown
    // nowhere.
    QTest::newRow("line end before the name") << "0698765&#13;&#10; Portineria" << "\"Giulia Verdi\"\n0698765"
                                              << "Giulia Verdi";
    QTest::newRow("raw tab and escape") << "\t0698765\x1b" << "\"Giulia Verdi\"\n0698765" << "Giulia Verdi";
    QTest::newRow("line separator") << QString::fromUtf8("0698765\u2028") << "\"Giulia Verdi\"\n0698765"
                                    << "Giulia Verdi";
    // Without the line end the text reads "200X-Injected: yes". What stands before the blank is
    // shown as the number and what follows as the name, and no contact is matched.
    QTest::newRow("text after a line end") << "200&#13;&#10;X-Injected: yes" << " yes - 200X-Injected:" << "yes";
    QTest::newRow("line ends only") << "&#13;&#10;" << "" << "";
}

// A caller id that carries line ends or other control characters: the line
// shows the number without them and names its contact, or none; never the
// contact that has no usable number.
void TestDirectorySlots::callerWithControlCharactersNamesNoOtherContact()
{
    QFETCH(QString, from);
    QFETCH(QString, shown);
    QFETCH(QString, name);
    LoggedInWindow w;
    QVERIFY(w.start(0, QByteArray(), actionsGroup({{QStringLiteral("zcrm://ringing/?name=<callername>"), 0, 0}})));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    // A contact whose only number is a dash: cleaned, it is empty.
    w.send(fixture("phonebook.xml")
               .replace(QLatin1String("</Phonebook>"),
                        QLatin1String("<User><ContactId>16</ContactId><First>Senza</First><Last>Numero</Last>"
                                      "<Owner>201</Owner><Contacts><Contact><Type>phone</Type><Value>-</Value>"
                                      "</Contact></Contacts></User></Phonebook>")));
    // Six rows: the five of the recorded phonebook and the one added above. Without that contact
    // in place, the row whose caller is line ends alone would prove nothing.
    QTRY_VERIFY(a.contacts() && a.contacts()->rowCount() == 6);
    UrlCatcher catcher(QStringLiteral("zcrm"));
    w.send(QStringLiteral("<IncomingCall><From>%1</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>").arg(from));
    QTRY_VERIFY(w.access().ringingLine(0x2d));
    const auto *callee = w.access().ringingLine(0x2d)->findChild<QLabel *>(QStringLiteral("lblCallee"));
    QVERIFY(callee);
    QCOMPARE(callee->text(), shown);
    // One address is opened in every row, also when no caller is left after the cleaning. Its name
    // is then empty, not "Senza Numero".
    QTRY_COMPARE(catcher.urls.size(), 1);
    QCOMPARE(QUrlQuery(catcher.urls.first()).queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), name);
}

void TestDirectorySlots::extensionSearchAndFavourites()
{
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *view = a.widget<CustomTreeView>("tvExtensions");
    auto *favourites = a.widget<CustomTreeView>("tvFavourites");
    auto *search = a.widget<CustomSearchLineEdit>("txtExtSearch");

    // Typing restarts the debounce timer; its end runs one search.
    QTest::keyClicks(search, QStringLiteral("acme it"));
    // The keys only start the timer. The view must still show its three rows until the timer has
    // run out.
    QVERIFY(a.extSearchTimer()->isActive());
    QCOMPARE(a.extSearchTimer()->interval(), 150);
    QCOMPARE(view->model()->rowCount(), 3);
    // The timer is not waited for: its signal is sent by hand. That does not stop a QTimer, so
    // finding it inactive afterwards shows that the search stops it itself and does not run again.
    emit a.extSearchTimer()->timeout({});
    QVERIFY(!a.extSearchTimer()->isActive());
    // The words narrow the list together: "acme it" leaves 202 alone. An empty field, further
    // down, brings all three rows back.
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("202"));
    search->setText(QStringLiteral("bianco"));
    emit a.extSearchTimer()->timeout({});
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("203"));
    search->clear();
    emit a.extSearchTimer()->timeout({});
    QCOMPARE(view->model()->rowCount(), 3);

    // The star column toggles a favourite, stored in the settings.
    QCOMPARE(favourites->model()->rowCount(), 0);
    int row = 0;
    // Finds 203 by its number, because the view's order is its own and need not be the list's. The
    // loop has no other end than finding it; the search for "bianco" has just shown that 203 is
    // there.
    while (view->model()->index(row, 2).data().toString() != QLatin1String("203"))
        ++row;
    // Column 7 is the star. The settings keep the favourite under "E" and the extension's number,
    // here "E203".
    emit view->clicked(view->model()->index(row, 7));
    QVERIFY(ZPGuiTestAccess(w.gui.get()).settings()->isFavourite(QStringLiteral("E203")));
    QCOMPARE(favourites->model()->rowCount(), 1);
    QCOMPARE(favourites->model()->index(0, 2).data().toString(), QStringLiteral("203"));
    // Clicking another column changes nothing; the star again removes it.
    emit view->clicked(view->model()->index(row, 3));
    QCOMPARE(favourites->model()->rowCount(), 1);
    // The star works from the favourites' view as well. The index must come from that view's own
    // model, where 203 is row 0 whatever its row in the full list.
    emit favourites->clicked(favourites->model()->index(0, 7));
    QVERIFY(!ZPGuiTestAccess(w.gui.get()).settings()->isFavourite(QStringLiteral("E203")));
    QCOMPARE(favourites->model()->rowCount(), 0);

    // A favourite stays one across the next list.
    emit view->clicked(view->model()->index(row, 7));
    const int before = w.server->commands().size();
    w.send(fixture("extenlist.xml"));
    // The command that follows a list shows that it has been handled. The favourites' view is then
    // asked for its model again, and the new record has to carry the mark too.
    QVERIFY(w.server->waitForCommands(before + 1));
    QCOMPARE(a.widget<CustomTreeView>("tvFavourites")->model()->rowCount(), 1);
    QVERIFY(a.records().value(203).favourite);
}

void TestDirectorySlots::searchAfterOpeningNumbersShowsWholeRows_data()
{
    // "search" is typed letter by letter, "firstHit" is the extension expected on top afterwards,
    // and "open" says whether the numbers of the clicked one are opened first. The row without
    // opening them is the plain case to compare with.
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("firstHit");
    QTest::addColumn<bool>("open");
    QTest::newRow("another extension") << "bianco" << "203" << true;
    QTest::newRow("the opened extension") << "neri" << "202" << true;
    QTest::newRow("all") << "" << "202" << true;
    QTest::newRow("another extension, numbers not opened") << "bianco" << "203" << false;
    QTest::newRow("many, a company") << "esterni" << "212" << true;
}

// Interni tab, a click on an extension, Right arrow (its numbers open), then
// a search: each hit shows its number, names and company, the one that
// carries the selection too.
void TestDirectorySlots::searchAfterOpeningNumbersShowsWholeRows()
{
    QFETCH(QString, search);
    QFETCH(QString, firstHit);
    QFETCH(bool, open);
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    // This search gets a list of its own, long enough for several hits between rows that drop out:
    // 30 users, 200 to 229, with the searched company at every fifth one from 202 on (202, 207,
    // 212, 217, 222, 227).
    if (search == QLatin1String("esterni")) {
        QString list = QStringLiteral("<ExtenList>");
        for (int i = 0; i < 30; ++i) {
            list += QStringLiteral("<User><First>Nome%1</First><Last>Cognome%1</Last><Company>%2</Company><Contacts>"
                                   "<Contact><Type>exten</Type><Value>%3</Value></Contact>"
                                   "<Contact><Type>mobile</Type><Value>33300000%1</Value></Contact></Contacts></User>")
                        .arg(i, 2, 10, QLatin1Char('0'))
                        .arg(i % 5 == 2 ? QStringLiteral("Consulenti esterni") : QStringLiteral("Interni SpA"))
                        .arg(200 + i);
        }
        w.send(list + QStringLiteral("</ExtenList>"));
        // 29 rows and not 30, because the own extension 201 is among the numbers and gets no row.
        QVERIFY(QTest::qWaitFor([&] { return a.extensions()->rowCount() == 29; }, TestWaits::kEventMs));
        // The first user with the searched company is number 2 of the loop, extension 202, so that
        // is the hit expected on top with this list.
        firstHit = QStringLiteral("202");
    }
    w.gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.gui.get()));
    a.widget<QTabWidget>("tabContactsWidget")->setCurrentWidget(a.widget<QWidget>("extTabWidget"));
    auto *view = a.widget<CustomTreeView>("tvExtensions");
    QAbstractItemModel *model = view->model();
    QCOMPARE(model->index(0, 2).data().toString(), search == QLatin1String("esterni") ? QStringLiteral("200") : QStringLiteral("202"));
    // A real click on the first name, which makes the row current and selected; the Right key
    // below acts on the current row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(0, 3)).center());
    if (open) {
        QTest::keyClick(view, Qt::Key_Right);
        QVERIFY(view->isExpanded(model->index(0, 0)));
        // The opened row's child, which holds the numbers, spans all the columns. That is right
        // for the child alone: a top row left spanned would show its first column across the whole
        // width and hide number, names and company.
        QTRY_VERIFY(view->isFirstColumnSpanned(0, model->index(0, 0)));
    }

    auto *field = a.widget<CustomSearchLineEdit>("txtExtSearch");
    field->setFocus();
    // Each letter runs its own search, as a user types.
    for (const QChar letter : search) {
        // Each letter filters the list again, so rows leave while the opened one still has its
        // child. One search for the whole word would go through fewer changes.
        QTest::keyClick(field, letter.toLatin1());
        emit a.extSearchTimer()->timeout({});
        QTest::qWait(20);
    }
    // One more search at the end. For the empty search text the loop does not run at all, and this
    // is the only one.
    emit a.extSearchTimer()->timeout({});
    QTest::qWait(50);
    QCOMPARE(model->index(0, 2).data().toString(), firstHit);
    for (int row = 0; row < model->rowCount(); ++row)
        QVERIFY2(!view->isFirstColumnSpanned(row, QModelIndex()), qPrintable(model->index(row, 2).data().toString()));
    // The number of the selected first hit is on screen in dark ink.
    QVERIFY(view->selectionModel()->isRowSelected(0, QModelIndex()));
    // Takes a picture of the number's cell and looks for one pixel darker than 100 on the grey
    // scale of 0 to 255. The model can hold the right text while the view paints nothing, so the
    // texts compared above are not enough.
    const QRect cell = view->visualRect(model->index(0, 2));
    const QImage shot = view->viewport()->grab(cell).toImage();
    bool ink = false;
    for (int y = 0; y < shot.height() && !ink; ++y)
        for (int x = 0; x < shot.width() && !ink; ++x)
            ink = qGray(shot.pixel(x, y)) < 100;
    QVERIFY(ink);
}

// Logged off by the user, the three lists are empty and keep their column
// headers, as they look before the first lists of the next login arrive.
void TestDirectorySlots::userLogOffEmptiesTheListsUnderTheirHeaders()
{
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.send(fixture("phonebook.xml"));
    w.send(fixture("calllist.xml"));
    // All three lists have to be filled before the log-off, or finding them empty afterwards would
    // say nothing.
    QTRY_VERIFY(a.contacts() && a.contacts()->rowCount() == 5);
    auto *extensions = a.widget<CustomTreeView>("tvExtensions");
    auto *contacts = a.widget<CustomTreeView>("tvContacts");
    auto *calls = a.widget<QTreeView>("tvCdr");
    QTRY_VERIFY(calls->model() && calls->model()->rowCount() > 0);
    // Reads the column titles through the view's model at the moment of the call, so it follows
    // the view to another model. A view with no model gives an empty list, which would differ from
    // the titles compared with it.
    const auto headers = [](QAbstractItemView *view) {
        QStringList texts;
        for (int c = 0; view->model() && c < view->model()->columnCount(); ++c)
            texts << view->model()->headerData(c, Qt::Horizontal).toString();
        return texts;
    };
    const QStringList extensionHeaders = headers(extensions);
    const QStringList contactHeaders = headers(contacts);
    const QStringList callHeaders = headers(calls);
    // These titles also give the meaning of the column numbers used in this file: in the extension
    // list 2 is the number, 3 and 4 the names, 5 the company, 6 the unit and 7 the star; in the
    // contacts 1 and 2 are the names, 3 the company and 4 the details.
    QCOMPARE(extensionHeaders, QStringList({"Z", "T", "Num", "Nome", "Cognome", "Azienda", "Reparto", "Pref."}));
    QCOMPARE(contactHeaders, QStringList({"T", "Nome", "Cognome", "Azienda", "Dettagli"}));
    QCOMPARE(callHeaders, QStringList({"T", "Utente", "Data"}));

    const int before = w.server->commands().size();
    // The answer is prepared before the action is triggered, so the server has it ready when the
    // log-off command arrives. The reason "UserRequest" sets this apart from the "Kicked" of the
    // reconnection test.
    w.server->expect(QStringLiteral("<Logoff/>"), {ScriptedCtiServer::Action::sendMessage(
                                                      QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>"))});
    ZPGuiTestAccess(w.gui.get()).disconnectAction()->trigger();
    QVERIFY(w.server->waitForCommands(before + 1));
    QTRY_VERIFY(!ZPGuiTestAccess(w.gui.get()).ctiConnected());

    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(extensions), static_cast<QAbstractItemView *>(contacts),
                                    static_cast<QAbstractItemView *>(calls)})
        QCOMPARE(view->model()->rowCount(), 0);
    // The models behind the views are checked as well: a view with no rows could also come from a
    // filter over a model that is still full.
    QCOMPARE(a.extensions()->rowCount(), 0);
    QCOMPARE(a.contacts()->rowCount(), 0);
    QCOMPARE(headers(extensions), extensionHeaders);
    QCOMPARE(headers(contacts), contactHeaders);
    QCOMPARE(headers(calls), callHeaders);
    // Column widths and hidden columns of the extension list stay as laid out.
    QVERIFY(extensions->isColumnHidden(6));
}

void TestDirectorySlots::itemsWithNothingInThemAddNoRow_data()
{
    QTest::addColumn<bool>("phonebook");
    QTest::addColumn<QString>("junk");
    // Three shapes of empty item for both kinds of list: closed one after the other, never closed,
    // and 300 deep inside each other. The second is not well-formed XML, and the users that follow
    // must be read all the same.
    for (const bool phonebook : {false, true}) {
        const char *list = phonebook ? "phonebook" : "extension list";
        QTest::addRow("%s: empty items", list) << phonebook << QStringLiteral("<User></User>").repeated(300);
        QTest::addRow("%s: start tags only", list) << phonebook << QStringLiteral("<User>").repeated(300);
        QTest::addRow("%s: nested items", list)
            << phonebook << QStringLiteral("<User>").repeated(300) + QStringLiteral("</User>").repeated(300);
    }
}

// A list whose items hold nothing, however they are nested, shows only the
// users that hold something.
void TestDirectorySlots::itemsWithNothingInThemAddNoRow()
{
    QFETCH(bool, phonebook);
    QFETCH(QString, junk);
    LoggedInWindow w;
    QVERIFY(w.start(1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    // Two users in the form each list needs: a contact has an id and an owner, an extension has
    // its number. The first names are what is compared at the end.
    const QString users = phonebook
        ? QStringLiteral("<User><ContactId>11</ContactId><First>Anna</First><Last>Bianchi</Last><Owner>-1</Owner>"
                         "</User><User><ContactId>12</ContactId><First>Ugo</First><Last>Verdi</Last><Owner>-1</Owner>"
                         "</User>")
        : QStringLiteral("<User><First>Carla</First><Contacts><Contact><Type>exten</Type><Value>202</Value></Contact>"
                         "</Contacts></User><User><First>Dario</First><Contacts><Contact><Type>exten</Type><Value>203"
                         "</Value></Contact></Contacts></User>");
    // The element's name goes in at both ends, and the junk twice, by the same placeholders:
    // "<Phonebook>", junk, users, junk, "</Phonebook>".
    const QString element = QLatin1String(phonebook ? "Phonebook" : "ExtenList");
    // The junk before the users, and after them, where an unclosed item
    // takes nothing of the users with it.
    w.send(QStringLiteral("<%1>%2%3%2</%1>").arg(element, junk, users));
    QStandardItemModel *model = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            model = phonebook ? a.contacts() : a.extensions();
            return model && model->rowCount() > 0;
        }, TestWaits::kEventMs));
    // The wait above ends at the first row. This pause gives rows that should not be there the
    // time to appear, and the model is asked for again in case another has taken its place.
    QTest::qWait(50);
    model = phonebook ? a.contacts() : a.extensions();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->item(row, phonebook ? 1 : 3)->text();
    // The whole list of names is compared, so an empty row, a missing user or a changed order
    // fails alike.
    QCOMPARE(names, phonebook ? (QStringList{"Anna", "Ugo"}) : (QStringList{"Carla", "Dario"}));
}

// Each search word is a regular expression; one that is none ("+39...",
// an unbalanced bracket) is looked for as written, in every search box.
void TestDirectorySlots::searchWordThatIsNoExpressionIsPlainText_data()
{
    // "box" is the object name of the search field, and "shown" the texts that must remain, in
    // alphabetical order because the test sorts what it finds.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("shown");
    // A "+" at the start has nothing to repeat, so the word is no valid expression. The contact's
    // number is stored with blanks, "+39 055 123456", and must be found without them.
    QTest::newRow("contact by its number with the prefix") << "txtContactsSearch" << "+39055123456"
                                                           << QStringList{"Paolo"};
    QTest::newRow("contact by the prefix") << "txtContactsSearch" << "+39" << QStringList{"Paolo"};
    QTest::newRow("contact by name and prefix") << "txtContactsSearch" << "conti +39" << QStringList{"Paolo"};
    QTest::newRow("contact by a bracket") << "txtContactsSearch" << "(sede" << QStringList{"Sara"};
    // The other half of the rule: a word that is a valid expression keeps its meaning, here the
    // start of the text and a choice between two names. The small letters must find "Paolo" and
    // "Sara".
    QTest::newRow("expressions still work") << "txtContactsSearch" << "^(paolo|sara) " << QStringList{"Paolo", "Sara"};
    // Two words, both found in the mobile number "+39 333 0000200" with other digits between them.
    // Each is judged by itself: the first is no expression, the second is.
    QTest::newRow("extension by its mobile with the prefix") << "txtExtSearch" << "+39 0000200"
                                                             << QStringList{"204"};
    QTest::newRow("call by the caller's prefix") << "txtCdrSearch" << "+39055" << QStringList{"+39055123456"};
}

void TestDirectorySlots::searchWordThatIsNoExpressionIsPlainText()
{
    QFETCH(QString, box);
    QFETCH(QString, words);
    QFETCH(QStringList, shown);
    LoggedInWindow w;
    QVERIFY(w.start(0));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.send(QStringLiteral(
        "<ExtenList><User><First>Gino</First><Last>Bassi</Last><Contacts><Contact><Type>exten</Type><Value>204</Value>"
        "</Contact><Contact><Type>mobile</Type><Value>+39 333 0000200</Value></Contact></Contacts></User>"
        "<User><First>Lia</First><Last>Serra</Last><Contacts><Contact><Type>exten</Type><Value>205</Value></Contact>"
        "</Contacts></User></ExtenList>"));
    w.send(QStringLiteral(
        "<Phonebook><User><ContactId>21</ContactId><First>Paolo</First><Last>Conti</Last><Company>Arancio</Company>"
        "<Owner>-1</Owner><Contacts><Contact><Type>phone</Type><Value>+39 055 123456</Value></Contact></Contacts></User>"
        "<User><ContactId>22</ContactId><First>Sara</First><Last>Galli</Last><Company>Verde (sede)</Company>"
        "<Owner>-1</Owner><Contacts><Contact><Type>phone</Type><Value>055 123 999</Value></Contact></Contacts></User>"
        "</Phonebook>"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    w.send(QStringLiteral("<CallList><Call><Caller>+39055123456</Caller><Called>201</Called><Status>8</Status>"
                          "<Direction>1</Direction><Date>%1 11:30</Date><Duration>5</Duration></Call>"
                          "<Call><Caller>0555</Caller><Called>201</Called><Status>8</Status>"
                          "<Direction>1</Direction><Date>%1 11:40</Date><Duration>5</Duration></Call></CallList>")
               .arg(today));
    auto *contacts = a.widget<CustomTreeView>("tvContacts");
    auto *extensions = a.widget<CustomTreeView>("tvExtensions");
    auto *calls = a.widget<CustomTreeView>("tvCdr");
    // All three views have to hold both their rows before the field is filled in, so that a single
    // row left afterwards is the work of the search.
    QTRY_VERIFY(contacts->model() && contacts->model()->rowCount() == 2);
    QTRY_VERIFY(extensions->model() && extensions->model()->rowCount() == 2);
    QTRY_VERIFY(calls->model() && calls->model()->rowCount() == 2);

    auto *field = a.widget<CustomSearchLineEdit>(qPrintable(box));
    QVERIFY(field);
    field->setText(words);
    // The searches wait a moment for the next key; the user waits too.
    CustomTreeView *view = box == QLatin1String("txtContactsSearch") ? contacts
        : box == QLatin1String("txtExtSearch")                       ? extensions
                                                                     : calls;
    // The column whose text tells the rows apart: the first name for contacts, the number for
    // extensions, the other party for calls.
    const int column = view == contacts ? 1 : view == extensions ? 2 : 1;
    QStringList found;
    QTRY_VERIFY(
        [&] {
            // The macro runs this block again until it gives true, so the names of the last round
            // have to go first. A cell of several lines is judged by its last line.
            found.clear();
            for (int row = 0; row < view->model()->rowCount(); ++row)
                found << view->model()->index(row, column).data().toString().split(QLatin1Char('\n')).last();
            found.sort();
            return found == shown;
        }());
}

// Writes pictures of the window for a person to look at and checks only that they could be made.
// It is skipped unless ZELVANO_SCREENSHOTS names a folder, so an ordinary run leaves no files.
void TestDirectorySlots::picture()
{
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("set ZELVANO_SCREENSHOTS to a folder to write the pictures");
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    QString list = QStringLiteral("<ExtenList>");
    const char *const people[][3] = {{"Luca", "Verdi", "204"}, {"Sara", "Gialli", "205"}, {"Piero", "Blu", "206"},
                                     {"Elena", "Rosa", "207"}};
    for (const auto &p : people)
        list += QStringLiteral("<User><First>%1</First><Last>%2</Last><Company>ACME</Company><Unit>Vendite</Unit><Contacts>"
                               "<Contact><Type>exten</Type><Value>%3</Value></Contact></Contacts></User>")
                    .arg(QLatin1String(p[0]), QLatin1String(p[1]), QLatin1String(p[2]));
    w.send(fixture("extenlist.xml").replace(QLatin1String("</ExtenList>"), list.mid(9) + QStringLiteral("</ExtenList>")));
    QTRY_COMPARE(a.extensions()->rowCount(), 7);
    // A flat list read three at a time: extension, client, state. The seven groups show a
    // different state for nearly every row, to have the various lamps in one picture.
    const QStringList states = {"202", "true", "0", "203", "busy", "2", "9301", "false", "0", "204", "true", "8",
                                "205", "false", "16", "206", "true", "1", "207", "false", "4"};
    QString statusList = QStringLiteral("<ExtenStatusList>");
    for (int i = 0; i < states.size(); i += 3)
        statusList += QStringLiteral("<Exten>") + status(states.at(i), states.at(i + 1), states.at(i + 2))
                      + QStringLiteral("</Exten>");
    w.send(statusList + QStringLiteral("</ExtenStatusList>"));
    // 207 is the last in the message and its flag goes from -1 to 0, so the whole list has been
    // handled by then.
    QTRY_COMPARE(a.records().value(207).ctiLogged, 0);
    w.send(fixture("phonebook.xml"));
    QTRY_VERIFY(a.contacts() && a.contacts()->rowCount() == 5);
    w.gui->show();
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(a.widget<QWidget>("tvExtensions")))
            tabs->setCurrentIndex(i);
    }
    // Time for the tab to be laid out and painted before the window is grabbed.
    QTest::qWait(300);
    QVERIFY(w.gui->grab().save(dir + QStringLiteral("/mainwindow-extensions.png")));
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(a.widget<QWidget>("tvContacts")))
            tabs->setCurrentIndex(i);
    }
    auto *contacts = a.widget<CustomTreeView>("tvContacts");
    // Opens the first contact, so that the picture shows its details too.
    contacts->expand(contacts->model()->index(0, 0));
    QTest::qWait(300);
    QVERIFY(w.gui->grab().save(dir + QStringLiteral("/mainwindow-contacts.png")));
}

void TestDirectorySlots::phoneStateColumnOnlyWithAPhone_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("shown");
    QTest::newRow("CTI only") << 0 << false;
    QTest::newRow("desk phone") << 1 << true;
}

// The phone's state ("T") has a column only where there is a phone, and the
// same before the first list as after it: in CTI-only mode its empty
// column stood in the headers until the list came, then went.
void TestDirectorySlots::phoneStateColumnOnlyWithAPhone()
{
    QFETCH(int, mode);
    QFETCH(bool, shown);
    LoggedInWindow w;
    QVERIFY(w.start(mode));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *extensions = a.widget<QTreeView>("tvExtensions");
    auto *favourites = a.widget<QTreeView>("tvFavourites");
    // Checked before any list has been sent: the columns have to be right from the login on. The
    // same two checks follow once the rows are there, in case installing the list changes them.
    QCOMPARE(extensions->isColumnHidden(ExtensionRows::StateColumn), !shown);
    QCOMPARE(favourites->isColumnHidden(ExtensionRows::StateColumn), !shown);

    w.send(fixture("extenlist.xml"));
    QTRY_COMPARE(a.extensions()->rowCount(), 3);
    QCOMPARE(extensions->isColumnHidden(ExtensionRows::StateColumn), !shown);
    QCOMPARE(favourites->isColumnHidden(ExtensionRows::StateColumn), !shown);
}

void TestDirectorySlots::columnsTakeTheRoomAndKeepTheirWidths_data()
{
    // One width on each side of the 1000 pixels at which the test also asks how much of the window
    // the company gets.
    QTest::addColumn<int>("width");
    QTest::newRow("small window") << 600;
    QTest::newRow("large window") << 1600;
}

// At any window width the text columns share the room: the company's
// column takes what the others leave, the star's column stays as wide as
// its title (it took all the room, the company stayed about 100 pixels).
// A width the user gives a column by hand outlives the list sent again.
void TestDirectorySlots::columnsTakeTheRoomAndKeepTheirWidths()
{
    QFETCH(int, width);
    LoggedInWindow w;
    QVERIFY(startWithExtensions(w));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.send(fixture("phonebook.xml"));
    QTRY_VERIFY(a.contacts() && a.contacts()->rowCount() == 5);
    w.gui->show();
    w.gui->resize(width, 700);
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    // True when the columns in sight add up to exactly the viewport's width: neither a gap at the
    // right nor a scroll bar's worth too much. Hidden columns count as nothing.
    const auto columnsFill = [](QTreeView *view) {
        int sum = 0;
        for (int c = 0; c < view->header()->count(); ++c)
            sum += view->isColumnHidden(c) ? 0 : view->header()->sectionSize(c);
        return sum == view->viewport()->width();
    };

    auto *extensions = a.widget<CustomTreeView>("tvExtensions");
    tabs->setCurrentWidget(a.widget<QWidget>("extTabWidget"));
    QTRY_VERIFY(columnsFill(extensions));
    QHeaderView *header = extensions->header();
    // The star's width has two limits: at least its title's text, at most 90 pixels. It is kept to
    // be compared after the list has come again.
    const int star = header->sectionSize(7);
    QVERIFY(star >= header->fontMetrics().horizontalAdvance(QStringLiteral("Pref.")));
    QVERIFY2(star <= 90, qPrintable(QString::number(star)));
    // Only the stretched column grows and shrinks with the window. It has to be the company's, and
    // no narrower than either name.
    QCOMPARE(header->sectionResizeMode(5), QHeaderView::Stretch);
    QVERIFY(header->sectionSize(5) >= header->sectionSize(3));
    QVERIFY(header->sectionSize(5) >= header->sectionSize(4));
    // At 1600 pixels the company must get more than 800. In the small window the other columns
    // take too large a share for such a rule.
    if (width > 1000)
        QVERIFY(header->sectionSize(5) > width / 2);

    // The user widens the first names; the list comes again.
    header->resizeSection(3, 160);
    const int before = w.server->commands().size();
    w.send(fixture("extenlist.xml"));
    QVERIFY(w.server->waitForCommands(before + 1));
    QTRY_VERIFY(extensions->model()->rowCount() == 3);
    QCOMPARE(extensions->header()->sectionSize(3), 160);
    QCOMPARE(extensions->header()->sectionSize(7), star);
    QTRY_VERIFY(columnsFill(extensions));

    auto *contacts = a.widget<CustomTreeView>("tvContacts");
    tabs->setCurrentWidget(a.widget<QWidget>("contactsTabWidget"));
    QTRY_VERIFY(columnsFill(contacts));
    QHeaderView *contactColumns = contacts->header();
    QCOMPARE(contactColumns->sectionResizeMode(3), QHeaderView::Stretch);
    // The same rules for the contacts, where the company is column 3 and the details are column 4.
    // Here the details get the width set by hand.
    QVERIFY(contactColumns->sectionSize(3) > contactColumns->sectionSize(4));
    contactColumns->resizeSection(4, 140);
    QStandardItemModel *first = a.contacts();
    w.send(fixture("phonebook.xml"));
    // The phonebook that comes again is the same, so only a new model shows that it has been
    // installed. The width is read after that, since an earlier look would see the old layout.
    QTRY_VERIFY(a.contacts() != first);
    QCOMPARE(contacts->header()->sectionSize(4), 140);
    QTRY_VERIFY(columnsFill(contacts));
}

void TestDirectorySlots::companiesReadWholeAtTheFirstSize_data()
{
    // "units" are those of the three contacts in order. The company's cell holds the unit too, so
    // a longer unit makes the very column under test need more room.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("units");
    QTest::newRow("CTI only, short units") << 0 << QStringList{"Logistica", "Vendite", "IT"};
    QTest::newRow("desk phone, short units") << 1 << QStringList{"Logistica", "Vendite", "IT"};
    QTest::newRow("desk phone, longer units") << 1 << QStringList{"Logistica", "Consulenza", "Amministrazione"};
    // No division of the room can show this unit whole, so this row passes only through the cell's
    // tooltip.
    QTest::newRow("desk phone, a unit too long for any column")
        << 1 << QStringList{"Logistica", "Consulenza", "Amministrazione, Contabilità e Controllo di Gestione"};
}

// At the window's first size the phonebook's companies read: the names and
// details took 100 pixels each whatever their texts, and the company (which
// holds the unit too) was cut ("Arancio Trasport...", "Bianco &
// Partne..."); in desk-phone mode, at 497 x 602, "Arancio Trasporti
// Logist...", "Bianco & Partners Con..." were still cut, with nothing to
// read them whole in. A cell cut is whole in its tooltip.
void TestDirectorySlots::companiesReadWholeAtTheFirstSize()
{
    QFETCH(int, mode);
    QFETCH(QStringList, units);
    LoggedInWindow w;
    QVERIFY(w.start(mode));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.gui.get()));
    // Kept to prove below that the window did not grow when the phonebook came; a wider window
    // would make the widths easy to satisfy.
    const QSize firstSize = w.gui->size();
    w.send(QStringLiteral(
        "<Phonebook>"
        "<User><ContactId>1</ContactId><First>Mario</First><Last>Rossi</Last><Company>Arancio Trasporti</Company>"
        "<Unit>%1</Unit><Owner>201</Owner><Contacts><Contact><Type>phone</Type><Value>0612345678</Value>"
        "</Contact></Contacts></User>"
        "<User><ContactId>2</ContactId><First>Anna</First><Last>Bianchi</Last><Company>Bianco &amp; Partners</Company>"
        "<Unit>%2</Unit><Owner>201</Owner><Contacts><Contact><Type>phone</Type><Value>0287654321</Value>"
        "</Contact></Contacts></User>"
        "<User><ContactId>3</ContactId><First>Luca</First><Last>Verdi</Last><Company>Bronzo &amp; C.</Company><Unit>%3</Unit>"
        "<Owner>201</Owner><Contacts><Contact><Type>phone</Type><Value>021234</Value></Contact></Contacts></User>"
        "</Phonebook>").arg(units.value(0), units.value(1), units.value(2)));
    QTRY_VERIFY(a.contacts() && a.contacts()->rowCount() == 3);
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    tabs->setCurrentWidget(a.widget<QWidget>("contactsTabWidget"));
    auto *view = a.widget<CustomTreeView>("tvContacts");
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(w.gui->size(), firstSize);
    QHeaderView *header = view->header();
    auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegate());
    QVERIFY(delegate);
    // A style option filled in by hand with the view's font, so that the delegate measures the
    // texts as the view draws them.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    // The tooltip a cell shows where the mouse rests on it.
    const auto tooltip = [&](const QModelIndex &cell) {
        // Sends the tooltip event straight to the viewport, at the middle of the cell, instead of
        // resting the mouse there. Tooltips are hidden before and after, so that one cell's text
        // is not taken for the next one's.
        QToolTip::hideText();
        const QRect rect = view->visualRect(cell);
        QHelpEvent help(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(view->viewport(), &help);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return shown;
    };
    // The first cell cut with nothing to read it whole in, once the page has
    // been laid out.
    const auto unreadable = [&]() -> QString {
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            for (int column : {1, 2, 3, 4}) {
                const QModelIndex cell = view->model()->index(row, column);
                // Calls the base class's sizeHint by name, so a delegate that overrides it cannot
                // change the answer: this is the width the plain text wants.
                const int needed = delegate->QStyledItemDelegate::sizeHint(option, cell).width();
                // A cell passes if it is wide enough or if its tooltip gives its whole text. With
                // 130 pixels needed and 90 given, only the tooltip can save it; the order of the
                // conditions means a tooltip is asked for only when a cell is cut.
                if (header->sectionSize(column) < needed && tooltip(cell) != cell.data().toString())
                    return QStringLiteral("\"%1\": %2 px for %3 px, tooltip \"%4\"")
                        .arg(cell.data().toString())
                        .arg(header->sectionSize(column))
                        .arg(needed)
                        .arg(tooltip(cell));
            }
        }
        return QString();
    };
    // Tried again until the layout has settled. If it fails, the message names the cell, the two
    // widths and the tooltip.
    QTRY_VERIFY2(unreadable().isEmpty(), qPrintable(unreadable()));
}

// A phonebook holds some company too long for any column (a cooperative's
// full name): the company is cut whatever the other columns do, and the
// titles of the names and details still read whole at the window's first
// size ("Dettagl" it was, with every real phonebook).
void TestDirectorySlots::columnTitlesWholeBesideALongCompany()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.gui.get()));
    QString book = QStringLiteral("<Phonebook>");
    // The first company is too long for the column whatever the others give up, and the two short
    // ones are ordinary. The long names below press on the other columns as well.
    const QStringList companies = {QStringLiteral("Società Cooperativa Trasporti Internazionali Arancio e Limone"),
                                   QStringLiteral("Acme"), QStringLiteral("Beta")};
    for (int i = 0; i < companies.size(); ++i)
        book += QStringLiteral("<User><ContactId>%1</ContactId><First>Massimiliano Bartolomeo</First>"
                               "<Last>della Valle Superiore</Last><Company>%2</Company><Unit>IT</Unit><Owner>201</Owner>"
                               "<Contacts><Contact><Type>phone</Type><Value>061234567%1</Value></Contact></Contacts>"
                               "</User>")
                    .arg(i)
                    .arg(companies.at(i));
    w.send(book + QStringLiteral("</Phonebook>"));
    QTRY_VERIFY(a.contacts() && a.contacts()->rowCount() == companies.size());
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    tabs->setCurrentWidget(a.widget<QWidget>("contactsTabWidget"));
    auto *view = a.widget<CustomTreeView>("tvContacts");
    QTRY_VERIFY(view->isVisible());
    QHeaderView *header = view->header();
    // The first title cut, once the page has been laid out: its text and
    // the header's margins (and the sort mark beside the sorted one) in the
    // section's width.
    const auto cut = [&]() -> QString {
        // The company's own title, column 3, is left out, since that column is checked to be the
        // widest further down.
        for (int column : {1, 2, 4}) {
            const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
            // What a title needs is its text and a margin on both sides: 50 pixels of text with
            // margins of 4 need 58. The sorted column needs the mark's width on top, or the mark
            // would cover the end of the title.
            int needed = header->fontMetrics().horizontalAdvance(title)
                         + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            if (column == header->sortIndicatorSection())
                needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
            if (header->sectionSize(column) < needed)
                return QStringLiteral("\"%1\": %2 px for %3 px").arg(title).arg(header->sectionSize(column)).arg(needed);
        }
        return QString();
    };
    QTRY_VERIFY2(cut().isEmpty(), qPrintable(cut()));
    // The company keeps the most room.
    for (int column : {1, 2, 4})
        QVERIFY(header->sectionSize(3) > header->sectionSize(column));
}

void TestDirectorySlots::cellsAreNotEditedInPlace_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("how");
    // Each of the three lists with each of the three ways an editor could be opened, nine rows in
    // all.
    for (const char *view : {"tvCdr", "tvExtensions", "tvContacts"}) {
        for (const char *how : {"double click", "F2", "typing"})
            QTest::addRow("%s, %s", view, how) << view << how;
    }
}

// A double click on a call opened an editor in its cell (F2 too, and in the
// directory's lists); what was typed there was thrown away. The lists are
// read, never edited in place.
void TestDirectorySlots::cellsAreNotEditedInPlace()
{
    QFETCH(QString, view);
    QFETCH(QString, how);
    LoggedInWindow w;
    QVERIFY(w.start(0));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.gui.get()));
    auto *list = a.widget<QTreeView>(qPrintable(view));
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    // Brings forward the page that holds the list, because a hidden view can take neither the
    // focus nor the clicks.
    for (int t = 0; t < tabs->count(); ++t) {
        if (tabs->widget(t)->isAncestorOf(list))
            tabs->setCurrentIndex(t);
    }
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    w.send(QStringLiteral("<CallList><Call><Caller>0555</Caller><Called>201</Called><Status>8</Status>"
                          "<Direction>1</Direction><Date>%1 11:40</Date><Duration>5</Duration></Call></CallList>")
               .arg(today));
    w.send(QStringLiteral("<ExtenList><User><First>Gino</First><Last>Bassi</Last><Contacts><Contact><Type>exten</Type>"
                          "<Value>204</Value></Contact></Contacts></User></ExtenList>"));
    w.send(QStringLiteral("<Phonebook><User><ContactId>21</ContactId><First>Paolo</First><Last>Conti</Last>"
                          "<Company>Arancio</Company><Owner>-1</Owner><Contacts><Contact><Type>phone</Type>"
                          "<Value>+39 055 123456</Value></Contact></Contacts></User></Phonebook>"));
    // All three lists are sent in every row, but only the one under test is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(list->model() && list->model()->rowCount() > 0, 30000);
    const QModelIndex cell = list->model()->index(0, 1);
    const QString before = cell.data().toString();

    // F2 and typing act on the current cell of the view that has the focus, so both have to be set
    // first.
    list->setFocus();
    list->setCurrentIndex(cell);
    // "typing" has no branch of its own: the key sent below is its whole action.
    if (how == QLatin1String("double click")) {
        const QRect r = list->visualRect(cell);
        // The first click's press, then the second click's.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    } else if (how == QLatin1String("F2")) {
        QTest::keyClick(list, Qt::Key_F2);
    }
    // The key goes to whatever has the focus. An open cell editor would have it and take the "x",
    // which is what the check after this looks for.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    // No cell editor took the keys.
    QVERIFY(QApplication::focusWidget() == list || !list->isAncestorOf(QApplication::focusWidget()));
    // The text is read from the model again and not from the index kept above, so it is the cell's
    // present content that is compared.
    QCOMPARE(list->model()->index(0, 1).data().toString(), before);
}

// Makes the application object and runs the private slots in the order they are declared, taking
// the rows of each from the slot of the same name ending in "_data".
QTEST_MAIN(TestDirectorySlots)
#include "tst_directoryslots.moc"
