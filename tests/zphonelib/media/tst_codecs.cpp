/*
 * Checks the G.711 and dummy codecs against fixed numbers: known codes both ways, round-trip
 * error, buffer limits, accepted packet times, byte-to-time conversion and naming. Qt Test runs
 * the private slots, and a slot ending in _data fills the table whose rows the slot of the same
 * name then fetches one at a time. Codecs are built inside each test, so no state passes between
 * tests or rows. Buffer sizes are in bytes of 16-bit PCM, so 160 samples count as 320, and packet
 * times are in microseconds.
 */
#include "codecs/dummy_codec.h"
#include "codecs/g711_codec.h"

#include <QTest>
#include <vector>

class TestCodecs : public QObject
{
    Q_OBJECT

private slots:
    void alawEncode_data();
    void alawEncode();
    void ulawEncode_data();
    void ulawEncode();
    void decodeKnownCodes_data();
    void decodeKnownCodes();
    void roundTripStaysClose();
    void encodePacketOfParams();
    void decodeRespectsCapacity_data();
    void decodeRespectsCapacity();
    void unknownVariantDecodesNothing();
    void packetTimes_data();
    void packetTimes();
    void usecsForBytes();
    void names();
};

namespace {
// A codec with chosen packet times, as the compressing codecs declare them.
class FramedCodec : public AudioCodec
{
public:
    // A second time of 0 means the codec has just one base packet time. The coding methods below
    // are stubs, since only the packet-time check is exercised.
    FramedCodec(int first, int second)
        : AudioCodec(true)
    {
        m_allowedPacketTimes[0] = first;
        m_allowedPacketTimes[1] = second;
    }
    int encode(const int16_t*, uint8_t*, const CodecFrameParams*) override { return 0; }
    int decode(int16_t*, int, const uint8_t*, int, const CodecFrameParams*) override { return 0; }
    void decoder_stop() override {}
    void encoder_stop() override {}
};
} // namespace

// A-law inverts every other bit (XOR 0x55) and sets the top bit for positive samples, so 0 becomes
// 0x80 ^ 0x55 = 0xD5. The segment rows straddle a boundary: 0xF8 >> 4 = 15 gives 0x8F ^ 0x55 =
// 0xDA, while 0x100 opens the next segment as 0x90 ^ 0x55 = 0xC5.
void TestCodecs::alawEncode_data()
{
    QTest::addColumn<int>("linear");
    QTest::addColumn<int>("code");
    QTest::newRow("zero") << 0 << 0xD5;
    QTest::newRow("minus one") << -1 << 0x55;
    QTest::newRow("max") << 32767 << 0xAA;
    QTest::newRow("min") << -32768 << 0x2A;
    QTest::newRow("segment 0 top") << 0xF8 << 0xDA;
    QTest::newRow("segment 1 start") << 0x100 << 0xC5;
    QTest::newRow("segment 7 top") << 0x7FF8 << 0xAA;
}

void TestCodecs::alawEncode()
{
    QFETCH(int, linear);
    QFETCH(int, code);
    // Both sides are int because QCOMPARE needs matching types.
    QCOMPARE(int(G711_Codec::linearToAlaw(int16_t(linear))), code);
}

// Mu-law works on a 14-bit scale with a bias of 33 and inverts all bits. For 100: 100 / 4 + 33 =
// 58, whose step within the lowest segment is (58 >> 1) & 15 = 13, and 0x0D inverted is 0xF2.
void TestCodecs::ulawEncode_data()
{
    QTest::addColumn<int>("linear");
    QTest::addColumn<int>("code");
    QTest::newRow("zero") << 0 << 0xFF;
    QTest::newRow("minus four") << -4 << 0x7E;
    QTest::newRow("max") << 32767 << 0x80;
    QTest::newRow("min") << -32768 << 0x00;
    QTest::newRow("clip edge") << 8159 * 4 << 0x80;
    QTest::newRow("small positive") << 100 << 0xF2;
}

