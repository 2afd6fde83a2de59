// The main window on a 1366 x 768 screen of a real X server with a window
// manager (Xvfb and openbox, started by the test): bursts of ringing calls
// from the scripted CTI server over TLS never take it past the screen's
// edges, every ringing line can be brought into view, the window goes back
// to the user's size and place when the calls end (also after the user
// resized or maximised it meanwhile, and at the next start), and a stored
// place and size are fitted into the screen at the start.
#include "guitestenv.h"
#include "showngeometryrecorder.h"
#include "traydisplay.h"
#include "xdisplaytest.h"
#include "xdisplaywindowtest.h"

#include "calls/wdgballoonmessage.h"
#include "calls/wdgincomingcallline.h"
#include "mainwindow/zpgui.h"

#include <QApplication>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QRect Screen(0, 0, 1366, 768);

QString channel(int call)
{
    return QStringLiteral("SIP/201-%1").arg(0x1000 + call, 8, 16, QLatin1Char('0'));
}

// The ringing notices of calls first .. first + count - 1, or their ends.
QByteArray ringing(int first, int count)
{
    QByteArray batch;
    for (int call = first; call < first + count; ++call)
        batch += ScriptedCtiServer::message(
            QStringLiteral("<IncomingCall><From>0*06%1 Cliente %2</From><Uid>1765790000.%2</Uid>"
                           "<toChannel>%3</toChannel><FromQ></FromQ></IncomingCall>")
                .arg(5550000 + call)
                .arg(call)
                .arg(channel(call)));
    return batch;
}

QByteArray ends(int first, int count)
{
    QByteArray batch;
    for (int call = first; call < first + count; ++call)
        batch += ScriptedCtiServer::message(QStringLiteral("<FinishedCall><CallLeg>%1</CallLeg><Uid>1765790000.%2</Uid>"
                                                           "<RemoteNum></RemoteNum><RemoteName></RemoteName></FinishedCall>")
                                                .arg(channel(call))
                                                .arg(call));
    return batch;
}

} // namespace

class TestWindowOnScreen : public XDisplayWindowTest
{
    Q_OBJECT

public:
    using XDisplayWindowTest::XDisplayWindowTest;

private slots:
    void ringingLinesStayOnTheScreenAndGiveTheRoomBack_data();
    void ringingLinesStayOnTheScreenAndGiveTheRoomBack();
    void linesOneByOneAreAllInViewWhileTheScreenHasRoom_data();
    void linesOneByOneAreAllInViewWhileTheScreenHasRoom();
    void linesAfterOthersGaveUpStartAtTheTop();
    void resizeDuringCallsKeepsTheLinesHeightOut_data();
    void resizeDuringCallsKeepsTheLinesHeightOut();
    void maximisedDuringCallsComesBackToTheUsersSize_data();
    void maximisedDuringCallsComesBackToTheUsersSize();
    void movedDuringCallsStaysWhereTheUserPutIt();
    void balloonsStayOnTheScreenApart_data();
    void balloonsStayOnTheScreenApart();
    void storedPlaceAndSizeFitTheScreen_data();
    void storedPlaceAndSizeFitTheScreen();

private:
    void startDesktop() override;
    // The window logged in, framed by the window manager, opened from a
    // stored client rectangle, with the settings' further lines.
    bool startFramed(const QRect &stored, const QString &ctiSettings = QString(), const QString &guiSettings = QString());
    // The window started again from what its last quit stored.
    bool restartFramed();
    bool waitFramed();
    // The lines of calls first .. first + count - 1 ringing, laid out and
    // shown.
    bool ring(int first, int count);
    bool frameOnScreen() const { return Screen.contains(frame().frame); }
    TrayDisplay::Frame frame() const { return m_display->frameOf(m_gui->winId()); }
    QList<wdgIncomingCallLine *> ringingLines() const;
    // Whether the line, scrolled to, lies whole within the column's view.
    bool bringIntoView(wdgIncomingCallLine *line) const;
};

void TestWindowOnScreen::startDesktop()
{
    QVERIFY2(startFramingWindowManager(*m_display), "openbox is not installed or does not frame windows");
}

bool TestWindowOnScreen::startFramed(const QRect &stored, const QString &ctiSettings, const QString &guiSettings)
{
    writeCtiModeSettings(ctiSettings, storedPlace(stored) + guiSettings);
    return openLoggedIn() && waitFramed();
}

