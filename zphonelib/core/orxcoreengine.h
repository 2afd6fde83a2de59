#ifndef ORXCOREENGINE_H
#define ORXCOREENGINE_H

#include "calltypes.h"
#include "logtypes.h"
#include "orxdevicetypes.h"
#include "orxeventtype.h"
#include "rtpportcounter.h"
#include "zphonelib_global.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <array>
#include <atomic>

class CodecFactory;
struct CodecParams;
class EngineLinePool;
class EngineSettings;
class ExternalLogger;
class InternalLogger;
class MoIpLine;
class MoIpLineManager;
class RemoteSignalChannel;
class SipAccount;
class SipHandler;
class SlotListener;
class TimeTicker;
class AudioReaderThread;
class AudioWriterThread;
class VirtualDevice;
class VirtualInputDevice;
class VirtualOutputDevice;

// The softphone engine: one object per process that owns the engine thread
// (with its own event loop), starts and stops the engine's parts and answers
// every operation with a result code. Every public operation runs in the
// caller's thread; only init() and shutdown() block.
class ZPHONELIB_EXPORT ORXCoreEngine : public QThread
{
    Q_OBJECT

public:
    explicit ORXCoreEngine(const QString &configDir = QString());
    ~ORXCoreEngine() override;

    int init();
    int shutdown();

    void registerCallback(ORXEventCallback callback);
    QString getVersionInfo() const;
    QString getErrorMessage(int code) const;
    void printDB() const;

    int enableSipOptionsKeepalives(bool enable);
    int setMaxUsableLines(int count);
    int setInternalAudioFormat(int rate, int bits, int channels);
    int getNumberOfFreeLines() const;
    int getNumberOfBusyLines() const;
    int getRemoteSignalPort() const;

    int setModuleDebugLevel(LogLevelType level, ModuleNameType module);
    int setLogfileMaxSize(int size);
    int setLogfileRotationRange(int count);

    int enableAudioCodec(const QString &name);
    int disableAudioCodec(const QString &name);
    QString getAvailableAudioCodecs();
    int setAudioCodecPriority(const QStringList &names);

    // Call control: each operation that names a line answers -41 for a
    // number outside the usable lines, and -1 before init.
    int startAudioCall(const QString &destination);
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
    int sendDtmf(int line, char digit, int durationMs);
    int sendSipInfo(int line, const QString &payload, const QString &contentType);
    int terminateRTP(int line);
    int getCallDuration(int line);
    double getCallPacketLoss(int line);
    double getCallJitBuffPktLossPercent(int line);
    qint64 getCallCurrentRTTUsecs(int line);
    qint64 getCallJitterUsecs(int line);
    int getRemotePort(int line);
    int getLocalPort(int line);
    QString getRemoteAddress(int line);
    QString getCodecInUse(int line);
    QString getCallInfo(int line);

