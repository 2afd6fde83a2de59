/*
 * Keeps the display for tests on their own X server, and skips or fails them before startDesktop()
 * if it is unusable.
 */
#include "xdisplaytestcase.h"

#include "guitestenv.h"

#include <QTest>

XDisplayTestCase::XDisplayTestCase(TrayDisplay *display, const QString &unavailable)
    : m_display(display), m_unavailable(unavailable)
{
}

void XDisplayTestCase::initTestCase()
{
    // A missing program skips the tests; a server that did not start fails them below.
    if (!m_unavailable.isEmpty())
        QSKIP(qPrintable(m_unavailable));
    QVERIFY2(!m_display->display().isEmpty(), qPrintable(m_display->reason()));
    GuiTestEnv::trustTestServer();
    startDesktop();
}
