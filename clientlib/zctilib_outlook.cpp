// The desktop address book as a second phone book of ZCtiLib.
#include "zctilib.h"

#include "outlookapp.h"

void ZCtiLib::enableOutlookContacts(bool requested)
{
    // The OutlookApp is made on the first switch from off to on; switching off keeps it, so a
    // later request reuses it.
    if (requested && requested != m_outlookRequested && !m_outlookApp) {
        m_outlookApp = new OutlookApp(this);
        connect(m_outlookApp, &OutlookApp::sigContactsChanged, this, &ZCtiLib::onOutlookPhoneBookUpdated,
                Qt::UniqueConnection);
    }
    m_outlookRequested = requested;
}

bool ZCtiLib::isOutlookRequested()
{
    return m_outlookRequested;
}

void ZCtiLib::triggerOutlookContacts()
{
    m_outlookContactsList.clear();
    // When requested, updateContactsBook waits for onOutlookPhoneBookUpdated; otherwise it runs at
    // once, with the list already emptied.
    if (m_outlookRequested)
        m_outlookApp->refreshContacts();
    else
        updateContactsBook();
}

void ZCtiLib::onOutlookPhoneBookUpdated(PhoneBookEntryList list)
{
    // Replaces the earlier list rather than adding to it.
    m_outlookContactsList = list;
    updateContactsBook();
}
