#include "mainwindow/zpgui.h"

#include "mainwindow/cticallinfo.h"
#include "mainwindow/zphonelogger.h"

#include "calls/printabletext.h"
#include "calls/wdgactiveline.h"
#include "calls/wdgincomingcallline.h"
#include "devices/phoneapi.h"
#include "directory/contactdetails.h"
#include "settings/zsettingsdialog.h"
#include "supervisor/zspmainwidget.h"
#include "zctilib.h"

#include <limits>

namespace {

QString withoutPrefix(QString number)
{
    return number.remove(QLatin1String("0*"));
}

// "SIP/201-0000002a" -> "201"; a name without "/" and "-" stays whole.
QString extenOfChannel(const QString &channel)
{
    return channel.split(QLatin1Char('/')).last().split(QLatin1Char('-')).first();
}

// Whether the end of a call with the unique id endedUid is the end of the
// ringing call the window knows as callUid. The window holds a ringing
// call by its caller's leg; the ringing notice named it by the leg after
// that one, and an end may name it either way. An id missing on either
// side says nothing against it.
bool endNamesCall(const QString &endedUid, const QString &callUid)
{
    if (endedUid.isEmpty() || callUid.isEmpty() || endedUid == callUid)
        return true;
    const int dot = callUid.lastIndexOf(QLatin1Char('.'));
    bool ok = false;
    const qlonglong leg = callUid.mid(dot + 1).toLongLong(&ok);
    if (dot < 0 || !ok || leg == std::numeric_limits<qlonglong>::max())
        return false;
    return endedUid == callUid.left(dot + 1) + QString::number(leg + 1);
}

} // namespace

qulonglong ZPGui::lineIdFromChannel(const QString &channel)
{
    bool ok = false;
    const qulonglong id = (QLatin1String("0x") + channel.split(QLatin1Char('-')).last()).toULongLong(&ok, 16);
    return ok ? id : 0;
}

QString ZPGui::getQueueLabel(const QString &originQ) const
{
    const int queue = QString(originQ).remove(QLatin1String("queue_")).toInt();
    const QString name = m_supervisorPanel ? m_supervisorPanel->queueNameFromId(queue) : QString();
    return name.isEmpty() ? QString() : tr("Coda: ") + name;
}

qulonglong ZPGui::getLineIdFromZctiCallsMap(const QString &uniqueId)
{
    m_muxZctiCalls.lock(Q_FUNC_INFO);
    const QMap<qulonglong, CtiCallInfo *> calls = m_zctiCallsMap;
    m_muxZctiCalls.unlock(Q_FUNC_INFO);
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
        if (it.value()->uniqueId == uniqueId)
            return it.key();
    }
    return NoLineId;
}

bool ZPGui::extensionKeyOf(const QString &text, qulonglong *key)
{
    // Digits only: toULongLong would also take blanks and a sign.
    if (text.isEmpty() || !text.at(0).isDigit() || !text.at(text.size() - 1).isDigit())
        return false;
    bool ok = false;
    *key = text.toULongLong(&ok, 10);
    return ok;
}

const ZctiExtenDetails *ZPGui::extensionRecord(const QString &text) const
{
    qulonglong key = 0;
    if (!extensionKeyOf(text, &key))
        return nullptr;
    const auto it = m_extensionsMap.constFind(key);
    if (it == m_extensionsMap.cend())
        return nullptr;
    const bool named = it->exten.isEmpty() ? QString::number(key) == text : it->exten == text;
    return named ? &*it : nullptr;
}

ZctiExtenDetails *ZPGui::extensionRecord(const QString &text)
{
    return const_cast<ZctiExtenDetails *>(static_cast<const ZPGui *>(this)->extensionRecord(text));
}

QString ZPGui::loggedNumber(const QString &number) const
{
    return extensionRecord(number) ? number : maskNumber(number);
}

