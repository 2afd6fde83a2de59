// The directory's models built from recorded server lists: contact and
// extension rows with their roles, the number lookup, and the contacts
// build on the thread pool.
#include "recordedlists.h"

#include "directory/contactlookup.h"
#include "directory/contactsmodel.h"
#include "directory/contactsmodelbuilder.h"
#include "directory/directoryroles.h"
#include "directory/extensionrows.h"
#include "directory/zctiextendetails.h"

#include <QTest>
#include <QThread>
#include <QSignalSpy>

// Compares the rows, roles and lookup results built from phone book and extension lists with fixed
// expected values. QTest runs initTestCase first; it parses the fixtures into members that the
// later tests only read. A function ending in _data supplies the rows for the test of the same
// name. Tests build their own models from those lists, so one that removes a row or overwrites a
// role does not disturb the next. The last two start background builds and judge them by the
// modelReady signals a spy has recorded.
class TestDirectoryModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void contactRows_data();
    void contactRows();
    void contactNumberRows();
    void lookup_data();
    void lookup();
    void lookupFollowsModelChanges();
    void extensionRows();
    void rebuiltRowKeepsPresence_data();
    void rebuiltRowKeepsPresence();
    void extensionRecord();
    void extensionKey_data();
    void extensionKey();
    void newestBuildIsHandedOver();
    void builderGoneWhileBuilding();

private:
    PhoneBookList books() const;

    std::unique_ptr<RecordedLists> m_lists;
    // One book of five entries, as initTestCase checks. Tests address its contacts by row number,
    // so the order in the fixture matters.
    PhoneBookList m_serverBooks;
    // Three extensions. The first, 202 Carla Neri, is also the sample entry for the record and
    // presence tests.
    PhoneBookEntryList m_extensions;
};

void TestDirectoryModels::initTestCase()
{
    // Lets QSignalSpy keep the modelReady argument in a QVariant, from which
    // newestBuildIsHandedOver takes the pointer back.
    qRegisterMetaType<QStandardItemModel *>();
    m_lists = std::make_unique<RecordedLists>();
    m_serverBooks = m_lists->phonebook(RecordedLists::fixture("phonebook.xml"));
    // A failed QCOMPARE returns at once, so first() is never reached on an empty list. A failure
    // here also makes QTest skip the tests that follow.
    QCOMPARE(m_serverBooks.size(), 1);
    QCOMPARE(m_serverBooks.first().entries.size(), 5);
    m_extensions = m_lists->extensions(RecordedLists::fixture("extenlist.xml"));
    QCOMPARE(m_extensions.size(), 3);
}

// The server book and an Outlook book with one contact.
PhoneBookList TestDirectoryModels::books() const
{
    PhoneBookEntry outlook;
    outlook.contactId = QStringLiteral("00000000AB12");
    // The outer spaces are deliberate: the name column and the accessible text must drop them,
    // while the search text keeps them.
    outlook.firstName = QStringLiteral(" Sara ");
    outlook.lastName = QStringLiteral("Gialli");
    outlook.company = QStringLiteral("Gamma");
    outlook.contactType = QStringLiteral("-2");
    // Slash and dot must go when the number is cleaned, giving 00390255 in the search text.
    outlook.numbers.insert(QStringLiteral("0039/02.55"), NumberTypeFixed);
    PhoneBookList all = m_serverBooks;
    // Appended to a copy, so m_serverBooks keeps its single book. Coming after five server
    // entries, this contact lands in row 5.
    all.append(PhoneBook {{outlook}, QStringLiteral("outlookbook")});
    return all;
}

