// What a screen reader is told, on an X server and buses of the test's own:
// without a platform that serves a reader the toolkit tells nothing at all.
// A window's new title: the toolkit itself announces none, so a reader kept
// the name it had first read (the transfer question asked for an attended
// transfer was announced as "Trasferimento cieco di chiamata", the contact
// editor opened to edit as "Aggiungi nuovo contatto", and the main window
// never said "DND attivo"). And where the keyboard goes when a call's line
// changes kind.
#include "callstestfixture.h"
#include "recordingphoneapi.h"
#include "traydisplay.h"
#include "xdisplaytest.h"
#include "xdisplaytestcase.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgonholdline.h"
#include "calls/wdgsms.h"
#include "directory/dlgcontactedit.h"
#include "settings/zsettingsdialog.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

// The names told to a screen reader, by object, and the objects told to
// have the keyboard, in turn.
QList<QPair<QPointer<QObject>, QString>> toldNames;
QList<QPointer<QObject>> toldFocus;

void recordNotices(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus)
        toldFocus.append(event->object());
    if (event->type() != QAccessible::NameChanged)
        return;
    if (QAccessibleInterface *accessible = event->accessibleInterface())
        toldNames.append({event->object(), accessible->text(QAccessible::Name)});
}

bool told(QObject *window, const QString &name)
{
    for (const auto &each : qAsConst(toldNames)) {
        if (each.first == window && each.second == name)
            return true;
    }
    return false;
}

// The window logged in in desk-phone mode, shown and active; with the
// phone's interface (recorded) when asked.
struct ActiveDeskPhoneWindow
{
    LoggedInWindow window;
    RecordingPhoneApi phone;

    bool start(bool withPhone)
    {
        if (!window.start(ZPGui::DeskPhone))
            return false;
        if (withPhone)
            window.access().setPhoneApi(&phone, true);
        window.gui->show();
        window.gui->activateWindow();
        return QTest::qWaitForWindowActive(window.gui.get(), TestWaits::kEventMs);
    }
};

// Closes the next modal dialog once it is up, after reading its title.
void rejectNextDialog(QString *title)
{
    QTimer::singleShot(0, [title] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            *title = dialog->windowTitle();
            dialog->reject();
        }
    });
}

// The control a key is pressed in: the number field or one of the lists,
// on its page of the directory.
QWidget *pressedIn(LoggedInWindow &w, const QString &name)
{
    auto *tabs = w.access().widget<QTabWidget>("tabContactsWidget");
    if (name == QLatin1String("tvExtensions"))
        tabs->setCurrentWidget(w.access().widget<QWidget>("extTabWidget"));
    if (name == QLatin1String("tvContacts")) {
        tabs->setCurrentWidget(w.access().widget<QWidget>("contactsTabWidget"));
        // The phonebook's list, not its loading page.
        w.access().widget<QStackedWidget>("stackedContacts")->setCurrentIndex(0);
    }
    return w.access().widget<QWidget>(name.toLatin1().constData());
}

void press(QWidget *control, const QString &key)
{
    const QKeySequence sequence(key);
    QTest::keyClick(control, Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
}

// Gives the next transfer question its number.
void answerNextTransferQuestion(const QString &number = QStringLiteral("306"))
{
    QTimer::singleShot(0, [number] {
        if (auto *question = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            question->setTextValue(number);
            question->accept();
        }
    });
}

} // namespace

class TestScreenReaderNotices : public XDisplayTestCase
{
    Q_OBJECT

public:
    using XDisplayTestCase::XDisplayTestCase;

private slots:
    void cleanupTestCase();

    void newTitlesAreTold_data();
    void newTitlesAreTold();
    void keyboardOnTheCallsNewLineIsTold_data();
    void keyboardOnTheCallsNewLineIsTold();
    void newCurrentTabIsTold_data();
    void newCurrentTabIsTold();
    void settingsNewCurrentTabIsTold_data();
    void settingsNewCurrentTabIsTold();
    void callsNewStateIsToldWhereTheKeyIsPressed_data();
    void callsNewStateIsToldWhereTheKeyIsPressed();
    void toldStateGoesWithTheCall_data();
    void toldStateGoesWithTheCall();

private:
    // Records what the toolkit tells a reader, once the platform has taken
    // up the accessibility bus.
    void startDesktop() override;

