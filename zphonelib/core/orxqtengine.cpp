/*
 * Puts a Qt facade over the core engine: calls go straight down to it, and its signals come back
 * up as signals of the facade. Signals cross into the facade's thread in two ways. General events
 * use ordinary signal connections, while reports about a call's line go through relayLineReport,
 * which holds the line until the report has been delivered. The facade's thread therefore has to
 * run an event loop, or queued events stay undelivered and their lines stay held. The facade owns
 * the engine from constructor to destructor.
 */
#include "orxqtengine.h"

#include "orxcoreengine.h"

#include <QThread>

namespace {

// Relays a report about a line to the facade's thread. Posted from another
// thread, the report keeps its line from new calls until it has been handed
// over there: a call the application starts meanwhile, on a line the engine
// has just freed, must not receive the reports of the line's last call.
template <typename... Args>
void relayLineReport(ORXCoreEngine *engine, ORXQtEngine *facade, void (ORXCoreEngine::*source)(int, Args...),
                     void (ORXQtEngine::*target)(int, Args...))
{
    // The direct connection runs the lambda in the emitting thread before the engine's emit
    // returns, so the line is held before the engine can go on. An automatic or queued connection
    // would run it later in the facade's thread, after a gap in which a new call could take the
    // line. Passing the facade as context ends the connection when the facade is destroyed.
    QObject::connect(
        engine, source, facade,
        [engine, facade, target](int line, Args... args) {
            // Emitted in the facade's own thread, the report is passed on synchronously and there
            // is no gap to guard, so no hold is taken. Such a report is delivered ahead of any
            // that are still waiting in the queue.
            if (QThread::currentThread() == facade->thread()) {
                emit(facade->*target)(line, args...);
                return;
            }
            engine->lineReportPosted(line);
            // The lambda captures the arguments by copy, which copies the object even where the
            // signal passes a reference; the engine's own may be gone by the time this runs. A raw
            // pointer argument would have just its address copied. Events posted from one thread
            // keep their order, so two queued reports from the engine's thread arrive as they were
            // emitted.
            QMetaObject::invokeMethod(
                facade,
                [engine, facade, target, line, args...]() {
                    emit(facade->*target)(line, args...);
                    // Released only after the emit, when directly connected slots in this thread
                    // have returned. A call started from inside such a slot still finds the line
                    // held. Receivers living in a further thread get the report through their own
                    // queue, which this hold does not cover.
                    engine->lineReportHandedOver(line);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace

// Connects the signals before the caller can reach init(), so events raised during init() are not
// missed. Anything the engine emits inside its own constructor comes too early to be relayed.
ORXQtEngine::ORXQtEngine(const QString &configDir)
    : m_engine(new ORXCoreEngine(configDir))
{
    // Signal to signal: the engine emits in its own thread, this object's
    // receivers get the events queued, with the byte arrays copied.
    connect(m_engine, &ORXCoreEngine::sigRegistrationOk2, this, &ORXQtEngine::sigRegistrationOk2);
    // The connection type is left automatic, so Qt compares threads at each emission: from another
    // thread the event is queued, from the facade's own thread it is delivered at once. Queued
    // delivery needs argument types that Qt's meta-type system can copy.
    connect(m_engine, &ORXCoreEngine::sigRegistrationFail2, this, &ORXQtEngine::sigRegistrationFail2);
    connect(m_engine, &ORXCoreEngine::sigRegistrationOk, this, &ORXQtEngine::sigRegistrationOk);
    connect(m_engine, &ORXCoreEngine::sigRegistrationFail, this, &ORXQtEngine::sigRegistrationFail);
    connect(m_engine, &ORXCoreEngine::sigNewRegisteredUser, this, &ORXQtEngine::sigNewRegisteredUser);
    connect(m_engine, &ORXCoreEngine::sigFileReadingFinished, this, &ORXQtEngine::sigFileReadingFinished);
    connect(m_engine, &ORXCoreEngine::sigRawNetConnectionEstablished, this,
            &ORXQtEngine::sigRawNetConnectionEstablished);
    connect(m_engine, &ORXCoreEngine::sigRawNetConnectionFinished, this,
            &ORXQtEngine::sigRawNetConnectionFinished);
    // The manual response requests also travel as plain signals, so no line is held while one of
    // them waits in the queue.
    connect(m_engine, &ORXCoreEngine::sigRequestSipInfoManualResponse, this,
            &ORXQtEngine::sigRequestSipInfoManualResponse);
    connect(m_engine, &ORXCoreEngine::sigRequestSipMessageManualResponse, this,
            &ORXQtEngine::sigRequestSipMessageManualResponse);
    // The reports about a call's line.
    relayLineReport(m_engine, this, &ORXCoreEngine::sigIncomingAudioCall, &ORXQtEngine::sigIncomingAudioCall);
    // Args is deduced from both signals, so the engine's signal and the facade's have to agree
    // exactly in the parameters after the line; a mismatch fails to compile. A new signal about a
    // call's line belongs in this group, with an int line as its first parameter. A plain connect
    // would deliver it too, but without the hold.
    relayLineReport(m_engine, this, &ORXCoreEngine::sigCallFinished, &ORXQtEngine::sigCallFinished);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigCallRefused, &ORXQtEngine::sigCallRefused);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigCallCanceled, &ORXQtEngine::sigCallCanceled);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigCallCancelAccepted, &ORXQtEngine::sigCallCancelAccepted);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigCallEstablished, &ORXQtEngine::sigCallEstablished);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigRinging, &ORXQtEngine::sigRinging);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigSessionProgress, &ORXQtEngine::sigSessionProgress);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigRecvdSipMessage, &ORXQtEngine::sigRecvdSipMessage);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigRecvdSipInfo, &ORXQtEngine::sigRecvdSipInfo);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigRecvdSipInfoResponse, &ORXQtEngine::sigRecvdSipInfoResponse);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigRecvdRedirectRequest, &ORXQtEngine::sigRecvdRedirectRequest);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigRecvdDTMF, &ORXQtEngine::sigRecvdDTMF);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigOnHoldFail, &ORXQtEngine::sigOnHoldFail);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigOnHoldOk, &ORXQtEngine::sigOnHoldOk);
    relayLineReport(m_engine, this, &ORXCoreEngine::sigSipError, &ORXQtEngine::sigSipError);
}

