// The automatic actions page: table, editor states and placeholders,
// driven through the widgets on the offscreen platform.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QSettings>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "settings/zsettingsdialog.h"
#include "settingstesthome.h"

namespace {
// Event r sits in row r here, so a test can compare the index of the event combo with the row
// number. The types go 0, 1, 0, which the table shows as URL, EXE, URL.
const QByteArray kThreeActions = "[ACTIONS]\n"
                                 "1\\event=0\n1\\actionType=0\n1\\actionText=http://crm/<callernum>\n"
                                 "2\\event=1\n2\\actionType=1\n2\\actionText=/bin/answered <uid>\n"
                                 "3\\event=2\n3\\actionType=0\n3\\actionText=http://crm/end\n"
                                 "\n[CTI]\nZaddress=10.0.0.5\nuser=mario\n";

// Looks for the widget at any depth below parent, by object name and class. If there is none,
// qFatal ends the whole run, so callers use the result without a null check.
template <typename T>
T *child(QWidget &parent, const char *name)
{
    T *w = parent.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// The dialog open on the actions page, as the user sees it.
struct ActionsPage
{
    explicit ActionsPage(const QByteArray &file)
    {
        // The file has to be there before the dialog is made, or the table would not hold its
        // actions. HOME already points to the private folder by now, because home is declared, and
        // so built, before dialog.
        home.writeZcti(file);
        dialog.reset(new ZSettingsDialog(QString(), QString(), QString()));
        child<QTabWidget>(*dialog, "tabZctiSettings")->setCurrentIndex(1);
        dialog->show();
        // show() does not wait for the window. This runs the event loop until it is exposed, so
        // that the table is laid out before a test asks for the rectangle of a row.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }

    QTableView *table() { return child<QTableView>(*dialog, "tbEventsAction"); }
    QAbstractItemModel *model() { return table()->model(); }
    QGroupBox *editor() { return child<QGroupBox>(*dialog, "gbSetAction"); }
    QPushButton *button(const char *name) { return child<QPushButton>(*dialog, name); }
    QComboBox *combo(const char *name) { return child<QComboBox>(*dialog, name); }
    QLineEdit *text() { return child<QLineEdit>(*dialog, "txtAction"); }

    // Clicks the middle of the row's text cell. visualRect() answers in coordinates of the
    // viewport, so the click has to go to the viewport and not to the table around it.
    void clickRow(int row)
    {
        const QRect r = table()->visualRect(model()->index(row, 2));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString cell(int row, int column) { return model()->index(row, column).data().toString(); }
    // The action texts from top to bottom: one comparison with this list checks the number of
    // rows, their order and their texts together.
    QStringList texts()
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << cell(r, 2);
        return out;
    }
    // isHidden() asks whether the button itself was hidden, whatever its parents do. isVisible()
    // would also turn false when the dialog is closed or another page is in front.
    bool idle() { return !editor()->isEnabled() && button("pbSaveAction")->isHidden(); }
    // Asks for more than the opposite of idle(): Edit and Delete must be off as well, so that the
    // row being changed cannot be opened again or removed. Add is left out, since it may be
    // pressed during an edit.
    bool editing()
    {
        return editor()->isEnabled() && !button("pbSaveAction")->isHidden()
               && !button("pbEditAction")->isEnabled() && !button("pbDeleteAction")->isEnabled();
    }

    // The order matters: members go in reverse, so the dialog is destroyed first, while the
    // message box handler and the private HOME still stand. The temporary folder is removed last.
    SettingsTestHome home;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<ZSettingsDialog> dialog;
};
} // namespace

// Each test function builds its own ActionsPage, so none depends on the file or the dialog of
// another. A slot ending in _data supplies the rows for the slot named before the ending, which
// runs once per row.
class TestActionsEditor : public QObject
{
    Q_OBJECT

private slots:
    void startState();
    void tableCells_data();
    void tableCells();
    void selectingShowsRow();
    void unknownValuesShowFirstItems();
    void editChangesRowInPlace();
    void addAppendsFromAnyState();
    void emptyTextIsRefused();
    void editWithoutCurrentRowStoresNothing();
    void deleteSecondOfThree();
    void deleteDeclined();
    void deleteOnlyAction();
    void placeholder_data();
    void placeholder();
    void cancelTakesBackActionChanges();
    void rowMadeCurrentAnyWayIsShown_data();
    void rowMadeCurrentAnyWayIsShown();
    void keyboardChosenRowIsTheOneChanged();
    void highlightMovedDuringAnEditEndsIt();
    void deletedActionLeavesTheEditor();
    void cellsAreNotEditedInPlace_data();
    void cellsAreNotEditedInPlace();
    void keyboardLeavesTheTable_data();
    void keyboardLeavesTheTable();
    void readerHearsWhatColumnsAndCellsSay();
    void keyboardFollowsTheEditor();
};

void TestActionsEditor::startState()
{
    ActionsPage page(kThreeActions);
    QVERIFY(page.idle());
    QVERIFY(!page.button("pbEditAction")->isEnabled());
    QVERIFY(!page.button("pbDeleteAction")->isEnabled());
    QCOMPARE(page.model()->rowCount(), 3);
    QCOMPARE(page.model()->columnCount(), 3);
    const QStringList headers = {"E", "T.A.", "Azione"};
    const QStringList tips = {"Evento a cui collegare l'azione", "Tipologia di azione da avviare",
                              "Dettaglio azione"};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(page.model()->headerData(c, Qt::Horizontal).toString(), headers.at(c));
        QCOMPARE(page.model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 tips.at(c));
    }
    QHeaderView *header = page.table()->horizontalHeader();
    // Narrow, fixed code columns, yet wide enough for every code in full
    // (a cut code shows as "U…" and says nothing).
    const int margin = 2 * (page.table()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, page.table()) + 1);
    // Measured with the table's own font, so the check follows whatever font the machine has. With
    // a frame margin of 2, a cell needs 2 * (2 + 1) = 6 pixels besides its text.
    const QFontMetrics metrics(page.table()->font());
    const QStringList codes[2] = {{"IN", "RIS", "FIN"}, {"URL", "EXE"}};
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(header->sectionResizeMode(c), QHeaderView::Fixed);
        QVERIFY(header->sectionSize(c) >= 30);
        QVERIFY(header->sectionSize(c) <= 60);
        for (const QString &code : codes[c])
            QVERIFY2(metrics.horizontalAdvance(code) + margin <= header->sectionSize(c), qPrintable(code));
    }
    // The text column takes the width that the two fixed ones leave.
    QCOMPARE(header->sectionResizeMode(2), QHeaderView::Stretch);
    // With whole rows selected, a click on any cell or a move by key highlights the complete
    // action.
    QCOMPARE(page.table()->selectionBehavior(), QAbstractItemView::SelectRows);
}

