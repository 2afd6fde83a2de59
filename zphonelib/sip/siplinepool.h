#ifndef SIPLINEPOOL_H
#define SIPLINEPOOL_H

#include <QByteArray>
#include <QObject>
#include <QString>

struct nua_handle_s;

// What the SIP user agent needs of the engine's call lines: find, reserve and
// release a line, tie it to a SIP dialog, and read and change its status, hold
// state, SDP and audio pause switches. Lines are named by their number in the
// pool (0 .. usable lines - 1).
class SipLinePool : public QObject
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

    enum HoldStatus {
        HeldByPeer = 0,
        HoldRequested = 1,
        RemoteOnHold = 2,
        ResumeRequested = 3,
        FullDuplex = 4,
        InactiveRequested = 5,
        Inactive = 6
    };

    using QObject::QObject;
    ~SipLinePool() override = default;

    virtual int usableLines() const = 0;
    // The line whose SIP handle is this handle, or -1.
    virtual int findLineBySipHandle(nua_handle_s* handle) const = 0;
    // Reserves the first free line (status 1, full duplex); -1 when none is free.
    virtual int takeFreeLine() = 0;
    virtual void releaseLine(int line) = 0;

    virtual nua_handle_s* sipHandle(int line) const = 0;
    virtual bool setSipHandle(int line, nua_handle_s* handle) = 0;

    virtual int lineStatus(int line) const = 0;
    virtual void setLineStatus(int line, int status) = 0;
    virtual int holdStatus(int line) const = 0;
    virtual void setHoldStatus(int line, int status) = 0;
    virtual void restoreHoldStatus(int line) = 0;

    // Stores the remote SDP and negotiates when the line has a local SDP:
    // 0, or a negative result code when the negotiation fails.
    virtual int setIncomingSdp(int line, const char* sdp) = 0;
    virtual QString remoteSdp(int line) const = 0;
    // Whether the peer's offer of a new incoming call has a media line the
    // line can answer with its own codecs.
    virtual bool canAnswerOffer(int line) = 0;
    // Puts what the last negotiation settled to work on the line's media
    // (codec, payload types, packet time, the peer's address and port):
    // 0, or a negative result code when it cannot be (nothing changed then).
    virtual int applyNegotiatedMedia(int line) = 0;
    virtual QString negotiatedSdp(int line) = 0;
    virtual QString currentSdp(int line) const = 0;
    // Our offer for the line's call in progress, when the peer asks for one:
    // all our codecs, the media lines the call turned down kept with port 0,
    // "a=sendrecv" as its direction.
    virtual QString offerInCall(int line) = 0;

    virtual void pauseIncomingAudio(int line, bool pause) = 0;
    virtual void pauseOutgoingAudio(int line, bool pause) = 0;
    virtual bool isIncomingAudioPaused(int line) const = 0;
    virtual bool isOutgoingAudioPaused(int line) const = 0;

    virtual void setCallTexts(int line, const QByteArray& callId, const QByteArray& caller,
                              const QByteArray& callee) = 0;

signals:
    // A line stayed too long in CancelSent or CancelSentSessionProgress.
    void sigLineReportsLateCancelAck(int line);
};

#endif // SIPLINEPOOL_H
