/*
 * Cuts one desk-phone request into its event and fields. parse() takes the path from the first
 * line, looks in it for the event names, and has cut() read the remote number, the display name
 * and the call id behind the marker of each event found. Markers are searched in the still encoded
 * text and the values decoded afterwards. Nothing is kept between calls.
 */
#include "devices/actionurlevent.h"

namespace {

// The value of one hexadecimal digit, or -1, by which decoded() tells a real escape from a plain
// "%".
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A blank-separated number ("+39 055 123456") is one number: the PBX, the
// contacts and the keypad know it without its blanks. Any other text keeps
// them.
QString withoutNumberBlanks(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            compact += c;
    }
    // Nothing was removed, or the text was blanks only: it goes back as it came.
    if (compact.size() == text.size() || compact.isEmpty())
        return text;
    for (int i = 0; i < compact.size(); ++i) {
        const QChar c = compact.at(i);
        // A plus counts only in front: "+39 055" becomes "+39055", while "39 + 055" or "Room 12"
        // keeps its blanks.
        const bool numberChar = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*')
            || c == QLatin1Char('#') || (i == 0 && c == QLatin1Char('+'));
        if (!numberChar)
            return text;
    }
    return compact;
}

} // namespace

QString ActionUrlEvent::decoded(const QString &value)
{
    // Percent escapes only: a "+" is the phone's own plus ("+39..."), not
    // a form's blank. An escape that is not one ("%zz", a "%" at the end)
    // stays as it is written.
    const QByteArray in = value.toUtf8();
    // The bytes are gathered first and read as UTF-8 at the end, because one letter may span
    // several escapes: "%C3%A8" is a single "è".
    QByteArray out;
    out.reserve(in.size());
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // Both digits must lie within the text. For "%2B" the digits are 2 and 11, which give
        // 0x2B, a plus.
        if (c == '%' && i + 2 < in.size()) {
            const int high = hexValue(in.at(i + 1));
            const int low = hexValue(in.at(i + 2));
            if (high >= 0 && low >= 0) {
                out += char((high << 4) | low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

QString ActionUrlEvent::requestPath(const QString &request)
{
    int lineEnd = request.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0)
        lineEnd = request.size();
    QString line = request.left(lineEnd);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const int space = line.indexOf(QLatin1Char(' '));
    // Without a blank there is no path, and parse() then finds no event.
    if (space < 0)
        return QString();
    QString path = line.mid(space + 1);
    // The last " HTTP" is the protocol's, so the same letters earlier in the path do not cut it
    // short.
    const int version = path.lastIndexOf(QLatin1String(" HTTP"));
    if (version >= 0)
        path.truncate(version);
    return path;
}

// Example: "%2B39%20055%40pbx&name=Desk&callid=7" behind the marker gives remote "+39055", name
// "Desk" and call id "7".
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
    // The remote ends at the first name marker, while the display name below starts after the last
    // one.
    const int nameAt = remote.indexOf(nameKey);
    if (nameAt >= 0)
        remote.truncate(nameAt);
    // The phone encodes its values as a URL does ("%2B39055123456",
    // "+39%20055%20123456"): read only in part, a number kept its escapes
    // and never matched the PBX's form of it.
    remote = decoded(remote);
    // Searched after decoding, so that a host part written with "%40" is dropped too.
    const int at = remote.indexOf(QLatin1Char('@'));
    if (at >= 0)
        remote.truncate(at);
    f.remote = withoutNumberBlanks(remote).toUpper();

    QString name = p;
    const int lastName = name.lastIndexOf(nameKey);
    if (lastName >= 0)
        name = name.mid(lastName + nameKey.size());
    // Cut before decoding: an escaped "&" within the name cannot pass for the next marker.
    const int nameEnd = name.indexOf(callIdKey);
    if (nameEnd >= 0)
        name.truncate(nameEnd);
    f.displayName = decoded(name);

    QString callId = p;
    const int lastCallId = callId.lastIndexOf(callIdKey);
    if (lastCallId >= 0)
        callId = callId.mid(lastCallId + callIdKey.size());
    const int httpAt = callId.indexOf(QLatin1String(" HTTP"));
    if (httpAt >= 0)
        callId.truncate(httpAt);
    f.callId = decoded(callId).simplified();
    return f;
}

ActionUrlEvent ActionUrlEvent::parse(const QString &request)
{
    const QString path = requestPath(request);
    ActionUrlEvent e;

    // These two tests stand apart from the rules below, so one path can set incoming, outgoing and
    // a kind together.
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
    // The leading slash in the detect texts matters: without it "DISCONNECTED/" would also match
    // CONNECTED, and "UNHOLD/" would match HOLD, which stand earlier in the table.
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
