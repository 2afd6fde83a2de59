/*
 * Checks how the main window is wired by treating `QObject::disconnect` as a probe: it returns
 * true only if the named connection existed. Static tables name a sender, a signal and a slot as
 * text; `sender()` turns the name into an object, `sig()` and `slot()` turn the texts into what Qt
 * expects, and a row that can't be disconnected is collected and reported. Other tests compare
 * menus, shortcuts, tab switching and transparency data with fixed expectations. Each test calls
 * `build()` first, since a probe removes the connection it finds and the window can't be probed
 * for it again.
 */
#include "guitestenv.h"
#include "zpguitestaccess.h"

#include "mainwindow/zpgui.h"
#include "zctilib.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// One row of the wiring tables: sender (object name in the form, or one of
// the window's own members), signal and slot exactly as the tables write them.
struct Row
{
    // Resolved by `TestZPGuiWiring::sender()`, so it can be one of the fixed names handled there,
    // such as "lib" or "window", or the object name of a child of the window.
    const char *sender;
    // Written without the leading code digit that the `SIGNAL()` macro adds; `sig()` supplies it.
    // Spacing is free, because Qt normalizes signatures before comparing:
    // "customContextMenuRequested( const QPoint& )" matches the form without spaces and without
    // the const reference.
    const char *signal;
    // A slot of the window, which is the receiver of every row in the four tables. The argument
    // list picks the overload, so "connectedToZ()" and
    // "connectedToZ(QString,int,QString,QString,QString)" are two different connections.
    const char *slot;
};

