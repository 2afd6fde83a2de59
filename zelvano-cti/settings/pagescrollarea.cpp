#include "settings/pagescrollarea.h"

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QVBoxLayout>

PageScrollArea::PageScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    // The page's own fields take the keyboard, and the area scrolls to
    // each as Tab reaches it: the area itself was a stop with nothing to
    // say between the tabs and the first field.
    setFocusPolicy(Qt::NoFocus);
    keepFocusInSight(this);
}

void PageScrollArea::keepFocusInSight(QScrollArea *area)
{
    connect(qApp, &QApplication::focusChanged, area, [area](QWidget *, QWidget *now) {
        if (now && area->widget() && area->widget()->isAncestorOf(now))
            area->ensureWidgetVisible(now);
    });
}

void PageScrollArea::takeLayoutOf(QWidget *owner)
{
    auto *page = new QWidget;
    page->setObjectName(owner->objectName() + QStringLiteral("Page"));
    // The layout comes away from owner with its widgets.
    page->setLayout(owner->layout());
    page->setAutoFillBackground(false);
    setWidget(page);
    auto *only = new QVBoxLayout(owner);
    only->setContentsMargins(0, 0, 0, 0);
    only->addWidget(this);
}

QSize PageScrollArea::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    QSize size = widget()->sizeHint() + QSize(frame, frame);
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        size.rwidth() += verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        size.rheight() += horizontalScrollBar()->sizeHint().height();
    return size;
}
