// Engine events: the SIP user agent's notifications, the lines' RTP telephone
// events and the WAV players' end turned into the engine's signals, the
// application callback and the signal channel's records.
#include "orxcoreengine.h"

#include "codecs/codecparams.h"
#include "filereaderthread.h"
#include "internallogger.h"
#include "moipline.h"
#include "moiplinemanager.h"
#include "remotesignalchannel.h"
#include "siphandler.h"
#include "sipqtnotifier.h"

#include <QMutexLocker>

#include <cstring>

namespace {

// RFC 2833 event codes 0..16 as digits.
const char TelephoneEventDigits[] = "0123456789*#ABCDR";
// Index of the last character of TelephoneEventDigits: codes 0 to 9 give the digits, 10 '*', 11
// '#', 12 to 15 'A' to 'D' and 16 'R'. Code 17 would pick the string's terminator, so this limit
// and the string have to change together.
constexpr int HighestTelephoneEvent = 16;

} // namespace

// Needs m_sipHandler and its notifier in place, and is meant to run once per notifier: the
// connections are not unique ones, so a second run would make the engine report every event twice.
void ORXCoreEngine::connectEventSlots()
{
    const SipQtNotifier *n = m_sipHandler->notifier();
    // A direct slot runs in the emitting thread and ends before the emit returns, so the const
    // char pointers only have to live that long. A queued connection would carry the pointer and
    // not the text, which could be gone by the time the slot runs. The slots below may therefore
    // run outside the engine's own thread.
    const Qt::ConnectionType direct = Qt::DirectConnection;
    connect(n, &SipQtNotifier::receivedBye, this, &ORXCoreEngine::sipReceivedBye, direct);
    connect(n, &SipQtNotifier::transferAnswered, this, &ORXCoreEngine::sipReceivedTransferAnswer, direct);
    connect(n, &SipQtNotifier::receivedOK, this, &ORXCoreEngine::sipReceivedCallAccepted, direct);
    connect(n, &SipQtNotifier::receivedMsg, this, &ORXCoreEngine::sipReceivedMessage, direct);
    connect(n, &SipQtNotifier::receivedInfo, this, &ORXCoreEngine::sipReceivedInfo, direct);
    connect(n, &SipQtNotifier::receivedInfoResponse, this, &ORXCoreEngine::sipReceivedInfoResponse, direct);
    connect(n, &SipQtNotifier::receivedDtmf, this, &ORXCoreEngine::sipReceivedDtmf, direct);
    connect(n, &SipQtNotifier::received183, this, &ORXCoreEngine::sipReceivedSessionProgress, direct);
    connect(n, &SipQtNotifier::receivedRefer, this, &ORXCoreEngine::sipReceivedReferTo, direct);
    connect(n, &SipQtNotifier::receivedCancelAck, this, &ORXCoreEngine::sipReceivedCancelAck, direct);
    connect(n, &SipQtNotifier::receivedCancel, this, &ORXCoreEngine::sipReceivedCallCancel, direct);
    connect(n, &SipQtNotifier::receivedBusy, this, &ORXCoreEngine::sipReceivedCallRefusal, direct);
    connect(n, &SipQtNotifier::receivedInvite, this, &ORXCoreEngine::sipReceivedInvite, direct);
    connect(n, &SipQtNotifier::registerOK, this, &ORXCoreEngine::sipReceivedRegisterOk, direct);
    connect(n, &SipQtNotifier::registerFail, this, &ORXCoreEngine::sipReceivedRegisterFail, direct);
    connect(n, &SipQtNotifier::receivedCallActive, this, &ORXCoreEngine::sipReceivedCallActive, direct);
    connect(n, &SipQtNotifier::receivedCallTerminated, this, &ORXCoreEngine::sipReceivedCallTerminated,
            direct);
    connect(n, &SipQtNotifier::received180, this, &ORXCoreEngine::sipReceived180, direct);
    connect(n, &SipQtNotifier::onHoldRequestOk, this, &ORXCoreEngine::sipReceivedOnHoldRequestOk, direct);
    connect(n, &SipQtNotifier::onHoldRequestFail, this, &ORXCoreEngine::sipReceivedOnHoldRequestFail, direct);
    connect(n, &SipQtNotifier::receivedError, this, &ORXCoreEngine::sipReceivedErrorResponse, direct);
    connect(n, &SipQtNotifier::receivedNegotiationError, this, &ORXCoreEngine::sipReceivedNegotiationError,
            direct);
    // The engine object belongs to the host thread, where a new registration
    // is reported. The contact text lives in the user agent and changes with
    // the next REGISTER: it crosses the threads as a copy.
    connect(
        n, &SipQtNotifier::registerRequestOk, this,
        [this](const char *contact) {
            // QByteArray takes its own copy of the characters here, still inside the emit, and the
            // inner lambda holds that copy by value. With the engine as context object, a call
            // still queued when the engine is destroyed is dropped.
            const QByteArray copy(contact);
            QMetaObject::invokeMethod(this, [this, copy]() { sipReceivedUserRegistration(copy); },
                                      Qt::QueuedConnection);
        },
        direct);
    connect(n, &SipQtNotifier::registerOK2, this, &ORXCoreEngine::sipReceivedRegisterOk2, direct);
    connect(n, &SipQtNotifier::registerFail2, this, &ORXCoreEngine::sipReceivedRegisterFail2, direct);
    // Signal tied to signal: the engine emits its own with the same arguments. Nothing passes
    // through emitOrxSignal, so this connection brings the request neither to the application
    // callback nor to the signal channel.
    connect(n, &SipQtNotifier::manualInfoResponseRequested, this,
            &ORXCoreEngine::sigRequestSipInfoManualResponse, direct);
    connect(n, &SipQtNotifier::manualMessageResponseRequested, this,
            &ORXCoreEngine::sigRequestSipMessageManualResponse, direct);
}

