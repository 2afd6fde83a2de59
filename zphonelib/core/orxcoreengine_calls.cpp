// Call control of the engine: placing, answering, ending, redirecting and
// holding calls, DTMF and INFO inside a call, and what each line reports.
// Everything here runs in the caller's thread and drives the SIP user agent
// and the line pool directly; the peer's answers come back as events.
#include "orxcoreengine.h"

#include "codecs/audiocodec.h"
#include "codecs/codecfactory.h"
#include "codecs/codecparams.h"
#include "enginesettings.h"
#include "internallogger.h"
#include "logging/enginetraces.h"
#include "moipline.h"
#include "moiplinemanager.h"
#include "networkreaderthread.h"
#include "networkwriterthread.h"
#include "sipaccount.h"
#include "sipaddressparser.h"
#include "siphandler.h"
#include "siplinepool.h"

#include <QDebug>

namespace {

// The flow kind is chosen by the start methods and carried through startCall and placeSipCall to
// buildLocalSdp, where it decides what the offer is built for. answerWithOffer uses the audio kind
// too.
constexpr int FlowAudio = 0;
constexpr int FlowData = 2;
// Takes the place of a duration below 1 in sendDtmf.
constexpr int DefaultDtmfDurationMs = 1120;

} // namespace

// Translates the line's internal hold number into the public status. The odd numbers 1, 3 and 5
// are changes still waiting for the far end and share one public value; 0, 2, 4 and 6 are settled
// states. The map must be filled before getLineOnHoldStatus is used, as a number missing from it
// reads as 0.
void ORXCoreEngine::fillHoldStateMap()
{
    m_holdStateMap.insert(0, REMOTE_ON_HOLD);
    m_holdStateMap.insert(1, HOLD_CHANGE_PENDING);
    m_holdStateMap.insert(2, ON_HOLD);
    m_holdStateMap.insert(3, HOLD_CHANGE_PENDING);
    m_holdStateMap.insert(4, FULL_DUPLEX);
    m_holdStateMap.insert(5, HOLD_CHANGE_PENDING);
    m_holdStateMap.insert(6, INACTIVE);
}

// The gate of the methods that take a line number: they go on only when it returns 0. With 4
// usable lines, 0 to 3 pass the range test while -1 and 4 give -41. The final null test is what
// lets callers use getLine's result without testing it again.
int ORXCoreEngine::checkLine(int line) const
{
    // Before init and after shutdown the pool holds no lines and there is no
    // SIP user agent: nothing may reach either.
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    if (line < 0 || line >= m_lineManager->getMaxUsableLines())
        return -41;
    if (!m_lineManager->getLine(line))
        return -1;
    return 0;
}

// An empty result means that the text gave no usable address; callers test for that rather than
// for an error code.
QString ORXCoreEngine::parseSipAddress(const QString &address)
{
    return SipAddressParser::parse(address, m_coreLogger);
}

// ---------------------------------------------------------------- placing calls

MoIpLine *ORXCoreEngine::takeLineForNewCall(int line)
{
    // A negative line searches the whole pool, any other value tries just that line: with 4 usable
    // lines, -1 runs from 0 to 3 and 2 runs from 2 to 2. With no usable lines the loop does not
    // run and the result is null.
    const int first = line < 0 ? 0 : line;
    const int last = line < 0 ? m_lineManager->getMaxUsableLines() - 1 : line;
    for (int i = first; i <= last; ++i) {
        // Reports of the line's previous call are still on their way; taken now, the line's new
        // call could be mistaken for the one they speak of.
        if (hasLineReportsInFlight(i))
            continue;
        MoIpLine *taken = m_lineManager->takeLine(i);
        if (!taken)
            continue;
        // The engine thread posts a call's last reports before it frees the
        // line: one posted while the line was being taken shows now.
        if (!hasLineReportsInFlight(i))
            return taken;
        // The line was already taken, so it has to go back before the search moves on, or it would
        // stay busy without a call.
        m_lineManager->releaseLine(i);
    }
    // startCall turns this null into -40.
    return nullptr;
}

