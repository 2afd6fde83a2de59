/*
 * Gives each test a fresh home and a scripted CTI server, and on request a main window that logs
 * in to it. The three open functions build on each other: openWindow() makes the window,
 * openLoggedIn() waits for its commands and exposure, openFramed() also waits for the frame.
 */
#include "xdisplaywindowtest.h"

#include "testwaits.h"

#include <QSettings>
#include <QTest>
#include <QWidget>
#include <QWindow>

const QString XDisplayWindowTest::LoginAnswer =
    QStringLiteral("<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>201</Exten>"
                   "<CcRole></CcRole><clientIpAddr>10.1.2.3</clientIpAddr></Authenticated>");

void XDisplayWindowTest::init()
{
    m_env = std::make_unique<GuiTestEnv>();
    QVERIFY(m_env->home.isValid());
    QVERIFY(startServer());
}

void XDisplayWindowTest::cleanup()
{
    // The window goes before the server it talks to, and the home last: pending events and
    // deferred deletions run in qWait(0) while its files still exist.
    m_gui.reset();
    m_server.reset();
    QTest::qWait(0);
    m_env.reset();
}

void XDisplayWindowTest::writeCtiModeSettings(const QString &ctiSettings, const QString &guiSettings)
{
    // ctiSettings has to be empty or end in a newline, because [GUI] follows it directly and must
    // start a line of its own.
    m_env->home.writeZcti(QStringLiteral("[CTI]\nZaddress=127.0.0.1\nuser=bob\napplicationMode=0\n%1[GUI]\n%2")
                              .arg(ctiSettings, guiSettings)
                              .toLatin1());
}

QString XDisplayWindowTest::storedPlace(const QRect &stored)
{
    return QStringLiteral("x=%1\ny=%2\nwidth=%3\nheight=%4\n")
        .arg(stored.x())
        .arg(stored.y())
        .arg(stored.width())
        .arg(stored.height());
}

QRect XDisplayWindowTest::storedGeometry() const
{
    // A key that is absent reads as 0, so a file without a stored place gives a rectangle of zero
    // size at 0,0.
    QSettings file(m_env->home.zctiIni(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("GUI"));
    return QRect(file.value(QStringLiteral("x")).toInt(), file.value(QStringLiteral("y")).toInt(),
                 file.value(QStringLiteral("width")).toInt(), file.value(QStringLiteral("height")).toInt());
}

bool XDisplayWindowTest::startServer()
{
    m_server = std::make_unique<ScriptedCtiServer>();
    return m_server->start() && m_server->issueAddressCertificate();
}

void XDisplayWindowTest::openWindow()
{
    // The answer is scripted before the window exists, so the login cannot arrive ahead of it.
    m_server->expect(GuiTestEnv::loginCommand(), {ScriptedCtiServer::Action::sendMessage(LoginAnswer)});
    m_gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), m_server->address());
}

bool XDisplayWindowTest::openLoggedIn()
{
    openWindow();
    return m_server->waitForCommands(LoginCommands) && QTest::qWaitForWindowExposed(m_gui.get(), TestWaits::kEventMs);
}

bool XDisplayWindowTest::openFramed()
{
    return openLoggedIn() && QTest::qWaitFor([this] { return framed(m_gui.get()); }, TestWaits::kEventMs);
}

bool XDisplayWindowTest::framed(const QWidget *w) const
{
    // The server may show the title bar before Qt has learned the margins, so both sides are
    // asked.
    return m_display->frameOf(w->winId()).hasTitleBar() && w->windowHandle()
        && !w->windowHandle()->frameMargins().isNull();
}
