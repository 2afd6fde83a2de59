/*
 * Builds the main window without a CTI server and checks its layouts, sizes, icons, focus and
 * placement through private widgets and actions reached by ZPGuiTestAccess. A test usually writes
 * settings and constructs the window in one step with build(), works it by triggering menu actions
 * or calling its slots, then compares widgets with the stored settings. Environment and window are
 * the shared state: init() makes a new environment for each data row, and cleanup() destroys the
 * window before the environment it was built in. The placement rules are also checked as plain
 * arithmetic on rectangles, with no window. The pictures are written on request, when an
 * environment variable names a folder.
 */
#include "guitestenv.h"
#include "zpguitestaccess.h"

#include "mainwindow/dlgzphone.h"
#include "mainwindow/windowplacement.h"
#include "zctilib.h"
#include "mainwindow/zpgui.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCompleter>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QValidator>

#include <memory>

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and again around each row of its _data table. A slot named like a test plus _data only
// fills that table. A new test must be declared among the slots, or it compiles and is not run.
class TestZPGuiViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsItselfAfterSetUp();
    void startMinimisedMinimisesAfterASecond();
    void slimThenExtended();
    void menuKeysReachTheWindowFromTheTextFields_data();
    void menuKeysReachTheWindowFromTheTextFields();
    void extendedWindowHoldsItsContent_data();
    void extendedWindowHoldsItsContent();
    void keypadToggleMovesTheKeypadOutAndBack();
    void volumeSlidersOnlyInSoftphoneMode_data();
    void volumeSlidersOnlyInSoftphoneMode();
    void storedKeypadAndButtons_data();
    void storedKeypadAndButtons();
    void onTopAndTransparency();
    void visuallyImpairedSizes();
    void visuallyImpairedWindowHoldsItsContent_data();
    void visuallyImpairedWindowHoldsItsContent();
    void callLinesTakeRoomFromTheTabs();
    void clickedListTakesTheKeys_data();
    void clickedListTakesTheKeys();
    void closeMinimisesAndKeepsTheWindowReachable();
    void trayDoubleClickRestores();
    void trayPictureByState_data();
    void trayPictureByState();
    void missedCallBlink_data();
    void missedCallBlink();
    void forwardDialogAcceptsDialStringsOnly_data();
    void forwardDialogAcceptsDialStringsOnly();
    void windowPlacement_data();
    void windowPlacement();
    void placementRules_data();
    void placementRules();
    void callLogDatesAndCompleter();
    void loaderAnimatesOnlyWhileOnScreen();
    void languageWithoutTranslationInstallsNothing();
    void keypadKeysShowTheKeyboardFocus_data();
    void keypadKeysShowTheKeyboardFocus();
    void screenshots();

private:
    // Tests pass mode 0 for CTI only, 1 for the desk phone and 2 for the softphone. The gui text
    // is a run of key=value lines, each closed by a newline, such as "keypad=0\nfuncButtons=1\n".
    void build(int mode, const QByteArray &gui = QByteArray());
    ZPGuiTestAccess access() const { return ZPGuiTestAccess(m_gui.get()); }
    // The form's content where the window shows it: beyond the window's
    // edges, or scrolled, where the window is smaller than the content.
    QRect content() const
    {
        // The form's own origin is mapped into the window's coordinates, so the result can be
        // compared with m_gui->rect() directly. A form scrolled by 10 pixels to the left starts at
        // x = -10 and fails the contains() check.
        const QWidget *form = access().widget<QWidget>("centralwidget");
        return QRect(form->mapTo(m_gui.get(), QPoint(0, 0)), form->size());
    }

    // Declared before m_gui on purpose: members are destroyed in reverse order, so even without
    // cleanup() the window would go before its environment.
    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ZPGui> m_gui;
};

void TestZPGuiViews::init()
{
    m_env = std::make_unique<GuiTestEnv>();
    // If the temporary home could not be made, the failure here keeps the test function from
    // running at all.
    QVERIFY(m_env->home.isValid());
}

void TestZPGuiViews::cleanup()
{
    // The order matters: the window goes first, then one turn of the event loop handles what its
    // destruction posted, deferred deletions included, and the environment goes last, when nothing
    // of the window is left to use it.
    m_gui.reset();
    QTest::qWait(0);
    m_env.reset();
}

void TestZPGuiViews::build(int mode, const QByteArray &gui)
{
    // The settings have to be on disk before the constructor runs. Tests such as
    // storedKeypadAndButtons() look at the widgets directly after build(), with no event handled
    // in between.
    m_env->writeSettings(mode, gui);
    m_gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.1"));
}

void TestZPGuiViews::showsItselfAfterSetUp()
{
    build(0);
    // The test does not call show(). QTRY_VERIFY keeps the event loop turning until the window has
    // shown itself, or fails after its timeout.
    QTRY_VERIFY(m_gui->isVisible());
    QVERIFY(!m_gui->isMinimized());
}

void TestZPGuiViews::startMinimisedMinimisesAfterASecond()
{
    // Written by hand because build() takes a mode and GUI lines, while startMinimized belongs to
    // the [CTI] group.
    m_env->home.writeZcti("[CTI]\nZaddress=127.0.0.1\nuser=bob\napplicationMode=0\nstartMinimized=1\n[GUI]\nx=10\ny=10\n");
    m_gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.1"));
    QTRY_VERIFY(m_gui->isVisible());
    // A minimised window still counts as visible, so isVisible() alone would not tell the two
    // states apart. This check, made at once, pins the order: first shown normally, minimised
    // later.
    QVERIFY(!m_gui->isMinimized());
    QTRY_VERIFY(m_gui->isMinimized());
    QVERIFY(access().restoreAction()->isEnabled());
}

