#pragma once

#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A local stand-in for an Asterisk manager interface, so a dialer on this
// PC can ask the client to place a call: it greets like an AMI server,
// accepts LOGIN with the configured user name and secret, turns an
// ORIGINATE for the user's own extension into sigNewCallRequested and then
// tells the dialer that the call was set up with the events a PBX would
// send. It speaks nothing else and listens on 127.0.0.1 only.
//
// One client at a time: a new connection replaces the current client,
// whose socket is cut off and closed. Messages end with an empty line;
// text that grows beyond MaxMessageBytes without one ends the client.
class AmiProxyServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxMessageBytes = 64 * 1024;

    // No user name or secret is built in: with either empty every LOGIN is
    // refused.
    AmiProxyServer(const QString &user, const QString &secret, int port,
                   QObject *parent = nullptr);
    ~AmiProxyServer() override;

    // The port listened on (the chosen one when port 0 was given).
    quint16 serverPort() const;

    // The value of the field "key:" that starts a line of message (key in
    // any case), trimmed, to the end of that line; empty when no line has it.
    static QString readField(const QString &message, const QString &key);

signals:
    void sigServerListeningError();
    void sigNewCallRequested(QString extension, QString number);

public slots:
    void startServer();
    void stopServer();
    void setLocalUser(const QString &localUser);

    void NewCallerIdMsg(const QString &channel, const QString &callerId,
                        const QString &callerIdName, const QString &uinqueId);
    void NewChannelMsg(const QString &channel, const QString &channelState,
                       const QString &channelStateDesc, const QString &callerIdNum,
                       const QString &callerIdName, const QString &exten,
                       const QString &uinqueId, const QString &accountCode);
    void NewStateMsg(const QString &channel, const QString &channelState,
                     const QString &channelStateDesc, const QString &callerIdNum,
                     const QString &callerIdName, const QString &connectedLineNum,
                     const QString &connectedLineName, const QString &uinqueId);
    void DialMsg(const QString &subEvent, const QString &channel, const QString &destination,
                 const QString &callerIdNum, const QString &callerIdName,
                 const QString &connectedLineNum, const QString &connectedLineName,
                 const QString &uinqueId, const QString &destUniqueId,
                 const QString &dialString);
    void HangupMsg(const QString &channel, const QString &uinqueId, const QString &callerIdNum,
                   const QString &callerIdName, const QString &connectedLineNum,
                   const QString &connectedLineName, const QString &cause,
                   const QString &causeTxt);
    void OriginateResponseMsg(const QString &actionId, const QString &response,
                              const QString &channel, const QString &reason,
                              const QString &callerIdNum, const QString &callerIdName,
                              const QString &uniqueId);

protected slots:
    void onNewConnection();
    void handleClientData();
    void handleClientDisconnection();
    void parseClientData(const QString &text);
    void parseCommand(const QString &message);
    // Stops serving the current client: nothing more is read from it and
    // its closing is not reported.
    void disconnect();

private:
    void handleLogin(const QString &message);
    void handleOriginate(const QString &message);
    void writeToClient(const QString &text);
    static QString uniqueId(qint64 msecs);

    QString m_amiUser;
    QString m_amiSecret;
    int m_amiPort;
    QTcpServer *m_tcpServer;
    QTcpSocket *m_clientSocket = nullptr;
    QString m_rxBuffer;
    QString m_localUser;
    bool m_loggedIn = false;
    bool m_serverConnected = false;
};