// Senders here are form widgets, timers, helper objects and the window itself. As an example,
// "bt0" is found as a child of the window, and the probe then runs with "2clicked()" and
// "1onNumPadClicked()". Near-identical rows can differ on purpose: `tvFavourites` sends
// `sigCallRequested` to `startAudioCall`, while `tvExtensions` and `tvContacts` send it to
// `startAudioCallRequested`. Don't enter a row twice, because the first probe removes the
// connection and the second would be reported as missing.
const Row FormRows[] = {
    {"bt0", "clicked()", "onNumPadClicked()"}, {"bt1", "clicked()", "onNumPadClicked()"},
    {"bt2", "clicked()", "onNumPadClicked()"}, {"bt3", "clicked()", "onNumPadClicked()"},
    {"bt4", "clicked()", "onNumPadClicked()"}, {"bt5", "clicked()", "onNumPadClicked()"},
    {"bt6", "clicked()", "onNumPadClicked()"}, {"bt7", "clicked()", "onNumPadClicked()"},
    {"bt8", "clicked()", "onNumPadClicked()"}, {"bt9", "clicked()", "onNumPadClicked()"},
    {"btAst", "clicked()", "onNumPadClicked()"}, {"btPound", "clicked()", "onNumPadClicked()"},
    {"edtCallerNumber", "sigEnter()", "phoneTxtEnterKeyClicked()"},
    {"edtCallerNumber", "sigDigitClicked(QString)", "digitClicked(QString)"},
    {"edtCallerNumber", "sigShortcutRequested(QString)", "onShortcutRequested(QString)"},
    {"edtCallerNumber", "sigShowCompleter()", "onShowCompleterRequested()"},
    {"btnStartAudioCall", "clicked()", "phoneTxtEnterKeyClicked()"},
    {"btnDnd", "clicked()", "dndTrigger()"},
    {"btnRedirect", "clicked()", "redirectTrigger()"},
    {"btnMail", "clicked()", "requestVoiceMail()"},
    {"btnConference", "clicked()", "requestConference()"},
    {"btnDualRingToggle", "clicked()", "toggleDualRing()"},
    {"btnSendSMS", "clicked()", "onSmsSendRequest()"},
    {"btnSVP", "clicked()", "onSupervisorPanelTrigger()"},
    {"m_contactSearchTimer", "timeout()", "triggerContactSearch()"},
    {"m_missedCallBlinkTimer", "timeout()", "updateCdrIcon()"},
    {"m_extSearchTimer", "timeout()", "triggerExtSearch()"},
    {"m_reconnectTimer", "timeout()", "connectToZ()"},
    {"m_extenStatusTimer", "timeout()", "onUpdateExtenStatus()"},
    {"m_contactsRefreshTimer", "timeout()", "refreshContatcsList()"},
    {"tvFavourites", "doubleClicked(const QModelIndex &)", "onDblClickedOnContactsTable(const QModelIndex &)"},
    {"tvFavourites", "customContextMenuRequested( const QPoint& )", "ext_cxtMenu( const QPoint& )"},
    {"tvFavourites", "clicked(const QModelIndex &)", "onClickedOnContactsTable(const QModelIndex &)"},
    {"tvFavourites", "sigCallRequested(QString)", "startAudioCall(QString)"},
    {"txtExtSearch", "textChanged(QString)", "updateExtSearchResults(QString)"},
    {"tvExtensions", "doubleClicked(const QModelIndex &)", "onDblClickedOnContactsTable(const QModelIndex &)"},
    {"tvExtensions", "customContextMenuRequested( const QPoint& )", "ext_cxtMenu( const QPoint& )"},
    {"tvExtensions", "clicked(const QModelIndex &)", "onClickedOnContactsTable(const QModelIndex &)"},
    {"tvExtensions", "sigCallRequested(QString)", "startAudioCallRequested(QString)"},
    {"txtExtSearch", "sigDownArrowClicked()", "setFocusOnTable()"},
    {"txtExtSearch", "sigShortcutRequested(QString)", "onShortcutRequested(QString)"},
    {"txtContactsSearch", "textChanged(QString)", "updateSearchResults(QString)"},
    {"tvContacts", "doubleClicked(const QModelIndex &)", "onDblClickedOnContactsTable(const QModelIndex &)"},
    {"tvContacts", "customContextMenuRequested( const QPoint& )", "cont_cxtMenu( const QPoint& )"},
    {"tvContacts", "sigCallRequested(QString)", "startAudioCallRequested(QString)"},
    {"txtContactsSearch", "sigDownArrowClicked()", "setFocusOnTable()"},
    {"txtContactsSearch", "sigShortcutRequested(QString)", "onShortcutRequested(QString)"},
    {"btnAddContact", "clicked()", "onAddNewContactRequired()"},
    {"tvCdr", "customContextMenuRequested( const QPoint& )", "cdr_cxtMenu( const QPoint& )"},
    {"cdrDateFrom", "dateChanged(const QDate &)", "setDateFilter()"},
    {"cdrDateTo", "dateChanged(const QDate &)", "setDateFilter()"},
    {"txtCdrSearch", "textChanged(QString)", "triggerCdrSearch()"},
    {"txtCdrSearch", "sigDownArrowClicked()", "setFocusOnTable()"},
    {"txtCdrSearch", "sigShortcutRequested(QString)", "onShortcutRequested(QString)"},
    {"cbMissedCalls", "stateChanged(int)", "onMissedCallsRequested(int)"},
    {"queuesGui", "sigTransferToOperator(QString)", "onTransferCallRequested(QString)"},
    {"queuesGui", "sigUTransferToOperator(QString)", "onUTransferCallRequested(QString)"},
    {"lblInputAudio", "clicked()", "muteInputAudio()"},
    {"lblOutputAudio", "clicked()", "muteOutputAudio()"},
    {"hsldInputAudio", "valueChanged(int)", "setInputAudioValue(int)"},
    {"hsldOutputAudio", "valueChanged(int)", "setOutputAudioValue(int)"},
    {"m_settingsDialog", "sigZsettingsChanged()", "reconnectToZ()"},
    {"m_settingsDialog", "sigDropAreaChanged(bool)", "setDropAreaVisible(bool)"},
    {"m_settingsDialog", "sigRestartRequested(bool)", "quitApplication(bool)"},
    {"m_settingsDialog", "sigGuiLanguageChanged(int)", "onLanguageChangeRequested(int)"},
    {"m_settingsDialog", "sigAudioDeviceChanged()", "onAudioDevicesChange()"},
    {"m_settingsDialog", "sigIsPhoneApiAvailable(bool,QString,int)", "setPhoneApiAvailable(bool,QString,int)"},
    {"m_settingsDialog", "sigPApiDndStatusChanged(bool)", "enableDoNotDisturb(bool)"},
    {"m_settingsDialog", "sigPApiConnectedCall(QString,qulonglong)", "onPApiConnectedCall(QString,qulonglong)"},
    {"m_settingsDialog", "sigPApiDisconnectedCall(qulonglong)", "onPApiDisconnectedCall(qulonglong)"},
    {"m_settingsDialog", "sigPApiHoldCall(qulonglong,bool)", "setLineOnHold(qulonglong, bool)"},
    {"m_settingsDialog", "sigPApiMissedCall(QString,qulonglong)", "onMissedIncomingCall(QString,qulonglong)"},
    {"m_settingsDialog", "sigPApiAuthFailed()", "onPhoneApiAuthFailed()"},
    {"m_settingsDialog", "sigPApiPhoneReachable(bool)", "onPhoneReachable(bool)"},
    {"m_settingsDialog", "sigPApiHangupRefused(qulonglong)", "onPApiHangupRefused(qulonglong)"},
    {"m_settingsDialog", "sigPApiIncomingCall(QString,QString,qulonglong)", "onPApiIcomingCall(QString,QString,qulonglong)"},
    {"m_settingsDialog", "sigPApiOutgoingCall(QString,QString,qulonglong)", "onPApiOutgoingCall(QString,QString,qulonglong)"},
    {"m_settingsDialog", "sigZctiServicesChanged()", "onZctiServicesChanged()"},
    {"m_dropWidget", "sigStartNewCall(QString)", "startCall(QString)"},
    {"m_clipboard", "dataChanged()", "onClipboardChanged()"},
    {"window", "sigCloseActiveLineWidgets(qulonglong)", "closeTransferCallDlg(qulonglong)"},
    {"queuesGui", "sigQueueStatsUpdated()", "onQueueStatsUpdated()"},
    {"queuesGui", "sigSetOperatorPaused(bool,int,QString)", "onQueuePauseStatusUpdateRequest(bool,int,QString)"},
    {"m_trayIcon", "activated(QSystemTrayIcon::ActivationReason)", "trayIconActivated(QSystemTrayIcon::ActivationReason)"},
    {"m_trayIcon", "messageClicked()", "onSystemTrayMessageClicked()"},
    {"m_contactsModelBuilder", "modelReady(QStandardItemModel*)", "onContactsModelReady(QStandardItemModel*)"},
    {"m_cdrDecorator", "modelReady(QStandardItemModel*,QByteArray,QStringList)",
     "onCdrModelDecorated(QStandardItemModel*,QByteArray,QStringList)"},
};

