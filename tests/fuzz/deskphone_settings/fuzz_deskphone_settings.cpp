// Fuzz target of the desk phone's answers: the body of any reply of the
// phone's web server (settings file, login page, command page, CSTA
// answer), as the desk-phone interface reads it for the login page and the
// do-not-disturb state.
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "devices/snomreply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    const SnomReply reply = SnomReply::read(body);
    const QString text = QString::fromUtf8(body);

    if (reply.loginPage != text.contains(QLatin1String("Login ")))
        std::abort();
    if (reply.loginPage && (reply.hasDnd || reply.dndOn))
        std::abort();
    if (!reply.loginPage && reply.hasDnd != text.contains(QLatin1String("dnd_mode1!: ")))
        std::abort();
    if (reply.dndOn && !reply.hasDnd)
        std::abort();
    return 0;
}