// Between them the rows take in the events 0 to 2 and the types 0 and 1, but not all six pairs. A
// new event or type needs its code and its tooltip here.
void TestActionsEditor::tableCells_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("eventCell");
    QTest::addColumn<QString>("eventTip");
    QTest::addColumn<QString>("typeCell");
    QTest::addColumn<QString>("typeTip");
    QTest::newRow("ringing, url") << 0 << 0 << "IN" << "Chiamata in arrivo (squillo)" << "URL"
                                  << "Apri un Url personalizzato";
    QTest::newRow("answered, program") << 1 << 1 << "RIS" << "Risposta ad una chiamata" << "EXE"
                                       << "Esegui un processo o uno script";
    QTest::newRow("finished") << 2 << 0 << "FIN" << "Chiusura di una chiamata (riaggancio)"
                              << "URL" << "Apri un Url personalizzato";
}

void TestActionsEditor::tableCells()
{
    QFETCH(int, event);
    QFETCH(int, type);
    QFETCH(QString, eventCell);
    QFETCH(QString, eventTip);
    QFETCH(QString, typeCell);
    QFETCH(QString, typeTip);
    ActionsPage page("[ACTIONS]\n1\\event=" + QByteArray::number(event) + "\n1\\actionType="
                     + QByteArray::number(type) + "\n1\\actionText=do it\n");
    const QModelIndex e = page.model()->index(0, 0);
    const QModelIndex t = page.model()->index(0, 1);
    QCOMPARE(e.data().toString(), eventCell);
    QCOMPARE(e.data(Qt::ToolTipRole).toString(), eventTip);
    QCOMPARE(t.data().toString(), typeCell);
    QCOMPARE(t.data(Qt::ToolTipRole).toString(), typeTip);
    // The number behind a code stays in the cell under a role of its own, so nothing has to be
    // worked out from the texts IN or URL, which may be reworded.
    QCOMPARE(e.data(ZSettingsDialog::ActionValueRole).toInt(), event);
    QCOMPARE(t.data(ZSettingsDialog::ActionValueRole).toInt(), type);
    QCOMPARE(page.cell(0, 2), QStringLiteral("do it"));
}

void TestActionsEditor::selectingShowsRow()
{
    ActionsPage page(kThreeActions);
    page.clickRow(1);
    QCOMPARE(page.combo("cbActionEvent")->currentIndex(), 1);
    QCOMPARE(page.combo("cbActionType")->currentIndex(), 1);
    QCOMPARE(page.text()->text(), QStringLiteral("/bin/answered <uid>"));
    QVERIFY(page.button("pbEditAction")->isEnabled());
    QVERIFY(page.button("pbDeleteAction")->isEnabled());
    // Choosing a row shows it without opening it: the fields stay locked until Edit is pressed.
    QVERIFY(!page.editor()->isEnabled());

    // The slot is called directly with an invalid index, which stands for no row at all. The
    // fields must not keep row 1, or they would show an action that is not chosen.
    page.dialog->onNewActionSelected(QModelIndex());
    QCOMPARE(page.combo("cbActionEvent")->currentIndex(), 0);
    QCOMPARE(page.combo("cbActionType")->currentIndex(), 0);
    QVERIFY(page.text()->text().isEmpty());
    QVERIFY(!page.button("pbEditAction")->isEnabled());
    QVERIFY(!page.button("pbDeleteAction")->isEnabled());
}