// All rows share the sender name "lib", which `sender()` maps to the window's CTI library object.
// Several slots are named differently from their signal, so a renamed slot in the window has to be
// changed here as text; the compiler can't notice the mismatch, only the test run does.
const Row LibraryRows[] = {
    {"lib", "incomingCall(QString,QString,QString,QString)", "notifyCall(QString,QString,QString,QString)"},
    {"lib", "loggedToZelvano()", "connectedToZ()"},
    {"lib", "answeredCall(QString,QString,QString,QString)", "onAnsweredCall(QString,QString,QString,QString)"},
    {"lib", "finishedCall(QString,QString,QString,QString)", "onFinishedCall(QString,QString,QString,QString)"},
    {"lib", "loggedToZelvanoServer(QString,int,QString,QString,QString)", "connectedToZ(QString,int,QString,QString,QString)"},
    {"lib", "unloggedFromZelvano(QString)", "disconnectedFromZ(QString)"},
    {"lib", "disconnectedFromZelvano()", "disconnectedFromZ()"},
    {"lib", "msgArrived(QString,QString)", "recvdMessage(QString,QString)"},
    {"lib", "mailBoxStatusReceived(int)", "recvdMailBoxStatus(int)"},
    {"lib", "phonebookParsed(PhoneBookList)", "recvdPhonebook(PhoneBookList)"},
    {"lib", "extenListParsed(PhoneBookEntryList)", "recvdExtenList(PhoneBookEntryList)"},
    {"lib", "extenListStatusUpdated(ExtenStatusList)", "updateExtenListStatus(ExtenStatusList)"},
    {"lib", "extenStatusUpdated(ExtenStatus)", "updateExtenStatus(ExtenStatus)"},
    {"lib", "cdrParsed(QStandardItemModel*)", "recvdCdr(QStandardItemModel*)"},
    {"lib", "newParkCall(QString,QString,QString)", "recvdParkCallNotify(QString,QString,QString)"},
    {"lib", "zServicesCodesReceived(QString)", "setZServicesCodes(QString)"},
    {"lib", "sigNewMessageWaiting(QString,QString,QString)", "recvdNewMsgWaitinig(QString,QString,QString)"},
    {"lib", "sigChannelStatusRcvd(QString,QString)", "onChannelStatusRecvd(QString,QString)"},
    {"lib", "peerDataReceived(QString,QString,QString,QString,QString,QString)", "peerDataReceived(QString,QString,QString,QString,QString,QString)"},
    {"lib", "sigApiRestErrorReceived(QString)", "onApiRestErrorReceived(QString)"},
    {"lib", "sigExtenMobileNumberRcvd(QString)", "onExtenMobileNumRcvd(QString)"},
    {"lib", "sigUpdatedZServBlfStatusRcvd(QString,QString,QString)", "onUpdatedZServBlfStatusRcvd(QString,QString,QString)"},
    {"lib", "sigSmsSuccessfullySent()", "onSmsSuccessfullySent()"},
};