void TestZPGuiViews::slimThenExtended()
{
    build(0);
    // The layouts are chosen from the menu of the window on the screen.
    QTRY_VERIFY(m_gui->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    ZPGuiTestAccess a = access();
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    auto *central = static_cast<QBoxLayout *>(a.widget<QWidget>("centralwidget")->layout());
    // The tabs' index in the layout is what the test follows: 2 in the extended window, -1 (not in
    // the layout) in slim mode, and 2 again afterwards. Hiding alone would leave the index at 2.
    QCOMPARE(central->indexOf(tabs), 2);
    m_gui->move(40, 30);
    // The user has made the window taller than its content needs.
    m_gui->resize(m_gui->width() + 30, m_gui->height() + 150);
    // Taken after the resize, so it is the user's size and not the smallest one. The comparison at
    // the end of the test depends on that.
    const QSize extended = m_gui->size();

    a.action("m_actionsSlimMode")->trigger();
    QVERIFY(a.slimMode());
    QVERIFY(tabs->isHidden());
    QCOMPARE(central->indexOf(tabs), -1);
    // The two layout entries exclude each other: the one in force is checked and disabled, the
    // other is enabled. Each switch has to update both, and the stored setting as well.
    QVERIFY(a.action("m_actionExtendedMode")->isEnabled());
    QVERIFY(!a.action("m_actionExtendedMode")->isChecked());
    QVERIFY(!a.action("m_actionsSlimMode")->isEnabled());
    QVERIFY(a.action("m_actionsSlimMode")->isChecked());
    QVERIFY(a.settings()->isSlimMode());
    QCOMPARE(m_gui->pos(), QPoint(40, 30));

    a.action("m_actionExtendedMode")->trigger();
    QVERIFY(!a.slimMode());
    QVERIFY(!tabs->isHidden());
    QCOMPARE(central->indexOf(tabs), 2);
    QVERIFY(!a.action("m_actionExtendedMode")->isEnabled());
    QVERIFY(a.action("m_actionsSlimMode")->isEnabled());
    QVERIFY(!a.settings()->isSlimMode());
    // A height limit left over from slim mode would keep the user from making the extended window
    // taller again.
    QCOMPARE(m_gui->maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(m_gui->pos(), QPoint(40, 30));
    // It came back at its smallest, the lists a few rows high.
    QCOMPARE(m_gui->size(), extended);
}

void TestZPGuiViews::menuKeysReachTheWindowFromTheTextFields_data()
{
    // The column holds object names, by which the test looks up each field in the form.
    QTest::addColumn<QString>("field");
    QTest::newRow("number") << "edtCallerNumber";
    QTest::newRow("extension search") << "txtExtSearch";
    QTest::newRow("call log search") << "txtCdrSearch";
}

// A key press that reached a text field (on X11 the field claims Ctrl+E for
// itself: the end of the line) still does what the View menu says.
void TestZPGuiViews::menuKeysReachTheWindowFromTheTextFields()
{
    QFETCH(QString, field);
    build(0);
    ZPGuiTestAccess a = access();
    // The byte array made by toLatin1() lives until the end of this statement, long enough for the
    // lookup by name.
    auto *edit = a.widget<QLineEdit>(field.toLatin1().constData());
    // The number field takes keys once a login enables it; there is no
    // server here.
    edit->setEnabled(true);
    // sendEvent() hands the press straight to the field. QTest::keyClick() would try the shortcuts
    // first, and the entry might fire before the field saw the key, which is not the case under
    // test.
    auto press = [edit](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(edit, &event);
    };

    // Starting from slim mode gives Ctrl+E something to change. The presses then go: E leaves slim
    // mode, K hides the keypad, K shows it again, and the last E finds its entry disabled.
    a.action("m_actionsSlimMode")->trigger();
    QVERIFY(a.slimMode());
    press(Qt::Key_E);
    QVERIFY(!a.slimMode());
    QVERIFY(a.keypadVisible());
    press(Qt::Key_K);
    QVERIFY(!a.keypadVisible());
    press(Qt::Key_K);
    QVERIFY(a.keypadVisible());
    // A disabled entry stays disabled: Ctrl+E in the extended window.
    press(Qt::Key_E);
    QVERIFY(!a.slimMode());
    // isVisibleTo() asks whether the tabs would show with the window, so the answer does not
    // depend on the window being on the screen yet.
    QVERIFY(a.widget<QTabWidget>("tabContactsWidget")->isVisibleTo(m_gui.get()));
}

void TestZPGuiViews::extendedWindowHoldsItsContent_data()
{
    QTest::addColumn<int>("mode");
    // The last row goes into slim mode and back before measuring, so a size kept from the slim
    // window would show up as content beyond the edges.
    QTest::addColumn<bool>("throughSlim");
    QTest::newRow("cti only") << 0 << false;
    QTest::newRow("desk phone") << 1 << false;
    QTest::newRow("softphone") << 2 << false;
    QTest::newRow("desk phone, back from slim") << 1 << true;
}

void TestZPGuiViews::extendedWindowHoldsItsContent()
{
    QFETCH(int, mode);
    QFETCH(bool, throughSlim);
    build(mode);
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    if (throughSlim) {
        // Both entries are triggered with no event handled in between, so the window has to come
        // out right even when the slim layout was not painted.
        access().action("m_actionsSlimMode")->trigger();
        access().action("m_actionExtendedMode")->trigger();
    }
    // Layout work is posted to the event loop. Measured without this wait, the widgets could still
    // have their former geometry.
    QTest::qWait(50);
    // Nothing of the form lies beyond the window's edges.
    QVERIFY2(m_gui->rect().contains(content()),
             qPrintable(QStringLiteral("window %1 wide, content %2")
                            .arg(m_gui->width())
                            .arg(content().right() + 1)));
}

// Ringing lines take their room from the directory tabs: keypad and volume
// sliders keep their size, and once the tabs are small the window grows.
void TestZPGuiViews::callLinesTakeRoomFromTheTabs()
{
    // The softphone mode is used because the volume sliders are in the window in that mode alone,
    // as volumeSlidersOnlyInSoftphoneMode() checks.
    build(2);
    ZPGuiTestAccess a = access();
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    QTest::qWait(50);
    auto *keypad = a.widget<QWidget>("gbKeyPad");
    auto *slider = a.widget<QWidget>("hsldOutputAudio");
    // The reference heights are read once the window has settled and before the first line opens.
    // Later rounds compare with these and not with the previous round, so a slow shrinking by a
    // pixel a line is caught too.
    const int keypadHeight = keypad->height();
    const int sliderHeight = slider->height();
    // Six lines with the ids 1 to 6 and the numbers 0612345671 to 0612345676. The checks are made
    // after each line, so a failure tells at how many lines the room ran out.
    for (qulonglong line = 1; line <= 6; ++line) {
        m_gui->openIcomingCallLineWdg(line, QStringLiteral("061234567%1").arg(line), QString(), QString(), QString(),
                                      QString());
        // Lets the layout take in the new line before anything is measured.
        QTest::qWait(0);
        QCOMPARE(keypad->height(), keypadHeight);
        QCOMPARE(slider->height(), sliderHeight);
        QVERIFY2(m_gui->rect().contains(content()),
                 qPrintable(QStringLiteral("%1 lines: window %2 high, content %3")
                                .arg(line)
                                .arg(m_gui->height())
                                .arg(content().bottom() + 1)));
    }
}

void TestZPGuiViews::keypadToggleMovesTheKeypadOutAndBack()
{
    build(2);
    ZPGuiTestAccess a = access();
    auto *keypad = a.widget<QGroupBox>("gbKeyPad");
    auto *row = static_cast<QBoxLayout *>(a.widget<QWidget>("topFrame")->layout());
    // The top row has the keypad at 1 and, in this mode, the volume sliders at 2. Switching the
    // keypad off takes it out of the row, which makes its index -1.
    QCOMPARE(row->indexOf(keypad), 1);

    a.action("m_actionsShowKeypad")->trigger();
    QVERIFY(keypad->isHidden());
    QCOMPARE(row->indexOf(keypad), -1);
    QVERIFY(!a.action("m_actionsShowKeypad")->isChecked());
    // The setting is read straight after the trigger: it changes with the toggle and not when the
    // window closes.
    QVERIFY(!a.settings()->isKeypadVisible());

    a.action("m_actionsShowKeypad")->trigger();
    QVERIFY(!keypad->isHidden());
    QCOMPARE(row->indexOf(keypad), 1);
    // This tells a keypad put back in its place from one added at the end: appended, it would
    // stand at 2 with the sliders at 1.
    QCOMPARE(row->indexOf(a.widget<QWidget>("volumesFrame")), 2);
    QVERIFY(a.settings()->isKeypadVisible());

    a.action("m_actionsShowFunctions")->trigger();
    QVERIFY(a.widget<QWidget>("buttonsFrame")->isHidden());
    QVERIFY(!a.settings()->isFuncButtonsVisible());
    a.action("m_actionsShowFunctions")->trigger();
    QVERIFY(!a.widget<QWidget>("buttonsFrame")->isHidden());
}

void TestZPGuiViews::volumeSlidersOnlyInSoftphoneMode_data()
{
    QTest::addColumn<int>("mode");
    // Whether the sliders are expected in the window; the test derives their index in the row from
    // it, 2 when true and -1 when false.
    QTest::addColumn<bool>("sliders");
    QTest::newRow("cti only") << 0 << false;
    QTest::newRow("desk phone") << 1 << false;
    QTest::newRow("softphone") << 2 << true;
}

// Only the built-in softphone has levels to set: in the other modes the
// sliders are not in the window from the start, before any login, and the
// keypad's toggle does not bring them back.
void TestZPGuiViews::volumeSlidersOnlyInSoftphoneMode()
{
    QFETCH(int, mode);
    QFETCH(bool, sliders);
    build(mode);
    ZPGuiTestAccess a = access();
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    // The checks are about the window before any login, so the library must hold no connection
    // when they are made.
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QVERIFY(!a.ctiConnected());
    auto *volumes = a.widget<QWidget>("volumesFrame");
    auto *row = static_cast<QBoxLayout *>(a.widget<QWidget>("topFrame")->layout());
    QCOMPARE(volumes->isVisible(), sliders);
    QCOMPARE(row->indexOf(volumes), sliders ? 2 : -1);

    // Off and on again: putting the keypad back changes the same row the sliders belong to.
    // Afterwards the keypad must be at 1 and the sliders exactly as they were.
    a.action("m_actionsShowKeypad")->trigger();
    a.action("m_actionsShowKeypad")->trigger();
    QCOMPARE(row->indexOf(a.widget<QWidget>("gbKeyPad")), 1);
    QCOMPARE(volumes->isVisible(), sliders);
    QCOMPARE(row->indexOf(volumes), sliders ? 2 : -1);
    QVERIFY(m_gui->rect().contains(content()));
}

void TestZPGuiViews::storedKeypadAndButtons_data()
{
    QTest::addColumn<QByteArray>("gui");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<bool>("buttons");
    // The four rows cover every combination of the two settings, so one that overrides the other
    // is noticed.
    QTest::newRow("both on") << QByteArray("keypad=1\nfuncButtons=1\n") << true << true;
    QTest::newRow("keypad off") << QByteArray("keypad=0\nfuncButtons=1\n") << false << true;
    QTest::newRow("buttons off") << QByteArray("keypad=1\nfuncButtons=0\n") << true << false;
    QTest::newRow("both off") << QByteArray("keypad=0\nfuncButtons=0\n") << false << false;
}

void TestZPGuiViews::storedKeypadAndButtons()
{
    QFETCH(QByteArray, gui);
    QFETCH(bool, keypad);
    QFETCH(bool, buttons);
    build(1, gui);
    ZPGuiTestAccess a = access();
    // Right after build() the window may not be on the screen, where isVisible() would be false
    // for every child. isHidden() tells whether the widget itself was switched off.
    QCOMPARE(!a.widget<QWidget>("gbKeyPad")->isHidden(), keypad);
    QCOMPARE(!a.widget<QWidget>("buttonsFrame")->isHidden(), buttons);
    // Opening the window must not change what was stored: the settings are read back and compared
    // with the values written before.
    QCOMPARE(a.settings()->isKeypadVisible(), keypad);
    QCOMPARE(a.settings()->isFuncButtonsVisible(), buttons);
    QCOMPARE(a.action("m_actionsShowKeypad")->isChecked(), keypad);
}

void TestZPGuiViews::onTopAndTransparency()
{
    build(0);
    ZPGuiTestAccess a = access();
    auto *transparency = a.widget<QMenu>("transparencyMenu");
    a.action("m_alwaysOnTopAction")->trigger();
    QVERIFY(m_gui->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(transparency->isEnabled());
    // The entry is named after the transparency, the property is the opacity: 60 percent
    // transparent gives 1 - 0.6 = 0.4.
    a.action("m_Layered_60_Action")->trigger();
    QCOMPARE(m_gui->windowOpacity(), 0.4);

    // Leaving the on-top mode also takes the transparency away. The menu is disabled from then on,
    // so a window left at 0.4 could not be made opaque from it.
    a.action("m_alwaysOnTopAction")->trigger();
    QVERIFY(!(m_gui->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!transparency->isEnabled());
    QCOMPARE(m_gui->windowOpacity(), 1.0);

    // A caller that is no action changes nothing.
    m_gui->onTransparencyChangeRequest();
    QCOMPARE(m_gui->windowOpacity(), 1.0);
}

void TestZPGuiViews::visuallyImpairedSizes()
{
    build(0);
    ZPGuiTestAccess a = access();
    // The enlarged sizes depend on the width of the primary screen, so the test works out the
    // expected set from the screen it runs on.
    const int width = QGuiApplication::primaryScreen()->geometry().width();
    struct Sizes
    {
        const char *f;
        int row;
        int cdr;
        int number;
    };
    // The first limit reached from the top decides. A screen 1366 pixels wide passes 1600 and 1400
    // and stops at 1280: 24pt, rows of 40, call log rows of 65 and a number field of 60. Anything
    // below 1280 takes the last set.
    const Sizes expected = width >= 1600 ? Sizes {"30pt", 50, 90, 70}
        : width >= 1400                  ? Sizes {"27pt", 42, 75, 65}
        : width >= 1280                  ? Sizes {"24pt", 40, 65, 60}
                                         : Sizes {"18pt", 40, 53, 55};
    m_gui->onVimpairedViewRequested(true);
    QCOMPARE(a.rowHeight(), expected.row);
    QCOMPARE(a.cdrRowHeight(), expected.cdr);
    QCOMPARE(a.widget<QWidget>("edtCallerNumber")->maximumHeight(), expected.number);
    QCOMPARE(a.widget<QWidget>("txtExtSearch")->maximumHeight(), expected.row);
    QVERIFY(m_gui->styleSheet().contains(QLatin1String(expected.f)));
    // %F or %S still in the style sheet would mean that a size was never filled in.
    QVERIFY(!m_gui->styleSheet().contains(QLatin1String("%F")));
    QVERIFY(!m_gui->styleSheet().contains(QLatin1String("%S")));
    QCOMPARE(a.widget<QTreeView>("tvCdr")->iconSize(), QSize(48, 48));
    // The delegates draw the rows at the new heights.
    QCOMPARE(a.extenDelegate()->rowHeight(), expected.row);
    QCOMPARE(a.favouritesDelegate()->rowHeight(), expected.row);
    QCOMPARE(a.contactDelegate()->rowHeight(), expected.row);
    QCOMPARE(a.cdrDelegate()->rowHeight(), expected.cdr);
    // An empty option and an invalid index are enough: the height comes from the delegate's
    // setting and not from the row's data.
    QCOMPARE(a.extenDelegate()->sizeHint(QStyleOptionViewItem(), QModelIndex()).height(), expected.row);

    // The way back is checked value by value, for the window and for all four delegates, since a
    // size forgotten here would leave large rows in the normal view.
    m_gui->onVimpairedViewRequested(false);
    QCOMPARE(a.rowHeight(), 37);
    QCOMPARE(a.cdrRowHeight(), 45);
    QCOMPARE(a.widget<QWidget>("edtCallerNumber")->maximumHeight(), 40);
    QCOMPARE(a.widget<QWidget>("txtCdrSearch")->maximumHeight(), 25);
    QCOMPARE(a.widget<QTreeView>("tvExtensions")->iconSize(), QSize(30, 30));
    QVERIFY(!m_gui->styleSheet().isEmpty());
    QCOMPARE(a.extenDelegate()->rowHeight(), 37);
    QCOMPARE(a.favouritesDelegate()->rowHeight(), 37);
    QCOMPARE(a.contactDelegate()->rowHeight(), 37);
    QCOMPARE(a.cdrDelegate()->rowHeight(), 45);
}

void TestZPGuiViews::visuallyImpairedWindowHoldsItsContent_data()
{
    // The two modes differ by the volume sliders, which make the top row of the softphone window
    // wider.
    QTest::addColumn<int>("mode");
    QTest::newRow("cti only") << 0;
    QTest::newRow("softphone") << 2;
}

// The larger fonts need a larger window: nothing lies beyond its edges, and
// the rows the views lay out are the delegates' new heights.
void TestZPGuiViews::visuallyImpairedWindowHoldsItsContent()
{
    QFETCH(int, mode);
    build(mode);
    ZPGuiTestAccess a = access();
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    // Requested while the window is on the screen, so it has to grow from its present size and not
    // merely open larger.
    m_gui->onVimpairedViewRequested(true);
    QTest::qWait(50);
    // Taken after the wait, when the window has its new size; the loop below measures each widget
    // against this rectangle.
    const QRect window = m_gui->rect();
    QVERIFY2(window.contains(content()),
             qPrintable(QStringLiteral("window %1x%2, content to %3,%4")
                            .arg(m_gui->width())
                            .arg(m_gui->height())
                            .arg(content().right() + 1)
                            .arg(content().bottom() + 1)));
    for (const char *name : {"gbKeyPad", "btnStartAudioCall", "edtCallerNumber", "volumesFrame", "bt3", "btPound"}) {
        auto *w = a.widget<QWidget>(name);
        // In CTI-only mode the volumes frame is not in the window, and its geometry would mean
        // nothing.
        if (!w->isVisibleTo(m_gui.get()))
            continue;
        // A widget inside frames has a position relative to its parent, so its corner is mapped to
        // the window before the comparison.
        const QRect inWindow(w->mapTo(m_gui.get(), QPoint(0, 0)), w->size());
        QVERIFY2(window.contains(inWindow), name);
        // Not squeezed below what it needs.
        QVERIFY2(w->width() >= w->minimumSizeHint().width(), name);
    }

    // Rows laid out by the views take the delegates' heights.
    auto *extensions = a.widget<QTreeView>("tvExtensions");
    // The view is the model's parent and frees it. One row is enough, but the index measured below
    // needs at least three columns.
    auto *model = new QStandardItemModel(1, 8, extensions);
    extensions->setModel(model);
    extensions->setItemDelegate(a.extenDelegate());
    // visualRect() gives the row as the view has laid it out. A delegate that knows its new height
    // while the view keeps the old rows would pass visuallyImpairedSizes() and fail here.
    QCOMPARE(extensions->visualRect(model->index(0, 2)).height(), a.rowHeight());
}

void TestZPGuiViews::clickedListTakesTheKeys_data()
{
    QTest::addColumn<QByteArray>("view");
    // The tab page that holds the list. It has to be brought to the front, as a list on a hidden
    // page can take neither the click nor the focus.
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("favourites") << QByteArray("tvFavourites") << QByteArray("favouritesTabWidget");
    QTest::newRow("extensions") << QByteArray("tvExtensions") << QByteArray("extTabWidget");
    QTest::newRow("contacts") << QByteArray("tvContacts") << QByteArray("contactsTabWidget");
}

// A row clicked with the mouse takes the keys that follow, as a row reached
// from the keyboard does: Right opens its numbers, Left closes them; they
// no longer go to the number field that had the focus before the click.
void TestZPGuiViews::clickedListTakesTheKeys()
{
    QFETCH(QByteArray, view);
    QFETCH(QByteArray, page);
    build(1);
    ZPGuiTestAccess a = access();
    m_gui->show();
    // A widget has the keyboard focus only in the active window, so without this the hasFocus()
    // checks below could not succeed.
    QApplication::setActiveWindow(m_gui.get());
    QVERIFY(QTest::qWaitForWindowActive(m_gui.get()));
    a.widget<QTabWidget>("tabContactsWidget")->setCurrentWidget(a.widget<QWidget>(page.constData()));
    auto *tree = a.widget<QTreeView>(view.constData());
    auto *model = new QStandardItemModel(0, 2, tree);
    auto *contact = new QStandardItem(QStringLiteral("Anna"));
    // The child row is what makes the contact expandable. Without it Right and Left would have
    // nothing to open or close, and isExpanded() would stay false.
    contact->appendRow({new QStandardItem(QStringLiteral("0612345678")), new QStandardItem(QStringLiteral("ufficio"))});
    model->appendRow({contact, new QStandardItem(QStringLiteral("Bianchi"))});
    tree->setModel(model);
    auto *number = a.widget<QLineEdit>("edtCallerNumber");
    // The number field gets the focus first, which sets up the case: the click has to take the
    // focus away from it.
    number->setFocus();
    QTRY_VERIFY(number->hasFocus());
    QTest::qWait(20);

    const QModelIndex row = model->index(0, 0);
    // An item view receives mouse events on its viewport, and visualRect() is in the viewport's
    // coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    QTRY_VERIFY(tree->hasFocus());
    QCOMPARE(tree->currentIndex().row(), 0);
    // The keys go to whichever widget has the focus, as real ones would. Sent to the tree
    // directly, they would open the row even if the click had not moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QVERIFY(tree->isExpanded(row));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QVERIFY(!tree->isExpanded(row));
    QVERIFY(number->text().isEmpty());
}

void TestZPGuiViews::closeMinimisesAndKeepsTheWindowReachable()
{
    build(0);
    ZPGuiTestAccess a = access();
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    // close() returns false because the window refuses the close event and minimises itself.
    QVERIFY(!m_gui->close());
    QTRY_VERIFY(m_gui->isMinimized());
    QVERIFY(!a.minimizeAction()->isEnabled());
    QVERIFY(a.restoreAction()->isEnabled());
    // No tray here (offscreen): the window stays in the task bar.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    // Where there is a tray, the window is hidden a little after it is minimised. The wait gives
    // such a hide time to happen, so that the check after it means something.
    QTest::qWait(200);
    QVERIFY(m_gui->isVisible());
}

void TestZPGuiViews::trayDoubleClickRestores()
{
    build(0);
    ZPGuiTestAccess a = access();
    m_gui->showMinimized();
    // The menu entries follow the window's change of state, so the enabled restore entry shows
    // that the minimising has been taken in.
    QTRY_VERIFY(a.restoreAction()->isEnabled());
    // The slot is called directly, as there is no tray to click on. Trigger is a single click and
    // must leave the window minimised; the double click that follows restores it.
    m_gui->trayIconActivated(QSystemTrayIcon::Trigger);
    QVERIFY(m_gui->isMinimized());
    m_gui->trayIconActivated(QSystemTrayIcon::DoubleClick);
    QVERIFY(!m_gui->isMinimized());
    QVERIFY(a.minimizeAction()->isEnabled());
    QVERIFY(!a.restoreAction()->isEnabled());
}

void TestZPGuiViews::trayPictureByState_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dnd");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("redirect");
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QString>("tip");
    // Do not disturb comes before the pause, and the pause before the forward: with all three set
    // the picture is dndOn, with the last two it is pause. The connection decides only when none
    // is set. An empty tip means that the tooltip is to be kept.
    QTest::newRow("all three") << 0 << true << true << true << QByteArray("dndOn") << QString();
    QTest::newRow("paused and forward") << 1 << false << true << true << QByteArray("pause") << QString();
    QTest::newRow("forward") << 1 << false << false << true << QByteArray("redirectOn") << QString();
    QTest::newRow("cti only, disconnected") << 0 << false << false << false << QByteArray("ctiDisconnected")
                                            << "ZelvanoCTI - CTI disconnesso";
    QTest::newRow("softphone, disconnected") << 2 << false << false << false << QByteArray("trayDisconnected")
                                             << "ZelvanoCTI - CTI disconnesso";
}

void TestZPGuiViews::trayPictureByState()
{
    QFETCH(int, mode);
    QFETCH(bool, dnd);
    QFETCH(bool, paused);
    QFETCH(bool, redirect);
    QFETCH(QByteArray, icon);
    QFETCH(QString, tip);
    build(mode);
    ZPGuiTestAccess a = access();
    // The last two rows expect the disconnected pictures, so the library must hold no connection
    // when the icon is chosen.
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    // A text the window would not set by itself, so finding it at the start of the tooltip proves
    // that updateTrayIcon() kept what was there.
    a.tray()->setToolTip(QStringLiteral("before"));
    a.setStates(dnd, paused, redirect);
    m_gui->updateTrayIcon();
    // Icons have no equality operator. Copies of one icon share the cache key, so equal keys mean
    // the same picture.
    QCOMPARE(a.tray()->icon().cacheKey(), a.icon(icon).cacheKey());
    QCOMPARE(m_gui->windowIcon().cacheKey(), a.icon(icon).cacheKey());
    // A service state keeps the tooltip, with its state suffixes added.
    if (tip.isEmpty())
        QVERIFY(a.tray()->toolTip().startsWith(QLatin1String("before")));
    else
        QCOMPARE(a.tray()->toolTip(), tip);
}

void TestZPGuiViews::missedCallBlink_data()
{
    QTest::addColumn<int>("mode");
    // Softphone mode is the row without a blink; the other two start the blink timer on a missed
    // call.
    QTest::addColumn<bool>("blinks");
    QTest::newRow("cti only") << 0 << true;
    QTest::newRow("desk phone without its interface") << 1 << true;
    QTest::newRow("softphone") << 2 << false;
}

void TestZPGuiViews::missedCallBlink()
{
    QFETCH(int, mode);
    QFETCH(bool, blinks);
    build(mode);
    ZPGuiTestAccess a = access();
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    const int cdr = tabs->indexOf(a.widget<QWidget>("cdrTabWidget"));
    m_gui->onZctiMissedCall();
    QCOMPARE(a.missedCallBlinkTimer()->isActive(), blinks);
    if (!blinks)
        return;
    QCOMPARE(a.missedCallBlinkTimer()->interval(), 300);
    // The slot is called by hand instead of waiting for the timer. No event is handled between the
    // two calls, so the timer cannot slip in a change of its own, and the two keys are those of
    // successive pictures.
    const qint64 first = [&] { m_gui->updateCdrIcon(); return tabs->tabIcon(cdr).cacheKey(); }();
    m_gui->updateCdrIcon();
    const qint64 second = tabs->tabIcon(cdr).cacheKey();
    QVERIFY(first != second);
    // Which picture comes first is left open; what counts is that the blink uses these two.
    QVERIFY(first == a.icon("missedCall").cacheKey() || first == a.icon("callLog").cacheKey());

    // A second missed call keeps one blink; a visit to the call log ends it.
    m_gui->onZctiMissedCall();
    m_gui->updateCdrIcon();
    m_gui->show();
    tabs->setCurrentIndex(cdr);
    QTRY_VERIFY(!a.missedCallBlinkTimer()->isActive());
    // The blink can stop on either picture, so ending it has to set the ordinary call log icon and
    // not just stop the timer.
    QCOMPARE(tabs->tabIcon(cdr).cacheKey(), a.icon("callLog").cacheKey());
}

void TestZPGuiViews::forwardDialogAcceptsDialStringsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digits") << "0123" << true;
    QTest::newRow("service code") << "*21#" << true;
    // An empty field is valid too, so the validator alone does not stop an empty number.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("space") << "12 3" << false;
    QTest::newRow("plus") << "+39" << false;
}

void TestZPGuiViews::forwardDialogAcceptsDialStringsOnly()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    build(0);
    DlgZphone *dialog = access().forwardDialog();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Inserire il numero di redirezione"));
    QLineEdit *edit = dialog->numberEdit();
    int pos = 0;
    // validate() takes the position by reference, hence the variable. An intermediate result
    // counts as not accepted, the same as an invalid one.
    QCOMPARE(edit->validator()->validate(text, pos) == QValidator::Acceptable, accepted);
}

void TestZPGuiViews::windowPlacement_data()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("centred");
    QTest::newRow("inside") << 30 << 40 << false;
    // The window would start right of the screen's last column.
    QTest::newRow("x at the width") << area.width() << 40 << true;
    QTest::newRow("x beyond the width") << area.width() + 1 << 40 << true;
    QTest::newRow("y beyond the height") << 30 << area.height() + 1 << true;
}

