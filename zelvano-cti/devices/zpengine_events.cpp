// ZPEngine's slots for the engine's call events: they route the microphone
// and speaker to a call, start and stop tones on the way, and report each
// event as the wrapper's own signal.
#include "devices/zpengine.h"

#include "orxqtengine.h"

void ZPEngine::callEstablished(int line)
{
    m_answeredLines.remove(line);
    if (m_hangupOnStart.remove(line)) {
        log(RVNL::TracePriority, Q_FUNC_INFO) << "Aborting call on line " << line << " hung up before it started"
                                              << RVNL::EndLine;
        const int result = m_engine->abortCall(line);
        if (result < 0)
            log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to abort a call - " + engineText(result)
                                                  << RVNL::EndLine;
        return;
    }
    if (m_micLine == line)
        return;
    // The engine reports the call from its own thread; a hang-up here may
    // have ended it before this report came. Such a line is not routed:
    // nothing would take the sound devices off it again, and its line would
    // never be free for another call.
    if (m_engine->getLineOnHoldStatus(line) < 0) {
        log(RVNL::WarningPriority, Q_FUNC_INFO)
            << "Call on line " << line << " ended before its start was handled: not routed" << RVNL::EndLine;
        return;
    }
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Call established : line " << line << RVNL::EndLine;
    m_placingLines.remove(line);

    m_routedLines.insert(line);
    m_earlyMediaLines.remove(line);
    if (m_micDeviceId >= 0 && m_speakerDeviceId >= 0) {
        emit sigCallAnswered(line);
        // The speaker is open for the ring-back: the line joins it and the
        // ring-back leaves it before the microphone's stream is opened (the
        // slow part), so the far end is heard as soon as it answers.
        m_engine->connectLineToDevice(line, m_speakerDeviceId);
        m_speakerLine = line;
        if (m_remoteRingingPlaying)
            stopRemoteRinging();
        m_engine->connectDeviceToLine(m_micDeviceId, line);
        m_micLine = line;
        emit sigCallEstablished(line);
        m_currentLine = line;
        return;
    }

    int result = m_engine->connectDeviceToLine(m_micDeviceId, line);
    if (result < 0 && m_micDeviceId < 0) {
        emit sigError(3, tr("Errore di comunicazione con il microfono.\n"
                            "La chiamata verrà interrotta.\n"
                            "Contattare l'amministratore di sistema per correggere il problema."));
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to connect line " + QString::number(line)
                                                     + " to device MIC:" + engineText(result)
                                              << RVNL::EndLine;
        hangupAudioCall(line);
        emit sigCallTerminated(line);
        return;
    }
    m_micLine = line;

    result = m_engine->connectLineToDevice(line, m_speakerDeviceId);
    if (result < 0 && m_speakerDeviceId < 0) {
        emit sigError(3, tr("Errore di comunicazione con la scheda audio. E' impossibile riprodurre i suoni.\n"
                            "La chiamata verrà interrotta.\n"
                            "Contattare l'amministratore di sistema per correggere il problema."));
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to connect line " + QString::number(line)
                                                     + " to device SPK:" + engineText(result)
                                              << RVNL::EndLine;
        hangupAudioCall(line);
        emit sigCallTerminated(line);
        return;
    }
    m_speakerLine = line;
    emit sigCallEstablished(line);
    m_currentLine = line;
}

void ZPEngine::callTerminated(int line)
{
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Call terminated : line " << line << RVNL::EndLine;
    forgetCallMarks(line);
    unrouteLine(line);
    emit sigCallTerminated(line);
    if (m_currentLine == line)
        m_currentLine = -1;
    tellHeadset(HeadsetNotice::EndCall, line);
}

void ZPEngine::remoteRinging(int line)
{
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Remote is ringing : line " << line << RVNL::EndLine;
    startRemoteRinging(line);
    m_remoteRingingPlaying = true;
    emit sigRemoteRinging(line);
}

void ZPEngine::onSessionProgress(int line)
{
    log(RVNL::WarningPriority, Q_FUNC_INFO) << "Received signal sigOnSessionProgress on line " << line
                                            << RVNL::EndLine;
    if (!m_placingLines.contains(line)) {
        log(RVNL::TracePriority, Q_FUNC_INFO)
            << "Call on line " << line << " hung up or ended before its early media was reported: not routed"
            << RVNL::EndLine;
        return;
    }
    stopRemoteRinging();
    // A far end that got the INVITE again sends its 183 again: the line
    // plays on the speaker already.
    if (m_earlyMediaLines.contains(line))
        return;
    if (m_speakerDeviceId >= 0 && m_micDeviceId >= 0) {
        m_routedLines.insert(line);
        m_earlyMediaLines.insert(line);
        m_engine->connectLineToDevice(line, m_speakerDeviceId);
        m_currentLine = line;
        m_speakerLine = line;
    }
}

