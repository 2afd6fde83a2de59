#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "devices/zengineshutdown.h"
#include "devices/zpaccount.h"
#include "devices/zpengine.h"
#include "settings/zmessageboxes.h"
#include "settings/zsettingsdialog.h"
#include "settings/zsettingsfiles.h"
#include "zctilib.h"

#include <cstdlib>

void ZPGui::initPhoneEngine(QString sipSecret, QString clientIpAddress)
{
    if (m_engine) {
        if (m_ctiLib && m_phoneRegistered && m_engine->getAccount()
            && m_engine->getAccount()->getUsername() == m_ctiLib->getExten()) {
            // The login answer showed the phone as not registered; the kept
            // account still is, and no new registration will say so.
            accountIsRegistered();
            return;
        }
        // The old engine stops without holding the window; the new one is
        // made once it has (below).
        m_engine->disconnect();
        m_engine->shutdownInBackground();
        delete m_engine;
        m_engine = nullptr;
        // Its line numbers went with it.
        m_referredLines.clear();
        m_engineCallLines.clear();
        // The old account's registration went with its engine; the new one
        // is registered only once the registrar answers it.
        m_phoneRegistered = false;
        updateTrayIcon();
    }
    if (!m_ctiLib) {
        ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO) << "Critical Error: ZCTI should be restarted"
                                                            << RVNL::EndLine;
        std::exit(-1);
    }
    // The engine allows one object per process and its SIP port is
    // process-wide: a new one is made once the engine of an earlier session
    // (let go at a log-off, which waits for the registrar's answer to its
    // un-REGISTER for up to 2 s) is gone.
    disconnect(m_engineStartAfterShutdown);
    ZEngineShutdown *shutdowns = ZEngineShutdown::instance();
    if (shutdowns->isRunning()) {
        ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("The softphone starts once the previous one has stopped"));
        m_engineStartAfterShutdown =
            connect(shutdowns, &ZEngineShutdown::finished, this, [this, sipSecret, clientIpAddress] {
                disconnect(m_engineStartAfterShutdown);
                // A log-off or a quit meanwhile ended this session.
                if (m_ctiConnected && !m_engine && !m_closing)
                    initPhoneEngine(sipSecret, clientIpAddress);
            });
        return;
    }

    if (!m_settingsDialog->writeEngineSettings(m_ctiLib->getUsername(), m_ctiLib->getExten(), sipSecret,
                                               clientIpAddress)) {
        // The engine would read an old account or none, and would tell the
        // user only that it found no microphone.
        reportUnusableEngineSettings();
        return;
    }
    // The wrapper keeps the pointer it is given for the window and never
    // reads it; the window's codes are keyed by number, not by name.
    m_engine = new ZPEngine(nullptr);

    const struct
    {
        const char *signal;
        const char *slot;
    } connections[] = {
        {SIGNAL(sigRegistrationOk()), SLOT(accountIsRegistered())},
        {SIGNAL(sigUnregistrationOk()), SLOT(accountIsUnregistered())},
        {SIGNAL(sigRegistrationFail()), SLOT(accountRegistrationFailed())},
        {SIGNAL(sigCallAnswered(int)), SLOT(showCallAnswered(int))},
        {SIGNAL(sigCallEstablished(int)), SLOT(callEstablished(int))},
        {SIGNAL(sigCallTerminated(int)), SLOT(callFinished(int))},
        {SIGNAL(sigRemoteRinging(int)), SLOT(remoteRinging(int))},
        {SIGNAL(sigCallDuration(int,int)), SLOT(updateCallDuration(int,int))},
        {SIGNAL(sigOutgoingPeakLevel(int,int)), SLOT(updateOutgoingPeakLevel(int,int))},
        {SIGNAL(sigOnHoldOk(qulonglong,bool)), SLOT(setLineOnHold(qulonglong,bool))},
        {SIGNAL(sigOnHoldFailed(qulonglong)), SLOT(changeOnHoldStatusFailed(qulonglong))},
        {SIGNAL(sigIncomingAudioCall(qulonglong,QString)), SLOT(incomingAudioCall(qulonglong,QString))},
        {SIGNAL(sigCallCanceled(int)), SLOT(callCanceled(int))},
        {SIGNAL(sigSipErrorReceived(int,int,QByteArray)), SLOT(sipErrorMessageReceived(int,int,QByteArray))},
        {SIGNAL(sigErrorReceived(int)), SLOT(sipEngineErrorMessageReceived(int))},
        {SIGNAL(sigError(int,QString)), SLOT(onZPengineError(int,QString))},
        {SIGNAL(sigMuteChanged(bool)), SLOT(muteInputAudio(bool))},
        {SIGNAL(sigPlantronicsHeadsetDetached(QString)), SLOT(onPlantronicsHeadsetDetached(QString))},
        {SIGNAL(sigPlantronicsHeadsetAttached(QString,QString,QString)),
         SLOT(onPlantronicsHeadsetAttached(QString,QString,QString))},
        {SIGNAL(sigUpdatedOutputDevVolume(double)), SLOT(updateOutputDevVolume(double))},
        {SIGNAL(sigNotify(QString)), SLOT(onZPengineWarning(QString))},
        {SIGNAL(sigPlantronicsHangupRequest(qulonglong)), SLOT(hangupCall(qulonglong))},
        {SIGNAL(sigPlantronicsAnswerRequest(qulonglong)), SLOT(onAnswerIncomingCallRequested(qulonglong))},
    };
    for (const auto &c : connections)
        connect(m_engine, c.signal, this, c.slot);

    if (!m_engine->init()) {
        m_engine->unregisterSipAccount();
        return;
    }
    // A headset keeps the levels it has.
    if (!m_engine->isMicOnHeadset())
        setInputAudioValue(m_micLevel);
    if (!m_engine->isSpeakerOnHeadset())
        setOutputAudioValue(m_spkLevel);
    updateAccountTitleFromEngine();
    m_settingsDialog->setPhoneEngine(m_engine, false);
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Zelvano CTI initialization completed." << RVNL::EndLine;
}

