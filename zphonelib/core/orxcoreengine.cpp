/*
 * Runs the life cycle of a softphone engine in a thread of its own and answers the host with
 * integer result codes. init() starts the thread and sleeps until run() has loaded the settings
 * and built lines, SIP stack, audio devices and signal channel, or has given up. shutdown() posts
 * a request through the slot listener into the engine's event loop, where internal_shutdown()
 * takes the parts down in order. The two threads meet in atomic flags polled by waitForFlag(),
 * with m_ready deciding whether most operations are allowed. Logging exists from constructor to
 * destructor, so a failed start can still be reported.
 */
#include "orxcoreengine.h"

#include "alsadevicenames.h"
#include "codecs/codecfactory.h"
#include "enginelinepool.h"
#include "enginesettings.h"
#include "externallogger.h"
#include "internallogger.h"
#include "internalaudioformat.h"
#include "moiplinemanager.h"
#include "remotesignalchannel.h"
#include "siphandler.h"
#include "sipqtnotifier.h"
#include "slotlistener.h"
#include "jackthreadstart.h"
#include "soundlibrarymessages.h"
#include "timeticker.h"
#include "logging/enginetraces.h"
#include "portablepath.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QUdpSocket>

#include <portaudio.h>

#include <cstring>

namespace {

// Whether another program holds the SIP address the stack failed to take:
// its UDP port bound, or its TCP port listening. Asked as the stack asks,
// on the same address: a TCP port in TIME_WAIT is no hold.
bool sipAddressHeld(const QString &ip, int port)
{
    // A text that is not an IP address gives a null address and counts as not held. The range test
    // must come before the cast to 16 bits: 70596 would otherwise wrap to 5060 and a wrong port
    // would be probed.
    const QHostAddress address(ip);
    if (address.isNull() || port <= 0 || port > 65535)
        return false;
    const auto wanted = static_cast<quint16>(port);
    QUdpSocket udp;
    // Only "address in use" counts as held. A bind that fails for another reason, such as an
    // address this machine does not have, falls through to the TCP probe, and run() then reports
    // -401 instead of -600.
    if (!udp.bind(address, wanted, QAbstractSocket::DontShareAddress)
        && udp.error() == QAbstractSocket::AddressInUseError)
        return true;
    udp.close();
    QTcpServer tcp;
    return !tcp.listen(address, wanted) && tcp.serverError() == QAbstractSocket::AddressInUseError;
}

// A wait of the host thread on the engine thread that lasts longer than this
// is reported once (it goes on waiting).
constexpr qint64 WaitReportBoundMs = 10000;
// A change of a flag is noticed up to this much later, since waitForFlag() sleeps between two
// looks.
constexpr unsigned long PollIntervalMs = 50;

// Neutral contents of the two data blocks: they carry no secret.
const char NeutralBlock1[] = "ORX engine data block 1";
const char NeutralBlock2[] = "ORX engine data block 2";

struct ResultText {
    int code;
    const char *text;
};

// Looked up by code through m_resultTexts, so the order of rows does not matter, but a code must
// stay unique: a second row with the same code would replace the first on insert.
const ResultText ResultTexts[] = {
    {0, "Last operation completed successfully"},
    {-1, "ORX Engine was not properly setup. Maybe you forgot to call init()?"},
    {-3, "One of the parameter has an invalid value"},
    {-10, "The orx.ini config file is malformed"},
    {-11, "The orx.ini config file was not found."},
    {-15, "It is impossible to switch to desired log level"},
    {-21, "The requested codec is not available"},
    {-22, "There was a generic error parsing the SDP message"},
    {-23, "There is no codec associated to the specified index"},
    {-24, "There is no matching codec"},
    {-30, "Invalid SIP account specified"},
    {-31, "There is no active SIP account"},
    {-32, "The SIP address is not in a valid format"},
    {-40, "There is no VoIP line available"},
    {-41, "There is no VoIP line with such id"},
    {-42, "The current line status is incompatible with requested operation"},
    {-50, "There was an error decoding audio"},
    {-60, "The audio file format is not recognized"},
    {-61, "The audio file format is not supported by this version of ORX"},
    {-100, "Impossible to add a SIP session to the VoIP line"},
    {-121, "The media stream was already stopped"},
    {-122, "Unable to setup the low-level audio stream"},
    {-123, "Unable to stop the low-level audio stream"},
    {-200, "The requested device does not exist"},
    {-201, "The devices were already connected"},
    {-202, "The Virtual Device cannot accept any more connections"},
    {-203, "The device type is wrong"},
    {-204, "You have exceeded the maximum number of connections available for this version of ORX"},
    {-205, "Starting media input stream failed"},
    {-206, "Starting media output stream failed"},
    {-210, "Requested file was not found"},
    {-211, "Cannot create the requested file"},
    {-230, "Requested Raw Network connection does not exist"},
    {-300, "The specified value is out of range"},
    {-400, "Internal SIP generic error"},
    {-401, "Internal SIP init error"},
    {-402, "Internal SIP shutdown error"},
    {-500, "The function belongs to a module that is not available"},
    {-501, "Remote control module is already active"},
    {-502, "Remote control module is already inactive"},
    {-503, "Remote control server is not listening"},
    {-504, "Remote signaling module is already active"},
    {-505, "Remote signaling module is already inactive"},
    {-506, "Remote signaling server is not listening"},
    {-600, "Unable to bind port"},
    {-610, "RTP flow is already stopped"},
    {-611, "RTP flow is not stopped"},
    {-612, "Unable to create RTP flow"},
    {-613, "Unable to add the RTP destination"},
    {-900, "ORX was already initialized"},
    {-901, "ORX was already stopped"},
};

// The target must hold 35 bytes, the ByteBlockSize of the header. Zeroing first and copying at
// most 34 leaves the last byte zero, so the block can be printed as a string. Each neutral text
// has 23 characters, so sizeof gives 24 with its terminator, and bytes 24 to 34 stay zero.
void copyBlock(char *target, const char *source, std::size_t sourceSize)
{
    std::memset(target, 0, 35);
    std::memcpy(target, source, qMin<std::size_t>(sourceSize, 34));
}

} // namespace

