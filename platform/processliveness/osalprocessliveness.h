#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "osalprocesslivenessimpliface.h"

// Holder made on the stack for one question: it creates the platform's
// implementation and deletes it when it goes out of scope.
class OsalProcessLiveness
{
public:
    using Factory = std::function<std::unique_ptr<OsalProcessLivenessImplIface>()>;

    OsalProcessLiveness();
    OsalProcessLiveness(const OsalProcessLiveness &) = delete;
    OsalProcessLiveness &operator=(const OsalProcessLiveness &) = delete;

    // Whether the process still runs; false when there is no implementation.
    bool isAlive(uint64_t pid) const;

    // Replaces the implementation every later holder creates (tests install
    // a scripted one); an empty factory restores the platform's own.
    static void setFactory(Factory factory);

private:
    std::unique_ptr<OsalProcessLivenessImplIface> m_impl;
};
