#pragma once

#include <atomic>
#include <cstdint>

class VirtualInputDevice;

// One input device connected to an output device, with the output's own read
// position in the input's ring.
struct InputSlot
{
    enum State { PendingConnection = 1, Connected = 3, PendingRemoval = 4 };

    VirtualInputDevice* device = nullptr;
    uint64_t readPosition = 0;
    std::atomic<int32_t> state{PendingConnection};
};
