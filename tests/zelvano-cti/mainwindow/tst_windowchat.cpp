// The main window's chat: a message from the CTI server opens or feeds the
// sender's chat window with a tray notice, the extension menu's chat entry
// opens the window of its extension with the extension's presence, the
// user's messages reach the server, and a click on the tray notice brings
// the sender's window to the front.

#include "callstarttestaccess.h"
#include "callstestfixture.h"
#include "zpguitestaccess.h"

#include "app/steadyclock.h"
#include "calls/wdgchatmsg.h"
#include "calls/zsoundplayer.h"
#include "settings/zmessageboxes.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

QString newMessage(const QString &from, const QString &text)
{
    return QStringLiteral("<NewMessage><From>%1</From><Message>%2</Message></NewMessage>").arg(from, text);
}

QString presence(const QString &exten, bool logged)
{
    return QStringLiteral("<ExtensionStatus><EName>%1</EName><CTILogged>%2</CTILogged><State>0</State>"
                          "</ExtensionStatus>")
        .arg(exten, logged ? QStringLiteral("true") : QStringLiteral("false"));
}

// Types text as a person does: key by key into whatever has the keyboard
// in the window.
void typeInto(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The message texts of a chat window's bubbles, in list order.
QStringList bubbleTexts(wdgChatTab *chat)
{
    QStringList texts;
    auto *list = chat->findChild<QListWidget *>(QStringLiteral("msgList"));
    for (int row = 0; row < list->count(); ++row)
        texts << list->itemWidget(list->item(row))->findChild<QLabel *>(QStringLiteral("lblMsg"))->text();
    return texts;
}

} // namespace

class TestWindowChat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        GuiTestEnv::trustTestServer();
        ZSoundPlayer::setHandler([this](const QString &path) { m_sounds << path; });
    }
    void cleanupTestCase() { ZSoundPlayer::setHandler({}); }
    void init();
    void cleanup();

    void messageOpensTheSendersWindow();
    void messageFromAnUnknownSender();
    void messageWindowShowsThePresence_data();
    void messageWindowShowsThePresence();
    void senderThatIsNoNumber();
    void controlCharactersOfTheSenderAreNotShown_data();
    void controlCharactersOfTheSenderAreNotShown();
    void messageToTheWindowInUse();
    void escapedMessageShowsItsText();
    void envelopeInCdataStaysChatText();
    void burstAndLongMessageFromTheServer();
    void burstOfSendersOpensAWindowATurn();
    void ownMessagesReachTheServer();
    void replyAfterPresenceChanges_data();
    void replyAfterPresenceChanges();
    void chatEntryOpensTheExtensionsWindow_data();
    void chatEntryOpensTheExtensionsWindow();
    void chatEntryReusesTheWindow();
    void trayClickBringsTheSenderForward();
    void trayClickAfterAStateSuffix();
    void logOffClosesTheWindows();
    void screenshot();

private:
    ZPGuiCallStartTestAccess access() const { return ZPGuiCallStartTestAccess(m_w->gui.get()); }
    ZPGui *gui() const { return m_w->gui.get(); }
    // Lets the window handle one message of the server.
    wdgChatTab *receive(const QString &from, const QString &text);
    void triggerChatEntry(const QString &text);

    std::unique_ptr<LoggedInWindow> m_w;
    QStringList m_sounds;
};

void TestWindowChat::init()
{
    m_sounds.clear();
    m_w = std::make_unique<LoggedInWindow>();
    QVERIFY(m_w->start(ZPGui::CtiOnly));
    access().addExtension(204, QStringLiteral("Franco Rossi"), 0, 1);
    access().tray()->setToolTip(QStringLiteral("ZelvanoCTI"));
}

void TestWindowChat::cleanup()
{
    m_w.reset();
}

wdgChatTab *TestWindowChat::receive(const QString &from, const QString &text)
{
    // The window's slot runs before the spy hears the signal.
    QSignalSpy arrived(ZPGuiTestAccess(gui()).ctiLib(), SIGNAL(msgArrived(QString,QString)));
    m_w->send(newMessage(from, text));
    if (!arrived.wait(TestWaits::kEventMs))
        return nullptr;
    return access().chats().value(from.toInt());
}

