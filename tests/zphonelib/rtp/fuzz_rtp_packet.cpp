// Fuzz target of the RTP packet check: whatever the datagram, Parse either
// refuses it or gives a packet whose payload lies inside the datagram, and
// the source statistics accept every parsed packet.
#include "fuzzcorpus.h"
#include "rtppacket.h"
#include "rtpsourcedata.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    RTPSourceData source(1);
    return runFuzzCorpus(argc, argv, [&](const uint8_t *data, size_t size) {
        std::unique_ptr<RTPPacket> packet;
        // A copy of exactly the datagram's size, so any read past it is caught.
        std::vector<uint8_t> copy(data, data + size);
        const int r = RTPPacket::Parse(copy.data(), copy.size(), RTPTime(1.0), packet);
        if (r < 0) {
            if (packet)
                std::abort();
            return;
        }
        const uint8_t *begin = packet->GetPacketData();
        const uint8_t *payload = packet->GetPayloadData();
        if (payload < begin + RTPPacket::kFixedHeaderLength || payload + packet->GetPayloadLength() > begin + packet->GetPacketLength())
            std::abort();
        volatile uint32_t sink = 0;
        for (size_t i = 0; i < packet->GetPayloadLength(); ++i)
            sink += payload[i];
        for (int i = 0; i < packet->GetCSRCCount(); ++i)
            sink += packet->GetCSRC(i);
        source.ProcessPacket(std::move(packet));
        while (source.TakeNextPacket()) {
        }
    });
}