bool ZPGui::qualifiesForActions(const QString &number) const
{
    return !const_cast<ZPGui *>(this)->isZServiceCode(number)
        && (m_settingsDialog->isActionsForExtensionsEnabled() || !extensionRecord(number));
}

QString ZPGui::queueNameOfLabel(const QString &label) const
{
    const QString prefix = tr("Coda: ");
    return label.startsWith(prefix) ? QString(label).remove(prefix) : QString();
}

void ZPGui::notifyCall(QString uniqueId, QString from, QString toChannel, QString originQ)
{
    // A caller id can carry line ends or other control characters: the
    // number shown and looked up is the one without them (a CR LF after the
    // number made the number read as empty).
    from = printableText(from);
    QString number = from.split(QLatin1Char(' ')).first();
    // What is left of the text without the number is the caller's name,
    // usually with a leading space.
    from.remove(number);
    QString callerName = from;

    qulonglong lineId = NoLineId;
    QString popupText;
    QString lineText;
    QString ownExten;
    if (m_clientMode == Softphone) {
        lineId = qulonglong(qlonglong(m_lastSipLine));
    } else {
        m_lastCallerNumber = number;
        if (!m_phoneApi) {
            lineId = lineIdFromChannel(toChannel);
        } else {
            number = withoutPrefix(number);
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
                << "Notify incoming call from " + loggedNumber(number) << RVNL::EndLine;
        }
        number = withoutPrefix(number);
        // The balloon adds the number (and a known contact) on its own line.
        popupText = callerName.trimmed().isEmpty()
            ? tr("Chiamata in arrivo dal numero") + QLatin1Char('\n')
            : tr("Chiamata in arrivo da") + QLatin1Char('\n') + callerName.trimmed() + QLatin1Char('\n');
        lineText = callerName.isEmpty() ? number : callerName + QLatin1String(" - ") + number;
        ownExten = m_ctiLib ? m_ctiLib->getExten() : QString();
    }

    if (phoneTiesCalls()) {
        // The call rings on the line the phone's callback gave it; a
        // notice that comes first waits for that callback.
        DeskPhoneCalls::Notice notice;
        notice.kind = DeskPhoneCalls::Notice::Ringing;
        notice.uid = uniqueId;
        notice.channels = QStringList{toChannel};
        notice.number = number;
        notice.queue = originQ;
        notice.args = QStringList{popupText, lineText, ownExten};
        const DeskPhoneCalls::Tie tie = m_deskPhoneCalls.ringing(notice);
        if (tie.repeated)
            return;
        if (tie.reveals)
            revealPhoneCall(tie);
        lineId = tie.line;
    }
    if (lineId != NoLineId
        && !showRingingNotice(lineId, uniqueId, popupText, lineText, ownExten, toChannel, originQ))
        return;

    if (from.contains(QLatin1String("Web Call to")))
        return;

    number = withoutPrefix(number);
    QString company;
    QString unit;
    const QSharedPointer<ContactDetails> contact = resolveContactNumber(number);
    if (!contact->name.isEmpty()) {
        callerName = contact->name;
        company = contact->company;
        unit = contact->unit;
    }
    if (m_settingsDialog->hasActionForEvent(AutoActionOnRinging) && qualifiesForActions(number))
        triggerAutomaticActions(AutoActionOnRinging, number, callerName, uniqueId, company, unit,
                                getQueueLabel(originQ));
}

