/*
 * Turns a server's WWW-Authenticate values into the Authorization value that answers them.
 * choose() runs parse() over the values in turn, and authorization() later builds its answer from
 * the fields parse() stored. An empty scheme marks an invalid challenge, for which authorization()
 * returns an empty value. The nonce count lives in the object, so one object has to serve all
 * requests answered with the same nonce.
 */
#include "devices/httpchallenge.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

QByteArray md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// A value as a quoted string: backslash and double quote escaped.
QByteArray quoted(QByteArray value)
{
    // Backslashes are doubled first; done second, this would also double the ones added before
    // quotes. The value a"b becomes a\"b.
    value.replace('\\', "\\\\");
    value.replace('"', "\\\"");
    return '"' + value + '"';
}

} // namespace

HttpChallenge HttpChallenge::parse(const QByteArray &value)
{
    HttpChallenge c;
    const QByteArray text = value.trimmed();
    // Without a space there are no fields: a bare "Basic" is still valid, while a bare "Digest"
    // fails below for want of a nonce.
    int at = text.indexOf(' ');
    const QByteArray scheme = (at < 0 ? text : text.left(at)).toLower();
    if (scheme != "basic" && scheme != "digest")
        return c;
    // name=token or name="quoted \"string\"", separated by commas.
    at = at < 0 ? text.size() : at + 1;
    while (at < text.size()) {
        while (at < text.size() && (text.at(at) == ' ' || text.at(at) == ','))
            ++at;
        const int equals = text.indexOf('=', at);
        if (equals < 0)
            break;
        const QByteArray name = text.mid(at, equals - at).trimmed().toLower();
        QByteArray fieldValue;
        at = equals + 1;
        if (at < text.size() && text.at(at) == '"') {
            for (++at; at < text.size() && text.at(at) != '"'; ++at) {
                if (text.at(at) == '\\' && at + 1 < text.size())
                    ++at;
                fieldValue += text.at(at);
            }
            // Steps over the closing quote. If that quote is missing, this lands one past the end,
            // which the loop condition also accepts as finished.
            ++at;
        } else {
            const int comma = text.indexOf(',', at);
            const int end = comma < 0 ? text.size() : comma;
            fieldValue = text.mid(at, end - at).trimmed();
            at = end;
        }
        c.m_fields.insert(name, fieldValue);
    }
    if (scheme == "digest") {
        // A missing algorithm counts as MD5. A qop list needs one entry equal to auth:
        // "auth,auth-int" passes, "auth-int" alone does not.
        const QByteArray algorithm = c.m_fields.value("algorithm", "MD5").toUpper();
        const QByteArray qop = c.m_fields.value("qop");
        bool qopUsable = qop.isEmpty();
        for (const QByteArray &offered : qop.split(','))
            qopUsable = qopUsable || offered.trimmed() == "auth";
        if (algorithm != "MD5" || !qopUsable || !c.m_fields.contains("nonce"))
            return HttpChallenge();
    }
    // Set last, because a non-empty scheme is what makes isValid() true.
    c.m_scheme = scheme;
    return c;
}

HttpChallenge HttpChallenge::choose(const QList<QByteArray> &headerValues)
{
    HttpChallenge basic;
    for (const QByteArray &value : headerValues) {
        HttpChallenge c = parse(value);
        if (c.m_scheme == "digest")
            return c;
        if (c.isValid() && !basic.isValid())
            basic = c;
    }
    return basic;
}

bool HttpChallenge::isStale() const
{
    return m_fields.value("stale").toLower() == "true";
}

QByteArray HttpChallenge::authorization(const QString &user, const QString &password, const QByteArray &method,
                                        const QByteArray &uri)
{
    if (m_scheme == "basic")
        return "Basic " + (user.toUtf8() + ':' + password.toUtf8()).toBase64();
    if (m_scheme != "digest")
        return QByteArray();

    const QByteArray realm = m_fields.value("realm");
    const QByteArray nonce = m_fields.value("nonce");
    // The hashes take the unescaped realm and nonce; quoted() is applied only to the copies in the
    // header.
    const QByteArray ha1 = md5Hex(user.toUtf8() + ':' + realm + ':' + password.toUtf8());
    const QByteArray ha2 = md5Hex(method + ':' + uri);
    QByteArray header = "Digest username=" + quoted(user.toUtf8()) + ", realm=" + quoted(realm)
        + ", nonce=" + quoted(nonce) + ", uri=" + quoted(uri) + ", algorithm=MD5";
    if (m_fields.value("qop").isEmpty()) {
        header += ", response=" + quoted(md5Hex(ha1 + ':' + nonce + ':' + ha2));
    } else {
        // Raised before use, so the first answer carries 00000001 and the tenth 0000000a. A server
        // may refuse a count it has already seen with this nonce.
        const QByteArray count = QByteArray::number(++m_count, 16).rightJustified(8, '0');
        const quint64 random = QRandomGenerator::global()->generate64();
        const QByteArray cnonce = QByteArray::number(random, 16);
        header += ", qop=auth, nc=" + count + ", cnonce=" + quoted(cnonce) + ", response="
            + quoted(md5Hex(ha1 + ':' + nonce + ':' + count + ':' + cnonce + ":auth:" + ha2));
    }
    if (m_fields.contains("opaque"))
        header += ", opaque=" + quoted(m_fields.value("opaque"));
    return header;
}
