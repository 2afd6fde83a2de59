#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "osalpidimpliface.h"

// Holder made on the stack for one question: it creates the platform's
// implementation and deletes it when it goes out of scope.
class OsalPid
{
public:
    using Factory = std::function<std::unique_ptr<OsalPidImplIface>()>;

    OsalPid();
    OsalPid(const OsalPid &) = delete;
    OsalPid &operator=(const OsalPid &) = delete;

    // The running process's id; all bits set when there is no implementation.
    uint64_t currentPid() const;

    // Replaces the implementation every later holder creates (tests install
    // a scripted one); an empty factory restores the platform's own.
    static void setFactory(Factory factory);

private:
    std::unique_ptr<OsalPidImplIface> m_impl;
};
