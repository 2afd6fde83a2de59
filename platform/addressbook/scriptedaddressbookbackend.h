#ifndef SCRIPTEDADDRESSBOOKBACKEND_H
#define SCRIPTEDADDRESSBOOKBACKEND_H

#include "addressbookbackend.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>

// An address book played by a test: the test sets the items, whether the
// book opens at all, and can slow down or stop a read at a chosen item to
// see what the reader does meanwhile. All members are thread-safe: the test
// drives it from its own thread while the reader calls it from another.
class ScriptedAddressBookBackend : public AddressBookBackend
{
    Q_OBJECT
public:
    explicit ScriptedAddressBookBackend(QObject *parent = nullptr);
    ~ScriptedAddressBookBackend() override;

    bool open() override;
    int count() override;
    AddressBookItemProperties item(int index) override;
    void close() override;

    void setAvailable(bool available);
    void setItems(const QList<AddressBookItemProperties> &items);
    // Each item() call sleeps this long first.
    void setItemDelay(int msecs);
    // The next read of item index waits until releaseHeldRead().
    void holdReadAt(int index);
    // True once a reader waits at the held item (false after timeoutMs).
    bool waitUntilReadHeld(int timeoutMs);
    void releaseHeldRead();
    // When item index is read, the folder's items are replaced by these
    // (an item added or removed while the reader walks the folder).
    void replaceItemsWhenReading(int index, const QList<AddressBookItemProperties> &items);

    int openCount() const;
    int closeCount() const;
    int itemReads() const;
    bool isOpen() const;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_holdChanged;
    bool m_available = true;
    bool m_open = false;
    QList<AddressBookItemProperties> m_items;
    int m_itemDelay = 0;
    int m_holdIndex = 0;
    bool m_holding = false;
    int m_replaceIndex = 0;
    QList<AddressBookItemProperties> m_replacement;
    int m_openCount = 0;
    int m_closeCount = 0;
    int m_itemReads = 0;
};

#endif // SCRIPTEDADDRESSBOOKBACKEND_H
