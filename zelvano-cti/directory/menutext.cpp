/*
 * Doubles ampersands and halves them again: "A & B" becomes "A && B" and back.
 */
#include "directory/menutext.h"

QString MenuText::literal(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString MenuText::plain(const QString &text)
{
    return QString(text).replace(QLatin1String("&&"), QLatin1String("&"));
}