bool ZPGui::showRingingNotice(qulonglong lineId, const QString &uniqueId, const QString &popupText,
                              const QString &lineText, const QString &ownExten, const QString &toChannel,
                              const QString &originQ)
{
    switch (ringingNoticeKind(lineId, toChannel, uniqueId)) {
    case RingingNotice::Repeated:
        // The server may repeat the notice of a call that already rings
        // here (the same call on the same channel): it changes nothing,
        // and above all it does not start the call's actions again.
        return false;
    case RingingNotice::AnotherCall:
        // The phone gives each call a line of its own and tells its end.
        if (phoneTiesCalls())
            break;
        // Another call on a channel that still rings: the end of the
        // call ringing there was lost. It goes as a missed call, and
        // the new one rings in its place with its own caller.
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
            << "A new call rings on line " << lineId << ": the call that rang there ended unseen" << RVNL::EndLine;
        retireBalloon(lineId);
        endRinging(lineId, toChannel);
        break;
    case RingingNotice::New:
        break;
    }
    if (phoneTiesCalls() && !m_incomingLinesMap.contains(lineId)) {
        // The phone's call no longer rings here (answered, refused,
        // ignored): nothing rings again for it; the queue it came through
        // goes to its line.
        const QString label = getQueueLabel(originQ);
        if (wdgActiveLine *line = m_activeLinesMap.value(lineId)) {
            if (!label.isEmpty())
                line->setQueueInfo(label);
        }
        return true;
    }
    if (m_settingsDialog->isPopupEnabled())
        openBaloonMsg(popupText, lineText, 0, lineId, getQueueLabel(originQ));
    openIcomingCallLineWdg(lineId, lineText, ownExten, toChannel, originQ, QStringLiteral("zctilib"));
    m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
    if (wdgIncomingCallLine *ringing = m_incomingLinesMap.value(lineId)) {
        if (!uniqueId.isEmpty())
            ringing->setCallUid(uniqueId);
    }
    m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
    return true;
}

ZPGui::RingingNotice ZPGui::ringingNoticeKind(qulonglong lineId, const QString &channel, const QString &uniqueId)
{
    if (channel.isEmpty())
        return RingingNotice::New;
    m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
    const wdgIncomingCallLine *ringing = m_incomingLinesMap.value(lineId);
    RingingNotice kind = RingingNotice::New;
    if (ringing && ringing->getLocalChannel() == channel) {
        // The channel alone does not tell a call: a new call may ring on a
        // channel whose last call's end never came. A notice whose call or
        // line has no id says no more than its channel.
        const QString ringingUid = ringing->getCallUid();
        kind = uniqueId.isEmpty() || ringingUid.isEmpty() || uniqueId == ringingUid ? RingingNotice::Repeated
                                                                                      : RingingNotice::AnotherCall;
    }
    m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
    return kind;
}

QString ZPGui::answeredRemote(const QString &to, const QString &from, const QString &remoteCallerId) const
{
    QString remote = withoutPrefix(remoteCallerId);
    bool numeric = false;
    remote.toULongLong(&numeric);
    if (numeric)
        return remote;
    const QString toExten = extenOfChannel(to);
    const QString ownExten = m_ctiLib ? m_ctiLib->getExten() : QString();
    return toExten == ownExten ? extenOfChannel(from) : toExten;
}

