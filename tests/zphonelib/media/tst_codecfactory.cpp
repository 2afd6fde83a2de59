/*
 * Checks how CodecFactory orders, enables, lists and creates audio codecs. Most tests build a
 * factory of their own from makeScripted(), so the results don't depend on which coders the engine
 * has, and read the order back from the SDP template through order(). The tests of createCodec()
 * and instance() use the engine's real codecs instead, and so ask only for what holds with or
 * without the optional ones. Data slots supply the rows for the test slot of the same name.
 */
#include "codecs/codecfactory.h"
#include "codecs/g711_codec.h"

#include <QTest>
#include <memory>

namespace {
// Stands in for each negotiable codec with its name, rate and attributes, so
// the factory's ordering rules are checked on the full set of nine.
class ScriptedCodec : public AudioCodec
{
public:
    ScriptedCodec(const QString& name, int pt, int rate, const QString& attributes)
        : AudioCodec(true)
    {
        m_name = name;
        m_payloadType = pt;
        m_variant = pt;
        m_sampleRate = rate;
        m_sdpAttributes = attributes;
        m_description = name + QStringLiteral(" codec");
    }
    // Both coding calls report 0, since these tests use only the names, rates and SDP attributes
    // and pass no audio through.
    int encode(const int16_t*, uint8_t*, const CodecFrameParams*) override { return 0; }
    int decode(int16_t*, int, const uint8_t*, int, const CodecFrameParams*) override { return 0; }
    void decoder_stop() override {}
    void encoder_stop() override {}
};

// Makes a new codec for each call and gives null for a payload type outside the nine. Three
// entries share the name speex and differ in payload type and rate, which is what shows how one
// name acts on several codecs. Attribute lines carry their own CRLF because they appear in the
// template as they stand; iLBC brings two.
AudioCodec* makeScripted(int pt)
{
    switch (pt) {
    case 8: return new G711_Codec(8);
    case 0: return new G711_Codec(0);
    case 3: return new ScriptedCodec("GSM", 3, 8000, "a=rtpmap:3 GSM/8000\r\n");
    case 100: return new ScriptedCodec("speex", 100, 32000, "a=rtpmap:100 speex/32000\r\n");
    case 99: return new ScriptedCodec("speex", 99, 16000, "a=rtpmap:99 speex/16000\r\n");
    case 98: return new ScriptedCodec("speex", 98, 8000, "a=rtpmap:98 speex/8000\r\n");
    case 97: return new ScriptedCodec("iLBC", 97, 8000, "a=rtpmap:97 iLBC/8000\r\na=fmtp:97 mode=20\r\n");
    case 94: return new ScriptedCodec("G726", 94, 8000, "a=rtpmap:94 G726-32/8000\r\n");
    case 96: return new ScriptedCodec("AAL2_G726_32", 96, 8000, "a=rtpmap:96 AAL2-G726-32/8000\r\n");
    default: return nullptr;
    }
}

QList<int> order(CodecFactory& factory)
{
    // The template's media line lists the enabled codecs in priority order.
    QList<int> pts;
    const QString sdp = factory.getSdpTemplate();
    // Takes what follows the first "RTP/AVP " up to the end of that line: "... RTP/AVP 8 0 97 101"
    // gives 8, 0, 97, 101.
    const QString mline = sdp.section(QStringLiteral("RTP/AVP "), 1).section(QStringLiteral("\r\n"), 0, 0);
    for (const QString& pt : mline.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pts << pt.toInt();
    return pts;
}
} // namespace

class TestCodecFactory : public QObject
{
    Q_OBJECT

private slots:
    void initialOrder();
    void priority_data();
    void priority();
    void enableDisable_data();
    void enableDisable();
    void templateText();
    void templateWithoutCodecs();
    void codecListXml();
    void createCodec_data();
    void createCodec();
    void ilbcPacketTimeDefault_data();
    void ilbcPacketTimeDefault();
    void engineFactoryHasG711();
};

void TestCodecFactory::initialOrder()
{
    CodecFactory factory(&makeScripted);
    // Ten numbers for nine codecs: the closing 101 is telephone-event, which the template adds
    // after the codecs and getEnabledCodecs() doesn't count.
    QCOMPARE(order(factory), (QList<int>{8, 0, 3, 100, 99, 98, 97, 94, 96, 101}));
    QCOMPARE(factory.getEnabledCodecs().size(), 9);
}

void TestCodecFactory::priority_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("expected");
    const QList<int> initial{8, 0, 3, 100, 99, 98, 97, 94, 96, 101};
    QTest::newRow("gsm pcmu") << QStringList{"GSM", "PCMU"} << 0
                              << QList<int>{3, 0, 8, 100, 99, 98, 97, 94, 96, 101};
    // The result fits moving each match in turn to the index of its name. For speex at index 0,
    // 100, 99 and 98 go to the front one after another, leaving 98, 99, 100; PCMA then goes to
    // index 1 and gives 98, 8, 99, 100.
    QTest::newRow("speex pcma") << QStringList{"speex", "PCMA"} << 0
                                << QList<int>{98, 8, 99, 100, 0, 3, 97, 94, 96, 101};
    QTest::newRow("lower case") << QStringList{"ilbc", "aal2_g726_32"} << 0
                                << QList<int>{97, 96, 8, 0, 3, 100, 99, 98, 94, 101};
    // One unknown name refuses the whole request: PCMU is valid and comes first, yet the order
    // stays as it was.
    QTest::newRow("unknown name") << QStringList{"PCMU", "G729"} << -23 << initial;
    // Each name is known, but there are ten of them for nine codecs and PCMA comes twice. The
    // request is refused with the order untouched.
    QTest::newRow("ten names") << QStringList{"PCMA", "PCMU", "GSM", "SPEEX", "SPEEX", "SPEEX", "ILBC", "G726",
                                              "AAL2_G726_32", "PCMA"}
                               << -23 << initial;
    QTest::newRow("empty") << QStringList{} << 0 << initial;
    QTest::newRow("already first") << QStringList{"PCMA"} << 0 << initial;
}

