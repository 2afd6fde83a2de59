/*
 * Hands out RTP ports two apart, returning to FirstPort when the range runs out.
 */
#include "rtpportcounter.h"

void RtpPortCounter::reset()
{
    m_last = -2;
}

int RtpPortCounter::next()
{
    int port = m_last + 2;
    if (port > LastPort || port < FirstPort)
        port = FirstPort;
    m_last = port;
    return port;
}

void RtpPortCounter::bound(int port)
{
    if (port > 0)
        m_last = port;
}
