// The input widgets on real widgets (offscreen): the number field with its
// prefix, tones, keypad, paste and shortcut forwarding; the search field;
// Enter in the directory views; the self-fitting table; the drop area.
#include "recordedlists.h"

#include "directory/contactsmodel.h"
#include "directory/customlineedit.h"
#include "directory/customsearchlineedit.h"
#include "directory/customtablewidget.h"
#include "directory/customtreeview.h"
#include "directory/dropwidget.h"
#include "directory/keytones.h"

#include <QAccessible>
#include <QClipboard>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QStringListModel>
#include <QToolButton>
#include <QTest>
#include <QSignalSpy>

namespace {
// Keys as QTest sends them: a character, or a key code with modifiers.
struct Key
{
    Qt::Key key;
    // The default lets a row of the data table name a plain key as {Qt::Key_0} and give modifiers
    // only where they matter.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
} // namespace
// The key list travels through a QVariant as a column of the data table, so Qt's meta-type system
// must know it. The macro specialises a Qt template and therefore stands at global scope, outside
// the unnamed namespace and before the first use of the type.
Q_DECLARE_METATYPE(QList<Key>)

class TestInputWidgets : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the private slots by name: initTestCase() runs once before everything, init()
    // and cleanup() around every data row. A slot ending in _data fills the table for the slot of
    // the same name without the ending.
    void initTestCase();
    void init();
    void cleanup();

    void numberTyping_data();
    void numberTyping();
    void keypad_data();
    void keypad();
    void shortcutsAreHandedOn_data();
    void shortcutsAreHandedOn();
    void cleanedPaste_data();
    void cleanedPaste();
    void enterAndCompleter();
    void clearButton();
    void searchField();
    void enterInTreeView_data();
    void enterInTreeView();
    void enterOnEditedNumberRow_data();
    void enterOnEditedNumberRow();
    void tableFitsCells_data();
    void tableFitsCells();
    void droppedText_data();
    void droppedText();
    void dropArea();

private:
    // Paths of the tone files requested since the last init(), in the order of the key presses.
    QStringList m_tones;
    // Built once in initTestCase() and reused by the rows of enterInTreeView(), which parse their
    // fixtures through it.
    std::unique_ptr<RecordedLists> m_lists;
};

void TestInputWidgets::initTestCase()
{
    qRegisterMetaType<QList<Key>>();
    m_lists = std::make_unique<RecordedLists>();
}

void TestInputWidgets::init()
{
    // Emptied for each row, so that the comparisons with the whole list also catch a tone too
    // many.
    m_tones.clear();
    KeyTones::setHandler([this](const QString &file) { m_tones.append(file); });
}

void TestInputWidgets::cleanup()
{
    // The handler captures this, so it is taken out again after every row and cannot outlive the
    // test object.
    KeyTones::setHandler({});
}

void TestInputWidgets::numberTyping_data()
{
    // The columns are fetched by name, but the values after newRow() are matched by position and
    // type, so they must follow the order of these calls.
    QTest::addColumn<QList<Key>>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("digits");
    QTest::addColumn<QStringList>("tones");

    // One key press gives two characters: the field adds the star itself, and that star is neither
    // reported as a digit nor sounded.
    QTest::newRow("leading zero gets the outside-line star")
        << QList<Key> {{Qt::Key_0}} << "0*" << QStringList {"0"} << QStringList {"0"};
    // Backspace takes only the added star away. It emits no digit and no tone, and the zero left
    // behind does not get its star back.
    QTest::newRow("backspace after the star leaves the zero")
        << QList<Key> {{Qt::Key_0}, {Qt::Key_Backspace}} << "0" << QStringList {"0"} << QStringList {"0"};
    // Only the zero that opens the number gets a star, so the result is "0*0" and not "0*0*".
    QTest::newRow("second zero") << QList<Key> {{Qt::Key_0}, {Qt::Key_0}} << "0*0" << QStringList {"0", "0"}
                                 << QStringList {"0", "0"};
    // The tone files of star and hash are called s and p, while the signal carries the characters
    // themselves.
    QTest::newRow("digits, star and hash")
        << QList<Key> {{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_Asterisk}, {Qt::Key_NumberSign}} << "12*#"
        << QStringList {"1", "2", "*", "#"} << QStringList {"1", "2", "s", "p"};
    // A typed plus is refused like a letter, silently and without a signal, although
    // cleanedPaste() expects a pasted leading plus to stay.
    QTest::newRow("letters are not typed") << QList<Key> {{Qt::Key_A}, {Qt::Key_5}, {Qt::Key_Plus}} << "5"
                                           << QStringList {"5"} << QStringList {"5"};
}

