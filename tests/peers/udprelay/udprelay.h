#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// A UDP relay on two loopback sockets pairs (RTP and RTCP): what side A sends
// to the relay's A-facing ports goes on to B, and back. Each datagram is,
// by a seeded random draw, dropped, delayed, held back behind the next one
// (reordered) or sent twice; the counts tell the test what happened.
class UdpRelay
{
public:
    struct Faults {
        double drop = 0.0;
        double duplicate = 0.0;
        double reorder = 0.0;
        double delay = 0.0;       // probability of an extra delay
        int delayMs = 0;          // the extra delay
        uint32_t seed = 1;
    };
    struct Counts {
        std::atomic<uint32_t> forwarded{0};
        std::atomic<uint32_t> dropped{0};
        std::atomic<uint32_t> duplicated{0};
        std::atomic<uint32_t> reordered{0};
        std::atomic<uint32_t> delayed{0};
    };

    // ip: host-order loopback address the relay binds (an even port pair
    // for each side is chosen by the system).
    UdpRelay(uint32_t ip, const Faults &faults);
    ~UdpRelay();
    UdpRelay(const UdpRelay &) = delete;
    UdpRelay &operator=(const UdpRelay &) = delete;

    bool ok() const { return m_ok; }
    // Where each side must send (the RTP port; RTCP on the next one).
    uint16_t portFacingA() const { return m_port[0]; }
    uint16_t portFacingB() const { return m_port[1]; }
    // The real endpoints (host order).
    void setEndpoints(uint32_t ipA, uint16_t rtpPortA, uint32_t ipB, uint16_t rtpPortB);

    // Only RTP datagrams (not RTCP) are subject to faults and counted.
    const Counts &counts() const { return m_counts; }

private:
    void loop();

    bool m_ok = false;
    int m_sock[2][2] = {{-1, -1}, {-1, -1}}; // [side][rtp, rtcp]
    uint16_t m_port[2] = {0, 0};
    std::mutex m_mutex;
    uint32_t m_peerIp[2] = {0, 0};
    uint16_t m_peerPort[2] = {0, 0};
    Faults m_faults;
    Counts m_counts;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
