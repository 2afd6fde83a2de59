// The main window from the keyboard alone, in desk-phone mode with a
// recording desk phone: a transfer called off with Delete, the Tab order of
// the call lines and of the directory tabs, a held call resumed, a name a
// screen reader can say for every control Tab reaches, and every window of
// the program heard as a window by its title.

#include "callstestfixture.h"
#include "recordingphoneapi.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgonholdline.h"
#include "directory/dropwidget.h"

#include <QAccessible>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Answers the next modal input dialog with a text.
void answerNextInputDialog(const QString &text)
{
    QTimer::singleShot(0, [text]() {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            dialog->setTextValue(text);
            dialog->accept();
        }
    });
}

QString accessibleText(QWidget *w, QAccessible::Text text)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(w);
    return accessible ? accessible->text(text) : QString();
}

// The widgets the keyboard reaches with Tab from the focus widget, count
// presses in all.
QList<QWidget *> tabWalk(int count)
{
    QList<QWidget *> reached;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    return reached;
}

// The next count different widgets Tab reaches (a date field takes Tab
// for its day, month and year first).
QList<QWidget *> distinctTabWalk(int count)
{
    QList<QWidget *> reached;
    for (int presses = 0; reached.size() < count && presses < 10 * count; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (reached.isEmpty() || reached.last() != QApplication::focusWidget())
            reached << QApplication::focusWidget();
    }
    return reached;
}

// Whether w is the named widget or inside it (a date field's own editor).
bool isOrIn(QWidget *w, const QString &name)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (p->objectName() == name)
            return true;
    }
    return false;
}

} // namespace

class TestWindowKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }
    void init();
    void cleanup();

    void transferCancelledReturnsToTheCall_data();
    void transferCancelledReturnsToTheCall();
    void linesInTheTabOrderWhereDrawn();
    void directoryTabsInTheOrderDrawn_data();
    void directoryTabsInTheOrderDrawn();
    void heldCallResumedFromTheKeyboard();
    void ctrlF5TakesBackACallStillHeld();
    void digitsTypedAfterAKeypadKey_data();
    void digitsTypedAfterAKeypadKey();
    void keyboardStaysWithTheCall_data();
    void keyboardStaysWithTheCall();
    void menusOpenWithAltAndTheirLetter_data();
    void menusOpenWithAltAndTheirLetter();
    void everyControlTabReachesHasAName_data();
    void everyControlTabReachesHasAName();
    void everyWindowReadAsANamedWindow_data();
    void everyWindowReadAsANamedWindow();

private:
    template<typename T>
    T *widget(const char *name) const { return m_w->access().widget<T>(name); }
    void focus(QWidget *w)
    {
        // The offscreen platform drops the window's activation when the
        // window changes its size for a line.
        w->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        w->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w);
    }

    std::unique_ptr<LoggedInWindow> m_w;
    std::unique_ptr<RecordingPhoneApi> m_api;
};

void TestWindowKeyboard::init()
{
    m_w = std::make_unique<LoggedInWindow>();
    QVERIFY(m_w->start(ZPGui::DeskPhone));
    m_api = std::make_unique<RecordingPhoneApi>();
    m_w->access().setPhoneApi(m_api.get(), true);
    m_w->gui->show();
    m_w->gui->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_w->gui.get()));
}

void TestWindowKeyboard::cleanup()
{
    if (m_w)
        m_w->access().setPhoneApi(nullptr, false);
    m_w.reset();
    m_api.reset();
}

void TestWindowKeyboard::transferCancelledReturnsToTheCall_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Delete in the number field") << "number field";
    QTest::newRow("Delete on the line") << "line";
    QTest::newRow("the line's cancel button") << "button";
}

