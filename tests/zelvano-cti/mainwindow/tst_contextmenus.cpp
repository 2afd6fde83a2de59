// The window's context menus on the call log, the extensions and the
// contacts (entries per row kind, their texts, carried values and enabled
// states) and what their entries and the double clicks do: CTI commands
// sent, "mailto:" links opened (caught through the desktop services).
#include "callstestfixture.h"
#include "directorytestaccess.h"
#include "zpguitestaccess.h"

#include "directory/customtreeview.h"
#include "directory/dlgcontactedit.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QTabWidget>
#include <QWindow>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <functional>

namespace {

QString fixture(const char *name)
{
    QFile file(QStringLiteral(DIRECTORY_DATA "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// "text|carried value" of each entry; a disabled one ends in " (off)".
QStringList describe(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries << action->text() + QLatin1Char('|') + action->data().toString()
                       + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return entries;
}

// Asks the view for its menu and returns its entries; `act` may trigger one
// of them while the menu is up. A view that shows no menu gives ["none"].
QStringList showMenu(QTreeView *view, const std::function<void(QMenu *)> &act = {})
{
    QStringList entries {QStringLiteral("none")};
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        entries = describe(menu);
        if (act)
            act(menu);
        menu->close();
    });
    emit view->customContextMenuRequested(QPoint());
    return entries;
}

// What a screen reader is given of the open menu: the name of each entry,
// "(elsewhere)" for one whose accessible object is no entry of this menu
// (another menu's, or one gone).
QStringList readOut(QMenu *menu)
{
    QStringList names;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
    if (!accessible)
        return {QStringLiteral("no interface")};
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface *entry = accessible->child(i);
        QAccessibleInterface *parent = entry && entry->isValid() ? entry->parent() : nullptr;
        if (!parent || parent->object() != menu || accessible->indexOfChild(entry) != i)
            names << QStringLiteral("(elsewhere)");
        else
            names << entry->text(QAccessible::Name);
    }
    return names;
}

QAction *entryStartingWith(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(text))
            return action;
    }
    return nullptr;
}

// Accepts the contact editor, after filling it, once it is up (looked for
// every 10 ms, for at most the suite's bound); no longer once `until` is
// gone, so that `fill` never outlives what it holds.
void acceptNextDialog(const QObject &until, const std::function<void(DlgContactEdit *)> &fill = {},
                      int attempts = TestWaits::kEventMs / 10)
{
    QTimer::singleShot(10, &until, [&until, fill, attempts] {
        auto *dialog = qobject_cast<DlgContactEdit *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (attempts > 0)
                acceptNextDialog(until, fill, attempts - 1);
            return;
        }
        if (fill)
            fill(dialog);
        dialog->accept();
    });
}

QModelIndex rowWith(QAbstractItemModel *model, int column, const QString &text, const QModelIndex &parent = {})
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, column, parent);
        if (index.data().toString() == text)
            return index;
    }
    return {};
}

} // namespace

class TestContextMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }

    void callLogMenu_data();
    void callLogMenu();
    void callLogAddContact();
    void extensionMenu_data();
    void extensionMenu();
    void extensionMenuDuringACall();
    void contactsMenu_data();
    void contactsMenu();
    void contactEntriesAct();
    void ampersandsOfOthersStayInTheMenus();
    void doubleClicks();
    void menuOpensAtTheRowOrTheClick_data();
    void menuOpensAtTheRowOrTheClick();
    void readerHearsEachOpeningsEntries_data();
    void readerHearsEachOpeningsEntries();

private:
    bool startWithLists(LoggedInWindow &w, int mode);
};

bool TestContextMenus::startWithLists(LoggedInWindow &w, int mode)
{
    if (!w.start(mode))
        return false;
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.send(fixture("extenlist.xml"));
    w.send(fixture("phonebook.xml"));
    // The window asks for the extensions' states once their list is in,
    // and the server reads that request in a later turn of the event loop.
    // Waited for too, so it does not come among the commands a test
    // checks.
    return QTest::qWaitFor(
        [&] {
            return a.extensions()->rowCount() == 3 && a.contacts() && a.contacts()->rowCount() == 5
                && w.server->commands().contains(QStringLiteral("<GetExtenStatus></GetExtenStatus>"));
        },
        TestWaits::kEventMs);
}

