/*
 * Keeps the main window in step with the associated phone and with choices made in the settings.
 * Reports on the phone's availability, reachability and errors update the fields that the call
 * handling reads, then the label, buttons and tray messages. The phone's interface and its table
 * of calls are replaced together, so that line numbers of one interface are not read as those of
 * another. The remaining slots cover call booking, queues, the Outlook import and the number
 * completer.
 */
#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "calls/wdgbookedline.h"
#include "devices/phoneapi.h"
#include "devices/zpengine.h"
#include "settings/zsettingsdialog.h"
#include "supervisor/zspmainwidget.h"
#include "zctilib.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QMenuBar>

// The codec order is passed on only when it differs from the last one, to the engine if there is
// one and to the settings dialog. Phone details are shown only outside Softphone mode.
void ZPGui::peerDataReceived(QString exten, QString callerId, QString codecsOrder, QString userAgent,
                             QString peerStatus, QString ipAddress)
{
    Q_UNUSED(callerId)
    Q_UNUSED(peerStatus)
    if (codecsOrder != m_codecsOrder) {
        m_codecsOrder = codecsOrder;
        if (m_engine)
            m_engine->updateCodecsOrder(codecsOrder);
        m_settingsDialog->setCodecList(codecsOrder);
    }
    if (m_clientMode != Softphone)
        m_settingsDialog->updatePhoneInfo(exten, m_clientIpAddress, userAgent, ipAddress);
}

// The interface, buttons and label change only in DeskPhone mode, but the availability flag is
// stored in every mode.
void ZPGui::setPhoneApiAvailable(bool available, QString phone, int supported)
{
    Q_UNUSED(supported)
    if (m_clientMode == DeskPhone) {
        if (available) {
            m_phoneApi = m_settingsDialog->getPhoneApi();
            if (m_phoneApi)
                m_phoneApi->setParkSlotRange(m_parkFirstSlot, m_parkLastSlot);
            // Another interface numbers its lines from the start again.
            if (m_phoneApi != m_deskPhoneCallsApi) {
                // This is skipped when the same interface reports itself available again, so its
                // running calls stay known.
                m_deskPhoneCalls.clear();
                m_deskPhoneCallsApi = m_phoneApi;
            }
            btnRedirect->setEnabled(true);
            btnDnd->setEnabled(true);
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Phone Api available for " + phone << RVNL::EndLine;
        } else {
            btnRedirect->setEnabled(false);
            btnDnd->setEnabled(false);
            // m_deskPhoneCallsApi is left alone: linesPhoneApi() falls back on it while m_phoneApi
            // is null, and the calls survive if the same interface returns.
            m_phoneApi = nullptr;
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
                << "Phone Api not available for " + phone << RVNL::EndLine;
        }
        if (phone.isEmpty())
            phone = tr("nessuno");
        m_associatedPhone = phone;
        showAssociatedPhone();
    }
    m_phoneApiAvailable = available;
}

void ZPGui::showAssociatedPhone()
{
    lblAssociatedPhone->setText(tr("Tel. associato: ") + m_associatedPhone
                                + (m_phoneAnswers ? QString() : tr(" (non risponde)")));
}

void ZPGui::onPhoneReachable(bool reachable)
{
    // Told once when the phone stops answering (its requests fail, "Chiama"
    // places nothing) and once when it answers again, as the phone's other
    // faults are told. A new interface (the phone at a new address) reports
    // its first answer too: news only when the old one had stopped
    // answering.
    if (reachable == m_phoneAnswers)
        return;
    // Stored before the mode test, so the state is also followed silently in the other modes.
    m_phoneAnswers = reachable;
    if (m_clientMode != DeskPhone)
        return;
    showAssociatedPhone();
    if (!m_trayIcon)
        return;
    if (reachable)
        m_trayIcon->showMessage(m_title, tr("Il telefono associato risponde di nuovo."), QSystemTrayIcon::Information,
                                5000);
    else
        m_trayIcon->showMessage(m_title,
                                tr("Il telefono associato non risponde.\nControllare che sia acceso e collegato "
                                   "alla rete."),
                                QSystemTrayIcon::Warning, 10000);
}

