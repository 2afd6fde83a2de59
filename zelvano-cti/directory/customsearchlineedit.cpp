/*
 * Key presses are compared with the shortcut list first; a match is only signalled, and every
 * other key reaches QLineEdit, with Down announced beforehand. Text changes and resizes keep the
 * clear button up to date.
 */
#include "directory/customsearchlineedit.h"

#include "directory/lineeditclearbutton.h"
#include "directory/shortcutkeytext.h"

#include <QKeyEvent>

CustomSearchLineEdit::CustomSearchLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_clearButton(new LineEditClearButton(this))
{
    connect(this, &QLineEdit::textChanged, this, &CustomSearchLineEdit::updateCloseButton);
    m_clearButton->fitField();
    // The padding equals the width reserved for the button, so long text ends before it.
    setStyleSheet(QStringLiteral("QLineEdit { padding-right: %1px; } ").arg(m_clearButton->reservedWidth()));
}

CustomSearchLineEdit::~CustomSearchLineEdit() = default;

void CustomSearchLineEdit::setShortcutsMap(const QStringList &keys)
{
    m_shortcutKeys = keys;
}

void CustomSearchLineEdit::updateCloseButton(const QString &text)
{
    m_clearButton->setVisible(!text.isEmpty());
}

void CustomSearchLineEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    m_clearButton->place();
}

void CustomSearchLineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString keyText = ShortcutKeyText::of(event);
    if (m_shortcutKeys.contains(keyText)) {
        emit sigShortcutRequested(keyText);
        // The shortcut must not reach QLineEdit, or its character would also be typed into the
        // search.
        return;
    }
    if (event->key() == Qt::Key_Down)
        emit sigDownArrowClicked();
    QLineEdit::keyPressEvent(event);
}