// F7, a target, Enter: the phone starts the transfer and the line turns to
// "Trasferimento a 203 in corso". Called off in any way, the phone gets
// "*0" and the line is the call in conversation again, its buttons usable.
void TestWindowKeyboard::transferCancelledReturnsToTheCall()
{
    QFETCH(QString, how);
    wdgActiveLine *line = m_w->gui->openActiveLine(QStringLiteral("305"), 4, QString(), 1);
    QCOMPARE(line->getCallStatus(), 1);
    auto *number = widget<QLineEdit>("edtCallerNumber");
    focus(number);
    answerNextInputDialog(QStringLiteral("203"));
    QTest::keyClick(number, Qt::Key_F7);
    QTRY_COMPARE(m_api->calls, QStringList{QStringLiteral("attended 203 4")});
    QCOMPARE(line->getCallStatus(), 2);
    QCOMPARE(line->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(),
             QStringLiteral("Trasferimento a 203 in corso"));

    auto *cancel = line->findChild<QPushButton *>(QStringLiteral("btnCancelTransfer"));
    if (how == QLatin1String("number field")) {
        focus(number);
        QTest::keyClick(number, Qt::Key_Delete);
    } else if (how == QLatin1String("line")) {
        auto *hangup = line->findChild<QPushButton *>(QStringLiteral("btnHangup"));
        focus(hangup);
        QTest::keyClick(hangup, Qt::Key_Delete);
    } else {
        QVERIFY(cancel->isVisible() && cancel->isEnabled());
        focus(cancel);
        QTest::keyClick(cancel, Qt::Key_Space);
    }
    QTRY_COMPARE(m_api->calls.last(), QStringLiteral("dtmf *0 4"));
    QCOMPARE(line->getCallStatus(), 1);
    QCOMPARE(line->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(), QStringLiteral("Ch. in corso"));
    for (const char *name : {"btnTransfer", "btnUnattendTransfer", "btnParkCall", "btnHold", "btnRec"})
        QVERIFY2(line->findChild<QPushButton *>(QLatin1String(name))->isEnabled(), name);
    QVERIFY(!cancel->isVisible());
    // The keyboard stays with the call: the cancel button, hidden with the
    // focus on it, gave the keyboard to the directory's tabs.
    if (how == QLatin1String("button")) {
        QVERIFY2(line->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("none")));
        QVERIFY(QApplication::focusWidget()->isVisible() && QApplication::focusWidget()->isEnabled());
    }
}

// The lines are drawn between the keypad and the directory tabs: Tab meets
// their controls there, in the order of the column, also for a line that
// opened later and for a held line, which takes the column's last place.
void TestWindowKeyboard::linesInTheTabOrderWhereDrawn()
{
    wdgActiveLine *active = m_w->gui->openActiveLine(QStringLiteral("305"), 4, QString(), 1);
    m_w->gui->onPApiIcomingCall(QStringLiteral("0612345"), QString(), 9);
    QCoreApplication::sendPostedEvents();
    // The controls between the keypad's last key and the directory tabs.
    const auto between = [&]() {
        focus(widget<QWidget>("btPound"));
        QStringList names;
        for (QWidget *w : tabWalk(12)) {
            if (isOrIn(w, QStringLiteral("tabContactsWidget")))
                break;
            QWidget *line = w->parentWidget();
            names << line->metaObject()->className() + QStringLiteral(".") + w->objectName();
        }
        return names;
    };
    QCOMPARE(between(), QStringList({"wdgActiveLine.btnUnattendTransfer", "wdgActiveLine.btnTransfer",
                                      "wdgActiveLine.btnParkCall", "wdgActiveLine.btnHold", "wdgActiveLine.btnRec",
                                      "wdgActiveLine.btnHangup", "wdgIncomingCallLine.btnAnswerCall",
                                      "wdgIncomingCallLine.btnRefuseCall"}));

    m_w->gui->setLineOnHold(4, false);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!active->isVisible());
    QCOMPARE(between(), QStringList({"wdgIncomingCallLine.btnAnswerCall", "wdgIncomingCallLine.btnRefuseCall",
                                      "wdgOnHoldLine.btnResume"}));
}

void TestWindowKeyboard::directoryTabsInTheOrderDrawn_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("favourites") << 0 << QStringList{"tvFavourites"};
    QTest::newRow("extensions") << 1 << QStringList{"txtExtSearch", "tvExtensions"};
    QTest::newRow("phonebook") << 2 << QStringList{"txtContactsSearch", "btnAddContact", "tvContacts"};
    QTest::newRow("call log") << 3
                              << QStringList{"txtCdrSearch", "cbMissedCalls", "cdrDateFrom", "cdrDateTo", "cdrStckWidget"};
}

