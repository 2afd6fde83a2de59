/*
 * Binds the signals of the main window's widgets, timers, menu actions and helper objects to the
 * code that reacts to them. Three methods split the work by area, and each hands a table of rows
 * to connectAll, which makes one Qt connection per row with the window as receiver. Connections
 * that need a lambda, a function pointer or another receiver are made separately. The sender
 * pointers are read when a table is built, so the objects must exist before these methods run, and
 * an object swapped in later is not wired. Each method is meant to run once per window, since many
 * of its connections would double on a second run.
 */
#include "mainwindow/zpgui.h"

#include "directory/customtreeview.h"
#include "directory/dropwidget.h"
#include "settings/zsettingsdialog.h"

#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

namespace {

// One connection of the window's wiring, by text signatures.
struct Wire
{
    // Borrowed pointer that must not be null, because connect refuses a null sender.
    const QObject *sender;
    // Text from SIGNAL() or SLOT(), matched at run time. A misspelt name still compiles and shows
    // up only as a Qt warning, with that row left unconnected.
    const char *signal;
    // The slot may take fewer arguments than the signal sends, but those it takes must match in
    // type and order. So textChanged(QString) can drive triggerCdrSearch(), which drops the text.
    const char *slot;
    Qt::ConnectionType type;
};

// Refuses a connection when the same sender, signal, receiver and slot are already joined. Wiring
// such a row twice still gives one slot call per signal. The check does not work for lambdas.
const Qt::ConnectionType U = Qt::UniqueConnection;
// Makes no check for duplicates: a row wired twice runs its slot twice per signal. Qt picks the
// delivery at emit time, direct in the receiver's own thread and queued from another.
const Qt::ConnectionType A = Qt::AutoConnection;

} // namespace

static void connectAll(QObject *receiver, std::initializer_list<Wire> wires)
{
    // Row order matters where one signal has several slots on the same thread, since Qt calls them
    // in the order they were connected.
    for (const Wire &w : wires)
        QObject::connect(w.sender, w.signal, receiver, w.slot, w.type);
}

void ZPGui::connectFormAndTimers()
{
    // Twelve keys share one slot, and clicked() passes nothing that names the key, so the slot has
    // to find out for itself which one was pressed.
    for (QPushButton *key : {bt0, bt1, bt2, bt3, bt4, bt5, bt6, bt7, bt8, bt9, btAst, btPound})
        connect(key, SIGNAL(clicked()), this, SLOT(onNumPadClicked()), U);

    // Enter in the number field and the call button lead to the same slot, so both start from one
    // path. The timer rows only tie timeouts to slots; nothing here starts a timer.
    connectAll(this, {
        {edtCallerNumber, SIGNAL(sigEnter()), SLOT(phoneTxtEnterKeyClicked()), U},
        {edtCallerNumber, SIGNAL(sigDigitClicked(QString)), SLOT(digitClicked(QString)), U},
        {edtCallerNumber, SIGNAL(sigShortcutRequested(QString)), SLOT(onShortcutRequested(QString)), A},
        {edtCallerNumber, SIGNAL(sigShowCompleter()), SLOT(onShowCompleterRequested()), A},
        {btnStartAudioCall, SIGNAL(clicked()), SLOT(phoneTxtEnterKeyClicked()), U},
        {btnDnd, SIGNAL(clicked()), SLOT(dndTrigger()), U},
        {btnRedirect, SIGNAL(clicked()), SLOT(redirectTrigger()), U},
        {btnMail, SIGNAL(clicked()), SLOT(requestVoiceMail()), U},
        {btnConference, SIGNAL(clicked()), SLOT(requestConference()), U},
        {btnDualRingToggle, SIGNAL(clicked()), SLOT(toggleDualRing()), U},
        {btnSendSMS, SIGNAL(clicked()), SLOT(onSmsSendRequest()), U},
        {btnSVP, SIGNAL(clicked()), SLOT(onSupervisorPanelTrigger()), U},

        {m_contactSearchTimer, SIGNAL(timeout()), SLOT(triggerContactSearch()), U},
        {m_missedCallBlinkTimer, SIGNAL(timeout()), SLOT(updateCdrIcon()), U},
        {m_extSearchTimer, SIGNAL(timeout()), SLOT(triggerExtSearch()), U},
        {m_reconnectTimer, SIGNAL(timeout()), SLOT(connectToZ()), U},
        {m_extenStatusTimer, SIGNAL(timeout()), SLOT(onUpdateExtenStatus()), A},
        {m_contactsRefreshTimer, SIGNAL(timeout()), SLOT(refreshContatcsList()), A},
    });
}