void TestDirectoryModels::contactRows_data()
{
    // The string columns from "kind" on are checked against the item in model column 0; "columns"
    // holds the texts of model columns 1 to 4. "owner" is the Number role of the contact's own
    // item, not one of its phone numbers.
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("contactId");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("accessible");
    QTest::addColumn<QString>("search");

    // The unit appears twice: at the end of the company text and in its own column. Numbers and
    // address belong to the search text only; the accessible text ends with the kind of contact
    // instead.
    QTest::newRow("personal") << 0 << QStringList {"Anna", "Bianchi", "ACME Vendite", "Vendite"} << "1" << "11"
                              << "201" << "Contatto personale" << "Anna Bianchi ACME Vendite Contatto personale"
                              << "Anna Bianchi ACME Vendite 021234 3331112222 Anna.Bianchi@acme.it";
    // With no unit the accessible text has two spaces before the kind, because the empty part
    // still gets its separator. The search text has a single space there.
    QTest::newRow("company book, no unit")
        << 1 << QStringList {"Marco", "Rossi", "Rossi Srl", ""} << "-1" << "12" << "-1" << "Contatto aziendale"
        << "Marco Rossi Rossi Srl  Contatto aziendale" << "Marco Rossi Rossi Srl 065551234 +393470000000";
    QTest::newRow("outlook, second book") << 5 << QStringList {"Sara", "Gialli", "Gamma", ""} << "-2"
                                          << "00000000AB12" << "" << "Contatto Outlook"
                                          << "Sara Gialli Gamma  Contatto Outlook" << " Sara  Gialli Gamma 00390255";
}

void TestDirectoryModels::contactRows()
{
    QFETCH(int, row);
    QFETCH(QStringList, columns);
    // The caller owns the model that buildContactsModel returns.
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(books()));
    QCOMPARE(model->rowCount(), 6);
    QCOMPARE(model->columnCount(), 5);
    QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Dettagli"));
    QCOMPARE(model->headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Dettagli Azienda"));
    // Model column 0 carries roles and no text, so column c is compared with list entry c - 1.
    for (int c = 1; c <= 4; ++c)
        QCOMPARE(model->index(row, c).data().toString(), columns.at(c - 1));
    const QStandardItem *kind = model->item(row, 0);
    QVERIFY(kind->text().isEmpty());
    QTEST(kind->data(DirectoryRoles::Kind).toString(), "kind");
    QTEST(kind->data(DirectoryRoles::ContactId).toString(), "contactId");
    QTEST(kind->data(DirectoryRoles::Number).toString(), "owner");
    QTEST(kind->toolTip(), "toolTip");
    QTEST(kind->accessibleText(), "accessible");
    QTEST(kind->data(DirectoryRoles::SearchText).toString(), "search");
}

void TestDirectoryModels::contactNumberRows()
{
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(books()));
    const QStandardItem *anna = model->item(0, 0);
    // Numbers are child rows of the column 0 item. The count is checked first because child()
    // returns null for a row that does not exist.
    QCOMPARE(anna->rowCount(), 3);
    // Key order of the entry's numbers; numbers cleaned, the address kept.
    const QStringList texts {"021234", "3331112222", "Anna.Bianchi@acme.it"};
    const QStringList spoken {"numero fisso 021234", "numero mobile 3331112222",
                              "indirizzo email Anna.Bianchi@acme.it"};
    for (int i = 0; i < 3; ++i) {
        const QStandardItem *number = anna->child(i);
        QCOMPARE(number->text(), texts.at(i));
        QCOMPARE(number->data(DirectoryRoles::Number).toString(), texts.at(i));
        // On a child row the Kind role is the number type: 0 fixed, 1 mobile, 2 e-mail. On the
        // contact's own item the same role holds the contact type, such as "-1".
        QCOMPARE(number->data(DirectoryRoles::Kind).toInt(), i);
        QCOMPARE(number->accessibleText(), spoken.at(i));
    }
    // A leading "+" stays.
    QCOMPARE(model->item(1, 0)->child(1)->text(), QStringLiteral("+393470000000"));
}

