#include "elidinglabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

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

QSize ElidingLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    QSize hint = QLabel::sizeHint();
    hint.setWidth(fontMetrics().horizontalAdvance(m_wholeText) + margins.left() + margins.right() + 2 * margin());
    return hint;
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    QSize hint = QLabel::minimumSizeHint();
    // The shortest form: "…" and the kept end, or the whole text where that
    // is no longer.
    const QFontMetrics metrics = fontMetrics();
    const int shortest = qMin(metrics.horizontalAdvance(kEllipsis + keptEnd()),
                              metrics.horizontalAdvance(m_wholeText));
    hint.setWidth(qMax(shortest, metrics.horizontalAdvance(kEllipsis)) + margins.left() + margins.right()
                  + 2 * margin());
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
        const QFontMetrics metrics = fontMetrics();
        const int room = contentsRect().width() - 2 * margin();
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