void TestZPGuiViews::windowPlacement()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, centred);
    // A size that fits the test screen; the stored place is the client
    // area's.
    build(0, QStringLiteral("x=%1\ny=%2\nwidth=500\nheight=450\n").arg(x).arg(y).toLatin1());
    if (centred) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of difference is allowed, because halving an odd width or height rounds. The
        // position is read straight after build(): the constructor has already placed the window.
        QVERIFY(qAbs(m_gui->frameGeometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(m_gui->frameGeometry().center().y() - area.center().y()) <= 1);
    } else {
        QCOMPARE(m_gui->geometry().topLeft(), QPoint(x, y));
    }
}

// The rules alone, on screens of a size users have: a 1366 x 768 screen
// with a 40-pixel panel at the bottom, and a second screen left of it.
void TestZPGuiViews::placementRules_data()
{
    // 768 less the 40 of the panel leaves 728 rows. The second area lies at negative x, from -1280
    // up to column -1.
    const QRect primary(0, 0, 1366, 728);
    const QRect left(-1280, 0, 1280, 1024);
    const QList<QRect> one {primary};
    const QList<QRect> two {primary, left};
    const QSize small(477, 600);
    // The client area itself is centred, without the title bar: (1366 - 700) / 2 = 333 and (728 -
    // 600) / 2 = 64.
    const QRect centred(333, 64, 700, 600);
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("inside stays") << QRect(100, 60, 700, 600) << small << one << QRect(100, 60, 700, 600);
    // The title bar takes the 20 rows above the client area. At y = 8 eight of them are on the
    // screen and the place is kept as it is; at y = 7, in the next row, only seven are left and
    // the window is centred.
    QTest::newRow("title bar at the top edge stays") << QRect(100, 8, 700, 600) << small << one
                                                     << QRect(100, 8, 700, 600);
    QTest::newRow("title bar cut by the top edge") << QRect(100, 7, 700, 600) << small << one << centred;
    QTest::newRow("title bar above the screen") << QRect(100, -20, 700, 600) << small << one << centred;
    QTest::newRow("x at the width") << QRect(1366, 60, 700, 600) << small << one << centred;
    // The client area would begin below the last row, 727. The 19 rows of title bar still on the
    // screen are not enough to keep the place.
    QTest::newRow("y beyond the height") << QRect(100, 729, 700, 600) << small << one << centred;
    QTest::newRow("left of every screen") << QRect(-2000, 60, 700, 600) << small << one << centred;
    // 400 pixels of the title bar are on the screen, from 0 to 399, so the window is pushed in to
    // x = 0 and keeps its height on the screen.
    QTest::newRow("partly off the left edge comes onto the screen") << QRect(-300, 60, 700, 600) << small << one
                                                                    << QRect(0, 60, 700, 600);
    // The bottom edge would be at 300 + 600 = 900, beyond 728, so the window is raised to 728 -
    // 600 = 128.
    QTest::newRow("status bar below the screen") << QRect(100, 300, 700, 600) << small << one
                                                 << QRect(100, 128, 700, 600);
    // Both directions are corrected at once: x becomes 1366 - 700 = 666 and y 728 - 600 = 128. The
    // 166 pixels of title bar in view are enough to push the window in instead of centring it.
    QTest::newRow("only a corner on the screen") << QRect(1200, 600, 700, 600) << small << one
                                                 << QRect(666, 128, 700, 600);
    // The size is cut first: 1366 wide, and 728 - 20 = 708 high so that the title bar fits above.
    // At that size only x = 0 and y = 20 are left.
    QTest::newRow("larger screen's size and place") << QRect(900, 400, 1500, 1000) << small << one
                                                    << QRect(0, 20, 1366, 708);
    // The counterpart of the row at -300: the window ends at x = 50, and so narrow a strip of
    // title bar counts as lost, so it is centred.
    QTest::newRow("50 pixels of the title bar on the screen") << QRect(-650, 60, 700, 600) << small << one
                                                              << centred;
    QTest::newRow("on a second screen at the left stays") << QRect(-1000, 100, 700, 600) << small << two
                                                          << QRect(-1000, 100, 700, 600);
    // The same rectangle as in the row before with the left area gone: it ends at x = -300, off
    // the only screen.
    QTest::newRow("left screen unplugged") << QRect(-1000, 100, 700, 600) << small << one << centred;
    // A laptop on the left and the primary screen right of it, as the
    // desktop lays them out: places on either stay.
    const QRect rightPrimary(1600, 0, 1920, 1040);
    const QRect leftLaptop(0, 0, 1600, 860);
    // The primary area comes first although it lies on the right, since the test passes the first
    // area as the one to fall back on.
    const QList<QRect> primaryRight {rightPrimary, leftLaptop};
    QTest::newRow("primary on the right: its left part") << QRect(2000, 150, 700, 600) << small << primaryRight
                                                         << QRect(2000, 150, 700, 600);
    QTest::newRow("primary on the right: its middle") << QRect(2300, 400, 700, 600) << small << primaryRight
                                                      << QRect(2300, 400, 700, 600);
    QTest::newRow("primary on the right: the laptop") << QRect(200, 150, 700, 600) << small << primaryRight
                                                      << QRect(200, 150, 700, 600);
    // The primary area ends at 1600 + 1920 = 3520, so 3521 is outside. Centred on it, x is 1600 +
    // (1920 - 700) / 2 = 2210 and y is (1040 - 600) / 2 = 220.
    QTest::newRow("primary on the right: beyond its right edge") << QRect(3521, 150, 700, 600) << small
                                                                 << primaryRight << QRect(2210, 220, 700, 600);
    QTest::newRow("larger than the screen fits it") << QRect(0, 30, 1900, 1200) << small << one
                                                    << QRect(0, 20, 1366, 708);
    QTest::newRow("larger than the screen and off it") << QRect(5000, 0, 1900, 1200) << small << one
                                                       << QRect(0, 20, 1366, 708);
    // The screen leaves 708 rows, but the minimum of 760 wins. The window goes up to y = 20 to
    // keep its title bar in view, and its bottom edge reaches 780, below the area.
    QTest::newRow("no smaller than its minimum") << QRect(50, 30, 700, 800) << QSize(477, 760) << one
                                                 << QRect(50, 20, 700, 760);
}

