#include "sippeers.h"

#include "testwaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <QUdpSocket>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/types.h>
#include <unistd.h>

namespace SipPeers {

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

// True once something answers an OPTIONS on that UDP address.
bool answersOptions(const QString& address, int port, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QUdpSocket socket;
        socket.bind(QHostAddress(address), 0);
        const QByteArray request = "OPTIONS sip:" + address.toLatin1() + ":" + QByteArray::number(port)
            + " SIP/2.0\r\nVia: SIP/2.0/UDP " + address.toLatin1() + ":"
            + QByteArray::number(socket.localPort()) + ";branch=z9hG4bKprobe" + QByteArray::number(QRandomGenerator::global()->generate())
            + "\r\nMax-Forwards: 70\r\nFrom: <sip:probe@" + address.toLatin1() + ">;tag=p\r\nTo: <sip:"
            + address.toLatin1() + ">\r\nCall-ID: probe" + QByteArray::number(QRandomGenerator::global()->generate())
            + "\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n";
        socket.writeDatagram(request, QHostAddress(address), static_cast<quint16>(port));
        if (socket.waitForReadyRead(200))
            return true;
    }
    return false;
}

} // namespace

bool enterPrivateNetwork(const QStringList& extraAddresses)
{
    if (unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "unshare(CLONE_NEWNET) failed: %s\n", std::strerror(errno));
        return false;
    }
    QStringList commands{ QStringLiteral("ip link set lo up") };
    for (const QString& address : extraAddresses)
        commands << QStringLiteral("ip addr add %1/32 dev lo").arg(address);
    for (const QString& command : commands) {
        const QByteArray line = command.toLatin1();
        if (std::system(line.constData()) != 0) {
            std::fprintf(stderr, "%s failed\n", line.constData());
            return false;
        }
    }
    return true;
}

bool useResolverConfiguration(const QByteArray& text)
{
    if (unshare(CLONE_NEWNS) != 0) {
        std::fprintf(stderr, "unshare(CLONE_NEWNS) failed: %s\n", std::strerror(errno));
        return false;
    }
    // The bind mount stays in this namespace.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::fprintf(stderr, "making / private failed: %s\n", std::strerror(errno));
        return false;
    }
    // The file lives as long as the process (its namespace goes with it).
    static QTemporaryFile file;
    if (!file.open() || file.write(text) != text.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write the resolver configuration\n");
        return false;
    }
    const QByteArray source = QFile::encodeName(file.fileName());
    if (mount(source.constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        std::fprintf(stderr, "bind mount over /etc/resolv.conf failed: %s\n", std::strerror(errno));
        return false;
    }
    return true;
}

QString dataDir()
{
    return QStringLiteral(SIP_PEERS_DATA_DIR);
}

Kamailio::Kamailio(const QString& dir, const QString& address, int port, const QString& password)
    : m_dir(dir)
    , m_address(address)
    , m_port(port)
    , m_password(password)
{
}

Kamailio::~Kamailio()
{
    stop();
}

bool Kamailio::start()
{
    QFile templ(dataDir() + QStringLiteral("/kamailio.cfg.in"));
    if (!templ.open(QIODevice::ReadOnly))
        return false;
    QByteArray config = templ.readAll();
    config.replace("@ADDR@", m_address.toLatin1());
    config.replace("@PORT@", QByteArray::number(m_port));
    config.replace("@PASSWORD@", m_password.toLatin1());
    config.replace("@RUNDIR@", m_dir.toLatin1());
    const QString cfg = m_dir + QStringLiteral("/kamailio.cfg");
    writeFile(cfg, config);

    // In the foreground ("-DD"), in a process group of its own but in the
    // test's session: a daemon starts a session of its own, and with it a
    // scheduling group of its own (autogroup), which a machine busy with
    // other sessions left waiting to run for a minute and more: the proxy
    // then relayed a dialog's requests long after their transactions had
    // timed out. In the test's session it shares the processor as SIPp and
    // the program under test do.
    m_process.setStandardOutputFile(m_dir + QStringLiteral("/kamailio.log"));
    m_process.setStandardErrorFile(m_dir + QStringLiteral("/kamailio.log"));
    m_process.setOwnProcessGroup();
    m_process.start(QStringLiteral("kamailio"), { QStringLiteral("-f"), cfg, QStringLiteral("-Y"), m_dir,
                                                  QStringLiteral("-E"), QStringLiteral("-DD"), QStringLiteral("-w"),
                                                  m_dir });
    if (!m_process.waitForStarted(TestWaits::kEventMs))
        return false;
    m_pid = m_process.processId();
    if (answersOptions(m_address, m_port, TestWaits::kEventMs))
        return true;
    stop();
    return false;
}

