/*
 * Hands requests made in the window to the backend that can serve them: the softphone engine, the
 * desk phone API or the CTI session. Parking and recording by line id choose by m_clientMode and
 * check the matching pointer, while requests naming channels need a connected m_ctiLib. An SMS
 * takes two steps: onSmsSendRequest opens a window, whose signal brings the text to sendSms.
 */
#include "mainwindow/zpgui.h"

#include "app/debugtraces.h"

#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgsms.h"
#include "devices/phoneapi.h"
#include "devices/zpengine.h"
#include "directory/dropwidget.h"
#include "settings/zmessageboxes.h"
#include "zctilib.h"

#include <QAction>
#include <QDropEvent>

void ZPGui::onSmsSendRequest(QString dst, QString msg)
{
    // When an action triggered the slot, the number stored in its data replaces dst; empty data or
    // another kind of sender leaves dst as passed.
    if (auto *action = qobject_cast<QAction *>(sender())) {
        if (!action->data().toString().isEmpty())
            dst = action->data().toString();
    }
    auto *sms = new wdgSms(dst, msg);
    // No pointer to the window is kept, so closing it must also free it.
    sms->setAttribute(Qt::WA_DeleteOnClose);
    sms->setWindowTitle(m_title + tr(" - Invio SMS"));
    connect(sms, &wdgSms::sigSendSms, this, &ZPGui::sendSms);
    sms->show();
}

void ZPGui::sendSms(QString dst, QString msg)
{
    // Null when the sender is not a widget; the warning then belongs to the main window and there
    // is nothing to close.
    auto *window = qobject_cast<QWidget *>(sender());
    if (!m_ctiLib || !m_ctiLib->isConnected()) {
        // Closing the window would drop the message without a word: it
        // stays open with its text, to be sent once the session is back.
        ZMessageBoxes::warning(window ? window : this, m_title + tr(" - Errore"),
                               tr("Impossibile inviare l'SMS: non si è connessi al ZelvanoPBX."));
        return;
    }
    m_ctiLib->sendSMS(dst, msg);
    // The log gets the number without its last three characters: 12345 is written as 12XXX.
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Sending sms to " + maskNumber(dst) << RVNL::EndLine;
    if (window)
        window->close();
}

void ZPGui::onSmsSuccessfullySent()
{
    if (m_trayIcon) {
        m_trayIcon->setToolTip(m_title);
        m_trayIcon->showMessage(m_title, tr("SMS correttamente inviato"), QSystemTrayIcon::Information, 10000);
    }
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Sms successfully sent." << RVNL::EndLine;
}

void ZPGui::askForParkCall(qulonglong lineId)
{
    // The engine numbers its lines with int, so the id is narrowed for it; the phone API takes it
    // unchanged.
    if (m_clientMode == Softphone && m_engine)
        m_engine->parkCall(int(lineId));
    else if (m_clientMode == DeskPhone && m_phoneApi)
        m_phoneApi->parkCall(lineId);
}

void ZPGui::askForAMIParkCall(QString localChannel, QString remoteChannel)
{
    if (!m_ctiLib || !m_ctiLib->isConnected())
        return;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Asking for parking call through ami" << RVNL::EndLine;
    // The remote channel goes first, the reverse of this slot's own order; both are strings, so a
    // swap would still compile.
    m_ctiLib->parkCall(remoteChannel, localChannel);
}

void ZPGui::askForRecordCall(qulonglong lineId)
{
    // On a desk phone, recording is asked for by sending digits on the line itself. With no usable
    // backend the slot returns early, so the log does not claim a request that was never made.
    if (m_clientMode == Softphone && m_engine)
        m_engine->recordCall(int(lineId));
    else if (m_clientMode == DeskPhone && m_phoneApi)
        m_phoneApi->sendDtmfCode(QStringLiteral("*1"), lineId);
    else
        return;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Recording call on line " + QString::number(lineId)
                                                         << RVNL::EndLine;
}

void ZPGui::onAPITriggerRecCall()
{
    if (m_activeLineId != NoLineId)
        askForRecordCall(m_activeLineId);
}

void ZPGui::onJoinLinesRequested(QString channel1, QString channel2)
{
    if (m_ctiLib && m_ctiLib->isConnected())
        m_ctiLib->bridgeChannels(channel1, channel2);
}

void ZPGui::changeOnHoldStatusFailed(qulonglong lineId)
{
    // A line that has already left the map gets no warning.
    if (!m_activeLinesMap.contains(lineId))
        return;
    ZMessageBoxes::warning(this, m_title + tr(" - Errore"),
                           tr("Si è riscontrato un problema nel cambiare lo stato \"onhold\" sulla linea %1.")
                               .arg(lineId));
}

void ZPGui::checkTransferLine(qulonglong lineId)
{
    // The two marks are tested separately, since one line may hold both; marks on other lines
    // stay.
    if (m_attendedHeldLine == lineId)
        m_attendedHeldLine = NoLineId;
    if (m_blindTransferLine == lineId)
        m_blindTransferLine = NoLineId;
}

void ZPGui::setTransferMode()
{
    m_transferPending = true;
}

void ZPGui::setCallInProgress(bool inProgress)
{
    Q_UNUSED(inProgress)
}

void ZPGui::setDropAreaVisible(bool visible)
{
    if (!m_dropWidget)
        return;
    // In CtiOnly mode the drop area is hidden even when asked to show.
    if (visible && m_clientMode != CtiOnly)
        m_dropWidget->show();
    else
        m_dropWidget->hide();
}

void ZPGui::onDropCallEvent(QDropEvent *event)
{
    qCDebug(DebugTraces::gui) << Q_FUNC_INFO << event;
}

void ZPGui::onPlantronicsHeadsetAttached(QString device, QString input, QString output)
{
    Q_UNUSED(device)
    Q_UNUSED(input)
    Q_UNUSED(output)
}

void ZPGui::onPlantronicsHeadsetDetached(QString deviceName)
{
    if (m_trayIcon)
        m_trayIcon->showMessage(m_title, deviceName + tr(" disconnessa."), QSystemTrayIcon::Information, 10000);
}
