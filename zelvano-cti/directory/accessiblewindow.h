#pragma once

#include <QAccessibleWidget>

class QWidget;

// What a screen reader hears of a window of the program's own that is a
// plain widget (the chat and SMS windows, the ringing balloon, the drop
// area): the toolkit describes such a widget as an area inside a window
// (AT-SPI "filler"), so the reader announced no window at all when one
// opened. Read through this interface it is a window (AT-SPI "frame"),
// named by its title.
class AccessibleWindow : public QAccessibleWidget
{
public:
    explicit AccessibleWindow(QWidget *window);

    // Makes window read as a window. Called first in the window's
    // constructor: the toolkit keeps the first interface it made for a
    // widget for the widget's whole life. Its title is followed (see
    // followTitle).
    static void readAsWindow(QWidget *window);

    // Tells a screen reader each new title of window. The toolkit does not:
    // a reader keeps the name it first read, and a window whose title
    // changes (a question asked for another purpose, the main window's
    // states) was announced by its old title.
    static void followTitle(QWidget *window);

    // Tells a screen reader that object's name is what its interface now
    // gives, where the toolkit tells no change of it.
    static void tellNewName(QObject *object);
};
