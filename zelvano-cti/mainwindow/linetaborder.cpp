#include "mainwindow/linetaborder.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

LineTabOrder::LineTabOrder(QBoxLayout *lines, QWidget *above)
    : QObject(lines->parentWidget()),
      m_lines(lines),
      m_above(above)
{
    lines->parentWidget()->installEventFilter(this);
}

void LineTabOrder::apply()
{
    // Only widgets that take the focus can be ordered: each control of each
    // line goes behind the one before it.
    QWidget *previous = m_above;
    if (!previous)
        return;
    for (int i = 0; i < m_lines->count(); ++i) {
        QWidget *line = m_lines->itemAt(i)->widget();
        if (!line)
            continue;
        const QList<QWidget *> controls = line->findChildren<QWidget *>();
        for (QWidget *control : controls) {
            if (control->focusPolicy() == Qt::NoFocus)
                continue;
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

bool LineTabOrder::eventFilter(QObject *watched, QEvent *event)
{
    // Adding, moving or taking out a line asks the column to be laid out.
    if (event->type() == QEvent::LayoutRequest && watched == m_lines->parentWidget())
        apply();
    return false;
}
