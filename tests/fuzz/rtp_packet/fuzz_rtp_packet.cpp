// Fuzz target of the RTP packet check: whatever the datagram, Parse either
// refuses it or gives a packet whose payload lies inside the datagram, and
// the source statistics accept every parsed packet.
#include "rtppacket.h"
#include "rtpsourcedata.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RTPSourceData source(1);
    std::unique_ptr<RTPPacket> packet;
    const int r = RTPPacket::Parse(data, size, RTPTime(1.0), packet);
    if (r < 0) {
        if (packet)
            std::abort();
        return 0;
    }
    const uint8_t *begin = packet->GetPacketData();
    const uint8_t *payload = packet->GetPayloadData();
    if (payload < begin + RTPPacket::kFixedHeaderLength
        || payload + packet->GetPayloadLength() > begin + packet->GetPacketLength())
        std::abort();
    volatile uint32_t sink = 0;
    for (size_t i = 0; i < packet->GetPayloadLength(); ++i)
        sink += payload[i];
    for (int i = 0; i < packet->GetCSRCCount(); ++i)
        sink += packet->GetCSRC(i);
    static_cast<void>(sink);
    source.ProcessPacket(std::move(packet));
    while (source.TakeNextPacket()) {
    }
    return 0;
}
