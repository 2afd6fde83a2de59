// Directory costs of the main window with 5,000 extensions: one presence
// report, a status list of every extension, the extension search, the
// call-log search per keystroke on 5,000 calls, and the GUI thread's share
// of a call log arriving from the CTI server (10,000 calls, sent again,
// and hostile lists of 8 MB).
#include "benchwindowsetup.h"
#include "threadholdprobe.h"
#include "scriptedctiserver.h"
#include "mainwindow/zpgui.h"

#include "directory/customsearchlineedit.h"
#include "zctilib.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>
#include <time.h>

namespace {

const int kExtensions = 5000;
const int kCalls = 5000;

PhoneBookEntryList extensions()
{
    PhoneBookEntryList list;
    for (int i = 0; i < kExtensions; ++i) {
        PhoneBookEntry entry;
        entry.firstName = QStringLiteral("Nome%1").arg(i);
        entry.lastName = QStringLiteral("Cognome%1").arg(i);
        entry.company = QStringLiteral("Ditta %1").arg(i % 50);
        entry.unit = QStringLiteral("Vendite");
        entry.exten = QString::number(10000 + i);
        entry.contactType = QStringLiteral("0");
        entry.numbers.insert(entry.exten, NumberTypeFixed);
        entry.numbers.insert(QStringLiteral("u%1@acme.it").arg(i), NumberTypeEmail);
        list.append(entry);
    }
    return list;
}

// The states of every extension in one list. kind 0: the states of round 0
// again (nothing changes); 1: every state changes, one extension in 500
// rings; 2: every state changes and one extension in six rings.
ExtenStatusList statusList(int round, int kind = 2)
{
    static const char *const ringing[] = {"0", "1", "2", "4", "8", "16"};
    static const char *const quiet[] = {"0", "1", "2", "4", "16"};
    if (kind == 0) {
        round = 0;
        kind = 1;
    }
    ExtenStatusList list;
    for (int i = 0; i < kExtensions; ++i) {
        const char *state = kind == 2 ? ringing[(i + round) % 6] : (i + round) % 500 == 0 ? "8" : quiet[(i + round) % 5];
        list.append({QString::number(10000 + i), (i + round) % 3 ? QStringLiteral("true") : QStringLiteral("false"),
                     QLatin1String(state), {}, {}});
    }
    return list;
}

// A window with the extension list installed (not logged in: the slots
// under test need no server).
std::unique_ptr<ZPGui> windowWithExtensions()
{
    auto gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.2"));
    gui->show();
    if (!QTest::qWaitForWindowExposed(gui.get()))
        return nullptr;
    gui->recvdExtenList(extensions());
    // The rows are made on the thread pool.
    const auto *view = gui->findChild<QTreeView *>(QStringLiteral("tvExtensions"));
    if (!BenchWindowSetup::processUntil([view] { return view->model()->rowCount() == kExtensions; }, 60000))
        return nullptr;
    gui->updateExtenListStatus(statusList(0, 0));
    QCoreApplication::processEvents();
    return gui;
}

void BM_PresenceOneExtension(benchmark::State &state)
{
    auto gui = windowWithExtensions();
    if (!gui) {
        state.SkipWithError("window not shown");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        if (round % 1000 == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        gui->updateExtenStatus({QStringLiteral("12500"), QStringLiteral("true"),
                                round % 2 ? QStringLiteral("1") : QStringLiteral("0"), {}, {}});
    }
}
BENCHMARK(BM_PresenceOneExtension)->Unit(benchmark::kMicrosecond);

// Every extension's state in one list: the same states again; all of them
// changed (ten extensions ringing); all changed with 833 ringing, each
// newly ringing lamp getting its animated label.
void BM_PresenceStatusList5000(benchmark::State &state)
{
    auto gui = windowWithExtensions();
    if (!gui) {
        state.SkipWithError("window not shown");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ExtenStatusList list = statusList(++round, int(state.range(0)));
        // The window's event loop runs between two lists: labels deleted
        // later go, repaints happen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        gui->updateExtenListStatus(list);
    }
}
BENCHMARK(BM_PresenceStatusList5000)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2);

// A status list of 10,000 extensions that the extension list does not
// hold, new names at each iteration: the time to apply it, and the memory
// each such report leaves behind (over 20 lists).
void BM_StatusListOfUnlistedExtensions(benchmark::State &state)
{
    auto gui = windowWithExtensions();
    if (!gui) {
        state.SkipWithError("window not shown");
        return;
    }
    const int reports = 10000;
    int round = 0;
    const double before = BenchWindowSetup::residentKb();
    for (auto _ : state) {
        state.PauseTiming();
        ExtenStatusList list;
        for (int i = 0; i < reports; ++i)
            list.append({QString::number(100000 + round * reports + i), QStringLiteral("true"), QStringLiteral("1"),
                         {}, {}});
        ++round;
        state.ResumeTiming();
        gui->updateExtenListStatus(list);
    }
    state.counters["bytes_per_report"] = (BenchWindowSetup::residentKb() - before) * 1024.0 / (double(round) * reports);
}
BENCHMARK(BM_StatusListOfUnlistedExtensions)->Unit(benchmark::kMillisecond)->Iterations(20);

// The debounced search's work: filter, sort and repaint the lamps.
void BM_ExtensionSearch5000(benchmark::State &state)
{
    auto gui = windowWithExtensions();
    if (!gui) {
        state.SkipWithError("window not shown");
        return;
    }
    auto *field = gui->findChild<CustomSearchLineEdit *>(QStringLiteral("txtExtSearch"));
    const QStringList texts = {QStringLiteral("nome12"), QStringLiteral("ditta 4 vendite"), QString(),
                               QStringLiteral("cognome4999")};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->blockSignals(true);
        field->setText(texts.at(round++ % texts.size()));
        field->blockSignals(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        gui->triggerExtSearch();
    }
}
BENCHMARK(BM_ExtensionSearch5000)->Unit(benchmark::kMillisecond);

// Typing into the call-log search: each keystroke filters at once.
void BM_CallLogSearchKeystroke5000(benchmark::State &state)
{
    auto gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.2"));
    auto *model = new QStandardItemModel(0, 3);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (int i = 0; i < kCalls; ++i)
        model->appendRow({new QStandardItem(i % 3 ? QStringLiteral("ANSWER_IN") : QStringLiteral("NOANSWER_IN")),
                          new QStandardItem(QStringLiteral("Cliente %1\n0%2").arg(i).arg(612345 + i)),
                          new QStandardItem(today + QStringLiteral(" %1:%2 %3 secs")
                                                        .arg(i % 24, 2, 10, QLatin1Char('0'))
                                                        .arg(i % 60, 2, 10, QLatin1Char('0'))
                                                        .arg(i % 300))});
    gui->recvdCdr(model);
    // The log is decorated off the GUI thread and installed after.
    auto *view = gui->findChild<QTreeView *>(QStringLiteral("tvCdr"));
    if (!BenchWindowSetup::processUntil([view] { return view->model() && view->model()->rowCount() > 0; }, 10000)) {
        state.SkipWithError("call log not installed");
        return;
    }
    auto *field = gui->findChild<CustomSearchLineEdit *>(QStringLiteral("txtCdrSearch"));
    const QString typed = QStringLiteral("cliente 123");
    int i = 0;
    for (auto _ : state) {
        // setText emits textChanged, which runs the search.
        field->setText(typed.left(i % typed.size() + 1));
        ++i;
    }
}
BENCHMARK(BM_CallLogSearchKeystroke5000)->Unit(benchmark::kMillisecond);

// A window logged into the scripted CTI server (desk-phone mode), for the
// list messages below; made at the first run, kept for the others.
class ListWindow
{
public:
    QString start()
    {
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

std::unique_ptr<ListWindow> g_listWindow;
QString g_listFailure;

ListWindow *listWindow()
{
    if (!g_listWindow) {
        g_listWindow = std::make_unique<ListWindow>();
        g_listFailure = g_listWindow->start();
    }
    return g_listFailure.isEmpty() ? g_listWindow.get() : nullptr;
}

enum ListShape { RealUsers, EmptyUsers, NestedUsers };

// A list message of about kib KiB: users with names, company and two
// numbers; start tags of users only; users nested in one another.
QByteArray listMessage(bool phonebook, int shape, int kib)
{
    const int bytes = kib * 1024;
    QString body = QLatin1String(phonebook ? "<Phonebook>" : "<ExtenList>");
    body.reserve(bytes + 256);
    if (shape == RealUsers) {
        for (int i = 0; body.size() < bytes; ++i) {
            body += phonebook
                ? QStringLiteral("<User><ContactId>%1</ContactId><First>Nome%1</First><Last>Cognome%1</Last>"
                                 "<Company>Ditta %2</Company><Unit>Vendite</Unit><Owner>-1</Owner><Contacts>"
                                 "<Contact><Type>phone</Type><Value>02%1</Value></Contact>"
                                 "<Contact><Type>email</Type><Value>n%1@example.it</Value></Contact></Contacts></User>")
                      .arg(i)
                      .arg(i % 50)
                : QStringLiteral("<User><First>Nome%1</First><Last>Cognome%1</Last><Company>Ditta %2</Company>"
                                 "<Unit>Vendite</Unit><Contacts><Contact><Type>exten</Type><Value>%3</Value></Contact>"
                                 "<Contact><Type>email</Type><Value>n%1@example.it</Value></Contact></Contacts></User>")
                      .arg(i)
                      .arg(i % 50)
                      .arg(100000 + i);
        }
    } else if (shape == EmptyUsers) {
        body += QStringLiteral("<User>").repeated(bytes / 6);
    } else {
        const int n = bytes / 13;
        body += QStringLiteral("<User>").repeated(n) + QStringLiteral("</User>").repeated(n);
    }
    body += QLatin1String(phonebook ? "</Phonebook>" : "</ExtenList>");
    return ScriptedCtiServer::message(QStringLiteral("<API>2.0</API>") + body);
}

// One list message of range(2) KiB, of the shape range(1) (real users,
// start tags only, nested users), an extension list (range(0) 0) or a
// phonebook (1), from the server until the window has applied it. The time
// is the whole road (the list is parsed off the window's thread); the
// counter longest_hold_ms is the longest the window's thread was held in one
// go, rss_mb what the process holds more afterwards.
void BM_ListMessage(benchmark::State &state)
{
    ListWindow *w = listWindow();
    if (!w) {
        state.SkipWithError(qPrintable(g_listFailure));
        return;
    }
    const bool phonebook = state.range(0) == 1;
    const QByteArray message = listMessage(phonebook, int(state.range(1)), int(state.range(2)));
    auto *contacts = w->gui->findChild<QTreeView *>(QStringLiteral("tvContacts"));
    qint64 longest = 0;
    double rss = 0;
    for (auto _ : state) {
        const double before = BenchWindowSetup::residentKb();
        const QAbstractItemModel *oldContacts = contacts->model();
        const int commands = w->server.commands().size();
        ThreadHoldProbe probe;
        QElapsedTimer timer;
        timer.start();
        probe.start();
        w->server.send(message);
        // An extension list asks for every extension's state once applied; a
        // phonebook puts a new model in its view.
        const bool applied = BenchWindowSetup::processUntil(
            [&] { return phonebook ? contacts->model() != oldContacts : w->server.commands().size() > commands; },
            600000);
        const qint64 held = probe.stop();
        if (!applied) {
            state.SkipWithError("the list was not applied");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        longest = qMax(longest, held);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rss = (BenchWindowSetup::residentKb() - before) / 1024.0;
    }
    state.counters["longest_hold_ms"] = double(longest);
    state.counters["rss_mb"] = rss;
    state.SetBytesProcessed(int64_t(state.iterations()) * message.size());
}
BENCHMARK(BM_ListMessage)
    ->ArgNames({"phonebook", "shape", "kib"})
    ->ArgsProduct({{0, 1}, {RealUsers, EmptyUsers, NestedUsers}, {1024, 8192}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2);

// The CTI library the way its connection feeds it, logged in as 201.
class CallLogSource : public ZCtiLib
{
public:
    CallLogSource()
        : ZCtiLib(2, QStringLiteral("bench"))
    {
        init();
        // A login waits for its answer (nothing leaves without a connection).
        sendZelvanoAuth();
        parseServerData(QStringLiteral("<ZCTI><Authenticated><Exten>201</Exten><UserId>u1</UserId>"
                                       "<CcRole>OPERATOR</CcRole></Authenticated></ZCTI>"));
    }
    using ZCtiLib::parseServerData;
};

// A call list of the given calls, first = the oldest; the calls of one list
// and of a list that starts one call later share all but one call. Calls
// spread over this month's days, so the date range shows them all.
QString callListMessage(int first, int calls)
{
    const QDate today = QDate::currentDate();
    QString msg = QStringLiteral("<ZCTI><API>2.0</API><CallList>");
    msg.reserve(calls * 240);
    for (int i = first; i < first + calls; ++i) {
        const QDate day = today.addDays(-((i / 97) % today.day()));
        const bool outgoing = i % 3 == 0;
        const QString other = QString::number(3000000 + i % 4000);
        msg += QStringLiteral("<Call><Caller>%1</Caller><CallerName>%2</CallerName><Called>%3</Called>"
                              "<CalledName>%4</CalledName><Status>%5</Status><Direction>%6</Direction>"
                              "<Date>%7 %8:%9:%10</Date><Duration>%11</Duration></Call>")
                   .arg(outgoing ? QStringLiteral("201") : other,
                        outgoing ? QStringLiteral("Bob") : QStringLiteral("Cliente %1").arg(i % 4000),
                        outgoing ? other : QStringLiteral("201"),
                        outgoing ? QStringLiteral("Cliente %1").arg(i % 4000) : QStringLiteral("Bob"),
                        QString::number(i % 4 ? 8 : 3 + i % 5), QString::number(outgoing ? 2 : i % 7 ? 1 : 4),
                        day.toString(Qt::ISODate), QString::number(i % 24).rightJustified(2, QLatin1Char('0')),
                        QString::number(i % 60).rightJustified(2, QLatin1Char('0')),
                        QString::number((i * 7) % 60).rightJustified(2, QLatin1Char('0')),
                        QString::number(i % 600));
    }
    return msg + QStringLiteral("</CallList></ZCTI>");
}

// Hostile call lists of about 8 MB: nested closed calls that hold nothing,
// the smallest calls that hold a value, and whole calls.
enum CallListShape { NestedEmptyCalls, TinyCalls, WholeCalls };

QString hostileCallList(int shape)
{
    const int bytes = 8 * 1024 * 1024;
    if (shape == WholeCalls)
        return callListMessage(0, bytes / 240);
    QString msg = QStringLiteral("<ZCTI><API>2.0</API><CallList>");
    if (shape == NestedEmptyCalls) {
        const int n = bytes / 13;
        msg += QStringLiteral("<Call>").repeated(n) + QStringLiteral("</Call>").repeated(n);
    } else {
        const QString call = QStringLiteral("<Call><Status>1</Status></Call>");
        msg += call.repeated(bytes / call.size());
    }
    return msg + QStringLiteral("</CallList></ZCTI>");
}

// The repetition least disturbed by the machine's other work (run with
// --benchmark_repetitions=N on a shared machine).
double fastest(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

// CPU time of the calling thread: what the window's thread spends, however
// busy the machine's other cores are.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A logged-out window showing its call log, fed by a library of its own.
struct CallLogWindow
{
    std::unique_ptr<ZPGui> gui;
    std::unique_ptr<CallLogSource> lib;
    bool arrived = false;

    bool open()
    {
        gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.2"));
        gui->resize(900, 800);
        gui->show();
        if (!QTest::qWaitForWindowExposed(gui.get()))
            return false;
        auto *tabs = gui->findChild<QTabWidget *>(QStringLiteral("tabContactsWidget"));
        auto *calls = gui->findChild<QWidget *>(QStringLiteral("cdrTabWidget"));
        if (!tabs || !calls)
            return false;
        tabs->setCurrentWidget(calls);
        lib = std::make_unique<CallLogSource>();
        QObject::connect(lib.get(), &ZCtiLib::cdrParsed, gui.get(), [this](QStandardItemModel *model) {
            gui->recvdCdr(model);
            arrived = true;
        });
        return true;
    }

    // What the GUI thread spends on one call list: its CPU time from the
    // dispatch until the list is on screen and every piece of work the list
    // started elsewhere has ended (time spent waiting for that work costs
    // the thread nothing). wallMs adds the wall time of the same span,
    // waits included.
    double deliver(const QString &msg, double *wallMs = nullptr)
    {
        arrived = false;
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = threadCpuNs();
        lib->parseServerData(msg);
        QThreadPool *pool = QThreadPool::globalInstance();
        while ((!arrived || pool->activeThreadCount() > 0) && wall.elapsed() < 60000) {
            // Sleeps in the event loop until something comes or 20 ms pass
            // (the wake-ups would count as the window's work).
            QEventLoop idle;
            QTimer::singleShot(20, &idle, &QEventLoop::quit);
            idle.exec();
        }
        // Work handed back by the pool, then the view's layout and paint.
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        if (wallMs)
            *wallMs += wall.nsecsElapsed() / 1e6;
        return (threadCpuNs() - cpu) / 1e9;
    }
};

// 10,000 calls arriving: arg 0 a list that differs from the shown one by a
// call (a refresh after a call); arg 1 the list that is already shown.
void BM_CallLogArrives10000(benchmark::State &state)
{
    CallLogWindow w;
    if (!w.open()) {
        state.SkipWithError("window not shown");
        return;
    }
    const int calls = 10000;
    const QStringList lists = {callListMessage(0, calls), callListMessage(1, calls)};
    w.deliver(lists.at(1));
    int round = 0;
    double wallMs = 0;
    for (auto _ : state) {
        const QString &msg = state.range(0) == 1 ? lists.at(1) : lists.at(round++ % 2);
        state.SetIterationTime(w.deliver(msg, &wallMs));
    }
    state.counters["wall_ms"] = benchmark::Counter(wallMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CallLogArrives10000)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", fastest);

// 8 MB call lists of each hostile shape, each after a list of 1,000 calls.
void BM_CallLogHostile8MB(benchmark::State &state)
{
    CallLogWindow w;
    if (!w.open()) {
        state.SkipWithError("window not shown");
        return;
    }
    const QString msg = hostileCallList(int(state.range(0)));
    const QString small = callListMessage(0, 1000);
    double wallMs = 0;
    for (auto _ : state) {
        w.deliver(small);
        state.SetIterationTime(w.deliver(msg, &wallMs));
    }
    state.counters["wall_ms"] = benchmark::Counter(wallMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CallLogHostile8MB)
    ->Arg(NestedEmptyCalls)
    ->Arg(TinyCalls)
    ->Arg(WholeCalls)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(2)
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    // The window writes every lock and state change to the debug output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    BenchWindowSetup::writeSettings(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes while the application and the libraries' loggers
    // still exist.
    g_listWindow.reset();
    return 0;
}