int ORXCoreEngine::startAudioCall(const QString &destination)
{
    if (checkLine(0) == -1)
        return -1;
    return startCall(takeLineForNewCall(), destination, FlowAudio, QString(), QString());
}

// The call is placed under the given address instead of the active account. If that address cannot
// be parsed it counts as empty, and placeSipCall falls back to the active account.
int ORXCoreEngine::startAudioCall(const QString &destination, const QString &from)
{
    if (checkLine(0) == -1)
        return -1;
    return startCall(takeLineForNewCall(), destination, FlowAudio, from, QString());
}

// Here every failed check is returned, since the caller named the line. This also keeps a negative
// number from reaching takeLineForNewCall, where it would mean any line. A line already in use
// gives -40.
int ORXCoreEngine::startAudioCall(const QString &destination, int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return startCall(takeLineForNewCall(line), destination, FlowAudio, QString(), QString());
}

// Differs from startAudioCall only in the proxy, which is read from the settings at each call and
// travels unchanged to sendInvite.
int ORXCoreEngine::startProxiedAudioCall(const QString &destination)
{
    if (checkLine(0) == -1)
        return -1;
    return startCall(takeLineForNewCall(), destination, FlowAudio, QString(),
                     EngineSettings::instance()->getDefaultProxyUri());
}

int ORXCoreEngine::startProxiedAudioCall(const QString &destination, const QString &from)
{
    if (checkLine(0) == -1)
        return -1;
    return startCall(takeLineForNewCall(), destination, FlowAudio, from,
                     EngineSettings::instance()->getDefaultProxyUri());
}

// Takes the same path as an audio call; only the flow kind given to buildLocalSdp differs.
int ORXCoreEngine::startDataCall(const QString &destination)
{
    if (checkLine(0) == -1)
        return -1;
    return startCall(takeLineForNewCall(), destination, FlowData, QString(), QString());
}

int ORXCoreEngine::startDataCall(const QString &destination, int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return startCall(takeLineForNewCall(line), destination, FlowData, QString(), QString());
}

// The text goes through Latin-1 both ways, so characters outside that set do not survive. The
// rest, error codes included, is startAudioCall's.
int ORXCoreEngine::startEncryptedAudioCall(const QString &scrambledDestination)
{
    const QByteArray destination = EngineSettings::descramblePassword(scrambledDestination.toLatin1());
    return startAudioCall(QString::fromLatin1(destination));
}

// Owns the clean-up after a failed attempt: the line has already been taken from the pool when it
// arrives here.
int ORXCoreEngine::startCall(MoIpLine *line, const QString &destination, int flow, const QString &from,
                             const QString &proxy)
{
    if (!line)
        return -40;
    const int result = placeSipCall(destination, line, flow, from, proxy);
    // Success is the line number, and 0 is a valid line, so only values below 0 are treated as
    // failures.
    if (result < 0)
        line->prepareOutgoingCall();
    return result;
}