void Kamailio::stop()
{
    if (m_pid <= 0)
        return;
    // Kamailio ends its workers on SIGTERM, which takes a while on a busy
    // machine; the whole group goes. A worker left behind (the main process
    // killed alone) kept the port and answered as the registrar, so that a
    // later test found a registrar up that it had not started.
    ::kill(static_cast<pid_t>(m_pid), SIGTERM);
    const auto groupAlive = [this] { return ::kill(static_cast<pid_t>(-m_pid), 0) == 0; };
    // Waiting for the main process also reaps it: a zombie still counts as
    // one of the group.
    const auto waitForGroup = [&](int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && groupAlive()) {
            if (m_process.state() != QProcess::NotRunning)
                m_process.waitForFinished(20);
            else
                QThread::msleep(20);
        }
    };
    waitForGroup(TestWaits::kEventMs);
    if (groupAlive()) {
        ::kill(static_cast<pid_t>(-m_pid), SIGKILL);
        waitForGroup(TestWaits::kEventMs);
    }
    m_pid = 0;
}

QString Kamailio::log() const
{
    QFile file(m_dir + QStringLiteral("/kamailio.log"));
    file.open(QIODevice::ReadOnly);
    return QString::fromLocal8Bit(file.readAll());
}

QString Kamailio::rpc(const QStringList& command) const
{
    PeerProcess process;
    process.start(QStringLiteral("kamcmd"),
                  QStringList{ QStringLiteral("-s"), QStringLiteral("unix:") + m_dir + QStringLiteral("/kamailio_ctl") }
                      + command);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QStringList Kamailio::contacts(const QString& aor) const
{
    // ul.lookup answers an error (and kamcmd fails) when there is no contact.
    const QString answer = rpc({ QStringLiteral("ul.lookup"), QStringLiteral("location"), aor });
    QStringList found;
    const QRegularExpression address(QStringLiteral("Address:\\s*(\\S+)"));
    auto match = address.globalMatch(answer);
    while (match.hasNext())
        found << match.next().captured(1);
    return found;
}

Sipp::Sipp(const QString& dir, const QString& scenario, const QString& localAddress, int localPort)
    : m_dir(dir)
    , m_scenario(scenario)
    , m_localAddress(localAddress)
    , m_localPort(localPort)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

Sipp::~Sipp()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void Sipp::setArguments(const QStringList& arguments)
{
    m_arguments = arguments;
}

void Sipp::setValue(const QString& name, const QString& value)
{
    m_values.append({ name, value });
}

bool Sipp::start()
{
    QFile source(dataDir() + QStringLiteral("/scenarios/") + m_scenario);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray scenario = source.readAll();
    for (const auto& value : qAsConst(m_values))
        scenario.replace('@' + value.first.toLatin1() + '@', value.second.toLatin1());
    const QString path = m_dir + QStringLiteral("/") + m_scenario;
    writeFile(path, scenario);
    QStringList args{ QStringLiteral("-sf"), path,
                      QStringLiteral("-i"), m_localAddress, QStringLiteral("-p"), QString::number(m_localPort),
                      QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-nostdin"),
                      QStringLiteral("-trace_err"), QStringLiteral("-trace_msg"),
                      QStringLiteral("-timeout"), QString::number(TestWaits::kEventMs / 1000),
                      QStringLiteral("-timeout_error") };
    args << m_arguments;
    m_process.setWorkingDirectory(m_dir);
    m_process.start(QStringLiteral("sipp"), args);
    return m_process.waitForStarted(TestWaits::kEventMs);
}

namespace {

// Whether some socket of this network namespace is bound to the UDP address
// and port (or to the port on every address), as the kernel lists them.
// Looking is enough: a probe that binds the port itself would take it from
// the peer that is starting in that very moment.
bool udpPortBound(const QString& address, int port)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The table shows the address as the 32-bit value in memory (network
    // order) printed as a native number.
    const quint32 networkOrder = qToBigEndian(QHostAddress(address).toIPv4Address());
    const QByteArray wanted = QByteArray::number(networkOrder, 16).rightJustified(8, '0').toUpper() + ':'
        + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    const QByteArray anyAddress = "00000000:" + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 1 && (fields.at(1) == wanted || fields.at(1) == anyAddress))
            return true;
    }
    return false;
}

} // namespace

bool waitUdpPortTaken(const QString& address, int port, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (udpPortBound(address, port))
            return true;
        QThread::msleep(20);
    }
    return false;
}

bool Sipp::waitListening(int timeoutMs)
{
    return waitUdpPortTaken(m_localAddress, m_localPort, timeoutMs);
}