    // Accounts and SIP methods. Account number n >= 1 names list position
    // n - 1, n <= 0 position n.
    int addSipAccount(const QString &username, const QString &password, const QString &displayName);
    int modifySipAccount(int account, const QString &username, const QString &password,
                         const QString &displayName);
    int registerSipAccount(int account, bool domainAsRealm);
    int unregisterSipAccount(int account);
    int setActiveSipAccount(int account);
    int setSipAccountExpirationTime(int account, int seconds);
    int sendSipMessage(int account, const QString &destination, const QString &text);
    void enableManualSipInfoResponse(bool enable);
    void enableManualSipMessageResponse(bool enable);
    int respondToSipInfo(int msgId, int code, const QString &payload, const QString &contentType);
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
    QStringList getAudioDeviceList(AudioDeviceType type);
    QStringList getAudioInputDeviceList();
    QStringList getAudioOutputDeviceList();
    int getAudioInputDevice(const QString &name, int rate, int bits, int channels);
    int getAudioOutputDevice(const QString &name, int rate, int bits, int channels);
    int getDefaultAudioInputDevice();
    int getDefaultAudioOutputDevice();
    int getFileInputDevice(const QString &path, bool loop, int pauseSeconds);
    int getFileOutputDevice(const QString &path);
    int disposeFileInputDevice(int id);
    int disposeFileOutputDevice(int id);
    int connectDevices(int inputId, int outputId);
    int disconnectDevices(int inputId, int outputId);
    int connectLineToDevice(int line, int deviceId);
    int connectDeviceToLine(int deviceId, int line);
    int connectLineToLine(int line1, int line2);
    int disconnectLineFromDevice(int line, int deviceId);
    int disconnectDeviceFromLine(int deviceId, int line);
    int disconnectLineFromLine(int line1, int line2);
    QString dumpConnections(bool showEmpty);
    int setDeviceVolumeLevel(int id, int percent);
    int getDeviceVolumeLevel(int id);
    int setLineIncomingVolumeLevel(int line, int percent);
    int getLineIncomingVolumeLevel(int line);
    int getDevicePeakLevel(int id, AudioChannelType channel);
    int getLineIncomingPeakLevel(int line, AudioChannelType channel);
    int getLineOutgoingPeakLevel(int line, AudioChannelType channel);
    int pauseDevice(bool pause, int id);
    int isDevicePaused(int id);
    int pauseLineIncomingAudio(bool pause, int line);
    int pauseLineOutgoingAudio(bool pause, int line);
    int isIncomingAudioLinePaused(int line);
    int isOutgoingAudioLinePaused(int line);
    int enableDeviceVad(bool enable, int id);
    int enableIncomingLineVad(bool enable, int line);
    int enableOutgoingLineVad(bool enable, int line);
    int setDeviceVadPowerThreshold(int value, int id);
    int setDeviceVadTimeThreshold(int value, int id);
    int enableDeviceAgc(bool enable, int id);
    int enableIncomingLineAgc(bool enable, int line);
    int enableExpFeature(bool enable, int id);
    int setDevicesDebugLevel(LogLevelType level);
    int setDeviceDebugLevel(LogLevelType level, int id);
    // Network audio devices and raw network links: not part of this engine.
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
    int getNetworkInputDevice(int id);
    int getNetworkOutputDevice(int id);
    int getRawNetworkPort(int rawNetId);
    int skipRawNetworkOutgoingMilliSecs(int rawNetId, int milliseconds);

    // Reports about a line that the facade has posted to its own thread and
    // not yet handed over there. While a line has any, no new call takes
    // it: a late report of its last call (a refusal handled after the
    // application started another call) would be taken for the new call's.
    void lineReportPosted(int line);
    void lineReportHandedOver(int line);
    bool hasLineReportsInFlight(int line) const;

signals:
    void sigInitDone();
    void requestInternalShutdown();

    // Engine events. Text arguments are owned copies, safe to read in
    // whatever thread the signal is delivered to.
    void sigRegistrationOk2(QByteArray, QByteArray);
    void sigRegistrationFail2(QByteArray, QByteArray);
    void sigRegistrationOk(int accountnum);
    void sigRegistrationFail(int accountnum);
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

protected:
    void run() override;

private slots:
    void slotInitDone();
    void slotShutdownDone();
    void internal_shutdown();

    // SIP user agent life cycle (engine thread).
    void slotSipShutdownDone();
    void slotListEnabledMethods(const char *list);
    void slotListManualMethods(const char *list);

    // Engine events. The SIP slots run in the engine thread while the user
    // agent handles an event: their texts are valid only during the call.
    void sipReceivedInvite(int line, const char *caller, const char *callee);
    void sipReceived180(int line);
    void sipReceivedCallAccepted(int line, const char *sdp);
    void sipReceivedCallActive(int line);
    void sipReceivedSessionProgress(int line, const char *sdp);
    void sipReceivedBye(int line);
    void sipReceivedTransferAnswer(int line, int status);
    void sipReceivedNegotiationError(int line);
    void sipReceivedCallCancel(int line);
    void sipReceivedCallRefusal(int line);
    void sipReceivedCancelAck(int line);
    void sipReceivedCallTerminated(int line);
    void sipReceivedReferTo(int line, const char *target);
    void sipReceivedInfo(int line, const char *body);
    void sipReceivedInfoResponse(int line, const char *body);
    void sipReceivedDtmf(int line, const char *body);
    void sipReceivedMessage(int line, const char *sender, const char *recipient, const char *body);
    void sipReceivedRegisterOk(int index);
    void sipReceivedRegisterFail(int index);
    void sipReceivedRegisterOk2(const char *from, const char *callId);
    void sipReceivedRegisterFail2(const char *from, const char *callId);
    void sipReceivedUserRegistration(const QByteArray &contact);
    void sipReceivedOnHoldRequestOk(int line, const char *sdp);
    void sipReceivedOnHoldRequestFail(int line);
    void sipReceivedErrorResponse(int line, int status, const char *phrase);
    void rtpReceivedDtmfStart(int line, char digit);
    void rtpReceivedDtmfStop(int line, char digit, int duration);
    void fileReadingFinished(int deviceId);

private:
    static constexpr int ByteBlockSize = 35;

