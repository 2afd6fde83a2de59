// The client's receive limit: the largest real message still arrives under
// the default limit, a server message that never ends drops the connection,
// and the next login starts clean.
#include "ctitestsession.h"

#include <QTest>

namespace {

// A phonebook of users as the server writes it, each with a fixed, mobile
// and e-mail contact.
QString phonebook(int users)
{
    QString body = QStringLiteral("<Phonebook>\n");
    body.reserve(users * 420);
    for (int i = 0; i < users; ++i) {
        body += QStringLiteral("<User><ContactId>%1</ContactId><First>Nome%1</First><Last>Cognome di prova %1</Last>"
                               "<Company>Azienda %1 S.r.l.</Company><Unit>Ufficio commerciale</Unit><Owner>-1</Owner>"
                               "<Contacts><Contact><Type>phone</Type><Value>02%1</Value></Contact>"
                               "<Contact><Type>mobile</Type><Value>333%1</Value></Contact>"
                               "<Contact><Type>email</Type><Value>utente%1@azienda.example</Value></Contact>"
                               "</Contacts></User>\n")
                    .arg(i);
    }
    return body + QStringLiteral("</Phonebook>");
}

} // namespace

class TestCtiReceiveCap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void phonebookOfTwentyThousandUsersArrives();
    void endlessMessageDropsTheConnection();

private:
    std::unique_ptr<CtiTestSession> m_session;
};

void TestCtiReceiveCap::init()
{
    m_session = std::make_unique<CtiTestSession>();
    QVERIFY(m_session->isValid());
    QVERIFY(m_session->logIn());
}

void TestCtiReceiveCap::cleanup()
{
    m_session.reset();
}

void TestCtiReceiveCap::phonebookOfTwentyThousandUsersArrives()
{
    const QString body = phonebook(20000);
    QVERIFY(body.toUtf8().size() > 7 * 1024 * 1024);
    QSignalSpy &books = m_session->spy("phonebookParsed(PhoneBookList)");
    m_session->server().send(ScriptedCtiServer::message(body));
    QVERIFY(QTest::qWaitFor([&] { return !books.isEmpty(); }, 60000));
    QCOMPARE(books.first().first().value<PhoneBookList>().first().entries.size(), 20000);
    QVERIFY(m_session->lib().isConnected());
    QVERIFY(m_session->spy("disconnectedFromZelvano()").isEmpty());
}

void TestCtiReceiveCap::endlessMessageDropsTheConnection()
{
    // A lower limit than the default 64 MiB keeps the test short.
    m_session->lib().setReceiveLimit(1024 * 1024);
    QSignalSpy &dropped = m_session->spy("disconnectedFromZelvano()");
    const QByteArray chunk(64 * 1024, 'x');
    m_session->server().send("<ZCTI><Phonebook>");
    for (int i = 0; i < 40 && dropped.isEmpty(); ++i) {
        m_session->server().send(chunk);
        QTest::qWait(0);
    }
    QVERIFY(QTest::qWaitFor([&] { return !dropped.isEmpty(); }, TestWaits::kEventMs));
    QVERIFY(!m_session->lib().isConnected());
    QVERIFY(QTest::qWaitFor([&] { return !m_session->server().isClientConnected(); }, TestWaits::kEventMs));
    QVERIFY(m_session->logText().contains(QStringLiteral("Server message longer than  1048576  bytes without its end")));

    // The next connection starts with an empty buffer: its messages arrive.
    QVERIFY(m_session->logIn());
    QCOMPARE(m_session->server().connectionCount(), 2);
    QVERIFY(m_session->deliver(QStringLiteral("<MailboxStatus><Waiting>3</Waiting></MailboxStatus>")));
    const QSignalSpy &mailbox = m_session->spy("mailBoxStatusReceived(int)");
    QCOMPARE(mailbox.size(), 1);
    QCOMPARE(mailbox.first().first().toInt(), 3);
}

QTEST_GUILESS_MAIN(TestCtiReceiveCap)
#include "tst_ctireceivecap.moc"
