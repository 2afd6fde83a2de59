#pragma once

#include "osalprocesslivenessimpliface.h"

// Probes the id with the null signal: delivery allowed or refused for lack
// of rights both mean that the process exists.
class LinuxProcessLivenessImpl : public OsalProcessLivenessImplIface
{
public:
    bool isAlive(uint64_t pid) const override;
};
