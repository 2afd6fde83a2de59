#include "mainwindow/customlinearea.h"

#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <limits>

CustomLineArea::CustomLineArea(QVBoxLayout *lines, QWidget *parent)
    : QScrollArea(parent),
      m_heightCap(std::numeric_limits<int>::max() / 2)
{
    setObjectName(QStringLiteral("lineArea"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // As high as its lines, never higher: room the window has to spare goes
    // to the directory tabs below. (A scroll area asks for all it can get:
    // one line sat in the middle of a column twice its height.)
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    // The lines and their buttons take the keyboard, not the area: a Tab
    // into a line scrolls it into view.
    setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("lineAreaContent"));
    content->setLayout(lines);
    setWidget(content);
    // The window's style shows through, as around the lines before.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

void CustomLineArea::setHeightCap(int height)
{
    height = qMax(0, height);
    if (height == m_heightCap)
        return;
    m_heightCap = height;
    updateGeometry();
}

int CustomLineArea::linesHeight() const
{
    return widget() && widget()->layout() ? widget()->layout()->sizeHint().height() : 0;
}

QSize CustomLineArea::sizeHint() const
{
    return minimumSizeHint();
}

QSize CustomLineArea::minimumSizeHint() const
{
    const QLayout *lines = widget() ? widget()->layout() : nullptr;
    if (!lines)
        return QSize(0, 0);
    const int needed = linesHeight();
    const bool scrolls = needed > m_heightCap;
    int width = lines->minimumSize().width();
    if (scrolls)
        width += verticalScrollBar()->sizeHint().width();
    return QSize(width, qMin(needed, m_heightCap));
}
