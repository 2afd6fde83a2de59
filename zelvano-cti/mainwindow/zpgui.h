#pragma once

#include "ui_wdgzelvanophone.h"

#include "mainwindow/deskphonecalls.h"
#include "mainwindow/ztracedmutex.h"

#include "directory/calllogdecorator.h"
#include "directory/contactsmodelbuilder.h"
#include "directory/extensionrowsbuilder.h"
#include "directory/zctiextendetails.h"

#include "zctirecords.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QIcon>
#include <QInputDialog>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QMargins>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class AutomaticActionLauncher;
class CallLogDateRange;
class CdrFilterProxyModel;
class ContactFilterProxyModel;
struct ContactDetails;
class CustomTreeView;
class CtiCallInfo;
class CustomLineArea;
class WindowScrollArea;
class LineTabOrder;
class DateFilterProxyModel;
class DlgContactEdit;
class DlgZphone;
class ExtenFavouriteFilterProxyModel;
class ExtenFilterProxyModel;
class PhoneApi;
class QClipboard;
class QDropEvent;
class QMovie;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QTranslator;
class QTreeView;
class ZCtiLib;
class ZPEngine;
class ZSettingsDialog;
class ZspMainWidget;
class cdrItemDelegate;
class contactItemDelegate;
class customShortcut;
class dropWidget;
class extenItemDelegate;
class wdgActiveLine;
class wdgBalloonMessage;
class wdgBookedLine;
class wdgChatTab;
class wdgIncomingCallLine;
class wdgOnHoldLine;

// The main window: owns the settings dialog, the CTI library object and its
// session, the form with its menus, shortcuts and tray icon, the timers and
// the maps of the call lines.
//
// Where each family of members lives:
//   zpgui.cpp          construction, destruction, the form's set-up
//   zpgui_accessibility.cpp  names for a screen reader, the lines' Tab order,
//                      the number field's keyboard
//   zpgui_wiring.cpp   the connections of the form, timers and senders
//   zpgui_session.cpp  logger, CTI library object, login, login answer,
//                      periodic requests, log-off, loss, reconnection, quit
//   zpgui_actions.cpp  icons, actions, menus, missed-call blink, log mail
//   zpgui_tray.cpp     tray icon, tray picture, window icon
//   zpgui_views.cpp    language, slim/extended, on-top, opacity, visually
//                      impaired style, keypad, shortcuts, event overrides
//   zpgui_callstart.cpp  calls started from the number field, the views,
//                      drops, menus and local requests; SIP errors of a
//                      call; booked calls
//   zpgui_chat.cpp     chat windows of the extensions
//   zpgui_directory.cpp  extension list, presence and lamps, phonebook,
//                      favourites
//   zpgui_contextmenus.cpp  context menus of the directory views, their
//                      entries, contact editing, double clicks
class ZPGui : public QMainWindow, private Ui::wdgZelvanoPhone
{
    Q_OBJECT

public:
    // Line id that names no line.
    static constexpr qulonglong NoLineId = 99999999;
    // Operating modes.
    enum ClientMode { CtiOnly = 0, DeskPhone = 1, Softphone = 2 };
    // What the event loop returns when the program must start again.
    static constexpr int RestartExitCode = -123456789;

    ZPGui(QString user, QString password, QString address, QWidget *parent = nullptr,
          Qt::WindowFlags flags = Qt::WindowFlags());
    ~ZPGui() override;

signals:
    void sigCloseActiveLineWidgets(qulonglong lineId);

public slots:
    // Shortcuts.
    void createShortcuts();
    void onShortcutRequested(QString key);

    // CTI session.
    void connectToZ();
    void reconnectToZ();
    void disconnectFromZ();
    void connectedToZ(QString sipSecret = QString(), int ccrole = 0, QString clientIpAddress = QString(),
                      QString zelvanoFwVers = QString(), QString fwWarningMsg = QString());
    void disconnectedFromZ(QString reason = QString());
    void requestPeriodicData();
    void onUpdateExtenStatus();
    void refreshContatcsList();
    void quitApplication(bool isRestartRequired = false);
    // The session must end without the user (the desktop logs out, the
    // display is gone): the quit without its question.
    void quitWithoutAsking();
    // The same when the display is gone: nothing may be drawn or shown any
    // more, since the first request to the dead display ends the process.
    void quitWithoutDisplay();

    // Actions and menus.
    void createIcons();
    void retranslateActions();
    void updateCdrIcon();
    void onZctiMissedCall();
    void onUpdateCdrCurrentDate();

    // Tray.
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void showTrayMessage();
    void updateTrayIcon();
    void changeWindowIcon(QIcon icon);
    void onShowKeypadTriggered();

    // Language and view modes.
    void onLanguageChangeRequested(int index);
    void onSlimModeSelected();
    void onExtendedModeSelected();
    void onAlwaysOnTopRequested(bool on);
    void setTransparency(double opacity);
    void onTransparencyChangeRequest();
    void onVimpairedViewRequested(bool on);
    void onShowFuncButtonsTriggered();
    // After the call lines changed; wholeWindow: after a change of the
    // window's make-up (back from slim), every layout is measured again.
    void adjustLayout(bool wholeWindow = false);
    void changeTab();
    void digitClicked(QString digit);
    void onNumPadClicked();
    void openConfigurationPanel();
    void openZelvanoPbxUrl();
    void sendLogToSupport();

    void closeTransferCallDlg(qulonglong lineId);

    // Slots that do nothing.
    void moveFocus();
    void queueTrigger();
    void onEnqueuedCallsCountChanged(int count);
    void onLockLayoutRequested(bool lock);
    void answerQExtCall();
    void answerDExtCall();
    void answerLocalCall();
    void answerRetCall();

