// An answered call's road through the main window in CTI-only mode: from the
// CTI server's answered-call notice leaving the scripted server to the
// call's active line shown (caller looked up, record kept, line opened), and
// from the finished-call notice to the line closed, with 2,000 extensions
// and 20,000 contacts loaded. Callers: the book's last contact, an outside
// number found nowhere, an extension. And a working day's unanswered calls:
// what each ringing that ends unanswered leaves behind in memory.
#include "benchwindowsetup.h"
#include "threadholdprobe.h"
#include "calls/wdgactiveline.h"
#include "calls/wdgchattab.h"
#include "calls/wdgincomingcallline.h"
#include "mainwindow/zpgui.h"
#include "scriptedctiserver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const int Extensions = 2000;
const int Contacts = 20000;

QString contactNumber(int i)
{
    return QStringLiteral("02") + QString::number(3000000 + i);
}

QString extensionList()
{
    QString body = QStringLiteral("<ExtenList>");
    for (int i = 0; i < Extensions; ++i)
        body += QStringLiteral("<User><First>Interno%1</First><Last>Rossi%1</Last><Company>ACME</Company>"
                               "<Unit>Uffici</Unit><Contacts><Contact><Type>exten</Type><Value>%2</Value></Contact>"
                               "</Contacts></User>")
                    .arg(i)
                    .arg(2000 + i);
    return body + QStringLiteral("</ExtenList>");
}

QString phonebook()
{
    QString body = QStringLiteral("<Phonebook>");
    for (int i = 0; i < Contacts; ++i)
        body += QStringLiteral("<User><ContactId>%1</ContactId><First>Luca%1</First><Last>Verdi%1</Last>"
                               "<Company>Cliente %2</Company><Unit>Acquisti</Unit><Owner>-1</Owner><Contacts>"
                               "<Contact><Type>phone</Type><Value>%3</Value></Contact></Contacts></User>")
                    .arg(i)
                    .arg(i % 500)
                    .arg(contactNumber(i));
    return body + QStringLiteral("</Phonebook>");
}

// The window logged in as extension 201 in CTI-only mode, shown, with both
// lists loaded; made at the first run and kept for the others.
class LoadedWindow
{
public:
    QString start()
    {
        if (!BenchWindowSetup::writeSettings(0))
            return QStringLiteral("no settings file");
        if (!BenchWindowSetup::trustScriptedServer())
            return QStringLiteral("no server certificate");
        if (!server.start() || !server.issueAddressCertificate())
            return QStringLiteral("no server");
        BenchWindowSetup::answerLogin(server);
        // The login answer's requests: the extension list and the phonebook
        // are answered as they are asked for.
        for (int i = 0; i < 4; ++i)
            server.expect(QString());
        server.expect(QString(), {ScriptedCtiServer::Action::sendMessage(extensionList())});
        server.expect(QString(), {ScriptedCtiServer::Action::sendMessage(phonebook())});
        gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), server.address());
        gui->show();
        lines = gui->findChild<QLayout *>(QStringLiteral("vLineLayout"));
        if (!lines)
            return QStringLiteral("no line layout");
        if (!QTest::qWaitForWindowExposed(gui.get()))
            return QStringLiteral("window not shown");
        const auto *contacts = gui->findChild<QTreeView *>(QStringLiteral("tvContacts"));
        const auto *extensions = gui->findChild<QTreeView *>(QStringLiteral("tvExtensions"));
        const bool loaded = BenchWindowSetup::processUntil(
            [&] {
                return contacts->model() && contacts->model()->rowCount() >= Contacts && extensions->model()
                    && extensions->model()->rowCount() >= Extensions;
            },
            120000);
        return loaded ? QString()
                      : QStringLiteral("the lists were not loaded: %1 contacts, %2 extensions")
                            .arg(contacts->model() ? contacts->model()->rowCount() : -1)
                            .arg(extensions->model() ? extensions->model()->rowCount() : -1);

    }

    // Looked for in the line layout: a search of the window's whole widget
    // tree at every poll would cost more than the road measured.
    wdgActiveLine *shownLine() const
    {
        for (int i = 0; i < lines->count(); ++i) {
            auto *line = qobject_cast<wdgActiveLine *>(lines->itemAt(i)->widget());
            if (line && line->isVisible())
                return line;
        }
        return nullptr;
    }

    ScriptedCtiServer server;
    std::unique_ptr<ZPGui> gui;
    QLayout *lines = nullptr;
};

