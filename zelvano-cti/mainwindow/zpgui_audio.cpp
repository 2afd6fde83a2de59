/*
 * Keeps the window's microphone and speaker controls in step with the engine. A mute or level
 * request goes to the engine first; outside the headset path, the slider and picture follow only
 * when it returns 0, while the level fields take the new value whatever it returned. Muting saves
 * the slider level and unmuting sends it back, so both directions share the saved level and the
 * muted flag. Without an engine, requests return -1 and change nothing.
 */
#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "devices/zpengine.h"

#include <QPixmap>

// Q_INIT_RESOURCE must be used outside any namespace, so this stays a file-level static function.
static void initAudioResources()
{
    Q_INIT_RESOURCE(audio);
}

static QPixmap picture(const char *name)
{
    initAudioResources();
    return QPixmap(QLatin1String(":/images/") + QLatin1String(name));
}

int ZPGui::muteInputAudio()
{
    // The label asks to mute; a headset microphone is unmuted on the headset.
    return applyMicMute(true, false);
}

int ZPGui::muteInputAudio(bool mute)
{
    return applyMicMute(mute, true);
}

// On a headset microphone the mute argument decides the new state; otherwise neither argument is
// read and each call flips m_micMuted.
int ZPGui::applyMicMute(bool mute, bool fromHeadset)
{
    if (!m_engine)
        return -1;
    if (m_engine->isMicOnHeadset()) {
        // The engine gives a fraction and the slider takes whole percents: 0.5 becomes 50, and
        // 0.759 is cut to 75, not rounded.
        const int headsetLevel = int(m_engine->getInputAudioValue() * 100);
        if (mute) {
            m_micMuted = true;
            m_savedMicLevel = headsetLevel;
            lblInputAudio->setPixmap(picture("InputAudioOff.png"));
            // A mute reported by the headset is already in force there, so it is not sent back.
            if (!fromHeadset)
                m_engine->setHeadsetMute(true);
            m_micLevel = 0;
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Mic Mute Enabled." << RVNL::EndLine;
        } else {
            m_micMuted = false;
            if (fromHeadset) {
                hsldInputAudio->setValue(headsetLevel);
                lblInputAudio->setPixmap(picture("InputAudio.png"));
            } else {
                m_engine->setHeadsetMute(false);
            }
            m_micLevel = headsetLevel;
            ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Mic Mute Disabled." << RVNL::EndLine;
        }
        // The headset path returns -1 even after applying the change, the same value as for a
        // missing engine.
        return -1;
    }

    int result = 0;
    if (m_micMuted) {
        result = m_engine->setInputAudioValue(m_savedMicLevel);
        if (result == 0) {
            hsldInputAudio->setValue(m_savedMicLevel);
            // With a saved level of 0 the microphone stays silent after unmuting, so the muted
            // picture stays.
            if (m_savedMicLevel != 0)
                lblInputAudio->setPixmap(picture("InputAudio.png"));
        }
        m_micLevel = m_savedMicLevel;
        m_micMuted = false;
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Mic Mute Disabled." << RVNL::EndLine;
    } else {
        // Must be read before the slider goes to 0: from 60, this call saves 60 and the next one
        // restores it.
        m_savedMicLevel = hsldInputAudio->value();
        result = m_engine->setInputAudioValue(0);
        if (result == 0) {
            hsldInputAudio->setValue(0);
            lblInputAudio->setPixmap(picture("InputAudioOff.png"));
        }
        m_micLevel = 0;
        m_micMuted = true;
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Mic Mute Enabled." << RVNL::EndLine;
    }
    return result;
}

int ZPGui::muteOutputAudio()
{
    if (!m_engine)
        return -1;
    int result = 0;
    if (m_spkMuted) {
        result = m_engine->setOutputAudioValue(m_savedSpkLevel);
        if (result == 0) {
            hsldOutputAudio->setValue(m_savedSpkLevel);
            if (m_savedSpkLevel != 0)
                lblOutputAudio->setPixmap(picture("OutputAudio.png"));
        }
        m_spkLevel = m_savedSpkLevel;
        m_spkMuted = false;
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Speaker Mute Disabled." << RVNL::EndLine;
    } else {
        // Saved before the slider is zeroed, or unmuting would bring back 0.
        m_savedSpkLevel = hsldOutputAudio->value();
        result = m_engine->setOutputAudioValue(0);
        if (result == 0) {
            hsldOutputAudio->setValue(0);
            lblOutputAudio->setPixmap(picture("OutputAudioOff.png"));
        }
        m_spkLevel = 0;
        m_spkMuted = true;
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Speaker Mute Enabled." << RVNL::EndLine;
    }
    return result;
}

int ZPGui::setInputAudioValue(int value)
{
    if (!m_engine)
        return -1;
    const int result = m_engine->setInputAudioValue(value);
    if (result == 0) {
        hsldInputAudio->setValue(value);
        // m_micLevel still holds the previous level here: going from 0 to 40 changes the picture,
        // from 40 to 50 does not.
        if (m_micLevel == 0)
            lblInputAudio->setPixmap(picture("InputAudio.png"));
        m_micMuted = false;
    }
    m_micLevel = value;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Mic Volume Level = " + QString::number(value)
                                                         << RVNL::EndLine;
    return result;
}

int ZPGui::setOutputAudioValue(int value)
{
    if (!m_engine)
        return -1;
    const int result = m_engine->setOutputAudioValue(value);
    if (result == 0) {
        hsldOutputAudio->setValue(value);
        if (m_spkLevel == 0)
            lblOutputAudio->setPixmap(picture("OutputAudio.png"));
        // An accepted level ends the mute, so the next mute request saves the new level instead of
        // restoring the old one.
        m_spkMuted = false;
    }
    m_spkLevel = value;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Speaker Volume Level = " + QString::number(value)
                                                         << RVNL::EndLine;
    return result;
}

// Moves only the slider for a volume given as a fraction; the engine is not called and the level
// and mute fields stay as they were.
void ZPGui::updateOutputDevVolume(double volume)
{
    hsldOutputAudio->setValue(int(volume * 100));
}

void ZPGui::onAudioDevicesChange()
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << RVNL::EndLine;
    if (!m_engine)
        return;
    // Devices are set up first, so that the slider levels sent next reach the new setup.
    m_engine->setupDevices();
    setOutputAudioValue(hsldOutputAudio->value());
    setInputAudioValue(hsldInputAudio->value());
}
