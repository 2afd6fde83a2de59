// The tag readers, the verbosity names and the dispatcher's tag scan of ZCtiLib.
#include "ctimessagetags.h"
#include "zctilib.h"

#include <QTest>

// The functions under test are static and keep nothing between calls, so the tests are mostly
// tables of input and expected value, and their order does not matter.
class TestTagReaders : public QObject
{
    Q_OBJECT

private slots:
    void tagValue_data();
    void tagValue();
    void tagsValues_data();
    void tagsValues();
    void nestedItemsCostTheirSize();
    void verbosityNames_data();
    void verbosityNames();
    void messageTagsFoundInOnePass_data();
    void messageTagsFoundInOnePass();
};

// The tag is given with its brackets, and from is the index at which the search begins. An empty
// value can mean an empty element, a missing tag or a missing end tag; the result alone does not
// tell them apart.
void TestTagReaders::tagValue_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << "<a><Name>Ugo</Name></a>" << "<Name>" << 0 << "Ugo";
    QTest::newRow("empty element") << "<Name></Name>" << "<Name>" << 0 << "";
    QTest::newRow("no end tag") << "<x><Name>Ugo</x>" << "<Name>" << 0 << "";
    // The end tag has to be looked for behind the start tag. A search from the beginning would
    // find the one at index 0, which closes nothing.
    QTest::newRow("end tag only before start") << "</Name><Name>Ugo" << "<Name>" << 0 << "";
    QTest::newRow("missing") << "<x/>" << "<Name>" << 0 << "";
    QTest::newRow("first of two") << "<Name>A</Name><Name>B</Name>" << "<Name>" << 0 << "A";
    // Index 1 lies inside the first start tag, just past its opening bracket, so that tag no
    // longer matches and the second element gives B.
    QTest::newRow("from index") << "<Name>A</Name><Name>B</Name>" << "<Name>" << 1 << "B";
    QTest::newRow("text decoded") << "<M>Rossi &amp; Figli &lt;srl&gt; &quot;x&quot; l&apos;a</M>" << "<M>" << 0
                                  << "Rossi & Figli <srl> \"x\" l'a";
    // Decoding is a single pass whose output is not read again: the escaped ampersand becomes a
    // plain one, and the lt behind it stays text instead of turning into a bracket.
    QTest::newRow("decoded once") << "<M>&amp;lt; &amp;amp;</M>" << "<M>" << 0 << "&lt; &amp;";
    // Decimal and hexadecimal forms, hex digits of either case and leading zeros are accepted.
    // 0x1F600 lies above 0xFFFF and takes two QChars. The A in the expected value is a literal of
    // its own, because the escape \x80 would otherwise swallow it as a further hex digit.
    QTest::newRow("character references") << "<M>&#60;&#x3C;&#x3c;&#233;&#x1F600;&#0065;</M>" << "<M>" << 0
                                          << QString::fromUtf8("<<<\xc3\xa9\xf0\x9f\x98\x80" "A");
    QTest::newRow("lone ampersands stay") << "<M>R&D & co &&amp; a&b; &</M>" << "<M>" << 0 << "R&D & co && a&b; &";
    // These stay as sent: no digits, a wrong digit, code 0, a surrogate, a code above 0x10FFFF,
    // and names other than the predefined ones, which are case-sensitive.
    QTest::newRow("no references") << "<M>&#; &#x; &#xG; &#12a; &#0; &#xD800; &#x110000; &AMP; &nbsp;</M>" << "<M>"
                                   << 0 << "&#; &#x; &#xG; &#12a; &#0; &#xD800; &#x110000; &AMP; &nbsp;";
    // A value that contains elements is returned undecoded so that it can be read again. Decoding
    // here and once more when the inner element is read would decode its text twice.
    QTest::newRow("markup stays as sent") << "<U><N>a &amp; b</N> &amp;</U>" << "<U>" << 0
                                          << "<N>a &amp; b</N> &amp;";
    QTest::newRow("element inside markup decoded")
        << "<U><N>a &amp; b</N> &amp;</U>" << "<N>" << 0 << "a & b";
    QTest::newRow("never trimmed") << "<M>  x \n</M>" << "<M>" << 0 << "  x \n";
    // Nesting is not counted: the value ends at the first matching end tag, even though that one
    // belongs to the inner element.
    QTest::newRow("nested same name ends at first end tag")
        << "<U><U>in</U>out</U>" << "<U>" << 0 << "<U>in";
    QTest::newRow("case-sensitive") << "<name>x</name>" << "<Name>" << 0 << "";
    // The closing bracket is part of the tag looked for, which keeps Name from matching the start
    // of NameX.
    QTest::newRow("longer tag name is another tag") << "<NameX>x</NameX>" << "<Name>" << 0 << "";
    QTest::newRow("accented") << QString::fromUtf8("<M>perché è così</M>") << "<M>" << 0
                              << QString::fromUtf8("perché è così");
    // A CDATA section is text as it stands: markup and references in it
    // are characters, its end tags end nothing and its tags start nothing.
    QTest::newRow("CDATA is text") << "<M><![CDATA[a <b> &amp; c]]></M>" << "<M>" << 0 << "a <b> &amp; c";
    // The section is skipped as a whole in the search for the end tag, so the value runs on to the
    // end tag behind it.
    QTest::newRow("end tag inside CDATA") << "<M><![CDATA[x</M>y]]></M>" << "<M>" << 0 << "x</M>y";
    // The last two sections show the usual way to write the end mark as text: the first holds two
    // closing brackets, the second the greater-than sign, and joined they give the three
    // characters at the end of the value. The reference outside the sections is decoded as usual.
    QTest::newRow("text and CDATA") << "<M>a &amp; <![CDATA[<b>]]> c<![CDATA[]]]]><![CDATA[>]]></M>" << "<M>" << 0
                                    << "a & <b> c]]>";
    QTest::newRow("start tag inside CDATA") << "<X><![CDATA[<M>no</M>]]></X><M>yes</M>" << "<M>" << 0 << "yes";
    // With an element in the value the raw form is kept, section marks included, so a later read
    // still knows which part is plain text.
    QTest::newRow("markup beside CDATA stays as sent")
        << "<U><N>a</N><![CDATA[</U>]]></U>" << "<U>" << 0 << "<N>a</N><![CDATA[</U>]]>";
    // An open section runs to the end of the message and takes the end tag with it, so the element
    // counts as unended and gives an empty value.
    QTest::newRow("CDATA without its end") << "<M><![CDATA[x</M>" << "<M>" << 0 << "";
}