void TestDirectoryModels::lookup_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("details");

    // Expected name, company and unit for outcomes that carry no details.
    const QStringList none {"", "", ""};
    QTest::newRow("grouped number found by its digits")
        << "021234" << int(ContactLookup::Found) << QStringList {"Anna Bianchi", "ACME Vendite", "Vendite"};
    QTest::newRow("second number of a contact")
        << "0698765" << int(ContactLookup::Found) << QStringList {"Giulia Verdi", "ACME Acquisti", "Acquisti"};
    QTest::newRow("brackets, dots and slash")
        << "065551234" << int(ContactLookup::Found) << QStringList {"Marco Rossi", "Rossi Srl", ""};
    QTest::newRow("international mobile")
        << "+393470000000" << int(ContactLookup::Found) << QStringList {"Marco Rossi", "Rossi Srl", ""};
    QTest::newRow("e-mail address")
        << "Anna.Bianchi@acme.it" << int(ContactLookup::Found) << QStringList {"Anna Bianchi", "ACME Vendite", "Vendite"};
    // A match on a contact's owner has its own outcome and leaves the details empty. The next row
    // shows the same with 201, the owner of Anna's row in contactRows.
    QTest::newRow("owner of an earlier contact comes first") << "555" << int(ContactLookup::OwnerHit) << none;
    QTest::newRow("owner text") << "201" << int(ContactLookup::OwnerHit) << none;
    QTest::newRow("plain number") << "777" << int(ContactLookup::Found)
                                  << QStringList {"Ugo Proprietario", "", ""};
    // The searched text is not cleaned: "02 12-34" misses although its digits, 021234, are stored.
    QTest::newRow("number as written is not stored") << "02 12-34" << int(ContactLookup::NotFound) << none;
    QTest::newRow("unknown") << "999" << int(ContactLookup::NotFound) << none;
    // Only whole numbers match, so 0212 does not find 021234.
    QTest::newRow("prefix of a number") << "0212" << int(ContactLookup::NotFound) << none;
}

void TestDirectoryModels::lookup()
{
    QFETCH(QString, number);
    QFETCH(int, outcome);
    QFETCH(QStringList, details);

    std::unique_ptr<QStandardItemModel> indexed(buildContactsModel(m_serverBooks));
    // The same rows in a model without an index are searched row by row.
    QStandardItemModel plain;
    for (const PhoneBookEntry &entry : m_serverBooks.first().entries)
        plain.appendRow(ContactsModel::contactRow(entry));

    // Both models must give the same outcome and details for each data row; the index may change
    // the speed of a lookup but not its answer.
    for (const QStandardItemModel *model : {static_cast<const QStandardItemModel *>(indexed.get()),
                                            static_cast<const QStandardItemModel *>(&plain)}) {
        const ContactLookup found = ContactLookup::find(model, number);
        QCOMPARE(int(found.outcome), outcome);
        QCOMPARE(found.details.name, details.at(0));
        QCOMPARE(found.details.company, details.at(1));
        QCOMPARE(found.details.unit, details.at(2));
    }
    // A null model is a valid argument and finds nothing.
    QCOMPARE(int(ContactLookup::find(nullptr, number).outcome), int(ContactLookup::NotFound));
}

void TestDirectoryModels::lookupFollowsModelChanges()
{
    std::unique_ptr<QStandardItemModel> model(buildContactsModel(m_serverBooks));
    QCOMPARE(ContactLookup::find(model.get(), QStringLiteral("021234")).details.name, QStringLiteral("Anna Bianchi"));
    // Anna and Giulia share 021234 and the earlier row wins. Once Anna's row is gone the same
    // search must reach Giulia, so an index may not hold on to removed rows.
    model->removeRow(0);
    QCOMPARE(ContactLookup::find(model.get(), QStringLiteral("021234")).details.name, QStringLiteral("Giulia Verdi"));
    // Row 0 is now Marco, who was in row 1 before the removal. Overwriting the Number role of his
    // first child must make the new value findable without a rebuild.
    model->item(0, 0)->child(0)->setData(QStringLiteral("4242"), DirectoryRoles::Number);
    QCOMPARE(ContactLookup::find(model.get(), QStringLiteral("4242")).details.name, QStringLiteral("Marco Rossi"));
}

