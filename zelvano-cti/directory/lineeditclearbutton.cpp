#include "directory/lineeditclearbutton.h"

#include "directory/directoryresources.h"

#include <QLineEdit>
#include <QPixmap>
#include <QStyle>

#include <algorithm>

LineEditClearButton::LineEditClearButton(QLineEdit *field)
    : QToolButton(field)
    , m_field(field)
{
    initDirectoryResources();
    const QPixmap picture(QStringLiteral(":/images/cancel.png"));
    setIcon(QIcon(picture));
    setIconSize(picture.size());
    setCursor(Qt::ArrowCursor);
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    // The field's own keys clear it (Ctrl+A, Backspace): Tab goes from the
    // field to the next control, not to this button, which a screen reader
    // still names for the mouse's users.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr("Cancella il testo"));
    setAccessibleName(toolTip());
    hide();
    connect(this, &QToolButton::clicked, field, &QLineEdit::clear);
}

int LineEditClearButton::frameWidth() const
{
    return m_field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

void LineEditClearButton::fitField()
{
    const int side = sizeHint().height() + 2 * frameWidth() + 2;
    const QSize hint = m_field->minimumSizeHint();
    m_field->setMinimumSize(std::max(hint.width(), side), std::max(hint.height(), side));
}

void LineEditClearButton::place()
{
    const QSize size = sizeHint();
    const QRect field = m_field->rect();
    move(field.right() - frameWidth() - size.width(), (field.bottom() + 1 - size.height()) / 2);
}

int LineEditClearButton::reservedWidth() const
{
    return sizeHint().width() + frameWidth() + 1;
}
