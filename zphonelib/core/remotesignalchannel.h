#ifndef REMOTESIGNALCHANNEL_H
#define REMOTESIGNALCHANNEL_H

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>

class InternalLogger;
class QTcpServer;
class QTcpSocket;

// The engine's local signal channel: a TCP server on 127.0.0.1 with a port
// chosen by the system. Its newest client receives one line per engine
// event: an XML record enciphered with Blowfish (ECB) under the channel key,
// coded in Base64 and ended by CR LF. Nothing the client sends is read.
//
// The server and its sockets belong to the thread of this object; records
// sent from any other thread are handed over to that thread.
class RemoteSignalChannel : public QObject
{
    Q_OBJECT

public:
    // Result codes shared with the engine's result table.
    enum Result {
        Ok = 0,
        AlreadyOpen = -504,
        NotOpen = -505,
        NotListening = -506
    };

    // logger may be null (nothing is logged); key: the channel key bytes.
    RemoteSignalChannel(InternalLogger *logger, const QByteArray &key, QObject *parent = nullptr);
    ~RemoteSignalChannel() override;

    // Opens the server in the calling thread: Ok, AlreadyOpen or NotListening.
    int open();
    // Closes the server with every client socket: Ok or NotOpen.
    int close();
    // The port while listening, NotListening otherwise. Any thread.
    int port() const;
    bool hasClient() const;

    // Builds, enciphers and sends one record to the current client; only
    // logs the coded line when there is no client. Any thread.
    void sendRemoteSignal(int event, int line, const QString &text);

    // The record's XML text. wellFormed tells whether the text carried
    // exactly one "status#*#phrase" pair.
    static QString buildRecord(int event, int line, const QString &text, bool *wellFormed = nullptr);
    // The wire line of a record: Base64 of the enciphered Latin-1 bytes
    // (zero-padded to whole blocks) followed by CR LF.
    static QByteArray encodeRecord(const QString &record, const QByteArray &key);

private slots:
    void handleIncomingRemoteSignalConnection();
    void handleIncomingRemoteSignalDisconnection();

private:
    void writeToClient(const QByteArray &wireLine);

    InternalLogger *m_logger;
    const QByteArray m_key;
    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    std::atomic<int> m_port{NotListening};
    std::atomic<bool> m_hasClient{false};
};

#endif // REMOTESIGNALCHANNEL_H
