// The window's tray icon on a real X server with a system tray host: the
// icon embedded in the tray, its tooltip, context menu and messages, the
// window hidden to the tray and brought back from it, and the window kept
// reachable when no tray is there.
#include "balloonrecorder.h"
#include "guitestenv.h"
#include "traydisplay.h"
#include "xdisplaytest.h"
#include "xdisplaywindowtest.h"
#include "zpguitestaccess.h"

#include "app/steadyclock.h"
#include "calls/wdgchattab.h"
#include "calls/wdgincomingcallline.h"
#include "mainwindow/zpgui.h"
#include "zctilib.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

namespace {

// Qt's own widgets of an embedded tray icon and of its message balloon.
QWidget *topLevel(const char *className)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    }
    return nullptr;
}

QWidget *trayWidget() { return topLevel("QSystemTrayIconSys"); }

// Title and text of the balloon on screen, empty when none is shown.
QStringList balloonTexts()
{
    QWidget *balloon = topLevel("QBalloonTip");
    QStringList texts;
    if (!balloon || !balloon->isVisible())
        return texts;
    const QList<QLabel *> labels = balloon->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

} // namespace

class TestZPGuiTray : public XDisplayWindowTest
{
    Q_OBJECT

public:
    using XDisplayWindowTest::XDisplayWindowTest;

private slots:
    void iconEmbeddedWithStateTooltip();
    void reconnectionToAnAbsentServerTellsItsReasonOnce();
    void contextMenuEntriesDriveTheWindow();
    void closeHidesToTheTrayWithAMessage();
    void hiddenToTheTrayMessageInEveryLanguage_data();
    void hiddenToTheTrayMessageInEveryLanguage();
    void trayActivationRestoresTheWindow();
    void sizeAndPlaceKeptAcrossQuits();
    void placeOffEveryScreenComesBack_data();
    void placeOffEveryScreenComesBack();
    void longChatMessageNoticeShowsItsStart();
    void chatBurstShowsTheNoticeOfItsFirstMessage();
    void chatNoticeShowsNoControlCharactersOfTheSender();
    void linesThatGiveUpTogetherAreToldOnce();
    void chatWindowOfAMessageLeavesTheKeyboard();
    void withoutTrayCloseMinimises();

private:
    // The tray host (the tests that need a window manager start it).
    void startDesktop() override;
    bool startLoggedIn(int language = 0);
    // The window, once the window manager has put its frame around it.
    bool startFramed();
    ZPGuiTestAccess access() const { return ZPGuiTestAccess(m_gui.get()); }
};

void TestZPGuiTray::startDesktop()
{
    QVERIFY(m_display->startTray());
    QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
}

bool TestZPGuiTray::startLoggedIn(int language)
{
    m_env->writeSettings(0, QByteArray(), language);
    openWindow();
    if (!m_server->waitForCommands(LoginCommands))
        return false;
    QTest::qWait(20);
    return access().ctiConnected() && QTest::qWaitForWindowExposed(m_gui.get(), TestWaits::kEventMs);
}

void TestZPGuiTray::iconEmbeddedWithStateTooltip()
{
    QVERIFY(startLoggedIn());
    QSystemTrayIcon *tray = access().tray();
    QVERIFY(tray->isVisible());
    // The tray host has taken the icon in: it has a place on the screen.
    QTRY_VERIFY(!tray->geometry().isEmpty());
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(tray->geometry()));
    QVERIFY(trayWidget() && trayWidget()->isVisible());
    QCOMPARE(m_gui->windowIcon().cacheKey(), tray->icon().cacheKey());

    // The login's message and the state in the tooltip.
    QCOMPARE(balloonTexts(),
             QStringList({QStringLiteral("ZelvanoCTI"), QStringLiteral("Connesso a ZelvanoPBX\nin modalità ZelvanoCTI")}));
    QCOMPARE(tray->toolTip(), QStringLiteral("ZelvanoCTI - CTI connesso"));
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), trayWidget()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(trayWidget(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("ZelvanoCTI - CTI connesso"));
    QToolTip::hideText();

    // A lost session shows its message and the state follows.
    m_server->closeConnection();
    QTRY_VERIFY(!access().ctiConnected());
    QTRY_VERIFY(balloonTexts().value(1).startsWith(QLatin1String("Impossibile connettersi al ZelvanoPBX")));
    QCOMPARE(tray->toolTip(), QStringLiteral("ZelvanoCTI"));
    QTRY_VERIFY(!access().ctiLib()->isConnected());
    m_gui->updateTrayIcon();
    QCOMPARE(tray->toolTip(), QStringLiteral("ZelvanoCTI - CTI disconnesso"));
}

