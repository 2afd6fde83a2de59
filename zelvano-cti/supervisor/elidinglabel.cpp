#include "elidinglabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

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
    hint.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + margins.left() + margins.right()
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
    const QString shown = m_placed
        ? fontMetrics().elidedText(m_wholeText, Qt::ElideRight, contentsRect().width() - 2 * margin())
        : m_wholeText;
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_wholeText ? QString() : m_wholeText);
}
