// Server messages through the scripted CTI server over TLS: which branch of
// the dispatcher runs, which signal it emits and with what.
#include "ctitestsession.h"

#include <QLocale>
#include <QStandardItemModel>
#include <QThreadPool>
#include <QTest>
#include <QDirIterator>

namespace {

using Emissions = QList<QVariantList>;

// The envelope adds 13 characters, 6 for the opening tag and 7 for the closing one. Expected
// lengths in the log are those of the whole message, so the tests measure this text and not the
// body.
QString wholeMessage(const QString &body)
{
    return QStringLiteral("<ZCTI>") + body + QStringLiteral("</ZCTI>");
}

} // namespace

// Lets a data column hold the list of expected emissions; addColumn() and QFETCH need the type
// known as a meta-type.
Q_DECLARE_METATYPE(Emissions)

class TestDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void branches_data();
    void branches();
    void loginAnswer_data();
    void loginAnswer();
    void emptyApiKeepsPreviousVersion();
    void loginAnswerWithoutLoginIsIgnored();
    void logOffNoticeIsNotALoss();
    void answeredCallsAreCountedUntilFinished();
    void restContactAnswerFetchesPhonebookAgain();
    void extensionStatusRecords();
    void queueListAndQueuedCalls();
    void callListModel();
    void callListRowsOnlyForCallsWithData_data();
    void callListRowsOnlyForCallsWithData();
    void callListsInQuickSuccessionEndWithTheLast();
    void loggerMessagesModel();
    void loggerModelKeepsTheNewestMessages();
    void twoMessagesInOneRead();
    void unfinishedMessageDoesNotTakeOverTheNext();
    void envelopeInsideCdataIsChatText();
    void messageWithoutEnvelopeIsDropped_data();
    void serverTextIsLoggedByKindAndLength_data();
    void serverTextIsLoggedByKindAndLength();
    void serverTextCannotForgeLogLines();
    void messageWithoutEnvelopeIsDropped();

private:
    // Made anew for each data row, so the log, the counted calls and the lists kept by the library
    // start empty.
    std::unique_ptr<CtiTestSession> m_session;
};

void TestDispatcher::init()
{
    m_session = std::make_unique<CtiTestSession>();
    QVERIFY(m_session->isValid());
    // The login gives the client extension 201, user u17 and API version 3.1, on which the
    // expected values below rest.
    QVERIFY(m_session->logIn());
}

void TestDispatcher::cleanup()
{
    m_session.reset();
}