bool TestWindowOnScreen::waitFramed()
{
    // Framed on the server, and the window knows its frame: a window that
    // fits itself to its lines before it has heard of its title bar
    // guesses its height (by a few pixels on a busy machine).
    return QTest::qWaitFor([this] { return frame().hasTitleBar() && m_gui->frameGeometry() != m_gui->geometry(); },
                           TestWaits::kEventMs);
}

bool TestWindowOnScreen::restartFramed()
{
    m_gui->quitWithoutAsking();
    m_gui.reset();
    m_server.reset();
    return startServer() && openLoggedIn() && waitFramed();
}

bool TestWindowOnScreen::ring(int first, int count)
{
    const int before = ringingLines().size();
    const int heightBefore = m_gui->height();
    m_server->send(ringing(first, count));
    if (!QTest::qWaitFor([&] { return ringingLines().size() == before + count; }, 60000))
        return false;
    // Grown for them all (the column waits for the window's fit, which
    // lays out the lines that came since the last), framed so by the window
    // manager, and the window knows its place.
    const auto *column = m_gui->findChild<QLayout *>(QStringLiteral("vLineLayout"));
    return column && QTest::qWaitFor(
        [&] {
            const TrayDisplay::Frame framed = frame();
            return column->isEnabled() && m_gui->height() > heightBefore && framed.frame.bottom() >= framed.client.y() + m_gui->height() - 1
                && frameOnScreen() && m_gui->geometry().topLeft() == framed.client;
        },
        30000);
}

QList<wdgIncomingCallLine *> TestWindowOnScreen::ringingLines() const
{
    QList<wdgIncomingCallLine *> lines;
    const auto *column = m_gui->findChild<QLayout *>(QStringLiteral("vLineLayout"));
    for (int i = 0; column && i < column->count(); ++i) {
        auto *line = qobject_cast<wdgIncomingCallLine *>(column->itemAt(i)->widget());
        if (!line)
            continue;
        // Each rings until it ends, however long the test takes: nobody here
        // can answer it, and it would give up after 20 s (a thousand lines
        // laid out on two busy cores take longer). Lines are looked for
        // while they come, so each is found long before its time.
        if (auto *giveUp = line->findChild<QTimer *>(QStringLiteral("closeTimer")))
            giveUp->stop();
        lines << line;
    }
    return lines;
}

bool TestWindowOnScreen::bringIntoView(wdgIncomingCallLine *line) const
{
    auto *area = m_gui->findChild<QScrollArea *>(QStringLiteral("lineArea"));
    if (!area || !line->isVisibleTo(m_gui.get()) || line->height() <= 0)
        return false;
    area->ensureWidgetVisible(line, 0, 0);
    const QRect inView(line->mapTo(area->viewport(), QPoint(0, 0)), line->size());
    return area->viewport()->rect().contains(inView) && area->viewport()->isVisible();
}

void TestWindowOnScreen::ringingLinesStayOnTheScreenAndGiveTheRoomBack_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<int>("calls");
    // The calls that ring, and are laid out, before the others ring at once
    // (0: all at once).
    QTest::addColumn<int>("first");
    QTest::newRow("12 calls, window low on the screen") << QRect(200, 300, 520, 420) << 12 << 0;
    QTest::newRow("12 calls, window at the top") << QRect(600, 60, 520, 600) << 12 << 0;
    QTest::newRow("12 calls, 3 of them first") << QRect(200, 300, 520, 420) << 12 << 3;
    QTest::newRow("1,000 calls") << QRect(200, 200, 520, 500) << 1000 << 0;
}

