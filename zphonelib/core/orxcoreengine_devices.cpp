/*
 * Creates, finds, connects and disposes of the sound-card and file devices of the engine, and
 * reaches the network devices of phone lines by line number. Audio flows from an input device to
 * an output device; a connection starts both threads, registers the input with the output, starts
 * both streams and waits until the output has taken the change. CDOPPending is the handshake for
 * that: the engine raises it and the output's running cycle clears it. m_connectionMutex covers
 * connecting, disconnecting and deleting, and m_connectionCount holds the number of connections
 * against a cap. Results are integers: an id or zero for success, a negative code for refusal.
 */
#include "orxcoreengine.h"

#include "audioreaderthread.h"
#include "audiowriterthread.h"
#include "externallogger.h"
#include "filereaderthread.h"
#include "filewriterthread.h"
#include "internallogger.h"
#include "logging/enginetraces.h"
#include "moipline.h"
#include "moiplinemanager.h"
#include "networkreaderthread.h"
#include "networkwriterthread.h"
#include "virtualinputdevice.h"
#include "virtualoutputdevice.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QPair>
#include <QVector>

#include <portaudio.h>

namespace {

// Device threads answer within a packet time (a thread start in well under
// a millisecond): waits look again every millisecond, since the caller (the
// program's window thread) is held for every step.
constexpr unsigned long DeviceStepMs = 1;
// A device thread that has not come up after this long will not: the
// connection fails instead of waiting for ever.
constexpr qint64 DeviceStartBoundMs = 5000;
// Other device waits go on; past this bound they are reported once.
constexpr qint64 DeviceWaitReportMs = 10000;

// Waits in steps of DeviceStepMs until done() holds, reporting once when the wait
// grows long.
template <typename Done>
void awaitInSteps(InternalLogger *logger, const char *what, int deviceId, Done done)
{
    // The condition is tested before the first sleep, so one that already holds costs no delay.
    // There is no way out but done() becoming true, so another thread must be able to make it true
    // while the caller holds its locks.
    QElapsedTimer waited;
    waited.start();
    bool reported = false;
    while (!done()) {
        if (!reported && waited.elapsed() > DeviceWaitReportMs) {
            // The figure printed is the bound, not the time measured. The message comes once per
            // wait, however long that wait goes on.
            logger->log(InternalLogger::Critical, "Still waiting for %s of device %d after %lld ms", what,
                        deviceId, static_cast<long long>(DeviceWaitReportMs));
            reported = true;
        }
        QThread::msleep(DeviceStepMs);
    }
}

// Threshold of one device's logger for a level of the logging interface.
int deviceThreshold(int level)
{
    switch (level) {
    case LOG_OFF:
        return -1;
    case LOG_DEBUG:
        return InternalLogger::Debug;
    case LOG_WARNING:
        return InternalLogger::Warning;
    case LOG_CRITICAL:
        return InternalLogger::Critical;
    default:
        return InternalLogger::Info;
    }
}

// Percentage 0..100 (clamped) to the device scale 0..64, rounded.
int scaledVolume(int percent)
{
    // Clamping comes first, so that adding 50 rounds to nearest with no negative values to care
    // for. 50 gives (3200 + 50) / 100 = 32, 1 gives 114 / 100 = 1, and 150 is clamped to 100 and
    // gives 6450 / 100 = 64.
    const int clamped = qBound(0, percent, 100);
    return (clamped * 64 + 50) / 100;
}

} // namespace

// Lookups -------------------------------------------------------------------

VirtualInputDevice *ORXCoreEngine::findVidById(int id)
{
    return VirtualInputDevice::findById(id);
}

VirtualOutputDevice *ORXCoreEngine::findVodById(int id)
{
    return VirtualOutputDevice::findById(id);
}

VirtualDevice *ORXCoreEngine::findVdById(int id)
{
    // Inputs are searched before outputs, and the result is the common base type. Callers that
    // need something found on one side alone use findVidById or findVodById instead.
    if (VirtualInputDevice *input = findVidById(id))
        return input;
    return findVodById(id);
}

// Sound-card lists ----------------------------------------------------------

QStringList ORXCoreEngine::getAudioDeviceList(AudioDeviceType type)
{
    QStringList names;
    if (!m_audioLibraryStarted)
        return names;
    // PortAudio lists the same card once for each host API that offers it. Keeping to the default
    // host API leaves out those repeats.
    const PaHostApiIndex hostApi = Pa_GetDefaultHostApi();
    // PortAudio answers with a negative error code when it cannot count; the loop then does not
    // run and the list stays empty.
    const int count = Pa_GetDeviceCount();
    for (int index = 0; index < count; ++index) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(index);
        if (!info || info->hostApi != hostApi)
            continue;
        if (type == AUDIO_DEVICE_INPUT && info->maxInputChannels < 1)
            continue;
        if (type == AUDIO_DEVICE_OUTPUT && info->maxOutputChannels < 1)
            continue;
        // findAudioLibraryDevice converts and filters in the same way, so a name taken from this
        // list can be handed back to open the device.
        names.append(QString::fromUtf8(info->name));
    }
    return names;
}

