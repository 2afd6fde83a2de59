#pragma once

// How long the suite waits for what it checks.
//
// A test waits for the event it asserts (the signal, the command received,
// the state) and nothing else: never for a fixed time, never for a count of
// earlier events. Its bound is one only a real fault reaches: the wait ends
// as soon as its condition holds, so a long bound costs nothing when things
// are fast, and a machine with two busy cores running the sanitizer build,
// where a login, a window's first paint or a SIP answer takes seconds, still
// passes the first time.
//
// The build includes this header first in every file of a Qt test program
// (zelvano_add_qt_test), where Qt's QTRY_VERIFY, QTRY_VERIFY2 and
// QTRY_COMPARE then wait kEventMs instead of their five seconds, so a wait
// written the short way is a generous one; elsewhere (QTest::qWaitFor, the
// peers' and fixtures' own waits) the bound is named as TestWaits::kEventMs.
// On a failure Qt waits twice as long again to tell whether a longer bound
// would have done: a failing wait costs three times the bound.

namespace TestWaits {

// Milliseconds: the bound of every wait for an event.
constexpr int kEventMs = 60000;

} // namespace TestWaits

// Only where Qt Test is found: Qt-free programs have none.
#if __has_include(<QtTest/qtestcase.h>)
#include <QtTest/qtestcase.h>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), TestWaits::kEventMs)
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), TestWaits::kEventMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, TestWaits::kEventMs)
#endif
