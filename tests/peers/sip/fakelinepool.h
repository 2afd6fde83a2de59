#ifndef FAKELINEPOOL_H
#define FAKELINEPOOL_H

#include "siplinepool.h"

#include <QTimer>
#include <QVector>

// Test double of the engine's call lines for the SIP user agent: the real
// pool and its media are not part of these tests. Negotiation accepts any
// offer with G.711 audio and answers with a fixed G.711 description whose
// direction follows the line's hold state.
class FakeLinePool : public SipLinePool
{
    Q_OBJECT

public:
    struct Line {
        int status = 0;
        int hold = 4;
        int previousHold = 4;
        nua_handle_s* handle = nullptr;
        QString remoteSdp;
        bool incomingPaused = false;
        bool outgoingPaused = false;
        QByteArray callId;
        QByteArray caller;
        QByteArray callee;
        int port = 0;
        // Times the negotiated media was put to work.
        int mediaApplied = 0;
        QTimer* cancelTimer = nullptr;
    };

    FakeLinePool(int usable, const QString& address);
    ~FakeLinePool() override;

    int usableLines() const override;
    int findLineBySipHandle(nua_handle_s* handle) const override;
    int takeFreeLine() override;
    void releaseLine(int line) override;
    nua_handle_s* sipHandle(int line) const override;
    bool setSipHandle(int line, nua_handle_s* handle) override;
    int lineStatus(int line) const override;
    void setLineStatus(int line, int status) override;
    int holdStatus(int line) const override;
    void setHoldStatus(int line, int status) override;
    void restoreHoldStatus(int line) override;
    int setIncomingSdp(int line, const char* sdp) override;
    QString remoteSdp(int line) const override;
    bool canAnswerOffer(int line) override;
    int applyNegotiatedMedia(int line) override;
    QString negotiatedSdp(int line) override;
    QString currentSdp(int line) const override;
    QString offerInCall(int line) override;
    void pauseIncomingAudio(int line, bool pause) override;
    void pauseOutgoingAudio(int line, bool pause) override;
    bool isIncomingAudioPaused(int line) const override;
    bool isOutgoingAudioPaused(int line) const override;
    void setCallTexts(int line, const QByteArray& callId, const QByteArray& caller,
                      const QByteArray& callee) override;

    const Line& line(int index) const;
    // The SDP offer of a new call on a line.
    QString offer(int line) const;
    // Puts the handle of a call the test places on a reserved line.
    int reserveForCall(nua_handle_s* handle);

private:
    QString sdpWithDirection(int line, const char* direction) const;

    QVector<Line> m_lines;
    QString m_address;
};

#endif // FAKELINEPOOL_H