// Each row holds one message body, the signal it must raise, the arguments of each emission and a
// piece of the log. An empty signal means that no signal may come, and an empty log text means
// that the log is not checked. Signals are written in normalized form, because branches() compares
// them with the keys of the spies.
void TestDispatcher::branches_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<Emissions>("emissions");
    QTest::addColumn<QString>("logLine");

    // An invalid value as the sole argument tells branches() to count the emission without
    // comparing its content, for types such as lists and models.
    const QVariant any;

    // The caller is not the own extension 201, so the number after the dot goes down by one: 100.7
    // becomes 100.6. The arguments come as uid, caller, channel and queue.
    QTest::newRow("incoming from another extension: uid of the previous leg")
        << "<IncomingCall><From>305</From><FromQ>queue_3</FromQ><Uid>100.7</Uid>"
           "<toChannel>SIP/201-0000002a</toChannel></IncomingCall>"
        << QByteArray("incomingCall(QString,QString,QString,QString)")
        << Emissions {{"100.6", "305", "SIP/201-0000002a", "queue_3"}}
        << "<IncomingCall> - ZCTISERVER reports incoming call from  305";
    // With 201 as the caller the uid stays 100.7. Elements absent from the message arrive as empty
    // strings.
    QTest::newRow("incoming from the own extension: uid unchanged")
        << "<IncomingCall><From>201</From><Uid>100.7</Uid></IncomingCall>"
        << QByteArray("incomingCall(QString,QString,QString,QString)")
        << Emissions {{"100.7", "201", "", ""}} << QString();
    // There is no leg number to lower, so the uid passes as it is.
    QTest::newRow("incoming with a uid without dot")
        << "<IncomingCall><From>305</From><Uid>1007</Uid></IncomingCall>"
        << QByteArray("incomingCall(QString,QString,QString,QString)")
        << Emissions {{"1007", "305", "", ""}} << QString();
    // The first part is kept, the last is lowered and the middle one falls away: 500.1.37 becomes
    // 500.36.
    QTest::newRow("incoming with a three-part uid")
        << "<IncomingCall><From>305</From><Uid>500.1.37</Uid></IncomingCall>"
        << QByteArray("incomingCall(QString,QString,QString,QString)")
        << Emissions {{"500.36", "305", "", ""}} << QString();
    // This is the smallest signed 64-bit number; lowering it would overflow, so the uid must come
    // through untouched.
    QTest::newRow("incoming with the smallest leg number: uid as sent")
        << "<IncomingCall><From>305</From><Uid>1765790000.-9223372036854775808</Uid></IncomingCall>"
        << QByteArray("incomingCall(QString,QString,QString,QString)")
        << Emissions {{"1765790000.-9223372036854775808", "305", "", ""}} << QString();
    // The other end of the range can still be lowered, from a last digit of 7 to 6.
    QTest::newRow("incoming with the largest leg number")
        << "<IncomingCall><From>305</From><Uid>1765790000.9223372036854775807</Uid></IncomingCall>"
        << QByteArray("incomingCall(QString,QString,QString,QString)")
        << Emissions {{"1765790000.9223372036854775806", "305", "", ""}} << QString();
    // The signal gives the called channel before the calling one, the reverse of their order in
    // the message. The signal keeps the full channel names, while the log shows the bare
    // extensions 305 and 201.
    QTest::newRow("answered")
        << "<AnsweredCall><From>SIP/305-00000001</From><To>SIP/201-00000002</To><Uid>77.1</Uid>"
           "<RemoteCallerID>Ugo</RemoteCallerID></AnsweredCall>"
        << QByteArray("answeredCall(QString,QString,QString,QString)")
        << Emissions {{"77.1", "SIP/201-00000002", "SIP/305-00000001", "Ugo"}}
        << "<AnsweredCall> - ZCTISERVER reports answered call from  305  to  201";
    // The extension is also found without a prefix and a slash: 201-0a is logged as 201, and 305
    // stands for itself.
    QTest::newRow("answered, channels without a technology")
        << "<AnsweredCall><From>305</From><To>201-0a</To><Uid>77.2</Uid></AnsweredCall>"
        << QByteArray("answeredCall(QString,QString,QString,QString)") << Emissions {{"77.2", "201-0a", "305", ""}}
        << "<AnsweredCall> - ZCTISERVER reports answered call from  305  to  201";
    // The signal goes out although no answered call was recorded; the log line tells that there
    // was no record to remove.
    QTest::newRow("finished, never answered")
        << "<FinishedCall><Uid>77.1</Uid><CallLeg>SIP/305-00000001</CallLeg><RemoteNum>305</RemoteNum>"
           "<RemoteName>Ugo</RemoteName></FinishedCall>"
        << QByteArray("finishedCall(QString,QString,QString,QString)")
        << Emissions {{"77.1", "SIP/305-00000001", "305", "Ugo"}}
        << "The call to be finished is not handeld here.";
    QTest::newRow("channel status")
        << "<ChannelStatus><Channel>SIP/201-0a</Channel><CallerID>305</CallerID></ChannelStatus>"
        << QByteArray("sigChannelStatusRcvd(QString,QString)") << Emissions {{"SIP/201-0a", "305"}}
        << "<Channel> - channel:  SIP/201-0a  - callerID:  305";
    // The mailbox is the own extension, so its three counts are passed on, as text.
    QTest::newRow("message waiting, own mailbox")
        << "<MessageWaiting><Mailbox>201</Mailbox><Waiting>1</Waiting><NewMsg>2</NewMsg>"
           "<OldMsg>3</OldMsg></MessageWaiting>"
        << QByteArray("sigNewMessageWaiting(QString,QString,QString)") << Emissions {{"1", "2", "3"}}
        << "<MessageWaiting> - Mailbox:  201  Waiting Messages: 1";
    // A mailbox other than 201 is passed over without a signal, and branches() checks for this row
    // that it is not logged either.
    QTest::newRow("message waiting, other mailbox")
        << "<MessageWaiting><Mailbox>305</Mailbox><Waiting>1</Waiting></MessageWaiting>" << QByteArray()
        << Emissions() << QString();
    // The version element stands outside and inside the block; neither may end up in the codes
    // that are handed on.
    QTest::newRow("service codes")
        << "<API>2.0</API><ZServices><Code id=\"1\">*21</Code><API>2.0</API></ZServices>"
        << QByteArray("zServicesCodesReceived(QString)") << Emissions {{"<Code id=\"1\">*21</Code>"}}
        << "ZelvanoPBX services codes received:";
    QTest::newRow("phonebook") << "<Phonebook></Phonebook>" << QByteArray("phonebookParsed(PhoneBookList)")
                               << Emissions {{any}} << "<Phonebook> - PhoneBook received.";
    QTest::newRow("extensions list") << "<ExtenList></ExtenList>"
                                     << QByteArray("extenListParsed(PhoneBookEntryList)") << Emissions {{any}}
                                     << "<ExtenList> - Extensions List received.";
    // Both lists are in one message, the extensions first, yet the phonebook is the one expected:
    // the choice does not follow the order in the text.
    QTest::newRow("phonebook before extensions list")
        << "<ExtenList></ExtenList><Phonebook></Phonebook>" << QByteArray("phonebookParsed(PhoneBookList)")
        << Emissions {{any}} << QString();
    QTest::newRow("extension status list")
        << "<ExtenStatusList></ExtenStatusList>" << QByteArray("extenListStatusUpdated(ExtenStatusList)")
        << Emissions {{any}} << "Recevied updated Extensions Status :";
    // The outer element names a single status, but the list inside it decides the branch.
    QTest::newRow("status list before single status")
        << "<ExtensionStatus><ExtenStatusList><Exten><EName>305</EName></Exten></ExtenStatusList>"
           "</ExtensionStatus>"
        << QByteArray("extenListStatusUpdated(ExtenStatusList)") << Emissions {{any}} << QString();
    QTest::newRow("service lamp")
        << "<ZServBlfStatus><EName>*21</EName><State>1</State><blfContext>ctx</blfContext></ZServBlfStatus>"
        << QByteArray("sigUpdatedZServBlfStatusRcvd(QString,QString,QString)") << Emissions {{"*21", "1", "ctx"}}
        << "Received an update Zservice BLF status.";
    // One emission for each service, in message order; the first has no context and gives an empty
    // one.
    QTest::newRow("service lamp list")
        << "<ZServBlfStatusList><ZServiceStatus><EName>*21</EName><State>1</State></ZServiceStatus>"
           "<ZServiceStatus><EName>*22</EName><State>0</State><blfContext>c</blfContext></ZServiceStatus>"
           "</ZServBlfStatusList>"
        << QByteArray("sigUpdatedZServBlfStatusRcvd(QString,QString,QString)")
        << Emissions {{"*21", "1", ""}, {"*22", "0", "c"}} << "Zservice BLF Status List received.";
    QTest::newRow("extension status")
        << "<ExtensionStatus><EName>305</EName></ExtensionStatus>"
        << QByteArray("extenStatusUpdated(ExtenStatus)") << Emissions {{any}}
        << "Received an update extension status.";
    // The entities are decoded once, so the receiver gets a plain ampersand and a plain tag as
    // text.
    QTest::newRow("chat")
        << "<NewMessage><From>305</From><Message>ciao &amp; &lt;b&gt;</Message></NewMessage>"
        << QByteArray("msgArrived(QString,QString)") << Emissions {{"305", "ciao & <b>"}}
        << "New Chat message received from  305";
    // Inside the section nothing is decoded or read as markup: the entity stays as written, the
    // inner closing tag does not end the message, and the inner 7 does not become the sender.
    QTest::newRow("chat in a CDATA section")
        << "<NewMessage><From>305</From><Message><![CDATA[a <b> &amp; </Message> <From>7</From>]]></Message>"
           "</NewMessage>"
        << QByteArray("msgArrived(QString,QString)") << Emissions {{"305", "a <b> &amp; </Message> <From>7</From>"}}
        << "New Chat message received from  305";
    // The real sender follows the chat text, so a search for the first matching tag would take the
    // false one in the section. Neither may the inner call element choose the branch.
    QTest::newRow("chat whose CDATA names a call")
        << "<NewMessage><Message><![CDATA[<From>0*0311000006 Falso</From><IncomingCall>x</IncomingCall>]]>"
           "</Message><From>305</From></NewMessage>"
        << QByteArray("msgArrived(QString,QString)")
        << Emissions {{"305", "<From>0*0311000006 Falso</From><IncomingCall>x</IncomingCall>"}}
        << "New Chat message received from  305";
    // The signal carries who is parked, where, and the timeout; the own extension in the first
    // element only decides that it is sent.
    QTest::newRow("parked call for the own extension")
        << "<ParkedCall><From>201</From><CallerID>305</CallerID><Room>701</Room><Timeout>45</Timeout>"
           "</ParkedCall>"
        << QByteArray("newParkCall(QString,QString,QString)") << Emissions {{"305", "701", "45"}}
        << "New parked call report. From:  305  - Room:  701";
    // Logged like the row above, but not signalled, since the call was parked for 202.
    QTest::newRow("parked call for another extension")
        << "<ParkedCall><From>202</From><CallerID>305</CallerID><Room>701</Room></ParkedCall>" << QByteArray()
        << Emissions() << "New parked call report. From:  305  - Room:  701";
    // The hold time is the largest unsigned 64-bit number, which a signed conversion could not
    // hold.
    QTest::newRow("queue event enter")
        << "<QueueEvent><EventType>enter</EventType><Queue>queue_3</Queue><Count>4</Count>"
           "<CallerId>305</CallerId><Channel>SIP/305-01</Channel><MaxHoldTime>18446744073709551615</MaxHoldTime>"
           "</QueueEvent>"
        << QByteArray("sigEnqueuedCallsCountChanged(QString,int,QString,QString,qulonglong)")
        << Emissions {{"queue_3", 4, "305", "SIP/305-01", Q_UINT64_C(18446744073709551615)}}
        << "<QueueEvent> A new queue event received - Type = enter";
    // A count that is no number reads as 0, as does a missing hold time, and the missing texts are
    // empty.
    QTest::newRow("queue event leave")
        << "<QueueEvent><EventType>leave</EventType><Queue>queue_3</Queue><Count>x</Count></QueueEvent>"
        << QByteArray("sigEnqueuedCallsCountChanged(QString,int,QString,QString,qulonglong)")
        << Emissions {{"queue_3", 0, "", "", Q_UINT64_C(0)}} << QString();
    QTest::newRow("queue event join is only logged")
        << "<QueueEvent><EventType>join</EventType></QueueEvent>" << QByteArray() << Emissions()
        << "<QueueEvent> A new queue event received - Type = join";
    QTest::newRow("queue list") << "<QueueList><Queue><ID>3</ID><QName>B</QName></Queue></QueueList>"
                                << QByteArray("sigUpdatedQueueListReceived()") << Emissions {{}}
                                << "New Queues List received.";
    // The queue was never listed, so its name comes out empty; without calls, the count and both
    // times are 0.
    QTest::newRow("queued calls") << "<QueuedCalls><QName>nothing</QName></QueuedCalls>"
                                  << QByteArray("queuedCallsBriefStatsUpdated(QString,int,int,int)")
                                  << Emissions {{"", 0, 0, 0}} << "Queued Calls updated.";
    // The signal hands on the whole message with its envelope, while the log keeps just its
    // length.
    const QString stats = "<QueuesStatsList><Q><ID>3</ID></Q></QueuesStatsList>";
    QTest::newRow("queue statistics") << stats << QByteArray("sigQueueStatsRcvd(QString)")
                                      << Emissions {{wholeMessage(stats)}}
                                      << QStringLiteral("Queues Stats List updated -  %1 characters").arg(wholeMessage(stats).size());
    QTest::newRow("queue member paused")
        << "<QueueMemberPause><Operator>201</Operator><Queue>queue_3</Queue><Pause>1</Pause></QueueMemberPause>"
        << QByteArray("sigQueueMemberPauseChanged(QString,QString,bool)") << Emissions {{"201", "queue_3", true}}
        << "Queue Member pause changes - operator 201 queue queue_3 pause 1";
    // The pair of rows ties the flag to the text: 1 is true, 0 is false.
    QTest::newRow("queue member not paused")
        << "<QueueMemberPause><Operator>201</Operator><Queue>queue_3</Queue><Pause>0</Pause></QueueMemberPause>"
        << QByteArray("sigQueueMemberPauseChanged(QString,QString,bool)") << Emissions {{"201", "queue_3", false}}
        << QString();
    // The model is built after the dispatch, so branches() may have to wait for it, and it deletes
    // the model afterwards.
    QTest::newRow("call list") << "<CallList></CallList>" << QByteArray("cdrParsed(QStandardItemModel*)")
                               << Emissions {{any}} << "CDR updated received.";
    // The sentinel raises this same signal; deliverRaw() takes its entry away, which leaves the
    // single 5.
    QTest::newRow("mailbox") << "<MailboxStatus><Waiting>5</Waiting></MailboxStatus>"
                             << QByteArray("mailBoxStatusReceived(int)") << Emissions {{5}}
                             << "MailboxStatus received.";
    // Just the own extension out of three peers is signalled. The log line is that of the last
    // peer, which shows that the others were read too.
    QTest::newRow("peer list with the own extension among three")
        << "<PeerList><Peer><Name>200</Name></Peer><Peer><Name>201</Name><CallerID>Bob</CallerID>"
           "<CodecOrder>alaw,ulaw</CodecOrder><UA>snom</UA><Status>OK</Status><IP>10.0.0.9</IP></Peer>"
           "<Peer><Name>202</Name></Peer></PeerList>"
        << QByteArray("peerDataReceived(QString,QString,QString,QString,QString,QString)")
        << Emissions {{"201", "Bob", "alaw,ulaw", "snom", "OK", "10.0.0.9"}}
        << "PeerData received for peer  202";
    // The operator and the queue become numbers here: queue_12 is handed on as 12.
    QTest::newRow("queue member added")
        << "<QueueMemberAdded><Operator>201</Operator><Queue>queue_12</Queue><Membership>dynamic</Membership>"
           "</QueueMemberAdded>"
        << QByteArray("sigQueueMemberAdded(int,int,QString)") << Emissions {{201, 12, "dynamic"}}
        << "<QueueMemberAdded> : op 201 added to 12";
    QTest::newRow("queue member removed")
        << "<QueueMemberRemoved><Operator>201</Operator><Queue>queue_12</Queue></QueueMemberRemoved>"
        << QByteArray("sigQueueMemberRemoved(int,int)") << Emissions {{201, 12}}
        << "<QueueMemberRemoved> : op 201 removed from 12";
    QTest::newRow("logger message") << "<LoggerMessage><Verbosity>3</Verbosity></LoggerMessage>"
                                    << QByteArray("zLoggerMessagesUpdated(QStandardItemModel*)") << Emissions {{any}}
                                    << "New ZLogger message received.";
    // The error code 0 stands for success, and the element beside it tells which request is
    // answered.
    QTest::newRow("sms sent")
        << "<zpbx_response><sms><id>1</id></sms><error><code>0</code></error></zpbx_response>"
        << QByteArray("sigSmsSuccessfullySent()") << Emissions {{}} << "Response to an API Rest Request received.";
    // Any code but 0 counts as a refusal in these rows; the server's reason follows a fixed text
    // that names the kind of request.
    QTest::newRow("sms refused")
        << "<zpbx_response><sms></sms><error><code>3</code><message>credito esaurito</message></error></zpbx_response>"
        << QByteArray("sigApiRestErrorReceived(QString)")
        << Emissions {{QString::fromUtf8("Si è verificato un errore nell'invio dell'SMS: credito esaurito")}}
        << QString();
    QTest::newRow("click-to-call refused")
        << "<zpbx_response><click2call></click2call><error><code>7</code><message>occupato</message></error></zpbx_response>"
        << QByteArray("sigApiRestErrorReceived(QString)")
        << Emissions {{QString::fromUtf8("Si è verificato un errore nella richiesta di chiamata: occupato")}}
        << QString();
    // An accepted call request stays silent, unlike a sent SMS, which is reported.
    QTest::newRow("click-to-call accepted")
        << "<zpbx_response><click2call></click2call><error><code>0</code></error></zpbx_response>" << QByteArray()
        << Emissions() << QString();
    QTest::newRow("contact refused")
        << "<zpbx_response><contact></contact><error><code>2</code><message>duplicato</message></error></zpbx_response>"
        << QByteArray("sigApiRestErrorReceived(QString)")
        << Emissions {{QString::fromUtf8("Si è verificato un errore nella modifica della rubrica: duplicato")}}
        << QString();
    // Refused, but of a kind the client does not know, so nothing is signalled.
    QTest::newRow("answer of another kind")
        << "<zpbx_response><other></other><error><code>2</code></error></zpbx_response>" << QByteArray() << Emissions()
        << QString();
    // The empty hold element names no call and raises nothing: the do-not-disturb signal must be
    // the only one.
    QTest::newRow("desk-phone event") << "<phoneEvent><dnd>on</dnd><holdCall/></phoneEvent>"
                                      << QByteArray("phoneEventDndOn()") << Emissions {{}}
                                      << "<phoneEvent> - Event from physic phone.";
    // The error stands first in the text, yet the desk-phone event is the one handled.
    QTest::newRow("desk-phone event before server error")
        << "<Error/><phoneEvent><holdCall><callId>c1</callId></holdCall></phoneEvent>"
        << QByteArray("phoneEventHoldCall(QString)") << Emissions {{"c1"}} << QString();
    QTest::newRow("server error") << "<Error>bad request</Error>" << QByteArray() << Emissions()
                                  << "<Error> - ERROR.";
    QTest::newRow("keep-alive acknowledgement")
        << "<Response><KAACK/></Response>" << QByteArray() << Emissions()
        << "<KAACK> Keep alive acknowledgment received";
    // The element has 11 + 1 + 12 = 24 characters, and with the 13 of the envelope this makes the
    // 37 in the log. The content itself is not logged.
    QTest::newRow("unknown") << "<Something>x</Something>" << QByteArray() << Emissions()
                             << "Unkown message received: <Something> of 37 characters";
}

