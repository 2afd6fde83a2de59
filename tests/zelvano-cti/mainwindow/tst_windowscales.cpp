// The program's windows on a 1366 x 768 screen of a real X server with a
// window manager (Xvfb and openbox, started by the test), at the scale the
// desktop is set to: the logical DPI of the run (QT_FONT_DPI, which stands
// for the desktop's Xft.dpi: 96, 120, 144 or 192 for 100, 125, 150 and
// 200 %), with the program's own scaling. Every window fits the screen's
// available area with its frame, and nothing in it is cut: the main window
// idle and with call lines, the settings dialog on each page, the chat and
// SMS windows, the contact editor, the forward dialog and the supervisor
// panel. Where the screen is smaller than a window's content, the content
// scrolls.
#include "callstarttestaccess.h"
#include "guitestenv.h"
#include "showngeometryrecorder.h"
#include "traydisplay.h"
#include "xdisplaytest.h"
#include "xdisplaywindowtest.h"
#include "zpguitestaccess.h"

#include "app/startupcycles.h"
#include "app/wallclock.h"
#include "calls/wdgactiveline.h"
#include "calls/wdgchattab.h"
#include "calls/wdgsms.h"
#include "mainwindow/zpgui.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <functional>
#include <memory>

namespace {

const QRect Screen(0, 0, 1366, 768);

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QWidget *w)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->objectName());
}

// The parent that shows the widget's part that is in view: its parent, or
// nothing when that is a scroll area's viewport (what lies outside it is for
// the area to scroll to) or the window.
const QWidget *container(const QWidget *w, const QWidget *window)
{
    const QWidget *parent = w->parentWidget();
    if (!parent || w == window)
        return nullptr;
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()); area && area->viewport() == parent)
        return nullptr;
    return parent;
}

// How a label's text is cut, as it is drawn: a line's letters beyond the
// label's top or bottom edge, or a line wider than the label (a label that
// wraps its words has no line of its own to be too wide). Empty when whole.
QString textCut(const QLabel *label)
{
    const QFontMetrics metrics = label->fontMetrics();
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // The lines are placed as a block, aligned in the room as the label
    // aligns it; only the letters' own extent counts, not the line's
    // spacing around them.
    const QRect block = metrics.boundingRect(room, flags, label->text());
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    if (label->wordWrap())
        return block.height() > room.height() ? QStringLiteral("%1 px of text in %2").arg(block.height()).arg(room.height()) : QString();
    for (int i = 0; i < lines.size(); ++i) {
        const int baseline = block.top() + i * metrics.lineSpacing() + metrics.ascent();
        const QRect ink = metrics.tightBoundingRect(lines.at(i)).translated(0, baseline);
        if (lines.at(i).trimmed().isEmpty())
            continue;
        if (ink.top() < room.top() || ink.bottom() > room.bottom())
            return QStringLiteral("line \"%1\" drawn from %2 to %3 in %4 to %5")
                .arg(lines.at(i)).arg(ink.top()).arg(ink.bottom()).arg(room.top()).arg(room.bottom());
        if (metrics.horizontalAdvance(lines.at(i)) > room.width())
            return QStringLiteral("line \"%1\" %2 px wide in %3").arg(lines.at(i)).arg(metrics.horizontalAdvance(lines.at(i))).arg(room.width());
    }
    return QString();
}

// What of the window's texts and controls is cut: a label's text (see
// textCut), a control lower than its smallest size, or one reaching past the
// widgets that hold it (up to a scrolled view, whose content scrolls).
// Widgets of a list's items are the list's own.
QStringList cutWidgets(const QWidget *window)
{
    QStringList cut;
    // At a fractional scale the window system's sizes come back rounded:
    // a control may get a logical pixel less than it asked for (a 46 px
    // dialog was given 68 physical pixels at 150 %), which cuts nothing of
    // it.
    const qreal ratio = window->devicePixelRatioF();
    const int rounding = ratio != std::floor(ratio) ? 1 : 0;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->text().isEmpty())
                continue;
            const QString how = textCut(label);
            if (!how.isEmpty())
                cut << nameOf(w) + QStringLiteral(": ") + how;
        } else if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
                   || qobject_cast<const QComboBox *>(w) || qobject_cast<const QTabBar *>(w)) {
            if (w->height() + rounding < w->minimumSizeHint().height())
                cut << QStringLiteral("%1: %2 px high, needs %3").arg(nameOf(w)).arg(w->height()).arg(w->minimumSizeHint().height());
        } else {
            continue;
        }
        QRect place = w->rect();
        const QWidget *inner = w;
        for (const QWidget *outer = container(w, window); outer; outer = container(outer, window)) {
            place.translate(inner->pos());
            if (!outer->rect().contains(place)) {
                cut << QStringLiteral("%1 at %2 past %3 (%4)").arg(nameOf(w), describe(place), nameOf(outer), describe(outer->rect()));
                break;
            }
            inner = outer;
        }
    }
    return cut;
}

