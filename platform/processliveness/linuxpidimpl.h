/*
 * The Linux implementation that OsalPid creates when no factory is set.
 */
#pragma once

#include "osalpidimpliface.h"

class LinuxPidImpl : public OsalPidImplIface
{
public:
    uint64_t currentPid() const override;
};