void ZPGui::onAnsweredCall(QString uniqueId, QString to, QString from, QString remoteCallerId)
{
    const QString remote = answeredRemote(to, from, remoteCallerId);
    const QString toExten = extenOfChannel(to);
    const QString fromExten = extenOfChannel(from);
    const QString ownExten = m_ctiLib ? m_ctiLib->getExten() : QString();
    const bool answeredHere = m_ctiLib && toExten == ownExten;

    qulonglong lineId = NoLineId;
    bool waitsForPhone = false;
    bool othersCall = false;
    bool repeated = false;
    QString queue;
    if (m_clientMode == Softphone) {
        lineId = getLineIdFromZctiCallsMap(uniqueId);
        if (lineId == NoLineId)
            lineId = m_activeLineId;
        ZPhoneLogger::line(RVNL::TracePriority, "") << "choosing lineId = " + QString::number(lineId) << RVNL::EndLine;
        ZPhoneLogger::line(RVNL::TracePriority, "") << "uid = " + uniqueId << RVNL::EndLine;
    } else if (phoneTiesCalls()) {
        // Only the user's own calls are the phone's: a call between two
        // other extensions has no line here. An own call is on the line
        // the phone's callback gave it; a notice that comes first waits
        // for that callback, the window does not.
        if (toExten == ownExten || fromExten == ownExten) {
            DeskPhoneCalls::Notice notice;
            notice.kind = DeskPhoneCalls::Notice::Answered;
            notice.uid = uniqueId;
            notice.channels = toExten == ownExten ? QStringList{to, from} : QStringList{from, to};
            notice.number = remote;
            notice.args = QStringList{uniqueId, to, from, remoteCallerId};
            const DeskPhoneCalls::Tie tie = m_deskPhoneCalls.answered(notice);
            if (tie.reveals)
                revealPhoneCall(tie);
            lineId = tie.line;
            repeated = tie.repeated;
            waitsForPhone = lineId == NoLineId;
            if (waitsForPhone)
                queue = getQueueLabel(m_deskPhoneCalls.waitingQueue(notice.channels.first()));
        } else {
            othersCall = true;
        }
    } else if (m_clientMode == CtiOnly || m_clientMode == DeskPhone) {
        if (toExten == ownExten)
            lineId = lineIdFromChannel(to);
        else if (fromExten == ownExten)
            lineId = lineIdFromChannel(from);
        m_activeLineId = lineId;
    }

    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "ZCTIS notifies call established with " + loggedNumber(remote) << RVNL::EndLine;

    bool actionsWanted = false;
    if (waitsForPhone) {
        // Recorded and shown when the phone tells the call; its actions
        // start now, with the notice.
        actionsWanted = !repeated && (answeredHere || m_settingsDialog->isOutboundActionsEnabled());
    } else if (othersCall) {
        // Nothing of it is shown here, and no line is missing for it.
        actionsWanted = m_settingsDialog->isOutboundActionsEnabled();
    } else {
        actionsWanted = applyAnsweredCall(lineId, uniqueId, to, from, remoteCallerId, &queue);
    }

    const QSharedPointer<ContactDetails> contact = resolveContactNumber(remote);
    const QString number = withoutPrefix(remoteCallerId);
    if (m_settingsDialog->hasActionForEvent(AutoActionOnAnswered) && actionsWanted && qualifiesForActions(number)
        && uniqueId != m_lastAnsweredUid) {
        m_lastAnsweredUid = uniqueId;
        triggerAutomaticActions(AutoActionOnAnswered, number, contact->name, uniqueId, contact->company,
                                contact->unit, queueNameOfLabel(queue));
    }
}

