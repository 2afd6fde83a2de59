// The program on a desktop of two monitors side by side, on a real X server
// with a window manager (Xorg's dummy driver and openbox, started by the
// test): a laptop's 1600 x 900 and an external 1920 x 1080 set as the
// primary monitor, the primary on the right of the laptop
// (ZELVANO_PRIMARY=right) or on its left (ZELVANO_PRIMARY=left). The main
// window opens where it was left on the primary monitor and on a monitor left
// of it; a place beyond the primary's right edge opens in its middle. A chat
// window opened by a message and a call's balloon show at the bottom right of
// the primary monitor.
#include "guitestenv.h"
#include "showngeometryrecorder.h"
#include "traydisplay.h"
#include "xdisplaytest.h"
#include "xdisplaywindowtest.h"
#include "../calls/calltesthelpers.h"

#include "calls/wdgballoonmessage.h"
#include "calls/wdgchattab.h"
#include "mainwindow/zpgui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

const QRect Laptop(0, 0, 1600, 900);
const QRect External(0, 0, 1920, 1080);

bool primaryOnTheRight()
{
    return qgetenv("ZELVANO_PRIMARY") != "left";
}

// The monitors as the desktop lays them out; the external one is primary.
QList<QRect> monitors()
{
    if (primaryOnTheRight())
        return {Laptop, External.translated(Laptop.width(), 0)};
    return {Laptop.translated(External.width(), 0), External};
}

const int PrimaryMonitor = 1;

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestWindowTwoMonitors : public XDisplayWindowTest
{
    Q_OBJECT

public:
    using XDisplayWindowTest::XDisplayWindowTest;

private slots:
    void windowOpensWhereItWasLeft_data();
    void windowOpensWhereItWasLeft();
    void chatWindowOpensOnThePrimaryMonitor();
    void balloonShowsOnThePrimaryMonitor();

private:
    void startDesktop() override;
    bool startFramed(const QRect &stored, const QString &ctiSettings = QString());
    // The primary monitor's free area, as the program sees it.
    static QRect primaryArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

void TestWindowTwoMonitors::startDesktop()
{
    QVERIFY2(startFramingWindowManager(*m_display), "openbox is not installed or does not frame windows");
    // The program sees the two monitors where the desktop has them.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), monitors().at(PrimaryMonitor));
}

bool TestWindowTwoMonitors::startFramed(const QRect &stored, const QString &ctiSettings)
{
    writeCtiModeSettings(ctiSettings, storedPlace(stored));
    return openFramed();
}

void TestWindowTwoMonitors::windowOpensWhereItWasLeft_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<bool>("stays");
    const QRect primary = monitors().at(PrimaryMonitor);
    const QRect other = monitors().at(1 - PrimaryMonitor);
    // The places the window was left at, at every start opened centred at
    // 2120,300 with the primary on the right: the check compared them with
    // the primary's width and height, not with its edges.
    QTest::newRow("primary, near its left edge") << QRect(primary.x() + 400, 150, 500, 450) << true;
    QTest::newRow("primary, in its middle") << QRect(primary.x() + 700, 500, 500, 450) << true;
    if (primaryOnTheRight()) {
        QTest::newRow("laptop, left of the primary") << QRect(other.x() + 200, 150, 500, 450) << true;
    } else {
        // Beyond the primary's right edge: the primary's middle.
        QTest::newRow("laptop, right of the primary") << QRect(other.x() + 200, 150, 500, 450) << false;
    }
}

// Where the window is shown is where it appears: it was shown at the
// desktop's corner while it was laid out and moved a moment later, and on
// a busy machine the window manager kept it at 1,0.
void TestWindowTwoMonitors::windowOpensWhereItWasLeft()
{
    QFETCH(QRect, stored);
    QFETCH(bool, stays);
    ShownGeometryRecorder recorder;
    QVERIFY(startFramed(stored));
    QGuiApplication::sync();
    QVERIFY(!recorder.shown.isEmpty());
    for (const QRect &shown : qAsConst(recorder.shown)) {
        QVERIFY2(stays ? shown.topLeft() == stored.topLeft() : primaryArea().contains(shown),
                 qPrintable(QStringLiteral("shown at %1, left at %2").arg(describe(shown), describe(stored))));
    }
    if (stays) {
        QTRY_COMPARE(m_display->frameOf(m_gui->winId()).client, stored.topLeft());
        QCOMPARE(m_gui->geometry().topLeft(), stored.topLeft());
        return;
    }
    const QRect area = primaryArea();
    QTRY_VERIFY2(qAbs(m_display->frameOf(m_gui->winId()).frame.center().x() - area.center().x()) <= 1
                     && qAbs(m_display->frameOf(m_gui->winId()).frame.center().y() - area.center().y()) <= 12,
                 qPrintable(QStringLiteral("frame %1 on a primary monitor of %2")
                                .arg(describe(m_display->frameOf(m_gui->winId()).frame), describe(area))));
}