void TestDirectoryModels::extensionRows()
{
    // The second argument lists the favourite numbers: row 2 ends up marked "F" and row 0 "N".
    auto model = RecordedLists::extensionsModel(m_extensions, {QStringLiteral("203")});
    QCOMPARE(model->columnCount(), 8);
    const QStringList headers {"Z", "T", "Num", "Nome", "Cognome", "Azienda", "Reparto", "Pref."};
    const QStringList tips {"Stato ZCTI", "Stato telefono", "Numero", "Nome", "Cognome", "Azienda", "Reparto",
                            "Favorito"};
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), headers.at(c));
        QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(), tips.at(c));
    }
    QCOMPARE(model->headerData(7, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(model->rowCount(), 3);

    const QStandardItem *kind = model->item(0, 0);
    QCOMPARE(kind->data(DirectoryRoles::Kind).toString(), QStringLiteral("0"));
    QCOMPARE(kind->data(DirectoryRoles::MainNumber).toString(), QStringLiteral("202"));
    // The description ends in a space, which the expected text has to include.
    QCOMPARE(kind->data(DirectoryRoles::Description).toString(), QStringLiteral("Interno 202 Carla Neri "));
    QCOMPARE(kind->accessibleText(), QStringLiteral("Interno 202 Carla Neri "));
    // Without a presence report the role is not set at all, which is different from the text
    // "false" used for logged out.
    QVERIFY(!kind->data(DirectoryRoles::CtiLoggedText).isValid());
    QVERIFY(!model->item(0, 1)->data(DirectoryRoles::StateText).isValid());
    QVERIFY(!model->item(0, 1)->icon().isNull() || model->item(0, 1)->text().isEmpty());
    QCOMPARE(model->item(0, 2)->text(), QStringLiteral("202"));
    QCOMPARE(model->item(0, 3)->text(), QStringLiteral("Carla"));
    // Extension rows keep the search text on the first name item in column 3, whereas contact rows
    // keep it in column 0.
    QCOMPARE(model->item(0, 3)->data(DirectoryRoles::SearchText).toString(),
             QStringLiteral("Carla Neri ACME IT 202 3331234567 c.neri@acme.it"));
    QCOMPARE(model->item(0, 5)->text(), QStringLiteral("ACME IT"));
    QCOMPARE(model->item(0, 6)->text(), QStringLiteral("IT"));
    QCOMPARE(model->item(0, 7)->data(DirectoryRoles::Favourite).toString(), QStringLiteral("N"));
    QCOMPARE(model->item(2, 7)->data(DirectoryRoles::Favourite).toString(), QStringLiteral("F"));
    QCOMPARE(model->item(2, 5)->text(), QStringLiteral("Beta"));
    QCOMPARE(model->item(1, 0)->data(DirectoryRoles::Kind).toString(), QStringLiteral("-3"));

    QCOMPARE(kind->rowCount(), 3);
    const QStringList spoken {"numero fisso 202", "numero mobile 3331234567", "indirizzo email c.neri@acme.it"};
    for (int i = 0; i < 3; ++i) {
        const QStandardItem *number = kind->child(i);
        // Both roles of a number row hold the same value.
        QCOMPARE(number->data(DirectoryRoles::Number), number->data(DirectoryRoles::NumberCopy));
        QCOMPARE(number->data(DirectoryRoles::Kind).toInt(), i);
        QCOMPARE(number->accessibleText(), spoken.at(i));
    }
}

void TestDirectoryModels::rebuiltRowKeepsPresence_data()
{
    QTest::addColumn<int>("ctiLogged");
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariant>("ctiText");
    QTest::addColumn<QVariant>("stateText");

    // Presence is stored in the roles as text: ctiLogged 1 becomes "true" and state 8 becomes "8".
    QTest::newRow("logged in, ringing") << 1 << 8 << QVariant("true") << QVariant("8");
    QTest::newRow("logged out, busy") << 0 << 2 << QVariant("false") << QVariant("2");
    // -1 and 4 are the values of a new record, as extensionRecord checks. They leave both roles
    // unset, so the expected values are invalid QVariants.
    QTest::newRow("no report yet") << -1 << 4 << QVariant() << QVariant();
}

void TestDirectoryModels::rebuiltRowKeepsPresence()
{
    QFETCH(int, ctiLogged);
    QFETCH(int, state);
    ZctiExtenDetails record;
    record.ctiLogged = ctiLogged;
    record.state = state;
    // Passing a record carries known presence into the new row; extensionRecord passes null for an
    // extension without one.
    const ExtensionRows::Row row = ExtensionRows::build(m_extensions.first(), false, &record);
    // The items were never added to a model, so the test has to free them: two through the smart
    // pointers, the rest by mid(2), each exactly once.
    std::unique_ptr<QStandardItem> kind(row.items.at(0));
    std::unique_ptr<QStandardItem> lamp(row.items.at(1));
    qDeleteAll(row.items.mid(2));
    QTEST(kind->data(DirectoryRoles::CtiLoggedText), "ctiText");
    QTEST(lamp->data(DirectoryRoles::StateText), "stateText");
}

void TestDirectoryModels::extensionRecord()
{
    ZctiExtenDetails record;
    // Both values differ from the defaults 4 and -1, so a reset by fillRecord would show in the
    // checks below.
    record.state = 1;
    record.ctiLogged = 1;
    const ExtensionRows::Row row = ExtensionRows::build(m_extensions.first(), true, nullptr);
    // The items are deleted before fillRecord receives the row, so fillRecord must not use them.
    qDeleteAll(row.items);
    ExtensionRows::fillRecord(record, m_extensions.first(), row, true);
    QCOMPARE(record.name, QStringLiteral("Carla Neri"));
    // The record keeps the bare company, while the company column of the same extension shows
    // "ACME IT".
    QCOMPARE(record.company, QStringLiteral("ACME"));
    QCOMPARE(record.unit, QStringLiteral("IT"));
    QCOMPARE(record.mobile, QStringLiteral("3331234567"));
    QCOMPARE(record.email, QStringLiteral("c.neri@acme.it"));
    QVERIFY(record.favourite);
    // Presence is only changed by presence reports.
    QCOMPARE(record.state, 1);
    QCOMPARE(record.ctiLogged, 1);

    const ZctiExtenDetails fresh;
    QCOMPARE(fresh.state, 4);
    QCOMPARE(fresh.ctiLogged, -1);
    QVERIFY(fresh.name.isEmpty());
    QVERIFY(!fresh.favourite);
}

void TestDirectoryModels::extensionKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::newRow("extension") << "202" << 202;
    // Text that is not entirely a number gives 0; the leading 20 is not used.
    QTest::newRow("letters") << "20a" << 0;
    QTest::newRow("empty") << "" << 0;
    // Larger than 2147483647, the highest 32-bit int, so it gives 0 and not a wrapped value.
    QTest::newRow("beyond 32 bits") << "99999999999" << 0;
    QTest::newRow("negative") << "-5" << -5;
}