QStringList ORXCoreEngine::getAudioInputDeviceList()
{
    return getAudioDeviceList(AUDIO_DEVICE_INPUT);
}

QStringList ORXCoreEngine::getAudioOutputDeviceList()
{
    return getAudioDeviceList(AUDIO_DEVICE_OUTPUT);
}

// Sound-card devices --------------------------------------------------------

int ORXCoreEngine::findAudioLibraryDevice(const QString &name, bool input) const
{
    // The answer is a PortAudio index, not an engine device id. -1 stands for an unknown name as
    // well as for a library that was not started.
    if (!m_audioLibraryStarted)
        return -1;
    const PaHostApiIndex hostApi = Pa_GetDefaultHostApi();
    const int count = Pa_GetDeviceCount();
    int found = -1;
    for (int index = 0; index < count; ++index) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(index);
        if (!info || info->hostApi != hostApi)
            continue;
        if ((input ? info->maxInputChannels : info->maxOutputChannels) < 1)
            continue;
        if (QString::fromUtf8(info->name) != name)
            continue;
        m_coreLogger->log(InternalLogger::Info,
                          input ? "Found desired audio Input Device (%s) with portaudio id %d\n"
                                : "Found desired audio Output Device (%s) with portaudio id %d\n",
                          info->name, index);
        // The search goes on after a match: of several cards with the same name the last one is
        // used, and each match is logged.
        found = index;
    }
    return found;
}

// Gives back a reader already open on the card with exactly this format, or else makes a new one.
// Returns -1 before the engine is ready and -200 for a name that is not found.
int ORXCoreEngine::getAudioInputDevice(const QString &name, int rate, int bits, int channels)
{
    if (!m_ready.load())
        return -1;
    const int index = findAudioLibraryDevice(name, true);
    if (index < 0) {
        m_coreLogger->log(InternalLogger::Warning, "Desired audio input device does not exists");
        return -200;
    }
    // -1 stands for no match, which works because device ids are not negative; connectDevices
    // relies on the same rule.
    int reused = -1;
    VirtualInputDevice::forEachDevice([&](VirtualInputDevice *device) {
        // The registry also holds inputs that are not sound cards, such as file readers. The cast
        // gives null for those and they are passed over.
        auto *reader = qobject_cast<AudioReaderThread *>(device);
        if (!reader || reader->getDeviceIndex() != index)
            return;
        // The sample width is held in bytes and the request is in bits, so a width of 2 matches a
        // request for 16. One differing value is enough for a second reader on the same card: one
        // open at 8000, 16, 1 does not serve 16000, 16, 1.
        if (reader->getSamplingRate() == rate && reader->getSampleWidth() * 8 == bits
            && reader->getChannels() == channels) {
            reused = reader->getId();
            return;
        }
        qCDebug(EngineTraces::core) << "WARNING Requested an audioreader (" << rate << "," << bits << "," << channels
                 << ") that was already opened with (" << reader->getSamplingRate() << ","
                 << reader->getSampleWidth() * 8 << "," << reader->getChannels() << ")";
    });
    if (reused >= 0)
        return reused;
    // The pointer is not kept here: later calls reach the device through its id.
    return (new AudioReaderThread(name, index, rate, bits, channels))->getId();
}

int ORXCoreEngine::getAudioOutputDevice(const QString &name, int rate, int bits, int channels)
{
    if (!m_ready.load())
        return -1;
    const int index = findAudioLibraryDevice(name, false);
    if (index < 0) {
        m_coreLogger->log(InternalLogger::Warning, "Desired audio output device does not exist");
        return -200;
    }
    // Playback devices are shared whatever format they were asked with.
    int reused = -1;
    // The rate, bits and channels of the request count only when no writer is open on this card
    // yet. A caller may therefore get a device that runs in another format than it asked for.
    VirtualOutputDevice::forEachDevice([&](VirtualOutputDevice *device) {
        auto *writer = qobject_cast<AudioWriterThread *>(device);
        if (writer && writer->getDeviceIndex() == index)
            reused = writer->getId();
    });
    if (reused >= 0)
        return reused;
    return (new AudioWriterThread(name, index, rate, bits, channels))->getId();
}

