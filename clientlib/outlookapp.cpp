#include "outlookapp.h"

#include "linuxaddressbookbackend.h"
#include "outlookappthread.h"

OutlookApp::OutlookApp(QObject *parent)
    : QObject(parent)
    , m_ownBackend(std::make_unique<LinuxAddressBookBackend>())
{
    startReader(m_ownBackend.get());
}

OutlookApp::OutlookApp(AddressBookBackend *backend, QObject *parent)
    : QObject(parent)
{
    startReader(backend);
}

OutlookApp::~OutlookApp()
{
    // The reader goes first: it still uses the backend until it has ended.
    delete m_thread;
}

void OutlookApp::startReader(AddressBookBackend *backend)
{
    // The reader's lists cross threads through queued connections.
    registerZCtiRecordTypes();
    m_thread = new OutlookAppThread(backend, this);
    connect(m_thread, &OutlookAppThread::sigContactsChanged, this, &OutlookApp::sigContactsChanged);
    m_thread->start(QThread::InheritPriority);
}

void OutlookApp::refreshContacts()
{
    m_thread->askForContactsUpdate();
}