void TestInputWidgets::numberTyping()
{
    QFETCH(QList<Key>, keys);
    QFETCH(QStringList, tones);
    CustomLineEdit field;
    QSignalSpy digits(&field, &CustomLineEdit::sigDigitClicked);
    for (const Key &key : keys)
        QTest::keyClick(&field, key.key, key.modifiers);
    QTEST(field.text(), "text");
    QStringList emitted;
    for (const QVariantList &args : digits)
        emitted << args.first().toString();
    QTEST(emitted, "digits");
    // The rows give only the base name of a tone: "s" stands for sounds/s.wav in the folder of the
    // test program. The full path is compared, so the folder and the ending are checked too.
    QStringList expectedFiles;
    for (const QString &tone : tones)
        expectedFiles << QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/") + tone
                             + QStringLiteral(".wav");
    QCOMPARE(m_tones, expectedFiles);
}

void TestInputWidgets::keypad_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("tone");

    // One key has three names here: the keypad calls it "Pound", the field shows and reports "#",
    // and the tone file is p. "Ast", "*" and s belong together in the same way.
    QTest::newRow("pound") << "12" << "Pound" << "12#" << "#" << "p";
    QTest::newRow("asterisk") << "" << "Ast" << "*" << "*" << "s";
    // The star rule of typed zeros holds for the keypad too: the text becomes "0*", but the signal
    // reports just "0".
    QTest::newRow("zero on an empty field") << "" << "0" << "0*" << "0" << "0";
    QTest::newRow("digit") << "0*" << "7" << "0*7" << "7" << "7";
}

void TestInputWidgets::keypad()
{
    QFETCH(QString, start);
    QFETCH(QString, key);
    QFETCH(QString, tone);
    CustomLineEdit field;
    // setText() leaves the cursor at the end, so the keypad digit is appended: "12" and "Pound"
    // give "12#". The spy is created afterwards and sees the keypad digit alone.
    field.setText(start);
    QSignalSpy digits(&field, &CustomLineEdit::sigDigitClicked);
    field.insertKeypadDigit(key);
    QTEST(field.text(), "text");
    QCOMPARE(digits.size(), 1);
    QTEST(digits.first().first().toString(), "digit");
    QCOMPARE(m_tones, QStringList {QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/") + tone
                                   + QStringLiteral(".wav")});
}

void TestInputWidgets::shortcutsAreHandedOn_data()
{
    // Key and modifiers are stored as plain integers and cast back for keyClick(). An empty
    // keyText means that no shortcut signal is expected.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("text");

    // The cursor stands after the "1" for this row, so a Delete that reached the editing code
    // would leave "13". The unchanged "123" shows that the key was handed on and not also carried
    // out.
    QTest::newRow("Delete is a shortcut") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "Del" << "123";
    QTest::newRow("Ctrl+F6, not F6") << int(Qt::Key_F6) << int(Qt::ControlModifier) << "Ctrl+F6" << "123";
    // The shortcut is looked up as text, so the order of the modifiers counts: Ctrl and Shift held
    // together must come out as "Shift+Ctrl+F2", exactly as the list spells it.
    QTest::newRow("modifiers in their order") << int(Qt::Key_F2) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                              << "Shift+Ctrl+F2" << "123";
    // The list holds "Ctrl+F6" only; a match on the bare key without its modifiers would wrongly
    // fire here.
    QTest::newRow("F6 alone is not listed") << int(Qt::Key_F6) << int(Qt::NoModifier) << "" << "123";
    // A key that is not in the list keeps its normal effect, here removing the "3".
    QTest::newRow("Backspace is typed") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "" << "12";
}

