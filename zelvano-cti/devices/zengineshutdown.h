#ifndef ZENGINESHUTDOWN_H
#define ZENGINESHUTDOWN_H

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class ORXQtEngine;

// Softphone engines that stop on a thread of their own. At the log-off the
// session's engine is let go while its un-REGISTER may still wait for the
// registrar (up to the engine's 2 s): the window goes on at once. The engine
// is one per process (its SIP port, line pool and log files), so a new one
// is made only once every engine handed over here is gone.
class ZEngineShutdown : public QObject
{
    Q_OBJECT

public:
    // The process's object, living in the thread of its first use (the GUI
    // thread).
    static ZEngineShutdown *instance();
    ~ZEngineShutdown() override;

    ZEngineShutdown(const ZEngineShutdown &) = delete;
    ZEngineShutdown &operator=(const ZEngineShutdown &) = delete;

    // Takes the engine, whose signals nobody receives any more: its
    // shutdown runs on a thread of its own, and once it has stopped the
    // engine is deleted in this object's thread. Returns at once.
    void shutDown(ORXQtEngine *engine);
    // An engine handed over is not gone yet.
    bool isRunning() const;
    // Blocks, serving no events, until every engine handed over is gone
    // (each shutdown ends by itself within seconds).
    void waitForAll();

signals:
    // The last engine handed over is gone.
    void finished();

private:
    struct Stopping
    {
        ORXQtEngine *engine = nullptr;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stopped;
    };

    ZEngineShutdown() = default;
    // Deletes the engines that have stopped, or all of them after waiting
    // for their threads.
    void reap(bool waitForEach);

    std::vector<Stopping> m_stopping;
};

#endif // ZENGINESHUTDOWN_H
