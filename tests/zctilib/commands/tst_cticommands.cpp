/*
 * Drives a real ZCtiLib against a ScriptedCtiServer and compares the commands the server received
 * with those the call should have sent. init() makes a new home folder, server and client for each
 * row, connectAndLogin() opens the session, and sentBy() runs one call and cuts its commands out
 * of the server's list. The table-driven tests take their calls from the _data functions and run
 * without a login answer, so the own extension goes out as a placeholder. The remaining tests
 * script the server's messages, close the connection or measure times. The library's log file
 * serves as a second witness, above all for refused calls, which send nothing.
 */
#include "scriptedctiserver.h"
#include "zctilib.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

// Every command the client sends, checked on the bytes a CTI server receives
// over real TLS: (call with arguments) -> command body.
using LibCall = std::function<void(ZCtiLib &)>;
// Makes the function type known to Qt's meta-type system, which addColumn() and QFETCH need to
// keep a call in a data table. The macro has to stand at global scope, so it cannot move into the
// namespace below.
Q_DECLARE_METATYPE(LibCall)

namespace {

// Default login name. Hangup and change-password commands carry it where others carry the
// extension, so those rows expect it literally.
const QString User = QStringLiteral("bob");
// Serves as the login credential and as the old password in the change-password rows;
// callChannelQueueCommands() also searches the log for it.
const QString Pwd = QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69");
// The own extension before the login answer, as it goes out escaped.
const QString NoExten = QStringLiteral("&amp;NONE&amp;");

// Sent after every call under test: whatever arrives before it is what the
// call sent.
const QString Fence = QStringLiteral("<UFWDDel></UFWDDel>");

// Builds the server's answer to a login. The three values go in as given, without escaping here,
// and requestIdsUseTheLoginAnswer() passes an ampersand in two of them. The arg() call with
// several arguments fills the places in one pass, so a percent sign in a value is not taken for a
// place.
QString loginAnswer(const QString &exten, const QString &userId, const QString &separator)
{
    return QStringLiteral("<Authenticated><API>3.0</API><Exten>%1</Exten><UserId>%2</UserId>"
                          "<RestApiReqIdSeparator>%3</RestApiReqIdSeparator><CcRole></CcRole>"
                          "<SipSecret>s</SipSecret><clientIpAddr>127.0.0.1</clientIpAddr>"
                          "</Authenticated>")
        .arg(exten, userId, separator);
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. State is shared only
// through the three pointers below, which init() fills anew, so no test depends on what an earlier
// one left.
class TestCtiCommands : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and, for table-driven ones, before each row.
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table for the slot of the same name without that
    // ending. The names must stay paired, or the test runs with no data to fetch.
    void callChannelQueueCommands_data();
    void callChannelQueueCommands();
    void directoryMessagingPhonebookCommands_data();
    void directoryMessagingPhonebookCommands();
    void phoneCommands_data();
    void phoneCommands();
    void phoneEvents_data();
    void phoneEvents();

    void commandsAreDroppedWhileNotConnected();
    void requestIdsUseTheLoginAnswer();
    void queuedCallsNeedAKnownQueue();
    void cliCommandOnlyForTheConfiguredUser_data();
    void cliCommandOnlyForTheConfiguredUser();
    void everyScheduledPhonebookUpdateIsSent();
    void phoneAuthorisationFollowsDndEventsAndLogOff();

private:
    // Connects, logs in and waits until the server has the login command.
    bool connectAndLogin(const QString &user = User);
    // Runs call, then the fence; returns the commands the call sent.
    QStringList sentBy(const LibCall &call);
    // Gives an empty text when the log file cannot be opened.
    QString logText() const;

    // Declared in the order they are made. Members are destroyed in reverse, so the client would
    // go before the server it talks to, and the folder with the log last; cleanup() keeps the same
    // order.
    QScopedPointer<QTemporaryDir> m_home;
    QScopedPointer<ScriptedCtiServer> m_server;
    QScopedPointer<ZCtiLib> m_lib;
};

// HOME has to point to the new folder before the library is made, because logText() looks for the
// library's log there. A failing QVERIFY returns from init() at once, and Qt Test then skips the
// test body for that row.
void TestCtiCommands::init()
{
    m_home.reset(new QTemporaryDir);
    QVERIFY(m_home->isValid());
    qputenv("HOME", QFile::encodeName(m_home->path()));
    m_server.reset(new ScriptedCtiServer);
    QVERIFY(m_server->start());
    // The keep-alive goes out every 30 s: a slow run has one among the
    // commands a test checks.
    m_server->setIgnoresKeepAlives(true);
    m_lib.reset(new ZCtiLib(2, QStringLiteral("2.1.643.0")));
    m_lib->init();
    // The server answers a login only where a test says so: the library's
    // wait for the answer must not end in the middle of a slow run.
    m_lib->setAnswerTimeout(ScriptedCtiServer::kClientAnswerTimeoutMs);
    // The address comes from the server started above, so this has to follow start() and come
    // before the first connectAndLogin().
    m_lib->setZelvanoAddress(m_server->address());
}

// Ends the client while its server still exists, then gives the event loop one pass. That pass
// handles what the two left queued, deferred deletions included, so it does not run into the next
// row.
void TestCtiCommands::cleanup()
{
    m_lib.reset();
    m_server.reset();
    QTest::qWait(0);
}

// Waits for one command more than the server already lists, so it serves a first and a later
// connection alike: with one login on the list from before, it waits for two. False means that no
// command came or that the newest is not a login. It neither sends nor awaits the login answer; a
// test that needs one sends it afterwards.
bool TestCtiCommands::connectAndLogin(const QString &user)
{
    m_lib->ignoreSslErrors(true);
    m_lib->connectToZelvano(user, Pwd);
    return m_server->waitForCommands(m_server->commands().size() + 1)
        && m_server->commands().last().startsWith(QStringLiteral("<Login>"));
}

// Remembers how many commands the server has, runs the call, then sends the fence through
// delUnconditionalForward(). One connection keeps the order of its bytes, so what stands between
// the remembered count and the fence came from the call. It needs an open connection, or the fence
// cannot arrive.
QStringList TestCtiCommands::sentBy(const LibCall &call)
{
    const int before = m_server->commands().size();
    call(*m_lib);
    m_lib->delUnconditionalForward();
    // Searches only from the remembered count on, so the fence of an earlier sentBy() in the same
    // test does not end this wait. If it runs out, the text returned matches no expected command
    // and shows the reason in the failed comparison.
    if (!QTest::qWaitFor([&] { return m_server->commands().mid(before).contains(Fence); }, TestWaits::kEventMs))
        return {QStringLiteral("(fence never arrived)")};
    QStringList sent = m_server->commands().mid(before);
    // Takes off the fence itself. For a refused call it was the sole entry, and the result is an
    // empty list.
    sent.removeLast();
    return sent;
}

// Opens and reads the whole file again on each call, so it shows the lines written up to that
// moment, from the start of the row on.
QString TestCtiCommands::logText() const
{
    QFile file(m_home->filePath(QStringLiteral("ZCti/zctiLibLog.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each row holds a call, the exact command bodies it must send and a piece of log text. The
// commands are a list, so that an empty list (nothing sent) differs from a command with an empty
// body.
void TestCtiCommands::callChannelQueueCommands_data()
{
    QTest::addColumn<LibCall>("call");
    QTest::addColumn<QStringList>("sent");
    // A line the call must log; empty: not checked.
    QTest::addColumn<QString>("logged");

    // No login answer has come, so Exten holds the escaped placeholder. The type argument is left
    // out and must go out as 0.
    QTest::newRow("click2call, default type")
        << LibCall([](ZCtiLib &l) { l.click2call(QStringLiteral("0*0612345678")); })
        << QStringList{"<C2C><Exten>" + NoExten
                       + "</Exten><Number2Call>0*0612345678</Number2Call><Type>0</Type></C2C>"}
        << QString();
    // Markup characters in a number are escaped here, not refused: the three of them become
    // entities and the digits stay. The phone commands further down treat such a number
    // differently and reject it.
    QTest::newRow("click2call, type and escaping")
        << LibCall([](ZCtiLib &l) { l.click2call(QStringLiteral("1<2&3>"), 7); })
        << QStringList{"<C2C><Exten>" + NoExten
                       + "</Exten><Number2Call>1&lt;2&amp;3&gt;</Number2Call><Type>7</Type></C2C>"}
        << QString();
    // Exten holds the login name here, not the extension, so this command is complete even before
    // the login answer.
    QTest::newRow("hangup carries the user name")
        << LibCall([](ZCtiLib &l) { l.hangupChannel(QStringLiteral("SIP/201-0000001a")); })
        << QStringList{"<Hangup><Exten>bob</Exten><Channel>SIP/201-0000001a</Channel></Hangup>"}
        << QString();
    // An empty channel is not refused; it goes out as an empty element.
    QTest::newRow("hangup, empty channel")
        << LibCall([](ZCtiLib &l) { l.hangupChannel(QString()); })
        << QStringList{"<Hangup><Exten>bob</Exten><Channel></Channel></Hangup>"}
        << QString();
    QTest::newRow("blind transfer")
        << LibCall([](ZCtiLib &l) { l.transferCall(QStringLiteral("SIP/a<b"), QStringLiteral("202")); })
        << QStringList{"<TransferCall><Exten>" + NoExten
                       + "</Exten><Channel>SIP/a&lt;b</Channel><ToExten>202</ToExten></TransferCall>"}
        << QString();
    // Takes the same arguments as the blind transfer above and differs in the outer tag alone, so
    // a mix-up of the two calls shows here.
    QTest::newRow("attended transfer")
        << LibCall([](ZCtiLib &l) { l.attendedTransferCall(QStringLiteral("SIP/x&y"), QStringLiteral("203")); })
        << QStringList{"<AtXferCall><Exten>" + NoExten
                       + "</Exten><Channel>SIP/x&amp;y</Channel><ToExten>203</ToExten></AtXferCall>"}
        << QString();
    // Carries no extension. The first argument is the parked channel and the second the parking
    // one, and the different values make a swap visible.
    QTest::newRow("park")
        << LibCall([](ZCtiLib &l) { l.parkCall(QStringLiteral("SIP/1"), QStringLiteral("SIP/2")); })
        << QStringList{"<ParkCall><parkedChannel>SIP/1</parkedChannel><parkingChannel>SIP/2</parkingChannel>"
                       "</ParkCall>"}
        << QString();
    // The log has the channel names as the caller gave them, while the command has them escaped:
    // the greater-than sign stays plain in one and becomes an entity in the other. The two blanks
    // in the expected log text belong to it.
    QTest::newRow("bridge")
        << LibCall([](ZCtiLib &l) { l.bridgeChannels(QStringLiteral("SIP/1"), QStringLiteral("SIP/>2")); })
        << QStringList{"<BridgeChannels><channel1>SIP/1</channel1><channel2>SIP/&gt;2</channel2></BridgeChannels>"}
        << "<BridgeChannels> - Bridge call channels  SIP/1 SIP/>2";
    QTest::newRow("channel status")
        << LibCall([](ZCtiLib &l) { l.getChannelStatus(QStringLiteral("SIP/9")); })
        << QStringList{"<GetChannelStatus><Channel>SIP/9</Channel></GetChannelStatus>"}
        << QString();
    // Exten holds the forward's target here, not the own extension.
    QTest::newRow("forward set") << LibCall([](ZCtiLib &l) { l.setUnconditionalForward(QStringLiteral("3&4")); })
                                 << QStringList{"<UFWDSet><Exten>3&amp;4</Exten></UFWDSet>"}
        << QString();
    // An empty target is dropped before anything is written, so the fence arrives alone and
    // sentBy() returns an empty list.
    QTest::newRow("forward set, empty target sends nothing")
        << LibCall([](ZCtiLib &l) { l.setUnconditionalForward(QString()); }) << QStringList()
        << QString();
    // Called by name through the meta-object, which the compiler does not check: renaming the slot
    // still compiles, and then this row fails because no command arrives. Bodies are compared as
    // text, so the short empty element here and the opening and closing pair in the next row are
    // not interchangeable.
    QTest::newRow("queues") << LibCall([](ZCtiLib &l) { QMetaObject::invokeMethod(&l, "getQueues"); })
                            << QStringList{"<GetQueues/>"}
        << QString();
    QTest::newRow("queue statistics") << LibCall([](ZCtiLib &l) { l.getQueuesStats(); })
                                      << QStringList{"<GetQueuesStats></GetQueuesStats>"}
        << QString();
    // The queue number gets the prefix queue_, so 300 becomes queue_300, while the operator's
    // number goes out bare.
    QTest::newRow("add dynamic member")
        << LibCall([](ZCtiLib &l) { l.addQueueDynamicMember(300, 201); })
        << QStringList{"<QueueDynamicMemberAdd><QueueId>queue_300</QueueId><Operator>201</Operator>"
                       "</QueueDynamicMemberAdd>"}
        << QString();
    QTest::newRow("remove dynamic member")
        << LibCall([](ZCtiLib &l) { l.removeQueueDynamicMember(7, 1001); })
        << QStringList{"<QueueDynamicMemberRemove><QueueId>queue_7</QueueId><Operator>1001</Operator>"
                       "</QueueDynamicMemberRemove>"}
        << QString();
    // Reason and Queue are left out altogether when empty, not sent as empty elements. An empty
    // extension falls back to the own one.
    QTest::newRow("pause, defaults") << LibCall([](ZCtiLib &l) { l.pauseQueues(true); })
                                     << QStringList{"<PauseQueues><Exten>" + NoExten
                                                    + "</Exten><Status>true</Status></PauseQueues>"}
        << QString();
    // The accented letter must come through the encoding on both sides unchanged; only the
    // ampersand is escaped.
    QTest::newRow("unpause, reason only")
        << LibCall([](ZCtiLib &l) { l.pauseQueues(false, QString(), QStringLiteral("Pranzo & caffè")); })
        << QStringList{"<PauseQueues><Exten>" + NoExten
                       + "</Exten><Status>false</Status><Reason>Pranzo &amp; caffè</Reason></PauseQueues>"}
        << QString();
    // A given extension replaces the own one. With all values present the row also fixes the order
    // of the elements: Exten, Status, Reason, Queue.
    QTest::newRow("pause, all arguments")
        << LibCall([](ZCtiLib &l) {
               l.pauseQueues(true, QStringLiteral("205"), QStringLiteral("r"), QStringLiteral("queue_3"));
           })
        << QStringList{"<PauseQueues><Exten>205</Exten><Status>true</Status><Reason>r</Reason>"
                       "<Queue>queue_3</Queue></PauseQueues>"}
        << QString();
    // The queue follows although the reason before it is empty, so each optional element depends
    // on its own argument.
    QTest::newRow("pause, queue only")
        << LibCall([](ZCtiLib &l) { l.pauseQueues(true, QString(), QString(), QStringLiteral("queue_3")); })
        << QStringList{"<PauseQueues><Exten>" + NoExten
                       + "</Exten><Status>true</Status><Queue>queue_3</Queue></PauseQueues>"}
        << QString();
    QTest::newRow("call-centre records")
        << LibCall([](ZCtiLib &l) { l.getCallCenterCDR(QStringLiteral("2026_11")); })
        << QStringList{"<DownloadCdrCallCenter><From>2026_11</From></DownloadCdrCallCenter>"}
        << QString();
    // Unlike the optional parts of a pause, a missing start stays in the command as an empty
    // element.
    QTest::newRow("call-centre records, default")
        << LibCall([](ZCtiLib &l) { l.getCallCenterCDR(); })
        << QStringList{"<DownloadCdrCallCenter><From></From></DownloadCdrCallCenter>"}
        << QString();
    // The old password equals the one used at login, so the command goes out, with the login name
    // and the new password but not the old one. The new password consists mainly of markup
    // characters, which the log check in callChannelQueueCommands() relies on.
    QTest::newRow("change password")
        << LibCall([](ZCtiLib &l) { l.changePassword(Pwd, QStringLiteral("n<&>")); })
        << QStringList{"<ChangePWD><Username>bob</Username><NewPWD>n&lt;&amp;&gt;</NewPWD></ChangePWD>"}
        << QString();
    // The client itself compares the old password, and exactly: the upper-case form of the right
    // one is refused. Nothing reaches the server, and the log line tells why.
    QTest::newRow("change password, old differs in case only")
        << LibCall([](ZCtiLib &l) { l.changePassword(Pwd.toUpper(), QStringLiteral("n")); }) << QStringList()
        << "The old password is wrong.";
    // No queue list has been sent in this test, so the name cannot be looked up and the call
    // returns -1. A QCOMPARE inside the lambda leaves only the lambda when it fails, but the
    // failure still counts for the row.
    QTest::newRow("queued calls, unknown queue")
        << LibCall([](ZCtiLib &l) { QCOMPARE(l.getQueuedCalls(QStringLiteral("Vendite")), -1); })
        << QStringList()
        << "Getting queued calls for queue  Vendite";
}

void TestCtiCommands::callChannelQueueCommands()
{
    QFETCH(LibCall, call);
    QFETCH(QStringList, sent);
    QFETCH(QString, logged);

    QVERIFY(connectAndLogin());
    // Runs the row's call, so the log checks below must come after it.
    QCOMPARE(sentBy(call), sent);
    QVERIFY(m_server->mismatches().isEmpty());
    if (!logged.isEmpty())
        QVERIFY2(logText().contains(logged), qPrintable(logged));
    // Neither the credential nor a new password shows in the log.
    QVERIFY(!logText().contains(Pwd));
    // This is the new password of the change-password row in the form it has on the wire. Logging
    // that command as sent would fail here.
    QVERIFY(!logText().contains(QStringLiteral("n&lt;&amp;&gt;")));
}

// Here the log text is mostly the line a call writes when it starts, and an empty one again means
// that it is not checked.
void TestCtiCommands::directoryMessagingPhonebookCommands_data()
{
    QTest::addColumn<LibCall>("call");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("logged");

    // Both identity values are still unset, but they look different: the user id is empty, the
    // extension is the placeholder. requestIdsUseTheLoginAnswer() checks the same command with
    // both filled in.
    QTest::newRow("phonebook") << LibCall([](ZCtiLib &l) { l.getZPhoneBook(); })
                               << QStringList{"<GetZPhonebook><UserId></UserId><Exten>" + NoExten
                                              + "</Exten></GetZPhonebook>"}
                               << "Getting ZPhoneBook";
    QTest::newRow("extension list") << LibCall([](ZCtiLib &l) { l.getExtenList(); })
                                    << QStringList{"<GetExtenList><UserId></UserId><Exten>" + NoExten
                                                   + "</Exten></GetExtenList>"}
                                    << "Getting ExtenList.";
    // The three extensions passed in must not show up in the command.
    QTest::newRow("extension status ignores its list")
        << LibCall([](ZCtiLib &l) { l.getExtenStatus({"201", "202", "203"}); })
        << QStringList{"<GetExtenStatus></GetExtenStatus>"} << "Getting Extensions Status.";
    // Three calls share the GetPeerStatus command and differ in what Exten holds: one Peer element
    // here, one for each list entry in getPeerStatus(), and the own extension as plain text in
    // getPeersList().
    QTest::newRow("peer data") << LibCall([](ZCtiLib &l) { l.getPeerData(QStringLiteral("2&1")); })
                               << QStringList{"<GetPeerStatus><Exten><Peer>2&amp;1</Peer></Exten></GetPeerStatus>"}
                               << "<GetPeerStatus> - SENDING Peer Data Request for peer  2&1";
    QTest::newRow("peer status, empty list") << LibCall([](ZCtiLib &l) { l.getPeerStatus(); })
                                             << QStringList{"<GetPeerStatus><Exten></Exten></GetPeerStatus>"}
                                             << QString();
    // The empty entry is kept: three entries give three Peer elements, the middle one empty. The
    // last one shows that each entry is escaped by itself.
    QTest::newRow("peer status, two peers and an empty one")
        << LibCall([](ZCtiLib &l) { l.getPeerStatus({"201", "", "2<3"}); })
        << QStringList{"<GetPeerStatus><Exten><Peer>201</Peer><Peer></Peer><Peer>2&lt;3</Peer></Exten>"
                       "</GetPeerStatus>"}
        << QString();
    QTest::newRow("peers list")
        << LibCall([](ZCtiLib &l) { l.getPeersList(); })
        << QStringList{"<GetPeerStatus><Exten>" + NoExten + "</Exten></GetPeerStatus>"} << "Getting ExtPeers List.";
    QTest::newRow("service lamps") << LibCall([](ZCtiLib &l) { l.getGetZServBlfStatus(); })
                                   << QStringList{"<GetZServBlfStatusList></GetZServBlfStatusList>"}
                                   << "Getting ZServices Blf Status.";
    QTest::newRow("services") << LibCall([](ZCtiLib &l) { l.getZelvanoServices(); })
                              << QStringList{"<GetZServices></GetZServices>"} << "Getting Zelvano Services.";
    // The mailbox is named by the own extension, so before the login answer it is the placeholder
    // too.
    QTest::newRow("mailbox") << LibCall([](ZCtiLib &l) { l.getMailBoxStatus(); })
                             << QStringList{"<GetMailboxStatus><Mailbox>" + NoExten
                                            + "</Mailbox></GetMailboxStatus>"}
                             << "Getting Mailbox Status.";
    QTest::newRow("call history") << LibCall([](ZCtiLib &l) { l.getCDR(); })
                                  << QStringList{"<GetCDR><Exten>" + NoExten + "</Exten></GetCDR>"}
                                  << "Getting CDR.";
    // Exten is the recipient here, not the sender. The recipient follows two blanks in the
    // expected log text, while the message is escaped on the wire.
    QTest::newRow("chat message")
        << LibCall([](ZCtiLib &l) { l.sendMessage(QStringLiteral("202"), QStringLiteral("a<b & c>d")); })
        << QStringList{"<SendMessage><Exten>202</Exten><Message>a&lt;b &amp; c&gt;d</Message></SendMessage>"}
        << "<SendMessage> - SENDING a new chat message to remote exten  202";
    // Neither an empty recipient nor an empty text is refused on the client's side.
    QTest::newRow("chat message, empty") << LibCall([](ZCtiLib &l) { l.sendMessage(QString(), QString()); })
                                         << QStringList{"<SendMessage><Exten></Exten><Message></Message>"
                                                        "</SendMessage>"}
                                         << QString();
    // setCliCommandUser() has not been called in this test, so the command is dropped. The case
    // where it is sent is in cliCommandOnlyForTheConfiguredUser().
    QTest::newRow("command line, not the configured user")
        << LibCall([](ZCtiLib &l) { l.sendCliCommand(QStringLiteral("core show channels")); }) << QStringList()
        << QString();
}

void TestCtiCommands::directoryMessagingPhonebookCommands()
{
    QFETCH(LibCall, call);
    QFETCH(QStringList, sent);
    QFETCH(QString, logged);

    QVERIFY(connectAndLogin());
    QCOMPARE(sentBy(call), sent);
    QVERIFY(m_server->mismatches().isEmpty());
    // The prefix and the text are searched for separately, so they need not stand in the same
    // line. phoneCommands() is stricter and ties them together with one pattern.
    if (!logged.isEmpty())
        QVERIFY2(logText().contains(QStringLiteral("[1000] [ZCTILIB] ")) && logText().contains(logged),
                 qPrintable(logged));
}

// A row expects either a command or a refusal: where one of the two columns is filled, the other
// is empty. The refusal is the error text followed by the value as the caller gave it.
void TestCtiCommands::phoneCommands_data()
{
    QTest::addColumn<LibCall>("call");
    // Empty: refused.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("refusal");

    // Puts the common outer element around the inner part, so that the rows show only what differs
    // between commands.
    const auto ok = [](const QString &inner) { return "<phoneCommand>" + inner + "</phoneCommand>"; };

    QTest::newRow("call") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall(QStringLiteral("0612345678")); })
                          << ok("<makeCall><numberToCall>0612345678</numberToCall></makeCall>") << QString();
    // Blanks, tabs and line ends around the number are removed before it is checked and sent: the
    // plus sign becomes the first character, as the check demands.
    QTest::newRow("call, blanks around are trimmed")
        << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall(QStringLiteral(" \t+39*06#\n ")); })
        << ok("<makeCall><numberToCall>+39*06#</numberToCall></makeCall>") << QString();
    // No digit is needed: star and hash count as dialled characters in their own right.
    QTest::newRow("call, star and hash only") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall("*#"); })
                                              << ok("<makeCall><numberToCall>*#</numberToCall></makeCall>")
                                              << QString();
    // From here to the letters row the numbers are refused. Together with the accepted ones they
    // draw the rule: one plus sign at most, only in front, then at least one digit, star or hash,
    // and nothing else in between or after.
    QTest::newRow("call, blank inside") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall("06 123"); })
                                        << QString() << "Invalid number to call: 06 123";
    QTest::newRow("call, two plus signs") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall("++39"); })
                                          << QString() << "Invalid number to call: ++39";
    QTest::newRow("call, plus alone") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall("+"); }) << QString()
                                      << "Invalid number to call: +";
    QTest::newRow("call, plus not first") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall("39+1"); })
                                          << QString() << "Invalid number to call: 39+1";
    // The value is empty, so the log line ends after the colon; the pattern in phoneCommands()
    // allows for one blank there.
    QTest::newRow("call, empty") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall(""); }) << QString()
                                 << "Invalid number to call:";
    // Markup in a number is refused as a wrong character rather than escaped, and the log repeats
    // it unescaped.
    QTest::newRow("call, markup") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall("1</numberToCall>"); })
                                  << QString() << "Invalid number to call: 1</numberToCall>";
    QTest::newRow("call, letters") << LibCall([](ZCtiLib &l) { l.phoneCommandMakeCall("12a"); }) << QString()
                                   << "Invalid number to call: 12a";

    // A line id is passed on as given, blanks included, unlike a number, which is trimmed. Only
    // the empty id is refused.
    QTest::newRow("hold") << LibCall([](ZCtiLib &l) { l.phoneCommandPutOnHold(" 3 "); })
                          << ok("<putOnHold><lineId> 3 </lineId></putOnHold>") << QString();
    QTest::newRow("hold, empty line") << LibCall([](ZCtiLib &l) { l.phoneCommandPutOnHold(""); }) << QString()
                                      << "Invalid line id:";
    // A line id may hold any characters, so it has to be escaped on its way out.
    QTest::newRow("resume") << LibCall([](ZCtiLib &l) { l.phoneCommandResumeFromHold("a&b"); })
                            << ok("<resumeFromHold><lineId>a&amp;b</lineId></resumeFromHold>") << QString();
    QTest::newRow("resume, empty line") << LibCall([](ZCtiLib &l) { l.phoneCommandResumeFromHold(""); })
                                        << QString() << "Invalid line id:";
    QTest::newRow("answer") << LibCall([](ZCtiLib &l) { l.phoneCommandAnswerIncomingCall("1"); })
                            << ok("<answerIncomingCall><lineId>1</lineId></answerIncomingCall>") << QString();
    QTest::newRow("answer, empty line") << LibCall([](ZCtiLib &l) { l.phoneCommandAnswerIncomingCall(""); })
                                        << QString() << "Invalid line id:";
    QTest::newRow("hang up") << LibCall([](ZCtiLib &l) { l.phoneCommandHangupCall("<2>"); })
                             << ok("<hangupCall><lineId>&lt;2&gt;</lineId></hangupCall>") << QString();
    QTest::newRow("hang up, empty line") << LibCall([](ZCtiLib &l) { l.phoneCommandHangupCall(""); })
                                         << QString() << "Invalid line id:";

    // The target follows the rules of a number to call, so the blanks around 202 go, while the
    // line id is left as it is.
    QTest::newRow("blind transfer")
        << LibCall([](ZCtiLib &l) { l.phoneCommandUnattendedTransfer("1", " 202 "); })
        << ok("<unattendedTransfer><lineId>1</lineId><to>202</to></unattendedTransfer>") << QString();
    // Both arguments are bad, and the refusal names the line id. The order of the two checks is
    // therefore part of what is tested.
    QTest::newRow("blind transfer, empty line checked first")
        << LibCall([](ZCtiLib &l) { l.phoneCommandUnattendedTransfer("", "x"); }) << QString()
        << "Invalid line id:";
    // The error text differs from that of makeCall, so the log tells which kind of number was
    // refused.
    QTest::newRow("blind transfer, bad target")
        << LibCall([](ZCtiLib &l) { l.phoneCommandUnattendedTransfer("1", "2 02"); }) << QString()
        << "Invalid number to transfer: 2 02";
    QTest::newRow("attended transfer")
        << LibCall([](ZCtiLib &l) { l.phoneCommandAttendedTransfer("4", "+4930#"); })
        << ok("<attendedTransfer><lineId>4</lineId><to>+4930#</to></attendedTransfer>") << QString();
    QTest::newRow("attended transfer, empty line")
        << LibCall([](ZCtiLib &l) { l.phoneCommandAttendedTransfer("", "202"); }) << QString()
        << "Invalid line id:";
    // Three blanks are trimmed to nothing and refused, but the log keeps the untrimmed value. That
    // makes four blanks after the colon: one that separates and three from the argument.
    QTest::newRow("attended transfer, empty target")
        << LibCall([](ZCtiLib &l) { l.phoneCommandAttendedTransfer("4", "   "); }) << QString()
        << "Invalid number to transfer:    ";

    QTest::newRow("forward") << LibCall([](ZCtiLib &l) { l.phoneCommandUfwdSet(" 333 "); })
                             << ok("<ufwdSet>333</ufwdSet>") << QString();
    // A hyphen is not among the accepted characters, so a number written with separators is
    // refused, not cleaned up.
    QTest::newRow("forward, bad number") << LibCall([](ZCtiLib &l) { l.phoneCommandUfwdSet("3-3"); })
                                         << QString() << "Invalid number to forward: 3-3";
    // Taking the forward off uses the same element as setting it, with nothing inside.
    QTest::newRow("forward off") << LibCall([](ZCtiLib &l) { l.phoneCommandUfwdUnset(); })
                                 << ok("<ufwdSet></ufwdSet>") << QString();
    QTest::newRow("do-not-disturb query") << LibCall([](ZCtiLib &l) { l.phoneCommandGetDndStatus(); })
                                          << ok("<getDndStatus></getDndStatus>") << QString();

    // A digit goes out as it is, the hash as POUND, and the letter is dropped without an error.
    // This row and the next differ only in where the letter stands, so a loop that skips the
    // neighbour of a dropped entry would fail one of them.
    QTest::newRow("dtmf, letter dropped after a digit")
        << LibCall([](ZCtiLib &l) { l.phoneCommandSendDtmf("7", {'1', 'A', '#'}); })
        << ok("<sendDtmf><lineId>7</lineId><digit>1</digit><digit>POUND</digit></sendDtmf>") << QString();
    QTest::newRow("dtmf, letter dropped before a digit")
        << LibCall([](ZCtiLib &l) { l.phoneCommandSendDtmf("7", {'A', '1', '#'}); })
        << ok("<sendDtmf><lineId>7</lineId><digit>1</digit><digit>POUND</digit></sendDtmf>") << QString();
    // The plus sign is valid in a number but not as a tone, so it is dropped like the blank: five
    // characters give three digit elements.
    QTest::newRow("dtmf, star and digits")
        << LibCall([](ZCtiLib &l) { l.phoneCommandSendDtmf("x", {'*', '0', '9', '+', ' '}); })
        << ok("<sendDtmf><lineId>x</lineId><digit>STAR</digit><digit>0</digit><digit>9</digit></sendDtmf>")
        << QString();
    // When dropping leaves nothing, the whole command is refused instead of going out without
    // digits. An empty list ends the same way.
    QTest::newRow("dtmf, letters only") << LibCall([](ZCtiLib &l) { l.phoneCommandSendDtmf("7", {'A', 'b'}); })
                                        << QString() << "No valid digits in list";
    QTest::newRow("dtmf, no digits") << LibCall([](ZCtiLib &l) { l.phoneCommandSendDtmf("7", {}); })
                                     << QString() << "No valid digits in list";
    QTest::newRow("dtmf, empty line") << LibCall([](ZCtiLib &l) { l.phoneCommandSendDtmf("", {'1'}); })
                                      << QString() << "Invalid line id:";

    // Three entries give a single key: the lower-case ok adds none, and the hash sign is not taken
    // as a key, though its name POUND is in the next row.
    QTest::newRow("keys, case and symbols")
        << LibCall([](ZCtiLib &l) { l.phoneCommandPressKey({"ok", "OK", "#"}); })
        << ok("<pressKey><key>OK</key></pressKey>") << QString();
    // Keys keep the order of the list. The empty entry and the lower-case dndon add nothing, so
    // six entries give four keys.
    QTest::newRow("keys, in order")
        << LibCall([](ZCtiLib &l) { l.phoneCommandPressKey({"DNDOn", "", "STAR", "9", "POUND", "dndon"}); })
        << ok("<pressKey><key>DNDOn</key><key>STAR</key><key>9</key><key>POUND</key></pressKey>") << QString();
    // The star sign must be given by its name, STAR, and 10 is no key although 9 is one. With
    // nothing left the command is refused.
    QTest::newRow("keys, none valid") << LibCall([](ZCtiLib &l) { l.phoneCommandPressKey({"*", "10", ""}); })
                                      << QString() << "No valid keys in list";
    QTest::newRow("keys, empty list") << LibCall([](ZCtiLib &l) { l.phoneCommandPressKey({}); }) << QString()
                                      << "No valid keys in list";
}

