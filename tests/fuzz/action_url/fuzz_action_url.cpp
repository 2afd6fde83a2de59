// Fuzz target of the Action URL request reader: what the client's listener
// receives on port 5038. The whole input is the request text; it goes
// through the callback cutter (the desk-phone interface's event handler,
// registry included) and the remote-control reader.
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

#include "devices/actionurlevent.h"
#include "devices/actionurlserver.h"
#include "devices/snomphoneapi.h"

namespace {

SnomPhoneApi *g_api = nullptr;
int g_inputs = 0;

// A fresh interface now and then, so its registry cannot grow with the
// number of inputs. The phone address is empty: its web requests fail at
// once and nothing leaves the machine.
void renewInterface()
{
    delete g_api;
    g_api = new SnomPhoneApi(QStringLiteral("201"), QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.5"),
                             QStringLiteral("admin"), QStringLiteral("pw"), QString(), QStringLiteral("8.7.4"));
    g_api->setParkSlotRange(701, 720);
}

void checkEvent(const QString &request)
{
    const ActionUrlEvent e = ActionUrlEvent::parse(request);
    const QString path = ActionUrlEvent::requestPath(request);
    if (e.incoming != path.contains(QLatin1String("INCOMING/")))
        std::abort();
    if (e.outgoing != path.contains(QLatin1String("OUTGOING/")))
        std::abort();
    for (const ActionUrlEvent::Fields *f : {&e.incomingFields, &e.outgoingFields, &e.fields}) {
        if (f->callId != f->callId.simplified())
            std::abort();
        if (f->remote.contains(QLatin1Char('@')))
            std::abort();
    }
    if (request.indexOf(QLatin1Char('\n')) >= 0 && path.contains(QLatin1Char('\n')))
        std::abort();
}

void checkRemoteControl(const QString &request)
{
    const ActionUrlServer::RemoteControl rc =
        ActionUrlServer::readRemoteControl(request, QStringLiteral("admin"), QStringLiteral("pw"));
    if (!rc.reply.startsWith("<?xml version=\"1.0\"?><zpbx_response><") || !rc.reply.endsWith("></zpbx_response>\n"))
        std::abort();
    if (rc.success != (rc.makeCall || rc.hangup || rc.triggerRecording))
        std::abort();
    if (rc.success != rc.reply.contains("<code>0</code>"))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    renewInterface();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // The listener stops reading at the first NUL.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString request = QString::fromUtf8(bytes);

    checkEvent(request);
    checkRemoteControl(request);
    g_api->onActionUrlArrived(request);

    if (++g_inputs % 10000 == 0)
        renewInterface();
    QCoreApplication::processEvents();
    return 0;
}
