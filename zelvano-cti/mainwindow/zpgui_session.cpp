#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "calls/wdgballoonmessage.h"
#include "calls/wdgchattab.h"
#include "calls/wdgincomingcallline.h"
#include "devices/phoneapi.h"
#include "devices/zengineshutdown.h"
#include "devices/zpengine.h"
#include "settings/zmessageboxes.h"
#include "settings/zsettingsdialog.h"
#include "supervisor/zspmainwidget.h"
#include "zctilib.h"

#include <QApplication>
#include <QHeaderView>
#include <QTabBar>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTimer>

namespace {

const char ClientVersion[] = "2.1.643.0";
const char UserRequest[] = "UserRequest";
const int PeriodicDataMs = 90000;
const int ExtenStatusMs = 30000;
const int ContactsRefreshMs = 600000;
const int ReconnectMs = 5000;

} // namespace

void ZPGui::initLogger()
{
    ZPhoneLogger::init();
    // The desk-phone interface writes its call lines into the same file.
    PhoneApi::setLogger(ZPhoneLogger::logger());
}

void ZPGui::logSettingsWriteNotes()
{
    const QStringList notes = m_settingsDialog->writeNotes();
    for (; m_settingsWriteNotesLogged < notes.size(); ++m_settingsWriteNotesLogged)
        ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO) << notes.at(m_settingsWriteNotesLogged) << RVNL::EndLine;
}

void ZPGui::initZctiLib()
{
    if (!m_ctiLib) {
        m_ctiLib = new ZCtiLib(2, QLatin1String(ClientVersion));
        m_ctiLib->init();
    } else {
        m_ctiLib->disconnect();
    }

    const struct
    {
        const char *signal;
        const char *slot;
    } wires[] = {
        {SIGNAL(incomingCall(QString,QString,QString,QString)), SLOT(notifyCall(QString,QString,QString,QString))},
        {SIGNAL(loggedToZelvano()), SLOT(connectedToZ())},
        {SIGNAL(answeredCall(QString,QString,QString,QString)), SLOT(onAnsweredCall(QString,QString,QString,QString))},
        {SIGNAL(finishedCall(QString,QString,QString,QString)), SLOT(onFinishedCall(QString,QString,QString,QString))},
        {SIGNAL(loggedToZelvanoServer(QString,int,QString,QString,QString)), SLOT(connectedToZ(QString,int,QString,QString,QString))},
        {SIGNAL(unloggedFromZelvano(QString)), SLOT(disconnectedFromZ(QString))},
        {SIGNAL(disconnectedFromZelvano()), SLOT(disconnectedFromZ())},
        {SIGNAL(msgArrived(QString,QString)), SLOT(recvdMessage(QString,QString))},
        {SIGNAL(mailBoxStatusReceived(int)), SLOT(recvdMailBoxStatus(int))},
        {SIGNAL(phonebookParsed(PhoneBookList)), SLOT(recvdPhonebook(PhoneBookList))},
        {SIGNAL(extenListParsed(PhoneBookEntryList)), SLOT(recvdExtenList(PhoneBookEntryList))},
        {SIGNAL(extenListStatusUpdated(ExtenStatusList)), SLOT(updateExtenListStatus(ExtenStatusList))},
        {SIGNAL(extenStatusUpdated(ExtenStatus)), SLOT(updateExtenStatus(ExtenStatus))},
        {SIGNAL(cdrParsed(QStandardItemModel*)), SLOT(recvdCdr(QStandardItemModel*))},
        {SIGNAL(newParkCall(QString,QString,QString)), SLOT(recvdParkCallNotify(QString,QString,QString))},
        {SIGNAL(zServicesCodesReceived(QString)), SLOT(setZServicesCodes(QString))},
        {SIGNAL(sigNewMessageWaiting(QString,QString,QString)), SLOT(recvdNewMsgWaitinig(QString,QString,QString))},
        {SIGNAL(sigChannelStatusRcvd(QString,QString)), SLOT(onChannelStatusRecvd(QString,QString))},
        {SIGNAL(peerDataReceived(QString,QString,QString,QString,QString,QString)), SLOT(peerDataReceived(QString,QString,QString,QString,QString,QString))},
        {SIGNAL(sigApiRestErrorReceived(QString)), SLOT(onApiRestErrorReceived(QString))},
        {SIGNAL(sigExtenMobileNumberRcvd(QString)), SLOT(onExtenMobileNumRcvd(QString))},
        {SIGNAL(sigUpdatedZServBlfStatusRcvd(QString,QString,QString)), SLOT(onUpdatedZServBlfStatusRcvd(QString,QString,QString))},
        {SIGNAL(sigSmsSuccessfullySent()), SLOT(onSmsSuccessfullySent())},
    };
    for (const auto &w : wires)
        connect(m_ctiLib, w.signal, this, w.slot, Qt::UniqueConnection);

    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << RVNL::EndLine;
}

