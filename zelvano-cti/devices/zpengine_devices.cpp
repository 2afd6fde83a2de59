// ZPEngine's choice of sound devices: the tone players, the headset sink,
// the device lists offered to the settings, the microphone, speaker and ring
// device of the engine settings file with their fall-backs, and the move of
// live audio to newly chosen devices.
#include "devices/zpengine.h"

#include "app/debugtraces.h"

#include "caseinsensitiveini.h"
#include "devices/myspokesintegration.h"
#include "devices/zpaccount.h"
#include "orxqtengine.h"
#include "settings/zaudiodevice.h"
#include "spokes.h"

#include "audioendpointenumerator.h"
#include "audioendpointvolume.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace {

const char kHeadsetAppName[] = "ZelvanoCTI Phone";

// Shared by the two places in setupDevices that find no microphone. Being a free function it
// translates through QObject::tr, so its text is looked up in the QObject context and not in
// ZPEngine's.
QString micMissingText()
{
    return QObject::tr("Non è stato trovato un device audio per il microfono valido.\n"
                       "Contattare l'amministratore di sistema per correggere il problema.");
}

QString speakerMissingText()
{
    return QObject::tr("Non è stato trovato un device audio di ascolto valido.\n"
                       "Contattare l'amministratore di sistema per correggere il problema.");
}

// The first Qt device whose name contains the engine's name.
const QAudioDeviceInfo *qtMatch(const QList<QAudioDeviceInfo> &devices, const QString &name)
{
    // The result points into the list passed in, so it is good only while that list lives
    // unchanged. The comparison is case-sensitive, and an empty name would match the first device.
    for (const QAudioDeviceInfo &device : devices) {
        if (device.deviceName().contains(name))
            return &device;
    }
    return nullptr;
}

} // namespace

