// Chat window and bubbles: merging within a minute per direction, sending
// through the CTI library to the scripted CTI server, the notice sound,
// presence, saving (the file dialog asked before the history lock) and the
// mail link with every value encoded.
#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QTest>

#include "app/steadyclock.h"
#include "calls/wdgchatmsg.h"
#include "calls/wdgchattab.h"
#include "calls/zsoundplayer.h"
#include "calltesthelpers.h"
#include "scriptedctiserver.h"
#include "../settings/settingstesthome.h"
#include "settings/zmessageboxes.h"
#include "zctilib.h"

using calltest::child;

namespace {

// Background of a received message's row. It is set on the list item, not on the bubble widget
// drawn over it; own rows are white.
const QColor kReceived(216, 243, 254);

// Finds the bubble through the list, since each row's item carries its wdgChatMsg as the item
// widget. The result is null for a row that does not exist, and senderOf and textOf dereference it
// unchecked, so callers must keep row below bubbles(tab).
wdgChatMsg *bubble(wdgChatTab &tab, int row)
{
    auto *list = child<QListWidget>(tab, "msgList");
    return qobject_cast<wdgChatMsg *>(list->itemWidget(list->item(row)));
}

QString senderOf(wdgChatTab &tab, int row)
{
    return child<QLabel>(*bubble(tab, row), "lblSender")->text();
}

QString textOf(wdgChatTab &tab, int row)
{
    return child<QLabel>(*bubble(tab, row), "lblMsg")->text();
}

int bubbles(wdgChatTab &tab)
{
    return child<QListWidget>(tab, "msgList")->count();
}

} // namespace