    QAccessible::UpdateHandler m_previousHandler = nullptr;
};

void TestScreenReaderNotices::startDesktop()
{
    m_previousHandler = QAccessible::installUpdateHandler(recordNotices);
    // The platform takes up the accessibility bus a moment after the start.
    QTRY_VERIFY(QAccessible::isActive());
}

void TestScreenReaderNotices::cleanupTestCase()
{
    QAccessible::installUpdateHandler(m_previousHandler);
}

void TestScreenReaderNotices::newTitlesAreTold_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("the transfer question, attended") << "transfer";
    QTest::newRow("the contact editor, adding") << "contact editor";
    QTest::newRow("the main window, do not disturb") << "main window";
    QTest::newRow("the SMS window") << "sms";
}

void TestScreenReaderNotices::newTitlesAreTold()
{
    QFETCH(QString, window);
    ActiveDeskPhoneWindow shown;
    QVERIFY(shown.start(true));
    LoggedInWindow &w = shown.window;
    toldNames.clear();

    QString title;
    QObject *changed = nullptr;
    if (window == QLatin1String("transfer")) {
        w.gui->openActiveLine(QStringLiteral("305"), 4, QString(), 1);
        auto *number = w.access().widget<QLineEdit>("edtCallerNumber");
        number->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(number));
        rejectNextDialog(&title);
        QTest::keyClick(number, Qt::Key_F7);
        QCOMPARE(title, QStringLiteral("ZelvanoCTI - Trasferimento chiamata con offerta"));
        changed = w.gui->findChild<QInputDialog *>();
    } else if (window == QLatin1String("contact editor")) {
        rejectNextDialog(&title);
        QVERIFY(QMetaObject::invokeMethod(w.gui.get(), "onAddNewContactRequired"));
        QCOMPARE(title, QStringLiteral("Aggiungi nuovo contatto"));
        changed = w.gui->findChild<DlgContactEdit *>();
    } else if (window == QLatin1String("main window")) {
        w.gui->enableDoNotDisturb(true);
        title = w.gui->windowTitle();
        QVERIFY(title.contains(QStringLiteral("DND attivo")));
        changed = w.gui.get();
    } else {
        QPointer<wdgSms> sms = new wdgSms(QStringLiteral("3331234567"), QString());
        sms->show();
        title = QStringLiteral("ZelvanoCTI - Invio SMS");
        sms->setWindowTitle(title);
        changed = sms;
        QVERIFY(told(changed, title));
        sms->close();
        return;
    }
    QVERIFY(changed);
    QVERIFY2(told(changed, title), qPrintable(title));
}

void TestScreenReaderNotices::keyboardOnTheCallsNewLineIsTold_data()
{
    QTest::addColumn<bool>("resume");
    QTest::newRow("held from its line") << false;
    QTest::newRow("taken back from its held line") << true;
}

// The keyboard stays with a call put on hold or taken back, and the screen
// reader is told so last of all: the line was told after its control (the
// line hands the keyboard on to the control as it gets it), and a reader
// took the line's nameless area ("Clicca qui per riprendere la chiamata")
// for the focus.
void TestScreenReaderNotices::keyboardOnTheCallsNewLineIsTold()
{
    QFETCH(bool, resume);
    ActiveDeskPhoneWindow shown;
    QVERIFY(shown.start(true));
    LoggedInWindow &w = shown.window;
    wdgActiveLine *line = w.gui->openActiveLine(QStringLiteral("305"), 4, QString(), 1);
    QCoreApplication::sendPostedEvents();
    QWidget *start = line->findChild<QPushButton *>(QStringLiteral("btnHold"));
    if (resume) {
        w.gui->setLineOnHold(4, false);
        QCoreApplication::sendPostedEvents();
        start = w.gui->findChild<wdgOnHoldLine *>()->findChild<QPushButton *>(QStringLiteral("btnResume"));
    }
    start->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), start);
    toldFocus.clear();
    w.gui->setLineOnHold(4, resume);
    QCoreApplication::sendPostedEvents();
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && focus != start);
    QVERIFY(!toldFocus.isEmpty());
    QCOMPARE(toldFocus.last().data(), static_cast<QObject *>(focus));
}