void TestInputWidgets::shortcutsAreHandedOn()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, keyText);
    const QStringList shortcuts {"Del", "Ctrl+F6", "Shift+Ctrl+F2", "End"};

    CustomLineEdit field;
    field.setShortcutsMap(shortcuts);
    field.setText(QStringLiteral("123"));
    QSignalSpy requested(&field, &CustomLineEdit::sigShortcutRequested);
    field.setCursorPosition(3);
    // At the end of the text Delete has nothing to remove, and the text comparison would pass even
    // if the key were not intercepted.
    if (key == Qt::Key_Delete)
        field.setCursorPosition(1);
    QTest::keyClick(&field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTEST(field.text(), "text");
    QCOMPARE(requested.size(), keyText.isEmpty() ? 0 : 1);
    if (!keyText.isEmpty())
        QCOMPARE(requested.first().first().toString(), keyText);

    // The search field gets the same keys and the same list; only its signal count is compared,
    // not its text.
    CustomSearchLineEdit search;
    search.setShortcutsMap(shortcuts);
    search.setText(QStringLiteral("abc"));
    QSignalSpy searchRequested(&search, &CustomSearchLineEdit::sigShortcutRequested);
    QTest::keyClick(&search, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(searchRequested.size(), keyText.isEmpty() ? 0 : 1);
}

void TestInputWidgets::cleanedPaste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text");
    // The pasted number keeps its leading zero without a star: the outside-line rule of typed and
    // keypad zeros does not apply to a paste.
    QTest::newRow("brackets, blanks, hyphen, dots") << "(02) 1234-56.78" << "0212345678";
    QTest::newRow("leading plus stays") << "+39 02 1234" << "+39021234";
    // Only the separators go. The letters of "tel" stay, although the same letters would be
    // refused when typed.
    QTest::newRow("colon, tab, line feed, comma, quote, slashes") << "tel:02\t12\n3,4'5/6\\7" << "tel021234567";
}

void TestInputWidgets::cleanedPaste()
{
    QFETCH(QString, clipboard);
    CustomLineEdit field;
    // Nothing is selected in the old text, so its absence from the expected result shows that a
    // paste replaces the whole content instead of inserting at the cursor.
    field.setText(QStringLiteral("999"));
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    QTEST(field.text(), "text");

    // Without text on the clipboard nothing changes.
    QApplication::clipboard()->clear();
    field.setText(QStringLiteral("123"));
    field.paste();
    QCOMPARE(field.text(), QStringLiteral("123"));
}

void TestInputWidgets::enterAndCompleter()
{
    CustomLineEdit field;
    // Return and the Enter of the numeric keypad are different key codes and must both raise the
    // signal, hence the count of two.
    QSignalSpy enter(&field, &CustomLineEdit::sigEnter);
    QSignalSpy completer(&field, &CustomLineEdit::sigShowCompleter);
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(enter.size(), 2);

    // Down is pressed in three states: without a completer, with one whose model is empty, and
    // with one entry to offer. Only the last may ask for the list, and the spy's count runs on
    // through all three.
    QTest::keyClick(&field, Qt::Key_Down);
    QCOMPARE(completer.size(), 0);
    QStringListModel history;
    field.setCompleter(new QCompleter(&history, &field));
    QTest::keyClick(&field, Qt::Key_Down);
    QCOMPARE(completer.size(), 0);
    history.setStringList({QStringLiteral("0*021234")});
    QTest::keyClick(&field, Qt::Key_Down);
    QCOMPARE(completer.size(), 1);
}