// Hands one event to the application callback and then to the remote client, if there are any. It
// runs in the caller's thread, and several callers pass text from a temporary, so a receiver that
// needs the text after the call has to copy it.
void ORXCoreEngine::emitOrxSignal(ORXEventType event, int line, const char *text)
{
    // The pointer is loaded once into a local: a callback exchanged by another thread between the
    // test and the call can then not turn into a null call.
    if (ORXEventCallback callback = m_callback.load())
        callback(event, line, text);
    // Taken only after the callback has returned. A callback that causes another event in the same
    // thread comes back into this function, and would block here for good if the lock were already
    // held.
    QMutexLocker locker(&m_remoteSignalLock);
    // The channel may be missing or have no client, and then the record is dropped, not stored. A
    // null text goes out as an empty string, whereas the callback above is given the null itself.
    if (m_remoteSignal && m_remoteSignal->hasClient())
        m_remoteSignal->sendRemoteSignal(event, line, QString::fromLatin1(text ? text : ""));
}

// Counts a report about the line that is on its way to another place. Each call needs one matching
// lineReportHandedOver: two posted and one handed over leave 1, and hasLineReportsInFlight stays
// true.
void ORXCoreEngine::lineReportPosted(int line)
{
    if (line >= 0 && line < CallPhaseLines)
        m_lineReportsInFlight[static_cast<size_t>(line)].fetch_add(1);
}

// Nothing stops the count at zero, so a call without its lineReportPosted would leave it one too
// low and hide a later report. Lines out of range are ignored on both sides, which keeps the pairs
// balanced.
void ORXCoreEngine::lineReportHandedOver(int line)
{
    if (line >= 0 && line < CallPhaseLines)
        m_lineReportsInFlight[static_cast<size_t>(line)].fetch_sub(1);
}