// These rows can succeed only after `connectSupervisorPanel()` has been called on the test access
// object, which is why they are checked in the test that makes that call and not in the one for
// actions.
const Row PanelRows[] = {
    {"panel", "sigStatsPeriodChanged(QString,QString)", "onStatsPeriodChanged(QString,QString)"},
    {"panel", "sigQueueMemberPauseChange(QString,qulonglong,bool)", "onQueuePauseStatusChanged(QString,qulonglong,bool)"},
    {"panel", "sigTotalCallsCountUpdated(int)", "onEnqueuedCallsCountChanged(int)"},
    {"panel", "sigUpdatedQueuesList(const QMap<QString, QString> &)", "onUpdatedQueuesList(const QMap<QString, QString> &)"},
    {"panel", "sigUpdatedMCT(int,QString)", "onUpdatedMCT(int,QString)"},
    {"panel", "sigUpdatedMWT(int,QString)", "onUpdatedMWT(int,QString)"},
    {"panel", "sigUpdateLostCalls(int,int)", "onUpdateLostCalls(int,int)"},
    {"panel", "sigUpdatedCompletedCalls(int,int)", "onUpdatedCompletedCalls(int,int)"},
    {"panel", "sigUpdatedLocalCompletedCalls(int,int)", "onUpdatedLocalCompletedCalls(int,int)"},
    {"panel", "sigUpdatedLastCall(int,QString)", "onUpdatedLastCall(int,QString)"},
    {"panel", "sigCallsCountUpdated(int,int,qulonglong)", "onUpdatedEnqueuedCallsCount(int,int,qulonglong)"},
};

// Actions made by the window: (member or form name, signal, slot).
const Row ActionRows[] = {
    {"m_actionDisconnect", "triggered()", "disconnectFromZ()"},
    {"m_actionConnect", "triggered()", "connectToZ()"},
    {"m_actionQuit", "triggered()", "quitApplication()"},
    {"m_actionRestore", "triggered()", "showNormal()"},
    {"m_actionMinimize", "triggered()", "showMinimized()"},
    {"m_actionSettings", "triggered()", "openConfigurationPanel()"},
    {"m_actionCancelBooking", "triggered()", "onCallBookingCanceled()"},
    {"m_actionBookCall", "triggered()", "onCallBooked()"},
    {"m_alwaysOnTopAction", "toggled(bool)", "onAlwaysOnTopRequested(bool)"},
    {"m_actionPauseQueues", "triggered()", "pauseQs()"},
    {"m_actionSendLog", "triggered()", "sendLogToSupport()"},
    {"m_actionsShowKeypad", "triggered()", "onShowKeypadTriggered()"},
    {"m_actionsShowFunctions", "triggered()", "onShowFuncButtonsTriggered()"},
    {"m_Layered_0_Action", "triggered()", "onTransparencyChangeRequest()"},
    {"m_Layered_20_Action", "triggered()", "onTransparencyChangeRequest()"},
    {"m_Layered_40_Action", "triggered()", "onTransparencyChangeRequest()"},
    {"m_Layered_60_Action", "triggered()", "onTransparencyChangeRequest()"},
    {"m_Layered_80_Action", "triggered()", "onTransparencyChangeRequest()"},
    {"m_actionsSlimMode", "triggered()", "onSlimModeSelected()"},
    {"m_actionExtendedMode", "triggered()", "onExtendedModeSelected()"},
    {"m_actionCallCdr", "triggered()", "callContact()"},
    {"m_actionCallExten", "triggered()", "callContact()"},
    {"m_actionCallContact", "triggered()", "callContact()"},
    {"m_actionCallMobile", "triggered()", "callContact()"},
    {"m_actionSmsExten", "triggered()", "onSmsSendRequest()"},
    {"m_actionSmsContact", "triggered()", "onSmsSendRequest()"},
    {"m_actionSmsContact2", "triggered()", "onSmsSendRequest()"},
    {"m_actionPickUp", "triggered()", "callPickUp()"},
    {"m_actionPickUpInvite", "triggered()", "callPickUpInvite()"},
    {"m_actionEmailExten", "triggered()", "emailExtContact()"},
    {"m_actionChatExten", "triggered()", "chatExtContact()"},
    {"m_actionTransferExten", "triggered()", "transferToExt()"},
    {"m_actionForwardExten", "triggered()", "uTransferToExt()"},
    {"m_actionUpdateContact", "triggered()", "onUpdateContactRequested()"},
    {"m_actionDeleteContact", "triggered()", "onDeleteContactRequested()"},
    {"m_actionAddContact", "triggered()", "onAddNewContactRequired()"},
    {"m_actionSmsCdr", "triggered()", "onSmsSendRequest()"},
};