// Works in a fixed order: addresses, SIP handle, RTP session, SDP, INVITE. The first step that
// fails ends the attempt with its own code, and nothing has been sent to the far end by then. On
// success the line number is returned while the call is still unanswered.
int ORXCoreEngine::placeSipCall(const QString &destination, MoIpLine *line, int flow, const QString &from,
                                const QString &proxy)
{
    const QString fromAddress = parseSipAddress(from);
    const QString target = parseSipAddress(destination);
    if (target.isEmpty())
        return -32;
    if (!line) {
        m_coreLogger->log(InternalLogger::Critical, "Could not get the line - maybe it was already busy?");
        return -40;
    }

    nua_handle_t *handle = nullptr;
    // A caller address that could be parsed takes precedence, and the active account is then not
    // looked at.
    if (!fromAddress.isEmpty()) {
        handle = m_sipHandler->createHandle(fromAddress, target);
    } else {
        SipAccount *account = accountFor(m_activeAccount.load());
        if (m_activeAccount.load() < 0 || !account)
            return -31;
        handle = m_sipHandler->createAccountHandle(account, target);
    }
    if (!handle) {
        m_coreLogger->log(InternalLogger::Critical, "SIP Stack gave no handle to place this call");
        return -400;
    }
    // Once this succeeds the line holds the handle, so the failure path of the media step below
    // does not destroy it.
    if (!line->setSipHandle(handle)) {
        m_coreLogger->log(InternalLogger::Critical, "Error adding sip session to the MoIpLine");
        // Nobody else knows this handle.
        nua_handle_destroy(handle);
        return -100;
    }

    // Must come before the SDP is built, as the offer has to name the port on which this side
    // receives RTP.
    const int media = createMediaFlow(line);
    if (media != 0) {
        m_coreLogger->log(InternalLogger::Critical, "Cannot place call for we couldn't create the media flow");
        return media;
    }

    const QString sdp = line->buildLocalSdp(flow);
    m_coreLogger->log(InternalLogger::Debug, "SDP to be included in the INVITE:\n%s", sdp.toUtf8().constData());
    // Set before the INVITE goes out, so that a quick answer, handled in the stack's thread,
    // already finds the call marked as placed. cancelPlacedCalls also finds its calls by this
    // mark.
    setCallPhase(line->getLineId(), CallPlaced);
    m_sipHandler->sendInvite(handle, sdp, proxy);
    return line->getLineId();
}

// Opens the line's RTP session on the next port m_rtpPorts proposes. On success the port the line
// reports is read back and given to m_rtpPorts; on failure nothing is noted and the line's error
// code is returned. Both placed and answered calls come through here.
int ORXCoreEngine::createMediaFlow(MoIpLine *line)
{
    // RTP runs over UDP, whose port numbers are 16 bits wide.
    const int result = line->createRtpSession(static_cast<uint16_t>(m_rtpPorts.next()));
    if (result == 0)
        m_rtpPorts.bound(line->getLocalPort());
    return result;
}

// ---------------------------------------------------------------- answering

int ORXCoreEngine::createAnswerMediaFlow(int line)
{
    // A call whose media cannot be set up is refused rather than answered.
    MoIpLine *moip = m_lineManager->getLine(line);
    // The line was checked by the public method that started the answer, so the pointer is used
    // without a null test.
    const int media = createMediaFlow(moip);
    if (media != 0) {
        m_coreLogger->log(InternalLogger::Critical,
                          "Rejecting call on line %d for we couldn't create the media flow", line);
        // 488 is SIP's "Not Acceptable Here". It is a final answer, so callers that get a nonzero
        // result must stop and send nothing more for this INVITE.
        m_sipHandler->sendBusy(moip->getSipHandle(), 488);
    }
    return media;
}

// Readies a line for a call that came with an offer: codec match, RTP session, codec setup. Each
// failure has already refused the call with 488 when the code is returned, so callers just pass
// the code on. The failure text is a printf format and must hold exactly one %d, for the line.
int ORXCoreEngine::prepareAnswerMedia(int line, const char *codecFailureText)
{
    MoIpLine *moip = m_lineManager->getLine(line);
    const CodecParams params = moip->getCodecParams();
    m_coreLogger->log(InternalLogger::Debug, "Desired codec is %s:%d\n", params.codecName.toUtf8().constData(),
                      params.clockRate);
    // The name "NOCODEC" marks an offer without a common codec. It is tested before the RTP
    // session is opened, so no port is used up for a call that is refused anyway.
    if (params.codecName == QLatin1String("NOCODEC")) {
        m_coreLogger->log(InternalLogger::Info, "Rejecting call on line %d for we didn't find a matching codec",
                          line);
        m_sipHandler->sendBusy(moip->getSipHandle(), 488);
        return -21;
    }

    const int media = createAnswerMediaFlow(line);
    if (media != 0)
        return media;

    // Applied after the RTP session has been created, because the negotiated media run over that
    // session.
    const int codec = setupLineCodec(line);
    if (codec != 0) {
        m_coreLogger->log(InternalLogger::Critical, codecFailureText, line);
        m_sipHandler->sendBusy(moip->getSipHandle(), 488);
        return codec;
    }
    return 0;
}