// Runs one row: delivers the body, waits for a signal that comes late, then compares the set of
// emitted signals, their arguments and the log. Comparing the whole set is what catches a message
// that also runs a second branch.
void TestDispatcher::branches()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, signal);
    QFETCH(Emissions, emissions);
    QFETCH(QString, logLine);

    QVERIFY(m_session->deliver(body));
    // Builds of the two lists come back through the event loop.
    if (!signal.isEmpty() && m_session->spy(signal).isEmpty())
        QVERIFY(m_session->spy(signal).wait(TestWaits::kEventMs));

    QStringList expected;
    if (!signal.isEmpty())
        expected.append(QString::fromLatin1(signal));
    if (signal == "phonebookParsed(PhoneBookList)")
        expected = QStringList {QString::fromLatin1(signal)};
    // Receiving the extensions list raises a second signal as well, so both belong to the expected
    // set.
    if (signal == "extenListParsed(PhoneBookEntryList)")
        expected = QStringList {QStringLiteral("extenListParsed(PhoneBookEntryList)"),
                                QStringLiteral("sigExtenMobileNumberRcvd(QString)")};
    // Read after the wait above, or a late signal would be missing. Both lists are then sorted, as
    // the order of different signals is not under test.
    QStringList emitted = m_session->emittedSignals();
    emitted.sort();
    expected.sort();
    QCOMPARE(emitted, expected);

    if (!signal.isEmpty()) {
        const QSignalSpy &spy = m_session->spy(signal);
        // The sizes must match before the loop, which reads the spy by the index of the expected
        // emissions.
        QCOMPARE(spy.size(), emissions.size());
        for (int i = 0; i < emissions.size(); ++i) {
            const QVariantList &want = emissions.at(i);
            // The mark for an argument that is not compared, set in the data as an invalid value.
            if (want.size() == 1 && !want.first().isValid())
                continue;
            QCOMPARE(spy.at(i).size(), want.size());
            for (int a = 0; a < want.size(); ++a)
                QCOMPARE(spy.at(i).at(a), want.at(a));
        }
    }
    // Call-history models belong to whoever receives them.
    for (const QVariantList &args : m_session->spy("cdrParsed(QStandardItemModel*)"))
        delete args.first().value<QStandardItemModel *>();
    if (!logLine.isEmpty())
        QVERIFY2(m_session->logText().contains(logLine), qPrintable(logLine));
    // Bound to the row by its name, so a renamed row would lose this check without any failure.
    if (QByteArray(QTest::currentDataTag()) == "message waiting, other mailbox")
        QVERIFY(!m_session->logText().contains(QStringLiteral("<MessageWaiting>")));
}