// Runs in the creator's thread and does not start the engine thread. The log folder has to be
// known before the writers are created, and the writers before the first message is logged.
ORXCoreEngine::ORXCoreEngine(const QString &configDir)
    : QThread(nullptr)
    , m_configDir(configDir)
{
    // Direct connections are needed because this object belongs to the thread that created it, not
    // to the thread it runs: an automatic connection would queue the slot to the host thread.
    m_lineManager = MoIpLineManager::instance();
    // The lines relay their RTP telephone events from the engine thread.
    connect(m_lineManager, &MoIpLineManager::sigLineReportsDtmfStarted, this,
            &ORXCoreEngine::rtpReceivedDtmfStart, Qt::DirectConnection);
    connect(m_lineManager, &MoIpLineManager::sigLineReportsDtmfStopped, this,
            &ORXCoreEngine::rtpReceivedDtmfStop, Qt::DirectConnection);
    copyBlock(m_byteBlock1, NeutralBlock1, sizeof(NeutralBlock1));
    copyBlock(m_byteBlock2, NeutralBlock2, sizeof(NeutralBlock2));
    fillResultTexts();
    fillHoldStateMap();
    // The log path is read on its own here because the settings object is loaded later, in run(),
    // while the log files are needed from now on.
    m_logFolder = EngineSettings::readIniLogPath(m_configDir);
    // Without a log folder in the settings (or without readable settings)
    // the logs go beside the settings, into the folder this engine was
    // given, never into whatever folder the process runs in.
    if (m_logFolder.isEmpty() && !m_configDir.isEmpty())
        m_logFolder = PortablePath::withTrailingSeparator(m_configDir);
    createLogWriters();
    m_coreLogger->log(InternalLogger::Info, "%s", qPrintable(getVersionInfo()));
}

