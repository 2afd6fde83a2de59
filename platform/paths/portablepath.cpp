/*
 * Works on the characters of a path alone and never touches the disk. Both kinds of separator are
 * recognised in isSeparator(), which the other checks call.
 */
#include "portablepath.h"

QChar PortablePath::separator()
{
    return QLatin1Char('/');
}

bool PortablePath::isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString PortablePath::toNative(const QString &path)
{
    QString native = path;
    for (QChar &c : native) {
        if (isSeparator(c))
            c = separator();
    }
    return native;
}

bool PortablePath::endsWithSeparator(const QString &path)
{
    return !path.isEmpty() && isSeparator(path.back());
}

QString PortablePath::withTrailingSeparator(const QString &path)
{
    // Converting first keeps a trailing "\" from being doubled: "a\" gives "a/". An empty path
    // gives "/".
    const QString native = toNative(path);
    return endsWithSeparator(native) ? native : native + separator();
}

bool PortablePath::isDotRelative(const QString &path)
{
    return path.size() >= 2 && path.at(0) == QLatin1Char('.') && isSeparator(path.at(1));
}
