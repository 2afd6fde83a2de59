#include "mainwindow/zpgui.h"

#include "app/debugtraces.h"

#include "mainwindow/cticallinfo.h"
#include "mainwindow/zphonelogger.h"

#include "calls/accessiblenames.h"
#include "calls/wdgactiveline.h"
#include "calls/wdgincomingcallline.h"
#include "calls/wdgonholdline.h"
#include "devices/phoneapi.h"
#include "devices/zpaccount.h"
#include "devices/zpengine.h"
#include "directory/contactdetails.h"
#include "settings/zmessageboxes.h"
#include "zctilib.h"

#include <QPointer>

void ZPGui::addLineWidget(QWidget *line)
{
    // Shown at once while the column waits for the fit that lays out the
    // lines: shown later, each line laid out every line before it again, and
    // a burst of a thousand calls took seconds. The fit is asked for first,
    // so it comes before the window is painted.
    vLineLayout->setEnabled(false);
    scheduleLayoutFit();
    vLineLayout->addWidget(line);
    line->show();
}

bool ZPGui::holdsKeyboard(const QWidget *line) const
{
    // The window's focus widget, also while another window is active: the
    // keyboard comes back to it.
    const QWidget *focus = focusWidget();
    return line && focus && (focus == line || line->isAncestorOf(focus));
}

