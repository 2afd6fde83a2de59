#pragma once

#include "osalpidimpliface.h"

// Answers with the id a test chose.
class ScriptedPidImpl : public OsalPidImplIface
{
public:
    explicit ScriptedPidImpl(uint64_t pid);

    uint64_t currentPid() const override;

private:
    uint64_t m_pid;
};
