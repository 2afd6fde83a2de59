/*
 * Fits a caller's text to a label's width line by line, shortening the words before a trailing
 * number first so that the number stays whole where it can.
 */
#include "calls/callertextelider.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace {

// A dial string as the PBX shows it: digits with an optional leading "+"
// and service characters.
bool isNumber(const QString &word)
{
    if (word.isEmpty())
        return false;
    for (int i = 0; i < word.size(); ++i) {
        const QChar c = word.at(i);
        if (!c.isDigit() && c != QLatin1Char('*') && c != QLatin1Char('#') && !(i == 0 && c == QLatin1Char('+')))
            return false;
    }
    return true;
}

} // namespace

QString CallerTextElider::elide(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = elideLine(line, metrics, width);
    return lines.join(QLatin1Char('\n'));
}

QString CallerTextElider::elideLine(const QString &line, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const int blank = line.lastIndexOf(QLatin1Char(' '));
    if (blank > 0) {
        // The blank stays with the number: "Mario Rossi 0123" splits into "Mario Rossi" and "
        // 0123". A trailing blank leaves an empty word, which is no number.
        const QString number = line.mid(blank);
        const int numberWidth = metrics.horizontalAdvance(number);
        // A number that fills the width leaves no room for words, so the whole line is cut at its
        // end.
        if (isNumber(number.mid(1)) && numberWidth < width)
            return metrics.elidedText(line.left(blank), Qt::ElideRight, width - numberWidth) + number;
    }
    return metrics.elidedText(line, Qt::ElideRight, width);
}

void CallerTextElider::showIn(QLabel *label, const QString &text)
{
    // A hidden label may not have its final width yet.
    const QString shown = label->isVisible()
        ? elide(text, label->fontMetrics(), label->contentsRect().width())
        : text;
    label->setText(shown);
    // An empty tooltip clears an earlier text's.
    label->setToolTip(shown != text ? text : QString());
}