// From the tab bar, Tab goes down each page as it is drawn: the search
// field above its list first.
void TestWindowKeyboard::directoryTabsInTheOrderDrawn()
{
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    auto *tabs = widget<QTabWidget>("tabContactsWidget");
    tabs->setCurrentIndex(tab);
    // The phonebook's list, not its loading page.
    widget<QStackedWidget>("stackedContacts")->setCurrentIndex(0);
    focus(tabs->findChild<QTabBar *>());
    const QList<QWidget *> reached = distinctTabWalk(order.size());
    QCOMPARE(reached.size(), order.size());
    for (int i = 0; i < order.size(); ++i)
        QVERIFY2(isOrIn(reached.at(i), order.at(i)),
                 qPrintable(order.at(i) + QStringLiteral(" expected, reached ") + reached.at(i)->objectName()));
}

// A held call's resume button is in the Tab chain and says the call; Space
// asks the phone to take the call back.
void TestWindowKeyboard::heldCallResumedFromTheKeyboard()
{
    m_w->access().addExtension(305, QStringLiteral("Carla Neri"));
    m_w->gui->openActiveLine(QStringLiteral("\"Carla Neri\"\n305"), 4, QString(), 1);
    m_w->gui->setLineOnHold(4, false);
    QCoreApplication::sendPostedEvents();
    focus(widget<QWidget>("btPound"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *resume = QApplication::focusWidget();
    QCOMPARE(resume->objectName(), QStringLiteral("btnResume"));
    QCOMPARE(accessibleText(resume, QAccessible::Name),
             QStringLiteral("Chiamata in attesa da Carla Neri 305, Riprendi la chiamata"));
    m_api->calls.clear();
    QTest::keyClick(resume, Qt::Key_Space);
    QTRY_COMPARE(m_api->calls, QStringList{QStringLiteral("retrieve 4")});
}

// Two calls held in turn, and the first one's far end hangs up while it is
// held: Ctrl+F5 asked the phone to take back the call that was gone (the
// phone knew it no more) and the call still held stayed held.
void TestWindowKeyboard::ctrlF5TakesBackACallStillHeld()
{
    m_w->gui->openActiveLine(QStringLiteral("305"), 4, QString(), 1);
    m_w->gui->setLineOnHold(4, false);
    m_w->gui->onPApiDisconnectedCall(4);
    m_w->gui->openActiveLine(QStringLiteral("306"), 6, QString(), 1);
    m_w->gui->setLineOnHold(6, false);
    QCoreApplication::sendPostedEvents();
    auto *number = widget<QLineEdit>("edtCallerNumber");
    focus(number);
    m_api->calls.clear();
    QTest::keyClick(number, Qt::Key_F5, Qt::ControlModifier);
    QCOMPARE(m_api->calls, QStringList {QStringLiteral("retrieve 6")});
}

void TestWindowKeyboard::digitsTypedAfterAKeypadKey_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("click");
    QTest::newRow("a key clicked, the keyboard in the number field") << "edtCallerNumber" << true;
    QTest::newRow("a key clicked, the keyboard on the extensions") << "tvExtensions" << true;
    QTest::newRow("a key pressed with Space, reached with Tab") << "bt5" << false;
}

// An IVR menu driven half with the mouse, half with the keyboard: after a
// key of the keypad was clicked the key kept the keyboard, and "59#" typed
// next sent nothing into the call and wrote nothing. The digits typed after
// a click go on in the number field; typed on a key that the keyboard
// reached (and keeps), they are that key's digits pressed.
void TestWindowKeyboard::digitsTypedAfterAKeypadKey()
{
    QFETCH(QString, from);
    QFETCH(bool, click);
    m_w->gui->openActiveLine(QStringLiteral("305"), 4, QString(), 1);
    QCoreApplication::sendPostedEvents();
    auto *five = widget<QPushButton>("bt5");
    auto *number = widget<QLineEdit>("edtCallerNumber");
    number->clear();
    focus(widget<QWidget>(from.toLatin1().constData()));
    m_api->calls.clear();

    if (click)
        QTest::mouseClick(five, Qt::LeftButton);
    else
        QTest::keyClick(five, Qt::Key_Space);
    QTRY_COMPARE(m_api->calls, QStringList {QStringLiteral("dtmf 5 4")});
    QWidget *typedInto = QApplication::focusWidget();
    QCOMPARE(typedInto, click ? static_cast<QWidget *>(number) : static_cast<QWidget *>(five));
    QTest::keyClicks(typedInto, QStringLiteral("59#"));
    QTRY_COMPARE(m_api->calls, (QStringList {QStringLiteral("dtmf 5 4"), QStringLiteral("dtmf 5 4"),
                                             QStringLiteral("dtmf 9 4"), QStringLiteral("dtmf # 4")}));
    QCOMPARE(number->text(), QStringLiteral("559#"));
    QCOMPARE(QApplication::focusWidget(), typedInto);
}

void TestWindowKeyboard::keyboardStaysWithTheCall_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("held from its line") << "hold";
    QTest::newRow("taken back from its held line") << "resume";
    QTest::newRow("hung up from its line") << "hang up";
    QTest::newRow("answered from its ringing line") << "answer";
    QTest::newRow("refused from its ringing line") << "refuse";
    QTest::newRow("a line ends, the keyboard elsewhere") << "elsewhere";
}