// Drives real chat windows and bubbles while their surroundings are replaced: time comes from
// m_now, sounds and mail links are recorded in lists, file dialogs are answered by lambdas, and
// the CTI library talks to a server in the test process. The replacements are installed once for
// the whole run, and init() resets the recorded state before each test. Tests that send call
// startCti() first and pass m_cti to the window; the others pass null. Results are read from the
// window's child widgets, the server's command log or the saved file.
class TestChat : public QObject
{
    Q_OBJECT

public slots:
    // Called by name through the meta-object system, so it has to be a slot. It sits under public
    // slots because Qt Test runs the private ones as test functions.
    void onMailUrl(const QUrl &url) { m_mailUrls.append(url); }

private slots:
    void initTestCase()
    {
        // HOME is pointed at the temporary folder before any window exists, so whatever is looked
        // up through it stays out of the user's own home.
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // The clock reads m_now at each call, so a test moves time forward just by adding
        // milliseconds to it, without waiting.
        SteadyClock::setForTesting([this] { return m_now; });
        ZSoundPlayer::setHandler([this](const QString &path) { m_sounds.append(path); });
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "onMailUrl");
    }

    // Removes the process-wide hooks. The clock and sound lambdas capture this and the URL handler
    // points at it, so none of them may outlive the fixture.
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        ZSoundPlayer::setHandler({});
        SteadyClock::setForTesting({});
    }

    void init()
    {
        // Every test starts at the same instant, so times in a test can be read as offsets from
        // 1000000 ms. The lists are emptied too, because tests compare their total size.
        m_now = 1000000;
        m_sounds.clear();
        m_mailUrls.clear();
        // Handlers set by tests capture local variables by reference. One left over from the
        // previous test would refer to variables that are gone.
        ZMessageBoxes::setFileHandler({});
    }

    // The library is destroyed before the server it is connected to, and the short wait then lets
    // events still pending from both be handled before the next test begins.
    void cleanup()
    {
        m_cti.reset();
        m_server.reset();
        QTest::qWait(0);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("windowTitle");
        // The name is upper-cased in both titles. With an empty name, the next row, the separating
        // dash disappears along with it.
        QTest::newRow("named") << "Rossi Mario" << "Chat con 201 - ROSSI MARIO" << "ZelvanoChat: 201 - ROSSI MARIO";
        QTest::newRow("not in the extension list") << "" << "Chat con 201" << "ZelvanoChat: 201";
        QTest::newRow("markup is text") << "<b>x</b>" << "Chat con 201 - <B>X</B>" << "ZelvanoChat: 201 - <B>X</B>";
    }
    void titles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, windowTitle);
        wdgChatTab tab(QStringLiteral("201"), name, nullptr);
        QCOMPARE(child<QLabel>(tab, "lblTitle")->text(), title);
        QCOMPARE(child<QLabel>(tab, "lblTitle")->textFormat(), Qt::PlainText);
        QCOMPARE(tab.windowTitle(), windowTitle);
        // The test never calls show(): constructing the tab is enough to open the window.
        QVERIFY(tab.isVisible());
        QCOMPARE(child<QLineEdit>(tab, "txtChat")->placeholderText(), QStringLiteral("scrivi messaggio"));
    }

    // The minute counts from the start of the bubble and not from its latest message. "terzo"
    // comes 59999 ms after "primo" and still joins. "quarto" comes 71000 ms after "primo" and
    // opens a new bubble, although only 11001 ms have passed since "terzo".
    void receivedMessagesMergeForAMinute()
    {
        wdgChatTab tab(QStringLiteral("202"), QStringLiteral("Bianchi"), nullptr);
        tab.newRxMessage(QStringLiteral("primo"));
        // Height with a single line, kept for comparison once two more lines have joined the
        // bubble.
        const int oneLine = bubble(tab, 0)->height();
        m_now += 10000;
        tab.newRxMessage(QStringLiteral("secondo"));
        m_now += 49999;
        tab.newRxMessage(QStringLiteral("terzo"));
        QCOMPARE(bubbles(tab), 1);
        QCOMPARE(senderOf(tab, 0), QStringLiteral("BIANCHI"));
        QCOMPARE(textOf(tab, 0), QStringLiteral("primo\nsecondo\nterzo"));
        auto *list = child<QListWidget>(tab, "msgList");
        QVERIFY(bubble(tab, 0)->height() > oneLine);
        // The list takes the row height from the item's size hint, not from the widget on it. The
        // hint must therefore be renewed whenever a joining message makes the bubble taller, or
        // the row would no longer fit it.
        QCOMPARE(list->item(0)->sizeHint().height(), bubble(tab, 0)->height());
        QCOMPARE(list->item(0)->background().color(), kReceived);
        QCOMPARE(bubble(tab, 0)->direction(), int(wdgChatMsg::Received));

        // 61 s after the bubble's first message: a new bubble, no sender.
        m_now += 11001;
        tab.newRxMessage(QStringLiteral("quarto"));
        QCOMPARE(bubbles(tab), 2);
        QCOMPARE(senderOf(tab, 1), QString());
        QCOMPARE(textOf(tab, 1), QStringLiteral("quarto"));
    }

    // A burst of messages within the minute fills bubbles of a bounded
    // text, each begun as the minute's later bubbles are (no sender): every
    // message shows, and the conversation keeps them all in order.
    void burstFillsBubblesOfBoundedText()
    {
        // m_now stands still during the burst, so only the text length can start a new bubble. The
        // 200 messages hold 3890 characters plus line breaks; were MergeChars raised beyond that,
        // a single bubble would take them all and the test would fail.
        wdgChatTab tab(QStringLiteral("202"), QStringLiteral("Bianchi"), nullptr);
        QStringList sent;
        for (int i = 0; i < 200; ++i) {
            sent << QStringLiteral("messaggio numero %1").arg(i);
            tab.newRxMessage(sent.last());
        }
        QVERIFY(bubbles(tab) > 1);
        QCOMPARE(senderOf(tab, 0), QStringLiteral("BIANCHI"));
        QStringList shown;
        for (int row = 0; row < bubbles(tab); ++row) {
            // A message may join a bubble that is still just short of the limit and carry it over.
            // The longest one here has 20 characters plus a line break, which the allowance of 30
            // covers.
            QVERIFY(bubble(tab, row)->textLength() < wdgChatTab::MergeChars + 30);
            if (row > 0)
                QCOMPARE(senderOf(tab, row), QString());
            // Joined messages are separated by a line break, so splitting every bubble and
            // chaining the parts gives back the sent list, with order, losses and duplicates all
            // checked by one comparison.
            shown << textOf(tab, row).split(QLatin1Char('\n'));
        }
        QCOMPARE(shown, sent);
    }

    // A burst handled in one go lays the list out when a bubble is added,
    // not at every message (each layout places every bubble so far: 198
    // layouts for 200 messages), and the list then shows its end.
    void burstLaysTheListOutOnceABubble()
    {
        wdgChatTab tab(QStringLiteral("202"), QStringLiteral("Bianchi"), nullptr);
        auto *list = child<QListWidget>(tab, "msgList");
        QScrollBar *bar = list->verticalScrollBar();
        // Layouts are counted indirectly: when one changes how far the list can scroll, the scroll
        // bar reports a new range. No events are processed during the loop, so the count covers
        // only layouts made directly while messages are added.
        QSignalSpy layouts(bar, &QScrollBar::rangeChanged);
        for (int i = 0; i < 200; ++i)
            tab.newRxMessage(QStringLiteral("messaggio numero %1").arg(i));
        // A new bubble places itself in the list; a message joining one does not.
        QVERIFY(layouts.size() < bubbles(tab));
        // The remaining layout and the scroll to the end may happen later from the event loop,
        // hence the retrying checks.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    // A message longer than a bubble shows is cut behind an ellipsis; the
    // saved conversation has it whole.
    void longMessageShownCutSavedWhole()
    {
        wdgChatTab tab(QStringLiteral("203"), QStringLiteral("Neri"), nullptr);
        // 1050000 characters in one message. It still makes one bubble: the length limit decides
        // whether a message joins a bubble and does not split a single message.
        const QString text = QStringLiteral("parola ").repeated(150000);
        tab.newRxMessage(text);
        QCOMPARE(bubbles(tab), 1);
        // The ellipsis comes on top of the limit, so the label holds ShownChars + 1 characters.
        QCOMPARE(textOf(tab, 0), text.left(wdgChatMsg::ShownChars) + QChar(0x2026));
        const QString path = m_home.filePath(QStringLiteral("long.txt"));
        ZMessageBoxes::setFileHandler([&](const ZMessageBoxes::FileRequest &) { return path; });
        child<QPushButton>(tab, "btSaveHistory")->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).endsWith(QLatin1Char('\n') + text + QLatin1Char('\n')));
    }

    // Messages that come in a burst to a window not in use sound once a
    // second at most.
    void burstSoundsOnceASecond()
    {
        wdgChatTab tab(QStringLiteral("206"), QString(), nullptr);
        // A closed window counts as not in use, which is what makes a message sound at all.
        tab.close();
        // The messages arrive at 0, 99, 198 and so on up to 891 ms, all within the second begun by
        // the first sound. The loop leaves the clock at 990; the 10 added below make it exactly
        // 1000, which is already enough for the next sound.
        for (int i = 0; i < 10; ++i) {
            tab.newRxMessage(QStringLiteral("uno"));
            m_now += 99;
        }
        QCOMPARE(m_sounds.size(), 1);
        m_now += 10;
        tab.newRxMessage(QStringLiteral("dopo un secondo"));
        QCOMPARE(m_sounds.size(), 2);
    }

    // Follows own messages both ways: to the server as escaped XML, one command per message even
    // when they share a bubble, and into the list as typed. Merging is by direction, so the first
    // own message does not join the received bubble before it.
    void ownMessagesGoToTheServerAndMerge()
    {
        QVERIFY(startCti());
        wdgChatTab tab(QStringLiteral("202"), QStringLiteral("Bianchi"), m_cti.data());
        tab.newRxMessage(QStringLiteral("ciao"));
        // The log already contains what connecting produced. Comparing from this index on leaves
        // only the commands caused by the test.
        const int before = m_server->commands().size();
        tab.newTxMessage(QStringLiteral("a<b & c>d"));
        m_now += 30000;
        tab.newTxMessage(QStringLiteral("ok"));
        QVERIFY(m_server->waitForCommands(before + 2));
        QCOMPARE(m_server->commands().mid(before),
                 QStringList({QStringLiteral("<SendMessage><Exten>202</Exten><Message>a&lt;b &amp; c&gt;d</Message></SendMessage>"),
                              QStringLiteral("<SendMessage><Exten>202</Exten><Message>ok</Message></SendMessage>")}));
        QCOMPARE(bubbles(tab), 2);
        QCOMPARE(senderOf(tab, 1), QStringLiteral("IO"));
        QCOMPARE(textOf(tab, 1), QStringLiteral("a<b & c>d\nok"));
        QCOMPARE(child<QListWidget>(tab, "msgList")->item(1)->background().color(), QColor(Qt::white));

        // Now 61000 ms after the first own message, so "dopo" gets its own bubble. The bubble
        // before it is also an own one, so the sender is left blank.
        m_now += 31000;
        tab.newTxMessage(QStringLiteral("dopo"));
        QCOMPARE(bubbles(tab), 3);
        QCOMPARE(senderOf(tab, 2), QString());

        // A received message after an own one names the remote again, even
        // within the minute of the earlier received bubble.
        tab.newRxMessage(QStringLiteral("risposta"));
        QCOMPARE(bubbles(tab), 4);
        // The sender returns because the direction changed. Row 2 left it blank because it
        // continued the same side.
        QCOMPARE(senderOf(tab, 3), QStringLiteral("BIANCHI"));
    }

    // The messages are rows a screen reader reads: sender, time and text
    // (the bubble drawn over the row has none of its own), also after a
    // message joined a bubble; the window's buttons are named.
    void messagesAndButtonsReadOut()
    {
        QVERIFY(startCti());
        wdgChatTab tab(QStringLiteral("202"), QStringLiteral("Bianchi"), m_cti.data());
        tab.newRxMessage(QStringLiteral("ciao"));
        m_now += 1000;
        tab.newRxMessage(QStringLiteral("ci sei?"));
        tab.newTxMessage(QStringLiteral("sì"));
        auto *list = child<QListWidget>(tab, "msgList");
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(accessible->childCount(), 2);
        // The time is taken from the label instead of being computed, since the bubbles show the
        // wall clock and not m_now.
        const QString time = child<QLabel>(*bubble(tab, 0), "lblTime")->text();
        QCOMPARE(accessible->child(0)->role(), QAccessible::ListItem);
        // The line break between joined messages is read as a space, so the row's name is one
        // line: sender, time, then both texts.
        QCOMPARE(accessible->child(0)->text(QAccessible::Name), QStringLiteral("BIANCHI, ") + time + QStringLiteral(", ciao ci sei?"));
        QCOMPARE(accessible->child(1)->text(QAccessible::Name), QStringLiteral("IO, ") + child<QLabel>(*bubble(tab, 1), "lblTime")->text() + QStringLiteral(", sì"));
        QCOMPARE(calltest::accessibleName(child<QPushButton>(tab, "btSaveHistory")), QStringLiteral("Salva la chat su file"));
        QCOMPARE(calltest::accessibleName(child<QPushButton>(tab, "btSendChatEmail")), QStringLiteral("Invia la chat per e-mail"));
        QCOMPARE(calltest::accessibleName(child<QLineEdit>(tab, "txtChat")), QStringLiteral("Messaggio"));
    }

    // A screen reader announces the chat that opens as a window ("frame"
    // over AT-SPI, not "filler") named by its title.
    void windowReadAsAWindowByItsTitle()
    {
        wdgChatTab tab(QStringLiteral("202"), QStringLiteral("Bianchi"), nullptr);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&tab);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("ZelvanoChat: 202 - BIANCHI"));
    }

    // Escape closes the window, from the text field as from a button; the
    // conversation stays for the next opening.
    void escapeClosesTheWindow_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::newRow("text field") << "txtChat";
        QTest::newRow("save button") << "btSaveHistory";
    }
    void escapeClosesTheWindow()
    {
        QFETCH(QString, focused);
        wdgChatTab tab(QStringLiteral("202"), QStringLiteral("Bianchi"), nullptr);
        tab.newRxMessage(QStringLiteral("ciao"));
        tab.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tab));
        auto *w = child<QWidget>(tab, focused.toLatin1().constData());
        // The key is sent to the child and not to the window, so the test also shows that neither
        // the field nor the button keeps Escape to itself.
        w->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!tab.isVisible());
        // Closing hides the window without clearing the list.
        QCOMPARE(bubbles(tab), 1);
    }

    // Return on an empty field must do nothing. That shows twice: no bubble appears at once, and
    // the command log later holds just the one message typed afterwards.
    void returnSendsAndClears()
    {
        QVERIFY(startCti());
        wdgChatTab tab(QStringLiteral("203"), QString(), m_cti.data());
        auto *field = child<QLineEdit>(tab, "txtChat");
        const int before = m_server->commands().size();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(bubbles(tab), 0);
        QTest::keyClicks(field, QStringLiteral("pronto"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QString());
        QCOMPARE(bubbles(tab), 1);
        QVERIFY(m_server->waitForCommands(before + 1));
        QCOMPARE(m_server->commands().mid(before),
                 QStringList(QStringLiteral("<SendMessage><Exten>203</Exten><Message>pronto</Message></SendMessage>")));
    }

    // With the session lost, a message is neither shown as sent nor
    // dropped: it stays in the field and the user is told.
    void sessionDownKeepsTheMessage()
    {
        QVERIFY(startCti());
        wdgChatTab tab(QStringLiteral("203"), QString(), m_cti.data());
        m_server->closeConnection();
        // The library notices the lost connection only while events are processed. Typing before
        // that would test a session it still takes for open.
        QTRY_VERIFY(!m_cti->isConnected());
        // Has to exist before Return is pressed, so that the warning is recorded here and can be
        // checked below.
        ScriptedMessageBoxes boxes;
        auto *field = child<QLineEdit>(tab, "txtChat");
        QTest::keyClicks(field, QStringLiteral("ci sei?"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(bubbles(tab), 0);
        QCOMPARE(field->text(), QStringLiteral("ci sei?"));
        QCOMPARE(boxes.asked().size(), 1);
        QCOMPARE(boxes.asked().first().text,
                 QStringLiteral("Impossibile inviare il messaggio: non si è connessi al ZelvanoPBX."));
    }

    // A null library is allowed. An own message then leaves no bubble, so the list never shows
    // something as sent that could not be.
    void withoutCtiNothingIsSentOrShown()
    {
        wdgChatTab tab(QStringLiteral("204"), QString(), nullptr);
        tab.newTxMessage(QStringLiteral("perso"));
        QCOMPARE(bubbles(tab), 0);
    }

    void soundOnlyWhenTheWindowIsNotInUse()
    {
        wdgChatTab tab(QStringLiteral("205"), QString(), nullptr);
        tab.activateWindow();
        // Both the active window and the focus arrive asynchronously. A message delivered before
        // them would find the window not in use and sound, failing the check for silence.
        QVERIFY(QTest::qWaitForWindowActive(&tab));
        child<QLineEdit>(tab, "txtChat")->setFocus();
        QTRY_VERIFY(child<QLineEdit>(tab, "txtChat")->hasFocus());
        tab.newRxMessage(QStringLiteral("visto"));
        QCOMPARE(m_sounds.size(), 0);

        tab.close();
        QVERIFY(tab.isHidden());
        tab.newRxMessage(QStringLiteral("non visto"));
        QCOMPARE(m_sounds, QStringList(QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/pling.wav")));
        // Closing only hid the window: the conversation is still there.
        QCOMPARE(bubbles(tab), 1);
        // Reopens the same hidden window, so the conversation kept above is visible again.
        tab.bringToFront();
        QVERIFY(tab.isVisible());
    }

    void presence_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("pictureName");
        QTest::newRow("logged in") << 1 << true << "scrivi messaggio" << ":/images/chatBig.png"
                                   << "Utente 206 collegato";
        // Only status 0 means offline. A status of -1, where nothing is known about the user, is
        // treated like a logged-in one and leaves the field usable.
        QTest::newRow("no record") << -1 << true << "scrivi messaggio" << ":/images/chatBig.png"
                                   << "Utente 206 collegato";
        QTest::newRow("logged out") << 0 << false << "utente 206 non collegato" << ":/images/noChat.png"
                                    << "Utente 206 non collegato";
    }
    // The presence picture says what it shows to a screen reader, which
    // heard a picture without a name.
    void presence()
    {
        QFETCH(int, status);
        QFETCH(bool, online);
        QFETCH(QString, placeholder);
        QFETCH(QString, picture);
        QFETCH(QString, pictureName);
        wdgChatTab tab(QStringLiteral("206"), QString(), nullptr);
        // Sets the opposite state first, so that the call under test has to change something. For
        // -1 and 1 the window goes offline and back; for 0 it goes online and then off. Without
        // this, a window already in the expected state would pass even if the call did nothing.
        tab.setRemotePresence(status == 0 ? 1 : 0);
        tab.setRemotePresence(status);
        QCOMPARE(tab.isRemoteOnline(), online);
        auto *field = child<QLineEdit>(tab, "txtChat");
        QCOMPARE(field->isEnabled(), online);
        QCOMPARE(field->placeholderText(), placeholder);
        QCOMPARE(child<QLabel>(tab, "lblChat")->pixmap(Qt::ReturnByValue).toImage(), QPixmap(picture).toImage());
        QCOMPARE(calltest::accessibleName(child<QLabel>(tab, "lblChat")), pictureName);
    }

    // Goes through four cases in order: an empty conversation, a save with a message arriving
    // meanwhile, the contents of the file, and a cancelled dialog. An empty path from the handler
    // stands for Cancel.
    void saveWritesTheConversation()
    {
        wdgChatTab tab(QStringLiteral("207"), QStringLiteral("Verdi"), nullptr);
        // Nothing to save: no dialog.
        int asked = 0;
        ZMessageBoxes::setFileHandler([&](const ZMessageBoxes::FileRequest &) {
            ++asked;
            return QString();
        });
        QMetaObject::invokeMethod(child<QPushButton>(tab, "btSaveHistory"), "click");
        QCOMPARE(asked, 0);

        tab.newRxMessage(QStringLiteral("uno"));
        tab.newRxMessage(QStringLiteral("due € è"));
        const QString path = m_home.filePath(QStringLiteral("chat.txt"));
        // Keeps a copy of the request, so that its fields can be checked after the dialog handler
        // has returned.
        ZMessageBoxes::FileRequest seen;
        ZMessageBoxes::setFileHandler([&](const ZMessageBoxes::FileRequest &request) {
            seen = request;
            // A message arriving while the dialog is open takes the history
            // lock in this same thread: it must not be held yet.
            m_now += 1000;
            tab.newRxMessage(QStringLiteral("tre"));
            return path;
        });
        child<QPushButton>(tab, "btSaveHistory")->click();
        QCOMPARE(seen.parent, static_cast<QWidget *>(&tab));
        QCOMPARE(seen.caption, QStringLiteral("Salva la chat su File"));
        QCOMPARE(seen.directory, QStringLiteral("./"));
        QCOMPARE(seen.filter, QStringLiteral("txt (*.txt)"));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString saved = QString::fromUtf8(file.readAll());
        const QString time = child<QLabel>(*bubble(tab, 0), "lblTime")->text();
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(time).hasMatch());
        // "tre" arrived while the dialog was open and is in the file, so the history is read after
        // the path is chosen. All three share one header, the sender, four tabs and the time,
        // because they merged into one bubble. The euro sign and the accent show that the file is
        // UTF-8.
        QCOMPARE(saved, QStringLiteral("VERDI\t\t\t\t") + time + QStringLiteral("\nuno\ndue € è\ntre\n"));

        // Cancelled: the file stays as it was.
        ZMessageBoxes::setFileHandler([](const ZMessageBoxes::FileRequest &) { return QString(); });
        tab.newRxMessage(QStringLiteral("quattro"));
        child<QPushButton>(tab, "btSaveHistory")->click();
        file.close();
        // Opening the file again reads it from the start. "quattro" must be missing, since it
        // arrived after the save and the second dialog was cancelled.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), saved);
    }

    void saveToAnUnwritablePlaceWritesNothing()
    {
        wdgChatTab tab(QStringLiteral("208"), QString(), nullptr);
        tab.newRxMessage(QStringLiteral("x"));
        // The parent folder does not exist, so the file cannot be opened for writing. The save
        // must not create the folder to get its way.
        const QString path = m_home.filePath(QStringLiteral("no-such-folder/chat.txt"));
        ZMessageBoxes::setFileHandler([&](const ZMessageBoxes::FileRequest &) { return path; });
        child<QPushButton>(tab, "btSaveHistory")->click();
        QVERIFY(!QFile::exists(path));
    }

    void mailLinkEncodesEveryValue()
    {
        QVERIFY(startCti());
        wdgChatTab tab(QStringLiteral("209"), QStringLiteral("Neri"), m_cti.data());
        child<QPushButton>(tab, "btSendChatEmail")->click();
        // With no messages there is nothing to mail, so no link is opened.
        QCOMPARE(m_mailUrls.size(), 0);

        // Each of these characters has a meaning in a link: & and = separate the query's items, #
        // ends the query and % starts an escape. Left unencoded, the & alone would cut the body
        // short and add a third item.
        tab.newRxMessage(QStringLiteral("a & b=c?d#e"));
        tab.newTxMessage(QStringLiteral("100% ok"));
        child<QPushButton>(tab, "btSendChatEmail")->click();
        QCOMPARE(m_mailUrls.size(), 1);
        const QUrl url = m_mailUrls.at(0);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // The path would hold the recipient. It stays empty for the user to fill in.
        QCOMPARE(url.path(), QString());
        const QUrlQuery query(url);
        const auto items = query.queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).first, QStringLiteral("subject"));
        QCOMPARE(items.at(0).second,
                 QStringLiteral("Invio Chat del ")
                     + QLocale().toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy")));
        QCOMPARE(items.at(1).first, QStringLiteral("body"));
        const QString rxTime = child<QLabel>(*bubble(tab, 0), "lblTime")->text();
        const QString txTime = child<QLabel>(*bubble(tab, 1), "lblTime")->text();
        // Same layout as the saved file, but with CR LF line ends, whereas the file uses a plain
        // line feed.
        QCOMPARE(items.at(1).second, QStringLiteral("NERI\t\t\t\t") + rxTime + QStringLiteral("\r\na & b=c?d#e\r\n")
                                         + QStringLiteral("IO\t\t\t\t") + txTime + QStringLiteral("\r\n100% ok\r\n"));
    }

    // Uses a bubble without window or list, so its text handling and history format are checked
    // apart from merging and sending.
    void bubbleOnItsOwn()
    {
        wdgChatMsg msg(QStringLiteral("IO"), QStringLiteral("<img src=\"http://x/y.png\">"), wdgChatMsg::Own);
        auto *text = child<QLabel>(msg, "lblMsg");
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QVERIFY(text->wordWrap());
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(msg.direction(), int(wdgChatMsg::Own));
        QVERIFY(msg.height() >= 40);
        // Joined text goes on its own line under the existing header, so sender and time appear
        // once in the history.
        msg.appendText(QStringLiteral("seconda"));
        const QString time = child<QLabel>(msg, "lblTime")->text();
        QCOMPARE(msg.toHistoryText(),
                 QStringLiteral("IO\t\t\t\t") + time + QStringLiteral("\n<img src=\"http://x/y.png\">\nseconda\n"));
        QCOMPARE(time, QLocale::c().toString(QTime::currentTime(), QStringLiteral("HH:mm")));
    }

private:
    // A library connected to the scripted server.
    bool startCti()
    {
        m_server.reset(new ScriptedCtiServer);
        if (!m_server->start())
            return false;
        m_cti.reset(new ZCtiLib(2, QStringLiteral("2.1.643.0")));
        m_cti->init();
        m_cti->setZelvanoAddress(m_server->address());
        m_cti->ignoreSslErrors(true);
        m_cti->connectToZelvano(QStringLiteral("bob"), QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69"));
        return m_server->waitForCommands(1);
    }

    QTemporaryDir m_home;
    // Milliseconds returned by the replaced steady clock. Tests only move it forward; init() sets
    // it back.
    qint64 m_now = 0;
    QStringList m_sounds;
    QList<QUrl> m_mailUrls;
    QScopedPointer<ScriptedCtiServer> m_server;
    // Declared after m_server and therefore destroyed before it, the same order cleanup() follows.
    QScopedPointer<ZCtiLib> m_cti;
};

QTEST_MAIN(TestChat)
#include "tst_chat.moc"
