#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// The small HTTP listener the desk phone calls back: every GET from the
// phone's own address is one call event (handed on whole as
// sigActionUrlArrived, then answered "200 Ok"); a POST carrying
// "<zpbx_request>" is a remote-control request, checked against the
// listener's credentials and answered with a short XML text.
//
// Each batch of bytes that arrives on a connection is judged as one whole
// request, as the phone sends its callbacks in one piece.
class ActionUrlServer : public QTcpServer
{
    Q_OBJECT

public:
    // What a remote-control request asked for and what it is answered.
    struct RemoteControl
    {
        QString replyName; // the last command present names the reply
        bool success = false;
        bool makeCall = false;
        bool hangup = false;
        bool triggerRecording = false;
        QString numberToCall;
        QByteArray reply;
    };

    // Listens at once on address and port.
    ActionUrlServer(const QHostAddress &address, quint16 port, const QString &user,
                    const QString &password, const QString &acceptedPeer,
                    QObject *parent = nullptr);

    // Listens again on the address and port of the construction, after a
    // close(); true when it listens.
    bool listenAgain();

    // Reads a remote-control request and builds its answer; no side effect.
    static RemoteControl readRemoteControl(const QString &request, const QString &user,
                                           const QString &password);

    // Whether peer is the accepted phone (an IPv4 address also matches its
    // IPv6-mapped form).
    static bool isSamePeer(const QHostAddress &peer, const QHostAddress &accepted);

signals:
    void sigActionUrlArrived(QString request);
    void sigTriggerRecCallRequested();
    void sigHangupCallRequested();
    void sigMakeCallRequested(QString calledNum);

protected:
    void incomingConnection(qintptr descriptor) override;

private slots:
    void readActionUrl();
    void discardActionUrlClient();

private:
    void answerCallback(QTcpSocket *socket, const QString &request);
    void answerRemoteControl(QTcpSocket *socket, const QString &request);
    static void closeAfterReply(QTcpSocket *socket);

    const QString m_user;
    const QString m_password;
    const QHostAddress m_acceptedPeer;
    const QHostAddress m_address;
    const quint16 m_port;
};
