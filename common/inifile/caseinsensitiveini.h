#ifndef CASEINSENSITIVEINI_H
#define CASEINSENSITIVEINI_H

#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// Read-only view of an INI file in the layout QSettings writes, in which
// group and key names are matched without regard to case: "LOG/LogLevel" in
// the file is found as "log/loglevel". The file is read once, at
// construction; later changes to it are not seen.
//
// Keys are written as QSettings writes them: "group/key", with arrays as
// "group/size" and "group/<n>/key" (n counted from 1). When the file holds
// the same name in several cases, the entry that comes first in QSettings'
// key order wins, so the result does not depend on hash order.
class CaseInsensitiveIni
{
public:
    explicit CaseInsensitiveIni(const QString &fileName);

    QString fileName() const;
    // False when the file does not exist or cannot be read.
    bool exists() const;
    // QSettings' verdict on the file (AccessError, FormatError or NoError).
    QSettings::Status status() const;

    bool contains(const QString &key) const;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // The value as text; a value QSettings split at unquoted commas comes
    // back joined with ", ", as it stood in the file. Missing keys give an
    // empty text.
    QString text(const QString &key) const;
    // "size" of an array group, 0 when missing or not a number.
    int arraySize(const QString &array) const;
    // Every key of the file as it is spelled there.
    QStringList keys() const;

private:
    static QString fold(const QString &key);

    QString m_fileName;
    bool m_exists = false;
    QSettings::Status m_status = QSettings::NoError;
    QHash<QString, QVariant> m_values;   // folded key -> value
    QStringList m_keys;                  // keys as spelled in the file
};

#endif // CASEINSENSITIVEINI_H