void TestScreenReaderNotices::newCurrentTabIsTold_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("tab");
    QTest::newRow("F10, the extensions") << int(Qt::Key_F10) << int(Qt::NoModifier) << "Interni";
    QTest::newRow("F11, the phonebook") << int(Qt::Key_F11) << int(Qt::NoModifier) << "Rubrica";
    QTest::newRow("F12, the call log") << int(Qt::Key_F12) << int(Qt::NoModifier) << "Chiamate";
    QTest::newRow("Ctrl+Tab, the next tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "Interni";
}

// The row of directory tabs is named by its current tab, and the toolkit
// tells no change of that name when another tab becomes current: after F10
// (or Ctrl+Tab, or a click) a screen reader still said "Preferiti". The new
// tab is told as a new title is.
void TestScreenReaderNotices::newCurrentTabIsTold()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, tab);
    ActiveDeskPhoneWindow shown;
    QVERIFY(shown.start(false));
    LoggedInWindow &w = shown.window;
    auto *tabs = w.access().widget<QTabWidget>("tabContactsWidget");
    tabs->setCurrentIndex(0);
    // Ctrl+Tab turns the tabs from a control inside them.
    QWidget *from = modifiers ? w.access().widget<QWidget>("tvFavourites") : w.access().widget<QWidget>("edtCallerNumber");
    from->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), from);
    toldNames.clear();
    QTest::keyClick(from, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), tab);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    QCOMPARE(bar->text(QAccessible::Name), tab);
    QVERIFY2(told(tabs->tabBar(), tab), qPrintable(tab));
}

void TestScreenReaderNotices::settingsNewCurrentTabIsTold_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("next");
    QTest::newRow("Ctrl+Tab") << QString() << int(Qt::ControlModifier) << "Impostazioni CTI" << "Azioni automatiche";
    QTest::newRow("Ctrl+Shift+Tab") << QString() << int(Qt::ControlModifier | Qt::ShiftModifier) << "Impostazioni CTI"
                                    << "Azioni automatiche";
    QTest::newRow("Ctrl+Tab, english") << "english" << int(Qt::ControlModifier) << "CTI settings"
                                       << "Automatic actions";
}

// The settings dialog's row of tabs, as the window's: a screen reader kept
// saying "CTI settings" on the page of the automatic actions.
void TestScreenReaderNotices::settingsNewCurrentTabIsTold()
{
    QFETCH(QString, language);
    QFETCH(int, modifiers);
    QFETCH(QString, first);
    QFETCH(QString, next);
    QTranslator translator;
    if (!language.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/languages/%1.qm").arg(language)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    const auto cleanup = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    GuiTestEnv env;
    env.writeSettings(ZPGui::DeskPhone);
    ZSettingsDialog dialog {QString(), QString(), QString()};
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, TestWaits::kEventMs));
    auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabZctiSettings"));
    QVERIFY(tabs);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    QCOMPARE(bar->text(QAccessible::Name), first);
    auto *user = dialog.findChild<QWidget *>(QStringLiteral("txtUsername"));
    user->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), user);
    toldNames.clear();

    QTest::keyClick(user, Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(tabs->tabText(tabs->currentIndex()), next);
    QCOMPARE(bar->text(QAccessible::Name), next);
    QVERIFY2(told(tabs->tabBar(), next), qPrintable(next));
}

void TestScreenReaderNotices::callsNewStateIsToldWhereTheKeyIsPressed_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("phoneAsked");
    QTest::addColumn<QString>("state");
    const struct
    {
        const char *key;
        const char *phoneAsked;
        const char *state;
    } keys[] = {
        {"F5", "hold 4", "Chiamata in attesa da Carla Neri 305"},
        {"Ctrl+F5", "retrieve 4", "Ch. in corso con Carla Neri 305"},
        {"F7", "attended 306 4", "Trasferimento a 306 in corso con Carla Neri 305"},
        {"Delete", "dtmf *0 4", "Ch. in corso con Carla Neri 305"},
    };
    // The keys work in the whole program: in the number field, and in the
    // lists (a reader heard nothing there).
    for (const char *from : {"edtCallerNumber", "tvExtensions", "tvContacts"}) {
        for (const auto &k : keys) {
            QTest::addRow("%s, %s", k.key, from) << QString::fromLatin1(from) << QString::fromLatin1(k.key)
                                                 << QString::fromLatin1(k.phoneAsked) << QString::fromLatin1(k.state);
        }
    }
}