// An event or type the file holds outside the known ones reads as the
// first (as a missing one does): its row shows "IN" and "URL", and the
// editor the first items.
void TestActionsEditor::unknownValuesShowFirstItems()
{
    ActionsPage page("[ACTIONS]\n1\\event=2\n1\\actionType=1\n1\\actionText=a\n"
                     "2\\event=7\n2\\actionType=4\n2\\actionText=b\n");
    // Row 0 comes first so that the combos stand at 2 and 1. If the unknown values 7 and 4 of the
    // next row left the combos untouched, the zeros expected below would not come out.
    page.clickRow(0);
    QCOMPARE(page.combo("cbActionEvent")->currentIndex(), 2);
    QCOMPARE(page.cell(1, 0), QStringLiteral("IN"));
    QCOMPARE(page.cell(1, 1), QStringLiteral("URL"));
    page.clickRow(1);
    QCOMPARE(page.combo("cbActionEvent")->currentIndex(), 0);
    QCOMPARE(page.combo("cbActionType")->currentIndex(), 0);
    QCOMPARE(page.text()->text(), QStringLiteral("b"));
}

void TestActionsEditor::editChangesRowInPlace()
{
    ActionsPage page(kThreeActions);
    page.clickRow(0);
    QTest::mouseClick(page.button("pbEditAction"), Qt::LeftButton);
    QVERIFY(page.editing());
    QCOMPARE(page.text()->text(), QStringLiteral("http://crm/<callernum>"));

    // The action had event 0 and type 0, so both combos and the text really change, and all three
    // cells of the row have to follow.
    page.combo("cbActionEvent")->setCurrentIndex(2);
    page.combo("cbActionType")->setCurrentIndex(1);
    page.text()->setText(QStringLiteral("/bin/after <uid>"));
    QTest::mouseClick(page.button("pbSaveAction"), Qt::LeftButton);

    QVERIFY(page.boxes.asked().isEmpty());
    QCOMPARE(page.model()->rowCount(), 3);
    QCOMPARE(page.cell(0, 0), QStringLiteral("FIN"));
    QCOMPARE(page.cell(0, 1), QStringLiteral("EXE"));
    QCOMPARE(page.cell(0, 2), QStringLiteral("/bin/after <uid>"));
    QVERIFY(!page.editor()->isEnabled());
    // Event 0 belonged to row 0 alone, so nothing is left for it once that action moves to event
    // 2. Event 2 then has two actions in table order: the changed row 0 before the old row 2.
    QVERIFY(!page.dialog->hasActionForEvent(0));
    // The arguments of AutomaticAction are text, type and event, in that order; swapping the two
    // numbers would still compile.
    QCOMPARE(page.dialog->getActionsForEvent(2),
             (QList<AutomaticAction>{AutomaticAction("/bin/after <uid>", 1, 2),
                                     AutomaticAction("http://crm/end", 0, 2)}));
}

void TestActionsEditor::addAppendsFromAnyState()
{
    ActionsPage page(kThreeActions);
    page.clickRow(2);
    QTest::mouseClick(page.button("pbEditAction"), Qt::LeftButton);
    // Add from the editing state starts a new action all the same.
    QTest::mouseClick(page.button("pbAddAction"), Qt::LeftButton);
    QVERIFY(page.editing());
    // Row 2, with event 2 and a text, was in the editor a moment ago. All of it must be gone,
    // since Add opens a blank action and not a copy.
    QCOMPARE(page.combo("cbActionEvent")->currentIndex(), 0);
    QCOMPARE(page.combo("cbActionType")->currentIndex(), 0);
    QVERIFY(page.text()->text().isEmpty());

    page.combo("cbActionEvent")->setCurrentIndex(1);
    QTest::keyClicks(page.text(), QStringLiteral("http://new/"));
    QTest::mouseClick(page.button("pbSaveAction"), Qt::LeftButton);

    // The new action goes to the end, and row 2 keeps its text although it was open for editing
    // when Add was pressed. Saving must not write over that row.
    QCOMPARE(page.texts(), (QStringList{"http://crm/<callernum>", "/bin/answered <uid>",
                                        "http://crm/end", "http://new/"}));
    QCOMPARE(page.cell(3, 0), QStringLiteral("RIS"));
    // The type combo was not touched after Add, so it still stands at its first item.
    QCOMPARE(page.cell(3, 1), QStringLiteral("URL"));
    QVERIFY(!page.editor()->isEnabled());
}