void ZPGui::focusFirstControl(QWidget *line)
{
    // The control itself, not the line: a line that hands the focus on to
    // its control as it gets it is announced to a screen reader after the
    // control, and the reader took the line's nameless area for the focus.
    for (QWidget *w = line->nextInFocusChain(); w != line; w = w->nextInFocusChain()) {
        if (line->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ZPGui::tellLineState(QWidget *line)
{
    // The user stays where the key was pressed, and only labels without the
    // keyboard changed: a screen reader heard nothing of the call.
    AccessibleNames::tellWhereTheKeyboardIs(line);
}

void ZPGui::discardLineWidget(QWidget *line)
{
    if (!line)
        return;
    // A line that goes with the keyboard on it would leave the keyboard to
    // whatever the toolkit finds next in the chain (the directory's tabs);
    // it goes to the number field, where the next call starts.
    if (holdsKeyboard(line))
        edtCallerNumber->setFocus(Qt::OtherFocusReason);
    m_muxLineLayout.lock(Q_FUNC_INFO);
    vLineLayout->removeWidget(line);
    m_muxLineLayout.unlock(Q_FUNC_INFO);
    // Hidden, not detached: taking a widget out of the window walks the
    // window's whole focus chain, which a burst of calls makes long.
    line->hide();
    line->deleteLater();
    scheduleLayoutFit();
}

QString ZPGui::callerDisplayText(const QString &text)
{
    QString number = text.split(QLatin1Char(':')).last();
    number.remove(QLatin1Char('"'));
    number = number.split(QLatin1Char('-')).last();
    number = number.split(QLatin1Char('\n')).last();
    number = number.split(QLatin1Char(' ')).last();
    return number.simplified().remove(QLatin1String("0*"));
}

int ZPGui::confirmHoldForNewCall()
{
    return confirmHoldFor(nullptr);
}

bool ZPGui::isLiveLine(qulonglong lineId, const wdgActiveLine *line) const
{
    // Lines set aside do not count: held lines and lines handed over by a
    // blind transfer, whose widgets were hidden on purpose. Visibility alone
    // cannot tell, since it is also false while the window sits in the tray
    // or before a new line has been laid out. Nor does a line that only
    // shows how its call ended (a refusal such as "Occupato (486)", or the
    // end itself) until it closes: nobody is on that call.
    if (!line || m_activeLinesMap.value(lineId) != line || m_heldLinesMap.contains(lineId))
        return false;
    const bool hiddenOnPurpose = line->isHidden() && line->testAttribute(Qt::WA_WState_ExplicitShowHide);
    const int status = line->getCallStatus();
    return !hiddenOnPurpose && status != -1 && status != 3;
}

int ZPGui::confirmHoldFor(const std::function<bool()> &stillWanted)
{
    qulonglong currentId = NoLineId;
    wdgActiveLine *current = nullptr;
    for (auto it = m_activeLinesMap.cbegin(); it != m_activeLinesMap.cend(); ++it) {
        if (isLiveLine(it.key(), it.value())) {
            currentId = it.key();
            current = it.value();
            break;
        }
    }
    if (!current)
        return 0;
    if (current->getCallStatus() == 0)
        return 1;
    if (current->getCallStatus() == 2)
        return 0;
    ZMessageBoxes::Request request;
    request.icon = QMessageBox::Information;
    request.parent = this;
    request.title = m_title + tr(" - Nuova chiamata");
    request.text = tr("Attualmente si è impegnati in un'altra conversazione.\n"
                      "Si desidera mettere in attesa la chiamata in corso e avviarne una nuova?");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    // The question waits for the user while calls go on: the line it is
    // about may close under it, and its widget goes with it.
    const QPointer<wdgActiveLine> asked = current;
    current = nullptr;
    if (ZMessageBoxes::ask(request) != QMessageBox::Yes)
        return 1;
    // The call the question was asked for may be gone by now, and the
    // current call is then not held for nothing.
    if (stillWanted && !stillWanted())
        return 1;
    // The call to hold has ended meanwhile (or is held already): Yes was
    // for the new call, which goes ahead with nothing to hold.
    if (isLiveLine(currentId, asked) && asked->getCallStatus() == 1)
        asked->holdCall();
    return 0;
}

void ZPGui::closeLineTakenByNewCall(qulonglong lineId)
{
    wdgActiveLine *line = m_activeLinesMap.value(lineId);
    if (!line)
        return;
    // The engine gives a line to a new call only once the call it carried
    // has ended. A line that shows how that call ended gives way now (its
    // busy tone with it); any other line means the end never reached the
    // window. Left alone, the new call would go unseen behind the old line,
    // and the old line's End, or its close, would act on it: the old call is
    // closed as ended and the new one is shown.
    if (line->getCallStatus() == -1 || line->getCallStatus() == 3) {
        closeWdgActiveLine(lineId);
        return;
    }
    ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO)
        << "Line " + QString::number(lineId) + " still showed a call the engine had ended: closed for the new call"
        << RVNL::EndLine;
    line->setCallStatus(3);
    line->stopCallTimer();
    finalizeCall(lineId, line->getQueueInfo());
}

wdgActiveLine *ZPGui::openActiveLine(QString speaker, qulonglong lineId, QString queueInfo, int callStatus)
{
    m_activeLineId = lineId;

    QString remote = speaker;
    QString callerNum;
    QString pickupName;
    bool pickup = false;
    const QString webCallMarker = QStringLiteral("\"Web Call to ");
    if (remote.contains(webCallMarker)) {
        callerNum = QString(remote).remove(webCallMarker).split(QStringLiteral("\" ")).first();
    } else if (remote.contains(QLatin1String("R:*0:"))) {
        remote.remove(QLatin1String("R:*0:"));
        callerNum = remote.split(QLatin1Char('"')).last();
        const QSharedPointer<ContactDetails> contact = resolveContactNumber(callerNum);
        if (!contact->name.isEmpty())
            remote = QLatin1Char('"') + contact->name + QLatin1String("\" ")
                     + QString(callerNum).remove(QLatin1String("0*"));
    } else {
        callerNum = remote.split(QLatin1Char('"')).last().remove(QLatin1String("0*")).trimmed();
        ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("callerNum =") + loggedNumber(callerNum));
        const QString pickupCode = m_serviceCodes.value(7);
        if (!pickupCode.isEmpty() && callerNum.startsWith(pickupCode)) {
            pickupName = remote.split(QStringLiteral("\" ")).first().remove(QLatin1Char('"'));
            callerNum = QLatin1Char('"') + pickupName + QLatin1String("\"\n") + tr("Prelievo da ")
                        + callerNum.remove(pickupCode);
            remote = callerNum;
            ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Call Pickup detected: ") + loggedNumber(callerNum));
            pickup = true;
        } else {
            callerNum = stripServiceCodePrefix(callerNum.trimmed());
            const QSharedPointer<ContactDetails> contact = resolveContactNumber(callerNum.simplified());
            if (!contact->name.isEmpty()) {
                pickupName = contact->name;
                remote = QLatin1Char('"') + contact->name + QLatin1String("\"\n") + callerNum;
            }
        }
    }

    m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
    int type = -1;
    bool ringingAnswered = false;
    if (m_incomingLinesMap.contains(lineId)) {
        if (wdgIncomingCallLine *ringing = m_incomingLinesMap.take(lineId)) {
            type = ringing->getCallNotificationType();
            queueInfo = ringing->getQueueInfo();
            discardLineWidget(ringing);
        }
        if (m_incomingLinesMap.isEmpty() && type != -1)
            qCDebug(DebugTraces::gui) << "resetCallNotificationToOperator" << type;
        // Answered on the desk phone: its balloon goes with the ringing
        // line. (The softphone's answer hides it itself, holding the
        // balloon lock while it comes here.)
        ringingAnswered = m_clientMode != Softphone;
    }
    m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
    if (ringingAnswered)
        hideBalloon(lineId);

    if (wdgActiveLine *line = m_activeLinesMap.value(lineId)) {
        bool setText = pickup;
        const QString lastLine = line->getSpeakerName().split(QLatin1Char('\n')).last();
        if (lastLine.startsWith(tr("Prelievo"))) {
            remote = QLatin1Char('"') + pickupName + QLatin1String("\"\n") + lastLine;
            setText = true;
        }
        if (!queueInfo.isEmpty())
            line->setQueueInfo(queueInfo);
        if (line->getCallStatus() == 0)
            line->setCallStatus(callStatus);
        if (setText)
            line->setSpeakerName(remote);
        return line;
    }

    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Remote user = ") + loggedNumber(callerNum) + QStringLiteral(" - LineId = ")
                           + QString::number(lineId));
    const bool apiAvailable = m_clientMode == DeskPhone && m_phoneApi;
    if (apiAvailable && callStatus != 0)
        callStatus = 1;
    const int lineRole = m_transferPending && m_attendedHeldLine != NoLineId ? 1 : -1;

    // Made where it is shown: a finished line moved into the window would
    // have the window's style carried down its whole widget tree again.
    auto *line = new wdgActiveLine(m_clientMode, m_dualRingActive, apiAvailable, callStatus, lineRole,
                                   vLineLayout->parentWidget());
    m_activeLinesMap.insert(lineId, line);
    m_muxLineLayout.lock(Q_FUNC_INFO);
    addLineWidget(line);
    m_muxLineLayout.unlock(Q_FUNC_INFO);

    line->setLineId(lineId);
    line->startPeakLevelTimer();
    if (m_clientMode != Softphone) {
        m_callsActive = true;
        line->setCallStatus(m_phoneApi ? callStatus : 1);
    }
    if (!queueInfo.isEmpty())
        line->setQueueInfo(queueInfo);
    if (!remote.isEmpty())
        line->setSpeakerName(remote);

    connect(line, &wdgActiveLine::sigHangupCall, this, &ZPGui::hangupCall);
    connect(line, &wdgActiveLine::sigAskForTransferEstablishedCall, this, &ZPGui::requestTransferEstablishedCall,
            Qt::QueuedConnection);
    connect(
        line, &wdgActiveLine::sigAskForUnattendedTransfer, this,
        [this](qulonglong id) { requestUnTransferEstablishedCall(id); }, Qt::QueuedConnection);
    connect(line, &wdgActiveLine::sigErrorDisplayTimerTimeout, this, &ZPGui::onDisconnectedCall);
    connect(line, &wdgActiveLine::sigDualRingTriggered, this, &ZPGui::handleDualRingToggle);
    if (m_clientMode == Softphone && m_engine) {
        connect(line, &wdgActiveLine::sigRequesteCallDuration, m_engine, &ZPEngine::requestCallDuration);
        connect(line, &wdgActiveLine::sigRequestOutgoingPeakLevel, m_engine, &ZPEngine::requestOutgoingPeakLevel);
    }
    connect(line, &wdgActiveLine::sigCompleteCallTransfer, this, &ZPGui::triggeraTransfer, Qt::QueuedConnection);
    if ((m_clientMode == Softphone && m_engine) || apiAvailable) {
        connect(line, &wdgActiveLine::sigHoldCall, this, &ZPGui::askForHoldCall);
        connect(line, &wdgActiveLine::sigRecordCall, this, &ZPGui::askForRecordCall);
        connect(line, &wdgActiveLine::sigAskForParkCall, this, &ZPGui::askForParkCall, Qt::QueuedConnection);
        connect(line, &wdgActiveLine::sigCancelTransferRequested, this, &ZPGui::cancelCallTranfer);
    } else {
        connect(line, &wdgActiveLine::sigAmiAskForParkCall, this, &ZPGui::askForAMIParkCall, Qt::QueuedConnection);
    }

    adjustLayout();
    return line;
}