// The flags add up: operator 1, supervisor 2 and SMS 4, so operator with SMS gives 1 + 4 = 5 and
// all three give 7.
void TestDispatcher::loginAnswer_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("flags");

    QTest::newRow("none") << "" << 0;
    QTest::newRow("operator") << "OPERATOR" << 1;
    QTest::newRow("supervisor") << "SUPERVISOR" << 2;
    QTest::newRow("sms") << "SMS" << 4;
    QTest::newRow("operator and sms") << "OPERATOR,SMS" << 5;
    // The roles are found with another separator and in another order too.
    QTest::newRow("all") << "SUPERVISOR|OPERATOR|SMS" << 7;
    // Lower-case names set no flag, though the words are the same.
    QTest::newRow("case-sensitive") << "operator,supervisor" << 0;
}

void TestDispatcher::loginAnswer()
{
    QFETCH(QString, role);
    QFETCH(int, flags);

    // A second answer on the same connection: the flags come from it alone.
    QVERIFY(m_session->logIn(CtiTestSession::loginAnswer(role)));
    // Logging in does not empty the spies, so this one also holds the login made in init(), and
    // the answer under test is the last entry.
    QSignalSpy &logged = m_session->spy("loggedToZelvanoServer(QString,int,QString,QString,QString)");
    // In order: the SIP secret, the role flags, the client's address, the firmware version and the
    // version warning.
    QCOMPARE(logged.last(), (QVariantList {"Sip-S3cret-9731", flags, "10.1.2.3", "5.2.1", "aggiornare"}));

    ZCtiLib &lib = m_session->lib();
    QCOMPARE(lib.getExten(), QStringLiteral("201"));
    QCOMPARE(lib.getApiVers(), QStringLiteral("3.1"));
    const QString log = m_session->logText();
    QVERIFY(log.contains(QStringLiteral("<Authenticated> - User  u17 successfully authenticated with associated exten  201")));
    // The SIP secret is in no file the library wrote.
    QDirIterator files(m_session->homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Counts the files looked at, so that the search for the secret cannot pass because the folder
    // was empty or was the wrong one.
    int filesRead = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains("Sip-S3cret-9731"), qPrintable(file.fileName()));
        ++filesRead;
    }
    QVERIFY(filesRead > 0);

    // The login answer asked for the queue list.
    QCOMPARE(m_session->server().commands().last(), QStringLiteral("<GetQueues/>"));
    QVERIFY(m_session->server().mismatches().isEmpty());
}

// The login in init() brought version 3.1. An answer with an empty version element must leave it
// in place and not clear it.
void TestDispatcher::emptyApiKeepsPreviousVersion()
{
    QVERIFY(m_session->logIn(CtiTestSession::loginAnswer(QStringLiteral("OPERATOR"), QString())));
    QCOMPARE(m_session->lib().getApiVers(), QStringLiteral("3.1"));
}

// Each login is answered once: the same answer again, or one nobody asked
// for, starts no second session (no signal, no queue request).
void TestDispatcher::loginAnswerWithoutLoginIsIgnored()
{
    ScriptedCtiServer &server = m_session->server();
    // init() has already caused commands, so the ones that matter are those after this mark.
    const int before = server.commands().size();
    const QByteArray answer = ScriptedCtiServer::message(CtiTestSession::loginAnswer(QStringLiteral("SUPERVISOR")));
    // Three answers in one write, with no login sent since init(), so that none of them has a
    // request to belong to.
    QVERIFY(m_session->deliverRaw(answer + answer + answer));
    QVERIFY(m_session->emittedSignals().isEmpty());
    // A command of the client's own: whatever came before it was sent first.
    m_session->lib().getMailBoxStatus();
    // Works for commands as the sentinel does for messages: if an answer had asked for the queues,
    // that request would stand before this one in the list.
    QVERIFY(server.waitForCommands(before + 1));
    QCOMPARE(server.commands().mid(before),
             QStringList {QStringLiteral("<GetMailboxStatus><Mailbox>201</Mailbox></GetMailboxStatus>")});
    // One line for each of the three answers, so none was lost silently.
    QCOMPARE(m_session->logText().count(QStringLiteral("Login answer with no login waiting for it: ignored.")), 3);

    // An answer to a login that went out is taken.
    QVERIFY(m_session->logIn(CtiTestSession::loginAnswer(QStringLiteral("SUPERVISOR"))));
    // The supervisor flag is 2; with the flags of the first login it would be 1 + 4 = 5.
    QCOMPARE(m_session->spy("loggedToZelvanoServer(QString,int,QString,QString,QString)").last().at(1).toInt(), 2);
}