// A line changes kind or goes while the keyboard is on it: the keyboard
// stays with the call (the held line's resume button, the line in
// conversation again) or goes to the number field, where the next call
// starts. It went to whatever came next in the chain, the directory's tabs,
// and a screen reader said "Preferiti" instead of the call.
void TestWindowKeyboard::keyboardStaysWithTheCall()
{
    QFETCH(QString, action);
    m_w->access().addExtension(305, QStringLiteral("Carla Neri"));
    auto *number = widget<QLineEdit>("edtCallerNumber");
    const auto press = [this](QWidget *control, const QString &expected) {
        focus(control);
        m_api->calls.clear();
        QTest::keyClick(control, Qt::Key_Space);
        QTRY_COMPARE(m_api->calls, QStringList{expected});
    };
    const auto button = [](QWidget *line, const char *name) {
        return line->findChild<QPushButton *>(QLatin1String(name));
    };

    if (action == QLatin1String("answer") || action == QLatin1String("refuse")) {
        m_w->gui->onPApiIcomingCall(QStringLiteral("305"), QString(), 9);
        QCoreApplication::sendPostedEvents();
        QWidget *ringing = m_w->access().ringingLine(9);
        QVERIFY(ringing);
        if (action == QLatin1String("answer")) {
            press(button(ringing, "btnAnswerCall"), QStringLiteral("answer 9"));
            // The phone reports the call in conversation.
            m_w->gui->openActiveLine(QStringLiteral("305"), 9, QString(), 1);
        } else {
            press(button(ringing, "btnRefuseCall"), QStringLiteral("hangup 9"));
        }
        QTRY_COMPARE(QApplication::focusWidget(), number);
        return;
    }

    wdgActiveLine *line = m_w->gui->openActiveLine(QStringLiteral("\"Carla Neri\"\n305"), 4, QString(), 1);
    QCoreApplication::sendPostedEvents();
    if (action == QLatin1String("hold")) {
        press(button(line, "btnHold"), QStringLiteral("hold 4"));
        // The phone reports the call held.
        m_w->gui->setLineOnHold(4, false);
        auto *held = m_w->gui->findChild<wdgOnHoldLine *>();
        QVERIFY(held);
        QTRY_COMPARE(QApplication::focusWidget(), button(held, "btnResume"));
        QCOMPARE(accessibleText(QApplication::focusWidget(), QAccessible::Name),
                 QStringLiteral("Chiamata in attesa da Carla Neri 305, Riprendi la chiamata"));
    } else if (action == QLatin1String("resume")) {
        m_w->gui->setLineOnHold(4, false);
        QCoreApplication::sendPostedEvents();
        auto *held = m_w->gui->findChild<wdgOnHoldLine *>();
        QVERIFY(held);
        press(button(held, "btnResume"), QStringLiteral("retrieve 4"));
        m_w->gui->setLineOnHold(4, true);
        QTRY_VERIFY(line->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(accessibleText(QApplication::focusWidget(), QAccessible::Name)
                    .startsWith(QStringLiteral("Ch. in corso con Carla Neri 305, ")));
    } else if (action == QLatin1String("hang up")) {
        press(button(line, "btnHangup"), QStringLiteral("hangup 4"));
        // The phone reports the end of the call.
        m_w->gui->onDisconnectedCall(4);
        QTRY_COMPARE(QApplication::focusWidget(), number);
    } else {
        auto *search = widget<QWidget>("txtExtSearch");
        widget<QTabWidget>("tabContactsWidget")->setCurrentIndex(1);
        focus(search);
        m_w->gui->onDisconnectedCall(4);
        QCoreApplication::sendPostedEvents();
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), search);
    }
}

