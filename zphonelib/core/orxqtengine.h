/*
 * Gives a Qt program one object through which to drive the call engine and hear back from it.
 * Methods carry requests down through m_engine, and events travel the other way as signals. Plain
 * integers name the lines, accounts, devices, raw networks and messages, and many signals carry
 * such a number, so a slot can pass what it receives straight to a method. Since these numbers all
 * share the type int, the compiler can't tell one kind from another, and argument order needs care
 * throughout.
 */
#ifndef ORXQTENGINE_H
#define ORXQTENGINE_H

#include "calltypes.h"
#include "logtypes.h"
#include "orxdevicetypes.h"
#include "orxeventtype.h"
#include "zphonelib_global.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// A forward declaration is enough for the pointer member below, so programs that include this
// header needn't see the engine's own header; source files that call through the pointer include
// orxcoreengine.h.
class ORXCoreEngine;

// The engine's interface for Qt programs: texts are QString, and the
// engine's events arrive as this object's signals in the thread that owns
// it, their texts as owned byte copies.
class ZPHONELIB_EXPORT ORXQtEngine : public QObject
{
    Q_OBJECT

public:
    // With the default argument this is also the default constructor, and explicit keeps a QString
    // from turning silently into an engine. No parent can be passed, so the creator must delete
    // the object or give it a parent with setParent().
    explicit ORXQtEngine(const QString &configDir = QString());
    ~ORXQtEngine() override;

    // A copy would hold the same m_engine pointer as the original, so copying is ruled out at
    // compile time.
    ORXQtEngine(const ORXQtEngine &) = delete;
    ORXQtEngine &operator=(const ORXQtEngine &) = delete;

    // Returns a result code, which a constructor can't do, so starting up is a step apart from
    // creating the object.
    int init();
    int shutdown();
    void registerCallback(ORXEventCallback callback);
    QString getVersionInfo();
    QString getErrorMessage(int code);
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

    int enableAudioCodec(const QString &name);
    int disableAudioCodec(const QString &name);
    QString getAvailableAudioCodecs();
    int setAudioCodecPriority(const QStringList &names);

    // Call control.
    int startAudioCall(const QString &destination);
    // The type of the second argument picks the overload: startAudioCall(d, 2) chooses the line,
    // while startAudioCall(d, QStringLiteral("x")) sets the from text.
    int startAudioCall(const QString &destination, const QString &from);
    int startAudioCall(const QString &destination, int line);
    int startProxiedAudioCall(const QString &destination);
    int startProxiedAudioCall(const QString &destination, const QString &from);
    int startDataCall(const QString &destination);
    int startDataCall(const QString &destination, int line);
    int startEncryptedAudioCall(const QString &scrambledDestination);
    int answerAudioCall(int line);
    int sendSessionProgress(int line);
    int refuseAudioCall(int line);
    int cancelUnansweredAudioCall(int line);
    int stopEstablishedAudioCall(int line);
    int abortCall(int line);
    int redirectIncomingCallToSipAddress(int line, const QString &address);
    int redirectEstablishedCallToSipAddress(int line, const QString &address);
    int setLineOnHoldStatus(int line, LineOnHoldStatusType status);
    int getLineOnHoldStatus(int line);
    void setDtmfDeliveryMode(DtmfDeliveryModeType mode);
    // Takes a single character, so a sequence of digits needs one call for each.
    int sendDtmf(int line, char digit, int durationMs);
    int sendSipInfo(int line, const QString &payload, const QString &contentType);
    int terminateRTP(int line);
    int getCallDuration(int line);
    // A double keeps the fraction that an int would cut off.
    double getCallPacketLoss(int line);
    double getCallJitBuffPktLossPercent(int line);
    // Microseconds are counted in 64 bits because a 32-bit int would overflow after 2,147,483,647
    // of them, about 36 minutes.
    qint64 getCallCurrentRTTUsecs(int line);
    qint64 getCallJitterUsecs(int line);
    int getRemotePort(int line);
    int getLocalPort(int line);
    QString getRemoteAddress(int line);
    QString getCodecInUse(int line);
    QString getCallInfo(int line);

