// Starting calls from the main window: the number field with its history,
// the directory views, the drop target, menu entries and local requests,
// in CTI-only mode against the scripted CTI server (the exact click-to-call
// commands), in desk-phone mode through a recording desk-phone interface,
// and the softphone's paths that need no engine (no wrapper yet, the SIP
// error texts of a line). Booked calls to busy extensions.

#include "callstarttestaccess.h"
#include "callstestfixture.h"
#include "recordingphoneapi.h"
#include "zpguitestaccess.h"

#include "devices/zpengine.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// The click-to-call command of the own extension 201.
QString c2c(const QString &number, int type = 0)
{
    return QStringLiteral("<C2C><Exten>201</Exten><Number2Call>%1</Number2Call><Type>%2</Type></C2C>")
        .arg(number)
        .arg(type);
}

} // namespace

class TestWindowCallStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }
    void init();
    void cleanup();

    void ctiClickToCall_data();
    void ctiClickToCall();
    void emptyNumberFromAViewWarns();
    void startCallNeedsTheLogin();

    void numberHistory();

    void deskPhoneCalls();
    void deskPhoneAsksBeforeHoldingTheCurrentCall();
    void deskPhoneWithoutInterfaceUsesTheServer();

    void softphoneWithoutWrapperDialsNothing();
    void sipErrorSlotMatchesTheWrapper();
    void sipErrorTexts_data();
    void sipErrorTexts();
    void sipErrorWithoutWidget();
    void laterErrorKeepsTheReasonShown();

    void bookingShowsReplacesAndCancels();
    void bookingIgnoresOtherSenders();
    void bookedCallPlacedWhenTheExtensionIsFree_data();
    void bookedCallPlacedWhenTheExtensionIsFree();

    void screenshot();

private:
    ZPGuiCallStartTestAccess access() const { return ZPGuiCallStartTestAccess(m_w->gui.get()); }
    ZPGui *gui() const { return m_w->gui.get(); }
    int commandCount() const { return m_w->server->commands().size(); }
    static bool sharesWindow();
    // Dials through one of the window's entry points.
    void dial(const QString &via, const QString &number);
    // The commands after `from`, once the server has had time to receive
    // one more (or none).
    QStringList commandsAfter(int from, bool expectOne);

    std::unique_ptr<LoggedInWindow> m_w;
};

// The rows of the click-to-call table share one logged-in window; every
// other test function gets a window of its own.
bool TestWindowCallStart::sharesWindow()
{
    return QTest::currentTestFunction() == QLatin1String("ctiClickToCall");
}

void TestWindowCallStart::init()
{
    if (m_w && sharesWindow()) {
        m_w->env->boxes.clear();
        return;
    }
    m_w = std::make_unique<LoggedInWindow>();
    // With the drop area setting on, the window takes dropped text.
    QVERIFY(m_w->start(ZPGui::CtiOnly, "DropArea=1\n"));
    access().addExtension(204, QStringLiteral("Franco Rossi"));
}

void TestWindowCallStart::cleanup()
{
    if (!sharesWindow() || QTest::currentTestFailed())
        m_w.reset();
}

void TestWindowCallStart::dial(const QString &via, const QString &number)
{
    if (via == QLatin1String("field")) {
        access().widget<QLineEdit>("edtCallerNumber")->setText(number);
        gui()->phoneTxtEnterKeyClicked();
    } else if (via == QLatin1String("button")) {
        access().widget<QLineEdit>("edtCallerNumber")->setText(number);
        access().widget<QPushButton>("btnStartAudioCall")->setEnabled(true);
        access().widget<QPushButton>("btnStartAudioCall")->click();
    } else if (via == QLatin1String("tvExtensions") || via == QLatin1String("tvContacts")
               || via == QLatin1String("tvFavourites")) {
        // The views ask through their signal; the window tells them apart
        // by the sender.
        QObject *view = access().widget<QObject>(via.toLatin1().constData());
        QVERIFY(QMetaObject::invokeMethod(view, "sigCallRequested", Q_ARG(QString, number)));
    } else if (via == QLatin1String("menu")) {
        QAction entry(QStringLiteral("Chiama: ") + number);
        entry.setData(number);
        connect(&entry, &QAction::triggered, gui(), &ZPGui::callContact);
        entry.trigger();
    } else if (via == QLatin1String("drop")) {
        QMimeData data;
        data.setText(number);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(gui()->acceptDrops());
        access().drop(&event);
    } else if (via == QLatin1String("local")) {
        gui()->onAmiCallRequested(QString(), number);
    } else {
        QFAIL("unknown entry point");
    }
}

