#pragma once

#include "codecs/codecparams.h"
#include "orxrtpsession.h"
#include "rtpsessionparams.h"
#include "rtpudpv4transmissionparams.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

struct nua_handle_s;
class CodecFactory;
class EngineSettings;
class InternalLogger;

// One call line of the engine: the SIP handle of its call, the line status
// and hold state, the call clock, the SDP texts of the offer/answer exchange,
// the negotiated codec and the RTP session that carries the call's media.
// Lives in the engine thread; created and deleted by MoIpLineManager.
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
    int terminateRTP();
    ORXRtpSession *getRtpSession() { return &m_rtpSession; }
    uint16_t getLocalPort() const;
    QString getRemoteAddress() const { return m_remoteAddress; }
    uint32_t getRemotePort() const { return m_remotePort; }
    void setDebugLevel(int level);

signals:
    void sigCancelAckIsLate(int line);
    void sigDtmfStarted(int line, char digit);
    void sigDtmfStopped(int line, char digit, int duration);

public slots:
    void sipRaceCancelAckLate();
    void rtpDtmfStarted(int event);
    void rtpDtmfStopped(int event, int duration);

private:
    void freezeDuration();
    bool eventToDigit(int event, char &digit);
    int addRtpDestination(const QString &address, uint32_t port);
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
    QString m_remoteAddress;

    int32_t m_ptime = 0;
    int32_t m_maxptime = 0;
    int16_t m_codecMode = -1;
    uint32_t m_remotePort = 0;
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

    ORXRtpSession m_rtpSession;
    RTPSessionParams m_sessionParams;
    RTPUDPv4TransmissionParams m_transParams;
};
