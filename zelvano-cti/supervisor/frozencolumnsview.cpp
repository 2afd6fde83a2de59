#include "frozencolumnsview.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

FrozenColumnsView::FrozenColumnsView(QTableView *base, int columns)
    : QTableView(base), m_base(base), m_baseViewport(base->viewport()), m_columns(columns)
{
    setObjectName(base->objectName() + QStringLiteral("Frozen"));
    setModel(base->model());
    setSelectionModel(base->selectionModel());
    setFocusPolicy(Qt::NoFocus);
    setFont(base->font());
    setIconSize(base->iconSize());
    setAlternatingRowColors(base->alternatingRowColors());
    setShowGrid(base->showGrid());
    setGridStyle(base->gridStyle());
    setSelectionMode(base->selectionMode());
    setSelectionBehavior(base->selectionBehavior());
    setEditTriggers(base->editTriggers());
    setVerticalScrollMode(base->verticalScrollMode());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFont(base->horizontalHeader()->font());
    hide();

    connect(base->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column < m_columns) {
            setColumnWidth(column, width);
            placeOverTable();
        }
    });
    connect(base->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int height) { setRowHeight(row, height); });
    connect(base->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, base->verticalScrollBar(), &QScrollBar::setValue);
    connect(base->model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumnsView::followTable);
    connect(base->model(), &QAbstractItemModel::rowsInserted, this, &FrozenColumnsView::followTable);
    connect(base->model(), &QAbstractItemModel::modelReset, this, &FrozenColumnsView::followTable);
    base->installEventFilter(this);
    m_baseViewport->installEventFilter(this);
    // The table's viewport goes first when the table is destroyed, before
    // its model (which still reports a reset) and this view: from then on
    // the table is no longer asked anything.
    connect(m_baseViewport, &QObject::destroyed, this, [this] { m_tableGone = true; });
    followTable();
}

void FrozenColumnsView::setFrozen(bool frozen)
{
    // Shown or hidden of its own, whether or not the panel is on the screen.
    if (frozen == !isHidden())
        return;
    if (frozen) {
        followTable();
        show();
        raise();
    } else {
        hide();
    }
}

bool FrozenColumnsView::eventFilter(QObject *watched, QEvent *event)
{
    // The table's or its viewport's size changed (a scroll bar came or
    // went): the frozen columns cover the same rows. Only the pointers are
    // compared: the table sends events here while it is being destroyed.
    if (watched == m_base || watched == m_baseViewport) {
        if (event->type() == QEvent::Resize && !m_tableGone)
            placeOverTable();
        return false;
    }
    return QTableView::eventFilter(watched, event);
}

void FrozenColumnsView::followTable()
{
    if (m_tableGone)
        return;
    const QAbstractItemModel *model = m_base->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        setColumnHidden(c, c >= m_columns);
        if (c < m_columns)
            setColumnWidth(c, m_base->columnWidth(c));
    }
    for (int r = 0; r < model->rowCount(); ++r)
        setRowHeight(r, m_base->rowHeight(r));
    verticalScrollBar()->setValue(m_base->verticalScrollBar()->value());
    placeOverTable();
}

void FrozenColumnsView::placeOverTable()
{
    if (m_tableGone)
        return;
    int width = 0;
    for (int c = 0; c < m_columns && c < m_base->model()->columnCount(); ++c)
        width += m_base->columnWidth(c);
    // From the table's frame to the bottom of its rows, its header included.
    const int frame = m_base->frameWidth();
    const int header = m_base->horizontalHeader()->isHidden() ? 0 : m_base->viewport()->y() - frame;
    horizontalHeader()->setFixedHeight(header);
    setGeometry(frame, frame, width, header + m_base->viewport()->height());
}