// F5, Ctrl+F5, F7 and Delete work wherever the keyboard is as on the line,
// and the keyboard stays there: only labels without the keyboard changed,
// and a screen reader heard nothing of the call. The control with the
// keyboard says the line's new state before its own name, and its own name
// again once the keyboard leaves it.
void TestScreenReaderNotices::callsNewStateIsToldWhereTheKeyIsPressed()
{
    QFETCH(QString, from);
    QFETCH(QString, key);
    QFETCH(QString, phoneAsked);
    QFETCH(QString, state);
    ActiveDeskPhoneWindow shown;
    QVERIFY(shown.start(true));
    LoggedInWindow &w = shown.window;
    QWidget *control = pressedIn(w, from);
    QVERIFY(control);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    const QString own = accessible->text(QAccessible::Name);
    QVERIFY(!own.isEmpty());
    w.gui->openActiveLine(QStringLiteral("\"Carla Neri\" 305"), 4, QString(), 1);
    QCoreApplication::sendPostedEvents();
    if (key == QLatin1String("Ctrl+F5")) {
        w.gui->setLineOnHold(4, false);
        QCoreApplication::sendPostedEvents();
    }
    control->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    if (key == QLatin1String("Delete")) {
        // A transfer under way, started from the same place.
        answerNextTransferQuestion();
        press(control, QStringLiteral("F7"));
        QTRY_COMPARE(QApplication::focusWidget(), control);
    }
    shown.phone.calls.clear();
    toldNames.clear();

    if (key == QLatin1String("F7"))
        answerNextTransferQuestion();
    press(control, key);
    QCOMPARE(shown.phone.calls, QStringList {phoneAsked});
    // The phone confirms a hold or its end.
    if (key == QLatin1String("F5"))
        w.gui->setLineOnHold(4, false);
    else if (key == QLatin1String("Ctrl+F5"))
        w.gui->setLineOnHold(4, true);
    QCoreApplication::sendPostedEvents();

    QTRY_COMPARE(QApplication::focusWidget(), control);
    const QString heard = state + QStringLiteral(", ") + own;
    QTRY_COMPARE(accessible->text(QAccessible::Name), heard);
    QVERIFY2(told(control, heard), qPrintable(heard));

    // Leaving the control, its own name comes back.
    QWidget *elsewhere = w.access().widget<QWidget>(from == QLatin1String("edtCallerNumber") ? "btnStartAudioCall"
                                                                                              : "edtCallerNumber");
    elsewhere->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), elsewhere);
    QCOMPARE(accessible->text(QAccessible::Name), own);
}

void TestScreenReaderNotices::toldStateGoesWithTheCall_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("state");
    QTest::newRow("held, the far end hangs up")
        << "edtCallerNumber" << "F5" << "far end" << "Chiamata in attesa da Chiara Ricci 306";
    QTest::newRow("taken back, the far end hangs up")
        << "edtCallerNumber" << "Ctrl+F5" << "far end" << "Ch. in corso con Chiara Ricci 306";
    QTest::newRow("taken back, End") << "edtCallerNumber" << "Ctrl+F5" << "End" << "Ch. in corso con Chiara Ricci 306";
    QTest::newRow("transfer started, End")
        << "edtCallerNumber" << "F7" << "End" << "Trasferimento a 307 in corso con Chiara Ricci 306";
    QTest::newRow("transfer started, the far end hangs up")
        << "edtCallerNumber" << "F7" << "far end" << "Trasferimento a 307 in corso con Chiara Ricci 306";
    QTest::newRow("held from the extensions, the far end hangs up")
        << "tvExtensions" << "F5" << "far end" << "Chiamata in attesa da Chiara Ricci 306";
    QTest::newRow("taken back from the phonebook, End")
        << "tvContacts" << "Ctrl+F5" << "End" << "Ch. in corso con Chiara Ricci 306";
}

