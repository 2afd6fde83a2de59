#include "linuxosversionquery.h"
#include "scriptedosversionquery.h"

#include <gtest/gtest.h>

TEST(OsVersionQuery, LinuxIsNeverWindows6)
{
    // The kernel here may be a 6.x one; that must not read as Windows 6.
    EXPECT_EQ(OsVersionQuery::system().windowsMajorVersion(), 0);
    EXPECT_FALSE(OsVersionQuery::system().isWindows6());
    EXPECT_FALSE(LinuxOsVersionQuery().isWindows6());
}

TEST(OsVersionQuery, ScriptedAnswers)
{
    EXPECT_TRUE(ScriptedOsVersionQuery(6).isWindows6());
    EXPECT_FALSE(ScriptedOsVersionQuery(10).isWindows6());
    EXPECT_FALSE(ScriptedOsVersionQuery(5).isWindows6());
    EXPECT_EQ(ScriptedOsVersionQuery(10).windowsMajorVersion(), 10);
}
