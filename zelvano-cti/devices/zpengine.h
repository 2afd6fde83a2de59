#ifndef ZPENGINE_H
#define ZPENGINE_H

#include "logger.h"
#include "rvnl.h"
#include "settings/zaudiodeviceprovider.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class AudioEndpointEnumerator;
class AudioEndpointVolume;
class MySpokesIntegration;
class ORXQtEngine;
class Spokes;
class ZAudioDevice;
class ZPAccount;

// The program's one point of contact with the softphone engine: it starts
// the engine, registers the account of the engine settings file, chooses the
// microphone, speaker and ring device, plays the telephone tones, controls
// the calls and reports every call event as a signal. Lives in the GUI
// thread; the engine's events arrive queued.
//
// Sources by concern: zpengine.cpp (life cycle and account),
// zpengine_devices.cpp (device choice), zpengine_tones.cpp,
// zpengine_volumes.cpp (volumes and headset), zpengine_calls.cpp (call
// operations), zpengine_events.cpp (engine call events).
class ZPEngine : public QObject, public ZAudioDeviceProvider
{
    Q_OBJECT

public:
    // serviceCodes: the main window's map of PBX service codes, kept for it.
    explicit ZPEngine(QMap<QString, QString> *serviceCodes);
    ~ZPEngine() override;

    ZPEngine(const ZPEngine &) = delete;
    ZPEngine &operator=(const ZPEngine &) = delete;

    int start();
    int shutdown();
    // The same shutdown for a thread that must not serve its events while
    // it waits (the engine's own wait serves the waiting thread's events):
    // the wait happens on a thread of its own while this one blocks.
    int shutdownWithoutEvents();
    // Lets the engine go without waiting for it: it stops on a thread of its
    // own and is deleted once it has (ZEngineShutdown). The wrapper is
    // without an engine from then on.
    void shutdownInBackground();
    int getNumberOfFreeLines();

    bool setupDevices();
    QList<ZAudioDevice *> getAudioInputDeviceList() const override;
    QList<ZAudioDevice *> getAudioOutputDeviceList() const override;

    // Tones.
    bool startRinging(int line);
    void stopRinging();
    bool startCallNotice(int line);
    void stopCallNotice();
    bool startRemoteRinging(int line);
    void stopRemoteRinging();
    bool startBusyTone(int line);
    void stopBusyTone();
    bool startCongestionTone();
    void stopCongestionTone();
    bool isRemoteRingingPlaying() const;
    bool isBusyTonePlaying() const;
    bool isCongestionTonePlaying() const;

    // Volumes in percent; read back on the engine's scale 0 to 64, or as
    // the headset endpoint's scalar 0.0 to 1.0.
    int setInputAudioValue(int percent);
    int setOutputAudioValue(int percent);
    double getInputAudioValue();
    double getOutputAudioValue();
    void setHeadsetMute(bool mute);
    bool isMicOnHeadset() const;
    bool isSpeakerOnHeadset() const;

    // Calls.
    int startAudioCall(const QString &callee);
    int refuseAudioCall(int line);
    bool isLineActive(int line);
    int unattendedTransferEstablishedCall(int line, const QString &target);
    int transferEstablishedCall(int line, const QString &number);
    int transferIncomingCall(int line, const QString &number);
    void parkCall(int line);

    // The audio paths of the calls: the line the microphone feeds and the
    // line played on the speaker, -1 when none; the line last routed.
    int micLine() const { return m_micLine; }
    int speakerLine() const { return m_speakerLine; }
    int currentLine() const { return m_currentLine; }
    int micDeviceId() const { return m_micDeviceId; }
    int speakerDeviceId() const { return m_speakerDeviceId; }
    int ringDeviceId() const { return m_ringDeviceId; }
    bool isRegistered() const { return m_registered; }
    ORXQtEngine *engine() const { return m_engine; }

public slots:
    bool init();
    bool isStarted() const;
    ZPAccount *getAccount() const;
    QString getRegistrarIp() const;
    int registerSipAccount();
    int unregisterSipAccount();
    int enableDoNotDisturb(bool enable);

    int answerAudioCall(int line);
    void hangupAudioCall(int line);
    int holdCall(int line, bool active);
    int processDtmfSequence(int line, const QString &digits);
    void recordCall(int line);
    void requestCallDuration(int line);
    void requestOutgoingPeakLevel(int line);
    void updateCodecsOrder(const QString &codecs);