// A snapshot: another thread may post or hand over a report right after the load. A line out of
// range has none.
bool ORXCoreEngine::hasLineReportsInFlight(int line) const
{
    return line >= 0 && line < CallPhaseLines && m_lineReportsInFlight[static_cast<size_t>(line)].load() > 0;
}

// Guards the getLine() dereferences in this code. The limit is the number of lines set as usable,
// not the size of the pool, and the range is tested first so that getLine() is asked only for a
// number within it.
bool ORXCoreEngine::isUsableLine(int line) const
{
    return line >= 0 && line < m_lineManager->getMaxUsableLines() && m_lineManager->getLine(line);
}

// Common end for digits from RTP and from SIP INFO. The Qt signal carries the digit, the callback
// and the channel carry eventText, which can be longer: for a dtmf-relay body it is the whole
// body.
void ORXCoreEngine::reportDigit(int line, char digit, const char *eventText)
{
    emit sigRecvdDTMF(line, digit);
    emitOrxSignal(ORX_EVENT_DTMF_RECEIVED, line, eventText);
}

// The phase tells whether the application still has to hear of a call's end. It is atomic, since
// the notifier's slots run in the emitting thread. Lines out of range are ignored.
void ORXCoreEngine::setCallPhase(int line, CallPhase phase)
{
    // The phases are indexed by the pool's line numbers. Should the pool grow without them, the
    // range checks would silently drop the phases of the new lines; this stops the build instead.
    static_assert(CallPhaseLines == MoIpLineManager::MaxLines, "one phase per line of the pool");
    if (line >= 0 && line < CallPhaseLines)
        m_callPhase[static_cast<size_t>(line)].store(phase);
}

// Reads the phase and clears it in one step. If two threads report the end of the same call, one
// gets the phase and the other NoCall, so the end is not told twice.
ORXCoreEngine::CallPhase ORXCoreEngine::takeCallPhase(int line)
{
    if (line < 0 || line >= CallPhaseLines)
        return NoCall;
    // A separate load and store would let a second thread read the old phase between them.
    return static_cast<CallPhase>(m_callPhase[static_cast<size_t>(line)].exchange(NoCall));
}

// Only looks: unlike takeCallPhase it leaves the phase as it is.
bool ORXCoreEngine::isCallRinging(int line) const
{
    return line >= 0 && line < CallPhaseLines && m_callPhase[static_cast<size_t>(line)].load() == CallRinging;
}

// Moves the line from ringing to answered only if it is still ringing. When the caller's cancel
// came first, the phase is already NoCall, the result is false and the phase stays untouched.
bool ORXCoreEngine::markCallAnswered(int line)
{
    if (line < 0 || line >= CallPhaseLines)
        return false;
    // compare_exchange_strong takes the expected value by reference and overwrites it on failure,
    // so it needs a variable and not the enumerator.
    int ringing = CallRinging;
    return m_callPhase[static_cast<size_t>(line)].compare_exchange_strong(ringing, CallAnswered);
}

void ORXCoreEngine::reportCallFinished(int line)
{
    // Cleared before anything is reported: the sipReceivedCallTerminated that follows for the same
    // dialog then finds NoCall and does not report the end again.
    setCallPhase(line, NoCall);
    emit sigCallFinished(line);
    emitOrxSignal(ORX_EVENT_CALL_FINISHED, line, nullptr);
}

void ORXCoreEngine::sipReceivedInvite(int line, const char *caller, const char *callee)
{
    m_coreLogger->log(InternalLogger::Info, "Incoming call on line %d", line);
    const QByteArray from(caller);
    const QByteArray to(callee);
    // Comes before the signals, because a receiver may answer from within its handler and
    // markCallAnswered succeeds only on a line that is already ringing.
    setCallPhase(line, CallRinging);
    emit sigIncomingAudioCall(line, from, to);
    // The callback has room for one text, so both parties are joined with a space. The temporary
    // lives until emitOrxSignal has returned.
    emitOrxSignal(ORX_EVENT_INCOMING_CALL, line, QByteArray(from + ' ' + to).constData());
}

