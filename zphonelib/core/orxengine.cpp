/*
 * Offers the Qt-based core engine through an interface of standard C++ strings, lists and numbers.
 * Every operation is one call to the same operation of the single ORXCoreEngine that the object
 * owns from construction to destruction. Text is converted on the way in and on the way out, while
 * numbers, enums and result codes pass unchanged. Nothing is checked, locked or remembered here,
 * so valid ranges, error codes and threading rules are those of the core engine.
 */
#include "orxengine.h"

#include "orxcoreengine.h"
#include "stdtextconversion.h"

namespace {

// Both directions go through StdTextConversion, so arguments and results share one rule for the
// character encoding. Converting by hand in a single method would break that for text outside
// ASCII.
QString fromStd(const std::string &text) { return StdTextConversion::fromStd(text); }
std::string toStd(const QString &text) { return StdTextConversion::toStd(text); }

} // namespace

// Only builds the core engine. Starting it is left to init(), whose result code a constructor
// could not return.
ORXEngine::ORXEngine()
    : m_engine(new ORXCoreEngine(QString()))
{
}

ORXEngine::~ORXEngine()
{
    // shutdown() is not called from here, so a host that wants its result code has to call it
    // before destroying the object.
    delete m_engine;
}

int ORXEngine::init() { return m_engine->init(); }
int ORXEngine::shutdown() { return m_engine->shutdown(); }
// The callback is a plain function pointer and is passed on as it is. The core engine calls it
// from emitOrxSignal in the thread where the event arises, which need not be the host's, and with
// a text that may be null and may be gone after the call.
void ORXEngine::registerCallback(ORXEventCallback callback) { m_engine->registerCallback(callback); }
std::string ORXEngine::getVersionInfo() { return toStd(m_engine->getVersionInfo()); }
std::string ORXEngine::getErrorMessage(int code) { return toStd(m_engine->getErrorMessage(code)); }
void ORXEngine::printDB() { m_engine->printDB(); }
int ORXEngine::enableSipOptionsKeepalives(bool enable) { return m_engine->enableSipOptionsKeepalives(enable); }
int ORXEngine::enableAudioCodec(const std::string &name) { return m_engine->enableAudioCodec(fromStd(name)); }
int ORXEngine::disableAudioCodec(const std::string &name) { return m_engine->disableAudioCodec(fromStd(name)); }
std::string ORXEngine::getAvailableAudioCodecs() { return toStd(m_engine->getAvailableAudioCodecs()); }
// The names go over as one list, so the core engine gets the whole order of preference in a single
// call.
int ORXEngine::setAudioCodecPriority(const std::list<std::string> &names)
{
    return m_engine->setAudioCodecPriority(StdTextConversion::fromStdList(names));
}
int ORXEngine::setMaxUsableLines(int count) { return m_engine->setMaxUsableLines(count); }
int ORXEngine::getNumberOfFreeLines() { return m_engine->getNumberOfFreeLines(); }
int ORXEngine::getNumberOfBusyLines() { return m_engine->getNumberOfBusyLines(); }
int ORXEngine::getRemoteSignalPort() { return m_engine->getRemoteSignalPort(); }
int ORXEngine::setInternalAudioFormat(int rate, int bits, int channels)
{
    return m_engine->setInternalAudioFormat(rate, bits, channels);
}
int ORXEngine::setModuleDebugLevel(LogLevelType level, ModuleNameType module)
{
    return m_engine->setModuleDebugLevel(level, module);
}
int ORXEngine::setLogfileMaxSize(int size) { return m_engine->setLogfileMaxSize(size); }
int ORXEngine::setLogfileRotationRange(int count) { return m_engine->setLogfileRotationRange(count); }

// Call control.

int ORXEngine::startAudioCall(const std::string &destination)
{
    return m_engine->startAudioCall(fromStd(destination));
}

// The type of the second argument picks the overload: a string is the caller's identity, an int is
// the line. A literal 2 therefore chooses a line, while "2" in quotes is taken as the from text.
int ORXEngine::startAudioCall(const std::string &destination, const std::string &from)
{
    return m_engine->startAudioCall(fromStd(destination), fromStd(from));
}

int ORXEngine::startAudioCall(const std::string &destination, int line)
{
    // The line number is not checked before it is passed on; a wrong one shows only in the result.
    return m_engine->startAudioCall(fromStd(destination), line);
}

