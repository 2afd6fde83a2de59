// The address-book reader thread over the scripted address book.
#include "outlookapp.h"
#include "scriptedaddressbookbackend.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The names are laid over a copy of extra. An empty name leaves its key out instead of storing an
// empty string, so contact(QString(), "Verdi") has no FirstName property at all.
AddressBookItemProperties contact(const QString &first, const QString &last,
                                  const AddressBookItemProperties &extra = {})
{
    AddressBookItemProperties item = extra;
    if (!first.isEmpty())
        item.insert(QStringLiteral("FirstName"), first);
    if (!last.isEmpty())
        item.insert(QStringLiteral("LastName"), last);
    return item;
}

AddressBookItemProperties withMobile(const QString &first, const QString &number)
{
    return contact(first, QStringLiteral("Rossi"), {{QStringLiteral("MobileTelephoneNumber"), number}});
}

// Takes the first argument of the emission at index. The index must be below spy.size(), so the
// callers first wait for the signal to arrive.
PhoneBookEntryList contactsOf(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<PhoneBookEntryList>();
}

} // namespace

// Each test scripts its own book, hands it to a new OutlookApp and watches sigContactsChanged
// through a spy. The book is declared before the app so that it is destroyed after it: the reader
// may still use and close the book while the app is being destroyed.
class TestOutlookApp : public QObject
{
    Q_OBJECT

private slots:
    void readsContactsAsEntries();
    void itemsAreFiltered_data();
    void itemsAreFiltered();
    void emptyFolderAnswersEmptyList();
    void unavailableBookAnswersEveryRequestWithEmptyList();
    void linuxBookAnswersEmptyList();
    void requestsDuringReadCollapseIntoOneMoreRead();
    void changeNoticeAsksForRead();
    void itemsAddedDuringReadAreRead();
    void destructionWhileReadingEndsPromptly();
    void destructionWhileWaitingEndsPromptly();
};

void TestOutlookApp::readsContactsAsEntries()
{
    ScriptedAddressBookBackend book;
    book.setItems({contact(QStringLiteral("Anna"), QStringLiteral("Bianchi"),
                           {{QStringLiteral("CompanyName"), QStringLiteral("ACME")},
                            {QStringLiteral("EntryID"), QStringLiteral("00AB")},
                            {QStringLiteral("Email1Address"), QStringLiteral("anna@acme.it")},
                            {QStringLiteral("Email3Address"), QStringLiteral("a.b@home.it")},
                            {QStringLiteral("MobileTelephoneNumber"), QStringLiteral("3331234567")},
                            {QStringLiteral("HomeTelephoneNumber"), QStringLiteral("021234")},
                            {QStringLiteral("Home2TelephoneNumber"), QStringLiteral("021235")},
                            {QStringLiteral("Business2TelephoneNumber"), QStringLiteral("021236")},
                            {QStringLiteral("BusinessTelephoneNumber"), QStringLiteral("021237")},
                            {QStringLiteral("CompanyMainTelephoneNumber"), QStringLiteral("021238")}})});
    OutlookApp app(&book, nullptr);
    // The spy must be in place before the request, as it records nothing emitted before it was
    // connected.
    QSignalSpy spy(&app, &OutlookApp::sigContactsChanged);

    app.refreshContacts();
    // wait() runs this thread's event loop and succeeds on an emission that arrives while it runs.
    // An answer given inside refreshContacts() itself would be recorded too early, and this wait
    // would time out.
    QVERIFY(spy.wait(TestWaits::kEventMs));
    const PhoneBookEntryList list = contactsOf(spy, 0);
    QCOMPARE(list.size(), 1);
    const PhoneBookEntry &e = list.first();
    QCOMPARE(e.firstName, QStringLiteral("Anna"));
    QCOMPARE(e.lastName, QStringLiteral("Bianchi"));
    QCOMPARE(e.displayName, QStringLiteral("Anna Bianchi"));
    QCOMPARE(e.company, QStringLiteral("ACME"));
    QCOMPARE(e.contactId, QStringLiteral("00AB"));
    // No property of the item supplies -2; the reader fills in owner and contactType with this
    // fixed value for address-book contacts.
    QCOMPARE(e.owner, QStringLiteral("-2"));
    QCOMPARE(e.contactType, QStringLiteral("-2"));
    QVERIFY(e.unit.isEmpty());
    QVERIFY(e.exten.isEmpty());
    // E-mail addresses carry type 2 and telephone numbers type 0, the mobile one included. The
    // whole map is compared, so an absent property such as Email2Address must not leave an entry
    // with an empty key.
    const QMap<QString, int> expected {
        {QStringLiteral("anna@acme.it"), 2}, {QStringLiteral("a.b@home.it"), 2},
        {QStringLiteral("3331234567"), 0},   {QStringLiteral("021234"), 0},
        {QStringLiteral("021235"), 0},       {QStringLiteral("021236"), 0},
        {QStringLiteral("021237"), 0},       {QStringLiteral("021238"), 0},
    };
    QCOMPARE(e.numbers, expected);
}

