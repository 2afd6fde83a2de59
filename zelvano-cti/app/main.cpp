#include "ravinlogger.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>

#include "app/startupcycles.h"
#include "linuxcrashreporter.h"
#include "settings/zsettingsfiles.h"

namespace {

// The program's file logger, set up the same way as the CTI library's.
void initLogger()
{
    RavinLogger *ravin = RavinLogger::instance(QStringLiteral("Default RavinLogger"));
    ravin->setEncasingChars(QLatin1Char('['), QLatin1Char(']'));
    ravin->setSpacingChar(QLatin1Char(' '));
    WriterConfig config;
    config.maxFileSizeMiB = 10;
    Logger *logger = ravin->createFileLogger(QStringLiteral("ZelvanoPhone"),
                                             QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"), config);
    if (!logger)
        return;
    logger->setModuleName(QStringLiteral("ZPHONE"));
    *logger << RVNL::TracePriority << Q_FUNC_INFO << "Starting application - Logger initialization."
            << RVNL::EndLine;
}

QWidget *createMainWindow(const QString &, const QString &, const QString &)
{
    initLogger();
    auto *window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Zelvano CTI"));
    auto *label = new QLabel(QObject::tr("Zelvano CTI"), window);
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->resize(420, 640);
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    LinuxCrashReporter crashReporter;
    StartupCycles::prepareProcess(crashReporter, ZSettingsFiles::settingsFolder());
    StartupCycles cycles(argc, argv, QStringLiteral("ZPHONE_KEY"), &createMainWindow);
    return cycles.run();
}