std::unique_ptr<LoadedWindow> g_window;
QString g_failure;

LoadedWindow *loadedWindow()
{
    if (!g_window) {
        g_window = std::make_unique<LoadedWindow>();
        g_failure = g_window->start();
    }
    return g_failure.isEmpty() ? g_window.get() : nullptr;
}

QString caller(int kind)
{
    switch (kind) {
    case 0:
        return QLatin1String("0*") + contactNumber(Contacts - 1);
    case 1:
        return QStringLiteral("0*0498765432");
    default:
        return QString::number(2000 + Extensions - 1);
    }
}

// The own extension answered a call: its channel's suffix is the line id.
QString answeredNotice(const QString &from, qulonglong line)
{
    return QStringLiteral("<AnsweredCall><From>SIP/trunk-%1</From><To>SIP/201-%2</To><Uid>%3.1</Uid>"
                          "<RemoteCallerID>%4</RemoteCallerID></AnsweredCall>")
        .arg(line + 1, 8, 16, QLatin1Char('0'))
        .arg(line, 8, 16, QLatin1Char('0'))
        .arg(line)
        .arg(from);
}

QString finishedNotice(qulonglong line)
{
    return QStringLiteral("<FinishedCall><CallLeg>SIP/201-%1</CallLeg><Uid>%2.1</Uid><RemoteNum></RemoteNum>"
                          "<RemoteName></RemoteName></FinishedCall>")
        .arg(line, 8, 16, QLatin1Char('0'))
        .arg(line);
}

qulonglong g_line = 0x1000;

