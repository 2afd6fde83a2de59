// The phone's call events: each Action URL callback updates the registry
// and becomes one of the interface's call signals.
#include "devices/snomphoneapi.h"

#include <QMutexLocker>

#include "devices/actionurlevent.h"
#include "logger.h"

namespace {

void logTrace(const char *function, const QString &text)
{
    if (Logger *log = PhoneApi::logger())
        *log << RVNL::TracePriority << QVariant(QString::fromLatin1(function)) << QVariant(text)
             << RVNL::EndLine;
}

QString withoutZeroStar(QString text)
{
    return text.remove(QLatin1String("0*"));
}

// One party as the phone writes it in the callbacks of its calls: without
// the PBX's outside prefix, quotes and blanks, with "00" for a leading "+".
QString partyKey(const QString &remote)
{
    QString key;
    for (const QChar c : withoutZeroStar(remote)) {
        if (!c.isSpace() && c != QLatin1Char('"'))
            key += c;
    }
    if (key.startsWith(QLatin1Char('+')))
        key.replace(0, 1, QStringLiteral("00"));
    return key;
}

} // namespace

SnomPhoneApi::EndedCall *SnomPhoneApi::endedCall(const QString &cstaId)
{
    if (cstaId.isEmpty())
        return nullptr;
    const qint64 now = monotonicMs();
    // Past the window nothing of an old call can still come: an id seen
    // again then is a new call's.
    while (!m_endedCalls.isEmpty() && now - m_endedCalls.first().endedAtMs >= LateCallbackWindowMs)
        m_endedCalls.removeFirst();
    for (EndedCall &ended : m_endedCalls) {
        if (ended.cstaId == cstaId)
            return &ended;
    }
    return nullptr;
}

void SnomPhoneApi::rememberEnded(const QString &cstaId, const SnomCall &call, bool byPbx)
{
    if (cstaId.isEmpty())
        return;
    forgetEnded(cstaId);
    // Kept in the order they ended. A switchboard ends far fewer calls
    // within the window than this; an older one past it is forgotten.
    static constexpr int MaxEndedCalls = 256;
    if (m_endedCalls.size() >= MaxEndedCalls)
        m_endedCalls.removeFirst();
    m_endedCalls << EndedCall{cstaId, call.started, byPbx, call.remote, monotonicMs()};
}

void SnomPhoneApi::forgetEnded(const QString &cstaId)
{
    for (auto it = m_endedCalls.begin(); it != m_endedCalls.end(); ++it) {
        if (it->cstaId == cstaId) {
            m_endedCalls.erase(it);
            return;
        }
    }
}

bool SnomPhoneApi::isLate(const QString &event, const QString &cstaId)
{
    if (!endedCall(cstaId))
        return false;
    logTrace(Q_FUNC_INFO, QStringLiteral("Late ") + event + QStringLiteral(" of an ended call - cstaId: ") + cstaId);
    return true;
}

bool SnomPhoneApi::takeFreedId(const QString &cstaId, const QString &remote, bool *mayBeLate)
{
    const EndedCall *ended = endedCall(cstaId);
    // A call told started, or whose end the phone told itself, is one the
    // phone still knows: what comes under its id follows the rules above.
    if (!ended || ended->started || !ended->onlyPbxTold)
        return false;
    *mayBeLate = partyKey(ended->remote) == partyKey(remote);
    logTrace(Q_FUNC_INFO, QStringLiteral("A call under the id of a call only the PBX ended")
                              + QLatin1String(*mayBeLate ? ", with its party" : "") + QStringLiteral(" - cstaId: ")
                              + cstaId);
    forgetEnded(cstaId);
    return true;
}

bool SnomPhoneApi::startIsLate(const QString &event, const QString &cstaId, const QString &remote, bool *mayBeLate)
{
    *mayBeLate = false;
    if (takeFreedId(cstaId, remote, mayBeLate))
        return false;
    if (EndedCall *ended = endedCall(cstaId)) {
        if (!ended->started) {
            // Its end came first: this is how that call started.
            ended->started = true;
            return isLate(event, cstaId);
        }
        // Ended after its start was told: the phone reuses the id.
        forgetEnded(cstaId);
        return false;
    }
    const qulonglong lineId = getLineIdFromCstaId(cstaId);
    if (lineId == 0)
        return false;
    {
        QMutexLocker lock(&m_callsIdMux);
        SnomCall &call = m_calls[lineId];
        if (call.started)
            return false;
        // Told established first (picked up elsewhere, or its ringing
        // held up): the line it has stays as it is.
        call.started = true;
    }
    logTrace(Q_FUNC_INFO, QStringLiteral("Late ") + event + QStringLiteral(" of an established call - cstaId: ")
                              + cstaId);
    return true;
}