void TestCtiCommands::phoneCommands()
{
    QFETCH(LibCall, call);
    QFETCH(QString, sent);
    QFETCH(QString, refusal);

    QVERIFY(connectAndLogin());
    // An empty text in the table stands for no command at all, so it must become an empty list,
    // not a list with one empty entry.
    QCOMPARE(sentBy(call), sent.isEmpty() ? QStringList() : QStringList{sent});
    // Escaping the expected text keeps a plus or star in a refused number from acting as part of
    // the pattern. The bracket between the fixed prefix and the text may hold anything except a
    // closing bracket or a line end, so its content is not checked.
    if (!refusal.isEmpty()) {
        // One warning line: the error text, then the refused value.
        const QRegularExpression line(QStringLiteral("\\[100\\] \\[ZCTILIB\\] \\[[^\\]\\n]*\\] ")
                                      + QRegularExpression::escape(refusal) + QStringLiteral(" ?\\n"));
        QVERIFY2(line.match(logText()).hasMatch(), qPrintable(logText()));
    }
}

// Each row gives a message, the one signal it must raise with its arguments, and whether the phone
// counts as authorised afterwards. An empty signal name means that none may be raised.
void TestCtiCommands::phoneEvents_data()
{
    QTest::addColumn<QString>("message");
    // Holds the text the SIGNAL macro makes. phoneEvents() compares it with its own list as plain
    // bytes, so the parameter lists must be written alike in both places, blanks included.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("authorised");

    const QString call = QStringLiteral("<remoteSipUri>sip:201@pbx</remoteSipUri>"
                                        "<remoteDisplayName>Anna &amp; Bo</remoteDisplayName><callId>c-9</callId>");
    // The arguments in the order of the signal: address, name, call id. The name is expected
    // decoded, with a plain ampersand where the message has an entity.
    const QVariantList callArgs{QStringLiteral("sip:201@pbx"), QStringLiteral("Anna & Bo"),
                                QStringLiteral("c-9")};

    QTest::newRow("incoming") << "<phoneEvent><incomingCall>" + call + "</incomingCall></phoneEvent>"
                              << QByteArray(SIGNAL(phoneEventIncomingCall(QString, QString, QString))) << callArgs
                              << false;
    QTest::newRow("outgoing") << "<phoneEvent><outgoingCall>" + call + "</outgoingCall></phoneEvent>"
                              << QByteArray(SIGNAL(phoneEventOutgoingCall(QString, QString, QString))) << callArgs
                              << false;
    QTest::newRow("established") << "<phoneEvent><establishedCall>" + call + "</establishedCall></phoneEvent>"
                                 << QByteArray(SIGNAL(phoneEventEstablishedCall(QString, QString, QString)))
                                 << callArgs << false;
    QTest::newRow("ended") << "<phoneEvent><endedCall>" + call + "</endedCall></phoneEvent>"
                           << QByteArray(SIGNAL(phoneEventEndedCall(QString, QString, QString))) << callArgs
                           << false;
    // Missing values do not stop the signal; they arrive as empty strings. A null and an empty
    // QString compare equal, so either would pass.
    QTest::newRow("missed, values absent") << "<phoneEvent><missedCall></missedCall></phoneEvent>"
                                           << QByteArray(SIGNAL(phoneEventMissedCall(QString, QString, QString)))
                                           << QVariantList{QString(), QString(), QString()} << false;
    // A do-not-disturb message, on or off, marks the phone as authorised; the rows with call
    // events expect the mark to stay off.
    QTest::newRow("dnd on") << "<phoneEvent><dnd>on</dnd></phoneEvent>" << QByteArray(SIGNAL(phoneEventDndOn()))
                            << QVariantList() << true;
    // The value is compared exactly, so the upper-case ON counts as off and raises the off signal.
    QTest::newRow("dnd, anything else is off") << "<phoneEvent><dnd>ON</dnd></phoneEvent>"
                                               << QByteArray(SIGNAL(phoneEventDndOff())) << QVariantList() << true;
    // The hold element stands first in the message, yet only the do-not-disturb signal is
    // expected: the order of the library's checks decides, not the place in the text.
    QTest::newRow("dnd wins over hold")
        << "<phoneEvent><holdCall><callId>h</callId></holdCall><dnd>off</dnd></phoneEvent>"
        << QByteArray(SIGNAL(phoneEventDndOff())) << QVariantList() << true;
    // The same the other way round: do-not-disturb stands first but the incoming call wins. Its
    // value is then not acted on, so the phone stays unauthorised.
    QTest::newRow("incoming wins over later tags")
        << "<phoneEvent><dnd>on</dnd><incomingCall>" + call + "</incomingCall></phoneEvent>"
        << QByteArray(SIGNAL(phoneEventIncomingCall(QString, QString, QString))) << callArgs << false;
    QTest::newRow("hold") << "<phoneEvent><holdCall><callId>c-1</callId></holdCall></phoneEvent>"
                          << QByteArray(SIGNAL(phoneEventHoldCall(QString))) << QVariantList{QStringLiteral("c-1")}
                          << false;
    QTest::newRow("unhold") << "<phoneEvent><unholdCall><callId>c-2</callId></unholdCall></phoneEvent>"
                            << QByteArray(SIGNAL(phoneEventUnholdCall(QString)))
                            << QVariantList{QStringLiteral("c-2")} << false;
    QTest::newRow("unknown") << "<phoneEvent><ringing/></phoneEvent>" << QByteArray() << QVariantList() << false;
}

