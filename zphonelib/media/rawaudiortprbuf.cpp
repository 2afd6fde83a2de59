/*
 * Keeps a side table with one origin per storage frame, so the RTP timestamp and SSRC of a stored
 * frame can be looked up by its absolute index.
 */
#include "rawaudiortprbuf.h"

RawAudioRtpRBuf::RawAudioRtpRBuf(double frequency, uint32_t sampleWidth, uint32_t channels, uint32_t lengthMs,
                                 MediaLogSink* logger)
    : RawAudioRBuf(frequency, sampleWidth, channels, lengthMs, logger)
    , m_origins(size_t(storageFrames()))
{
}

int RawAudioRtpRBuf::appendRtp(const void* data, uint32_t durationUs, uint32_t rtpTimestamp, uint32_t ssrc)
{
    uint64_t first = 0;
    uint64_t appended = 0;
    if (appendFrames(data, durationUs, first, appended) != 0)
        return -1;
    const uint64_t frames = uint64_t(int64_t(getFrequency())) * durationUs / 1000000u;
    const uint64_t records = frames < appended ? frames : appended;
    for (uint64_t i = 0; i < records; ++i) {
        FrameOrigin& origin = m_origins[size_t((first + i) % storageFrames())];
        // One packet's timestamp grows by one per frame and wraps at 32 bits: 480 frames from 1000
        // get 1000 to 1479.
        origin.rtpTimestamp = rtpTimestamp + uint32_t(i);
        origin.ssrc = ssrc;
    }
    return 0;
}

RawAudioRtpRBuf::FrameOrigin RawAudioRtpRBuf::originOf(uint64_t frame) const
{
    return m_origins[size_t(frame % storageFrames())];
}
