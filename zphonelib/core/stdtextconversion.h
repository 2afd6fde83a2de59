#ifndef STDTEXTCONVERSION_H
#define STDTEXTCONVERSION_H

#include <QString>
#include <QStringList>

#include <list>
#include <string>

// Texts between the standard-string interface and the engine: standard
// strings are UTF-8, read up to their first zero byte.
class StdTextConversion
{
public:
    static QString fromStd(const std::string &text);
    static std::string toStd(const QString &text);
    static QStringList fromStdList(const std::list<std::string> &texts);
    static std::list<std::string> toStdList(const QStringList &texts);
};

#endif // STDTEXTCONVERSION_H