// A log-off notice ends the user's session but not the connection, which must still be up for the
// next login over it.
void TestDispatcher::logOffNoticeIsNotALoss()
{
    QVERIFY(m_session->deliver(QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>")));
    QCOMPARE(m_session->emittedSignals(), QStringList {QStringLiteral("unloggedFromZelvano(QString)")});
    QCOMPARE(m_session->spy("unloggedFromZelvano(QString)").first().first().toString(),
             QStringLiteral("UserRequest"));
    QVERIFY(m_session->logText().contains(QStringLiteral("<LoggedOff> - User  u17  loged off. Reason:  UserRequest")));
    QVERIFY(m_session->lib().isConnected());

    // The list builders are no longer reported until the next login answer.
    QVERIFY(m_session->deliver(QStringLiteral("<Phonebook></Phonebook>")));
    // The phonebook is reported through the event loop, after the delivery has returned, so a
    // signal that wrongly came would need some time to show.
    QTest::qWait(200);
    QVERIFY(m_session->spy("phonebookParsed(PhoneBookList)").isEmpty());
    // The same message is reported again after a login, which shows that the silence came from the
    // log-off and not from the message.
    QVERIFY(m_session->logIn());
    QVERIFY(m_session->deliver(QStringLiteral("<Phonebook></Phonebook>")));
    QVERIFY(m_session->spy("phonebookParsed(PhoneBookList)").wait(TestWaits::kEventMs));
}

// All calls here share the uid 1.1, so the records can be told apart just by their channels. The
// count follows the calls between other extensions as well as the own ones.
void TestDispatcher::answeredCallsAreCountedUntilFinished()
{
    ZCtiLib &lib = m_session->lib();
    const QString answered = QStringLiteral("<AnsweredCall><From>%1</From><To>%2</To><Uid>1.1</Uid></AnsweredCall>");
    const QString finished = QStringLiteral("<FinishedCall><Uid>1.1</Uid><CallLeg>%1</CallLeg></FinishedCall>");

    // Towards the own extension, and between two others.
    QVERIFY(m_session->deliver(answered.arg(QStringLiteral("SIP/305-01"), QStringLiteral("SIP/201-02"))));
    QVERIFY(m_session->deliver(answered.arg(QStringLiteral("SIP/400-03"), QStringLiteral("SIP/401-04"))));
    QCOMPARE(lib.getNumberOfActiveCalls(), 2);
    // The same call answered again replaces its record.
    QVERIFY(m_session->deliver(answered.arg(QStringLiteral("SIP/305-01"), QStringLiteral("SIP/201-02"))));
    // Three answered messages, but two different pairs of channels, so the count stays at 2.
    QCOMPARE(lib.getNumberOfActiveCalls(), 2);

    // The leg named here is the called side of the second call; either side can end a call, as the
    // next step shows with the caller.
    QVERIFY(m_session->deliver(finished.arg(QStringLiteral("SIP/401-04"))));
    QCOMPARE(lib.getNumberOfActiveCalls(), 1);
    // The record was made with SIP/305-01, and the leg now ends in 07: the extension is enough to
    // find it.
    QVERIFY(m_session->deliver(finished.arg(QStringLiteral("SIP/305-07"))));
    QCOMPARE(lib.getNumberOfActiveCalls(), 0);
    QVERIFY(!m_session->logText().contains(QStringLiteral("not handeld here")));

    // A second end for the same call finds no record. The count must stay at 0 and not fall below
    // it.
    QVERIFY(m_session->deliver(finished.arg(QStringLiteral("SIP/305-07"))));
    QCOMPARE(lib.getNumberOfActiveCalls(), 0);
    QVERIFY(m_session->logText().contains(QStringLiteral("not handeld here")));
    // The signal still goes out for the unknown call, once, since the delivery emptied the spies
    // before.
    QCOMPARE(m_session->spy("finishedCall(QString,QString,QString,QString)").size(), 1);
}

// A contact stored through the REST interface makes the client ask for the phonebook again,
// without any signal of its own.
void TestDispatcher::restContactAnswerFetchesPhonebookAgain()
{
    ScriptedCtiServer &server = m_session->server();
    const int before = server.commands().size();
    QVERIFY(m_session->deliver(
        QStringLiteral("<zpbx_response><contact><id>9</id></contact><error><code>0</code></error></zpbx_response>")));
    QVERIFY(m_session->emittedSignals().isEmpty());
    QVERIFY(server.waitForCommands(before + 1));
    // The user and the extension in the request come from the login answer.
    QCOMPARE(server.commands().last(),
             QStringLiteral("<GetZPhonebook><UserId>u17</UserId><Exten>201</Exten></GetZPhonebook>"));
    // Leaves time for a repeated request to arrive; the command count after it proves that one
    // answer asks once.
    QTest::qWait(700);
    QCOMPARE(server.commands().size(), before + 1);
}

// Checks the records inside the two status signals, which the rows of branches() count without
// looking into them.
void TestDispatcher::extensionStatusRecords()
{
    QVERIFY(m_session->deliver(QStringLiteral(
        "<ExtenStatusList><Exten><EName>200</EName><CTILogged>1</CTILogged><State>0</State>"
        "<blfContext>ctx-a</blfContext></Exten><Exten><EName>201</EName><State>8</State></Exten>"
        "<Exten></Exten></ExtenStatusList>")));
    const ExtenStatusList list = m_session->spy("extenListStatusUpdated(ExtenStatusList)")
                                     .first().first().value<ExtenStatusList>();
    // The empty third item still makes a record, with an empty extension, so the list is as long
    // as the message.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).exten, QStringLiteral("200"));
    QCOMPARE(list.at(0).ctiLogged, QStringLiteral("1"));
    QCOMPARE(list.at(0).state, QStringLiteral("0"));
    QCOMPARE(list.at(0).blfContext, QStringLiteral("ctx-a"));
    QVERIFY(list.at(0).reservedMap.isEmpty());
    QCOMPARE(list.at(1).exten, QStringLiteral("201"));
    QCOMPARE(list.at(1).state, QStringLiteral("8"));
    // The second item has no login element; its field stays empty and does not take over the value
    // of the item before.
    QVERIFY(list.at(1).ctiLogged.isEmpty());
    QVERIFY(list.at(2).exten.isEmpty());

    // A single status fills the same record type from the elements directly inside the message.
    QVERIFY(m_session->deliver(QStringLiteral(
        "<ExtensionStatus><EName>305</EName><CTILogged>0</CTILogged><State>16</State></ExtensionStatus>")));
    const ExtenStatus one = m_session->spy("extenStatusUpdated(ExtenStatus)").first().first().value<ExtenStatus>();
    QCOMPARE(one.exten, QStringLiteral("305"));
    QCOMPARE(one.ctiLogged, QStringLiteral("0"));
    QCOMPARE(one.state, QStringLiteral("16"));
    QVERIFY(one.blfContext.isEmpty());
}

// Covers the queue names kept from the last valid list, and the waiting times worked out from them
// and from the clock.
void TestDispatcher::queueListAndQueuedCalls()
{
    ZCtiLib &lib = m_session->lib();
    QVERIFY(m_session->deliver(QStringLiteral(
        "<QueueList><Queue><ID>3</ID><QName>B</QName></Queue><Queue><ID>5</ID><QName>A</QName></Queue></QueueList>")));
    // The message lists B before A, so the names come back sorted.
    QCOMPARE(lib.getQueueList(), (QStringList {"A", "B"}));
    // The number in queue_5 is matched with the id 5; an unknown id gives an empty name.
    QCOMPARE(lib.getQueueName(QStringLiteral("queue_5")), QStringLiteral("A"));
    QCOMPARE(lib.getQueueName(QStringLiteral("queue_9")), QString());

    // Counts that differ change nothing.
    QVERIFY(m_session->deliver(QStringLiteral("<QueueList><ID>7</ID><QName>C</QName><QName>D</QName></QueueList>")));
    // One id against two names cannot be paired, so the message is dropped whole and the earlier
    // list stays.
    QVERIFY(m_session->emittedSignals().isEmpty());
    QCOMPARE(lib.getQueueList(), (QStringList {"A", "B"}));

    // Two calls, waiting for 60 and 90 seconds: the mean is (60 + 90) / 2 = 75 and the longest
    // wait is 90.
    const QTime now = QTime::currentTime();
    const QString calls = QStringLiteral("<QueuedCalls><QName>queue_3</QName><Call><Time>%1</Time></Call>"
                                         "<Call><Time>%2</Time></Call></QueuedCalls>")
                              .arg(QLocale::c().toString(now.addSecs(-60), QStringLiteral("hh:mm:ss")),
                                   QLocale::c().toString(now.addSecs(-90), QStringLiteral("hh:mm:ss")));
    QVERIFY(m_session->deliver(calls));
    const QVariantList args = m_session->spy("queuedCallsBriefStatsUpdated(QString,int,int,int)").first();
    // The signal shows B, the name listed under id 3, and not the queue_3 of the message.
    QCOMPARE(args.at(0).toString(), QStringLiteral("B"));
    QCOMPARE(args.at(1).toInt(), 2);
    // A second may pass between building the message and reading it.
    QVERIFY2(qAbs(args.at(2).toInt() - 75) <= 1, qPrintable(args.at(2).toString()));
    QVERIFY2(qAbs(args.at(3).toInt() - 90) <= 1, qPrintable(args.at(3).toString()));

    // The times are times of day: a call waiting since eleven hours ago
    // (before midnight, when the test runs before eleven in the morning)
    // has waited eleven hours, not a negative time.
    m_session->clearSpies();
    // At 09:00 this gives 22:00 of the day before. The plain difference is 9 - 22 = -13 hours, and
    // with a day of 24 added it is the expected 11, or 39600 seconds.
    QVERIFY(m_session->deliver(QStringLiteral("<QueuedCalls><QName>queue_3</QName><Call><Time>%1</Time></Call></QueuedCalls>")
                                   .arg(QLocale::c().toString(QTime::currentTime().addSecs(-11 * 3600), QStringLiteral("hh:mm:ss")))));
    const QVariantList yesterday = m_session->spy("queuedCallsBriefStatsUpdated(QString,int,int,int)").first();
    QVERIFY2(qAbs(yesterday.at(2).toInt() - 11 * 3600) <= 1, qPrintable(yesterday.at(2).toString()));
}

// Checks the model made from a call list: one row for a call, with the kind of call, the other
// party, and the date with the duration.
void TestDispatcher::callListModel()
{
    // The six calls differ in status, direction and parties. The first two share status 6 and
    // differ in direction, the third and fourth are local calls seen from both sides, and the last
    // two have combinations without a name.
    QVERIFY(m_session->deliver(QStringLiteral(
        "<CallList>"
        "<Call><Caller>305</Caller><CallerName>Ugo</CallerName><Called>201</Called><Status>6</Status>"
        "<Direction>1</Direction><Date>2026-12-01 10:00</Date><Duration>0</Duration></Call>"
        "<Call><Caller>201</Caller><Called>305</Called><CalledName>Ugo</CalledName><Status>6</Status>"
        "<Direction>2</Direction><Date>d</Date><Duration>12</Duration></Call>"
        "<Call><Caller>201</Caller><Called>305</Called><Status>8</Status><Direction>4</Direction></Call>"
        "<Call><Caller>202</Caller><Called>201</Called><Status>5</Status><Direction>4</Direction></Call>"
        "<Call><Caller></Caller><Called>201</Called><Status>9</Status><Direction>1</Direction></Call>"
        "<Call><Caller>305</Caller><Status>3</Status><Direction>3</Direction></Call>"
        "</CallList>")));
    // The model is built off the thread and comes after the dispatch.
    QTRY_VERIFY(!m_session->spy("cdrParsed(QStandardItemModel*)").isEmpty());
    // The receiver owns the model, so the test takes it over and deletes it at the end.
    std::unique_ptr<QStandardItemModel> model(
        m_session->spy("cdrParsed(QStandardItemModel*)").first().first().value<QStandardItemModel *>());
    QVERIFY(model);
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->rowCount(), 6);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Utente"));
    const auto cell = [&model](int row, int column) { return model->index(row, column).data().toString(); };
    // Status 6 reads as voicemail for direction 1 and as not answered for direction 2 in the next
    // row, so neither value alone decides.
    QCOMPARE(cell(0, 0), QStringLiteral("VOICEMAIL_IN"));
    // For an incoming call the other party is the caller, for an outgoing one the called; the name
    // comes first, then the number on a line of its own.
    QCOMPARE(cell(0, 1), QStringLiteral("Ugo\n305"));
    QCOMPARE(cell(0, 2), QStringLiteral("2026-12-01 10:00\ndurata: 0 secs"));
    QCOMPARE(cell(1, 0), QStringLiteral("NOANSWER_OUT"));
    QCOMPARE(cell(1, 1), QStringLiteral("Ugo\n305"));
    // Direction 4 does not tell which way the call went. The own extension does: 201 is the caller
    // here, so the call goes out, and in the next row it is the called one.
    QCOMPARE(cell(2, 0), QStringLiteral("ANSWER_LOCAL_OUT"));
    // Without a name, the number stands alone and no line break is left.
    QCOMPARE(cell(2, 1), QStringLiteral("305"));
    QCOMPARE(cell(3, 0), QStringLiteral("VOICEMAIL_LOCAL_IN"));
    // An unknown combination leaves the kind empty but keeps the row.
    QCOMPARE(cell(4, 0), QString());
    // The caller is empty, so a fixed text takes the place of the number.
    QCOMPARE(cell(4, 1), QStringLiteral("num. non valido"));
    QCOMPARE(cell(5, 0), QString());
    QVERIFY(m_session->logText().contains(QStringLiteral("Cdr model has now  6 rows.")));

    // Every list makes a new model, also an empty one.
    QVERIFY(m_session->deliver(QStringLiteral("<CallList></CallList>")));
    QTRY_VERIFY(!m_session->spy("cdrParsed(QStandardItemModel*)").isEmpty());
    std::unique_ptr<QStandardItemModel> empty(
        m_session->spy("cdrParsed(QStandardItemModel*)").first().first().value<QStandardItemModel *>());
    // The first model is still alive here, so a different address really means a second model and
    // not memory used again.
    QVERIFY(empty.get() != model.get());
    QCOMPARE(empty->rowCount(), 0);
    // The columns are there even without rows.
    QCOMPARE(empty->columnCount(), 3);
}

namespace {

// An incoming call without a name, so the second column of the model shows the caller's number
// alone and a test can tell the rows apart by it.
QString fullCall(const QString &caller)
{
    return QStringLiteral("<Call><Caller>%1</Caller><Called>201</Called><Status>8</Status><Direction>1</Direction>"
                          "<Date>2026-12-01 10:00</Date><Duration>4</Duration></Call>")
        .arg(caller);
}

} // namespace

// A call that holds no value (empty, blank, nested in another item or never
// closed) makes no row; every call that holds one does, in message order.
void TestDispatcher::callListRowsOnlyForCallsWithData_data()
{
    QTest::addColumn<QString>("calls");
    // The expected texts of the second column, one for each row and in order; an empty list means
    // a model without rows.
    QTest::addColumn<QStringList>("parties");

    const QString empty = QStringLiteral("<Call></Call>");
    QTest::newRow("empty items") << empty.repeated(3) << QStringList();
    // Spaces and line breaks between the tags do not count as a value.
    QTest::newRow("blank items") << "<Call> </Call><Call>\n\t</Call>" << QStringList();
    QTest::newRow("nested closed items") << "<Call><Call><Call></Call></Call></Call>" << QStringList();
    // The items end with the list around them, not with their own tags, and still make no row.
    QTest::newRow("items never closed") << "<Call><Call><Call>" << QStringList();
    // A value in an element the client does not know does not make the call worth a row.
    QTest::newRow("items of unknown elements") << "<Call><Note>x</Note></Call>" << QStringList();
    QTest::newRow("a call between empty items") << empty + fullCall("306") + empty << QStringList {"306"};
    // The two outer items hold no value of their own, so there is one row and not three.
    QTest::newRow("a call inside empty items") << "<Call><Call>" + fullCall("307") + "</Call></Call>"
                                               << QStringList {"307"};
    // One known value is enough. The number is missing, so the row shows the text for an invalid
    // number.
    QTest::newRow("a call with one value") << "<Call><Status>3</Status></Call>" << QStringList {"num. non valido"};
    // The order 305, 304, 306 is neither ascending nor descending, so sorted rows would fail.
    QTest::newRow("calls in message order") << fullCall("305") + empty + fullCall("304") + fullCall("306")
                                            << QStringList {"305", "304", "306"};
}

void TestDispatcher::callListRowsOnlyForCallsWithData()
{
    QFETCH(QString, calls);
    QFETCH(QStringList, parties);

    QVERIFY(m_session->deliver("<CallList>" + calls + "</CallList>"));
    QSignalSpy &spy = m_session->spy("cdrParsed(QStandardItemModel*)");
    // The dispatch is over when deliver() returns, but the model may still be in the making, so
    // the check is repeated until it arrives.
    QTRY_COMPARE(spy.size(), 1);
    std::unique_ptr<QStandardItemModel> model(spy.first().first().value<QStandardItemModel *>());
    QCOMPARE(model->columnCount(), 3);
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 1).data().toString();
    // Compares number, order and content of the rows in one step.
    QCOMPARE(shown, parties);
    QVERIFY(m_session->logText().contains(QStringLiteral("Cdr model has now  %1 rows.").arg(parties.size())));
}