void TestTagReaders::tagValue()
{
    QFETCH(QString, msg);
    QFETCH(QString, tag);
    QFETCH(int, from);
    QFETCH(QString, value);
    QCOMPARE(ZCtiLib::getTagValue(msg, tag, from), value);
}

// The list has one entry per start tag, in message order; empty and unended items keep their place
// as empty strings, so the size is the number of items sent.
void TestTagReaders::tagsValues_data()
{
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("three peers, one empty")
        << "<PeerList><Peer>a</Peer><Peer></Peer><Peer>c</Peer></PeerList>" << "<Peer>"
        << QStringList {"a", "", "c"};
    QTest::newRow("none") << "<PeerList/>" << "<Peer>" << QStringList();
    QTest::newRow("last without end tag")
        << "<L><U>a</U><U>b" << "<U>" << QStringList {"a", ""};
    // The choice between decoded and raw is made per item: the first holds text alone, the second
    // an element.
    QTest::newRow("text items decoded, markup items as sent")
        << "<L><U>a &amp; b</U><U><N>c &amp; d</N></U></L>" << "<U>"
        << QStringList {"a & b", "<N>c &amp; d</N>"};
    QTest::newRow("list tag is not an item tag")
        << "<PeerList><Peer>x</Peer></PeerList>" << "<Peer>" << QStringList {"x"};
    QTest::newRow("end tag before the first start tag")
        << "</U><L><U>a</U></L>" << "<U>" << QStringList {"a"};
    // No end tag follows any of the three, so even the x between two of them is not reported. In
    // the next row an end tag does follow, and there the x is kept.
    QTest::newRow("start tags that never end")
        << "<L><U><U>x<U></L>" << "<U>" << QStringList {"", "", ""};
    // Values never overlap: an item ends where the next item starts.
    QTest::newRow("unended item before an ended one")
        << "<L><U>x<U>y</U></L>" << "<U>" << QStringList {"x", "y"};
    // The outer item is cut where the inner one starts, and the c behind the inner end tag belongs
    // to neither. getTagValue() treats the same nesting differently and keeps the inner start tag
    // in its value.
    QTest::newRow("item nested in an item")
        << "<L><U>a<U>b</U>c</U></L>" << "<U>" << QStringList {"a", "b"};
}

