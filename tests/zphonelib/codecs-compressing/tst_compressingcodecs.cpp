#include "codecs/codecfactory.h"
#include "codecs/g711_codec.h"
#include "codecs/g726_codec.h"
#include "codecs/g726coder.h"
#include "codecs/gsm_codec.h"
#include "codecs/ilbc_codec.h"
#include "codecs/speex_codec.h"

#include <QTest>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<int16_t> tone(int samples, int rate, double hz = 440.0, double amplitude = 8000.0)
{
    std::vector<int16_t> v(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        v[size_t(i)] = int16_t(amplitude * std::sin(2 * M_PI * hz * i / rate)
                               + 0.3 * amplitude * std::sin(2 * M_PI * 3.1 * hz * i / rate));
    return v;
}

// Best normalised cross-correlation over small delays: codecs with
// look-ahead give the signal back a little later.
double similarity(const std::vector<int16_t> &a, const std::vector<int16_t> &b, int maxLag)
{
    double best = 0;
    for (int lag = 0; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (size_t i = size_t(maxLag); i + size_t(lag) < b.size() && i < a.size(); ++i) {
            ab += double(a[i]) * b[i + size_t(lag)];
            aa += double(a[i]) * a[i];
            bb += double(b[i + size_t(lag)]) * b[i + size_t(lag)];
        }
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

} // namespace

class TestCompressingCodecs : public QObject
{
    Q_OBJECT

private slots:
    void constants_data();
    void constants();
    void roundTrip_data();
    void roundTrip();
    void g726Packing_data();
    void g726Packing();
    void g726EncodeMatchesCore();
    void g726ShortInputs();
    void g726TwoCodecsAgree();
    void gsmBadFrames();
    void gsmStopTwice();
    void speexTwoFramesAndModes();
    void speexCorruptPayload();
    void ilbcPermanentlyDisabled();
    void factoryMakesEveryCodec();
};

void TestCompressingCodecs::constants_data()
{
    QTest::addColumn<int>("pt");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("sdp");
    QTest::newRow("gsm") << 3 << "GSM" << 8000 << "a=rtpmap:3 GSM/8000\r\n";
    QTest::newRow("g726") << 94 << "G726" << 8000 << "a=rtpmap:94 G726-32/8000\r\n";
    QTest::newRow("aal2") << 96 << "AAL2_G726_32" << 8000 << "a=rtpmap:96 AAL2-G726-32/8000\r\n";
    QTest::newRow("ilbc") << 97 << "ILBC" << 8000 << "a=rtpmap:97 iLBC/8000\r\na=fmtp:97 mode=20\r\n";
    QTest::newRow("speex8") << 98 << "SPEEX" << 8000 << "a=rtpmap:98 speex/8000\r\n";
    QTest::newRow("speex16") << 99 << "SPEEX" << 16000 << "a=rtpmap:99 speex/16000\r\n";
    QTest::newRow("speex32") << 100 << "SPEEX" << 32000 << "a=rtpmap:100 speex/32000\r\n";
}

void TestCompressingCodecs::constants()
{
    QFETCH(int, pt);
    QFETCH(QString, name);
    QFETCH(int, rate);
    QFETCH(QString, sdp);
    std::unique_ptr<AudioCodec> codec(CodecFactory::newCodecForPayloadType(pt));
    QVERIFY(codec);
    QCOMPARE(codec->getPayloadType(), pt);
    QCOMPARE(codec->getName(), name);
    QCOMPARE(codec->getSampleRate(), rate);
    QCOMPARE(codec->getSdpAttributes(), sdp);
    QCOMPARE(codec->getChannels(), 1);
    QCOMPARE(codec->getSampleWidth(), 2);
}

void TestCompressingCodecs::roundTrip_data()
{
    QTest::addColumn<int>("pt");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("minSimilarity");
    QTest::newRow("g726") << 94 << 0 << 0.99;
    QTest::newRow("aal2 g726") << 96 << 0 << 0.99;
    QTest::newRow("gsm") << 3 << 0 << 0.9;
    QTest::newRow("speex nb") << 98 << 0 << 0.9;
    QTest::newRow("speex wb") << 99 << 1 << 0.9;
    QTest::newRow("speex uwb") << 100 << 2 << 0.9;
}

void TestCompressingCodecs::roundTrip()
{
    QFETCH(int, pt);
    QFETCH(int, mode);
    QFETCH(double, minSimilarity);
    std::unique_ptr<AudioCodec> codec(CodecFactory::newCodecForPayloadType(pt));
    const int rate = codec->getSampleRate();
    const int frame = rate / 50;
    const std::vector<int16_t> in = tone(frame * 50, rate);
    std::vector<int16_t> out;
    CodecFrameParams params;
    params.codecMode = int16_t(mode);
    params.pcmBytesPerPacket = uint32_t(frame * 2);
    std::vector<uint8_t> coded(4000);
    std::vector<int16_t> pcm(size_t(frame) * 4);
    for (int f = 0; f < 50; ++f) {
        const int n = codec->encode(in.data() + f * frame, coded.data(), &params);
        QVERIFY(n > 0 && n <= 2000);
        const int bytes = codec->decode(pcm.data(), int(pcm.size() * 2), coded.data(), n, &params);
        QCOMPARE(bytes, frame * 2);
        out.insert(out.end(), pcm.begin(), pcm.begin() + frame);
    }
    const double s = similarity(in, out, frame * 2);
    QVERIFY2(s >= minSimilarity, qPrintable(QString::number(s)));
}

void TestCompressingCodecs::g726Packing_data()
{
    QTest::addColumn<int>("pt");
    QTest::addColumn<int>("byte");
    QTest::newRow("aal2 high nibble first") << 96 << 0x12;
    QTest::newRow("rfc3551 low nibble first") << 94 << 0x21;
}

void TestCompressingCodecs::g726Packing()
{
    QFETCH(int, pt);
    QFETCH(int, byte);
    // Both payloads carry the codes 1 then 2.
    G726Coder reference;
    const int16_t first = G711_Codec::alawToLinear(reference.decode(1));
    const int16_t second = G711_Codec::alawToLinear(reference.decode(2));
    G726_Codec codec(pt);
    const uint8_t payload[1] = {uint8_t(byte)};
    int16_t pcm[2] = {0, 0};
    QCOMPARE(codec.decode(pcm, 4, payload, 1, nullptr), 4);
    QCOMPARE(pcm[0], first);
    QCOMPARE(pcm[1], second);
}

void TestCompressingCodecs::g726EncodeMatchesCore()
{
    const std::vector<int16_t> in = tone(160, 8000);
    G726Coder reference;
    std::vector<uint8_t> codes;
    for (int16_t s : in)
        codes.push_back(reference.encode(G711_Codec::linearToAlaw(s)));
    G726_Codec aal2(96), rfc(94);
    uint8_t a[80], r[80];
    CodecFrameParams params;
    params.pcmBytesPerPacket = 320;
    QCOMPARE(aal2.encode(in.data(), a, &params), 80);
    QCOMPARE(rfc.encode(in.data(), r, &params), 80);
    for (int k = 0; k < 80; ++k) {
        QCOMPARE(int(a[k]), codes[size_t(2 * k)] << 4 | codes[size_t(2 * k + 1)]);
        QCOMPARE(int(r[k]), codes[size_t(2 * k + 1)] << 4 | codes[size_t(2 * k)]);
    }
}

void TestCompressingCodecs::g726ShortInputs()
{
    G726_Codec codec(94);
    std::vector<uint8_t> payload(100, 0x5a);
    std::vector<int16_t> pcm(400);
    // Only the first 80 bytes of a long payload are read.
    QCOMPARE(codec.decode(pcm.data(), 800, payload.data(), 100, nullptr), 320);
    // A short payload gives only the samples it carries.
    QCOMPARE(codec.decode(pcm.data(), 800, payload.data(), 30, nullptr), 120);
    // A small output buffer is never overrun.
    QCOMPARE(codec.decode(pcm.data(), 100, payload.data(), 80, nullptr), 100);
    // A 10 ms packet codes only its 80 samples.
    const std::vector<int16_t> in = tone(80, 8000);
    uint8_t out[80];
    CodecFrameParams params;
    params.pcmBytesPerPacket = 160;
    QCOMPARE(codec.encode(in.data(), out, &params), 40);
}

void TestCompressingCodecs::g726TwoCodecsAgree()
{
    const std::vector<int16_t> in = tone(1600, 8000);
    G726_Codec a(96), b(96);
    CodecFrameParams params;
    params.pcmBytesPerPacket = 320;
    for (int f = 0; f < 10; ++f) {
        uint8_t x[80], y[80];
        QCOMPARE(a.encode(in.data() + f * 160, x, &params), 80);
        QCOMPARE(b.encode(in.data() + f * 160, y, &params), 80);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(x), 80), QByteArray(reinterpret_cast<char *>(y), 80));
    }
}

