// ZPEngine's volumes and the headset: the engine's device levels, or the
// system's endpoint volume when the device is the headset's, and the
// headset's attach and detach.
#include "devices/zpengine.h"

#include "devices/myspokesintegration.h"
#include "orxqtengine.h"
#include "spokes.h"

#include "audioendpointvolume.h"

#include <QAudioDeviceInfo>

// On the headset the level goes to the system's endpoint volume, which takes a fraction: 75
// becomes 0.75. Otherwise the engine gets the percentage itself. A negative return is the engine's
// error code; the headset path returns 0.
int ZPEngine::setInputAudioValue(int percent)
{
    if (m_micOnHeadset && m_micEndpointVolume) {
        m_micEndpointVolume->setMasterVolumeLevelScalar(static_cast<float>(percent) / 100.0f);
        // m_inputLevel is left alone on this path: it holds only levels the engine has accepted,
        // which applyUserLevels sends again.
        return 0;
    }
    const int result = m_engine->setDeviceVolumeLevel(m_micDeviceId, percent);
    if (result < 0)
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error setting the input audio value: " + engineText(result)
                                              << RVNL::EndLine;
    else
        m_inputLevel = percent;
    return result;
}

// The speaker's counterpart of setInputAudioValue, with the same two paths: m_outputLevel changes
// only after the engine has taken the new level, so a refused one is never applied again later.
int ZPEngine::setOutputAudioValue(int percent)
{
    if (m_speakerOnHeadset && m_speakerEndpointVolume) {
        m_speakerEndpointVolume->setMasterVolumeLevelScalar(static_cast<float>(percent) / 100.0f);
        return 0;
    }
    const int result = m_engine->setDeviceVolumeLevel(m_speakerDeviceId, percent);
    if (result < 0)
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error setting the output audio value: " + engineText(result)
                                              << RVNL::EndLine;
    else
        m_outputLevel = percent;
    return result;
}

// Sends the engine the levels it last accepted, for instance 40 after a successful
// setInputAudioValue(40). A negative stored level or device id is skipped, and so is a device on
// the headset, whose volume is not kept in these fields.
void ZPEngine::applyUserLevels()
{
    // A device's level applies to the audio as the device takes it in: a
    // microphone joining a call at the default, full level would send what
    // it records until the window sets the level again.
    if (m_inputLevel >= 0 && !m_micOnHeadset && m_micDeviceId >= 0)
        m_engine->setDeviceVolumeLevel(m_micDeviceId, m_inputLevel);
    if (m_outputLevel >= 0 && !m_speakerOnHeadset && m_speakerDeviceId >= 0)
        m_engine->setDeviceVolumeLevel(m_speakerDeviceId, m_outputLevel);
}

// The scale depends on the path: a fraction from 0.0 to 1.0 for the headset's endpoint, the
// engine's own whole number otherwise. A caller has to know which one applies, see isMicOnHeadset.
double ZPEngine::getInputAudioValue()
{
    if (m_micOnHeadset && m_micEndpointVolume) {
        float level = 0.0f;
        // A failed read gives 0.0, which the caller cannot tell from a volume turned fully down.
        return m_micEndpointVolume->getMasterVolumeLevelScalar(&level) ? static_cast<double>(level) : 0.0;
    }
    const int result = m_engine->getDeviceVolumeLevel(m_micDeviceId);
    if (result < 0)
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error getting the input audio value: " + engineText(result)
                                              << RVNL::EndLine;
    // On failure the engine's negative code is returned as the value, so callers must test for it
    // before using it as a level.
    return result;
}

// Same scales and failure values as getInputAudioValue, read from the speaker's side.
double ZPEngine::getOutputAudioValue()
{
    if (m_speakerOnHeadset && m_speakerEndpointVolume) {
        float level = 0.0f;
        return m_speakerEndpointVolume->getMasterVolumeLevelScalar(&level) ? static_cast<double>(level) : 0.0;
    }
    const int result = m_engine->getDeviceVolumeLevel(m_speakerDeviceId);
    if (result < 0)
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Error getting the output audio value: " + engineText(result)
                                              << RVNL::EndLine;
    return result;
}

// Reports the level only while the speaker is on the headset, where it is held outside the engine;
// in other cases no signal is sent.
void ZPEngine::updateOutputDeviceVolume()
{
    if (m_speakerOnHeadset)
        emit sigUpdatedOutputDevVolume(getOutputAudioValue());
}

// Mutes through the headset's own kit. The engine is not told, so its microphone level stays as it
// was, and without a headset microphone or a sink the call does nothing.
void ZPEngine::setHeadsetMute(bool mute)
{
    if (m_micOnHeadset && m_headsetSink)
        m_headsetSink->kit()->SetMute(mute);
}

bool ZPEngine::isMicOnHeadset() const
{
    return m_micOnHeadset;
}

bool ZPEngine::isSpeakerOnHeadset() const
{
    return m_speakerOnHeadset;
}

// Looks for the audio devices that belong to the headset. The system's name may wrap the
// headset's, as "Microphone (ABC)" does for "ABC", so containment is tested, with case respected,
// and the first match is taken. A direction without a match is reported as an empty name; the
// signal is sent in either case.
void ZPEngine::PlantronicsHeadsetAttached(const QString &device)
{
    QString input;
    QString output;
    for (const QAudioDeviceInfo &info : QAudioDeviceInfo::availableDevices(QAudio::AudioInput)) {
        if (info.deviceName().contains(device)) {
            input = info.deviceName();
            break;
        }
    }
    for (const QAudioDeviceInfo &info : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (info.deviceName().contains(device)) {
            output = info.deviceName();
            break;
        }
    }
    emit sigPlantronicsHeadsetAttached(device, input, output);
}

// The name reported is the one the kit gives, not the argument. It is read and signalled before
// the sink is disconnected and dropped.
void ZPEngine::PlantronicsHeadsetDetached(const QString &)
{
    if (m_headsetKit)
        emit sigPlantronicsHeadsetDetached(QString::fromStdString(m_headsetKit->deviceName()));
    if (m_headsetSink) {
        // The kit is reached through the sink here, so this has to come before dropHeadsetSink.
        m_headsetSink->kit()->Disconnect();
        dropHeadsetSink();
    }
}
