// The desk phone's calls and the PBX's notices of them, tied together: the
// phone's callbacks give each call its line, the PBX's notices that came
// before them are shown when they come.
#include "mainwindow/zpgui.h"

#include "mainwindow/cticallinfo.h"
#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "devices/phoneapi.h"
#include "directory/contactdetails.h"

namespace {

// The number of a caller text the phone gave: after a quoted name, if any.
QString numberOfRemote(const QString &remote)
{
    return remote.section(QLatin1Char('"'), -1).trimmed();
}

} // namespace

bool ZPGui::phoneTiesCalls() const
{
    return m_clientMode == DeskPhone && m_phoneApi && m_phoneApiAvailable;
}

PhoneApi *ZPGui::linesPhoneApi() const
{
    if (m_clientMode != DeskPhone)
        return nullptr;
    if (m_phoneApi)
        return m_phoneApi == m_deskPhoneCallsApi ? m_phoneApi : nullptr;
    return m_deskPhoneCallsApi.data();
}

void ZPGui::showWaitingNotices(qulonglong lineId, const QList<DeskPhoneCalls::Notice> &notices)
{
    for (const DeskPhoneCalls::Notice &notice : notices) {
        if (notice.kind == DeskPhoneCalls::Notice::Ringing) {
            showRingingNotice(lineId, notice.uid, notice.args.value(0), notice.args.value(1), notice.args.value(2),
                              notice.channels.value(0), notice.queue);
        } else {
            // Its automatic actions ran with the notice.
            QString queue;
            applyAnsweredCall(lineId, notice.args.value(0), notice.args.value(1), notice.args.value(2),
                              notice.args.value(3), &queue);
        }
    }
}

void ZPGui::finishUntiedCall(const DeskPhoneCalls::Notice &notice)
{
    const QString to = notice.args.value(1);
    const QString from = notice.args.value(2);
    const QString remote = answeredRemote(to, from, notice.args.value(3));
    // The own extension's channel is the first: "to" when the call was
    // answered here.
    const int direction = notice.channels.value(0) == to ? 0 : 1;
    const QSharedPointer<ContactDetails> contact = resolveContactNumber(remote);
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "The call with " + loggedNumber(remote) + " ended before the phone told it" << RVNL::EndLine;
    runFinishedCallActions(remote, contact->name, notice.uid, direction,
                           getQueueLabel(m_deskPhoneCalls.waitingQueue(notice.channels.value(0))), true);
}

void ZPGui::revealPhoneCall(const DeskPhoneCalls::Tie &tie)
{
    const QString shown = tie.shown.value(0);
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "The PBX tells the call on line " << tie.line << ": it is shown" << RVNL::EndLine;
    // Only calls told ringing or established are ever hidden.
    if (tie.state == DeskPhoneCalls::State::Ringing)
        openIcomingCallLineWdg(tie.line, shown, QString());
    else
        openActiveLine(shown, tie.line);
}

void ZPGui::onPApiConnectedCall(QString remote, qulonglong lineId)
{
    DeskPhoneCalls::PhoneTold told;
    if (m_clientMode == DeskPhone) {
        const bool holdBack = m_phoneApi && m_phoneApi->mayBeLateWord(lineId);
        told = m_deskPhoneCalls.phoneConnects(lineId, numberOfRemote(remote), QStringList{remote}, holdBack);
        if (told.hidden) {
            // The late word of a call the PBX has ended.
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
                << "The phone tells an ended call established: line " << lineId << " is not shown" << RVNL::EndLine;
            return;
        }
    }
    wdgActiveLine *dialled = m_activeLinesMap.value(lineId);
    const QString dialledNumber = dialled ? callerDisplayText(dialled->getSpeakerName()) : QString();
    wdgActiveLine *line = openActiveLine(remote, lineId);
    // A parked call taken back: the phone dialled the slot and now names
    // the parked party, who is who the line is with.
    bool isSlot = false;
    const int slot = dialledNumber.toInt(&isSlot);
    if (dialled && isSlot && m_parkFirstSlot && m_parkLastSlot && slot >= m_parkFirstSlot && slot <= m_parkLastSlot
        && !remote.trimmed().isEmpty() && remote != dialledNumber)
        dialled->setSpeakerName(remote);
    if (m_clientMode != DeskPhone)
        return;
    showWaitingNotices(lineId, told.notices);
    // An answer the PBX told while the phone still rang.
    m_muxZctiCalls.lock(Q_FUNC_INFO);
    const CtiCallInfo *call = m_zctiCallsMap.value(lineId);
    const QString local = call ? call->localChannel : QString();
    const QString other = call ? call->remoteChannel : QString();
    const QString queue = call ? call->queueInfo : QString();
    m_muxZctiCalls.unlock(Q_FUNC_INFO);
    if (call && line && line->getRemoteChannel() != other)
        setLineChannels(lineId, local, other, queue);
}

void ZPGui::onPApiDisconnectedCall(qulonglong lineId)
{
    m_deskPhoneCalls.phoneEnds(lineId);
    onDisconnectedCall(lineId);
}

void ZPGui::onPApiHangupRefused(qulonglong lineId)
{
    if (m_clientMode != DeskPhone)
        return;
    if (m_deskPhoneCalls.isTied(lineId)) {
        // The PBX still has the call: its end closes the line.
        ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO)
            << "The phone has no call to hang up on line " << lineId << "; the PBX has it" << RVNL::EndLine;
        return;
    }
    // Neither the phone nor the PBX has the call: the line would stay for
    // good and take the user's digits.
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "Nobody has the call on line " << lineId << " any more: the line closes" << RVNL::EndLine;
    m_deskPhoneCalls.phoneEnds(lineId);
    if (m_phoneApi)
        m_phoneApi->forgetCall(lineId);
    onDisconnectedCall(lineId);
}