void ORXCoreEngine::sipReceived180(int line)
{
    m_coreLogger->log(InternalLogger::Info, "Call on line %d is now ringing\n", line);
    emit sigRinging(line);
    emitOrxSignal(ORX_EVENT_RINGING, line, nullptr);
}

// Sets up the media of a call the far end has accepted and tells the application nothing on
// success; sipReceivedCallActive reports the established call. The codec is read from the line,
// not from the SDP passed in.
void ORXCoreEngine::sipReceivedCallAccepted(int line, const char *sdp)
{
    Q_UNUSED(sdp);
    m_coreLogger->log(InternalLogger::Info, "Audio call on line %d accepted", line);
    if (!isUsableLine(line))
        return;
    MoIpLine *moip = m_lineManager->getLine(line);
    if (moip->getLineStatus() == MoIpLine::LineSessionProgress) {
        m_coreLogger->log(InternalLogger::Info,
                          "Call on line %d was accepted but we are (should be) already listening to SessionProgress",
                          line);
        // The answer's media may not be the early media's (another branch
        // of a forked call, a media server that hands over): it is the
        // call's now.
        if (setupLineCodec(line) != 0) {
            m_coreLogger->log(InternalLogger::Critical,
                              "Aborting call on line %d since we were not able to setup codec properly", line);
            // The order matters: this puts the line in LineClosing, so sipReceivedNegotiationError
            // falls to its default case and sends no second BYE, but still reports the 488 for a
            // call placed here.
            endAcceptedCall(moip);
            sipReceivedNegotiationError(line);
        }
        return;
    }

    const CodecParams params = moip->getCodecParams();
    // Either sign means that no codec was agreed. sipReceivedCallActive makes the same test, so
    // the application is not told of a call being established while it is ended here.
    if (params.clockRate < 0 || params.codecName == QLatin1String("NOCODEC")) {
        m_coreLogger->log(10, "Invalid codec negotiation: aborting call");
        endAcceptedCall(moip);
        sipReceivedNegotiationError(line);
        return;
    }
    m_coreLogger->log(InternalLogger::Debug, "Desired codec is %s:%d\n", params.codecName.toUtf8().constData(),
                      params.clockRate);
    // Anything but 0 is a failure. The call is already accepted at this point, so it takes a BYE
    // to end it, not a CANCEL.
    if (setupLineCodec(line) != 0) {
        m_coreLogger->log(InternalLogger::Critical,
                          "Aborting call on line %d since we were not able to setup codec properly", line);
        endAcceptedCall(moip);
        sipReceivedNegotiationError(line);
    }
}

// Expects a line that exists; the callers check with isUsableLine first. It reports nothing to the
// application, that is left to the caller.
void ORXCoreEngine::endAcceptedCall(MoIpLine *moip)
{
    // Set before the BYE goes out, so that code reached from sendBye already sees the line as
    // closing.
    moip->setLineStatus(MoIpLine::LineClosing);
    m_sipHandler->sendBye(moip->getSipHandle());
}

void ORXCoreEngine::sipReceivedCallActive(int line)
{
    m_coreLogger->log(InternalLogger::Info, "Call on line %d is now active\n", line);
    if (!isUsableLine(line))
        return;
    const CodecParams params = m_lineManager->getLine(line)->getCodecParams();
    // Keeps back the event for a call without a usable codec, which sipReceivedCallAccepted ends
    // by itself.
    if (params.clockRate < 0 || params.codecName == QLatin1String("NOCODEC")) {
        m_coreLogger->log(InternalLogger::Warning, "Not sending call_active because negotiated codec is invalid");
        return;
    }
    emit sigCallEstablished(line);
    emitOrxSignal(ORX_EVENT_CALL_ACTIVE, line, nullptr);
}