void TestWindowChat::triggerChatEntry(const QString &text)
{
    QAction entry(text);
    connect(&entry, &QAction::triggered, gui(), &ZPGui::chatExtContact);
    entry.trigger();
}

void TestWindowChat::messageOpensTheSendersWindow()
{
    wdgChatTab *chat = receive(QStringLiteral("204"), QStringLiteral("ciao, come va?"));
    QVERIFY(chat);
    QCOMPARE(access().chats().keys(), QList<int>{204});
    QCOMPARE(chat->windowTitle(), QStringLiteral("ZelvanoChat: 204 - FRANCO ROSSI"));
    QVERIFY(chat->isVisible());
    QCOMPARE(bubbleTexts(chat), QStringList{"ciao, come va?"});
    // Above the bottom right corner of the screen's free area.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(chat->pos(), QPoint(free.width() - chat->width() - 15, free.height() - chat->height() - 38));
    // The window is not in use: a sound and a tray notice naming the sender.
    QCOMPARE(m_sounds.size(), 1);
    QCOMPARE(access().tray()->toolTip(), QStringLiteral("Messaggio ricevuto da 204"));

    // The next message goes to the same window, merged into the bubble.
    QCOMPARE(receive(QStringLiteral("204"), QStringLiteral("sei libero?")), chat);
    QCOMPARE(access().chats().size(), 1);
    QCOMPARE(bubbleTexts(chat), QStringList{"ciao, come va?\nsei libero?"});
}

void TestWindowChat::messageFromAnUnknownSender()
{
    wdgChatTab *chat = receive(QStringLiteral("999"), QStringLiteral("chi sono?"));
    QVERIFY(chat);
    QCOMPARE(chat->windowTitle(), QStringLiteral("ZelvanoChat: 999"));
    QCOMPARE(chat->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Chat con 999"));
    QCOMPARE(access().tray()->toolTip(), QStringLiteral("Messaggio ricevuto da 999"));
    // The first message does not depend on presence: the field is enabled.
    QVERIFY(chat->findChild<QLineEdit *>(QStringLiteral("txtChat"))->isEnabled());
}

void TestWindowChat::messageWindowShowsThePresence_data()
{
    QTest::addColumn<int>("ctiLogged");
    QTest::addColumn<bool>("online");
    QTest::newRow("logged in") << 1 << true;
    QTest::newRow("not logged in") << 0 << false;
    QTest::newRow("not reported") << -1 << true;
}

// A window opened by a message shows the sender's presence picture, as one
// opened from the extension menu does.
void TestWindowChat::messageWindowShowsThePresence()
{
    QFETCH(int, ctiLogged);
    QFETCH(bool, online);
    access().addExtension(206, QStringLiteral("Gino Verdi"), 0, ctiLogged);
    wdgChatTab *chat = receive(QStringLiteral("206"), QStringLiteral("ci sei?"));
    QVERIFY(chat);
    auto *picture = chat->findChild<QLabel *>(QStringLiteral("lblChat"));
    QVERIFY(picture);
    const QPixmap shown = picture->pixmap(Qt::ReturnByValue);
    QVERIFY(!shown.isNull());
    const QImage expected = QPixmap(online ? QStringLiteral(":/images/chatBig.png") : QStringLiteral(":/images/noChat.png")).toImage();
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(chat->findChild<QLineEdit *>(QStringLiteral("txtChat"))->isEnabled(), online);
}

// A sender that is no extension number has a window of its own, not
// extension 0's, and a click on its notice finds it.
void TestWindowChat::senderThatIsNoNumber()
{
    wdgChatTab *zero = receive(QStringLiteral("0"), QStringLiteral("dallo zero"));
    QVERIFY(zero);
    m_w->send(newMessage(QStringLiteral("Centralino"), QStringLiteral("riunione alle 15")));
    QTRY_VERIFY(access().namedChats().contains(QStringLiteral("Centralino")));
    wdgChatTab *named = access().namedChats().value(QStringLiteral("Centralino"));
    QVERIFY(named != zero);
    QCOMPARE(access().chats().keys(), QList<int>{0});
    QCOMPARE(bubbleTexts(zero), QStringList{"dallo zero"});
    QCOMPARE(bubbleTexts(named), QStringList{"riunione alle 15"});
    QCOMPARE(named->windowTitle(), QStringLiteral("ZelvanoChat: Centralino"));

    named->close();
    gui()->hide();
    QCOMPARE(access().tray()->toolTip(), QStringLiteral("Messaggio ricevuto da Centralino"));
    emit access().tray()->messageClicked();
    QVERIFY(named->isVisible());
    QVERIFY(!zero->isHidden());
}

void TestWindowChat::controlCharactersOfTheSenderAreNotShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("who");

    QTest::newRow("name ending in a line end") << "Gino Verdi\r\n" << "207" << "207 - GINO VERDI";
    QTest::newRow("escape sequence in the name") << "\x1b[2JGino Verdi" << "207" << "207 - [2JGINO VERDI";
    QTest::newRow("line end after the number") << "" << "208&#13;&#10;" << "208";
    QTest::newRow("line separator in the number") << "" << QString::fromUtf8("20\u20289") << "209";
}