// Returns 0 or the line's error code. The line must have passed checkLine, as the pointer is not
// tested.
int ORXCoreEngine::setupLineCodec(int line)
{
    return m_lineManager->getLine(line)->applyNegotiatedMedia();
}

// Takes one of three paths to the 200. A reserved line without an offer goes to answerWithOffer, a
// reserved line with one gets its media first, and a line in session progress goes straight to the
// 200. Lines in other states give -42.
int ORXCoreEngine::answerAudioCall(int line)
{
    m_coreLogger->log(InternalLogger::Info, "Answering call on line %d", line);
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    const int status = moip->getLineStatus();
    if (status != MoIpLine::LineReserved && status != MoIpLine::LineSessionProgress)
        return -42;
    // The caller's CANCEL has been reported (the line goes back to the pool
    // a moment later, in the stack's thread): nothing is set up for a call
    // that is gone, and the line's media are not touched while they go.
    if (!isCallRinging(line))
        return -42;

    // A call without an offer (an INVITE without SDP, as PBXs send after a
    // pickup or a transfer) gets ours in the 200; the caller's answer comes
    // in the ACK (RFC 3261, 13.2.1), which sets the call's media.
    if (status == MoIpLine::LineReserved && moip->getRemoteSdp().isEmpty())
        return answerWithOffer(line);
    // A call in session progress got its media with the 183 already.
    if (status == MoIpLine::LineReserved) {
        // If this fails the caller has already been sent a 488, so the method returns without
        // touching the call again.
        const int media =
            prepareAnswerMedia(line, "Rejecting call on line %d for we couldn't setup codec properly");
        if (media != 0)
            return media;
    }
    // The caller may have gone meanwhile; its end has been reported then.
    if (!markCallAnswered(line))
        return -42;
    // Reached only once markCallAnswered has succeeded, so no 200 goes out for a call whose end
    // was reported during the media setup.
    m_sipHandler->sendOK(line, moip->getNegotiatedSdp());
    return 0;
}

// Opens only the RTP session. No codec is set up, since nothing has been negotiated before the
// caller's answer arrives, and so prepareAnswerMedia cannot be used here.
int ORXCoreEngine::answerWithOffer(int line)
{
    MoIpLine *moip = m_lineManager->getLine(line);
    const int media = createAnswerMediaFlow(line);
    if (media != 0)
        return media;
    // Built after the RTP session exists, so that it can name its port, and before the call is
    // marked as answered.
    const QString offer = moip->buildLocalSdp(FlowAudio);
    if (!markCallAnswered(line))
        return -42;
    m_coreLogger->log(InternalLogger::Info, "The call on line %d came without an offer: ours goes in the 200", line);
    m_sipHandler->sendOK(line, offer);
    return 0;
}

int ORXCoreEngine::sendSessionProgress(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    // Only a reserved line qualifies. After a successful 183 the status is LineSessionProgress, so
    // a second request returns -42 and the media are not set up twice.
    if (moip->getLineStatus() != MoIpLine::LineReserved || !isCallRinging(line))
        return -42;
    // Early media needs the caller's offer; without one the call can only
    // be answered (our offer then goes in the 200) or refused.
    if (moip->getRemoteSdp().isEmpty())
        return -42;
    const int media =
        prepareAnswerMedia(line, "Refusing call on line %d since we were not able to setup codec properly");
    if (media != 0)
        return media;
    // answerAudioCall relies on this status to skip the media setup when the call is answered
    // later. The call is not marked as answered here.
    moip->setLineStatus(MoIpLine::LineSessionProgress);
    m_sipHandler->sendSessionProgress(moip->getSipHandle(), moip->getNegotiatedSdp());
    return 0;
}

// ---------------------------------------------------------------- ending and transferring

int ORXCoreEngine::refuseAudioCall(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    // Stricter than the other ways to end an unanswered call: a line in session progress gives -42
    // and has to be ended with cancelUnansweredAudioCall or abortCall.
    if (moip->getLineStatus() != MoIpLine::LineReserved)
        return -42;
    // Cleared before the refusal is sent: from here on the application has given the call up.
    // redirectEstablishedCallToSipAddress leaves the phase alone because its call may go on.
    setCallPhase(line, NoCall);
    // 486 is SIP's "Busy Here", unlike the 488 used when media or codec fail.
    m_sipHandler->sendBusy(moip->getSipHandle(), 486);
    return 0;
}