// Both device objects are made even when there is no sound card, with paNoDevice as their index.
// So the pointers alone say nothing about usable hardware, and readers of them ask isDeviceFound()
// too.
void ORXCoreEngine::createDefaultDevices()
{
    const int inputIndex = m_audioLibraryStarted ? Pa_GetDefaultInputDevice() : paNoDevice;
    const int outputIndex = m_audioLibraryStarted ? Pa_GetDefaultOutputDevice() : paNoDevice;
    m_defaultInputDevice = new AudioReaderThread(QStringLiteral("Microphone"), inputIndex, 0, 0, 0);
    m_defaultOutputDevice = new AudioWriterThread(QStringLiteral("Speakers"), outputIndex, 0, 0, 0);
    // One missing side is enough for the error text below. The side that was found stays usable,
    // since the two getters test their own device only.
    if (m_defaultInputDevice->isDeviceFound() && m_defaultOutputDevice->isDeviceFound()) {
        m_coreLogger->log(InternalLogger::Info, "[AUDIO] Default input device: %d", m_defaultInputDevice->getId());
        m_coreLogger->log(InternalLogger::Info, "[AUDIO] Default output device: %d", m_defaultOutputDevice->getId());
        return;
    }
    const QString tabs(13, QLatin1Char('\t'));
    const QString text = QStringLiteral("Your Soundcard did not provide default input/output devices, the most common "
                                        "reasons are\n")
        + tabs + QStringLiteral(" 1) The soundcard is not recognized by the system\n") + tabs
        + QStringLiteral(" 2) The current user does not have rights to access soundcard\n") + tabs
        + QStringLiteral(" 3) The soundcard is actually a dummy sound module");
    // The text goes in as an argument, not as the format, so a percent sign in it could do no
    // harm.
    m_coreLogger->log(InternalLogger::Critical, "%s", qPrintable(text));
}

int ORXCoreEngine::getDefaultAudioInputDevice()
{
    if (!m_ready.load())
        return -1;
    // -200 covers both a device without hardware and a null pointer, which is what disposeVDs
    // leaves behind.
    return m_defaultInputDevice && m_defaultInputDevice->isDeviceFound() ? m_defaultInputDevice->getId() : -200;
}

int ORXCoreEngine::getDefaultAudioOutputDevice()
{
    if (!m_ready.load())
        return -1;
    return m_defaultOutputDevice && m_defaultOutputDevice->isDeviceFound() ? m_defaultOutputDevice->getId() : -200;
}

// File devices --------------------------------------------------------------

int ORXCoreEngine::getFileInputDevice(const QString &path, bool loop, int pauseSeconds)
{
    if (!m_ready.load())
        return -1;
    // The file is opened by the constructor, so its status is known before an id is given out. A
    // player that failed is deleted here and the caller gets the status itself as the error.
    auto *player = new FileReaderThread(path);
    const int status = player->getOpenStatus();
    if (status != 0) {
        delete player;
        return status;
    }
    // Set before the id is returned, so that no caller can connect the player while it still has
    // other loop settings.
    player->setLoop(loop, pauseSeconds);
    // Automatic: the player's thread emits, the slot runs in this object's
    // thread.
    connect(player, &FileReaderThread::fileReadingFinished, this, &ORXCoreEngine::fileReadingFinished);
    return player->getId();
}

int ORXCoreEngine::getFileOutputDevice(const QString &path)
{
    if (!m_ready.load())
        return -1;
    // Same pattern as for the player: a recorder whose file did not open is deleted at once, and
    // its nonzero status is returned in place of an id.
    auto *recorder = new FileWriterThread(path);
    const int status = recorder->getOpenStatus();
    if (status != 0) {
        delete recorder;
        return status;
    }
    return recorder->getId();
}

// Shared end of both file disposals. -200 means no such device, -203 a device that is not a file,
// and -42 one still in use, which has to be disconnected before it can be disposed of.
int ORXCoreEngine::disposeFileDevice(VirtualDevice *device, bool isFileDevice)
{
    // Tested before the kind: the cast made by the callers turns null into false, and an unknown
    // id would otherwise be reported as the wrong kind of device.
    if (!device)
        return -200;
    if (!isFileDevice)
        return -203;
    // connectUnderLock runs under the same mutex, so no new connection can start this device
    // between the test for use and the delete.
    QMutexLocker lock(&m_connectionMutex);
    auto *output = qobject_cast<VirtualOutputDevice *>(device);
    // An output with a change pending counts as busy even when its thread is not running. Inputs
    // have no such flag, so for them the thread alone decides.
    if (device->isRunning() || (output && output->CDOPPending.load()))
        return -42;
    delete device;
    return 0;
}

int ORXCoreEngine::disposeFileInputDevice(int id)
{
    if (!m_ready.load())
        return -1;
    VirtualInputDevice *device = findVidById(id);
    // qobject_cast accepts null and gives null, so an id that is not found needs no test of its
    // own here.
    return disposeFileDevice(device, qobject_cast<FileReaderThread *>(device) != nullptr);
}

int ORXCoreEngine::disposeFileOutputDevice(int id)
{
    if (!m_ready.load())
        return -1;
    VirtualOutputDevice *device = findVodById(id);
    return disposeFileDevice(device, qobject_cast<FileWriterThread *>(device) != nullptr);
}

// Connections ---------------------------------------------------------------

