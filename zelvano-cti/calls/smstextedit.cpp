#include "calls/smstextedit.h"

#include "app/debugtraces.h"

#include <QKeyEvent>

SmsTextEdit::SmsTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
}

int SmsTextEdit::utf8Length() const
{
    return toPlainText().toUtf8().size();
}

void SmsTextEdit::keyPressEvent(QKeyEvent *event)
{
    const int length = utf8Length();
    qCDebug(DebugTraces::gui) << Q_FUNC_INFO << "text length in bytes:" << length;
    if (length < MaxBytes) {
        QTextEdit::keyPressEvent(event);
        return;
    }

    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Cancel:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_Left:
        QTextEdit::keyPressEvent(event);
        return;
    case Qt::Key_Enter:
        return;
    default:
        break;
    }
    // At the limit anything that would type, shortcuts with a control
    // character included, is swallowed; plain navigation keys still work.
    if (event->text().isEmpty())
        QTextEdit::keyPressEvent(event);
}