// K calls ringing at once, then each ended: the window went 602 -> 862 px
// for 12 (its status bar below the screen) and stayed so after every line
// closed; at 1,000 lines it was taller than X allows and showed no line.
// Three calls first and nine more once those were shown also took it to
// 862 px: the room left for the lines was measured against the window's
// height with the three lines, and the nine fitted in it.
void TestWindowOnScreen::ringingLinesStayOnTheScreenAndGiveTheRoomBack()
{
    QFETCH(QRect, stored);
    QFETCH(int, calls);
    QFETCH(int, first);
    QVERIFY(startFramed(stored));
    QCOMPARE(frame().client, stored.topLeft());
    QCOMPARE(m_gui->size(), stored.size());

    if (first > 0) {
        m_server->send(ringing(0, first));
        QTRY_COMPARE(ringingLines().size(), first);
        QTest::qWait(200);
        QGuiApplication::sync();
        QTest::qWait(50);
    }
    m_server->send(ringing(first, calls - first));
    QTRY_COMPARE_WITH_TIMEOUT(ringingLines().size(), calls, 120000);
    QTest::qWait(200);
    QGuiApplication::sync();
    QTest::qWait(50);
    // On the screen, title bar and status bar.
    QVERIFY2(Screen.contains(frame().frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                             .arg(frame().frame.x())
                                                             .arg(frame().frame.y())
                                                             .arg(frame().frame.width())
                                                             .arg(frame().frame.height())));
    QVERIFY(m_gui->height() <= Screen.height());
    // Every call can be brought into view; the first ones are in view.
    const QList<wdgIncomingCallLine *> lines = ringingLines();
    auto *area = m_gui->findChild<QScrollArea *>(QStringLiteral("lineArea"));
    QVERIFY(area);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    QVERIFY(area->viewport()->rect().contains(QRect(lines.first()->mapTo(area->viewport(), QPoint()), lines.first()->size())));
    // (A thousand lines are laid out a while after they ring.)
    const int step = qMax(1, calls / 50);
    for (int i = 0; i < lines.size(); i += step)
        QTRY_VERIFY2(bringIntoView(lines.at(i)), qPrintable(QString::number(i)));
    QTRY_VERIFY(bringIntoView(lines.last()));

    m_server->send(ends(0, calls));
    QTRY_VERIFY_WITH_TIMEOUT(ringingLines().isEmpty(), 120000);
    // Back to the user's size and place.
    QTRY_COMPARE(m_gui->size(), stored.size());
    QTRY_COMPARE(frame().client, stored.topLeft());
    QVERIFY(Screen.contains(frame().frame));
}

// Where nobody can pick a call up, a ringing line gives up after its time
// and hides until its call ends. The user had scrolled down to the last of
// twelve such lines; the next twelve calls opened the column where it had
// been scrolled to, their first three callers above the part shown.
void TestWindowOnScreen::linesAfterOthersGaveUpStartAtTheTop()
{
    const QRect stored(200, 300, 520, 420);
    QVERIFY(startFramed(stored));
    m_server->send(ringing(0, 12));
    QTRY_COMPARE(ringingLines().size(), 12);
    QTest::qWait(200);
    QGuiApplication::sync();
    auto *area = m_gui->findChild<QScrollArea *>(QStringLiteral("lineArea"));
    QVERIFY(area);
    QVERIFY(bringIntoView(ringingLines().last()));
    QVERIFY(area->verticalScrollBar()->value() > 0);
    for (wdgIncomingCallLine *line : ringingLines())
        line->onCloseRequest();
    QTRY_COMPARE(m_gui->size(), stored.size());
    QTest::qWait(200);
    QGuiApplication::sync();

    m_server->send(ringing(12, 12));
    QTRY_COMPARE(ringingLines().size(), 24);
    QTest::qWait(200);
    QGuiApplication::sync();
    QTest::qWait(50);
    wdgIncomingCallLine *first = ringingLines().at(12);
    QTRY_VERIFY(first->isVisible());
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    QVERIFY(area->viewport()->rect().contains(QRect(first->mapTo(area->viewport(), QPoint()), first->size())));
}

void TestWindowOnScreen::resizeDuringCallsKeepsTheLinesHeightOut_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<int>("calls");
    // What the user's drag adds to the window's size while the calls ring.
    QTest::addColumn<QSize>("drag");
    QTest::newRow("12 calls, 100 px wider") << QRect(300, 150, 560, 480) << 12 << QSize(100, 0);
    QTest::newRow("12 calls, 60 px narrower") << QRect(300, 150, 620, 480) << 12 << QSize(-60, 0);
    QTest::newRow("3 calls, 40 px taller") << QRect(300, 40, 560, 480) << 3 << QSize(0, 40);
}

