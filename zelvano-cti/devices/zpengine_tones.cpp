// ZPEngine's telephone tones: each tone is a WAV player of the engine that
// plays while it is connected to its output device.
#include "devices/zpengine.h"

#include "orxqtengine.h"

// The line joins m_alertingLines before the tone is connected, so it counts as alerting whatever
// the connection gives. That set is shared with startCallNotice and decides in stopAlertingFor
// when the sound may end.
bool ZPEngine::startRinging(int line)
{
    m_alertingLines.insert(line);
    const int result = m_engine->connectDevices(m_ringingToneId, m_ringDeviceId);
    // Without a ring device the user gets the error signal and m_ringingTone keeps its value, so
    // this attempt gives stopRinging nothing to disconnect.
    if (result < 0 && m_ringDeviceId < 0) {
        emit sigError(2, tr("Impossibile riprodurre la suoneria.\n"
                            "Errore di comunicazione con il device audio per la suoneria.\n"
                            "La chiamata verrà interrotta.\n"
                            "Contattare l'amministratore di sistema per correggere il problema."));
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to play the ringing tone - " + engineText(result)
                                              << RVNL::EndLine;
        return true;
    }
    // Any value from 0 up tells stopRinging that the tone is connected; -1 means that it is not.
    m_ringingTone = m_ringingToneId;
    return true;
}

// Ends the ringing for every line at once, since the alerting set is emptied as well. To silence
// one call among several, stopAlertingFor is the way in. The player and device ids are read again
// here, so m_ringDeviceId must still be the device the tone was started on.
void ZPEngine::stopRinging()
{
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Stopping the ringing tone" << RVNL::EndLine;
    // The window stops the tones at every answer and end of a call, also
    // when none plays: only a tone that plays is taken off its device.
    if (m_ringingTone >= 0)
        m_engine->disconnectDevices(m_ringingToneId, m_ringDeviceId);
    m_ringingTone = -1;
    m_alertingLines.clear();
}

void ZPEngine::stopAlertingFor(int line)
{
    m_alertingLines.remove(line);
    if (!m_alertingLines.isEmpty()) {
        log(RVNL::TracePriority, Q_FUNC_INFO) << "Line " << line << " rings no more; other calls still ring"
                                              << RVNL::EndLine;
        return;
    }
    // The set does not record which of the two tones a line started, so both are stopped; each
    // stop leaves the engine alone when its own tone is not marked as playing.
    stopRinging();
    stopCallNotice();
}

// Plays the notice on the speaker, where startRinging uses the ring device. Here any negative
// result counts as a failure, and no error signal is sent: the caller learns of it from the false.
// The line stays in the alerting set even then, until its alerting is stopped.
bool ZPEngine::startCallNotice(int line)
{
    m_alertingLines.insert(line);
    const int result = m_engine->connectDevices(m_callNoticeToneId, m_speakerDeviceId);
    if (result < 0) {
        log(RVNL::WarningPriority, Q_FUNC_INFO)
            << "Error occurred trying to play the additiona call notice tone - " + engineText(result) << RVNL::EndLine;
        return false;
    }
    m_callNoticePlaying = true;
    return true;
}

// Like stopRinging, this empties the alerting set for all lines, also when no notice was playing.
void ZPEngine::stopCallNotice()
{
    if (m_callNoticePlaying)
        m_engine->disconnectDevices(m_callNoticeToneId, m_speakerDeviceId);
    m_callNoticePlaying = false;
    m_alertingLines.clear();
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Stopped the call notice tone" << RVNL::EndLine;
}

// Plays the ring-back on the speaker while the far end rings. Without a speaker device the call
// cannot go on: the error is signalled, the line is hung up and reported as terminated, and false
// is returned.
bool ZPEngine::startRemoteRinging(int line)
{
    const int result = m_engine->connectDevices(m_remoteRingingToneId, m_speakerDeviceId);
    if (result < 0 && m_speakerDeviceId < 0) {
        emit sigError(3, tr("Errore di comunicazione con la scheda audio di ascolto.\n"
                            "La chiamata verrà interrotta.\n"
                            "Contattare l'amministratore di sistema per correggere il problema."));
        log(RVNL::ErrorPriority, Q_FUNC_INFO)
            << "Error occurred trying to play the remote ringing tone - " + engineText(result) << RVNL::EndLine;
        hangupAudioCall(line);
        emit sigCallTerminated(line);
        return false;
    }
    // stopRemoteRinging acts only while this is set, so a ring-back that was never marked would
    // not be taken off the speaker when the call is answered.
    m_remoteRingingPlaying = true;
    return true;
}