QStringList TestWindowCallStart::commandsAfter(int from, bool expectOne)
{
    if (expectOne)
        m_w->server->waitForCommands(from + 1);
    else
        QTest::qWait(100);
    return m_w->commandsSince(from);
}

void TestWindowCallStart::ctiClickToCall_data()
{
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("input");
    // Empty: nothing reaches the server.
    QTest::addColumn<QString>("command");

    QTest::newRow("field extension") << "field" << "204" << c2c("204");
    QTest::newRow("button") << "button" << "305" << c2c("305");
    // The number field dials what was typed: no outside-line prefix.
    QTest::newRow("field outside number") << "field" << "0612345678" << c2c("0612345678");
    QTest::newRow("field plus") << "field" << "+390612345" << c2c("+390612345");
    QTest::newRow("field service code") << "field" << "*72204" << c2c("*72204");
    QTest::newRow("field empty") << "field" << "" << "";
    // Text that is no number still reaches the server escaped, never as XML.
    QTest::newRow("field markup") << "field" << "<b>&x" << c2c("&lt;b&gt;&amp;x");
    QTest::newRow("extensions view") << "tvExtensions" << "204" << c2c("204");
    QTest::newRow("favourites view") << "tvFavourites" << "205" << c2c("205");
    QTest::newRow("contacts view") << "tvContacts" << "0612345" << c2c("0*0612345");
    QTest::newRow("menu entry") << "menu" << "0*+39 06 1234" << c2c("0*0039061234");
    QTest::newRow("menu entry empty") << "menu" << "" << "";
    QTest::newRow("drop international") << "drop" << " +39 (06) 123-45.67 " << c2c("0*0039061234567");
    QTest::newRow("drop known extension") << "drop" << "204" << c2c("204");
    QTest::newRow("drop unknown short number") << "drop" << "777" << c2c("0*777");
    QTest::newRow("drop leading zero") << "drop" << "0204" << c2c("0*0204");
    QTest::newRow("drop word") << "drop" << "Franco" << "";
    QTest::newRow("drop word read as a number") << "drop" << "NaN" << "";
    QTest::newRow("drop infinity") << "drop" << "-inf" << "";
    QTest::newRow("drop empty") << "drop" << "" << "";
    QTest::newRow("local extension") << "local" << "204" << c2c("204");
    QTest::newRow("local outside number") << "local" << "0612345" << c2c("0*0612345");
}

void TestWindowCallStart::ctiClickToCall()
{
    QFETCH(QString, via);
    QFETCH(QString, input);
    QFETCH(QString, command);
    const int before = commandCount();
    dial(via, input);
    const QStringList sent = commandsAfter(before, !command.isEmpty());
    QCOMPARE(sent, command.isEmpty() ? QStringList() : QStringList{command});
    // No line opens before the server's call notices.
    QVERIFY(access().active().isEmpty());
    QVERIFY(m_w->env->boxes.asked().isEmpty());
}