// The user makes the window wider while twelve calls ring and the window is
// as tall as the screen: once the calls ended the window kept the lines'
// height at the user's place, from y 130 to 898 on a 768 px screen, and
// the quit stored that height as the user's. Only the sides the user moves
// are the user's; a height the user drags is.
void TestWindowOnScreen::resizeDuringCallsKeepsTheLinesHeightOut()
{
    QFETCH(QRect, stored);
    QFETCH(int, calls);
    QFETCH(QSize, drag);
    QVERIFY(startFramed(stored));
    QVERIFY(ring(0, calls));
    const QSize grown = m_gui->size();
    QVERIFY(grown.height() > stored.height());
    QVERIFY(frameOnScreen());

    const QSize dragged = grown + drag;
    m_display->resizeAsUser(m_gui->winId(), dragged);
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->size(), dragged, 30000);
    QVERIFY(frameOnScreen());
    // The user's size: the lines' height out, the side dragged in.
    const QSize user(stored.width() + drag.width(), drag.height() != 0 ? dragged.height() : stored.height());

    m_server->send(ends(0, calls));
    QTRY_VERIFY_WITH_TIMEOUT(ringingLines().isEmpty(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->size(), user, 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(frameOnScreen(), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                 .arg(frame().frame.x())
                                                 .arg(frame().frame.y())
                                                 .arg(frame().frame.width())
                                                 .arg(frame().frame.height())),
                               30000);
    if (drag.height() == 0)
        QTRY_COMPARE_WITH_TIMEOUT(frame().client, stored.topLeft(), 30000);

    // What the quit stores, and the next start. (The window stores the
    // place it knows: the window manager's last move reaches it after the
    // display shows it.)
    const QPoint place = frame().client;
    QGuiApplication::sync();
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->geometry(), QRect(place, user), 30000);
    QVERIFY(restartFramed());
    QCOMPARE(storedGeometry(), QRect(place, user));
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->size(), user, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(frame().client, place, 30000);
    QVERIFY(frameOnScreen());
}

void TestWindowOnScreen::maximisedDuringCallsComesBackToTheUsersSize_data()
{
    QTest::addColumn<bool>("restoredBeforeTheEnd");
    QTest::addColumn<bool>("quitMaximised");
    QTest::newRow("restored after the calls end") << false << false;
    QTest::newRow("restored while they ring") << true << false;
    QTest::newRow("quit maximised") << false << true;
}