// The time whose text on the supervisor panel's clock is the widest in the
// clock's font: each field of the clock's date and time at its widest value
// (digits differ in width in most fonts). The text's width is the sum of
// its characters' widths, so each field is measured on its own.
QDateTime widestClockTime(const QLabel *clock)
{
    const QFontMetrics metrics = clock->fontMetrics();
    const QLocale locale;
    const auto width = [&](const QDateTime &at) {
        return metrics.horizontalAdvance(locale.toString(at, QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    };
    QDateTime widest(QDate(2026, 12, 18), QTime(1, 28, 18));
    const auto widen = [&](int first, int last, const std::function<QDateTime(int)> &with) {
        QDateTime best = widest;
        for (int value = first; value <= last; ++value) {
            const QDateTime at = with(value);
            if (at.isValid() && width(at) > width(best))
                best = at;
        }
        widest = best;
    };
    widen(1, 28, [&](int day) { return QDateTime(QDate(widest.date().year(), widest.date().month(), day), widest.time()); });
    widen(1, 12, [&](int month) { return QDateTime(QDate(widest.date().year(), month, widest.date().day()), widest.time()); });
    widen(1000, 9999, [&](int year) { return QDateTime(QDate(year, widest.date().month(), widest.date().day()), widest.time()); });
    widen(0, 23, [&](int hour) { return QDateTime(widest.date(), QTime(hour, widest.time().minute(), widest.time().second())); });
    widen(0, 59, [&](int minute) { return QDateTime(widest.date(), QTime(widest.time().hour(), minute, widest.time().second())); });
    widen(0, 59, [&](int second) { return QDateTime(widest.date(), QTime(widest.time().hour(), widest.time().minute(), second)); });
    return widest;
}

} // namespace

class TestWindowScales : public XDisplayWindowTest
{
    Q_OBJECT

public:
    using XDisplayWindowTest::XDisplayWindowTest;

private slots:
    void mainWindowFitsTheScreen_data();
    void mainWindowFitsTheScreen();
    void callLinesFitTheScreen();
    void ringingBurstFitsTheScreen();
    void settingsDialogFitsTheScreen();
    void otherWindowsFitTheScreen_data();
    void otherWindowsFitTheScreen();

private:
    void startDesktop() override;
    // The window logged in, framed by the window manager, with the settings
    // file's further lines.
    bool startFramed(const QString &ctiSettings = QString(), const QString &guiSettings = QString());
    // The window's frame on the screen, and nothing in it cut; the test
    // fails with what is wrong, as the display shows it.
    void verifyFits(const QWidget *window, const QString &what) const;
    void saveScreenshot(const QString &what) const;
};

void TestWindowScales::startDesktop()
{
    QVERIFY2(startFramingWindowManager(*m_display), "openbox is not installed or does not frame windows");
    // The desktop's scale as it is, not rounded (1.5 was drawn at 2).
    const qreal scale = qEnvironmentVariableIntValue("QT_FONT_DPI") / 96.0;
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), scale > 0 ? scale : 1.0);
}

bool TestWindowScales::startFramed(const QString &ctiSettings, const QString &guiSettings)
{
    writeCtiModeSettings(ctiSettings, guiSettings);
    return openFramed();
}