void TestCodecFactory::priority()
{
    QFETCH(QStringList, names);
    QFETCH(int, result);
    QFETCH(QList<int>, expected);
    CodecFactory factory(&makeScripted);
    QCOMPARE(factory.setAudioCodecPriority(names), result);
    QCOMPARE(order(factory), expected);
}

void TestCodecFactory::enableDisable_data()
{
    QTest::addColumn<QStringList>("disable");
    QTest::addColumn<QStringList>("enable");
    QTest::addColumn<int>("lastResult");
    QTest::addColumn<QList<int>>("expected");
    // One name switches off every codec that bears it, so speex removes 100, 99 and 98 together.
    // The others keep their relative order.
    QTest::newRow("speex and ilbc off") << QStringList{"speex", "iLBC"} << QStringList{} << 0
                                        << QList<int>{8, 0, 3, 94, 96, 101};
    QTest::newRow("unknown") << QStringList{"G722"} << QStringList{} << -24
                             << QList<int>{8, 0, 3, 100, 99, 98, 97, 94, 96, 101};
    // Codecs switched on again return to their old places and not to the end, so switching off
    // doesn't lose the priority.
    QTest::newRow("speex back on") << QStringList{"SPEEX"} << QStringList{"speex"} << 0
                                   << QList<int>{8, 0, 3, 100, 99, 98, 97, 94, 96, 101};
    QTest::newRow("enable unknown") << QStringList{"PCMU"} << QStringList{"G729"} << -24
                                    << QList<int>{8, 3, 100, 99, 98, 97, 94, 96, 101};
}

void TestCodecFactory::enableDisable()
{
    QFETCH(QStringList, disable);
    QFETCH(QStringList, enable);
    QFETCH(int, lastResult);
    QFETCH(QList<int>, expected);
    CodecFactory factory(&makeScripted);
    // Holds only the latest result, with all disabling done before any enabling. In the "enable
    // unknown" row it is the -24 for G729, while PCMU stays off from the step before.
    int last = 0;
    for (const QString& name : disable)
        last = factory.disableAudioCodec(name);
    for (const QString& name : enable)
        last = factory.enableAudioCodec(name);
    QCOMPARE(last, lastResult);
    QCOMPARE(order(factory), expected);
}

void TestCodecFactory::templateText()
{
    CodecFactory factory(&makeScripted);
    factory.disableAudioCodec("speex");
    factory.disableAudioCodec("gsm");
    factory.disableAudioCodec("g726");
    factory.disableAudioCodec("aal2_g726_32");
    // The whole text is compared, so line order counts: attributes follow the order of the media
    // line, and telephone-event comes after the codecs. The -oOo- markers are still unfilled at
    // this stage, and the last line has no CRLF.
    QCOMPARE(factory.getSdpTemplate(),
             QString("v=0\r\n"
                     "o=- 12345678 12345678 IN IP4 -oOo-LOCALIP-oOo-\r\n"
                     "s= Audio Session\r\n"
                     "i=RTP audio stream\r\n"
                     "c=IN IP4 -oOo-LOCALIP-oOo-\r\n"
                     "t=0 0\r\n"
                     "m=-oOo-MEDIAFLOWTYPE-oOo- -oOo-LOCALRTPPORT-oOo- RTP/AVP 8 0 97 101\r\n"
                     "a=rtpmap:8 PCMA/8000\r\n"
                     "a=rtpmap:0 PCMU/8000\r\n"
                     "a=rtpmap:97 iLBC/8000\r\n"
                     "a=fmtp:97 mode=20\r\n"
                     "a=rtpmap:101 telephone-event/8000\r\n"
                     "a=fmtp:101 0-16\r\n"
                     "a=sendrecv"));
}

void TestCodecFactory::templateWithoutCodecs()
{
    CodecFactory factory(&makeScripted);
    // Seven names cover the nine codecs because SPEEX stands for three. Names match without regard
    // to case.
    for (const char* name : {"PCMA", "PCMU", "GSM", "SPEEX", "ILBC", "G726", "AAL2_G726_32"})
        QCOMPARE(factory.disableAudioCodec(name), 0);
    const QString sdp = factory.getSdpTemplate();
    // With no codec left the media line is still valid, offering 101 alone.
    QVERIFY(sdp.contains("RTP/AVP 101\r\na=rtpmap:101 telephone-event/8000\r\n"));
    QVERIFY(factory.getEnabledCodecs().isEmpty());
}