    // Connected by the wiring: call events, directory, services, queues and
    // audio of the window.
    void notifyCall(QString uniqueId, QString from, QString toChannel, QString originQ = QString());
    void onAnsweredCall(QString uniqueId, QString to, QString from, QString remoteCallerId);
    void onFinishedCall(QString uniqueId, QString from, QString remoteNum, QString remoteName);
    void recvdMessage(QString sender, QString msg);
    void recvdMailBoxStatus(int count);
    void recvdPhonebook(PhoneBookList books);
    void recvdExtenList(PhoneBookEntryList list);
    // The rows of the newest extension list, made off this thread, go in.
    void onExtensionRowsReady(ExtensionRowsBuilder::Batch *batch);
    void updateExtenListStatus(ExtenStatusList list);
    void updateExtenStatus(ExtenStatus status);
    void recvdCdr(QStandardItemModel *model);
    void recvdParkCallNotify(QString caller, QString room, QString timeout);
    void setZServicesCodes(QString servicesXml);
    void recvdNewMsgWaitinig(QString waiting, QString newMsg, QString oldMsg);
    void onChannelStatusRecvd(QString channel, QString callerId);
    void peerDataReceived(QString exten, QString callerId, QString codecsOrder, QString userAgent,
                          QString peerStatus, QString ipAddress);
    void onApiRestErrorReceived(QString errorMsg);
    void onExtenMobileNumRcvd(QString mobileNum);
    void onUpdatedZServBlfStatusRcvd(QString serviceNum, QString state, QString blfContext);
    void onSmsSuccessfullySent();

    void phoneTxtEnterKeyClicked();
    void onShowCompleterRequested();
    void dndTrigger();
    void redirectTrigger();
    void requestVoiceMail();
    void requestConference();
    void toggleDualRing();
    void onSmsSendRequest(QString dst = QString(), QString msg = QString());
    void onSupervisorPanelTrigger();
    void triggerContactSearch();
    void triggerExtSearch();
    void onDblClickedOnContactsTable(const QModelIndex &index);
    void onClickedOnContactsTable(const QModelIndex &index);
    void ext_cxtMenu(const QPoint &pos);
    void cont_cxtMenu(const QPoint &pos);
    void cdr_cxtMenu(const QPoint &pos);
    void startAudioCall(QString callee);
    void startAudioCallRequested(QString callee);
    void updateExtSearchResults(QString text);
    void updateSearchResults(QString text);
    void setFocusOnTable();
    void setFocusOnMainNumEdit();
    void onAddNewContactRequired();
    void setDateFilter();
    void triggerCdrSearch();
    void onMissedCallsRequested(int state);
    void onTransferCallRequested(QString target);
    void onUTransferCallRequested(QString target, qulonglong lineId = NoLineId);
    int muteInputAudio();
    int muteInputAudio(bool mute);
    int muteOutputAudio();
    int setInputAudioValue(int value);
    int setOutputAudioValue(int value);
    void callContact();
    void emailExtContact();
    void chatExtContact();
    void transferToExt();
    void uTransferToExt();
    void onUpdateContactRequested();
    void onDeleteContactRequested();
    void callPickUp();
    void callPickUpInvite();
    void onCallBooked();
    void onCallBookingCanceled();
    void pauseQs();
    void setDropAreaVisible(bool visible);
    void onAudioDevicesChange();
    void setPhoneApiAvailable(bool available, QString phone, int supported);
    void enableDoNotDisturb(bool enable);
    wdgActiveLine *openActiveLine(QString speaker, qulonglong lineId, QString queueInfo = QString(),
                                  int callStatus = 1);
    void onDisconnectedCall(qulonglong lineId);
    void setLineOnHold(qulonglong lineId, bool active);
    void onMissedIncomingCall(QString remote, qulonglong lineId);
    void onPhoneReachable(bool reachable);
    void onPhoneApiAuthFailed();
    void onPApiIcomingCall(QString remote, QString name, qulonglong lineId);
    void onPApiOutgoingCall(QString remote, QString name, qulonglong lineId);
    // The phone's connected and disconnected callbacks.
    void onPApiConnectedCall(QString remote, qulonglong lineId);
    void onPApiDisconnectedCall(qulonglong lineId);
    // The phone has no call to hang up on the line.
    void onPApiHangupRefused(qulonglong lineId);
    void onZctiServicesChanged();
    void startCall(QString number, int type = 0);
    void onClipboardChanged();
    void onQueueStatsUpdated();
    void onQueuePauseStatusUpdateRequest(bool pause, int exten, QString queueIdStr);
    void onSystemTrayMessageClicked();
    void onContactsModelReady(QStandardItemModel *model);
    // A call log decorated off the GUI thread: installed, unless it holds
    // the calls already shown.
    void onCdrModelDecorated(QStandardItemModel *model, const QByteArray &digest,
                             const QStringList &unknownDispositions);
    void hangupActiveCall();
    void triggeruTransfer();
    void triggeraTransfer();
    void requestCancelTransfer();
    void holdActiveCall();
    void retrieveHoldCall();
    void onStatsPeriodChanged(QString from, QString to);
    void onQueuePauseStatusChanged(QString queueIdStr, qulonglong msecs, bool paused);
    void onUpdatedQueuesList(const QMap<QString, QString> &queues);
    void onUpdatedMCT(int queueId, QString mct);
    void onUpdatedMWT(int queueId, QString mwt);
    void onUpdateLostCalls(int queueId, int lost);
    void onUpdatedCompletedCalls(int queueId, int count);
    void onUpdatedLocalCompletedCalls(int queueId, int count);
    void onUpdatedLastCall(int queueId, QString lastCall);
    void onUpdatedEnqueuedCallsCount(int queueId, int count, qulonglong maxHoldTime);