// Covers both unanswered states, reserved and session progress. An established call gives -42 and
// needs stopEstablishedAudioCall instead.
int ORXCoreEngine::cancelUnansweredAudioCall(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    const int status = moip->getLineStatus();
    if (status != MoIpLine::LineReserved && status != MoIpLine::LineSessionProgress)
        return -42;
    setCallPhase(line, NoCall);
    m_sipHandler->sendCancel(moip->getSipHandle());
    return 0;
}

// Must run while the engine is still marked ready and the SIP handler exists:
// cancelUnansweredAudioCall checks both through checkLine and would otherwise return -1 with
// nothing cancelled.
void ORXCoreEngine::cancelPlacedCalls()
{
    // A call placed and not answered yet is given up as the user's hang-up
    // gives it up: the stack's shutdown would otherwise wait for the far
    // end's final answer to the INVITE, up to half a minute (a callee that
    // never answers), and the user quitting or logging off with it.
    for (int line = 0; line < m_lineManager->getMaxUsableLines() && line < CallPhaseLines; ++line) {
        const MoIpLine *moip = m_lineManager->getLine(line);
        // A missing line counts as available, so the status test below passes over it.
        const int status = moip ? moip->getLineStatus() : MoIpLine::LineAvailable;
        // The status alone is not enough, as an incoming call that rings is also LineReserved. The
        // phase picks out the calls placed from here, so ringing incoming calls are left alone.
        if (m_callPhase[static_cast<size_t>(line)].load() == CallPlaced
            && (status == MoIpLine::LineReserved || status == MoIpLine::LineSessionProgress))
            cancelUnansweredAudioCall(line);
    }
}

// Only for calls in progress; unanswered ones give -42. The method returns once the BYE is handed
// over and does not wait for the far end's reply.
int ORXCoreEngine::stopEstablishedAudioCall(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    if (moip->getLineStatus() != MoIpLine::AudioCallInProgress)
        return -42;
    setCallPhase(line, NoCall);
    // Set before the BYE goes, so a second hang-up on the same line finds it closing, gets -42 and
    // sends no second BYE.
    moip->setLineStatus(MoIpLine::LineClosing);
    m_sipHandler->sendBye(moip->getSipHandle());
    return 0;
}

// Ends a call without the caller having to know how far it got: CANCEL while it is unanswered, BYE
// once it is in progress. In the remaining states, a line already closing among them, nothing is
// sent and the result is -42.
int ORXCoreEngine::abortCall(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    const int status = moip->getLineStatus();
    if (status == MoIpLine::LineReserved || status == MoIpLine::LineSessionProgress) {
        setCallPhase(line, NoCall);
        m_sipHandler->sendCancel(moip->getSipHandle());
        return 0;
    }
    if (status == MoIpLine::AudioCallInProgress) {
        setCallPhase(line, NoCall);
        moip->setLineStatus(MoIpLine::LineClosing);
        m_sipHandler->sendBye(moip->getSipHandle());
        return 0;
    }
    m_coreLogger->log(InternalLogger::Critical, "Could not abort the call since line was in state: %d", status);
    return -42;
}

// Meant for a call that is not answered yet; once it is in progress,
// redirectEstablishedCallToSipAddress has to be used. The address is parsed and logged ahead of
// the line check, so the log shows the attempt even when the line is refused.
int ORXCoreEngine::redirectIncomingCallToSipAddress(int line, const QString &address)
{
    const QString target = parseSipAddress(address);
    m_coreLogger->log(InternalLogger::Info, "Sending a REDIRECT on line %d to address %s\n", line,
                      target.toUtf8().constData());
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    const int status = moip->getLineStatus();
    if (status != MoIpLine::LineReserved && status != MoIpLine::LineSessionProgress)
        return -42;
    setCallPhase(line, NoCall);
    m_sipHandler->sendRedirect(moip->getSipHandle(), target);
    return 0;
}

