// The booked-call widget: texts, colour, the cancel button.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "calls/wdgbookedline.h"
#include "calltesthelpers.h"

using calltest::child;

// Builds the booked-call widget afresh in both tests, drives it through its setters or a simulated
// click, and reads the outcome from its named child widgets. The first test goes from values and
// texts to tooltips, sizes and a painted pixel; the second follows the cancel button to the signal
// it raises.
class TestBookedLine : public QObject
{
    Q_OBJECT

private slots:
    void textsAndLook()
    {
        wdgBookedLine w;
        QCOMPARE(w.getBookedExten(), -1);
        w.setBookedExten(201);
        QCOMPARE(w.getBookedExten(), 201);
        w.setSpeakerText(QStringLiteral("Rossi <i>Mario</i>"));
        w.setNumberText(QStringLiteral("201"));
        // The setters cross over the label names: the number lands in lblSpeaker and the speaker
        // text in lblAccountInfo, whose plain-text format leaves the tags visible as typed.
        QCOMPARE(child<QLabel>(w, "lblSpeaker")->text(), QStringLiteral("201"));
        QCOMPARE(child<QLabel>(w, "lblAccountInfo")->text(), QStringLiteral("Rossi <i>Mario</i>"));
        QCOMPARE(child<QLabel>(w, "lblAccountInfo")->textFormat(), Qt::PlainText);
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("Chiamata Prenotata"));
        QCOMPARE(w.toolTip(), QStringLiteral("Clicca qui per riprendere la chiamata"));
        QCOMPARE(w.maximumHeight(), 33);

        auto *cancel = child<QPushButton>(w, "btBookingCancel");
        QCOMPARE(cancel->toolTip(),
                 QStringLiteral("<html><head/><body><p>Cancella prenotazione</p></body></html>"));
        QCOMPARE(cancel->size(), QSize(28, 28));
        QVERIFY(!cancel->icon().isNull());

        w.resize(421, 33);
        const QColor box = calltest::pixelAt(w, 200, 1);
        QVERIFY2(calltest::near(box, QColor(85, 171, 255)), qPrintable(box.name()));
    }

    void cancelButtonAsksToCancel()
    {
        wdgBookedLine w;
        QSignalSpy cancel(&w, &wdgBookedLine::sigCancelCallBooking);
        child<QPushButton>(w, "btBookingCancel")->click();
        QCOMPARE(cancel.count(), 1);
        // The signal carries no arguments, so a receiver must learn the extension some other way.
        QCOMPARE(cancel.at(0).count(), 0);
    }
};

QTEST_MAIN(TestBookedLine)
#include "tst_bookedline.moc"