// A call told where the keyboard is ends while the keyboard stays there:
// the control kept saying "Chiamata in attesa da Chiara Ricci 306" for a
// call that no longer was ("where am I" and a braille display gave it). Its
// own name comes back with the call's end, and is told.
void TestScreenReaderNotices::toldStateGoesWithTheCall()
{
    QFETCH(QString, from);
    QFETCH(QString, key);
    QFETCH(QString, end);
    QFETCH(QString, state);
    ActiveDeskPhoneWindow shown;
    QVERIFY(shown.start(true));
    LoggedInWindow &w = shown.window;
    QWidget *control = pressedIn(w, from);
    QVERIFY(control);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    const QString own = accessible->text(QAccessible::Name);
    w.gui->openActiveLine(QStringLiteral("\"Chiara Ricci\" 306"), 4, QString(), 1);
    QCoreApplication::sendPostedEvents();
    if (key == QLatin1String("Ctrl+F5")) {
        w.gui->setLineOnHold(4, false);
        QCoreApplication::sendPostedEvents();
    }
    control->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    if (key == QLatin1String("F7"))
        answerNextTransferQuestion(QStringLiteral("307"));
    press(control, key);
    if (key == QLatin1String("F5"))
        w.gui->setLineOnHold(4, false);
    else if (key == QLatin1String("Ctrl+F5"))
        w.gui->setLineOnHold(4, true);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    QTRY_COMPARE(accessible->text(QAccessible::Name), state + QStringLiteral(", ") + own);

    shown.phone.calls.clear();
    toldNames.clear();
    if (end == QLatin1String("End")) {
        press(control, QStringLiteral("End"));
        QCOMPARE(shown.phone.calls, QStringList {QStringLiteral("hangup 4")});
    }
    // The phone reports the call's end.
    w.gui->onPApiDisconnectedCall(4);
    QTRY_VERIFY(w.access().activeLines().isEmpty());
    QTRY_COMPARE(accessible->text(QAccessible::Name), own);
    QCOMPARE(QApplication::focusWidget(), control);
    QVERIFY2(told(control, own), qPrintable(own));
}

// The test's own session bus with the accessibility bus on it, as a desktop
// session has them: only with them does the platform serve a screen reader
// (and the toolkit tell anything). Started after the X server, whose
// display the accessibility bus is for; stopped by their ids at the end.
class AccessibilityBus
{
public:
    static QString missingProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QStringLiteral("dbus-daemon is not installed (package dbus)");
        if (!QFileInfo(QLatin1String(kLauncher)).isExecutable())
            return QStringLiteral("at-spi-bus-launcher is not installed (package at-spi2-core)");
        return QString();
    }

    bool start()
    {
        const QString socket = m_dir.filePath(QStringLiteral("bus"));
        const QString address = QStringLiteral("unix:path=") + socket;
        m_sessionBus.start(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--address=") + address});
        if (!m_sessionBus.waitForStarted(TestWaits::kEventMs))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(socket) && waited.elapsed() < TestWaits::kEventMs)
            QThread::msleep(20);
        if (!QFileInfo::exists(socket))
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
        m_launcher.start(QLatin1String(kLauncher), {QStringLiteral("--launch-immediately")});
        return m_launcher.waitForStarted(TestWaits::kEventMs);
    }

    ~AccessibilityBus()
    {
        for (QProcess *process : {&m_launcher, &m_sessionBus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000))
                    process->kill();
                process->waitForFinished(1000);
            }
        }
    }

private:
    static constexpr const char *kLauncher = "/usr/libexec/at-spi-bus-launcher";
    QTemporaryDir m_dir;
    QProcess m_sessionBus;
    QProcess m_launcher;
};

int main(int argc, char **argv)
{
    TrayDisplay display;
    AccessibilityBus bus;
    QString unavailable = TrayDisplay::missingProgram();
    if (!unavailable.isEmpty())
        unavailable += QStringLiteral(" is not installed (packages xvfb and trayer)");
    else
        unavailable = AccessibilityBus::missingProgram();
    if (unavailable.isEmpty() && display.start(QByteArrayLiteral("1366x768x24"))) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display.display());
        if (!bus.start())
            unavailable = QStringLiteral("the session and accessibility buses did not come up");
        // Served as though a screen reader ran: the test takes what it is
        // told before any reader would.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(translations);
    TestScreenReaderNotices test(&display, unavailable);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenreadernotices.moc"