// Rebuilds the whole device set-up and moves running audio over to it: old tones stop, the headset
// sink is renewed, live paths are taken off the old devices, the lists are filled, the settings
// choose among them, defaults fill the gaps and the live paths are connected again. It can run
// during a call, so an exit taken after the release has to route the released audio first.
bool ZPEngine::setupDevices()
{
    // The engine owns these objects. Lists handed out earlier by getAudioInputDeviceList and
    // getAudioOutputDeviceList hold the same pointers, which dangle from here on; m_qtMatched
    // holds them too and is emptied along with the lists.
    qDeleteAll(m_inputDevices);
    qDeleteAll(m_outputDevices);
    m_inputDevices.clear();
    m_outputDevices.clear();
    m_qtMatched.clear();

    // A tone left playing on the old speaker would never be stopped: the
    // flags below forget it.
    stopSpeakerTones();
    makeTonePlayers();

    // Not fatal: without an enumerator findEndpointVolume returns null and no endpoint volume
    // control is attached.
    if (!initAudioEndpointControl())
        qCDebug(DebugTraces::devices) << "Failed to initialize System Audio Control";

    // Has to come before chooseDevices, which asks the connected kit for its device name to
    // recognise the headset. The result is not needed, as a missing headset shows as a null
    // m_headsetKit.
    connectHeadsetSink();

    if (!m_account)
        m_account = new ZPAccount();

    const struct {
        int id;
        const char *label;
    } players[] = {{m_ringingToneId, "RingingTone :"},
                   {m_busyToneId, "BusyTone :"},
                   {m_remoteRingingToneId, "RemoteRingingTone :"},
                   {m_callNoticeToneId, "CallNoticeTone :"},
                   {m_congestionToneId, "CongestionTone :"}};
    // A player that could not be made keeps a negative id, which doubles as the engine's error
    // code for the log text. The set-up goes on without that tone.
    for (const auto &player : players) {
        if (player.id < 0)
            log(RVNL::WarningPriority, Q_FUNC_INFO) << player.label << engineText(player.id) << RVNL::EndLine;
    }

    // The call's audio and the ringing tone leave their devices whatever
    // devices are chosen next. Stopping the old sound-card streams takes
    // about as long as Qt's listing of the devices: the streams are stopped
    // in a thread of their own meanwhile.
    const LivePaths released = livePaths();
    // The thread gets its own copy of the paths and changes no field of this object, while the
    // listing below goes on in the calling thread. It must be joined before any return: destroying
    // a std::thread that is still joinable ends the process.
    std::thread releasing([this, released] { releaseLiveAudio(released); });
    const QStringList engineInputs = m_engine->getAudioInputDeviceList();
    const QStringList engineOutputs = m_engine->getAudioOutputDeviceList();
    const QList<QAudioDeviceInfo> qtInputs = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    const QList<QAudioDeviceInfo> qtOutputs = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    // Nothing below runs beside the release: a message may open a dialog
    // whose event loop delivers the engine's call events.
    releasing.join();
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Input devices: " << engineInputs << RVNL::EndLine;
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Output devices: " << engineOutputs << RVNL::EndLine;

    if (qtInputs.isEmpty()) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Input device NOT FOUND" << RVNL::EndLine;
        // The audio goes back to the devices it was taken from before the error is told, since the
        // receiver may show a dialog and a running call would stay silent as long as it is open.
        routeLiveAudio(released, released.mic, released.speaker, released.ring);
        emit sigError(3, micMissingText());
        m_micDeviceId = -1;
        return false;
    }
    if (qtOutputs.isEmpty()) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Output device NOT FOUND" << RVNL::EndLine;
        routeLiveAudio(released, released.mic, released.speaker, released.ring);
        emit sigError(3, speakerMissingText());
        m_speakerDeviceId = -1;
        return false;
    }

    for (const QString &name : engineInputs) {
        const QAudioDeviceInfo *match = qtMatch(qtInputs, name);
        // The long name is Qt's when a Qt device contains the engine's name, otherwise the
        // engine's own. For an engine name "Mic" and a Qt name "Mic (USB)" it is "Mic (USB)", and
        // that is the text the settings are compared with in chooseDevices.
        auto *device = new ZAudioDevice(m_engine->getAudioInputDevice(name, 0, 0, 0), name,
                                        match ? match->deviceName() : name);
        if (match)
            m_qtMatched.insert(device);
        qCDebug(DebugTraces::devices) << "Input device" << device->getDeviceName() << device->getLongName()
            << device->getDeviceId();
        m_inputDevices.append(device);
    }
    for (const QString &name : engineOutputs) {
        const QAudioDeviceInfo *match = qtMatch(qtOutputs, name);
        auto *device = new ZAudioDevice(m_engine->getAudioOutputDevice(name, 0, 0, 0), name,
                                        match ? match->deviceName() : name);
        if (match)
            m_qtMatched.insert(device);
        qCDebug(DebugTraces::devices) << "Output device" << device->getDeviceName() << device->getLongName()
            << device->getDeviceId();
        m_outputDevices.append(device);
    }

    // A device the settings name but the system lacks is told as it gives way
    // to the default; one nobody named (a new user's settings) simply is the
    // default.
    const NamedDevices named = chooseDevices();

    // Also reached when the named device is in the list but the engine gave it a negative id,
    // hence a notice that speaks of a device that did not respond properly.
    if (m_micDeviceId < 0) {
        m_micDeviceId = m_engine->getDefaultAudioInputDevice();
        if (m_micDeviceId < 0) {
            log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Input device NOT FOUND" << RVNL::EndLine;
            emit sigError(3, micMissingText());
        } else if (named.mic) {
            emit sigNotify(tr("Il device audio per il microfono indicato nelle impostazioni non ha risposto "
                              "correttamente.\nVerrà utilizzato il microfono di default del sistema operativo."));
        }
    }
    if (m_speakerDeviceId < 0) {
        m_speakerDeviceId = m_engine->getDefaultAudioOutputDevice();
        if (m_speakerDeviceId < 0) {
            log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Output device NOT FOUND" << RVNL::EndLine;
            routeLiveAudio(released, released.mic, released.speaker, released.ring);
            emit sigError(3, speakerMissingText());
            return false;
        }
        if (named.speaker)
            emit sigNotify(tr("Il device audio per l'ascolto indicato nelle impostazioni non ha risposto "
                              "correttamente.\nVerrà utilizzato il device audio di default del sistema operativo."));
    }
    // The ring device is an output like the speaker, so it falls back to the same system default,
    // but it is chosen and reported separately.
    if (m_ringDeviceId < 0) {
        m_ringDeviceId = m_engine->getDefaultAudioOutputDevice();
        if (m_ringDeviceId < 0) {
            log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Ring device NOT FOUND" << RVNL::EndLine;
            routeLiveAudio(released, released.mic, released.speaker, released.ring);
            emit sigError(2, tr("Non è stato trovato un device audio per la suoneria valido.\n"
                                "Non sarà possibile sentire la suoneria.\n"
                                "Contattare l'amministratore di sistema per correggere il problema."));
            return false;
        }
        if (named.ring)
            emit sigNotify(tr("Il device audio per la suoneria indicato nelle impostazioni non ha risposto "
                              "correttamente.\nVerrà utilizzato il device audio di default del sistema operativo."));
    }

    applyUserLevels();
    // The ids now in the fields may differ from those in the released paths. The released paths
    // only tell which connections were taken down; the new ids tell where they go.
    routeLiveAudio(released, m_micDeviceId, m_speakerDeviceId, m_ringDeviceId);

    log(RVNL::TracePriority, Q_FUNC_INFO) << "MicrophoneId is " << m_micDeviceId << " and SpeakerId is "
                                          << m_speakerDeviceId << RVNL::EndLine;
    return true;
}

