#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QSharedPointer>

class HttpChallenge;
class QTcpSocket;
class QTimer;

// One HTTP request to the desk phone, on a TCP connection of its own
// ("Connection: close"), and the phone's answer.
//
// Giving a request up takes it back for good: the connection is reset
// (SO_LINGER 0), so that the kernel throws away what the phone has not
// acknowledged. A plain close leaves it to TCP, which goes on
// retransmitting, and a phone back on the network seconds later carried
// out a hang-up the user had been told had failed.
//
// A phone that takes its time is no failure. The request is given up when
// the phone has not taken it in (the connection not made, or bytes of the
// request not acknowledged by the phone's TCP) DeliveryTimeoutMs after it
// was started: the phone is not on the network. A request the phone took
// in waits AnswerTimeoutMs for its answer.
//
// A 401 challenge is answered with the web credentials of the request's
// URL on a new connection, once; the challenge is kept (shared by the
// requests of one client) and answered at once by the next requests.
class PhoneHttpReply : public QNetworkReply
{
    Q_OBJECT

public:
    static constexpr int DeliveryTimeoutMs = 4000;
    static constexpr int AnswerTimeoutMs = 30000;

    PhoneHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                   const QByteArray &body, const QSharedPointer<HttpChallenge> &challenge,
                   QObject *parent = nullptr);
    ~PhoneHttpReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void connectToPhone();
    void sendRequest();
    void readAnswer();
    void onSocketError();
    void checkDelivery();
    // Whether a whole answer has come in (with the connection closed by
    // the phone when its length was not given).
    bool answerComplete(bool closed);
    bool answerChallenge();
    void giveUp(NetworkError error, const QString &text);
    void resetConnection();
    void finish();

    QByteArray m_method;
    QByteArray m_target;
    QByteArray m_body;
    QSharedPointer<HttpChallenge> m_challenge;
    bool m_sentCredentials = false;
    int m_attempts = 0;

    QTcpSocket *m_socket = nullptr;
    QTimer *m_deliveryTimer;
    QTimer *m_answerTimer;
    bool m_requestWritten = false;

    QByteArray m_in;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_answerBody;
    qint64 m_readPos = 0;
};