    // Accounts and SIP methods.
    int addSipAccount(const QString &username, const QString &password, const QString &displayName);
    // Three neighbouring texts share one type, so swapping the password and the display name still
    // compiles; keep the order used by addSipAccount, after the account number.
    int modifySipAccount(int account, const QString &username, const QString &password, const QString &displayName);
    int registerSipAccount(int account, bool domainAsRealm);
    int unregisterSipAccount(int account);
    int setActiveSipAccount(int account);
    int setSipAccountExpirationTime(int account, int seconds);
    int sendSipMessage(int account, const QString &destination, const QString &text);
    void enableManualSipInfoResponse(bool enable);
    void enableManualSipMessageResponse(bool enable);
    // The msgId parameter corresponds to the number carried by sigRequestSipInfoManualResponse; a
    // slot should keep that number until it answers.
    int respondToSipInfo(int msgId, int code, const QString &payload, const QString &contentType);
    // Pairs in the same way with sigRequestSipMessageManualResponse, so an id from one signal
    // belongs with its own respond method.
    int respondToSipMessage(int msgId, int code, const QString &payload, const QString &contentType);
    int enableSipMethod(const QString &method);
    int disableSipMethod(const QString &method);
    QString getEnabledSipMethods();
    QString getManualSipMethods();
    int enableDoNotDisturb(bool enable);
    int setSipUserAgentString(const QString &text);
    QString getRegisteredUsers();
    int setDefaultSipProxy(const QString &address, int port);
    int setDefaultSipRegistrar(const QString &address, int port);
    int setLocalNetworkParams(const QString &address, int port);
    QStringList getAvailableNetworkAddresses();

    // Devices, connections, levels and device logging.
    int getAudioInputDevice(const QString &name, int rate, int bits, int channels);
    int getAudioOutputDevice(const QString &name, int rate, int bits, int channels);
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
    // The result is an int, not a bool, and a bare if would take any nonzero value, even a
    // negative one, as paused.
    int isIncomingAudioLinePaused(int line);
    int isOutgoingAudioLinePaused(int line);
    int enableIncomingLineVad(bool enable, int line);
    int enableOutgoingLineVad(bool enable, int line);
    int enableIncomingLineAgc(bool enable, int line);
    QStringList getAudioDeviceList(AudioDeviceType type);
    QStringList getAudioInputDeviceList();
    QStringList getAudioOutputDeviceList();
    int getFileInputDevice(const QString &path, bool loop, int pauseSeconds);
    int getFileOutputDevice(const QString &path);
    // Among the devices reached through this class, only file devices have dispose methods, one
    // for each direction.
    int disposeFileInputDevice(int id);
    int disposeFileOutputDevice(int id);
    int connectDevices(int inputId, int outputId);
    int disconnectDevices(int inputId, int outputId);
    QString dumpConnections(bool showEmpty);
    int setDeviceVolumeLevel(int id, int percent);
    int getDeviceVolumeLevel(int id);
    int getDevicePeakLevel(int id, AudioChannelType channel);
    int pauseDevice(bool pause, int id);
    int isDevicePaused(int id);
    int enableDeviceVad(bool enable, int id);
    // The value precedes the id, the reverse of setDeviceVolumeLevel.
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
    int getNetworkClientDevice(NetworkProtocolType protocol, int port, const QString &address);
    int getNetworkServerDevice(NetworkProtocolType protocol, int port, const QString &address);
    int getRawNetworkPort(int rawNetId);
    int skipRawNetworkOutgoingMilliSecs(int rawNetId, int milliseconds);

signals:
    // No signal name is overloaded, which lets a connect() call write
    // &ORXQtEngine::sigRegistrationOk without a cast to choose a version.
    void sigRegistrationOk2(QByteArray, QByteArray);
    void sigRegistrationFail2(QByteArray, QByteArray);
    void sigRegistrationOk(int accountnum);
    void sigRegistrationFail(int accountnum);
    // Signal arguments are limited to int, char and QByteArray, types that Qt's meta-object system
    // already knows, so queued connections can store them without qRegisterMetaType(). Passing
    // QByteArray by value costs little, since its data is shared until written to.
    void sigIncomingAudioCall(int line, QByteArray caller, QByteArray callee);
    void sigCallFinished(int line);
    void sigCallRefused(int line);
    void sigCallCanceled(int line);
    void sigCallCancelAccepted(int line);
    void sigCallEstablished(int line);
    void sigRinging(int line);
    void sigSessionProgress(int line);
    void sigRecvdSipMessage(int line, QByteArray sender, QByteArray recipient, QByteArray msg);
    void sigRecvdSipInfo(int line, QByteArray msg);
    void sigRecvdSipInfoResponse(int line, QByteArray msg);
    void sigRecvdRedirectRequest(int line, QByteArray redirectTo);
    void sigNewRegisteredUser(QByteArray contact);
    void sigRecvdDTMF(int line, char dtmf);
    void sigOnHoldFail(int line);
    void sigOnHoldOk(int line);
    void sigSipError(int line, int errcode, QByteArray msg);
    void sigFileReadingFinished(int fileidx);
    void sigRawNetConnectionEstablished(int rawNetId);
    void sigRawNetConnectionFinished(int rawNetId);
    void sigRequestSipInfoManualResponse(int msgId);
    void sigRequestSipMessageManualResponse(int msgId);

private:
    // The device methods use this pointer without a null check, so it must be set before the first
    // of them is called and stay valid until the last has returned.
    ORXCoreEngine *m_engine;
};

#endif // ORXQTENGINE_H
