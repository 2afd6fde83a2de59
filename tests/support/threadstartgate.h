#pragma once

#include <QSemaphore>

class VirtualDevice;

// Where a device's thread waits at the start of its run(), before anything
// of the device's own, until the test lets it run: a thread started that
// the system has yet to run, as a busy machine leaves one for a while. Tests
// ask for what may happen meanwhile (a stop, the engine giving up) with no
// timing luck needed. See HeldAtStart.
class ThreadStartGate
{
public:
    virtual ~ThreadStartGate() = default;

    // The device whose thread is held.
    virtual VirtualDevice* device() = 0;
    // Ends the device's thread wherever it is, and waits for it.
    virtual void endThread() = 0;

    // Waits until the thread is held here; false after timeoutMs.
    bool waitUntilHeld(int timeoutMs);
    void letRun();

protected:
    // Called by the held thread.
    void holdHere();

private:
    QSemaphore m_held;
    QSemaphore m_gate;
};
