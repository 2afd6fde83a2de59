/*
 * Passes UDP datagrams between two sides through four sockets and disturbs the RTP ones on
 * purpose. The constructor binds a port pair for each side and starts loop() on a thread of its
 * own, which turns arrivals into Pending entries and sends those that are due. Datagrams are
 * discarded until setEndpoints() has given their receiver. The mutex guards the endpoints shared
 * with the caller's thread, while the counts and the stop flag are atomic.
 */
#include "udprelay.h"

#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes address and port in host order; port 0 lets the kernel choose. The socket is non-blocking,
// so a recv() without data cannot stall the relay thread.
int bindUdp(uint32_t ip, uint16_t port)
{
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
        close(s);
        return -1;
    }
    return s;
}

uint16_t boundPort(int s)
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

struct Pending {
    std::chrono::steady_clock::time_point due;
    // The relay's socket facing the receiver, so the receiver sees the port it sends to itself as
    // the source.
    int socket;
    uint32_t ip;
    uint16_t port;
    std::vector<uint8_t> data;
};

} // namespace

UdpRelay::UdpRelay(uint32_t ip, const Faults &faults)
    : m_faults(faults)
{
    // An even port with a free odd neighbour for each side.
    for (int side = 0; side < 2; ++side) {
        for (int attempt = 0; attempt < 200 && m_sock[side][0] < 0; ++attempt) {
            const int probe = bindUdp(ip, 0);
            if (probe < 0)
                return;
            uint16_t port = boundPort(probe);
            // The probe must be closed first, because the even port wanted next may be the very
            // one it holds. A probe on 40001 leads to the pair 40000 and 40001.
            close(probe);
            port &= static_cast<uint16_t>(~1u);
            const int rtp = bindUdp(ip, port);
            const int rtcp = rtp >= 0 ? bindUdp(ip, static_cast<uint16_t>(port + 1)) : -1;
            if (rtp >= 0 && rtcp >= 0) {
                m_sock[side][0] = rtp;
                m_sock[side][1] = rtcp;
                m_port[side] = port;
            } else {
                if (rtp >= 0)
                    close(rtp);
            }
        }
        // Leaves m_ok false and no thread running; the destructor closes whatever was bound.
        if (m_sock[side][0] < 0)
            return;
    }
    m_ok = true;
    m_thread = std::thread(&UdpRelay::loop, this);
}

UdpRelay::~UdpRelay()
{
    // The thread must end before the sockets close, as it polls them. Its poll() returns within
    // about 2 ms, so the join is short.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (auto &side : m_sock)
        for (int s : side)
            if (s >= 0)
                close(s);
}

void UdpRelay::setEndpoints(uint32_t ipA, uint16_t rtpPortA, uint32_t ipB, uint16_t rtpPortB)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peerIp[0] = ipA;
    m_peerPort[0] = rtpPortA;
    m_peerIp[1] = ipB;
    m_peerPort[1] = rtpPortB;
}

void UdpRelay::loop()
{
    std::mt19937 rng(m_faults.seed);
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    std::deque<Pending> queue;
    Pending held{};
    bool holding = false;
    auto sendNow = [](const Pending &p) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(p.ip);
        a.sin_port = htons(p.port);
        sendto(p.socket, p.data.data(), p.data.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    };
    // Forwarding ends after two minutes even if the relay still exists.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!m_stop.load() && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[4] = {{m_sock[0][0], POLLIN, 0}, {m_sock[0][1], POLLIN, 0}, {m_sock[1][0], POLLIN, 0}, {m_sock[1][1], POLLIN, 0}};
        // The short timeout lets delayed datagrams leave on time when nothing new arrives.
        poll(fds, 4, 2);
        const auto now = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            // Index 2 is side 1, kind 0: RTP from B, which leaves through side 0 towards A.
            const int side = i / 2, kind = i % 2, other = 1 - side;
            uint8_t buf[65536];
            const ssize_t n = recv(fds[i].fd, buf, sizeof(buf), 0);
            if (n < 0)
                continue;
            uint32_t ip;
            uint16_t port;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ip = m_peerIp[other];
                port = static_cast<uint16_t>(m_peerPort[other] + kind);
            }
            if (ip == 0)
                continue;
            Pending p{now, m_sock[other][kind], ip, port, std::vector<uint8_t>(buf, buf + n)};
            if (kind == 1) {
                // RTCP goes out in this same pass and uses no random draw, so it does not shift
                // the faults RTP gets.
                queue.push_back(std::move(p));
                continue;
            }
            if (draw(rng) < m_faults.drop) {
                ++m_counts.dropped;
                continue;
            }
            if (draw(rng) < m_faults.delay) {
                p.due = now + std::chrono::milliseconds(m_faults.delayMs);
                ++m_counts.delayed;
            }
            if (draw(rng) < m_faults.duplicate) {
                // The copy carries the delay already drawn, and it counts as duplicated, not
                // forwarded.
                queue.push_back(p);
                ++m_counts.duplicated;
            }
            // One slot serves both directions, and no reorder draw is made while it is filled.
            if (!holding && draw(rng) < m_faults.reorder) {
                held = std::move(p);
                holding = true;
                ++m_counts.reordered;
                continue;
            }
            queue.push_back(std::move(p));
            ++m_counts.forwarded;
            // If the follower is due in 20 ms, the held datagram is moved to at least that time
            // and queued behind it.
            if (holding) {
                // The held datagram goes out after the one that followed it.
                held.due = std::max(held.due, queue.back().due);
                queue.push_back(std::move(held));
                holding = false;
                ++m_counts.forwarded;
            }
        }
        // The queue is in order of arrival, not of due time, so the whole of it is scanned and a
        // delayed entry does not block later ones.
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->due <= now) {
                sendNow(*it);
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
    }
}
