// Call control of the main window in softphone mode, as a person feels it:
// the window calls baresip (user 200, auto-answer) from its number field,
// and the time is taken from SIP messages seen on the loopback interface.
//
//   BM_AnswerToLineShown: the far end's 200 OK to the INVITE on the wire
//     until the active line is painted in conversation ("Ch. in corso").
//   BM_HangUpClickToBye: the click on the line's hang-up button until the
//     BYE is on the wire; the counter "click_returns_ms" is the time until
//     the click's handler gives the window back.
//
// Both report "gui_blocked_ms": the longest time the window's thread went
// without turning its event loop, from the answer (or the click) to 2 s
// after, mean over the iterations ("gui_blocked_max_ms": the worst one).
// A 1 ms timer of the window's thread marks every turn.
//
// Run as root: it makes a network namespace of its own.
#include "softphonewindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace SoftphoneTestBed;

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Watches every UDP datagram on loopback for a SIP start line; the time of
// the first match after arm() is kept.
class SipWatch
{
public:
    SipWatch()
    {
        m_socket = ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
        if (m_socket < 0)
            return;
        sockaddr_ll where {};
        where.sll_family = AF_PACKET;
        where.sll_protocol = htons(ETH_P_IP);
        where.sll_ifindex = int(if_nametoindex("lo"));
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0) {
            ::close(m_socket);
            m_socket = -1;
            return;
        }
        m_thread = std::thread([this] { run(); });
    }
    ~SipWatch()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    bool ok() const { return m_socket >= 0; }

    // Looks for a datagram whose payload starts with `start` and contains
    // `also`.
    void arm(const char *start, const char *also)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_start = start;
        m_also = also;
        m_seen = false;
    }
    bool seen(Clock::time_point *at)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_seen && at)
            *at = m_at;
        return m_seen;
    }

private:
    void run()
    {
        char packet[65536];
        while (!m_stop.load()) {
            pollfd fd {m_socket, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(m_socket, packet, sizeof packet, 0);
            const Clock::time_point now = Clock::now();
            if (n < 28)
                continue;
            const int ipHeader = (packet[0] & 0x0f) * 4;
            if (packet[9] != 17 || n < ipHeader + 8)
                continue;
            const std::string payload(packet + ipHeader + 8, size_t(n - ipHeader - 8));
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_seen && !m_start.empty() && payload.compare(0, m_start.size(), m_start) == 0
                && payload.find(m_also) != std::string::npos) {
                m_seen = true;
                m_at = now;
            }
        }
    }

    int m_socket = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::mutex m_mutex;
    std::string m_start;
    std::string m_also;
    bool m_seen = false;
    Clock::time_point m_at;
};

// Records the first paint of a line widget showing the call in conversation.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(wdgActiveLine *line) : m_line(line) { line->installEventFilter(this); }
    bool painted(Clock::time_point *at) const
    {
        if (m_painted && at)
            *at = m_at;
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && watched == m_line && event->type() == QEvent::Paint && m_line->getCallStatus() == 1) {
            m_painted = true;
            m_at = Clock::now();
        }
        return false;
    }

private:
    wdgActiveLine *m_line;
    bool m_painted = false;
    Clock::time_point m_at;
};

// Marks each turn of the window thread's event loop with a 1 ms timer.
class TurnWatch : public QObject
{
public:
    TurnWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_turns.push_back(Clock::now()); });
    }
    void start()
    {
        m_turns.clear();
        m_turns.push_back(Clock::now());
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // The longest time between two turns that lies partly in [from, to].
    double longestGapMs(Clock::time_point from, Clock::time_point to) const
    {
        double longest = 0;
        for (size_t i = 1; i < m_turns.size(); ++i) {
            if (m_turns[i] > from && m_turns[i - 1] < to)
                longest = std::max(longest, msBetween(m_turns[i - 1], m_turns[i]));
        }
        return longest;
    }

private:
    QTimer m_timer;
    std::vector<Clock::time_point> m_turns;
};

// Runs the event loop until done() holds (looked at every millisecond) or
// timeoutMs pass; unlike QTest::qWaitFor it never sleeps between turns, so
// the gaps between turns are the window's own.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void runUntilTime(Clock::time_point end)
{
    runUntil([end] { return Clock::now() >= end; }, int(std::max(0.0, msBetween(Clock::now(), end))) + 100);
}

struct Setup
{
    SoftphoneWindow window;
    SipWatch watch;
    QString failure;
};

Setup *g_setup = nullptr;

// Made by the first benchmark that runs, for all of them.
Setup *setup()
{
    if (g_setup)
        return g_setup;
    auto *s = new Setup;
    g_setup = s;
    if (!s->watch.ok())
        s->failure = QStringLiteral("no packet socket (run as root)");
    else if (!s->window.startPeers() || !s->window.login() || !s->window.waitRegistered()
             || !s->window.bed->startBaresip(true, QStringLiteral("auto")))
        s->failure = s->window.reason() + (s->window.bed ? s->window.bed->reason() : QString());
    else
        s->window.gui->show();
    return s;
}

