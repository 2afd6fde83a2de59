#ifndef ORXCOREENGINE_H
#define ORXCOREENGINE_H

#include "logtypes.h"
#include "orxeventtype.h"
#include "zphonelib_global.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>

class CodecFactory;
class EngineSettings;
class ExternalLogger;
class InternalLogger;
class MoIpLineManager;
class RemoteSignalChannel;
class SlotListener;
class TimeTicker;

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

private:
    static constexpr int ByteBlockSize = 35;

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
                     bool processEvents, const char *what);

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
};

#endif // ORXCOREENGINE_H
