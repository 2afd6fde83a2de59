/*
 * Runs an RTP session over a pair of UDP sockets, RTP on an even port and RTCP on the next one.
 * Create opens the sockets and may start a thread; that thread, or the caller through Poll,
 * receives datagrams, files packets under their SSRC and sends the periodic reports. The
 * application takes packets out between BeginDataAccess and EndDataAccess, and sends with
 * SendPacket to the destinations, whose addresses also decide which senders are heard. Separate
 * mutexes guard sending, sources, destinations, the notifier and polling, and Destroy stops the
 * thread before it sends the BYE and closes the sockets.
 */
#include "rtpsession.h"

#include "rtperrors.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/uio.h>
#include <ctime>
#include <unistd.h>

namespace {

// Larger than the biggest UDP payload, so a received datagram is not cut short; also the upper
// limit for outgoing packets.
constexpr size_t kReceiveBufferSize = 65536;
constexpr int kMaxPollWaitMs = 100;

uint32_t randomWord()
{
    static std::mutex mutex;
    static std::mt19937 engine{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    return engine();
}

void put16(std::vector<uint8_t> &v, uint16_t x)
{
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

void put32(std::vector<uint8_t> &v, uint32_t x)
{
    put16(v, static_cast<uint16_t>(x >> 16));
    put16(v, static_cast<uint16_t>(x));
}

uint32_t rd32(const uint8_t *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
           | (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Fixes the length field of the RTCP packet that starts at `start`.
void finishRtcp(std::vector<uint8_t> &v, size_t start)
{
    // RTCP lengths count 32-bit words minus one, so the packet is padded with zeros first: 21
    // bytes grow to 24 and the field becomes 5.
    while ((v.size() - start) % 4 != 0)
        v.push_back(0);
    const size_t words = (v.size() - start) / 4 - 1;
    v[start + 2] = static_cast<uint8_t>(words >> 8);
    v[start + 3] = static_cast<uint8_t>(words);
}

sockaddr_in makeAddr(uint32_t ip, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return a;
}

} // namespace

RTPSession::RTPSession()
    : m_current(m_sources.end())
{
}

RTPSession::~RTPSession()
{
    Destroy();
}

// Opens the sockets before other state is set, so a failed bind leaves the previous fields alone,
// and starts the thread last because it uses everything prepared here. The payload type, mark and
// increment defaults are reset, so they have to be set after this call; the maximum packet size is
// kept.
int RTPSession::Create(const RTPSessionParams &sessionParams, const RTPUDPv4TransmissionParams *transParams)
{
    if (m_active.load())
        return ERR_RTP_SESSION_ALREADYCREATED;
    // Written as a negation so that NaN is refused too; sendRtcp divides by this unit.
    if (!(sessionParams.GetOwnTimestampUnit() > 0.0))
        return ERR_RTP_INVALIDPARAMETER;
    const RTPUDPv4TransmissionParams defaults;
    const RTPUDPv4TransmissionParams &tp = transParams ? *transParams : defaults;
    if (tp.GetPortbase() % 2 != 0)
        return ERR_RTP_INVALIDPARAMETER;

    int status;
    if (tp.GetPortbase() != 0) {
        status = openSockets(tp.GetBindIP(), tp.GetPortbase());
    } else {
        // Even ports of the range, from a random start so that sessions made
        // one after the other do not all probe the same ports.
        const uint32_t lo = (tp.GetMinPort() + 1u) & ~1u;
        // hi leaves room for the RTCP port above the last even one: 5001 to 5010 gives lo 5002 and
        // hi 5009, hence the four pairs starting at 5002 to 5008. A maximum of 0 is refused below.
        const uint32_t hi = tp.GetMaxPort() == 0 ? 0 : (tp.GetMaxPort() - 1u);
        if (lo == 0 || hi < lo)
            return ERR_RTP_INVALIDPARAMETER;
        const uint32_t pairs = (hi - lo) / 2 + 1;
        const uint32_t first = randomWord() % pairs;
        status = ERR_RTP_NOFREEPORTINRANGE;
        for (uint32_t i = 0; i < pairs; ++i) {
            const uint16_t port = static_cast<uint16_t>(lo + 2 * ((first + i) % pairs));
            const int r = openSockets(tp.GetBindIP(), port);
            if (r == 0) {
                status = 0;
                break;
            }
            if (r == ERR_RTP_CANTCREATESOCKET) {
                status = r;
                break;
            }
        }
    }
    if (status != 0)
        return status;

    m_params = sessionParams;
    m_cname = sessionParams.GetCNAME();
    if (m_cname.empty()) {
        char host[256] = {0};
        if (gethostname(host, sizeof(host) - 1) != 0)
            std::strcpy(host, "localhost");
        m_cname = "zphone@" + std::string(host);
    }
    m_ssrc = randomWord();
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_seq = static_cast<uint16_t>(randomWord());
        m_timestamp = randomWord();
        m_lastSentTimestamp = m_timestamp;
        m_lastSentTime = RTPTime::CurrentTime();
        m_packetCount = 0;
        m_octetCount = 0;
        m_sentSinceReport = false;
        m_defaultPtSet = false;
        m_defaultMark = false;
        m_defaultTsInc = 0;
        m_sendBuffer.assign(m_maxPacketSize, 0);
    }
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_sources.clear();
        m_sources[m_ssrc].reset(new RTPSourceData(m_ssrc, true));
        m_current = m_sources.end();
    }
    m_nextRtcp = RTPTime::CurrentTime();
    m_nextRtcp += nextRtcpInterval();
    m_sentPackets = 0;
    m_rejectedPackets = 0;

    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        closeSockets();
        return ERR_RTP_CANTSTARTPOLLTHREAD;
    }
    m_active = true;
    if (sessionParams.IsUsingPollThread()) {
        m_stopPolling = false;
        // std::thread throws when no thread can be started; the session is then taken down again
        // and the failure reported by code.
        try {
            m_pollThread = std::thread(&RTPSession::pollThread, this);
        } catch (...) {
            m_active = false;
            closeSockets();
            return ERR_RTP_CANTSTARTPOLLTHREAD;
        }
    }
    return 0;
}

int RTPSession::openSockets(uint32_t bindIP, uint16_t portbase)
{
    const int r = bindPair(bindIP, portbase);
    if (r == 0)
        m_portbase = portbase;
    return r;
}

// Stores the descriptors in the members only once both ports are bound; a failure closes what was
// opened here, so the search in Create can try many ports without using up descriptors.
int RTPSession::bindPair(uint32_t bindIP, uint16_t portbase)
{
    // The RTCP port is one higher and would wrap to 0.
    if (portbase == 65535)
        return ERR_RTP_INVALIDPARAMETER;
    const int rtp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (rtp < 0)
        return ERR_RTP_CANTCREATESOCKET;
    const int rtcp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (rtcp < 0) {
        ::close(rtp);
        return ERR_RTP_CANTCREATESOCKET;
    }
    sockaddr_in a = makeAddr(bindIP, portbase);
    if (bind(rtp, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
        ::close(rtp);
        ::close(rtcp);
        return ERR_RTP_CANTBINDRTPSOCKET;
    }
    a = makeAddr(bindIP, static_cast<uint16_t>(portbase + 1));
    if (bind(rtcp, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
        ::close(rtp);
        ::close(rtcp);
        return ERR_RTP_CANTBINDRTCPSOCKET;
    }
    int size = 256 * 1024;
    setsockopt(rtp, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    // The kernel stamps each datagram as it arrives: a receiving thread held
    // up (a busy machine) then does not make the packets it reads late look
    // like jitter of the network. Without the option the reading time
    // stands in.
    const int on = 1;
    setsockopt(rtp, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
    setsockopt(rtcp, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
    m_rtpSocket = rtp;
    m_rtcpSocket = rtcp;
    return 0;
}

void RTPSession::closeSockets()
{
    for (int *fd : {&m_rtpSocket, &m_rtcpSocket, &m_wakePipe[0], &m_wakePipe[1]}) {
        // Negative descriptors are skipped and closed ones set to -1, so a half-built session can
        // be closed and a second call closes nothing twice.
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    m_portbase = 0;
}

// The order matters: the thread is joined first so that it no longer uses the sockets, the BYE
// goes out while sockets and destinations still exist, and only then is everything cleared. Must
// not run on the poll thread, for instance from the arrival notifier, because a thread cannot join
// itself.
void RTPSession::Destroy()
{
    if (!m_active.load())
        return;
    if (m_pollThread.joinable()) {
        m_stopPolling = true;
        const char c = 'x';
        if (write(m_wakePipe[1], &c, 1) < 0) {
            // The thread still sees the flag within its longest wait.
        }
        m_pollThread.join();
    }
    sendRtcp(true);
    {
        // Closing under the send lock keeps a SendPacket in another thread from using a descriptor
        // that is gone; it finds m_active false afterwards.
        std::lock_guard<std::mutex> lock(m_sendMutex);
        m_active = false;
        closeSockets();
    }
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        m_sources.clear();
        m_current = m_sources.end();
    }
    ClearDestinations();
}

int RTPSession::AddDestination(const RTPIPv4Address &address)
{
    if (!m_active.load())
        return ERR_RTP_SESSION_NOTCREATED;
    if (address.GetIP() == 0 || address.GetPort() == 0 || address.GetPort() == 65535)
        return ERR_RTP_INVALIDADDRESS;
    std::lock_guard<std::mutex> lock(m_destMutex);
    for (const Destination &d : m_destinations) {
        if (d.address == address)
            return ERR_RTP_DESTINATIONEXISTS;
    }
    m_destinations.push_back(Destination{address});
    return 0;
}

int RTPSession::DeleteDestination(const RTPIPv4Address &address)
{
    if (!m_active.load())
        return ERR_RTP_SESSION_NOTCREATED;
    std::lock_guard<std::mutex> lock(m_destMutex);
    for (auto it = m_destinations.begin(); it != m_destinations.end(); ++it) {
        if (it->address == address) {
            m_destinations.erase(it);
            return 0;
        }
    }
    return ERR_RTP_DESTINATIONNOTFOUND;
}

void RTPSession::ClearDestinations()
{
    std::lock_guard<std::mutex> lock(m_destMutex);
    m_destinations.clear();
}

// Compares the address alone, since a peer may send from another port than it receives on. With an
// empty list every sender is refused.
bool RTPSession::acceptedSender(uint32_t ip) const
{
    std::lock_guard<std::mutex> lock(m_destMutex);
    for (const Destination &d : m_destinations) {
        if (d.address.GetIP() == ip)
            return true;
    }
    return false;
}

int RTPSession::SetDefaultPayloadType(uint8_t pt)
{
    if (pt > 127)
        return ERR_RTP_INVALIDPARAMETER;
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_defaultPt = pt;
    m_defaultPtSet = true;
    return 0;
}

int RTPSession::SetDefaultMark(bool mark)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_defaultMark = mark;
    return 0;
}

int RTPSession::SetDefaultTimestampIncrement(uint32_t increment)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_defaultTsInc = increment;
    return 0;
}

int RTPSession::SetMaximumPacketSize(size_t size)
{
    if (size < RTPPacket::kFixedHeaderLength + 1 || size > kReceiveBufferSize)
        return ERR_RTP_INVALIDPARAMETER;
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_maxPacketSize = size;
    m_sendBuffer.assign(size, 0);
    return 0;
}

int RTPSession::IncrementTimestamp(uint32_t increment)
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (!m_active.load())
        return ERR_RTP_SESSION_NOTCREATED;
    // Moves the RTP clock without a packet, for time in which nothing is sent; unsigned overflow
    // wraps as RTP timestamps do.
    m_timestamp += increment;
    return 0;
}

int RTPSession::IncrementTimestampDefault()
{
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (!m_active.load())
        return ERR_RTP_SESSION_NOTCREATED;
    m_timestamp += m_defaultTsInc;
    return 0;
}

int RTPSession::SendPacket(const void *data, size_t len)
{
    uint8_t pt;
    bool mark;
    uint32_t inc;
    {
        // The defaults are copied and the lock is released, because the other SendPacket takes the
        // same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_sendMutex);
        if (!m_defaultPtSet)
            return ERR_RTP_INVALIDPARAMETER;
        pt = m_defaultPt;
        mark = m_defaultMark;
        inc = m_defaultTsInc;
    }
    return SendPacket(data, len, pt, mark, inc);
}

// Builds the packet once and sends the same bytes to each destination. The list is copied first so
// that the destination lock is not held during sendto. A failed destination does not stop the
// others, and the sequence number, counters and timestamp advance all the same; errors found
// before sending leave them unchanged.
int RTPSession::SendPacket(const void *data, size_t len, uint8_t pt, bool mark, uint32_t timestampIncrement)
{
    std::vector<Destination> dests;
    {
        std::lock_guard<std::mutex> lock(m_destMutex);
        dests = m_destinations;
    }
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (!m_active.load())
        return ERR_RTP_SESSION_NOTCREATED;
    if (len + RTPPacket::kFixedHeaderLength > m_maxPacketSize)
        return ERR_RTP_PACKETTOOLARGE;
    const int plen = RTPPacket::Build(m_sendBuffer.data(), m_sendBuffer.size(), pt, mark, m_seq,
                                      m_timestamp, m_ssrc, data, len);
    if (plen < 0)
        return plen;
    int result = 0;
    for (const Destination &d : dests) {
        const sockaddr_in a = makeAddr(d.address.GetIP(), d.address.GetPort());
        if (sendto(m_rtpSocket, m_sendBuffer.data(), static_cast<size_t>(plen), 0,
                   reinterpret_cast<const sockaddr *>(&a), sizeof(a)) < 0)
            result = ERR_RTP_SENDFAILED;
    }
    ++m_seq;
    ++m_packetCount;
    // Payload bytes only, as the sender report counts them; the header is left out.
    m_octetCount += static_cast<uint32_t>(len);
    m_sentSinceReport = true;
    // The timestamp of this packet and the time it left form the pair from which sendRtcp works
    // out the RTP time of a report, so they are saved before the timestamp advances.
    m_lastSentTimestamp = m_timestamp;
    m_lastSentTime = RTPTime::CurrentTime();
    m_timestamp += timestampIncrement;
    ++m_sentPackets;
    return result;
}

// The source iteration and GetNextPacket take no lock themselves, so they belong between this call
// and EndDataAccess in the same thread. Filing of received packets waits meanwhile, so the section
// should be short.
void RTPSession::BeginDataAccess()
{
    m_dataMutex.lock();
}

void RTPSession::EndDataAccess()
{
    m_dataMutex.unlock();
}

bool RTPSession::GotoFirstSource()
{
    m_current = m_sources.begin();
    return m_current != m_sources.end();
}

bool RTPSession::GotoNextSource()
{
    if (m_current == m_sources.end())
        return false;
    ++m_current;
    return m_current != m_sources.end();
}

bool RTPSession::GotoFirstSourceWithData()
{
    for (m_current = m_sources.begin(); m_current != m_sources.end(); ++m_current) {
        if (m_current->second->HasData())
            return true;
    }
    return false;
}

bool RTPSession::GotoNextSourceWithData()
{
    if (m_current == m_sources.end())
        return false;
    for (++m_current; m_current != m_sources.end(); ++m_current) {
        if (m_current->second->HasData())
            return true;
    }
    return false;
}

RTPSourceData *RTPSession::GetCurrentSourceInfo()
{
    return m_current == m_sources.end() ? nullptr : m_current->second.get();
}

RTPPacket *RTPSession::GetNextPacket()
{
    if (m_current == m_sources.end())
        return nullptr;
    // Ownership passes to the caller, who hands the packet back to DeletePacket; it then outlives
    // the source and the session.
    return m_current->second->TakeNextPacket().release();
}

void RTPSession::DeletePacket(RTPPacket *packet)
{
    delete packet;
}

// Callers hold m_dataMutex. Returns null for an unknown SSRC if create is false or the table is
// full; the session's own entry counts towards kMaxSources.
RTPSourceData *RTPSession::sourceFor(uint32_t ssrc, bool create)
{
    auto it = m_sources.find(ssrc);
    if (it != m_sources.end())
        return it->second.get();
    if (!create || m_sources.size() >= kMaxSources)
        return nullptr;
    // Inserting into a std::map leaves the current-source iterator valid.
    auto res = m_sources.emplace(ssrc, std::unique_ptr<RTPSourceData>(new RTPSourceData(ssrc)));
    return res.first->second.get();
}

RTPTime RTPSession::nextRtcpInterval()
{
    // Two-party sessions stay far below the RTCP bandwidth share, so the
    // minimum interval applies, randomised by 0.5 to 1.5 (RFC 3550 6.3.1).
    const double base = m_params.GetMinimumRTCPTransmissionInterval().GetDouble();
    // Gives 0.5 to 1.499: a minimum of 5 s becomes a wait of 2.5 s to just under 7.5 s.
    const double factor = 0.5 + (randomWord() % 1000) / 1000.0;
    return RTPTime(base * factor);
}

void RTPSession::pollThread()
{
    while (!m_stopPolling.load())
        pollOnce(kMaxPollWaitMs);
}

int RTPSession::Poll()
{
    if (!m_active.load())
        return ERR_RTP_SESSION_NOTCREATED;
    if (m_pollThread.joinable())
        return 0;
    return pollOnce(0);
}

// One round: send a report if due, wait for at most timeoutMs, then read whichever sockets have
// data. m_pollMutex is held for the whole round, so the notifier, which runs inside it, must not
// call Poll on a session without a poll thread.
int RTPSession::pollOnce(int timeoutMs)
{
    std::lock_guard<std::mutex> pollLock(m_pollMutex);
    RTPTime now = RTPTime::CurrentTime();
    if (now >= m_nextRtcp) {
        sendRtcp(false);
        // Counted from now and not from the missed time, so a long pause between polls is followed
        // by one report, not several.
        m_nextRtcp = now;
        m_nextRtcp += nextRtcpInterval();
    }
    RTPTime wait = m_nextRtcp;
    wait -= now;
    // Rounded up so that poll does not wake just before the report is due: 30.4 ms left waits 31
    // ms, while a time beyond timeoutMs is cut to it.
    int waitMs = static_cast<int>(wait.GetTotalMicroSeconds() / 1000) + 1;
    if (waitMs > timeoutMs)
        waitMs = timeoutMs;
    if (waitMs < 0)
        waitMs = 0;

    // The wake pipe is only there to end the wait; its byte is never read, since the thread is
    // about to stop.
    pollfd fds[3] = {{m_rtpSocket, POLLIN, 0}, {m_rtcpSocket, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
    const int n = ::poll(fds, 3, waitMs);
    if (n <= 0)
        return 0;
    if (fds[0].revents & POLLIN)
        readRtp();
    if (fds[1].revents & POLLIN)
        readRtcp();
    return 0;
}

namespace {
// One datagram with its arrival time: the kernel's stamp (the wall clock,
// like RTPTime::CurrentTime), or the time it is read when there is none.
ssize_t receiveStamped(int fd, uint8_t *buf, size_t size, sockaddr_in &from, RTPTime &arrival)
{
    iovec iov{buf, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof(from);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    const ssize_t n = recvmsg(fd, &msg, 0);
    if (n < 0)
        return n;
    // Set first as the fallback; a kernel stamp found below replaces it.
    arrival = RTPTime::CurrentTime();
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS
            && c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            timespec ts;
            std::memcpy(&ts, CMSG_DATA(c), sizeof(ts));
            arrival = RTPTime(int64_t(ts.tv_sec), int64_t(ts.tv_nsec / 1000));
            break;
        }
    }
    return n;
}
} // namespace

void RTPSession::readRtp()
{
    uint8_t buf[kReceiveBufferSize];
    bool queued = false;
    // Bounded so that a flood cannot keep the thread from RTCP and shutdown.
    for (int i = 0; i < 256; ++i) {
        sockaddr_in from{};
        RTPTime arrival(0.0);
        const ssize_t n = receiveStamped(m_rtpSocket, buf, sizeof(buf), from, arrival);
        // The socket is non-blocking, so an empty queue ends the loop here, as does an error.
        if (n < 0)
            break;
        const uint32_t ip = ntohl(from.sin_addr.s_addr);
        if (!acceptedSender(ip)) {
            ++m_rejectedPackets;
            continue;
        }
        std::unique_ptr<RTPPacket> packet;
        if (RTPPacket::Parse(buf, static_cast<size_t>(n), arrival, packet) != 0) {
            ++m_rejectedPackets;
            continue;
        }
        std::lock_guard<std::mutex> lock(m_dataMutex);
        // A packet with the own SSRC is an echo or a collision and would otherwise be filed under
        // the session's own entry.
        if (packet->GetSSRC() == m_ssrc) {
            ++m_rejectedPackets;
            continue;
        }
        RTPSourceData *src = sourceFor(packet->GetSSRC(), true);
        if (src == nullptr) {
            ++m_rejectedPackets;
            continue;
        }
        src->SetReceivedFrom(ip);
        src->ProcessPacket(std::move(packet));
        queued = true;
    }
    // One call for the whole batch, made after m_dataMutex is released, so the notifier may call
    // BeginDataAccess.
    if (queued) {
        std::lock_guard<std::mutex> lock(m_notifyMutex);
        if (m_arrivalNotifier)
            m_arrivalNotifier();
    }
}

void RTPSession::SetArrivalNotifier(std::function<void()> notify)
{
    // Taking the lock waits for a running notification, so once this returns the old function is
    // not called any more. The notifier must not call this method itself, as it runs under the
    // same mutex.
    std::lock_guard<std::mutex> lock(m_notifyMutex);
    m_arrivalNotifier = std::move(notify);
}

void RTPSession::readRtcp()
{
    uint8_t buf[kReceiveBufferSize];
    for (int i = 0; i < 64; ++i) {
        sockaddr_in from{};
        RTPTime arrival(0.0);
        const ssize_t n = receiveStamped(m_rtcpSocket, buf, sizeof(buf), from, arrival);
        if (n < 0)
            return;
        const uint32_t ip = ntohl(from.sin_addr.s_addr);
        if (!acceptedSender(ip)) {
            ++m_rejectedPackets;
            continue;
        }
        processRtcp(buf, static_cast<size_t>(n), ip, arrival);
    }
}

// Walks the packets of a compound datagram under the data lock. A wrong version or a length beyond
// the datagram ends the walk, as the next packet's start is then unknown; what was taken from
// earlier ones stays.
void RTPSession::processRtcp(const uint8_t *data, size_t len, uint32_t fromIP, const RTPTime &arrival)
{
    std::lock_guard<std::mutex> lock(m_dataMutex);
    size_t off = 0;
    while (off + 4 <= len) {
        const uint8_t *p = data + off;
        if ((p[0] >> 6) != 2)
            return;
        // The field counts words minus one: 6 means 28 bytes, a sender report without blocks. The
        // result is at least 4, so the loop always advances.
        const size_t plen = (static_cast<size_t>((p[2] << 8) | p[3]) + 1) * 4;
        if (plen > len - off)
            return;
        const uint8_t count = p[0] & 0x1f;
        const uint8_t type = p[1];
        size_t blocks = 0;
        uint32_t sender = 0;
        if ((type == 200 && plen >= 28) || (type == 201 && plen >= 8)) {
            sender = rd32(p + 4);
            RTPSourceData *src = sender == m_ssrc ? nullptr : sourceFor(sender, true);
            if (src)
                src->SetReceivedFrom(fromIP);
            if (type == 200) {
                if (src)
                    src->ProcessSenderReport(rd32(p + 8), rd32(p + 12), rd32(p + 16), arrival);
                blocks = 28;
            } else {
                blocks = 8;
            }
            // Both the count and the remaining length bound the loop, so a count too large for the
            // packet reads nothing past it.
            for (uint8_t b = 0; b < count && blocks + 24 <= plen; ++b, blocks += 24) {
                const uint8_t *rb = p + blocks;
                // Only a block about the own stream tells the round trip to this sender.
                if (rd32(rb) != m_ssrc || src == nullptr)
                    continue;
                const uint32_t lsr = rd32(rb + 16);
                const uint32_t dlsr = rd32(rb + 20);
                // Zero means that the peer has not yet had a sender report from here.
                if (lsr == 0)
                    continue;
                // The middle 32 bits of the NTP time count 1/65536 s. Arrival minus the report's
                // time minus the peer's holding time leaves the round trip; 0x18000 becomes 1 s
                // and 500000 us. Differences from 0x80000000 up are negative in wrapped arithmetic
                // and are dropped.
                const uint32_t a = (arrival.GetNTPMSW() << 16) | (arrival.GetNTPLSW() >> 16);
                const uint32_t rtt = a - lsr - dlsr;
                if (rtt < 0x80000000u) {
                    src->SetRoundtripTime(RTPTime(static_cast<int64_t>(rtt >> 16),
                                                  static_cast<int64_t>(((rtt & 0xffffu) * 1000000ULL) >> 16)));
                }
            }
        } else if (type == 202) {
            size_t c = 4;
            for (uint8_t chunk = 0; chunk < count && c + 4 <= plen; ++chunk) {
                const uint32_t ssrc = rd32(p + c);
                c += 4;
                bool ended = false;
                while (c < plen) {
                    const uint8_t itemType = p[c];
                    if (itemType == 0) {
                        ended = true;
                        break;
                    }
                    if (c + 2 > plen)
                        break;
                    const size_t itemLen = p[c + 1];
                    if (c + 2 + itemLen > plen)
                        break;
                    if (itemType == 1 && ssrc != m_ssrc) {
                        RTPSourceData *src = sourceFor(ssrc, true);
                        if (src)
                            src->SetCNAME(std::string(reinterpret_cast<const char *>(p + c + 2), itemLen));
                    }
                    c += 2 + itemLen;
                }
                // Without the null item the start of the next chunk is unknown.
                if (!ended)
                    break;
                // A null at offset 20 and one at 23 both lead to 24.
                c = (c + 4) & ~static_cast<size_t>(3); // the terminating null octets up to the next word
            }
        } else if (type == 203) {
            for (uint8_t i = 0; i < count && 4 + 4u * (i + 1u) <= plen; ++i) {
                const uint32_t ssrc = rd32(p + 4 + 4 * i);
                // A BYE for an unknown SSRC creates no entry, and a known source stays in the
                // table with the flag set.
                auto it = m_sources.find(ssrc);
                if (it != m_sources.end() && ssrc != m_ssrc)
                    it->second->SetBYEReceived();
            }
        }
        off += plen;
    }
}

// Sends one compound packet to each destination: a sender or receiver report, the CNAME, and a BYE
// if asked. The send and data locks are taken one after the other, never together, and neither is
// held during sendto. Without destinations it returns before m_sentSinceReport is cleared, so the
// next report that does go out still counts as a sender's.
void RTPSession::sendRtcp(bool bye)
{
    std::vector<Destination> dests;
    {
        std::lock_guard<std::mutex> lock(m_destMutex);
        dests = m_destinations;
    }
    if (dests.empty() || m_rtcpSocket < 0)
        return;
    const RTPTime now = RTPTime::CurrentTime();

    bool sender;
    uint32_t packets, octets, rtpTs;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        sender = m_sentSinceReport;
        m_sentSinceReport = false;
        packets = m_packetCount;
        octets = m_octetCount;
        // Carries the last packet's timestamp forward to now: with a unit of 1/8000 s, 20 ms after
        // the packet add about 160.
        RTPTime since = now;
        since -= m_lastSentTime;
        // A packet sent after now was read, or a wall clock set back, makes
        // the interval negative: no time has passed since that packet then.
        const double units = std::max(0.0, since.GetDouble() / m_params.GetOwnTimestampUnit());
        // RTP time stamps wrap at 32 bits.
        rtpTs = m_lastSentTimestamp + static_cast<uint32_t>(static_cast<uint64_t>(units));
    }

    std::vector<RTPSourceData::ReportBlock> reports;
    std::vector<uint32_t> reportSsrcs;
    {
        std::lock_guard<std::mutex> lock(m_dataMutex);
        for (auto &entry : m_sources) {
            RTPSourceData::ReportBlock block;
            // The count field of the report has five bits, hence at most 31 blocks.
            if (entry.second->IsOwnSSRC() || reports.size() >= 31)
                continue;
            if (entry.second->MakeReportBlock(now, block)) {
                reports.push_back(block);
                reportSsrcs.push_back(entry.first);
            }
        }
    }

    std::vector<uint8_t> out;
    out.reserve(512);
    const size_t start = out.size();
    out.push_back(static_cast<uint8_t>(0x80 | reports.size()));
    out.push_back(sender ? 200 : 201);
    put16(out, 0);
    put32(out, m_ssrc);
    if (sender) {
        put32(out, now.GetNTPMSW());
        put32(out, now.GetNTPLSW());
        put32(out, rtpTs);
        put32(out, packets);
        put32(out, octets);
    }
    for (size_t i = 0; i < reports.size(); ++i) {
        const RTPSourceData::ReportBlock &b = reports[i];
        put32(out, reportSsrcs[i]);
        // One byte of fraction and 24 bits of total share the word; the mask keeps higher bits of
        // the total out of the fraction.
        put32(out, (static_cast<uint32_t>(b.fractionLost) << 24) | (static_cast<uint32_t>(b.cumulativeLost) & 0xffffffu));
        put32(out, b.extendedHighestSeq);
        put32(out, b.jitter);
        put32(out, b.lsr);
        put32(out, b.dlsr);
    }
    finishRtcp(out, start);

    const size_t sdes = out.size();
    out.push_back(0x81);
    out.push_back(202);
    put16(out, 0);
    put32(out, m_ssrc);
    // The item length is a single octet, so a longer name is cut.
    const std::string cname = m_cname.substr(0, 255);
    out.push_back(1);
    out.push_back(static_cast<uint8_t>(cname.size()));
    out.insert(out.end(), cname.begin(), cname.end());
    // The null that ends the item list is needed even where the size is already a multiple of
    // four, which finishRtcp would not pad.
    out.push_back(0);
    finishRtcp(out, sdes);

    if (bye) {
        const size_t b = out.size();
        out.push_back(0x81);
        out.push_back(203);
        put16(out, 0);
        put32(out, m_ssrc);
        finishRtcp(out, b);
    }

    for (const Destination &d : dests) {
        const sockaddr_in a = makeAddr(d.address.GetIP(), static_cast<uint16_t>(d.address.GetPort() + 1));
        sendto(m_rtcpSocket, out.data(), out.size(), 0, reinterpret_cast<const sockaddr *>(&a), sizeof(a));
    }
}