bool ORXCoreEngine::startDeviceThread(VirtualDevice *device)
{
    // A thread that is still on its way out after its last stream stopped
    // is let go first and then started anew.
    QElapsedTimer waited;
    waited.start();
    // Two conditions must hold: Qt says the thread runs, and the device itself says it is up. A
    // device already in use meets both on the first pass and costs no wait. A thread on its way
    // out meets only the first, so the loop waits for its end and starts it on a later pass.
    for (;;) {
        if (device->isRunning() && device->isDeviceRunning())
            return true;
        // Once start() has been called isRunning() is true, so the following passes only wait for
        // the device's own flag and do not start it again.
        if (!device->isRunning())
            device->start(QThread::TimeCriticalPriority);
        if (waited.elapsed() > DeviceStartBoundMs) {
            m_coreLogger->log(InternalLogger::Critical, "The thread of device %d did not start", device->getId());
            // Not left to run, with nothing to do, once the system gets to
            // it: it ends as soon as it runs.
            device->askThreadToStop();
            return false;
        }
        QThread::msleep(DeviceStepMs);
    }
}

void ORXCoreEngine::awaitDeviceThread(VirtualDevice *device)
{
    // The two flags agree in both settled states: both true while the thread serves other streams,
    // both false once it has ended. Only the change from one to the other is waited out, so a
    // device that stays in use does not block the caller.
    awaitInSteps(m_coreLogger, "the thread", device->getId(),
                 [device] { return device->isRunning() == device->isDeviceRunning(); });
}

void ORXCoreEngine::awaitPendingChange(VirtualOutputDevice *output)
{
    // The device may be asleep until its sound card has room again, which
    // can be a whole packet away: it takes the change at once instead.
    output->wakeForStep();
    // The output's own cycle has to clear the flag. Call this only when the output's stream runs,
    // or the wait does not end.
    awaitInSteps(m_coreLogger, "the connection change", output->getId(),
                 [output] { return !output->CDOPPending.load(); });
}

// Public way in for a connection. The cheap refusals come before the lock, which may be held for
// long while another connection waits for its devices.
int ORXCoreEngine::connectDevices(int inputId, int outputId)
{
    if (!m_ready.load())
        return -1;
    m_coreLogger->log(InternalLogger::Info, "Connecting input device %d to output device %d", inputId, outputId);
    if (inputId < 0 || outputId < 0)
        return -200;
    QMutexLocker lock(&m_connectionMutex);
    return connectUnderLock(inputId, outputId);
}

// The caller holds m_connectionMutex. The steps are threads, registration, input stream, output
// stream, and each failure undoes what came before it. -204 is the cap, -200 an unknown id, -205 a
// failure of the input and -206 one of the output; a refusal by registerVid is passed on as it is.
int ORXCoreEngine::connectUnderLock(int inputId, int outputId)
{
    // Counted under the lock so that callers in several threads cannot pass
    // the limit together.
    if (m_connectionCount.load() >= MaxConnections) {
        m_coreLogger->log(InternalLogger::Warning,
                          "Cannot connect devices: maximum number of connected device reached.");
        return -204;
    }
    VirtualOutputDevice *output = findVodById(outputId);
    if (!output) {
        m_coreLogger->log(InternalLogger::Warning, "On connection request, VOD %d does not exist", outputId);
        qCDebug(EngineTraces::core, "Warning: On connection request, VOD %d does not exist", outputId);
        return -200;
    }
    VirtualInputDevice *input = findVidById(inputId);
    if (!input) {
        m_coreLogger->log(InternalLogger::Warning, "On connection request, VID %d does not exist", inputId);
        qCDebug(EngineTraces::core, "Warning: On connection request, VID %d does not exist", inputId);
        return -200;
    }

    if (!startDeviceThread(input))
        return -205;
    if (!startDeviceThread(output)) {
        // The input's thread may have been started a moment ago just for this connection, so it
        // must not be left behind when the output does not come up.
        input->stopIdleThread();
        return -206;
    }

    const int registered = output->registerVid(input);
    if (registered != 0) {
        m_coreLogger->log(InternalLogger::Warning, "Register Device %d on device %d returned an error: %d", inputId,
                          outputId, registered);
        // A thread started only for this refused connection would keep the
        // device busy (and undisposable) with nothing to do.
        input->stopIdleThread();
        output->stopIdleThread();
        return registered;
    }

    // Raised after the registration: raised earlier, a running output could clear it before the
    // input had its slot, and the wait at the end would return too soon.
    output->CDOPPending.store(true);
    if (input->startStream() != 0) {
        m_coreLogger->log(InternalLogger::Warning, " Failed while opening media stream of input device %d.", inputId);
        m_coreLogger->log(InternalLogger::Warning, " Unregistering VID %d from VOD %d.", inputId, outputId);
        if (output->isStreamRunning()) {
            // The output is already serving other inputs and the flag holds one change at a time.
            // The registration has to be taken first; the removal is then raised as a change of
            // its own.
            awaitPendingChange(output);
            output->unregisterVid(input);
            output->CDOPPending.store(true);
        } else {
            // No cycle of the output would free the slot: without this a
            // later attempt with the same pair would read as connected.
            output->unregisterVid(input);
            output->dropInputsMarkedForRemoval();
            output->CDOPPending.store(false);
        }
        input->stopIdleThread();
        output->stopIdleThread();
        return -205;
    }
    m_coreLogger->log(InternalLogger::Info, " Media stream of input device %d succesfully started", inputId);

    if (output->startStream() != 0) {
        m_coreLogger->log(InternalLogger::Warning, " Failed while opening media stream of output device %d.",
                          outputId);
        m_coreLogger->log(InternalLogger::Warning,
                          " Closing media stream of input device %d, due to stream opening failure of output device %d .",
                          inputId, outputId);
        // The input's stream is already running, so it is stopped and its thread left to settle
        // before the slot is freed. The flag is cleared by hand, because the output's stream did
        // not open to do it.
        input->stopStream();
        awaitDeviceThread(input);
        output->unregisterVid(input);
        output->dropInputsMarkedForRemoval();
        output->CDOPPending.store(false);
        output->stopIdleThread();
        return -206;
    }
    m_coreLogger->log(InternalLogger::Info, " Media stream of output device %d succesfully started", outputId);

    awaitPendingChange(output);
    // Raised only once the output has taken the input. The failure paths return before this point,
    // so none of them has to lower the count.
    ++m_connectionCount;
    return 0;
}

