#pragma once

#include <string>
#include <vector>

#include "crashreporter.h"

// Records the folders it was armed with and arms nothing.
class ScriptedCrashReporter : public CrashReporter
{
public:
    explicit ScriptedCrashReporter(bool installResult = true);

    bool install(const std::string &folder) override;

    const std::vector<std::string> &installedFolders() const;

private:
    bool m_installResult;
    std::vector<std::string> m_installedFolders;
};