    // CTI call events (zpgui_callevents.cpp).
    void finalizeCall(qulonglong lineId, QString queueInfo);
    // Automatic actions (zpgui_automaticactions.cpp).
    void triggerAutomaticActions(int event, QString num, QString name, QString uid, QString company,
                                 QString unit, QString queueName = QString());
    // A launched action's URL could not be opened or its program started.
    void onAutomaticActionFailed(bool url, const QString &loggedNumber);
    // PBX service codes and features (zpgui_servicecodes.cpp).
    bool isZServiceCode(QString number);
    void enableRedirect(bool on);
    void updateRedirect(bool active, QString number);
    void handleDualRingToggle();
    void updateVoiceMailContents(int count);
    void onBaloonMsgClosing(qulonglong lineId);
    // Desk-phone availability and session slots (zpgui_deskphone.cpp).
    bool checkForActiveCalls();
    void refreshQueueStats();
    // Softphone start and registration (zpgui_softphone.cpp).
    void accountIsRegistered();
    void accountIsUnregistered();
    void accountRegistrationFailed();
    void sipEngineErrorMessageReceived(int code);
    void onZPengineError(int level, QString text);
    void onZPengineWarning(QString text);
    // SMS, park, record and transfer requests (zpgui_requests.cpp).
    void sendSms(QString dst, QString msg);
    void askForParkCall(qulonglong lineId);
    void askForAMIParkCall(QString localChannel, QString remoteChannel);
    void askForRecordCall(qulonglong lineId);
    void onAPITriggerRecCall();
    void onJoinLinesRequested(QString channel1, QString channel2);
    void changeOnHoldStatusFailed(qulonglong lineId);
    void checkTransferLine(qulonglong lineId);
    void setTransferMode();
    void setCallInProgress(bool inProgress);
    void onDropCallEvent(QDropEvent *event);
    void onPlantronicsHeadsetAttached(QString device, QString input, QString output);
    void onPlantronicsHeadsetDetached(QString deviceName);
    // Queue pause state (zpgui_queuestatus.cpp).
    void setPaused(bool allPaused, bool somePaused);
    // Audio controls (zpgui_audio.cpp).
    void updateOutputDevVolume(double volume);
    // Directory views (zpgui_directory.cpp, zpgui_directoryglue.cpp).
    void changeBlfItem(QStandardItem *item, CustomTreeView *view);
    void refreshBlfItems(QTreeView *view);
    // As above; `spoken`, indexed by source row, marks with 1 the rows whose
    // spoken text is due: a visited row gets it from the description built
    // anyway and its mark goes to 0.
    void refreshBlfItems(QTreeView *view, QVector<char> *spoken);
    void initExtensionsModel();
    // As above, the model then holding these rows (kind, state, number,
    // names, company, unit, favourite each).
    void initExtensionsModel(const QVector<QList<QStandardItem *>> &rows);
    void resetExtensionsTables(CustomTreeView *view);
    void keepHeaderState(QTreeView *view, int columns);
    // Closes every line widget of the desk phone (ringing, active, held).
    void closeDeskPhoneLines();
    // "Tel. associato: " with the desk phone, and whether it answers.
    void showAssociatedPhone();
    void restoreHeaderState(QTreeView *view);
    void resetContactTables(CustomTreeView *view);
    // Fits the contacts' name and details columns to their texts once, when
    // a fit is due and the view is shown.
    void fitContactNames();
    void dblClickedOnCdrTable(const QModelIndex &index);
    // Context menus (zpgui_contextmenus.cpp).
    void uTransferToCont();

public:
    // Log form of a number: all but its last three characters, then "XXX".
    static QString maskNumber(const QString &number);
    // The number without the first service code it starts with.
    QString stripServiceCodePrefix(const QString &number) const;
    // A number as people write it ("+39 333 000-0200") as it is dialled:
    // "+" as "00", without blanks, dashes, dots, commas, quotes, slashes and
    // brackets.
    static QString dialableNumber(const QString &number);
    // Adds or removes the DND, forward and pause suffixes of the tray tooltip.
    void updateTrayStatusSuffixes();
    // The hexadecimal suffix of a PBX channel ("SIP/201-0000002a" -> 42), 0
    // when it has none.
    static qulonglong lineIdFromChannel(const QString &channel);
    // "Coda: " + the queue's name, empty for a queue the panel does not know.
    QString getQueueLabel(const QString &originQ) const;
    qulonglong getLineIdFromZctiCallsMap(const QString &uniqueId);
    // The caller of a number: an extension's or a contact's name, company
    // and unit; never null, empty fields when nothing matches.
    QSharedPointer<ContactDetails> resolveContactNumber(QString number);
    // The overall pause state from the per-queue pause flags.
    void updatePausedFromQueues();

public slots:
    void notifyCallToOperator(int notificationType);
    void closeWdgActiveLine(qulonglong lineId);

    // Active and held lines (zpgui_lines.cpp).
    int confirmHoldForNewCall();
    void onRestartHoldLineRequested(qulonglong lineId);
    void askForHoldCall(qulonglong lineId, bool active);
    void hangupCall(qulonglong lineId);
    void zctiHangupCall(QString channel, qulonglong lineId = NoLineId);
    void remoteRinging(int line);
    void callEstablished(int line);
    void showCallAnswered(int line);
    void updateCallDuration(int line, int seconds);
    void updateOutgoingPeakLevel(int line, int level);
    void updateActiveLine(QString name, qulonglong lineId);
    void callFinished(int line);
    // Incoming calls (zpgui_incoming.cpp).
    void incomingAudioCall(qulonglong lineId, QString callerText);
    void openBaloonMsg(QString message, QString number, int kind, qulonglong lineId, QString origin = QString());
    void openIcomingCallLineWdg(qulonglong lineId, QString callerText, QString unused, QString channel = QString(),
                                QString origin = QString(), QString sender = QString());
    void answerIncomingCall(qulonglong lineId, QString number);
    void refuseIncomingCall(qulonglong lineId, QString text);
    void ignoreIncomingCall(qulonglong lineId, QString text);
    void transferIncomingCall(qulonglong lineId, QString caller, QString destination = QString());
    void callCanceled(int line);
    void onAnswerIncomingCallRequested(qulonglong lineId);
    // Call start, local call requests and booked calls (zpgui_callstart.cpp).
    void onAmiCallRequested(QString unused, QString number);
    void onAPIMakeCallRequested(QString number);
    void sipErrorMessageReceived(int line, int sipCode, QByteArray text);
    // Directory glue (zpgui_directoryglue.cpp).
    bool isExtenNum(QString number);
    // Transfers (zpgui_transfers.cpp).
    void askForUnTransferEstablishedCall(qulonglong lineId, QString dstCallee = QString());
    void requestUnTransferEstablishedCall(qulonglong lineId, customShortcut *sender = nullptr);
    void requestTransferEstablishedCall(qulonglong lineId);
    void askForTransferEstablishedCall(qulonglong lineId);
    void attendedTransferCall(QString target, qulonglong lineId = NoLineId, QString channelToTransfer = QString());
    void cancelCallTranfer(qulonglong lineId);

public:
    // The bare number at the end of a caller text ("\"Anna\"\n0*0612" -> "0612").
    static QString callerDisplayText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    friend class ZPGuiTestAccess;
    friend class ZPGuiCallsTestAccess;
    friend class ZPGuiLinesTestAccess;
    friend class ZPGuiCallStartTestAccess;
    friend class ZPGuiDirectoryTestAccess;
    friend class ZPGuiSoftphoneTestAccess;