void ZPGui::remoteRinging(int line)
{
    // The wrapper has started the ring-back already; starting it again only
    // waited on the engine's device lock to be refused as a duplicate. Without
    // a speaker it could not start and the call is being ended.
    if (!m_engine || !m_engine->isStarted() || m_engine->speakerDeviceId() < 0)
        return;
    if (wdgActiveLine *widget = m_activeLinesMap.value(qulonglong(qlonglong(line))))
        widget->setCallStatus(0);
}

void ZPGui::callEstablished(int line)
{
    const qulonglong lineId = qulonglong(qlonglong(line));
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Call established on line ") + QString::number(line));
    wdgActiveLine *widget = m_activeLinesMap.value(lineId);
    if (m_clientMode == Softphone) {
        m_activeLineId = lineId;
        if (m_engine && m_engine->isRemoteRingingPlaying())
            m_engine->stopRemoteRinging();
        if (widget) {
            widget->setCallStatus(1);
            widget->setCallEstablished(2, false);
            edtCallerNumber->clear();
        }
    } else if (widget) {
        widget->setCallStatus(1);
        if (m_clientMode == DeskPhone && m_phoneApi)
            widget->setCallEstablished(1, true);
        else
            widget->setCallEstablished(m_clientMode, false);
    }
    if (!widget) {
        ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO)
            << "ActiveLine widget n. " + QString::number(line) + " not available! Aborting..." << RVNL::EndLine;
        return;
    }
    m_callsActive = true;
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Call in progress..."));
    edtCallerNumber->setFocus(Qt::OtherFocusReason);
}