    void onFileReadingFinished(int playerId);
    void updateOutputDeviceVolume();
    void PlantronicsHeadsetAttached(const QString &device);
    void PlantronicsHeadsetDetached(const QString &device);

signals:
    void sigRegistrationOk();
    void sigUnregistrationOk();
    void sigRegistrationFail();
    // The far end answered: told before the sound devices are routed to the
    // line (which can hold the thread while a sound card settles), so the
    // window can show the call in conversation at once. sigCallEstablished
    // follows once the devices are routed.
    void sigCallAnswered(int line);
    void sigCallEstablished(int line);
    void sigCallTerminated(int line);
    void sigRemoteRinging(int line);
    void sigCallDuration(int line, int seconds);
    void sigOutgoingPeakLevel(int line, int level);
    void sigOnHoldOk(qulonglong line, bool active);
    void sigOnHoldFailed(qulonglong line);
    void sigIncomingAudioCall(qulonglong line, QString caller);
    void sigCallCanceled(int line);
    void sigErrorReceived(int code);
    void sigSipErrorReceived(int line, int sipCode, QByteArray text);
    void sigError(int severity, QString text);
    void sigMuteChanged(bool muted);
    void sigUpdatedOutputDevVolume(double volume);
    void sigPlantronicsHeadsetAttached(QString device, QString input, QString output);
    void sigPlantronicsHeadsetDetached(QString device);
    void sigNotify(QString text);
    void sigPlantronicsHangupRequest(qulonglong line);
    void sigPlantronicsAnswerRequest(qulonglong line);

private slots:
    void registerAccountOk(int account);
    void registerAccountFailed(int account);
    void callEstablished(int line);
    void callTerminated(int line);
    void remoteRinging(int line);
    void onHoldOk(int line);
    void onHoldFailed(int line);
    void onSessionProgress(int line);
    void callCanceled(int line);
    void outgoingCallEnded(int line);
    // A call's final error status: the call is over and its line free.
    void callFailed(int line);
    void incomingAudioCall(int line, QByteArray from, QByteArray to);

private:
    // The engine's answer to a cancel when the line's call is not one that
    // rings: it has ended or is ending.
    static constexpr int NoCallToCancel = -42;
    // The engine's start result when its SIP address is held by another
    // program.
    static constexpr int PortInUse = -600;

    Logger &log(RVNL::LogMessagePriorityType priority, const char *function);
    QString engineText(int code);
    // What the user is told when the engine did not start.
    QString startFailureText() const;
    // After the engine's shutdown: the engine goes once it has stopped.
    int finishShutdown(int result);

    void readSipDefaults();
    void loadAccounts();
    void connectEngine();

    // The call of the line rings no more: the tones stop when no other call
    // rings.
    void stopAlertingFor(int line);
    // The marks below belong to one call: its end, however it comes, takes
    // them with it. A call that never starts (an answer never acknowledged,
    // a refusal, a deflection) leaves no start report to clear them, and a
    // mark left behind would be applied to the next call on the line.
    void forgetCallMarks(int line);
    // A new call has taken the line: what an earlier call left there is not
    // this call's.
    void dropStaleMarks(int line, const char *function);
    // The engine goes: no call of it is left.
    void forgetAllCalls();
    // The levels last set through setInputAudioValue and
    // setOutputAudioValue, given to the engine devices now chosen.
    void applyUserLevels();
    void makeTonePlayers();
    void stopSpeakerTones();
    bool connectHeadsetSink();
    void dropHeadsetSink();
    // Which devices the settings file names; the others are left to the
    // system's defaults without a notice.
    struct NamedDevices
    {
        bool mic = false;
        bool speaker = false;
        bool ring = false;
    };
    NamedDevices chooseDevices();
    // The live audio paths and the devices they were on when a device
    // change began.
    struct LivePaths
    {
        int micLine = -1;
        int speakerLine = -1;
        int ringingTone = -1;
        int mic = -1;
        int speaker = -1;
        int ring = -1;
    };
    LivePaths livePaths() const;
    // Takes the paths off their devices; safe in a thread of its own.
    void releaseLiveAudio(const LivePaths &paths);
    // Puts the released paths that still exist on the given devices.
    void routeLiveAudio(const LivePaths &released, int mic, int speaker, int ring);
    bool initAudioEndpointControl();
    void attachCaptureEndpointVolume(const QString &name);
    void attachRenderEndpointVolume(const QString &name);
    std::unique_ptr<AudioEndpointVolume> findEndpointVolume(bool capture, const QString &name);