    // The contacts model's row of the contact (not one of its numbers)
    // selected in the contacts view, or -1; the caller holds
    // m_muxContactsModel.
    int selectedContactRow() const;
    // Asks whether a call may still be transferred to a busy extension;
    // true when the target is not a busy extension or the user says yes.
    bool confirmTransferToBusyExtension(const QString &target);
    // Asks for the number a line's call goes to: false when the user
    // cancels or the call ends meanwhile.
    bool askTransferTarget(qulonglong lineId, const QString &title, QString *target);

    // Line bookkeeping shared by the call handlers (zpgui_lines.cpp,
    // zpgui_incoming.cpp).
    void restoreSearchPlaceholders();
    void resetCallFlags();
    void hideBalloon(qulonglong lineId);
    // Takes the line's balloon out of the map and lets it slide away.
    void retireBalloon(qulonglong lineId);
    // The lowest place in the stack of balloons that no balloon shown (or
    // still sliding away) holds, among those the screen has room for; -1
    // when every place is taken.
    int freeBalloonSlot() const;
    // Shows a balloon of the map in the lowest free place, or lets it wait
    // for one (the balloon lock held).
    void placeBalloon(wdgBalloonMessage *balloon);
    // A balloon still waiting for a place goes at once, out of the map:
    // false for one shown.
    bool dropWaitingBalloon(wdgBalloonMessage *balloon);
    // Waiting balloons take the places that have become free.
    void showWaitingBalloons();
    // Takes the ringing widget of a line away; tonesOff stops the softphone's
    // ring and call-notice tones once no call rings any more.
    void dropRingingWidget(qulonglong lineId, bool tonesOff);
    void showMissedCallNotice();
    // Transfer hints on the number and search fields.
    void showTransferPlaceholders(const QString &tooltip);
    // A blind transfer through the desk phone or the CTI server.
    void ctiBlindTransfer(qulonglong lineId, const QString &target);

    // Dials a forward code through the engine or the desk phone.
    void dialForwardCode(const QString &dialString);
    // Dials a service code through the engine, with no line of its own.
    void dialServiceCode(const QString &dial);
    // A known extension as it is, any other number masked.
    QString loggedNumber(const QString &number) const;
    // The map key of an extension's text: false for a text that is no
    // number (nothing the map may hold stands for it).
    static bool extensionKeyOf(const QString &text, qulonglong *key);
    // The record of the extension that the text names exactly, as the
    // server writes it ("0200" is not 200); null when none. The caller
    // takes m_muxExtenStatusMap where it needs to.
    const ZctiExtenDetails *extensionRecord(const QString &text) const;
    ZctiExtenDetails *extensionRecord(const QString &text);
    // Not a service code, and an outside number unless actions also run
    // for extensions.
    bool qualifiesForActions(const QString &number) const;
    // The queue name of a queue label, empty for a label without "Coda: ".
    QString queueNameOfLabel(const QString &label) const;
    void setLineChannels(qulonglong lineId, const QString &local, const QString &remote, const QString &queue);
    // Removes the ringing widget of an answered call; its queue label goes
    // to queue. Returns the line of the widget removed, NoLineId for none.
    qulonglong removeRingingWidget(qulonglong lineId, const QString &from, const QString &to, QString *queue);
    // What a ringing notice is to the line it names: a new call, the
    // repeat of the call that rings there (same PBX channel, same unique
    // id), or another call on the channel of a call that still rings.
    enum class RingingNotice { New, Repeated, AnotherCall };
    RingingNotice ringingNoticeKind(qulonglong lineId, const QString &channel, const QString &uniqueId);
    // A call ended while it rang: its ringing widget (by line, else by its
    // channel) and balloon go; a widget that had not given up by itself
    // tells the missed call. With the unique id of the call that ended, a
    // widget ringing for another call (a new call on the same channel) stays.
    void endRinging(qulonglong lineId, const QString &channel, const QString &endedUid = QString());
    // A ringing notice on the line it belongs to (balloon, the ringing
    // line's channel, queue and uid); false for the repeat of one shown.
    bool showRingingNotice(qulonglong lineId, const QString &uniqueId, const QString &popupText,
                           const QString &lineText, const QString &ownExten, const QString &toChannel,
                           const QString &originQ);
    // The other party of an answered call, as its line and record name it.
    QString answeredRemote(const QString &to, const QString &from, const QString &remoteCallerId) const;
    // An answered notice on the line it belongs to: the ringing line goes,
    // the record is made or brought up to date, the line takes the call's
    // channels and queue (into queue). True for a call not recorded before.
    bool applyAnsweredCall(qulonglong lineId, const QString &uniqueId, const QString &to, const QString &from,
                           const QString &remoteCallerId, QString *queue);
    // Desk-phone mode with its interface: the phone's callbacks give the
    // user's calls their lines, and the PBX's notices are tied to them.
    bool phoneTiesCalls() const;
    // The desk-phone interface whose line ids the lines shown are, also
    // while the phone shows its login page (its callbacks stop then, and
    // the window lets go of the interface until it answers again); null
    // when the lines are no interface's.
    PhoneApi *linesPhoneApi() const;
    // The PBX's notices that waited for the phone's call on line.
    void showWaitingNotices(qulonglong lineId, const QList<DeskPhoneCalls::Notice> &notices);
    // The end of an answered call that the phone never told.
    void finishUntiedCall(const DeskPhoneCalls::Notice &notice);
    // Shows a call of the phone that was hidden until the PBX's notice,
    // which tie names, told of it.
    void revealPhoneCall(const DeskPhoneCalls::Tie &tie);
    // The automatic actions of a call's end (event 2).
    void runFinishedCallActions(QString number, QString name, const QString &uid, int direction,
                                const QString &queueInfo, bool actionsWanted);
    // Starts the softphone after a login answer (or keeps a registered one
    // of the same extension).
    void initPhoneEngine(QString sipSecret, QString clientIpAddress);
    // Logs and tells the user why the engine settings file cannot be
    // written (the folder's owner or rights, a folder in the file's place).
    void reportUnusableEngineSettings();
    // Logs the failed writes of the settings file not logged yet.
    void logSettingsWriteNotes();
    // Switches the Outlook contacts on or off in the CTI library when the
    // settings ask for other than it has; the contacts page shows the
    // loader while they are read.
    void applyOutlookChoice();
    void updateAccountTitleFromEngine();
    // The softphone account's authentication user name, empty without one.
    QString engineAccountName() const;
    // Microphone mute from the label (fromHeadset false) or the headset.
    int applyMicMute(bool mute, bool fromHeadset);
    struct PresenceTexts;
    // Applies presence reports to the records and the extension rows;
    // paint: also paint the lamps of the rows that changed, else return
    // those rows for the caller to paint.
    QVector<int> applyExtenStatuses(const ExtenStatusList &list, bool paint);
    void paintLamp(QStandardItem *item, CustomTreeView *view, const PresenceTexts &texts);
    // As paintLamp, with the lamp's cell in the view's model already known.
    void paintLampAt(QStandardItem *item, CustomTreeView *view, const QModelIndex &cell, const PresenceTexts &texts);
    // Whether a lamp cell of the view is (partly) in the view's sight.
    bool lampInSight(QTreeView *view, const QModelIndex &cell) const;
    // Gives the ringing lamps that came into sight (scrolled, resized,
    // expanded, sorted) the animated label they were spared while hidden.
    void placeRingingLabels(CustomTreeView *view);
    // Repaints the extension views after presence changes made with the
    // model's signals blocked.
    void repaintExtensionViews();
    // The source row of the extension whose main number is the text, -1
    // when none; called with m_muxExtenModel held.
    int extensionRow(const QString &exten);
    // The number of the active line's other party, "0*" removed and white
    // space simplified. Empty without an active line.
    QString activeRemoteNumber() const;
    // Whether a softphone call entry may be enabled: not in softphone mode,
    // or with a registered softphone.
    bool softphoneReady() const;
    // Re-sorts the call log and shows the table, or the empty-log text when
    // the view has no rows (tableWithoutModel: the table when it has no model).
    void showCdrPage(bool tableWithoutModel);
    // The call log's columns after a new list: as the user left them (see
    // keepHeaderState), else the names taking the room and the date as wide
    // as its texts. Called with m_muxCdrModel held.
    void resetCallLogTable();
    // Widens the call log's date column to what its texts need (or sets it
    // so exactly), unless the user set its width by hand. Called with
    // m_muxCdrModel held.
    void fitCallLogDateColumn(bool exactly = false);
    // The caller's column of the call log takes the room the others leave.
    void balanceCallLogColumns();
    // A column of the call log resized by hand.
    void onCallLogSectionResized(int section);

