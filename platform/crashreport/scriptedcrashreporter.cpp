/*
 * Keeps each folder passed to install in call order, repeats included, and answers with the result
 * fixed at construction.
 */
#include "scriptedcrashreporter.h"

ScriptedCrashReporter::ScriptedCrashReporter(bool installResult)
    : m_installResult(installResult)
{
}

bool ScriptedCrashReporter::install(const std::string &folder)
{
    m_installedFolders.push_back(folder);
    return m_installResult;
}

const std::vector<std::string> &ScriptedCrashReporter::installedFolders() const
{
    return m_installedFolders;
}