void TestCtiCommands::phoneEvents()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, authorised);

    // Holds the nine signals a message can raise in these tests. A new phone event needs an entry
    // here, or its row finds nothing to match and passes without checking its signal.
    const QList<QByteArray> all{
        SIGNAL(phoneEventIncomingCall(QString, QString, QString)),
        SIGNAL(phoneEventOutgoingCall(QString, QString, QString)),
        SIGNAL(phoneEventEstablishedCall(QString, QString, QString)),
        SIGNAL(phoneEventEndedCall(QString, QString, QString)),
        SIGNAL(phoneEventMissedCall(QString, QString, QString)),
        SIGNAL(phoneEventDndOn()),
        SIGNAL(phoneEventDndOff()),
        SIGNAL(phoneEventHoldCall(QString)),
        SIGNAL(phoneEventUnholdCall(QString)),
    };
    // Spies sit at the same index as their signals in the list above. They are held by pointer
    // because a QSignalSpy is a QObject and cannot be copied into the vector.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray &sig : all)
        spies.emplace_back(new QSignalSpy(m_lib.data(), sig.constData()));

    // Hands the message straight to the slot, with no connection or login. The library lives in
    // the test's own thread, so the slot has run by the time this returns and the spies can be
    // read without a wait. A wrong slot name makes the call return false.
    QVERIFY(QMetaObject::invokeMethod(m_lib.data(), "handlePhoneEvent", Q_ARG(QString, message)));

    // The named signal must have come exactly once with the right arguments, and the others not at
    // all. In the unknown row the empty name matches none of them, so all nine must be silent.
    for (int i = 0; i < all.size(); ++i) {
        if (all[i] == signal) {
            QCOMPARE(spies[i]->count(), 1);
            QCOMPARE(spies[i]->first(), arguments);
        } else {
            QVERIFY2(spies[i]->isEmpty(), all[i].constData());
        }
    }
    QCOMPARE(m_lib->isPhoneAutorized(), authorised);
    if (signal.isEmpty())
        QVERIFY(logText().contains(QStringLiteral("Unknown phone event!")));
}

