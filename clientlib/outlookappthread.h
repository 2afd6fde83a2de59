#ifndef OUTLOOKAPPTHREAD_H
#define OUTLOOKAPPTHREAD_H

#include "zctirecords.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class AddressBookBackend;

// Reads the contacts of the desktop address book in a thread of its own,
// one complete read per request. Requests are not queued: any number of
// them made while a read runs cause exactly one more read after it.
class OutlookAppThread : public QThread
{
    Q_OBJECT
public:
    // backend must outlive this object.
    explicit OutlookAppThread(AddressBookBackend *backend, QObject *parent = nullptr);
    ~OutlookAppThread() override;

public slots:
    void askForContactsUpdate();

signals:
    void sigContactsChanged(PhoneBookEntryList contacts);

protected:
    void run() override;

private:
    bool quitRequested();
    // Empty list and *aborted set when the object is being destroyed.
    PhoneBookEntryList readContacts(bool *aborted);

    AddressBookBackend *m_backend;
    bool m_quit = false;
    bool m_request = false;
    QMutex m_mutex;
    QWaitCondition m_wakeUp;
};

#endif // OUTLOOKAPPTHREAD_H