void ZPGui::connectViews()
{
    // Favourites and extensions share their click, double-click and context menu slots, while
    // contacts have a menu slot of their own. customContextMenuRequested is emitted only by views
    // whose context menu policy is Qt::CustomContextMenu. The search fields share
    // setFocusOnTable(), which is not told which field the arrow key came from.
    connectAll(this, {
        {tvFavourites, SIGNAL(doubleClicked(const QModelIndex &)), SLOT(onDblClickedOnContactsTable(const QModelIndex &)), U},
        {tvFavourites, SIGNAL(customContextMenuRequested( const QPoint& )), SLOT(ext_cxtMenu( const QPoint& )), U},
        {tvFavourites, SIGNAL(clicked(const QModelIndex &)), SLOT(onClickedOnContactsTable(const QModelIndex &)), U},
        {tvExtensions, SIGNAL(doubleClicked(const QModelIndex &)), SLOT(onDblClickedOnContactsTable(const QModelIndex &)), A},
        {tvExtensions, SIGNAL(customContextMenuRequested( const QPoint& )), SLOT(ext_cxtMenu( const QPoint& )), A},
        {tvExtensions, SIGNAL(clicked(const QModelIndex &)), SLOT(onClickedOnContactsTable(const QModelIndex &)), A},
        {tvFavourites, SIGNAL(sigCallRequested(QString)), SLOT(startAudioCall(QString)), U},
        {txtExtSearch, SIGNAL(textChanged(QString)), SLOT(updateExtSearchResults(QString)), A},
        {tvExtensions, SIGNAL(sigCallRequested(QString)), SLOT(startAudioCallRequested(QString)), U},
        {txtExtSearch, SIGNAL(sigDownArrowClicked()), SLOT(setFocusOnTable()), U},
        {txtExtSearch, SIGNAL(sigShortcutRequested(QString)), SLOT(onShortcutRequested(QString)), A},
        {txtContactsSearch, SIGNAL(textChanged(QString)), SLOT(updateSearchResults(QString)), A},
        {tvContacts, SIGNAL(doubleClicked(const QModelIndex &)), SLOT(onDblClickedOnContactsTable(const QModelIndex &)), A},
        {tvContacts, SIGNAL(customContextMenuRequested( const QPoint& )), SLOT(cont_cxtMenu( const QPoint& )), A},
        {tvContacts, SIGNAL(sigCallRequested(QString)), SLOT(startAudioCallRequested(QString)), U},
        {txtContactsSearch, SIGNAL(sigDownArrowClicked()), SLOT(setFocusOnTable()), U},
        {txtContactsSearch, SIGNAL(sigShortcutRequested(QString)), SLOT(onShortcutRequested(QString)), A},
        {btnAddContact, SIGNAL(clicked()), SLOT(onAddNewContactRequired()), A},
        {tvCdr, SIGNAL(customContextMenuRequested( const QPoint& )), SLOT(cdr_cxtMenu( const QPoint& )), A},
        {cdrDateFrom, SIGNAL(dateChanged(const QDate &)), SLOT(setDateFilter()), A},
        {cdrDateTo, SIGNAL(dateChanged(const QDate &)), SLOT(setDateFilter()), A},
        {txtCdrSearch, SIGNAL(textChanged(QString)), SLOT(triggerCdrSearch()), A},
        {txtCdrSearch, SIGNAL(sigDownArrowClicked()), SLOT(setFocusOnTable()), U},
        {txtCdrSearch, SIGNAL(sigShortcutRequested(QString)), SLOT(onShortcutRequested(QString)), A},
        {cbMissedCalls, SIGNAL(stateChanged(int)), SLOT(onMissedCallsRequested(int)), A},
    });
    // Ringing lamps get their animated label once they come into sight.
    for (CustomTreeView *view : {tvExtensions, tvFavourites}) {
        // The view is captured by value because the loop variable is gone by the time a signal
        // arrives. Each view thus gets its own lambda, and scrolling tvExtensions places labels in
        // tvExtensions only.
        const auto place = [this, view] { placeRingingLabels(view); };
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, place);
        // Rows added or removed, or a resized view, can change the range while the scroll position
        // stays put, so valueChanged alone would miss rows that come into sight.
        connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, this, place);
        connect(view, &QTreeView::expanded, this, place);
        // Collapsing a branch pulls the rows below it upwards, which can bring new ones into sight
        // just as expanding does.
        connect(view, &QTreeView::collapsed, this, place);
        // Queued so that the labels are placed after control returns to the event loop. The view
        // sorts on this same signal, and a direct call could run while the rows are still in their
        // old order.
        connect(view->header(), &QHeaderView::sortIndicatorChanged, this, place, Qt::QueuedConnection);
    }
    // The call log's columns follow a border moved by hand and the view's
    // width.
    connect(tvCdr->header(), &QHeaderView::sectionResized, this,
            [this](int section) { onCallLogSectionResized(section); });
    // The filter sits on the viewport because its width leaves out the vertical scroll bar, so it
    // also changes when that bar appears or goes. The events arrive in the window's eventFilter.
    tvCdr->viewport()->installEventFilter(this);
    // Both viewports report to the same filter, which must compare the watched object to tell them
    // apart.
    tvContacts->viewport()->installEventFilter(this);
}