// Starts the early media of a call not yet answered. The codec parameters read here only serve the
// log; setupLineCodec does the work, and the application hears of the progress only if that
// succeeds.
void ORXCoreEngine::sipReceivedSessionProgress(int line, const char *sdp)
{
    m_coreLogger->log(InternalLogger::Info, "Session Progress 183 arrived on line %d with the following SDP:\n%s",
                      line, sdp ? sdp : "");
    if (!isUsableLine(line))
        return;
    MoIpLine *moip = m_lineManager->getLine(line);
    const CodecParams params = moip->getCodecParams();
    m_coreLogger->log(InternalLogger::Debug, "Desired codec is %s:%d", params.codecName.toUtf8().constData(),
                      params.clockRate);
    if (setupLineCodec(line) != 0) {
        // Without a final answer the call is given up with CANCEL. The phase is left alone and no
        // end is reported here, so the event that closes the call, such as sipReceivedCancelAck or
        // sipReceivedCallTerminated, can still do it.
        m_sipHandler->sendCancel(moip->getSipHandle());
        m_coreLogger->log(InternalLogger::Critical,
                          "Refusing call on line %d since we were not able to setup codec properly", line);
        return;
    }
    emit sigSessionProgress(line);
    emitOrxSignal(ORX_EVENT_SESSION_PROGRESS, line, nullptr);
}

void ORXCoreEngine::sipReceivedBye(int line)
{
    m_coreLogger->log(InternalLogger::Info, "Audio call on line %d ended", line);
    reportCallFinished(line);
}

void ORXCoreEngine::sipReceivedTransferAnswer(int line, int status)
{
    // A refused transfer leaves the call up (its refusal came as the call's
    // SIP error).
    if (status >= 300) {
        // The phase is kept: after a 403, say, the call goes on, and a later BYE or loss of the
        // dialog still reports its end. With a 202 the code goes on to reportCallFinished.
        m_coreLogger->log(InternalLogger::Warning, "Audio call on line %d not handed over (transfer refused %d)",
                          line, status);
        return;
    }
    // The engine has left the accepted transfer's call, and says so as for
    // a call the far end ends.
    m_coreLogger->log(InternalLogger::Info, "Audio call on line %d handed over (transfer answered %d)", line,
                      status);
    reportCallFinished(line);
}

// Ends a call whose media cannot be agreed, in the way its line status asks for, and reports it.
// It is reached from the notifier and also from sipReceivedCallAccepted, which has already sent
// the BYE.
void ORXCoreEngine::sipReceivedNegotiationError(int line)
{
    m_coreLogger->log(InternalLogger::Critical, "Received a negotiation error, aborting the call");
    if (!isUsableLine(line))
        return;
    // The far end's description cannot be used: the call is ended on the
    // wire too, or the far end would sit in a silent call and the line stay
    // taken until it hangs up. A final answer that cannot be taken has had
    // its ACK and BYE already (RFC 3261, 13.2.2.4): the line is closing.
    MoIpLine *moip = m_lineManager->getLine(line);
    // Read before the switch, because endAcceptedCall changes the status to LineClosing and the
    // test further down would then take a running conversation for a call that never began.
    const bool inConversation = moip->getLineStatus() == MoIpLine::AudioCallInProgress;
    // Taking the phase also clears it, so a sipReceivedCallTerminated set off by the CANCEL or BYE
    // below does not report the same end a second time.
    const bool placedHere = takeCallPhase(line) == CallPlaced;
    switch (moip->getLineStatus()) {
    case MoIpLine::LineReserved:
    case MoIpLine::LineSessionProgress:
        // Early media that cannot be used: the call is given up before its
        // final answer.
        m_sipHandler->sendCancel(moip->getSipHandle());
        break;
    case MoIpLine::AudioCallInProgress:
        endAcceptedCall(moip);
        break;
    // Covers LineClosing among others: nothing more is sent, only the reports below are made.
    default:
        break;
    }
    // A call of ours that never got to its conversation ends as one refused
    // for the media it offered: the user is told why.
    if (placedHere && !inConversation)
        sipReceivedErrorResponse(line, 488, "Not Acceptable Here");
    // Comes after the error, so the application learns the reason while it still knows the call. A
    // placed call with an unusable answer gives "488#*#Not Acceptable Here" and then the finished
    // event; a conversation that fails later gives the finished event alone.
    reportCallFinished(line);
}

