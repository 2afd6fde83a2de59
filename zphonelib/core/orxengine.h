#ifndef ORXENGINE_H
#define ORXENGINE_H

#include "logtypes.h"
#include "orxeventtype.h"
#include "zphonelib_global.h"

#include <list>
#include <string>

class ORXCoreEngine;

// The engine's interface for programs without Qt event handling: texts are
// UTF-8 standard strings; events reach the program through the callback or
// the remote signal channel. The settings are read from the current folder.
class ZPHONELIB_EXPORT ORXEngine
{
public:
    ORXEngine();
    ~ORXEngine();

    ORXEngine(const ORXEngine &) = delete;
    ORXEngine &operator=(const ORXEngine &) = delete;

    int init();
    int shutdown();
    void registerCallback(ORXEventCallback callback);
    std::string getVersionInfo();
    std::string getErrorMessage(int code);
    void printDB();
    int enableSipOptionsKeepalives(bool enable);
    int setMaxUsableLines(int count);
    int setInternalAudioFormat(int rate, int bits, int channels);
    int getNumberOfFreeLines();
    int getNumberOfBusyLines();
    int getRemoteSignalPort();

    int setModuleDebugLevel(LogLevelType level, ModuleNameType module);
    int setLogfileMaxSize(int size);
    int setLogfileRotationRange(int count);

    int enableAudioCodec(const std::string &name);
    int disableAudioCodec(const std::string &name);
    std::string getAvailableAudioCodecs();
    int setAudioCodecPriority(const std::list<std::string> &names);

private:
    ORXCoreEngine *m_engine;
};

#endif // ORXENGINE_H