void TestTagReaders::tagsValues()
{
    QFETCH(QString, msg);
    QFETCH(QString, tag);
    QFETCH(QStringList, values);
    QCOMPARE(ZCtiLib::getTagsValues(msg, tag), values);
}

// Items nested in one another: one value per start tag, and all values
// together no longer than the message (they used to repeat the rest of the
// nest each, growing with the square of its depth).
void TestTagReaders::nestedItemsCostTheirSize()
{
    // The message has 48048 characters. If each value ran on to the first end tag, it would repeat
    // the start tags below it, 8 characters a level, about 36 million characters in all. Cut at
    // the next item, the values are one v each, 3000 together.
    const int depth = 3000;
    const QString msg = QStringLiteral("<ZCTI><ExtenStatusList>") + QStringLiteral("<Exten>v").repeated(depth)
        + QStringLiteral("</Exten>").repeated(depth) + QStringLiteral("</ExtenStatusList></ZCTI>");
    const QStringList values = ZCtiLib::getTagsValues(msg, QStringLiteral("<Exten>"));
    QCOMPARE(values.size(), depth);
    int total = 0;
    for (const QString &value : values)
        total += value.size();
    QVERIFY2(total <= msg.size(), qPrintable(QString::number(total)));
    QCOMPARE(values.first(), QStringLiteral("v"));
    QCOMPARE(values.last(), QStringLiteral("v"));
}

// Names exist for 0 to 7; numbers outside that range, on either side, read as DEBUG.
void TestTagReaders::verbosityNames_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");

    QTest::newRow("0") << 0 << "EMERGENCY";
    QTest::newRow("3") << 3 << "ERROR";
    QTest::newRow("6") << 6 << "INFORMATIONAL";
    QTest::newRow("7") << 7 << "DEBUG";
    QTest::newRow("9") << 9 << "DEBUG";
    QTest::newRow("-1") << -1 << "DEBUG";
}

void TestTagReaders::verbosityNames()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(ZCtiLib::verbosityToString(value), name);
    // The way back is checked inside the range alone: 9 and -1 both become DEBUG, which reads back
    // as 7.
    if (value >= 0 && value <= 7)
        QCOMPARE(ZCtiLib::verbosityStringToInt(name), value);
    // Names are matched case-sensitively and an unknown one gives 7, so "emergency" comes back as
    // 7 and not as 0.
    QCOMPARE(ZCtiLib::verbosityStringToInt(name.toLower()), 7);
}

