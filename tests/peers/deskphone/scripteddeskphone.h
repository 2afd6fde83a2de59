#ifndef SCRIPTEDDESKPHONE_H
#define SCRIPTEDDESKPHONE_H

#include "testwaits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A Snom desk phone for tests, speaking plain HTTP over a real socket.
//
// Its web server answers what the client asks of a phone:
//   GET  /command.htm?key=K   a key press (recorded), "OK" page
//   GET  /settings.cfg|.xml   the settings text, with "dnd_mode1!: on|off"
//   POST /csta                a CSTA document (recorded with its headers);
//                             a SetSettings document sets the phone's
//                             Action URLs
// With credentials set (setCredentials) the web pages want HTTP Basic
// authentication: a request without it gets a 401 challenge, one with wrong
// credentials the phone's login page ("Login " in the body). CSTA needs no
// credentials. setLoginPage(true) answers everything with the login page;
// setRefusal(Challenge) answers wrong credentials with the 401 challenge
// again, as a phone does that wants HTTP authentication; setDigest(true)
// challenges for Digest instead of Basic. setSilent(true) reads requests
// and never answers; stop() and start() take the phone away and bring it
// back.
//
// A slow phone: setAnswerDelay(ms) answers each request that much later.
// A phone cut off the network: setDropped(true) drops every packet to and
// from its address in the test's network namespace (nft), as a pulled
// cable or a dead switch port does; the client's TCP then retransmits what
// it sent until the phone is back or the client gives the connection up.
//
// A call the phone no longer has (lost in a reboot, or over long ago):
// forgetCall(cstaId) has every CSTA request naming it answered with a CSTA
// error, as the phone answers for a call it does not know.
//
// Callbacks: callBack(event, ...) calls the Action URL the client set for
// that event ("incoming", "outgoing", "connected", "disconnected",
// "missed", "hold", "unhold"), from the phone's own address, with the
// phone's variables filled in, and returns what the client answered.
// sendRaw() sends any bytes, in pieces with pauses between them.
//
// The phone needs port 80 of an address of its own: tests run it inside a
// network namespace of their own.
class ScriptedDeskPhone : public QTcpServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as on the request line
        QByteArray path;   // target without the query
        QByteArray query;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
        QString user;     // from an Authorization header, decoded
        QString password;
        qint64 atMs = 0; // since start()
    };

    struct Exchange
    {
        QByteArray reply;
        bool closedByPeer = false;
        bool connected = false;
    };

    // How the phone turns away wrong credentials on its web pages.
    enum class Refusal { LoginPage, Challenge };

    explicit ScriptedDeskPhone(QObject *parent = nullptr);
    ~ScriptedDeskPhone() override;

    bool start(const QString &address, quint16 port = 80);
    // The phone goes away (switched off, rebooting): it stops listening and
    // drops every open connection. start() brings it back.
    void stop();
    QString address() const { return m_address; }

    void setCredentials(const QString &user, const QString &password);
    void setLoginPage(bool on) { m_loginPage = on; }
    void setRefusal(Refusal refusal) { m_refusal = refusal; }
    void setDigest(bool on) { m_digest = on; }
    void setSilent(bool on) { m_silent = on; }
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }
    // Drops, or lets through again, every packet to and from the phone's
    // address; false when the packet filter could not be changed.
    bool setDropped(bool on);
    // Bytes that connections of this network namespace to the phone's web
    // server hold and the phone has not acknowledged (its kernel's TCP
    // would still send them), read from the kernel's socket table.
    qint64 unacknowledgedBytesToPhone() const;
    // Connections the phone accepted that have not yet sent a whole
    // request.
    int connectionsWithoutRequest() const;
    void forgetCall(const QString &cstaId) { m_forgottenCalls << cstaId; }
    void setDnd(bool on) { m_dnd = on; }
    void setSettingsWithoutDnd(bool on) { m_noDnd = on; }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray &path) const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until count requests to path (all paths when
    // empty) have arrived in all.
    bool waitForRequests(int count, const QByteArray &path = QByteArray(), int timeoutMs = TestWaits::kEventMs);
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // The Action URLs of the last SetSettings, by setting name.
    QMap<QString, QString> actionUrls() const { return m_actionUrls; }
    int setSettingsCount() const { return m_setSettingsCount; }

    // The callback of event with the phone's variables; the reply of the
    // client. split sends the request in two TCP segments.
    Exchange callBack(const QString &event, const QString &remote, const QString &displayName,
                      const QString &cstaId, bool split = false);
    // The request line and headers callBack would send, or empty when the
    // client has not set that Action URL (or has emptied it).
    QByteArray callbackRequest(const QString &event, const QString &remote,
                               const QString &displayName, const QString &cstaId) const;

    // Connects from fromAddress to address:port, writes the pieces with
    // gapMs between them and collects what comes back until the peer
    // closes or timeoutMs passes.
    static Exchange sendRaw(const QString &fromAddress, const QString &address, quint16 port,
                            const QList<QByteArray> &pieces, int gapMs = 50,
                            int timeoutMs = TestWaits::kEventMs);

    static QByteArray loginPage();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void onData(QTcpSocket *socket);
    bool authorised(const Request &request) const;
    QByteArray challenge() const;
    void answer(QTcpSocket *socket, const QByteArray &reply, bool close);
    void handle(QTcpSocket *socket, Request request);
    QByteArray settingsText() const;
    QString callbackTarget(const QString &event, QString *host, quint16 *port) const;
    void readSetSettings(const QByteArray &body);

    QString m_address;
    QString m_user;
    QString m_password;
    bool m_loginPage = false;
    bool m_silent = false;
    Refusal m_refusal = Refusal::LoginPage;
    bool m_digest = false;
    bool m_dropped = false;
    int m_answerDelayMs = 0;
    bool m_dnd = false;
    bool m_noDnd = false;
    QElapsedTimer m_clock;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, int> m_requestsOn;
    QList<Request> m_requests;
    QMap<QString, QString> m_actionUrls;
    int m_setSettingsCount = 0;
    QStringList m_forgottenCalls;
};

#endif // SCRIPTEDDESKPHONE_H