int ORXCoreEngine::disconnectDevices(int inputId, int outputId)
{
    m_coreLogger->log(InternalLogger::Info, "Disconnecting input device %d from output device %d", inputId,
                      outputId);
    if (!m_ready.load())
        return -1;
    if (inputId < 0 || outputId < 0)
        return -200;
    QMutexLocker lock(&m_connectionMutex);
    return disconnectUnderLock(inputId, outputId);
}

// The caller holds m_connectionMutex. Returns -200 for an unknown id, -1 when the two are not
// connected, and -2 when the output was not running.
int ORXCoreEngine::disconnectUnderLock(int inputId, int outputId)
{
    VirtualOutputDevice *output = findVodById(outputId);
    if (!output) {
        m_coreLogger->log(InternalLogger::Warning, "On disconnection request, VOD %d does not exist", outputId);
        qCDebug(EngineTraces::core, "Warning: On disconnection request, VOD %d does not exist", outputId);
        return -200;
    }
    VirtualInputDevice *input = findVidById(inputId);
    if (!input) {
        m_coreLogger->log(InternalLogger::Warning, "On disconnection request, VID %d does not exist", inputId);
        qCDebug(EngineTraces::core, "Warning: On disconnection request, VID %d does not exist", inputId);
        return -200;
    }
    // This only marks the input for removal. The slot is freed later, by the output's cycle or by
    // dropInputsMarkedForRemoval.
    if (output->unregisterVid(input) != 0) {
        m_coreLogger->log(InternalLogger::Warning, "On disconnection request, VID %d is not connected to VOD %d",
                          inputId, outputId);
        qCDebug(EngineTraces::core, "Warning: On disconnection request, VID %d is not connected to VOD %d", inputId, outputId);
        return -1;
    }
    if (!output->isStreamRunning()) {
        m_coreLogger->log(InternalLogger::Critical,
                          "Trying to unregister VID %d from the non running VOD %d; suspect previous connection "
                          "failure",
                          inputId, outputId);
        // The input is off the output all the same: no cycle of the stopped
        // output will drop it, and its stream and its place among the
        // connections are given back, or repeated refusals would reach the cap.
        output->dropInputsMarkedForRemoval();
        output->CDOPPending.store(false);
        input->stopStream();
        awaitDeviceThread(input);
        --m_connectionCount;
        // The connection is gone in spite of the negative code. A second attempt with the same
        // pair would get -1, as there is nothing left to unregister.
        return -2;
    }
    output->CDOPPending.store(true);
    // Must come before the input is stopped: until its cycle has dropped the input, the output may
    // still read from it.
    awaitPendingChange(output);
    input->stopStream();
    awaitDeviceThread(input);
    // Connecting started one stream on each side, so disconnecting stops one on each side. Leaving
    // out either stop would keep a device running after its last connection.
    output->stopStream();
    awaitDeviceThread(output);
    --m_connectionCount;
    return 0;
}

// Works in two passes: the connected pairs are collected first, then taken apart, so the slots do
// not change while they are walked. Output 7 with inputs 2 and 3 gives the pairs (2, 7) and (3,
// 7). The ready flag is not asked, so this also works when the engine no longer takes requests.
void ORXCoreEngine::disconnectAllVDs()
{
    QVector<QPair<int, int>> pairs;
    {
        QMutexLocker lock(&m_connectionMutex);
        VirtualOutputDevice::forEachDevice([&pairs](VirtualOutputDevice *output) {
            qCDebug(EngineTraces::core, "VOD %d (%s) is connected with the following VIDs", output->getId(),
                   qPrintable(output->getName()));
            for (int slot = 0; slot < VirtualOutputDevice::MaxInputs; ++slot) {
                VirtualInputDevice *input = output->connectedInput(slot);
                // Ids are kept, not pointers. If a device goes away between the two passes, its id
                // is simply not found and the pair is refused with -200.
                if (input && VirtualInputDevice::isLive(input))
                    pairs.append(qMakePair(input->getId(), output->getId()));
            }
        });
    }
    for (const auto &pair : qAsConst(pairs)) {
        m_coreLogger->log(InternalLogger::Info, "Disconnecting input device %d from output device %d", pair.first,
                          pair.second);
        // Taken anew for each pair, so calls from other threads can get in between. A pair they
        // have already disconnected is refused, and that result is ignored here.
        QMutexLocker lock(&m_connectionMutex);
        disconnectUnderLock(pair.first, pair.second);
    }
}