void ZPGui::connectSendersAndActions()
{
    // Several actions share a slot: four call actions run callContact() and four message actions
    // run onSmsSendRequest(), none passing an argument. The settings dialog sends phone call
    // events as well as changed settings, and its call rows mostly carry a qulonglong that the
    // slots receive unchanged. Helpers held as members are passed by address.
    connectAll(this, {
        {queuesGui, SIGNAL(sigTransferToOperator(QString)), SLOT(onTransferCallRequested(QString)), A},
        {queuesGui, SIGNAL(sigUTransferToOperator(QString)), SLOT(onUTransferCallRequested(QString)), A},
        {lblInputAudio, SIGNAL(clicked()), SLOT(muteInputAudio()), A},
        {lblOutputAudio, SIGNAL(clicked()), SLOT(muteOutputAudio()), A},
        {hsldInputAudio, SIGNAL(valueChanged(int)), SLOT(setInputAudioValue(int)), A},
        {hsldOutputAudio, SIGNAL(valueChanged(int)), SLOT(setOutputAudioValue(int)), A},

        {m_actionCallCdr, SIGNAL(triggered()), SLOT(callContact()), A},
        {m_actionCallExten, SIGNAL(triggered()), SLOT(callContact()), A},
        {m_actionCallContact, SIGNAL(triggered()), SLOT(callContact()), A},
        {m_actionCallMobile, SIGNAL(triggered()), SLOT(callContact()), A},
        {m_actionSmsExten, SIGNAL(triggered()), SLOT(onSmsSendRequest()), A},
        {m_actionSmsContact, SIGNAL(triggered()), SLOT(onSmsSendRequest()), A},
        {m_actionSmsContact2, SIGNAL(triggered()), SLOT(onSmsSendRequest()), A},
        {m_actionPickUp, SIGNAL(triggered()), SLOT(callPickUp()), A},
        {m_actionPickUpInvite, SIGNAL(triggered()), SLOT(callPickUpInvite()), A},
        {m_actionEmailExten, SIGNAL(triggered()), SLOT(emailExtContact()), A},
        {m_actionChatExten, SIGNAL(triggered()), SLOT(chatExtContact()), A},
        {m_actionTransferExten, SIGNAL(triggered()), SLOT(transferToExt()), A},
        {m_actionForwardExten, SIGNAL(triggered()), SLOT(uTransferToExt()), A},
        {m_actionUpdateContact, SIGNAL(triggered()), SLOT(onUpdateContactRequested()), A},
        {m_actionDeleteContact, SIGNAL(triggered()), SLOT(onDeleteContactRequested()), A},
        {m_actionAddContact, SIGNAL(triggered()), SLOT(onAddNewContactRequired()), A},
        {m_actionSmsCdr, SIGNAL(triggered()), SLOT(onSmsSendRequest()), A},

        {m_settingsDialog, SIGNAL(sigZsettingsChanged()), SLOT(reconnectToZ()), A},
        {m_settingsDialog, SIGNAL(sigDropAreaChanged(bool)), SLOT(setDropAreaVisible(bool)), A},
        {m_settingsDialog, SIGNAL(sigRestartRequested(bool)), SLOT(quitApplication(bool)), A},
        {m_settingsDialog, SIGNAL(sigGuiLanguageChanged(int)), SLOT(onLanguageChangeRequested(int)), A},
        {m_settingsDialog, SIGNAL(sigAudioDeviceChanged()), SLOT(onAudioDevicesChange()), A},
        {m_settingsDialog, SIGNAL(sigIsPhoneApiAvailable(bool,QString,int)), SLOT(setPhoneApiAvailable(bool,QString,int)), A},
        {m_settingsDialog, SIGNAL(sigPApiDndStatusChanged(bool)), SLOT(enableDoNotDisturb(bool)), A},
        {m_settingsDialog, SIGNAL(sigPApiConnectedCall(QString,qulonglong)), SLOT(onPApiConnectedCall(QString,qulonglong)), A},
        {m_settingsDialog, SIGNAL(sigPApiDisconnectedCall(qulonglong)), SLOT(onPApiDisconnectedCall(qulonglong)), A},
        {m_settingsDialog, SIGNAL(sigPApiHangupRefused(qulonglong)), SLOT(onPApiHangupRefused(qulonglong)), A},
        {m_settingsDialog, SIGNAL(sigPApiHoldCall(qulonglong,bool)), SLOT(setLineOnHold(qulonglong, bool)), A},
        {m_settingsDialog, SIGNAL(sigPApiMissedCall(QString,qulonglong)), SLOT(onMissedIncomingCall(QString,qulonglong)), A},
        {m_settingsDialog, SIGNAL(sigPApiAuthFailed()), SLOT(onPhoneApiAuthFailed()), A},
        {m_settingsDialog, SIGNAL(sigPApiPhoneReachable(bool)), SLOT(onPhoneReachable(bool)), A},
        {m_settingsDialog, SIGNAL(sigPApiIncomingCall(QString,QString,qulonglong)), SLOT(onPApiIcomingCall(QString,QString,qulonglong)), A},
        {m_settingsDialog, SIGNAL(sigPApiOutgoingCall(QString,QString,qulonglong)), SLOT(onPApiOutgoingCall(QString,QString,qulonglong)), A},
        {m_settingsDialog, SIGNAL(sigZctiServicesChanged()), SLOT(onZctiServicesChanged()), A},

        {m_dropWidget, SIGNAL(sigStartNewCall(QString)), SLOT(startCall(QString)), A},
        {m_clipboard, SIGNAL(dataChanged()), SLOT(onClipboardChanged()), U},
        {this, SIGNAL(sigCloseActiveLineWidgets(qulonglong)), SLOT(closeTransferCallDlg(qulonglong)), A},
        {queuesGui, SIGNAL(sigQueueStatsUpdated()), SLOT(onQueueStatsUpdated()), A},
        {queuesGui, SIGNAL(sigSetOperatorPaused(bool,int,QString)), SLOT(onQueuePauseStatusUpdateRequest(bool,int,QString)), A},
        {m_trayIcon, SIGNAL(activated(QSystemTrayIcon::ActivationReason)), SLOT(trayIconActivated(QSystemTrayIcon::ActivationReason)), A},
        {m_trayIcon, SIGNAL(messageClicked()), SLOT(onSystemTrayMessageClicked()), A},
        {&m_contactsModelBuilder, SIGNAL(modelReady(QStandardItemModel*)), SLOT(onContactsModelReady(QStandardItemModel*)), A},
        {&m_cdrDecorator, SIGNAL(modelReady(QStandardItemModel*,QByteArray,QStringList)), SLOT(onCdrModelDecorated(QStandardItemModel*,QByteArray,QStringList)), A},
    });
    // Made outside the table because the receiver is queuesGui, while every row there ends at the
    // window.
    connect(qscrollArea, SIGNAL(sigQueueScrollBarResized(QSize)), queuesGui, SLOT(adjustLayout(QSize)));
    // The function pointer form is checked by the compiler, so changing the arguments of either
    // side without the other breaks the build instead of failing at run time.
    connect(&m_extensionRowsBuilder, &ExtensionRowsBuilder::rowsReady, this, &ZPGui::onExtensionRowsReady);
}