// The order matters: engine thread first, then lines and devices, then the audio library and the
// clock, and last the loggers, which the earlier steps may still write to.
ORXCoreEngine::~ORXCoreEngine()
{
    // The engine thread must have left before the object goes away.
    if (m_ready.load())
        shutdown();
    else if (isRunning())
        wait();

    // Lines built by a start that failed log through this engine's writers
    // and own RTP devices: they go with the engine.
    m_lineManager->deleteLines();
    // Sound-card streams are closed before the audio library goes away.
    disposeVDs();

    // PortAudio wants one Pa_Terminate() for each successful Pa_Initialize(). The flag is set once
    // over any number of starts, so a single call here balances it.
    if (m_audioLibraryStarted) {
        const PaError error = Pa_Terminate();
        if (error != paNoError) {
            qCDebug(EngineTraces::core, "Audio error: %s\n", Pa_GetErrorText(error));
            m_coreLogger->log(InternalLogger::Critical, "Audio Error: %s", Pa_GetErrorText(error));
        }
    }

    // The clock survives shutdown() so that a later init() can use it again. It is stopped and
    // waited for before the delete, so that the object does not vanish while it still runs.
    if (m_mediaClock) {
        m_mediaClock->stop();
        m_mediaClock->wait();
        delete m_mediaClock;
        m_mediaClock = nullptr;
    }

    // The settings object outlives this engine and its writers.
    if (m_settings)
        m_settings->logger()->clearExternalLoggers();

    // Routing ends before the logger is deleted, or a late message of a sound library would reach
    // a dead object. The writers go after the logger, which holds a pointer to the general one.
    SoundLibraryMessages::stopRoutingTo(m_coreLogger);
    delete m_coreLogger;
    m_coreLogger = nullptr;
    for (ExternalLogger *writer : {m_devicesWriter, m_codecsWriter, m_generalWriter}) {
        writer->eraseLogFiles(false);
        delete writer;
    }
}

void ORXCoreEngine::fillResultTexts()
{
    for (const ResultText &entry : ResultTexts)
        m_resultTexts.insert(entry.code, QString::fromLatin1(entry.text));
}

// File names are appended directly to m_logFolder, which must therefore end in a separator; the
// constructor adds one when it falls back to the settings folder.
void ORXCoreEngine::createLogWriters()
{
    m_devicesWriter = new ExternalLogger;
    m_devicesWriter->setFileName(m_logFolder + QStringLiteral("VDLog.txt"));
    m_devicesWriter->start();
    ExternalLogger::setProcessWriter(ExternalLogger::Devices, m_devicesWriter);

    m_codecsWriter = new ExternalLogger;
    m_codecsWriter->setFileName(m_logFolder + QStringLiteral("ACLog.txt"));
    m_codecsWriter->start();
    ExternalLogger::setProcessWriter(ExternalLogger::Codecs, m_codecsWriter);

    m_generalWriter = new ExternalLogger;
    m_generalWriter->setFileName(m_logFolder + QStringLiteral("orxlog.txt"));
    ExternalLogger::setProcessWriter(ExternalLogger::General, m_generalWriter);

    m_coreLogger = new InternalLogger;
    m_coreLogger->setModuleName(QStringLiteral("CORE"));
    // Everything is let through until a start reads the configured level, so that messages about a
    // failed start are not filtered out.
    m_coreLogger->setDebugLevel(InternalLogger::Debug);
    m_coreLogger->addExternalLogger(m_generalWriter);
    m_generalWriter->start();
}

// Called from the host thread, which it blocks until the start has succeeded or failed. Returns 0,
// -900 when already running, or the code run() left in m_startResult. After a failure it can be
// called again.
int ORXCoreEngine::init()
{
    m_startResult = 0;
    if (m_ready.load())
        return -900;
    // Must be cleared before start(): left over from a failed attempt, it would end the wait below
    // at once.
    m_startFailed = false;
    // Calls of a new start use no account until one is made active.
    m_activeAccount = -1;
    m_rtpPorts.reset();
    m_connectionCount = 0;

    if (!QCoreApplication::instance()) {
        // Qt keeps the argument vector for the application's lifetime.
        static int argc = 1;
        static char programName[] = "zphonelib";
        static char *argv[] = {programName, nullptr};
        // Created in the thread that calls init() and not deleted here. An application object the
        // host already has is used as it is.
        new QCoreApplication(argc, argv);
    }

    // The signal is emitted in the engine thread while the host thread sleeps without handling
    // events. A queued slot would not run, m_ready would stay false and the wait would not end.
    connect(this, &ORXCoreEngine::sigInitDone, this, &ORXCoreEngine::slotInitDone,
            Qt::DirectConnection);
    start(QThread::InheritPriority);
    waitForFlag(m_ready, &m_startFailed, false, "start");

    if (!m_ready.load()) {
        // The engine thread returned from run(); let it end so that a later
        // init can start it again.
        wait();
        disconnect(this, &ORXCoreEngine::sigInitDone, this, &ORXCoreEngine::slotInitDone);
        return m_startResult.load();
    }
    return 0;
}

