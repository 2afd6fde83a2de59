/*
 * Turns dialled or typed text into one SIP address, or an empty text when a check fails. It trims
 * the input, splits off a display name, counts '@' and ':', and only then adds the scheme and the
 * default port. The order matters: the counts must not see the display name, and the port step
 * relies on the scheme being there.
 */
#include "sipaddressparser.h"

#include "internallogger.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A null logger drops the message. The format must hold exactly one %s, which takes the address as
// UTF-8.
void logLine(InternalLogger *logger, int level, const char *format, const QString &address)
{
    if (logger)
        logger->log(level, format, address.toUtf8().constData());
}

bool hasSipScheme(const QString &address)
{
    return address.startsWith(QLatin1String("sip:")) || address.startsWith(QLatin1String("sips:"));
}

} // namespace

QString SipAddressParser::parse(const QString &text, InternalLogger *logger)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;

    QString address = trimmed;
    QString displayName;
    const int open = trimmed.indexOf(QLatin1Char('<'));
    const int close = trimmed.indexOf(QLatin1Char('>'));
    // Without any bracket both indexes are -1 and the text passes as a bare address.
    if (open != close && (open < 0 || close < 0 || close < open)) {
        logLine(logger, InternalLogger::Critical, "Bad address: %s contains wrongly positioned '<>'", trimmed);
        return QString();
    }
    if (open >= 0 && close >= 0) {
        // Text behind '>' is dropped: "Bob <100@host>;x" gives "Bob" and "100@host".
        const QStringList parts = trimmed.left(close).split(QLatin1Char('<'));
        address = parts.value(1);
        displayName = parts.value(0).trimmed();
    }

    if (address.count(QLatin1Char('@')) != 1) {
        logLine(logger, InternalLogger::Critical, "Bad address: %s does not contain a '@'", address);
        return QString();
    }
    const int colons = address.count(QLatin1Char(':'));
    if (colons > 2) {
        logLine(logger, InternalLogger::Critical, "Bad address: %s has too many ':'", address);
        return QString();
    }
    if (colons == 2 && !hasSipScheme(address)) {
        logLine(logger, InternalLogger::Critical, "Bad address: %s is not SIP protocol", address);
        return QString();
    }
    // The program dials numbers and user@host targets without the scheme.
    if (!hasSipScheme(address)) {
        logLine(logger, InternalLogger::Info, "Address %s does not contain 'sip:': adding it manually", address);
        address.prepend(QLatin1String("sip:"));
    }

    // The scheme is certain by now, so a third piece is the port and two pieces mean that none was
    // given.
    const QStringList pieces = address.split(QLatin1Char(':'));
    if (pieces.size() == 3) {
        bool numeric = false;
        pieces.at(2).toInt(&numeric, 10);
        if (!numeric)
            return QString();
    } else if (pieces.size() == 2) {
        static const QRegularExpression dottedIpv4(QStringLiteral(
            "((25[0-5]|2[0-4]\\d|1{0,1}\\d{0,2})\\.){3}(25[0-5]|2[0-4]\\d|1{0,1}\\d{0,2})"));
        const QString host = pieces.at(1).mid(pieces.at(1).indexOf(QLatin1Char('@')) + 1);
        if (dottedIpv4.match(host).hasMatch())
            address += QLatin1String(":5060");
    }

    if (!displayName.isEmpty())
        return displayName + QLatin1String(" <") + address + QLatin1Char('>');
    return address;
}
