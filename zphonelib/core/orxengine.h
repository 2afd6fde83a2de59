/*
 * Declares a facade that lets a program drive the call engine through plain ints, bools and
 * standard strings. Work is passed through one pointer, m_engine, to an ORXCoreEngine; the device
 * methods convert texts on the way in and out and hand the engine's numbers back unchanged. Lines,
 * devices, raw network endpoints, accounts and messages are named by bare ints, so the compiler
 * cannot tell one kind of id from another and argument order matters throughout. ORXQtEngine
 * offers the same operations with Qt strings and signals.
 */
#ifndef ORXENGINE_H
#define ORXENGINE_H

#include "calltypes.h"
#include "logtypes.h"
#include "orxdevicetypes.h"
#include "orxeventtype.h"
#include "zphonelib_global.h"

#include <cstdint>
#include <list>
#include <string>

// A forward declaration is enough for the pointer member below, and it spares programs the
// engine's own header with its Qt types.
class ORXCoreEngine;

// The engine's interface for programs without Qt event handling: texts are
// UTF-8 standard strings; events reach the program through the callback or
// the remote signal channel. The settings are read from the current folder.
class ZPHONELIB_EXPORT ORXEngine
{
public:
    // Takes no configuration folder, whereas ORXQtEngine receives one as configDir.
    ORXEngine();
    ~ORXEngine();

    // The object holds a raw engine pointer, so a copy would leave two facades on one engine.
    // Deleting the copy operations also suppresses the implicit moves: pass the object by
    // reference or pointer, and do not keep it by value in a container that relocates its
    // elements.
    ORXEngine(const ORXEngine &) = delete;
    ORXEngine &operator=(const ORXEngine &) = delete;

    int init();
    int shutdown();
    // A plain function pointer: a lambda with captures does not convert to it, so the callback has
    // to reach program state by other means. Test the text for null before building a std::string
    // from it, and look at the event before using the int as a line.
    void registerCallback(ORXEventCallback callback);
    // Returned by value like the other texts here. A pointer taken with c_str() from the unnamed
    // result dangles after that statement, so store the string first.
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
    // Takes a list, while getAvailableAudioCodecs returns a single string, so that result cannot
    // be passed here without being split.
    int setAudioCodecPriority(const std::list<std::string> &names);

    // Call control.
    int startAudioCall(const std::string &destination);
    int startAudioCall(const std::string &destination, const std::string &from);
    // The type of the second argument picks the overload: an int selects a line, a text becomes
    // the from value.
    int startAudioCall(const std::string &destination, int line);
    int startProxiedAudioCall(const std::string &destination);
    int startProxiedAudioCall(const std::string &destination, const std::string &from);
    int startDataCall(const std::string &destination);
    int startDataCall(const std::string &destination, int line);
    int startEncryptedAudioCall(const std::string &scrambledDestination);
    int answerAudioCall(int line);
    int sendSessionProgress(int line);
    int refuseAudioCall(int line);
    int cancelUnansweredAudioCall(int line);
    int stopEstablishedAudioCall(int line);
    int abortCall(int line);
    int redirectIncomingCallToSipAddress(int line, const std::string &address);
    int redirectEstablishedCallToSipAddress(int line, const std::string &address);
    int setLineOnHoldStatus(int line, LineOnHoldStatusType status);
    int getLineOnHoldStatus(int line);
    void setDtmfDeliveryMode(DtmfDeliveryModeType mode);
    // The digit is a char: '5' and the number 5 are different values, yet both compile.
    int sendDtmf(int line, char digit, int durationMs);
    int sendSipInfo(int line, const std::string &payload, const std::string &contentType);
    int terminateRTP(int line);
    int getCallDuration(int line);
    double getCallPacketLoss(int line);
    double getCallJitBuffPktLossPercent(int line);
    // 64 bits wide, as a 32-bit int counting microseconds would overflow after about 35 minutes
    // and 47 seconds. Keep the width when storing the result.
    int64_t getCallCurrentRTTUsecs(int line);
    int64_t getCallJitterUsecs(int line);
    int getRemotePort(int line);
    int getLocalPort(int line);
    std::string getRemoteAddress(int line);
    std::string getCodecInUse(int line);
    std::string getCallInfo(int line);

    // Accounts and SIP methods.
    int addSipAccount(const std::string &username, const std::string &password, const std::string &displayName);
    // The three texts have the same type, so a swapped user name and password compile unnoticed.
    // There is no overload that changes just one of them.
    int modifySipAccount(int account, const std::string &username, const std::string &password, const std::string &displayName);
    int registerSipAccount(int account, bool domainAsRealm);
    int unregisterSipAccount(int account);
    int setActiveSipAccount(int account);
    int setSipAccountExpirationTime(int account, int seconds);
    int sendSipMessage(int account, const std::string &destination, const std::string &text);
    void enableManualSipInfoResponse(bool enable);
    void enableManualSipMessageResponse(bool enable);
    // The first argument is a message id, not the line that sendSipInfo takes or the account that
    // sendSipMessage takes.
    int respondToSipInfo(int msgId, int code, const std::string &payload, const std::string &contentType);
    int respondToSipMessage(int msgId, int code, const std::string &payload, const std::string &contentType);
    int enableSipMethod(const std::string &method);
    int disableSipMethod(const std::string &method);
    std::string getEnabledSipMethods();
    std::string getManualSipMethods();
    int enableDoNotDisturb(bool enable);
    int setSipUserAgentString(const std::string &text);
    std::string getRegisteredUsers();
    int setDefaultSipProxy(const std::string &address, int port);
    int setDefaultSipRegistrar(const std::string &address, int port);
    int setLocalNetworkParams(const std::string &address, int port);
    std::list<std::string> getAvailableNetworkAddresses();

