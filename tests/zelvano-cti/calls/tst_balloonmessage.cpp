// The call balloon: buttons and logo per kind and mode, placement from the
// screen's available area, stacking, slide in and out, auto-hide, signals
// and self-deletion.
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "app/steadyclock.h"
#include "calls/wdgballoonmessage.h"
#include "calls/zpclickablelabel.h"
#include "calltesthelpers.h"

using calltest::child;
using calltest::fireTimer;
using calltest::MoveRecorder;

namespace {

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Runs an animation to its end at once.
void finish(QPropertyAnimation *animation)
{
    QVERIFY(animation->state() == QAbstractAnimation::Running);
    animation->setCurrentTime(animation->duration());
}

bool sameImage(const QPixmap &a, const QString &resource)
{
    return a.toImage() == QPixmap(resource).toImage();
}

// The centre of a button on the screen, where the balloon stands now.
QPoint screenCentre(wdgBalloonMessage &b, const char *button)
{
    QWidget *w = child<QPushButton>(b, button);
    return b.geometry().topLeft() + w->mapTo(&b, w->rect().center());
}

// A left click at a point of the screen as the platform delivers it: to
// whatever of the balloon stands there when it arrives, with the place
// within it taken from where the balloon stands then. Returns what took it
// (null: nothing of the balloon's).
QWidget *clickAtScreen(wdgBalloonMessage &b, const QPoint &screenPoint)
{
    const QPoint inBalloon = screenPoint - b.geometry().topLeft();
    QWidget *under = b.childAt(inBalloon);
    if (!under)
        return nullptr;
    const QPoint local = inBalloon - under->mapTo(&b, QPoint(0, 0));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, local, screenPoint, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        qApp->notify(under, &event);
    }
    return under;
}

// Which of the ringing balloon's signals went out: "answer", "refuse",
// "forward", "ignore", joined by commas; empty for none.
class ActionSpy
{
public:
    explicit ActionSpy(wdgBalloonMessage &b)
        : m_answer(&b, &wdgBalloonMessage::sigAnswerAudioCallSelected),
          m_refuse(&b, &wdgBalloonMessage::sigRefuseCallSelected),
          m_forward(&b, &wdgBalloonMessage::sigTransferIncomingCall),
          m_ignore(&b, &wdgBalloonMessage::sigIgnoreCallSelected)
    {
    }
    QString acted() const
    {
        QStringList names;
        const std::pair<const QSignalSpy *, const char *> spies[] = {
            {&m_answer, "answer"}, {&m_refuse, "refuse"}, {&m_forward, "forward"}, {&m_ignore, "ignore"}};
        for (const auto &spy : spies) {
            for (int i = 0; i < spy.first->count(); ++i)
                names << QLatin1String(spy.second);
        }
        return names.join(QLatin1Char(','));
    }

private:
    QSignalSpy m_answer, m_refuse, m_forward, m_ignore;
};

} // namespace

class TestBalloonMessage : public QObject
{
    Q_OBJECT

    // The balloon's clock, in milliseconds: the tests let time pass in step
    // with the slides they drive.
    qint64 m_now = 0;

    // Lets the clock run on by ms in frames of 16 ms, as on a screen, with
    // the slide (started at slideStart) at the same time, while it runs.
    void advance(QPropertyAnimation *slide, qint64 slideStart, int ms)
    {
        const qint64 until = m_now + ms;
        while (m_now < until) {
            m_now = qMin(m_now + 16, until);
            if (slide && slide->state() == QAbstractAnimation::Running)
                slide->setCurrentTime(int(qMin<qint64>(m_now - slideStart, slide->duration())));
        }
    }

    // A balloon moved by the window manager (as the platform reports it),
    // once it has been told of the move.
    static bool placeElsewhere(wdgBalloonMessage &b, const QPoint &place)
    {
        calltest::MoveRecorder moves(b);
        b.windowHandle()->setPosition(place);
        return QTest::qWaitFor([&] { return moves.seen.contains(place); });
    }

private slots:
    void init()
    {
        m_now = 1000;
        SteadyClock::setForTesting([this] { return m_now; });
    }
    void cleanup()
    {
        SteadyClock::setForTesting({});
    }