void TestInputWidgets::clearButton()
{
    CustomLineEdit field;
    field.resize(200, 30);
    // A child widget counts as visible only while its window is shown. Without show() the check
    // for the hidden button would pass whatever the button's own state.
    field.show();
    auto *button = field.findChild<QToolButton *>();
    QVERIFY(button);
    QVERIFY(!button->isVisible());
    // Named for a screen reader, and no stop of the Tab chain.
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
             QStringLiteral("Cancella il testo"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QTest::keyClicks(&field, QStringLiteral("123"));
    QVERIFY(button->isVisible());
    // Inside the right edge, vertically centred.
    QVERIFY(button->geometry().right() < field.width());
    // The left edge lies beyond 100 of the 200 pixels; together with the check before it, this
    // places the whole button in the right half.
    QVERIFY(button->geometry().left() > field.width() / 2);
    // The field's minimum height leaves at least two pixels over the button's preferred height, so
    // a layout cannot squeeze the field until the button is cut off.
    QVERIFY(field.minimumHeight() >= button->sizeHint().height() + 2);
    button->click();
    QVERIFY(field.text().isEmpty());
    QVERIFY(!button->isVisible());

    // With this variable set, the tests also save pictures of the widgets into the folder it
    // names. The folder must exist already, as saving a pixmap does not create it; the checks do
    // not depend on the pictures.
    const QString folder = qEnvironmentVariable("DIRECTORY_SCREENSHOTS");
    if (!folder.isEmpty()) {
        // The click above emptied the field, so it is filled again to have the number and the
        // button in the picture.
        field.setText(QStringLiteral("0*021234"));
        field.grab().save(folder + QStringLiteral("/numberfield.png"));
    }
}

void TestInputWidgets::searchField()
{
    CustomSearchLineEdit field;
    field.resize(200, 30);
    field.show();
    // Only the beginning of the style sheet is compared; the width of the padding is left open.
    QVERIFY(field.styleSheet().startsWith(QStringLiteral("QLineEdit { padding-right: ")));
    QSignalSpy down(&field, &CustomSearchLineEdit::sigDownArrowClicked);
    QTest::keyClicks(&field, QStringLiteral("anna b"));
    QCOMPARE(field.text(), QStringLiteral("anna b"));
    QVERIFY(field.findChild<QToolButton *>()->isVisible());
    const QString folder = qEnvironmentVariable("DIRECTORY_SCREENSHOTS");
    if (!folder.isEmpty())
        field.grab().save(folder + QStringLiteral("/searchfield.png"));
    // Unlike the number field, the search field reports Down without any completer being set.
    QTest::keyClick(&field, Qt::Key_Down);
    QCOMPARE(down.size(), 1);
}

void TestInputWidgets::enterInTreeView_data()
{
    QTest::addColumn<bool>("contacts");
    QTest::addColumn<int>("row");
    // A child of -1 selects the top-level row itself; 0 and above select a row below it.
    QTest::addColumn<int>("child");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("requested");

    QTest::newRow("extension row, any column") << false << 0 << -1 << 3 << QStringList {"202"};
    QTest::newRow("extension number row") << false << 0 << 0 << 0 << QStringList {"202"};
    QTest::newRow("mobile number row") << false << 0 << 1 << 0 << QStringList {"3331234567"};
    // An empty list means no signal at all, whereas the list with one empty string in the contact
    // row below means one signal that carries no number.
    QTest::newRow("e-mail row") << false << 0 << 2 << 0 << QStringList {};
    QTest::newRow("contact row has no extension") << true << 0 << -1 << 2 << QStringList {""};
    QTest::newRow("contact number row") << true << 0 << 0 << 0 << QStringList {"021234"};
    QTest::newRow("international number row") << true << 1 << 1 << 0 << QStringList {"+393470000000"};
}

void TestInputWidgets::enterInTreeView()
{
    QFETCH(bool, contacts);
    QFETCH(int, row);
    QFETCH(int, child);
    QFETCH(int, column);
    QFETCH(QStringList, requested);

    // Owns the model in both cases: the contacts builder returns a raw pointer, which reset()
    // takes over. The view does not own its model and is declared later, so it is destroyed first.
    std::unique_ptr<QStandardItemModel> model;
    if (contacts)
        model.reset(buildContactsModel(m_lists->phonebook(RecordedLists::fixture("phonebook.xml"))));
    else
        model = RecordedLists::extensionsModel(m_lists->extensions(RecordedLists::fixture("extenlist.xml")), {});
    CustomTreeView view;
    view.setModel(model.get());
    view.expandAll();
    const QModelIndex top = model->index(row, column);
    // In a QStandardItemModel filled row by row the children hang on the item in column 0, so the
    // parent index always uses column 0, whatever column is tested.
    view.setCurrentIndex(child < 0 ? top : model->index(child, column, model->index(row, 0)));
    QVERIFY(view.currentIndex().isValid());
    QSignalSpy calls(&view, &CustomTreeView::sigCallRequested);
    QTest::keyClick(&view, Qt::Key_Return);
    QStringList emitted;
    for (const QVariantList &args : calls)
        emitted << args.first().toString();
    QCOMPARE(emitted, requested);
    // Enter on a top-level row also moves the current cell to the first column, for instance from
    // column 3 in the first data row.
    if (child < 0)
        QCOMPARE(view.currentIndex().column(), 0);
}

void TestInputWidgets::enterOnEditedNumberRow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("requested");
    QTest::newRow("digits") << "0212345" << true;
    QTest::newRow("leading plus") << "+390212" << true;
    QTest::newRow("blank around") << " 0212" << false;
    QTest::newRow("plus alone") << "+" << false;
    // Twenty nines exceed 18446744073709551615, the largest unsigned 64-bit value, so the text is
    // no number to call although it consists of digits only.
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << false;
    // A floating-point conversion would read this as 100000; the row makes sure that such a text
    // is not dialled.
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("star code") << "*72" << false;
}