void TestZPGuiTray::reconnectionToAnAbsentServerTellsItsReasonOnce()
{
    QVERIFY(startLoggedIn());
    ZPGuiTestAccess a = access();
    m_server->closeConnection();
    m_server->close();
    QTRY_VERIFY(!a.ctiConnected());
    QTRY_VERIFY(balloonTexts().value(1).startsWith(QLatin1String("Impossibile connettersi al ZelvanoPBX")));
    QVERIFY(a.reconnectTimer()->isActive());

    topLevel("QBalloonTip")->hide();

    // The attempts that follow bring no new balloon (one popped up every
    // five seconds for as long as the server was away).
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The refusal on loopback may come before the attempt returns.
        emit a.reconnectTimer()->timeout({});
        QTRY_VERIFY(!a.loginPending());
        QVERIFY(!a.ctiConnected());
        QVERIFY2(balloonTexts().isEmpty(), qPrintable(balloonTexts().join(QLatin1Char('|'))));
    }
    QVERIFY(a.reconnectTimer()->isActive());

    // The user's own attempt after the retries were given up on is told.
    a.reconnectTimer()->stop();
    a.connectAction()->trigger();
    QTRY_VERIFY(!a.loginPending());
    QTRY_VERIFY(balloonTexts().value(1).startsWith(QLatin1String("Impossibile connettersi al ZelvanoPBX")));
}