void ZPGui::showCallAnswered(int line)
{
    // The line is painted in conversation now: routing the sound devices
    // comes next on this thread and can take a while (a sound card's stream
    // settling), and callEstablished finishes the line's set-up after it.
    wdgActiveLine *widget = m_activeLinesMap.value(qulonglong(qlonglong(line)));
    if (m_clientMode != Softphone || !widget)
        return;
    widget->setCallStatus(1);
    widget->repaint();
}

void ZPGui::updateCallDuration(int line, int seconds)
{
    const qulonglong lineId = qulonglong(qlonglong(line));
    if (wdgActiveLine *widget = m_activeLinesMap.value(lineId))
        widget->showCallDuration(seconds);
    if (wdgOnHoldLine *held = m_heldLinesMap.value(lineId))
        held->showHoldDuration(seconds);
}

void ZPGui::updateOutgoingPeakLevel(int line, int level)
{
    if (wdgActiveLine *widget = m_activeLinesMap.value(qulonglong(qlonglong(line))))
        widget->setPeakLevel(level);
}

void ZPGui::updateActiveLine(QString name, qulonglong lineId)
{
    if (wdgActiveLine *widget = m_activeLinesMap.value(lineId))
        widget->setSpeakerName(name);
}

void ZPGui::askForHoldCall(qulonglong lineId, bool active)
{
    if (m_clientMode == Softphone && m_engine)
        m_engine->holdCall(int(lineId), active);
    else if (m_clientMode == DeskPhone && m_phoneApi)
        m_phoneApi->putCallOnHold(lineId);
}

