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

} // namespace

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

    if (event.incoming) {
        const ActionUrlEvent::Fields &f = event.incomingFields;
        endForgottenCall(f.callId);
        const QString remote = withoutZeroStar(f.remote);
        const qulonglong lineId = addCall(remote, f.callId);
        logTrace(Q_FUNC_INFO, QStringLiteral("New incoming call - cstaId: ") + f.callId);
        emit sigIncomingCall(remote, f.displayName, lineId);
    }
    if (event.outgoing) {
        const ActionUrlEvent::Fields &f = event.outgoingFields;
        endForgottenCall(f.callId);
        const QString remote = withoutZeroStar(f.remote);
        const qulonglong lineId = addCall(remote, f.callId);
        emit sigOutgoingCall(remote, withoutZeroStar(f.displayName), lineId);
    }

    const ActionUrlEvent::Fields &f = event.fields;
    switch (event.kind) {
    case ActionUrlEvent::None:
        break;
    case ActionUrlEvent::Missed: {
        logTrace(Q_FUNC_INFO, QStringLiteral("New missed call - cstaId: ") + f.callId);
        const qulonglong lineId = getLineIdFromCstaId(f.callId);
        if (lineId != 0)
            removeCall(lineId);
        emit sigMissedCall(f.remote, lineId);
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
        qulonglong lineId = getLineIdFromCstaId(f.callId);
        if (lineId == 0) {
            // Established without a ringing or dialling event first (picked
            // up elsewhere): it gets its line now.
            remote = withoutZeroStar(remote).remove(QLatin1Char('"'));
            lineId = addCall(remote.simplified(), f.callId);
        }
        logTrace(Q_FUNC_INFO, QStringLiteral("New established call - cstaId: ") + f.callId
                     + QStringLiteral("- LineId: ") + QString::number(lineId));
        if (!displayName.isEmpty())
            remote = QLatin1Char('"') + displayName + QStringLiteral("\" ") + remote;
        emit sigConnectedCall(remote, lineId);
        break;
    }
    case ActionUrlEvent::Disconnected: {
        const qulonglong lineId = getLineIdFromCstaId(f.callId);
        if (lineId != 0)
            removeCall(lineId);
        logTrace(Q_FUNC_INFO, QStringLiteral("New finished call - cstaId: ") + f.callId);
        emit sigDisconnectedCall(lineId);
        break;
    }
    case ActionUrlEvent::Hold:
        emit sigHoldCall(getLineIdFromCstaId(f.callId), false);
        break;
    case ActionUrlEvent::Unhold:
        emit sigHoldCall(getLineIdFromCstaId(f.callId), true);
        break;
    }
}
