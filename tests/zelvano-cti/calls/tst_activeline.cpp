// The active-line widget: buttons per mode, API, status and role; status
// texts and colours; timers; the signals of every button.
#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "calls/wdgactiveline.h"
#include "calltesthelpers.h"

using calltest::child;
using calltest::accessibleName;
using calltest::fireTimer;

namespace {

// One letter per button, in the order of the button row.
const struct { char letter; const char *name; } kButtons[] = {
    {'U', "btnUnattendTransfer"}, {'T', "btnTransfer"}, {'P', "btnParkCall"}, {'H', "btnHold"},
    {'R', "btnRec"},              {'X', "btnHangup"},   {'C', "btnCancelTransfer"}, {'D', "btnDualRing"},
};

// Gives the letters of the buttons that are not hidden, in the order of kButtons. It asks
// isHidden() and not isVisible(), because most lines here are never shown on screen and
// isVisible() would then be false for every button.
QString shownButtons(wdgActiveLine &w)
{
    QString letters;
    for (const auto &b : kButtons) {
        if (!child<QPushButton>(w, b.name)->isHidden())
            letters += QLatin1Char(b.letter);
    }
    return letters;
}

// The subset of shownButtons() that also reacts to a click. A softphone line that is starting
// shows "UTPHRX" but gives "X" here, as only hanging up is possible.
QString usableButtons(wdgActiveLine &w)
{
    QString letters;
    for (const auto &b : kButtons) {
        auto *button = child<QPushButton>(w, b.name);
        if (!button->isHidden() && button->isEnabled())
            letters += QLatin1Char(b.letter);
    }
    return letters;
}

// The box colours of the states, compared through near(), which allows each channel to be 12 off.
const QColor kGreen(102, 255, 153), kYellow(255, 255, 0), kOrange(255, 170, 0), kRed(255, 75, 75);

// Gives the line a fixed size first, so that the point (150, 1) is always in the upper edge of the
// box, halfway along and clear of the controls. The line keeps that size afterwards.
QColor boxColour(wdgActiveLine &w)
{
    w.resize(310, 90);
    return calltest::pixelAt(w, 150, 1);
}

} // namespace

// Drives a line through its public calls, its named child widgets and its signals. The
// constructor's first argument is the mode (0 CTI only, 1 desk phone, 2 softphone), followed by
// dual ring and the desk phone's API; the last one is the role, 1 for a consultation call and -1
// for an ordinary one. Timers are fired by hand, so no test waits for a real interval.
class TestActiveLine : public QObject
{
    Q_OBJECT

private slots:
    // Steps: "built" (constructor only), "starting" (status 0), "answered"
    // (status 1, then established, as the main window does), "transfer"
    // (answered, then status 2), "ended" (answered, then status 3).
    void buttons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("dualRing");
        QTest::addColumn<bool>("api");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("step");
        // Both texts hold button letters in the order of kButtons, so "UTPHRXC" also fixes the
        // order in which the helpers collect them, and usable can never hold a letter that shown
        // lacks.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("usable");
        QTest::addColumn<bool>("levelBar");

