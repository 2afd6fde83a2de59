// A PBX name whose first address drops every SYN (a broken route, a
// firewall) and whose second address is the server: the socket's own walk
// through the addresses reaches the server, and the library's answer time
// does not cut it short. The test runs in a network and mount namespace of
// its own: its own /etc/hosts and its own packet filter (nft).
#include "scriptedctiserver.h"
#include "zctilib.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {

const char DeadAddress[] = "127.0.0.3";
const char PbxName[] = "pbx2.test";
// The hosts file the namespace sees as /etc/hosts; written again once the
// server's address is known (in place: the bind mount holds the file).
char s_hostsPath[] = "/tmp/zelvano-hosts-XXXXXX";

bool run(const QByteArray &command)
{
    if (std::system(command.constData()) == 0)
        return true;
    std::fprintf(stderr, "%s failed\n", command.constData());
    return false;
}

bool enterOwnNetwork()
{
    const int fd = mkstemp(s_hostsPath);
    if (fd < 0 || unshare(CLONE_NEWNET | CLONE_NEWNS) != 0
        || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount(s_hostsPath, "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        std::fprintf(stderr, "no namespace of the test's own: %s\n", std::strerror(errno));
        return false;
    }
    // The dead address is a local one whose SYNs the filter drops: the
    // client's SYN goes out and nothing ever comes back, as on a broken
    // route.
    return run("ip link set lo up") && run(QByteArray("ip addr add ") + DeadAddress + "/32 dev lo")
        && run("nft add table inet zelvano")
        && run("nft add chain inet zelvano out '{ type filter hook output priority 0; }'")
        && run(QByteArray("nft add rule inet zelvano out ip daddr ") + DeadAddress + " tcp flags syn drop");
}

bool writeHosts(const QString &serverAddress)
{
    QFile hosts(QString::fromLatin1(s_hostsPath));
    if (!hosts.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Both addresses are the machine's own (lo), so the resolver keeps
    // them in the file's order.
    const QByteArray text = QByteArray("127.0.0.1 localhost\n") + DeadAddress + ' ' + PbxName + '\n'
        + serverAddress.toLatin1() + ' ' + PbxName + '\n';
    return hosts.write(text) == text.size() && run("ip addr add " + serverAddress.toLatin1() + "/32 dev lo");
}

} // namespace

class TestCtiDeadAddress : public QObject
{
    Q_OBJECT

private slots:
    void deadFirstAddressIsPassed();
};

void TestCtiDeadAddress::deadFirstAddressIsPassed()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    ScriptedCtiServer server;
    QVERIFY(server.start());
    QVERIFY(writeHosts(server.address()));
    const QList<QHostAddress> addresses = QHostInfo::fromName(QLatin1String(PbxName)).addresses();
    QCOMPARE(addresses, (QList<QHostAddress>{QHostAddress(QLatin1String(DeadAddress)), QHostAddress(server.address())}));

    const QString login = QStringLiteral("<Login><User>bob</User><PWD>x</PWD><ClientVers>2.1.643.0</ClientVers></Login>");
    server.expect(login, {ScriptedCtiServer::Action::sendMessage(
                             QStringLiteral("<Authenticated><API>3.0</API><UserId>u1</UserId><Exten>201</Exten>"
                                            "<CcRole></CcRole></Authenticated>"))});
    ZCtiLib lib(2, QStringLiteral("2.1.643.0"));
    lib.init();
    lib.ignoreSslErrors(true);
    lib.setZelvanoAddress(QLatin1String(PbxName));
    QSignalSpy failed(&lib, SIGNAL(unloggedFromZelvano(QString)));
    QSignalSpy logged(&lib, SIGNAL(loggedToZelvanoServer(QString,int,QString,QString,QString)));
    QElapsedTimer clock;
    clock.start();
    lib.connectToZelvano(QStringLiteral("bob"), QStringLiteral("x"));

    // The socket gives the dead address its own connect time (30 s) before
    // it tries the next one.
    QTRY_VERIFY_WITH_TIMEOUT(!logged.isEmpty() || !failed.isEmpty(), 90000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
    QCOMPARE(server.connectionCount(), 1);
    QCOMPARE(server.commands().value(0), login);
    QVERIFY(lib.isConnected());
    QCOMPARE(lib.getExten(), QStringLiteral("201"));
    qInfo("logged in after %lld ms", clock.elapsed());
}

int main(int argc, char **argv)
{
    if (!enterOwnNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    TestCtiDeadAddress test;
    const int result = QTest::qExec(&test, argc, argv);
    std::remove(s_hostsPath);
    return result;
}

#include "tst_ctideadaddress.moc"