// Takes the tones off m_speakerDeviceId, so it must run while that field still names the speaker
// they play on, before chooseDevices can replace it. These tones are not started again by the
// set-up. The incoming ringing tone is left out: it plays on the ring device and is moved with the
// live paths.
void ZPEngine::stopSpeakerTones()
{
    if (m_remoteRingingPlaying)
        m_engine->disconnectDevices(m_remoteRingingToneId, m_speakerDeviceId);
    if (m_busyTonePlaying)
        m_engine->disconnectDevices(m_busyToneId, m_speakerDeviceId);
    if (m_congestionTonePlaying)
        m_engine->disconnectDevices(m_congestionToneId, m_speakerDeviceId);
    if (m_callNoticePlaying)
        m_engine->disconnectDevices(m_callNoticeToneId, m_speakerDeviceId);
    m_remoteRingingPlaying = false;
    m_busyTonePlaying = false;
    m_congestionTonePlaying = false;
    m_callNoticePlaying = false;
}

void ZPEngine::makeTonePlayers()
{
    // Players are made once; only those that could not be made are tried
    // again (a tone file may have been put in place since).
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/");
    // The table holds pointers to the id fields, so the loop below writes each new player straight
    // into its member. The congestion tone is the one made without repeat.
    const struct {
        int *id;
        const char *file;
        bool repeat;
    } tones[] = {{&m_ringingToneId, "ringing.wav", true},
                 {&m_callNoticeToneId, "callNotice.wav", true},
                 {&m_busyToneId, "busyTone.wav", true},
                 {&m_remoteRingingToneId, "remoteRingingTone.wav", true},
                 {&m_congestionToneId, "congestionTone.wav", false}};
    for (const auto &tone : tones) {
        if (*tone.id < 0)
            *tone.id = m_engine->getFileInputDevice(folder + QLatin1String(tone.file), tone.repeat, 0);
    }
}

// Builds a new sink at each set-up, dropping the previous one first. Returns false with both
// headset pointers null when the runtime refuses the connection.
bool ZPEngine::connectHeadsetSink()
{
    dropHeadsetSink();
    m_headsetSink = new MySpokesIntegration();
    // The signals are connected before the kit's Connect call, so whatever the sink emits while
    // connecting already reaches the engine.
    connect(m_headsetSink, &MySpokesIntegration::sigMuteChanged, this, &ZPEngine::sigMuteChanged);
    connect(m_headsetSink, &MySpokesIntegration::sigHeadsetAttached, this, &ZPEngine::PlantronicsHeadsetAttached);
    connect(m_headsetSink, &MySpokesIntegration::sigVolumeUpButtonPressed, this,
            &ZPEngine::updateOutputDeviceVolume);
    connect(m_headsetSink, &MySpokesIntegration::sigVolumeDownButtonPressed, this,
            &ZPEngine::updateOutputDeviceVolume);
    connect(m_headsetSink, &MySpokesIntegration::sigHangup, this, &ZPEngine::sigPlantronicsHangupRequest);
    connect(m_headsetSink, &MySpokesIntegration::sigCallAnswered, this, &ZPEngine::sigPlantronicsAnswerRequest);
    if (!m_headsetSink->kit()->Connect(kHeadsetAppName)) {
        // No headset runtime is the common case, and it stays so for the
        // process: told once in the log, not at every set-up of the devices.
        static std::atomic<bool> told{false};
        // exchange returns the previous value: false for the first caller, which logs, and true
        // afterwards. The flag is static, so it is shared by all engine objects of the process.
        if (!told.exchange(true))
            log(RVNL::TracePriority, Q_FUNC_INFO) << "The headset runtime refused the connection: no headset features"
                                                  << RVNL::EndLine;
        // The sink takes its kit instance with it, so the kit holds no sink
        // that no longer exists.
        dropHeadsetSink();
        return false;
    }
    // Set only after a successful connection. tellHeadset and answerAudioCall take a non-null kit
    // as the sign that the headset can be told about calls.
    m_headsetKit = m_headsetSink->kit();
    return true;
}