void TestZPGuiTray::contextMenuEntriesDriveTheWindow()
{
    QVERIFY(startLoggedIn());
    ZPGuiTestAccess a = access();
    QMenu *menu = a.tray()->contextMenu();
    QVERIFY(menu);

    // A right click on the icon opens the menu, shared with the window.
    QTest::mouseClick(trayWidget(), Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    QTRY_VERIFY(menu->isVisible());
    QStringList texts;
    const QList<QAction *> entries = menu->actions();
    for (const QAction *entry : entries)
        texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    QCOMPARE(texts, QStringList({"&Connetti a ZelvanoPBX", "&Disconnetti da ZelvanoPBX", "-", "&Pausa sulla coda",
                                 "&Impostazioni", "-", "Mi&nimizza", "&Ripristina", "&Esci"}));
    QCOMPARE(entries.at(0), a.connectAction());
    QCOMPARE(entries.at(1), a.disconnectAction());
    QCOMPARE(entries.at(3), a.pauseAction());
    QCOMPARE(entries.at(4), qobject_cast<QAction *>(a.member("m_actionSettings")));
    QCOMPARE(entries.at(6), a.minimizeAction());
    QCOMPARE(entries.at(7), a.restoreAction());
    QCOMPARE(entries.at(8), a.quitAction());
    // Logged in, not an operator, window shown.
    QVERIFY(!a.connectAction()->isEnabled());
    QVERIFY(a.disconnectAction()->isEnabled());
    QVERIFY(!a.pauseAction()->isEnabled());
    QVERIFY(a.minimizeAction()->isEnabled());
    QVERIFY(!a.restoreAction()->isEnabled());
    menu->hide();

    // Minimise hides the window to the tray; restore brings it back.
    entries.at(6)->trigger();
    QTRY_VERIFY(!m_gui->isVisible());
    QVERIFY(a.restoreAction()->isEnabled());
    entries.at(7)->trigger();
    QTRY_VERIFY(m_gui->isVisible());
    QVERIFY(!m_gui->isMinimized());
    QVERIFY(a.minimizeAction()->isEnabled());

    // Disconnect logs off; connect logs in again.
    int before = m_server->commands().size();
    m_server->expect(QStringLiteral("<Logoff/>"),
                     {ScriptedCtiServer::Action::sendMessage(
                         QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>"))});
    entries.at(1)->trigger();
    QVERIFY(m_server->waitForCommands(before + 1));
    QTRY_VERIFY(!a.ctiConnected());
    QVERIFY(a.connectAction()->isEnabled());
    m_server->expect(GuiTestEnv::loginCommand(), {ScriptedCtiServer::Action::sendMessage(LoginAnswer)});
    before = m_server->commands().size();
    entries.at(0)->trigger();
    QVERIFY(m_server->waitForCommands(before + LoginCommands));
    QCOMPARE(m_server->commands().at(before), GuiTestEnv::loginCommand());
    QTRY_VERIFY(a.ctiConnected());
    QVERIFY(m_server->mismatches().isEmpty());
}

void TestZPGuiTray::closeHidesToTheTrayWithAMessage()
{
    QVERIFY(startLoggedIn());
    ZPGuiTestAccess a = access();
    QSignalSpy clicked(a.tray(), &QSystemTrayIcon::messageClicked);

    QVERIFY(!m_gui->close());
    QVERIFY(m_gui->isMinimized());
    QVERIFY(!a.minimizeAction()->isEnabled());
    QVERIFY(a.restoreAction()->isEnabled());
    QCOMPARE(a.tray()->toolTip(), QStringLiteral("ZelvanoCTI"));
    // The message replaces the login's.
    QTRY_COMPARE(balloonTexts(),
             QStringList({QStringLiteral("ZelvanoCTI"),
                          QStringLiteral("ZelvanoCTI continuerà ad essere in esecuzione in background. \n"
                                         "Per uscire dal programma, selezionare la voce \"Esci\""
                                         " dal menu contestuale della applicazione.")}));
    // With a tray the window leaves the screen and the task bar.
    QTRY_VERIFY(!m_gui->isVisible());
    QVERIFY(m_gui->isMinimized());

    // A click on the icon while the message shows counts as a click on
    // the message and closes it; the window stays in the tray.
    QTest::mouseClick(trayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QCOMPARE(clicked.count(), 1);
    QTRY_VERIFY(balloonTexts().isEmpty());
    QTest::qWait(200);
    QVERIFY(!m_gui->isVisible());

    // Every minimising shows the message again.
    m_gui->showNormal();
    QTRY_VERIFY(m_gui->isVisible());
    m_gui->showMinimized();
    QTRY_VERIFY(!balloonTexts().isEmpty());
    QTRY_VERIFY(!m_gui->isVisible());
}

// The message reads as a sentence in every language: the menu entry's
// name is followed by a blank before the rest of the sentence.
void TestZPGuiTray::hiddenToTheTrayMessageInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << 1
                             << "ZelvanoCTI will keep running in the background. \n"
                                "To quit the program, choose \"Quit\" from the application's context menu.";
    QTest::newRow("Spanish") << 2
                             << "ZelvanoCTI seguirá ejecutándose en segundo plano. \n"
                                "Para salir del programa, seleccione la opción \"Salir\" del menú contextual de "
                                "la aplicación.";
}

void TestZPGuiTray::hiddenToTheTrayMessageInEveryLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QVERIFY(startLoggedIn(language));
    QVERIFY(!m_gui->close());
    QTRY_COMPARE(balloonTexts(), QStringList({QStringLiteral("ZelvanoCTI"), text}));
}

void TestZPGuiTray::trayActivationRestoresTheWindow()
{
    QVERIFY(startLoggedIn());
    ZPGuiTestAccess a = access();
    m_gui->close();
    QTRY_VERIFY(!m_gui->isVisible());

    // A single click does nothing; a double click brings the window back,
    // shown normally and active.
    QTest::mouseClick(trayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::qWait(200);
    QVERIFY(!m_gui->isVisible());
    QTest::mouseDClick(trayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTRY_VERIFY(m_gui->isVisible());
    QVERIFY(!m_gui->isMinimized());
    QVERIFY(a.minimizeAction()->isEnabled());
    QVERIFY(!a.restoreAction()->isEnabled());
    QTRY_VERIFY(m_gui->isActiveWindow());
    // Some time later the window is still there.
    QTest::qWait(200);
    QVERIFY(m_gui->isVisible());

    // A double click on a window already shown keeps it shown.
    QTest::mouseDClick(trayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::qWait(200);
    QVERIFY(m_gui->isVisible());
    QVERIFY(!m_gui->isMinimized());
}

bool TestZPGuiTray::startFramed()
{
    m_gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), m_server->address());
    // The window shows itself once it is placed, after its set-up.
    if (!QTest::qWaitFor([this] { return m_gui->isVisible(); }, TestWaits::kEventMs)
        || !QTest::qWaitForWindowExposed(m_gui.get(), TestWaits::kEventMs))
        return false;
    return QTest::qWaitFor([this] { return m_display->frameOf(m_gui->winId()).hasTitleBar(); }, TestWaits::kEventMs);
}

// A window the user made larger and moved opens as it was left, start after
// start, with the window manager's frame around it: the size was not
// restored, and the frame's corner was stored and restored as the client
// area's, so every start raised the window by the title bar's height until
// the title bar was above the screen.
void TestZPGuiTray::sizeAndPlaceKeptAcrossQuits()
{
    // The window manager stays for the tests that follow (starting it again
    // and again is slow).
    QVERIFY2(startFramingWindowManager(*m_display), "openbox is not installed or does not frame windows");
    m_env->writeSettings(0);
    QVERIFY(startFramed());
    const QRect chosen(120, 90, 700, 800);
    m_gui->setGeometry(chosen);
    QTRY_COMPARE(m_display->frameOf(m_gui->winId()).client, chosen.topLeft());
    // The window manager's moves reach the window as events of the
    // toolkit's own connection, after the display shows them; the window
    // stores at its quit the place it knows.
    QGuiApplication::sync();
    QTRY_COMPARE(m_gui->geometry(), chosen);
    const QRect frame = m_display->frameOf(m_gui->winId()).frame;
    QCOMPARE(m_gui->size(), chosen.size());
    for (int start = 0; start < 3; ++start) {
        m_gui->quitWithoutAsking();
        m_gui.reset();
        QCOMPARE(storedGeometry(), chosen);
        QVERIFY(startFramed());
        QTRY_COMPARE(m_display->frameOf(m_gui->winId()).client, chosen.topLeft());
        QCOMPARE(m_display->frameOf(m_gui->winId()).frame, frame);
        QGuiApplication::sync();
        QTRY_COMPARE(m_gui->geometry(), chosen);
        QCOMPARE(m_gui->size(), chosen.size());
    }
}

void TestZPGuiTray::placeOffEveryScreenComesBack_data()
{
    QTest::addColumn<QByteArray>("place");
    QTest::newRow("title bar above the screen") << QByteArray("x=100\ny=-60\n");
    QTest::newRow("left of the screen") << QByteArray("x=-2000\ny=100\n");
    QTest::newRow("right of the screen") << QByteArray("x=1280\ny=100\n");
    QTest::newRow("below the screen") << QByteArray("x=100\ny=1500\n");
}

// Stored where no screen is (a screen unplugged, or the title bar raised
// above the screen by earlier starts), the window opens in the middle of
// the screen with its title bar on it.
void TestZPGuiTray::placeOffEveryScreenComesBack()
{
    QFETCH(QByteArray, place);
    QVERIFY2(startFramingWindowManager(*m_display), "openbox is not installed or does not frame windows");
    writeCtiModeSettings(QString(), QStringLiteral("width=600\nheight=700\n") + QString::fromLatin1(place));
    QVERIFY(startFramed());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(m_gui->size(), QSize(600, 700));
    const int centre = area.left() + (area.width() - 600) / 2;
    QTRY_VERIFY(qAbs(m_display->frameOf(m_gui->winId()).client.x() - centre) <= 1);
    QVERIFY(area.contains(m_display->frameOf(m_gui->winId()).frame));
}

// The tray notice of a chat message shows its start; the chat window has it
// whole. (A notice of a megabyte held the window while the balloon laid it
// out.)
void TestZPGuiTray::longChatMessageNoticeShowsItsStart()
{
    QVERIFY(startLoggedIn());
    const QString text = QStringLiteral("parola ").repeated(2000);
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<NewMessage><From>204</From><Message>%1</Message></NewMessage>").arg(text)));
    QTRY_VERIFY(balloonTexts().value(1).startsWith(QLatin1String("Messaggio ricevuto da 204:\n")));
    const QString notice = balloonTexts().value(1);
    QVERIFY2(notice.size() < 300, qPrintable(QString::number(notice.size())));
    QVERIFY(notice.endsWith(QChar(0x2026)));
    QVERIFY(text.startsWith(notice.mid(notice.indexOf(QLatin1Char('\n')) + 1).chopped(1)));
    // The next tests start without a balloon on the screen.
    topLevel("QBalloonTip")->hide();
}

// Messages that come in a burst show the notice of the first: a new
// balloon for each, replaced at once by the next, cost the window's thread
// and the display for nothing.
void TestZPGuiTray::chatBurstShowsTheNoticeOfItsFirstMessage()
{
    QVERIFY(startLoggedIn());
    // The whole burst within the notices' gap, however long a slow build
    // takes to handle it.
    SteadyClock::setForTesting([] { return qint64(5000000); });
    struct ClockBack
    {
        ~ClockBack() { SteadyClock::setForTesting({}); }
    } clockBack;
    BalloonRecorder balloons;
    QByteArray burst;
    for (int i = 0; i < 20; ++i)
        burst += ScriptedCtiServer::message(
            QStringLiteral("<NewMessage><From>%1</From><Message>messaggio %2</Message></NewMessage>").arg(300 + i).arg(i));
    m_server->send(burst);
    QTRY_COMPARE(access().tray()->toolTip(), QStringLiteral("Messaggio ricevuto da 319"));
    const QStringList chatNotices = balloons.shown().filter(QStringLiteral("Messaggio ricevuto da"));
    QCOMPARE(chatNotices, QStringList{QStringLiteral("Messaggio ricevuto da 300:\nmessaggio 0")});
    if (QWidget *balloon = topLevel("QBalloonTip"))
        balloon->hide();
}

void TestZPGuiTray::chatNoticeShowsNoControlCharactersOfTheSender()
{
    QVERIFY(startLoggedIn());
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<NewMessage><From>208&#13;&#10;</From><Message>ciao</Message></NewMessage>")));
    QTRY_COMPARE(balloonTexts().value(1), QStringLiteral("Messaggio ricevuto da 208:\nciao"));
    topLevel("QBalloonTip")->hide();
}

// In CTI-only mode nobody can answer a ringing call, and each line gives up
// after its time; calls that rang together give up together. Each line
// made a tray notice of its own ("Nuove chiamate perse" twenty times), the
// tray a window for each: a thousand lines held the window for more than a
// second.
void TestZPGuiTray::linesThatGiveUpTogetherAreToldOnce()
{
    QVERIFY(startLoggedIn());
    BalloonRecorder balloons;
    QByteArray calls;
    for (int call = 0; call < 20; ++call)
        calls += ScriptedCtiServer::message(
            QStringLiteral("<IncomingCall><From>0*0655500%1</From><Uid>1765790000.%1</Uid>"
                           "<toChannel>SIP/201-%2</toChannel><FromQ></FromQ></IncomingCall>")
                .arg(10 + call)
                .arg(0x1000 + call, 8, 16, QLatin1Char('0')));
    m_server->send(calls);
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->findChildren<wdgIncomingCallLine *>().size(), 20, 30000);
    // Their time is up at once.
    for (wdgIncomingCallLine *line : m_gui->findChildren<wdgIncomingCallLine *>())
        line->findChild<QTimer *>(QStringLiteral("closeTimer"))->start(0);
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            for (const wdgIncomingCallLine *line : m_gui->findChildren<wdgIncomingCallLine *>()) {
                if (!line->isHidden())
                    return false;
            }
            return true;
        }(),
        30000);
    QTRY_VERIFY_WITH_TIMEOUT(balloons.shown().contains(QStringLiteral("Nuove chiamate perse")), 30000);
    QCOMPARE(balloons.shown().filter(QStringLiteral("Nuove chiamate perse")).size(), 1);
    if (QWidget *balloon = topLevel("QBalloonTip"))
        balloon->hide();
}

// A chat window that a message opens shows without taking the keyboard from
// the main window, where the user may be typing a number (it went into the
// chat's field, where Return sends it to the sender); a click on the notice
// brings it forward with the keyboard.
void TestZPGuiTray::chatWindowOfAMessageLeavesTheKeyboard()
{
    QVERIFY2(startFramingWindowManager(*m_display), "openbox is not installed or does not frame windows");
    QVERIFY(startLoggedIn());
    m_gui->activateWindow();
    QTRY_VERIFY(m_gui->isActiveWindow());
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<NewMessage><From>204</From><Message>ciao</Message></NewMessage>")));
    QWidget *chat = nullptr;
    QTRY_VERIFY((chat = topLevel("wdgChatTab")) && chat->isVisible());
    // The window manager has taken the window in and framed it; had it
    // given it the keyboard, the toolkit hears of it after a round trip.
    QTRY_VERIFY(!m_display->frameOf(chat->winId()).frame.isEmpty());
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    QVERIFY(m_gui->isActiveWindow());
    QVERIFY(!chat->isActiveWindow());
    QCOMPARE(access().tray()->toolTip(), QStringLiteral("Messaggio ricevuto da 204"));
    emit access().tray()->messageClicked();
    QTRY_VERIFY(chat->isActiveWindow());
    if (QWidget *balloon = topLevel("QBalloonTip"))
        balloon->hide();
}

void TestZPGuiTray::withoutTrayCloseMinimises()
{
    // Runs last: the tray host goes away for good, the window manager too.
    m_display->stopWindowManager();
    m_display->stopTray();
    QTRY_VERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QVERIFY(startLoggedIn());
    ZPGuiTestAccess a = access();
    QVERIFY(!m_gui->close());
    QVERIFY(m_gui->isMinimized());
    QVERIFY(a.restoreAction()->isEnabled());
    // Without a tray the window would be lost once hidden: it stays in the
    // task bar, minimised.
    QTest::qWait(300);
    QVERIFY(m_gui->isVisible());
    QVERIFY(m_gui->isMinimized());
}

int main(int argc, char **argv)
{
    return runOnTrayDisplay<TestZPGuiTray>(argc, argv, QByteArrayLiteral("1280x1024x24"));
}

#include "tst_zpguitray.moc"