// Body of the engine thread. On failure it undoes what it built, stores the code and returns
// without entering the event loop. Each step uses earlier ones: the SIP handler needs the lines,
// the log levels need the handler, the default devices come after audio library and clock.
void ORXCoreEngine::run()
{
    m_engineThread = QThread::currentThread();
    // Created here, not in the constructor, so that it belongs to the engine thread. Queued
    // requests to it then run in this thread's event loop.
    m_slotListener = new SlotListener;
    connect(m_slotListener, &SlotListener::requestInternalShutdown, this,
            &ORXCoreEngine::internal_shutdown, Qt::DirectConnection);
    connect(this, &ORXCoreEngine::requestInternalShutdown, m_slotListener,
            &SlotListener::shutdown, Qt::QueuedConnection);

    m_settings = EngineSettings::instance();
    const int loaded = m_settings->load(m_configDir);
    if (loaded != 0) {
        // The reason goes into the engine's own log, with the folder whose
        // settings could not be read.
        m_coreLogger->log(InternalLogger::Critical, "Cannot start in \"%s\": %s",
                          qPrintable(m_configDir), qPrintable(getErrorMessage(loaded)));
        disconnect(this, &ORXCoreEngine::requestInternalShutdown, m_slotListener, nullptr);
        delete m_slotListener;
        m_slotListener = nullptr;
        // The code is stored before the flag is raised, because init() reads it as soon as it sees
        // the flag.
        m_startResult = loaded;
        m_startFailed = true;
        return;
    }

    m_codecFactory = CodecFactory::instance();
    m_lineManager->initLines();
    if (!startSipHandler()) {
        disconnect(this, &ORXCoreEngine::requestInternalShutdown, m_slotListener, nullptr);
        delete m_slotListener;
        m_slotListener = nullptr;
        // A second softphone on the machine: the user is told the port is
        // taken, not that something inside the engine failed.
        const QString ip = m_settings->getLocalIpAddress();
        const int port = m_settings->getLocalUdpPort();
        const bool held = sipAddressHeld(ip, port);
        if (held)
            m_coreLogger->log(InternalLogger::Critical, "Cannot start: the SIP address %s:%d is in use by another program",
                              qPrintable(ip), port);
        // The next start reads the accounts again; keeping these would
        // list every account twice.
        m_settings->reset();
        m_startResult = held ? -600 : -401;
        m_startFailed = true;
        return;
    }
    // The choice made before init() is handed over now, since there was no SIP handler to take it
    // earlier.
    m_sipHandler->enableOptionsKeepalive(m_optionsKeepalive.load());
    applyLogSettings();
    startAudioLibrary();
    m_codecFactory->listAudioCodecs(true);
    if (!m_mediaClock) {
        m_mediaClock = new TimeTicker(1);
        // An idle engine stays asleep: the clock ticks while a device waits.
        m_mediaClock->setTickOnDemand(true);
        m_mediaClock->start();
    }
    createDefaultDevices();
    connectSipNotifier();
    openRemoteSignalChannel();

    // This sets m_ready before the event loop runs. A shutdown requested in between is not lost:
    // it is a queued call and waits until exec() delivers it.
    emit sigInitDone();
    exec();
}

// A size below 0 or a file count below 1 in the settings is ignored and leaves the writer's own
// value. Size 0 is passed on.
void ORXCoreEngine::applyLogSettings()
{
    setDevicesDebugLevel(m_settings->getLogLevel());
    applyModuleLevel(m_settings->getLogLevel(), MODULE_ALL);

    const int size = m_settings->getLogFileSize();
    if (size >= 0)
        m_generalWriter->setMaxFileSize(size);
    const int files = m_settings->getLogFileNumber();
    if (files >= 1)
        m_generalWriter->setRotationRange(files);
}