void TestInputWidgets::enterOnEditedNumberRow()
{
    QFETCH(QString, text);
    QFETCH(bool, requested);
    QStandardItemModel model;
    // The parent item needs no text, since only the child's is tested. appendRow() hands each item
    // to its parent or to the model, which deletes it.
    auto *contact = new QStandardItem();
    contact->appendRow(new QStandardItem(text));
    model.appendRow(contact);
    CustomTreeView view;
    view.setModel(&model);
    view.expandAll();
    view.setCurrentIndex(model.index(0, 0, model.index(0, 0)));
    QSignalSpy calls(&view, &CustomTreeView::sigCallRequested);
    QTest::keyClick(&view, Qt::Key_Enter);
    QCOMPARE(calls.size(), requested ? 1 : 0);
}

void TestInputWidgets::tableFitsCells_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rowHeight");

    // Below the 20-pixel header 100 of the 120 pixels remain, which is 25 for each of four rows
    // and so below the minimum of 26.
    QTest::newRow("short rows stay 26 pixels or more") << 4 << QSize(300, 120) << 26;
    // Here (200 - 20) / 2 gives 90 pixels a row, well above the minimum.
    QTest::newRow("two rows share the height") << 2 << QSize(300, 200) << 90;
}

void TestInputWidgets::tableFitsCells()
{
    QFETCH(int, rows);
    QFETCH(QSize, size);
    QFETCH(int, rowHeight);
    CustomTableWidget table;
    table.setColumnCount(3);
    table.setRowCount(rows);
    // The fixed header height makes the expected row heights computable; with a height taken from
    // the font they would differ between machines.
    table.horizontalHeader()->setFixedHeight(20);
    table.verticalHeader()->setFixedWidth(30);
    QSignalSpy resized(&table, &CustomTableWidget::sigTableResized);
    table.resize(size);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // How many resize events showing a window causes is up to the platform, so one signal or more
    // is accepted.
    QVERIFY(resized.size() >= 1);
    // The row header never makes a row lower than its font needs: with a
    // tall font (Noto Sans: 28 pixels) that is the short rows' height.
    const int expected = qMax(rowHeight, table.verticalHeader()->minimumSectionSize());
    for (int r = 0; r < rows; ++r)
        QCOMPARE(table.rowHeight(r), expected);
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    QVERIFY(table.acceptDrops());
    const QString folder = qEnvironmentVariable("DIRECTORY_SCREENSHOTS");
    if (!folder.isEmpty()) {
        for (int r = 0; r < rows; ++r)
            table.setItem(r, 0, new QTableWidgetItem(QStringLiteral("Coda %1").arg(r + 1)));
        table.grab().save(folder + QStringLiteral("/table-%1.png").arg(rows));
    }

    // A table without rows only stretches its columns.
    CustomTableWidget empty;
    empty.setColumnCount(2);
    empty.resize(size);
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    QCOMPARE(empty.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
}

void TestInputWidgets::droppedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");

    // Traced through: without blanks and hyphen it is +39021234567, the plus becomes 00, and 0*
    // goes in front, giving 0*0039021234567.
    QTest::newRow("international with separators") << " +39 02 1234-567 " << "0*0039021234567";
    // The blank in the expected number is only there to be read; droppedText() removes it before
    // comparing, leaving 0*06555123.
    QTest::newRow("brackets, dots and slash") << "(06) 555.12/3" << "0*065551 23";
    QTest::newRow("letters") << "chiama 0212" << "";
    // QString's floating-point conversion accepts "inf", "nan" and "1e5", so these three rows
    // would slip through a check that relied on it alone.
    QTest::newRow("not a number: inf") << "inf" << "";
    QTest::newRow("not a number: nan") << "nan" << "";
    QTest::newRow("exponent") << "1e5" << "";
    QTest::newRow("star") << "12*3" << "";
    // Once the separators are gone nothing is left, and the result must be empty rather than a
    // bare "0*".
    QTest::newRow("only separators") << " - ." << "";
}

