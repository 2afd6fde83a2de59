#include "orxqtengine.h"

#include "orxcoreengine.h"

ORXQtEngine::ORXQtEngine(const QString &configDir)
    : m_engine(new ORXCoreEngine(configDir))
{
    // Signal to signal: the engine emits in its own thread, this object's
    // receivers get the events queued, with the byte arrays copied.
    connect(m_engine, &ORXCoreEngine::sigRegistrationOk2, this, &ORXQtEngine::sigRegistrationOk2);
    connect(m_engine, &ORXCoreEngine::sigRegistrationFail2, this, &ORXQtEngine::sigRegistrationFail2);
    connect(m_engine, &ORXCoreEngine::sigRegistrationOk, this, &ORXQtEngine::sigRegistrationOk);
    connect(m_engine, &ORXCoreEngine::sigRegistrationFail, this, &ORXQtEngine::sigRegistrationFail);
    connect(m_engine, &ORXCoreEngine::sigIncomingAudioCall, this, &ORXQtEngine::sigIncomingAudioCall);
    connect(m_engine, &ORXCoreEngine::sigCallFinished, this, &ORXQtEngine::sigCallFinished);
    connect(m_engine, &ORXCoreEngine::sigCallRefused, this, &ORXQtEngine::sigCallRefused);
    connect(m_engine, &ORXCoreEngine::sigCallCanceled, this, &ORXQtEngine::sigCallCanceled);
    connect(m_engine, &ORXCoreEngine::sigCallCancelAccepted, this, &ORXQtEngine::sigCallCancelAccepted);
    connect(m_engine, &ORXCoreEngine::sigCallEstablished, this, &ORXQtEngine::sigCallEstablished);
    connect(m_engine, &ORXCoreEngine::sigRinging, this, &ORXQtEngine::sigRinging);
    connect(m_engine, &ORXCoreEngine::sigSessionProgress, this, &ORXQtEngine::sigSessionProgress);
    connect(m_engine, &ORXCoreEngine::sigRecvdSipMessage, this, &ORXQtEngine::sigRecvdSipMessage);
    connect(m_engine, &ORXCoreEngine::sigRecvdSipInfo, this, &ORXQtEngine::sigRecvdSipInfo);
    connect(m_engine, &ORXCoreEngine::sigRecvdSipInfoResponse, this, &ORXQtEngine::sigRecvdSipInfoResponse);
    connect(m_engine, &ORXCoreEngine::sigRecvdRedirectRequest, this, &ORXQtEngine::sigRecvdRedirectRequest);
    connect(m_engine, &ORXCoreEngine::sigNewRegisteredUser, this, &ORXQtEngine::sigNewRegisteredUser);
    connect(m_engine, &ORXCoreEngine::sigRecvdDTMF, this, &ORXQtEngine::sigRecvdDTMF);
    connect(m_engine, &ORXCoreEngine::sigOnHoldFail, this, &ORXQtEngine::sigOnHoldFail);
    connect(m_engine, &ORXCoreEngine::sigOnHoldOk, this, &ORXQtEngine::sigOnHoldOk);
    connect(m_engine, &ORXCoreEngine::sigSipError, this, &ORXQtEngine::sigSipError);
    connect(m_engine, &ORXCoreEngine::sigFileReadingFinished, this, &ORXQtEngine::sigFileReadingFinished);
    connect(m_engine, &ORXCoreEngine::sigRawNetConnectionEstablished, this,
            &ORXQtEngine::sigRawNetConnectionEstablished);
    connect(m_engine, &ORXCoreEngine::sigRawNetConnectionFinished, this,
            &ORXQtEngine::sigRawNetConnectionFinished);
    connect(m_engine, &ORXCoreEngine::sigRequestSipInfoManualResponse, this,
            &ORXQtEngine::sigRequestSipInfoManualResponse);
    connect(m_engine, &ORXCoreEngine::sigRequestSipMessageManualResponse, this,
            &ORXQtEngine::sigRequestSipMessageManualResponse);
}

ORXQtEngine::~ORXQtEngine()
{
    delete m_engine;
}

int ORXQtEngine::init() { return m_engine->init(); }
int ORXQtEngine::shutdown() { return m_engine->shutdown(); }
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
