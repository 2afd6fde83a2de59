// An incoming call's road through the main window: from the CTI server's
// ringing notice leaving the scripted server to the ringing widget shown,
// with 2,000 extensions and 20,000 contacts loaded, for a caller found among
// the contacts (the last one of the book), an outside caller found nowhere
// and an extension.
#include "benchwindowsetup.h"
#include "calls/wdgincomingcallline.h"
#include "mainwindow/zpgui.h"
#include "scriptedctiserver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

const int kExtensions = 2000;
const int kContacts = 20000;

// Entry i is named "Nome" plus i and has the number 1000 + i, so the last of the 2,000 is
// "Nome1999" at 2999. The extension case of the benchmark relies on that pairing.
QString extensionList()
{
    QString body = QStringLiteral("<ExtenList>");
    for (int i = 0; i < kExtensions; ++i)
        body += QStringLiteral("<User><First>Nome%1</First><Last>Cognome%1</Last><Company>ACME</Company><Unit>IT</Unit>"
                               "<Contacts><Contact><Type>exten</Type><Value>%2</Value></Contact></Contacts></User>")
                    .arg(i)
                    .arg(1000 + i);
    return body + QStringLiteral("</ExtenList>");
}

// Used both to fill the phonebook and to choose the caller, so the two cannot drift apart. Index
// 19999 gives "02" followed by 1019999, that is "021019999".
QString contactNumber(int i)
{
    return QStringLiteral("02") + QString::number(1000000 + i);
}

QString phonebook()
{
    QString body = QStringLiteral("<Phonebook>");
    for (int i = 0; i < kContacts; ++i)
        body += QStringLiteral("<User><ContactId>%1</ContactId><First>Anna%1</First><Last>Bianchi%1</Last>"
                               "<Company>Ditta %2</Company><Unit>Vendite</Unit><Owner>-1</Owner><Contacts>"
                               "<Contact><Type>phone</Type><Value>%3</Value></Contact>"
                               "<Contact><Type>mobile</Type><Value>333%4</Value></Contact></Contacts></User>")
                    .arg(i)
                    .arg(i % 300)
                    .arg(contactNumber(i))
                    .arg(1000000 + i);
    return body + QStringLiteral("</Phonebook>");
}

// The window logged in, shown, with both lists loaded.
class Window
{
public:
    // Returns an empty string on success and a reason otherwise. The server gets its whole script
    // before the window is constructed, so the answers are in place by the time the window can
    // connect.
    QString start()
    {
        if (!server.start() || !server.issueAddressCertificate())
            return QStringLiteral("no server");
        BenchWindowSetup::answerLogin(server);
        // These four expectations carry no action. The extension list goes with the fifth one
        // after the login and the phonebook with the sixth, so this count has to follow the
        // commands the window sends.
        for (int i = 0; i < 4; ++i)
            server.expect(QString());
        server.expect(QString(), {ScriptedCtiServer::Action::sendMessage(extensionList())});
        server.expect(QString(), {ScriptedCtiServer::Action::sendMessage(phonebook())});
        gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), server.address());
        gui->show();
        if (!QTest::qWaitForWindowExposed(gui.get()))
            return QStringLiteral("window not shown");
        auto *contacts = gui->findChild<QTreeView *>(QStringLiteral("tvContacts"));
        auto *extensions = gui->findChild<QTreeView *>(QStringLiteral("tvExtensions"));
        // A view has no model until one is set, hence the pointer test before each row count. Both
        // lists must reach their full size within two minutes, or the first measurement would
        // overlap with loading.
        const bool loaded = BenchWindowSetup::processUntil(
            [&] {
                return contacts->model() && contacts->model()->rowCount() >= kContacts && extensions->model()
                    && extensions->model()->rowCount() >= kExtensions;
            },
            120000);
        return loaded ? QString() : QStringLiteral("the lists were not loaded");
    }

    // Members are destroyed in reverse order, so the window goes first, while the server it talks
    // to still exists.
    ScriptedCtiServer server;
    std::unique_ptr<ZPGui> gui;
};