void ZPGui::connectToZ()
{
    // The library's socket stays open after a log-off; what counts is
    // whether a session is logged in or a login is under way.
    if (m_ctiLib && m_ctiLib->isConnected() && (m_ctiConnected || m_loginPending))
        return;
    initZctiLib();
    if (m_settingsDialog->getAddress().isEmpty()) {
        // No address given yet (a first dialog cancelled, no "-a"): there is
        // nothing to connect to, and a host lookup of an empty name would
        // only tell "host not found".
        ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO) << "No ZelvanoPBX address to connect to"
                                                               << RVNL::EndLine;
        const QString missing = tr("Indirizzo del ZelvanoPBX non impostato: inserirlo in Opzioni - Impostazioni");
        disconnectedFromZ(missing);
        lblStatusText->setText(tr("ZCTI: INDIRIZZO MANCANTE"));
        return;
    }
    m_ctiLib->setZelvanoAddress(m_settingsDialog->getAddress());
    stackedContacts->setCurrentWidget(pageUpdating);
    m_loginPending = true;
    m_ctiLib->connectToZelvano(m_settingsDialog->getUsername(), m_settingsDialog->passwordMd5());
    m_trayIcon->setToolTip(m_title);
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "Connecting to ZelvanoPBX at " << m_settingsDialog->getAddress() << RVNL::EndLine;
}

void ZPGui::disconnectFromZ()
{
    if (m_ctiLib && m_ctiLib->isConnected()) {
        m_ctiLib->disconnectFromZelvano();
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Disconnecting from ZelvanoPBX..." << RVNL::EndLine;
    }
}