void TestActionsEditor::emptyTextIsRefused()
{
    ActionsPage page(kThreeActions);
    QTest::mouseClick(page.button("pbAddAction"), Qt::LeftButton);
    QTest::mouseClick(page.button("pbSaveAction"), Qt::LeftButton);

    // No answer was queued, so this box gets the fallback, Ok.
    QCOMPARE(page.boxes.asked().size(), 1);
    // Refers to an entry of the list that keeps the requests, so it is good as long as no further
    // box is asked and the list is not cleared.
    const ZMessageBoxes::Request &asked = page.boxes.asked().first();
    QCOMPARE(asked.icon, QMessageBox::Warning);
    QVERIFY(asked.parent == page.dialog.get());
    QCOMPARE(asked.title, QStringLiteral("Errore"));
    QCOMPARE(asked.text, QStringLiteral("Il campo \"Azione\" non può essere vuoto"));
    QCOMPARE(page.model()->rowCount(), 3);
    // The refusal leaves the editor open, so the user can fill in the text and save again.
    QVERIFY(page.editing());
}

void TestActionsEditor::editWithoutCurrentRowStoresNothing()
{
    ActionsPage page(kThreeActions);
    // Calls the slot directly, because the Edit button is disabled while no row is chosen and a
    // click on it would do nothing.
    page.dialog->onActionEditRequest();
    page.text()->setText(QStringLiteral("orphan"));
    QTest::mouseClick(page.button("pbSaveAction"), Qt::LeftButton);
    QCOMPARE(page.texts(), (QStringList{"http://crm/<callernum>", "/bin/answered <uid>",
                                        "http://crm/end"}));
    // The save closes the editor all the same, though there was no row to write to.
    QVERIFY(!page.editor()->isEnabled());
}