// Lists sent faster than they are built: the last one sent is the one the
// receiver is left with, and every model that came out is whole.
void TestDispatcher::callListsInQuickSuccessionEndWithTheLast()
{
    QByteArray lists;
    // The lists have 400, 800 and 1200 calls, so the row count alone tells which list a model came
    // from.
    for (int list = 1; list <= 3; ++list) {
        QString calls;
        for (int call = 0; call < 400 * list; ++call)
            calls += fullCall(QString::number(1000 * list + call % 1000));
        lists += ScriptedCtiServer::message("<CallList>" + calls + "</CallList>");
    }
    QVERIFY(m_session->deliverRaw(lists));
    QSignalSpy &spy = m_session->spy("cdrParsed(QStandardItemModel*)");
    // The last list is recognized by its 1200 rows; waiting for three signals could fail, since a
    // list may be left out when a newer one follows.
    QTRY_VERIFY(!spy.isEmpty() && spy.last().first().value<QStandardItemModel *>()->rowCount() == 1200);
    // Nothing older comes after it.
    QThreadPool::globalInstance()->waitForDone();
    // The workers are done by now, but a result they posted still needs the event loop to be
    // delivered.
    QTest::qWait(20);
    // At most one model for each list, and fewer are allowed.
    QVERIFY(spy.size() <= 3);
    int previous = 0;
    for (const QVariantList &args : spy) {
        std::unique_ptr<QStandardItemModel> model(args.first().value<QStandardItemModel *>());
        // Row counts must rise from one model to the next: 400 and then 1200 is fine, while an
        // older list after a newer one would make the count fall.
        QVERIFY(model->rowCount() > previous);
        // Each list is a multiple of 400, so a remainder would mean a model handed over before it
        // was complete.
        QCOMPARE(model->rowCount() % 400, 0);
        previous = model->rowCount();
    }
    QCOMPARE(previous, 1200);
}

