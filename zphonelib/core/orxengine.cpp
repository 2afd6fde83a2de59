#include "orxengine.h"

#include "orxcoreengine.h"
#include "stdtextconversion.h"

namespace {

QString fromStd(const std::string &text) { return StdTextConversion::fromStd(text); }
std::string toStd(const QString &text) { return StdTextConversion::toStd(text); }

} // namespace

ORXEngine::ORXEngine()
    : m_engine(new ORXCoreEngine(QString()))
{
}

ORXEngine::~ORXEngine()
{
    delete m_engine;
}

int ORXEngine::init() { return m_engine->init(); }
int ORXEngine::shutdown() { return m_engine->shutdown(); }
void ORXEngine::registerCallback(ORXEventCallback callback) { m_engine->registerCallback(callback); }
std::string ORXEngine::getVersionInfo() { return toStd(m_engine->getVersionInfo()); }
std::string ORXEngine::getErrorMessage(int code) { return toStd(m_engine->getErrorMessage(code)); }
void ORXEngine::printDB() { m_engine->printDB(); }
int ORXEngine::enableSipOptionsKeepalives(bool enable) { return m_engine->enableSipOptionsKeepalives(enable); }
int ORXEngine::enableAudioCodec(const std::string &name) { return m_engine->enableAudioCodec(fromStd(name)); }
int ORXEngine::disableAudioCodec(const std::string &name) { return m_engine->disableAudioCodec(fromStd(name)); }
std::string ORXEngine::getAvailableAudioCodecs() { return toStd(m_engine->getAvailableAudioCodecs()); }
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
