// Call operations of the Snom desk-phone interface: the registry, the CSTA
// requests built from it, and the sequences (DTMF, park, transfers).
#include "devices/snomphoneapi.h"

#include <QMutexLocker>
#include <QTimer>

#include "devices/snomcsta.h"
#include "logger.h"

qulonglong SnomPhoneApi::getLineIdFromCstaId(const QString &cstaId)
{
    QMutexLocker lock(&m_callsIdMux);
    for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
        if (it.value().cstaId == cstaId)
            return it.key();
    }
    return 0;
}

QString SnomPhoneApi::getCstaIdFromLineId(qulonglong lineId)
{
    QMutexLocker lock(&m_callsIdMux);
    const auto it = m_calls.constFind(lineId);
    return it == m_calls.cend() ? QString() : it.value().cstaId;
}

bool SnomPhoneApi::hasCall(qulonglong lineId, const char *function)
{
    bool known;
    {
        QMutexLocker lock(&m_callsIdMux);
        known = m_calls.contains(lineId);
    }
    if (!known) {
        if (Logger *log = logger())
            *log << RVNL::ErrorPriority << QVariant(QString::fromLatin1(function))
                 << QVariant(QStringLiteral("ERROR: callId not found")) << RVNL::EndLine;
    }
    return known;
}

qulonglong SnomPhoneApi::addCall(const QString &remote, const QString &cstaId, bool started, bool mayBeLate)
{
    QMutexLocker lock(&m_callsIdMux);
    const qulonglong lineId = ++m_lineIdCounter;
    m_calls.insert(lineId, SnomCall{remote, cstaId, started, mayBeLate});
    return lineId;
}

bool SnomPhoneApi::mayBeLateWord(qulonglong lineId)
{
    QMutexLocker lock(&m_callsIdMux);
    const auto it = m_calls.constFind(lineId);
    return it != m_calls.cend() && it.value().mayBeLate;
}

SnomCall SnomPhoneApi::removeCall(qulonglong lineId)
{
    QMutexLocker lock(&m_callsIdMux);
    return m_calls.take(lineId);
}

void SnomPhoneApi::forgetCall(qulonglong lineId)
{
    const SnomCall call = removeCall(lineId);
    if (call.cstaId.isEmpty())
        return;
    rememberEnded(call.cstaId, call, true);
    if (Logger *log = logger())
        *log << RVNL::TracePriority << QVariant(QString::fromLatin1(Q_FUNC_INFO))
             << QVariant(QStringLiteral("Call ended without the phone's word - cstaId: ") + call.cstaId
                         + QStringLiteral("- LineId: ") + QString::number(lineId))
             << RVNL::EndLine;
}

void SnomPhoneApi::makeCall(const QString &number)
{
    sendCommand(numberTarget(number), SnomCsta::makeCall(ownDevice(), number));
}

void SnomPhoneApi::sendDtmfCode(const QString &digits, qulonglong lineId)
{
    if (!hasCall(lineId, Q_FUNC_INFO))
        return;
    sendCsta(SnomCsta::generateDigits(ownDevice(), getCstaIdFromLineId(lineId), digits));
}

void SnomPhoneApi::retrieveCall(qulonglong lineId)
{
    if (!hasCall(lineId, Q_FUNC_INFO))
        return;
    const QString callId = getCstaIdFromLineId(lineId);
    sendCommand(callTarget(callId), SnomCsta::retrieveCall(ownDevice(), callId));
}

void SnomPhoneApi::putCallOnHold(qulonglong lineId)
{
    if (!hasCall(lineId, Q_FUNC_INFO))
        return;
    const QString callId = getCstaIdFromLineId(lineId);
    sendCommand(callTarget(callId), SnomCsta::holdCall(ownDevice(), callId));
}

void SnomPhoneApi::setCallForward(const QString &number, bool activate)
{
    sendCsta(SnomCsta::callForward(ownDevice(), number, activate));
}