// A message opens its chat window at the primary monitor's bottom right; it
// opened on the laptop, its place counted from the desktop's corner.
void TestWindowTwoMonitors::chatWindowOpensOnThePrimaryMonitor()
{
    const QRect primary = monitors().at(PrimaryMonitor);
    QVERIFY(startFramed(QRect(primary.x() + 100, 100, 500, 450)));
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<NewMessage><From>204</From><Message>Mi richiami?</Message></NewMessage>")));
    wdgChatTab *chat = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if ((chat = qobject_cast<wdgChatTab *>(top)) && chat->isVisible())
                return true;
        }
        chat = nullptr;
        return false;
    }());
    QVERIFY(QTest::qWaitFor([&] { return framed(chat); }, TestWaits::kEventMs));
    // The window manager frames the window where it is mapped and moves it
    // to the place the program gives it a moment later (on a busy machine
    // it was seen framed at the desktop's corner or centred first): the
    // place is waited for.
    const QRect area = primaryArea();
    const auto frame = [&] { return m_display->frameOf(chat->winId()).frame; };
    // On the primary monitor, at its bottom right (not at its top left).
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(frame()) && frame().center().x() > area.center().x()
                                  && frame().center().y() > area.center().y(),
                              qPrintable(QStringLiteral("chat window %1 on a primary monitor of %2")
                                             .arg(describe(frame()), describe(area))),
                              TestWaits::kEventMs);
}

// A ringing call's balloon comes to rest at the primary monitor's bottom
// right.
void TestWindowTwoMonitors::balloonShowsOnThePrimaryMonitor()
{
    const QRect primary = monitors().at(PrimaryMonitor);
    QVERIFY(startFramed(QRect(primary.x() + 100, 100, 500, 450), QStringLiteral("PopupCall=1\n")));
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<IncomingCall><From>0*0612345678 Studio Bianchi</From><Uid>80.2</Uid>"
                       "<toChannel>SIP/201-0000002f</toChannel><FromQ></FromQ></IncomingCall>")));
    wdgBalloonMessage *balloon = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if ((balloon = qobject_cast<wdgBalloonMessage *>(top)) && balloon->isVisible())
                return true;
        }
        balloon = nullptr;
        return false;
    }());
    // At rest: slid in (its slide, once it has begun, run to its end at
    // once) and where the display has it. A balloon shown on a busy machine
    // may not have begun its slide yet, and one held up for longer than its
    // time on the screen may already be sliding out: where it rests is then
    // judged by its slide's end alone.
    // The window manager places the balloon where it was when it was
    // mapped: a slide run to its end before that was undone by the
    // placement (the balloon found back at its starting place beyond the
    // screen's edge, 3500,980). A person sees the slide after the mapping.
    QVERIFY(QTest::qWaitForWindowExposed(balloon));
    auto *slide = balloon->findChild<QPropertyAnimation *>(QStringLiteral("showAnimation"));
    auto *slideOut = balloon->findChild<QPropertyAnimation *>(QStringLiteral("hideAnimation"));
    auto *autoHide = balloon->findChild<QTimer *>(QStringLiteral("autoHideTimer"));
    const auto leaving = [&] {
        return slideOut->state() == QAbstractAnimation::Running || slideOut->currentTime() > 0;
    };
    QTRY_VERIFY([&] {
        autoHide->stop();
        if (slide->state() == QAbstractAnimation::Running)
            slide->setCurrentTime(slide->duration());
        return slide->state() == QAbstractAnimation::Stopped && slide->currentTime() == slide->duration()
            && (leaving() || m_display->frameOf(balloon->winId()).client == balloon->pos());
    }());
    const QRect area = primaryArea();
    const QRect rest = slide->endValue().toRect();
    QVERIFY2(area.contains(rest), qPrintable(QStringLiteral("balloon resting at %1 on a primary monitor of %2")
                                                 .arg(describe(rest), describe(area))));
    QCOMPARE(rest.right(), area.right() - 10);
    QCOMPARE(rest.bottom(), area.bottom());
    if (leaving())
        return;
    QCOMPARE(QRect(balloon->pos(), balloon->size()), rest);

    // The window manager, once the slide has ended, puts the balloon where
    // it was half way in, partly on the other monitor (as it did when it
    // mapped the balloon late on a busy machine): it goes back to its rest.
    const QPoint midway = rest.topLeft() + QPoint(190, 0);
    calltest::MoveRecorder moves(*balloon);
    m_display->moveAsUser(balloon->winId(), midway);
    QTRY_VERIFY(leaving() || moves.seen.contains(midway));
    QTRY_VERIFY2(leaving()
                     || (m_display->frameOf(balloon->winId()).client == rest.topLeft() && balloon->pos() == rest.topLeft()),
                 qPrintable(QStringLiteral("balloon at %1, its rest %2")
                                .arg(describe(QRect(m_display->frameOf(balloon->winId()).client, balloon->size())),
                                     describe(rest))));
}

int main(int argc, char **argv)
{
    return runOnMonitors<TestWindowTwoMonitors>(argc, argv, monitors(), PrimaryMonitor);
}

#include "tst_windowtwomonitors.moc"
