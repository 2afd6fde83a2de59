/*
 * Sorts a reply by searching its text for fixed markers; a login page ends the search, leaving the
 * other flags false.
 */
#include "devices/snomreply.h"

#include <QString>

SnomReply SnomReply::read(const QByteArray &body)
{
    SnomReply r;
    const QString text = QString::fromUtf8(body);
    if (text.contains(QLatin1String("Login "))) {
        r.loginPage = true;
        return r;
    }
    r.cstaError = text.contains(QLatin1String("CSTAErrorCode"));
    static const QString dndMarker = QStringLiteral("dnd_mode1!: ");
    // The last marker decides: "dnd_mode1!: on" gives dndOn true, any other value leaves it false.
    const int at = text.lastIndexOf(dndMarker);
    if (at >= 0) {
        r.hasDnd = true;
        r.dndOn = text.midRef(at + dndMarker.size()).startsWith(QLatin1String("on"));
    }
    return r;
}

SnomReply SnomReply::refusal()
{
    SnomReply r;
    r.loginPage = true;
    return r;
}