void TestWindowCallStart::emptyNumberFromAViewWarns()
{
    const int before = commandCount();
    dial(QStringLiteral("tvExtensions"), QString());
    QCOMPARE(m_w->env->boxes.asked().size(), 1);
    const ZMessageBoxes::Request box = m_w->env->boxes.asked().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("ZelvanoCTI"));
    QCOMPARE(box.text, QStringLiteral("E' necessario specificare un numero da chiamare"));
    QCOMPARE(box.parent, gui());
    QCOMPARE(commandsAfter(before, false), QStringList());
}

// Menus and the drop area call through startCall, which needs an accepted
// login; the menu's call type goes to the server unchanged.
void TestWindowCallStart::startCallNeedsTheLogin()
{
    int before = commandCount();
    gui()->startCall(QStringLiteral("204"), 3);
    QCOMPARE(commandsAfter(before, true), QStringList{c2c("204", 3)});

    // The server closes the session: nothing is sent, nothing is shown.
    m_w->server->closeConnection();
    QTRY_VERIFY(!ZPGuiTestAccess(gui()).ctiConnected());
    before = commandCount();
    gui()->startCall(QStringLiteral("204"), 0);
    dial(QStringLiteral("field"), QStringLiteral("204"));
    QCOMPARE(commandsAfter(before, false), QStringList());
    QVERIFY(m_w->env->boxes.asked().isEmpty());
}

void TestWindowCallStart::numberHistory()
{
    auto *field = access().widget<QLineEdit>("edtCallerNumber");
    QVERIFY(field->completer());
    QCOMPARE(field->completer()->caseSensitivity(), Qt::CaseInsensitive);

    for (const char *n : {"201", "305", "201"})
        dial(QStringLiteral("field"), QLatin1String(n));
    QCOMPARE(access().dialledNumbers(), (QStringList{"201", "305"}));

    // An empty field leaves the history alone.
    dial(QStringLiteral("field"), QString());
    QCOMPARE(access().dialledNumbers(), (QStringList{"201", "305"}));

    // A number replaces the first older entry that starts with it.
    dial(QStringLiteral("field"), QStringLiteral("20"));
    QCOMPARE(access().dialledNumbers(), (QStringList{"20", "305"}));
    // Matched without regard to case.
    dial(QStringLiteral("field"), QStringLiteral("abc"));
    dial(QStringLiteral("field"), QStringLiteral("AB"));
    QCOMPARE(access().dialledNumbers(), (QStringList{"AB", "20", "305"}));

    // Ten at most: the oldest goes.
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        const QString n = QString::number(500 + i);
        dial(QStringLiteral("field"), n);
        expected.prepend(n);
    }
    QCOMPARE(access().dialledNumbers(), expected);
}

void TestWindowCallStart::deskPhoneCalls()
{
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);
    const int before = commandCount();

    dial(QStringLiteral("field"), QStringLiteral("204"));
    dial(QStringLiteral("tvContacts"), QStringLiteral("0612345"));
    dial(QStringLiteral("tvExtensions"), QStringLiteral("205"));
    dial(QStringLiteral("menu"), QStringLiteral("0*+39 06 1"));
    dial(QStringLiteral("drop"), QStringLiteral("204"));
    dial(QStringLiteral("local"), QStringLiteral("0612"));
    gui()->startCall(QStringLiteral("207"), 1);
    QCOMPARE(api.calls, (QStringList{"makeCall 204", "makeCall 0*0612345", "makeCall 205", "makeCall 0*0039061",
                                     "makeCall 204", "makeCall 0*0612", "makeCall 207"}));
    // The phone's own report opens the line; the server hears nothing.
    QVERIFY(access().active().isEmpty());
    QCOMPARE(commandsAfter(before, false), QStringList());
    access().setPhoneApi(nullptr);
}

