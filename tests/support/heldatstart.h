#pragma once

#include "threadstartgate.h"

#include <utility>

// A device of any kind whose thread is held at the start of its run() until
// the test lets it run (ThreadStartGate). The engine finds it by its id as
// any device it made. Destroyed, it lets its thread run and ends it.
template <class Device>
class HeldAtStart : public Device, public ThreadStartGate
{
public:
    template <class... Args>
    explicit HeldAtStart(Args&&... args)
        : Device(std::forward<Args>(args)...)
    {
    }
    ~HeldAtStart() override
    {
        letRun();
        this->stopThread();
    }

    VirtualDevice* device() override { return this; }
    void endThread() override { this->stopThread(); }

protected:
    void run() override
    {
        holdHere();
        Device::run();
    }
};