void ZPGui::connectedToZ(QString sipSecret, int ccrole, QString clientIpAddress, QString zelvanoFwVers,
                         QString fwWarningMsg)
{
    Q_UNUSED(sipSecret)
    Q_UNUSED(zelvanoFwVers)
    Q_UNUSED(fwWarningMsg)

    m_loginPending = false;
    connect(m_periodicDataTimer, SIGNAL(timeout()), this, SLOT(requestPeriodicData()), Qt::UniqueConnection);
    m_ccRoleFlags = ccrole;
    m_reconnectTimer->stop();
    m_clientIpAddress = clientIpAddress;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "Successfully Connected to ZelvanoPBX with username " + m_settingsDialog->getUsername() + " as "
            + m_title + " client"
        << RVNL::EndLine;

    m_settingsDialog->setApplicationMode(m_clientMode);
    queuesGui->setExten(m_ctiLib->getExten());

    if (m_clientMode != CtiOnly) {
        if (!(m_ccRoleFlags & 3)) {
            btnSVP->setEnabled(false);
            btnSVP->setToolTip(tr("Pannello supervisore code non disponibile"));
            m_supervisorPanel->setPanelConnected(false);
            m_supervisorPanel->close();
            tabContactsWidget->removeTab(tabContactsWidget->indexOf(queueTabWidget));
            m_actionPauseQueues->setEnabled(false);
        } else {
            connectSupervisorPanel();
            m_supervisorPanel->initSupervisorPanel(m_ctiLib);
            m_supervisorPanel->setCapabFlags(m_ccRoleFlags);
            m_supervisorPanel->setPanelConnected(true);
            m_supervisorPanel->setWindowIcon(QIcon(QStringLiteral(":/images/queues.png")));
            m_supervisorPanel->setWindowTitle(QStringLiteral("Zelvano Supervisor Panel"));
            m_actionPauseQueues->setEnabled(true);
            lblLedQueueStatus->show();
            // A login that finds the tab in place (a reconnection, a second
            // login answer) keeps it: taken out and added again, it took the
            // user off the queues to another tab.
            if (tabContactsWidget->indexOf(queueTabWidget) < 0)
                tabContactsWidget->addTab(queueTabWidget, m_iconOperator, tr("Stato Code"));
            if (m_ccRoleFlags & 2) {
                btnSVP->setEnabled(true);
                btnSVP->setToolTip(tr("Pannello supervisore disponibile"));
            } else {
                btnSVP->setEnabled(false);
                btnSVP->setToolTip(tr("Pannello supervisore non disponibile"));
            }
        }
        if (m_ccRoleFlags & 4) {
            btnSendSMS->setEnabled(true);
            btnSendSMS->show();
            btnSendSMS->setToolTip(tr("Invia SMS"));
        } else {
            btnSendSMS->hide();
            btnSendSMS->setToolTip(tr("Invia SMS - Servizio non attivo"));
        }
    } else {
        btnSendSMS->hide();
    }

    switch (m_clientMode) {
    case Softphone:
        lblAssociatedPhone->setText(tr("Telefono non registrato"));
        btnStartAudioCall->setEnabled(false);
        btnDnd->setIcon(m_iconDndOff);
        btnDnd->setToolTip(tr("Do Not Disturb non attivo"));
        btnDnd->setAccessibleDescription(tr("Do Not Disturb non attivo"));
        break;
    case DeskPhone:
        btnDnd->setEnabled(false);
        btnDnd->setIcon(m_iconDndOff);
        btnDnd->setToolTip(tr("Do Not Disturb non attivo"));
        btnDnd->setAccessibleDescription(tr("Do Not Disturb non attivo"));
        btnStartAudioCall->setEnabled(true);
        btnMail->setEnabled(true);
        offerConference(true);
        enableNumberField(true);
        break;
    default:
        enableNumberField(true);
        btnDnd->setEnabled(false);
        btnDnd->setToolTip(tr("Do Not Disturb non attivo"));
        btnDnd->setAccessibleDescription(tr("Do Not Disturb non attivo"));
        btnStartAudioCall->setEnabled(true);
        btnDualRingToggle->setEnabled(false);
        offerConference(true);
        btnMail->setEnabled(true);
        break;
    }

    setWindowTitle(m_title);
    lblStatusText->setText(tr("Status: UTENTE CONNESSO"));
    // The queue state is unknown again until the queues report it; the
    // "not available" of a previous log-off is no longer true.
    lblQueueStatus->clear();
    showConnectionLamp(true);
    showQueueLamp(QueueLamp::Unknown);
    m_actionConnect->setEnabled(false);
    m_actionDisconnect->setEnabled(true);

    m_ctiLib->getCDR();
    m_ctiLib->getMailBoxStatus();
    m_ctiLib->getZelvanoServices();
    m_ctiLib->getExtenList();
    refreshContatcsList();
    m_ctiLib->getPeerData(m_ctiLib->getExten());
    m_ctiLib->getGetZServBlfStatus();

    m_ctiConnected = true;
    m_periodicDataTimer->start(PeriodicDataMs);
    m_extenStatusTimer->start(ExtenStatusMs);
    m_contactsRefreshTimer->start(ContactsRefreshMs);

    if (m_clientMode == Softphone) {
        m_trayIcon->setIcon(m_iconTrayUnregistered);
        m_trayIcon->setToolTip(m_title + tr(" - Phone non registrato"));
    } else {
        m_trayIcon->setIcon(m_iconTrayRegistered);
        m_trayIcon->setToolTip(m_title + tr(" - CTI connesso"));
    }
    setWindowIcon(m_trayIcon->icon());
    showOrHideLater(100);
    m_trayIcon->showMessage(m_title, tr("Connesso a ZelvanoPBX\nin modalità ") + m_title,
                            QSystemTrayIcon::Information, 5000);

    updateAccountTitle();

    // The first login adds what the role brings (the queue tab): the window
    // grows where its directory tabs would not show whole. A later login
    // (after a lost connection) keeps the size the user gave the window.
    if (!m_fittedAtLogin) {
        m_fittedAtLogin = true;
        const int missing = tabContactsWidget->tabBar()->sizeHint().width() - tabContactsWidget->width();
        if (missing > 0 && !tabContactsWidget->isHidden() && !isMaximized())
            resize(width() + missing, height());
    }
    if (m_clientMode == Softphone) {
        if (m_reregisterOnLogin) {
            m_reregisterOnLogin = false;
            if (m_engine)
                m_engine->registerSipAccount();
        } else {
            initPhoneEngine(sipSecret, clientIpAddress);
        }
    }

    applyOutlookChoice();
}

