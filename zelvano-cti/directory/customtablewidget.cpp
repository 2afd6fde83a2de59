/*
 * Every resize runs fitCells, which derives row heights and column widths from the widget's size
 * less its headers, and then signals the new layout. Drags are accepted or followed here, while a
 * drop is only passed on by signal.
 */
#include "directory/customtablewidget.h"

#include "directory/viewdragsupport.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QResizeEvent>

#include <algorithm>

namespace {
const int MinimumRowHeight = 26;
}

CustomTableWidget::CustomTableWidget(QWidget *parent)
    : QTableWidget(parent)
{
    ViewDragSupport::enable(this);
}

CustomTableWidget::~CustomTableWidget() = default;

void CustomTableWidget::fitCells()
{
    const int columns = columnCount();
    const int rows = rowCount();
    // The rows share the height also while there is no column: their
    // labels are still shown, and at the style's default height a label of
    // two lines lost its second.
    if (rows >= 1) {
        // With 300 pixels below the header, 4 rows get 75 each; 20 rows would get 15 and are
        // raised to 26, so the table scrolls.
        const int rowHeight = std::max(MinimumRowHeight, (height() - horizontalHeader()->height()) / rows);
        for (int r = 0; r < rows; ++r)
            setRowHeight(r, rowHeight);
    }
    if (columns > 0) {
        const int columnWidth = (width() - verticalHeader()->width()) / columns - 1;
        for (int c = 0; c < columns; ++c)
            setColumnWidth(c, columnWidth);
    }
    // Stretch makes the header share out the full width, including pixels lost in the division
    // above.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

void CustomTableWidget::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    event->accept();
    // Cells are fitted before the signal, so receivers read the final sizes.
    fitCells();
    emit sigTableResized();
}

void CustomTableWidget::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void CustomTableWidget::dragMoveEvent(QDragMoveEvent *event)
{
    ViewDragSupport::followCursor(this, event);
}

void CustomTableWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

void CustomTableWidget::dropEvent(QDropEvent *event)
{
    // The base class is not called, so no cell changes; the event is valid only during this call.
    emit sigDropEventOccurred(event);
}
