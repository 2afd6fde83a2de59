/*
 * Takes launches off the caller's thread: launch() queues each batch to a worker object living in
 * m_thread, whose event loop runs the batches one by one through run(). A launch that fails is
 * reported by launchFailed(), and the rest of its batch still goes on.
 */
#include "mainwindow/automaticactionlauncher.h"

#include "programlauncher.h"

#include <QDesktopServices>
#include <QFile>
#include <QThread>

namespace {

bool startProgram(const AutomaticActionLauncher::Launch &launch)
{
    std::vector<std::string> arguments;
    arguments.reserve(size_t(launch.arguments.size()));
    for (const QString &argument : launch.arguments)
        arguments.push_back(QFile::encodeName(argument).toStdString());
    return ProgramLauncher::system().startDetached(QFile::encodeName(launch.program).toStdString(), arguments);
}

} // namespace

AutomaticActionLauncher::AutomaticActionLauncher(QObject *parent)
    : QObject(parent),
      m_thread(new QThread),
      m_worker(new QObject)
{
    m_thread->setObjectName(QStringLiteral("AutomaticActions"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

AutomaticActionLauncher::~AutomaticActionLauncher()
{
    // Launches still queued are dropped with the thread's event loop.
    m_thread->quit();
    // A batch already running is finished first, since quit() only ends the event loop. The worker
    // is deleted after that, when nothing can run on it.
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

void AutomaticActionLauncher::launch(const QList<Launch> &launches)
{
    if (launches.isEmpty())
        return;
    QMetaObject::invokeMethod(m_worker, [this, launches] { run(launches); }, Qt::QueuedConnection);
}

void AutomaticActionLauncher::waitUntilStarted()
{
    // An empty call queued behind the batches returns once they have run; made from the worker's
    // own thread it would deadlock.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
}

void AutomaticActionLauncher::run(const QList<Launch> &launches)
{
    for (const Launch &launch : launches) {
        const bool started = launch.openUrl ? QDesktopServices::openUrl(launch.url) : startProgram(launch);
        if (!started)
            emit launchFailed(launch.openUrl, launch.loggedNumber);
    }
}
