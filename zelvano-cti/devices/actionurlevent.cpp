#include "devices/actionurlevent.h"


QString ActionUrlEvent::requestPath(const QString &request)
{
    int lineEnd = request.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0)
        lineEnd = request.size();
    QString line = request.left(lineEnd);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const int space = line.indexOf(QLatin1Char(' '));
    if (space < 0)
        return QString();
    QString path = line.mid(space + 1);
    const int version = path.lastIndexOf(QLatin1String(" HTTP"));
    if (version >= 0)
        path.truncate(version);
    return path;
}

ActionUrlEvent::Fields ActionUrlEvent::cut(const QString &path, const QString &pieceMarker)
{
    QString p = path;
    const int piece = path.lastIndexOf(pieceMarker);
    if (piece >= 0)
        p = path.mid(piece + pieceMarker.size());

    static const QString nameKey = QStringLiteral("&name=");
    static const QString callIdKey = QStringLiteral("&callid=");
    Fields f;

    QString remote = p;
    const int nameAt = remote.indexOf(nameKey);
    if (nameAt >= 0)
        remote.truncate(nameAt);
    const int at = remote.indexOf(QLatin1String("%40"));
    if (at >= 0)
        remote.truncate(at);
    f.remote = remote.toUpper()
                   .replace(QLatin1String("%2A"), QLatin1String("*"))
                   .replace(QLatin1String("%23"), QLatin1String("#"));

    QString name = p;
    const int lastName = name.lastIndexOf(nameKey);
    if (lastName >= 0)
        name = name.mid(lastName + nameKey.size());
    const int nameEnd = name.indexOf(callIdKey);
    if (nameEnd >= 0)
        name.truncate(nameEnd);
    // "+" is the phone's own text here, not an encoded blank.
    f.displayName = QString::fromUtf8(QByteArray::fromPercentEncoding(name.toUtf8()));

    QString callId = p;
    const int lastCallId = callId.lastIndexOf(callIdKey);
    if (lastCallId >= 0)
        callId = callId.mid(lastCallId + callIdKey.size());
    const int httpAt = callId.indexOf(QLatin1String(" HTTP"));
    if (httpAt >= 0)
        callId.truncate(httpAt);
    f.callId = callId.simplified();
    return f;
}

ActionUrlEvent ActionUrlEvent::parse(const QString &request)
{
    const QString path = requestPath(request);
    ActionUrlEvent e;

    if (path.contains(QLatin1String("INCOMING/"))) {
        e.incoming = true;
        e.incomingFields = cut(path, QStringLiteral("INCOMING/?parameters="));
    }
    if (path.contains(QLatin1String("OUTGOING/"))) {
        e.outgoing = true;
        e.outgoingFields = cut(path, QStringLiteral("OUTGOING/?parameters="));
    }

    struct Rule
    {
        Kind kind;
        const char *detect;
        const char *piece;
    };
    static const Rule rules[] = {
        {Missed, "MISSED/", "MISSED/?parameters="},
        {Connected, "/CONNECTED/?parameters", "CONNECTED/?parameters="},
        {Disconnected, "/DISCONNECTED/?parameters", "DISCONNECTED/?parameters="},
        {Hold, "/HOLD/?parameters", "HOLD/?parameters="},
        {Unhold, "/UNHOLD/?parameters", "UNHOLD/?parameters="},
    };
    for (const Rule &rule : rules) {
        if (path.contains(QLatin1String(rule.detect))) {
            e.kind = rule.kind;
            e.fields = cut(path, QLatin1String(rule.piece));
            break;
        }
    }
    return e;
}