// Makes the same calls before a connection and after a lost one, and checks each time that the
// next session begins with its login and nothing left over.
void TestCtiCommands::commandsAreDroppedWhileNotConnected()
{
    // A sample from the different groups of commands. addPhoneBookContact() still returns a
    // request id while not connected, so a caller cannot tell from the id that the command went
    // out.
    const QList<LibCall> calls{
        [](ZCtiLib &l) { l.click2call(QStringLiteral("123")); },
        [](ZCtiLib &l) { l.pauseQueues(true); },
        [](ZCtiLib &l) { l.getZPhoneBook(); },
        [](ZCtiLib &l) { l.sendMessage(QStringLiteral("202"), QStringLiteral("hi")); },
        [](ZCtiLib &l) { QVERIFY(!l.addPhoneBookContact("a", "b", "c", "d", "1", "e").isEmpty()); },
        [](ZCtiLib &l) { l.phoneCommandMakeCall(QStringLiteral("123")); },
        [](ZCtiLib &l) { l.phoneCommandPressKey({"OK"}); },
    };

    // Before any connection: nothing to write to, nothing kept for later.
    for (const LibCall &call : calls)
        call(*m_lib);
    QVERIFY(connectAndLogin());
    // Seven calls were made before, yet the login stands alone in the server's list.
    QCOMPARE(m_server->commands().size(), 1);

    // After the server has closed the connection.
    QSignalSpy lost(m_lib.data(), SIGNAL(disconnectedFromZelvano()));
    // The spy is set up before the connection is closed, so the signal cannot be missed. Waiting
    // for it matters: until the client has noticed the loss, the calls below would test a
    // connection it still takes for open.
    m_server->closeConnection();
    QVERIFY(lost.wait(TestWaits::kEventMs));
    QVERIFY(!m_lib->isConnected());
    for (const LibCall &call : calls)
        call(*m_lib);
    QVERIFY(connectAndLogin());
    // The server's list runs on over both sessions: the first login is at 0, the second at 1. A
    // third entry would be a command kept from the time without a connection.
    QCOMPARE(m_server->connectionCount(), 2);
    QCOMPARE(m_server->commands().size(), 2);
    QVERIFY(m_server->commands().at(1).startsWith(QStringLiteral("<Login>")));
    // Shows that dropping is over once the client is back: the command goes out, again with the
    // placeholder, since this session has had no login answer either.
    QCOMPARE(sentBy([](ZCtiLib &l) { l.getCDR(); }), QStringList{"<GetCDR><Exten>" + NoExten + "</Exten></GetCDR>"});
}