// The engine is deleted while the facade is still a complete object, so signals emitted during its
// shutdown in this thread can still be relayed. Reports left in the queue are discarded by the
// QObject destructor that follows, so their lambdas do not run on the deleted engine. Delete the
// facade in the thread it lives in, or a queued report could run meanwhile.
ORXQtEngine::~ORXQtEngine()
{
    delete m_engine;
}

// From here on the methods run the engine's in the caller's thread and return its result
// unchanged. Only signals are moved between threads; calls are neither queued nor locked by this
// class.
int ORXQtEngine::init() { return m_engine->init(); }
int ORXQtEngine::shutdown() { return m_engine->shutdown(); }
// The callback bypasses the signal relay: this class neither moves it to the facade's thread nor
// holds a line for it.
void ORXQtEngine::registerCallback(ORXEventCallback callback) { m_engine->registerCallback(callback); }
QString ORXQtEngine::getVersionInfo() { return m_engine->getVersionInfo(); }
QString ORXQtEngine::getErrorMessage(int code) { return m_engine->getErrorMessage(code); }
void ORXQtEngine::printDB() { m_engine->printDB(); }
int ORXQtEngine::enableSipOptionsKeepalives(bool enable) { return m_engine->enableSipOptionsKeepalives(enable); }
int ORXQtEngine::enableAudioCodec(const QString &name) { return m_engine->enableAudioCodec(name); }
int ORXQtEngine::disableAudioCodec(const QString &name) { return m_engine->disableAudioCodec(name); }
QString ORXQtEngine::getAvailableAudioCodecs() { return m_engine->getAvailableAudioCodecs(); }
int ORXQtEngine::setAudioCodecPriority(const QStringList &names) { return m_engine->setAudioCodecPriority(names); }
int ORXQtEngine::setMaxUsableLines(int count) { return m_engine->setMaxUsableLines(count); }
int ORXQtEngine::getNumberOfFreeLines() { return m_engine->getNumberOfFreeLines(); }
int ORXQtEngine::getNumberOfBusyLines() { return m_engine->getNumberOfBusyLines(); }
int ORXQtEngine::getRemoteSignalPort() { return m_engine->getRemoteSignalPort(); }
int ORXQtEngine::setInternalAudioFormat(int rate, int bits, int channels)
{
    return m_engine->setInternalAudioFormat(rate, bits, channels);
}
int ORXQtEngine::setModuleDebugLevel(LogLevelType level, ModuleNameType module)
{
    return m_engine->setModuleDebugLevel(level, module);
}
int ORXQtEngine::setLogfileMaxSize(int size) { return m_engine->setLogfileMaxSize(size); }
int ORXQtEngine::setLogfileRotationRange(int count) { return m_engine->setLogfileRotationRange(count); }

