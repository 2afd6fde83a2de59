// Main window costs: start-up to the window shown; a login answer to idle
// with 2,000 extensions and 20,000 contacts sent by the CTI server; the
// program's CPU over 20 s logged in and idle.
#include "benchwindowsetup.h"
#include "mainwindow/zpgui.h"
#include "scriptedctiserver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

const int kExtensions = 2000;
const int kContacts = 20000;

QString extensionList()
{
    QString body = QStringLiteral("<ExtenList>");
    for (int i = 0; i < kExtensions; ++i)
        body += QStringLiteral("<User><First>Nome%1</First><Last>Cognome%1</Last><Company>ACME</Company><Unit>IT</Unit>"
                               "<Contacts><Contact><Type>exten</Type><Value>%2</Value></Contact>"
                               "<Contact><Type>email</Type><Value>u%1@acme.it</Value></Contact></Contacts></User>")
                    .arg(i)
                    .arg(1000 + i);
    return body + QStringLiteral("</ExtenList>");
}

QString phonebook()
{
    QString body = QStringLiteral("<Phonebook>");
    for (int i = 0; i < kContacts; ++i)
        body += QStringLiteral("<User><ContactId>%1</ContactId><First>Anna%1</First><Last>Bianchi%1</Last>"
                               "<Company>Ditta %2</Company><Unit>Vendite</Unit><Owner>-1</Owner><Contacts>"
                               "<Contact><Type>phone</Type><Value>02%3</Value></Contact>"
                               "<Contact><Type>mobile</Type><Value>333%3</Value></Contact></Contacts></User>")
                    .arg(i)
                    .arg(i % 300)
                    .arg(1000000 + i);
    return body + QStringLiteral("</Phonebook>");
}

// A server that logs the window in and answers the extension list and the
// phonebook requests with the large lists.
struct LoggedInWindow
{
    bool start(bool withLists)
    {
        if (!server.start() || !server.issueAddressCertificate())
            return false;
        BenchWindowSetup::answerLogin(server);
        for (int i = 0; i < 4; ++i)
            server.expect(QString());
        if (withLists) {
            server.expect(QString(), {ScriptedCtiServer::Action::sendMessage(extensionList())});
            server.expect(QString(), {ScriptedCtiServer::Action::sendMessage(phonebook())});
        }
        QObject::connect(&server, &ScriptedCtiServer::commandReceived, [this](const QString &command) {
            if (command == BenchWindowSetup::loginCommand())
                sinceAnswer.start();
        });
        gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), server.address());
        return true;
    }

    ScriptedCtiServer server;
    std::unique_ptr<ZPGui> gui;
    QElapsedTimer sinceAnswer;
};

// A plain event loop: QTest::qWait polls every 10 ms, which would be
// counted against the window.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Construction (settings, logger, CTI library, form, actions, tray) to the
// window exposed on screen.
void BM_StartupToShown(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), QStringLiteral("127.0.0.1"));
        gui->show();
        if (!QTest::qWaitForWindowExposed(gui.get())) {
            state.SkipWithError("window not shown");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        state.PauseTiming();
        gui.reset();
        QTest::qWait(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// From the login command's arrival at the server (which answers at once)
// to the window idle with both lists parsed and delivered.
void BM_LoginAnswerToIdle(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        LoggedInWindow w;
        if (!w.start(true)) {
            state.SkipWithError("no server");
            return;
        }
        int lists = 0;
        QObject::connect(&w.server, &ScriptedCtiServer::commandReceived, [&lists](const QString &command) {
            if (command.startsWith(QLatin1String("<GetZServBlfStatusList>")))
                ++lists;
        });
        state.ResumeTiming();
        // Idle: every initial request sent, both lists delivered, nothing
        // left in the event queue.
        QElapsedTimer guard;
        guard.start();
        while ((w.server.pendingSteps() > 0 || lists == 0) && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        state.SetIterationTime(w.sinceAnswer.nsecsElapsed() / 1e9);
        state.PauseTiming();
        w.gui.reset();
        QTest::qWait(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginAnswerToIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The process's CPU time over 20 s with the window logged in and nothing
// happening (keep-alive and timers running), as a share of one core.
void BM_IdleCpu20s(benchmark::State &state)
{
    for (auto _ : state) {
        LoggedInWindow w;
        if (!w.start(true)) {
            state.SkipWithError("no server");
            return;
        }
        runEventLoop(3000);
        const double before = cpuSeconds();
        runEventLoop(20000);
        const double used = cpuSeconds() - before;
        state.counters["cpu_percent"] = used / 20.0 * 100.0;
    }
}
BENCHMARK(BM_IdleCpu20s)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    // The window writes every lock and state change to the debug output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    BenchWindowSetup::writeSettings(0);
    BenchWindowSetup::trustScriptedServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