bool ZPGui::applyAnsweredCall(qulonglong lineId, const QString &uniqueId, const QString &to, const QString &from,
                              const QString &remoteCallerIdIn, QString *queueOut)
{
    QString remoteCallerId = remoteCallerIdIn;
    const QString remote = answeredRemote(to, from, remoteCallerId);
    const QString toExten = extenOfChannel(to);
    const QString ownExten = m_ctiLib ? m_ctiLib->getExten() : QString();
    const QSharedPointer<ContactDetails> contact = resolveContactNumber(remote);
    // A line the phone still rings is opened by the phone's connected
    // callback: no fault that it has no active line yet.
    const bool phoneStillRings = phoneTiesCalls() && m_deskPhoneCalls.isRinging(lineId);

    QString queue;
    if (to.contains(QLatin1String("@from_transfer"))) {
        m_transferPending = true;
        if (wdgActiveLine *line = m_activeLinesMap.value(lineId))
            line->setTransferInProgress(true, toExten.section(QLatin1Char('@'), 0, 0));
        else
            ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO)
                << "Invalid LineID: " << lineId << " ActiveLineWdg NOT FOUND!" << RVNL::EndLine;
    } else if (wdgActiveLine *line = m_activeLinesMap.value(lineId)) {
        if (m_clientMode != Softphone && !m_phoneApi) {
            m_transferPending = false;
            line->setTransferInProgress(false, QString());
            line->setSpeakerName(contact->name.isEmpty()
                                     ? remote
                                     : QLatin1Char('"') + contact->name + QLatin1String("\"\n") + remote);
        }
        queue = line->getQueueInfo();
    } else {
        if (!phoneStillRings)
            ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO)
                << "Invalid LineID: " << lineId << " ActiveLineWdg NOT FOUND!" << RVNL::EndLine;
        m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
        if (wdgIncomingCallLine *ringing = m_incomingLinesMap.value(lineId))
            queue = ringing->getQueueInfo();
        m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
    }

    if (m_clientMode != Softphone) {
        // Answered on the phone: the ringing line and its balloon go, and
        // the balloon's answer and refuse buttons with them.
        const qulonglong ringingLine = removeRingingWidget(lineId, from, to, &queue);
        hideBalloon(lineId);
        if (ringingLine != lineId && ringingLine != NoLineId)
            hideBalloon(ringingLine);
    }

    bool actionsWanted = false;
    const bool opensLine = m_clientMode == CtiOnly || (m_clientMode == DeskPhone && !m_phoneApiAvailable);
    if (m_ctiLib && toExten == ownExten) {
        m_ctiLib->getChannelStatus(from);
        const QString display = contact->name.isEmpty() ? remote : remote + QLatin1String(" - ") + contact->name;
        m_muxZctiCalls.lock(Q_FUNC_INFO);
        if (CtiCallInfo *call = m_zctiCallsMap.value(lineId)) {
            remoteCallerId = withoutPrefix(remoteCallerId);
            call->localChannel = to;
            call->remoteNumber = remoteCallerId;
            call->remoteName = contact->name;
            call->remoteChannel = from;
            call->direction = 0;
            call->queueInfo = queue;
        } else {
            auto *record = new CtiCallInfo;
            record->localChannel = to;
            record->remoteChannel = from;
            record->remoteNumber = remote;
            record->remoteName = contact->name;
            record->uniqueId = uniqueId;
            record->queueInfo = queue;
            record->direction = 0;
            if (opensLine)
                openActiveLine(display, lineId, queue, 1);
            m_zctiCallsMap.insert(lineId, record);
            actionsWanted = true;
        }
        if (!phoneStillRings)
            setLineChannels(lineId, to, from, queue);
        m_muxZctiCalls.unlock(Q_FUNC_INFO);
    } else {
        actionsWanted = m_settingsDialog->isOutboundActionsEnabled();
        const QString display = contact->name.isEmpty() ? remoteCallerId
                                                        : remoteCallerId + QLatin1String(" - ") + contact->name;
        m_muxZctiCalls.lock(Q_FUNC_INFO);
        remoteCallerId = withoutPrefix(remoteCallerId);
        if (CtiCallInfo *call = m_zctiCallsMap.value(lineId)) {
            call->localChannel = from;
            call->remoteNumber = toExten;
            call->remoteName = contact->name;
            call->remoteChannel = to;
            call->direction = 1;
            call->queueInfo = queue;
            actionsWanted = false;
        } else if (lineId != NoLineId) {
            // A call answered with no line of this client (answered elsewhere)
            // has nothing that would ever close its record.
            auto *record = new CtiCallInfo;
            record->uniqueId = uniqueId;
            record->remoteName = contact->name;
            record->localChannel = from;
            record->remoteNumber = remoteCallerId;
            record->remoteChannel = to;
            record->direction = 1;
            record->queueInfo = queue;
            m_zctiCallsMap.insert(lineId, record);
            if (opensLine)
                openActiveLine(display, lineId, queue, 1);
        }
        m_muxZctiCalls.unlock(Q_FUNC_INFO);
        if (!phoneStillRings)
            setLineChannels(lineId, from, to, queue);
    }
    *queueOut = queue;
    return actionsWanted;
}

void ZPGui::setLineChannels(qulonglong lineId, const QString &local, const QString &remote, const QString &queue)
{
    if (wdgActiveLine *line = m_activeLinesMap.value(lineId)) {
        line->setCallChannels(local, remote);
        if (!queue.isEmpty())
            line->setQueueInfo(queue);
    } else {
        ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO)
            << "Invalid LineID: " << lineId << " ActiveLineWdg NOT FOUND!" << RVNL::EndLine;
    }
}