void TestCompressingCodecs::gsmBadFrames()
{
    Gsm_Codec codec;
    std::vector<int16_t> pcm(160);
    std::vector<uint8_t> frame(33, 0);  // signature nibble 0 instead of 0xD
    QCOMPARE(codec.decode(pcm.data(), 320, frame.data(), 33, nullptr), -50);
    // Too short to be a frame: refused without reading past it.
    std::vector<uint8_t> shortFrame(10, 0xd0);
    QCOMPARE(codec.decode(pcm.data(), 320, shortFrame.data(), 10, nullptr), -50);
    // The decoder carries on with good frames.
    const std::vector<int16_t> in = tone(160, 8000);
    uint8_t coded[33];
    CodecFrameParams params;
    params.pcmBytesPerPacket = 320;
    QCOMPARE(codec.encode(in.data(), coded, &params), 33);
    QCOMPARE(coded[0] >> 4, 0xd);
    QCOMPARE(codec.decode(pcm.data(), 320, coded, 33, nullptr), 320);
    // An encode of a 10 ms packet reads only its samples.
    params.pcmBytesPerPacket = 160;
    QCOMPARE(codec.encode(in.data(), coded, &params), 33);
}

void TestCompressingCodecs::gsmStopTwice()
{
    Gsm_Codec codec;
    codec.encoder_stop();
    codec.encoder_stop();
    codec.decoder_stop();
    std::vector<int16_t> pcm(160);
    uint8_t coded[33] = {0xd0};
    QCOMPARE(codec.encode(pcm.data(), coded, nullptr), 0);
    QCOMPARE(codec.decode(pcm.data(), 320, coded, 33, nullptr), 0);
}

