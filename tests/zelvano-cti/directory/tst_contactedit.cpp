// The contact editor on a real dialog (offscreen): validators of the
// e-mail address and the telephone number, the order of its warnings, and
// its fields.
#include "directory/dlgcontactedit.h"
#include "settings/zmessageboxes.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Each test builds its own DlgContactEdit and reaches the child widgets by object name, so
// renaming a widget in the form means renaming it here too. Warnings are observed through m_boxes,
// which init() fills by way of the ZMessageBoxes handler.
class TestContactEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void save_data();
    void save();
    void typingIsFiltered();
    void fieldsAndTitle();
    void longTextsShowTheirStart();
    void cancelRejects();
    void form();
    void fieldsNamedByTheirLabels_data();
    void fieldsNamedByTheirLabels();
    void opensOnItsFirstField_data();
    void opensOnItsFirstField();
    void tabGoesInTheOrderDrawn();

private:
    // Requests in the order they were raised since the last init(), so the first entry is the
    // first warning of the current data row.
    QList<ZMessageBoxes::Request> m_boxes;
};

// Qt Test calls this before each test function and each data row, so one row's warnings never
// count for the next. The handler answers Ok in place of a user.
void TestContactEdit::init()
{
    m_boxes.clear();
    ZMessageBoxes::setHandler([this](const ZMessageBoxes::Request &request) {
        m_boxes.append(request);
        return QMessageBox::Ok;
    });
}

// The handler captures this, so it is taken off after each row and can't outlive the test object.
void TestContactEdit::cleanup()
{
    ZMessageBoxes::setHandler({});
}

// An empty warning column means that the save must go through. The other rows name the one text
// expected, and those that break several rules at once fix the order of the checks: e-mail, then
// number, then mandatory fields.
void TestContactEdit::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("telNum");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("warning");

    const QString email = QStringLiteral("Il valore inserito nel campo Email non è valido.\nPrego correggere il valore.");
    const QString tel = QStringLiteral(
        "Il valore inserito nel campo Numero di Telefono non è valido.\nPrego correggere il valore.");
    const QString missing = QStringLiteral("Per salvare il contatto è necessario riempire i campi obbligatori.");

    QTest::newRow("mandatory fields, no e-mail") << "Mario" << "Rossi" << "021234" << "" << "";
    QTest::newRow("full address") << "Mario" << "Rossi" << "021234" << "mario.rossi@acme.it" << "";
    QTest::newRow("upper-case address") << "Mario" << "Rossi" << "021234" << "MARIO.ROSSI@ACME.IT" << "";
    // The address check is loose about what follows the at sign but not about what precedes it:
    // "mario@" passes here, while "@acme.it" is refused below.
    QTest::newRow("incomplete address passes") << "Mario" << "Rossi" << "021234" << "mario@" << "";
    QTest::newRow("blank inside the address") << "Mario" << "Rossi" << "021234" << "mario rossi@acme.it" << email;
    QTest::newRow("two at signs") << "Mario" << "Rossi" << "021234" << "a@@acme.it" << email;
    QTest::newRow("apostrophe in the address") << "Sean" << "O'Brien" << "021234" << "sean.o'brien@acme.ie" << "";
    QTest::newRow("ampersand in the address") << "Ufficio" << "R&D" << "021234" << "r&d@acme.it" << "";
    QTest::newRow("at sign only") << "Mario" << "Rossi" << "021234" << "@acme.it" << email;
    QTest::newRow("quote in the address") << "Mario" << "Rossi" << "021234" << "ma\"rio@acme.it" << email;
    QTest::newRow("comma in the address") << "Mario" << "Rossi" << "021234" << "a,b@acme.it" << email;
    // A plus is accepted as the first character; "02+1234" below is the same sign in the wrong
    // place.
    QTest::newRow("international number") << "Mario" << "Rossi" << "+39021234" << "" << "";
    QTest::newRow("number with blanks") << "Mario" << "Rossi" << "02 1234" << "" << tel;
    QTest::newRow("number with letters") << "Mario" << "Rossi" << "02abc" << "" << tel;
    QTest::newRow("plus inside the number") << "Mario" << "Rossi" << "02+1234" << "" << tel;
    QTest::newRow("no name") << "" << "Rossi" << "021234" << "" << missing;
    QTest::newRow("no surname") << "Mario" << "" << "021234" << "" << missing;
    QTest::newRow("no number") << "Mario" << "Rossi" << "" << "" << missing;
    // The texts aren't trimmed before the test for empty, so two blanks as the name and one as the
    // surname satisfy the mandatory fields.
    QTest::newRow("blanks count as filled") << "  " << " " << "021234" << "" << "";
    // Breaks all three rules: no names, a blank in the number and a blank in the address. The
    // e-mail warning alone is expected.
    QTest::newRow("e-mail checked first") << "" << "" << "02 12" << "a b@c.it" << email;
    // The name is missing and the number holds a hyphen; the number's warning must win.
    QTest::newRow("number checked before mandatory fields") << "" << "Rossi" << "02-12" << "" << tel;
}