// A name or number the server sent with control characters: the chat
// window's title, heading and first bubble show it without them.
void TestWindowChat::controlCharactersOfTheSenderAreNotShown()
{
    QFETCH(QString, name);
    QFETCH(QString, from);
    QFETCH(QString, who);
    if (!name.isEmpty())
        access().addExtension(207, name, 0, 1);
    QSignalSpy arrived(ZPGuiTestAccess(gui()).ctiLib(), SIGNAL(msgArrived(QString,QString)));
    m_w->send(newMessage(from, QStringLiteral("ciao")));
    QVERIFY(arrived.wait(TestWaits::kEventMs));
    const QList<wdgChatTab *> windows = access().chats().values() + access().namedChats().values();
    QCOMPARE(windows.size(), 1);
    wdgChatTab *chat = windows.first();
    QCOMPARE(chat->windowTitle(), QStringLiteral("ZelvanoChat: ") + who);
    QCOMPARE(chat->findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Chat con ") + who);
    auto *list = chat->findChild<QListWidget *>(QStringLiteral("msgList"));
    const QString sender = who.section(QStringLiteral(" - "), 1);
    QCOMPARE(list->itemWidget(list->item(0))->findChild<QLabel *>(QStringLiteral("lblSender"))->text(), sender);
}

void TestWindowChat::messageToTheWindowInUse()
{
    wdgChatTab *chat = receive(QStringLiteral("204"), QStringLiteral("primo"));
    QVERIFY(chat);
    chat->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(chat));
    chat->findChild<QLineEdit *>(QStringLiteral("txtChat"))->setFocus();
    access().tray()->setToolTip(QStringLiteral("ZelvanoCTI"));
    m_sounds.clear();

    QCOMPARE(receive(QStringLiteral("204"), QStringLiteral("secondo")), chat);
    QVERIFY(m_sounds.isEmpty());
    QCOMPARE(access().tray()->toolTip(), QStringLiteral("ZelvanoCTI"));
}

// The server escapes a message's text as XML; the window shows the text the
// sender wrote, decoded once.
// 300 messages from one sender in one go, then one of 100,000 characters:
// the window shows them all in bubbles of a bounded text, the long one cut
// behind an ellipsis, and sounds once.
void TestWindowChat::burstAndLongMessageFromTheServer()
{
    // All within one second and one minute, however long a slow build takes
    // to handle the burst.
    SteadyClock::setForTesting([] { return qint64(5000000); });
    struct ClockBack
    {
        ~ClockBack() { SteadyClock::setForTesting({}); }
    } clockBack;
    QByteArray burst;
    QStringList sent;
    for (int i = 0; i < 300; ++i) {
        sent << QStringLiteral("messaggio numero %1").arg(i);
        burst += ScriptedCtiServer::message(newMessage(QStringLiteral("204"), sent.last()));
    }
    const QString text = QStringLiteral("lungo ").repeated(100000 / 6);
    burst += ScriptedCtiServer::message(newMessage(QStringLiteral("204"), text));
    QSignalSpy arrived(ZPGuiTestAccess(gui()).ctiLib(), SIGNAL(msgArrived(QString,QString)));
    m_w->server->send(burst);
    QTRY_COMPARE(arrived.size(), 301);
    wdgChatTab *chat = access().chats().value(204);
    QVERIFY(chat);
    const QStringList bubbles = bubbleTexts(chat);
    QVERIFY(bubbles.size() > 2);
    QStringList shown;
    for (const QString &bubble : bubbles) {
        QVERIFY(bubble.size() <= wdgChatMsg::ShownChars + 1);
        shown << bubble.split(QLatin1Char('\n'));
    }
    QCOMPARE(shown.mid(0, 300), sent);
    // The long one joins the last bubble, whose text ends cut.
    QCOMPARE(shown.size(), 301);
    QVERIFY(shown.last().endsWith(QChar(0x2026)));
    QVERIFY(text.startsWith(shown.last().chopped(1)));
    QCOMPARE(m_sounds.size(), 1);
}

