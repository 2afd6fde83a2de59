// The engine's normalisation of SIP addresses given by the application, and
// the RTP ports it asks for new media flows.
#include "rtpportcounter.h"
#include "sipaddressparser.h"

#include <QTest>

// Runs two table-driven checks, one on how SIP addresses are rewritten and one on the order in
// which RTP ports are handed out. Qt Test calls each slot once per row of the table filled by its
// _data partner, so column names and types there must match the QFETCH lines. An address row
// compares one string with the parser's result, while a port row replays a series of calls,
// because each port depends on the calls before it.
class TestCallApiTexts : public QObject
{
    Q_OBJECT

private slots:
    void sipAddress_data();
    void sipAddress();
    void rtpPorts_data();
    void rtpPorts();
};

void TestCallApiTexts::sipAddress_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("dotted host without scheme gets sip: and 5060") << "100@10.0.0.5" << "sip:100@10.0.0.5:5060";
    QTest::newRow("host name gets no port") << "100@pbx.example.com" << "sip:100@pbx.example.com";
    QTest::newRow("port kept") << "sip:100@10.0.0.5:5070" << "sip:100@10.0.0.5:5070";
    // The port added to a dotted host is 5060 for sips too, not one of its own.
    QTest::newRow("sips kept") << "sips:100@10.0.0.5" << "sips:100@10.0.0.5:5060";
    QTest::newRow("display name trimmed") << "  Mario Rossi  <sip:100@10.0.0.5>"
                                          << "Mario Rossi <sip:100@10.0.0.5:5060>";
    QTest::newRow("quoted display name") << "\"Mario\" <100@pbx.example.com>"
                                         << "\"Mario\" <sip:100@pbx.example.com>";
    QTest::newRow("brackets without name") << "<100@pbx.example.com>" << "sip:100@pbx.example.com";
    QTest::newRow("surrounding blanks") << "  sip:100@10.0.0.5:5080  " << "sip:100@10.0.0.5:5080";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blank") << "   " << "";
    // From here on the input is malformed and the result is an empty string, the same as for blank
    // input above.
    QTest::newRow("non-numeric port") << "sip:100@10.0.0.5:abc" << "";
    QTest::newRow("no @") << "sip:10.0.0.5" << "";
    QTest::newRow("two @") << "100@a@10.0.0.5" << "";
    QTest::newRow("> before <") << "Mario >sip:100@10.0.0.5<" << "";
    QTest::newRow("< without >") << "Mario <sip:100@10.0.0.5" << "";
    QTest::newRow("two : but not SIP") << "tel:100@10.0.0.5:5060" << "";
    QTest::newRow("three :") << "sip:100@10.0.0.5:5060:1" << "";
}

void TestCallApiTexts::sipAddress()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(SipAddressParser::parse(input, nullptr), expected);
}

void TestCallApiTexts::rtpPorts_data()
{
    // Steps: "n" asks the next port, "b<port>" reports the port a session
    // bound; a "n" without "b" is a session that could not be created.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("ports");

    QTest::newRow("first ports are not 0") << QStringList{"n", "n", "n"} << QList<int>{15000, 15002, 15004};
    QTest::newRow("follows the bound port") << QStringList{"n", "b20000", "n"} << QList<int>{15000, 20002};
    // The second "n" has no "b" after it, yet the counter still moves on: 30000 gives 30002, then
    // 30004.
    QTest::newRow("busy port is skipped") << QStringList{"n", "b30000", "n", "n"}
                                          << QList<int>{15000, 30002, 30004};
    // 64000 itself is still handed out (63998 + 2); the next would be 64002, so the count returns
    // to 15000.
    QTest::newRow("starts over above 64000") << QStringList{"n", "b63998", "n", "n"}
                                             << QList<int>{15000, 64000, 15000};
    QTest::newRow("port bound above the range") << QStringList{"n", "b65000", "n"} << QList<int>{15000, 15000};
    // Taken as a bound port, 0 would make the next one 2 instead of 15002.
    QTest::newRow("port 0 reported is ignored") << QStringList{"n", "b0", "n"} << QList<int>{15000, 15002};
}

void TestCallApiTexts::rtpPorts()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, ports);
    RtpPortCounter counter;
    counter.reset();
    QList<int> handedOut;
    for (const QString &step : steps) {
        if (step == QLatin1String("n"))
            handedOut << counter.next();
        else
            counter.bound(step.mid(1).toInt());
    }
    QCOMPARE(handedOut, ports);
    // After any row's steps, a reset must bring back the first port.
    counter.reset();
    QCOMPARE(counter.next(), RtpPortCounter::FirstPort);
}

QTEST_GUILESS_MAIN(TestCallApiTexts)
#include "tst_callapitexts.moc"
