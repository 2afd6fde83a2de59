#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// The HTTP authentication a desk phone's web server asks for (its
// WWW-Authenticate challenge) and the Authorization that answers it with
// the user's web credentials: Basic, or Digest with MD5 (with qop "auth"
// or without qop). A Digest challenge is answered again and again with its
// nonce and a growing count, until the phone sends a new one.
class HttpChallenge
{
public:
    // The challenge among a reply's WWW-Authenticate values: Digest when
    // the phone offers it, else Basic; an invalid one when it offers
    // neither.
    static HttpChallenge choose(const QList<QByteArray> &headerValues);

    bool isValid() const { return !m_scheme.isEmpty(); }
    // The phone's nonce has expired: the same credentials, a new nonce.
    bool isStale() const;
    QByteArray authorization(const QString &user, const QString &password, const QByteArray &method,
                             const QByteArray &uri);

private:
    static HttpChallenge parse(const QByteArray &value);

    QByteArray m_scheme; // "basic" or "digest"
    QHash<QByteArray, QByteArray> m_fields;
    quint32 m_count = 0;
};