int ORXEngine::startProxiedAudioCall(const std::string &destination)
{
    return m_engine->startProxiedAudioCall(fromStd(destination));
}

int ORXEngine::startProxiedAudioCall(const std::string &destination, const std::string &from)
{
    return m_engine->startProxiedAudioCall(fromStd(destination), fromStd(from));
}

int ORXEngine::startDataCall(const std::string &destination)
{
    return m_engine->startDataCall(fromStd(destination));
}

int ORXEngine::startDataCall(const std::string &destination, int line)
{
    return m_engine->startDataCall(fromStd(destination), line);
}

// The destination is passed on in its scrambled form. Nothing is unscrambled at this level.
int ORXEngine::startEncryptedAudioCall(const std::string &scrambledDestination)
{
    return m_engine->startEncryptedAudioCall(fromStd(scrambledDestination));
}

int ORXEngine::answerAudioCall(int line)
{
    return m_engine->answerAudioCall(line);
}

int ORXEngine::sendSessionProgress(int line)
{
    return m_engine->sendSessionProgress(line);
}

int ORXEngine::refuseAudioCall(int line)
{
    return m_engine->refuseAudioCall(line);
}

int ORXEngine::cancelUnansweredAudioCall(int line)
{
    return m_engine->cancelUnansweredAudioCall(line);
}

int ORXEngine::stopEstablishedAudioCall(int line)
{
    return m_engine->stopEstablishedAudioCall(line);
}

int ORXEngine::abortCall(int line)
{
    return m_engine->abortCall(line);
}

int ORXEngine::redirectIncomingCallToSipAddress(int line, const std::string &address)
{
    return m_engine->redirectIncomingCallToSipAddress(line, fromStd(address));
}

int ORXEngine::redirectEstablishedCallToSipAddress(int line, const std::string &address)
{
    return m_engine->redirectEstablishedCallToSipAddress(line, fromStd(address));
}

// The status is the same enum on both sides, so no mapping has to be kept in step when a value is
// added.
int ORXEngine::setLineOnHoldStatus(int line, LineOnHoldStatusType status)
{
    return m_engine->setLineOnHoldStatus(line, status);
}

int ORXEngine::getLineOnHoldStatus(int line)
{
    return m_engine->getLineOnHoldStatus(line);
}

void ORXEngine::setDtmfDeliveryMode(DtmfDeliveryModeType mode)
{
    m_engine->setDtmfDeliveryMode(mode);
}

int ORXEngine::sendDtmf(int line, char digit, int durationMs)
{
    return m_engine->sendDtmf(line, digit, durationMs);
}

int ORXEngine::sendSipInfo(int line, const std::string &payload, const std::string &contentType)
{
    // The payload travels as a QString, so it is treated as text and subject to the character
    // conversion, not as raw bytes.
    return m_engine->sendSipInfo(line, fromStd(payload), fromStd(contentType));
}

int ORXEngine::terminateRTP(int line)
{
    return m_engine->terminateRTP(line);
}

int ORXEngine::getCallDuration(int line)
{
    return m_engine->getCallDuration(line);
}

double ORXEngine::getCallPacketLoss(int line)
{
    return m_engine->getCallPacketLoss(line);
}

double ORXEngine::getCallJitBuffPktLossPercent(int line)
{
    return m_engine->getCallJitBuffPktLossPercent(line);
}

// The 64-bit type is kept up to the caller: a 32-bit int holding microseconds would overflow after
// about 2147 seconds.
int64_t ORXEngine::getCallCurrentRTTUsecs(int line)
{
    return m_engine->getCallCurrentRTTUsecs(line);
}

int64_t ORXEngine::getCallJitterUsecs(int line)
{
    return m_engine->getCallJitterUsecs(line);
}

int ORXEngine::getRemotePort(int line)
{
    return m_engine->getRemotePort(line);
}

int ORXEngine::getLocalPort(int line)
{
    return m_engine->getLocalPort(line);
}

// The result is a new string that belongs to the caller and does not follow later changes of the
// call.
std::string ORXEngine::getRemoteAddress(int line)
{
    return toStd(m_engine->getRemoteAddress(line));
}

std::string ORXEngine::getCodecInUse(int line)
{
    return toStd(m_engine->getCodecInUse(line));
}

