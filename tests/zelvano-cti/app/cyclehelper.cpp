// A program that runs the real start-up cycles with a stand-in main window,
// for tests that need separate processes. The guard's key comes from
// ZELVANO_TEST_INSTANCE_KEY. Each window prints
//   ready <pid> user=<u> password=<p> address=<a>
// and ends its cycle when a line "exit <code>" arrives on standard input.
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

#include "app/startupcycles.h"

namespace {

QWidget *createWindow(const QString &user, const QString &password, const QString &address)
{
    auto *window = new QWidget;
    std::printf("ready %d user=%s password=%s address=%s\n", static_cast<int>(getpid()), qPrintable(user),
                qPrintable(password), qPrintable(address));
    std::fflush(stdout);

    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, window);
    auto *pending = new QByteArray;
    QObject::connect(input, &QObject::destroyed, [pending] { delete pending; });
    QObject::connect(input, &QSocketNotifier::activated, input, [input, pending] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input->setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending->append(buf, static_cast<int>(n));
        const int end = pending->indexOf('\n');
        if (end < 0)
            return;
        const QByteArray line = pending->left(end).trimmed();
        pending->remove(0, end + 1);
        if (line.startsWith("exit ")) {
            input->setEnabled(false);
            QCoreApplication::exit(line.mid(5).toInt());
        }
    });
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    StartupCycles cycles(argc, argv, QString::fromLocal8Bit(qgetenv("ZELVANO_TEST_INSTANCE_KEY")), &createWindow);
    return cycles.run();
}