void ZPGui::holdActiveCall()
{
    if (m_activeLineId == NoLineId || m_activeLineId == m_attendedHeldLine || m_activeLineId == m_blindTransferLine)
        return;
    askForHoldCall(m_activeLineId, false);
}

void ZPGui::setLineOnHold(qulonglong lineId, bool active)
{
    wdgActiveLine *line = m_activeLinesMap.value(lineId);
    // A line held for a transfer keeps its widget, which tells the
    // transfer (a blind transfer sent waits for the far end's answer).
    if (!line || lineId == m_blindTransferLine || lineId == m_attendedHeldLine || m_referredLines.contains(lineId))
        return;

    if (!active) {
        // The engine confirms every hold request, also one for a line that
        // is held already: the line keeps its one held widget.
        if (m_heldLinesMap.contains(lineId))
            return;
        ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Set line on hold - line ") + QString::number(lineId));
        line->setCallStatus(1);
        m_muxLineLayout.lock(Q_FUNC_INFO);
        auto *held = new wdgOnHoldLine(lineId, line->getRemoteChannel());
        m_heldLinesMap.insert(lineId, held);
        // Shown at once, as every new line: shown on the layout's later turn,
        // a fit already asked for (a second call's line, placed as this one
        // was held) measured the column without it, and the held call stayed
        // scrolled out of sight.
        addLineWidget(held);
        vLineLayout->removeWidget(line);
        m_muxLineLayout.unlock(Q_FUNC_INFO);
        adjustLayout();
        held->setLineId(lineId);
        if (m_clientMode == Softphone && m_engine) {
            if (const ZPAccount *account = m_engine->getAccount())
                held->setAccountInfo(account->getUser());
            held->setSpeakerName(line->getSpeakerName());
        } else if (m_clientMode == DeskPhone && m_phoneApi) {
            held->setSpeakerName(line->getSpeakerName());
        }
        // The user who held the call from its line stays with the call, on
        // the held line's resume button (which says the held party), before
        // the line is hidden: hidden first, it handed the keyboard on to the
        // directory's tabs.
        if (holdsKeyboard(line)) {
            held->show();
            focusFirstControl(held);
        } else {
            tellLineState(held);
        }
        line->hide();
        // The engine confirms a hold when the far end answers, which may be
        // after another call was answered here: that call stays the one End,
        // F5 and F6 act on.
        if (m_activeLineId == lineId)
            m_activeLineId = NoLineId;
        m_OnHoldLinesMap.append(lineId);
        connect(held, &wdgOnHoldLine::sigHoldCall, this, &ZPGui::onRestartHoldLineRequested);
        return;
    }

    line->show();
    wdgOnHoldLine *held = m_heldLinesMap.take(lineId);
    // Taken back from its held line, the call keeps the keyboard on its
    // line in conversation.
    if (holdsKeyboard(held))
        focusFirstControl(line);
    discardLineWidget(held);
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Reactivate line fro hold - line ") + QString::number(lineId));
    m_muxLineLayout.lock(Q_FUNC_INFO);
    vLineLayout->addWidget(line);
    m_muxLineLayout.unlock(Q_FUNC_INFO);
    line->setCallStatus(1);
    line->show();
    adjustLayout();
    m_OnHoldLinesMap.removeOne(lineId);
    m_activeLineId = lineId;
    tellLineState(line);
}

void ZPGui::onRestartHoldLineRequested(qulonglong lineId)
{
    if (confirmHoldFor([this, lineId] { return m_heldLinesMap.contains(lineId); }) != 0)
        return;
    m_OnHoldLinesMap.removeOne(lineId);
    if (m_clientMode == Softphone && m_engine)
        m_engine->holdCall(int(lineId), true);
    else if (m_clientMode == DeskPhone && m_phoneApi)
        m_phoneApi->retrieveCall(lineId);
}