void ORXCoreEngine::startAudioLibrary()
{
    // What the sound libraries under it tell while they probe the devices
    // goes to this log, not to the terminal.
    SoundLibraryMessages::routeTo(m_coreLogger);
    // Its probe opens JACK clients, whose library must not give up a thread
    // that a busy machine has yet to run.
    JackThreadStart::install();
    // The audio library counts its initialisations; the engine holds one
    // for its whole life and gives it back in the destructor.
    if (!m_audioLibraryStarted) {
        if (AlsaDeviceNames::count() == 0) {
            // The audio library would end the process listing no device at
            // all: the engine goes on with no sound device, which the
            // program tells as a missing microphone and speaker.
            m_coreLogger->log(InternalLogger::Critical,
                              "No ALSA sound card and no PCM in the ALSA configuration: no sound device");
            return;
        }
        // A failure is logged but does not fail the start. As the flag stays false, the destructor
        // skips Pa_Terminate() and the next start tries again.
        const PaError error = Pa_Initialize();
        if (error != paNoError) {
            m_coreLogger->log(InternalLogger::Critical, "Cannot initialize audio system: %s",
                              Pa_GetErrorText(error));
            return;
        }
        m_audioLibraryStarted = true;
    }

    // PortAudio returns a negative error code in place of a count when it fails; the loop then
    // makes no pass. The same holds for the device count below.
    const int apiCount = Pa_GetHostApiCount();
    for (int api = 0; api < apiCount; ++api) {
        const PaHostApiInfo *info = Pa_GetHostApiInfo(api);
        if (info)
            m_coreLogger->log(InternalLogger::Info, "Audio API %d: %s (default input: %d - output %d)",
                              api, info->name, info->defaultInputDevice, info->defaultOutputDevice);
    }
    m_coreLogger->log(InternalLogger::Info, "Default Audio API: %d", Pa_GetDefaultHostApi());
    const int deviceCount = Pa_GetDeviceCount();
    for (int device = 0; device < deviceCount; ++device) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
        if (info)
            m_coreLogger->log(InternalLogger::Info, "Device %d: %s (API %d) - has %d/%d channels (IN/OUT)",
                              device, info->name, info->hostApi, info->maxInputChannels,
                              info->maxOutputChannels);
    }
}

// Runs in the engine thread. It removes its own connection because each init() makes a new one;
// otherwise a second start would call it twice.
void ORXCoreEngine::slotInitDone()
{
    disconnect(this, &ORXCoreEngine::sigInitDone, this, &ORXCoreEngine::slotInitDone);
    m_ready = true;
}

// Called from the host thread; returns -901 when the engine is not running. On return the engine
// thread has ended, so init() may be called again.
int ORXCoreEngine::shutdown()
{
    if (!m_ready.load())
        return -901;
    // Cleared before the request goes out. Cleared afterwards, it could wipe the engine thread's
    // answer, and the wait would not end.
    m_shutdownDone = false;
    emit requestInternalShutdown();
    waitForFlag(m_shutdownDone, nullptr, true, "shutdown");
    // The flag is set just before the engine thread leaves its event loop.
    wait();
    return 0;
}