// Builds the string that `SIGNAL(text)` would give, with "2" marking a signal, because the macro
// takes literal source text and can't be applied to a table entry. The returned byte array is a
// temporary: it lives to the end of the full expression, long enough for a `disconnect` call that
// takes it as a `const char *`, but a pointer into it must not be stored.
QByteArray sig(const char *text) { return QByteArray("2") + text; }
// Counterpart of `sig()` for `SLOT(text)`, where the code digit is "1". With the digits swapped,
// Qt would look for a slot among the signals and the probe would return false. Only connections
// made by signature text are found this way; one made with member function pointers would be
// reported as missing even though it works.
QByteArray slot(const char *text) { return QByteArray("1") + text; }

} // namespace

// Qt Test runs the private slots as tests, calls `init()` and `cleanup()` around each of them and
// around each data row, and pairs a slot ending in `_data` with the test of the same name. The
// window doesn't exist until a test calls `build()`, as the test chooses the mode it is built
// with.
class TestZPGuiWiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyConnectionOfTheTablesSucceeds();
    void everyActionTriggersItsSlot();
    void actionTextsAndMenus();
    void shortcutsByMode_data();
    void shortcutsByMode();
    void shortcutTextsReachTheirShortcut();
    void endInSearchFieldReachesHangUp();
    void tabKeysSwitchTabsAndFocus_data();
    void tabKeysSwitchTabsAndFocus();
    void transparencyValues();

private:
    void build(int mode);
    QObject *sender(const char *name) const;
    // Makes a fresh access object on each call, around the current window. Call it only after
    // `build()`, since before that the pointer it passes on is null.
    ZPGuiTestAccess access() const { return ZPGuiTestAccess(m_gui.get()); }

    // Declared before `m_gui`, so that even without `cleanup()` the members are destroyed in the
    // right order: the window first, then the environment it was built in.
    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ZPGui> m_gui;
};

// Gives each test its own environment, so settings written by one can't reach the next. If the
// check on `home` fails, Qt Test doesn't run the test function itself.
void TestZPGuiWiring::init()
{
    m_env = std::make_unique<GuiTestEnv>();
    QVERIFY(m_env->home.isValid());
}

void TestZPGuiWiring::cleanup()
{
    // The window goes first, while its environment still exists. If the test never called
    // `build()`, this does nothing.
    m_gui.reset();
    // Gives the event loop a turn, so that events still pending after the window's destruction are
    // handled before the environment is taken down.
    QTest::qWait(0);
    m_env.reset();
}

// Creates the window under test. Modes are the ones named in `shortcutsByMode_data()`: 0 for CTI
// only, 1 for desk phone, 2 for softphone. Call it once per test: on a second call the new window
// would be constructed before the old one is deleted, and the two would exist side by side for a
// moment.
void TestZPGuiWiring::build(int mode)
{
    // Must come before the constructor call, so that the mode is already stored when the window
    // starts up.
    m_env->writeSettings(mode);
    // Nothing listens on this address: the first login fails at once.
    m_gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.1"));
}

