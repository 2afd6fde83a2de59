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
} // namespace

CustomTreeView::CustomTreeView(QWidget *parent)
    : QTreeView(parent)
{
    ViewDragSupport::enable(this);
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
        bool isNumber = false;
        text.toULongLong(&isNumber, 10);
        if (isNumber)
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
