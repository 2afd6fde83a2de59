#pragma once

#include <QString>

class QDialog;
class QInputDialog;
class QMessageBox;
class QWidget;

// The width a small window needs for the window manager to show its title
// whole. A message box or a question for a number is as wide as its text
// and buttons, often narrower than its title: the window manager then cut
// the title in the middle ("ZelvanoCTI - C… a applicazione").
class TitleRoom
{
public:
    // The title's width in the bold application font, as title bars draw
    // it, with room for the frame's icon and buttons, at most what the
    // window's screen has.
    static int widthFor(const QString &title, const QWidget *window);

    // Makes the box at least as wide as its title needs. Both kinds set
    // their own size from their layout's needs as they are shown: the room
    // goes into their layout. Call it again after a new title.
    static void fit(QMessageBox *box);
    // The question's label must be set first.
    static void fit(QInputDialog *dialog);
    // A dialog of the program's own, sized by its layout.
    static void fit(QDialog *dialog);
};