void TestDirectoryModels::extensionKey()
{
    QFETCH(QString, text);
    QTEST(ExtensionRows::extensionKey(text), "key");
}

void TestDirectoryModels::newestBuildIsHandedOver()
{
    ContactsModelBuilder builder;
    QSignalSpy ready(&builder, &ContactsModelBuilder::modelReady);
    PhoneBookList big;
    PhoneBookEntryList entries;
    // A large first build makes it likely that it is still running when the second start comes.
    // Its 3000 rows also tell its result apart from the 5 of the server book.
    for (int i = 0; i < 3000; ++i) {
        PhoneBookEntry entry;
        entry.firstName = QString::number(i);
        entry.numbers.insert(QString::number(100000 + i), NumberTypeFixed);
        entries.append(entry);
    }
    big.append(PhoneBook {entries, QStringLiteral("zphonebook")});
    builder.start(big);
    builder.start(m_serverBooks);
    // QTRY_VERIFY runs the event loop while it waits, so results handed over through queued events
    // can arrive.
    QTRY_VERIFY(!builder.isRunning());
    // Two starts but one signal: the replaced build is not announced, and the row count below
    // shows that the newer one was.
    QCOMPARE(ready.size(), 1);
    // The receiver takes ownership, since the model arrives without a parent and the spy stores
    // only the pointer.
    std::unique_ptr<QStandardItemModel> model(ready.first().first().value<QStandardItemModel *>());
    QCOMPARE(model->rowCount(), 5);
    QVERIFY(!model->parent());
    // The model must belong to the receiving thread, because a QObject has to be used and deleted
    // in the thread it lives in.
    QCOMPARE(model->thread(), QThread::currentThread());
}

void TestDirectoryModels::builderGoneWhileBuilding()
{
    // Created inside the block but held outside it, so the spy outlives the builder and can still
    // be asked for its count.
    QSignalSpy *ready = nullptr;
    {
        ContactsModelBuilder builder;
        ready = new QSignalSpy(&builder, &ContactsModelBuilder::modelReady);
        builder.start(m_serverBooks);
        // The second start leaves the builder with a replaced build as well as a current one when
        // the block ends and destroys it.
        builder.start(m_serverBooks);
    }
    // Gives any event still queued the chance to be delivered, so that a late modelReady would be
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(ready->size(), 0);
    delete ready;
}

// Supplies main() and the application object that event processing needs. The .moc include must
// follow because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDirectoryModels)
#include "tst_directorymodels.moc"