void TestWindowCallStart::deskPhoneAsksBeforeHoldingTheCurrentCall()
{
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);
    gui()->openActiveLine(QStringLiteral("305"), 1);

    // No: the call in progress stays, nothing is dialled.
    m_w->env->boxes.answer(QMessageBox::No);
    dial(QStringLiteral("field"), QStringLiteral("204"));
    QCOMPARE(m_w->env->boxes.asked().size(), 1);
    QCOMPARE(m_w->env->boxes.asked().first().title, QStringLiteral("ZelvanoCTI - Nuova chiamata"));
    QVERIFY(api.calls.isEmpty());
    // The number still enters the history.
    QCOMPARE(access().dialledNumbers(), QStringList{"204"});

    m_w->env->boxes.answer(QMessageBox::Yes);
    gui()->startCall(QStringLiteral("204"));
    QCOMPARE(api.calls, (QStringList{"hold 1", "makeCall 204"}));

    // A call still being dialled is never put on hold for another.
    gui()->openActiveLine(QStringLiteral("207"), 2, QString(), 0);
    api.calls.clear();
    m_w->env->boxes.clear();
    gui()->closeWdgActiveLine(1);
    dial(QStringLiteral("drop"), QStringLiteral("204"));
    QVERIFY(api.calls.isEmpty());
    QVERIFY(m_w->env->boxes.asked().isEmpty());
    access().setPhoneApi(nullptr);
}

// Desk-phone mode without the phone's interface: the PBX places the call.
void TestWindowCallStart::deskPhoneWithoutInterfaceUsesTheServer()
{
    access().setMode(ZPGui::DeskPhone);
    const int before = commandCount();
    dial(QStringLiteral("field"), QStringLiteral("204"));
    QCOMPARE(commandsAfter(before, true), QStringList{c2c("204")});
}

// Before the login answer made the softphone (or after it was dropped) a
// call start does nothing, and Enter dials only while registered.
void TestWindowCallStart::softphoneWithoutWrapperDialsNothing()
{
    access().setMode(ZPGui::Softphone);
    const int before = commandCount();
    dial(QStringLiteral("field"), QStringLiteral("204"));
    access().setPhoneRegistered(true);
    dial(QStringLiteral("field"), QStringLiteral("305"));
    dial(QStringLiteral("tvContacts"), QStringLiteral("0612"));
    dial(QStringLiteral("drop"), QStringLiteral("204"));
    gui()->startCall(QStringLiteral("204"));
    gui()->onAPIMakeCallRequested(QStringLiteral("204"));
    // A waiting blind transfer has no engine to transfer through either.
    access().setBlindTransferLine(4);
    access().addExtension(207, QStringLiteral("Occupato"), 2);
    dial(QStringLiteral("field"), QStringLiteral("207"));

    QCOMPARE(commandsAfter(before, false), QStringList());
    QVERIFY(access().active().isEmpty());
    QVERIFY(m_w->env->boxes.asked().isEmpty());
    // The field's numbers enter the history all the same.
    QCOMPARE(access().dialledNumbers(), (QStringList{"207", "305", "204"}));
}

// The wrapper's SIP error signal reaches the window's slot.
void TestWindowCallStart::sipErrorSlotMatchesTheWrapper()
{
    const QMetaObject &window = ZPGui::staticMetaObject;
    const int slot = window.indexOfSlot("sipErrorMessageReceived(int,int,QByteArray)");
    QVERIFY(slot >= 0);
    const int signal = ZPEngine::staticMetaObject.indexOfSignal("sigSipErrorReceived(int,int,QByteArray)");
    QVERIFY(signal >= 0);
    QVERIFY(QMetaObject::checkConnectArgs(ZPEngine::staticMetaObject.method(signal), window.method(slot)));
}

void TestWindowCallStart::sipErrorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("bad request") << 400 << "Richiesta errata (400)";
    QTest::newRow("unauthorised") << 401 << "Non autorizzata (401)";
    QTest::newRow("not found") << 404 << "Numero non trovato (404)";
    QTest::newRow("unavailable") << 480 << "Temp. non disponibile (480)";
    QTest::newRow("busy") << 486 << "Occupato (486)";
    QTest::newRow("media not acceptable") << 488 << "Audio incompatibile (488)";
    QTest::newRow("congestion") << 503 << "Codice errore (503)";
    QTest::newRow("decline") << 603 << "Codice errore (603)";
}