void TestWindowKeyboard::menusOpenWithAltAndTheirLetter_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+O, Opzioni") << int(Qt::Key_O) << "menuImpostazioni";
    QTest::newRow("Alt+V, Visualizza") << int(Qt::Key_V) << "menuVisualizza";
}

// Alt and a menu's underlined letter open it, from the number field too.
// The menu bar's titles had no letter: Alt+V typed a "v" into the number
// field, and the menus opened only by Alt alone and the arrows.
void TestWindowKeyboard::menusOpenWithAltAndTheirLetter()
{
    QFETCH(int, key);
    QFETCH(QString, menu);
    auto *number = widget<QLineEdit>("edtCallerNumber");
    focus(number);
    QTest::keyClick(number, Qt::Key(key), Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QWidget *popup = QApplication::activePopupWidget();
    const QString opened = popup->objectName();
    popup->close();
    QCOMPARE(opened, menu);
    QCOMPARE(number->text(), QString());
}

void TestWindowKeyboard::everyControlTabReachesHasAName_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("favourites") << 0;
    QTest::newRow("extensions") << 1;
    QTest::newRow("phonebook") << 2;
    QTest::newRow("call log") << 3;
}

// Around the whole chain, with an active, a ringing and a held line open:
// every control has a name to say (an icon button its tooltip's words),
// and neither name nor description is markup.
void TestWindowKeyboard::everyControlTabReachesHasAName()
{
    QFETCH(int, tab);
    m_w->gui->openActiveLine(QStringLiteral("305"), 4, QString(), 1);
    m_w->gui->openActiveLine(QStringLiteral("306"), 5, QString(), 1);
    m_w->gui->setLineOnHold(5, false);
    m_w->gui->onPApiIcomingCall(QStringLiteral("0612345"), QString(), 9);
    QCoreApplication::sendPostedEvents();
    widget<QTabWidget>("tabContactsWidget")->setCurrentIndex(tab);
    auto *start = widget<QWidget>("edtCallerNumber");
    focus(start);
    QStringList problems;
    int steps = 0;
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *w = QApplication::focusWidget();
        const QString name = accessibleText(w, QAccessible::Name);
        const QString description = accessibleText(w, QAccessible::Description);
        if (name.trimmed().isEmpty() || name.contains(QLatin1Char('<')) || description.contains(QLatin1Char('<')))
            problems << w->objectName() + QStringLiteral(": \"") + name + QStringLiteral("\" / \"") + description
                            + QLatin1Char('"');
    } while (QApplication::focusWidget() != start && ++steps < 300);
    QVERIFY2(steps < 300, "Tab never came back to the number field");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestWindowKeyboard::everyWindowReadAsANamedWindow_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::newRow("main window") << "ZPGui" << "ZelvanoCTI";
    QTest::newRow("chat") << "wdgChatTab" << "ZelvanoChat: 204";
    QTest::newRow("SMS") << "wdgSms" << "ZelvanoCTI - Invio SMS";
    QTest::newRow("ringing balloon") << "wdgBalloonMessage" << "Chiamata in arrivo";
    QTest::newRow("drop area") << "dropWidget" << "Servizio Drop-to-Call";
}

// A screen reader announces a window that opens by its role and name: the
// chat that a message opens, the SMS form, the balloon of a ringing call
// and the drop area are windows ("frame" over AT-SPI, not "filler"),
// named by their titles.
void TestWindowKeyboard::everyWindowReadAsANamedWindow()
{
    QFETCH(QString, className);
    QFETCH(QString, title);
    m_w->send(QStringLiteral("<NewMessage><From>204</From><Message>ciao</Message></NewMessage>"));
    m_w->gui->onSmsSendRequest(QStringLiteral("3331234567"), QString());
    m_w->gui->openBaloonMsg(QStringLiteral("Chiamata in arrivo dal numero\n"), QStringLiteral("0612345"), 0, 9);
    m_w->gui->setDropAreaVisible(true);
    QWidget *window = nullptr;
    QTRY_VERIFY(
        [&] {
            const QList<QWidget *> windows = QApplication::topLevelWidgets();
            for (QWidget *each : windows) {
                if (className == QLatin1String(each->metaObject()->className()) && each->isVisible())
                    window = each;
            }
            return window != nullptr;
        }());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(accessible->text(QAccessible::Name), title);
    window->close();
    m_w->gui->setDropAreaVisible(false);
}

QTEST_MAIN(TestWindowKeyboard)
#include "tst_windowkeyboard.moc"