    // Devices, connections, levels and device logging.
    int getAudioInputDevice(const std::string &name, int rate, int bits, int channels);
    int getAudioOutputDevice(const std::string &name, int rate, int bits, int channels);
    int getDefaultAudioInputDevice();
    int getDefaultAudioOutputDevice();
    int connectLineToDevice(int line, int deviceId);
    int connectDeviceToLine(int deviceId, int line);
    int connectLineToLine(int line1, int line2);
    int disconnectLineFromDevice(int line, int deviceId);
    int disconnectDeviceFromLine(int deviceId, int line);
    int disconnectLineFromLine(int line1, int line2);
    int setLineIncomingVolumeLevel(int line, int percent);
    int getLineIncomingVolumeLevel(int line);
    int getLineIncomingPeakLevel(int line, AudioChannelType channel);
    int getLineOutgoingPeakLevel(int line, AudioChannelType channel);
    int pauseLineIncomingAudio(bool pause, int line);
    int pauseLineOutgoingAudio(bool pause, int line);
    int isIncomingAudioLinePaused(int line);
    int isOutgoingAudioLinePaused(int line);
    int enableIncomingLineVad(bool enable, int line);
    int enableOutgoingLineVad(bool enable, int line);
    // Gain control and noise reduction of a line are offered for the incoming side only, whereas
    // pause and VAD have a method for each direction.
    int enableIncomingLineAgc(bool enable, int line);
    std::list<std::string> getAudioDeviceList(AudioDeviceType type);
    std::list<std::string> getAudioInputDeviceList();
    std::list<std::string> getAudioOutputDeviceList();
    int getFileInputDevice(const std::string &path, bool loop, int pauseSeconds);
    int getFileOutputDevice(const std::string &path);
    int disposeFileInputDevice(int id);
    int disposeFileOutputDevice(int id);
    int connectDevices(int inputId, int outputId);
    int disconnectDevices(int inputId, int outputId);
    std::string dumpConnections(bool showEmpty);
    int setDeviceVolumeLevel(int id, int percent);
    int getDeviceVolumeLevel(int id);
    int getDevicePeakLevel(int id, AudioChannelType channel);
    int pauseDevice(bool pause, int id);
    int isDevicePaused(int id);
    int enableDeviceVad(bool enable, int id);
    int setDeviceVadPowerThreshold(int value, int id);
    int setDeviceVadTimeThreshold(int value, int id);
    int enableDeviceAgc(bool enable, int id);
    int enableExpFeature(bool enable, int id);
    int setDevicesDebugLevel(LogLevelType level);
    int setDeviceDebugLevel(LogLevelType level, int id);
    int connectDeviceToRawNetwork(int deviceId, int rawNetId);
    int connectLineToRawNetwork(int line, int rawNetId);
    int connectRawNetworkToDevice(int rawNetId, int deviceId);
    int connectRawNetworkToLine(int rawNetId, int line);
    int connectRawNetworkToRawNetwork(int rawNetId1, int rawNetId2);
    int disconnectDeviceFromRawNetwork(int deviceId, int rawNetId);
    int disconnectLineFromRawNetwork(int line, int rawNetId);
    int disconnectRawNetworkFromDevice(int rawNetId, int deviceId);
    int disconnectRawNetworkFromLine(int rawNetId, int line);
    int disconnectRawNetworkFromRawNetwork(int rawNetId1, int rawNetId2);
    int enableDeviceNoiseReduction(bool enable, int id);
    int enableIncomingLineNoiseReduction(bool enable, int line);
    int setNetworkDeviceAudioParams(int id, int rate, int bits, int channels, int packetMs);
    // The port precedes the address here, the reverse of setDefaultSipProxy and
    // setLocalNetworkParams.
    int getNetworkClientDevice(NetworkProtocolType protocol, int port, const std::string &address);
    int getNetworkServerDevice(NetworkProtocolType protocol, int port, const std::string &address);
    int getRawNetworkPort(int rawNetId);
    int skipRawNetworkOutgoingMilliSecs(int rawNetId, int milliseconds);

private:
    // The device methods dereference this without a null check, so it has to point to a live
    // engine whenever one of them is called.
    ORXCoreEngine *m_engine;
};

#endif // ORXENGINE_H