// 0 means that the REFER was handed to the stack, not that the transfer took place. The line
// status is not changed here either.
int ORXCoreEngine::redirectEstablishedCallToSipAddress(int line, const QString &address)
{
    const QString target = parseSipAddress(address);
    m_coreLogger->log(InternalLogger::Info, "Sending a REFER on line %d to address %s\n", line,
                      target.toUtf8().constData());
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    if (moip->getLineStatus() != MoIpLine::AudioCallInProgress)
        return -42;
    // The call stays the application's until the far end has taken the
    // transfer on (a 2xx to the REFER): a refused one leaves it up, and its
    // end, however it comes, is still to be reported.
    m_sipHandler->sendRefer(moip->getSipHandle(), target);
    return 0;
}

// ---------------------------------------------------------------- hold

int ORXCoreEngine::setLineOnHoldStatus(int line, LineOnHoldStatusType status)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);

    int pending;
    // Any status other than ON_HOLD and INACTIVE is taken as a wish to resume, so FULL_DUPLEX is
    // not the only value that leads there.
    if (status == ON_HOLD)
        pending = SipLinePool::HoldRequested;
    else if (status == INACTIVE)
        pending = SipLinePool::InactiveRequested;
    else
        pending = SipLinePool::ResumeRequested;
    // The new offer is derived from the SDP agreed for the call, not built afresh with
    // buildLocalSdp.
    const QString sdp = SipHandler::holdOffer(moip->getNegotiatedSdp(), pending);
    m_coreLogger->log(InternalLogger::Debug, "Modified SDP is %s", sdp.toUtf8().constData());

    // Recorded before the INVITE is sent, so that the far end's answer can be matched with the
    // change that was asked for.
    moip->setHoldStatus(pending);

    nua_handle_t *handle = moip->getSipHandle();
    if (!handle) {
        m_coreLogger->log(InternalLogger::Critical, "SIP Stack gave no handle to place this call");
        return -400;
    }
    // Sent now, or once the call has no other request open.
    m_sipHandler->sendInvite(handle, sdp, QString());
    return 0;
}

// Here -41 has two meanings: a line number out of range, or a valid line without an established
// call.
int ORXCoreEngine::getLineOnHoldStatus(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    if (moip->getLineStatus() != MoIpLine::AudioCallInProgress) {
        m_coreLogger->log(InternalLogger::Debug,
                          "Checking for the onhold status of a line where no call is established");
        return -41;
    }
    // An internal 2 reads as ON_HOLD, and a 3 as HOLD_CHANGE_PENDING.
    return m_holdStateMap.value(moip->getHoldStatus(), 0);
}

// ---------------------------------------------------------------- requests inside a call

void ORXCoreEngine::setDtmfDeliveryMode(DtmfDeliveryModeType mode)
{
    // One mode serves all lines. sendDtmf reads it for each digit, so a change made during a call
    // applies from the next digit on.
    m_dtmfDeliveryMode = mode;
}

// The duration matters only in SIP INFO mode, where it is written into the request. In the other
// mode the line gets just the digit.
int ORXCoreEngine::sendDtmf(int line, char digit, int durationMs)
{
    m_coreLogger->log(InternalLogger::Info, "Sending DTMF \"%c\" on line %d\n", digit, line);
    const int check = checkLine(line);
    if (check != 0)
        return check;
    // Both 0 and -5 end up as 1120, so a bad duration is logged but does not stop the digit.
    if (durationMs < 1) {
        m_coreLogger->log(InternalLogger::Warning,
                          "Invalid duration (%d) for the dtmf, resetting to a sensible value", durationMs);
        durationMs = DefaultDtmfDurationMs;
    }
    MoIpLine *moip = m_lineManager->getLine(line);
    if (m_dtmfDeliveryMode.load() == DTMF_SIP_INFO) {
        // Digit 5 with a duration of 200 gives "Signal=5", a CR LF and "Duration=200".
        const QString payload =
            QStringLiteral("Signal=") + QLatin1Char(digit) + QStringLiteral("\r\nDuration=") + QString::number(durationMs);
        m_sipHandler->sendInfo(moip->getSipHandle(), payload, QStringLiteral("application/dtmf-relay"));
    } else {
        moip->sendDtmf(digit);
    }
    return 0;
}

