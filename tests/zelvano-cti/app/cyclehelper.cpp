// A program that runs the real start-up cycles with a stand-in main window,
// for tests that need separate processes. The guard's key comes from
// ZELVANO_TEST_INSTANCE_KEY. Each window prints
//   ready <pid> user=<u> password=<p> address=<a>
// and ends its cycle when a line "exit <code>" arrives on standard input.
#include <QCoreApplication>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

#include "app/startupcycles.h"
#include "stdincommands.h"

namespace {

QWidget *createWindow(const QString &user, const QString &password, const QString &address)
{
    auto *window = new QWidget;
    std::printf("ready %d user=%s password=%s address=%s\n", static_cast<int>(getpid()), qPrintable(user),
                qPrintable(password), qPrintable(address));
    std::fflush(stdout);

    auto *input = new StdinCommands(window);
    QObject::connect(input, &StdinCommands::line, [](const QByteArray &line) {
        if (line.startsWith("exit "))
            QCoreApplication::exit(line.mid(5).toInt());
        else if (line == "eof")
            QCoreApplication::exit(0);
    });
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    StartupCycles cycles(argc, argv, QString::fromLocal8Bit(qgetenv("ZELVANO_TEST_INSTANCE_KEY")), &createWindow);
    return cycles.run();
}
