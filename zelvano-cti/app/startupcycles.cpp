#include "app/startupcycles.h"

#include <memory>

#include <QApplication>
#include <QPointer>

#include "app/commandlineparser.h"
#include "app/processsingleton.h"
#include "app/terminationsignals.h"
#include "crashreporter.h"

#include <unistd.h>

// The compiled English and Spanish translations, which the main window loads
// while it is built.
static void initTranslationResources()
{
    Q_INIT_RESOURCE(translations);
}

namespace {

// Ends the session the way the user's quit does, without its question;
// windows without that operation just end the event loop.
void endWithoutUser(QWidget *window)
{
    if (!window || !QMetaObject::invokeMethod(window, "quitWithoutAsking", Qt::DirectConnection))
        QCoreApplication::quit();
}

// The window of the running cycle, for the message handler below. Never
// destroyed: the handler may run while exit() destroys the statics.
QPointer<QWidget> &runningWindow()
{
    static auto *window = new QPointer<QWidget>;
    return *window;
}

QtMessageHandler s_previousHandler = nullptr;

// When the X connection breaks, the toolkit warns and calls exit() right
// away from inside its event loop: the quit has to run before that call,
// which is here, while every object still lives. The log-off is handed to
// the connection at once, as no event loop runs afterwards. The window is
// told that its display is gone: the first thing it would draw or show
// there (a tray notice, a new window) ends the process on the spot.
void watchDisplayLoss(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (s_previousHandler)
        s_previousHandler(type, context, message);
    static bool ended = false;
    if (type != QtWarningMsg || ended || !message.startsWith(QLatin1String("The X11 connection broke")))
        return;
    ended = true;
    QWidget *window = runningWindow().data();
    if (window && !QMetaObject::invokeMethod(window, "quitWithoutDisplay", Qt::DirectConnection))
        QMetaObject::invokeMethod(window, "quitWithoutAsking", Qt::DirectConnection);
}

} // namespace

void StartupCycles::prepareProcess(CrashReporter &reporter, const QString &reportFolder)
{
    prepareScaling();
    reporter.install(reportFolder.toLocal8Bit().toStdString());
}

void StartupCycles::prepareScaling()
{
    // Scaled by each screen's pixel density; the same as the environment's
    // QT_DEVICE_PIXEL_RATIO=auto, which Qt reports as deprecated.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    // At the desktop's own factor: rounded, a 150 % desktop was drawn at
    // 200 %, and the window and the settings dialog were taller than a
    // 1366 x 768 screen; a 125 % one was drawn at 100 % with its fonts at
    // 125 %, too large for the call lines' fixed heights.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

QString StartupCycles::userKey(const QString &key)
{
    return key + QLatin1Char('_') + QString::number(::getuid());
}

StartupCycles::StartupCycles(int &argc, char **argv, const QString &key, WindowFactory createWindow)
    : m_argc(argc)
    , m_argv(argv)
    , m_key(key)
    , m_createWindow(std::move(createWindow))
{
}

int StartupCycles::run()
{
    for (;;) {
        auto guard = std::make_unique<ProcessSingleton>(userKey(m_key));

        // The finished cycle's window goes before its application object:
        // the window's objects (the CTI session among them) still need it
        // while they are torn down.
        delete m_window.data();
        // Deletions the window left for later (the CTI socket letting its
        // log-off out) happen now: the application object takes any that
        // are still pending with it, and the socket would stay open.
        if (m_app)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete m_app;
        m_app = new QApplication(m_argc, m_argv);

        if (guard->alreadyInUse())
            return InstanceRunningCode;

        CommandLineParser parser = CommandLineParser::instance();
        parser.addOption(QStringLiteral("a"), QStringLiteral("address"), true, true);
        parser.addOption(QStringLiteral("u"), QStringLiteral("username"), true, true);
        parser.addOption(QStringLiteral("p"), QStringLiteral("password"), true, true);
        if (!parser.parse(m_argc, m_argv))
            return BadCommandLineCode;
        const QString address = parser.value(QStringLiteral("a")).toString();
        const QString password = parser.value(QStringLiteral("p")).toString();
        const QString user = parser.value(QStringLiteral("u")).toString();

        QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
        initTranslationResources();

        m_window = m_createWindow(user, password, address);
        runningWindow() = m_window;
        static const QtMessageHandler previous = s_previousHandler = qInstallMessageHandler(&watchDisplayLoss);
        Q_UNUSED(previous)
        TerminationSignals terminations;
        QObject::connect(&terminations, &TerminationSignals::received, m_window,
                         [this](int) { endWithoutUser(m_window.data()); });
        m_window->show();
        const int code = m_app->exec();
        guard.reset();
        if (code != RestartCode)
            return code;
    }
}