void ZPEngine::outgoingCallEnded(int line)
{
    // A call refused or cancelled after the far end's early media was put on
    // the speaker: the engine lets the line go only once nothing plays it.
    if (!m_earlyMediaLines.contains(line))
        return;
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Call ended during its early media : line " << line << RVNL::EndLine;
    unrouteLine(line);
    if (m_currentLine == line)
        m_currentLine = -1;
}

void ZPEngine::callFailed(int line)
{
    // Early media it played stops first; the line then carries nothing of
    // this call. A refused transfer is reported the same way while its call
    // goes on: an established call has none of these marks, and keeps its
    // routing.
    outgoingCallEnded(line);
    forgetCallMarks(line);
}

void ZPEngine::callCanceled(int line)
{
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Received signal sigCallCanceled on line " << line << RVNL::EndLine;
    // Another call may still ring.
    forgetCallMarks(line);
    emit sigCallCanceled(line);
    tellHeadset(HeadsetNotice::EndCall, line);
}

void ZPEngine::incomingAudioCall(int line, QByteArray from, QByteArray to)
{
    const QString caller = QString::fromUtf8(from);
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Incoming audio call from " + caller + " to " + QString::fromUtf8(to)
                                                 + ", on line " + QString::number(line)
                                          << RVNL::EndLine;
    dropStaleMarks(line, Q_FUNC_INFO);
    emit sigIncomingAudioCall(static_cast<qulonglong>(static_cast<qlonglong>(line)), formatCallerId(caller));
    tellHeadset(HeadsetNotice::IncomingCall, line, caller);
}

void ZPEngine::onHoldOk(int line)
{
    const int status = m_engine->getLineOnHoldStatus(line);
    const auto wide = static_cast<qulonglong>(static_cast<qlonglong>(line));
    // The report crosses from the engine's thread: the call may have ended
    // since its hold was answered (a far end that holds and hangs up at
    // once). Its own end report follows; the hold did not fail.
    if (status < 0) {
        log(RVNL::TracePriority, Q_FUNC_INFO)
            << "Hold answered on line " << line << ", whose call has ended since" << RVNL::EndLine;
        return;
    }
    switch (static_cast<unsigned>(status)) {
    case 0:
    case 1:
    case 4:
        emit sigOnHoldOk(wide, false);
        break;
    case 2:
        emit sigOnHoldOk(wide, true);
        break;
    default:
        emit sigOnHoldFailed(wide);
        log(RVNL::WarningPriority, Q_FUNC_INFO) << "Unexpected line status " << status << RVNL::EndLine;
        break;
    }
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Line status is " << status << RVNL::EndLine;
}

void ZPEngine::onHoldFailed(int line)
{
    // As for an accepted hold: a far end that refuses the hold and hangs up
    // at once has ended the call by the time this report is taken. The
    // call's own end report follows; there is no hold left to fail.
    if (m_engine->getLineOnHoldStatus(line) < 0) {
        log(RVNL::TracePriority, Q_FUNC_INFO)
            << "Hold refused on line " << line << ", whose call has ended since" << RVNL::EndLine;
        return;
    }
    log(RVNL::WarningPriority, Q_FUNC_INFO) << "Received signal sigOnHoldFail on line " << line << RVNL::EndLine;
    emit sigOnHoldFailed(static_cast<qulonglong>(static_cast<qlonglong>(line)));
}

void ZPEngine::forgetCallMarks(int line)
{
    m_answeredLines.remove(line);
    m_hangupOnStart.remove(line);
    m_placingLines.remove(line);
    // Its ringing goes with it; another call may still ring.
    if (m_alertingLines.contains(line))
        stopAlertingFor(line);
}

void ZPEngine::dropStaleMarks(int line, const char *function)
{
    QStringList stale;
    if (m_answeredLines.remove(line))
        stale << QStringLiteral("answered");
    if (m_hangupOnStart.remove(line))
        stale << QStringLiteral("hang up as it starts");
    if (m_placingLines.remove(line))
        stale << QStringLiteral("placing");
    if (m_alertingLines.contains(line)) {
        stale << QStringLiteral("ringing");
        stopAlertingFor(line);
    }
    if (m_routedLines.contains(line)) {
        stale << QStringLiteral("routed");
        unrouteLine(line);
        if (m_currentLine == line)
            m_currentLine = -1;
    }
    if (stale.isEmpty())
        return;
    log(RVNL::WarningPriority, function) << "Line " << line << " kept marks of an earlier call ("
                                         << stale.join(QStringLiteral(", ")) << "): dropped for the new call"
                                         << RVNL::EndLine;
}

void ZPEngine::forgetAllCalls()
{
    m_answeredLines.clear();
    m_hangupOnStart.clear();
    m_placingLines.clear();
    m_alertingLines.clear();
    m_routedLines.clear();
    m_earlyMediaLines.clear();
    m_micLine = -1;
    m_speakerLine = -1;
    m_currentLine = -1;
}