// A request id is made of the own extension, the separator from the login answer and the time in
// milliseconds. The id returned to the caller must be the one in the command, so the test reads
// both and checks that the time lies between two clock readings taken around the call.
void TestCtiCommands::requestIdsUseTheLoginAnswer()
{
    QVERIFY(connectAndLogin());

    // Before the login answer: the placeholder extension and no separator.
    qint64 from = QDateTime::currentMSecsSinceEpoch();
    QString id = m_lib->deletePhoneBookContact(QStringLiteral("9"));
    qint64 to = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(id.startsWith(QStringLiteral("&NONE&")), qPrintable(id));
    // Without a separator the time follows the placeholder directly, and the 6 skips its
    // characters, two ampersands and four letters.
    QVERIFY(id.midRef(6).toLongLong() >= from && id.midRef(6).toLongLong() <= to);

    // Set up before the answer is sent, so the signal cannot slip by. The separator and the user
    // id both contain an ampersand to show that they are kept plain inside and escaped on the
    // wire.
    QSignalSpy logged(m_lib.data(), SIGNAL(loggedToZelvanoServer(QString, int, QString, QString, QString)));
    m_server->send(ScriptedCtiServer::message(loginAnswer("201", "u&7", "|&|")));
    QVERIFY(logged.wait(TestWaits::kEventMs));
    // Three commands: the login, the deletion above and the queue request, which the library sends
    // by itself after the login answer. Waiting for it here keeps it out of the results of the
    // sentBy() calls that follow.
    QVERIFY(m_server->waitForCommands(3));
    QCOMPARE(m_server->commands().at(2), QStringLiteral("<GetQueues/>"));

    const QRegularExpression idPattern(QStringLiteral("^201\\|&\\|(\\d+)$"));
    // Reads from and to by reference, so each block below must set both again around its call.
    // With an extension of 201 and the time 1700000000000, the id has to be 201, the separator,
    // then that number.
    const auto checkId = [&](const QString &requestId) {
        const QRegularExpressionMatch m = idPattern.match(requestId);
        QVERIFY2(m.hasMatch(), qPrintable(requestId));
        QVERIFY(m.captured(1).toLongLong() >= from && m.captured(1).toLongLong() <= to);
    };
    // Turns a returned id into its form on the wire. The ampersand is the only markup character
    // these ids contain, so nothing else needs replacing.
    const auto escaped = [](QString text) {
        return text.replace('&', QLatin1String("&amp;"));
    };

    from = QDateTime::currentMSecsSinceEpoch();
    QStringList sent = sentBy([&](ZCtiLib &l) {
        id = l.addPhoneBookContact("Anna", "Rossi & C.", "ACME <srl>", "Vendite", "0612345", "a@b.it");
    });
    to = QDateTime::currentMSecsSinceEpoch();
    checkId(id);
    // The owner is the extension from the login answer. Each other field has its own text, so two
    // swapped arguments would show.
    QCOMPARE(sent, QStringList{"<AddPhoneBookContact><contact_to_add><request_id>" + escaped(id)
                               + "</request_id><contact><owner>201</owner><first_name>Anna</first_name>"
                                 "<last_name>Rossi &amp; C.</last_name><organization>ACME &lt;srl&gt;"
                                 "</organization><organizational_unit>Vendite</organizational_unit>"
                                 "<phone>0612345</phone><mail>a@b.it</mail></contact></contact_to_add>"
                                 "</AddPhoneBookContact>"});

    from = QDateTime::currentMSecsSinceEpoch();
    // The contact's id comes first and no owner is sent. Empty fields stay in the command as empty
    // elements instead of being left out.
    sent = sentBy([&](ZCtiLib &l) { id = l.updatePhoneBookContact("42", "A", "", "", "<u>", "", "m"); });
    to = QDateTime::currentMSecsSinceEpoch();
    checkId(id);
    QCOMPARE(sent, QStringList{"<UpdatePhoneBookContact><contact_to_update><request_id>" + escaped(id)
                               + "</request_id><contact><id>42</id><first_name>A</first_name><last_name>"
                                 "</last_name><organization></organization><organizational_unit>&lt;u&gt;"
                                 "</organizational_unit><phone></phone><mail>m</mail></contact>"
                                 "</contact_to_update></UpdatePhoneBookContact>"});

    from = QDateTime::currentMSecsSinceEpoch();
    sent = sentBy([&](ZCtiLib &l) { id = l.deletePhoneBookContact(QStringLiteral("4&2")); });
    to = QDateTime::currentMSecsSinceEpoch();
    checkId(id);
    // This command writes its tag as requestId, without the underscore the others have, and puts
    // it after the contact. The contact's id is escaped like any other value.
    QCOMPARE(sent, QStringList{"<DeletePhoneBookContact><contact_to_delete>4&amp;2</contact_to_delete>"
                               "<requestId>"
                               + escaped(id) + "</requestId></DeletePhoneBookContact>"});

    from = QDateTime::currentMSecsSinceEpoch();
    sent = sentBy([](ZCtiLib &l) { l.sendSMS(QStringLiteral("+393331234567"), QStringLiteral("Ci vediamo <alle> 5 & 1/2")); });
    to = QDateTime::currentMSecsSinceEpoch();
    QCOMPARE(sent.size(), 1);
    // The test takes no id from sendSMS(), so the pattern captures it from the command. The
    // anchors at both ends make the pattern cover the whole body.
    const QRegularExpression sms(QStringLiteral(
        "^<SendSMS><Exten>201</Exten><DestNum>\\+393331234567</DestNum><SmsMsg>Ci vediamo &lt;alle&gt; 5 &amp; "
        "1/2</SmsMsg><request_id>(201\\|&amp;\\|\\d+)</request_id></SendSMS>$"));
    const QRegularExpressionMatch m = sms.match(sent.first());
    QVERIFY2(m.hasMatch(), qPrintable(sent.first()));
    // The captured id is in its escaped form, so the ampersand is restored before checkId()
    // compares it with the plain separator.
    checkId(m.captured(1).replace(QLatin1String("&amp;"), QLatin1String("&")));

    // The other identity values of the login answer reach their commands.
    QCOMPARE(sentBy([](ZCtiLib &l) { l.getZPhoneBook(); }),
             QStringList{"<GetZPhonebook><UserId>u&amp;7</UserId><Exten>201</Exten></GetZPhonebook>"});
    QCOMPARE(sentBy([](ZCtiLib &l) { l.click2call(QStringLiteral("5")); }),
             QStringList{"<C2C><Exten>201</Exten><Number2Call>5</Number2Call><Type>0</Type></C2C>"});
}

