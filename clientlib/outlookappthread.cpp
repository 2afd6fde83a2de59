#include "outlookappthread.h"

#include "ctidebugtrace.h"

#include "addressbookbackend.h"

#include <QMutexLocker>

namespace {

const char *const kTelephoneProperties[] = {
    "MobileTelephoneNumber", "HomeTelephoneNumber", "Home2TelephoneNumber",
    "Business2TelephoneNumber", "BusinessTelephoneNumber", "CompanyMainTelephoneNumber",
};
const char *const kEmailProperties[] = {"Email1Address", "Email2Address", "Email3Address"};

} // namespace

OutlookAppThread::OutlookAppThread(AddressBookBackend *backend, QObject *parent)
    : QThread(parent)
    , m_backend(backend)
{
}

OutlookAppThread::~OutlookAppThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_quit = true;
        m_wakeUp.wakeAll();
    }
    wait();
}

void OutlookAppThread::askForContactsUpdate()
{
    QMutexLocker lock(&m_mutex);
    m_request = true;
    m_wakeUp.wakeAll();
}

bool OutlookAppThread::quitRequested()
{
    QMutexLocker lock(&m_mutex);
    return m_quit;
}

void OutlookAppThread::run()
{
    // Without an address book every request is still answered, with an
    // empty list, so that the server phonebook gets published anyway.
    const bool opened = m_backend->open();
    if (opened)
        connect(m_backend, &AddressBookBackend::sigItemsChanged, this,
                &OutlookAppThread::askForContactsUpdate, Qt::UniqueConnection);
    else
        qCDebug(ctiDebugTrace) << Q_FUNC_INFO << "Unable to initialize Outlook...";

    for (;;) {
        QMutexLocker lock(&m_mutex);
        // The quit flag is tested before waiting too: it may have been set
        // while the previous read ran, and nobody would wake us again.
        while (!m_request && !m_quit)
            m_wakeUp.wait(&m_mutex);
        if (m_quit)
            break;
        m_request = false;
        lock.unlock();

        // The read runs without the lock, so a request made meanwhile only
        // marks one more read instead of blocking its caller.
        bool aborted = false;
        const PhoneBookEntryList contacts = opened ? readContacts(&aborted) : PhoneBookEntryList();
        if (aborted)
            break;
        emit sigContactsChanged(contacts);
    }

    if (opened) {
        disconnect(m_backend, &AddressBookBackend::sigItemsChanged, this,
                   &OutlookAppThread::askForContactsUpdate);
        m_backend->close();
    }
}

PhoneBookEntryList OutlookAppThread::readContacts(bool *aborted)
{
    PhoneBookEntryList contacts;
    int count = m_backend->count();
    // Items added or removed during the read move its end.
    for (int i = 1; i <= count; ++i) {
        if (quitRequested()) {
            *aborted = true;
            return {};
        }
        const AddressBookItemProperties item = m_backend->item(i);
        count = m_backend->count();

        // Items that are not contacts (distribution lists) carry no names
        // and are passed over here.
        const QString firstName = item.value(QStringLiteral("FirstName"));
        const QString lastName = item.value(QStringLiteral("LastName"));
        if (firstName.isEmpty() && lastName.isEmpty())
            continue;

        PhoneBookEntry entry;
        entry.firstName = firstName;
        entry.lastName = lastName;
        entry.displayName = firstName + QLatin1Char(' ') + lastName;
        entry.company = item.value(QStringLiteral("CompanyName"));
        entry.contactId = item.value(QStringLiteral("EntryID"));
        entry.owner = QStringLiteral("-2");
        entry.contactType = QString::number(ContactTypeOutlook);
        for (const char *name : kEmailProperties) {
            const QString address = item.value(QLatin1String(name));
            if (!address.isEmpty())
                entry.numbers.insert(address, NumberTypeEmail);
        }
        bool hasTelephone = false;
        for (const char *name : kTelephoneProperties) {
            const QString number = item.value(QLatin1String(name));
            if (!number.isEmpty()) {
                entry.numbers.insert(number, NumberTypeFixed);
                hasTelephone = true;
            }
        }
        if (hasTelephone)
            contacts.append(entry);
    }
    return contacts;
}
