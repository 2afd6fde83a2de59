#include "app/startupcycles.h"

#include <memory>

#include <QApplication>

#include "app/commandlineparser.h"
#include "app/processsingleton.h"
#include "app/terminationsignals.h"
#include "crashreporter.h"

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

} // namespace

void StartupCycles::prepareProcess(CrashReporter &reporter, const QString &reportFolder)
{
    qputenv("QT_DEVICE_PIXEL_RATIO", "auto");
    reporter.install(reportFolder.toLocal8Bit().toStdString());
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
        auto guard = std::make_unique<ProcessSingleton>(m_key);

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