// Messages from 20 senders in one read, then more from two of them: the
// window opens one chat window a turn of its event loop, so it answers
// between them, every window gets its messages in the order sent, and the
// burst sounds once.
void TestWindowChat::burstOfSendersOpensAWindowATurn()
{
    // All within one second, however long a slow build takes.
    SteadyClock::setForTesting([] { return qint64(5000000); });
    struct ClockBack
    {
        ~ClockBack() { SteadyClock::setForTesting({}); }
    } clockBack;
    QByteArray burst;
    for (int i = 0; i < 20; ++i)
        burst += ScriptedCtiServer::message(newMessage(QString::number(3000 + i), QStringLiteral("ciao %1").arg(i)));
    burst += ScriptedCtiServer::message(newMessage(QStringLiteral("3000"), QStringLiteral("ancora")));
    burst += ScriptedCtiServer::message(newMessage(QStringLiteral("3019"), QStringLiteral("ultimo")));
    // The most windows opened between two turns of the event loop.
    int seen = 0;
    int mostATurn = 0;
    QTimer turns;
    connect(&turns, &QTimer::timeout, [&] {
        const int open = access().chats().size();
        mostATurn = qMax(mostATurn, open - seen);
        seen = open;
    });
    turns.start(0);
    QSignalSpy arrived(ZPGuiTestAccess(gui()).ctiLib(), SIGNAL(msgArrived(QString,QString)));
    m_w->server->send(burst);
    QTRY_COMPARE(arrived.size(), 22);
    QTRY_COMPARE(access().chats().size(), 20);
    QTRY_COMPARE(bubbleTexts(access().chats().value(3019)), QStringList{"ciao 19\nultimo"});
    turns.stop();
    QCOMPARE(mostATurn, 1);
    for (int i = 1; i < 19; ++i)
        QCOMPARE(bubbleTexts(access().chats().value(3000 + i)), QStringList{QStringLiteral("ciao %1").arg(i)});
    QCOMPARE(bubbleTexts(access().chats().value(3000)), QStringList{"ciao 0\nancora"});
    // One notice sound for the burst, not one a window.
    QCOMPARE(m_sounds.size(), 1);
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    for (wdgChatTab *chat : access().chats()) {
        QVERIFY(chat->isVisible());
        QCOMPARE(chat->pos(), QPoint(free.width() - chat->width() - 15, free.height() - chat->height() - 38));
    }
}

void TestWindowChat::escapedMessageShowsItsText()
{
    wdgChatTab *chat = receive(QStringLiteral("204"), QStringLiteral("Rossi &amp; Figli &lt;srl&gt; &amp;lt; R&D"));
    QVERIFY(chat);
    QCOMPARE(bubbleTexts(chat), QStringList{"Rossi & Figli <srl> &lt; R&D"});
}

