/*
 * Loads an INI file through QSettings once and answers every later query from memory. The
 * constructor fills a hash whose keys have passed through fold(), and the lookups fold the name
 * they are given in the same way, so both sides always meet in one spelling. The original
 * spellings are kept apart, for keys() alone.
 */
#include "caseinsensitiveini.h"

#include <QFileInfo>

CaseInsensitiveIni::CaseInsensitiveIni(const QString &fileName)
    : m_fileName(fileName)
{
    const QFileInfo info(fileName);
    m_exists = info.exists() && info.isFile() && info.isReadable();
    // Leaves the hash and the key list empty and the status at NoError, so a missing file is told
    // apart by exists(), not by status().
    if (!m_exists)
        return;

    QSettings settings(fileName, QSettings::IniFormat);
    m_status = settings.status();
    m_keys = settings.allKeys();
    for (const QString &key : qAsConst(m_keys)) {
        const QString folded = fold(key);
        // Keeps the first of several keys that fold alike; a plain insert would let the last one
        // win.
        if (!m_values.contains(folded))
            m_values.insert(folded, settings.value(key));
    }
}

QString CaseInsensitiveIni::fileName() const
{
    return m_fileName;
}

bool CaseInsensitiveIni::exists() const
{
    return m_exists;
}

QSettings::Status CaseInsensitiveIni::status() const
{
    return m_status;
}

bool CaseInsensitiveIni::contains(const QString &key) const
{
    return m_values.contains(fold(key));
}

QVariant CaseInsensitiveIni::value(const QString &key, const QVariant &defaultValue) const
{
    return m_values.value(fold(key), defaultValue);
}

QString CaseInsensitiveIni::text(const QString &key) const
{
    const QVariant v = m_values.value(fold(key));
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

// Goes through text(), so a size that is missing, not a whole number, zero or negative gives 0,
// and callers can use the result directly as a loop limit.
int CaseInsensitiveIni::arraySize(const QString &array) const
{
    bool ok = false;
    const int size = text(array + QStringLiteral("/size")).trimmed().toInt(&ok);
    return ok && size > 0 ? size : 0;
}

QStringList CaseInsensitiveIni::keys() const
{
    return m_keys;
}

QString CaseInsensitiveIni::fold(const QString &key)
{
    // Accept "a\b" and leading or doubled separators as QSettings does.
    QString k = key;
    // Example: "\LOG//LogLevel" becomes "/LOG//LogLevel", is split into "LOG" and "LogLevel", and
    // ends as "log/loglevel".
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = k.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/')).toCaseFolded();
}
