// Fuzz target of the AMI message reader: what a dialer on this PC sends to
// the AMI-style call-request server. The first byte cuts the rest into up
// to eight reads (as TCP may deliver it); each read goes to the server's
// buffer and message handler. The server has no client socket, so replies
// go nowhere; the field reader is checked on the text as well.
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

#include "devices/amiproxyserver.h"

namespace {

class FuzzAmiServer : public AmiProxyServer
{
public:
    FuzzAmiServer() : AmiProxyServer(QStringLiteral("dialer"), QStringLiteral("s3cret"), 0)
    {
        setLocalUser(QStringLiteral("201"));
    }
    void feed(const QString &text) { parseClientData(text); }
};

void checkField(const QString &text, const QString &key)
{
    const QString value = AmiProxyServer::readField(text, key);
    if (value != value.trimmed() || value.contains(QLatin1Char('\n')))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int reads = 1 + data[0] % 8;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    FuzzAmiServer server;
    QStringList requested;
    QObject::connect(&server, &AmiProxyServer::sigNewCallRequested,
                     [&](const QString &extension) { requested << extension; });
    const int step = bytes.size() / reads + 1;
    for (int at = 0; at < bytes.size(); at += step)
        server.feed(QString::fromUtf8(bytes.mid(at, step)));

    // A call is only ever asked for the user's own extension.
    for (const QString &extension : qAsConst(requested)) {
        if (extension != QLatin1String("201"))
            std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    for (const char *key : {"Action", "Username", "Secret", "ActionID", "Channel", "Exten", "Callerid"})
        checkField(text, QLatin1String(key));
    return 0;
}