void ORXCoreEngine::sipReceivedCallCancel(int line)
{
    m_coreLogger->log(InternalLogger::Info, "Audio call incoming on line %d was canceled", line);
    // This event is the report of the call's end. With the phase cleared,
    // sipReceivedCallTerminated stays silent for the same call; the refusal and the accepted
    // cancel below do the same.
    setCallPhase(line, NoCall);
    emit sigCallCanceled(line);
    emitOrxSignal(ORX_EVENT_CALL_CANCELED, line, nullptr);
}

void ORXCoreEngine::sipReceivedCallRefusal(int line)
{
    m_coreLogger->log(InternalLogger::Info, "Audio call on line %d refused", line);
    setCallPhase(line, NoCall);
    emit sigCallRefused(line);
    emitOrxSignal(ORX_EVENT_CALL_REFUSED, line, nullptr);
}

// Follows a cancel of our own, whereas sipReceivedCallCancel handles an incoming call that was
// canceled. The application gets a different event for each.
void ORXCoreEngine::sipReceivedCancelAck(int line)
{
    m_coreLogger->log(InternalLogger::Info, "Audio call on line %d was successfully canceled", line);
    setCallPhase(line, NoCall);
    emit sigCallCancelAccepted(line);
    emitOrxSignal(ORX_EVENT_CANCEL_ACCEPTED, line, nullptr);
}

void ORXCoreEngine::sipReceivedCallTerminated(int line)
{
    // The dialog is gone and its line goes back to the pool, where the next
    // call may take it. A call whose end nothing else told the application
    // (a BYE before the ACK, no ACK at all, a BYE while it rang, a BYE after
    // a REFER, a dialog lost after a refused transfer) ends here, or the
    // application would keep it for good and take the next call on that line
    // for it.
    switch (takeCallPhase(line)) {
    // The application knows this call only as incoming, so it hears of a cancel and not of a
    // finished call.
    case CallRinging:
        m_coreLogger->log(InternalLogger::Info, "Audio call incoming on line %d ended before it was answered", line);
        emit sigCallCanceled(line);
        emitOrxSignal(ORX_EVENT_CALL_CANCELED, line, nullptr);
        break;
    case CallAnswered:
    case CallPlaced:
        m_coreLogger->log(InternalLogger::Info, "Audio call on line %d ended with its dialog", line);
        reportCallFinished(line);
        break;
    // The end was already reported by the event that cleared the phase, or the line is out of
    // range.
    case NoCall:
        break;
    }
}

// Only passes the request on; the transfer is not carried out here. Without a target the signal
// carries an empty array and the callback a null text.
void ORXCoreEngine::sipReceivedReferTo(int line, const char *target)
{
    m_coreLogger->log(InternalLogger::Info, "On line %d arrived a request to redirect call to: %s", line,
                      target ? target : "");
    emit sigRecvdRedirectRequest(line, QByteArray(target));
    emitOrxSignal(ORX_EVENT_REDIRECT_REQUEST, line, target);
}

void ORXCoreEngine::sipReceivedInfo(int line, const char *body)
{
    if (!body) {
        m_coreLogger->log(InternalLogger::Info, "On line %d arrived a SIP INFO without payload", line);
        emit sigRecvdSipInfo(line, QByteArray());
        emitOrxSignal(ORX_EVENT_INFO_RECEIVED, line, nullptr);
        return;
    }
    m_coreLogger->log(InternalLogger::Info, "On line %d arrived the following SIP INFO:\n%s", line, body);
    // A body containing "dtmf-relay" is reported as a digit and not as an INFO: its first
    // character is the digit, and the whole body goes along as the event text.
    if (std::strstr(body, "dtmf-relay")) {
        reportDigit(line, body[0], body);
        return;
    }
    emit sigRecvdSipInfo(line, QByteArray(body));
    emitOrxSignal(ORX_EVENT_INFO_RECEIVED, line, body);
}

