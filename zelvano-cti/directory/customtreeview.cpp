#include "directory/customtreeview.h"

#include "directory/directoryroles.h"
#include "directory/viewdragsupport.h"

#include <QDragEnterEvent>
#include <QKeyEvent>

namespace {
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A number row that can be dialled: an optional leading "+" and digits that
// fit an unsigned 64-bit number; blanks around it or anything else (an
// e-mail address) are not a number.
bool isDialable(const QString &text)
{
    const int start = text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (text.size() == start)
        return false;
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    bool fits = false;
    text.toULongLong(&fits, 10);
    return fits;
}
} // namespace

CustomTreeView::CustomTreeView(QWidget *parent)
    : QTreeView(parent)
{
    ViewDragSupport::enable(this);
    // The lists are read, not edited: a double click calls or opens a row,
    // and an editor in a cell threw away what was typed in it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CustomTreeView::~CustomTreeView() = default;

void CustomTreeView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && !current.parent().isValid()) {
        const QModelIndex first = current.sibling(current.row(), 0);
        setCurrentIndex(first);
        if (isEnter(event))
            emit sigCallRequested(first.data(DirectoryRoles::MainNumber).toString());
        QTreeView::keyPressEvent(event);
        return;
    }
    if (current.isValid() && isEnter(event)) {
        const QString text = current.data(Qt::DisplayRole).toString();
        if (isDialable(text))
            emit sigCallRequested(text);
    }
    QTreeView::keyPressEvent(event);
}

void CustomTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void CustomTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    ViewDragSupport::followCursor(this, event);
}

void CustomTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void CustomTreeView::dropEvent(QDropEvent *event)
{
    emit sigDropEventOccurred(event);
}
