#pragma once

#include <set>

#include "osalprocesslivenessimpliface.h"

// Counts as alive exactly the ids a test listed, and remembers the last id
// it was asked about.
class ScriptedProcessLivenessImpl : public OsalProcessLivenessImplIface
{
public:
    explicit ScriptedProcessLivenessImpl(std::set<uint64_t> alive, uint64_t *lastAsked = nullptr);

    bool isAlive(uint64_t pid) const override;

private:
    std::set<uint64_t> m_alive;
    uint64_t *m_lastAsked;
};