void TestWindowCallStart::sipErrorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    access().setMode(ZPGui::Softphone);
    wdgActiveLine *line = gui()->openActiveLine(QStringLiteral("\"Franco Rossi\"\n204"), 3, QString(), 0);
    QVERIFY(line);
    gui()->sipErrorMessageReceived(3, code, QByteArrayLiteral("Service Unavailable"));
    QCOMPARE(line->getCallStatus(), -1);
    QCOMPARE(line->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(), text);

    // Once the error has been shown the line closes.
    QPointer<wdgActiveLine> gone(line);
    QVERIFY(QMetaObject::invokeMethod(line, "onErrorDisplayTimerTimeout"));
    QVERIFY(access().active().isEmpty());
    QCOMPARE(access().layoutIndex(line), -1);
    QTRY_VERIFY(gone.isNull());
}

void TestWindowCallStart::sipErrorWithoutWidget()
{
    access().setMode(ZPGui::Softphone);
    wdgActiveLine *other = gui()->openActiveLine(QStringLiteral("204"), 1, QString(), 0);
    gui()->sipErrorMessageReceived(5, 486, QByteArray());
    QCOMPARE(other->getCallStatus(), 0);
    QCOMPARE(access().active().size(), 1);
}

// The engine ends a call whose answer it cannot take and reports 488; the
// BYE it sends may then fail too (503 when the far end is gone). The line
// keeps telling why the call ended.
void TestWindowCallStart::laterErrorKeepsTheReasonShown()
{
    access().setMode(ZPGui::Softphone);
    wdgActiveLine *line = gui()->openActiveLine(QStringLiteral("300"), 3, QString(), 0);
    QVERIFY(line);
    gui()->sipErrorMessageReceived(3, 488, QByteArrayLiteral("Not Acceptable Here"));
    gui()->callFinished(3);
    gui()->sipErrorMessageReceived(3, 503, QByteArrayLiteral("to BYE"));
    QCOMPARE(access().active().value(3), line);
    QCOMPARE(line->getCallStatus(), -1);
    QCOMPARE(line->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(),
             QStringLiteral("Audio incompatibile (488)"));
}

void TestWindowCallStart::bookingShowsReplacesAndCancels()
{
    access().addExtension(202, QStringLiteral("Giulia Neri"), 2);
    access().addExtension(201, QStringLiteral("Bob Bianchi"), 2);
    wdgActiveLine *line = gui()->openActiveLine(QStringLiteral("305"), 1);
    QAction *book = access().bookAction();

    book->setData(201);
    book->trigger();
    QPointer<wdgBookedLine> first(access().bookedWidget());
    QVERIFY(first);
    QCOMPARE(access().bookedExtension(), 201);
    QCOMPARE(first->getBookedExten(), 201);
    // On top of every other line, with the number and the extension's name.
    QCOMPARE(access().layoutIndex(first), 0);
    QVERIFY(access().layoutIndex(line) > 0);
    QCOMPARE(first->findChild<QLabel *>(QStringLiteral("lblSpeaker"))->text(), QStringLiteral("201"));
    QCOMPARE(first->findChild<QLabel *>(QStringLiteral("lblAccountInfo"))->text(), QStringLiteral("Bob Bianchi"));

    // A second booking takes the place of the first.
    book->setData(202);
    book->trigger();
    wdgBookedLine *second = access().bookedWidget();
    QVERIFY(second && second != first);
    QCOMPARE(access().bookedExtension(), 202);
    QCOMPARE(access().layoutIndex(second), 0);
    QCOMPARE(second->findChild<QLabel *>(QStringLiteral("lblAccountInfo"))->text(), QStringLiteral("Giulia Neri"));
    QTRY_VERIFY(first.isNull());

    // The widget's own button cancels.
    QPointer<wdgBookedLine> shown(second);
    second->findChild<QPushButton *>(QStringLiteral("btBookingCancel"))->click();
    QCOMPARE(access().bookedExtension(), -1);
    QVERIFY(!access().bookedWidget());
    QTRY_VERIFY(shown.isNull());

    // So does the menu's cancel entry; an extension without a record shows
    // no name.
    book->setData(209);
    book->trigger();
    QCOMPARE(access().bookedWidget()->findChild<QLabel *>(QStringLiteral("lblAccountInfo"))->text(), QString());
    access().cancelBookingAction()->trigger();
    QCOMPARE(access().bookedExtension(), -1);
    QVERIFY(!access().bookedWidget());
    // Booking sends nothing to the server by itself.
    QVERIFY(m_w->server->mismatches().isEmpty());
}