// Dials 200 from the number field; the new active line, or null.
wdgActiveLine *dial(Setup *s)
{
    auto *field = s->window.access().widget<QLineEdit>("edtCallerNumber");
    field->clear();
    QTest::keyClicks(field, QStringLiteral("200"));
    QTest::mouseClick(s->window.access().widget<QPushButton>("btnStartAudioCall"), Qt::LeftButton);
    const auto lines = s->window.access().activeLines();
    return lines.isEmpty() ? nullptr : lines.last();
}

void BM_AnswerToLineShown(benchmark::State &state)
{
    Setup *s = setup();
    if (!s->failure.isEmpty()) {
        state.SkipWithError(qPrintable(s->failure));
        return;
    }
    double blockedSum = 0;
    double blockedMax = 0;
    for (auto _ : state) {
        s->watch.arm("SIP/2.0 200", "INVITE");
        TurnWatch turns;
        turns.start();
        wdgActiveLine *line = dial(s);
        if (!line) {
            state.SkipWithError("no active line");
            return;
        }
        QPointer<wdgActiveLine> guard(line);
        PaintWatch painted(line);
        Clock::time_point answer;
        Clock::time_point shown;
        if (!runUntil([&] { return !guard || painted.painted(&shown); }, 10000) || !guard
            || !s->watch.seen(&answer)) {
            state.SkipWithError("the line was not shown in conversation");
            return;
        }
        state.SetIterationTime(msBetween(answer, shown) / 1000.0);
        const Clock::time_point after = answer + std::chrono::seconds(2);
        runUntilTime(after);
        turns.stop();
        const double blocked = turns.longestGapMs(answer, after);
        blockedSum += blocked;
        blockedMax = std::max(blockedMax, blocked);
        line->removeEventFilter(&painted);
        // The far end hangs up; the window closes the line.
        s->window.bed->control()->command(QStringLiteral("hangup"));
        if (!s->window.settle() || !s->window.bed->startBaresip(true, QStringLiteral("auto"))) {
            state.SkipWithError(qPrintable(s->window.reason()));
            return;
        }
    }
    state.counters["gui_blocked_ms"] = benchmark::Counter(blockedSum / double(state.iterations()));
    state.counters["gui_blocked_max_ms"] = benchmark::Counter(blockedMax);
}
BENCHMARK(BM_AnswerToLineShown)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HangUpClickToBye(benchmark::State &state)
{
    Setup *s = setup();
    if (!s->failure.isEmpty()) {
        state.SkipWithError(qPrintable(s->failure));
        return;
    }
    double returned = 0;
    double blockedSum = 0;
    double blockedMax = 0;
    for (auto _ : state) {
        wdgActiveLine *line = dial(s);
        if (!line || !runUntil([&] { return line->getCallStatus() == 1; }, 10000)) {
            state.SkipWithError("the call was not established");
            return;
        }
        // A moment of conversation, as a person would have.
        TurnWatch turns;
        turns.start();
        runUntilTime(Clock::now() + std::chrono::milliseconds(300));
        s->watch.arm("BYE ", "BYE");
        auto *button = line->findChild<QPushButton *>(QStringLiteral("btnHangup"));
        const Clock::time_point click = Clock::now();
        QTest::mouseClick(button, Qt::LeftButton);
        returned += msBetween(click, Clock::now());
        Clock::time_point bye;
        if (!runUntil([&] { return s->watch.seen(&bye); }, 5000)) {
            state.SkipWithError("no BYE");
            return;
        }
        state.SetIterationTime(msBetween(click, bye) / 1000.0);
        const Clock::time_point after = click + std::chrono::seconds(2);
        runUntilTime(after);
        turns.stop();
        const double blocked = turns.longestGapMs(click, after);
        blockedSum += blocked;
        blockedMax = std::max(blockedMax, blocked);
        if (!s->window.settle() || !s->window.bed->startBaresip(true, QStringLiteral("auto"))) {
            state.SkipWithError(qPrintable(s->window.reason()));
            return;
        }
    }
    state.counters["click_returns_ms"] = benchmark::Counter(returned / double(state.iterations()));
    state.counters["gui_blocked_ms"] = benchmark::Counter(blockedSum / double(state.iterations()));
    state.counters["gui_blocked_max_ms"] = benchmark::Counter(blockedMax);
}
BENCHMARK(BM_HangUpClickToBye)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    // The window needs no display, as in the window tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!writeTones())
        return 1;
    GuiTestEnv::trustTestServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window and its peers go while the application still exists.
    delete g_setup;
    return 0;
}