// An item is kept if it has a name and at least one telephone number; the rows take away one or
// the other. For rows that are not kept the displayName column is not looked at.
void TestOutlookApp::itemsAreFiltered_data()
{
    QTest::addColumn<AddressBookItemProperties>("item");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("displayName");

    QTest::newRow("mobile only is a fixed number")
        << withMobile(QStringLiteral("Ugo"), QStringLiteral("333")) << true << QStringLiteral("Ugo Rossi");
    // Both names are there, but an address is no telephone number, so the item is dropped.
    QTest::newRow("e-mail only")
        << contact(QStringLiteral("Ugo"), QStringLiteral("Rossi"),
                   {{QStringLiteral("Email1Address"), QStringLiteral("u@r.it")}})
        << false << QString();
    QTest::newRow("no names") << AddressBookItemProperties {{QStringLiteral("MobileTelephoneNumber"),
                                                              QStringLiteral("333")}}
                              << false << QString();
    QTest::newRow("not a contact") << AddressBookItemProperties() << false << QString();
    // The display name is first name, space, last name without trimming, so an absent first name
    // leaves the space in front: " Verdi".
    QTest::newRow("last name only")
        << contact(QString(), QStringLiteral("Verdi"), {{QStringLiteral("BusinessTelephoneNumber"),
                                                         QStringLiteral("06")}})
        << true << QStringLiteral(" Verdi");
}

void TestOutlookApp::itemsAreFiltered()
{
    QFETCH(AddressBookItemProperties, item);
    QFETCH(bool, kept);
    QFETCH(QString, displayName);

    ScriptedAddressBookBackend book;
    book.setItems({item});
    OutlookApp app(&book, nullptr);
    QSignalSpy spy(&app, &OutlookApp::sigContactsChanged);
    app.refreshContacts();
    // A dropped item still ends in a signal, with an empty list, so this wait holds for both kinds
    // of row.
    QVERIFY(spy.wait(TestWaits::kEventMs));
    const PhoneBookEntryList list = contactsOf(spy, 0);
    QCOMPARE(list.size(), kept ? 1 : 0);
    if (kept) {
        QCOMPARE(list.first().displayName, displayName);
        // The kept rows hold telephone numbers and no addresses, hence type 0 throughout.
        for (int type : list.first().numbers)
            QCOMPARE(type, 0);
    }
}

void TestOutlookApp::emptyFolderAnswersEmptyList()
{
    ScriptedAddressBookBackend book;
    OutlookApp app(&book, nullptr);
    QSignalSpy spy(&app, &OutlookApp::sigContactsChanged);
    app.refreshContacts();
    QVERIFY(spy.wait(TestWaits::kEventMs));
    QVERIFY(contactsOf(spy, 0).isEmpty());
    // With nothing in the folder the reader must answer without trying to fetch an item.
    QCOMPARE(book.itemReads(), 0);
}

void TestOutlookApp::unavailableBookAnswersEveryRequestWithEmptyList()
{
    ScriptedAddressBookBackend book;
    book.setAvailable(false);
    // This contact would pass the filter, so an empty answer can come only from the book being
    // unavailable.
    book.setItems({withMobile(QStringLiteral("Ugo"), QStringLiteral("333"))});
    {
        // The inner scope ends the app before the counters are read, so a close made during
        // destruction would be counted too.
        OutlookApp app(&book, nullptr);
        QSignalSpy spy(&app, &OutlookApp::sigContactsChanged);
        for (int i = 1; i <= 2; ++i) {
            app.refreshContacts();
            // Waiting for the answer before the next request keeps the two requests from
            // collapsing into one read.
            QTRY_COMPARE(spy.size(), i);
            QVERIFY(contactsOf(spy, i - 1).isEmpty());
        }
    }
    // Two requests but one attempt to open: the failed open is not repeated. A book that did not
    // open is not closed either, so closeCount() stays 0.
    QCOMPARE(book.openCount(), 1);
    QCOMPARE(book.itemReads(), 0);
    QCOMPARE(book.closeCount(), 0);
}

void TestOutlookApp::linuxBookAnswersEmptyList()
{
    QObject owner;
    // This constructor gets no scripted book, only a parent. The owner on the stack deletes the
    // app, and the spy, declared later, is gone by then.
    auto *app = new OutlookApp(&owner);
    QSignalSpy spy(app, &OutlookApp::sigContactsChanged);
    app->refreshContacts();
    QVERIFY(spy.wait(TestWaits::kEventMs));
    QVERIFY(contactsOf(spy, 0).isEmpty());
}