std::string ORXEngine::getCallInfo(int line)
{
    return toStd(m_engine->getCallInfo(line));
}

// Accounts and SIP methods.

int ORXEngine::addSipAccount(const std::string &username, const std::string &password, const std::string &displayName)
{
    // This class keeps no copy of the password or of the other account data; it only hands over
    // the converted strings.
    return m_engine->addSipAccount(fromStd(username), fromStd(password), fromStd(displayName));
}

// The account number is passed on without a shift. The registration events count accounts from 1,
// so no second numbering may be introduced here.
int ORXEngine::modifySipAccount(int account, const std::string &username, const std::string &password, const std::string &displayName)
{
    return m_engine->modifySipAccount(account, fromStd(username), fromStd(password), fromStd(displayName));
}

// The registrar's answer is told by an event, ORX_EVENT_REGISTRATION_OK or
// ORX_EVENT_REGISTRATION_FAILED, which carries the account number where other events carry the
// line.
int ORXEngine::registerSipAccount(int account, bool domainAsRealm)
{
    return m_engine->registerSipAccount(account, domainAsRealm);
}

int ORXEngine::unregisterSipAccount(int account)
{
    return m_engine->unregisterSipAccount(account);
}

int ORXEngine::setActiveSipAccount(int account)
{
    return m_engine->setActiveSipAccount(account);
}

int ORXEngine::setSipAccountExpirationTime(int account, int seconds)
{
    return m_engine->setSipAccountExpirationTime(account, seconds);
}

int ORXEngine::sendSipMessage(int account, const std::string &destination, const std::string &text)
{
    return m_engine->sendSipMessage(account, fromStd(destination), fromStd(text));
}

// The requests for a manual answer leave the core engine as the Qt signal
// sigRequestSipInfoManualResponse, which connectEventSlots ties directly to the notifier and not
// to the callback. The same holds for messages and sigRequestSipMessageManualResponse.
void ORXEngine::enableManualSipInfoResponse(bool enable)
{
    m_engine->enableManualSipInfoResponse(enable);
}

void ORXEngine::enableManualSipMessageResponse(bool enable)
{
    m_engine->enableManualSipMessageResponse(enable);
}

// The first argument names the request to be answered, not a line, unlike in sendSipInfo.
int ORXEngine::respondToSipInfo(int msgId, int code, const std::string &payload, const std::string &contentType)
{
    return m_engine->respondToSipInfo(msgId, code, fromStd(payload), fromStd(contentType));
}

int ORXEngine::respondToSipMessage(int msgId, int code, const std::string &payload, const std::string &contentType)
{
    return m_engine->respondToSipMessage(msgId, code, fromStd(payload), fromStd(contentType));
}

int ORXEngine::enableSipMethod(const std::string &method)
{
    return m_engine->enableSipMethod(fromStd(method));
}

int ORXEngine::disableSipMethod(const std::string &method)
{
    return m_engine->disableSipMethod(fromStd(method));
}

std::string ORXEngine::getEnabledSipMethods()
{
    return toStd(m_engine->getEnabledSipMethods());
}

std::string ORXEngine::getManualSipMethods()
{
    return toStd(m_engine->getManualSipMethods());
}

int ORXEngine::enableDoNotDisturb(bool enable)
{
    return m_engine->enableDoNotDisturb(enable);
}

int ORXEngine::setSipUserAgentString(const std::string &text)
{
    return m_engine->setSipUserAgentString(fromStd(text));
}

std::string ORXEngine::getRegisteredUsers()
{
    return toStd(m_engine->getRegisteredUsers());
}

int ORXEngine::setDefaultSipProxy(const std::string &address, int port)
{
    return m_engine->setDefaultSipProxy(fromStd(address), port);
}

int ORXEngine::setDefaultSipRegistrar(const std::string &address, int port)
{
    return m_engine->setDefaultSipRegistrar(fromStd(address), port);
}

int ORXEngine::setLocalNetworkParams(const std::string &address, int port)
{
    return m_engine->setLocalNetworkParams(fromStd(address), port);
}

// Returns a list of its own, converted from the core engine's at the time of the call; a later
// change of the network needs a new call.
std::list<std::string> ORXEngine::getAvailableNetworkAddresses()
{
    return StdTextConversion::toStdList(m_engine->getAvailableNetworkAddresses());
}