// Looks a table name up in stages: fixed names first, then the map of timers and actions, then the
// children of the window by object name, and last the access object's own lookup by name. The
// first hit wins. The result can be null, and the table tests treat that as a failed row instead
// of passing it to `disconnect`.
QObject *TestZPGuiWiring::sender(const char *name) const
{
    const QByteArray n(name);
    ZPGuiTestAccess a = access();
    if (n == "window")
        return m_gui.get();
    if (n == "lib")
        return a.ctiLib();
    if (n == "panel")
        return a.supervisorPanel();
    if (n == "m_settingsDialog")
        return a.settingsDialog();
    if (n == "m_dropWidget")
        return a.dropArea();
    if (n == "m_clipboard")
        return a.clipboard();
    if (n == "m_trayIcon")
        return a.tray();
    if (n == "m_cdrDecorator")
        return a.cdrDecorator();
    if (n == "m_contactsModelBuilder")
        return a.contactsModelBuilder();
    // Covers members that have an accessor of their own. The map is built anew for each name that
    // gets this far, so it holds the pointers of the window that exists now and not those of an
    // earlier test.
    const QMap<QByteArray, QObject *> members = {
        {"m_missedCallBlinkTimer", a.missedCallBlinkTimer()},
        {"m_reconnectTimer", a.reconnectTimer()},
        {"m_extenStatusTimer", a.extenStatusTimer()},
        {"m_contactsRefreshTimer", a.contactsRefreshTimer()},
        {"m_actionDisconnect", a.disconnectAction()},
        {"m_actionConnect", a.connectAction()},
        {"m_actionQuit", a.quitAction()},
        {"m_actionRestore", a.restoreAction()},
        {"m_actionMinimize", a.minimizeAction()},
        {"m_actionPauseQueues", a.pauseAction()},
    };
    // Asks `contains()` and not whether the value is null, so a listed member that is null is
    // returned as null and its row fails, rather than being searched for under the same name
    // elsewhere.
    if (members.contains(n))
        return members.value(n);
    // Searches recursively and accepts any `QObject`, so it finds widgets, timers and actions
    // alike, provided their object name equals the text in the table.
    if (QObject *child = m_gui->findChild<QObject *>(QLatin1String(name)))
        return child;
    return a.member(name);
}

// Runs three of the tables against one window; the action table has a test of its own. The probes
// take the window's wiring apart as they go, so behaviour tests don't belong at the end of this
// function.
void TestZPGuiWiring::everyConnectionOfTheTablesSucceeds()
{
    build(1);
    // Has to run before the panel rows are probed, because `disconnect` can only confirm
    // connections that already exist.
    access().connectSupervisorPanel();
    QStringList missing;
    // Records a failed row and goes on, so one run lists all broken rows and not just the first.
    // The null test comes first and short-circuits, which keeps a name that wasn't found from
    // reaching `disconnect`.
    auto check = [&](const Row &row) {
        QObject *from = sender(row.sender);
        if (!from || !QObject::disconnect(from, sig(row.signal), m_gui.get(), slot(row.slot)))
            missing << QStringLiteral("%1 %2 -> %3").arg(row.sender, row.signal, row.slot);
    };
    for (const Row &row : FormRows)
        check(row);
    for (const Row &row : LibraryRows)
        check(row);
    for (const Row &row : PanelRows)
        check(row);
    // The message holds one line per failed row, in the form "sender signal -> slot". A failure
    // here leaves the function, so the resize connection below, whose receiver is `queuesGui` and
    // not the window and which therefore has no table row, is checked only when all tables passed.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));

    // The queue area's own resize wiring.
    QVERIFY(QObject::disconnect(sender("qscrollArea"), sig("sigQueueScrollBarResized(QSize)"), sender("queuesGui"),
                                slot("adjustLayout(QSize)")));
}