void SnomPhoneApi::answerCall(qulonglong lineId)
{
    if (!hasCall(lineId, Q_FUNC_INFO))
        return;
    const QString callId = getCstaIdFromLineId(lineId);
    sendCommand(callTarget(callId), SnomCsta::answerCall(ownDevice(), callId));
}

void SnomPhoneApi::hangupCall(qulonglong lineId)
{
    if (!hasCall(lineId, Q_FUNC_INFO))
        return;
    const QString callId = getCstaIdFromLineId(lineId);
    if (QNetworkReply *reply = sendCommand(callTarget(callId), SnomCsta::clearConnection(ownDevice(), callId)))
        m_hangups.insert(reply, lineId);
}

void SnomPhoneApi::redirectCall(const QString &number, qulonglong lineId)
{
    if (!hasCall(lineId, Q_FUNC_INFO))
        return;
    if (isFirmwareAtLeast(QStringLiteral("8.7.4"))) {
        const QString callId = getCstaIdFromLineId(lineId);
        sendCommand(callTarget(callId), SnomCsta::deflectCall(ownDevice(), callId, number));
    } else {
        // Older phones have no DeflectCall: the PBX's transfer code does it.
        startDtmfSequence(QStringLiteral("#4") + number + QLatin1Char('#'), lineId);
    }
}

void SnomPhoneApi::parkCall(qulonglong lineId)
{
    if (!hasCall(lineId, Q_FUNC_INFO))
        return;
    const QString callId = getCstaIdFromLineId(lineId);
    sendCsta(SnomCsta::generateDigits(ownDevice(), callId, QStringLiteral("#")));
    // The PBX wants a pause between the two digits. It is kept with a timer,
    // not by running the event loop inside the click: the "8" goes only to
    // the call that got the "#", if the phone still has it then (it may
    // have ended, or a rebooted phone may have given its id to another).
    QTimer::singleShot(ParkDigitPauseMs, this, [this, lineId, callId]() {
        if (getCstaIdFromLineId(lineId) != callId) {
            if (Logger *log = logger())
                *log << RVNL::WarningPriority << QVariant(QString::fromLatin1(Q_FUNC_INFO))
                     << QVariant(QStringLiteral("Call ended before it was parked")) << RVNL::EndLine;
            return;
        }
        sendCsta(SnomCsta::generateDigits(ownDevice(), callId, QStringLiteral("8")));
    });
}

void SnomPhoneApi::attendedTransfer(const QString &number, qulonglong lineId)
{
    if (lineId == NoLineId)
        return;
    startDtmfSequence(QStringLiteral("*4") + number + QLatin1Char('#'), lineId);
}

qulonglong SnomPhoneApi::getLineIdFromCaller(const QString &caller)
{
    if (caller.isEmpty())
        return NoLineId;
    for (const QChar c : caller) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return NoLineId;
    }
    // What the phone has told so far, at once: a caller the phone never
    // had (a call between two other extensions, a number written another
    // way) held every caller of this for seconds while it waited.
    QMutexLocker lock(&m_callsIdMux);
    for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
        if (it.value().remote == caller)
            return it.key();
    }
    return NoLineId;
}

void SnomPhoneApi::startDtmfSequence(const QString &digits, qulonglong lineId)
{
    m_dtmfQueue.clear();
    if (lineId == NoLineId)
        return;
    m_dtmfLineId = lineId;
    m_dtmfQueue = digits.toLatin1();
    m_dtmfTimer->start(DtmfIntervalMs);
}

void SnomPhoneApi::processDTMFSequence()
{
    if (m_dtmfQueue.isEmpty()) {
        m_dtmfTimer->stop();
        return;
    }
    if (m_dtmfLineId != NoLineId)
        sendDtmfCode(QString(QLatin1Char(m_dtmfQueue.at(0))), m_dtmfLineId);
    m_dtmfQueue.remove(0, 1);
    if (m_dtmfQueue.isEmpty()) {
        m_dtmfTimer->stop();
        m_dtmfLineId = NoLineId;
    }
}