void ZPGui::requestPeriodicData()
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Request periodic data from ZCtiserver" << RVNL::EndLine;
    if (m_ctiLib && m_ctiConnected) {
        m_ctiLib->getCDR();
        m_ctiLib->getExtenStatus(QStringList());
        m_ctiLib->getMailBoxStatus();
    }
}

void ZPGui::onUpdateExtenStatus()
{
    if (m_ctiLib && m_ctiConnected)
        m_ctiLib->getPeerData(m_ctiLib->getExten());
}

void ZPGui::refreshContatcsList()
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Force Contacts Refresh" << RVNL::EndLine;
    if (m_ctiLib)
        m_ctiLib->getZPhoneBook();
}

void ZPGui::disconnectedFromZ(QString reason)
{
    m_loginPending = false;
    stackedContacts->setCurrentWidget(pageContacts);
    if (m_restartRequested)
        return;

    m_mobileNumber.clear();
    setWindowTitle(m_title + tr(" - Disconnesso"));
    lblAssociatedPhone->clear();
    m_clientIpAddress.clear();
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "User " + m_settingsDialog->getUsername() + " disconnected from ZelvanoPBX - Reason: " << reason
        << RVNL::EndLine;

    m_periodicDataTimer->stop();
    m_contactsRefreshTimer->stop();
    m_extenStatusTimer->stop();
    m_phoneApiAvailable = false;

    lblStatusText->setText(tr("ZCTI: NON CONNESSO"));
    lblQueueStatus->setText(tr("CODA: N/D"));
    showConnectionLamp(false);
    showQueueLamp(QueueLamp::Unknown);

    m_actionConnect->setEnabled(true);
    m_actionDisconnect->setEnabled(false);
    m_actionPauseQueues->setEnabled(false);
    enableNumberField(false);
    btnStartAudioCall->setEnabled(false);
    resetServiceTooltips();

    if (m_ctiLib)
        m_ctiLib->disconnect();
    // The desk phone's lines carry the line ids of its interface, which goes
    // now: they could not be hung up any more, and the next interface numbers
    // its calls from the start again.
    if (m_clientMode == DeskPhone && (m_phoneApi || m_settingsDialog->getPhoneApi()))
        closeDeskPhoneLines();
    m_settingsDialog->releasePhoneApi();
    m_phoneApi = nullptr;
    m_phoneAnswers = true;

    // Lost or ended, the tray stops telling the state of the session
    // ("CTI connected", "phone registered").
    m_trayIcon->setToolTip(m_title);
    if (reason != QLatin1String(UserRequest)) {
        // While the server stays away the reconnection fails every few
        // seconds: the loss is told once, not by a new error balloon at
        // every attempt (the title keeps saying the window is disconnected).
        if (!m_reconnectTimer->isActive())
            m_trayIcon->showMessage(m_title, tr("Impossibile connettersi al ZelvanoPBX - Messaggio di errore: ") + reason,
                                    QSystemTrayIcon::Critical, 5000);
        if (m_ctiConnected) {
            m_reregisterOnLogin = true;
            m_reconnectTimer->start(ReconnectMs);
        }
        btnSVP->setEnabled(false);
        m_supervisorPanel->setPanelConnected(false);
        m_supervisorPanel->close();
    } else {
        for (wdgChatTab *chat : m_chatTabsMap.values() + m_namedChatTabs.values()) {
            chat->close();
            chat->deleteLater();
        }
        m_chatTabsMap.clear();
        m_namedChatTabs.clear();
        m_heldChatMessages.clear();
        if (m_clientMode != CtiOnly && (m_ccRoleFlags & 3)) {
            btnSVP->setEnabled(false);
            m_supervisorPanel->setPanelConnected(false);
            m_supervisorPanel->close();
            tabContactsWidget->removeTab(tabContactsWidget->indexOf(queueTabWidget));
            m_actionPauseQueues->setEnabled(false);
        }
        if (m_clientMode == Softphone && m_engine && m_engine->isStarted())
            dropSoftphone();
        // Only the rows go: the columns and their headers stay, so the
        // empty lists read as they do before the next login's lists arrive
        // instead of as blank tables. Lists still being made stay unmade.
        m_extensionRowsBuilder.discard();
        m_contactsModelBuilder.discard();
        for (QStandardItemModel *model : {m_extensionsModel, m_contactsModel, m_cdrModel}) {
            if (model)
                model->removeRows(0, model->rowCount());
        }
        // A call log still on its way belongs to the session that ended.
        m_cdrDecorator.discardRunning();
    }

    m_trayIcon->setIcon(m_iconTrayDisconnected);
    setWindowIcon(m_trayIcon->icon());
    showOrHideLater(100);
    m_ctiConnected = false;
    m_periodicDataTimer->disconnect();

    ZTracedLocker locker(m_muxQueueStatsMap, Q_FUNC_INFO);
    for (auto it = m_ownQueuesMap.cbegin(); it != m_ownQueuesMap.cend(); ++it)
        queuesGui->removeQueue(it.key());
    m_ownQueuesMap.clear();
}

