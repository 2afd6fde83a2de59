#pragma once

#include "mainwindow/zpgui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QRect>
#include <QWidget>

// Every client rectangle a main window is shown with, from the window's
// making on (watched through the application, as the window shows itself
// while it is made). The window system maps the window where and as large
// as it is when it is shown: a window shown before it is placed appears
// there for a moment, and a window manager may keep that place whatever the
// program asks for a moment later.
class ShownGeometryRecorder : public QObject
{
public:
    ShownGeometryRecorder() { QCoreApplication::instance()->installEventFilter(this); }

    QList<QRect> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<ZPGui *>(watched); window && window->isWindow())
                shown << window->geometry();
        }
        return false;
    }
};