// Runs in the engine thread from its event loop. The SIP stack is stopped first, while lines,
// devices and timers are still there to end the calls properly.
void ORXCoreEngine::internal_shutdown()
{
    if (!m_ready.load()) {
        m_startResult = -901;
        return;
    }

    stopSipHandler();
    closeRemoteSignalChannel();
    disconnectAllVDs();

    connect(this, &QThread::finished, this, &ORXCoreEngine::slotShutdownDone,
            Qt::DirectConnection);
    // exit() only tells the event loop to leave once this slot has returned, so the rest of the
    // teardown still runs in the engine thread.
    exit(0);
    // From here on, operations that check m_ready refuse, before the objects they would use are
    // deleted below.
    m_ready = false;
    m_startFailed = false;

    m_lineManager->deleteLines();
    disposeVDs();
    // The handler was built on the line pool, so it goes first and the pool after it.
    delete m_sipHandler;
    m_sipHandler = nullptr;
    delete m_sipLinePool;
    m_sipLinePool = nullptr;
    m_settings->logger()->clearExternalLoggers();

    disconnect(m_slotListener, &SlotListener::requestInternalShutdown, this, nullptr);
    disconnect(this, &ORXCoreEngine::requestInternalShutdown, m_slotListener, nullptr);
    // This slot was called by a signal of the listener itself, so a direct delete would destroy
    // the sender in the middle of its emission. Qt carries out the deferred delete at the latest
    // when the thread ends.
    m_slotListener->deleteLater();
    m_slotListener = nullptr;

    m_settings->reset();

    m_startResult = 0;
    // Set last, so that shutdown() does not go on while parts are still being taken down.
    m_shutdownDone = true;
}

// Returns false only when the stack could not be created, with both pointers null again, so that
// run() can report the failure and a later start begins afresh.
bool ORXCoreEngine::startSipHandler()
{
    // Calls of an earlier run ended with its stack, unreported.
    for (std::atomic<int> &phase : m_callPhase)
        phase.store(NoCall);
    m_sipLinePool = new EngineLinePool(m_lineManager);
    // Lets the pool keep back a line whose last call still has reports on their way to the
    // application, as they would be taken for those of a new call.
    m_sipLinePool->setLineKept([this](int line) { return hasLineReportsInFlight(line); });
    m_sipHandler = new SipHandler(m_sipLinePool);
    if (m_sipHandler->getStatus() != SipHandler::StackNotCreated)
        return true;
    delete m_sipHandler;
    m_sipHandler = nullptr;
    delete m_sipLinePool;
    m_sipLinePool = nullptr;
    return false;
}

// The connections are direct because the slots receive plain character pointers: a queued call
// would carry the pointer, not the text, into another thread. Each start creates a new handler, so
// they are made again each time.
void ORXCoreEngine::connectSipNotifier()
{
    const SipQtNotifier *notifier = m_sipHandler->notifier();
    connect(notifier, &SipQtNotifier::sigListAllowedMethods, this,
            &ORXCoreEngine::slotListEnabledMethods, Qt::DirectConnection);
    connect(notifier, &SipQtNotifier::sipShutdownDone, this, &ORXCoreEngine::slotSipShutdownDone,
            Qt::DirectConnection);
    connect(notifier, &SipQtNotifier::sigListManualMethods, this,
            &ORXCoreEngine::slotListManualMethods, Qt::DirectConnection);
    connectEventSlots();
}

// Does nothing but log unless the stack is running, because a stack in another state might not
// confirm and the wait would have no end.
void ORXCoreEngine::stopSipHandler()
{
    const int status = m_sipHandler ? m_sipHandler->getStatus() : SipHandler::StackNotCreated;
    if (status != SipHandler::Running) {
        m_coreLogger->log(InternalLogger::Critical, "Cannot stop SIP stack, status is %d", status);
        return;
    }
    // Calls not yet answered are cancelled and established ones get a BYE, as SIP asks; both must
    // be sent before the stack is told to stop.
    cancelPlacedCalls();
    m_sipHandler->sendByeToAllCalls();
    // Raised before the request, since the confirmation clears it: raised afterwards, it could
    // undo a confirmation that came during the call. The wait below is therefore for false.
    m_sipShutdownPending = true;
    m_sipHandler->requestShutdown();
    // The stack confirms its shutdown from its pump, which runs on this
    // thread's timers: keep them going while waiting.
    waitForFlag(m_sipShutdownPending, nullptr, true, "SIP shutdown", false);
}

void ORXCoreEngine::slotSipShutdownDone()
{
    qCDebug(EngineTraces::core, "SIP SHUTDOWN COMPLETED");
    m_sipShutdownPending = false;
}

void ORXCoreEngine::slotListEnabledMethods(const char *list)
{
    if (list)
        qCDebug(EngineTraces::core, "Allowed SIP methods are: %s", list);
}