// One window for every run: loading the lists takes seconds. Made at the
// first run, gone before the application object.
std::unique_ptr<Window> g_window;
QString g_windowFailure;

Window *window()
{
    // A failed start leaves g_window set, so later runs return null at once from the stored reason
    // instead of starting and waiting again.
    if (!g_window) {
        g_window = std::make_unique<Window>();
        g_windowFailure = g_window->start();
    }
    return g_windowFailure.isEmpty() ? g_window.get() : nullptr;
}

wdgIncomingCallLine *shownRingingWidget(ZPGui *gui)
{
    // The search also returns hidden widgets, so visibility decides whether a call counts as
    // shown.
    const QList<wdgIncomingCallLine *> widgets = gui->findChildren<wdgIncomingCallLine *>();
    for (wdgIncomingCallLine *w : widgets) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

// range(0): 0 the last contact of the book, 1 an outside number found
// nowhere, 2 an extension.
void BM_RingingNoticeToWidgetShown(benchmark::State &state)
{
    Window *w = window();
    if (!w) {
        state.SkipWithError("no logged-in window with the lists");
        return;
    }
    const QString caller = state.range(0) == 0   ? contactNumber(kContacts - 1)
                           : state.range(0) == 1 ? QStringLiteral("0698765432")
                                                 : QString::number(1000 + kExtensions - 1);
    // The label must show the name of the matching entry, "Anna19999" or "Nome1999". For the
    // outside caller there is no name to find, so the number itself is expected.
    const QString expectedName = state.range(0) == 0   ? QStringLiteral("Anna%1").arg(kContacts - 1)
                                 : state.range(0) == 1 ? QStringLiteral("0698765432")
                                                       : QStringLiteral("Nome%1").arg(kExtensions - 1);
    // Static, so the count runs on through all three cases, which share one window, and no call
    // identifier repeats. The first notice uses 257: Uid "257.1" and channel "SIP/201-00000101",
    // the same number in decimal and in eight hex digits.
    static qulonglong line = 0x100;
    for (auto _ : state) {
        ++line;
        const QString notice = QStringLiteral("<IncomingCall><From>%1</From><Uid>%2.1</Uid>"
                                              "<toChannel>SIP/201-%3</toChannel><FromQ></FromQ></IncomingCall>")
                                   .arg(caller)
                                   .arg(line)
                                   .arg(line, 8, 16, QLatin1Char('0'));
        QElapsedTimer timer;
        timer.start();
        w->server.send(ScriptedCtiServer::message(notice));
        // The wait runs the event loop that server and window share on this thread. After five
        // seconds without a visible widget the case ends with an error.
        if (!BenchWindowSetup::processUntil([&] { return shownRingingWidget(w->gui.get()) != nullptr; }, 5000)) {
            state.SkipWithError("no ringing widget");
            return;
        }
        // The time is taken before the label is looked up, so the check below and the clean-up are
        // not part of the figure.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        // The caller must have been found where it is.
        const QLabel *callee = shownRingingWidget(w->gui.get())->findChild<QLabel *>(QStringLiteral("lblCallee"));
        if (!callee || !callee->text().contains(expectedName)) {
            state.SkipWithError("the caller was not named");
            return;
        }

        // Answered elsewhere: the widget goes before the next notice.
        w->gui->onDisconnectedCall(line);
        // processEvents() does not carry out deleteLater() requests, so they are sent explicitly.
        // A widget still visible here would satisfy the next iteration's wait at once and give a
        // false, near-zero time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
// Manual time makes the reported figure the one passed to SetIterationTime. The fixed count spares
// the trial runs that would otherwise be made to find a suitable number of iterations.
BENCHMARK(BM_RingingNoticeToWidgetShown)
    ->ArgName("caller")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

} // namespace

// The order matters: the platform is read when QApplication is constructed, and HOME must point to
// the temporary folder before the settings are written. Settings and certificate must both be in
// place before the first benchmark creates the window.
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
    // Left to static destruction, the window would be torn down after main returns, when the
    // QApplication that widgets need is already gone.
    g_window.reset();
    return 0;
}