void TestOutlookApp::requestsDuringReadCollapseIntoOneMoreRead()
{
    ScriptedAddressBookBackend book;
    book.setItems({withMobile(QStringLiteral("A"), QStringLiteral("1")),
                   withMobile(QStringLiteral("B"), QStringLiteral("2")),
                   withMobile(QStringLiteral("C"), QStringLiteral("3"))});
    OutlookApp app(&book, nullptr);
    QSignalSpy spy(&app, &OutlookApp::sigContactsChanged);

    // The hold falls inside the read of three items, so what follows arrives while the reader is
    // busy and not before or after its pass.
    book.holdReadAt(2);
    app.refreshContacts();
    QVERIFY(book.waitUntilReadHeld(TestWaits::kEventMs));
    // Requests and change notices while the read is held: none may block.
    app.refreshContacts();
    // A change notice asks for a read just as refreshContacts() does, so the two kinds are mixed
    // here and must collapse together.
    emit book.sigItemsChanged();
    app.refreshContacts();
    emit book.sigItemsChanged();
    book.releaseHeldRead();

    // One signal is the held read's own answer; the second stands for all four requests made
    // during it. Without collapsing there would be five.
    QTRY_COMPARE(spy.size(), 2);
    // Nothing further is pending: the next request gives exactly one read.
    app.refreshContacts();
    QTRY_COMPARE(spy.size(), 3);
    // QTRY_COMPARE returns as soon as the count is 3. The extra 100 ms give a surplus read time to
    // show itself as a fourth signal.
    QTest::qWait(100);
    QCOMPARE(spy.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(contactsOf(spy, i).size(), 3);
    // Three reads of three items each: the held one, the collapsed one and the last one. More than
    // 9 would mean that a pass was repeated without a signal.
    QCOMPARE(book.itemReads(), 9);
}

void TestOutlookApp::changeNoticeAsksForRead()
{
    ScriptedAddressBookBackend book;
    OutlookApp app(&book, nullptr);
    QSignalSpy spy(&app, &OutlookApp::sigContactsChanged);
    // The notice is connected once the book is open; the first read shows it.
    app.refreshContacts();
    QVERIFY(spy.wait(TestWaits::kEventMs));

    // The first answer was empty, so the single contact in the second one proves a new read. No
    // refreshContacts() is called here; the notice alone has to cause it.
    book.setItems({withMobile(QStringLiteral("Ugo"), QStringLiteral("333"))});
    emit book.sigItemsChanged();
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(contactsOf(spy, 1).size(), 1);
}

void TestOutlookApp::itemsAddedDuringReadAreRead()
{
    ScriptedAddressBookBackend book;
    book.setItems({withMobile(QStringLiteral("A"), QStringLiteral("1"))});
    // The folder grows from one item to three while it is being read. A reader that took the count
    // once at the start would stop after A, so it has to look at the count again as it goes on.
    book.replaceItemsWhenReading(1, {withMobile(QStringLiteral("A"), QStringLiteral("1")),
                                     withMobile(QStringLiteral("B"), QStringLiteral("2")),
                                     withMobile(QStringLiteral("C"), QStringLiteral("3"))});
    OutlookApp app(&book, nullptr);
    QSignalSpy spy(&app, &OutlookApp::sigContactsChanged);
    app.refreshContacts();
    QVERIFY(spy.wait(TestWaits::kEventMs));
    const PhoneBookEntryList list = contactsOf(spy, 0);
    // This is the first answer: the added items must be in the running pass, not in a later one.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(2).firstName, QStringLiteral("C"));
}

void TestOutlookApp::destructionWhileReadingEndsPromptly()
{
    ScriptedAddressBookBackend book;
    QList<AddressBookItemProperties> items;
    for (int i = 0; i < 2000; ++i)
        items.append(withMobile(QString::number(i), QString::number(i)));
    book.setItems(items);
    book.setItemDelay(10); // a complete read would take 20 s

    auto app = std::make_unique<OutlookApp>(&book, nullptr);
    QSignalSpy spy(app.get(), &OutlookApp::sigContactsChanged);
    app->refreshContacts();
    // Makes sure the pass is really under way; otherwise the app could be destroyed before the
    // reader touched an item.
    QTRY_VERIFY(book.itemReads() >= 3);

    QElapsedTimer timer;
    timer.start();
    app.reset();
    QVERIFY2(timer.elapsed() < 5000, "the reader did not stop between items");
    // A read that was broken off sends no partial list, which a receiver could take for the
    // complete address book.
    QCOMPARE(spy.size(), 0);
    // Checked directly after reset() with no waiting, so the destructor must return only when the
    // reader thread has closed the book.
    QCOMPARE(book.closeCount(), 1);
    QVERIFY(!book.isOpen());
}

void TestOutlookApp::destructionWhileWaitingEndsPromptly()
{
    ScriptedAddressBookBackend book;
    auto app = std::make_unique<OutlookApp>(&book, nullptr);
    QSignalSpy spy(app.get(), &OutlookApp::sigContactsChanged);
    app->refreshContacts();
    QVERIFY(spy.wait(TestWaits::kEventMs));
    // The request flag is clear again and the reader waits: it must wake up.
    app.reset();
    QCOMPARE(book.closeCount(), 1);
}

// The main function creates a QCoreApplication, which supplies the event loop the spies wait in,
// without needing a display.
QTEST_GUILESS_MAIN(TestOutlookApp)
#include "tst_outlookapp.moc"