void TestActionsEditor::deleteSecondOfThree()
{
    ActionsPage page(kThreeActions);
    // Has to be queued before the click: the handler takes the answer while the click is still
    // being handled, so a later one would come too late.
    page.boxes.answer(QMessageBox::Ok);
    page.clickRow(1);
    QTest::mouseClick(page.button("pbDeleteAction"), Qt::LeftButton);

    QCOMPARE(page.boxes.asked().size(), 1);
    const ZMessageBoxes::Request &asked = page.boxes.asked().first();
    QCOMPARE(asked.icon, QMessageBox::Question);
    QCOMPARE(asked.title, QStringLiteral("Conferma cancellazione azione"));
    QCOMPARE(asked.text, QStringLiteral("Si è sicuri di voler cancellare questa azione?"));
    QCOMPARE(asked.buttons, QMessageBox::Ok | QMessageBox::No);
    QCOMPARE(page.texts(), (QStringList{"http://crm/<callernum>", "http://crm/end"}));
    QVERIFY(page.idle());
    QVERIFY(!page.dialog->hasActionForEvent(1));

    // The next new action takes key 2, and the save writes groups 1 to 3.
    QTest::mouseClick(page.button("pbAddAction"), Qt::LeftButton);
    page.text()->setText(QStringLiteral("third"));
    QTest::mouseClick(page.button("pbSaveAction"), Qt::LeftButton);
    QCOMPARE(page.cell(2, 2), QStringLiteral("third"));
    page.dialog->saveSettings();

    QSettings file(page.home.zctiIni(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("ACTIONS"));
    // Groups are numbered by position, with no gap where the deleted action was: the former third
    // action is now group 2 and the new one group 3.
    QCOMPARE(file.childGroups(), (QStringList{"1", "2", "3"}));
    QCOMPARE(file.value("2/actionText").toString(), QStringLiteral("http://crm/end"));
    QCOMPARE(file.value("3/actionText").toString(), QStringLiteral("third"));
    // Add set the event combo to its first item and the test left it there, so 0 is stored.
    QCOMPARE(file.value("3/event").toInt(), 0);
}

void TestActionsEditor::deleteDeclined()
{
    ActionsPage page(kThreeActions);
    page.boxes.answer(QMessageBox::No);
    page.clickRow(0);
    QTest::mouseClick(page.button("pbDeleteAction"), Qt::LeftButton);
    QCOMPARE(page.boxes.asked().size(), 1);
    QCOMPARE(page.model()->rowCount(), 3);
    QVERIFY(page.button("pbSaveAction")->isHidden());

    // Without a current row nothing is removed either.
    page.boxes.answer(QMessageBox::Ok);
    page.table()->setCurrentIndex(QModelIndex());
    // Called directly, so the button's state plays no part. With Ok queued, a question asked here
    // would be answered with yes, so the unchanged row count shows that the missing row alone is
    // enough to stop a deletion.
    page.dialog->onActionDeleteRequest();
    QCOMPARE(page.model()->rowCount(), 3);
}

void TestActionsEditor::deleteOnlyAction()
{
    ActionsPage page("[ACTIONS]\n1\\event=0\n1\\actionType=0\n1\\actionText=only\n"
                     "\n[CTI]\nuser=u\n");
    page.boxes.answer(QMessageBox::Ok);
    page.clickRow(0);
    QTest::mouseClick(page.button("pbDeleteAction"), Qt::LeftButton);
    QCOMPARE(page.model()->rowCount(), 0);
    page.dialog->saveSettings();
    QSettings file(page.home.zctiIni(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("ACTIONS"));
    // The group must be empty and not just lack some keys: an old entry left behind could be read
    // as an action again at the next start.
    QVERIFY(file.allKeys().isEmpty());
}

void TestActionsEditor::placeholder_data()
{
    // The item is an index into the placeholder combo, so these rows also fix the order of its
    // items: moving one in the form means moving it here.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("result");
    QTest::newRow("caller number") << 0 << "http://x/?a=<callernum>&b=";
    QTest::newRow("caller name") << 1 << "http://x/?a=<callername>&b=";
    QTest::newRow("caller company") << 2 << "http://x/?a=<callercompany>&b=";
    QTest::newRow("caller unit") << 3 << "http://x/?a=<callerunit>&b=";
    QTest::newRow("extension") << 4 << "http://x/?a=<extenNum>&b=";
    QTest::newRow("call id") << 5 << "http://x/?a=<uid>&b=";
}

void TestActionsEditor::placeholder()
{
    QFETCH(int, item);
    QFETCH(QString, result);
    ActionsPage page(kThreeActions);
    QTest::mouseClick(page.button("pbAddAction"), Qt::LeftButton);
    page.combo("cbPlaceHolder")->setCurrentIndex(item);

    // At the cursor...
    page.text()->setText(QStringLiteral("http://x/?a=&b="));
    // Twelve characters come before the cursor, up to and including the equals sign, so the
    // placeholder must land between that sign and the ampersand.
    page.text()->setCursorPosition(12);
    QTest::mouseClick(child<QPushButton>(*page.dialog, "pbPlaceHolder"), Qt::LeftButton);
    QCOMPARE(page.text()->text(), result);

    // ... and in place of a selection.
    page.text()->setText(QStringLiteral("http://x/?a=XYZ&b="));
    // Selects the characters 12 to 14, the XYZ. With them replaced, the text is the same as after
    // the insertion above, so one expected result serves both cases.
    page.text()->setSelection(12, 3);
    QTest::mouseClick(child<QPushButton>(*page.dialog, "pbPlaceHolder"), Qt::LeftButton);
    QCOMPARE(page.text()->text(), result);
}

// "Annulla" takes back what was added, changed or deleted since the
// settings were last saved, for the runner too; "Salva" keeps it.
void TestActionsEditor::cancelTakesBackActionChanges()
{
    ActionsPage page(kThreeActions);
    const QStringList saved = page.texts();
    // Adds an action for event 1 through the widgets. Its type stays 0, since Add resets that
    // combo. The action is then in the table, but it becomes lasting only with the dialog's own
    // save.
    auto addAnswered = [&page](const QString &text) {
        QTest::mouseClick(page.button("pbAddAction"), Qt::LeftButton);
        page.combo("cbActionEvent")->setCurrentIndex(1);
        page.text()->setText(text);
        QTest::mouseClick(page.button("pbSaveAction"), Qt::LeftButton);
    };
    auto buttons = page.dialog->findChild<QDialogButtonBox *>();

    addAnswered(QStringLiteral("cancelled"));
    page.boxes.answer(QMessageBox::Ok);
    page.clickRow(0);
    QTest::mouseClick(page.button("pbDeleteAction"), Qt::LeftButton);
    // Three loaded, one added and one deleted make three again. The count cannot tell this state
    // from the saved one, so the texts are compared after Cancel.
    QCOMPARE(page.model()->rowCount(), 3);
    // Leaves a new action open in the editor, so that Cancel has to close the editor as well as
    // bring back the rows.
    QTest::mouseClick(page.button("pbAddAction"), Qt::LeftButton);
    buttons->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(!page.editor()->isEnabled());
    QCOMPARE(page.texts(), saved);
    // What the dialog hands out by event must go back too, and not just the table: event 1 has its
    // one loaded action again.
    QCOMPARE(page.dialog->getActionsForEvent(1), QList<AutomaticAction>({AutomaticAction("/bin/answered <uid>", 1, 1)}));

    // The same dialog object is used again, so this part also shows that it still works after a
    // Cancel.
    page.dialog->show();
    addAnswered(QStringLiteral("kept"));
    buttons->button(QDialogButtonBox::Ok)->click();
    page.dialog->show();
    // Nothing was changed since the save, so Cancel goes back to the saved state with the added
    // action in it, and not to the state first read from the file.
    buttons->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(page.texts(), saved + QStringList{"kept"});
    QCOMPARE(page.dialog->getActionsForEvent(1).last(), AutomaticAction("kept", 0, 1));
}

// The editor shows the highlighted row however it became so; it showed
// only rows that were clicked.
void TestActionsEditor::rowMadeCurrentAnyWayIsShown_data()
{
    // Each int joins a key code with its modifier bits, so one list can mix plain keys with Ctrl
    // combinations. The test takes them apart again.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("row");
    QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << 2;
    QTest::newRow("ctrl+end") << QList<int>{int(Qt::CTRL | Qt::Key_End)} << 2;
    QTest::newRow("ctrl+end, then up") << QList<int>{int(Qt::CTRL | Qt::Key_End), Qt::Key_Up} << 1;
    QTest::newRow("ctrl+end, then ctrl+home") << QList<int>{int(Qt::CTRL | Qt::Key_End), int(Qt::CTRL | Qt::Key_Home)}
                                              << 0;
    // The three rows fit on one page of the table, so Page Down ends on the last of them.
    QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << 2;
}

void TestActionsEditor::rowMadeCurrentAnyWayIsShown()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    ActionsPage page(kThreeActions);
    page.clickRow(0);
    // The modifier mask splits the int: for Ctrl+End, the bits outside the mask are the End key
    // and those inside are Ctrl. A plain Down leaves no modifier.
    for (const int key : keys)
        QTest::keyClick(page.table(), Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    QCOMPARE(page.table()->currentIndex().row(), row);
    // Being current and being selected are separate states in Qt's item views, so both are
    // checked: the highlight the user sees is the selection, while the keys move the current row.
    QVERIFY(page.table()->selectionModel()->isRowSelected(row, QModelIndex()));
    QCOMPARE(page.text()->text(), page.cell(row, 2));
    QCOMPARE(page.combo("cbActionEvent")->currentIndex(), row);
    QVERIFY(page.button("pbEditAction")->isEnabled());
    QVERIFY(page.button("pbDeleteAction")->isEnabled());
}

// Row 1 clicked, Down twice, "Modifica azione", "Salva azione", then the
// dialog's "Salva": the third action is changed and stored, the first one
// stays. (The first one was written over the third: the ringing action
// twice in zcti.ini, the finished-call action gone.)
void TestActionsEditor::keyboardChosenRowIsTheOneChanged()
{
    ActionsPage page(kThreeActions);
    page.clickRow(0);
    QTest::keyClick(page.table(), Qt::Key_Down);
    QTest::keyClick(page.table(), Qt::Key_Down);
    QTest::mouseClick(page.button("pbEditAction"), Qt::LeftButton);
    QVERIFY(page.editing());
    // The editor must have followed the two arrow presses from row 0 to row 2 before it opened.
    // Its fields decide what gets stored, so stale ones would put the clicked row's action in
    // place of the third.
    QCOMPARE(page.text()->text(), QStringLiteral("http://crm/end"));
    QCOMPARE(page.combo("cbActionEvent")->currentIndex(), 2);
    page.text()->setText(QStringLiteral("http://crm/closed"));
    QTest::mouseClick(page.button("pbSaveAction"), Qt::LeftButton);
    QCOMPARE(page.texts(), (QStringList{"http://crm/<callernum>", "/bin/answered <uid>", "http://crm/closed"}));
    // The row saved stays highlighted and shown.
    QCOMPARE(page.table()->currentIndex().row(), 2);
    QCOMPARE(page.text()->text(), QStringLiteral("http://crm/closed"));

    // This is the dialog's own save. The editor's save button has changed the row in the table,
    // and this step writes the actions to the file read next.
    page.dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QSettings file(page.home.zctiIni(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("ACTIONS"));
    QCOMPARE(file.childGroups(), (QStringList{"1", "2", "3"}));
    // Group 1 is the row that was clicked first: its text and event have to be the ones loaded.
    QCOMPARE(file.value("1/actionText").toString(), QStringLiteral("http://crm/<callernum>"));
    QCOMPARE(file.value("1/event").toInt(), 0);
    QCOMPARE(file.value("3/actionText").toString(), QStringLiteral("http://crm/closed"));
    QCOMPARE(file.value("3/event").toInt(), 2);
    QCOMPARE(page.dialog->getActionsForEvent(0), QList<AutomaticAction>({AutomaticAction("http://crm/<callernum>", 0, 0)}));
}

// The editor changes the row it shows: when the highlight moves while an
// action is being changed, the editor shows the new row and the change is
// dropped, not saved over the new row.
void TestActionsEditor::highlightMovedDuringAnEditEndsIt()
{
    ActionsPage page(kThreeActions);
    page.clickRow(0);
    QTest::mouseClick(page.button("pbEditAction"), Qt::LeftButton);
    page.text()->setText(QStringLiteral("half typed"));
    page.table()->setFocus();
    QTest::keyClick(page.table(), Qt::Key_Down);
    QCOMPARE(page.text()->text(), QStringLiteral("/bin/answered <uid>"));
    QVERIFY(!page.editor()->isEnabled());
    QVERIFY(page.button("pbEditAction")->isEnabled());
    QVERIFY(!page.button("pbSaveAction")->isEnabled());
    // A click on the disabled button must do nothing. The texts then show that the half typed one
    // reached neither row 0, where the edit began, nor row 1, now highlighted.
    QTest::mouseClick(page.button("pbSaveAction"), Qt::LeftButton);
    QCOMPARE(page.texts(), (QStringList{"http://crm/<callernum>", "/bin/answered <uid>", "http://crm/end"}));
}

// A deleted action is gone from the editor too: it stayed there with
// "Modifica azione" and "Elimina azione" enabled.
void TestActionsEditor::deletedActionLeavesTheEditor()
{
    ActionsPage page(kThreeActions);
    page.boxes.answer(QMessageBox::Ok);
    page.clickRow(0);
    // Moves from the clicked row 0 to row 1, so that the deletion has to follow the highlight and
    // not the last click.
    QTest::keyClick(page.table(), Qt::Key_Down);
    QTest::mouseClick(page.button("pbDeleteAction"), Qt::LeftButton);
    QCOMPARE(page.texts(), (QStringList{"http://crm/<callernum>", "http://crm/end"}));
    QVERIFY(page.text()->text().isEmpty());
    QCOMPARE(page.combo("cbActionEvent")->currentIndex(), 0);
    QVERIFY(!page.button("pbEditAction")->isEnabled());
    QVERIFY(!page.button("pbDeleteAction")->isEnabled());
    QVERIFY(page.idle());
    // A row chosen again is shown again.
    QTest::keyClick(page.table(), Qt::Key_Down);
    // Where the arrow starts from after a deletion is up to the table, so the expected text is
    // read from whichever row is current now.
    QCOMPARE(page.text()->text(), page.cell(page.table()->currentIndex().row(), 2));
    QVERIFY(page.button("pbEditAction")->isEnabled());
}

void TestActionsEditor::cellsAreNotEditedInPlace_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("typing") << "typing";
    QTest::newRow("F2") << "F2";
    QTest::newRow("double click") << "double click";
}

// An action is changed through the editor only. A cell typed over in place
// showed a text no action had, and the dialog's Salva stored the old one
// without a word.
void TestActionsEditor::cellsAreNotEditedInPlace()
{
    QFETCH(QString, how);
    ActionsPage page(kThreeActions);
    page.clickRow(0);
    page.table()->setFocus();
    if (how == QLatin1String("typing")) {
        QTest::keyClicks(page.table(), QStringLiteral("x"));
    } else if (how == QLatin1String("F2")) {
        QTest::keyClick(page.table(), Qt::Key_F2);
        // A cell editor, had one opened, would hold the focus. The key therefore goes to the focus
        // widget; sent to the table, it would miss such an editor.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    } else {
        const QRect r = page.table()->visualRect(page.model()->index(0, 2));
        QTest::mouseDClick(page.table()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    }
    // No cell editor took the keys.
    QVERIFY(!page.table()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == page.table());
    // Tab makes an open cell editor write its text to the model. Without this step, a typed letter
    // could still be waiting in the editor while the texts below look unchanged.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(page.texts(), (QStringList{"http://crm/<callernum>", "/bin/answered <uid>", "http://crm/end"}));
    QCOMPARE(page.cell(0, 0), QStringLiteral("IN"));
}

void TestActionsEditor::keyboardLeavesTheTable_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Tab") << int(Qt::NoModifier);
    QTest::newRow("Shift+Tab") << int(Qt::ShiftModifier);
}

// Tab and Shift+Tab go from the table to the page's other controls and
// round to it again: the table took them from cell to cell for good, and
// "Modifica azione", "Elimina azione" and the two check boxes were out of
// the keyboard's reach. Ctrl+Tab leaves it too. The arrows still walk the
// rows.
void TestActionsEditor::keyboardLeavesTheTable()
{
    QFETCH(int, modifiers);
    ActionsPage page(kThreeActions);
    page.dialog->activateWindow();
    // QApplication names no focus widget of a window that is not active, so the focus checks would
    // mean nothing without this wait.
    QVERIFY(QTest::qWaitForWindowActive(page.dialog.get()));
    // A row has to be chosen first: Edit and Delete are disabled without one, and Tab passes over
    // disabled widgets, so they could not be reached.
    page.clickRow(0);
    page.table()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page.table()));

    QList<QWidget *> reached;
    // The bound ends the loop if the focus gets caught somewhere or never returns. The check after
    // the loop tells that case from a full round.
    for (int presses = 0; presses < 100; ++presses) {
        // Each press goes to the widget that has the focus at that moment, as from a real
        // keyboard. Qt takes Tab with Shift as a step backwards, so one key serves both data rows.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
        if (QApplication::focusWidget() == page.table())
            break;
        if (!reached.contains(QApplication::focusWidget()))
            reached << QApplication::focusWidget();
    }
    QVERIFY2(QApplication::focusWidget() == page.table(), "Tab never came back to the table");
    for (const char *name : {"pbAddAction", "pbEditAction", "pbDeleteAction"})
        QVERIFY2(reached.contains(page.button(name)), name);
    for (const char *name : {"cbExtenAction", "cbOutboundAction"})
        QVERIFY2(reached.contains(child<QWidget>(*page.dialog, name)), name);

    // Ctrl+Tab leaves the table for the next page.
    QTest::keyClick(page.table(), Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(QApplication::focusWidget() != page.table());
    // Leaving the table must not move the highlight: row 0 is still the one chosen.
    QCOMPARE(page.table()->currentIndex().row(), 0);

    // The arrows walk the rows.
    child<QTabWidget>(*page.dialog, "tabZctiSettings")->setCurrentIndex(1);
    // Ctrl+Tab changed the page, which is why the actions page is brought to the front first: a
    // widget on a hidden page does not get the focus until it is shown.
    page.table()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page.table()));
    QTest::keyClick(page.table(), Qt::Key_Down);
    QCOMPARE(page.table()->currentIndex().row(), 1);
}

