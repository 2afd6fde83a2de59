#include "settings/passwordscramble.h"

namespace {
// Part of the stored file format: changing it makes saved passwords unreadable.
constexpr unsigned char kPasswordShift = 73;
}

QByteArray shiftPasswordBytes(QByteArray bytes, bool encode)
{
    for (char &c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(encode ? static_cast<unsigned char>(b + kPasswordShift)
                                     : static_cast<unsigned char>(b - kPasswordShift));
    }
    return bytes;
}

QString scramblePassword(const QString &password)
{
    return QString::fromLatin1(shiftPasswordBytes(password.toLatin1(), true).toBase64());
}

QString unscramblePassword(const QString &scrambled)
{
    const QByteArray decoded = QByteArray::fromBase64(scrambled.toLatin1());
    const QByteArray plain = shiftPasswordBytes(decoded, false);
    // Sized: a password may hold any Latin-1 character, NUL included.
    return QString::fromLatin1(plain.constData(), plain.size());
}
