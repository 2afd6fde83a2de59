#pragma once

#include <QShortcut>

// A keyboard shortcut that code can also fire: activate() emits activated()
// as a key press would.
class customShortcut : public QShortcut
{
    Q_OBJECT

public:
    customShortcut(const QKeySequence &key, QWidget *parent);
    ~customShortcut() override;

public slots:
    void activate();
};
