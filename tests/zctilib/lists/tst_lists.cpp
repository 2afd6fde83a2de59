// The phonebook and the extensions list: server messages built into records
// off the library's thread, published as phone books and entry lists.
#include "ctitestsession.h"
#include "outlookapp.h"

#include <QTest>

namespace {

QString fixture(const char *name)
{
    QFile file(QStringLiteral(LISTS_DATA_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

using Numbers = QMap<QString, int>;

} // namespace

class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void phonebookEntries();
    void phonebookWithoutUsersIsOneEmptyBook();
    void itemsWithNothingInThemMakeNoEntry_data();
    void itemsWithNothingInThemMakeNoEntry();
    void extensionEntries();
    void ownMobileNumber();
    void twoLoginsReportEachBuildOnce();
    void supersededBuildIsNotReported();
    void addressBookOnLinuxLeavesServerBookAlone();

private:
    PhoneBookList deliverPhonebook(const QString &body);
    PhoneBookEntryList deliverExtenList(const QString &body, QString *mobile);

    std::unique_ptr<CtiTestSession> m_session;
};

void TestLists::init()
{
    m_session = std::make_unique<CtiTestSession>();
    QVERIFY(m_session->isValid());
    QVERIFY(m_session->logIn());
}

void TestLists::cleanup()
{
    m_session.reset();
}

PhoneBookList TestLists::deliverPhonebook(const QString &body)
{
    QSignalSpy &spy = m_session->spy("phonebookParsed(PhoneBookList)");
    if (!m_session->deliver(body) || (spy.isEmpty() && !spy.wait(TestWaits::kEventMs)))
        return {{PhoneBookEntryList(), QStringLiteral("no answer")}};
    return spy.first().first().value<PhoneBookList>();
}

PhoneBookEntryList TestLists::deliverExtenList(const QString &body, QString *mobile)
{
    QSignalSpy &spy = m_session->spy("extenListParsed(PhoneBookEntryList)");
    if (!m_session->deliver(body) || (spy.isEmpty() && !spy.wait(TestWaits::kEventMs)))
        return {};
    // The mobile number goes out first.
    const QSignalSpy &mobiles = m_session->spy("sigExtenMobileNumberRcvd(QString)");
    *mobile = mobiles.size() == 1 ? mobiles.first().first().toString() : QStringLiteral("not emitted once");
    return spy.first().first().value<PhoneBookEntryList>();
}

void TestLists::phonebookEntries()
{
    const PhoneBookList books = deliverPhonebook(fixture("phonebook.xml"));
    QCOMPARE(books.size(), 1);
    QCOMPARE(books.first().name, QStringLiteral("zphonebook"));
    const PhoneBookEntryList &entries = books.first().entries;
    // The last user has no end tag: nothing of it can be read, and an item
    // with nothing in it makes no entry.
    QCOMPARE(entries.size(), 3);

    const PhoneBookEntry &anna = entries.at(0);
    QCOMPARE(anna.contactId, QStringLiteral("11"));
    QCOMPARE(anna.displayName, QStringLiteral("Anna Bianchi"));
    QCOMPARE(anna.company, QStringLiteral("ACME"));
    QCOMPARE(anna.unit, QStringLiteral("Vendite"));
    QCOMPARE(anna.owner, QStringLiteral("201"));
    QCOMPARE(anna.contactType, QStringLiteral("1"));
    QCOMPARE(anna.numbers, (Numbers {{"3331112222", 1}, {"anna@acme.it", 2}, {"0212345", 0}}));
    QVERIFY(anna.exten.isEmpty());
    QVERIFY(anna.reserved.isEmpty());
    QVERIFY(!anna.reservedFlag);

    const PhoneBookEntry &rossi = entries.at(1);
    QVERIFY(rossi.firstName.isEmpty());
    // Values come with their entities decoded.
    QCOMPARE(rossi.lastName, QStringLiteral("Rossi & figli"));
    QCOMPARE(rossi.displayName, QStringLiteral(" Rossi & figli"));
    QVERIFY(rossi.company.isEmpty());
    QVERIFY(rossi.unit.isEmpty());
    QCOMPARE(rossi.contactType, QStringLiteral("-1"));
    // A repeated number keeps the type given last.
    QCOMPARE(rossi.numbers, (Numbers {{"06123", 1}}));

    QCOMPARE(entries.at(2).owner, QStringLiteral("abc"));
    QCOMPARE(entries.at(2).contactType, QStringLiteral("1"));
    QCOMPARE(entries.at(2).displayName, QStringLiteral("Ugo "));
}

void TestLists::phonebookWithoutUsersIsOneEmptyBook()
{
    QVERIFY(deliverPhonebook(fixture("phonebook.xml")).first().entries.size() == 3);
    const PhoneBookList books = deliverPhonebook(QStringLiteral("<Phonebook></Phonebook>"));
    QCOMPARE(books.size(), 1);
    QCOMPARE(books.first().name, QStringLiteral("zphonebook"));
    QVERIFY(books.first().entries.isEmpty());
}

void TestLists::itemsWithNothingInThemMakeNoEntry_data()
{
    QTest::addColumn<bool>("phonebook");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QStringList>("names");

    const QString anna = QStringLiteral("<User><ContactId>11</ContactId><First>Anna</First><Last>Bianchi</Last>"
                                        "<Contacts><Contact><Type>phone</Type><Value>0212345</Value></Contact></Contacts>"
                                        "</User>");
    const QString carla = QStringLiteral("<User><First>Carla</First><Last>Neri</Last><Contacts><Contact><Type>exten"
                                         "</Type><Value>202</Value></Contact></Contacts></User>");
    for (const bool phonebook : {true, false}) {
        const QString real = phonebook ? anna : carla;
        const QStringList named = {phonebook ? QStringLiteral("Anna Bianchi") : QStringLiteral("Carla Neri")};
        const char *list = phonebook ? "phonebook" : "extension list";
        QTest::addRow("%s: empty items around a user", list)
            << phonebook << QStringLiteral("<User></User>").repeated(3) + real + QStringLiteral("<User></User>")
            << named;
        QTest::addRow("%s: start tags only", list) << phonebook << QStringLiteral("<User>").repeated(500) << QStringList();
        QTest::addRow("%s: users nested in one another", list)
            << phonebook << QStringLiteral("<User>").repeated(50) + QStringLiteral("</User>").repeated(50) + real
            << named;
        QTest::addRow("%s: only empty contacts", list)
            << phonebook
            << QStringLiteral("<User><Contacts><Contact><Type>exten</Type><Value></Value></Contact><Contact></Contact>"
                              "</Contacts></User>")
                   + real
            << named;
        QTest::addRow("%s: nested contacts", list)
            << phonebook << QStringLiteral("<User><Contacts>") + QStringLiteral("<Contact>").repeated(40)
                   + QStringLiteral("</Contact>").repeated(40) + QStringLiteral("</Contacts></User>") + real
            << named;
    }
    // A phonebook contact with an owner and nothing else has nothing to
    // show either.
    QTest::newRow("phonebook: an owner alone") << true << QStringLiteral("<User><Owner>-1</Owner></User>") + anna
                                               << QStringList{"Anna Bianchi"};
}

// Items of a list with nothing in them, however they are nested, make no
// entry; the users with data keep theirs.
void TestLists::itemsWithNothingInThemMakeNoEntry()
{
    QFETCH(bool, phonebook);
    QFETCH(QString, items);
    QFETCH(QStringList, names);
    PhoneBookEntryList entries;
    if (phonebook) {
        entries = deliverPhonebook(QStringLiteral("<Phonebook>") + items + QStringLiteral("</Phonebook>")).first().entries;
    } else {
        QString mobile;
        entries = deliverExtenList(QStringLiteral("<ExtenList>") + items + QStringLiteral("</ExtenList>"), &mobile);
    }
    QStringList got;
    for (const PhoneBookEntry &entry : qAsConst(entries))
        got << entry.displayName;
    QCOMPARE(got, names);
}

void TestLists::extensionEntries()
{
    QString mobile;
    const PhoneBookEntryList entries = deliverExtenList(fixture("extenlist.xml"), &mobile);
    QCOMPARE(mobile, QStringLiteral("3339990000"));
    // The own extension's user gives no entry, nor does the last one, which
    // has no end tag and so nothing that can be read.
    QCOMPARE(entries.size(), 2);

    const PhoneBookEntry &carla = entries.at(0);
    QCOMPARE(carla.lastName, QStringLiteral("undefined"));
    QCOMPARE(carla.displayName, QStringLiteral("Carla undefined"));
    QCOMPARE(carla.company, QStringLiteral("ACME"));
    QCOMPARE(carla.unit, QStringLiteral("IT"));
    QCOMPARE(carla.owner, QStringLiteral("exten"));
    QCOMPARE(carla.contactType, QStringLiteral("0"));
    QCOMPARE(carla.exten, QStringLiteral("2202"));
    QVERIFY(carla.contactId.isEmpty());
    QCOMPARE(carla.numbers, (Numbers {{"202", 0}, {"2202", 0}, {"", 1}, {"c@acme.it", 2}}));

    const PhoneBookEntry &remo = entries.at(1);
    QCOMPARE(remo.owner, QStringLiteral("remoteExten"));
    QCOMPARE(remo.contactType, QStringLiteral("-3"));
    QCOMPARE(remo.exten, QStringLiteral("9301"));
}

void TestLists::ownMobileNumber()
{
    QString mobile;
    deliverExtenList(fixture("extenlist.xml"), &mobile);
    QCOMPARE(mobile, QStringLiteral("3339990000"));

    // Without the own extension the last known number is sent again.
    const QString others = QStringLiteral(
        "<ExtenList><User><First>A</First><Contacts><Contact><Type>exten</Type><Value>2010</Value></Contact>"
        "</Contacts></User></ExtenList>");
    QCOMPARE(deliverExtenList(others, &mobile).size(), 1);
    QCOMPARE(mobile, QStringLiteral("3339990000"));

    // The own extension without a mobile number clears it.
    const QString ownWithout = QStringLiteral(
        "<ExtenList><User><First>B</First><Contacts><Contact><Type>exten</Type><Value>201</Value></Contact>"
        "</Contacts></User></ExtenList>");
    QCOMPARE(deliverExtenList(ownWithout, &mobile).size(), 0);
    QCOMPARE(mobile, QString());
}

void TestLists::twoLoginsReportEachBuildOnce()
{
    QVERIFY(m_session->logIn());
    QVERIFY(m_session->logIn());
    QString mobile;
    QCOMPARE(deliverExtenList(fixture("extenlist.xml"), &mobile).size(), 2);
    QCOMPARE(deliverPhonebook(fixture("phonebook.xml")).first().entries.size(), 3);
    QTest::qWait(200);
    QCOMPARE(m_session->spy("phonebookParsed(PhoneBookList)").size(), 1);
    QCOMPARE(m_session->spy("extenListParsed(PhoneBookEntryList)").size(), 0);

    m_session->clearSpies();
    QVERIFY(m_session->deliver(fixture("extenlist.xml")));
    QVERIFY(m_session->spy("extenListParsed(PhoneBookEntryList)").wait(TestWaits::kEventMs));
    QTest::qWait(200);
    QCOMPARE(m_session->spy("extenListParsed(PhoneBookEntryList)").size(), 1);
    QCOMPARE(m_session->spy("sigExtenMobileNumberRcvd(QString)").size(), 1);
}

void TestLists::supersededBuildIsNotReported()
{
    QString big = QStringLiteral("<Phonebook>");
    for (int i = 0; i < 5000; ++i)
        big += QStringLiteral("<User><ContactId>%1</ContactId><First>F</First><Owner>1</Owner></User>").arg(i);
    big += QStringLiteral("</Phonebook>");
    const QByteArray both = ScriptedCtiServer::message(big) + ScriptedCtiServer::message(fixture("phonebook.xml"));

    QVERIFY(m_session->deliverRaw(both));
    QSignalSpy &spy = m_session->spy("phonebookParsed(PhoneBookList)");
    QVERIFY(spy.wait(TestWaits::kEventMs));
    QTest::qWait(300);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().value<PhoneBookList>().first().entries.size(), 3);
}

void TestLists::addressBookOnLinuxLeavesServerBookAlone()
{
    ZCtiLib &lib = m_session->lib();
    QVERIFY(!lib.isOutlookRequested());
    lib.enableOutlookContacts(true);
    lib.enableOutlookContacts(true);
    lib.enableOutlookContacts(false);
    lib.enableOutlookContacts(true);
    QVERIFY(lib.isOutlookRequested());
    QCOMPARE(lib.findChildren<OutlookApp *>().size(), 1);

    // Requested but unavailable: the source answers with nothing and the
    // server book is published alone, once.
    PhoneBookList books = deliverPhonebook(fixture("phonebook.xml"));
    QCOMPARE(books.size(), 1);
    QCOMPARE(books.first().name, QStringLiteral("zphonebook"));
    QCOMPARE(books.first().entries.size(), 3);
    QTest::qWait(200);
    QCOMPARE(m_session->spy("phonebookParsed(PhoneBookList)").size(), 1);

    // Not requested: published at once.
    lib.enableOutlookContacts(false);
    m_session->clearSpies();
    lib.triggerOutlookContacts();
    QSignalSpy &spy = m_session->spy("phonebookParsed(PhoneBookList)");
    QCOMPARE(spy.size(), 1);
    books = spy.first().first().value<PhoneBookList>();
    QCOMPARE(books.size(), 1);
    QCOMPARE(books.first().entries.size(), 3);
}

QTEST_GUILESS_MAIN(TestLists)
#include "tst_lists.moc"