void ZPGui::onPhoneApiAuthFailed()
{
    if (m_trayIcon)
        m_trayIcon->showMessage(m_title,
                                tr("Errore di autenticazione sul telefono associato.\nControllare username e "
                                   "password del telefono nelle impostazioni."),
                                QSystemTrayIcon::Information, 10000);
    // Only the flag falls, m_phoneApi stays set: phoneTiesCalls() turns false at once, while
    // linesPhoneApi() can still return the interface.
    m_phoneApiAvailable = false;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << RVNL::EndLine;
}

void ZPGui::onApiRestErrorReceived(QString errorMsg)
{
    if (m_trayIcon)
        m_trayIcon->showMessage(m_title, errorMsg, QSystemTrayIcon::Warning, 3000);
    ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO)
        << "API Rest error message received: " + errorMsg << RVNL::EndLine;
}

void ZPGui::onCallBookingCanceled()
{
    // -1 matches no extension number, so ext_cxtMenu() offers booking again instead of
    // cancellation.
    m_bookedExtension = -1;
    discardLineWidget(m_bookedLineWidget);
    m_bookedLineWidget = nullptr;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Call booking canceled" << RVNL::EndLine;
    adjustLayout();
}

void ZPGui::pauseQs()
{
    // With any own queue paused the toggle unpauses all of them; the state
    // shown changes when the server's pause notices come back.
    if (m_ctiLib && m_ctiLib->isConnected())
        m_ctiLib->pauseQueues(!m_anyQueuePaused, QString(), QString(), QString());
}

// More than a query: with no line left it also clears the active line and the pending transfer, so
// callers should run it before they read either field.
bool ZPGui::checkForActiveCalls()
{
    if (!m_activeLinesMap.isEmpty())
        return true;
    m_activeLineId = NoLineId;
    m_transferPending = false;
    return false;
}

void ZPGui::refreshQueueStats()
{
    // Either of the two lowest role bits is enough: flags 6 pass (6 & 3 = 2), flags 4 alone do
    // not.
    if (m_clientMode != CtiOnly && (m_ccRoleFlags & 3) && m_supervisorPanel)
        m_supervisorPanel->refreshQueueStats();
}

void ZPGui::onZctiServicesChanged()
{
    setAcceptDrops(m_settingsDialog->isDropAreaEnabled());
    if (m_ctiLib)
        applyOutlookChoice();
}

// Uses m_ctiLib without a test, so the caller must make sure that it exists.
void ZPGui::applyOutlookChoice()
{
    const bool wanted = m_settingsDialog->isOutlookImportEnabled();
    // Saving other settings ends here, without loading the contacts again.
    if (wanted == m_ctiLib->isOutlookRequested())
        return;
    // In CtiOnly mode a wanted import takes the other branch and is switched off. In both branches
    // the trigger follows the new setting.
    if (wanted && m_clientMode != CtiOnly) {
        stackedContacts->setCurrentWidget(pageUpdating);
        m_ctiLib->enableOutlookContacts(true);
        m_ctiLib->triggerOutlookContacts();
    } else {
        m_ctiLib->enableOutlookContacts(false);
        m_ctiLib->triggerOutlookContacts();
        stackedContacts->setCurrentWidget(pageContacts);
    }
}

void ZPGui::onShowCompleterRequested()
{
    QCompleter *completer = edtCallerNumber->completer();
    if (!completer || !completer->model() || completer->model()->rowCount() < 1)
        return;
    // The popup has global coordinates. With the window's origin at 100,100, the field at 10,20
    // and heights of 24 for the field and 22 for the menu bar, it opens at 110,166.
    const QPoint at = mapToGlobal(edtCallerNumber->pos());
    completer->popup()->move(at.x(), at.y() + edtCallerNumber->height() + menuBar()->height());
    completer->popup()->show();
}
