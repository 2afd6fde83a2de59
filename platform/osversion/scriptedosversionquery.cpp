/*
 * Hands back the constructor's number unchanged, so 6 makes isWindows6() true and 0 stands for a
 * non-Windows system.
 */
#include "scriptedosversionquery.h"

ScriptedOsVersionQuery::ScriptedOsVersionQuery(int windowsMajorVersion)
    : m_windowsMajorVersion(windowsMajorVersion)
{
}

int ScriptedOsVersionQuery::windowsMajorVersion() const
{
    return m_windowsMajorVersion;
}