void TestInputWidgets::droppedText()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    number.remove(QLatin1Char(' '));
    QCOMPARE(dropWidget::numberFromDroppedText(text), number);
}

void TestInputWidgets::dropArea()
{
    dropWidget area(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // No show() is called before this: the constructor itself puts the area on the screen.
    QVERIFY(area.isVisible());
    QCOMPARE(area.size(), QSize(50, 50));
    // Qt keeps a window's opacity in whole 255ths, so 0.3 comes back as about 0.298 and is
    // compared with a tolerance.
    QVERIFY(qAbs(area.windowOpacity() - 0.3) < 0.01);
    QVERIFY(area.acceptDrops());
    QVERIFY(!area.findChild<QLabel *>()->pixmap(Qt::ReturnByValue).isNull());
    // A screen reader hears a window named for the service, not a nameless
    // "filler".
    QCOMPARE(area.windowTitle(), QStringLiteral("Servizio Drop-to-Call"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&area);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Servizio Drop-to-Call"));
    const QString folder = qEnvironmentVariable("DIRECTORY_SCREENSHOTS");
    if (!folder.isEmpty())
        area.grab().save(folder + QStringLiteral("/droparea.png"));
    QSignalSpy calls(&area, &dropWidget::sigStartNewCall);

    // Drag and drop events keep only a pointer to their data, so the data must outlive them.
    QMimeData mime;
    mime.setText(QStringLiteral("+39 347 000-0000"));
    // Any drag is welcome.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &drop);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().first().toString(), QStringLiteral("0*00393470000000"));

    // The drop event still points to this data, so changing the text changes what the same event
    // carries when it is sent again.
    mime.setText(QStringLiteral("Mario Rossi"));
    QApplication::sendEvent(&area, &drop);
    QMimeData noText;
    noText.setData(QStringLiteral("application/octet-stream"), "x");
    QDropEvent binary(QPointF(10, 10), Qt::CopyAction, &noText, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &binary);
    // The count still stands at one: neither the name nor the data without any text has started a
    // call.
    QCOMPARE(calls.size(), 1);

    // Dragged with the left button, the area follows the mouse.
    const QPoint start = area.pos();
    // The press fixes the point at which the area is held, (10, 10) from its corner. The move to
    // start + (110, 60) must then put the corner at start + (100, 50).
    QTest::mousePress(&area, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(start + QPoint(110, 60)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &move);
    QCOMPARE(area.pos(), start + QPoint(100, 50));
    QTest::mouseRelease(&area, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // A move with no button held, after the release. If the area still followed the mouse, it
    // would jump back to about its starting place.
    QMouseEvent after(QEvent::MouseMove, QPointF(10, 10), QPointF(start), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&area, &after);
    QCOMPARE(area.pos(), start + QPoint(100, 50));
}

// Generates a main() with the QApplication that the widgets and the clipboard need. The moc output
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestInputWidgets)
#include "tst_inputwidgets.moc"