void SnomPhoneApi::endForgottenCall(const QString &cstaId)
{
    // A new call under the id of a call never told ended: the phone lost
    // that call without a word (it rebooted and counts its ids from the
    // start again). Its line ends now; kept, it would take the new call's
    // callbacks.
    if (cstaId.isEmpty())
        return;
    const qulonglong stale = getLineIdFromCstaId(cstaId);
    if (stale == 0)
        return;
    removeCall(stale);
    logTrace(Q_FUNC_INFO, QStringLiteral("Call forgotten by the phone - cstaId: ") + cstaId
                              + QStringLiteral("- LineId: ") + QString::number(stale));
    emit sigDisconnectedCall(stale);
}

void SnomPhoneApi::onActionUrlArrived(const QString &request)
{
    const ActionUrlEvent event = ActionUrlEvent::parse(request);
    // What the phone tells is the state a command given again is judged
    // against: a call dialled, established or ended makes a call to a
    // number given again a new call.
    if (event.incoming)
        phoneToldOf(event.incomingFields.callId, false);
    if (event.outgoing)
        phoneToldOf(event.outgoingFields.callId, true);
    if (event.kind != ActionUrlEvent::None)
        phoneToldOf(event.fields.callId,
                    event.kind == ActionUrlEvent::Connected || event.kind == ActionUrlEvent::Disconnected);

    bool mayBeLate = false;
    if (event.incoming
        && !startIsLate(QStringLiteral("ringing"), event.incomingFields.callId, event.incomingFields.remote,
                        &mayBeLate)) {
        const ActionUrlEvent::Fields &f = event.incomingFields;
        endForgottenCall(f.callId);
        const QString remote = withoutZeroStar(f.remote);
        const qulonglong lineId = addCall(remote, f.callId, true, mayBeLate);
        logTrace(Q_FUNC_INFO, QStringLiteral("New incoming call - cstaId: ") + f.callId);
        emit sigIncomingCall(remote, f.displayName, lineId);
    }
    if (event.outgoing
        && !startIsLate(QStringLiteral("dialling"), event.outgoingFields.callId, event.outgoingFields.remote,
                        &mayBeLate)) {
        const ActionUrlEvent::Fields &f = event.outgoingFields;
        endForgottenCall(f.callId);
        const QString remote = withoutZeroStar(f.remote);
        const qulonglong lineId = addCall(remote, f.callId, true, mayBeLate);
        emit sigOutgoingCall(remote, withoutZeroStar(f.displayName), lineId);
    }

    const ActionUrlEvent::Fields &f = event.fields;
    switch (event.kind) {
    case ActionUrlEvent::None:
        break;
    case ActionUrlEvent::Missed:
    case ActionUrlEvent::Disconnected: {
        const bool missed = event.kind == ActionUrlEvent::Missed;
        if (missed)
            logTrace(Q_FUNC_INFO, QStringLiteral("New missed call - cstaId: ") + f.callId);
        const qulonglong lineId = getLineIdFromCstaId(f.callId);
        if (lineId != 0)
            rememberEnded(f.callId, removeCall(lineId), false);
        else if (EndedCall *ended = endedCall(f.callId))
            // The phone still has the call the PBX ended: its id is not
            // free for another.
            ended->onlyPbxTold = false;
        else
            // The end of a call not told yet: what it tells later of how
            // the call started comes too late.
            rememberEnded(f.callId, SnomCall(), false);
        if (missed) {
            emit sigMissedCall(f.remote, lineId);
        } else {
            logTrace(Q_FUNC_INFO, QStringLiteral("New finished call - cstaId: ") + f.callId);
            emit sigDisconnectedCall(lineId);
        }
        break;
    }
    case ActionUrlEvent::Connected: {
        QString remote = f.remote;
        QString displayName = f.displayName;
        bool isNumber = false;
        const qulonglong asNumber = remote.toULongLong(&isNumber, 10);
        if (isParkSlot(isNumber ? asNumber : 0)) {
            // A parked call picked up: show the parked party, not the slot.
            remote = displayName;
            displayName.clear();
        }
        mayBeLate = false;
        if (!takeFreedId(f.callId, remote, &mayBeLate) && isLate(QStringLiteral("connection"), f.callId))
            break;
        qulonglong lineId = getLineIdFromCstaId(f.callId);
        if (lineId == 0) {
            // Established without a ringing or dialling event first (picked
            // up elsewhere): it gets its line now.
            remote = withoutZeroStar(remote).remove(QLatin1Char('"'));
            lineId = addCall(remote.simplified(), f.callId, false, mayBeLate);
        }
        logTrace(Q_FUNC_INFO, QStringLiteral("New established call - cstaId: ") + f.callId
                     + QStringLiteral("- LineId: ") + QString::number(lineId));
        if (!displayName.isEmpty())
            remote = QLatin1Char('"') + displayName + QStringLiteral("\" ") + remote;
        emit sigConnectedCall(remote, lineId);
        break;
    }
    case ActionUrlEvent::Hold:
    case ActionUrlEvent::Unhold:
        if (isLate(event.kind == ActionUrlEvent::Hold ? QStringLiteral("hold") : QStringLiteral("resume"), f.callId))
            break;
        emit sigHoldCall(getLineIdFromCstaId(f.callId), event.kind == ActionUrlEvent::Unhold);
        break;
    }
}