bool Sipp::waitPassed(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_process.waitForFinished(20);
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool Sipp::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QString Sipp::output() const
{
    QString text = QString::fromLocal8Bit(const_cast<PeerProcess&>(m_process).readAll());
    const QStringList traces = QDir(m_dir).entryList({ QStringLiteral("*_messages.log"), QStringLiteral("*_errors.log") });
    for (const QString& name : traces) {
        QFile file(m_dir + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            text += QStringLiteral("\n--- %1\n").arg(name) + QString::fromLocal8Bit(file.readAll());
    }
    return text;
}

QStringList Sipp::receivedMessages() const
{
    QStringList messages;
    const QStringList logs = QDir(m_dir).entryList({ QStringLiteral("*_messages.log") });
    for (const QString& name : logs) {
        QFile file(m_dir + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each entry: a line of dashes and the time, what happened, a blank
        // line, the message.
        const QString log = QString::fromLatin1(file.readAll());
        for (const QString& entry : log.split(QStringLiteral("-----------------------------------------------"))) {
            const int start = entry.indexOf(QLatin1String("bytes :\n"));
            if (start >= 0 && entry.contains(QLatin1String("message received")))
                messages << entry.mid(start + 8).remove(QLatin1Char('\r')).trimmed();
        }
    }
    return messages;
}

QString Sipp::receivedAnswer(const QString& status, const QString& cseq) const
{
    for (const QString& message : receivedMessages()) {
        if (message.startsWith(QStringLiteral("SIP/2.0 ") + status + QLatin1Char(' '))
            && message.contains(QStringLiteral("\nCSeq: ") + cseq + QLatin1Char('\n')))
            return message;
    }
    return QString();
}

Baresip::Baresip(const QString& dir, const QString& address, int sipPort)
    : m_dir(dir)
    , m_address(address)
    , m_sipPort(sipPort)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

Baresip::~Baresip()
{
    stop();
}

void Baresip::addAccount(const QString& line)
{
    m_accounts << line;
}

void Baresip::addConfigLine(const QString& line)
{
    m_configLines << line;
}

bool Baresip::start(const QStringList& commands, int lifetimeSeconds)
{
    QDir().mkpath(m_dir);
    const QByteArray config = "poll_method epoll\n"
                              "sip_listen " + m_address.toLatin1() + ":" + QByteArray::number(m_sipPort) + "\n"
                              "net_interface " + m_address.toLatin1() + "\n"
                              "rtp_ports 42000-42100\n"
                              // What baresip plays goes nowhere. ALSA's null device
                              // would take it, but it does not pace: baresip's player
                              // then writes in a loop at a whole core per call. An
                              // audio bridge with no source on its other side takes
                              // nothing and costs nothing; calls, RTP and the filters
                              // on what baresip hears work as before.
                              "audio_player aubridge,nowhere\n"
                              "audio_source ausine,440\n"
                              "audio_alert aubridge,nowhere\n"
                              "ausrc_srate 48000\n"
                              "ausrc_channels 2\n"
                              "module_path /usr/lib/baresip/modules\n"
                              "module g711.so\n"
                              "module ausine.so\n"
                              "module aubridge.so\n"
                              "module_app account.so\n"
                              "module_app menu.so\n"
        + m_configLines.join(QLatin1Char('\n')).toLatin1() + "\n";
    writeFile(m_dir + QStringLiteral("/config"), config);
    writeFile(m_dir + QStringLiteral("/accounts"), m_accounts.join(QLatin1Char('\n')).toLatin1() + "\n");
    QStringList args{ QStringLiteral("-f"), m_dir, QStringLiteral("-t"), QString::number(lifetimeSeconds) };
    for (const QString& command : commands)
        args << QStringLiteral("-e") << command;
    m_process.setWorkingDirectory(m_dir);
    m_process.start(QStringLiteral("timeout"), QStringList{ QString::number(lifetimeSeconds + 10),
                                                            QStringLiteral("baresip") } + args);
    m_process.closeWriteChannel();
    return m_process.waitForStarted(TestWaits::kEventMs);
}

bool Baresip::waitListening(int timeoutMs)
{
    return waitUdpPortTaken(m_address, m_sipPort, timeoutMs);
}

bool Baresip::waitFinished(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_process.waitForFinished(20);
    }
    return m_process.state() == QProcess::NotRunning;
}

void Baresip::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        // baresip waits for its calls and subscriptions to close before it
        // leaves, and a SIGKILL to "timeout" would not reach it: kill it
        // itself, then its "timeout".
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(m_process.processId()));
        if (children.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> pids = children.readAll().trimmed().split(' ');
            for (const QByteArray& pid : pids) {
                if (pid.toLongLong() > 0)
                    ::kill(static_cast<pid_t>(pid.toLongLong()), SIGKILL);
            }
        }
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString Baresip::output() const
{
    return QString::fromLocal8Bit(const_cast<PeerProcess&>(m_process).readAll());
}

} // namespace SipPeers