void TestWindowCallStart::bookingIgnoresOtherSenders()
{
    gui()->onCallBooked();
    QCOMPARE(access().bookedExtension(), -1);
    QVERIFY(!access().bookedWidget());
}

void TestWindowCallStart::bookedCallPlacedWhenTheExtensionIsFree_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("cti only") << int(ZPGui::CtiOnly);
    QTest::newRow("desk phone") << int(ZPGui::DeskPhone);
    QTest::newRow("softphone") << int(ZPGui::Softphone);
}

// Whatever the operating mode, the PBX places a released booking: one
// click-to-call of type 1, and the booking is over.
void TestWindowCallStart::bookedCallPlacedWhenTheExtensionIsFree()
{
    QFETCH(int, mode);
    RecordingPhoneApi api;
    access().setMode(mode);
    if (mode == ZPGui::DeskPhone)
        access().setPhoneApi(&api);
    access().addExtension(202, QStringLiteral("Giulia Neri"), 2);
    access().bookAction()->setData(202);
    access().bookAction()->trigger();
    QPointer<wdgBookedLine> booked(access().bookedWidget());
    QVERIFY(booked);

    const auto presence = [this](const char *exten, const char *state) {
        m_w->send(QStringLiteral("<ExtensionStatus><EName>%1</EName><CTILogged>true</CTILogged><State>%2</State>"
                                 "</ExtensionStatus>")
                      .arg(QLatin1String(exten), QLatin1String(state)));
    };
    // Another extension's release, or the booked one still ringing: nothing.
    int before = commandCount();
    presence("204", "0");
    presence("202", "8");
    QCOMPARE(commandsAfter(before, false), QStringList());
    QCOMPARE(access().bookedExtension(), 202);

    presence("202", "0");
    QCOMPARE(commandsAfter(before, true), QStringList{c2c("202", 1)});
    QCOMPARE(access().bookedExtension(), -1);
    QVERIFY(!access().bookedWidget());
    QTRY_VERIFY(booked.isNull());
    QVERIFY(api.calls.isEmpty());

    // Free again later: no second call.
    before = commandCount();
    presence("202", "2");
    presence("202", "0");
    QCOMPARE(commandsAfter(before, false), QStringList());
    access().setPhoneApi(nullptr);
}

void TestWindowCallStart::screenshot()
{
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("set ZELVANO_SCREENSHOTS to a folder to write the pictures");
    access().setMode(ZPGui::Softphone);
    access().addExtension(202, QStringLiteral("Giulia Neri"), 2);
    gui()->show();
    gui()->openActiveLine(QStringLiteral("\"Franco Rossi\"\n204"), 3, QString(), 0);
    gui()->sipErrorMessageReceived(3, 486, QByteArray());
    access().bookAction()->setData(202);
    access().bookAction()->trigger();
    QTest::qWait(300);
    QVERIFY(gui()->grab().save(dir + QStringLiteral("/mainwindow-callstart.png")));
}

QTEST_MAIN(TestWindowCallStart)
#include "tst_windowcallstart.moc"
