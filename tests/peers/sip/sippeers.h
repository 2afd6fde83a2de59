#ifndef SIPPEERS_H
#define SIPPEERS_H

#include "peerprocess.h"
#include "testwaits.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Real SIP peers for tests: a private network namespace, kamailio as
// registrar and proxy, SIPp scenarios and baresip. Every peer keeps its files
// in a folder the test owns and is stopped by its own process id.
namespace SipPeers {

// Moves the calling process into a network namespace of its own with the
// loopback interface up and the extra addresses given; call it first in
// main(), before any thread exists. False (with a message on stderr) when
// that is not possible.
bool enterPrivateNetwork(const QStringList& extraAddresses);

// Gives the calling process (in a mount namespace of its own) this text as
// its /etc/resolv.conf; call it after enterPrivateNetwork(), before any
// thread exists. False (with a message on stderr) when that is not possible.
bool useResolverConfiguration(const QByteArray& text);

// Folder with the kamailio template and the SIPp scenarios.
QString dataDir();

// True once some process holds that UDP address and port.
bool waitUdpPortTaken(const QString& address, int port, int timeoutMs = TestWaits::kEventMs);

class Kamailio
{
public:
    Kamailio(const QString& dir, const QString& address, int port, const QString& password);
    ~Kamailio();
    bool start();
    void stop();
    QString log() const;
    // Runs one command of kamailio's control interface (kamcmd) and returns
    // its output; empty text when kamcmd failed.
    QString rpc(const QStringList& command) const;
    // The contacts kamailio holds for an address of record ("100@127.0.0.1").
    QStringList contacts(const QString& aor) const;

private:
    QString m_dir;
    QString m_address;
    int m_port;
    QString m_password;
    PeerProcess m_process;
    // The main process, which leads the process group of its workers.
    qint64 m_pid = 0;
};

// One SIPp run of a scenario of the data folder, started in the background.
class Sipp
{
public:
    Sipp(const QString& dir, const QString& scenario, const QString& localAddress, int localPort);
    ~Sipp();
    // Extra arguments before the start (service, remote host, ...).
    void setArguments(const QStringList& arguments);
    // Fills "@name@" in the scenario (answer codes, which SIPp wants as
    // plain numbers when it reads the scenario).
    void setValue(const QString& name, const QString& value);
    bool start();
    // Waits until SIPp holds its UDP port (a server scenario is then ready).
    bool waitListening(int timeoutMs = TestWaits::kEventMs);
    // Waits for the end of the scenario; true when SIPp passed it.
    bool waitPassed(int timeoutMs = TestWaits::kEventMs);
    // False once SIPp has ended (passed or failed).
    bool isRunning() const;
    QString output() const;
    // The SIP messages SIPp has received, from its message log, each with
    // LF line ends. SIPp writes its log in blocks: complete only once SIPp
    // has ended.
    QStringList receivedMessages() const;
    // The first answer received with that status ("200") to that CSeq
    // ("1 UPDATE"); empty when none came.
    QString receivedAnswer(const QString& status, const QString& cseq) const;

private:
    QString m_dir;
    QString m_scenario;
    QString m_localAddress;
    int m_localPort;
    QStringList m_arguments;
    QList<QPair<QString, QString>> m_values;
    PeerProcess m_process;
};

// baresip with a configuration of its own; commands are given with -e.
class Baresip
{
public:
    Baresip(const QString& dir, const QString& address, int sipPort);
    ~Baresip();
    // One account line of baresip's "accounts" file.
    void addAccount(const QString& line);
    // One more line of baresip's "config" file (modules and their settings).
    void addConfigLine(const QString& line);
    bool start(const QStringList& commands, int lifetimeSeconds);
    // Waits until baresip holds its SIP port.
    bool waitListening(int timeoutMs = TestWaits::kEventMs);
    bool waitFinished(int timeoutMs = TestWaits::kEventMs);
    void stop();
    QString output() const;

private:
    QString m_dir;
    QString m_address;
    int m_sipPort;
    QStringList m_accounts;
    QStringList m_configLines;
    PeerProcess m_process;
};

} // namespace SipPeers

#endif // SIPPEERS_H
