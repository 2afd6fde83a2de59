#pragma once

#include <cstdint>

// UDP/IPv4 transport of an RTP session: RTP on an even port, RTCP on the next.
class RTPUDPv4TransmissionParams
{
public:
    // Local address to bind, host byte order (0 binds every interface).
    void SetBindIP(uint32_t ip) { m_bindIP = ip; }
    uint32_t GetBindIP() const { return m_bindIP; }

    // Even RTP port; 0 lets the session pick a free pair from the port range.
    void SetPortbase(uint16_t port) { m_portbase = port; }
    uint16_t GetPortbase() const { return m_portbase; }

    void SetPortRange(uint16_t minPort, uint16_t maxPort) { m_minPort = minPort; m_maxPort = maxPort; }
    uint16_t GetMinPort() const { return m_minPort; }
    uint16_t GetMaxPort() const { return m_maxPort; }

private:
    uint32_t m_bindIP = 0;
    uint16_t m_portbase = 0;
    uint16_t m_minPort = 15000;
    uint16_t m_maxPort = 65534;
};