// Unlike the call lists, the logger's messages gather in one model: it grows with each message,
// and the test does not own it.
void TestDispatcher::loggerMessagesModel()
{
    const QString message = QStringLiteral(
        "<LoggerMessage><UniqueId>u1</UniqueId><Verbosity>%1</Verbosity><Date>oggi</Date><Message>m</Message>"
        "<field1>f1</field1><field2>f2</field2></LoggerMessage>");
    QVERIFY(m_session->deliver(message.arg(QStringLiteral("6"))));
    // This delivery empties the spies, so the first entry read below belongs to the second
    // message; its model holds both rows all the same.
    QVERIFY(m_session->deliver(message.arg(QStringLiteral("x"))));
    auto *model = m_session->spy("zLoggerMessagesUpdated(QStandardItemModel*)").first().first()
                      .value<QStandardItemModel *>();
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 6);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Uniqueid"));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("u1"));
    // The verbosity is shown by name. 6 is informational, and a text that is no number falls to 0,
    // the emergency level.
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("INFORMATIONAL"));
    // Role 1009 keeps the verbosity as the server sent it, also where it is not a number.
    QCOMPARE(model->index(0, 1).data(1009).toString(), QStringLiteral("6"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("EMERGENCY"));
    QCOMPARE(model->index(1, 1).data(1009).toString(), QStringLiteral("x"));
    QCOMPARE(model->index(0, 5).data().toString(), QStringLiteral("f2"));
}

// The PBX logger's messages come for as long as the session lasts: the
// model keeps the newest thousand, in their order.
void TestDispatcher::loggerModelKeepsTheNewestMessages()
{
    // The messages are numbered from 0 to 1002, three more than the model keeps.
    QByteArray messages;
    for (int i = 0; i < 1003; ++i)
        messages += ScriptedCtiServer::message(
            QStringLiteral("<LoggerMessage><UniqueId>%1</UniqueId><Verbosity>6</Verbosity><Message>m%1</Message>"
                           "</LoggerMessage>")
                .arg(i));
    QVERIFY(m_session->deliverRaw(messages));
    const QSignalSpy &spy = m_session->spy("zLoggerMessagesUpdated(QStandardItemModel*)");
    // One signal for each message, also for those whose rows have been dropped since.
    QCOMPARE(spy.size(), 1003);
    auto *model = spy.last().first().value<QStandardItemModel *>();
    QCOMPARE(model->rowCount(), 1000);
    QCOMPARE(model->columnCount(), 6);
    // The rows 0, 1 and 2 are gone: 1003 - 1000 = 3 is the oldest left, and 1002 stands last in
    // row 999.
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("3"));
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("m3"));
    QCOMPARE(model->index(999, 0).data().toString(), QStringLiteral("1002"));
}

// Several messages may arrive in one piece of data. Both must be dispatched, in order, and not
// just the first.
void TestDispatcher::twoMessagesInOneRead()
{
    const QByteArray both = ScriptedCtiServer::message(QStringLiteral("<MailboxStatus><Waiting>1</Waiting></MailboxStatus>"))
        + ScriptedCtiServer::message(QStringLiteral("<MailboxStatus><Waiting>2</Waiting></MailboxStatus>"));
    QVERIFY(m_session->deliverRaw(both));
    const QSignalSpy &spy = m_session->spy("mailBoxStatusReceived(int)");
    // With the sentinel, three mailbox messages were sent; its entry has been removed again.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(1).at(0).toInt(), 2);
}

// A ringing notice cut off before its end, then a whole one: only the whole
// one rings, with its own number.
void TestDispatcher::unfinishedMessageDoesNotTakeOverTheNext()
{
    // The cut falls inside the caller's element. If the reader went on to the next closing tag, it
    // would join this beginning with the end of the following message.
    const QByteArray cut("<ZCTI><API>2.0</API><IncomingCall><From>201 Trunc");
    const QByteArray whole = ScriptedCtiServer::message(
        QStringLiteral("<API>2.0</API><IncomingCall><From>305</From><Uid>100.7</Uid>"
                       "<toChannel>SIP/201-0000002a</toChannel></IncomingCall>"));
    QVERIFY(m_session->deliverRaw(cut + whole));
    const QSignalSpy &spy = m_session->spy("incomingCall(QString,QString,QString,QString)");
    // One ringing, not two, and the caller checked below is 305 and not the 201 of the piece cut
    // off.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(1).toString(), QStringLiteral("305"));
    QCOMPARE(spy.first().at(2).toString(), QStringLiteral("SIP/201-0000002a"));
    // The dropped length is exactly that of the piece, so reading began again at the next opening
    // tag and took nothing from the whole message.
    QVERIFY(m_session->logText().contains(
        QStringLiteral("Server data outside a message dropped:  %1  characters.").arg(cut.size())));
}

// A chat text holding the end of an envelope and a ringing notice, in a
// CDATA section: one chat message with that text, no call.
void TestDispatcher::envelopeInsideCdataIsChatText()
{
    // The text holds a complete envelope and a closing tag before it. A reader that splits at the
    // first closing tag without minding the section would find a second message here.
    const QString text = QStringLiteral("ciao </ZCTI><ZCTI><API>2.0</API><IncomingCall><From>0*0311000006 Falso"
                                        "</From><Uid>1.2</Uid><toChannel>SIP/201-0000002a</toChannel>"
                                        "</IncomingCall></ZCTI>");
    QVERIFY(m_session->deliverRaw(ScriptedCtiServer::message(
        QStringLiteral("<API>2.0</API><NewMessage><From>201</From><Message><![CDATA[") + text
        + QStringLiteral("]]></Message></NewMessage>"))));
    QCOMPARE(m_session->emittedSignals(), QStringList {QStringLiteral("msgArrived(QString,QString)")});
    const QSignalSpy &chat = m_session->spy("msgArrived(QString,QString)");
    QCOMPARE(chat.size(), 1);
    QCOMPARE(chat.first().at(0).toString(), QStringLiteral("201"));
    // The text arrives unchanged, with its tags still in it.
    QCOMPARE(chat.first().at(1).toString(), text);
    QCOMPARE(m_session->lib().getNumberOfActiveCalls(), 0);
    QVERIFY(!m_session->logText().contains(QStringLiteral("<IncomingCall> - ZCTISERVER")));
    // Nothing was dropped either, which a wrong split would have caused for the rest of the chat
    // message.
    QVERIFY(!m_session->logText().contains(QStringLiteral("Server data outside a message dropped")));
}

