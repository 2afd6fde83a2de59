#pragma once

#include "rawaudiorbuf.h"

#include <vector>

// Ring of the RTP receive device: remembers, for every stored frame, the RTP
// timestamp and the SSRC of the packet that delivered it.
class RawAudioRtpRBuf : public RawAudioRBuf
{
public:
    RawAudioRtpRBuf(double frequency, uint32_t sampleWidth, uint32_t channels, uint32_t lengthMs,
                    MediaLogSink* logger = nullptr);

    int appendRtp(const void* data, uint32_t durationUs, uint32_t rtpTimestamp, uint32_t ssrc);

    struct FrameOrigin
    {
        uint32_t rtpTimestamp = 0;
        uint32_t ssrc = 0;
    };
    // The origin of the frame with this absolute index (writer side only).
    FrameOrigin originOf(uint64_t frame) const;

private:
    std::vector<FrameOrigin> m_origins;
};