void ZPGui::retrieveHoldCall()
{
    if (!m_OnHoldLinesMap.isEmpty() && !m_transferPending)
        onRestartHoldLineRequested(m_OnHoldLinesMap.first());
}

void ZPGui::hangupActiveCall()
{
    qulonglong lineId = m_activeLineId;
    // End's line can be gone while a call is in conversation on the screen:
    // a call placed while that one was being held took End's line and was
    // refused, and the far end answered the hold as if none had been asked
    // for, leaving its line "Ch. in corso". End ends the call the user sees,
    // when there is just one.
    if (lineId == NoLineId || (!m_activeLinesMap.contains(lineId) && !m_incomingLinesMap.contains(lineId))) {
        lineId = NoLineId;
        for (auto it = m_activeLinesMap.cbegin(); it != m_activeLinesMap.cend(); ++it) {
            if (!isLiveLine(it.key(), it.value()) || it.value()->getCallStatus() != 1)
                continue;
            if (lineId != NoLineId)
                return;
            lineId = it.key();
        }
    }
    if (lineId != NoLineId)
        hangupCall(lineId);
}

void ZPGui::hangupCall(qulonglong lineId)
{
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Hangup call on line ") + QString::number(lineId));
    if (m_clientMode == Softphone) {
        if (m_engine) {
            // The SIP request first; the tones stop after it (each stop
            // waits for the speaker's device thread).
            m_engine->hangupAudioCall(int(lineId));
            if (m_engine->isRemoteRingingPlaying())
                m_engine->stopRemoteRinging();
            if (m_engine->isBusyTonePlaying())
                m_engine->stopBusyTone();
            if (m_engine->isCongestionTonePlaying())
                m_engine->stopCongestionTone();
        }
        m_transferPending = false;
        if (wdgActiveLine *line = m_activeLinesMap.value(lineId)) {
            if (line->getCallStatus() == 2)
                restoreSearchPlaceholders();
            line->setCallStatus(3);
            line->stopCallTimer();
            finalizeCall(lineId, line->getQueueInfo());
        } else {
            resetCallFlags();
        }
    } else if (m_clientMode == DeskPhone && m_phoneApi) {
        m_phoneApi->hangupCall(lineId);
        edtCallerNumber->clear();
    } else {
        m_muxZctiCalls.lock(Q_FUNC_INFO);
        const CtiCallInfo *call = m_zctiCallsMap.value(lineId);
        const QString channel = call ? call->localChannel : QString();
        m_muxZctiCalls.unlock(Q_FUNC_INFO);
        if (call)
            zctiHangupCall(channel, lineId);
    }
}

void ZPGui::zctiHangupCall(QString channel, qulonglong lineId)
{
    if (m_clientMode == DeskPhone && m_phoneApi) {
        m_phoneApi->hangupCall(lineId);
    } else if (m_ctiLib && m_ctiLib->isConnected()) {
        m_ctiLib->hangupChannel(channel);
        closeWdgActiveLine(lineId);
    }
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("ZCTI Hangup call on line ") + QString::number(lineId));
}

void ZPGui::callFinished(int line)
{
    const qulonglong lineId = qulonglong(qlonglong(line));
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Call finished on line ") + QString::number(line));
    // A transfer the far end accepted: the engine has left the call too.
    m_referredLines.remove(lineId);
    if (m_clientMode != Softphone) {
        restoreSearchPlaceholders();
        return;
    }
    if (m_engine) {
        if (m_engine->isCongestionTonePlaying())
            m_engine->stopCongestionTone();
        if (m_engine->isRemoteRingingPlaying())
            m_engine->stopRemoteRinging();
        if (m_engine->isBusyTonePlaying())
            m_engine->stopBusyTone();
    }
    if (wdgActiveLine *widget = m_activeLinesMap.value(lineId)) {
        // The line shows why its call ended (the engine told it first): it
        // closes itself once that has been shown, as a refused call's does.
        if (widget->getCallStatus() == -1) {
            widget->stopCallTimer();
            return;
        }
        widget->setCallStatus(3);
        widget->stopCallTimer();
        finalizeCall(lineId, widget->getQueueInfo());
        restoreSearchPlaceholders();
    } else {
        resetCallFlags();
    }
}

