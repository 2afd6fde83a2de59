#ifndef RTPPORTCOUNTER_H
#define RTPPORTCOUNTER_H

// The local RTP port asked for each new media flow. Ports grow by 2 from the
// bottom of the RTP range and start over there once they pass the top.
// Port 0 is never handed out: a call must know its port before the session
// exists, so "let the transport choose" is no answer here. A port that could
// not be bound is skipped by the next request, so one busy port does not
// make every later call fail.
class RtpPortCounter
{
public:
    static constexpr int FirstPort = 15000;
    static constexpr int LastPort = 64000;

    // Forgets every port handed out (every engine start).
    void reset();
    // The port for the next session.
    int next();
    // The session was created and bound this port; the next request follows it.
    void bound(int port);
    // The last port handed out or bound; -2 after reset.
    int last() const { return m_last; }

private:
    int m_last = -2;
};

#endif // RTPPORTCOUNTER_H