    // Unroutes the microphone from the line and the line from the speaker;
    // the markers are reset only when they name that line.
    void unrouteLine(int line);
    enum class HeadsetNotice { IncomingCall, OutgoingCall, EndCall, HoldCall, ResumeCall };
    // Tells the headset kit about a call, only while the speaker is the
    // headset's and the kit is connected.
    void tellHeadset(HeadsetNotice notice, int line, const QString &contact = QString());
    QString buildSipTarget(const QString &number) const;
    static QString formatCallerId(const QString &from);

    ZPAccount *m_account = nullptr;
    ORXQtEngine *m_engine = nullptr;
    int m_micDeviceId = -1;
    int m_speakerDeviceId = -1;
    int m_ringDeviceId = -1;
    int m_callNoticeToneId = -1;
    int m_ringingToneId = -1;
    int m_busyToneId = -1;
    int m_congestionToneId = -1;
    int m_remoteRingingToneId = -1;
    int m_currentLine = -1;
    QString m_engineIniPath;
    QString m_settingsFolder;
    QString m_registrarIp;
    QString m_registrarPort;
    bool m_remoteRingingPlaying = false;
    bool m_busyTonePlaying = false;
    bool m_congestionTonePlaying = false;
    bool m_callNoticePlaying = false;
    bool m_registered = false;
    QList<ZAudioDevice *> m_inputDevices;
    QList<ZAudioDevice *> m_outputDevices;
    // Records of the lists above that have a Qt audio device of their own.
    QSet<const ZAudioDevice *> m_qtMatched;
    QMap<QString, QString> *m_serviceCodes;
    int m_micLine = -1;
    int m_ringingTone = -1;
    // Lines whose ringing (the ringing tone, or the call notice during a
    // call) was started and that still ring: one of them ending leaves the
    // tones to the others.
    QSet<int> m_alertingLines;
    // Lines the microphone or the speaker were connected to. A call that
    // ends before it is established (its caller hangs up before the ACK)
    // has nothing to take off the devices.
    QSet<int> m_routedLines;
    // Routed lines that play their early media on the speaker and take no
    // microphone yet.
    QSet<int> m_earlyMediaLines;
    // Lines of the calls placed here that nobody has hung up and that are
    // not answered yet: only these take early media. Its report comes from
    // the engine's thread and can come after the hang-up; the call is over
    // then and nothing may route its line again. (The reports of a call's
    // end are no mark: one handled late would be taken for the end of the
    // next call on the same line.)
    QSet<int> m_placingLines;
    // Lines of the calls answered here whose start the engine has not
    // reported yet: the caller has not acknowledged the answer, or its ACK
    // is still on its way through the engine's thread.
    QSet<int> m_answeredLines;
    // Those of them hung up meanwhile. An answered call can no longer be
    // cancelled (a CANCEL is the caller's; the stack refused it with 481,
    // took the ACK that came next as the start of a call nobody wanted and
    // kept the dialog up while the line went back to the pool), and SIP lets
    // the one who answered end the call only once the caller has
    // acknowledged the answer: the BYE goes when the start is reported. An
    // ACK that never comes ends the call by the stack's own BYE.
    QSet<int> m_hangupOnStart;
    // Percent levels last set on the engine's microphone and speaker
    // devices, -1 before the first.
    int m_inputLevel = -1;
    int m_outputLevel = -1;
    int m_speakerLine = -1;
    bool m_started = false;
    // The engine's start result, 0 once started.
    int m_startResult = 0;
    bool m_micOnHeadset = false;
    bool m_speakerOnHeadset = false;
    MySpokesIntegration *m_headsetSink = nullptr;
    Spokes *m_headsetKit = nullptr;
    std::unique_ptr<AudioEndpointVolume> m_speakerEndpointVolume;
    std::unique_ptr<AudioEndpointVolume> m_micEndpointVolume;
    std::unique_ptr<AudioEndpointEnumerator> m_deviceEnumerator;
    Logger *m_logger = nullptr;
};

#endif // ZPENGINE_H
