/*
 * Keeps a fixed array of call lines in memory and answers the user agent's questions about them
 * without real audio. A call takes a line with takeFreeLine() or reserveForCall(), gets its
 * sofia-sip handle stored there, moves through status and hold values, and ends with
 * releaseLine(). SDP texts are built from the line's port and, except for offers, from its hold
 * value. Methods do not test the line index they are given, so a -1 from a failed search must not
 * be passed on.
 */
#include "fakelinepool.h"

#include <sofia-sip/nua.h>

FakeLinePool::FakeLinePool(int usable, const QString& address)
    : m_lines(usable)
    , m_address(address)
{
    for (int i = 0; i < m_lines.size(); ++i) {
        m_lines[i].port = 41000 + 2 * i;
        m_lines[i].cancelTimer = new QTimer(this);
        m_lines[i].cancelTimer->setSingleShot(true);
        m_lines[i].cancelTimer->setInterval(500);
        // The index is captured by value because the timer fires after the loop is over.
        connect(m_lines[i].cancelTimer, &QTimer::timeout, this, [this, i]() { emit sigLineReportsLateCancelAck(i); });
    }
}

FakeLinePool::~FakeLinePool() = default;

int FakeLinePool::usableLines() const
{
    return m_lines.size();
}

int FakeLinePool::findLineBySipHandle(nua_handle_s* handle) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        // Free lines hold a null handle, so without the null test a search for null would find the
        // first of them.
        if (handle && m_lines.at(i).handle == handle)
            return i;
    }
    return -1;
}

int FakeLinePool::takeFreeLine()
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).status == LineAvailable) {
            m_lines[i].status = LineReserved;
            m_lines[i].hold = FullDuplex;
            return i;
        }
    }
    return -1;
}

void FakeLinePool::releaseLine(int line)
{
    Line& l = m_lines[line];
    // A timer left running would report a late cancel for a line that is free or already has a new
    // call. The call texts and mediaApplied are not reset here, so that count runs on over
    // successive calls.
    l.cancelTimer->stop();
    l.status = LineAvailable;
    l.hold = FullDuplex;
    l.remoteSdp.clear();
    l.incomingPaused = l.outgoingPaused = false;
    if (l.handle)
        nua_handle_destroy(l.handle);
    l.handle = nullptr;
}

nua_handle_s* FakeLinePool::sipHandle(int line) const
{
    return m_lines.at(line).handle;
}

bool FakeLinePool::setSipHandle(int line, nua_handle_s* handle)
{
    Line& l = m_lines[line];
    // The line owns its handle: another handle, or null, destroys the old one, but setting the
    // same one again must leave it alive.
    if (l.handle && l.handle != handle)
        nua_handle_destroy(l.handle);
    l.handle = handle;
    return true;
}

int FakeLinePool::lineStatus(int line) const
{
    return m_lines.at(line).status;
}

void FakeLinePool::setLineStatus(int line, int status)
{
    Line& l = m_lines[line];
    l.status = status;
    // Entering either cancel status starts the 500 ms afresh, and any other status stops the
    // timer.
    if (status == CancelSent || status == CancelSentSessionProgress)
        l.cancelTimer->start();
    else
        l.cancelTimer->stop();
}

int FakeLinePool::holdStatus(int line) const
{
    return m_lines.at(line).hold;
}

void FakeLinePool::setHoldStatus(int line, int status)
{
    // Only one earlier value is kept: after HoldRequested and then RemoteOnHold,
    // restoreHoldStatus() goes back to HoldRequested, not to the state before both.
    m_lines[line].previousHold = m_lines[line].hold;
    m_lines[line].hold = status;
}

void FakeLinePool::restoreHoldStatus(int line)
{
    m_lines[line].hold = m_lines[line].previousHold;
}

namespace {

bool takesG711(const QString& sdp)
{
    const bool audio = sdp.contains(QLatin1String("m=audio"));
    // Static payload types 0 and 8 need no rtpmap line, so "m=audio 4000 RTP/AVP 8" passes without
    // naming PCMA.
    const bool g711 = sdp.contains(QLatin1String("PCMU")) || sdp.contains(QLatin1String("PCMA"))
        || sdp.contains(QLatin1String("RTP/AVP 0")) || sdp.contains(QLatin1String("RTP/AVP 8"));
    return audio && g711;
}

} // namespace

int FakeLinePool::setIncomingSdp(int line, const char* sdp)
{
    const QString text = QString::fromLatin1(sdp ? sdp : "");
    m_lines[line].remoteSdp = text;
    // A message without SDP is no error, yet canAnswerOffer() is then false. A refused text stays
    // stored too.
    if (text.isEmpty())
        return 0;
    return takesG711(text) ? 0 : -510;
}

bool FakeLinePool::canAnswerOffer(int line)
{
    return takesG711(m_lines.at(line).remoteSdp);
}

int FakeLinePool::applyNegotiatedMedia(int line)
{
    ++m_lines[line].mediaApplied;
    return 0;
}

QString FakeLinePool::remoteSdp(int line) const
{
    return m_lines.at(line).remoteSdp;
}

QString FakeLinePool::sdpWithDirection(int line, const char* direction) const
{
    return QStringLiteral("v=0\r\no=- 1 1 IN IP4 %1\r\ns=-\r\nc=IN IP4 %1\r\nt=0 0\r\n"
                          "m=audio %2 RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\n"
                          "a=rtpmap:101 telephone-event/8000\r\na=%3\r\n")
        .arg(m_address)
        .arg(m_lines.at(line).port)
        .arg(QLatin1String(direction));
}

QString FakeLinePool::negotiatedSdp(int line)
{
    return currentSdp(line);
}

QString FakeLinePool::currentSdp(int line) const
{
    // The direction is this side's view: a peer that holds the call only sends, so the line
    // answers recvonly.
    switch (m_lines.at(line).hold) {
    case HeldByPeer:
        return sdpWithDirection(line, "recvonly");
    case HoldRequested:
    case RemoteOnHold:
        return sdpWithDirection(line, "sendonly");
    case InactiveRequested:
    case Inactive:
        return sdpWithDirection(line, "inactive");
    default:
        return sdpWithDirection(line, "sendrecv");
    }
}

QString FakeLinePool::offerInCall(int line)
{
    return offer(line);
}

QString FakeLinePool::offer(int line) const
{
    // The hold value is ignored, so an offer inside a held call asks for audio both ways again.
    return sdpWithDirection(line, "sendrecv");
}

void FakeLinePool::pauseIncomingAudio(int line, bool pause)
{
    m_lines[line].incomingPaused = pause;
}

void FakeLinePool::pauseOutgoingAudio(int line, bool pause)
{
    m_lines[line].outgoingPaused = pause;
}

bool FakeLinePool::isIncomingAudioPaused(int line) const
{
    return m_lines.at(line).incomingPaused;
}

bool FakeLinePool::isOutgoingAudioPaused(int line) const
{
    return m_lines.at(line).outgoingPaused;
}

void FakeLinePool::setCallTexts(int line, const QByteArray& callId, const QByteArray& caller,
                                const QByteArray& callee)
{
    m_lines[line].callId = callId;
    m_lines[line].caller = caller;
    m_lines[line].callee = callee;
}

const FakeLinePool::Line& FakeLinePool::line(int index) const
{
    return m_lines.at(index);
}

int FakeLinePool::reserveForCall(nua_handle_s* handle)
{
    const int index = takeFreeLine();
    // With no free line the handle is not taken over and stays with the caller.
    if (index >= 0)
        setSipHandle(index, handle);
    return index;
}