void ZPGui::reportUnusableEngineSettings()
{
    const QString path = ZSettingsFiles::orxIniPath();
    QString reason = ZSettingsFiles::problemWith(path);
    ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO)
        << "The engine settings file " << path << " cannot be written: the softphone is not started. "
        << (reason.isEmpty() ? QStringLiteral("No cause found.") : reason) << RVNL::EndLine;
    if (reason.isEmpty())
        reason = tr("Controllare lo spazio libero e i permessi della cartella %1.").arg(ZSettingsFiles::settingsFolder());
    ZMessageBoxes::Request box;
    box.icon = QMessageBox::Critical;
    box.parent = this;
    box.title = m_title + tr(" - Errore critico");
    box.text = tr("Il telefono non può essere avviato: non è possibile scrivere le sue impostazioni (%1).\n%2\n"
                  "Contattare l'amministratore di sistema per correggere il problema.")
                   .arg(path, reason);
    ZMessageBoxes::notify(box);
}

void ZPGui::updateAccountTitleFromEngine()
{
    if (!m_engine || !m_engine->isStarted() || !m_engine->getAccount())
        return;
    lblAccountInfo->setText(
        tr("Utente %1 - %2").arg(m_engine->getAccount()->getUsername(), m_engine->getAccount()->getUser()));
}

QString ZPGui::engineAccountName() const
{
    return m_engine && m_engine->getAccount() ? m_engine->getAccount()->getUsername() : QString();
}

void ZPGui::accountIsRegistered()
{
    if (m_engine && m_engine->getAccount())
        m_engine->getAccount()->setState(1);
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "Account " << engineAccountName() << " has been successfully registered" << RVNL::EndLine;
    btnStartAudioCall->setEnabled(true);
    btnStartAudioCall->setToolTip(tr("Avvia chiamata"));
    btnStartAudioCall->setAccessibleDescription(tr("Avvia chiamata"));
    btnDnd->setEnabled(true);
    if (m_ctiLib)
        m_ctiLib->getPeerData(m_ctiLib->getExten());
    if (m_clientMode == Softphone) {
        btnMail->setEnabled(true);
        offerConference(true);
    }
    btnRedirect->setEnabled(true);
    enableNumberField(true);
    m_phoneRegistered = true;
    updateTrayIcon();
    lblAssociatedPhone->setText(tr("Telefono registrato"));
}

void ZPGui::accountIsUnregistered()
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "Account " + engineAccountName() + " has been unregistered" << RVNL::EndLine;
    btnStartAudioCall->setAccessibleDescription(tr("Avvia chiamata - telefono non registrato"));
    btnStartAudioCall->setToolTip(tr("Avvia chiamata - telefono non registrato"));
    btnStartAudioCall->setEnabled(false);
    resetServiceTooltips();
    enableNumberField(false);
    m_phoneRegistered = false;
    updateTrayIcon();
    lblAssociatedPhone->setText(tr("Telefono non registrato"));
}

void ZPGui::accountRegistrationFailed()
{
    ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO)
        << "Account " + engineAccountName() + " registration failed" << RVNL::EndLine;
    btnStartAudioCall->setEnabled(false);
    btnStartAudioCall->setToolTip(tr("Avvia chiamata - telefono non registrato"));
    btnStartAudioCall->setAccessibleDescription(tr("Avvia chiamata - telefono non registrato"));
    resetServiceTooltips();
    m_phoneRegistered = false;
    updateTrayIcon();
    lblAssociatedPhone->setText(tr("Telefono non registrato"));
}

void ZPGui::sipEngineErrorMessageReceived(int code)
{
    ZMessageBoxes::Request box;
    box.icon = QMessageBox::Critical;
    box.parent = this;
    box.title = m_title + tr(" - Errore critico");
    box.text = tr("Il motore SIP ha restituito il seguente errore: ") + QString::number(code);
    ZMessageBoxes::notify(box);
}

void ZPGui::onZPengineError(int level, QString text)
{
    ZMessageBoxes::Request box;
    box.parent = this;
    box.title = m_title;
    box.text = text;
    switch (level) {
    case 1:
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << text << RVNL::EndLine;
        box.icon = QMessageBox::Information;
        break;
    case 2:
        ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO) << text << RVNL::EndLine;
        box.icon = QMessageBox::Warning;
        break;
    case 3:
        ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO) << text << RVNL::EndLine;
        box.icon = QMessageBox::Critical;
        box.title = m_title + tr(" - Errore critico");
        break;
    default:
        return;
    }
    // Raised inside the engine's set-up, itself inside the login answer: a
    // box waiting there would serve a quit or a log-off that destroys the
    // engine under the set-up.
    ZMessageBoxes::notify(box);
}

void ZPGui::onZPengineWarning(QString text)
{
    if (m_trayIcon)
        m_trayIcon->showMessage(m_title, text, QSystemTrayIcon::Warning, 10000);
}