// A chat text whose CDATA section holds the end of an envelope and a
// ringing notice is chat text: the bubble shows it, no line rings and the
// ringing action does not run. A real ringing notice after it still rings.
void TestWindowChat::envelopeInCdataStaysChatText()
{
    m_w.reset();
    m_w = std::make_unique<LoggedInWindow>();
    QVERIFY(m_w->start(ZPGui::CtiOnly, QByteArray(),
                       actionsGroup({{QStringLiteral("zctiring://call/<callernum>/<callername>"), 0, 0}})));
    UrlCatcher urls(QStringLiteral("zctiring"));
    const QString text = QStringLiteral("ciao </ZCTI><ZCTI><API>2.0</API><IncomingCall><From>0*0311000006 Falso"
                                        "</From><Uid>1765790000.7</Uid><toChannel>SIP/201-0000002a</toChannel>"
                                        "</IncomingCall></ZCTI>");
    wdgChatTab *chat = receive(QStringLiteral("201"), QStringLiteral("<![CDATA[") + text + QStringLiteral("]]>"));
    QVERIFY(chat);
    QCOMPARE(bubbleTexts(chat), QStringList{text});

    m_w->send(QStringLiteral("<IncomingCall><From>0*0612345678 Rossi</From><Uid>1765790000.9</Uid>"
                             "<toChannel>SIP/201-0000002b</toChannel></IncomingCall>"));
    QTRY_COMPARE(m_w->access().ringingLines(), QList<qulonglong>{0x2b});
    m_w->access().waitForActions();
    QCOMPARE(urls.urls.size(), 1);
    QVERIFY2(urls.urls.first().toString().contains(QLatin1String("0612345678")), qPrintable(urls.urls.first().toString()));
}

void TestWindowChat::ownMessagesReachTheServer()
{
    triggerChatEntry(QStringLiteral("Chat: 204"));
    wdgChatTab *chat = access().chats().value(204);
    QVERIFY(chat);
    auto *field = chat->findChild<QLineEdit *>(QStringLiteral("txtChat"));
    const int before = m_w->server->commands().size();
    // Return in an empty field sends nothing.
    QTest::keyClick(field, Qt::Key_Return);
    field->setText(QStringLiteral("a presto & <grazie>"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(m_w->server->waitForCommands(before + 1));
    QTest::qWait(50);
    QCOMPARE(m_w->commandsSince(before),
             QStringList{QStringLiteral(
                 "<SendMessage><Exten>204</Exten><Message>a presto &amp; &lt;grazie&gt;</Message></SendMessage>")});
    QCOMPARE(bubbleTexts(chat), QStringList{"a presto & <grazie>"});
    QVERIFY(field->text().isEmpty());
}

// How the chat window comes to the front before the reply is typed.
enum Bringing {
    // The user clicks the window (the desktop activates it).
    ByTheDesktop,
    // The user clicks the tray notice of the message.
    ByTheTrayNotice,
    // The user was typing in it when the presence changed.
    AlreadyInUse,
    // The user, in the main window, chooses the extension's chat entry.
    ByTheChatEntry,
    // The same after having closed the chat window.
    ByTheChatEntryAfterClosing,
};

void TestWindowChat::replyAfterPresenceChanges_data()
{
    QTest::addColumn<int>("bringing");
    QTest::addColumn<bool>("backOnline");
    QTest::newRow("clicked after off and on") << int(ByTheDesktop) << true;
    QTest::newRow("tray notice after off and on") << int(ByTheTrayNotice) << true;
    QTest::newRow("in use through off and on") << int(AlreadyInUse) << true;
    QTest::newRow("chat entry after off and on") << int(ByTheChatEntry) << true;
    QTest::newRow("chat entry to the closed window") << int(ByTheChatEntryAfterClosing) << true;
    // The field stays disabled: the keys go nowhere, least of all to the
    // buttons.
    QTest::newRow("clicked while off") << int(ByTheDesktop) << false;
}

// A message opens the sender's window without the keyboard; the sender's
// presence goes off and on while it is open; the user brings the window to
// the front and types a reply: the reply goes to the server, and no file
// dialog opens on the way.
void TestWindowChat::replyAfterPresenceChanges()
{
    QFETCH(int, bringing);
    QFETCH(bool, backOnline);
    QStringList fileDialogs;
    ZMessageBoxes::setFileHandler([&](const ZMessageBoxes::FileRequest &request) {
        fileDialogs << request.caption;
        return QString();
    });
    struct FileDialogBack
    {
        ~FileDialogBack() { ZMessageBoxes::setFileHandler({}); }
    } fileDialogBack;

    wdgChatTab *chat = receive(QStringLiteral("204"), QStringLiteral("mi richiami?"));
    QVERIFY(chat);
    QVERIFY(chat->isVisible());
    auto *field = chat->findChild<QLineEdit *>(QStringLiteral("txtChat"));
    QString typedBefore;
    if (bringing == AlreadyInUse) {
        chat->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(chat, TestWaits::kEventMs));
        typedBefore = QStringLiteral("ok, ");
        typeInto(chat->windowHandle(), typedBefore);
        QCOMPARE(field->text(), typedBefore);
    }

    m_w->send(presence(QStringLiteral("204"), false));
    QTRY_VERIFY(!chat->isRemoteOnline());
    QVERIFY(!field->isEnabled());
    if (backOnline) {
        m_w->send(presence(QStringLiteral("204"), true));
        QTRY_VERIFY(chat->isRemoteOnline());
        QVERIFY(field->isEnabled());
    }

    if (bringing == ByTheDesktop) {
        chat->activateWindow();
    } else if (bringing == ByTheTrayNotice) {
        access().tray()->setToolTip(QStringLiteral("Messaggio ricevuto da 204"));
        emit access().tray()->messageClicked();
    } else if (bringing == ByTheChatEntry || bringing == ByTheChatEntryAfterClosing) {
        if (bringing == ByTheChatEntryAfterClosing)
            chat->close();
        gui()->show();
        gui()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(gui(), TestWaits::kEventMs));
        triggerChatEntry(QStringLiteral("Chat: 204"));
    }
    QVERIFY(QTest::qWaitForWindowActive(chat, TestWaits::kEventMs));

    const int before = m_w->server->commands().size();
    typeInto(chat->windowHandle(), QStringLiteral("ti richiamo"));
    QTest::keyClick(chat->windowHandle(), Qt::Key_Return);
    QCOMPARE(fileDialogs, QStringList());
    if (!backOnline) {
        QVERIFY(field->text().isEmpty());
        QCOMPARE(bubbleTexts(chat), QStringList{"mi richiami?"});
        return;
    }
    const QString reply = typedBefore + QStringLiteral("ti richiamo");
    // The session's keep-alive may come in between.
    QStringList sent;
    QTRY_VERIFY((sent = m_w->commandsSince(before).filter(QStringLiteral("<SendMessage>"))).size() > 0);
    QCOMPARE(sent,
             QStringList{QStringLiteral("<SendMessage><Exten>204</Exten><Message>%1</Message></SendMessage>").arg(reply)});
    QCOMPARE(bubbleTexts(chat), (QStringList{"mi richiami?", reply}));
    QVERIFY(field->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), field);
}