// The general form of the INFO that sendDtmf sends: payload and content type go out as given, but
// only while the call is in progress; otherwise the result is -42.
int ORXCoreEngine::sendSipInfo(int line, const QString &payload, const QString &contentType)
{
    m_coreLogger->log(InternalLogger::Info, "Sending an INFO on line %d", line);
    const int check = checkLine(line);
    if (check != 0)
        return check;
    MoIpLine *moip = m_lineManager->getLine(line);
    if (moip->getLineStatus() != MoIpLine::AudioCallInProgress)
        return -42;
    m_sipHandler->sendInfo(moip->getSipHandle(), payload, contentType);
    return 0;
}

// Ends the line's RTP session only. No BYE is sent from here and neither the call phase nor the
// line status is changed, so the SIP call still has to be ended separately.
int ORXCoreEngine::terminateRTP(int line)
{
    qCDebug(EngineTraces::core, "---------> terminating rtp standard session for line %d <-------------\n", line);
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return m_lineManager->getLine(line)->terminateRTP();
}

// ---------------------------------------------------------------- line reports

int ORXCoreEngine::getCallDuration(int line)
{
    // Check codes and durations share the return value, so -1 and -41 must be tested for before
    // the number is used as a time.
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return m_lineManager->getLine(line)->getCallDuration();
}

// A failed check comes back as -1.0 or -41.0 in the same double, so negative values are errors and
// not a loss figure.
double ORXCoreEngine::getCallPacketLoss(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return m_lineManager->getLine(line)->getCallPacketLoss();
}

double ORXCoreEngine::getCallJitBuffPktLossPercent(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return m_lineManager->getLine(line)->getCallJitBuffPktLossPercent();
}

// The check's int code is widened to 64 bits, so -1 and -41 keep their values and must not be
// taken as a time.
qint64 ORXCoreEngine::getCallCurrentRTTUsecs(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return m_lineManager->getLine(line)->getCallCurrentRTTUsecs();
}

qint64 ORXCoreEngine::getCallJitterUsecs(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return m_lineManager->getLine(line)->getCallJitterUsecs();
}

int ORXCoreEngine::getRemotePort(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return static_cast<int>(m_lineManager->getLine(line)->getRemotePort());
}

// The same value createMediaFlow gives to m_rtpPorts once the RTP session is up.
int ORXCoreEngine::getLocalPort(int line)
{
    const int check = checkLine(line);
    if (check != 0)
        return check;
    return m_lineManager->getLine(line)->getLocalPort();
}

// A failed check gives an empty string, so a bad line number and an engine that is not ready look
// alike to the caller.
QString ORXCoreEngine::getRemoteAddress(int line)
{
    if (checkLine(line) != 0)
        return QString();
    return m_lineManager->getLine(line)->getRemoteAddress();
}

// Can also return "NOCODEC", the name prepareAnswerMedia takes as no match, so a text that is not
// empty does not prove that a codec is running.
QString ORXCoreEngine::getCodecInUse(int line)
{
    if (checkLine(line) != 0)
        return QString();
    return m_lineManager->getLine(line)->getCodecParams().codecName;
}

// The result is a small XML text, except after a failed check, when it is the plain words "Invalid
// line". Callers have to rule that out before parsing.
QString ORXCoreEngine::getCallInfo(int line)
{
    if (checkLine(line) != 0)
        return QStringLiteral("Invalid line");
    const MoIpLine *moip = m_lineManager->getLine(line);
    return QStringLiteral("<CallInfo><Caller>") + moip->getCallerText() + QStringLiteral("</Caller><Callee>")
        + moip->getCalleeText() + QStringLiteral("</Callee><CallId>") + moip->getCallId()
        + QStringLiteral("</CallId></CallInfo>");
}