// Maximised while twelve calls rang and given its size back after they
// ended, the window came back as tall as the lines had made it, until the
// next call; quit maximised, it stored that height as the user's.
void TestWindowOnScreen::maximisedDuringCallsComesBackToTheUsersSize()
{
    QFETCH(bool, restoredBeforeTheEnd);
    QFETCH(bool, quitMaximised);
    const QRect stored(300, 150, 560, 480);
    QVERIFY(startFramed(stored));
    QVERIFY(ring(0, 12));
    const QSize grown = m_gui->size();
    QVERIFY(grown.height() > stored.height());

    m_display->maximizeAsUser(m_gui->winId(), true);
    QTRY_VERIFY_WITH_TIMEOUT(m_gui->isMaximized(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_gui->width() > grown.width(), 30000);
    if (restoredBeforeTheEnd) {
        m_display->maximizeAsUser(m_gui->winId(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_gui->isMaximized(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_gui->size(), grown, 30000);
        QVERIFY(frameOnScreen());
    }
    m_server->send(ends(0, 12));
    QTRY_VERIFY_WITH_TIMEOUT(ringingLines().isEmpty(), 60000);
    if (quitMaximised) {
        QVERIFY(restartFramed());
        QCOMPARE(storedGeometry(), stored);
    } else if (!restoredBeforeTheEnd) {
        m_display->maximizeAsUser(m_gui->winId(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_gui->isMaximized(), 30000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->size(), stored.size(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(frame().client, stored.topLeft(), 30000);
    QVERIFY(frameOnScreen());
}

// Lines moved the window up; the user moves it left while they ring: once
// they end, the window keeps the place the user gave it (and the quit
// stores it), at the user's size.
void TestWindowOnScreen::movedDuringCallsStaysWhereTheUserPutIt()
{
    const QRect stored(500, 150, 560, 480);
    QVERIFY(startFramed(stored));
    QVERIFY(ring(0, 12));
    const TrayDisplay::Frame grown = frame();
    QVERIFY(grown.client.y() < stored.y());

    m_display->moveAsUser(m_gui->winId(), grown.frame.topLeft() - QPoint(200, 0));
    QTRY_COMPARE_WITH_TIMEOUT(frame().client, grown.client - QPoint(200, 0), 30000);
    QGuiApplication::sync();
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->geometry().topLeft(), grown.client - QPoint(200, 0), 30000);

    m_server->send(ends(0, 12));
    QTRY_VERIFY_WITH_TIMEOUT(ringingLines().isEmpty(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(m_gui->size(), stored.size(), 30000);
    QGuiApplication::sync();
    QTRY_COMPARE_WITH_TIMEOUT(frame().client, grown.client - QPoint(200, 0), 30000);
    QVERIFY(frameOnScreen());
    QVERIFY(restartFramed());
    QCOMPARE(storedGeometry(), QRect(grown.client - QPoint(200, 0), stored.size()));
}

namespace {

QList<wdgBalloonMessage *> shownBalloons()
{
    QList<wdgBalloonMessage *> shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *balloon = qobject_cast<wdgBalloonMessage *>(top); balloon && balloon->isVisible())
            shown << balloon;
    }
    return shown;
}

} // namespace

void TestWindowOnScreen::balloonsStayOnTheScreenApart_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("extended") << QString();
    QTest::newRow("slim") << QStringLiteral("slimMode=1\n");
}

// Ten calls ring with pop-ups on: the balloons stood at y 668 ... 68, then
// -32, -90 and -90 on a 768 px screen, the two newest above it, on top of
// each other, their buttons out of reach. Those the screen has no room for
// wait for a place; each is on the screen, none over another.
void TestWindowOnScreen::balloonsStayOnTheScreenApart()
{
    QFETCH(QString, layout);
    QVERIFY(startFramed(QRect(300, 150, 560, 480), QStringLiteral("PopupCall=1\n"), layout));
    // The balloons at rest (slid in to a place on the screen, and the window
    // manager has them where the window put them), kept there however long
    // the test takes: their time to hide is stopped. A balloon shown but not
    // yet on its way in (a waiting one just given its place, on a busy
    // machine) is not at rest; one the window never brings onto the screen
    // keeps the wait from ending, and the check after it tells where it is.
    // Every one's, from the moment it shows: one still sliding in must not
    // leave those after it to hide (on a busy machine all ten had come and
    // gone while the first few were still being framed).
    const auto keepShown = [] {
        for (wdgBalloonMessage *balloon : shownBalloons())
            balloon->findChild<QTimer *>(QStringLiteral("autoHideTimer"))->stop();
    };
    const auto atRest = [this, keepShown](int count) {
        keepShown();
        const QList<wdgBalloonMessage *> shown = shownBalloons();
        for (wdgBalloonMessage *balloon : shown) {
            if (balloon->findChild<QPropertyAnimation *>(QStringLiteral("showAnimation"))->state()
                    != QAbstractAnimation::Stopped
                || !Screen.contains(balloon->geometry())
                || m_display->frameOf(balloon->winId()).client != balloon->pos())
                return false;
        }
        return shown.size() >= count;
    };
    // The first balloon at fault, where the display shows it.
    const auto fault = [this]() -> QString {
        const QList<wdgBalloonMessage *> shown = shownBalloons();
        for (const wdgBalloonMessage *balloon : shown) {
            const QRect place(m_display->frameOf(balloon->winId()).client, balloon->size());
            if (!Screen.contains(place))
                return QStringLiteral("a balloon at %1,%2").arg(place.x()).arg(place.y());
            for (const wdgBalloonMessage *other : shown) {
                const QRect otherPlace(m_display->frameOf(other->winId()).client, other->size());
                if (other != balloon && otherPlace.intersects(place))
                    return QStringLiteral("balloons at %1,%2 and %3,%4")
                        .arg(place.x()).arg(place.y()).arg(otherPlace.x()).arg(otherPlace.y());
            }
        }
        return QString();
    };
    // Seven fit one above the other (100 px each).
    m_server->send(ringing(0, 10));
    QVERIFY(QTest::qWaitFor(
        [&] {
            keepShown();
            return ringingLines().size() == 10;
        },
        30000));
    // (A wait that ends without rest is told by the checks after it.)
    (void)QTest::qWaitFor([&] { return atRest(7); }, TestWaits::kEventMs);
    QVERIFY2(fault().isEmpty(), qPrintable(fault()));
    QVERIFY(atRest(7));
    QCOMPARE(shownBalloons().size(), 7);

    // The first seven calls end: the three waiting come up.
    m_server->send(ends(0, 7));
    (void)QTest::qWaitFor([&] { return atRest(3) && shownBalloons().size() == 3; }, TestWaits::kEventMs);
    QVERIFY2(fault().isEmpty(), qPrintable(fault()));
    QVERIFY(atRest(3));
    QCOMPARE(shownBalloons().size(), 3);
    m_server->send(ends(7, 3));
    QTRY_VERIFY_WITH_TIMEOUT(shownBalloons().isEmpty(), 30000);
}

void TestWindowOnScreen::linesOneByOneAreAllInViewWhileTheScreenHasRoom_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<int>("calls");
    QTest::newRow("3 calls") << QRect(200, 60, 520, 420) << 3;
    QTest::newRow("6 calls") << QRect(200, 60, 520, 420) << 6;
}

// Calls that ring one after the other, as few as the screen has room for:
// the window grows by each line and shows them all, none to scroll to (it
// grew by the line before: the last line was always out of view).
void TestWindowOnScreen::linesOneByOneAreAllInViewWhileTheScreenHasRoom()
{
    QFETCH(QRect, stored);
    QFETCH(int, calls);
    QVERIFY(startFramed(stored));
    auto *area = m_gui->findChild<QScrollArea *>(QStringLiteral("lineArea"));
    QVERIFY(area);
    for (int call = 0; call < calls; ++call) {
        m_server->send(ringing(call, 1));
        QTRY_COMPARE(ringingLines().size(), call + 1);
        QTest::qWait(200);
        QGuiApplication::sync();
        QTest::qWait(50);
        QVERIFY(Screen.contains(frame().frame));
        QVERIFY2(area->verticalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("%1 lines: %2 px to scroll").arg(call + 1).arg(area->verticalScrollBar()->maximum())));
        for (wdgIncomingCallLine *line : ringingLines())
            QVERIFY(area->viewport()->rect().contains(QRect(line->mapTo(area->viewport(), QPoint()), line->size())));
    }
    for (int call = 0; call < calls; ++call) {
        m_server->send(ends(call, 1));
        QTRY_COMPARE(ringingLines().size(), calls - call - 1);
    }
    QTRY_COMPARE(m_gui->size(), stored.size());
    QTRY_COMPARE(frame().client, stored.topLeft());
}

void TestWindowOnScreen::storedPlaceAndSizeFitTheScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::newRow("stored on a larger screen") << QRect(300, 200, 1500, 1000);
    QTest::newRow("status bar below the screen") << QRect(100, 400, 600, 700);
    QTest::newRow("only a corner on the screen") << QRect(1200, 600, 600, 700);
}

// A window stored on a larger screen, or at a place that leaves only a
// corner on this one, opens whole on the screen (it opened with its status
// bar below a 1366 x 768 screen), from the moment it is shown: it was shown
// at the screen's corner at its stored size while it was laid out, and
// placed a moment later, and on a busy machine the window manager kept it
// at 0,0 1500 x 1025.
void TestWindowOnScreen::storedPlaceAndSizeFitTheScreen()
{
    QFETCH(QRect, stored);
    ShownGeometryRecorder recorder;
    QVERIFY(startFramed(stored));
    QVERIFY(!recorder.shown.isEmpty());
    for (const QRect &shown : qAsConst(recorder.shown)) {
        // Below the screen's top edge: the title bar goes above the client.
        QVERIFY2(Screen.contains(shown) && shown.top() > Screen.top(),
                 qPrintable(QStringLiteral("shown at %1,%2 %3x%4")
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    }
    QGuiApplication::sync();
    QTRY_VERIFY2(Screen.contains(frame().frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                                .arg(frame().frame.x())
                                                                .arg(frame().frame.y())
                                                                .arg(frame().frame.width())
                                                                .arg(frame().frame.height())));
    QVERIFY(m_gui->width() <= stored.width() && m_gui->height() <= stored.height());
}

int main(int argc, char **argv)
{
    return runOnTrayDisplay<TestWindowOnScreen>(argc, argv, QByteArrayLiteral("1366x768x24"));
}

#include "tst_windowonscreen.moc"