qulonglong ZPGui::removeRingingWidget(qulonglong lineId, const QString &from, const QString &to, QString *queue)
{
    qulonglong removed = NoLineId;
    m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
    auto it = m_incomingLinesMap.find(lineId);
    if (it == m_incomingLinesMap.end()) {
        for (it = m_incomingLinesMap.begin(); it != m_incomingLinesMap.end(); ++it) {
            const QString channel = it.value()->getLocalChannel();
            if (channel == from || channel == to)
                break;
        }
    }
    if (it != m_incomingLinesMap.end()) {
        wdgIncomingCallLine *ringing = it.value();
        *queue = ringing->getQueueInfo();
        removed = it.key();
        m_incomingLinesMap.erase(it);
        discardLineWidget(ringing);
    }
    m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
    return removed;
}

void ZPGui::endRinging(qulonglong lineId, const QString &channel, const QString &endedUid)
{
    m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
    qulonglong ringingLine = m_incomingLinesMap.value(lineId) ? lineId : NoLineId;
    if (ringingLine == NoLineId && !channel.isEmpty()) {
        for (auto it = m_incomingLinesMap.cbegin(); it != m_incomingLinesMap.cend(); ++it) {
            if (it.value() && it.value()->getLocalChannel() == channel) {
                ringingLine = it.key();
                break;
            }
        }
    }
    // A line that gave up by itself has told its missed call already.
    const wdgIncomingCallLine *ringing = m_incomingLinesMap.value(ringingLine);
    const bool stillRinging = ringing && ringing->isVisibleTo(this);
    const QString ringingUid = ringing ? ringing->getCallUid() : QString();
    m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);

    // The late end of a call whose channel a new call has taken since: the
    // new call rings on, with its balloon.
    if (ringing && !endNamesCall(endedUid, ringingUid)) {
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
            << "The end of call " << endedUid << " leaves line " << ringingLine << " ringing for call " << ringingUid
            << RVNL::EndLine;
        return;
    }

    hideBalloon(lineId);
    if (ringingLine == NoLineId)
        return;
    if (ringingLine != lineId)
        hideBalloon(ringingLine);
    dropRingingWidget(ringingLine, false);
    adjustLayout();
    if (stillRinging)
        onZctiMissedCall();
}

void ZPGui::onFinishedCall(QString uniqueId, QString from, QString remoteNum, QString remoteName)
{
    Q_UNUSED(remoteNum)
    Q_UNUSED(remoteName)
    if (m_clientMode == Softphone)
        return;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "Finished call - Channel " << from << uniqueId << RVNL::EndLine;

    qulonglong lineId = NoLineId;
    if (m_phoneApi && m_phoneApiAvailable) {
        m_muxZctiCalls.lock(Q_FUNC_INFO);
        const QMap<qulonglong, CtiCallInfo *> calls = m_zctiCallsMap;
        m_muxZctiCalls.unlock(Q_FUNC_INFO);
        for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
            if (it.value()->remoteChannel == from || it.value()->localChannel == from) {
                lineId = it.key();
                break;
            }
        }
    } else {
        lineId = lineIdFromChannel(from);
    }
    if (m_clientMode == DeskPhone) {
        // The PBX's end is the call's end on the phone too, whatever the
        // phone told (a rebooted phone tells nothing): the line it was tied
        // to closes, and a call the phone never told ends here.
        QList<DeskPhoneCalls::Notice> untied;
        const qulonglong tied = m_deskPhoneCalls.ended(from, &untied);
        // Also while the phone shows its login page: its callbacks stop
        // then, but the lines it gave stay its own (the channel's number
        // names none of them), and only the PBX's end closes them.
        PhoneApi *lineApi = linesPhoneApi();
        if (lineApi && tied != NoLineId && (lineId == NoLineId || !m_phoneApiAvailable))
            lineId = tied;
        // What the phone still tells of the call comes too late to open
        // its line again (a phone back on the network after a cut).
        if (lineId != NoLineId && lineApi && (m_phoneApiAvailable || lineId == tied))
            lineApi->forgetCall(lineId);
        for (const DeskPhoneCalls::Notice &notice : qAsConst(untied)) {
            if (notice.kind == DeskPhoneCalls::Notice::Answered)
                finishUntiedCall(notice);
        }
    }
    // A call that ends while it rings takes its ringing line and balloon
    // away at once: they would stay until their timers, and the line for
    // ever in memory.
    endRinging(lineId, from, uniqueId);
    const wdgActiveLine *line = m_activeLinesMap.value(lineId);
    finalizeCall(lineId, line ? line->getQueueInfo() : QString());
}