// The columns and cells keep their short texts ("E", "T.A.", "IN", "URL"),
// which a screen reader read as letters; it hears what they stand for.
void TestActionsEditor::readerHearsWhatColumnsAndCellsSay()
{
    ActionsPage page(kThreeActions);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(page.table());
    // tableInterface() is null for an object that is not a table, so both pointers are checked
    // before the cells are asked for.
    QVERIFY(table && table->tableInterface());
    QAccessibleTableInterface *cells = table->tableInterface();
    // The column headers come first among the table's children, in order.
    QStringList headers;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface *each = table->child(i);
        // Headers and cells are children in one list, so the role picks out the column headers.
        if (each->role() == QAccessible::ColumnHeader)
            headers << each->text(QAccessible::Name);
    }
    // For the first two columns the spoken name is a text of its own, neither the header shown nor
    // its tooltip: "T.A." is read as "Tipologia di azione", while the tooltip goes on with "da
    // avviare".
    QCOMPARE(headers, (QStringList{"Evento", "Tipologia di azione", "Azione"}));
    // In the first two columns the spoken names are the same long texts as the tooltips of the
    // cells, so a change of wording has to be made in both tests. The third column is read as it
    // stands.
    const QStringList rows[] = {
        {"Chiamata in arrivo (squillo)", "Apri un Url personalizzato", "http://crm/<callernum>"},
        {"Risposta ad una chiamata", "Esegui un processo o uno script", "/bin/answered <uid>"},
        {"Chiusura di una chiamata (riaggancio)", "Apri un Url personalizzato", "http://crm/end"},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            QCOMPARE(cells->cellAt(r, c)->text(QAccessible::Name), rows[r].at(c));
    }
    // The short texts stay what the table shows.
    QCOMPARE(page.cell(0, 0), QStringLiteral("IN"));
    QCOMPARE(page.cell(1, 1), QStringLiteral("EXE"));
    QCOMPARE(page.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("E"));
}