    // Engine events: the application callback and the signal channel's
    // record for one event (text may be null).
    void emitOrxSignal(ORXEventType event, int line, const char *text);
    void connectEventSlots();
    bool isUsableLine(int line) const;
    void reportDigit(int line, char digit, const char *eventText);
    // sigCallFinished and event 3 for the line; its call is over for the
    // application.
    void reportCallFinished(int line);

    void fillResultTexts();
    void createLogWriters();
    void applyLogSettings();
    void applyModuleLevel(LogLevelType level, ModuleNameType module);
    void startAudioLibrary();
    void openRemoteSignalChannel();
    void closeRemoteSignalChannel();
    // Polls flag every 50 ms until it equals wanted or stopEarly is set;
    // once the wait passes its bound a critical line is logged (once).
    void waitForFlag(const std::atomic<bool> &flag, const std::atomic<bool> *stopEarly,
                     bool processEvents, const char *what, bool wanted = true);

    // SIP user agent: created by the engine thread at start, taken down and
    // deleted by the internal shutdown.
    bool startSipHandler();
    void connectSipNotifier();
    void stopSipHandler();

    // Call control helpers.
    void fillHoldStateMap();
    // 0 when the line may be used, -1 before init, -41 outside the usable lines.
    int checkLine(int line) const;
    QString parseSipAddress(const QString &address);
    int startCall(MoIpLine *line, const QString &destination, int flow, const QString &from,
                  const QString &proxy);
    int placeSipCall(const QString &destination, MoIpLine *line, int flow, const QString &from,
                     const QString &proxy);
    // Puts the line's negotiated media to work (MoIpLine::applyNegotiatedMedia).
    int setupLineCodec(int line);
    // Ends a call whose final answer has come (BYE), the line closing.
    void endAcceptedCall(MoIpLine *moip);
    // Creates the line's RTP session on the next port; 0 or the session's code.
    int createMediaFlow(MoIpLine *line);
    // Cancels every call placed and not answered yet (before a shutdown).
    void cancelPlacedCalls();
    // The RTP session of an incoming call to answer; the call is refused
    // with 488 when it cannot be created.
    int createAnswerMediaFlow(int line);
    // Negotiated codec, RTP session and codec binding of an incoming call;
    // the call is refused with 488 when one of them fails.
    int prepareAnswerMedia(int line, const char *codecFailureText);
    // Answers a ringing call whose INVITE had no offer with ours.
    int answerWithOffer(int line);

    // Account helpers.
    // The account for an account number, or null (refusal logged by the caller).
    SipAccount *accountFor(int account) const;
    int accountPosition(int account) const;