void TestWindowChat::chatEntryOpensTheExtensionsWindow_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("logged");
    QTest::addColumn<int>("exten");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("logged in") << "Chat: 205" << 1 << 205 << true << "scrivi messaggio";
    QTest::newRow("not logged in") << "Chat: 205" << 0 << 205 << false << "utente 205 non collegato";
    // No report yet counts as logged in.
    QTest::newRow("not reported") << "Chat: 205" << -1 << 205 << true << "scrivi messaggio";
    QTest::newRow("no record") << "Chat: 206" << 0 << 206 << true << "scrivi messaggio";
    QTest::newRow("no separator") << "Chat 205" << 1 << 0 << false << "";
    QTest::newRow("empty") << "" << 1 << 0 << false << "";
}

void TestWindowChat::chatEntryOpensTheExtensionsWindow()
{
    QFETCH(QString, entry);
    QFETCH(int, logged);
    QFETCH(int, exten);
    QFETCH(bool, enabled);
    QFETCH(QString, placeholder);
    access().addExtension(205, QStringLiteral("Giulia Neri"), 0, logged);
    triggerChatEntry(entry);
    if (exten == 0) {
        QVERIFY(access().chats().isEmpty());
        return;
    }
    QCOMPARE(access().chats().keys(), QList<int>{exten});
    wdgChatTab *chat = access().chats().value(exten);
    QVERIFY(chat->isVisible());
    auto *field = chat->findChild<QLineEdit *>(QStringLiteral("txtChat"));
    QCOMPARE(field->isEnabled(), enabled);
    QCOMPARE(field->placeholderText(), placeholder);
    QCOMPARE(chat->windowTitle(),
             exten == 205 ? QStringLiteral("ZelvanoChat: 205 - GIULIA NERI") : QStringLiteral("ZelvanoChat: 206"));
}