// Added, changed and deleted from the keyboard alone, the keyboard goes
// where the work goes on: into the editor that opens, then to the table
// with the action saved; after a deletion, to "Aggiungi azione", beside the
// buttons that no longer apply. Before, adding left it on "Aggiungi azione"
// below the editor, "Modifica azione" and "Elimina azione", disabled under
// it, handed it to the check box below, and saving left the dialog with no
// control on the keyboard.
void TestActionsEditor::keyboardFollowsTheEditor()
{
    ActionsPage page(kThreeActions);
    page.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.dialog.get()));
    // Goes to the first box asked, which has to be the question before the deletion at the end:
    // the saves on the way must not ask anything, or they would use it up.
    page.boxes.answer(QMessageBox::Ok);
    auto *event = page.combo("cbActionEvent");
    // Works a button as the keyboard does: it gets the focus, then Space clicks it. The focus step
    // matters, since a button that is disabled or hidden by its own click has to pass the focus
    // on.
    const auto press = [](QWidget *button) {
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
    };

    press(page.button("pbAddAction"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(event));
    page.text()->setText(QStringLiteral("http://crm/new"));
    press(page.button("pbSaveAction"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page.table()));
    // Three actions were loaded, so the added one is row 3, and saving has made it the current
    // row.
    QCOMPARE(page.table()->currentIndex().row(), 3);

    page.table()->setCurrentIndex(page.model()->index(1, 2));
    // Straight into the editor: no control on the way takes the keyboard
    // (a reader would say it first).
    QList<QWidget *> reached;
    const QMetaObject::Connection watch = connect(qApp, &QApplication::focusChanged, this,
                                                  [&reached](QWidget *, QWidget *now) { reached << now; });
    press(page.button("pbEditAction"));
    // The lambda writes to a local list, while its context object, the test, outlives this
    // function. Left connected, it would write to a list that no longer exists when the dialog
    // gives up the focus at the end.
    disconnect(watch);
    // The first entry comes from press() itself, which moves the focus from the table to the
    // button. The event combo has to follow directly; a third entry would be a stop on the way.
    QCOMPARE(reached, (QList<QWidget *>{page.button("pbEditAction"), event}));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(event));
    QVERIFY(page.editing());
    page.text()->setText(QStringLiteral("/bin/changed"));
    press(page.button("pbSaveAction"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page.table()));
    QCOMPARE(page.cell(1, 2), QStringLiteral("/bin/changed"));

    page.table()->setCurrentIndex(page.model()->index(0, 2));
    press(page.button("pbDeleteAction"));
    // Row 0 is gone. What stays, in order, is the changed second action, the untouched third and
    // the one added at the start.
    QCOMPARE(page.texts(), (QStringList{"/bin/changed", "http://crm/end", "http://crm/new"}));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page.button("pbAddAction")));
    QVERIFY(page.idle());
}

// Makes a main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestActionsEditor)
#include "tst_actionseditor.moc"
