#pragma once

class QMenu;

// Entries (QActions) that outlive the menus showing them: the directory's
// fixed entries are put into a menu made anew at each opening and deleted
// after it. The toolkit gives an entry one accessible object, tied to the
// first menu that showed it, so a screen reader was told that first menu's
// entries at the next opening, and nothing at all once it was gone.
class ReusedMenuEntries
{
public:
    // Makes each entry of menu read as this menu's: the accessible object an
    // earlier menu left is dropped, and the toolkit makes a new one as the
    // menu is read. Called after the menu is filled, before it is shown.
    static void readAsEntriesOf(QMenu *menu);
};