// Fills the dialog through setContact and not by typing, because the keyboard filter would drop
// the bad characters before the check on saving could see them. "02 1234" has to reach the field
// whole for its row to mean anything.
void TestContactEdit::save()
{
    QFETCH(QString, name);
    QFETCH(QString, surname);
    QFETCH(QString, telNum);
    QFETCH(QString, email);
    QFETCH(QString, warning);

    DlgContactEdit dialog;
    dialog.setContact(name, surname, QStringLiteral("ACME"), QStringLiteral("IT"), telNum, email);
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("btSave"))->click();

    if (warning.isEmpty()) {
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    } else {
        // Exactly one box, even for the rows that break several rules: the check stops at the
        // first failure.
        QCOMPARE(m_boxes.size(), 1);
        const ZMessageBoxes::Request &box = m_boxes.first();
        QCOMPARE(box.text, warning);
        // Three warning texts share two titles. The one about mandatory fields is recognised by
        // its opening words; the e-mail and number warnings both go under the input error title.
        QCOMPARE(box.title, warning.startsWith(QStringLiteral("Per salvare")) ? QStringLiteral("Dati mancanti")
                                                                               : QStringLiteral("Errore di inserimento"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent, &dialog);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(dialog.isVisible());
        // Rejected is 0, which is also the result of a dialog not yet closed. This line shows that
        // the save was not accepted, and the visibility check before it shows that the dialog
        // stayed open for correction.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // The fields are left as they were.
    QCOMPARE(dialog.getName(), name);
    QCOMPARE(dialog.getSurname(), surname);
    QCOMPARE(dialog.getTelNum(), telNum);
    QCOMPARE(dialog.getEmail(), email);
}

void TestContactEdit::typingIsFiltered()
{
    DlgContactEdit dialog;
    dialog.show();
    auto *tel = dialog.findChild<QLineEdit *>(QStringLiteral("txtTelNum"));
    tel->setFocus();
    // Keys arrive one at a time, so each bad one is dropped alone and the rest go on. The blank,
    // the "a" and the second plus vanish, and "+39 02a12+3" ends as "+3902123".
    QTest::keyClicks(tel, QStringLiteral("+39 02a12+3"));
    QCOMPARE(dialog.getTelNum(), QStringLiteral("+3902123"));
    auto *mail = dialog.findChild<QLineEdit *>(QStringLiteral("txtEmail"));
    // The blank is dropped, but half-typed texts such as "ab", with no at sign yet, must be let
    // in, or no address could be typed at all.
    QTest::keyClicks(mail, QStringLiteral("a b@x.it"));
    QCOMPARE(dialog.getEmail(), QStringLiteral("ab@x.it"));
    // The signs an address may hold go in as typed.
    mail->clear();
    QTest::keyClicks(mail, QStringLiteral("o'brien&co@studio.design"));
    QCOMPARE(dialog.getEmail(), QStringLiteral("o'brien&co@studio.design"));
}

void TestContactEdit::fieldsAndTitle()
{
    DlgContactEdit dialog;
    dialog.setContact(QStringLiteral("Anna"), QStringLiteral("Bianchi"), QStringLiteral("ACME"),
                      QStringLiteral("Vendite"), QStringLiteral("0212"), QStringLiteral("a@acme.it"));
    QCOMPARE(dialog.getCompany(), QStringLiteral("ACME"));
    QCOMPARE(dialog.getDivision(), QStringLiteral("Vendite"));
    dialog.clearFields();
    for (const QString &text : {dialog.getName(), dialog.getSurname(), dialog.getCompany(), dialog.getDivision(),
                                dialog.getTelNum(), dialog.getEmail()})
        QVERIFY(text.isEmpty());
    // After clearFields() the number is set alone, and the name must still be empty: setTelNum
    // touches no more than its own field.
    dialog.setTelNum(QStringLiteral("0612345"));
    QCOMPARE(dialog.getTelNum(), QStringLiteral("0612345"));
    QVERIFY(dialog.getName().isEmpty());

    // Before setTitle the window and the group box carry different texts; afterwards both carry
    // the one given.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    auto *group = dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"));
    QCOMPARE(group->title(), QStringLiteral("Aggiungi nuovo contatto"));
    dialog.setTitle(QStringLiteral("Aggiorna contatto"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Aggiorna contatto"));
    QCOMPARE(group->title(), QStringLiteral("Aggiorna contatto"));
}

// The dialog has a fixed, narrow width: a contact's long texts must show
// from their first letter, not their last (the start of a name tells whom
// the user edits), while the whole text stays in the field.
void TestContactEdit::longTextsShowTheirStart()
{
    DlgContactEdit dialog;
    const QStringList texts = {QStringLiteral("Bartolomeo Francescantonio"),
                               QStringLiteral("Della Valle-Castiglione Bonaventura"),
                               QStringLiteral("Società Cooperativa Agricola Bergamasca"),
                               QStringLiteral("Amministrazione e contabilità"), QStringLiteral("00390698765432101"),
                               QStringLiteral("bartolomeo.dellavalle@cooperativa-bergamasca.it")};
    dialog.setContact(texts.at(0), texts.at(1), texts.at(2), texts.at(3), texts.at(4), texts.at(5));
    dialog.show();
    // Field widths are settled once the dialog is laid out and shown, so the measuring below waits
    // for that.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const char *fields[] = {"txtName", "txtSurname", "txtCompany", "txtDivision", "txtTelNum", "txtEmail"};
    // fields and texts are paired by index, in the order of setContact's arguments; a change to
    // one list needs the same change to the other.
    for (int i = 0; i < 6; ++i) {
        auto *edit = dialog.findChild<QLineEdit *>(QLatin1String(fields[i]));
        QCOMPARE(edit->text(), texts.at(i));
        // The field is too narrow for the text, so only its start shows.
        QVERIFY(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width());
        // A line edit scrolls to keep its cursor in view, so position 0 means that the first
        // letter shows.
        QVERIFY2(edit->cursorPosition() == 0, fields[i]);
    }
    // Setting the number alone is a separate path from setContact and must bring the cursor back
    // to the start as well.
    dialog.setTelNum(QStringLiteral("0039069876543210123456"));
    auto *tel = dialog.findChild<QLineEdit *>(QStringLiteral("txtTelNum"));
    QCOMPARE(tel->cursorPosition(), 0);
}

void TestContactEdit::cancelRejects()
{
    DlgContactEdit dialog;
    dialog.setContact(QStringLiteral("Mario"), QStringLiteral("Rossi"), QString(), QString(),
                      QStringLiteral("021234"), QString());
    // exec() blocks until the dialog closes, so the click is queued beforehand; the zero timer
    // fires once exec() runs its event loop.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>(QStringLiteral("btCancel"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(m_boxes.isEmpty());
    // Runs the same dialog again after a cancel. The contact set above is still in the fields and
    // fills the mandatory ones, so this time the save is accepted and the earlier rejection leaves
    // no trace in the result.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>(QStringLiteral("btSave"))->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

void TestContactEdit::form()
{
    DlgContactEdit dialog;
    // A fixed size, the form's unless its texts need more.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.width() >= 250 && dialog.height() >= 251);
    const QList<QPair<const char *, const char *>> labels {{"lblName", "Nome (*)"},     {"lblSurname", "Cognome (*)"},
                                                           {"lblCompany", "Ente"},       {"lblDivision", "Reparto"},
                                                           {"lblTel", "Num. Telefono (*)"}, {"lblEmail", "Email"}};
    for (const auto &label : labels)
        QCOMPARE(dialog.findChild<QLabel *>(QLatin1String(label.first))->text(), QString::fromUtf8(label.second));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btSave"))->text(), QStringLiteral("Salva"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btCancel"))->maximumWidth(), 75);
    dialog.setContact(QStringLiteral("Anna"), QStringLiteral("Bianchi"), QStringLiteral("ACME"),
                      QStringLiteral("Vendite"), QStringLiteral("021234"), QStringLiteral("anna@acme.it"));
    // Shown before measuring, since the loop below skips what isn't visible and the sizes come
    // from the finished layout.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Every text of the form shows whole, inside the dialog.
    const QList<QWidget *> parts = dialog.findChildren<QWidget *>();
    // findChildren goes down through all levels, so widgets inside the group box are covered too.
    // mapTo adds up the offsets of the parents: a label at (10, 20) in a box at (5, 5) is tested
    // at (15, 25) of the dialog.
    for (QWidget *part : parts) {
        if (!part->isVisible())
            continue;
        const QRect inDialog(part->mapTo(&dialog, QPoint(0, 0)), part->size());
        QVERIFY2(dialog.rect().contains(inDialog), qPrintable(part->objectName()));
        if (auto *label = qobject_cast<QLabel *>(part)) {
            // A label's minimum size hint is the room its text needs; with less, the text would be
            // cut off.
            QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->objectName()));
            QVERIFY2(label->height() >= label->minimumSizeHint().height(), qPrintable(label->objectName()));
        }
        if (auto *button = qobject_cast<QPushButton *>(part))
            QVERIFY2(button->height() >= button->minimumSizeHint().height(), qPrintable(button->objectName()));
    }
    // Writes a picture of the form when the variable names a folder. Without it no file is made,
    // and the outcome of the test is the same either way.
    const QString folder = qEnvironmentVariable("DIRECTORY_SCREENSHOTS");
    if (!folder.isEmpty())
        dialog.grab().save(folder + QStringLiteral("/contactedit.png"));
}