void ZPGui::closeDeskPhoneLines()
{
    const QList<qulonglong> lines = m_incomingLinesMap.keys() + m_activeLinesMap.keys();
    for (qulonglong line : lines)
        onDisconnectedCall(line);
    // Their records go with them: the next interface gives its calls the
    // same line ids, and the end of an old call would close a new one.
    m_muxZctiCalls.lock(Q_FUNC_INFO);
    qDeleteAll(m_zctiCallsMap);
    m_zctiCallsMap.clear();
    m_muxZctiCalls.unlock(Q_FUNC_INFO);
    m_deskPhoneCalls.clear();
}

void ZPGui::connectSupervisorPanel()
{
    const struct
    {
        const char *signal;
        const char *slot;
    } wires[] = {
        {SIGNAL(sigStatsPeriodChanged(QString,QString)), SLOT(onStatsPeriodChanged(QString,QString))},
        {SIGNAL(sigQueueMemberPauseChange(QString,qulonglong,bool)), SLOT(onQueuePauseStatusChanged(QString,qulonglong,bool))},
        {SIGNAL(sigTotalCallsCountUpdated(int)), SLOT(onEnqueuedCallsCountChanged(int))},
        {SIGNAL(sigUpdatedQueuesList(const QMap<QString, QString> &)), SLOT(onUpdatedQueuesList(const QMap<QString, QString> &))},
        {SIGNAL(sigUpdatedMCT(int,QString)), SLOT(onUpdatedMCT(int,QString))},
        {SIGNAL(sigUpdatedMWT(int,QString)), SLOT(onUpdatedMWT(int,QString))},
        {SIGNAL(sigUpdateLostCalls(int,int)), SLOT(onUpdateLostCalls(int,int))},
        {SIGNAL(sigUpdatedCompletedCalls(int,int)), SLOT(onUpdatedCompletedCalls(int,int))},
        {SIGNAL(sigUpdatedLocalCompletedCalls(int,int)), SLOT(onUpdatedLocalCompletedCalls(int,int))},
        {SIGNAL(sigUpdatedLastCall(int,QString)), SLOT(onUpdatedLastCall(int,QString))},
        {SIGNAL(sigCallsCountUpdated(int,int,qulonglong)), SLOT(onUpdatedEnqueuedCallsCount(int,int,qulonglong))},
    };
    // Unique: a later login answer finds them in place.
    for (const auto &w : wires)
        connect(m_supervisorPanel, w.signal, this, w.slot, Qt::UniqueConnection);
}

