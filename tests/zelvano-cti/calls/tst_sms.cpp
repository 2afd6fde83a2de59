// The SMS composer: the 160-byte UTF-8 limit checked before each key, the
// counter, the focus, the send signal, deletion on close and what a screen
// reader hears of the window.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "calls/smstextedit.h"
#include "calls/wdgsms.h"
#include "calltesthelpers.h"

using calltest::child;

namespace {

// Sends one synthetic key press straight to the widget. sendEvent returns only after the event is
// handled, so callers can check the result on the next line, and the window need not be shown or
// active. The caller sets key and text separately, so a test can send a key with empty or
// control-character text.
void press(QWidget *w, int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(w, &event);
}

// Types the text one character at a time, as a keyboard would (QTest's own
// typing knows ASCII only).
void type(QWidget *w, const QString &text)
{
    // Splitting by code point keeps a surrogate pair together: U+1F600 goes in as one key press,
    // not as two halves that have no valid UTF-8 form of their own.
    const QVector<uint> codePoints = text.toUcs4();
    for (uint codePoint : codePoints) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        // Qt's key codes for ASCII letters are the uppercase values, so "c" (99) is sent as 67,
        // Qt::Key_C. Anything beyond ASCII goes with key 0 and is carried by its text alone.
        const int key = codePoint < 128 ? int(QChar(codePoint).toUpper().unicode()) : 0;
        press(w, key, character);
    }
}

QString counterText(wdgSms &w)
{
    return child<QLabel>(w, "lblAvaliableChars")->text();
}

} // namespace

