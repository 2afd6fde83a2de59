/*
 * Converts texts both ways through UTF-8; the list functions apply the single-text ones to each
 * element in order.
 */
#include "stdtextconversion.h"

QString StdTextConversion::fromStd(const std::string &text)
{
    return QString::fromUtf8(text.c_str());
}

std::string StdTextConversion::toStd(const QString &text)
{
    // Unlike fromStd(), this keeps zero bytes inside the text.
    return text.toUtf8().toStdString();
}

QStringList StdTextConversion::fromStdList(const std::list<std::string> &texts)
{
    QStringList list;
    for (const std::string &text : texts)
        list.append(fromStd(text));
    return list;
}

std::list<std::string> StdTextConversion::toStdList(const QStringList &texts)
{
    std::list<std::string> list;
    for (const QString &text : texts)
        list.push_back(toStd(text));
    return list;
}