void ZPGui::reconnectToZ()
{
    if (m_ctiLib && m_ctiConnected) {
        m_reregisterOnLogin = true;
        disconnectFromZ();
    }
}

void ZPGui::quitApplication(bool isRestartRequired)
{
    if (!isRestartRequired) {
        const QString ending = m_clientMode == Softphone
            ? tr("?<br>Tutte chiamate in corso verranno interrotte.")
            : QStringLiteral("?");
        ZMessageBoxes::Request question;
        question.icon = QMessageBox::Question;
        question.parent = this;
        question.title = m_title + tr(" - Chiusura applicazione");
        question.text = QStringLiteral("<p align='center'>") + tr("Sei sicuro di voler chiudere l'applicazione<br>")
            + m_title + ending + QStringLiteral("</p>");
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        question.buttonTexts = {{QMessageBox::Yes, tr("Sì")}};
        // A stray Enter or Escape must not end calls in progress.
        question.defaultButton = QMessageBox::No;
        question.escapeButton = QMessageBox::No;
        const QMessageBox::StandardButton answer = ZMessageBoxes::ask(question);
        // Ended by a quit from elsewhere (the desktop's log-out) while it
        // was open: nothing was cancelled.
        if (m_closing)
            return;
        if (answer != QMessageBox::Yes) {
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Zelvano CTI closing canceled." << RVNL::EndLine;
            return;
        }
    }
    closeApplication(isRestartRequired);
}

void ZPGui::quitWithoutAsking()
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Closing without the user's request" << RVNL::EndLine;
    closeApplication(false);
}

void ZPGui::quitWithoutDisplay()
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Closing: the display is gone" << RVNL::EndLine;
    m_displayLost = true;
    closeApplication(false);
}

