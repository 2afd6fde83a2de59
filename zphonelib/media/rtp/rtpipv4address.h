#pragma once

#include <cstdint>

// An IPv4 destination of an RTP session: the address in host byte order and
// the RTP port; RTCP goes to the port after it.
class RTPIPv4Address
{
public:
    RTPIPv4Address(uint32_t ip = 0, uint16_t port = 0) : m_ip(ip), m_port(port) {}

    uint32_t GetIP() const { return m_ip; }
    uint16_t GetPort() const { return m_port; }
    void SetIP(uint32_t ip) { m_ip = ip; }
    void SetPort(uint16_t port) { m_port = port; }

    bool operator==(const RTPIPv4Address &o) const { return m_ip == o.m_ip && m_port == o.m_port; }

private:
    uint32_t m_ip;
    uint16_t m_port;
};