    void buttonsPerKindAndMode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("enableCalls");
        // Letters: A answer/call, R refuse, F forward, I ignore.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("usable");
        QTest::addColumn<QString>("logo");
        QTest::newRow("number to call") << 1 << 2 << false << "A" << "A" << ":/images/ZelvanoPhoneLogo.png";
        QTest::newRow("number to call, CTI only") << 1 << 0 << false << "A" << "A" << ":/images/ZelvanoPhoneLogo.png";
        QTest::newRow("ringing, softphone") << 0 << 2 << false << "ARFI" << "ARFI" << ":/images/ZelvanoPhoneLogo.png";
        QTest::newRow("ringing, desk phone with API") << 0 << 1 << true << "AR" << "AR" << ":/images/ZelvanoCTILogo.png";
        QTest::newRow("ringing, desk phone without API") << 0 << 1 << false << "AR" << "R" << ":/images/ZelvanoCTILogo.png";
        QTest::newRow("ringing, CTI only") << 0 << 0 << false << "AR" << "R" << ":/images/ZelvanoCTILogo.png";
    }
    void buttonsPerKindAndMode()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(bool, enableCalls);
        QFETCH(QString, shown);
        QFETCH(QString, usable);
        QFETCH(QString, logo);

        wdgBalloonMessage b(mode, QStringLiteral("204"), kind, 4);
        if (enableCalls)
            b.enableCallButtons();
        const struct { char letter; const char *name; } buttons[] = {
            {'A', "lblStartAudioCall"}, {'R', "lblHangup"}, {'F', "lblTransferCall"}, {'I', "lblIgnoreCall"}};
        QString isShown, isUsable;
        for (const auto &button : buttons) {
            auto *w = child<QPushButton>(b, button.name);
            QCOMPARE(w->size(), QSize(28, 28));
            if (w->isHidden())
                continue;
            isShown += QLatin1Char(button.letter);
            if (w->isEnabled())
                isUsable += QLatin1Char(button.letter);
        }
        QCOMPARE(isShown, shown);
        QCOMPARE(isUsable, usable);
        QVERIFY(sameImage(child<ZPClickableLabel>(b, "lblLogo")->pixmap(Qt::ReturnByValue), logo));
    }

    void formAndWindow()
    {
        wdgBalloonMessage b(2, QStringLiteral("204"), 0, 1);
        QCOMPARE(b.size(), QSize(200, 100));
        QVERIFY(b.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(b.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(b.testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(b.focusPolicy(), Qt::NoFocus);
        QVERIFY(b.isHidden());
        auto *logo = child<ZPClickableLabel>(b, "lblLogo");
        QCOMPARE(logo->toolTip(), QStringLiteral("Visita il sito di ZelvanoPBX!"));
        QCOMPARE(logo->size(), QSize(100, 15));
        QCOMPARE(child<QPushButton>(b, "lblIgnoreCall")->toolTip(),
                 QStringLiteral("<html><head/><body><p>Ignora la chiamata</p></body></html>"));
        auto *msg = child<QLabel>(b, "lblMsg");
        QCOMPARE(msg->text(), QStringLiteral("Message"));
        b.setMsgtext(QStringLiteral("\"<img src='http://x/y'>\"\n204"));
        QCOMPARE(msg->textFormat(), Qt::PlainText);
        QCOMPARE(msg->text(), QStringLiteral("\"<img src='http://x/y'>\"\n204"));
        b.setQueueInfo(QStringLiteral("Coda: Vendite"));
        QCOMPARE(child<QLabel>(b, "lblQueueInfo")->text(), QStringLiteral("Coda: Vendite"));
        QCOMPARE(child<QLabel>(b, "lblQueueInfo")->textFormat(), Qt::PlainText);

        // The balloon picture is its background.
        b.resize(200, 100);
        const QColor corner = b.grab().toImage().pixelColor(100, 50);
        QVERIFY2(corner.blue() > corner.red(), qPrintable(corner.name()));
    }

    void slidesFromTheScreenEdge()
    {
        const QRect area = availableArea();
        wdgBalloonMessage b(0, QStringLiteral("204"), 0, 9);
        QCOMPARE(b.pos(), QPoint(area.x() + area.width(), area.y() + area.height() - 100));
        b.setVerticalOffset(0);
        b.startShowAnimation();
        QVERIFY(b.isVisible());
        auto *show = child<QPropertyAnimation>(b, "showAnimation");
        QCOMPARE(show->duration(), 500);
        QCOMPARE(show->propertyName(), QByteArray("geometry"));
        QCOMPARE(show->endValue().toRect(),
                 QRect(area.x() + area.width() - 210, area.y() + area.height() - 100, 200, 100));
        finish(show);
        QCOMPARE(b.pos(), QPoint(area.x() + area.width() - 210, area.y() + area.height() - 100));
    }

    // The window manager places the balloon after its slide has ended where
    // it was mapped, half way in (seen on a busy desktop): it goes back to
    // its rest. One that keeps moving it is not fought for ever, and a
    // balloon sliding out is left where its slide has it. The balloon's
    // own place is read once it has been told of each move.
    void goesBackToItsRestWhenMovedAway()
    {
        wdgBalloonMessage b(2, QStringLiteral("204"), 0, 9);
        b.setVerticalOffset(1);
        b.startShowAnimation();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        finish(child<QPropertyAnimation>(b, "showAnimation"));
        const QPoint rest = b.pos();
        const QPoint midway = rest + QPoint(190, 0);
        MoveRecorder moves(b);
        const auto placeElsewhere = [&](const QPoint &place) {
            moves.seen.clear();
            b.windowHandle()->setPosition(place);
            return QTest::qWaitFor([&] { return moves.seen.contains(place); });
        };

        QVERIFY(placeElsewhere(midway));
        QCOMPARE(b.pos(), rest);
        QTRY_COMPARE(b.windowHandle()->position(), rest);

        for (int i = 0; i < 4; ++i) {
            QVERIFY(placeElsewhere(midway + QPoint(0, -i)));
            QCOMPARE(b.pos(), i < 2 ? rest : midway + QPoint(0, -i));
        }

        wdgBalloonMessage leaving(2, QStringLiteral("205"), 0, 10);
        leaving.startShowAnimation();
        QVERIFY(QTest::qWaitForWindowExposed(&leaving));
        finish(child<QPropertyAnimation>(leaving, "showAnimation"));
        leaving.startHideAnimation();
        child<QPropertyAnimation>(leaving, "hideAnimation")->pause();
        MoveRecorder leavingMoves(leaving);
        leaving.windowHandle()->setPosition(midway);
        QTRY_VERIFY(leavingMoves.seen.contains(midway));
        QCOMPARE(leaving.pos(), midway);
    }

    void stacksUpwards()
    {
        wdgBalloonMessage first(2, QStringLiteral("201"), 0, 1);
        wdgBalloonMessage third(2, QStringLiteral("203"), 0, 3);
        first.setVerticalOffset(0);
        third.setVerticalOffset(2);
        QCOMPARE(third.x(), first.x());
        QCOMPARE(third.y(), first.y() - 200);
        // The move is relative: a second call moves again.
        third.setVerticalOffset(1);
        QCOMPARE(third.y(), first.y() - 300);
    }

    void autoHide_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("hidesItself");
        QTest::newRow("ringing, softphone stays") << 0 << 2 << false;
        QTest::newRow("ringing, desk phone") << 0 << 1 << true;
        QTest::newRow("ringing, CTI only") << 0 << 0 << true;
        QTest::newRow("number to call, softphone") << 1 << 2 << true;
    }
    void autoHide()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(bool, hidesItself);
        QPointer<wdgBalloonMessage> b = new wdgBalloonMessage(mode, QStringLiteral("204"), kind, 12);
        b->startShowAnimation();
        finish(child<QPropertyAnimation>(*b, "showAnimation"));
        auto *timer = child<QTimer>(*b, "autoHideTimer");
        QCOMPARE(timer->isActive(), hidesItself);
        if (!hidesItself) {
            delete b;
            return;
        }
        QCOMPARE(timer->interval(), 5000);
        QSignalSpy closing(b.data(), &wdgBalloonMessage::sigBaloonMsgClosing);
        const QRect rest = b->geometry();
        QVERIFY(fireTimer(timer));
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closing.at(0).at(0).toULongLong(), 12ULL);
        auto *hide = child<QPropertyAnimation>(*b, "hideAnimation");
        QCOMPARE(hide->duration(), 500);
        QCOMPARE(hide->endValue().toRect(), rest.translated(210, 0));
        finish(hide);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.isNull());
    }

    void numberToCallDialsWithPrefix()
    {
        QPointer<wdgBalloonMessage> b = new wdgBalloonMessage(2, QStringLiteral("204"), 1, 204);
        b->startShowAnimation();
        QSignalSpy call(b.data(), &wdgBalloonMessage::sigStartAudioCallSelected);
        QSignalSpy answer(b.data(), &wdgBalloonMessage::sigAnswerAudioCallSelected);
        QSignalSpy closing(b.data(), &wdgBalloonMessage::sigBaloonMsgClosing);
        auto *button = child<QPushButton>(*b, "lblStartAudioCall");
        button->click();
        button->click();
        QCOMPARE(call.count(), 1);
        QCOMPARE(call.at(0).at(0).toString(), QStringLiteral("0*204"));
        QCOMPARE(answer.count(), 0);
        QVERIFY(!button->isEnabled());
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closing.at(0).at(0).toULongLong(), 204ULL);
        // The slide-in stops when the slide-out starts.
        QCOMPARE(child<QPropertyAnimation>(*b, "showAnimation")->state(), QAbstractAnimation::Stopped);
        finish(child<QPropertyAnimation>(*b, "hideAnimation"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.isNull());
    }

    void ringingButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("disablesItself");
        QTest::newRow("answer") << "lblStartAudioCall" << "answer" << true;
        QTest::newRow("refuse") << "lblHangup" << "refuse" << true;
        QTest::newRow("forward") << "lblTransferCall" << "forward" << false;
        QTest::newRow("ignore") << "lblIgnoreCall" << "ignore" << false;
    }
    void ringingButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, signal);
        QFETCH(bool, disablesItself);
        wdgBalloonMessage b(2, QStringLiteral("\"Rossi\"\n0612345678"), 0, 31);
        b.startShowAnimation();
        QSignalSpy answer(&b, &wdgBalloonMessage::sigAnswerAudioCallSelected);
        QSignalSpy refuse(&b, &wdgBalloonMessage::sigRefuseCallSelected);
        QSignalSpy forward(&b, &wdgBalloonMessage::sigTransferIncomingCall);
        QSignalSpy ignore(&b, &wdgBalloonMessage::sigIgnoreCallSelected);
        QSignalSpy closing(&b, &wdgBalloonMessage::sigBaloonMsgClosing);
        auto *w = child<QPushButton>(b, qPrintable(button));
        w->click();
        if (disablesItself) {
            QVERIFY(!w->isEnabled());
            w->click();
        }
        QSignalSpy *expected = signal == QLatin1String("answer")   ? &answer
                               : signal == QLatin1String("refuse") ? &refuse
                               : signal == QLatin1String("forward") ? &forward
                                                                    : &ignore;
        for (QSignalSpy *spy : {&answer, &refuse, &forward, &ignore})
            QCOMPARE(spy->count(), spy == expected ? 1 : 0);
        QCOMPARE(expected->at(0).at(0).toULongLong(), 31ULL);
        QCOMPARE(expected->at(0).at(1).toString(), QStringLiteral("\"Rossi\"\n0612345678"));
        QCOMPARE(closing.count(), 1);
    }

    void clickWhileSlidingLandsOnNoOtherButton_data()
    {
        QTest::addColumn<bool>("slidingIn");
        // The one the user aims at, and the one that passes under the
        // pointer by the time the click is handled.
        QTest::addColumn<QString>("aimed");
        QTest::addColumn<QString>("passing");
        QTest::newRow("sliding in: refuse passes where answer was") << true << "lblStartAudioCall" << "lblHangup";
        QTest::newRow("sliding out: answer passes where refuse was") << false << "lblHangup" << "lblStartAudioCall";
    }
    // The balloon slides in from the right for half a second with its
    // refuse button 29 px right of the answer button: a receptionist who
    // clicked the green button as it appeared hit refuse (9 calls of 38 in a
    // day), and the caller heard busy. While the balloon slides, a click
    // takes none of its buttons; at rest it takes the one under the pointer.
    void clickWhileSlidingLandsOnNoOtherButton()
    {
        QFETCH(bool, slidingIn);
        QFETCH(QString, aimed);
        QFETCH(QString, passing);
        wdgBalloonMessage b(2, QStringLiteral("0612345678"), 0, 7);
        b.setVerticalOffset(0);
        b.startShowAnimation();
        QPropertyAnimation *slide = child<QPropertyAnimation>(b, "showAnimation");
        if (!slidingIn) {
            finish(slide);
            b.startHideAnimation();
            slide = child<QPropertyAnimation>(b, "hideAnimation");
        }
        QSignalSpy answer(&b, &wdgBalloonMessage::sigAnswerAudioCallSelected);
        QSignalSpy refuse(&b, &wdgBalloonMessage::sigRefuseCallSelected);

        // Where the user sees the button, a fifth of the way in.
        slide->setCurrentTime(100);
        auto *target = child<QPushButton>(b, qPrintable(aimed));
        const QPoint seen = target->mapToGlobal(target->rect().center());
        // The slide goes on until the other button is under the pointer.
        QWidget *under = nullptr;
        for (int ms = 100; ms < slide->duration() && under != child<QPushButton>(b, qPrintable(passing)); ms += 5) {
            slide->setCurrentTime(ms);
            under = b.childAt(b.mapFromGlobal(seen));
        }
        QCOMPARE(under, child<QPushButton>(b, qPrintable(passing)));
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(seen));
        QTest::mouseDClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(seen));
        QCOMPARE(answer.count(), 0);
        QCOMPARE(refuse.count(), 0);
        if (!slidingIn)
            return;

        // At rest the button under the pointer takes the click, once it has
        // stood there for a reaction time.
        finish(slide);
        m_now += wdgBalloonMessage::AimMs;
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(answer.count(), 1);
        QCOMPARE(answer.first().first().toULongLong(), 7ULL);
        QCOMPARE(refuse.count(), 0);
    }

    void aimedClickActsOnlyOnTheButtonAimedAt_data()
    {
        QTest::addColumn<int>("mode");
        // "answer", "refuse", or "left of answer" (on the balloon, beside
        // its first button).
        QTest::addColumn<QString>("aimedAt");
        // How far the balloon still had to slide when the person aimed; 0:
        // at rest, for restedMs by then.
        QTest::addColumn<int>("pxBeforeRest");
        QTest::addColumn<int>("restedMs");
        // From the aim to the click's arrival.
        QTest::addColumn<int>("reactionMs");
        QTest::addColumn<QString>("acted");
        // Aimed while it slides: by the time the click arrives another
        // button, or the aimed one only just, stands under the pointer.
        QTest::newRow("answer 40 px before rest, 0.12 s later") << 2 << "answer" << 40 << 0 << 120 << "";
        QTest::newRow("answer 40 px before rest, 0.25 s later") << 2 << "answer" << 40 << 0 << 250 << "";
        QTest::newRow("answer 30 px before rest, 0.12 s later, desk phone") << 1 << "answer" << 30 << 0 << 120 << "";
        QTest::newRow("answer 30 px before rest, 0.05 s later: in the slide") << 2 << "answer" << 30 << 0 << 50 << "";
        QTest::newRow("answer 10 px before rest, 0.05 s later") << 2 << "answer" << 10 << 0 << 50 << "";
        QTest::newRow("answer 10 px before rest, 0.25 s later") << 2 << "answer" << 10 << 0 << 250 << "";
        QTest::newRow("refuse 40 px before rest, 0.12 s later") << 2 << "refuse" << 40 << 0 << 120 << "";
        QTest::newRow("refuse 30 px before rest, 0.25 s later, desk phone") << 1 << "refuse" << 30 << 0 << 250 << "";
        QTest::newRow("refuse 10 px before rest, 0.05 s later") << 2 << "refuse" << 10 << 0 << 50 << "";
        QTest::newRow("left of answer 20 px before rest, 0.15 s later") << 2 << "left of answer" << 20 << 0 << 150 << "";
        // Aimed just as it stopped: it slid within the reaction time.
        QTest::newRow("answer at rest for 0.05 s, 0.12 s later") << 2 << "answer" << 0 << 50 << 120 << "";
        // Aimed at a balloon standing still.
        QTest::newRow("answer at rest for 0.2 s, 0.12 s later") << 2 << "answer" << 0 << 200 << 120 << "answer";
        QTest::newRow("refuse at rest for 0.2 s, 0.12 s later") << 2 << "refuse" << 0 << 200 << 120 << "refuse";
        QTest::newRow("answer at rest for 0.2 s, 0.12 s later, desk phone") << 1 << "answer" << 0 << 200 << 120 << "answer";
        QTest::newRow("answer long at rest, 0.2 s later") << 2 << "answer" << 0 << 4000 << 200 << "answer";
        QTest::newRow("refuse long at rest, 0.2 s later, desk phone") << 1 << "refuse" << 0 << 4000 << 200 << "refuse";
        QTest::newRow("left of answer long at rest") << 2 << "left of answer" << 0 << 4000 << 150 << "";
    }
    // The balloon slides in from the right for half a second; a person
    // aims at a button where they see it and the click arrives a reaction
    // time later. Aimed in the last 30-45 px of the slide, it arrived after
    // the slide had stopped, on the refuse button 29 px right of the answer
    // button, and cut callers off. A press takes a button only when that
    // button has stood under the pointer for the last AimMs.
    void aimedClickActsOnlyOnTheButtonAimedAt()
    {
        QFETCH(int, mode);
        QFETCH(QString, aimedAt);
        QFETCH(int, pxBeforeRest);
        QFETCH(int, restedMs);
        QFETCH(int, reactionMs);
        QFETCH(QString, acted);

        wdgBalloonMessage b(mode, QStringLiteral("0612345678"), 0, 7);
        if (mode == 1)
            b.enableCallButtons();
        b.setVerticalOffset(0);
        b.startShowAnimation();
        auto *slide = child<QPropertyAnimation>(b, "showAnimation");
        const qint64 slideStart = m_now;
        slide->setCurrentTime(0);
        const QPoint rest = slide->endValue().toRect().topLeft();
        ActionSpy spy(b);

        if (pxBeforeRest > 0) {
            while (b.x() - rest.x() > pxBeforeRest)
                advance(slide, slideStart, 1);
            QVERIFY(slide->state() == QAbstractAnimation::Running);
        } else {
            advance(slide, slideStart, slide->duration() + restedMs);
            QCOMPARE(b.pos(), rest);
        }
        const QPoint answer = screenCentre(b, "lblStartAudioCall");
        const QPoint aim = aimedAt == QLatin1String("answer") ? answer
                           : aimedAt == QLatin1String("refuse")
                               ? screenCentre(b, "lblHangup")
                               : answer - QPoint(child<QPushButton>(b, "lblStartAudioCall")->width() / 2 + 3, 0);
        advance(slide, slideStart, reactionMs);
        clickAtScreen(b, aim);
        QCOMPARE(spy.acted(), acted);
    }

    void clickAimedWhileMovedAwayDoesNothing_data()
    {
        // Where the window manager puts the balloon, in steps of the
        // distance from the answer button to the refuse button (to the
        // right); the balloon goes back to its rest at once unless it has
        // already done so as often as it does.
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("keptAway");
        // The person aimed at the answer button where it stood away, and
        // the window manager put it back before the click arrived.
        QTest::addColumn<bool>("aimedWhileAway");
        QTest::newRow("moved one button left and kept there: refuse under the aim") << -1 << true << false;
        QTest::newRow("aimed while it stood one button right, then put back: refuse under the aim")
            << 1 << true << true;
        QTest::newRow("moved left and back at once: answer under the aim again") << -1 << false << false;
    }
    // The window manager moves the balloon at rest (late, on a busy
    // desktop, or as someone drags it) just before a click: the button that
    // stands under the pointer when the click arrives did not stand there a
    // reaction time before, and takes nothing. Once the balloon has stood
    // still for that long, a click takes the button under it.
    void clickAimedWhileMovedAwayDoesNothing()
    {
        QFETCH(int, steps);
        QFETCH(bool, keptAway);
        QFETCH(bool, aimedWhileAway);

        wdgBalloonMessage b(2, QStringLiteral("0612345678"), 0, 9);
        b.setVerticalOffset(0);
        b.startShowAnimation();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        auto *slide = child<QPropertyAnimation>(b, "showAnimation");
        finish(slide);
        const QPoint rest = b.pos();
        const int step = screenCentre(b, "lblHangup").x() - screenCentre(b, "lblStartAudioCall").x();
        const QPoint away = rest + QPoint(steps * step, 0);
        if (keptAway) {
            // It has gone back as often as it does.
            for (int i = 1; i <= 3; ++i) {
                QVERIFY(placeElsewhere(b, rest + QPoint(0, -i)));
                QCOMPARE(b.pos(), rest);
            }
        }
        m_now += 2000;
        ActionSpy spy(b);

        QPoint aim = screenCentre(b, "lblStartAudioCall");
        m_now += 50;
        QVERIFY(placeElsewhere(b, away));
        const QPoint stands = keptAway ? away : rest;
        QCOMPARE(b.pos(), stands);
        if (aimedWhileAway) {
            m_now += 50;
            aim = screenCentre(b, "lblStartAudioCall");
            m_now += 50;
            QVERIFY(placeElsewhere(b, rest));
            QCOMPARE(b.pos(), rest);
        }
        QTRY_COMPARE(b.windowHandle()->position(), b.pos());
        m_now += 100;
        QVERIFY(clickAtScreen(b, aim));
        QCOMPARE(spy.acted(), QString());

        // Standing still a reaction time, it takes the click aimed at it.
        m_now += wdgBalloonMessage::AimMs;
        QCOMPARE(clickAtScreen(b, screenCentre(b, "lblStartAudioCall")), child<QPushButton>(b, "lblStartAudioCall"));
        QCOMPARE(spy.acted(), QStringLiteral("answer"));
    }

    void numberCanBeReplaced()
    {
        wdgBalloonMessage b(2, QStringLiteral("201"), 0, 2);
        b.setNumToCall(QStringLiteral("305"));
        QSignalSpy ignore(&b, &wdgBalloonMessage::sigIgnoreCallSelected);
        child<QPushButton>(b, "lblIgnoreCall")->click();
        QCOMPARE(ignore.at(0).at(1).toString(), QStringLiteral("305"));
    }

    void repeatedSlideOutsEachAnnounceClosing()
    {
        wdgBalloonMessage b(0, QStringLiteral("201"), 0, 2);
        b.startShowAnimation();
        QSignalSpy closing(&b, &wdgBalloonMessage::sigBaloonMsgClosing);
        child<QPushButton>(b, "lblHangup")->click();
        b.startHideAnimation();
        QCOMPARE(closing.count(), 2);
    }

    // A call over elsewhere while its balloon still slides in: the balloon
    // goes at once (announcing it once); at rest, it slides out.
    void dismissedWhileSlidingInGoesAtOnce()
    {
        QPointer<wdgBalloonMessage> b = new wdgBalloonMessage(0, QStringLiteral("201"), 0, 5);
        b->startShowAnimation();
        QSignalSpy closing(b.data(), &wdgBalloonMessage::sigBaloonMsgClosing);
        b->dismiss();
        QCOMPARE(closing.count(), 1);
        QCOMPARE(closing.first().first().toULongLong(), 5ULL);
        QVERIFY(!b->isVisible());
        QCOMPARE(child<QPropertyAnimation>(*b, "hideAnimation")->state(), QAbstractAnimation::Stopped);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b);
    }

    void dismissedAtRestSlidesOut()
    {
        wdgBalloonMessage b(0, QStringLiteral("201"), 0, 6);
        b.startShowAnimation();
        finish(child<QPropertyAnimation>(b, "showAnimation"));
        QSignalSpy closing(&b, &wdgBalloonMessage::sigBaloonMsgClosing);
        b.dismiss();
        QCOMPARE(closing.count(), 1);
        QVERIFY(b.isVisible());
        QCOMPARE(child<QPropertyAnimation>(b, "hideAnimation")->state(), QAbstractAnimation::Running);
    }

    void longCallerFitsItsBalloon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short name") << QStringLiteral("Anna Rossi");
        QTest::newRow("long name") << QStringLiteral("Studio Associato Bevilacqua Santorini e Figli");
    }

    // A name and its number on one line: the name gives way, the number
    // stays whole.
    void numberAfterALongNameStaysWhole()
    {
        wdgBalloonMessage b(2, QStringLiteral("34712345678"), 0, 1);
        b.setMsgtext(QStringLiteral("Chiamata in arrivo da\nStudio Associato Bevilacqua Santorini e Figli 34712345678"));
        const QStringList lines = child<QLabel>(b, "lblMsg")->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Studio")));
        QVERIFY(lines.at(1).endsWith(QChar(0x2026) + QStringLiteral(" 34712345678")));
    }

    // Three lines above the buttons at the balloon's fixed size: every line
    // shows, the number whole; a name too long ends in an ellipsis.
    void longCallerFitsItsBalloon()
    {
        QFETCH(QString, name);
        wdgBalloonMessage b(2, QStringLiteral("34712345678"), 0, 1);
        const QString message = QStringLiteral("Chiamata in arrivo dal numero\n\"") + name
                                + QStringLiteral("\"\n34712345678");
        b.setMsgtext(message);
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QCOMPARE(b.size(), QSize(200, 100));
        auto *msg = child<QLabel>(b, "lblMsg");
        const QStringList lines = msg->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("Chiamata in arrivo dal numero"));
        QCOMPARE(lines.at(2), QStringLiteral("34712345678"));
        const QFontMetrics metrics(msg->font());
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= msg->contentsRect().width(), qPrintable(line));
        QVERIFY2(msg->height() >= msg->sizeHint().height(),
                 qPrintable(QStringLiteral("label %1 px, text %2 px").arg(msg->height()).arg(msg->sizeHint().height())));
        // Above the buttons, inside the balloon.
        const QRect buttons(child<QPushButton>(b, "lblHangup")->mapTo(&b, QPoint(0, 0)),
                            child<QPushButton>(b, "lblHangup")->size());
        QVERIFY(msg->geometry().bottom() < buttons.top());
        QVERIFY(b.rect().contains(buttons));
        // The font is the balloon's.
        QCOMPARE(msg->font().pixelSize(), 10);
        const bool elided = lines.at(1) != QLatin1Char('"') + name + QLatin1Char('"');
        QCOMPARE(elided, name.size() > 20);
        if (elided) {
            QVERIFY(lines.at(1).endsWith(QChar(0x2026)));
            QCOMPARE(msg->toolTip(), message);
        }
        b.startShowAnimation();
        QCOMPARE(b.accessibleDescription(), message);
        const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
        if (!dir.isEmpty())
            b.grab().save(dir + QStringLiteral("/balloon-") + QString::number(name.size()) + QStringLiteral(".png"));
    }

    void accessibleDescriptionIsTheMessage()
    {
        wdgBalloonMessage b(2, QStringLiteral("201"), 0, 2);
        b.setMsgtext(QStringLiteral("Chiamata da 201"));
        b.startShowAnimation();
        QCOMPARE(b.accessibleDescription(), QStringLiteral("Chiamata da 201"));
    }

    // A screen reader hears the balloon as a window by what it is and each
    // button by what it does, in the window's language (here the source, Italian):
    // not "Form", bare "button"s and an English picture text.
    void namedForAScreenReader_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("answer");
        QTest::newRow("ringing") << 0 << "Chiamata in arrivo" << "Rispondi";
        QTest::newRow("number to call") << 1 << "Numero da chiamare" << "Chiama il numero";
    }
    void namedForAScreenReader()
    {
        QFETCH(int, kind);
        QFETCH(QString, window);
        QFETCH(QString, answer);
        wdgBalloonMessage b(2, QStringLiteral("204"), kind, 1);
        QCOMPARE(calltest::accessibleName(&b), window);
        // Announced as a window ("frame" over AT-SPI), not as a "filler".
        QCOMPARE(QAccessible::queryAccessibleInterface(&b)->role(), QAccessible::Window);
        const std::pair<const char *, QString> buttons[] = {
            {"lblStartAudioCall", answer},
            {"lblHangup", QStringLiteral("Rifiuta")},
            {"lblTransferCall", QStringLiteral("Inoltra chiamata")},
            {"lblIgnoreCall", QStringLiteral("Ignora la chiamata")},
        };
        for (const auto &button : buttons) {
            auto *w = child<QPushButton>(b, button.first);
            QCOMPARE(calltest::accessibleName(w), button.second);
            QCOMPARE(calltest::accessibleText(w, QAccessible::Description), button.second);
        }
        auto *logo = child<ZPClickableLabel>(b, "lblLogo");
        QCOMPARE(calltest::accessibleName(logo), QStringLiteral("ZelvanoPBX"));
        QCOMPARE(calltest::accessibleText(logo, QAccessible::Description), QStringLiteral("Visita il sito di ZelvanoPBX!"));
    }
};

QTEST_MAIN(TestBalloonMessage)
#include "tst_balloonmessage.moc"