// getQueuedCalls() takes a queue's name but sends its number, which it finds in the list the
// server sent last: Vendite has the ID 12, so queue_12 goes out.
void TestCtiCommands::queuedCallsNeedAKnownQueue()
{
    QVERIFY(connectAndLogin());
    QSignalSpy listed(m_lib.data(), SIGNAL(sigUpdatedQueueListReceived()));
    m_server->send(ScriptedCtiServer::message(QStringLiteral(
        "<QueueList><Queue><ID>12</ID><QName>Vendite</QName></Queue><Queue><ID>3</ID><QName>A&amp;B</QName>"
        "</Queue></QueueList>")));
    QVERIFY(listed.wait(TestWaits::kEventMs));

    // Starts at a value the call does not return in this test, so a call that did not run would
    // not pass for a success.
    int result = 1;
    QCOMPARE(sentBy([&](ZCtiLib &l) { result = l.getQueuedCalls(QStringLiteral("Vendite")); }),
             QStringList{"<GetQueuedCalls><QName>queue_12</QName></GetQueuedCalls>"});
    QCOMPARE(result, 0);
    // Names are compared exactly, and the map holds them as the server meant them (entities decoded).
    QCOMPARE(sentBy([&](ZCtiLib &l) { result = l.getQueuedCalls(QStringLiteral("vendite")); }), QStringList());
    QCOMPARE(result, -1);
    QCOMPARE(sentBy([&](ZCtiLib &l) { result = l.getQueuedCalls(QStringLiteral("A&B")); }),
             QStringList{"<GetQueuedCalls><QName>queue_3</QName></GetQueuedCalls>"});
    QCOMPARE(result, 0);
    // The attempt is logged even for a name that was not found.
    QVERIFY(logText().contains(QStringLiteral("Getting queued calls for queue  vendite")));
}