void ZPGui::finalizeCall(qulonglong lineId, QString queueInfo)
{
    QString number;
    QString name;
    QString uid;
    int direction = -1;
    bool actionsWanted = true;

    m_muxZctiCalls.lock(Q_FUNC_INFO);
    if (CtiCallInfo *call = m_zctiCallsMap.take(lineId)) {
        number = call->remoteNumber;
        if (queueInfo.isEmpty())
            queueInfo = call->queueInfo;
        name = call->remoteName;
        uid = call->uniqueId;
        direction = call->direction;
        delete call;
    } else {
        actionsWanted = false;
        if (const wdgActiveLine *line = m_activeLinesMap.value(lineId))
            number = line->getSpeakerName().section(QLatin1Char('"'), -1).trimmed();
    }
    m_OnHoldLinesMap.removeOne(lineId);
    closeWdgActiveLine(lineId);
    if (m_activeLinesMap.isEmpty()) {
        m_activeLineId = NoLineId;
        m_transferPending = false;
    }
    m_muxZctiCalls.unlock(Q_FUNC_INFO);

    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "Closing call in line " + QString::number(lineId) + " with " + loggedNumber(number) << RVNL::EndLine;
    runFinishedCallActions(number, name, uid, direction, queueInfo, actionsWanted);
    adjustLayout();
}

void ZPGui::runFinishedCallActions(QString number, QString name, const QString &uid, int direction,
                                   const QString &queueInfo, bool actionsWanted)
{
    QString company;
    QString unit;
    const QSharedPointer<ContactDetails> contact = resolveContactNumber(number);
    if (!contact->name.isEmpty()) {
        name = contact->name;
        company = contact->company;
        unit = contact->unit;
    }
    if (direction == 1 && !m_settingsDialog->isOutboundActionsEnabled())
        actionsWanted = false;
    if (actionsWanted && !isZServiceCode(number)) {
        number = withoutPrefix(number);
        // A caller that is not a number (anonymous, for one) reads as zero.
        if (number.toDouble() != 0.0
            && (m_settingsDialog->isActionsForExtensionsEnabled() || !extensionRecord(number)))
            triggerAutomaticActions(AutoActionOnFinished, number, name, uid, company, unit,
                                    queueNameOfLabel(queueInfo));
    }
}

void ZPGui::onChannelStatusRecvd(QString channel, QString callerId)
{
    m_muxZctiCalls.lock(Q_FUNC_INFO);
    const QMap<qulonglong, CtiCallInfo *> calls = m_zctiCallsMap;
    m_muxZctiCalls.unlock(Q_FUNC_INFO);
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
        if (it.value()->remoteChannel == channel)
            updateActiveLine(callerId + QLatin1Char(' ') + channel, it.key());
    }
}

void ZPGui::recvdParkCallNotify(QString caller, QString room, QString timeout)
{
    if (!m_trayIcon)
        return;
    m_trayIcon->setToolTip(m_title);
    m_trayIcon->showMessage(m_title,
                            tr("La chiamata in corso con l'utenza ") + caller
                                + tr(" è stata parcheggiata sulla stanza di parcheggio ") + room
                                + tr(" con un timeout di ") + timeout + tr(" secondi."),
                            QSystemTrayIcon::Information, 8000);
}
