#include "mainwindow/zpgui.h"

#include "mainwindow/linetaborder.h"

#include "calls/accessiblenames.h"
#include "directory/accessiblewindow.h"
#include "directory/dlgcontactedit.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeView>

#include <utility>

void ZPGui::setupAccessibility()
{
    // Each list is named after its tab, as a sighted user knows it.
    const std::pair<QTreeView *, QWidget *> views[] = {
        {tvFavourites, favouritesTabWidget},
        {tvExtensions, extTabWidget},
        {tvContacts, contactsTabWidget},
        {tvCdr, cdrTabWidget},
    };
    for (const auto &view : views)
        view.first->setAccessibleName(tabContactsWidget->tabText(tabContactsWidget->indexOf(view.second)));
    // The area of the tabs and the call log's search field both have the
    // description "Cerca contatto", which named them both: each has a name
    // of its own (the call log's search finds calls, not contacts).
    tabContactsWidget->setAccessibleName(tr("Contatti e chiamate"));
    txtCdrSearch->setAccessibleName(tr("Cerca nel registro chiamate"));
    AccessibleNames::nameControls(this);
    // Windows whose titles change after they are made: the window's own
    // states, the transfer question (blind or attended) and the contact
    // editor (adding or editing).
    AccessibleWindow::followTitle(this);
    AccessibleWindow::followTitle(&m_transferDialog);
    AccessibleWindow::followTitle(m_contactEditDialog);
    // The softphone's level sliders have no text or tooltip of their own:
    // a screen reader would say only "slider".
    hsldOutputAudio->setAccessibleName(tr("Volume dell'altoparlante"));
    hsldInputAudio->setAccessibleName(tr("Volume del microfono"));

    // The lines open between the controls above them (the volume sliders
    // close the form's order) and the directory tabs below, and the
    // keyboard meets them there.
    m_lineTabOrder = new LineTabOrder(vLineLayout, hsldInputAudio);
}