void TestCtiCommands::cliCommandOnlyForTheConfiguredUser_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("sent");

    QTest::newRow("configured user") << "qarnitBridgeHolder" << "qarnitBridgeHolder" << true;
    QTest::newRow("other user") << "qarnitBridgeHolder" << "bob" << false;
    // The names are compared exactly; one capital letter is enough to refuse the command.
    QTest::newRow("case differs") << "qarnitBridgeHolder" << "QarnitBridgeHolder" << false;
    // Both names are empty and therefore equal, yet nothing may be sent: an empty setting means
    // that nobody is allowed, so comparing the two is not enough.
    QTest::newRow("nobody configured, empty user name") << "" << "" << false;
    QTest::newRow("nobody configured, any user") << "" << "qarnitBridgeHolder" << false;
}

void TestCtiCommands::cliCommandOnlyForTheConfiguredUser()
{
    QFETCH(QString, configured);
    QFETCH(QString, user);
    QFETCH(bool, sent);

    // The allowed name is set on the client before the login, and the name used to log in decides.
    m_lib->setCliCommandUser(configured);
    QVERIFY(connectAndLogin(user));
    const QStringList got = sentBy([](ZCtiLib &l) { l.sendCliCommand(QStringLiteral("sip show peers & <x>")); });
    QCOMPARE(got, sent ? QStringList{"<SendCliCommand><command>sip show peers &amp; &lt;x&gt;</command>"
                                     "</SendCliCommand>"}
                       : QStringList());
    // Checks both directions: the line must be there when the command was sent and must be missing
    // when it was refused.
    QCOMPARE(logText().contains(QStringLiteral("<SendCliCommand> - SENDING CLI Command .")), sent);
}

