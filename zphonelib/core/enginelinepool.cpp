/*
 * Translates line numbers into line objects and forwards each request to the object found. The
 * per-line calls resolve the number through lineAt and substitute a neutral answer when it yields
 * nothing, so callers need no check of their own. Finding, taking and releasing lines goes to the
 * manager instead. The pool holds no call state itself, only the manager pointer and the optional
 * test for kept lines.
 */
#include "enginelinepool.h"

#include "moipline.h"
#include "moiplinemanager.h"

namespace {
// Returned by the SDP and media calls when the number has no line; other results come from the
// line itself.
constexpr int ResultNoSuchLine = -41;
}

EngineLinePool::EngineLinePool(MoIpLineManager *manager, QObject *parent)
    : SipLinePool(parent)
    , m_manager(manager)
{
    // Signal to signal: the manager's report is emitted again as the pool's own, so listeners need
    // only the pool. The manager isn't owned here and must outlive it.
    connect(m_manager, &MoIpLineManager::sigLineReportsLateCancelAck, this,
            &SipLinePool::sigLineReportsLateCancelAck);
}

MoIpLine *EngineLinePool::lineAt(int line) const
{
    // Checked on each call against the manager's current limit, before the number reaches getLine.
    // The result can still be null, so callers test it.
    if (line < 0 || line >= m_manager->getMaxUsableLines())
        return nullptr;
    return m_manager->getLine(line);
}

int EngineLinePool::usableLines() const
{
    return m_manager->getMaxUsableLines();
}

int EngineLinePool::findLineBySipHandle(nua_handle_s *handle) const
{
    const MoIpLine *line = m_manager->findLineBySipHandle(handle);
    // The -1 for an unknown handle can be passed on to the per-line calls, since lineAt turns it
    // into no line.
    return line ? line->getLineId() : -1;
}

int EngineLinePool::takeFreeLine()
{
    // Without a kept test the manager chooses the line; with one, the pool has to search by
    // itself.
    if (!m_kept) {
        const MoIpLine *line = m_manager->getFreeLine();
        return line ? line->getLineId() : -1;
    }
    for (int i = 0; i < m_manager->getMaxUsableLines(); ++i) {
        // The kept test comes first, so takeLine is never tried on a kept line. With three usable
        // lines, 0 kept and 1 refused by takeLine, the answer is 2.
        if (!m_kept(i) && m_manager->takeLine(i))
            return i;
    }
    // Every usable line is kept or could not be taken.
    return -1;
}

void EngineLinePool::releaseLine(int line)
{
    m_manager->releaseLine(line);
}

nua_handle_s *EngineLinePool::sipHandle(int line) const
{
    const MoIpLine *target = lineAt(line);
    return target ? target->getSipHandle() : nullptr;
}

bool EngineLinePool::setSipHandle(int line, nua_handle_s *handle)
{
    MoIpLine *target = lineAt(line);
    // False means either that there is no line or that the line refused the handle.
    return target && target->setSipHandle(handle);
}

int EngineLinePool::lineStatus(int line) const
{
    const MoIpLine *target = lineAt(line);
    return target ? target->getLineStatus() : LineAvailable;
}

void EngineLinePool::setLineStatus(int line, int status)
{
    if (MoIpLine *target = lineAt(line))
        target->setLineStatus(status);
}

int EngineLinePool::holdStatus(int line) const
{
    const MoIpLine *target = lineAt(line);
    // A missing line reads as not on hold.
    return target ? target->getHoldStatus() : FullDuplex;
}

void EngineLinePool::setHoldStatus(int line, int status)
{
    if (MoIpLine *target = lineAt(line))
        target->setHoldStatus(status);
}

void EngineLinePool::restoreHoldStatus(int line)
{
    if (MoIpLine *target = lineAt(line))
        target->restoreHoldStatus();
}

int EngineLinePool::setIncomingSdp(int line, const char *sdp)
{
    MoIpLine *target = lineAt(line);
    return target ? target->setIncomingSdp(sdp) : ResultNoSuchLine;
}

QString EngineLinePool::remoteSdp(int line) const
{
    const MoIpLine *target = lineAt(line);
    return target ? target->getRemoteSdp() : QString();
}

bool EngineLinePool::canAnswerOffer(int line)
{
    MoIpLine *target = lineAt(line);
    if (!target)
        return false;
    // An answer needs a codec with a positive clock rate; the name "NOCODEC", compared
    // case-sensitively, rules it out even then.
    const CodecParams params = target->getCodecParams();
    return params.clockRate > 0 && params.codecName != QLatin1String("NOCODEC");
}

int EngineLinePool::applyNegotiatedMedia(int line)
{
    MoIpLine *target = lineAt(line);
    return target ? target->applyNegotiatedMedia() : ResultNoSuchLine;
}

QString EngineLinePool::negotiatedSdp(int line)
{
    MoIpLine *target = lineAt(line);
    return target ? target->getNegotiatedSdp() : QString();
}

QString EngineLinePool::currentSdp(int line) const
{
    const MoIpLine *target = lineAt(line);
    return target ? target->getCurrentSdp() : QString();
}

QString EngineLinePool::offerInCall(int line)
{
    MoIpLine *target = lineAt(line);
    return target ? target->buildOfferInCall() : QString();
}

void EngineLinePool::pauseIncomingAudio(int line, bool pause)
{
    if (MoIpLine *target = lineAt(line))
        target->pauseIncomingAudio(pause);
}

void EngineLinePool::pauseOutgoingAudio(int line, bool pause)
{
    if (MoIpLine *target = lineAt(line))
        target->pauseOutgoingAudio(pause);
}

bool EngineLinePool::isIncomingAudioPaused(int line) const
{
    const MoIpLine *target = lineAt(line);
    return target && target->isIncomingAudioPaused();
}

bool EngineLinePool::isOutgoingAudioPaused(int line) const
{
    const MoIpLine *target = lineAt(line);
    return target && target->isOutgoingAudioPaused();
}

void EngineLinePool::setCallTexts(int line, const QByteArray &callId, const QByteArray &caller,
                                  const QByteArray &callee)
{
    MoIpLine *target = lineAt(line);
    if (!target)
        return;
    // Latin-1 maps each byte to one character, so bytes above 0x7f are kept one for one and not
    // decoded as UTF-8.
    target->setCallId(QString::fromLatin1(callId));
    target->setCallerText(QString::fromLatin1(caller));
    target->setCalleeText(QString::fromLatin1(callee));
}
