#ifndef ENGINELINEPOOL_H
#define ENGINELINEPOOL_H

#include "siplinepool.h"

#include <functional>

class MoIpLine;
class MoIpLineManager;

// The engine's call lines as the SIP user agent sees them: every operation
// goes to the line of that number in the process-wide line pool. A number
// outside the usable lines, or a slot without a line, reads as a free line
// with nothing attached and ignores changes.
class EngineLinePool : public SipLinePool
{
    Q_OBJECT

public:
    explicit EngineLinePool(MoIpLineManager *manager, QObject *parent = nullptr);
    ~EngineLinePool() override = default;

    // Lines for which this answers true are not taken for new calls (the
    // reports of their last call are still on their way).
    void setLineKept(std::function<bool(int)> kept) { m_kept = std::move(kept); }

    int usableLines() const override;
    int findLineBySipHandle(nua_handle_s *handle) const override;
    int takeFreeLine() override;
    void releaseLine(int line) override;

    nua_handle_s *sipHandle(int line) const override;
    bool setSipHandle(int line, nua_handle_s *handle) override;

    int lineStatus(int line) const override;
    void setLineStatus(int line, int status) override;
    int holdStatus(int line) const override;
    void setHoldStatus(int line, int status) override;
    void restoreHoldStatus(int line) override;

    int setIncomingSdp(int line, const char *sdp) override;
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

    void setCallTexts(int line, const QByteArray &callId, const QByteArray &caller,
                      const QByteArray &callee) override;

private:
    MoIpLine *lineAt(int line) const;

    MoIpLineManager *m_manager;
    std::function<bool(int)> m_kept;
};

#endif // ENGINELINEPOOL_H