    void setupGuiLayout();
    // Names for a screen reader and the call lines' place in the Tab order.
    void setupAccessibility();
    // The status lamps beside the connection's and the queues' texts: the
    // colour, and the state it shows as the lamp's name for a screen reader
    // (a lamp is an image without words of its own).
    enum class QueueLamp { Unknown, Active, SomePaused, AllPaused };
    void showConnectionLamp(bool connected);
    void showQueueLamp(QueueLamp state);
    // The number field is usable only with a session (and, for the
    // softphone, a registration). Disabled while it has the keyboard, it
    // hands it on to the next control and gets it back once enabled, unless
    // the user has moved it meanwhile.
    void enableNumberField(bool enabled);
    void connectFormAndTimers();
    void connectViews();
    void connectSendersAndActions();
    void createActions();
    void createTrayIcon();
    void initLogger();
    void initZctiLib();
    void connectSupervisorPanel();
    void updateAccountTitle();
    void resetServiceTooltips();
    // Offers the conference button once the session allows it and the PBX
    // has named a conference code to dial.
    void offerConference(bool sessionAllows);
    // Whether the PBX named a code for the service: a missing, empty or
    // blank code dials nothing, since the bare number after it would be
    // a plain call.
    bool hasServiceCode(int key) const;
    // The desk phone is in use: desk-phone mode with its control interface.
    bool deskPhoneApiAvailable() const;
    // Puts a number dialled from the number field on top of its history.
    void rememberDialledNumber(const QString &number);
    // Hangs up and closes every active softphone line.
    void hangUpSoftphoneLines();
    // confirmHoldForNewCall for a call that may go while the question is
    // open (the caller gives up, the held call ends): when stillWanted
    // says no after the user's Yes, the current call is not held and 1
    // comes back. A call to hold that ended under the question is not held:
    // 0 comes back and the new call goes ahead.
    int confirmHoldFor(const std::function<bool()> &stillWanted);
    // Whether the line is the shown line of a call the user is on (in
    // conversation, being dialled or being transferred): not held, not set
    // aside for a blind transfer, not one that only shows how its call
    // ended, and still the widget the window keeps for the line id.
    bool isLiveLine(qulonglong lineId, const wdgActiveLine *line) const;
    // A new softphone call has the engine's line id that a line of the
    // window still shows: that line is closed first.
    void closeLineTakenByNewCall(qulonglong lineId);
    // The quit's work once it is decided: log-off, settings and volumes
    // saved, calls hung up, engine shut down, the event loop ended. Once.
    void closeApplication(bool isRestartRequired);
    // The user's log-off: refuses ringing calls, closes their widgets and
    // balloons, unregisters and drops the softphone.
    void dropSoftphone();
    void placeWindow();
    // Puts the form's column of call lines into a scroll area.
    void installLineArea();
    // Puts the form's content into the window's scroll area.
    void installContentArea();
    // Gives the content the room its screen leaves it beside the menu bar
    // and the window manager's frame.
    void fitContentRoom();
    // The window at the size its content needs, within the screen: at least
    // the user's size, larger as far as call lines need (they scroll where
    // the screen ends), and back to the user's size when they go. changed:
    // the one layout whose content changed; only it and the layouts holding
    // it are measured again. Without it, all of them.
    void fitWindowToContent(QLayout *changed = nullptr);
    // The call lines' height cap: what the screen leaves them.
    void capLineArea();
    // A size the window gives itself, not the user: kept to tell its late
    // confirmations from the user's own sizes.
    void rememberOwnSize(const QSize &size);
    void moveToOwnPlace(const QPoint &place);
    void rememberOwnPlace(const QPoint &place);
    // Has the window fitted to its content once the events at hand are
    // handled.
    void scheduleLayoutFit();
    // Adds a new call line at the end of the column and shows it; the
    // column is laid out at the fit that follows.
    void addLineWidget(QWidget *line);
    // Takes a line out of the column, hides it and deletes it once the
    // events at hand are handled; the column and the window give its room
    // back at the fit that follows. The keyboard, when it was on the line,
    // goes to the number field. Takes the column's lock: the caller does
    // not hold it.
    void discardLineWidget(QWidget *line);
    // Whether the window's keyboard focus is on the line or one of its
    // controls.
    bool holdsKeyboard(const QWidget *line) const;
    // Gives the keyboard to the line's first control in the Tab order.
    void focusFirstControl(QWidget *line);
    // A line's new state, told to a screen reader where the keyboard is
    // when it is not on the line (the keys that hold, take back or transfer
    // a call work in the whole program as on the line).
    void tellLineState(QWidget *line);
    // The window's screen, its free area.
    QRect screenArea() const;
    // The window manager's frame around the window (the title bar's guessed
    // height before the window is framed).
    QMargins windowFrameMargins() const;
    // The window, with its frame, as large as its screen's free area: the
    // size the window manager gives it maximised.
    bool fillsScreen() const;
    // Moves, and if it must shrinks, the window so that it lies on its
    // screen whole, frame included.
    void fitFrameIntoScreen();
    // Fits the window into the screen once it is framed.
    void fitFrameOnceFramed();
    // The chat window of a message sender, by extension number or, for a
    // sender that is no number, by its text; null when none is open.
    wdgChatTab *chatTabOf(const QString &sender) const;
    // Hands a message to its sender's chat window, opening the window at
    // the sender's first message.
    void showChatMessage(const QString &sender, const QString &msg);
    // Hands on the messages held back behind the window opened last turn.
    void showHeldChatMessages();
    // Hides the window when it is minimised, else shows it, delay ms from now.
    void showOrHideLater(int delayMs);
    void showOrHide(bool minimised);
    QString trayText(const char *text) const;
    // Reads a style file whole up to its first zero byte, as Latin-1.
    static QString readStyleFile(const QString &path);

