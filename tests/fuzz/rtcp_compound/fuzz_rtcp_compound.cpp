// Fuzz target of the RTCP compound packet reader. The input is one datagram
// sent over loopback to the RTCP port of a new session, from the address of
// its destination; every word "SSRC" in it is first replaced by the
// session's own SSRC, so that report blocks about the session are reached.
// The session reads it on Poll(); its sources must stay within the limit
// and keep names of at most 255 bytes.
#include "rtpipv4address.h"
#include "rtpsession.h"
#include "rtpsessionparams.h"
#include "rtpudpv4transmissionparams.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const kPeerAddress = "127.0.9.78";
const char *const kSessionAddress = "127.0.9.77";
int peerSocket = -1;
sockaddr_in peer{};

uint32_t ip(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

void drainPeer()
{
    uint8_t sink[2048];
    while (recv(peerSocket, sink, sizeof(sink), MSG_DONTWAIT) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    peerSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(ip(kPeerAddress));
    socklen_t length = sizeof(peer);
    if (peerSocket < 0 || bind(peerSocket, reinterpret_cast<sockaddr *>(&peer), sizeof(peer)) != 0
        || getsockname(peerSocket, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RTPSessionParams params;
    params.SetOwnTimestampUnit(1.0 / 8000);
    params.SetUsePollThread(false);
    RTPUDPv4TransmissionParams transport;
    transport.SetBindIP(ip(kSessionAddress));
    transport.SetPortRange(20000, 40000);
    RTPSession session;
    if (session.Create(params, &transport) != 0
        || session.AddDestination(RTPIPv4Address(ip(kPeerAddress), ntohs(peer.sin_port))) != 0)
        std::abort();

    std::vector<uint8_t> datagram(data, data + size);
    const uint32_t ownSsrc = htonl(session.GetLocalSSRC());
    for (size_t i = 0; i + 4 <= datagram.size(); ++i) {
        if (std::memcmp(&datagram[i], "SSRC", 4) == 0)
            std::memcpy(&datagram[i], &ownSsrc, 4);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(ip(kSessionAddress));
    to.sin_port = htons(uint16_t(session.GetLocalPortbase() + 1));
    if (sendto(peerSocket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to)) < 0)
        std::abort();
    session.Poll();

    size_t sources = 0;
    session.BeginDataAccess();
    if (session.GotoFirstSource()) {
        do {
            ++sources;
            const RTPSourceData *source = session.GetCurrentSourceInfo();
            if (!source || source->SDES_GetCNAME().size() > 255)
                std::abort();
        } while (session.GotoNextSource());
    }
    session.EndDataAccess();
    if (sources > RTPSession::kMaxSources)
        std::abort();
    session.Destroy();
    drainPeer();
    return 0;
}
