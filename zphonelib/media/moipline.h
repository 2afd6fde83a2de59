#pragma once

#include "codecs/codecparams.h"
#include "orxrtpsession.h"
#include "rtpsessionparams.h"
#include "rtpudpv4transmissionparams.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>

struct nua_handle_s;
class CodecFactory;
class EngineSettings;
class InternalLogger;
class NetworkReaderThread;
class NetworkWriterThread;

// One call line of the engine: the SIP handle of its call, the line status
// and hold state, the call clock, the SDP texts of the offer/answer exchange,
// the negotiated codec and the RTP session that carries the call's media.
// Lives in the engine thread; created and deleted by MoIpLineManager.
// The line owns its two RTP devices: the engine connects them to other
// devices and starts and stops them, the line's destructor deletes them
// (unless the engine's disposal of all devices came first).
class MoIpLine : public QObject
{
    Q_OBJECT

public:
    enum LineStatus {
        LineAvailable = 0,
        LineReserved = 1,
        LineSessionProgress = 2,
        LineClosing = 3,
        AudioCallInProgress = 4,
        CancelSent = 5,
        CancelSentSessionProgress = 6
    };

    MoIpLine();
    ~MoIpLine() override;

    // State and call clock.
    int getLineStatus() const { return m_status; }
    void setLineStatus(int status);
    bool isFree() const { return m_status == LineAvailable && m_mediaIdle; }
    void setMediaIdle(bool idle) { m_mediaIdle = idle; }
    bool isMediaIdle() const { return m_mediaIdle; }
    int getHoldStatus() const { return m_holdStatus; }
    void setHoldStatus(int hold);
    void restoreHoldStatus() { m_holdStatus = m_prevHoldStatus; }
    void reserve();
    void prepareOutgoingCall();
    void releaseLine();
    int getCallDuration() const;
    uint16_t getLineId() const { return m_lineId; }
    void setLineId(uint16_t id);
    nua_handle_s *getSipHandle() const { return m_sipHandle; }
    bool setSipHandle(nua_handle_s *handle);

    // SDP offer, answer and negotiation.
    QString buildLocalSdp(int flowType);
    int setIncomingSdp(const char *sdp);
    int negotiateSdp();
    QString getNegotiatedSdp();
    // Our offer for the call in progress, when the peer asks for one (a
    // re-INVITE without SDP): every codec we offer on the media line in use,
    // with "a=sendrecv" in its block for the caller to set the direction;
    // the media lines turned down stay in their places with port 0.
    QString buildOfferInCall();
    QString getCurrentSdp() const { return m_currentSdp; }
    QString getLocalSdp() const { return m_localSdp; }
    QString getRemoteSdp() const { return m_remoteSdp; }
    int getNegotiatedRate();
    QString getNegotiatedCodecName();
    CodecParams getCodecParams();
    int getDtmfPayloadType() const { return m_remoteDtmfPayloadType; }

    // Media.
    int createRtpSession(uint16_t port);
    int startRtpFlow();
    // Puts the negotiated media to work on the line's RTP devices and
    // session: codec, payload types and packet time (a new codec only when
    // one of them changed) and the peer's address and port (none while the
    // peer's address is 0.0.0.0, an old-style hold). Called when a call's
    // media is set up and again after every new description of the peer.
    // 0, or -24 when no codec can be made for the negotiation (nothing is
    // changed then), or the destination's error.
    int applyNegotiatedMedia();
    int terminateRTP();
    ORXRtpSession *getRtpSession() { return &m_rtpSession; }
    uint16_t getLocalPort() const;
    QString getRemoteAddress() const;
    uint32_t getRemotePort() const;
    void setDebugLevel(int level);

    // The RTP devices: the receiver is an input device, the sender an output
    // device of the device graph.
    NetworkReaderThread *getNetworkReader() const;
    NetworkWriterThread *getNetworkWriter() const;
    void pauseIncomingAudio(bool pause);
    void pauseOutgoingAudio(bool pause);
    bool isIncomingAudioPaused() const;
    bool isOutgoingAudioPaused() const;
    // Queued on the sender, which sends it as RFC 2833 events.
    void sendDtmf(char digit);

    // Statistics of the receiver.
    float getCallPacketLoss() const;
    float getCallJitBuffPktLossPercent() const;
    int64_t getCallCurrentRTTUsecs();
    int64_t getCallJitterUsecs() const;

    // Texts of the call for the engine's call-information query, set by the
    // SIP user agent from the INVITE or the answer to it.
    void setCallId(const QString &callId) { m_callId = callId; }
    QString getCallId() const { return m_callId; }
    void setCallerText(const QString &caller) { m_callerText = caller; }
    QString getCallerText() const { return m_callerText; }
    void setCalleeText(const QString &callee) { m_calleeText = callee; }
    QString getCalleeText() const { return m_calleeText; }

signals:
    void sigCancelAckIsLate(int line);
    void sigDtmfStarted(int line, char digit);
    void sigDtmfStopped(int line, char digit, int duration);

public slots:
    void sipRaceCancelAckLate();
    void rtpStopRequest();
    void rtpDtmfStarted(int event);
    void rtpDtmfStopped(int event, int duration);

private:
    void freezeDuration();
    bool deviceRunning() const;
    void startCancelAckTimer();
    bool eventToDigit(int event, char &digit);
    int addRtpDestination(const QString &address, uint32_t port);
    // The negotiated payload type and packet size as the session's defaults.
    void useNegotiatedSending();
    QString sdpTemplateWithPort(const QString &port) const;

    uint16_t m_lineId = 0;
    int32_t m_status = LineAvailable;
    int32_t m_holdStatus = 4;
    int32_t m_prevHoldStatus = 4;
    bool m_mediaIdle = true;
    nua_handle_s *m_sipHandle = nullptr;
    QElapsedTimer m_callClock;
    int32_t m_frozenDuration = 0;

    QString m_localSdp;
    QString m_remoteSdp;
    QString m_negotiatedSdp;
    QString m_currentSdp;
    QString m_callId;
    QString m_callerText;
    QString m_calleeText;

    int32_t m_ptime = 0;
    int32_t m_maxptime = 0;
    int16_t m_codecMode = -1;
    int32_t m_clockRate = -1;
    int32_t m_payloadType = -1;
    QString m_codecName;
    int32_t m_telephoneEventPayloadType = 101;
    // The peer's telephone-event payload type, which both directions use.
    int32_t m_remoteDtmfPayloadType = 101;

    EngineSettings *m_settings;
    CodecFactory *m_codecFactory;
    QTimer m_cancelAckTimer;
    InternalLogger *m_logger;
    // Guarded: the engine's disposal of every live device may come first.
    QPointer<NetworkReaderThread> m_networkReader;
    QPointer<NetworkWriterThread> m_networkWriter;

    // The media applyNegotiatedMedia() put to work last; cleared when the
    // call ends.
    bool m_mediaApplied = false;
    CodecParams m_appliedParams;
    QString m_appliedAddress;
    uint32_t m_appliedPort = 0;

    ORXRtpSession m_rtpSession;
    RTPSessionParams m_sessionParams;
    RTPUDPv4TransmissionParams m_transParams;
};