void ZPGui::onDisconnectedCall(qulonglong lineId)
{
    m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
    if (m_incomingLinesMap.contains(lineId)) {
        wdgIncomingCallLine *ringing = m_incomingLinesMap.take(lineId);
        int type = -1;
        if (ringing) {
            type = ringing->getCallNotificationType();
            discardLineWidget(ringing);
        }
        if (m_incomingLinesMap.isEmpty() && type != -1)
            qCDebug(DebugTraces::gui) << "resetCallNotificationToOperator" << type;
    }
    m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
    hideBalloon(lineId);
    closeWdgActiveLine(lineId);
    // The window is fitted again, as at a call's end reported by the PBX:
    // the column of lines goes with the last line, or a blank band stays
    // above the directory (and a window grown for lines stays grown).
    adjustLayout();
}

void ZPGui::restoreSearchPlaceholders()
{
    txtExtSearch->setPlaceholderText(tr("cerca interno"));
    txtContactsSearch->setPlaceholderText(tr("cerca contatto in rubrica"));
    // The number field's transfer prompt goes with the transfer, or it keeps
    // asking for a transfer target once no call is left.
    edtCallerNumber->setPlaceholderText(QString());
    edtCallerNumber->setText(QString());
    txtExtSearch->update();
    txtContactsSearch->update();
    edtCallerNumber->update();
}

void ZPGui::resetCallFlags()
{
    if (m_activeLinesMap.isEmpty()) {
        m_callsActive = false;
        m_activeLineId = NoLineId;
        m_transferPending = false;
    } else {
        m_callsActive = true;
    }
}

void ZPGui::closeWdgActiveLine(qulonglong lineId)
{
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Line to be closed: ") + QString::number(lineId));
    // A line that is gone has nobody's attention: End and the transfer
    // keys would act on its id, which the engine may give a new call (a
    // ringing one was refused with 480 by End).
    if (lineId == m_activeLineId)
        m_activeLineId = NoLineId;
    if (lineId == m_attendedHeldLine)
        m_attendedHeldLine = NoLineId;
    if (lineId == m_blindTransferLine)
        m_blindTransferLine = NoLineId;
    // Nor is it held any more: Ctrl+F5 takes back the first held call, and
    // asked the phone for this one (a held call whose far end hung up),
    // which it no longer had, while the call still held waited.
    m_OnHoldLinesMap.removeAll(lineId);
    if (m_clientMode == Softphone && m_engine && m_engine->isBusyTonePlaying())
        m_engine->stopBusyTone();

    wdgActiveLine *line = m_activeLinesMap.value(lineId);
    if (!line)
        return;
    emit sigCloseActiveLineWidgets(lineId);
    // The column and the window give the line's room back now (a line the
    // user hung up here waited for the server's end notice to do so).
    discardLineWidget(line);
    m_activeLinesMap.remove(lineId);
    discardLineWidget(m_heldLinesMap.take(lineId));
    resetCallFlags();
    edtCallerNumber->clear();
}

void ZPGui::onPApiOutgoingCall(QString remote, QString name, qulonglong lineId)
{
    const QSharedPointer<ContactDetails> contact = resolveContactNumber(stripServiceCodePrefix(remote.trimmed()));
    if (!contact->name.isEmpty())
        name = contact->name;
    openActiveLine(name.isEmpty() ? remote : QLatin1Char('"') + name + QLatin1String("\"\n") + remote, lineId,
                   QString(), 0);
    if (m_clientMode == DeskPhone)
        showWaitingNotices(lineId, m_deskPhoneCalls.phoneDials(lineId, remote).notices);
}