// Takes the devices out of both registries and owns them from then on. It does not lower
// m_connectionCount, so disconnectAllVDs should have run before it.
void ORXCoreEngine::disposeVDs()
{
    QMutexLocker lock(&m_connectionMutex);
    const QList<VirtualInputDevice *> inputs = VirtualInputDevice::takeAll();
    const QList<VirtualOutputDevice *> outputs = VirtualOutputDevice::takeAll();
    // Every thread is stopped before any device is deleted: an output that
    // is still mixing reads the rings of its inputs.
    QList<VirtualDevice *> devices;
    for (VirtualInputDevice *input : inputs)
        devices.append(input);
    for (VirtualOutputDevice *output : outputs)
        devices.append(output);
    for (VirtualDevice *device : qAsConst(devices))
        device->stopThreadWithStreams();
    qDeleteAll(devices);
    // The default devices are deleted with the rest. With the pointers cleared, the getters answer
    // -200 instead of using a deleted object.
    m_defaultInputDevice = nullptr;
    m_defaultOutputDevice = nullptr;
}

// The listing goes to Qt's debug output, not into the returned string. Without showEmpty, slots
// with no live input are left out.
QString ORXCoreEngine::dumpConnections(bool showEmpty)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualOutputDevice::forEachDevice([showEmpty](VirtualOutputDevice *output) {
        qDebug("VOD %d (%s) is connected with the following VIDs", output->getId(), qPrintable(output->getName()));
        for (int slot = 0; slot < VirtualOutputDevice::MaxInputs; ++slot) {
            VirtualInputDevice *input = output->connectedInput(slot);
            if (input && VirtualInputDevice::isLive(input))
                qDebug("\tConnection %d: %d (%s)", slot, input->getId(), qPrintable(input->getName()));
            else if (showEmpty && !input)
                qDebug("\tConnection %d: NOT CONNECTED", slot);
            else if (showEmpty)
                qDebug("\tCConnection %d: NOT CONNECTED", slot);
        }
    });
    return QString();
}

// Line devices --------------------------------------------------------------

int ORXCoreEngine::lineDevices(int line, VirtualInputDevice **receiver, VirtualOutputDevice **sender) const
{
    // Shared check of the line methods. Valid lines run from 0 to getMaxUsableLines() - 1; others
    // give -41. The out parameters are written only when 0 is returned, so callers must look at
    // the result before using them.
    if (!m_ready.load())
        return -1;
    if (line < 0 || line >= m_lineManager->getMaxUsableLines())
        return -41;
    MoIpLine *moipLine = m_lineManager->getLine(line);
    if (!moipLine)
        return -1;
    // A caller passes null for the side it does not need. With null for both, the call serves as a
    // plain check of the line.
    if (receiver)
        *receiver = moipLine->getNetworkReader();
    if (sender)
        *sender = moipLine->getNetworkWriter();
    return 0;
}

// The line's network reader is the input here, so this carries what the far end says to a local
// device. The other direction is a separate connection, made by connectDeviceToLine.
int ORXCoreEngine::connectLineToDevice(int line, int deviceId)
{
    VirtualInputDevice *receiver = nullptr;
    const int checked = lineDevices(line, &receiver, nullptr);
    if (checked != 0)
        return checked;
    const int result = connectDevices(receiver->getId(), deviceId);
    // Only a connection that was really made ends the idle state. getLine needs no null test,
    // since lineDevices has just made it.
    if (result == 0)
        m_lineManager->getLine(line)->setMediaIdle(false);
    return result;
}

int ORXCoreEngine::connectDeviceToLine(int deviceId, int line)
{
    VirtualOutputDevice *sender = nullptr;
    const int checked = lineDevices(line, nullptr, &sender);
    if (checked != 0)
        return checked;
    const int result = connectDevices(deviceId, sender->getId());
    if (result == 0)
        m_lineManager->getLine(line)->setMediaIdle(false);
    return result;
}

int ORXCoreEngine::connectLineToLine(int line1, int line2)
{
    VirtualInputDevice *receiver = nullptr;
    VirtualOutputDevice *sender = nullptr;
    int checked = lineDevices(line1, &receiver, nullptr);
    // The second line is looked at only when the first is in order, so with two bad lines the code
    // returned belongs to line1.
    if (checked == 0)
        checked = lineDevices(line2, nullptr, &sender);
    if (checked != 0)
        return checked;
    const int result = connectDevices(receiver->getId(), sender->getId());
    if (result == 0) {
        m_lineManager->getLine(line1)->setMediaIdle(false);
        m_lineManager->getLine(line2)->setMediaIdle(false);
    }
    return result;
}