// range(0): 0 the book's last contact, 1 an outside number found nowhere,
// 2 an extension.
void BM_AnsweredNoticeToLineShown(benchmark::State &state)
{
    LoadedWindow *w = loadedWindow();
    if (!w) {
        state.SkipWithError(qPrintable(g_failure));
        return;
    }
    const QString from = caller(int(state.range(0)));
    for (auto _ : state) {
        const qulonglong line = ++g_line;
        QElapsedTimer timer;
        timer.start();
        w->server.send(ScriptedCtiServer::message(answeredNotice(from, line)));
        if (!BenchWindowSetup::processUntil([&] { return w->shownLine() != nullptr; }, 5000)) {
            state.SkipWithError("no active line");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);

        w->server.send(ScriptedCtiServer::message(finishedNotice(line)));
        if (!BenchWindowSetup::processUntil([&] { return w->shownLine() == nullptr; }, 5000)) {
            state.SkipWithError("the line stayed");
            return;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The next notice leaves an idle connection: sent at once after the
        // finished notice, it waits in the server's socket until the window
        // acknowledges that one (delayed ACK and Nagle, about 40 ms).
        QTest::qWait(60);
    }
}
BENCHMARK(BM_AnsweredNoticeToLineShown)
    ->ArgName("caller")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

void BM_FinishedNoticeToLineClosed(benchmark::State &state)
{
    LoadedWindow *w = loadedWindow();
    if (!w) {
        state.SkipWithError(qPrintable(g_failure));
        return;
    }
    const QString from = caller(int(state.range(0)));
    for (auto _ : state) {
        const qulonglong line = ++g_line;
        w->server.send(ScriptedCtiServer::message(answeredNotice(from, line)));
        if (!BenchWindowSetup::processUntil([&] { return w->shownLine() != nullptr; }, 5000)) {
            state.SkipWithError("no active line");
            return;
        }
        QElapsedTimer timer;
        timer.start();
        w->server.send(ScriptedCtiServer::message(finishedNotice(line)));
        if (!BenchWindowSetup::processUntil([&] { return w->shownLine() == nullptr; }, 5000)) {
            state.SkipWithError("the line stayed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(60);
    }
}
BENCHMARK(BM_FinishedNoticeToLineClosed)
    ->ArgName("caller")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

// CPU time of the calling thread.
double threadCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

QString ringingNotice(qulonglong line)
{
    return QStringLiteral("<IncomingCall><From>0*0498765432</From><Uid>%1.2</Uid><toChannel>SIP/201-%2</toChannel>"
                          "<FromQ></FromQ></IncomingCall>")
        .arg(line)
        .arg(line, 8, 16, QLatin1Char('0'));
}

int ringingWidgets(ZPGui *gui)
{
    return gui->findChildren<wdgIncomingCallLine *>().size();
}

// 300 calls that ring and end unanswered, sent in one go, each iteration;
// the time is the window's until the last one is handled. Counters: the
// resident memory each call leaves behind (over the last 300) and the
// ringing lines still alive after the calls ended.
void BM_UnansweredCalls(benchmark::State &state)
{
    LoadedWindow *w = loadedWindow();
    if (!w) {
        state.SkipWithError(qPrintable(g_failure));
        return;
    }
    const int calls = 300;
    double perCall = 0;
    for (auto _ : state) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const double before = BenchWindowSetup::residentKb();
        QByteArray batch;
        for (int i = 0; i < calls; ++i) {
            const qulonglong line = ++g_line;
            batch += ScriptedCtiServer::message(ringingNotice(line));
            batch += ScriptedCtiServer::message(finishedNotice(line));
        }
        // The last call still rings when the batch has been handled.
        const qulonglong last = ++g_line;
        const QString lastChannel = QStringLiteral("SIP/201-%1").arg(last, 8, 16, QLatin1Char('0'));
        batch += ScriptedCtiServer::message(ringingNotice(last));
        QElapsedTimer timer;
        timer.start();
        w->server.send(batch);
        const bool handled = BenchWindowSetup::processUntil(
            [&] {
                const auto ringing = w->gui->findChildren<wdgIncomingCallLine *>();
                for (const wdgIncomingCallLine *line : ringing) {
                    if (line->getLocalChannel() == lastChannel)
                        return true;
                }
                return false;
            },
            120000);
        if (!handled) {
            state.SkipWithError("the last call never rang");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        w->server.send(ScriptedCtiServer::message(finishedNotice(last)));
        QTest::qWait(200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        perCall = (BenchWindowSetup::residentKb() - before) / calls;
    }
    state.counters["kb_per_call"] = perCall;
    state.counters["ringing_lines_left"] = ringingWidgets(w->gui.get());
}
BENCHMARK(BM_UnansweredCalls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A window of its own whose ringing calls start a program (/bin/true): the
// loaded window above has no automatic action. (Or none, startsProgram
// false.)
class RingingActionWindow
{
public:
    QString start(bool startsProgram = true)
    {
        if (!BenchWindowSetup::writeSettings(0))
            return QStringLiteral("no settings file");
        if (startsProgram) {
            QSettings settings(QDir::homePath() + QStringLiteral("/ZCti/zcti.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("ACTIONS/1/actionText"), QStringLiteral("/bin/true <callernum>"));
            settings.setValue(QStringLiteral("ACTIONS/1/actionType"), 1);
            settings.setValue(QStringLiteral("ACTIONS/1/event"), 0);
        }
        if (!BenchWindowSetup::trustScriptedServer())
            return QStringLiteral("no server certificate");
        if (!server.start() || !server.issueAddressCertificate())
            return QStringLiteral("no server");
        BenchWindowSetup::answerLogin(server);
        gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), server.address());
        gui->show();
        if (!QTest::qWaitForWindowExposed(gui.get()))
            return QStringLiteral("window not shown");
        return server.waitForCommands(9) ? QString() : QStringLiteral("no login");
    }

    ScriptedCtiServer server;
    std::unique_ptr<ZPGui> gui;
};

// Made by the first benchmark that needs it; goes before the application.
std::unique_ptr<RingingActionWindow> g_ringingWindow;
std::unique_ptr<RingingActionWindow> g_quietWindow;

// range(1) ringing notices sent in one go, the time until the window has
// handled the last one: range(0) 0, the same call's notice again and again
// (one Uid, one channel); 1, as many calls. Each ringing call starts a
// program. Counters: the longest the window's thread was held in one go
// (the goal for 2,000 calls: 1 s at most), the ringing lines shown and how
// many of them can be brought into view in the window.
void BM_RingingNotices(benchmark::State &state)
{
    std::unique_ptr<RingingActionWindow> &window = g_ringingWindow;
    static QString failure;
    if (!window) {
        window = std::make_unique<RingingActionWindow>();
        failure = window->start();
    }
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    const bool repeated = state.range(0) == 0;
    const int notices = int(state.range(1));
    double longestMs = 0;
    double ringingCpu = 0;
    int shown = 0;
    int reachable = 0;
    for (auto _ : state) {
        QByteArray batch;
        const qulonglong first = ++g_line;
        for (int i = 0; i < notices; ++i)
            batch += ScriptedCtiServer::message(ringingNotice(repeated ? first : ++g_line));
        // The last notice names a call of its own: once it rings, every
        // notice before it has been handled.
        const qulonglong last = ++g_line;
        const QString lastChannel = QStringLiteral("SIP/201-%1").arg(last, 8, 16, QLatin1Char('0'));
        batch += ScriptedCtiServer::message(ringingNotice(last));

        ThreadHoldProbe probe;
        QElapsedTimer timer;
        timer.start();
        probe.start();
        window->server.send(batch);
        // The last call's line is the last of the column: looked for there
        // (a search of the whole window at every poll costs more than the
        // notices it waits for).
        const auto *lines = window->gui->findChild<QLayout *>(QStringLiteral("vLineLayout"));
        const bool handled = lines && BenchWindowSetup::processUntil(
            [&] {
                QLayoutItem *item = lines->count() > 0 ? lines->itemAt(lines->count() - 1) : nullptr;
                const auto *line = item ? qobject_cast<const wdgIncomingCallLine *>(item->widget()) : nullptr;
                return line && line->getLocalChannel() == lastChannel;
            },
            300000);
        const qint64 longest = probe.stop();
        if (!handled) {
            state.SkipWithError("the last call never rang");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        longestMs = double(longest);
        shown = window->gui->findChildren<wdgIncomingCallLine *>().size();
        // Reachable: laid out with a height, within what the column scrolls
        // through, in a window no taller than its screen.
        QCoreApplication::sendPostedEvents();
        const auto *area = window->gui->findChild<QScrollArea *>(QStringLiteral("lineArea"));
        reachable = 0;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (area && window->gui->height() <= screen.height()) {
            const int scrolled = area->verticalScrollBar()->maximum() + area->viewport()->height();
            for (int i = 0; i < lines->count(); ++i) {
                const QWidget *line = lines->itemAt(i)->widget();
                reachable += line && line->isVisibleTo(window->gui.get()) && line->height() > 0
                    && line->geometry().bottom() < scrolled;
            }
        }
        // What the ringing lines cost the window's thread while they only
        // ring (they blink once a second).
        const double cpuBefore = threadCpuMs();
        QTest::qWait(2000);
        ringingCpu = (threadCpuMs() - cpuBefore) / 20.0;

        // The calls end: the next iteration starts without ringing lines.
        QByteArray ends;
        for (qulonglong line = first; line <= last; ++line)
            ends += ScriptedCtiServer::message(finishedNotice(line));
        window->server.send(ends);
        BenchWindowSetup::processUntil(
            [&] { return window->gui->findChildren<wdgIncomingCallLine *>().isEmpty(); }, 300000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest_hold_ms"] = longestMs;
    state.counters["ringing_lines"] = shown;
    state.counters["reachable_lines"] = reachable;
    state.counters["ringing_cpu_pct"] = ringingCpu;
}
BENCHMARK(BM_RingingNotices)
    ->ArgNames({"distinct", "notices"})
    ->Args({0, 500})
    ->Args({1, 500})
    ->Args({1, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// range(0) calls ring in CTI-only mode, where nobody can answer them, and
// give up together (each line after its time: their timers are run at
// once). The longest the window's thread was held from the first line that
// gives up until every line is hidden (the goal: no longer than their
// arrival held it, 1 s at most for 2,000), and the lines still shown.
void BM_RingingLinesGiveUp(benchmark::State &state)
{
    // A window of its own, without automatic actions: the programs started
    // for a thousand calls would still be running as they give up.
    std::unique_ptr<RingingActionWindow> &window = g_quietWindow;
    static QString failure;
    if (!window) {
        window = std::make_unique<RingingActionWindow>();
        failure = window->start(false);
    }
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    const int calls = int(state.range(0));
    double longestMs = 0;
    int shownAfter = 0;
    const auto *lines = window->gui->findChild<QLayout *>(QStringLiteral("vLineLayout"));
    for (auto _ : state) {
        QByteArray batch;
        const qulonglong first = g_line + 1;
        for (int i = 0; i < calls; ++i)
            batch += ScriptedCtiServer::message(ringingNotice(++g_line));
        const qulonglong last = g_line;
        window->server.send(batch);
        const bool rang = lines && BenchWindowSetup::processUntil([&] { return lines->count() == calls; }, 300000);
        if (!rang) {
            state.SkipWithError("the calls never rang");
            return;
        }
        QTest::qWait(200);
        QList<QTimer *> giveUps;
        for (int i = 0; i < lines->count(); ++i) {
            if (auto *line = qobject_cast<wdgIncomingCallLine *>(lines->itemAt(i)->widget()))
                giveUps << line->findChild<QTimer *>(QStringLiteral("closeTimer"));
        }
        giveUps.removeAll(nullptr);
        if (giveUps.size() != calls) {
            state.SkipWithError("lines without their time to give up");
            return;
        }

        ThreadHoldProbe probe;
        QElapsedTimer timer;
        timer.start();
        probe.start();
        for (QTimer *giveUp : giveUps)
            giveUp->start(0);
        const auto anyShown = [&] {
            for (int i = 0; i < lines->count(); ++i) {
                const QWidget *line = lines->itemAt(i)->widget();
                if (line && !line->isHidden())
                    return true;
            }
            return false;
        };
        BenchWindowSetup::processUntil([&] { return !anyShown(); }, 300000);
        // The fit the lines leave behind, and the paint after it.
        QTest::qWait(100);
        const qint64 longest = probe.stop();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        longestMs = double(longest);
        shownAfter = 0;
        for (int i = 0; i < lines->count(); ++i)
            shownAfter += lines->itemAt(i)->widget() && !lines->itemAt(i)->widget()->isHidden();

        // The calls end: the next iteration starts without lines.
        QByteArray ends;
        for (qulonglong line = first; line <= last; ++line)
            ends += ScriptedCtiServer::message(finishedNotice(line));
        window->server.send(ends);
        BenchWindowSetup::processUntil([&] { return lines->count() == 0; }, 300000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["longest_hold_ms"] = longestMs;
    state.counters["lines_still_shown"] = shownAfter;
}
BENCHMARK(BM_RingingLinesGiveUp)
    ->ArgName("calls")
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// Chat from the server in bursts, to a window of its own (no lists loaded):
// range(0) 0, 2,000 messages from one sender in one go; 1, one message of
// 1 MB; 2, one message from each of 300 senders. The time until the window
// has handled the last (a ringing notice sent behind them rings); the
// longest single hold of the window's thread.
void BM_ChatBurst(benchmark::State &state)
{
    RingingActionWindow window;
    const QString failure = window.start();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    QByteArray burst;
    switch (state.range(0)) {
    case 0:
        for (int i = 0; i < 2000; ++i)
            burst += ScriptedCtiServer::message(
                QStringLiteral("<NewMessage><From>202</From><Message>messaggio numero %1</Message></NewMessage>").arg(i));
        break;
    case 1:
        burst = ScriptedCtiServer::message(QStringLiteral("<NewMessage><From>202</From><Message>")
                                           + QStringLiteral("parola ").repeated(1024 * 1024 / 7)
                                           + QStringLiteral("</Message></NewMessage>"));
        break;
    default:
        for (int i = 0; i < 300; ++i)
            burst += ScriptedCtiServer::message(
                QStringLiteral("<NewMessage><From>%1</From><Message>ciao</Message></NewMessage>").arg(3000 + i));
        break;
    }
    const qulonglong last = ++g_line;
    const QString lastChannel = QStringLiteral("SIP/201-%1").arg(last, 8, 16, QLatin1Char('0'));
    burst += ScriptedCtiServer::message(ringingNotice(last));
    // The window may ring before it has opened every sender's chat window:
    // the work ends when both are done.
    const int senders = state.range(0) == 2 ? 300 : 1;
    const auto chatWindows = [] {
        int open = 0;
        for (const QWidget *top : QApplication::topLevelWidgets())
            open += qobject_cast<const wdgChatTab *>(top) ? 1 : 0;
        return open;
    };
    qint64 longest = 0;
    for (auto _ : state) {
        ThreadHoldProbe probe;
        QElapsedTimer timer;
        timer.start();
        probe.start();
        window.server.send(burst);
        const bool handled = BenchWindowSetup::processUntil(
            [&] {
                if (chatWindows() < senders)
                    return false;
                for (const wdgIncomingCallLine *line : window.gui->findChildren<wdgIncomingCallLine *>()) {
                    if (line->getLocalChannel() == lastChannel)
                        return true;
                }
                return false;
            },
            600000);
        longest = qMax(longest, probe.stop());
        if (!handled) {
            state.SkipWithError("the burst was not handled");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["longest_hold_ms"] = double(longest);
    state.counters["top_level_windows"] = QApplication::topLevelWidgets().size();
}
BENCHMARK(BM_ChatBurst)->ArgName("shape")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The ringing lines alone, range(0) of them in a column of a shown widget:
// the CPU their blinking (once a second each) costs the window's thread.
void BM_RingingLinesBlink(benchmark::State &state)
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    for (int i = 0; i < state.range(0); ++i) {
        auto *line = new wdgIncomingCallLine(&column, 0);
        line->setCallerNum(QStringLiteral("\"Mario Rossi\"\n0612345"));
        line->setQueueInfo(QStringLiteral("Coda: Vendite"));
        layout->addWidget(line);
    }
    column.show();
    if (!QTest::qWaitForWindowExposed(&column)) {
        state.SkipWithError("not shown");
        return;
    }
    QTest::qWait(100);
    double share = 0;
    for (auto _ : state) {
        const double before = threadCpuMs();
        QTest::qWait(2000);
        share = (threadCpuMs() - before) / 20.0;
    }
    state.counters["cpu_pct"] = share;
}
BENCHMARK(BM_RingingLinesBlink)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless another platform is asked for: the give-up of
    // ringing lines tells the tray, which only a display with a tray host
    // has (QT_QPA_PLATFORM=xcb on an X server running trayer).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    // The window traces every lock on the debug output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_ringingWindow.reset();
    g_quietWindow.reset();
    g_window.reset();
    return 0;
}
