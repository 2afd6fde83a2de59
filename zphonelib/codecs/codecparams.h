#pragma once

#include <QString>
#include <cstdint>

// Media parameters a call line negotiated with its peer. Passed by value from
// the line to the engine core, the codec factory and the RTP devices.
struct CodecParams
{
    int32_t clockRate = 0;   // Hz; -24 when no codec could be negotiated
    int32_t ptime = 0;       // ms, 0 when the peer gave none
    int32_t maxptime = 0;    // ms, 0 when the peer gave none
    int32_t payloadType = -1; // the peer's payload type, -1 before negotiation
    QString codecName = QStringLiteral("NOCODEC");
    int16_t codecMode = 0;   // iLBC 20/30, Speex band 0/1/2, otherwise 0
    int16_t framesPerPacket = 1;
    int32_t reserved = 0;
};
