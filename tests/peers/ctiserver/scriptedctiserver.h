#ifndef SCRIPTEDCTISERVER_H
#define SCRIPTEDCTISERVER_H

#include "testwaits.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

// A CTI server for tests, speaking the wire protocol over real TLS.
//
// Start it, point the client at address() and let it connect:
//
//     ScriptedCtiServer server;
//     QVERIFY(server.start());
//     server.expect("<Login><User>bob</User><PWD>x</PWD><ClientVers>1</ClientVers></Login>",
//                   {ScriptedCtiServer::Action::sendMessage("<Authenticated>...</Authenticated>")});
//     lib.setZelvanoAddress(server.address());
//     lib.ignoreSslErrors(true);          // the test certificate is self-signed
//     lib.connectToZelvano("bob", "x");
//     QVERIFY(server.waitForCommands(1));
//     QVERIFY(server.mismatches().isEmpty());
//
// Addresses: start() listens on a free, randomly chosen address 127.a.b.c
// (never 127.0.0.x), port 5039 by default, so tests run in parallel without
// agreeing on addresses.
//
// Script: expect() appends a step: the inner command the client should send
// next (the text between "<CMD>\n\t\t" and "\n\t</CMD>" of the envelope,
// compared exactly; an empty text matches any command) and the actions to
// run when it arrives. A command that does not match the next step is
// recorded in mismatches() and leaves the step in place. Commands arriving
// when no step is left are only recorded.
//
// Actions run in order on the newest connection: send bytes, wait, close.
// perform() queues actions at once, without a command; send(), sendPieces()
// and closeConnection() are shortcuts. Actions queued while a wait runs go
// behind it. sendPieces() writes one message in several TLS writes with a
// pause between them, so the client reads it in parts.
//
// Records: every envelope received (raw bytes), every inner command, the
// number of connections accepted, and whether a client is connected now.
// Malformed envelopes (not the exact envelope text with API "3.0") are
// recorded in mismatches() too.
class ScriptedCtiServer : public QTcpServer
{
    Q_OBJECT

public:
    struct Action
    {
        enum Kind { Send, Delay, Close, CloseTlsOnly };

        Kind kind = Send;
        QByteArray bytes;
        int delayMs = 0;

        static Action send(const QByteArray &bytes);
        // The body wrapped as a server message: "<ZCTI>" body "</ZCTI>", UTF-8.
        static Action sendMessage(const QString &body);
        static Action delay(int ms);
        // Closes the connection (TLS close, then TCP close).
        static Action close();
        // Ends the TLS session (the close alert) and leaves the TCP
        // connection open: the server keeps a copy of the socket descriptor
        // until it is destroyed.
        static Action closeTlsOnly();
    };

    // The answer time a client of this server is given where a test does
    // not check it (ZCtiLib::setAnswerTimeout): longer than a test program
    // may run. The server runs in the test's own thread, so while the test
    // process is held off the processor (on two busy cores, for 30 s and
    // more at a time) it answers nothing; when the process runs again, the
    // client's overdue wait for the handshake or the login's answer ends
    // first and drops the connection the test goes on with.
    static constexpr int kClientAnswerTimeoutMs = 60 * 60 * 1000;

    explicit ScriptedCtiServer(QObject *parent = nullptr);
    ~ScriptedCtiServer() override;

    // Listens with TLS on a free loopback address; false when none was found.
    bool start(quint16 port = 5039);
    // The listening address as text, for ZCtiLib::setZelvanoAddress.
    QString address() const;
    // After start(): serve a certificate made for the listening address and
    // signed by the test certificate (data/ctiserver.crt), so that a client
    // trusting the test certificate as a CA verifies the server fully, host
    // name included, without ignoring any error. Runs the openssl program;
    // false when that fails (the self-signed certificate stays).
    bool issueAddressCertificate();

    // False: new connections are taken and their TLS handshake is never
    // answered (a server that hangs). True again for the next connection.
    void setAnswersHandshake(bool answers) { m_answersHandshake = answers; }
    // True: the client's keep-alives are taken and left out of every record
    // and of the script, for tests that do not look at them. The client
    // sends one every 30 s: a slow run has one among the commands a test
    // checks.
    void setIgnoresKeepAlives(bool ignores) { m_ignoresKeepAlives = ignores; }

    void expect(const QString &command, const QList<Action> &actions = {});
    void perform(const QList<Action> &actions);
    void send(const QByteArray &bytes);
    // Writes bytes cut at the given offsets (ascending), gapMs between parts.
    void sendPieces(const QByteArray &bytes, const QList<int> &cuts, int gapMs = 40);
    void closeConnection();

    QStringList commands() const { return m_commands; }
    QList<QByteArray> envelopes() const { return m_envelopes; }
    QStringList mismatches() const { return m_mismatches; }
    int pendingSteps() const { return m_script.size(); }
    int connectionCount() const { return m_connectionCount; }
    bool isClientConnected() const;

    // Runs the event loop until count commands in all have arrived. The
    // waits end as soon as the condition holds; their bound is the suite's
    // (a login under the sanitizers on a small, busy machine takes seconds).
    bool waitForCommands(int count, int timeoutMs = TestWaits::kEventMs);
    // Runs the event loop until the command has arrived as one of the
    // commands from index from on: a test that checks a command waits for
    // it, not for a number of commands that may have been others.
    bool waitForCommand(const QString &command, int from = 0, int timeoutMs = TestWaits::kEventMs);
    // Runs the event loop until a client has finished the TLS handshake.
    bool waitForEncryptedClient(int timeoutMs = TestWaits::kEventMs);

    static QByteArray message(const QString &body);
    // The envelope the client must send around a command.
    static QByteArray envelope(const QString &command);

signals:
    void commandReceived(const QString &command);
    void clientEncrypted();
    void clientDisconnected();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Step
    {
        QString command;
        QList<Action> actions;
    };

    void onClientData();
    void handleEnvelope(const QByteArray &raw);
    void runActions();

    QSslCertificate m_certificate;
    QSslKey m_key;
    QPointer<QSslSocket> m_client;
    QByteArray m_rxBuffer;
    QList<Step> m_script;
    QList<Action> m_pending;
    bool m_waiting = false;
    bool m_encrypted = false;
    bool m_answersHandshake = true;
    bool m_ignoresKeepAlives = false;
    int m_connectionCount = 0;
    QStringList m_commands;
    QList<QByteArray> m_envelopes;
    QStringList m_mismatches;
    QList<int> m_heldDescriptors;
};

#endif // SCRIPTEDCTISERVER_H