void ORXCoreEngine::slotListManualMethods(const char *list)
{
    if (list)
        qCDebug(EngineTraces::core, "Manually handled methods are: %s", list);
}

void ORXCoreEngine::slotShutdownDone()
{
    disconnect(this, &QThread::finished, this, &ORXCoreEngine::slotShutdownDone);
    m_ready = false;
}

// Returns nothing, so a caller that passes stopEarly must look at the flag again to learn which
// one ended the wait, as init() does. The flag is tested first, so completion wins when both are
// set.
void ORXCoreEngine::waitForFlag(const std::atomic<bool> &flag, const std::atomic<bool> *stopEarly,
                                bool processEvents, const char *what, bool wanted)
{
    QElapsedTimer waited;
    waited.start();
    bool reported = false;
    while (flag.load() != wanted) {
        if (stopEarly && stopEarly->load())
            return;
        // Handles events of the calling thread, whichever that is. User input is held back so that
        // a click cannot start another operation in the middle of a shutdown; other queued events
        // can still run here.
        if (processEvents)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!reported && waited.elapsed() > WaitReportBoundMs) {
            m_coreLogger->log(InternalLogger::Critical,
                              "Engine %s has not completed after %lld ms, still waiting",
                              what, static_cast<long long>(WaitReportBoundMs));
            reported = true;
        }
        QThread::msleep(PollIntervalMs);
    }
}

// Needs a running engine. Neither init() nor internal_shutdown() clears the pointer, so it is
// still in place after a restart.
void ORXCoreEngine::registerCallback(ORXEventCallback callback)
{
    if (!m_ready.load()) {
        m_coreLogger->log(InternalLogger::Critical, "Cannot register callback: init not done");
        return;
    }
    m_coreLogger->log(InternalLogger::Info, "Registering application callback at address: %p",
                      reinterpret_cast<void *>(callback));
    m_callback = callback;
}

QString ORXCoreEngine::getVersionInfo() const
{
    return QStringLiteral("ORX Internal PL Version ") + QStringLiteral("1.2.0");
}

// Works before init() too, since the constructor fills the map; run() relies on this to explain
// settings that cannot be loaded. An unlisted code gives a fixed sentence, not an empty text.
QString ORXCoreEngine::getErrorMessage(int code) const
{
    return m_resultTexts.value(code, QStringLiteral("Sorry, there's no such error code"));
}

// The casts keep a byte of 0x80 or more from being sign-extended to eight hex digits. With the
// neutral text the line reads "4f 52 58 20 ORX engine data block 1".
void ORXCoreEngine::printDB() const
{
    qCDebug(EngineTraces::core, "%02x %02x %02x %02x %s", static_cast<unsigned char>(m_byteBlock1[0]),
           static_cast<unsigned char>(m_byteBlock1[1]), static_cast<unsigned char>(m_byteBlock1[2]),
           static_cast<unsigned char>(m_byteBlock1[3]), m_byteBlock1);
}

// Accepted only while the engine is down, because run() reads the value once, when it has created
// the SIP handler.
int ORXCoreEngine::enableSipOptionsKeepalives(bool enable)
{
    if (m_ready.load())
        return -900;
    m_optionsKeepalive = enable;
    return 0;
}

// The check also guards the pointer: m_codecFactory is null until the first start has set it.
int ORXCoreEngine::enableAudioCodec(const QString &name)
{
    if (!m_ready.load())
        return -1;
    return m_codecFactory->enableAudioCodec(name);
}

int ORXCoreEngine::disableAudioCodec(const QString &name)
{
    if (!m_ready.load())
        return -1;
    return m_codecFactory->disableAudioCodec(name);
}

QString ORXCoreEngine::getAvailableAudioCodecs()
{
    if (!m_ready.load())
        return QStringLiteral("ERROR - Init Not Done");
    return m_codecFactory->getAvailableAudioCodecs();
}

// Asks for the factory by instance() instead of using m_codecFactory, so the order of codecs can
// be set before the first init().
int ORXCoreEngine::setAudioCodecPriority(const QStringList &names)
{
    return CodecFactory::instance()->setAudioCodecPriority(names);
}

