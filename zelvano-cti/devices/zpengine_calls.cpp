// ZPEngine's call operations: placing, answering, refusing and ending calls,
// hold and resume, DTMF and the PBX features driven by it, transfers, and
// the call figures asked for by the active-line widget.
#include "devices/zpengine.h"

#include "app/debugtraces.h"

#include "orxqtengine.h"
#include "spokes.h"

#include <QRegularExpression>

QString ZPEngine::buildSipTarget(const QString &number) const
{
    if (number.contains(QLatin1Char('@')) || m_registrarIp.isEmpty())
        return number;
    QString target = number + QLatin1Char('@') + m_registrarIp;
    if (m_registrarPort != QLatin1String("5060") && !target.contains(QLatin1Char(':')))
        target += QLatin1Char(':') + m_registrarPort;
    return target;
}

QString ZPEngine::formatCallerId(const QString &from)
{
    // The SIP handler writes the caller as the display name (a quoted
    // string, as it came) and then the address in angle brackets, last. The
    // name may hold brackets of its own, and quotes and backslashes escaped
    // with a backslash: the address is the last bracketed part, the name the
    // quoted string before it, read without its escapes.
    QString number = from;
    QString before = from;
    static const QRegularExpression lastAddress(QStringLiteral("<([^<>]*)>\\s*$"));
    const QRegularExpressionMatch address = lastAddress.match(from);
    if (address.hasMatch()) {
        number = address.captured(1).split(QLatin1Char('@')).first();
        before = from.left(address.capturedStart());
    }
    QString name;
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    const QRegularExpressionMatch display = quoted.match(before);
    if (display.hasMatch()) {
        static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
        name = QStringLiteral(" \"") + display.captured(1).replace(escape, QStringLiteral("\\1")) + QLatin1Char('"');
    }
    return name + QLatin1Char('\n') + number;
}

void ZPEngine::tellHeadset(HeadsetNotice notice, int line, const QString &contact)
{
    if (!m_speakerOnHeadset || !m_headsetSink || !m_headsetKit)
        return;
    switch (notice) {
    case HeadsetNotice::IncomingCall:
        m_headsetKit->IncomingCall(line, contact.toStdString());
        break;
    case HeadsetNotice::OutgoingCall:
        m_headsetKit->OutgoingCall(line, contact.toStdString());
        break;
    case HeadsetNotice::EndCall:
        m_headsetKit->EndCall(line);
        break;
    case HeadsetNotice::HoldCall:
        m_headsetKit->HoldCall(line);
        break;
    case HeadsetNotice::ResumeCall:
        m_headsetKit->ResumeCall(line);
        break;
    }
}

int ZPEngine::startAudioCall(const QString &callee)
{
    if (callee.isEmpty()) {
        log(RVNL::WarningPriority, Q_FUNC_INFO) << "Callee invalid." << RVNL::EndLine;
        return -1;
    }
    const QString target = buildSipTarget(callee);
    const int line = m_engine->startAudioCall(target);
    if (line < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "An error occurred trying to start a call  " + engineText(line)
                                              << RVNL::EndLine;
        return line;
    }
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Call started on line " << line << RVNL::EndLine;
    dropStaleMarks(line, Q_FUNC_INFO);
    m_placingLines.insert(line);
    tellHeadset(HeadsetNotice::OutgoingCall, line, target);
    return line;
}

int ZPEngine::answerAudioCall(int line)
{
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Call answered on line " << line << RVNL::EndLine;
    const int result = m_engine->answerAudioCall(line);
    if (result >= 0) {
        m_answeredLines.insert(line);
        stopRinging();
        stopCallNotice();
    } else {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to answer a call - " + engineText(result)
                                              << RVNL::EndLine;
    }
    if (m_speakerOnHeadset && m_headsetKit)
        m_headsetKit->AnswerCall(line);
    return result;
}

int ZPEngine::refuseAudioCall(int line)
{
    const int result = m_engine->refuseAudioCall(line);
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Call refused on line " << line << RVNL::EndLine;
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to refuse a call - " + engineText(result)
                                              << RVNL::EndLine;
        return result;
    }
    // The refused call never starts: nothing else clears its marks.
    forgetCallMarks(line);
    tellHeadset(HeadsetNotice::EndCall, line);
    return result;
}

void ZPEngine::unrouteLine(int line)
{
    if (!m_routedLines.remove(line))
        return;
    // A call that ends during its early media never had the microphone.
    int result = m_earlyMediaLines.remove(line) ? 0 : m_engine->disconnectDeviceFromLine(m_micDeviceId, line);
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to disconnect line " + QString::number(line)
                                                     + " from device MIC:" + engineText(result)
                                              << RVNL::EndLine;
    }
    // Another call may be routed by now (this one was held): its markers
    // stay.
    if (m_micLine == line)
        m_micLine = -1;
    result = m_engine->disconnectLineFromDevice(line, m_speakerDeviceId);
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to disconnect line " + QString::number(line)
                                                     + " from device SPK:" + engineText(result)
                                              << RVNL::EndLine;
    }
    if (m_speakerLine == line)
        m_speakerLine = -1;
}