void TestContextMenus::callLogMenu_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("party");
    QTest::addColumn<int>("roles");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("named mobile, SMS role")
        << "ANSWER_IN" << "Anna\n3331234567" << 4
        << QStringList {"Invia SMS: 3331234567|3331234567", "Chiama: 3331234567|0*3331234567"};
    QTest::newRow("local number") << "NOANSWER_LOCAL_IN" << "3331234567" << 4
                                  << QStringList {"Chiama: 3331234567|3331234567"};
    QTest::newRow("unnamed outside number")
        << "NOANSWER_IN" << "0612345" << 4
        << QStringList {"Aggiungi 0612345 alla rubrica|0612345", "Chiama: 0612345|0*0612345"};
    QTest::newRow("mobile without SMS role") << "ANSWER_OUT" << "Anna\n3331234567" << 0
                                             << QStringList {"Chiama: 3331234567|0*3331234567"};
    QTest::newRow("party is a word") << "ANSWER_IN" << "Portineria" << 4 << QStringList {"none"};
}

void TestContextMenus::callLogMenu()
{
    QFETCH(QString, kind);
    QFETCH(QString, party);
    QFETCH(int, roles);
    QFETCH(QStringList, entries);

    LoggedInWindow w;
    QVERIFY(w.start(1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    a.setRoleFlags(roles);
    auto *model = new QStandardItemModel(0, 3);
    model->appendRow({new QStandardItem(kind), new QStandardItem(party),
                      new QStandardItem(QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 09:00 12 secs"))});
    QVERIFY(a.showCallLog(model));
    auto *view = a.widget<CustomTreeView>("tvCdr");
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(showMenu(view), QStringList {"none"});
    view->setCurrentIndex(view->model()->index(0, 1));
    QCOMPARE(showMenu(view), entries);
}

void TestContextMenus::callLogAddContact()
{
    LoggedInWindow w;
    QVERIFY(w.start(1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *model = new QStandardItemModel(0, 3);
    model->appendRow({new QStandardItem(QStringLiteral("NOANSWER_IN")), new QStandardItem(QStringLiteral("0612345")),
                      new QStandardItem(QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 09:00"))});
    QVERIFY(a.showCallLog(model));
    auto *view = a.widget<CustomTreeView>("tvCdr");
    view->setCurrentIndex(view->model()->index(0, 0));

    QString telephone;
    const QObject editing;
    acceptNextDialog(editing, [&telephone](DlgContactEdit *dialog) {
        telephone = dialog->getTelNum();
        dialog->setContact(QStringLiteral("Ada"), QStringLiteral("Neri"), QStringLiteral("Ditta"), QString(),
                           dialog->getTelNum(), QStringLiteral("ada@ditta.it"));
    });
    const int before = w.server->commands().size();
    showMenu(view, [](QMenu *menu) { entryStartingWith(menu, QStringLiteral("Aggiungi"))->trigger(); });
    QCOMPARE(telephone, QStringLiteral("0612345"));
    QVERIFY(w.server->waitForCommands(before + 1));
    const QString command = w.commandsSince(before).first();
    QVERIFY2(command.startsWith(QLatin1String("<AddPhoneBookContact>")), qPrintable(command));
    for (const char *value : {"Ada", "Neri", "Ditta", "0612345", "ada@ditta.it"})
        QVERIFY2(command.contains(QLatin1String(value)), value);
}

void TestContextMenus::extensionMenu_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("roles");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("booked");
    QTest::addColumn<QStringList>("extension");
    QTest::addColumn<QStringList>("mobileRow");

    const QStringList mobile {"Chiama: 3331234567|3331234567"};
    QTest::newRow("free, CTI only") << 0 << 0 << "0" << -1
                                    << QStringList {"Chiama: 202|202", "Chiama: 3331234567|3331234567",
                                                    "Invia email a: c.neri@acme.it|", "Chat: 202|"}
                                    << mobile;
    QTest::newRow("SMS role") << 1 << 4 << "0" << -1
                              << QStringList {"Chiama: 202|202", "Chiama: 3331234567|3331234567",
                                              "Invia SMS: 3331234567|3331234567", "Invia email a: c.neri@acme.it|",
                                              "Chat: 202|"}
                              << QStringList {"Chiama: 3331234567|3331234567", "Invia SMS: 3331234567|3331234567"};
    QTest::newRow("busy: booking") << 1 << 0 << "2" << -1
                                   << QStringList {"Chiama: 202|202", "Chiama: 3331234567|3331234567",
                                                   "Invia email a: c.neri@acme.it|", "Chat: 202|",
                                                   "&Prenota chiamata|202"}
                                   << mobile;
    QTest::newRow("busy and booked: cancel") << 1 << 0 << "2" << 202
                                             << QStringList {"Chiama: 202|202", "Chiama: 3331234567|3331234567",
                                                             "Invia email a: c.neri@acme.it|", "Chat: 202|",
                                                             "&Annulla prenotazione chiamata|202"}
                                             << mobile;
    QTest::newRow("busy in CTI-only mode: no booking")
        << 0 << 0 << "2" << -1
        << QStringList {"Chiama: 202|202", "Chiama: 3331234567|3331234567", "Invia email a: c.neri@acme.it|",
                        "Chat: 202|"}
        << mobile;
    QTest::newRow("softphone not registered")
        << 2 << 0 << "2" << -1
        << QStringList {"Chiama: 202|202 (off)", "Chiama: 3331234567|3331234567 (off)",
                        "Invia email a: c.neri@acme.it|", "Chat: 202|", "&Prenota chiamata|202 (off)"}
        << QStringList {"Chiama: 3331234567|3331234567 (off)"};
    QTest::newRow("client logged out: chat off")
        << 0 << 0 << "4" << -1
        << QStringList {"Chiama: 202|202", "Chiama: 3331234567|3331234567", "Invia email a: c.neri@acme.it|",
                        "Chat: 202| (off)"}
        << mobile;
}

void TestContextMenus::extensionMenu()
{
    QFETCH(int, mode);
    QFETCH(int, roles);
    QFETCH(QString, state);
    QFETCH(int, booked);
    QFETCH(QStringList, extension);
    QFETCH(QStringList, mobileRow);

    LoggedInWindow w;
    QVERIFY(startWithLists(w, 0));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    a.setMode(mode);
    a.setRoleFlags(roles);
    a.setBookedExtension(booked);
    const QString cti = state == QLatin1String("4") ? QStringLiteral("false") : QStringLiteral("true");
    w.send(QStringLiteral("<ExtensionStatus><EName>202</EName><CTILogged>%1</CTILogged><State>%2</State></ExtensionStatus>")
               .arg(cti, state));
    QTRY_COMPARE(a.records().value(202).ctiLogged, cti == QLatin1String("true") ? 1 : 0);
    QCOMPARE(a.records().value(202).state, state.toInt());

    auto *view = a.widget<CustomTreeView>("tvExtensions");
    // No current row: an empty menu.
    QCOMPARE(showMenu(view), QStringList {});
    const QModelIndex row = rowWith(view->model(), 2, QStringLiteral("202"));
    view->setCurrentIndex(row);
    QCOMPARE(showMenu(view), extension);
    const QModelIndex number = rowWith(view->model(), 0, QStringLiteral("3331234567"), row.sibling(row.row(), 0));
    QVERIFY(number.isValid());
    view->setCurrentIndex(number);
    QCOMPARE(showMenu(view), mobileRow);

    // The favourites view shows the same menu for its rows.
    emit view->clicked(row.sibling(row.row(), 7));
    auto *favourites = a.widget<CustomTreeView>("tvFavourites");
    QCOMPARE(favourites->model()->rowCount(), 1);
    favourites->setCurrentIndex(favourites->model()->index(0, 0));
    QCOMPARE(showMenu(favourites), extension);
}

void TestContextMenus::extensionMenuDuringACall()
{
    LoggedInWindow w;
    QVERIFY(startWithLists(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    w.send(QStringLiteral("<ExtensionStatus><EName>203</EName><CTILogged>true</CTILogged><State>8</State></ExtensionStatus>"));
    QTRY_COMPARE(a.records().value(203).state, 8);
    // A call with Carla's mobile is up.
    QPointer<wdgActiveLine> line = w.gui->openActiveLine(QStringLiteral("\"Carla\"\n0*3331234567"), 42);
    QVERIFY(line);
    a.setActiveLineId(42);

    auto *view = a.widget<CustomTreeView>("tvExtensions");
    const QModelIndex carla = rowWith(view->model(), 2, QStringLiteral("202"));
    view->setCurrentIndex(carla);
    // The party of the call is left out; transfers are offered.
    QCOMPARE(showMenu(view), (QStringList {"Chiama: 202|202", "Invia email a: c.neri@acme.it|", "Chat: 202|",
                                           "Trasferisci con offerta a: 202|202", "Inoltra a: 202|202"}));
    // Its number row gives no menu at all.
    view->setCurrentIndex(rowWith(view->model(), 0, QStringLiteral("3331234567"), carla.sibling(carla.row(), 0)));
    QCOMPARE(showMenu(view), QStringList {"none"});
    // A ringing extension can be picked up (desk phone needed in mode 1:
    // none here, so no pickup entries); while a transfer is pending no
    // transfer entries either.
    a.setTransferPending(true);
    const QModelIndex dario = rowWith(view->model(), 2, QStringLiteral("203"));
    view->setCurrentIndex(dario);
    QCOMPARE(showMenu(view), (QStringList {"Chiama: 203|203", "Chat: 203|"}));
    a.setTransferPending(false);
    a.setMode(2);
    QCOMPARE(showMenu(view), (QStringList {"Chiama: 203|203 (off)", "Chat: 203|", "Trasferisci con offerta a: 203|203 (off)",
                                           "Inoltra a: 203|203 (off)", "Preleva: 203| (off)",
                                           "Preleva con invito: 203| (off)"}));
    w.gui->closeWdgActiveLine(42);
}

void TestContextMenus::contactsMenu_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<int>("roles");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("own contact, SMS role")
        << "Anna" << 4
        << QStringList {"Chiama: 021234|0*021234", "Chiama: 3331112222|0*3331112222", "Invia SMS: 3331112222|3331112222",
                        "Invia email a: Anna.Bianchi@acme.it|", "Modifica il contatto Anna Bianchi|",
                        "Elimina il contatto Anna Bianchi|"};
    QTest::newRow("company contact: no edit")
        << "Marco" << 0
        << QStringList {"Chiama: 065551234|0*065551234", "Chiama: +393470000000|0*+393470000000",
                        "Modifica il contatto Marco Rossi| (off)", "Elimina il contatto Marco Rossi| (off)"};
}

void TestContextMenus::contactsMenu()
{
    QFETCH(QString, contact);
    QFETCH(int, roles);
    QFETCH(QStringList, entries);

    LoggedInWindow w;
    QVERIFY(startWithLists(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    a.setRoleFlags(roles);
    auto *view = a.widget<CustomTreeView>("tvContacts");
    QCOMPARE(showMenu(view), QStringList {});
    view->setCurrentIndex(rowWith(view->model(), 1, contact));
    QCOMPARE(showMenu(view), entries);

    // Entries made for one showing go with the menu when the next is made.
    QPointer<QAction> first;
    showMenu(view, [&first](QMenu *menu) { first = menu->actions().first(); });
    QVERIFY(first);
    showMenu(view);
    QVERIFY(!first);
}

void TestContextMenus::contactEntriesAct()
{
    LoggedInWindow w;
    QVERIFY(startWithLists(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *view = a.widget<CustomTreeView>("tvContacts");
    const QModelIndex anna = rowWith(view->model(), 1, QStringLiteral("Anna"));
    view->setCurrentIndex(anna);

    // E-mail: a "mailto:" link with the address encoded.
    UrlCatcher mail(QStringLiteral("mailto"));
    showMenu(view, [](QMenu *menu) { entryStartingWith(menu, QStringLiteral("Invia email"))->trigger(); });
    QCOMPARE(mail.urls.size(), 1);
    QCOMPARE(mail.urls.first().toString(), QStringLiteral("mailto:Anna.Bianchi@acme.it"));

    // Editing: the editor gets the contact (company without the unit) and
    // the change goes to the server with the contact's id.
    QStringList shown;
    const QObject editing;
    acceptNextDialog(editing, [&shown](DlgContactEdit *dialog) {
        shown = QStringList {dialog->getName(), dialog->getSurname(), dialog->getCompany(), dialog->getDivision(),
                             dialog->getTelNum(), dialog->getEmail()};
        dialog->setContact(QStringLiteral("Anna"), QStringLiteral("Bianchi-Neri"), dialog->getCompany(),
                           dialog->getDivision(), dialog->getTelNum(), dialog->getEmail());
    });
    int before = w.server->commands().size();
    showMenu(view, [](QMenu *menu) { entryStartingWith(menu, QStringLiteral("Modifica"))->trigger(); });
    QCOMPARE(shown, (QStringList {"Anna", "Bianchi", "ACME", "Vendite", "3331112222", "Anna.Bianchi@acme.it"}));
    QVERIFY(w.server->waitForCommands(before + 1));
    QString command = w.commandsSince(before).first();
    QVERIFY2(command.startsWith(QLatin1String("<UpdatePhoneBookContact>")), qPrintable(command));
    QVERIFY(command.contains(QLatin1String(">11<")));
    QVERIFY(command.contains(QLatin1String("Bianchi-Neri")));

    // Deletion asks first; No sends nothing, Yes sends the id.
    QList<ZMessageBoxes::Request> asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
    ZMessageBoxes::setHandler([&](const ZMessageBoxes::Request &r) {
        asked << r;
        return answer;
    });
    before = w.server->commands().size();
    showMenu(view, [](QMenu *menu) { entryStartingWith(menu, QStringLiteral("Elimina"))->trigger(); });
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, QStringLiteral("Sei sicuro di cancellare il contatto Anna Bianchi?"));
    QCOMPARE(asked.first().title, QStringLiteral("ZelvanoCTI - Conferma cancellazione contatto"));
    QCOMPARE(asked.first().defaultButton, QMessageBox::No);
    QCOMPARE(asked.first().buttonTexts.value(0), qMakePair(QMessageBox::Yes, QStringLiteral("Sì")));
    QTest::qWait(50);
    QCOMPARE(w.server->commands().size(), before);
    answer = QMessageBox::Yes;
    showMenu(view, [](QMenu *menu) { entryStartingWith(menu, QStringLiteral("Elimina"))->trigger(); });
    QVERIFY(w.server->waitForCommands(before + 1));
    command = w.commandsSince(before).first();
    QVERIFY2(command.startsWith(QLatin1String("<DeletePhoneBookContact><contact_to_delete>11<")), qPrintable(command));
    ZMessageBoxes::setHandler({});

    // Editing from a number row does nothing.
    view->setCurrentIndex(view->model()->index(0, 0, anna.sibling(anna.row(), 0)));
    QMetaObject::invokeMethod(w.gui.get(), "onUpdateContactRequested");
    QVERIFY(!QApplication::activeModalWidget());
}

namespace {

// An entry's text as the menu shows it: "&&" is an "&", a lone "&" marks
// the key letter and is not shown.
QString shownText(const QString &text)
{
    return QString(text).replace(QLatin1String("&&"), QStringLiteral("\x1")).remove(QLatin1Char('&'))
        .replace(QStringLiteral("\x1"), QStringLiteral("&"));
}

// The shown text of each entry whose own text holds no key mark of its
// make (every "&" in it doubled), and the entries that do have one.
QStringList shownEntries(QMenu *menu)
{
    QStringList shown;
    for (const QAction *action : menu->actions())
        shown << shownText(action->text())
                     + (QKeySequence::mnemonic(action->text()).isEmpty() ? QString() : QStringLiteral(" [key]"));
    return shown;
}

} // namespace

// Names, numbers and addresses from the server or the user keep their "&"
// in every menu: for a contact "Zoë & <Ann>" the menu read "Modifica il
// contatto Zoë _<Ann>" (an underlined blank) and "Elimina il contatto Zoë
// <Ann>". The entries still act on what they name.
void TestContextMenus::ampersandsOfOthersStayInTheMenus()
{
    LoggedInWindow w;
    QVERIFY(w.start(1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    a.setRoleFlags(4);
    w.send(QStringLiteral(
        "<ExtenList><User><First>Lia</First><Last>Serra &amp; Co</Last><Contacts><Contact><Type>exten</Type>"
        "<Value>204</Value></Contact><Contact><Type>email</Type><Value>r&amp;d@acme.it</Value></Contact>"
        "</Contacts></User><User><First>Ugo</First><Contacts><Contact><Type>exten</Type><Value>205</Value>"
        "</Contact></Contacts></User></ExtenList>"));
    w.send(QStringLiteral(
        "<Phonebook><User><ContactId>31</ContactId><First>Zoë &amp;</First><Last>&lt;Ann&gt;</Last>"
        "<Company>Bianco &amp; Partners</Company><Owner>201</Owner><Contacts><Contact><Type>phone</Type>"
        "<Value>0612345678</Value></Contact><Contact><Type>email</Type><Value>zoe&amp;ann@acme.it</Value>"
        "</Contact></Contacts></User></Phonebook>"));
    QTRY_VERIFY(a.extensions()->rowCount() == 2 && a.contacts() && a.contacts()->rowCount() == 1);

    auto *contacts = a.widget<CustomTreeView>("tvContacts");
    contacts->setCurrentIndex(contacts->model()->index(0, 1));
    QStringList shown;
    UrlCatcher mail(QStringLiteral("mailto"));
    showMenu(contacts, [&shown](QMenu *menu) {
        shown = shownEntries(menu);
        entryStartingWith(menu, QStringLiteral("Invia email"))->trigger();
    });
    QCOMPARE(shown, (QStringList {"Chiama: 0612345678", "Invia email a: zoe&ann@acme.it",
                                  "Modifica il contatto Zoë & <Ann>", "Elimina il contatto Zoë & <Ann>"}));
    QCOMPARE(mail.urls.size(), 1);
    QCOMPARE(mail.urls.first().path(), QStringLiteral("zoe&ann@acme.it"));

    QList<ZMessageBoxes::Request> asked;
    ZMessageBoxes::setHandler([&](const ZMessageBoxes::Request &r) {
        asked << r;
        return QMessageBox::No;
    });
    showMenu(contacts, [](QMenu *menu) { entryStartingWith(menu, QStringLiteral("Elimina"))->trigger(); });
    ZMessageBoxes::setHandler({});
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, QStringLiteral("Sei sicuro di cancellare il contatto Zoë & <Ann>?"));

    auto *extensions = a.widget<CustomTreeView>("tvExtensions");
    extensions->setCurrentIndex(rowWith(extensions->model(), 2, QStringLiteral("204")));
    showMenu(extensions, [&shown](QMenu *menu) {
        shown = shownEntries(menu);
        entryStartingWith(menu, QStringLiteral("Invia email"))->trigger();
    });
    QCOMPARE(shown, (QStringList {"Chiama: 204", "Invia email a: r&d@acme.it", "Chat: 204"}));
    QCOMPARE(mail.urls.size(), 2);
    QCOMPARE(mail.urls.last().path(), QStringLiteral("r&d@acme.it"));
}

void TestContextMenus::menuOpensAtTheRowOrTheClick_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("call log") << "tvCdr" << "1" << "0612345";
    QTest::newRow("extensions") << "tvExtensions" << "2" << "203";
    QTest::newRow("contacts") << "tvContacts" << "1" << "Marco";
}

// The keyboard's menu key opens the menu at the current row, however far the
// mouse pointer is; a click opens it where the click was.
void TestContextMenus::menuOpensAtTheRowOrTheClick()
{
    QFETCH(QString, view);
    QFETCH(QString, column);
    QFETCH(QString, text);
    LoggedInWindow w;
    QVERIFY(startWithLists(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *model = new QStandardItemModel(0, 3);
    model->appendRow({new QStandardItem(QStringLiteral("NOANSWER_IN")), new QStandardItem(QStringLiteral("0612345")),
                      new QStandardItem(QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 09:00"))});
    QVERIFY(a.showCallLog(model));
    auto *tree = w.gui->findChild<CustomTreeView *>(view);
    QVERIFY(tree);
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(tree))
            tabs->setCurrentIndex(i);
    }
    w.gui->move(10, 10);
    w.gui->show();
    w.gui->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.gui.get()));
    const QModelIndex row = rowWith(tree->model(), column.toInt(), text);
    QVERIFY(row.isValid());
    tree->setCurrentIndex(row);
    tree->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(tree));
    const QRect rowOnScreen(tree->viewport()->mapToGlobal(tree->visualRect(row).topLeft()), tree->visualRect(row).size());
    QVERIFY(!rowOnScreen.isEmpty());

    const auto openedAt = [](const std::function<void()> &open) {
        QPoint at(-1, -1);
        QObject guard;
        QTimer::singleShot(0, &guard, [&at] {
            if (QWidget *menu = QApplication::activePopupWidget()) {
                at = menu->pos();
                menu->close();
            }
        });
        open();
        return at;
    };

    // The menu key, the way the platform reports it: a context-menu request
    // of the keyboard to the window, which hands it to the focused view.
    const QPoint farAway = w.gui->geometry().bottomRight() + QPoint(40, 40);
    QCursor::setPos(farAway);
    const QPoint byKey = openedAt([&] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), farAway);
        QApplication::sendEvent(w.gui->windowHandle(), &event);
    });
    QVERIFY2(rowOnScreen.contains(byKey), qPrintable(QStringLiteral("menu at %1,%2").arg(byKey.x()).arg(byKey.y())));

    // A right click on the row opens it at the click.
    const QPoint click = tree->visualRect(row).topLeft() + QPoint(3, 2);
    QCursor::setPos(tree->viewport()->mapToGlobal(click));
    const QPoint byMouse = openedAt([&] { emit tree->customContextMenuRequested(click); });
    QCOMPARE(byMouse, tree->viewport()->mapToGlobal(click));
}

void TestContextMenus::doubleClicks()
{
    LoggedInWindow w;
    QVERIFY(startWithLists(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *view = a.widget<CustomTreeView>("tvContacts");
    UrlCatcher mail(QStringLiteral("mailto"));

    // A contact row expands and collapses.
    const QModelIndex anna = rowWith(view->model(), 1, QStringLiteral("Anna"));
    emit view->doubleClicked(anna);
    QVERIFY(view->isExpanded(anna.sibling(anna.row(), 0)));
    emit view->doubleClicked(anna);
    QVERIFY(!view->isExpanded(anna.sibling(anna.row(), 0)));

    // A number row of a contact is dialled with the outside-line prefix; of
    // an extension as it is (click-to-call here, without a phone to drive).
    int before = w.server->commands().size();
    emit view->doubleClicked(view->model()->index(0, 0, anna.sibling(anna.row(), 0)));
    QVERIFY(w.server->waitForCommands(before + 1));
    QCOMPARE(w.commandsSince(before).first(),
             QStringLiteral("<C2C><Exten>201</Exten><Number2Call>0*021234</Number2Call><Type>0</Type></C2C>"));
    auto *extensionView = a.widget<CustomTreeView>("tvExtensions");
    const QModelIndex dario = rowWith(extensionView->model(), 2, QStringLiteral("203"));
    before = w.server->commands().size();
    emit extensionView->doubleClicked(extensionView->model()->index(0, 0, dario.sibling(dario.row(), 0)));
    QVERIFY(w.server->waitForCommands(before + 1));
    QCOMPARE(w.commandsSince(before).first(),
             QStringLiteral("<C2C><Exten>201</Exten><Number2Call>203</Number2Call><Type>0</Type></C2C>"));
    // A contacts-menu call entry dials the carried number, "+" as "00".
    const QModelIndex marco = rowWith(view->model(), 1, QStringLiteral("Marco"));
    view->setCurrentIndex(marco);
    before = w.server->commands().size();
    showMenu(view, [](QMenu *menu) { entryStartingWith(menu, QStringLiteral("Chiama: +39"))->trigger(); });
    QVERIFY(w.server->waitForCommands(before + 1));
    QCOMPARE(w.commandsSince(before).first(),
             QStringLiteral("<C2C><Exten>201</Exten><Number2Call>0*00393470000000</Number2Call><Type>0</Type></C2C>"));

    // An address row opens a mail; its "+" stays a "+".
    PhoneBookEntry outlook;
    outlook.firstName = QStringLiteral("Lia");
    outlook.owner = QStringLiteral("-2");
    outlook.contactType = QStringLiteral("-2");
    outlook.numbers.insert(QStringLiteral("lia+cti@fornitore.it"), NumberTypeEmail);
    PhoneBook book;
    book.name = QStringLiteral("outlookbook");
    book.entries = {outlook};
    QStandardItemModel *first = a.contacts();
    QMetaObject::invokeMethod(w.gui.get(), "recvdPhonebook", Q_ARG(PhoneBookList, PhoneBookList {book}));
    QTRY_VERIFY(a.contacts() != first);
    const QModelIndex lia = rowWith(view->model(), 1, QStringLiteral("Lia"));
    emit view->doubleClicked(view->model()->index(0, 0, lia.sibling(lia.row(), 0)));
    QCOMPARE(mail.urls.size(), 1);
    QCOMPARE(mail.urls.first().toString(), QStringLiteral("mailto:lia+cti@fornitore.it"));

    // An extension's e-mail row from the extensions view too.
    auto *extensions = a.widget<CustomTreeView>("tvExtensions");
    const QModelIndex carla = rowWith(extensions->model(), 2, QStringLiteral("202"));
    const QModelIndex address =
        rowWith(extensions->model(), 0, QStringLiteral("c.neri@acme.it"), carla.sibling(carla.row(), 0));
    emit extensions->doubleClicked(address);
    QCOMPARE(mail.urls.size(), 2);
    QCOMPARE(mail.urls.last().toString(), QStringLiteral("mailto:c.neri@acme.it"));
    // An e-mail entry's text with blanks or "?" is encoded, not split into headers.
    QAction entry(QStringLiteral("Invia email a: a b?cc=x@y.it"));
    connect(&entry, SIGNAL(triggered()), w.gui.get(), SLOT(emailExtContact()));
    entry.trigger();
    QCOMPARE(mail.urls.size(), 3);
    QCOMPARE(mail.urls.last().toString(QUrl::FullyEncoded), QStringLiteral("mailto:a%20b%3Fcc=x@y.it"));
}

void TestContextMenus::readerHearsEachOpeningsEntries_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QList<QStringList>>("openings");
    const QList<QStringList> extensions = {
        {"Chiama: 202", "Chiama: 3331234567", "Invia email a: c.neri@acme.it", "Chat: 202"},
        {"Chiama: 203", "Chat: 203"},
        {"Chiama: 9301", "Chat: 9301"},
        {"Chiama: 202", "Chiama: 3331234567", "Invia email a: c.neri@acme.it", "Chat: 202"},
    };
    QTest::newRow("extensions") << "tvExtensions" << extensions;
    QTest::newRow("favourites") << "tvFavourites" << extensions;
    QTest::newRow("call log") << "tvCdr"
                              << QList<QStringList> {{"Aggiungi 0612345 alla rubrica", "Chiama: 0612345"},
                                                     {"Chiama: 0698765"},
                                                     {"Aggiungi 0611111 alla rubrica", "Chiama: 0611111"}};
}

// Each opening of a menu is read as shown. The extension and call-log menus
// are built again each time from the same entries, and the toolkit keeps one
// accessible object per entry, tied to the first menu it was read in: a
// reader was told the first extension's entries at the second opening and
// nothing at all once that first menu was gone.
void TestContextMenus::readerHearsEachOpeningsEntries()
{
    QFETCH(QString, list);
    QFETCH(QList<QStringList>, openings);
    LoggedInWindow w;
    QVERIFY(startWithLists(w, 1));
    ZPGuiDirectoryTestAccess a(w.gui.get());
    auto *view = a.widget<CustomTreeView>(list.toLatin1().constData());
    QList<QModelIndex> rows;
    if (list == QLatin1String("tvCdr")) {
        auto *model = new QStandardItemModel(0, 3);
        const QString when = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 09:00 12 secs");
        model->appendRow({new QStandardItem(QStringLiteral("ANSWER_IN")), new QStandardItem(QStringLiteral("0612345")),
                          new QStandardItem(when)});
        model->appendRow({new QStandardItem(QStringLiteral("ANSWER_IN")),
                          new QStandardItem(QStringLiteral("Ada Neri\n0698765")), new QStandardItem(when)});
        model->appendRow({new QStandardItem(QStringLiteral("NOANSWER_IN")), new QStandardItem(QStringLiteral("0611111")),
                          new QStandardItem(when)});
        QVERIFY(a.showCallLog(model));
        QCOMPARE(view->model()->rowCount(), 3);
        for (const char *number : {"0612345", "0698765", "0611111"}) {
            for (int r = 0; r < 3; ++r) {
                if (view->model()->index(r, 1).data().toString().endsWith(QLatin1String(number)))
                    rows << view->model()->index(r, 1);
            }
        }
    } else {
        auto *extensions = a.widget<CustomTreeView>("tvExtensions");
        for (const char *exten : {"202", "203", "9301", "202"}) {
            const QModelIndex row = rowWith(extensions->model(), 2, QLatin1String(exten));
            QVERIFY(row.isValid());
            if (view == extensions) {
                rows << row;
            } else {
                if (!rowWith(view->model(), 2, QLatin1String(exten)).isValid())
                    emit extensions->clicked(row.sibling(row.row(), 7));
                const QModelIndex favourite = rowWith(view->model(), 2, QLatin1String(exten));
                QVERIFY(favourite.isValid());
                rows << QPersistentModelIndex(favourite);
            }
        }
        if (view != extensions) {
            // Made favourites one after another, their rows moved.
            for (int i = 0; i < rows.size(); ++i)
                rows[i] = rowWith(view->model(), 2, rows.at(i).data().toString());
        }
    }
    QCOMPARE(rows.size(), openings.size());

    for (int i = 0; i < openings.size(); ++i) {
        view->setCurrentIndex(rows.at(i));
        QStringList heard {QStringLiteral("no menu")};
        showMenu(view, [&heard](QMenu *menu) { heard = readOut(menu); });
        QCOMPARE(heard, openings.at(i));
        // Back in the window's own loop, the closed menu goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QTEST_MAIN(TestContextMenus)
#include "tst_contextmenus.moc"