void TestWindowScales::verifyFits(const QWidget *window, const QString &what) const
{
    // The window manager's answer to the window's last move or resize, and
    // the layouts' to the last change.
    QGuiApplication::sync();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect frame = m_display->frameOf(window->winId()).frame;
    QVERIFY2(QTest::qWaitFor([&] { return Screen.contains(m_display->frameOf(window->winId()).frame); }, TestWaits::kEventMs),
             qPrintable(QStringLiteral("%1: frame %2 on a screen of %3").arg(what, describe(frame), describe(Screen))));
    const QStringList cut = cutWidgets(window);
    QVERIFY2(cut.isEmpty(), qPrintable(what + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
}

void TestWindowScales::saveScreenshot(const QString &what) const
{
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (!dir.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QStringLiteral("%1/%2-%3dpi.png").arg(dir, what, QString::fromLatin1(qgetenv("QT_FONT_DPI"))));
}

void TestWindowScales::mainWindowFitsTheScreen_data()
{
    QTest::addColumn<QString>("cti");
    QTest::addColumn<QString>("gui");
    QTest::newRow("first start") << QString() << QString();
    // The size an earlier start at 100 % stored.
    QTest::newRow("stored at 100 %") << QString() << QStringLiteral("x=434\ny=83\nwidth=497\nheight=602\n");
    // A larger screen's place and size: fitted before the window is shown.
    QTest::newRow("stored on a larger screen") << QString() << QStringLiteral("x=300\ny=200\nwidth=1500\nheight=1000\n");
    QTest::newRow("slim") << QString() << QStringLiteral("slimMode=1\n");
    QTest::newRow("english") << QStringLiteral("Language=1\n") << QString();
    QTest::newRow("spanish") << QStringLiteral("Language=2\n") << QString();
}

// At 150 % the window was drawn at 200 % and was 1016 x 792 px, its status
// bar below the screen's edge; at 200 % its content needs more than the
// screen and scrolls. It lies on the screen from the moment it is shown,
// in the screen's pixels: at 125 % a window stored on a larger screen was
// shown a pixel wider than the screen (1,25 1366 x 738) and fitted only
// once framed.
void TestWindowScales::mainWindowFitsTheScreen()
{
    QFETCH(QString, cti);
    QFETCH(QString, gui);
    ShownGeometryRecorder recorder;
    QVERIFY(startFramed(cti, gui));
    QVERIFY(!recorder.shown.isEmpty());
    const qreal ratio = m_gui->devicePixelRatioF();
    for (const QRect &shown : qAsConst(recorder.shown)) {
        // As the toolkit gives the window system its place and size.
        const QRect pixels(QPoint(qRound(shown.x() * ratio), qRound(shown.y() * ratio)),
                           QSize(qRound(shown.width() * ratio), qRound(shown.height() * ratio)));
        QVERIFY2(Screen.contains(pixels) && pixels.top() > Screen.top(),
                 qPrintable(QStringLiteral("shown at %1 on a screen of %2").arg(describe(pixels), describe(Screen))));
    }
    verifyFits(m_gui.get(), QStringLiteral("main window"));
    saveScreenshot(QStringLiteral("window-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
}

// A call with a colleague the directory knows (his name above his number)
// beside one that rings: the window stays on the screen, and the number
// under the name is whole (at 125 % its lower part was cut).
void TestWindowScales::callLinesFitTheScreen()
{
    QVERIFY(startFramed());
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<IncomingCall><From>0*0612345678 Studio Bianchi</From><Uid>80.2</Uid>"
                       "<toChannel>SIP/201-0000002f</toChannel><FromQ></FromQ></IncomingCall>")));
    QTRY_VERIFY(m_gui->findChild<QWidget *>(QStringLiteral("wdgIncomingCallLine")));
    wdgActiveLine *active = m_gui->openActiveLine(QStringLiteral("\"Franco Rossi\"\n204"), 3, QStringLiteral("Vendite"));
    QVERIFY(active);
    auto *speaker = active->findChild<QLabel *>(QStringLiteral("lblSpeaker"));
    QTRY_COMPARE(speaker->text(), QStringLiteral("\"Franco Rossi\"\n204"));
    verifyFits(m_gui.get(), QStringLiteral("main window with two calls"));
    saveScreenshot(QStringLiteral("window-calls"));
}

// Twelve calls ring at once: the window grows up to the screen's edge and
// the lines scroll in their column. Where the screen has the room for the
// window with a line (up to 150 % here), the rest of the window does not
// scroll: at 150 % the whole content scrolled too, the column's room
// measured against the window's smallest size, which the screen bounds.
void TestWindowScales::ringingBurstFitsTheScreen()
{
    QVERIFY(startFramed());
    QByteArray burst;
    for (int call = 0; call < 12; ++call)
        burst += ScriptedCtiServer::message(
            QStringLiteral("<IncomingCall><From>0*06%1 Cliente %2</From><Uid>1765790000.%2</Uid>"
                           "<toChannel>SIP/201-%3</toChannel><FromQ></FromQ></IncomingCall>")
                .arg(5550000 + call)
                .arg(call)
                .arg(0x1000 + call, 8, 16, QLatin1Char('0')));
    m_server->send(burst);
    // Each rings until the test is done: a line nobody answers gives up
    // after 20 s, and the window then had the room again.
    QTRY_VERIFY([this] {
        const QList<QWidget *> ringing = m_gui->findChildren<QWidget *>(QStringLiteral("wdgIncomingCallLine"));
        for (QWidget *line : ringing)
            line->findChild<QTimer *>(QStringLiteral("closeTimer"))->stop();
        return ringing.size() == 12;
    }());
    auto *lines = m_gui->findChild<QAbstractScrollArea *>(QStringLiteral("lineArea"));
    QTRY_VERIFY(lines->isVisible() && lines->verticalScrollBar()->maximum() > 0);
    verifyFits(m_gui.get(), QStringLiteral("main window with twelve calls"));
    const bool roomForALine = m_gui->devicePixelRatioF() < 2;
    auto *content = m_gui->findChild<QAbstractScrollArea *>(QStringLiteral("windowScrollArea"));
    if (roomForALine)
        QTRY_VERIFY(!content->verticalScrollBar()->isVisible());
    saveScreenshot(QStringLiteral("window-burst"));
}

// At 150 % the dialog was 1148 x 968 px with Salva and Annulla below the
// screen's edge; at 200 % the page of the automatic actions alone was taller
// than the screen.
void TestWindowScales::settingsDialogFitsTheScreen()
{
    QVERIFY(startFramed());
    ZSettingsDialog *dialog = ZPGuiTestAccess(m_gui.get()).settings();
    QStringList pages;
    QObject answer; // the posted check goes with it, should no dialog come
    QTimer::singleShot(0, &answer, [&] {
        if (QTest::qWaitFor([&] { return framed(dialog); }, TestWaits::kEventMs)) {
            auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabZctiSettings"));
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                verifyFits(dialog, QStringLiteral("settings dialog, page \"%1\"").arg(tabs->tabText(page)));
                if (QTest::currentTestFailed())
                    break;
                const auto *buttons = dialog->findChild<QDialogButtonBox *>();
                for (auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
                    const QPushButton *button = buttons->button(which);
                    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                    if (!QGuiApplication::primaryScreen()->availableGeometry().contains(onScreen))
                        QTest::qFail(qPrintable(button->text() + QStringLiteral(" at ") + describe(onScreen)), __FILE__, __LINE__);
                }
                pages << tabs->tabText(page);
                saveScreenshot(QStringLiteral("settings-%1").arg(page));
            }
        }
        dialog->reject();
    });
    qobject_cast<QAction *>(ZPGuiTestAccess(m_gui.get()).member("m_actionSettings"))->trigger();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(pages, (QStringList{QStringLiteral("Impostazioni CTI"), QStringLiteral("Azioni automatiche")}));
}