void ZPEngine::hangupAudioCall(int line)
{
    m_placingLines.remove(line);
    // The line's own state decides: only an established call has a hold
    // state. The sound devices' routing cannot tell, since a held call left
    // alone after the active one ended is routed nowhere any more.
    if (m_engine->getLineOnHoldStatus(line) < 0) {
        if (m_answeredLines.contains(line)) {
            // Answered here, its start not reported yet: it ends with a BYE
            // once the caller has acknowledged the answer.
            if (!m_hangupOnStart.contains(line)) {
                log(RVNL::TracePriority, Q_FUNC_INFO)
                    << "Call on line " << line << " hung up before its answer was acknowledged: it ends as it starts"
                    << RVNL::EndLine;
                m_hangupOnStart.insert(line);
                tellHeadset(HeadsetNotice::EndCall, line);
            }
            return;
        }
        // Never established: the call is still being set up, or it is over
        // already (refused, cancelled by the caller, answered with an error,
        // its BYE answered), which is when the main window hangs up on the
        // call's error report.
        const int result = m_engine->cancelUnansweredAudioCall(line);
        if (result >= 0) {
            // Early media that plays on the speaker is not heard any more;
            // the line leaves the speaker once the CANCEL is answered
            // (outgoingCallEnded), when the line's call is over.
            if (m_earlyMediaLines.contains(line))
                m_engine->pauseLineIncomingAudio(true, line);
            if (m_currentLine == line)
                m_currentLine = -1;
            tellHeadset(HeadsetNotice::EndCall, line);
            return;
        }
        if (result != NoCallToCancel) {
            const QString text = "Error occurred trying to cancel a call from line " + QString::number(line) + " - "
                + engineText(result);
            qCDebug(DebugTraces::devices) << text;
            log(RVNL::ErrorPriority, Q_FUNC_INFO) << text << RVNL::EndLine;
            return;
        }
        // Nothing left to cancel; unless the far end answered meanwhile,
        // the call has ended or is ending on its own. Its report may still
        // be on its way, and it finds the line unrouted: the line stops
        // being the current one here.
        if (m_engine->getLineOnHoldStatus(line) < 0) {
            log(RVNL::TracePriority, Q_FUNC_INFO) << "No call left to end on line " << line << RVNL::EndLine;
            unrouteLine(line);
            if (m_currentLine == line)
                m_currentLine = -1;
            return;
        }
    }
    // The BYE goes first: taking the sound card streams off the line waits
    // for their threads and for the sound server (tenths of a second), and
    // the far end should not hear the call go on meanwhile.
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Aborting call on line " << line << RVNL::EndLine;
    const int result = m_engine->abortCall(line);
    unrouteLine(line);
    if (result >= 0)
        tellHeadset(HeadsetNotice::EndCall, line);
    else
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to abort a call - " + engineText(result)
                                              << RVNL::EndLine;
}

int ZPEngine::holdCall(int line, bool active)
{
    int result = 0;
    // The sound changes before the request goes: the engine takes the far
    // end's answer in its own thread, and a refusal puts the sound back as
    // it was; changed after the request, the sound could be changed once
    // the refusal had already been taken, and stay so.
    if (!active) {
        result = m_engine->pauseLineIncomingAudio(true, line) & m_engine->pauseLineOutgoingAudio(true, line);
        const int hold = m_engine->setLineOnHoldStatus(line, ON_HOLD);
        if (hold < 0)
            log(RVNL::ErrorPriority, Q_FUNC_INFO) << "An error occurred in setting the line in hold mode: "
                                                         + engineText(hold)
                                                  << RVNL::EndLine;
        if (result >= 0) {
            log(RVNL::TracePriority, Q_FUNC_INFO) << "Setting the line" + QString::number(line) + " in inactive mode"
                                                  << RVNL::EndLine;
            tellHeadset(HeadsetNotice::HoldCall, line);
        } else {
            log(RVNL::ErrorPriority, Q_FUNC_INFO) << "An error occurred in setting in pause the line incoming audio: "
                                                         + engineText(result)
                                                  << RVNL::EndLine;
            log(RVNL::ErrorPriority, Q_FUNC_INFO) << "An error occurred - " + engineText(result) << RVNL::EndLine;
        }
        return result;
    }

    result = m_engine->pauseLineIncomingAudio(false, line) & m_engine->pauseLineOutgoingAudio(false, line);
    const int resume = m_engine->setLineOnHoldStatus(line, FULL_DUPLEX);
    if (resume >= 0)
        log(RVNL::TracePriority, Q_FUNC_INFO) << "Setting the line in full duplex mode" << RVNL::EndLine;
    else
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "An error occurred in setting the line in full duplex mode: "
                                                     + engineText(resume)
                                              << RVNL::EndLine;
    if (result >= 0) {
        m_micLine = line;
        m_speakerLine = line;
        log(RVNL::TracePriority, Q_FUNC_INFO) << "Setting the line" + QString::number(line) + " in active mode"
                                              << RVNL::EndLine;
        tellHeadset(HeadsetNotice::ResumeCall, line);
    } else {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "An error occurred in setting in pause the line"
                                                     + QString::number(line) + " : " + engineText(result)
                                              << RVNL::EndLine;
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "An error occurred - " + engineText(result) << RVNL::EndLine;
    }
    return result;
}

