// The ringing-call widget: caller text, buttons per operating mode, the
// red/yellow blinking, the 20-second close and the signals of its buttons.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QVBoxLayout>

#include "calls/wdgincomingcallline.h"
#include "calltesthelpers.h"

using calltest::accessibleName;
using calltest::child;
using calltest::fireTimer;

// The mode given to the constructor decides most expectations here: going by the data rows, 2 is
// the softphone, 1 the desk phone and 0 CTI only. Child widgets and timers are looked up by object
// name, so renaming one in the widget breaks the tests that use it.
class TestIncomingCallLine : public QObject
{
    Q_OBJECT

private:
    static QColor background(wdgIncomingCallLine &w) { return calltest::pixelAt(w, 60, 1); }

private slots:
    // A caller longer than the line: the text is shortened before the
    // number, which stays whole; nothing is drawn over the status text.
    void longCallerKeepsItsNumber()
    {
        wdgIncomingCallLine w(nullptr, 0);
        // The 480 pixels are too few for the whole caller text, which forces the shortening. The
        // height is the fixed 37 that formTexts checks.
        w.resize(480, 37);
        const QString caller = QStringLiteral("Studio Associato Bevilacqua Santorini e Figli - 34712345678");
        w.setCallerNum(QStringLiteral("0*") + caller);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *callee = child<QLabel>(w, "lblCallee");
        auto *status = child<QLabel>(w, "lblCallStatus");
        QVERIFY(callee->fontMetrics().horizontalAdvance(callee->text()) <= callee->contentsRect().width());
        QVERIFY2(callee->text().endsWith(QStringLiteral(" 34712345678")), qPrintable(callee->text()));
        QVERIFY2(callee->text().startsWith(QStringLiteral("Studio")),
                 qPrintable(callee->text() + QStringLiteral(" in %1 px").arg(callee->width())));
        // The tooltip carries the full text, without the "0*" prefix, as long as the label is
        // shortened. Once everything fits it is empty again, as the last check of this test shows.
        QCOMPARE(callee->toolTip(), caller);
        QVERIFY(callee->geometry().left() >= status->geometry().right());
        // Wider, the whole text shows.
        w.resize(900, 37);
        // The text is fitted anew after the resize, so the check retries while events run. The
        // tooltip is compared only after the text has settled.
        QTRY_COMPARE(callee->text(), caller);
        QCOMPARE(callee->toolTip(), QString());
    }