    // Member order follows the lifetime and grouping of the window's state.
    int m_micLevel = 50;
    int m_spkLevel = 50;
    int m_savedMicLevel = 50;
    int m_savedSpkLevel = 50;
    int m_parkFirstSlot = 0;
    int m_parkLastSlot = 0;
    bool m_micMuted = false;
    bool m_spkMuted = false;
    bool m_ctiConnected = false;
    // A login has been sent and neither its answer nor an error has come.
    bool m_loginPending = false;
    bool m_dndActive = false;
    bool m_anyQueuePaused = false;
    bool m_dualRingActive = false;
    bool m_reregisterOnLogin = false;
    // Set once the first login fitted the window to its content.
    bool m_fittedAtLogin = false;
    bool m_redirectActive = false;
    bool m_restartRequested = false;
    // The quit has run: a second request (a signal during the quit) does nothing.
    bool m_closing = false;
    // How many of the settings dialog's write notes are in the log.
    int m_settingsWriteNotesLogged = 0;
    // The display is gone: the quit leaves the window and the tray alone.
    bool m_displayLost = false;
    bool m_phoneRegistered = false;
    bool m_conferenceAllowed = false;
    bool m_slimMode = false;
    // The window's size when the user last chose the slim mode, which the
    // extended mode takes back; invalid when the window started slim.
    QSize m_extendedSize;
    // The column of call lines (holding vLineLayout).
    CustomLineArea *m_lineArea = nullptr;
    // Holds the form's content (centralwidget): it scrolls where the screen
    // is smaller than the content's smallest size.
    WindowScrollArea *m_contentArea = nullptr;
    // Keeps the lines' controls in the Tab chain where they are drawn.
    LineTabOrder *m_lineTabOrder = nullptr;
    // The number field was disabled with the keyboard in it, which waits on
    // the window meanwhile (see enableNumberField).
    bool m_numberFieldKeyboardParked = false;
    // The size the user gave the window, which call lines may enlarge for a
    // while; the size the window last gave itself for its content; the
    // sizes the window gave itself that the window system has not confirmed
    // yet, oldest first; whether the window moved up to make room for call
    // lines, where its client area was before, and the places the window
    // moved itself to that the window system has not confirmed yet.
    QSize m_userSize;
    QSize m_fittedSize;
    // The window fits itself once the window manager has given back its
    // size from before the maximisation.
    bool m_fitAtRestore = false;
    // The last size taken for the user's, and the user's size before it.
    QSize m_userResize;
    QSize m_userSizeBeforeResize;
    QList<QSize> m_ownSizes;
    bool m_movedForLines = false;
    QPoint m_clientBeforeLines;
    QList<QPoint> m_ownPlaces;
    // A fit of the window is due once the events at hand are handled.
    bool m_layoutFitPending = false;
    // The window is sizing the call log's columns itself; the user has
    // sized them by hand.
    bool m_sizingCallLogColumns = false;
    bool m_callLogDateSetByHand = false;
    // The contacts' name columns are to be fitted to their texts.
    bool m_contactNamesFitPending = false;
    bool m_transferPending = false;
    bool m_keypadVisible = true;
    bool m_phoneApiAvailable = false;
    bool m_allQueuesPaused = false;
    bool m_funcButtonsVisible = true;
    QClipboard *m_clipboard = nullptr;
    QString m_clientIpAddress;
    QList<qulonglong> m_OnHoldLinesMap;
    QStandardItemModel *m_dialledNumbersModel = nullptr;
    int m_ccRoleFlags = 0;
    PhoneApi *m_phoneApi = nullptr;
    // The user's calls on the desk phone tied to the PBX's, and the phone
    // interface whose lines they are.
    DeskPhoneCalls m_deskPhoneCalls;
    QPointer<PhoneApi> m_deskPhoneCallsApi;
    qulonglong m_blindTransferLine = NoLineId;
    qulonglong m_attendedHeldLine = NoLineId;
    // Softphone calls handed over by a blind transfer whose far end has not
    // answered the transfer yet: line → target. Their lines wait on hold
    // for the answer: an accepted transfer ends the call, a refused one
    // leaves it on hold and the user is told.
    QMap<qulonglong, QString> m_referredLines;
    // The softphone start of this login, waiting for the previous engine to
    // be gone.
    QMetaObject::Connection m_engineStartAfterShutdown;
    // Softphone lines with a call the window placed, was offered or dialled
    // a service code on, until the engine reports its end with a SIP
    // status. Once the window has closed such a line (hung up, refused,
    // forwarded, cancelled or answered elsewhere), that status is the
    // ordinary end of its call.
    QSet<qulonglong> m_engineCallLines;
    ContactsModelBuilder m_contactsModelBuilder;
    ExtensionRowsBuilder m_extensionRowsBuilder;
    CallLogDecorator m_cdrDecorator;
    // What the call log shows: the digest of its calls' texts.
    QByteArray m_cdrDigest;
    bool m_cdrIconBlinkOn = false;
    QAction *m_actionMinimize = nullptr;
    QAction *m_actionRestore = nullptr;
    QAction *m_actionQuit = nullptr;
    QAction *m_actionSettings = nullptr;
    QAction *m_actionSendLog = nullptr;
    QAction *m_actionPickUp = nullptr;
    QAction *m_actionPickUpInvite = nullptr;
    QAction *m_actionDeleteContact = nullptr;
    QTranslator *m_translator = nullptr;
    // Qt's own texts (standard buttons, calendar) in the chosen language.
    QTranslator *m_qtTranslator = nullptr;
    ZspMainWidget *m_supervisorPanel = nullptr;
    QMap<QString, customShortcut *> m_shortcutsMap;
    customShortcut *m_shortcutF9 = nullptr;
    customShortcut *m_shortcutF10 = nullptr;
    customShortcut *m_shortcutF11 = nullptr;
    customShortcut *m_shortcutF12 = nullptr;
    customShortcut *m_shortcutF7 = nullptr;
    customShortcut *m_shortcutDelete = nullptr;
    customShortcut *m_shortcutF6 = nullptr;
    customShortcut *m_shortcutEnd = nullptr;
    customShortcut *m_shortcutF5 = nullptr;
    customShortcut *m_shortcutCtrlF6 = nullptr;
    customShortcut *m_shortcutCtrlF5 = nullptr;
    customShortcut *m_shortcutF8 = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayMenu = nullptr;
    DlgZphone *m_forwardDialog = nullptr;
    QMenu *m_cdrMenu = nullptr;
    QMenu *m_extMenu = nullptr;
    QMenu *m_contMenu = nullptr;
    QString m_title = QStringLiteral("ZelvanoCTI");
    DlgContactEdit *m_contactEditDialog = nullptr;
    QMap<int, QString> m_serviceCodes;
    QMap<unsigned long long, ZctiExtenDetails> m_extensionsMap;
    QMap<int, wdgChatTab *> m_chatTabsMap;
    // Chat windows of senders that are not extension numbers.
    QMap<QString, wdgChatTab *> m_namedChatTabs;
    // When the last chat notice was shown in the tray, on the chat's clock;
    // none before the first.
    std::optional<qint64> m_chatNoticeShownAt;
    // Messages held back while a burst opens chat windows, one window a
    // turn of the event loop, in the order they came.
    QList<QPair<QString, QString>> m_heldChatMessages;
    // A chat window opened in this turn of the event loop.
    bool m_chatWindowOpened = false;
    // When a chat window last sounded its notice, for all of them: 300
    // senders in one burst gave 300 sounds at once.
    std::shared_ptr<qint64> m_chatSoundAt = std::make_shared<qint64>(-1);
    ZTracedMutex m_muxExtenStatusMap {"m_muxExtenStatusMap", ZTracedMutex::ExtenStatusMap};
    ZTracedMutex m_muxExtenModel {"m_muxExtenModel", ZTracedMutex::ExtenModel};
    ZTracedMutex m_muxContactsModel {"m_muxContactsModel", ZTracedMutex::ContactsModel};
    ZTracedMutex m_muxCdrModel {"m_muxCdrModel", ZTracedMutex::CdrModel};
    ZTracedMutex m_muxQueueStatsMap {"m_muxQueueStatsMap", ZTracedMutex::QueueStatsMap};
    ZTracedMutex m_muxBaloonMsgMap {"m_muxBaloonMsgMap", ZTracedMutex::BaloonMsgMap};
    ZTracedMutex m_muxIncomingCallLinesMap {"m_muxIncomingCallLinesMap", ZTracedMutex::IncomingCallLinesMap};
    ZTracedMutex m_muxLineLayout {"m_muxLineLayout", ZTracedMutex::LineLayout};
    ZTracedMutex m_muxZctiCalls {"m_muxZctiCalls", ZTracedMutex::ZctiCalls};
    // Line of the last softphone ringing call, where the CTI server's
    // ringing notice belongs in softphone mode; the engine hands out line 0
    // first.
    int m_lastSipLine = 0;
    // Calls are in progress: a line is open or a call was established.
    bool m_callsActive = false;
    int m_clientMode = CtiOnly;
    int m_bookedExtension = -1;
    qulonglong m_activeLineId = NoLineId;
    QMovie *m_blinkMovie = nullptr;
    QMovie *m_loaderMovie = nullptr;
    QString m_lastCallerNumber;
    dropWidget *m_dropWidget = nullptr;
    wdgBookedLine *m_bookedLineWidget = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_contactSearchTimer = nullptr;
    QTimer *m_contactsRefreshTimer = nullptr;
    QTimer *m_extSearchTimer = nullptr;
    QTimer *m_missedCallBlinkTimer = nullptr;
    // A missed-call notice was shown less than a second ago.
    bool m_missedCallNoticeHeld = false;
    QString m_lastAnsweredUid;
    int m_rowHeight = 35;
    int m_cdrRowHeight = 35;
    ZCtiLib *m_ctiLib = nullptr;
    QAction *m_actionConnect = nullptr;
    QAction *m_actionBookCall = nullptr;
    QAction *m_actionCancelBooking = nullptr;
    QAction *m_actionCallCdr = nullptr;
    QAction *m_actionCallContact = nullptr;
    QAction *m_actionCallExten = nullptr;
    QAction *m_actionSmsExten = nullptr;
    QAction *m_actionCallMobile = nullptr;
    QAction *m_actionEmailExten = nullptr;
    QAction *m_actionChatExten = nullptr;
    QAction *m_actionTransferExten = nullptr;
    QAction *m_actionSmsContact = nullptr;
    QAction *m_actionSmsContact2 = nullptr;
    QAction *m_actionForwardExten = nullptr;
    QAction *m_actionUpdateContact = nullptr;
    QAction *m_actionAddContact = nullptr;
    QAction *m_actionSmsCdr = nullptr;
    QAction *m_actionDisconnect = nullptr;
    QAction *m_actionPauseQueues = nullptr;
    QStandardItemModel *m_contactsModel = nullptr;
    QStandardItemModel *m_cdrModel = nullptr;
    QStandardItemModel *m_extensionsModel = nullptr;
    // Main number (role 1007) of each extension row -> its row in
    // m_extensionsModel, so a presence report finds its row at once.
    QHash<QString, int> m_extensionRows;
    // The number of model rows m_extensionRows was built over.
    int m_extensionRowsIndexed = -1;
    // Header states of the directory views whose model is being replaced,
    // and the views whose columns were laid out once: the user's column
    // widths outlive a rebuilt list.
    QHash<QTreeView *, QByteArray> m_keptHeaderStates;
    // The desk phone as the status line names it, and whether it answers.
    QString m_associatedPhone;
    bool m_phoneAnswers = true;
    QSet<QTreeView *> m_laidOutViews;
    ContactFilterProxyModel *m_contactsProxy = nullptr;
    CdrFilterProxyModel *m_cdrProxy = nullptr;
    ExtenFilterProxyModel *m_extenProxy = nullptr;
    ExtenFavouriteFilterProxyModel *m_favouritesProxy = nullptr;
    extenItemDelegate *m_extenDelegate = nullptr;
    extenItemDelegate *m_favouritesDelegate = nullptr;
    contactItemDelegate *m_contactDelegate = nullptr;
    cdrItemDelegate *m_cdrDelegate = nullptr;
    DateFilterProxyModel *m_cdrDateProxy = nullptr;
    CallLogDateRange *m_cdrDateRange = nullptr;
    QTimer *m_periodicDataTimer = nullptr;
    QTimer *m_extenStatusTimer = nullptr;
    ZSettingsDialog *m_settingsDialog = nullptr;
    QString m_codecsOrder;
    QString m_mobileNumber;
    QMap<qulonglong, wdgBalloonMessage *> m_balloonMap;
    // The balloons shown and not yet gone (sliding away ones too), and
    // those of the map that wait for a place on the screen, oldest first.
    QList<QPointer<wdgBalloonMessage>> m_shownBalloons;
    QList<QPointer<wdgBalloonMessage>> m_waitingBalloons;
    QMap<qulonglong, wdgActiveLine *> m_activeLinesMap;
    QMap<qulonglong, wdgOnHoldLine *> m_heldLinesMap;
    QMap<qulonglong, wdgIncomingCallLine *> m_incomingLinesMap;
    QMap<qulonglong, CtiCallInfo *> m_zctiCallsMap;
    QIcon m_iconApp;
    QIcon m_iconCallInMissed;
    QIcon m_iconCallInAnswered;
    QIcon m_iconCallOutUnanswered;
    QIcon m_iconCallOutAnswered;
    QIcon m_iconLocalInMissed;
    QIcon m_iconLocalInAnswered;
    QIcon m_iconLocalOutUnanswered;
    QIcon m_iconLocalOutAnswered;
    QIcon m_iconMessageIn;
    QIcon m_iconOperator;
    QIcon m_iconAddContact;
    QIcon m_iconCtiDisconnected;
    QIcon m_iconTrayDisconnected;
    QIcon m_iconTrayRegistered;
    QIcon m_iconTrayUnregistered;
    QIcon m_iconMobileLine;
    QIcon m_iconMail;
    QIcon m_iconFixedLine;
    QIcon m_iconLedBlue;
    QIcon m_iconLedGray;
    QIcon m_iconLedRed;
    QIcon m_iconLedGreen;
    QIcon m_iconLedOrange;
    QIcon m_iconLedYellow;
    QIcon m_iconDualRingOff;
    QIcon m_iconDualRingOn;
    QIcon m_iconPause;
    QIcon m_iconDndOn;
    QIcon m_iconDndOff;
    QIcon m_iconRedirectOn;
    QIcon m_iconRedirectOff;
    QIcon m_iconRedirectOnButton;
    QIcon m_iconMailboxEmpty;
    QIcon m_iconMailboxNew;
    QIcon m_iconBooking;
    QIcon m_iconCancelBooking;
    QIcon m_iconMissedCall;
    QIcon m_iconCallLog;
    ZPEngine *m_engine = nullptr;
    // Opens and starts what the automatic actions ask for, off this thread.
    AutomaticActionLauncher *m_actionLauncher = nullptr;
    QMap<QString, QString> m_ownQueuesMap;
    QMap<QString, bool> m_queuePausedMap;
    QInputDialog m_transferDialog;
    // The line whose transfer the dialog asks for, while it is open.
    qulonglong m_transferDialogLine = NoLineId;
};
