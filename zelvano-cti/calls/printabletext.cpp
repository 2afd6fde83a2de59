#include "calls/printabletext.h"

QString printableText(const QString &text)
{
    QString printable;
    printable.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Separator_Line
            && category != QChar::Separator_Paragraph)
            printable.append(c);
    }
    // The usual case, nothing to drop, keeps the text's own storage.
    return printable.size() == text.size() ? text : printable;
}
