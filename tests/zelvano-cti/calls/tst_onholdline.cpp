// The held-call widget: hold time, texts, the click that asks to resume.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "calls/wdgactiveline.h"
#include "calls/wdgonholdline.h"
#include "calltesthelpers.h"

using calltest::child;

namespace {

// Counts the presses that reach it from its children.
class PressCounter : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestOnHoldLine : public QObject
{
    Q_OBJECT

private slots:
    void holdTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0 << "00:00:00";
        QTest::newRow("one hour two minutes five") << 3725 << "01:02:05";
        QTest::newRow("last second of the day") << 86399 << "23:59:59";
        QTest::newRow("24 hours wrap") << 86400 << "00:00:00";
    }
    void holdTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, shown);
        wdgOnHoldLine w(1, QStringLiteral("SIP/200-1"));
        w.showHoldDuration(seconds);
        QCOMPARE(child<QLabel>(w, "lblCallTimer")->text(), shown);
    }

    void formAndTexts()
    {
        wdgOnHoldLine w(9, QStringLiteral("SIP/305-00000c"));
        QCOMPARE(w.getRemoteChannel(), QStringLiteral("SIP/305-00000c"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Zelvano SoftPhone"));
        QCOMPARE(w.toolTip(), QStringLiteral("Clicca qui per riprendere la chiamata"));
        QCOMPARE(w.minimumHeight(), 37);
        QCOMPARE(w.maximumHeight(), 37);
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->text(), QStringLiteral("Chiamata in attesa"));
        // 120 px, wider only where the status text needs it (see
        // statusShownWhole).
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->minimumWidth(), 120);
        QCOMPARE(child<QLabel>(w, "lblCallTimer")->width(), 100);
        w.setSpeakerName(QStringLiteral("\"<b>Verdi</b>\"\n201"));
        auto *speaker = child<QLabel>(w, "lblSpeaker");
        QCOMPARE(speaker->text(), QStringLiteral("\"<b>Verdi</b>\"\n201"));
        QCOMPARE(speaker->textFormat(), Qt::PlainText);
        QVERIFY(speaker->font().bold());
        w.setAccountInfo(QStringLiteral("2"));
        QCOMPARE(child<QLabel>(w, "lblAccountInfo")->text(), QStringLiteral("SIP Account - 2"));
        QCOMPARE(child<QLabel>(w, "lblAccountInfo")->maximumHeight(), 0);

        w.resize(320, 37);
        const QColor box = calltest::pixelAt(w, 200, 1);
        QVERIFY2(calltest::near(box, QColor(201, 201, 201)), qPrintable(box.name()));
    }

    void press_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("resumes");
        QTest::newRow("left") << int(Qt::LeftButton) << 1;
        QTest::newRow("right") << int(Qt::RightButton) << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
    }
    void press()
    {
        QFETCH(int, button);
        QFETCH(int, resumes);
        PressCounter parent;
        auto *w = new wdgOnHoldLine(77, QString(), &parent);
        parent.resize(340, 60);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QSignalSpy clicked(w, &wdgOnHoldLine::clicked);
        QSignalSpy resume(w, &wdgOnHoldLine::sigHoldCall);
        // Press on the widget itself, not on one of its labels.
        QTest::mousePress(w, Qt::MouseButton(button), Qt::NoModifier, QPoint(2, 18));
        QCOMPARE(clicked.count(), resumes);
        QCOMPARE(resume.count(), resumes);
        if (resumes)
            QCOMPARE(resume.at(0).at(0).toULongLong(), 77ULL);
        QCOMPARE(parent.presses, 1);
    }

    void lineIdCanChange()
    {
        wdgOnHoldLine w(1, QString());
        w.setLineId(12);
        QSignalSpy resume(&w, &wdgOnHoldLine::sigHoldCall);
        w.holdCall();
        QCOMPARE(resume.at(0).at(0).toULongLong(), 12ULL);
    }

    // A held party longer than the line (the window keeps its width): the
    // line does not ask for more room than the window has, the text is
    // shortened before its number, and the tooltip names the party whole.
    void longSpeakerFitsTheLine()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *held = new wdgOnHoldLine(3, QString());
        layout->addWidget(held);
        const QString party =
            QStringLiteral("Bartolomeo Francescantonio Della Valle-Castiglione Bonaventura 00390698765432101");
        held->setSpeakerName(party);
        window.resize(420, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(window.minimumSizeHint().width() <= 420, qPrintable(QString::number(window.minimumSizeHint().width())));
        auto *speaker = child<QLabel>(*held, "lblSpeaker");
        QTRY_VERIFY(speaker->text() != party);
        QVERIFY(speaker->fontMetrics().horizontalAdvance(speaker->text()) <= speaker->contentsRect().width());
        QVERIFY2(speaker->text().endsWith(QStringLiteral(" 00390698765432101")), qPrintable(speaker->text()));
        QCOMPARE(speaker->toolTip(), party);
        // Wide enough, the whole party shows again.
        window.resize(1400, 60);
        QTRY_COMPARE(speaker->text(), party);
        QCOMPARE(speaker->toolTip(), QString());
    }

    // Going on hold must not change the number the user sees: the held line
    // shows the caller text as the same call's active line does, without
    // the outside-line prefix, while keeping nothing else from it.
    void speakerShownAsWhileActive_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("shown");
        QTest::newRow("outside number") << "0*0612345678" << "0612345678";
        QTest::newRow("named outside number") << "\"Rossi Mario\"\n0*0612345678" << "\"Rossi Mario\"\n0612345678";
        QTest::newRow("prefix twice") << "0*0*3401" << "3401";
        QTest::newRow("extension") << "201" << "201";
        QTest::newRow("zero star inside a name") << "\"Lab 0*\"\n0*55" << "\"Lab \"\n55";
    }
    void speakerShownAsWhileActive()
    {
        QFETCH(QString, caller);
        QFETCH(QString, shown);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *active = new wdgActiveLine(4, false, false, 0, -1);
        auto *held = new wdgOnHoldLine(4, QString());
        layout->addWidget(active);
        layout->addWidget(held);
        active->setSpeakerName(caller);
        held->setSpeakerName(caller);
        window.resize(900, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString heldText = child<QLabel>(*held, "lblSpeaker")->text();
        QCOMPARE(heldText, shown);
        QCOMPARE(heldText, child<QLabel>(*active, "lblSpeaker")->text());
        QCOMPARE(child<QLabel>(*held, "lblSpeaker")->toolTip(), QString());

        // Given the focus, the line hands it to its resume button, which says
        // the held party on one line, without quotes.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        held->setFocus(Qt::TabFocusReason);
        auto *resume = child<QPushButton>(*held, "btnResume");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(resume));
        QCOMPARE(calltest::accessibleName(resume),
                 QStringLiteral("Chiamata in attesa da ") + QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('"')).simplified()
                     + QStringLiteral(", Riprendi la chiamata"));
    }

    // The held call's one control is a button the keyboard reaches: Tab
    // from the field before it, then Space or Enter asks to resume.
    void resumedFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }
    void resumedFromTheKeyboard()
    {
        QFETCH(int, key);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        auto *held = new wdgOnHoldLine(7, QString(), &window);
        layout->addWidget(before);
        layout->addWidget(held);
        held->setSpeakerName(QStringLiteral("202"));
        QVERIFY(calltest::focusInActiveWindow(window, before));
        QSignalSpy resume(held, qOverload<qulonglong>(&wdgOnHoldLine::sigHoldCall));
        QTest::keyClick(before, Qt::Key_Tab);
        auto *button = child<QPushButton>(*held, "btnResume");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(button));
        QCOMPARE(calltest::accessibleName(button), QStringLiteral("Chiamata in attesa da 202, Riprendi la chiamata"));
        QTest::keyClick(button, Qt::Key(key));
        QTRY_COMPARE(resume.count(), 1);
        QCOMPARE(resume.at(0).at(0).toULongLong(), 7ULL);
    }

    // The status is 120 px wide; a text wider than that in the line's font
    // (a font that runs wider than the one the line was drawn for) widens it
    // rather than being cut, in every language.
    void statusShownWhole_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("form") << QString();
        QTest::newRow("english") << QStringLiteral("Call on hold");
        QTest::newRow("spanish") << QStringLiteral("Llamada en espera");
    }
    void statusShownWhole()
    {
        QFETCH(QString, status);
        wdgOnHoldLine w(1, QString());
        w.setSpeakerName(QStringLiteral("\"Mario Rossi\"\n200"));
        auto *label = child<QLabel>(w, "lblCallStatus");
        if (!status.isEmpty())
            label->setText(status);
        w.resize(520, 37);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (label->fontMetrics().horizontalAdvance(label->text()) <= 120)
            QCOMPARE(label->width(), 120);
        const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect room = label->contentsRect();
        const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 needs %2x%3 in %4x%5")
                                .arg(label->text())
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(room.width())
                                .arg(room.height())));
    }

    // The label is no stop of its own: the focus the line gets goes to its
    // one control.
    void focusMovesToTheResumeButton()
    {
        wdgOnHoldLine w(1, QString());
        w.setSpeakerName(QStringLiteral("201"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(child<QLabel>(w, "lblCallStatus")->focusPolicy(), Qt::NoFocus);
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&w, &event);
        auto *resume = child<QPushButton>(w, "btnResume");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(resume));
        QCOMPARE(calltest::accessibleName(resume), QStringLiteral("Chiamata in attesa da 201, Riprendi la chiamata"));
    }
};

QTEST_MAIN(TestOnHoldLine)
#include "tst_onholdline.moc"
