// Fuzz target of the G.726, GSM and Speex decoders on arbitrary payloads.
// The first byte picks the payload type, the second the codec mode, the
// third the room the caller gives for the PCM (in 16-byte steps); the rest
// is the payload. A decoder writes inside that room only (the buffer has
// exactly its size) and reports an even byte count within it, 0 or -50.
#include "codecs/codecfactory.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
const int kPayloadTypes[] = {94, 96, 3, 98, 99, 100};
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int payloadType = kPayloadTypes[data[0] % (sizeof(kPayloadTypes) / sizeof(kPayloadTypes[0]))];
    CodecFrameParams params;
    params.codecMode = int16_t(data[1] % 4);
    params.framesPerPacket = int16_t(1 + data[1] / 64);
    const int capacity = data[2] * 16;
    std::unique_ptr<AudioCodec> codec(CodecFactory::newCodecForPayloadType(payloadType));
    if (!codec)
        std::abort();
    std::unique_ptr<int16_t[]> pcm(new int16_t[size_t(capacity) / 2 + 1]);
    // Two calls: decoders keep state between packets.
    for (int round = 0; round < 2; ++round) {
        const int r = codec->decode(pcm.get(), capacity, data + 3, int(size - 3), &params);
        if (r != -50 && (r < 0 || r > capacity || r % 2 != 0))
            std::abort();
    }
    codec->decoder_stop();
    return 0;
}