    void callerText_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        // Leading "0*" marks are dropped for display, also when repeated: "0*0*3401" shows as
        // "3401". In a two-line caller the mark goes from the start of the number line, and the
        // name line stays as it is. "0x201" holds no "0*" and comes through whole.
        QTest::newRow("outside prefix") << "0*201" << "201";
        QTest::newRow("prefix twice") << "0*0*3401" << "3401";
        QTest::newRow("name and number") << "\"Rossi Mario\"\n0*0612345678" << "\"Rossi Mario\"\n0612345678";
        QTest::newRow("lower-case is not the prefix") << "0x201" << "0x201";
        QTest::newRow("markup stays text") << "<img src=\"http://x/y.png\">" << "<img src=\"http://x/y.png\">";
    }
    void callerText()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        wdgIncomingCallLine w(nullptr, 2);
        w.setCallerNum(given);
        auto *callee = child<QLabel>(w, "lblCallee");
        QCOMPARE(callee->text(), shown);
        // With QLabel's default automatic format, the row holding an img tag would be taken for
        // rich text and not shown literally.
        QCOMPARE(callee->textFormat(), Qt::PlainText);

        // The signals carry the text exactly as it was given.
        QSignalSpy ignored(&w, &wdgIncomingCallLine::sigIgnoreIncomingCall);
        w.setLineId(7);
        child<QPushButton>(w, "btnIgnoreCall")->click();
        QCOMPARE(ignored.count(), 1);
        QCOMPARE(ignored.at(0).at(0).toULongLong(), 7ULL);
        QCOMPARE(ignored.at(0).at(1).toString(), given);
    }

    void formTexts()
    {
        wdgIncomingCallLine w(nullptr, 2);
        QCOMPARE(w.windowTitle(), QStringLiteral("Zelvano SoftPhone"));
        // Equal minimum and maximum fix the height at 37.
        QCOMPARE(w.minimumHeight(), 37);
        QCOMPARE(w.maximumHeight(), 37);
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("Chiamata in arrivo"));
        const struct { const char *button; const char *tip; } rows[] = {
            {"btnAnswerCall", "Rispondi"},
            {"btnRefuseCall", "Rifiuta"},
            {"btnTransferCall", "Inoltra chiamata"},
            {"btnIgnoreCall", "Ignora"},
        };
        for (const auto &row : rows) {
            auto *button = child<QPushButton>(w, row.button);
            // The whole rich-text wrapper is compared, so a change to the tooltip markup fails
            // here even when the words stay the same.
            QCOMPARE(button->toolTip(),
                     QStringLiteral("<html><head/><body><p>%1</p></body></html>").arg(QLatin1String(row.tip)));
            QCOMPARE(button->size(), QSize(28, 28));
            QVERIFY2(!button->icon().isNull(), row.button);
            QVERIFY(button->text().isEmpty());
        }
        w.setQueueInfo(QStringLiteral("Coda: Vendite"));
        QCOMPARE(w.getQueueInfo(), QStringLiteral("Coda: Vendite"));
    }

    void buttonsPerMode_data()
    {
        QTest::addColumn<int>("mode");
        // The softphone row never calls setZctiMode, so its expectations describe the state the
        // constructor alone leaves.
        QTest::addColumn<bool>("callsSetZctiMode");
        QTest::addColumn<bool>("phoneApi");
        QTest::addColumn<bool>("answerEnabled");
        QTest::addColumn<bool>("forwardAndIgnoreShown");
        QTest::addColumn<bool>("closes");
        // Two patterns run through the rows: forward and ignore show only in mode 2, and the line
        // closes by itself exactly where answering is disabled. In mode 1 the API flag switches
        // between the two outcomes; in mode 0 it changes nothing.
        QTest::newRow("softphone") << 2 << false << false << true << true << false;
        QTest::newRow("desk phone with API") << 1 << true << true << true << false << false;
        QTest::newRow("desk phone without API") << 1 << true << false << false << false << true;
        QTest::newRow("CTI only") << 0 << true << false << false << false << true;
        QTest::newRow("CTI only, API flag ignored") << 0 << true << true << false << false << true;
    }
    void buttonsPerMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, callsSetZctiMode);
        QFETCH(bool, phoneApi);
        QFETCH(bool, answerEnabled);
        QFETCH(bool, forwardAndIgnoreShown);
        QFETCH(bool, closes);

        wdgIncomingCallLine w(nullptr, mode);
        if (callsSetZctiMode)
            w.setZctiMode(phoneApi);
        // isVisible() is false for children of a window not yet shown, so the button checks below
        // need this call first.
        w.show();

        auto *answer = child<QPushButton>(w, "btnAnswerCall");
        auto *refuse = child<QPushButton>(w, "btnRefuseCall");
        QVERIFY(answer->isVisible());
        QVERIFY(refuse->isVisible());
        QVERIFY(refuse->isEnabled());
        QCOMPARE(answer->isEnabled(), answerEnabled);
        QCOMPARE(child<QPushButton>(w, "btnTransferCall")->isVisible(), forwardAndIgnoreShown);
        QCOMPARE(child<QPushButton>(w, "btnIgnoreCall")->isVisible(), forwardAndIgnoreShown);

        auto *closeTimer = child<QTimer>(w, "closeTimer");
        QCOMPARE(closeTimer->isActive(), closes);
        // The remaining checks need a running close timer, which these rows do not have.
        if (!closes)
            return;
        QVERIFY(closeTimer->isSingleShot());
        QCOMPARE(closeTimer->interval(), 20000);

        QSignalSpy missed(&w, &wdgIncomingCallLine::sigMissedCall);
        // Firing the timer by hand spares the test the 20-second wait. The timeout must report the
        // missed call once, hide the line and leave both timers stopped.
        QVERIFY(fireTimer(closeTimer));
        QCOMPARE(missed.count(), 1);
        QVERIFY(w.isHidden());
        QVERIFY(!closeTimer->isActive());
        // Hidden for good, it no longer restyles itself every second.
        QVERIFY(!child<QTimer>(w, "blinkTimer")->isActive());
    }

    // A line that gives up before it was first shown (its window shows the
    // lines that come into its layout a moment later) stays hidden.
    void gaveUpBeforeShownStaysHidden()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *line = new wdgIncomingCallLine(&window, 0);
        // The window is already visible, so the layout queues the showing of the new line instead
        // of doing it at once. The timeout below therefore comes before that queued show.
        layout->addWidget(line);
        // In mode 0 this call starts the close timer, as the table for buttonsPerMode shows.
        line->setZctiMode(false);
        QVERIFY(fireTimer(child<QTimer>(*line, "closeTimer")));
        // Delivers the layout's queued show. Without this the line would be invisible merely
        // because its turn had not come, and the check would prove nothing.
        QCoreApplication::processEvents();
        QVERIFY(!line->isVisible());
    }

    void blinksRedYellowRed()
    {
        wdgIncomingCallLine w(nullptr, 2);
        w.resize(320, 37);
        auto *timer = child<QTimer>(w, "blinkTimer");
        // The blinking is already running before any show(), so it starts with the construction.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isSingleShot());

        auto *status = child<QLabel>(w, "lblCallStatus");
        auto *callee = child<QLabel>(w, "lblCallee");
        const QColor red(255, 78, 78), yellow(255, 255, 10);

        // The line starts red, and each timeout swaps the two states: white text on red, black
        // text on yellow. Two timeouts bring it back to the start, so the sequence is checked over
        // a full cycle.
        QVERIFY2(calltest::near(background(w), red), qPrintable(background(w).name()));
        QCOMPARE(callee->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(status->font().italic());
        QVERIFY(callee->font().bold());
        QCOMPARE(callee->font().pointSize(), 9);

        QVERIFY(fireTimer(timer));
        QVERIFY2(calltest::near(background(w), yellow), qPrintable(background(w).name()));
        QCOMPARE(callee->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::black));

        QVERIFY(fireTimer(timer));
        QVERIFY2(calltest::near(background(w), red), qPrintable(background(w).name()));
        QCOMPARE(callee->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(timer->isActive());
    }

    void refuseSends_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("buttonsDisabled");
        // In softphone mode the refusal carries the caller text as it was given, prefix included,
        // even though a channel is set. Modes 1 and 0 send the channel instead.
        QTest::newRow("softphone: caller text") << 2 << "SIP/201-00000a" << "0*201" << true;
        QTest::newRow("desk phone: channel") << 1 << "SIP/201-00000a" << "SIP/201-00000a" << false;
        QTest::newRow("CTI only: channel") << 0 << "SIP/305-00000b" << "SIP/305-00000b" << false;
        // A null channel means setLocalChannel is not called at all. The refusal is still sent,
        // with an empty text.
        QTest::newRow("CTI only: no channel known") << 0 << QString() << QString() << false;
    }
    void refuseSends()
    {
        QFETCH(int, mode);
        QFETCH(QString, channel);
        QFETCH(QString, expected);
        QFETCH(bool, buttonsDisabled);

        wdgIncomingCallLine w(nullptr, mode);
        w.setLineId(42);
        w.setCallerNum(QStringLiteral("0*201"));
        // Tells the row without a channel from the others, so that the getter below is also
        // checked on a line that was never given one.
        if (!channel.isNull())
            w.setLocalChannel(channel);
        QCOMPARE(w.getLocalChannel(), channel);
        QSignalSpy refused(&w, &wdgIncomingCallLine::sigRefuseIncomingCall);
        child<QPushButton>(w, "btnRefuseCall")->click();
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toULongLong(), 42ULL);
        QCOMPARE(refused.at(0).at(1).toString(), expected);
        // A refusal in softphone mode disables both refuse and answer, so neither can follow it.
        // In the other modes the refuse button stays usable for another try.
        QCOMPARE(child<QPushButton>(w, "btnRefuseCall")->isEnabled(), !buttonsDisabled);
        if (buttonsDisabled)
            QVERIFY(!child<QPushButton>(w, "btnAnswerCall")->isEnabled());
    }

    void softphoneAnswerOnlyOnce()
    {
        wdgIncomingCallLine w(nullptr, 2);
        w.setLineId(3);
        w.setCallerNum(QStringLiteral("\"Bianchi\"\n204"));
        QSignalSpy answered(&w, &wdgIncomingCallLine::sigAnswerIncomingCall);
        auto *answer = child<QPushButton>(w, "btnAnswerCall");
        answer->click();
        // click() does nothing on a disabled button, so the count stays at 1 because the first
        // click disabled it.
        answer->click();
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toULongLong(), 3ULL);
        QCOMPARE(answered.at(0).at(1).toString(), QStringLiteral("\"Bianchi\"\n204"));
        QVERIFY(!answer->isEnabled());
    }

    void deskPhoneAnswerStaysUsable()
    {
        wdgIncomingCallLine w(nullptr, 1);
        // Without the API flag the answer button is disabled in mode 1, and the click below would
        // send nothing.
        w.setZctiMode(true);
        QSignalSpy answered(&w, &wdgIncomingCallLine::sigAnswerIncomingCall);
        child<QPushButton>(w, "btnAnswerCall")->click();
        QCOMPARE(answered.count(), 1);
        // No setLineId() call was made here; 99999999 is the id a line reports until it gets one.
        QCOMPARE(answered.at(0).at(0).toULongLong(), 99999999ULL);
        QVERIFY(child<QPushButton>(w, "btnAnswerCall")->isEnabled());
    }

    void forwardSendsCallerText()
    {
        wdgIncomingCallLine w(nullptr, 2);
        w.setLineId(5);
        w.setCallerNum(QStringLiteral("0*0223344"));
        QSignalSpy forwarded(&w, &wdgIncomingCallLine::sigTransferIncomingCall);
        child<QPushButton>(w, "btnTransferCall")->click();
        QCOMPARE(forwarded.count(), 1);
        QCOMPARE(forwarded.at(0).at(0).toULongLong(), 5ULL);
        // The prefix goes along with the forward signal, although the label would show only
        // "0223344".
        QCOMPARE(forwarded.at(0).at(1).toString(), QStringLiteral("0*0223344"));
    }

    void notificationType()
    {
        wdgIncomingCallLine w(nullptr, 0);
        // A line reports -1 as long as no type has been set.
        QCOMPARE(w.getCallNotificationType(), -1);
        w.setCallNotificationType(3);
        QCOMPARE(w.getCallNotificationType(), 3);
    }

    void focusDescribesCall()
    {
        wdgIncomingCallLine w(nullptr, 2);
        w.setCallerNum(QStringLiteral("0*201"));
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        // sendEvent delivers the focus event at once, so the test needs neither a shown window nor
        // real keyboard focus. The description uses the displayed number, 201, not the given
        // "0*201".
        QCoreApplication::sendEvent(&w, &event);
        QCOMPARE(w.accessibleDescription(), QStringLiteral("Chiamata in arrivo da 201"));
    }

    // Each button is heard by its tooltip's words, without markup; the one
    // Tab reaches first says the call before its own name.
    void buttonsNamedAndTheCallSaidOnEntry_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("answer") << "btnAnswerCall" << "Rispondi";
        QTest::newRow("refuse") << "btnRefuseCall" << "Rifiuta";
        QTest::newRow("forward") << "btnTransferCall" << "Inoltra chiamata";
        QTest::newRow("ignore") << "btnIgnoreCall" << "Ignora";
    }
    void buttonsNamedAndTheCallSaidOnEntry()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Created before the line on purpose: Qt's default Tab order follows the order of
        // creation, so Tab leads from this field into the line's first button.
        auto *before = new QLineEdit(&window);
        auto *line = new wdgIncomingCallLine(&window, 2);
        layout->addWidget(before);
        layout->addWidget(line);
        line->setCallerNum(QStringLiteral("\"Bob Bianchi\"\n0*201"));
        auto *b = child<QPushButton>(*line, button.toLatin1().constData());
        // Checked before the focus enters the line. For the answer row this gives the plain
        // "Rispondi", while the last check of the test expects the longer name after Tab.
        QCOMPARE(accessibleName(b), name);
        QCOMPARE(calltest::accessibleText(b, QAccessible::Description), name);

        // Key focus needs an active window; the Tab press below is only meaningful once this field
        // really has the focus.
        QVERIFY(calltest::focusInActiveWindow(window, before));
        QTest::keyClick(before, Qt::Key_Tab);
        auto *answer = child<QPushButton>(*line, "btnAnswerCall");
        // Tab lands on the answer button whichever button the row names, so the spoken call is
        // checked in all four rows.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(answer));
        // The caller is flattened for speech: the quotes go, the line break becomes a space and
        // the prefix is dropped, so "Bob Bianchi" over "0*201" is read as "Bob Bianchi 201". The
        // button's own name follows after a comma.
        QCOMPARE(accessibleName(answer), QStringLiteral("Chiamata in arrivo da Bob Bianchi 201, Rispondi"));
    }
};

// Supplies main() with a QApplication, which widgets require. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestIncomingCallLine)
#include "tst_incomingcallline.moc"