void ZPEngine::dropHeadsetSink()
{
    if (!m_headsetSink)
        return;
    // All of the sink's connections are cut before it is deleted, so nothing it emits while being
    // destroyed reaches the engine. The kit belongs to the sink, which is why its pointer is
    // cleared as well.
    disconnect(m_headsetSink, nullptr, nullptr, nullptr);
    delete m_headsetSink;
    m_headsetSink = nullptr;
    m_headsetKit = nullptr;
}

// Matches the three device names of the settings file against the long names in the lists, so the
// lists must be filled and the headset sink connected beforehand. The result tells which names the
// settings gave, found or not; setupDevices uses it to decide whether a fall-back deserves a
// notice.
ZPEngine::NamedDevices ZPEngine::chooseDevices()
{
    NamedDevices named;
    const CaseInsensitiveIni ini(m_engineIniPath);
    const QString headsetName = m_headsetKit ? QString::fromStdString(m_headsetKit->deviceName()) : QString();
    // The check for an empty name matters: every string contains the empty string, so without it
    // any chosen device would pass for the headset.
    const bool headset = m_headsetSink && m_headsetKit && !headsetName.isEmpty();

    const QString mic = ini.text(QStringLiteral("MULTIMEDIA/MicDevice"));
    named.mic = !mic.isEmpty();
    for (const ZAudioDevice *device : qAsConst(m_inputDevices)) {
        // The whole long name must be equal, case included. The first device that matches is taken
        // and the loop ends there.
        if (device->getLongName() != mic)
            continue;
        m_micDeviceId = device->getDeviceId();
        // The headset is recognised by part of the name: with a kit device called "ABC", a long
        // name "Microphone (ABC)" counts as the headset.
        if (headset && device->getLongName().contains(headsetName)) {
            attachCaptureEndpointVolume(device->getLongName());
            m_micOnHeadset = true;
            if (m_qtMatched.contains(device))
                emit sigMuteChanged(m_headsetSink->isMuted());
        } else {
            m_micOnHeadset = false;
        }
        break;
    }

    const QString speaker = ini.text(QStringLiteral("MULTIMEDIA/SpkDevice"));
    named.speaker = !speaker.isEmpty();
    for (const ZAudioDevice *device : qAsConst(m_outputDevices)) {
        if (device->getLongName() != speaker)
            continue;
        m_speakerDeviceId = device->getDeviceId();
        if (headset && device->getLongName().contains(headsetName)) {
            attachRenderEndpointVolume(device->getLongName());
            m_speakerOnHeadset = true;
            float level = 0.0f;
            // The level is reported only when a volume control is attached and the reading
            // succeeds, so a failed reading does not show up as a volume of zero.
            if (m_speakerEndpointVolume && m_speakerEndpointVolume->getMasterVolumeLevelScalar(&level))
                emit sigUpdatedOutputDevVolume(static_cast<double>(level));
        } else {
            m_speakerOnHeadset = false;
        }
        break;
    }

    const QString ring = ini.text(QStringLiteral("MULTIMEDIA/RingDevice"));
    named.ring = !ring.isEmpty();
    qCDebug(DebugTraces::devices) << "Ring device setting:" << ring;
    // Searches the output list as the speaker does, but without headset handling: no flag or
    // volume control is kept for the ring device.
    for (const ZAudioDevice *device : qAsConst(m_outputDevices)) {
        if (device->getLongName() == ring) {
            m_ringDeviceId = device->getDeviceId();
            break;
        }
    }
    return named;
}

// Records what is connected and to which devices. It has to be taken before any device id changes,
// because disconnecting needs the ids the paths were made with.
ZPEngine::LivePaths ZPEngine::livePaths() const
{
    LivePaths paths;
    // The two lines are kept apart because a call in early media can be on the speaker without
    // having the microphone.
    paths.micLine = m_micLine;
    paths.speakerLine = m_speakerLine;
    paths.ringingTone = m_ringingTone;
    paths.mic = m_micDeviceId;
    paths.speaker = m_speakerDeviceId;
    paths.ring = m_ringDeviceId;
    return paths;
}