void TestWindowScales::otherWindowsFitTheScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("chat") << "chat";
    QTest::newRow("SMS") << "sms";
    QTest::newRow("contact editor") << "contact";
    QTest::newRow("forward dialog") << "forward";
    QTest::newRow("supervisor panel") << "supervisor";
}

// The supervisor panel needs more than 1366 x 768 at 150 %: it went past
// the screen's bottom edge. Its clock is read after its tick, at the
// widest time it can show: before the first tick it is empty, and from
// 125 % up "18/12/2026 01:28:18" was cut, 285 px of text in 201 px.
void TestWindowScales::otherWindowsFitTheScreen()
{
    QFETCH(QString, window);
    QVERIFY(startFramed());
    ZPGuiTestAccess access(m_gui.get());
    std::unique_ptr<QWidget> own;
    QWidget *shown = nullptr;
    if (window == QLatin1String("chat")) {
        own = std::make_unique<wdgChatTab>(QStringLiteral("204"), QStringLiteral("Franco Rossi"), access.ctiLib());
    } else if (window == QLatin1String("sms")) {
        own = std::make_unique<wdgSms>(QStringLiteral("3331234567"), QStringLiteral("Richiamami"));
    } else if (window == QLatin1String("contact")) {
        shown = m_gui->findChild<QWidget *>(QStringLiteral("dlgContactEdit"));
    } else if (window == QLatin1String("forward")) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("dlgZphone"))
                shown = top;
        }
    } else {
        shown = qobject_cast<QWidget *>(access.supervisorPanel());
    }
    if (own)
        shown = own.get();
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitFor([&] { return framed(shown); }, TestWaits::kEventMs));
    if (window == QLatin1String("supervisor")) {
        const auto *clock = shown->findChild<QLabel *>(QStringLiteral("lblClock"));
        QVERIFY(clock);
        WallClock::setNowForTesting(widestClockTime(clock));
        const auto realClock = qScopeGuard([] { WallClock::setNowForTesting(QDateTime()); });
        QVERIFY(QMetaObject::invokeMethod(shown, "onUpdateDateTime"));
        QVERIFY(!clock->text().isEmpty());
        verifyFits(shown, window + QStringLiteral(", its clock at ") + clock->text());
    } else {
        verifyFits(shown, window);
    }
    saveScreenshot(window);
    shown->hide();
}

int main(int argc, char **argv)
{
    StartupCycles::prepareScaling();
    return runOnTrayDisplay<TestWindowScales>(argc, argv, QByteArrayLiteral("1366x768x24"));
}

#include "tst_windowscales.moc"