void ZPGui::closeApplication(bool isRestartRequired)
{
    if (m_closing)
        return;
    m_closing = true;
    // No automatic login may start once the program is on its way out.
    m_reconnectTimer->stop();
    // Where the user left the window, taken before it leaves the screen: the
    // client area (the window manager's frame is put around it again at the
    // next start), the size it has when not maximised, and in slim mode the
    // size of the extended layout, since the slim one always fits itself.
    const QRect normal = (isMaximized() || isFullScreen()) && normalGeometry().isValid() ? normalGeometry()
                                                                                         : geometry();
    // Call lines may have made the window larger, and moved it up, for a
    // while: the size and place kept are the user's, also when the window
    // was maximised meanwhile (its size before was the one lines gave it).
    const QSize keptSize = m_slimMode && m_extendedSize.isValid() ? m_extendedSize
        : m_userSize.isValid()                                 ? m_userSize
                                                                : normal.size();
    const QPoint keptPlace = m_movedForLines ? m_clientBeforeLines : normal.topLeft();
    // On a display that is gone a window or a tray notice made now (the
    // minimised window tells the tray that it keeps running) ends the
    // process at once, before the session is ended.
    if (!m_displayLost) {
        hide();
        showMinimized();
    }
    m_settingsDialog->disconnect();

    // The session's periodic requests end with it; the own extension leaves
    // the pause state on its queues while it is still logged in, and logs
    // off once.
    m_periodicDataTimer->stop();
    m_extenStatusTimer->stop();
    m_contactsRefreshTimer->stop();
    // Nothing the library tells after the quit concerns the window, logged
    // in or not: a connection still being tried when the user quit failed a
    // moment later and reached the window's slots with its tray icon gone
    // (a crash on quitting while the server was away).
    if (m_ctiLib)
        m_ctiLib->disconnect();
    if (m_ctiConnected && m_ctiLib) {
        if (m_ctiLib->isConnected())
            m_ctiLib->pauseQueues(false, QString(), QString(), QString());
        m_ctiLib->disconnectFromZelvano();
        // Out before the engine's shutdown blocks this thread, and before an
        // exit that has no event loop left.
        m_ctiLib->flushCommands(1000);
    }
    m_ctiConnected = false;

    if (m_trayIcon) {
        if (!m_displayLost)
            m_trayIcon->hide();
        m_trayIcon->deleteLater();
        m_trayIcon = nullptr;
    }

    // Letting the desk phone go waits for its answer while serving events,
    // which a lost display does not survive; the phone's reset needs the
    // event loop anyway.
    if (!m_displayLost)
        m_settingsDialog->releasePhoneApi();
    m_phoneApi = nullptr;
    m_settingsDialog->setWindowSize(keptSize.width(), keptSize.height());
    m_settingsDialog->setWindowPos(keptPlace.x(), keptPlace.y());
    if (m_clientMode != CtiOnly)
        m_settingsDialog->saveTabStates(tvFavourites->header()->saveState(), tvExtensions->header()->saveState(),
                                        tvContacts->header()->saveState(), tvCdr->header()->saveState());
    m_settingsDialog->saveSettings();

    if (m_clientMode == Softphone && m_engine && m_engine->isStarted()) {
        m_settingsDialog->saveVolumes(hsldInputAudio->value(), hsldOutputAudio->value());
        hangUpSoftphoneLines();
        // Once the display is gone the toolkit ends the process from any
        // event it serves: the engine's shutdown must not serve this
        // thread's events while it waits, or the process would end with
        // the calls and the registration still up.
        if (m_displayLost)
            m_engine->shutdownWithoutEvents();
        else
            m_engine->shutdown();
    }
    // An engine let go at an earlier log-off ends before the process does.
    disconnect(m_engineStartAfterShutdown);
    ZEngineShutdown::instance()->waitForAll();

    // The dialog's signals were let go above: the quit's own writes.
    logSettingsWriteNotes();

    m_restartRequested = isRestartRequired;
    if (isRestartRequired) {
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Restarting Application required" << RVNL::EndLine;
        QCoreApplication::exit(RestartExitCode);
    } else {
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Closing Application ..." << RVNL::EndLine;
        QCoreApplication::quit();
    }
}

void ZPGui::hangUpSoftphoneLines()
{
    const QList<qulonglong> lines = m_activeLinesMap.keys();
    for (qulonglong line : lines)
        m_engine->hangupAudioCall(int(line));
    for (qulonglong line : lines)
        closeWdgActiveLine(line);
}

