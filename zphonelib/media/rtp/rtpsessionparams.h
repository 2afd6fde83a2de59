#pragma once

#include "rtptime.h"

#include <string>

// Parameters of an RTP session that do not depend on the transport.
class RTPSessionParams
{
public:
    // Seconds per RTP timestamp unit of what we send (1/8000 for 8 kHz audio).
    void SetOwnTimestampUnit(double unit) { m_ownTimestampUnit = unit; }
    double GetOwnTimestampUnit() const { return m_ownTimestampUnit; }

    void SetMinimumRTCPTransmissionInterval(const RTPTime &t) { m_minRtcpInterval = t; }
    RTPTime GetMinimumRTCPTransmissionInterval() const { return m_minRtcpInterval; }

    // A background thread receives packets and sends RTCP; without it the
    // owner calls RTPSession::Poll() itself.
    void SetUsePollThread(bool use) { m_usePollThread = use; }
    bool IsUsingPollThread() const { return m_usePollThread; }

    // SDES CNAME; empty means "user@host" made up by the session.
    void SetCNAME(const std::string &cname) { m_cname = cname; }
    const std::string &GetCNAME() const { return m_cname; }

private:
    double m_ownTimestampUnit = 0.0;
    RTPTime m_minRtcpInterval = RTPTime(5.0);
    bool m_usePollThread = true;
    std::string m_cname;
};