// The pair must be the same as when connecting, with the line as input. The idle mark of the line
// is not set back here.
int ORXCoreEngine::disconnectLineFromDevice(int line, int deviceId)
{
    VirtualInputDevice *receiver = nullptr;
    const int checked = lineDevices(line, &receiver, nullptr);
    return checked != 0 ? checked : disconnectDevices(receiver->getId(), deviceId);
}

int ORXCoreEngine::disconnectDeviceFromLine(int deviceId, int line)
{
    VirtualOutputDevice *sender = nullptr;
    const int checked = lineDevices(line, nullptr, &sender);
    return checked != 0 ? checked : disconnectDevices(deviceId, sender->getId());
}

int ORXCoreEngine::disconnectLineFromLine(int line1, int line2)
{
    VirtualInputDevice *receiver = nullptr;
    VirtualOutputDevice *sender = nullptr;
    int checked = lineDevices(line1, &receiver, nullptr);
    if (checked == 0)
        checked = lineDevices(line2, nullptr, &sender);
    return checked != 0 ? checked : disconnectDevices(receiver->getId(), sender->getId());
}

int ORXCoreEngine::setLineIncomingVolumeLevel(int line, int percent)
{
    VirtualInputDevice *receiver = nullptr;
    const int checked = lineDevices(line, &receiver, nullptr);
    // Goes through the id, so the percentage is clamped and scaled, and the lock taken, in one
    // place for lines and other devices.
    return checked != 0 ? checked : setDeviceVolumeLevel(receiver->getId(), percent);
}

int ORXCoreEngine::getLineIncomingVolumeLevel(int line)
{
    VirtualInputDevice *receiver = nullptr;
    const int checked = lineDevices(line, &receiver, nullptr);
    // The device's own value, not turned back into a percentage: setting 50 hands the device 32.
    return checked != 0 ? checked : receiver->getVolumeLevel();
}

int ORXCoreEngine::getLineIncomingPeakLevel(int line, AudioChannelType channel)
{
    VirtualInputDevice *receiver = nullptr;
    const int checked = lineDevices(line, &receiver, nullptr);
    return checked != 0 ? checked : receiver->getPeakLevel(channel);
}

int ORXCoreEngine::getLineOutgoingPeakLevel(int line, AudioChannelType channel)
{
    VirtualOutputDevice *sender = nullptr;
    const int checked = lineDevices(line, nullptr, &sender);
    return checked != 0 ? checked : sender->getPeakLevel(channel);
}

// Pausing acts on the line, not on its connections, so the devices stay connected and the
// connection count does not change.
int ORXCoreEngine::pauseLineIncomingAudio(bool pause, int line)
{
    const int checked = lineDevices(line, nullptr, nullptr);
    if (checked != 0)
        return checked;
    m_lineManager->getLine(line)->pauseIncomingAudio(pause);
    return 0;
}

int ORXCoreEngine::pauseLineOutgoingAudio(bool pause, int line)
{
    const int checked = lineDevices(line, nullptr, nullptr);
    if (checked != 0)
        return checked;
    m_lineManager->getLine(line)->pauseOutgoingAudio(pause);
    return 0;
}

// Three kinds of answer: 1 for paused, 0 for not paused, negative for a refused line. Callers must
// not use it as a truth value, since an error is nonzero too.
int ORXCoreEngine::isIncomingAudioLinePaused(int line)
{
    const int checked = lineDevices(line, nullptr, nullptr);
    if (checked != 0)
        return checked;
    return m_lineManager->getLine(line)->isIncomingAudioPaused() ? 1 : 0;
}

int ORXCoreEngine::isOutgoingAudioLinePaused(int line)
{
    const int checked = lineDevices(line, nullptr, nullptr);
    if (checked != 0)
        return checked;
    return m_lineManager->getLine(line)->isOutgoingAudioPaused() ? 1 : 0;
}

int ORXCoreEngine::enableIncomingLineVad(bool enable, int line)
{
    VirtualInputDevice *receiver = nullptr;
    const int checked = lineDevices(line, &receiver, nullptr);
    if (checked != 0)
        return checked;
    receiver->enableVad(enable);
    return 0;
}

int ORXCoreEngine::enableOutgoingLineVad(bool enable, int line)
{
    VirtualOutputDevice *sender = nullptr;
    const int checked = lineDevices(line, nullptr, &sender);
    if (checked != 0)
        return checked;
    sender->enableVad(enable);
    return 0;
}

int ORXCoreEngine::enableIncomingLineAgc(bool enable, int line)
{
    VirtualInputDevice *receiver = nullptr;
    const int checked = lineDevices(line, &receiver, nullptr);
    if (checked != 0)
        return checked;
    receiver->enableAgc(enable);
    return 0;
}

// Levels, pause, voice activity and gain ------------------------------------
// Each holds the connection lock while it uses the device: disposals delete
// devices under the same lock, and these calls come from any thread.

int ORXCoreEngine::setDeviceVolumeLevel(int id, int percent)
{
    // The lock is taken before the lookup, not after it, so the device found cannot be deleted by
    // a disposal before it is used.
    QMutexLocker lock(&m_connectionMutex);
    VirtualDevice *device = findVdById(id);
    if (!device)
        return -200;
    device->setVolumeLevel(scaledVolume(percent));
    return 0;
}

