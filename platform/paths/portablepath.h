#ifndef PORTABLEPATH_H
#define PORTABLEPATH_H

#include <QString>

// Folder and file paths that accept both "\" and "/" as separators, as the
// settings files may hold either, and give back paths in this system's own
// form.
class PortablePath
{
public:
    // This system's folder separator.
    static QChar separator();
    static bool isSeparator(QChar c);
    // The path with every separator, of either kind, in this system's form.
    static QString toNative(const QString &path);
    // True when the path ends with a separator of either kind.
    static bool endsWithSeparator(const QString &path);
    // The path in native form with one separator at its end.
    static QString withTrailingSeparator(const QString &path);
    // True when the path starts with "." and a separator of either kind.
    static bool isDotRelative(const QString &path);
};

#endif // PORTABLEPATH_H