// Applies the same probe to the action table. It proves the connections exist without triggering
// the actions, so nothing quits, connects or opens a dialog during the test.
void TestZPGuiWiring::everyActionTriggersItsSlot()
{
    build(1);
    QStringList missing;
    for (const Row &row : ActionRows) {
        QObject *from = sender(row.sender);
        if (!from || !QObject::disconnect(from, sig(row.signal), m_gui.get(), slot(row.slot)))
            missing << QStringLiteral("%1 %2 -> %3").arg(row.sender, row.signal, row.slot);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

// Compares menus by content and order, so adding, moving or removing an entry or a separator means
// updating the lists here. The window is built but not shown, and the enabled states checked are
// those of a freshly built window.
void TestZPGuiWiring::actionTextsAndMenus()
{
    build(0);
    ZPGuiTestAccess a = access();
    auto *options = a.widget<QMenu>("menuImpostazioni");
    QStringList texts;
    // Separators have no text to compare, so they are written as "-" to keep their position part
    // of the check.
    for (QAction *action : options->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, (QStringList{"&Connetti a ZelvanoPBX", "&Disconnetti da ZelvanoPBX", "-", "&Pausa sulla coda",
                                 "&Impostazioni", "-", "&Esci"}));
    QCOMPARE(a.quitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(a.pauseAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QVERIFY(a.pauseAction()->isCheckable());
    // The pause action must be checkable yet disabled at this point; the two properties are
    // independent.
    QVERIFY(!a.pauseAction()->isEnabled());
    QVERIFY(!a.restoreAction()->isEnabled());
    QVERIFY(a.minimizeAction()->isEnabled());

    // The tray menu holds the same action objects: one switch changes both.
    QMenu *trayMenu = a.tray()->contextMenu();
    QVERIFY(trayMenu->actions().contains(a.disconnectAction()));
    // Indexes start at 0, so with 9 entries the quit action at index 8 is the last one. The size
    // check comes first and ends the test on a mismatch, which keeps the two `at()` calls within
    // range.
    QCOMPARE(trayMenu->actions().size(), 9);
    QCOMPARE(trayMenu->actions().at(6), a.minimizeAction());
    QCOMPARE(trayMenu->actions().at(8), a.quitAction());

    auto *view = a.widget<QMenu>("menuVisualizza");
    QStringList names;
    // Identifies an entry by its object name, which doesn't change with the language, and falls
    // back on the visible text if there is no object name. That fallback is how "Trasparenza" gets
    // into the expected list.
    for (QAction *action : view->actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName().isEmpty() ? action->text() : action->objectName());
    QCOMPARE(names, (QStringList{"m_actionsShowKeypad", "m_actionsShowFunctions", "-", "m_actionExtendedMode",
                                 "m_actionsSlimMode", "-", "m_alwaysOnTopAction", "Trasparenza"}));
    QVERIFY(!a.widget<QMenu>("transparencyMenu")->isEnabled());
}

void TestZPGuiWiring::shortcutsByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("cti only") << 0;
    QTest::newRow("desk phone") << 1;
    QTest::newRow("softphone") << 2;
}

// Expects the same set of shortcuts in each mode, with only their connections depending on it. The
// call control keys are connected in modes 1 and 2 but not in mode 0.
void TestZPGuiWiring::shortcutsByMode()
{
    QFETCH(int, mode);
    build(mode);
    const QMap<QString, customShortcut *> shortcuts = access().shortcuts();
    // `QMap` returns its keys sorted and strings compare character by character, so "F10" stands
    // before "F5". A new shortcut has to be inserted at its sorted place in this list. Passing
    // this check also means that the lookups by key below find an entry.
    QCOMPARE(shortcuts.keys(), (QStringList{"Ctrl+F5", "Ctrl+F6", "Del", "End", "F10", "F11", "F12", "F5", "F6",
                                            "F7", "F8", "F9"}));
    // With application context a shortcut reacts whichever of the application's windows is active,
    // not just the main one.
    for (customShortcut *s : shortcuts)
        QCOMPARE(s->context(), Qt::ApplicationShortcut);

    const struct
    {
        const char *key;
        const char *slot;
        // True if the slot must be connected in all modes, false if only in a mode other than 0.
        bool always;
    } rows[] = {
        {"F9", "changeTab()", true}, {"F10", "changeTab()", true}, {"F11", "changeTab()", true},
        {"F12", "changeTab()", true}, {"End", "hangupActiveCall()", true}, {"F8", "setFocusOnMainNumEdit()", true},
        {"F6", "triggeruTransfer()", false}, {"Ctrl+F6", "triggeruTransfer()", false},
        {"F7", "triggeraTransfer()", false}, {"Del", "requestCancelTransfer()", false},
        {"F5", "holdActiveCall()", false}, {"Ctrl+F5", "retrieveHoldCall()", false},
    };
    for (const auto &row : rows) {
        const bool connected = QObject::disconnect(shortcuts.value(QLatin1String(row.key)), sig("activated()"),
                                                   m_gui.get(), slot(row.slot));
        // Checks both directions: a missing connection fails, and so does one that shouldn't be
        // there. For "F6" in mode 0 the expected value is false, so `disconnect` must find
        // nothing; in mode 2 it is true. For "F9" it is true in each mode. The key is the failure
        // message, since the loop gives no other hint which row failed.
        QVERIFY2(connected == (row.always || mode != 0), row.key);
    }
}

// Calls the window's slot directly with key texts, as the search fields do through their
// `sigShortcutRequested` signal, and watches the matching shortcut with a spy.
void TestZPGuiWiring::shortcutTextsReachTheirShortcut()
{
    build(1);
    const QMap<QString, customShortcut *> shortcuts = access().shortcuts();
    QSignalSpy f5(shortcuts.value(QStringLiteral("F5")), SIGNAL(activated()));
    m_gui->onShortcutRequested(QStringLiteral("F5"));
    QCOMPARE(f5.count(), 1);
    // An empty text and a key without a shortcut must be accepted quietly. The count has to stay
    // at 1, so neither may activate F5 a second time.
    m_gui->onShortcutRequested(QString());
    m_gui->onShortcutRequested(QStringLiteral("F4"));
    QCOMPARE(f5.count(), 1);
}

// A line edit normally uses End to move its cursor. This test sends the key to the search field
// and expects the hang-up shortcut to be activated nonetheless, and exactly once: a count of 2
// would mean the key arrived by two routes.
void TestZPGuiWiring::endInSearchFieldReachesHangUp()
{
    build(1);
    m_gui->show();
    // The key is sent only once the window is on screen, because keyboard handling for shortcuts
    // depends on a visible window. On a timeout the test ends here.
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    auto *search = access().widget<QLineEdit>("txtCdrSearch");
    QSignalSpy end(access().shortcuts().value(QStringLiteral("End")), SIGNAL(activated()));
    QTest::keyClick(search, Qt::Key_End);
    QCOMPARE(end.count(), 1);
}

// Each row gives the key text, the object name of the page that must become current, and that of
// the widget that must then have the focus. On the favourites page this is the table itself, on
// the others the search field.
void TestZPGuiWiring::tabKeysSwitchTabsAndFocus_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("focus");
    QTest::newRow("F9") << "F9" << "favouritesTabWidget" << "tvFavourites";
    QTest::newRow("F10") << "F10" << "extTabWidget" << "txtExtSearch";
    QTest::newRow("F11") << "F11" << "contactsTabWidget" << "txtContactsSearch";
    QTest::newRow("F12") << "F12" << "cdrTabWidget" << "txtCdrSearch";
}

void TestZPGuiWiring::tabKeysSwitchTabsAndFocus()
{
    QFETCH(QString, key);
    QFETCH(QString, page);
    QFETCH(QString, focus);
    build(0);
    m_gui->show();
    // `QApplication::focusWidget()` returns null while no window of the application is active.
    // Activating the window and waiting for it keeps the last comparison from dereferencing a null
    // pointer, as a failed wait leaves the function first.
    QApplication::setActiveWindow(m_gui.get());
    QVERIFY(QTest::qWaitForWindowActive(m_gui.get()));
    auto *tabs = access().widget<QTabWidget>("tabContactsWidget");
    // Starts on a different tab from the one expected, so that the test can't pass without a
    // switch. F9 starts at index 1, the other keys at index 0; this relies on the favourites page
    // being the first tab, so reordering tabs means looking at this line too.
    tabs->setCurrentIndex(key == QLatin1String("F9") ? 1 : 0);
    m_gui->onShortcutRequested(key);
    QCOMPARE(tabs->currentWidget()->objectName(), page);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

// Checks the data stored in the transparency actions. The value falls as the number in the name
// rises: 20 goes with 0.8, that is 1 - 0.2, and 80 goes with 0.2.
void TestZPGuiWiring::transparencyValues()
{
    build(0);
    const struct
    {
        const char *name;
        double value;
        // The stored type is checked apart from the value, since `toReal()` would hide a
        // difference: the first action holds an integer 1 that converts to 1.0, while the others
        // hold doubles.
        int type;
    } rows[] = {{"m_Layered_0_Action", 1.0, QMetaType::Int}, {"m_Layered_20_Action", 0.8, QMetaType::Double},
                {"m_Layered_40_Action", 0.6, QMetaType::Double}, {"m_Layered_60_Action", 0.4, QMetaType::Double},
                {"m_Layered_80_Action", 0.2, QMetaType::Double}};
    for (const auto &row : rows) {
        QAction *action = access().action(row.name);
        QCOMPARE(int(action->data().type()), row.type);
        // `QCOMPARE` compares doubles with a small relative tolerance, so fractions like 0.6 that
        // have no exact binary form don't cause false failures.
        QCOMPARE(action->data().toReal(), row.value);
    }
}

// Supplies `main()` with a `QApplication`, which widgets need. The moc output is included after it
// because the class with `Q_OBJECT` is defined in this source file and not in a header.
QTEST_MAIN(TestZPGuiWiring)
#include "tst_zpguiwiring.moc"