void TestWindowChat::chatEntryReusesTheWindow()
{
    wdgChatTab *chat = receive(QStringLiteral("204"), QStringLiteral("ciao"));
    QVERIFY(chat);
    chat->close();
    QVERIFY(!chat->isVisible());
    triggerChatEntry(QStringLiteral("Chat: 204"));
    QCOMPARE(access().chats().value(204), chat);
    QVERIFY(chat->isVisible());
    // The conversation is still there.
    QCOMPARE(bubbleTexts(chat), QStringList{"ciao"});
}

void TestWindowChat::trayClickBringsTheSenderForward()
{
    wdgChatTab *chat = receive(QStringLiteral("204"), QStringLiteral("ciao"));
    QVERIFY(chat);
    chat->close();
    gui()->hide();

    // Another notice's tooltip leads nowhere.
    access().tray()->setToolTip(QStringLiteral("ZelvanoCTI"));
    emit access().tray()->messageClicked();
    QVERIFY(!chat->isVisible());
    // Called by anything but the tray icon: nothing.
    access().tray()->setToolTip(QStringLiteral("Messaggio ricevuto da 204"));
    gui()->onSystemTrayMessageClicked();
    QVERIFY(!chat->isVisible());
    // A sender without a window: nothing.
    access().tray()->setToolTip(QStringLiteral("Messaggio ricevuto da 305"));
    emit access().tray()->messageClicked();
    QVERIFY(!chat->isVisible());
    QVERIFY(!gui()->isVisible());

    access().tray()->setToolTip(QStringLiteral("Messaggio ricevuto da 204"));
    emit access().tray()->messageClicked();
    QVERIFY(chat->isVisible());
    QVERIFY(gui()->isVisible());
    QTRY_VERIFY(chat->isActiveWindow());
    // The tooltip stays as it was.
    QCOMPARE(access().tray()->toolTip(), QStringLiteral("Messaggio ricevuto da 204"));
}

// Do-not-disturb and pause add their suffixes to the tray tooltip after the
// message came: the click still finds the sender's window.
void TestWindowChat::trayClickAfterAStateSuffix()
{
    wdgChatTab *chat = receive(QStringLiteral("204"), QStringLiteral("ciao"));
    QVERIFY(chat);
    chat->close();
    gui()->hide();
    ZPGuiTestAccess(gui()).setStates(true, true, false);
    gui()->updateTrayIcon();
    QVERIFY(access().tray()->toolTip().startsWith(QStringLiteral("Messaggio ricevuto da 204 - ")));
    emit access().tray()->messageClicked();
    QVERIFY(chat->isVisible());
    QVERIFY(gui()->isVisible());
}

// The user's log-off closes the chat windows and forgets them.
void TestWindowChat::logOffClosesTheWindows()
{
    QPointer<wdgChatTab> chat(receive(QStringLiteral("204"), QStringLiteral("ciao")));
    QVERIFY(chat);
    m_w->send(newMessage(QStringLiteral("Centralino"), QStringLiteral("ciao")));
    QTRY_VERIFY(access().namedChats().contains(QStringLiteral("Centralino")));
    QPointer<wdgChatTab> named(access().namedChats().value(QStringLiteral("Centralino")));
    gui()->disconnectedFromZ(QStringLiteral("UserRequest"));
    QVERIFY(access().chats().isEmpty());
    QVERIFY(access().namedChats().isEmpty());
    QTRY_VERIFY(chat.isNull());
    QTRY_VERIFY(named.isNull());
}

// A picture of a chat window with a received and an own bubble.
void TestWindowChat::screenshot()
{
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("set ZELVANO_SCREENSHOTS to a folder to write the pictures");
    // The server escapes the text on the wire; the picture shows it decoded.
    wdgChatTab *chat = receive(QStringLiteral("204"), QStringLiteral("Ciao, sei libero per Rossi &amp; Figli?"));
    QVERIFY(chat);
    receive(QStringLiteral("204"), QStringLiteral("Ti richiamo io &lt;15 min&gt;."));
    auto *field = chat->findChild<QLineEdit *>(QStringLiteral("txtChat"));
    field->setText(QStringLiteral("Sì, tra cinque minuti & poi R&D"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(300);
    QVERIFY(chat->grab().save(dir + QStringLiteral("/mainwindow-chat.png")));
}

QTEST_MAIN(TestWindowChat)
#include "tst_windowchat.moc"