int ORXCoreEngine::getDeviceVolumeLevel(int id)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualDevice *device = findVdById(id);
    return device ? device->getVolumeLevel() : -200;
}

int ORXCoreEngine::getDevicePeakLevel(int id, AudioChannelType channel)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualDevice *device = findVdById(id);
    return device ? device->getPeakLevel(channel) : -200;
}

int ORXCoreEngine::pauseDevice(bool pause, int id)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualDevice *device = findVdById(id);
    if (!device)
        return -200;
    device->setPaused(pause);
    return 0;
}

int ORXCoreEngine::isDevicePaused(int)
{
    return -200;
}

int ORXCoreEngine::enableDeviceVad(bool enable, int id)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualDevice *device = findVdById(id);
    if (!device)
        return -200;
    device->enableVad(enable);
    return 0;
}

// Only inputs are searched, so the id of an output gives -200 just like an unknown one. The value
// is passed on unchecked, and the device's own result is returned.
int ORXCoreEngine::setDeviceVadPowerThreshold(int value, int id)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualInputDevice *device = findVidById(id);
    return device ? device->setVadPowerThreshold(value) : -200;
}

int ORXCoreEngine::setDeviceVadTimeThreshold(int value, int id)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualInputDevice *device = findVidById(id);
    return device ? device->setVadTimeThreshold(value) : -200;
}

// Gain control is offered on inputs only, hence the narrower lookup.
int ORXCoreEngine::enableDeviceAgc(bool enable, int id)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualInputDevice *device = findVidById(id);
    if (!device)
        return -200;
    device->enableAgc(enable);
    return 0;
}

// The counterpart on the playback side: only outputs are searched, and the id of an input gives
// -200.
int ORXCoreEngine::enableExpFeature(bool enable, int id)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualOutputDevice *device = findVodById(id);
    if (!device)
        return -200;
    device->enableExpFeature(enable);
    return 0;
}

// Device logging -----------------------------------------------------------

int ORXCoreEngine::setDevicesDebugLevel(LogLevelType level)
{
    const int threshold = InternalLogger::thresholdForLogLevel(level);
    VirtualOutputDevice::forEachDevice([threshold](VirtualOutputDevice *device) { device->setDebugLevel(threshold); });
    VirtualInputDevice::forEachDevice([threshold](VirtualInputDevice *device) { device->setDebugLevel(threshold); });
    // The log files belong to the one writer and not to a single device, so they are erased once,
    // after the new threshold has been handed to the devices.
    if (level == LOG_OFF_AND_ERASE)
        m_devicesWriter->eraseLogFiles(true);
    return 0;
}

int ORXCoreEngine::setDeviceDebugLevel(LogLevelType level, int id)
{
    QMutexLocker lock(&m_connectionMutex);
    VirtualDevice *device = findVdById(id);
    if (!device)
        return -200;
    device->setDebugLevel(deviceThreshold(level));
    return 0;
}

// Modules this engine does not have -----------------------------------------

int ORXCoreEngine::connectDeviceToRawNetwork(int, int) { return -500; }
// These take no notice of their arguments or of the ready flag. -500 lets a caller tell a function
// that is not offered from a device that was not found, which is -200.
int ORXCoreEngine::connectLineToRawNetwork(int, int) { return -500; }
int ORXCoreEngine::connectRawNetworkToDevice(int, int) { return -500; }
int ORXCoreEngine::connectRawNetworkToLine(int, int) { return -500; }
int ORXCoreEngine::connectRawNetworkToRawNetwork(int, int) { return -500; }
int ORXCoreEngine::disconnectDeviceFromRawNetwork(int, int) { return -500; }
int ORXCoreEngine::disconnectLineFromRawNetwork(int, int) { return -500; }
int ORXCoreEngine::disconnectRawNetworkFromDevice(int, int) { return -500; }
int ORXCoreEngine::disconnectRawNetworkFromLine(int, int) { return -500; }
int ORXCoreEngine::disconnectRawNetworkFromRawNetwork(int, int) { return -500; }
int ORXCoreEngine::enableDeviceNoiseReduction(bool, int) { return -500; }
int ORXCoreEngine::enableIncomingLineNoiseReduction(bool, int) { return -500; }
int ORXCoreEngine::setNetworkDeviceAudioParams(int, int, int, int, int) { return -500; }
int ORXCoreEngine::getNetworkClientDevice(NetworkProtocolType, int, const QString &) { return -500; }
int ORXCoreEngine::getNetworkServerDevice(NetworkProtocolType, int, const QString &) { return -500; }
int ORXCoreEngine::getNetworkInputDevice(int) { return -500; }
int ORXCoreEngine::getNetworkOutputDevice(int) { return -500; }
int ORXCoreEngine::getRawNetworkPort(int) { return -500; }
// Answers with the code for an unknown device, not with -500 like its neighbours.
int ORXCoreEngine::skipRawNetworkOutgoingMilliSecs(int, int) { return -200; }