// Call control.

int ORXQtEngine::startAudioCall(const QString &destination)
{
    return m_engine->startAudioCall(destination);
}

int ORXQtEngine::startAudioCall(const QString &destination, const QString &from)
{
    return m_engine->startAudioCall(destination, from);
}

// Chosen when the second argument is an int; a text there selects the overload with from. The line
// is passed on without a range check.
int ORXQtEngine::startAudioCall(const QString &destination, int line)
{
    return m_engine->startAudioCall(destination, line);
}

int ORXQtEngine::startProxiedAudioCall(const QString &destination)
{
    return m_engine->startProxiedAudioCall(destination);
}

int ORXQtEngine::startProxiedAudioCall(const QString &destination, const QString &from)
{
    return m_engine->startProxiedAudioCall(destination, from);
}

int ORXQtEngine::startDataCall(const QString &destination)
{
    return m_engine->startDataCall(destination);
}

int ORXQtEngine::startDataCall(const QString &destination, int line)
{
    return m_engine->startDataCall(destination, line);
}

int ORXQtEngine::startEncryptedAudioCall(const QString &scrambledDestination)
{
    return m_engine->startEncryptedAudioCall(scrambledDestination);
}

// The result is the engine's immediate return value. What happens to the call afterwards is
// reported through signals such as sigCallEstablished or sigCallFinished, so connect to those
// before calling.
int ORXQtEngine::answerAudioCall(int line)
{
    return m_engine->answerAudioCall(line);
}

int ORXQtEngine::sendSessionProgress(int line)
{
    return m_engine->sendSessionProgress(line);
}

int ORXQtEngine::refuseAudioCall(int line)
{
    return m_engine->refuseAudioCall(line);
}

int ORXQtEngine::cancelUnansweredAudioCall(int line)
{
    return m_engine->cancelUnansweredAudioCall(line);
}

int ORXQtEngine::stopEstablishedAudioCall(int line)
{
    return m_engine->stopEstablishedAudioCall(line);
}

int ORXQtEngine::abortCall(int line)
{
    return m_engine->abortCall(line);
}

int ORXQtEngine::redirectIncomingCallToSipAddress(int line, const QString &address)
{
    return m_engine->redirectIncomingCallToSipAddress(line, address);
}

int ORXQtEngine::redirectEstablishedCallToSipAddress(int line, const QString &address)
{
    return m_engine->redirectEstablishedCallToSipAddress(line, address);
}

int ORXQtEngine::setLineOnHoldStatus(int line, LineOnHoldStatusType status)
{
    return m_engine->setLineOnHoldStatus(line, status);
}

int ORXQtEngine::getLineOnHoldStatus(int line)
{
    return m_engine->getLineOnHoldStatus(line);
}

void ORXQtEngine::setDtmfDeliveryMode(DtmfDeliveryModeType mode)
{
    m_engine->setDtmfDeliveryMode(mode);
}

// The digit goes through as a char, with no check here that it is a valid DTMF key.
int ORXQtEngine::sendDtmf(int line, char digit, int durationMs)
{
    return m_engine->sendDtmf(line, digit, durationMs);
}

int ORXQtEngine::sendSipInfo(int line, const QString &payload, const QString &contentType)
{
    return m_engine->sendSipInfo(line, payload, contentType);
}

int ORXQtEngine::terminateRTP(int line)
{
    return m_engine->terminateRTP(line);
}

int ORXQtEngine::getCallDuration(int line)
{
    return m_engine->getCallDuration(line);
}

double ORXQtEngine::getCallPacketLoss(int line)
{
    return m_engine->getCallPacketLoss(line);
}

double ORXQtEngine::getCallJitBuffPktLossPercent(int line)
{
    return m_engine->getCallJitBuffPktLossPercent(line);
}

