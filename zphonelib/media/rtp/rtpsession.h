#pragma once

#include "rtpipv4address.h"
#include "rtpsessionparams.h"
#include "rtpsourcedata.h"
#include "rtptime.h"
#include "rtpudpv4transmissionparams.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <functional>
#include <thread>
#include <vector>

// An RTP session (RFC 3550) over UDP/IPv4: RTP on an even port, RTCP on the
// next one. It sends data packets with its own SSRC, sequence numbers and
// timestamps, receives and checks the peer's packets into per-source queues
// and statistics, and sends sender or receiver reports with SDES CNAME while
// it lives and a BYE when it is destroyed.
//
// Threads: one receive thread reads the queues between BeginDataAccess() and
// EndDataAccess(); one send thread uses the Send/Set/Increment operations;
// the owner's thread creates, destroys and reads statistics. Packets arrive
// through a background poll thread (or Poll() when that is switched off).
// Only datagrams whose source address is one of the destinations' addresses
// are accepted.
class RTPSession
{
public:
    static constexpr size_t kMaxSources = 32;

    RTPSession();
    virtual ~RTPSession();
    RTPSession(const RTPSession &) = delete;
    RTPSession &operator=(const RTPSession &) = delete;

    int Create(const RTPSessionParams &sessionParams, const RTPUDPv4TransmissionParams *transParams);
    // Sends a BYE to every destination, stops the poll thread, closes the sockets.
    void Destroy();
    bool IsActive() const { return m_active.load(); }

    // The RTP port actually bound (0 while not created).
    uint16_t GetLocalPortbase() const { return m_portbase.load(); }
    uint32_t GetLocalSSRC() const { return m_ssrc; }

    int AddDestination(const RTPIPv4Address &address);
    int DeleteDestination(const RTPIPv4Address &address);
    void ClearDestinations();

    // Defaults used by SendPacket(data, len).
    int SetDefaultPayloadType(uint8_t pt);
    int SetDefaultMark(bool mark);
    int SetDefaultTimestampIncrement(uint32_t increment);
    int SetMaximumPacketSize(size_t size);
    int IncrementTimestamp(uint32_t increment);
    int IncrementTimestampDefault();

    // Sends one packet to every destination and then advances the timestamp
    // by the (default) increment. 0 or a negative error code.
    int SendPacket(const void *data, size_t len);
    int SendPacket(const void *data, size_t len, uint8_t pt, bool mark, uint32_t timestampIncrement);

    // Reads what is waiting on the sockets and sends RTCP when due; only
    // needed without the poll thread.
    int Poll();
    // Called (from the receiving thread) after queued packets arrived, until
    // replaced; an empty function removes it. Set and removed by the reader
    // while the session lives.
    void SetArrivalNotifier(std::function<void()> notify);

    // Access to sources and received packets.
    void BeginDataAccess();
    void EndDataAccess();
    bool GotoFirstSource();
    bool GotoNextSource();
    bool GotoFirstSourceWithData();
    bool GotoNextSourceWithData();
    RTPSourceData *GetCurrentSourceInfo();
    // The next packet of the current source; the caller owns it until DeletePacket().
    RTPPacket *GetNextPacket();
    void DeletePacket(RTPPacket *packet);

    // Counters for tests and diagnostics.
    uint32_t GetSentPacketCount() const { return m_sentPackets.load(); }
    uint32_t GetRejectedPacketCount() const { return m_rejectedPackets.load(); }

private:
    struct Destination {
        RTPIPv4Address address;
    };

    int openSockets(uint32_t bindIP, uint16_t portbase);
    int bindPair(uint32_t bindIP, uint16_t portbase);
    void closeSockets();
    void pollThread();
    int pollOnce(int timeoutMs);
    void readRtp();
    void readRtcp();
    void processRtcp(const uint8_t *data, size_t len, uint32_t fromIP, const RTPTime &arrival);
    bool acceptedSender(uint32_t ip) const;
    RTPSourceData *sourceFor(uint32_t ssrc, bool create);
    void sendRtcp(bool bye);
    RTPTime nextRtcpInterval();

    RTPSessionParams m_params;
    std::atomic<bool> m_active{false};
    std::atomic<uint16_t> m_portbase{0};
    int m_rtpSocket = -1;
    int m_rtcpSocket = -1;
    int m_wakePipe[2] = {-1, -1};
    std::thread m_pollThread;
    std::atomic<bool> m_stopPolling{false};
    std::string m_cname;
    uint32_t m_ssrc = 0;

    // Guards the destinations (read by both the send and the poll paths).
    mutable std::mutex m_destMutex;
    std::vector<Destination> m_destinations;

    // Guards the send state.
    std::mutex m_sendMutex;
    uint8_t m_defaultPt = 0;
    bool m_defaultPtSet = false;
    bool m_defaultMark = false;
    uint32_t m_defaultTsInc = 0;
    size_t m_maxPacketSize = 1400;
    uint16_t m_seq = 0;
    uint32_t m_timestamp = 0;
    uint32_t m_lastSentTimestamp = 0;
    RTPTime m_lastSentTime;
    uint32_t m_packetCount = 0;
    uint32_t m_octetCount = 0;
    bool m_sentSinceReport = false;
    std::vector<uint8_t> m_sendBuffer;

    // Guards the sources and their packets (the data access lock).
    std::mutex m_dataMutex;
    std::map<uint32_t, std::unique_ptr<RTPSourceData>> m_sources;
    std::map<uint32_t, std::unique_ptr<RTPSourceData>>::iterator m_current;

    std::mutex m_notifyMutex;
    std::function<void()> m_arrivalNotifier;

    // Used by the polling thread only (or Poll() without it).
    std::mutex m_pollMutex;
    RTPTime m_nextRtcp;

    std::atomic<uint32_t> m_sentPackets{0};
    std::atomic<uint32_t> m_rejectedPackets{0};
};
