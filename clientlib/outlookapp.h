#ifndef OUTLOOKAPP_H
#define OUTLOOKAPP_H

#include "zctirecords.h"

#include <QObject>

#include <memory>

class AddressBookBackend;
class OutlookAppThread;

// Source of the desktop address book's contacts: owns the thread that reads
// them and forwards every complete read.
class OutlookApp : public QObject
{
    Q_OBJECT
public:
    // Reads the platform's own address book.
    explicit OutlookApp(QObject *parent);
    // Reads backend, which must outlive this object.
    OutlookApp(AddressBookBackend *backend, QObject *parent);
    ~OutlookApp() override;

    void refreshContacts();

signals:
    void sigContactsChanged(PhoneBookEntryList contacts);

private:
    void startReader(AddressBookBackend *backend);

    std::unique_ptr<AddressBookBackend> m_ownBackend;
    OutlookAppThread *m_thread = nullptr;
};

#endif // OUTLOOKAPP_H