// qint64 is Qt's 64-bit type, so the value is not narrowed on its way from the engine.
qint64 ORXQtEngine::getCallCurrentRTTUsecs(int line)
{
    return m_engine->getCallCurrentRTTUsecs(line);
}

qint64 ORXQtEngine::getCallJitterUsecs(int line)
{
    return m_engine->getCallJitterUsecs(line);
}

int ORXQtEngine::getRemotePort(int line)
{
    return m_engine->getRemotePort(line);
}

int ORXQtEngine::getLocalPort(int line)
{
    return m_engine->getLocalPort(line);
}

QString ORXQtEngine::getRemoteAddress(int line)
{
    return m_engine->getRemoteAddress(line);
}

QString ORXQtEngine::getCodecInUse(int line)
{
    return m_engine->getCodecInUse(line);
}

QString ORXQtEngine::getCallInfo(int line)
{
    return m_engine->getCallInfo(line);
}

// Accounts and SIP methods.

int ORXQtEngine::addSipAccount(const QString &username, const QString &password, const QString &displayName)
{
    return m_engine->addSipAccount(username, password, displayName);
}

// Passes the full set of texts each time; an empty one is forwarded as empty and is not read here
// as "keep the old value".
int ORXQtEngine::modifySipAccount(int account, const QString &username, const QString &password, const QString &displayName)
{
    return m_engine->modifySipAccount(account, username, password, displayName);
}

int ORXQtEngine::registerSipAccount(int account, bool domainAsRealm)
{
    return m_engine->registerSipAccount(account, domainAsRealm);
}

int ORXQtEngine::unregisterSipAccount(int account)
{
    return m_engine->unregisterSipAccount(account);
}

int ORXQtEngine::setActiveSipAccount(int account)
{
    return m_engine->setActiveSipAccount(account);
}

int ORXQtEngine::setSipAccountExpirationTime(int account, int seconds)
{
    return m_engine->setSipAccountExpirationTime(account, seconds);
}

int ORXQtEngine::sendSipMessage(int account, const QString &destination, const QString &text)
{
    return m_engine->sendSipMessage(account, destination, text);
}

void ORXQtEngine::enableManualSipInfoResponse(bool enable)
{
    m_engine->enableManualSipInfoResponse(enable);
}

void ORXQtEngine::enableManualSipMessageResponse(bool enable)
{
    m_engine->enableManualSipMessageResponse(enable);
}

// The message id is forwarded unchecked, as is the code, so a stale id or an unusual code is for
// the engine to judge.
int ORXQtEngine::respondToSipInfo(int msgId, int code, const QString &payload, const QString &contentType)
{
    return m_engine->respondToSipInfo(msgId, code, payload, contentType);
}

int ORXQtEngine::respondToSipMessage(int msgId, int code, const QString &payload, const QString &contentType)
{
    return m_engine->respondToSipMessage(msgId, code, payload, contentType);
}

int ORXQtEngine::enableSipMethod(const QString &method)
{
    return m_engine->enableSipMethod(method);
}

int ORXQtEngine::disableSipMethod(const QString &method)
{
    return m_engine->disableSipMethod(method);
}

QString ORXQtEngine::getEnabledSipMethods()
{
    return m_engine->getEnabledSipMethods();
}

QString ORXQtEngine::getManualSipMethods()
{
    return m_engine->getManualSipMethods();
}

int ORXQtEngine::enableDoNotDisturb(bool enable)
{
    return m_engine->enableDoNotDisturb(enable);
}

int ORXQtEngine::setSipUserAgentString(const QString &text)
{
    return m_engine->setSipUserAgentString(text);
}

QString ORXQtEngine::getRegisteredUsers()
{
    return m_engine->getRegisteredUsers();
}

int ORXQtEngine::setDefaultSipProxy(const QString &address, int port)
{
    return m_engine->setDefaultSipProxy(address, port);
}

int ORXQtEngine::setDefaultSipRegistrar(const QString &address, int port)
{
    return m_engine->setDefaultSipRegistrar(address, port);
}

int ORXQtEngine::setLocalNetworkParams(const QString &address, int port)
{
    return m_engine->setLocalNetworkParams(address, port);
}

QStringList ORXQtEngine::getAvailableNetworkAddresses()
{
    // Returned by value as a list for the caller to keep; ask again to learn of later changes.
    return m_engine->getAvailableNetworkAddresses();
}
