#pragma once

class QTabWidget;

// The toolkit names a row of tabs by its current tab and tells no change of
// that name when another tab becomes current (chosen by a shortcut, Ctrl+Tab
// or the mouse): a screen reader kept saying the tab it had first read
// ("Impostazioni CTI" on "Azioni automatiche"). The row's new name is told
// at each change, as a window's new title is.
class TabRowName
{
public:
    static void follow(QTabWidget *tabs);
};