void TestCodecs::ulawEncode()
{
    QFETCH(int, linear);
    QFETCH(int, code);
    QCOMPARE(int(G711_Codec::linearToUlaw(int16_t(linear))), code);
}

// A code decodes to the middle of its interval, so A-law 0xD5, which covers 0 to 15, gives 8 and
// never 0. Mu-law has two zero codes, 0xFF and 0x7F, and both must give 0.
void TestCodecs::decodeKnownCodes_data()
{
    QTest::addColumn<bool>("alaw");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("linear");
    QTest::newRow("A 0xD5") << true << 0xD5 << 8;
    QTest::newRow("A 0x55") << true << 0x55 << -8;
    QTest::newRow("A 0xAA") << true << 0xAA << 32256;
    QTest::newRow("A 0x2A") << true << 0x2A << -32256;
    QTest::newRow("u 0xFF") << false << 0xFF << 0;
    QTest::newRow("u 0x7F") << false << 0x7F << 0;
    QTest::newRow("u 0x80") << false << 0x80 << 32124;
    QTest::newRow("u 0x00") << false << 0x00 << -32124;
}

void TestCodecs::decodeKnownCodes()
{
    QFETCH(bool, alaw);
    QFETCH(int, code);
    QFETCH(int, linear);
    const int16_t got = alaw ? G711_Codec::alawToLinear(uint8_t(code)) : G711_Codec::ulawToLinear(uint8_t(code));
    QCOMPARE(int(got), linear);
}

void TestCodecs::roundTripStaysClose()
{
    // G.711 quantisation error stays within half a step of the segment.
    for (int s = -32768; s <= 32767; s += 7) {
        const int a = G711_Codec::alawToLinear(G711_Codec::linearToAlaw(int16_t(s)));
        const int u = G711_Codec::ulawToLinear(G711_Codec::linearToUlaw(int16_t(s)));
        // The allowance grows with the sample because the steps do: s = 1000 allows 1000 / 16 + 1
        // = 63, and quiet samples get a floor of 16.
        const int tol = qMax(16, qAbs(s) / 16 + 1);
        QVERIFY2(qAbs(a - s) <= tol, qPrintable(QString("A-law %1 -> %2").arg(s).arg(a)));
        if (qAbs(s) < 32000)
            QVERIFY2(qAbs(u - s) <= tol, qPrintable(QString("mu-law %1 -> %2").arg(s).arg(u)));
    }
}

void TestCodecs::encodePacketOfParams()
{
    G711_Codec alaw(8);
    std::vector<int16_t> pcm(160, 0);
    pcm[3] = 32767;
    // The 0x11 filler shows where encoding stops: 320 bytes of PCM make 160 codes, so out[160]
    // must keep it.
    std::vector<uint8_t> out(400, 0x11);
    CodecFrameParams params{0, 1, 320};
    QCOMPARE(alaw.encode(pcm.data(), out.data(), &params), 160);
    QCOMPARE(int(out[0]), 0xD5);
    QCOMPARE(int(out[3]), 0xAA);
    QCOMPARE(int(out[160]), 0x11);

    Dummy_Codec dummy(8000, 2, 1);
    QCOMPARE(dummy.encode(pcm.data(), out.data(), &params), 320);
    QCOMPARE(dummy.decode(pcm.data(), 320, out.data(), 160, &params), 0);
}

// The expected result is in bytes: twice the payload length, capped at the capacity rounded down
// to whole samples. A capacity of 101 holds 50 samples, hence 100, and a capacity of 1 holds none.
void TestCodecs::decodeRespectsCapacity_data()
{
    QTest::addColumn<int>("inLen");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("expected");
    QTest::newRow("fits") << 160 << 320 << 320;
    QTest::newRow("exact") << 160 << 320 << 320;
    QTest::newRow("payload too long") << 1500 << 320 << 320;
    QTest::newRow("odd capacity") << 160 << 101 << 100;
    QTest::newRow("empty payload") << 0 << 320 << 0;
    QTest::newRow("no room") << 160 << 1 << 0;
}

