/*
 * Maps the requested viewport point to global coordinates, or the viewport's centre when the point
 * lies outside it.
 */
#include "directory/contextmenuplace.h"

#include <QAbstractScrollArea>
#include <QPoint>

QPoint ContextMenuPlace::of(const QAbstractScrollArea *view, const QPoint &requested)
{
    const QWidget *rows = view->viewport();
    return rows->mapToGlobal(rows->rect().contains(requested) ? requested : rows->rect().center());
}