QTEST_GUILESS_MAIN(TestTagReaders)
// The tags a message holds, found in one pass, are exactly those the
// message contains as text, wherever and however often they stand.
void TestTagReaders::messageTagsFoundInOnePass_data()
{
    // The rows hold no expected result; the test works it out for each tag with a plain text
    // search.
    QTest::addColumn<QString>("message");

    QTest::newRow("none") << "<ZCTI><API>2.0</API></ZCTI>";
    QTest::newRow("first and last") << "<IncomingCall>x</IncomingCall><Response><KAACK/></Response>";
    // Just phoneEvent is found here. The Error element is written with a slash before its bracket,
    // so it differs from the listed tag in the last characters.
    QTest::newRow("later tag first in the text") << "<ZCTI><Error/><phoneEvent><holdCall/></phoneEvent></ZCTI>";
    QTest::newRow("a tag inside a longer one") << "<ZServBlfStatusList><ZServiceStatus/></ZServBlfStatusList>";
    // Exten is not in the tag set, and this is the one row where the closing check for a tag
    // outside the set has to answer true.
    QTest::newRow("a longer tag inside a shorter one") << "<ExtenStatusList><Exten><EName>1</EName></Exten>";
    QTest::newRow("start without the closing bracket") << "<QueueList<QueueEvent <CallList";
    // A failed match at one bracket must not swallow the next one: both tags here directly follow
    // other opening brackets.
    QTest::newRow("tag after an opening bracket") << "<<CallList><<<QueuedCalls>";
    QTest::newRow("end tags only") << "</CallList></Phonebook></LoggedOff>";
    // The scan meets a bracket with nothing behind it and must not read past the end of the
    // message.
    QTest::newRow("bracket at the very end") << "<CallList><";
    QTest::newRow("case differs") << "<calllist><INCOMINGCALL><ZPBX_RESPONSE>";
    QTest::newRow("after other scripts") << QString::fromUtf8("<Nome>\xc3\xa8\xe2\x82\xac</Nome><\xc3\xa8<MailboxStatus>");
    // The keep-alive entry of the set is a whole sequence, not a single tag, so it does not match
    // while its end tag is missing.
    QTest::newRow("keep-alive cut short") << "<Response><KAACK/>";
    QTest::newRow("tags inside CDATA") << "<NewMessage><Message><![CDATA[<IncomingCall></ZCTI>]]></Message>";
    // The first section ends with an extra closing bracket that belongs to its text. Error inside
    // it does not count, but the one after the empty section does.
    QTest::newRow("tags after CDATA") << "<![CDATA[<Error>]]]><CallList><![CDATA[]]><Error>";
    QTest::newRow("CDATA without its end") << "<NewMessage><![CDATA[<IncomingCall><CallList>";
    // A stray end mark and an incomplete opening mark hide nothing, so both tags are found.
    QTest::newRow("end of CDATA alone") << "]]><CallList><![CDAT<Error>";
    QTest::newRow("every tag") << "<IncomingCall><AnsweredCall><FinishedCall><Authenticated><LoggedOff><ChannelStatus>"
                                  "<MessageWaiting><ZServices><Phonebook><ExtenList><ExtenStatusList><ZServBlfStatus>"
                                  "<ZServBlfStatusList><ExtensionStatus><NewMessage><CdrCallCenterArray><ParkedCall>"
                                  "<QueueEvent><QueueList><QueuedCalls><QueuesStatsList><QueueMemberPause><CallList>"
                                  "<MailboxStatus><PeerList><QueueMemberAdded><QueueMemberRemoved><LoggerMessage>"
                                  "<zpbx_response><phoneEvent><Error><Response><KAACK/></Response>";
}

void TestTagReaders::messageTagsFoundInOnePass()
{
    QFETCH(QString, message);
    static const char *const tags[] = {
        "<IncomingCall>", "<AnsweredCall>", "<FinishedCall>", "<Authenticated>", "<LoggedOff>", "<ChannelStatus>",
        "<MessageWaiting>", "<ZServices>", "<Phonebook>", "<ExtenList>", "<ExtenStatusList>", "<ZServBlfStatus>",
        "<ZServBlfStatusList>", "<ExtensionStatus>", "<NewMessage>", "<CdrCallCenterArray>", "<ParkedCall>",
        "<QueueEvent>", "<QueueList>", "<QueuedCalls>", "<QueuesStatsList>", "<QueueMemberPause>", "<CallList>",
        "<MailboxStatus>", "<PeerList>", "<QueueMemberAdded>", "<QueueMemberRemoved>", "<LoggerMessage>",
        "<zpbx_response>", "<phoneEvent>", "<Error>", "<Response><KAACK/></Response>",
    };
    // This works because tags is a real array here; for a pointer parameter the division would not
    // give the number of entries.
    const int count = int(sizeof tags / sizeof *tags);
    const CtiMessageTags found(message, tags, count);
    // What a CDATA section holds is text, not tags.
    QString markup = message;
    for (int start = markup.indexOf(QLatin1String("<![CDATA[")); start >= 0;
         start = markup.indexOf(QLatin1String("<![CDATA["), start)) {
        // 9 is the length of the opening mark and 3 that of the end mark. For an empty section at
        // 0 the end is found at 9 and 9 + 3 - 0 = 12 characters go. Without an end the rest is
        // removed. The search resumes at start because the following text has moved there.
        const int end = markup.indexOf(QLatin1String("]]>"), start + 9);
        markup.remove(start, end < 0 ? markup.size() - start : end + 3 - start);
    }
    // Comparing both answers for each tag catches tags reported by mistake as well as tags
    // overlooked.
    for (const char *tag : tags)
        QVERIFY2(found.has(tag) == markup.contains(QLatin1String(tag)), tag);
    // A tag outside the set is looked for in the message itself.
    QCOMPARE(found.has("<Exten>"), message.contains(QLatin1String("<Exten>")));
}

#include "tst_tagreaders.moc"
