#include "elidinglabel.h"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <QtMath>

namespace {

const QChar kEllipsis(0x2026);

} // namespace

ElidingLabel::ElidingLabel(QWidget *parent) : QLabel(parent)
{
    setWordWrap(false);
}

void ElidingLabel::setWholeText(const QString &text)
{
    if (text == m_wholeText && !text.isEmpty())
        return;
    m_wholeText = text;
    updateGeometry();
    showFitting();
}

void ElidingLabel::setKeepsLastWord(bool keeps)
{
    if (keeps == m_keepsLastWord)
        return;
    m_keepsLastWord = keeps;
    updateGeometry();
    showFitting();
}

QString ElidingLabel::keptEnd() const
{
    if (!m_keepsLastWord)
        return QString();
    const int blank = m_wholeText.lastIndexOf(QLatin1Char(' '));
    return blank > 0 ? m_wholeText.mid(blank) : QString();
}

// The text's width rounded up to the next pixel. Letters are fractions of a
// pixel wide and the shortening with "…" goes by the exact width: asked for
// to the nearest pixel (96 for 96.25), the room the layout gives is short of
// the text and the text is shortened however wide the table.
int ElidingLabel::textRoom(const QString &text) const
{
    return qCeil(QFontMetricsF(font(), this).horizontalAdvance(text));
}

QSize ElidingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    QSize hint = QLabel::sizeHint();
    hint.setWidth(textRoom(m_wholeText) + margins.left() + margins.right() + 2 * margin());
    return hint;
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    QSize hint = QLabel::minimumSizeHint();
    // The shortest form: "…" and the kept end, or the whole text where that
    // is no longer.
    const int shortest = qMin(textRoom(kEllipsis + keptEnd()), textRoom(m_wholeText));
    hint.setWidth(qMax(shortest, textRoom(kEllipsis)) + margins.left() + margins.right() + 2 * margin());
    return hint;
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    m_placed = true;
    showFitting();
}

void ElidingLabel::showFitting()
{
    QString shown = m_wholeText;
    if (m_placed) {
        const QFontMetricsF metrics(font(), this);
        const qreal room = contentsRect().width() - 2 * margin();
        const QString end = keptEnd();
        if (metrics.horizontalAdvance(m_wholeText) > room && !end.isEmpty()) {
            // The start shortened, the end whole: "16.12.2… 09:41".
            const QString start = m_wholeText.left(m_wholeText.size() - end.size());
            QString shortened = metrics.elidedText(start, Qt::ElideRight, room - metrics.horizontalAdvance(end));
            if (shortened.isEmpty())
                shortened = kEllipsis;
            shown = shortened + end;
        } else {
            shown = metrics.elidedText(m_wholeText, Qt::ElideRight, room);
        }
    }
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_wholeText ? QString() : m_wholeText);
}