void TestZPGuiViews::placementRules()
{
    QFETCH(QRect, stored);
    QFETCH(QSize, minimum);
    QFETCH(QList<QRect>, areas);
    QFETCH(QRect, expected);
    // The margins are the window manager's frame: a title bar of 20 pixels on top and nothing at
    // the other sides. They are fixed here so that the expected numbers do not depend on the
    // desktop.
    QCOMPARE(WindowPlacement::place(stored, minimum, QMargins(0, 20, 0, 0), areas, areas.first()), expected);
}

void TestZPGuiViews::callLogDatesAndCompleter()
{
    build(0);
    ZPGuiTestAccess a = access();
    const QDate today = QDate::currentDate();
    // The call log opens on the current month up to today: on the 17th the range is from the 1st
    // to the 17th.
    QCOMPARE(a.widget<QDateEdit>("cdrDateFrom")->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(a.widget<QDateEdit>("cdrDateTo")->date(), today);
    QCompleter *completer = a.widget<QLineEdit>("edtCallerNumber")->completer();
    QVERIFY(completer);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(completer->model()->columnCount(), 1);
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    QCOMPARE(tabs->count(), 4);
    // The queue page exists in the form but is not among the four tabs, hence the index -1.
    QCOMPARE(tabs->indexOf(a.widget<QWidget>("queueTabWidget")), -1);
    QVERIFY(a.widget<QWidget>("pbMos")->isHidden());
    QVERIFY(a.widget<QWidget>("btnSendSMS")->isHidden());
    // The first login attempt has replaced the start text.
    QCOMPARE(a.tray()->toolTip(), QStringLiteral("ZelvanoCTI"));
    QCOMPARE(m_gui->windowTitle(), QStringLiteral("ZelvanoCTI"));
    // None of the three timers may run while there is no session.
    QVERIFY(!a.periodicTimer()->isActive());
    QVERIFY(!a.extenStatusTimer()->isActive());
    QVERIFY(!a.contactsRefreshTimer()->isActive());
}

void TestZPGuiViews::loaderAnimatesOnlyWhileOnScreen()
{
    build(0);
    ZPGuiTestAccess a = access();
    auto *label = a.widget<QLabel>("lblUpdating");
    auto *pages = a.widget<QStackedWidget>("stackedContacts");
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    QCOMPARE(label->movie(), a.loaderMovie());
    // The other movie runs from the start, before the window is shown; the rule about resting off
    // the screen is checked for the loader alone.
    QVERIFY(a.blinkMovie()->state() == QMovie::Running);
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    // No server here: the first login fails and leaves the loading page.
    QTRY_COMPARE(pages->currentWidget(), a.widget<QWidget>("pageContacts"));
    QVERIFY(a.loaderMovie()->state() == QMovie::NotRunning);

    // A login under way shows the loading page of the contacts tab; the
    // loader runs while that page is seen.
    pages->setCurrentWidget(a.widget<QWidget>("pageUpdating"));
    tabs->setCurrentWidget(a.widget<QWidget>("favouritesTabWidget"));
    // The state is read with no wait in between, so the loader has to start and stop directly with
    // the page being shown or hidden.
    QVERIFY(a.loaderMovie()->state() == QMovie::NotRunning);
    tabs->setCurrentWidget(a.widget<QWidget>("contactsTabWidget"));
    QVERIFY(label->isVisible());
    QVERIFY(a.loaderMovie()->state() == QMovie::Running);
    const int frame = a.loaderMovie()->currentFrameNumber();
    // A running state alone does not prove that the picture moves; a change of frame does.
    QTRY_VERIFY(a.loaderMovie()->currentFrameNumber() != frame);

    // In the tray, in slim mode or on the contacts page it rests.
    m_gui->hide();
    QVERIFY(a.loaderMovie()->state() == QMovie::NotRunning);
    m_gui->show();
    QVERIFY(a.loaderMovie()->state() == QMovie::Running);
    // Slim mode hides the tabs and the loading page with them, while the window itself stays on
    // the screen.
    a.action("m_actionsSlimMode")->trigger();
    QVERIFY(a.loaderMovie()->state() == QMovie::NotRunning);
    a.action("m_actionExtendedMode")->trigger();
    QVERIFY(a.loaderMovie()->state() == QMovie::Running);
    pages->setCurrentWidget(a.widget<QWidget>("pageContacts"));
    QVERIFY(a.loaderMovie()->state() == QMovie::NotRunning);
}

void TestZPGuiViews::languageWithoutTranslationInstallsNothing()
{
    build(0);
    // The translations are the program's resources, not linked here: the
    // load fails and the Italian texts stay.
    m_gui->onLanguageChangeRequested(1);
    m_gui->onLanguageChangeRequested(7);
    // translate() gives back its source text when no translator has an entry for it, so the
    // unchanged text shows that neither request put one in place.
    QCOMPARE(QCoreApplication::translate("ZPGui", "&Esci"), QStringLiteral("&Esci"));
}

// Tab walks through the keypad's keys: the key that has the keyboard focus
// must look different from the others, or a user without a mouse cannot
// tell where a Space press would go.
void TestZPGuiViews::keypadKeysShowTheKeyboardFocus_data()
{
    // The visually impaired view has a style sheet of its own sizes, so the focus mark is checked
    // in both views.
    QTest::addColumn<bool>("visuallyImpaired");
    QTest::newRow("normal") << false;
    QTest::newRow("visually impaired") << true;
}

void TestZPGuiViews::keypadKeysShowTheKeyboardFocus()
{
    QFETCH(bool, visuallyImpaired);
    build(0);
    QTRY_VERIFY(m_gui->isVisible());
    if (visuallyImpaired)
        m_gui->onVimpairedViewRequested(true);
    // Focus is drawn and reported in the active window only, so the window is activated before
    // either picture is taken.
    m_gui->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_gui.get()));
    auto *five = access().widget<QPushButton>("bt5");
    auto *six = access().widget<QPushButton>("bt6");
    // The policy is a set of bits, so it is masked: a key that also takes the focus by a click
    // passes as well.
    QCOMPARE(five->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    // Another key gets the focus first, so that both pictures of the 5 are taken in the same
    // active window and differ by its focus alone.
    six->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(six->hasFocus());
    const QImage unfocused = five->grab().toImage();
    five->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(five->hasFocus());
    const QImage focused = five->grab().toImage();
    // Images of different sizes compare as unequal, so without this check a mere change of size
    // would pass for a focus mark.
    QCOMPARE(focused.size(), unfocused.size());
    QVERIFY2(focused != unfocused, "the focused key looks like the others");
}

