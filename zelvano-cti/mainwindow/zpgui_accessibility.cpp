#include "mainwindow/zpgui.h"

#include "mainwindow/linetaborder.h"

#include "calls/accessiblenames.h"
#include "directory/accessiblewindow.h"
#include "directory/dlgcontactedit.h"
#include "settings/tabrowname.h"

#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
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
    TabRowName::follow(tabContactsWidget);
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

    // A key of the keypad clicked with the mouse leaves the keyboard in the
    // number field, where its digit went: kept by the key, the digits typed
    // next went nowhere (no tone into the call, no text). A key reached with
    // Tab keeps it, and presses the digits typed on it (see eventFilter).
    for (QPushButton *key : {bt0, bt1, bt2, bt3, bt4, bt5, bt6, bt7, bt8, bt9, btAst, btPound}) {
        key->setFocusPolicy(Qt::TabFocus);
        key->installEventFilter(this);
    }

    // The lines open between the controls above them (the volume sliders
    // close the form's order) and the directory tabs below, and the
    // keyboard meets them there.
    m_lineTabOrder = new LineTabOrder(vLineLayout, hsldInputAudio);
}

void ZPGui::enableNumberField(bool enabled)
{
    if (!enabled) {
        const bool hadKeyboard = focusWidget() == edtCallerNumber;
        edtCallerNumber->setEnabled(false);
        // Qt hands the keyboard on to the next control, and on again as the
        // call button is disabled too: it came to rest on the keypad's first
        // key, where a number typed once the session was back went into the
        // field, but Return placed no call. The keyboard waits on the window
        // itself, where keys change nothing.
        if (hadKeyboard) {
            setFocus(Qt::OtherFocusReason);
            m_numberFieldKeyboardParked = true;
        }
        return;
    }
    edtCallerNumber->setEnabled(true);
    // Back to the field, unless the user has put it elsewhere meanwhile.
    if (m_numberFieldKeyboardParked && focusWidget() == this)
        edtCallerNumber->setFocus(Qt::OtherFocusReason);
    m_numberFieldKeyboardParked = false;
}

void ZPGui::showConnectionLamp(bool connected)
{
    lblLedStatus->setPixmap((connected ? m_iconLedGreen : m_iconLedGray).pixmap(18, 18));
    lblLedStatus->setAccessibleName(connected ? tr("Server CTI connesso") : tr("Server CTI non connesso"));
}

void ZPGui::showQueueLamp(QueueLamp state)
{
    const QIcon *colour = &m_iconLedGray;
    QString name = tr("Stato delle code non disponibile");
    switch (state) {
    case QueueLamp::Unknown:
        break;
    case QueueLamp::Active:
        colour = &m_iconLedGreen;
        name = tr("Code attive");
        break;
    case QueueLamp::SomePaused:
        colour = &m_iconLedOrange;
        name = tr("In pausa su alcune code");
        break;
    case QueueLamp::AllPaused:
        colour = &m_iconLedRed;
        name = tr("In pausa su tutte le code");
        break;
    }
    lblLedQueueStatus->setPixmap(colour->pixmap(18, 18));
    lblLedQueueStatus->setAccessibleName(name);
}