void ORXCoreEngine::sipReceivedInfoResponse(int line, const char *body)
{
    if (body)
        m_coreLogger->log(InternalLogger::Info, "On line %d arrived the following SIP INFO Response:\n%s", line,
                          body);
    else
        m_coreLogger->log(InternalLogger::Info, "On line %d arrived a SIP INFO Response without payload", line);
    // A null body becomes an empty array in the signal, but stays null for the callback.
    emit sigRecvdSipInfoResponse(line, QByteArray(body));
    emitOrxSignal(ORX_EVENT_INFO_RESPONSE, line, body);
}

// Accepts two forms of body. "Signal=5" followed by a duration line gives '5'; a bare number is
// taken as a telephone event code, so "11" gives '#'.
void ORXCoreEngine::sipReceivedDtmf(int line, const char *body)
{
    if (!body) {
        m_coreLogger->log(InternalLogger::Warning, "On line %d arrived a SIP DTMF without payload", line);
        return;
    }
    m_coreLogger->log(InternalLogger::Info, "On line %d arrived the following DTMF on a SIP INFO:\n%s", line, body);

    const QByteArray text(body);
    char digit = 0;
    const int signal = text.indexOf("Signal=");
    if (signal >= 0) {
        // Skips the 7 characters of "Signal=": found at index 0, the digit is at index 7. The size
        // check on the next line covers a body that ends right after the equals sign.
        const int at = signal + 7;
        digit = at < text.size() ? text.at(at) : 0;
    } else {
        bool ok = false;
        // Trimming lets a number with a line end pass, such as "11" followed by CR LF. Text that
        // is no number, or a negative one, is logged and dropped.
        const int code = text.trimmed().toInt(&ok, 10);
        if (!ok || code < 0) {
            m_coreLogger->log(InternalLogger::Warning, "On line %d arrived a MALFORMED DTMF within a SIP INFO",
                              line);
            m_coreLogger->log(InternalLogger::Debug, "The MALFORMED DTMF was:\n%s", body);
            return;
        }
        // Keeps the table access below within 0 to 16. Higher codes are well formed but have no
        // digit here, so they get a log line of their own.
        if (code > HighestTelephoneEvent) {
            m_coreLogger->log(InternalLogger::Warning, "Unhandled DTMF '%d' within a SIP INFO", code);
            return;
        }
        digit = TelephoneEventDigits[code];
    }
    // The callback expects a terminated string, so the digit gets its own two-byte buffer, valid
    // until reportDigit returns.
    const char eventText[2] = {digit, 0};
    reportDigit(line, digit, eventText);
}

void ORXCoreEngine::sipReceivedMessage(int line, const char *sender, const char *recipient, const char *body)
{
    m_coreLogger->log(InternalLogger::Info, "On line %d arrived the following SIP MESSAGE:\n%s", line,
                      body ? body : "");
    // The signal carries sender, recipient and body, while the callback and the channel below get
    // the body alone.
    emit sigRecvdSipMessage(line, QByteArray(sender), QByteArray(recipient), QByteArray(body));
    emitOrxSignal(ORX_EVENT_MESSAGE_RECEIVED, line, body);
}

void ORXCoreEngine::sipReceivedRegisterOk(int index)
{
    m_coreLogger->log(InternalLogger::Info, "Received a 200 Ok for registration for account %d", index + 1);
    // The notifier counts accounts from 0 and the application from 1, so index 0 is reported as
    // account 1. In the event below, the account number takes the place of the line.
    emit sigRegistrationOk(index + 1);
    emitOrxSignal(ORX_EVENT_REGISTRATION_OK, index + 1, nullptr);
}