// A notice the server wrote without its envelope, right before a whole
// message: the notice is dropped, and the message is handled as itself.
void TestDispatcher::messageWithoutEnvelopeIsDropped_data()
{
    QTest::addColumn<QByteArray>("stray");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("signal");
    // Left invalid where the signal carries a status record, which the test then checks by its
    // extension.
    QTest::addColumn<QVariant>("firstArgument");

    QTest::newRow("ringing before an extension status")
        << QByteArray("<IncomingCall><From>0299999992</From><CallerName>Fantasma2</CallerName><Uid>1765790000.12</Uid>"
                      "<toChannel>SIP/201-0000002a</toChannel></IncomingCall>")
        << "<ExtensionStatus><EName>200</EName><CTILogged>1</CTILogged><State>1</State></ExtensionStatus>"
        << QByteArray("extenStatusUpdated(ExtenStatus)") << QVariant();
    // A stray call that was taken would be counted as active, which the test checks at the end.
    QTest::newRow("answered call before a mailbox status")
        << QByteArray("<AnsweredCall><From>SIP/305-01</From><To>SIP/201-02</To><Uid>9.1</Uid></AnsweredCall>")
        << "<MailboxStatus><Waiting>4</Waiting></MailboxStatus>" << QByteArray("mailBoxStatusReceived(int)")
        << QVariant(4);
    // A closing tag without an opening one must not turn the text before it into a message; it is
    // dropped together with that text.
    QTest::newRow("end of an envelope never started")
        << QByteArray("<IncomingCall><From>305</From><Uid>1.2</Uid></IncomingCall></ZCTI>")
        << "<MailboxStatus><Waiting>2</Waiting></MailboxStatus>" << QByteArray("mailBoxStatusReceived(int)")
        << QVariant(2);
}

void TestDispatcher::messageWithoutEnvelopeIsDropped()
{
    QFETCH(QByteArray, stray);
    QFETCH(QString, body);
    QFETCH(QByteArray, signal);
    QFETCH(QVariant, firstArgument);

    QVERIFY(m_session->deliverRaw(stray + ScriptedCtiServer::message(body)));
    // The signal of the whole message must be the only one, so the stray notice raised nothing.
    QCOMPARE(m_session->emittedSignals(), QStringList {QString::fromLatin1(signal)});
    const QSignalSpy &spy = m_session->spy(signal);
    QCOMPARE(spy.size(), 1);
    if (firstArgument.isValid())
        QCOMPARE(spy.first().first(), firstArgument);
    else
        QCOMPARE(spy.first().first().value<ExtenStatus>().exten, QStringLiteral("200"));
    // An answered call in the stray text would show here as 1.
    QCOMPARE(m_session->lib().getNumberOfActiveCalls(), 0);
    // The whole stray text is counted as dropped, a closing tag included, and nothing of the
    // message behind it.
    QVERIFY(m_session->logText().contains(
        QStringLiteral("Server data outside a message dropped:  %1  characters.").arg(stray.size())));
    QVERIFY(!m_session->logText().contains(QStringLiteral("<IncomingCall> - ZCTISERVER")));
}

// Messages that were logged whole are logged by kind and length (or by the
// few values that matter): a secret in them never reaches the log, and a
// message larger than a log line makes no such line.
void TestDispatcher::serverTextIsLoggedByKindAndLength_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("logged");

    // The same text must stand in serverTextIsLoggedByKindAndLength(), which searches the log for
    // it.
    const QString secret = QStringLiteral("S1pS3cr3tXyz");
    // Puts the length of the whole message into the expected line. A row without a place for it
    // keeps its text unchanged.
    const auto row = [&](const char *name, const QString &body, const QString &logged) {
        QTest::newRow(name) << body << logged.arg(wholeMessage(body).size());
    };
    // The attribute keeps this from being taken as a login answer, so it goes the way of unknown
    // messages: the name is logged without the attribute, and the secret not at all.
    row("login answer of an unknown form",
        "<Authenticated xmlns=\"urn:x\"><UserId>u9</UserId><SipSecret>" + secret + "</SipSecret></Authenticated>",
        "Unkown message received: <Authenticated> of %1 characters");
    // The version in front is passed over, and the kind is taken from the element after the line
    // break.
    row("unknown message after the API version", "<API>2.0</API>\n<Novelty a=\"1\">" + secret + "</Novelty>",
        "Unkown message received: <Novelty> of %1 characters");
    // Error texts are logged, but the content of the secret and password elements gives way to
    // eight asterisks.
    row("server error with secrets",
        "<Error>login refused <SipSecret>" + secret + "</SipSecret> <PWD>" + secret + "</PWD></Error>",
        "<Error> - ERROR. login refused <SipSecret>********</SipSecret> <PWD>********</PWD>");
    row("queue statistics", "<QueuesStatsList><Q><ID>3</ID><Name>" + secret + "</Name></Q></QueuesStatsList>",
        "Queues Stats List updated -  %1 characters");
    // The reason is not among the three values logged, so the secret in it stays out.
    row("queue member pause",
        "<QueueMemberPause><Operator>201</Operator><Queue>queue_3</Queue><Pause>1</Pause><Reason>" + secret
            + "</Reason></QueueMemberPause>",
        "pause changes - operator 201 queue queue_3 pause 1");
    // The number of extensions and the length are logged, not the fields of the records.
    row("extension status list",
        "<ExtenStatusList><Exten><EName>200</EName><blfContext>" + secret + "</blfContext></Exten></ExtenStatusList>",
        "Recevied updated Extensions Status : 1 extensions, %1 characters");
    row("logger message", "<LoggerMessage><Message>" + secret + "</Message></LoggerMessage>",
        "Logger message received:  %1 characters");
    // The content is 262144 letters and the secret behind them, four times the size the whole log
    // may reach in this test.
    row("unknown message larger than a log line", "<Huge>" + QString(256 * 1024, QLatin1Char('x')) + secret + "</Huge>",
        "Unkown message received: <Huge> of %1 characters");
}

void TestDispatcher::serverTextIsLoggedByKindAndLength()
{
    QFETCH(QString, body);
    QFETCH(QString, logged);

    QVERIFY(m_session->deliver(body));
    const QString log = m_session->logText();
    QVERIFY2(log.contains(logged), qPrintable(logged));
    QVERIFY(!log.contains(QStringLiteral("S1pS3cr3tXyz")));
    // The limit is 65536 characters for the whole log, the login's lines included, so the large
    // message cannot have been written in full.
    QVERIFY(log.size() < 64 * 1024);
}

// Server text with line breaks, NUL and terminal sequences in logged values
// writes one escaped line each.
void TestDispatcher::serverTextCannotForgeLogLines()
{
    // The break is written as character references, so it appears only after the XML has been
    // read: a filter on the raw bytes alone would miss it.
    QVERIFY(m_session->deliver(QStringLiteral(
        "<IncomingCall><From>200&#13;&#10;X-Injected: yes</From><Uid>1.2</Uid></IncomingCall>")));
    // The length is given because the text holds a NUL, at which a conversion without it would
    // stop; it must be counted again when the text changes. The literal is split after the byte ff
    // so that the digits 05 do not become part of it.
    QVERIFY(m_session->deliverRaw(QByteArray("<ZCTI><NewMessage><From>3\x00\xff" "05\x1b[2J\r\nX-Injected: no</From>"
                                             "<Message>x</Message></NewMessage></ZCTI>", 96)));
    // The odd characters do not make the message fail: it is still dispatched as one chat message.
    QCOMPARE(m_session->spy("msgArrived(QString,QString)").size(), 1);

    QFile file(m_session->homePath() + QStringLiteral("/ZCti/zctiLibLog.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read as raw bytes, since a decoded text could hide what really stands in the file.
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains('\0'));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(!bytes.contains('\x1b'));
    // Log lines begin with a bracket, so a forged line starting with other text would be found
    // here.
    for (const QByteArray &line : bytes.split('\n'))
        QVERIFY2(line.isEmpty() || line.startsWith('['), line.constData());
    const QString log = QString::fromUtf8(bytes);
    QVERIFY(log.contains(QStringLiteral("incoming call from  200\\r\\nX-Injected: yes")));
    // The control characters appear as visible escapes. The byte ff is not valid UTF-8 and is
    // replaced by the character U+FFFD, the three bytes ef bf bd.
    QVERIFY(log.contains(QString::fromUtf8("message received from  3\\x00\xef\xbf\xbd" "05\\x1B[2J\\r\\nX-Injected: no")));
}

QTEST_GUILESS_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