// Runs in setupDevices' helper thread, so it works from its argument alone and emits no signals.
// The line and tone fields stay as they are: routeLiveAudio compares them with the released paths
// afterwards. A negative line or tone means there is nothing to disconnect.
void ZPEngine::releaseLiveAudio(const LivePaths &paths)
{
    // Only engine calls: the engine takes them from any thread.
    if (paths.micLine >= 0)
        m_engine->disconnectDeviceFromLine(paths.mic, paths.micLine);
    if (paths.speakerLine >= 0)
        m_engine->disconnectLineFromDevice(paths.speakerLine, paths.speaker);
    if (paths.ringingTone >= 0)
        m_engine->disconnectDevices(paths.ringingTone, paths.ring);
}

void ZPEngine::routeLiveAudio(const LivePaths &released, int mic, int speaker, int ring)
{
    // A path that ended meanwhile (a call closed while a message was shown)
    // is not brought back.
    if (released.micLine >= 0 && m_micLine == released.micLine)
        m_engine->connectDeviceToLine(mic, m_micLine);
    if (released.speakerLine >= 0 && m_speakerLine == released.speakerLine)
        m_engine->connectLineToDevice(m_speakerLine, speaker);
    if (released.ringingTone >= 0 && m_ringingTone == released.ringingTone)
        m_engine->connectDevices(m_ringingTone, ring);
}

bool ZPEngine::initAudioEndpointControl()
{
    // Created once and kept for later set-ups; if creation failed, the next set-up tries again.
    if (!m_deviceEnumerator)
        m_deviceEnumerator = AudioEndpointEnumerator::create();
    return m_deviceEnumerator != nullptr;
}

// Gives the caller ownership of the volume control for the endpoint with exactly this name, or
// null when there is no enumerator, no such name or no successful activation.
std::unique_ptr<AudioEndpointVolume> ZPEngine::findEndpointVolume(bool capture, const QString &name)
{
    std::unique_ptr<AudioEndpointVolume> found;
    if (!m_deviceEnumerator)
        return found;
    const auto direction =
        capture ? AudioEndpointEnumerator::Direction::Capture : AudioEndpointEnumerator::Direction::Render;
    const std::vector<std::string> names = m_deviceEnumerator->endpointNames(direction);
    // Every endpoint is looked at: with several of the same name the last
    // one wins.
    for (size_t i = 0; i < names.size(); ++i) {
        const QString endpoint = QString::fromStdString(names[i]);
        qCDebug(DebugTraces::devices) << "Audio endpoint:" << endpoint;
        if (endpoint != name)
            continue;
        // The position in the name list serves as the endpoint's index, so the list must not be
        // filtered or sorted before this. With names A, B, B and B wanted, indexes 1 and 2 are
        // both activated and 2 replaces 1; if 2 fails, the control from 1 stays.
        std::unique_ptr<AudioEndpointVolume> volume = m_deviceEnumerator->activate(direction, static_cast<int>(i));
        if (volume)
            found = std::move(volume);
    }
    return found;
}

void ZPEngine::attachCaptureEndpointVolume(const QString &name)
{
    std::unique_ptr<AudioEndpointVolume> volume = findEndpointVolume(true, name);
    // The field is replaced only by a control that was really obtained; a search that finds
    // nothing leaves it untouched.
    if (volume)
        m_micEndpointVolume = std::move(volume);
}

void ZPEngine::attachRenderEndpointVolume(const QString &name)
{
    std::unique_ptr<AudioEndpointVolume> volume = findEndpointVolume(false, name);
    if (volume)
        m_speakerEndpointVolume = std::move(volume);
}

QList<ZAudioDevice *> ZPEngine::getAudioInputDeviceList() const
{
    // The list is a copy but the devices are not: they still belong to the engine and are deleted
    // at the next setupDevices, so callers must neither delete them nor keep them beyond that.
    return m_inputDevices;
}

QList<ZAudioDevice *> ZPEngine::getAudioOutputDeviceList() const
{
    // The same ownership applies as for the input list. The speaker and the ring device are both
    // chosen from these entries.
    return m_outputDevices;
}