bool ZPEngine::isLineActive(int line)
{
    return m_engine->getLineOnHoldStatus(line) == FULL_DUPLEX;
}

int ZPEngine::processDtmfSequence(int line, const QString &digits)
{
    int result = 0;
    for (const QChar digit : digits) {
        const char byte = digit.unicode() > 255 ? 0 : static_cast<char>(digit.unicode());
        result = m_engine->sendDtmf(line, byte, 1120);
        log(RVNL::TracePriority, Q_FUNC_INFO) << "Sending DTMF code '" + QString(digit) + "'" << RVNL::EndLine;
        if (result < 0)
            return result;
    }
    return result;
}

int ZPEngine::unattendedTransferEstablishedCall(int line, const QString &target)
{
    if (target.isEmpty())
        return -1;
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Unattended Transfering to " + target + " the line " + QString::number(line)
                                          << RVNL::EndLine;
    processDtmfSequence(line, QStringLiteral("#4") + target + QLatin1Char('#'));
    return 0;
}

void ZPEngine::parkCall(int line)
{
    processDtmfSequence(line, QStringLiteral("#8"));
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Park call command emitted on line " << line << RVNL::EndLine;
}

void ZPEngine::recordCall(int line)
{
    processDtmfSequence(line, QStringLiteral("*1"));
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Record call command emitted" << RVNL::EndLine;
}

int ZPEngine::transferEstablishedCall(int line, const QString &number)
{
    if (number.isEmpty())
        return -1;
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Transfering to " + number + " the line " + QString::number(line)
                                          << RVNL::EndLine;
    // The call goes on until the far end has answered the transfer: an
    // accepted one ends it (reported as the call's end), a refused one
    // leaves it on hold (reported as the call's SIP error).
    const int result = m_engine->redirectEstablishedCallToSipAddress(line, buildSipTarget(number));
    if (result < 0)
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << engineText(result) << RVNL::EndLine;
    return result;
}

int ZPEngine::transferIncomingCall(int line, const QString &number)
{
    if (number.isEmpty())
        return -1;
    const QString target = buildSipTarget(number);
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Transfering to " + target + " the line " + QString::number(line)
                                          << RVNL::EndLine;
    const int result = m_engine->redirectIncomingCallToSipAddress(line, target);
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << engineText(result) << RVNL::EndLine;
        return result;
    }
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Call successfully transfered from line " << line << RVNL::EndLine;
    // Deflected (302), the call ends here without a start: its ringing and
    // its marks go with it.
    forgetCallMarks(line);
    tellHeadset(HeadsetNotice::EndCall, line);
    return result;
}

// The call lines ask these on their own timers, connected straight to this
// object: after the log-off has let the engine go, this object lives on
// until its deferred deletion, and a question that comes in between has
// nothing to ask.
void ZPEngine::requestCallDuration(int line)
{
    if (!m_engine)
        return;
    emit sigCallDuration(line, m_engine->getCallDuration(line));
}

void ZPEngine::requestOutgoingPeakLevel(int line)
{
    if (!m_engine)
        return;
    const int level = m_engine->getDevicePeakLevel(m_micDeviceId, static_cast<AudioChannelType>(0));
    emit sigOutgoingPeakLevel(line, level < 0 ? 0 : level);
}

void ZPEngine::updateCodecsOrder(const QString &codecs)
{
    QStringList priority;
    for (const QString &name : codecs.split(QLatin1Char(','))) {
        if (name == QLatin1String("gsm"))
            priority << QStringLiteral("GSM");
        else if (name == QLatin1String("alaw"))
            priority << QStringLiteral("PCMA");
        else if (name == QLatin1String("ulaw"))
            priority << QStringLiteral("PCMU");
    }
    if (!m_engine)
        return;
    for (const char *disabled : {"SPEEX", "ILBC", "G722", "G7221"})
        m_engine->disableAudioCodec(QLatin1String(disabled));
    m_engine->setAudioCodecPriority(priority);
}