    // Devices and connections (orxcoreengine_devices.cpp).
    static constexpr int MaxConnections = 500;
    static VirtualInputDevice *findVidById(int id);
    static VirtualOutputDevice *findVodById(int id);
    static VirtualDevice *findVdById(int id);
    void createDefaultDevices();
    void disconnectAllVDs();
    void disposeVDs();
    // The audio library's device of that name on its default host interface
    // with channels in the asked direction (the last one listed); -1.
    int findAudioLibraryDevice(const QString &name, bool input) const;
    // 0 with the line's RTP receiver and sender; -1 before init, -41 for a
    // line number outside the usable lines.
    int lineDevices(int line, VirtualInputDevice **receiver, VirtualOutputDevice **sender) const;
    int connectUnderLock(int inputId, int outputId);
    int disconnectUnderLock(int inputId, int outputId);
    bool startDeviceThread(VirtualDevice *device);
    void awaitDeviceThread(VirtualDevice *device);
    void awaitPendingChange(VirtualOutputDevice *output);
    int disposeFileDevice(VirtualDevice *device, bool isFileDevice);
    // Serialises connections, disconnections, file-device disposal and the
    // connection dump; taken before either device-list lock.
    QMutex m_connectionMutex;
    std::atomic<int> m_connectionCount{0};
    // "Microphone" and "Speakers", created at every start.
    AudioReaderThread *m_defaultInputDevice = nullptr;
    AudioWriterThread *m_defaultOutputDevice = nullptr;

    EngineSettings *m_settings = nullptr;
    CodecFactory *m_codecFactory = nullptr;
    InternalLogger *m_coreLogger = nullptr;
    ExternalLogger *m_devicesWriter = nullptr;
    ExternalLogger *m_codecsWriter = nullptr;
    ExternalLogger *m_generalWriter = nullptr;
    MoIpLineManager *m_lineManager = nullptr;
    // Created by the first start, kept running until destruction.
    TimeTicker *m_mediaClock = nullptr;
    SlotListener *m_slotListener = nullptr;
    // Created, opened, closed and deleted in the engine thread; the port is
    // what other threads read.
    RemoteSignalChannel *m_remoteSignal = nullptr;
    std::atomic<int> m_remoteSignalPort{-506};
    QThread *m_engineThread = nullptr;
    QString m_logFolder;
    QString m_configDir;
    std::atomic<int> m_startResult{0};
    char m_byteBlock1[ByteBlockSize];
    char m_byteBlock2[ByteBlockSize];
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_startFailed{false};
    std::atomic<bool> m_shutdownDone{false};
    std::atomic<bool> m_optionsKeepalive{true};
    bool m_audioLibraryStarted = false;
    std::atomic<ORXEventCallback> m_callback{nullptr};
    QMap<int, QString> m_resultTexts;

    // Call control and accounts.
    // Created in the engine thread at start, deleted at shutdown.
    std::atomic<int> m_dtmfDeliveryMode{DTMF_SIP_INFO};
    std::atomic<int> m_activeAccount{-1};
    RtpPortCounter m_rtpPorts;
    QMap<int, int> m_holdStateMap;

    // What the application knows of the call on each line, so that the end
    // of every call it was told of reaches it once, whichever way the call
    // ends: by an event of its own (BYE, CANCEL, a refusal), by the
    // application's own request, or only by the stack's end of the dialog
    // (a BYE before the ACK, an ACK that never comes). Written from the
    // engine thread and from the application's.
    enum CallPhase { NoCall = 0, CallRinging = 1, CallAnswered = 2, CallPlaced = 3 };
    static constexpr int CallPhaseLines = 10;
    void setCallPhase(int line, CallPhase phase);
    CallPhase takeCallPhase(int line);
    // The application was told of the call ringing and not yet of its end.
    bool isCallRinging(int line) const;
    // Ringing -> answered; false when the call is over already.
    bool markCallAnswered(int line);
    std::array<std::atomic<int>, CallPhaseLines> m_callPhase{};
    std::array<std::atomic<int>, CallPhaseLines> m_lineReportsInFlight{};
    // Reserves a line for a new call: the one given, or the first free one
    // (line -1); none that has reports of its last call in flight.
    MoIpLine *takeLineForNewCall(int line = -1);

    // SIP user agent and its view of the call lines; both live in the engine
    // thread and exist from the start to the internal shutdown.
    SipHandler *m_sipHandler = nullptr;
    EngineLinePool *m_sipLinePool = nullptr;
    std::atomic<bool> m_sipShutdownPending{false};
    // Events reported from the host thread reach the signal channel while
    // the engine thread may be closing it.
    QMutex m_remoteSignalLock;
};

#endif // ORXCOREENGINE_H