// Each test builds its own composer, reaches the fields by object name and drives them directly,
// so no text or focus carries over from one test to the next. A slot ending in _data supplies the
// rows for the slot of the same name.
class TestSms : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row. Flushing the posted deletions
    // here keeps one test's widgets from being destroyed in the middle of the next.
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void counterCountsUtf8Bytes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("counter");
        // U+00E8 takes two bytes in UTF-8, so nine of them use 18 and leave 160 - 18 = 142; a
        // count of characters would leave 151.
        QTest::newRow("nine accented letters") << QString(9, QChar(0xE8)) << "142 caratteri disponibili";
        QTest::newRow("ascii") << "ciao" << "156 caratteri disponibili";
        QTest::newRow("euro sign counts three") << QString(QChar(0x20AC)) << "157 caratteri disponibili";
    }
    void counterCountsUtf8Bytes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, counter);
        wdgSms w(QStringLiteral("3331234567"), QString());
        // The untouched composer words its counter differently ("residui") from the one shown
        // after an edit ("disponibili"), and both wordings are compared exactly.
        QCOMPARE(counterText(w), QStringLiteral("160 caratteri residui"));
        auto *edit = child<SmsTextEdit>(w, "txtSmsMsg");
        type(edit, typed);
        QCOMPARE(edit->toPlainText(), typed);
        QCOMPARE(counterText(w), counter);
    }

    // Each row sends one key to a message that already holds 160 bytes. A length of 160 afterwards
    // means the key inserted nothing; 159 means it still removed a character.
    void atTheLimit_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("lengthAfter");
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << 0 << 160;
        QTest::newRow("digit") << int(Qt::Key_5) << "5" << 0 << 160;
        QTest::newRow("space") << int(Qt::Key_Space) << " " << 0 << 160;
        QTest::newRow("return") << int(Qt::Key_Return) << "\r" << 0 << 160;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << "\r" << int(Qt::KeypadModifier) << 160;
        // Without text the key code alone has to identify Enter, since a check that looked only at
        // the text would let the line break in.
        QTest::newRow("keypad enter without text") << int(Qt::Key_Enter) << "" << int(Qt::KeypadModifier) << 160;
        QTest::newRow("paste shortcut") << int(Qt::Key_V) << "\x16" << int(Qt::ControlModifier) << 160;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << 0 << 159;
        QTest::newRow("delete at the start") << int(Qt::Key_Delete) << "\x7f" << 0 << 159;
    }
    void atTheLimit()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(int, lengthAfter);
        // The clipboard must hold something, or the paste row would end at 160 even if the paste
        // went through.
        QApplication::clipboard()->setText(QStringLiteral("incollato"));
        wdgSms w(QStringLiteral("3331234567"), QString());
        auto *edit = child<SmsTextEdit>(w, "txtSmsMsg");
        QTest::keyClicks(edit, QString(160, QLatin1Char('x')));
        QCOMPARE(edit->utf8Length(), 160);
        // Typing leaves the cursor at the end, where Delete has nothing to remove. From the start
        // it takes one character, 160 to 159.
        if (key == Qt::Key_Delete)
            edit->moveCursor(QTextCursor::Start);
        press(edit, key, text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit->utf8Length(), lengthAfter);
    }

    // Keys that only move the cursor have to keep working in a full message, so that the user can
    // go back and shorten it.
    void arrowsMoveAtTheLimit()
    {
        wdgSms w(QStringLiteral("3331234567"), QString());
        auto *edit = child<SmsTextEdit>(w, "txtSmsMsg");
        QTest::keyClicks(edit, QString(160, QLatin1Char('x')));
        QCOMPARE(edit->textCursor().position(), 160);
        press(edit, Qt::Key_Left, QString());
        QCOMPARE(edit->textCursor().position(), 159);
        press(edit, Qt::Key_Right, QString());
        QCOMPARE(edit->textCursor().position(), 160);
        press(edit, Qt::Key_Home, QString());
        QCOMPARE(edit->textCursor().position(), 0);
        QCOMPARE(edit->utf8Length(), 160);
    }

    void limitCheckedBeforeTheKey()
    {
        wdgSms w(QStringLiteral("3331234567"), QString());
        auto *edit = child<SmsTextEdit>(w, "txtSmsMsg");
        QTest::keyClicks(edit, QString(159, QLatin1Char('x')));
        // 159 bytes: a two-byte letter still goes in and makes 161.
        type(edit, QString(QChar(0xE8)));
        QCOMPARE(edit->utf8Length(), 161);
        // The counter is not clamped at zero: 160 - 161 shows as -1.
        QCOMPARE(counterText(w), QStringLiteral("-1 caratteri disponibili"));
        // The length is now past the limit without ever having been exactly 160, so this key is
        // refused only if the check covers everything from 160 up.
        QTest::keyClicks(edit, QStringLiteral("a"));
        QCOMPARE(edit->utf8Length(), 161);
    }

    void characterOutsideTheBasicPlaneCountsFour()
    {
        wdgSms w(QStringLiteral("3331234567"), QString());
        auto *edit = child<SmsTextEdit>(w, "txtSmsMsg");
        // These four bytes are one code point, stored by QString as two UTF-16 units. Only a count
        // of UTF-8 bytes gives 4, and so 160 - 4 = 156.
        type(edit, QString::fromUtf8("\xF0\x9F\x98\x80"));
        QCOMPARE(edit->utf8Length(), 4);
        QCOMPARE(counterText(w), QStringLiteral("156 caratteri disponibili"));
    }

    void pasteBelowTheLimitTakesAnyAmount()
    {
        wdgSms w(QStringLiteral("3331234567"), QString());
        auto *edit = child<SmsTextEdit>(w, "txtSmsMsg");
        QApplication::clipboard()->setText(QString(200, QLatin1Char('p')));
        // Calling paste() directly involves no key press, so the check made before each key does
        // not apply and all 200 bytes go in.
        edit->paste();
        QCOMPARE(edit->utf8Length(), 200);
        QCOMPARE(counterText(w), QStringLiteral("-40 caratteri disponibili"));
        // Once over the limit, the shortcut paste is swallowed.
        press(edit, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        QCOMPARE(edit->utf8Length(), 200);
    }

    void focusFollowsDestination_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("focusInMessage");
        QTest::newRow("with destination") << "3331234567" << true;
        QTest::newRow("without destination") << "" << false;
    }
    // The row without a destination only says that the message does not have the focus;
    // keyboardAndNamesGoRoundTheWindow checks that the recipient field has it.
    void focusFollowsDestination()
    {
        QFETCH(QString, destination);
        QFETCH(bool, focusInMessage);
        wdgSms w(destination, QString());
        w.show();
        w.activateWindow();
        // focusWidget() is null while no window of the application is active, so the comparison
        // has to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *edit = child<SmsTextEdit>(w, "txtSmsMsg");
        QCOMPARE(QApplication::focusWidget() == edit, focusInMessage);
    }

    void formAndSend()
    {
        wdgSms w(QStringLiteral("3331234567"), QStringLiteral("Richiamami"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Invio SMS"));
        QVERIFY(!w.windowIcon().isNull());
        QCOMPARE(w.maximumHeight(), 175);
        auto *dest = child<QLineEdit>(w, "txtSmsDest");
        QCOMPARE(dest->text(), QStringLiteral("3331234567"));
        QVERIFY(dest->inputMethodHints() & Qt::ImhDigitsOnly);
        QCOMPARE(child<SmsTextEdit>(w, "txtSmsMsg")->toPlainText(), QStringLiteral("Richiamami"));
        QCOMPARE(child<QLabel>(w, "label")->text(), QStringLiteral("Destinatario: "));
        QCOMPARE(child<QLabel>(w, "label_2")->text(), QStringLiteral("Testo del messaggio"));

        QSignalSpy send(&w, &wdgSms::sigSendSms);
        auto *button = child<QPushButton>(w, "pbSend");
        QCOMPARE(button->text(), QStringLiteral("Invia"));
        // click() emits before it returns, so the spy can be read at once. The signal carries the
        // destination first, then the message.
        button->click();
        QCOMPARE(send.count(), 1);
        QCOMPARE(send.at(0).at(0).toString(), QStringLiteral("3331234567"));
        QCOMPARE(send.at(0).at(1).toString(), QStringLiteral("Richiamami"));
    }

    // A screen reader announces the form as a window ("frame" over AT-SPI,
    // not "filler") by its title, also one the owner gives it later.
    void readAsAWindowByItsTitle()
    {
        wdgSms w(QStringLiteral("3331234567"), QString());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&w);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Window);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Invio SMS"));
        // The interface was obtained before this change, so the name has to be read from the
        // current title, not kept from the first query.
        w.setWindowTitle(QStringLiteral("ZelvanoCTI - Invio SMS"));
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("ZelvanoCTI - Invio SMS"));
    }

    // Tab goes round the window, recipient, message and send, and leaves
    // the message without writing into it: it wrote a tab into the message
    // (counted against the 160 bytes), and the send button was out of the
    // keyboard's reach. Each field is named by the label beside it; both
    // were read as a nameless "text".
    void keyboardAndNamesGoRoundTheWindow()
    {
        // Braces are needed: with parentheses this line would declare a function taking two
        // functions, not a composer.
        wdgSms w{QString(), QString()};
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *destination = child<QLineEdit>(w, "txtSmsDest");
        auto *message = child<SmsTextEdit>(w, "txtSmsMsg");
        auto *send = child<QPushButton>(w, "pbSend");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(destination));
        QTest::keyClick(destination, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(message));
        QTest::keyClick(message, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(send));
        // The focus moving on is not enough: a tab character could still have been written on the
        // way out. The same check follows the backward round.
        QCOMPARE(message->toPlainText(), QString());
        QTest::keyClick(send, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(message));
        QTest::keyClick(message, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(destination));
        QCOMPARE(message->toPlainText(), QString());

        // The label's text ends in a space ("Destinatario: "), which may carry over into the name,
        // hence the trim.
        QCOMPARE(QAccessible::queryAccessibleInterface(destination)->text(QAccessible::Name).trimmed(),
                 QStringLiteral("Destinatario:"));
        QCOMPARE(QAccessible::queryAccessibleInterface(message)->text(QAccessible::Name),
                 QStringLiteral("Testo del messaggio"));
    }

    // Empty fields do not hold the signal back, so whatever receives sigSendSms must be ready for
    // an empty recipient and an empty text.
    void sendValidatesNothing()
    {
        wdgSms w{QString(), QString()};
        QSignalSpy send(&w, &wdgSms::sigSendSms);
        child<QPushButton>(w, "pbSend")->click();
        QCOMPARE(send.count(), 1);
        QCOMPARE(send.at(0).at(0).toString(), QString());
        QCOMPARE(send.at(0).at(1).toString(), QString());
    }

    void closingDeletes()
    {
        // The composer deletes itself on close, so it has to live on the heap here. The other
        // tests keep theirs on the stack and never close it.
        QPointer<wdgSms> w = new wdgSms(QStringLiteral("3331234567"), QString());
        w->show();
        QVERIFY(w->close());
        // Closing only posts the deletion. Without this flush the object would still exist and the
        // QPointer would not yet be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }
};

// The test class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included
// after it.
QTEST_MAIN(TestSms)
#include "tst_sms.moc"