// The channel is opened before the lock is taken, so the lock covers just the moment the pointer
// becomes visible to other threads. If opening fails, m_remoteSignal stays null and the engine
// starts without the channel.
void ORXCoreEngine::openRemoteSignalChannel()
{
    auto *channel = new RemoteSignalChannel(m_coreLogger, m_settings->getRemoteSignalKey());
    if (channel->open() != RemoteSignalChannel::Ok) {
        m_coreLogger->log(InternalLogger::Critical, "Remote signaling server NOT started");
        delete channel;
        return;
    }
    QMutexLocker locker(&m_remoteSignalLock);
    m_remoteSignal = channel;
    m_remoteSignalPort = m_remoteSignal->port();
}

// The port is withdrawn first so that other threads stop seeing it. Close and delete happen under
// the lock, because a host thread may be reporting an event through the channel.
void ORXCoreEngine::closeRemoteSignalChannel()
{
    m_remoteSignalPort = RemoteSignalChannel::NotListening;
    QMutexLocker locker(&m_remoteSignalLock);
    if (!m_remoteSignal)
        return;
    m_remoteSignal->close();
    delete m_remoteSignal;
    m_remoteSignal = nullptr;
}

int ORXCoreEngine::getRemoteSignalPort() const
{
    return m_remoteSignalPort.load();
}

// Refused while running, since run() builds the lines from this setting through initLines().
int ORXCoreEngine::setMaxUsableLines(int count)
{
    if (m_ready.load())
        return -900;
    return m_lineManager->setMaxUsableLines(count);
}

int ORXCoreEngine::getNumberOfFreeLines() const
{
    return m_lineManager->getNumberOfFreeLines();
}

int ORXCoreEngine::getNumberOfBusyLines() const
{
    return m_lineManager->getNumberOfBusyLines();
}

// The width is given in bits but stored in bytes: 16 becomes 2.
int ORXCoreEngine::setInternalAudioFormat(int rate, int bits, int channels)
{
    if (m_ready.load())
        return -900;
    InternalAudioFormat::set(static_cast<double>(rate), static_cast<uint32_t>(bits / 8),
                             static_cast<uint32_t>(channels));
    return 0;
}

// Uses m_settings without a check, so it may be called only after run() has set it. The SIP
// handler is checked because it exists only between start and shutdown. Erasing does not depend on
// the module: LOG_OFF_AND_ERASE for MODULE_SIP changes one threshold but erases the general log.
void ORXCoreEngine::applyModuleLevel(LogLevelType level, ModuleNameType module)
{
    const int threshold = InternalLogger::thresholdForLogLevel(level);
    if (module == MODULE_SETTINGS || module == MODULE_ALL)
        m_settings->setDebugLevel(threshold);
    if ((module == MODULE_SIP || module == MODULE_ALL) && m_sipHandler)
        m_sipHandler->setDebugLevel(threshold);
    if (module == MODULE_CORE || module == MODULE_ALL)
        m_coreLogger->setDebugLevel(threshold);
    if (module == MODULE_LINES || module == MODULE_ALL)
        m_lineManager->setLinesDebugLevel(threshold);
    if (level == LOG_OFF_AND_ERASE)
        m_generalWriter->eraseLogFiles(true);
}

int ORXCoreEngine::setModuleDebugLevel(LogLevelType level, ModuleNameType module)
{
    if (!m_ready.load())
        return -1;
    // Relies on MODULE_ALL having the highest value of the enumeration; a module added after it
    // would be refused with -300.
    if (static_cast<int>(module) > MODULE_ALL)
        return -300;
    applyModuleLevel(level, module);
    return 0;
}

// Works before init(), as the writer exists from the constructor on, but a later start replaces
// the value with the one from the settings if that is 0 or more.
int ORXCoreEngine::setLogfileMaxSize(int size)
{
    if (size < 0)
        return -300;
    m_generalWriter->setMaxFileSize(size);
    return 0;
}

// At least one file is needed. As with the size, a start overrides this value when the settings
// hold a valid one.
int ORXCoreEngine::setLogfileRotationRange(int count)
{
    if (count < 1)
        return -300;
    m_generalWriter->setRotationRange(count);
    return 0;
}