void TestCompressingCodecs::speexTwoFramesAndModes()
{
    Speex_Codec codec(98);
    const std::vector<int16_t> in = tone(320, 8000);
    CodecFrameParams params;
    params.codecMode = 7; // unknown modes code narrowband
    params.pcmBytesPerPacket = 320;
    uint8_t a[2000], b[2000];
    const int na = codec.encode(in.data(), a, &params);
    const int nb = codec.encode(in.data() + 160, b, &params);
    QVERIFY(na > 0 && nb > 0);
    QByteArray both(reinterpret_cast<char *>(a), na);
    both.append(reinterpret_cast<char *>(b), nb);
    std::vector<int16_t> pcm(640);
    QCOMPARE(codec.decode(pcm.data(), 1280, reinterpret_cast<const uint8_t *>(both.constData()), both.size(), &params),
             640);
    // Room for one frame only: the second is dropped, not written past the buffer.
    QCOMPARE(codec.decode(pcm.data(), 320, reinterpret_cast<const uint8_t *>(both.constData()), both.size(), &params),
             320);
    QCOMPARE(codec.decode(pcm.data(), 1280, a, 0, &params), 0);
}

void TestCompressingCodecs::speexCorruptPayload()
{
    Speex_Codec codec(98);
    std::vector<int16_t> pcm(160 * 50);
    // Random bytes: either refused or decoded within the buffer, never a crash.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> junk(size_t(1 + rng() % 200));
        for (uint8_t &x : junk)
            x = uint8_t(rng());
        const int r = codec.decode(pcm.data(), int(pcm.size() * 2), junk.data(), int(junk.size()), nullptr);
        QVERIFY(r == -50 || (r >= 0 && r <= int(pcm.size() * 2)));
    }
}

void TestCompressingCodecs::ilbcPermanentlyDisabled()
{
    CodecFactory factory(&CodecFactory::newCodecForPayloadType);
    QCOMPARE(factory.enableAudioCodec("iLBC"), -24);
    for (AudioCodec *codec : factory.getEnabledCodecs())
        QVERIFY(codec->getName() != "ILBC");
    QVERIFY(!factory.getSdpTemplate().contains("iLBC"));
    QVERIFY(!factory.getSdpTemplate().contains(" 97 "));
    QVERIFY(factory.getAvailableAudioCodecs().contains("<Name>ILBC</Name>"));
    CodecParams params;
    params.codecName = "iLBC";
    params.clockRate = 8000;
    QVERIFY(CodecFactory::createCodec(params).isNull());
    iLBC_Codec ilbc;
    ilbc.setEnabled(true);
    QVERIFY(!ilbc.isEnabled());
}

void TestCompressingCodecs::factoryMakesEveryCodec()
{
    struct Case {
        const char *name;
        int rate;
        int pt;
    };
    const Case cases[] = {{"GSM", 8000, 3},       {"G726-32", 8000, 94}, {"AAL2-G726-32", 8000, 96},
                          {"speex", 8000, 98},    {"SPEEX", 16000, 99},  {"speex", 32000, 100},
                          {"PCMA", 8000, 8}};
    for (const Case &c : cases) {
        CodecParams params;
        params.codecName = c.name;
        params.clockRate = c.rate;
        const QSharedPointer<AudioCodec> codec = CodecFactory::createCodec(params);
        QVERIFY2(codec, c.name);
        QCOMPARE(codec->getPayloadType(), c.pt);
    }
    CodecFactory factory(&CodecFactory::newCodecForPayloadType);
    const QString sdp = factory.getSdpTemplate();
    QVERIFY(sdp.contains("RTP/AVP 8 0 3 100 99 98 94 96 101\r\n"));
}

QTEST_GUILESS_MAIN(TestCompressingCodecs)
#include "tst_compressingcodecs.moc"