void ORXCoreEngine::sipReceivedRegisterFail(int index)
{
    m_coreLogger->log(InternalLogger::Info, "Received a failure for registration for account %d", index + 1);
    emit sigRegistrationFail(index + 1);
    emitOrxSignal(ORX_EVENT_REGISTRATION_FAILED, index + 1, nullptr);
}

void ORXCoreEngine::sipReceivedRegisterOk2(const char *from, const char *callId)
{
    // Goes out as a Qt signal only: the callback and the signal channel get no event for this
    // form, nor for the failure below.
    emit sigRegistrationOk2(QByteArray(from), QByteArray(callId));
}

void ORXCoreEngine::sipReceivedRegisterFail2(const char *from, const char *callId)
{
    emit sigRegistrationFail2(QByteArray(from), QByteArray(callId));
}

// Runs in the engine object's thread, through the queued call made in connectEventSlots, and works
// on the copy taken there.
void ORXCoreEngine::sipReceivedUserRegistration(const QByteArray &contact)
{
    m_coreLogger->log(InternalLogger::Info, "A new user registered: %s", contact.constData());
    emit sigNewRegisteredUser(contact);
    // A registration belongs to no line, hence -1.
    emitOrxSignal(ORX_EVENT_NEW_REGISTERED_USER, -1, contact.constData());
}

void ORXCoreEngine::sipReceivedOnHoldRequestOk(int line, const char *sdp)
{
    Q_UNUSED(sdp);
    m_coreLogger->log(InternalLogger::Info, "Received a 200 OK on line %d", line);
    // The call phase is not touched: the call is still up, whether the hold request succeeds or is
    // refused.
    emit sigOnHoldOk(line);
    emitOrxSignal(ORX_EVENT_HOLD_OK, line, nullptr);
}

void ORXCoreEngine::sipReceivedOnHoldRequestFail(int line)
{
    m_coreLogger->log(InternalLogger::Info, "On hold request on line %d has been refused", line);
    emit sigOnHoldFail(line);
    emitOrxSignal(ORX_EVENT_HOLD_FAILED, line, nullptr);
}

// Reports an error status without ending the call: the phase stays and the end comes as an event
// of its own. sipReceivedNegotiationError also uses it for its 488.
void ORXCoreEngine::sipReceivedErrorResponse(int line, int status, const char *phrase)
{
    m_coreLogger->log(InternalLogger::Info, "Received an error (%d - %s) on line %d", status, phrase ? phrase : "",
                      line);
    const QByteArray text(phrase);
    emit sigSipError(line, status, text);
    // Status and phrase share the one text, split by "#*#": 404 with "Not Found" becomes
    // "404#*#Not Found". A null phrase leaves nothing behind the separator.
    emitOrxSignal(ORX_EVENT_SIP_ERROR, line, QByteArray(QByteArray::number(status) + "#*#" + text).constData());
}

// An RTP digit is reported when it starts, without waiting for its duration.
void ORXCoreEngine::rtpReceivedDtmfStart(int line, char digit)
{
    const char eventText[2] = {digit, 0};
    reportDigit(line, digit, eventText);
}

// Reports nothing, since the start has already reported the digit and a second report would count
// the key twice.
void ORXCoreEngine::rtpReceivedDtmfStop(int line, char digit, int duration)
{
    Q_UNUSED(line);
    Q_UNUSED(digit);
    Q_UNUSED(duration);
}

void ORXCoreEngine::fileReadingFinished(int deviceId)
{
    m_coreLogger->log(InternalLogger::Info, "A FileReaderThread has finished reading its file");
    emit sigFileReadingFinished(deviceId);
    // The device id goes only with the Qt signal. The callback and the channel get -1 and no text,
    // so they cannot tell which player has finished.
    emitOrxSignal(ORX_EVENT_FILE_READING_FINISHED, -1, nullptr);
}