void TestZPGuiViews::screenshots()
{
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    // An ordinary run has no folder set and skips here, before a window is built.
    if (dir.isEmpty())
        QSKIP("set ZELVANO_SCREENSHOTS to a folder to write the pictures");
    build(1);
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    // Each picture is taken after a pause in which the new layout is applied and painted.
    QTest::qWait(200);
    m_gui->grab().save(dir + QStringLiteral("/mainwindow-extended.png"));
    access().action("m_actionsSlimMode")->trigger();
    QTest::qWait(200);
    m_gui->grab().save(dir + QStringLiteral("/mainwindow-slim.png"));
    // The keypad and the buttons are toggled off for this picture and toggled on again further
    // down. The two pairs belong together: without the second, the last window picture would lack
    // both.
    access().action("m_actionsShowKeypad")->trigger();
    access().action("m_actionsShowFunctions")->trigger();
    QTest::qWait(200);
    m_gui->grab().save(dir + QStringLiteral("/mainwindow-slim-nokeypad.png"));
    access().action("m_actionExtendedMode")->trigger();
    access().action("m_actionsShowKeypad")->trigger();
    access().action("m_actionsShowFunctions")->trigger();
    m_gui->onVimpairedViewRequested(true);
    QTest::qWait(200);
    m_gui->grab().save(dir + QStringLiteral("/mainwindow-vi.png"));
    access().forwardDialog()->show();
    QTest::qWait(100);
    access().forwardDialog()->grab().save(dir + QStringLiteral("/forwarddialog.png"));
}

// Supplies main() with a QApplication and runs the slots of this class; the include below it
// brings in the meta-object code that a Q_OBJECT class defined in a source file needs.
QTEST_MAIN(TestZPGuiViews)
#include "tst_zpguiviews.moc"
