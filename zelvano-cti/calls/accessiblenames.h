#pragma once

#include <QString>

#include <functional>

class QWidget;

// What a screen reader says of a control is its accessible name, then its
// role, then its description. A button drawn as an icon has no text, so
// the toolkit names it with nothing ("button"), and it describes a widget
// with its tooltip as written, markup and all. These helpers give such
// controls the words of their tooltips.
namespace AccessibleNames {

// The words of a tooltip or a description: rich text loses its markup,
// line breaks become blanks.
QString plainText(const QString &text);

// Under root (itself included): every button without a text of its own is
// named with its tooltip's words (or, without a tooltip, its description's),
// every tooltip in rich text gives its words as the description, and a
// control that takes the keyboard with a description but no name is named
// with the description. Names and descriptions the code gave stay; those
// given here follow the tooltips as they change.
void nameControls(QWidget *root);

// A call line is a group of controls: when the keyboard enters it from
// outside, the control that takes the focus carries the line's name before
// its own (lineName asked at that moment), so the line is heard whichever
// of its controls Tab or Shift+Tab reaches first; moving on gives the
// control its own name back.
void nameOnEntry(QWidget *line, std::function<QString()> lineName);

// The line's state changed: the control that carries the line's name says
// the new one, the line's control that has the focus as well as a control
// outside the line told of it (tellWhereTheKeyboardIs).
void renameFocused(QWidget *line);

// A call's line changed (held, taken back, a transfer started or called
// off) while the keyboard is outside it: F5, Ctrl+F5, F6, F7 and Delete work
// in the whole program, in the number field, a list or another window, as
// on the line. The control the keyboard is on (or comes back to once a
// question is answered) carries the line's name, as nameOnEntry gives it,
// before its own until the keyboard leaves it, as a line's control carries
// it; the name follows the line's state and goes when the line goes. A
// screen reader is told each new name.
void tellWhereTheKeyboardIs(QWidget *line);

} // namespace AccessibleNames