// Tab goes down the fields and then along the buttons as they are drawn,
// "Annulla" on the left, "Salva" on the right; Tab reached "Salva" first.
// Enter in a field is "Salva", as it was.
void TestContactEdit::tabGoesInTheOrderDrawn()
{
    DlgContactEdit dialog;
    dialog.show();
    dialog.activateWindow();
    // QApplication::focusWidget() is null until a window of the application is active, and the
    // loop below uses it without a check.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QStringList order;
    // Eight stops: six fields and two buttons. The name is noted before Tab is pressed, so the
    // first entry is the widget that has the focus on opening.
    for (int i = 0; i < 8; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, QStringList({"txtName", "txtSurname", "txtCompany", "txtDivision", "txtTelNum", "txtEmail",
                                 "btCancel", "btSave"}));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("btCancel"));
    auto *save = dialog.findChild<QPushButton *>(QStringLiteral("btSave"));
    // Positions are taken in the dialog's coordinates, which ties the Tab order just checked to
    // the order on screen.
    QVERIFY(cancel->mapTo(&dialog, QPoint(0, 0)).x() < save->mapTo(&dialog, QPoint(0, 0)).x());

    // Enter in a field still saves, whichever button Tab meets first.
    dialog.setContact(QStringLiteral("Luisa"), QStringLiteral("Ferri"), QString(), QString(),
                      QStringLiteral("0611223344"), QString());
    auto *email = dialog.findChild<QLineEdit *>(QStringLiteral("txtEmail"));
    // The last Tab of the loop has moved the focus on from "btSave", so it is put back in a field
    // before Enter is tried.
    email->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(email));
    // The mandatory fields were filled just above, so no warning can stop the save that Enter
    // starts.
    QTest::keyClick(email, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

// Supplies main() with a QApplication, which widgets need. It may stand before the remaining
// definitions because the class is fully declared above.
QTEST_MAIN(TestContactEdit)
// A screen reader names each field by the label beside it, when adding
// and when editing, not by the group's title for all six.
void TestContactEdit::fieldsNamedByTheirLabels_data()
{
    // The expected name is the label's text as it stands in form(), with the "(*)" mark of the
    // mandatory fields.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::newRow("first name") << "txtName" << "Nome (*)";
    QTest::newRow("last name") << "txtSurname" << "Cognome (*)";
    QTest::newRow("company") << "txtCompany" << "Ente";
    QTest::newRow("department") << "txtDivision" << "Reparto";
    QTest::newRow("number") << "txtTelNum" << "Num. Telefono (*)";
    QTest::newRow("email") << "txtEmail" << "Email";
}

void TestContactEdit::fieldsNamedByTheirLabels()
{
    QFETCH(QString, field);
    QFETCH(QString, name);
    DlgContactEdit dialog;
    auto *edit = dialog.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // Qt keeps the interface and owns it, so it isn't deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(edit);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // Changing the title also changes the group box's text; the same interface is asked again to
    // prove that the field's name doesn't follow it.
    dialog.setTitle(QStringLiteral("Aggiorna contatto"));
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

// The dialog is one for the window's life: whichever field the user left
// it in, the next contact starts at the first name, as the keyboard user
// types it (a name typed at once went into the field left last time).
void TestContactEdit::opensOnItsFirstField_data()
{
    // Chooses how the dialog is refilled between two showings: "edit" sets a whole contact, "add"
    // clears the fields, and "add number" clears them and then sets the number.
    QTest::addColumn<QString>("how");
    QTest::newRow("adding") << "add";
    QTest::newRow("adding a number of the call log") << "add number";
    QTest::newRow("editing") << "edit";
}

void TestContactEdit::opensOnItsFirstField()
{
    QFETCH(QString, how);
    DlgContactEdit dialog;
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("txtName"));
    dialog.setContact(QStringLiteral("Anna"), QStringLiteral("Bianchi"), QString(), QString(),
                      QStringLiteral("0212"), QString());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Asks the dialog for its own focus child, which it remembers without being the active window;
    // waiting for exposure is therefore enough here, unlike in tabGoesInTheOrderDrawn().
    QCOMPARE(dialog.focusWidget(), name);
    // Leaves the one dialog twice, from the second field and from the last, so the second round
    // starts from a dialog already reused once.
    for (const char *left : {"txtSurname", "txtEmail"}) {
        auto *field = dialog.findChild<QLineEdit *>(QLatin1String(left));
        field->setFocus(Qt::TabFocusReason);
        QCOMPARE(dialog.focusWidget(), field);
        // Closing only hides the dialog. The focus child stays on the field left behind unless the
        // refill or the next show moves it.
        dialog.reject();
        QVERIFY(!dialog.isVisible());

        if (how == QLatin1String("edit")) {
            dialog.setContact(QStringLiteral("Marco"), QStringLiteral("Rossi"), QString(), QString(),
                              QStringLiteral("0698"), QString());
        } else {
            // Clearing comes first; the other way round it would wipe the number just set.
            dialog.clearFields();
            if (how == QLatin1String("add number"))
                dialog.setTelNum(QStringLiteral("0612345"));
        }
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Reports the field the dialog was left in, since both rounds of the loop fail on this
        // same line.
        QVERIFY2(dialog.focusWidget() == name, left);
        // Holds for the empty field when adding and for "Marco" when editing, where the cursor
        // must stand before the "M".
        QCOMPARE(name->cursorPosition(), 0);
    }
}

#include "tst_contactedit.moc"