        QTest::newRow("softphone built") << 2 << false << false << -1 << "built" << "UTPHRX" << "UTPHRX" << true;
        // In softphone mode the dual-ring button is there only when the setting is on.
        QTest::newRow("softphone with dual ring") << 2 << true << false << -1 << "built" << "UTPHRXD" << "UTPHRXD" << true;
        QTest::newRow("softphone starting") << 2 << false << false << -1 << "starting" << "UTPHRX" << "X" << true;
        // The cancel button joins the softphone's row once the call is answered and is gone again
        // when it has ended.
        QTest::newRow("softphone answered") << 2 << false << false << -1 << "answered" << "UTPHRXC" << "UTPHRXC" << true;
        QTest::newRow("softphone transfer") << 2 << false << false << -1 << "transfer" << "UTPHRXC" << "XC" << true;
        QTest::newRow("softphone ended") << 2 << false << false << -1 << "ended" << "UTPHRX" << "X" << true;
        // Dual ring is on in the three CTI-only rows to show that it makes no difference: hanging
        // up stays the only button.
        QTest::newRow("CTI only built") << 0 << true << false << -1 << "built" << "X" << "X" << false;
        QTest::newRow("CTI only answered") << 0 << true << false << -1 << "answered" << "X" << "X" << false;
        QTest::newRow("CTI only transfer") << 0 << true << false << -1 << "transfer" << "X" << "X" << false;
        // With the API the cancel and dual-ring buttons are shown from the start. With dual ring
        // off, D is shown but cannot be used before the call is answered; with it on, D is usable
        // at once.
        QTest::newRow("desk phone with API built") << 1 << false << true << -1 << "built" << "UTPHRXCD" << "UTPHRXC" << false;
        QTest::newRow("desk phone with API and dual ring") << 1 << true << true << -1 << "built" << "UTPHRXCD" << "UTPHRXCD" << false;
        QTest::newRow("desk phone with API answered") << 1 << false << true << -1 << "answered" << "UTPHRXCD" << "UTPHRXCD" << false;
        QTest::newRow("desk phone with API transfer") << 1 << false << true << -1 << "transfer" << "UTPHRXCD" << "XCD" << false;
        // Without the API hold, record, cancel and dual ring are missing, even with dual ring on.
        // Once answered, only the blind transfer and hanging up stay usable.
        QTest::newRow("desk phone without API built") << 1 << true << false << -1 << "built" << "UTPX" << "UTPX" << false;
        QTest::newRow("desk phone without API answered") << 1 << true << false << -1 << "answered" << "UTPX" << "UX" << false;
        QTest::newRow("desk phone without API transfer") << 1 << true << false << -1 << "transfer" << "UTPX" << "X" << false;
        // A consultation call keeps only transfer and hang-up, and cancel once answered. Its
        // transfer button completes the transfer, see consultationCompletesTransfer().
        QTest::newRow("consultation starting") << 2 << true << false << 1 << "starting" << "TX" << "X" << true;
        QTest::newRow("consultation answered") << 2 << true << false << 1 << "answered" << "TXC" << "TXC" << true;
        QTest::newRow("consultation transfer") << 2 << true << false << 1 << "transfer" << "TXC" << "XC" << true;
    }
    void buttons()
    {
        QFETCH(int, mode);
        QFETCH(bool, dualRing);
        QFETCH(bool, api);
        QFETCH(int, role);
        QFETCH(QString, step);
        QFETCH(QString, shown);
        QFETCH(QString, usable);
        QFETCH(bool, levelBar);

        wdgActiveLine w(mode, dualRing, api, 0, role);
        // The step "built" enters neither branch, so its rows check what the constructor alone
        // leaves behind.
        if (step == QLatin1String("starting")) {
            w.setCallStatus(0);
        } else if (step != QLatin1String("built")) {
            w.setCallStatus(1);
            // Being established is told apart from the status, so both calls are needed for an
            // answered line. The steps "transfer" and "ended" start from that state, not from a
            // new line.
            w.setCallEstablished(mode, api);
            if (step == QLatin1String("transfer"))
                w.setCallStatus(2);
            else if (step == QLatin1String("ended"))
                w.setCallStatus(3);
        }
        QCOMPARE(shownButtons(w), shown);
        QCOMPARE(usableButtons(w), usable);
        QCOMPARE(!child<QProgressBar>(w, "barPeakLevel")->isHidden(), levelBar);
    }

    void statusLook_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("box");
        QTest::addColumn<QColor>("textColour");
        QTest::newRow("starting") << 0 << "Avvio chiamata..." << kYellow << QColor(0x38, 0x38, 0x38);
        QTest::newRow("in progress") << 1 << "Ch. in corso" << kGreen << QColor(0x38, 0x38, 0x38);
        QTest::newRow("transfer") << 2 << "Trasf. in corso" << kOrange << QColor(0x38, 0x38, 0x38);
        QTest::newRow("finished") << 3 << "Ch. conclusa" << kRed << QColor(Qt::white);
        // The error status sets the colours but no text, so the constructor's text is still there;
        // showErrorMessage() is what brings a text of its own.
        QTest::newRow("error keeps the text") << -1 << "In connessione..." << kRed << QColor(Qt::white);
        // 7 stands for a status the line does not know: it empties the text and takes the colours
        // of a call in progress.
        QTest::newRow("unknown clears the text") << 7 << "" << kGreen << QColor(0x38, 0x38, 0x38);
    }
    void statusLook()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QColor, box);
        QFETCH(QColor, textColour);
        wdgActiveLine w(2, false, false, 1, -1);
        w.setSpeakerName(QStringLiteral("201"));
        w.setCallStatus(status);
        // The line reports the status it was given, even one it does not know.
        QCOMPARE(w.getCallStatus(), status);
        auto *label = child<QLabel>(w, "lblCallStatus");
        QCOMPARE(label->text(), text);
        // The box is measured as rendered, while the text colour below is read from the label's
        // palette, where no pixel of a letter has to be found.
        const QColor shown = boxColour(w);
        QVERIFY2(calltest::near(shown, box), qPrintable(shown.name()));
        QCOMPARE(child<QLabel>(w, "lblSpeaker")->palette().color(QPalette::WindowText), textColour);
        QVERIFY(label->font().italic());
        QCOMPARE(label->font().pointSize(), 9);
        QVERIFY(child<QLabel>(w, "lblSpeaker")->font().bold());
    }

    // Status 0 leaves only hanging up usable. The unknown status after it must not bring the other
    // buttons back, although it does clear the text.
    void unknownStatusLeavesButtons()
    {
        wdgActiveLine w(2, false, false, 0, -1);
        w.setCallStatus(0);
        w.setCallStatus(7);
        QCOMPARE(usableButtons(w), QStringLiteral("X"));
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QString());
    }

    void formTexts()
    {
        wdgActiveLine w(2, true, false, 1, -1);
        QCOMPARE(w.windowTitle(), QStringLiteral("Zelvano SoftPhone"));
        // Minimum and maximum are equal, so a layout can change the width of a line but not its
        // height.
        QCOMPARE(w.minimumHeight(), 90);
        QCOMPARE(w.maximumHeight(), 90);
        const struct { const char *name; const char *tip; } rows[] = {
            {"btnUnattendTransfer", "<html><head/><body><p>Inoltra la chiamata<br/>senza offerta</p></body></html>"},
            {"btnTransfer", "<html><head/><body><p>Trasferisci la chiamata<br/>con offerta</p></body></html>"},
            {"btnParkCall", "<html><head/><body><p>Parcheggia la chiamata</p></body></html>"},
            {"btnHold", "<html><head/><body><p>Metti in pausa<br/>la chiamata</p></body></html>"},
            {"btnRec", "<html><head/><body><p>Registra la chiamata</p></body></html>"},
            {"btnHangup", "<html><head/><body><p>Chiudi la chiamata</p></body></html>"},
            {"btnCancelTransfer", "Annulla trasferimento della chiamata"},
            {"btnDualRing", "<html><head/><body><p>Trasferisci sul cellulare</p></body></html>"},
        };
        for (const auto &row : rows) {
            // child() finds hidden buttons too and ends the program when a name is missing, so
            // this also guards the object names that the other tests rely on.
            auto *button = child<QPushButton>(w, row.name);
            QCOMPARE(button->toolTip(), QString::fromUtf8(row.tip));
            QCOMPARE(button->size(), QSize(28, 28));
            QVERIFY2(!button->icon().isNull(), row.name);
        }
        // The text before a first status is set; the row "error keeps the text" of
        // statusLook_data() counts on it.
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("In connessione..."));
    }

    // Each button shows its own picture; a second line shares the pictures
    // the first one decoded.
    void buttonPictures()
    {
        const struct { const char *name; const char *path; } rows[] = {
            {"btnUnattendTransfer", ":/images/UnattendedTransferActiveCall.png"},
            {"btnTransfer", ":/images/TransferActiveCall.png"},
            {"btnParkCall", ":/images/ParkActiveCall.png"},
            {"btnHold", ":/images/HoldActiveCallWhite.png"},
            {"btnRec", ":/images/RecActiveCall.png"},
            {"btnHangup", ":/images/HangupActiveCall.png"},
            {"btnCancelTransfer", ":/images/CancelTransferActiveCall.png"},
            {"btnDualRing", ":/images/mobilePhone.png"},
        };
        wdgActiveLine first(2, true, false, 1, -1);
        // Another mode on purpose: the pictures are shared between lines of different kinds, and
        // hidden buttons have theirs as well.
        wdgActiveLine second(0, false, false, 1, -1);
        for (const auto &row : rows) {
            const QIcon shown = child<QPushButton>(first, row.name)->icon();
            const QImage file(QString::fromLatin1(row.path));
            // A wrong path gives a null image, which is reported here by its path before the
            // comparisons below can mislead.
            QVERIFY2(!file.isNull(), row.path);
            // QIcon scales a picture down to the size asked for, so the icon must hold the file's
            // own size for the comparison pixel by pixel to mean something.
            QVERIFY2(shown.availableSizes().contains(file.size()), row.name);
            // A pixmap keeps its picture premultiplied, so the file's picture
            // is compared in that form, pixel for pixel. Back in straight
            // alpha the comparison would measure the conversion's rounding,
            // not the picture: a semi-transparent pixel's colour comes back
            // one off, in pixels that depend on the processor's vector unit.
            QCOMPARE(shown.pixmap(file.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     file.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            // Equal keys mean that both icons share the same data; two separate decodings of one
            // file would look alike but have different keys.
            QCOMPARE(child<QPushButton>(second, row.name)->icon().cacheKey(), shown.cacheKey());
        }
    }

    void speakerAndTexts()
    {
        wdgActiveLine w(2, false, false, 0, -1);
        w.setLineId(4);
        // The caller carries markup and a "0*" before the number. The line hands the text back
        // unchanged, but shows the number as 0612345678 and the tags as plain characters.
        const QString caller = QStringLiteral("\"Rossi <b>Mario</b>\"\n0*0612345678");
        w.setSpeakerName(caller);
        QCOMPARE(w.getSpeakerName(), caller);
        auto *speaker = child<QLabel>(w, "lblSpeaker");
        QCOMPARE(speaker->text(), QStringLiteral("\"Rossi <b>Mario</b>\"\n0612345678"));
        // Plain text keeps a caller's name from being read as markup: with automatic detection the
        // tags would vanish and the name would turn bold.
        QCOMPARE(speaker->textFormat(), Qt::PlainText);

        w.setQueueInfo(QStringLiteral("Coda: Assistenza"));
        QCOMPARE(w.getQueueInfo(), QStringLiteral("Coda: Assistenza"));
        QCOMPARE(child<QLabel>(w, "lblQueueInfo")->text(), QStringLiteral("Coda: Assistenza"));
        w.setRemoteNum(QStringLiteral("0612345678"));
        QCOMPARE(w.getRemoteNum(), QStringLiteral("0612345678"));

        // Starting a transfer moves the status to 2 and puts the number into the text; ending it
        // goes back to status 1 and its usual text, so no separate setCallStatus() is needed.
        w.setTransferInProgress(true, QStringLiteral("204"));
        QCOMPARE(w.getCallStatus(), 2);
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("Trasferimento a 204 in corso"));
        w.setTransferInProgress(false, QString());
        QCOMPARE(w.getCallStatus(), 1);
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("Ch. in corso"));

        w.setPeakLevel(42);
        QCOMPARE(child<QProgressBar>(w, "barPeakLevel")->value(), 42);
    }

    // A caller longer than the line (the window keeps its width): the line
    // does not ask for more room than the window has, the text is shortened
    // and the whole caller is in the tooltip; the number stays whole.
    void longSpeakerFitsTheLine_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        // The start of the text that must survive: the whole number and the first name after it.
        // Where exactly the rest is cut depends on the font.
        QTest::newRow("number then name")
            << "00390698765432101 - Bartolomeo Francescantonio Della Valle-Castiglione Bonaventura"
            << "00390698765432101 - Bartolomeo";
        // The text has two rows here and the long one is the first. The expected part starts with
        // the line break, which shows that the number fills the second row whole and without its
        // "0*".
        QTest::newRow("name, number below")
            << "\"Bartolomeo Francescantonio Della Valle-Castiglione Bonaventura\"\n0*00390698765432101"
            << "\n00390698765432101";
    }
    void longSpeakerFitsTheLine()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *line = new wdgActiveLine(1, false, false, 1, -1);
        // The layout makes the line a child of the window, which deletes it at the end of the
        // test.
        layout->addWidget(line);
        line->setCallStatus(1);
        line->setSpeakerName(given);
        window.resize(420, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A layout does not let a window become narrower than its minimum, so a label that asked
        // for its whole text would push the window past 420.
        QVERIFY2(window.minimumSizeHint().width() <= 420, qPrintable(QString::number(window.minimumSizeHint().width())));
        QCOMPARE(window.width(), 420);
        auto *speaker = child<QLabel>(*line, "lblSpeaker");
        // What the label would show with enough room: the given text without the "0*" mark. The
        // tooltip is expected in this form too.
        const QString whole = QString(given).remove(QStringLiteral("0*"));
        // The text can be shortened only when the label has got its width from the layout, so the
        // change is waited for.
        QTRY_VERIFY(speaker->text() != whole);
        // Each row is measured by itself, because the width of the label limits the longest row
        // and not the sum of both.
        for (const QString &row : speaker->text().split(QLatin1Char('\n')))
            QVERIFY2(speaker->fontMetrics().horizontalAdvance(row) <= speaker->contentsRect().width(), qPrintable(row));
        QVERIFY2(speaker->text().contains(kept), qPrintable(speaker->text()));
        QCOMPARE(speaker->toolTip(), whole);
        // The shortening is for display only: the line still gives back the text it was handed,
        // "0*" included.
        QCOMPARE(line->getSpeakerName(), given);
        // Wide enough, the whole caller shows again.
        window.resize(1400, 120);
        // The label has to work from the whole text again when it grows; shortening what is
        // already shortened could never bring the name back. The tooltip goes, as nothing is
        // hidden any more.
        QTRY_COMPARE(speaker->text(), whole);
        QCOMPARE(speaker->toolTip(), QString());
    }

    // A queue name longer than the room of the queue text ends in an
    // ellipsis (it was cut mid-letter at the label's edge); the tooltip and
    // the line's record keep it whole.
    void longQueueInfoEndsInAnEllipsis()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *line = new wdgActiveLine(2, false, false, 1, -1);
        layout->addWidget(line);
        line->setCallStatus(1);
        line->setSpeakerName(QStringLiteral("201"));
        const QString queue = QStringLiteral("Coda: Assistenza clienti premium Lombardia");
        line->setQueueInfo(queue);
        window.resize(440, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *label = child<QLabel>(*line, "lblQueueInfo");
        // The label gets its final width during layout, so the shortened text may arrive a moment
        // after the window is exposed.
        QTRY_VERIFY(label->text() != queue);
        // 0x2026 is the ellipsis as a single character, not three dots.
        QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
        // An ellipsis alone would also pass the check above; this one asks that a useful part of
        // the name is still there.
        QVERIFY2(label->text().startsWith(QStringLiteral("Coda: Assist")), qPrintable(label->text()));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QCOMPARE(label->toolTip(), queue);
        QCOMPARE(line->getQueueInfo(), queue);
        // A short name shows whole, without a tooltip; a long one after it
        // still gets the whole room of the queue text.
        line->setQueueInfo(QStringLiteral("Coda: Vendite"));
        QCOMPARE(label->text(), QStringLiteral("Coda: Vendite"));
        QCOMPARE(label->toolTip(), QString());
        // Lets the event loop lay the window out for the short name, so that the label has had the
        // chance to shrink before the long name comes back.
        QTest::qWait(20);
        line->setQueueInfo(queue);
        // Waits until the label is wider than the short name needs. A label that kept the short
        // name's width would cut the long one far too early.
        QTRY_VERIFY(label->width() > label->fontMetrics().horizontalAdvance(QStringLiteral("Coda: Vendite")));
        QVERIFY2(label->text().startsWith(QStringLiteral("Coda: Assist")), qPrintable(label->text()));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
    }

    void duration_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0 << "00:00:00";
        // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds.
        QTest::newRow("3725") << 3725 << "01:02:05";
        // 90000 seconds are 25 hours: the hours start again after 24, so 01 is shown.
        QTest::newRow("past a day") << 90000 << "01:00:00";
    }
    void duration()
    {
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        wdgActiveLine w(2, false, false, 1, -1);
        w.showCallDuration(seconds);
        QCOMPARE(child<QLabel>(w, "lblCallTimer")->text(), shown);
    }

    void channels()
    {
        wdgActiveLine w(0, false, false, 1, -1);
        w.setCallChannels(QStringLiteral("SIP/200-01"), QStringLiteral("SIP/trunk-02"));
        QCOMPARE(w.getRemoteChannel(), QStringLiteral("SIP/trunk-02"));
        // An empty name means "not known" and leaves the stored channel alone, so one channel can
        // be updated without losing the other.
        w.setCallChannels(QString(), QString());
        QCOMPARE(w.getRemoteChannel(), QStringLiteral("SIP/trunk-02"));

        QSignalSpy ami(&w, &wdgActiveLine::sigAmiAskForParkCall);
        w.setCallChannels(QStringLiteral("SIP/200-03"), QString());
        // Called by its name through the meta-object, which works whatever the access of the slot
        // is.
        QMetaObject::invokeMethod(&w, "askForParkCall");
        QCOMPARE(ami.count(), 1);
        // The signal carries the new first channel and the remote one from the first call, which
        // the empty text did not overwrite.
        QCOMPARE(ami.at(0).at(0).toString(), QStringLiteral("SIP/200-03"));
        QCOMPARE(ami.at(0).at(1).toString(), QStringLiteral("SIP/trunk-02"));
    }

    void park_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("api");
        // True when parking is asked for by the line's id, false when it is asked for by the two
        // channel names.
        QTest::addColumn<bool>("byLine");
        QTest::newRow("softphone") << 2 << false << true;
        QTest::newRow("desk phone with API") << 1 << true << true;
        QTest::newRow("desk phone without API") << 1 << false << false;
    }
    void park()
    {
        QFETCH(int, mode);
        QFETCH(bool, api);
        QFETCH(bool, byLine);
        wdgActiveLine w(mode, false, api, 1, -1);
        w.setLineId(11);
        w.setCallChannels(QStringLiteral("SIP/200-0a"), QStringLiteral("SIP/301-0b"));
        w.setCallStatus(1);
        w.setCallEstablished(mode, api);
        QSignalSpy byLineSpy(&w, &wdgActiveLine::sigAskForParkCall);
        QSignalSpy amiSpy(&w, &wdgActiveLine::sigAmiAskForParkCall);
        // On a desk phone without the API the button is disabled once the call is answered, and
        // click() does nothing on a disabled button. Enabling it here lets all three rows test the
        // signal.
        child<QPushButton>(w, "btnParkCall")->setEnabled(true);
        child<QPushButton>(w, "btnParkCall")->click();
        // Exactly one of the two signals may come: both together would ask for the same call to be
        // parked twice.
        QCOMPARE(byLineSpy.count(), byLine ? 1 : 0);
        QCOMPARE(amiSpy.count(), byLine ? 0 : 1);
        if (byLine) {
            QCOMPARE(byLineSpy.at(0).at(0).toULongLong(), 11ULL);
        } else {
            QCOMPARE(amiSpy.at(0).at(0).toString(), QStringLiteral("SIP/200-0a"));
            QCOMPARE(amiSpy.at(0).at(1).toString(), QStringLiteral("SIP/301-0b"));
        }
    }

    void buttonSignals()
    {
        wdgActiveLine w(2, true, false, 0, -1);
        // An id different from the mode, the status and the other arguments used here, so that a
        // signal carrying the wrong value stands out.
        w.setLineId(6);
        w.setCallStatus(1);
        w.setCallEstablished(2, false);

        QSignalSpy hold(&w, &wdgActiveLine::sigHoldCall);
        child<QPushButton>(w, "btnHold")->click();
        QCOMPARE(hold.count(), 1);
        QCOMPARE(hold.at(0).at(0).toULongLong(), 6ULL);
        QCOMPARE(hold.at(0).at(1).toBool(), false);

        QSignalSpy record(&w, &wdgActiveLine::sigRecordCall);
        child<QPushButton>(w, "btnRec")->click();
        QCOMPARE(record.count(), 1);
        QCOMPARE(record.at(0).at(0).toULongLong(), 6ULL);

        QSignalSpy attended(&w, &wdgActiveLine::sigAskForTransferEstablishedCall);
        // The transfer button has two possible signals, chosen by the role. Both are watched, so
        // that an ordinary call is seen to ask for a transfer and not to complete one.
        QSignalSpy complete(&w, &wdgActiveLine::sigCompleteCallTransfer);
        child<QPushButton>(w, "btnTransfer")->click();
        QCOMPARE(attended.count(), 1);
        QCOMPARE(attended.at(0).at(0).toULongLong(), 6ULL);
        QCOMPARE(complete.count(), 0);

        QSignalSpy blind(&w, &wdgActiveLine::sigAskForUnattendedTransfer);
        child<QPushButton>(w, "btnUnattendTransfer")->click();
        QCOMPARE(blind.count(), 1);
        QCOMPARE(blind.at(0).at(0).toULongLong(), 6ULL);

        QSignalSpy dual(&w, &wdgActiveLine::sigDualRingTriggered);
        child<QPushButton>(w, "btnDualRing")->click();
        QCOMPARE(dual.count(), 1);

        // Cancelling belongs to a transfer in progress, so the line is put into that state first.
        w.setCallStatus(2);
        QSignalSpy cancel(&w, &wdgActiveLine::sigCancelTransferRequested);
        child<QPushButton>(w, "btnCancelTransfer")->click();
        QCOMPARE(cancel.count(), 1);
        QCOMPARE(cancel.at(0).at(0).toULongLong(), 6ULL);
        // The click itself takes the line back to "in progress"; the test sets no status after it.
        QCOMPARE(w.getCallStatus(), 1);

        QSignalSpy level(&w, &wdgActiveLine::sigChangeLineLevel);
        QMetaObject::invokeMethod(&w, "changeLineLevel", Q_ARG(int, 80));
        QCOMPARE(level.count(), 1);
        QCOMPARE(level.at(0).at(0).toInt(), 6);
        QCOMPARE(level.at(0).at(1).toInt(), 80);

        // Comes last, because after hanging up the line no longer counts as established, as
        // peakLevelOnlyWhileEstablished() shows.
        QSignalSpy hangup(&w, &wdgActiveLine::sigHangupCall);
        child<QPushButton>(w, "btnHangup")->click();
        QCOMPARE(hangup.count(), 1);
        QCOMPARE(hangup.at(0).at(0).toULongLong(), 6ULL);
    }

    void consultationCompletesTransfer()
    {
        // The role 1 at the end makes this a consultation call: the same button now finishes the
        // transfer instead of asking for a target.
        wdgActiveLine w(2, false, false, 0, 1);
        w.setLineId(8);
        w.setCallStatus(1);
        w.setCallEstablished(2, false);
        QSignalSpy attended(&w, &wdgActiveLine::sigAskForTransferEstablishedCall);
        QSignalSpy complete(&w, &wdgActiveLine::sigCompleteCallTransfer);
        child<QPushButton>(w, "btnTransfer")->click();
        QCOMPARE(complete.count(), 1);
        // The signal has no arguments, so whoever receives it has to know which two calls belong
        // together.
        QCOMPARE(complete.at(0).count(), 0);
        QCOMPARE(attended.count(), 0);
    }

    void ctiOnlyHangup()
    {
        // No line id is set here, and the signal of the CTI-only line carries 99999999.
        wdgActiveLine w(0, false, false, 0, -1);
        QSignalSpy hangup(&w, &wdgActiveLine::sigHangupCall);
        child<QPushButton>(w, "btnHangup")->click();
        QCOMPARE(hangup.count(), 1);
        QCOMPARE(hangup.at(0).at(0).toULongLong(), 99999999ULL);
    }

    void durationTimer()
    {
        wdgActiveLine w(2, false, false, 0, -1);
        w.setLineId(3);
        auto *timer = child<QTimer>(w, "callTimer");
        QVERIFY(!timer->isActive());
        w.setCallStatus(1);
        w.setCallEstablished(2, false);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);
        QSignalSpy duration(&w, &wdgActiveLine::sigRequesteCallDuration);
        // fireTimer() returns false for a timer that is not running, so the second call also
        // proves that the timer repeats: a single-shot one would have stopped after the first.
        QVERIFY(fireTimer(timer));
        QVERIFY(fireTimer(timer));
        QCOMPARE(duration.count(), 2);
        QCOMPARE(duration.at(0).at(0).toInt(), 3);
        w.stopCallTimer();
        QVERIFY(!timer->isActive());
    }

    // A blind transfer sent stops the duration (the line is to go); the
    // transfer called off with the orange button, the call goes on and its
    // duration with it. It stood still under "Ch. in corso".
    void cancelledTransferRunsTheDurationAgain()
    {
        wdgActiveLine w(2, false, false, 0, -1);
        w.setLineId(4);
        auto *timer = child<QTimer>(w, "callTimer");
        w.setCallStatus(1);
        w.setCallEstablished(2, false);
        w.setTransferInProgress(true, QStringLiteral("203"));
        // The clock is stopped by a call of its own, after the transfer has begun; the cancel
        // button has to undo this as well as the status.
        w.stopCallTimer();
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("Trasferimento a 203 in corso"));

        child<QPushButton>(w, "btnCancelTransfer")->click();
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("Ch. in corso"));
        QVERIFY(timer->isActive());
        QSignalSpy duration(&w, &wdgActiveLine::sigRequesteCallDuration);
        QVERIFY(fireTimer(timer));
        QCOMPARE(duration.count(), 1);
        QCOMPARE(duration.at(0).at(0).toInt(), 4);

        // A call that never got through has no duration to run.
        wdgActiveLine dialling(2, false, false, 0, -1);
        // Goes to the transfer status without setCallEstablished(). Cancelling then must not start
        // a clock, although it leaves the same status as for an answered call.
        dialling.setCallStatus(2);
        child<QPushButton>(dialling, "btnCancelTransfer")->click();
        QVERIFY(!child<QTimer>(dialling, "callTimer")->isActive());
    }

    void peakLevelOnlyWhileEstablished()
    {
        wdgActiveLine w(2, false, false, 0, -1);
        w.setLineId(2);
        auto *timer = child<QTimer>(w, "peakLevelTimer");
        // The timer may run before the call is established. It then fires without a signal, so the
        // first check below expects 0.
        w.startPeakLevelTimer();
        QCOMPARE(timer->interval(), 100);
        QSignalSpy peak(&w, &wdgActiveLine::sigRequestOutgoingPeakLevel);
        QVERIFY(fireTimer(timer));
        QCOMPARE(peak.count(), 0);
        w.setCallStatus(1);
        w.setCallEstablished(2, false);
        QVERIFY(fireTimer(timer));
        QCOMPARE(peak.count(), 1);
        QCOMPARE(peak.at(0).at(0).toInt(), 2);
        child<QPushButton>(w, "btnHangup")->click();
        // Hanging up leaves the timer running, which is why fireTimer() still succeeds. What stops
        // is the request: the count stays at 1.
        QVERIFY(fireTimer(timer));
        QCOMPARE(peak.count(), 1);
    }

    void errorShownThenClosed()
    {
        wdgActiveLine w(2, false, false, 0, -1);
        w.setLineId(5);
        w.setCallStatus(0);
        w.showErrorMessage(QStringLiteral("Occupato (486)"));
        // showErrorMessage() sets the error status itself and replaces the status text with the
        // message.
        QCOMPARE(w.getCallStatus(), -1);
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("Occupato (486)"));
        const QColor shown = boxColour(w);
        QVERIFY2(calltest::near(shown, kRed), qPrintable(shown.name()));

        auto *timer = child<QTimer>(w, "errorDisplayTimer");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 5000);
        QSignalSpy closing(&w, &wdgActiveLine::sigErrorDisplayTimerTimeout);
        QVERIFY(fireTimer(timer));
        // After its 5 seconds the line does not close itself: it tells its owner, by id, that the
        // error has been shown long enough.
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closing.at(0).at(0).toULongLong(), 5ULL);
        // The timer is single-shot, so the owner hears of the timeout once.
        QVERIFY(!timer->isActive());
    }

    // An icon button is heard by its tooltip's words, never as a bare
    // "button", and its description carries no markup.
    void buttonsNamedByTheirTooltips_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        // The tooltip "Inoltra la chiamata<br/>senza offerta" becomes one sentence: the tags are
        // dropped and the line break turns into a space.
        QTest::newRow("blind transfer") << "btnUnattendTransfer" << "Inoltra la chiamata senza offerta";
        QTest::newRow("attended transfer") << "btnTransfer" << "Trasferisci la chiamata con offerta";
        QTest::newRow("park") << "btnParkCall" << "Parcheggia la chiamata";
        QTest::newRow("hold") << "btnHold" << "Metti in pausa la chiamata";
        QTest::newRow("record") << "btnRec" << "Registra la chiamata";
        QTest::newRow("hang up") << "btnHangup" << "Chiudi la chiamata";
        QTest::newRow("cancel transfer") << "btnCancelTransfer" << "Annulla trasferimento della chiamata";
        QTest::newRow("dual ring") << "btnDualRing" << "Trasferisci sul cellulare";
    }
    void buttonsNamedByTheirTooltips()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        wdgActiveLine w(2, true, false, 1, -1);
        auto *b = child<QPushButton>(w, button.toLatin1().constData());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(b);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        // Qt offers a widget's tooltip as its description when none is set, and that would bring
        // the tags along; the plain text is expected here too.
        QCOMPARE(accessible->text(QAccessible::Description), name);
    }

    // Whichever way the keyboard enters the line, the control it lands on
    // says the line's state and party first; the next control says only
    // its own name, and the first one has its own name back.
    void keyboardEntryNamesTheLine_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("nextName");
        QTest::newRow("softphone, Tab") << 2 << false << "btnUnattendTransfer"
                                        << "Ch. in corso con Bob Bianchi 201, Inoltra la chiamata senza offerta"
                                        << "btnTransfer" << "Trasferisci la chiamata con offerta";
        // Coming from below, the first control met is the hang-up button, and the next one is the
        // record button before it.
        QTest::newRow("softphone, Shift+Tab") << 2 << true << "btnHangup"
                                              << "Ch. in corso con Bob Bianchi 201, Chiudi la chiamata"
                                              << "btnRec" << "Registra la chiamata";
        // The only button of a CTI-only line is both the first and the last, so the next Tab
        // leaves the line for the field after it. The null name says that this field's own name is
        // not checked.
        QTest::newRow("CTI only, Tab") << 0 << false << "btnHangup"
                                       << "Ch. in corso con Bob Bianchi 201, Chiudi la chiamata" << "after"
                                       << QString();
    }
    void keyboardEntryNamesTheLine()
    {
        QFETCH(int, mode);
        QFETCH(bool, backwards);
        QFETCH(QString, entered);
        QFETCH(QString, entryName);
        QFETCH(QString, next);
        QFETCH(QString, nextName);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        before->setObjectName(QStringLiteral("before"));
        // The line is created between the two fields, because Qt's Tab order follows the order of
        // creation; the layout only decides the positions.
        auto *line = new wdgActiveLine(mode, false, false, 1, -1, &window);
        auto *after = new QLineEdit(&window);
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(before);
        layout->addWidget(line);
        layout->addWidget(after);
        line->setCallStatus(1);
        // Heard as "Bob Bianchi 201": the quotes, the line break and the "0*" mark are left out of
        // the spoken name.
        line->setSpeakerName(QStringLiteral("\"Bob Bianchi\"\n0*201"));
        QLineEdit *start = backwards ? after : before;
        QVERIFY(calltest::focusInActiveWindow(window, start));
        // A real key press is needed, since the line tells a keyboard entry from other ways of
        // getting the focus by its reason.
        QTest::keyClick(start, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), entered);
        QCOMPARE(accessibleName(focused), entryName);

        QTest::keyClick(focused, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
        if (!nextName.isNull())
            QCOMPARE(accessibleName(QApplication::focusWidget()), nextName);
        // Cuts the expected text after its first ", ", so "Ch. in corso con Bob Bianchi 201,
        // Chiudi la chiamata" leaves "Chiudi la chiamata": the button that lost the focus must
        // drop the call's part.
        QCOMPARE(accessibleName(focused), entryName.section(QStringLiteral(", "), 1));
    }

    // The call's state changes while the user is on the line: the control
    // with the focus says the new state.
    void stateChangeHeardOnTheLine()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *line = new wdgActiveLine(2, false, false, 0, -1);
        layout->addWidget(line);
        line->setCallStatus(0);
        line->setSpeakerName(QStringLiteral("204"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *hangup = child<QPushButton>(*line, "btnHangup");
        // The Tab reason makes this count as a keyboard entry, which is what puts the call's state
        // in front of the button's name.
        hangup->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(hangup));
        QCOMPARE(accessibleName(hangup), QStringLiteral("Avvio chiamata... con 204, Chiudi la chiamata"));
        line->setCallStatus(1);
        // The focus has not moved since the last check, so the name must have been renewed by the
        // change of status itself.
        QCOMPARE(accessibleName(hangup), QStringLiteral("Ch. in corso con 204, Chiudi la chiamata"));
        line->setTransferInProgress(true, QStringLiteral("203"));
        // The state is taken from the text on display, so the transfer's target is heard before
        // the party of the call.
        QCOMPARE(accessibleName(hangup), QStringLiteral("Trasferimento a 203 in corso con 204, Chiudi la chiamata"));
    }

    // The focus given to the line itself goes on to its first control that
    // is there: in CTI-only mode the blind-transfer button is hidden.
    void focusOnTheLineGoesToItsFirstControl_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("first");
        QTest::newRow("softphone") << 2 << "btnUnattendTransfer";
        QTest::newRow("CTI only") << 0 << "btnHangup";
    }
    void focusOnTheLineGoesToItsFirstControl()
    {
        QFETCH(int, mode);
        QFETCH(QString, first);
        wdgActiveLine w(mode, false, false, 0, -1);
        w.setCallStatus(1);
        w.setSpeakerName(QStringLiteral("0*201"));
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Lets the line itself accept the focus, so that the test can see it being passed on.
        w.setFocusPolicy(Qt::StrongFocus);
        w.setFocus(Qt::OtherFocusReason);
        // Waits until the focus is on some other widget. The null check comes first because for a
        // moment no widget may have the focus.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != &w);
        QCOMPARE(QApplication::focusWidget()->objectName(), first);
        // Focus that arrives through the line counts as entering it, so the button says the state
        // and the party first, with "0*201" read as 201.
        QVERIFY(accessibleName(QApplication::focusWidget()).startsWith(QStringLiteral("Ch. in corso con 201, ")));
    }
};

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestActiveLine)
#include "tst_activeline.moc"