void ZPEngine::stopRemoteRinging()
{
    // A call answered with early media (183) but no 180 had no ring-back.
    if (!m_remoteRingingPlaying)
        return;
    const int result = m_engine->disconnectDevices(m_remoteRingingToneId, m_speakerDeviceId);
    // Cleared before the result is looked at: a failed disconnection is logged once and a later
    // stop does not try it again.
    m_remoteRingingPlaying = false;
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO)
            << "Error occurred trying to stop playing the remote ringing tone - " + engineText(result)
            << RVNL::EndLine;
    }
}

// The tone belongs to no line, so the argument is ignored. Unlike startRemoteRinging, a missing
// speaker device ends no call here; the error signal and the false are all the caller gets.
bool ZPEngine::startBusyTone(int)
{
    const int result = m_engine->connectDevices(m_busyToneId, m_speakerDeviceId);
    if (result < 0 && m_speakerDeviceId < 0) {
        emit sigError(3, tr("Errore di comunicazione con la scheda audio di ascolto.\n"
                            "La chiamata verrà interrotta.\n"
                            "Contattare l'amministratore di sistema per correggere il problema."));
        return false;
    }
    m_busyTonePlaying = true;
    return true;
}

// May be called when no busy tone plays: the flag is also cleared by onFileReadingFinished once
// the player has reached its end, and the engine is then not asked a second time.
void ZPEngine::stopBusyTone()
{
    if (!m_busyTonePlaying)
        return;
    const int result = m_engine->disconnectDevices(m_busyToneId, m_speakerDeviceId);
    m_busyTonePlaying = false;
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO)
            << "Error occurred trying to stop playing the busy tone - " + engineText(result) << RVNL::EndLine;
    }
}

// Any negative result is a failure here, with or without a speaker device, and it is only logged:
// no error signal reaches the user.
bool ZPEngine::startCongestionTone()
{
    const int result = m_engine->connectDevices(m_congestionToneId, m_speakerDeviceId);
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO)
            << "Error occurred trying to play the Congestion tone - " + engineText(result) << RVNL::EndLine;
        return false;
    }
    m_congestionTonePlaying = true;
    return true;
}

void ZPEngine::stopCongestionTone()
{
    // The tone also ends by itself.
    if (!m_congestionTonePlaying)
        return;
    const int result = m_engine->disconnectDevices(m_congestionToneId, m_speakerDeviceId);
    m_congestionTonePlaying = false;
    if (result < 0)
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << engineText(result) << RVNL::EndLine;
}

bool ZPEngine::isRemoteRingingPlaying() const
{
    return m_remoteRingingPlaying;
}

bool ZPEngine::isBusyTonePlaying() const
{
    return m_busyTonePlaying;
}

bool ZPEngine::isCongestionTonePlaying() const
{
    return m_congestionTonePlaying;
}

// Takes a player that has come to its end off the speaker, then clears the flag of the tone it
// belonged to, so that the matching stop method finds nothing left to do.
void ZPEngine::onFileReadingFinished(int playerId)
{
    const int result = m_engine->disconnectDevices(playerId, m_speakerDeviceId);
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error occurred trying to disconnect the File device "
                                                     + QString::number(playerId) + " - " + engineText(result)
                                              << RVNL::EndLine;
        // The flags stay as they are, so a later stop still tries to disconnect the tone.
        return;
    }
    // Only the congestion and busy tones have their flag cleared here; for other players the
    // disconnection is all that happens.
    if (playerId == m_congestionToneId)
        m_congestionTonePlaying = false;
    else if (playerId == m_busyToneId)
        m_busyTonePlaying = false;
}