void TestCodecs::decodeRespectsCapacity()
{
    QFETCH(int, inLen);
    QFETCH(int, capacity);
    QFETCH(int, expected);
    for (int pt : {0, 8}) {
        G711_Codec codec(pt);
        // At least one byte is allocated so that the empty payload row still passes a real
        // pointer.
        std::vector<uint8_t> in(size_t(qMax(inLen, 1)), 0x55);
        // Guard words after the capacity must stay untouched.
        std::vector<int16_t> out(size_t(capacity / 2 + 8), int16_t(0x7777));
        QCOMPARE(codec.decode(out.data(), capacity, in.data(), inLen, nullptr), expected);
        for (size_t i = size_t(capacity / 2); i < out.size(); ++i)
            QCOMPARE(out[i], int16_t(0x7777));
    }
}

// With a payload type other than 0 or 8, decode still returns 20 for 10 codes but leaves the first
// output sample as it was, so the return value alone doesn't show that samples were written.
void TestCodecs::unknownVariantDecodesNothing()
{
    G711_Codec codec(18);
    std::vector<uint8_t> in(10, 0x55);
    std::vector<int16_t> out(10, 7);
    QCOMPARE(codec.decode(out.data(), 20, in.data(), 10, nullptr), 20);
    QCOMPARE(out[0], int16_t(7));
}

// A requested time must be a whole multiple of one of the base times. 60000 is 3 x 20000, but
// 50000 fails although it equals 20000 + 30000, because the two are not combined.
void TestCodecs::packetTimes_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("requested");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ilbc 60 ms") << 20000 << 30000 << 60000 << true;
    QTest::newRow("ilbc 50 ms") << 20000 << 30000 << 50000 << false;
    QTest::newRow("ilbc 30 ms") << 20000 << 30000 << 30000 << true;
    QTest::newRow("gsm 10 ms") << 20000 << 0 << 10000 << false;
    QTest::newRow("gsm 40 ms") << 20000 << 0 << 40000 << true;
}

void TestCodecs::packetTimes()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, requested);
    QFETCH(bool, accepted);
    FramedCodec codec(first, second);
    QCOMPARE(codec.isCompatiblePacketTime(requested), accepted);
    // These codecs also accept times that are no multiple of 20 ms, even 7 ms.
    QVERIFY(G711_Codec(8).isCompatiblePacketTime(10000));
    QVERIFY(Dummy_Codec(44100, 2, 2).isCompatiblePacketTime(7000));
}

// The bytes are linear PCM, not encoded data: 3528 / (44100 x 2 x 2) is 20 ms. A format of all
// zeros must give 0 instead of dividing by zero.
void TestCodecs::usecsForBytes()
{
    QCOMPARE(G711_Codec(0).usecsForBytes(320), 20000);
    QCOMPARE(Dummy_Codec(44100, 2, 2).usecsForBytes(3528), 20000);
    QCOMPARE(Dummy_Codec(0, 0, 0).usecsForBytes(100), 0);
}

void TestCodecs::names()
{
    QCOMPARE(G711_Codec(8).getName(), QString("PCMA"));
    QCOMPARE(G711_Codec(0).getName(), QString("PCMU"));
    QCOMPARE(G711_Codec(0).getDescription(), QString("G711u - 8Khz 8bit mono"));
    // The attribute carries its own CRLF line ending, as SDP requires.
    QCOMPARE(G711_Codec(8).getSdpAttributes(), QString("a=rtpmap:8 PCMA/8000\r\n"));
    // Arguments are sample rate, sample width in bytes and channels; width and channels differ
    // here so that swapping them would show.
    Dummy_Codec dummy(16000, 1, 2);
    QCOMPARE(dummy.getName(), QString("DUMMY"));
    QCOMPARE(dummy.getPayloadType(), 160374);
    QCOMPARE(dummy.getSampleRate(), 16000);
    QCOMPARE(dummy.getSampleWidth(), 1);
    QCOMPARE(dummy.getChannels(), 2);
}

QTEST_GUILESS_MAIN(TestCodecs)
#include "tst_codecs.moc"