void TestCodecFactory::codecListXml()
{
    CodecFactory factory(&makeScripted);
    // A disabled codec stays in the list at its place and only its status changes, so the count
    // below is still nine.
    factory.disableAudioCodec("PCMU");
    const QString xml = factory.getAvailableAudioCodecs();
    QVERIFY(xml.startsWith("<CodecList>\n<Codec>\n\t<Name>PCMA</Name>\n\t<SampleRate>8000</SampleRate>\n\t"
                           "<Status>Enabled</Status>\n\t<Description>G711a - 8Khz 8bit mono</Description>\n"
                           "</Codec>\n<Codec>\n\t<Name>PCMU</Name>\n\t<SampleRate>8000</SampleRate>\n\t"
                           "<Status>Disabled</Status>"));
    QVERIFY(xml.endsWith("</Codec>\n</CodecList>"));
    QCOMPARE(xml.count("<Codec>"), 9);
    // The list writes names in upper case although the scripted codecs are called "speex".
    QCOMPARE(xml.count("<Name>SPEEX</Name>"), 3);
    QVERIFY(xml.contains("<Name>SPEEX</Name>\n\t<SampleRate>32000</SampleRate>"));
}

void TestCodecFactory::createCodec_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("payloadType"); // -1: no codec
    QTest::newRow("pcmu") << "PCMU" << 8000 << 0;
    QTest::newRow("pcma lower") << "pcma" << 8000 << 8;
    QTest::newRow("g729") << "G729" << 8000 << -1;
    QTest::newRow("nocodec") << "NOCODEC" << 8000 << -1;
    // The name alone isn't enough: the clock rate must match too, and no speex codec here runs at
    // 11025.
    QTest::newRow("speex 11025") << "speex" << 11025 << -1;
}

void TestCodecFactory::createCodec()
{
    QFETCH(QString, name);
    QFETCH(int, rate);
    QFETCH(int, payloadType);
    CodecParams params;
    params.codecName = name;
    params.clockRate = rate;
    const QSharedPointer<AudioCodec> codec = CodecFactory::createCodec(params);
    if (payloadType < 0) {
        QVERIFY(codec.isNull());
        return;
    }
    QVERIFY(!codec.isNull());
    QCOMPARE(codec->getPayloadType(), payloadType);
    // The shared pointer deletes its codec at the end, so it must hold an object of its own and
    // not one from the shared factory's list. value(0) gives null for an empty list, where at(0)
    // would be out of range.
    QVERIFY(codec != nullptr && codec.data() != CodecFactory::instance()->getEnabledCodecs().value(0));
}

void TestCodecFactory::ilbcPacketTimeDefault_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("ptime");
    QTest::addColumn<int>("expected");
    // A packet time of 0 counts as not given and is filled in from the mode, 30 or 20. The last
    // row passes 60, which stays although the mode is 30.
    QTest::newRow("mode 30") << 30 << 0 << 30;
    QTest::newRow("mode 20") << 20 << 0 << 20;
    QTest::newRow("given") << 30 << 60 << 60;
}

void TestCodecFactory::ilbcPacketTimeDefault()
{
    QFETCH(int, mode);
    QFETCH(int, ptime);
    QFETCH(int, expected);
    // A probe that finds out whether this engine has a usable iLBC coder, and so which outcome the
    // rows must have. The unique_ptr frees it.
    const std::unique_ptr<AudioCodec> ilbc(CodecFactory::newCodecForPayloadType(97));
    if (!ilbc || !ilbc->canBeEnabled()) {
        // Without an iLBC coder in the engine nothing is made and nothing changes.
        CodecParams params;
        params.codecName = "iLBC";
        params.codecMode = int16_t(mode);
        params.ptime = ptime;
        QVERIFY(CodecFactory::createCodec(params).isNull());
        QCOMPARE(params.ptime, ptime);
        return;
    }
    CodecParams params;
    params.codecName = "iLBC";
    params.codecMode = int16_t(mode);
    params.ptime = ptime;
    QVERIFY(!CodecFactory::createCodec(params).isNull());
    // createCodec() writes the packet time back into the caller's params, so this is read after
    // the call.
    QCOMPARE(params.ptime, expected);
}

void TestCodecFactory::engineFactoryHasG711()
{
    CodecFactory* factory = CodecFactory::instance();
    QCOMPARE(factory, CodecFactory::instance());
    const QList<AudioCodec*> codecs = factory->getEnabledCodecs();
    // Checked first because at() needs a valid index. Only the first two places are fixed, as the
    // codecs after them depend on the engine.
    QVERIFY(codecs.size() >= 2);
    QCOMPARE(codecs.at(0)->getName(), QString("PCMA"));
    QCOMPARE(codecs.at(1)->getName(), QString("PCMU"));
}

// Runs the slots without a GUI application, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCodecFactory)
#include "tst_codecfactory.moc"