void ZPGui::dropSoftphone()
{
    hangUpSoftphoneLines();

    QList<qulonglong> ringing;
    {
        ZTracedLocker incoming(m_muxIncomingCallLinesMap, Q_FUNC_INFO);
        ringing = m_incomingLinesMap.keys();
        for (qulonglong line : qAsConst(ringing))
            m_engine->refuseAudioCall(int(line));
        int notificationType = -1;
        for (qulonglong line : qAsConst(ringing)) {
            wdgIncomingCallLine *widget = m_incomingLinesMap.value(line);
            if (!widget)
                continue;
            notificationType = widget->getCallNotificationType();
            m_incomingLinesMap.remove(line);
            discardLineWidget(widget);
            if (m_incomingLinesMap.isEmpty())
                notifyCallToOperator(notificationType);
        }
    }
    // The balloon lock comes before the ringing-widget lock in the window's
    // lock order, so the balloons are hidden once that one is released.
    {
        ZTracedLocker balloons(m_muxBaloonMsgMap, Q_FUNC_INFO);
        for (qulonglong line : qAsConst(ringing)) {
            wdgBalloonMessage *balloon = m_balloonMap.value(line);
            if (balloon && !dropWaitingBalloon(balloon) && balloon->isVisible())
                balloon->startHideAnimation();
        }
    }

    m_engine->unregisterSipAccount();
    if (m_engine->disconnect()) {
        // The un-REGISTER may wait for the registrar: the engine stops on a
        // thread of its own, and the window goes on at once.
        m_engine->shutdownInBackground();
        m_engine->deleteLater();
        m_engine = nullptr;
        m_referredLines.clear();
        m_engineCallLines.clear();
    }
}

void ZPGui::updateAccountTitle()
{
    lblAccountInfo->setText(tr("Utente %1 - %2")
                                .arg(m_settingsDialog ? m_settingsDialog->getUsername() : QString(),
                                     m_ctiLib ? m_ctiLib->getExten() : QString()));
}

void ZPGui::resetServiceTooltips()
{
    // Do-not-disturb ends with the window's state, in the window and in the
    // softphone alike: the engine keeps its own flag across a lost session
    // or registration and went on refusing every call under a button that
    // showed do-not-disturb off.
    if (m_dndActive)
        enableDoNotDisturb(false);
    btnDnd->setToolTip(tr("Do Not Disturb non attivo"));
    btnDnd->setAccessibleDescription(tr("Do Not Disturb non attivo"));
    btnRedirect->setToolTip(tr("Inoltro incondizionato non attivo"));
    btnRedirect->setAccessibleDescription(tr("Inoltro incondizionato non attivo"));
    btnMail->setToolTip(tr("Nessun messaggio in segreteria"));
    btnMail->setAccessibleDescription(tr("Casella vocale"));
    btnConference->setToolTip(tr("Servizio Audioconferenza"));
    btnConference->setAccessibleDescription(tr("Servizio Audioconferenza"));
    btnSendSMS->setToolTip(tr("Invia SMS"));
    btnSendSMS->setAccessibleDescription(tr("Invia SMS"));
    btnDualRingToggle->setEnabled(false);
    btnDualRingToggle->setToolTip(QStringLiteral("Servizio DualRing"));
    btnDualRingToggle->setIcon(m_iconDualRingOff);
    btnDualRingToggle->setAccessibleDescription(tr("Servizio DualRing non attivo"));
    // Enabled only by a login with the supervisor's role, which says so;
    // without one the button was the only one in its row without a tip.
    btnSVP->setToolTip(tr("Pannello supervisore non disponibile"));
    for (QPushButton *button : {btnConference, btnMail, btnDnd, btnStartAudioCall, btnRedirect, btnSendSMS})
        button->setEnabled(false);
    m_phoneRegistered = false;
    m_conferenceAllowed = false;
    m_redirectActive = false;
    m_allQueuesPaused = false;
    m_dndActive = false;
    m_anyQueuePaused = false;
    m_dualRingActive = false;
}