// Asks twice within half a second and expects two requests. A second ask must neither replace the
// first nor be merged with it.
void TestCtiCommands::everyScheduledPhonebookUpdateIsSent()
{
    QVERIFY(connectAndLogin());
    // When each request reaches the server.
    QElapsedTimer clock;
    QList<qint64> arrivals;
    // Bounds the life of the connection below. It is declared after the clock and the list and so
    // destroyed before them, and the lambda cannot run with references to objects already gone,
    // even if a check leaves the test early.
    QObject listening;
    // Connected after the login has arrived, so the first entry in the list is the first phonebook
    // request.
    connect(m_server.data(), &ScriptedCtiServer::commandReceived, &listening, [&] { arrivals << clock.elapsed(); });
    clock.start();
    m_lib->scheduleZPhoneBookUpdate();
    QTest::qWait(100);
    // Read just before the second ask, so the limit checked below is not later than the true one.
    const qint64 secondAsk = clock.elapsed();
    m_lib->scheduleZPhoneBookUpdate();

    // Three commands: the login and one request for each ask.
    QVERIFY(m_server->waitForCommands(3));
    const QString book = "<GetZPhonebook><UserId></UserId><Exten>" + NoExten + "</Exten></GetZPhonebook>";
    // The parentheses around the list keep the comma inside the braces from being read as one
    // between arguments of the macro.
    QCOMPARE(m_server->commands().mid(1), QStringList({book, book}));
    // Nothing goes out at once: each request half a second after its ask
    // (a slow run only makes it later).
    QVERIFY2(arrivals.at(0) >= 500, qPrintable(QString::number(arrivals.at(0))));
    // For example, a second ask at 100 ms must not reach the server before 600 ms.
    QVERIFY2(arrivals.at(1) >= secondAsk + 500, qPrintable(QStringLiteral("%1, asked at %2").arg(arrivals.at(1)).arg(secondAsk)));
}

void TestCtiCommands::phoneAuthorisationFollowsDndEventsAndLogOff()
{
    QVERIFY(!m_lib->isPhoneAutorized());
    QVERIFY(connectAndLogin());
    // The value off authorises the phone just as on does: the message itself counts, not the state
    // it reports.
    QVERIFY(QMetaObject::invokeMethod(m_lib.data(), "handlePhoneEvent",
                                      Q_ARG(QString, QStringLiteral("<phoneEvent><dnd>off</dnd></phoneEvent>"))));
    QVERIFY(m_lib->isPhoneAutorized());
    // Logging off clears the mark. The check follows directly, with no wait, so the mark must be
    // cleared within the call.
    m_lib->disconnectFromZelvano();
    QVERIFY(!m_lib->isPhoneAutorized());

    // Through the dispatcher, as the server sends it.
    QSignalSpy on(m_lib.data(), SIGNAL(phoneEventDndOn()));
    m_server->send(ScriptedCtiServer::message(QStringLiteral("<phoneEvent><dnd>on</dnd></phoneEvent>")));
    QVERIFY(on.wait(TestWaits::kEventMs));
    // The log-off above does not block the mark for good; a later event sets it again.
    QVERIFY(m_lib->isPhoneAutorized());
}

// Makes a main() with a QCoreApplication, whose event loop the sockets, timers and waits need, and
// no display. The moc file is included below because the class with Q_OBJECT is defined in a
// source file, not in a header.
QTEST_GUILESS_MAIN(TestCtiCommands)
#include "tst_cticommands.moc"
