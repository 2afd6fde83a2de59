#pragma once

#include "guitestenv.h"

#include "mainwindow/automaticactionlauncher.h"
#include "mainwindow/cticallinfo.h"
#include "calls/wdgactiveline.h"
#include "calls/wdgincomingcallline.h"
#include "mainwindow/dlgzphone.h"
#include "mainwindow/zpgui.h"
#include "zctilib.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <memory>
#include <tuple>

class PhoneApi;

// The call-event, action and service-code tests' view of the window.
class ZPGuiCallsTestAccess
{
public:
    explicit ZPGuiCallsTestAccess(ZPGui *gui) : g(gui) {}

    QMap<int, QString> serviceCodes() const { return g->m_serviceCodes; }
    int parkFirst() const { return g->m_parkFirstSlot; }
    int parkLast() const { return g->m_parkLastSlot; }
    const QMap<qulonglong, CtiCallInfo *> &calls() const { return g->m_zctiCallsMap; }
    qulonglong activeLineId() const { return g->m_activeLineId; }
    QString lastAnsweredUid() const { return g->m_lastAnsweredUid; }
    void setMode(int mode) { g->m_clientMode = mode; }
    void setPhoneApi(PhoneApi *api, bool available)
    {
        g->m_phoneApi = api;
        g->m_phoneApiAvailable = available;
    }
    void addExtension(qulonglong exten, const QString &name)
    {
        ZctiExtenDetails d;
        d.name = name;
        g->m_extensionsMap.insert(exten, d);
    }
    void setStates(bool dnd, bool redirect, bool allPaused, bool anyPaused)
    {
        g->m_dndActive = dnd;
        g->m_redirectActive = redirect;
        g->m_allQueuesPaused = allPaused;
        g->m_anyQueuePaused = anyPaused;
    }
    void setDualRingActive(bool on) { g->m_dualRingActive = on; }
    void setMobile(const QString &m) { g->m_mobileNumber = m; }
    bool redirectActive() const { return g->m_redirectActive; }
    bool dualRingActive() const { return g->m_dualRingActive; }
    bool dndActive() const { return g->m_dndActive; }
    QSystemTrayIcon *tray() const { return g->m_trayIcon; }
    QMap<qulonglong, wdgBalloonMessage *> balloons() const { return g->m_balloonMap; }
    QLineEdit *forwardField() const { return g->m_forwardDialog->findChild<QLineEdit *>(QStringLiteral("edtTxt")); }
    DlgZphone *forwardDialog() const { return g->m_forwardDialog; }
    void updateTrayStatusSuffixes() { g->updateTrayStatusSuffixes(); }
    QString stripServiceCodePrefix(const QString &n) const { return g->stripServiceCodePrefix(n); }
    QString getQueueLabel(const QString &q) const { return g->getQueueLabel(q); }

    QList<qulonglong> activeLines() const { return g->m_activeLinesMap.keys(); }
    QString speakerOf(qulonglong line) const
    {
        return g->m_activeLinesMap.value(line) ? g->m_activeLinesMap.value(line)->getSpeakerName() : QString();
    }
    // Returns once the automatic actions triggered so far have been started,
    // and their URLs caught.
    void waitForActions() const
    {
        g->m_actionLauncher->waitUntilStarted();
        QCoreApplication::sendPostedEvents();
    }
    QList<qulonglong> ringingLines() const { return g->m_incomingLinesMap.keys(); }
    wdgIncomingCallLine *ringingLine(qulonglong line) const { return g->m_incomingLinesMap.value(line); }
    // The call-log button blinks: a missed call was told.
    bool missedCallBlinking() const { return g->m_missedCallBlinkTimer->isActive(); }
    void stopMissedCallBlink() { g->m_missedCallBlinkTimer->stop(); }
    QAction *pauseAction() const { return g->m_actionPauseQueues; }
    bool allPaused() const { return g->m_allQueuesPaused; }
    bool anyPaused() const { return g->m_anyQueuePaused; }
    bool phoneApiAvailable() const { return g->m_phoneApiAvailable; }
    PhoneApi *phoneApi() const { return g->m_phoneApi; }
    ZCtiLib *ctiLib() const { return g->m_ctiLib; }
    QList<qulonglong> heldLines() const { return g->m_heldLinesMap.keys(); }
    wdgActiveLine *activeLine(qulonglong line) const { return g->m_activeLinesMap.value(line); }
    void setRoleFlags(int flags) { g->m_ccRoleFlags = flags; }
    void addActiveLineEntry(qulonglong line) { g->m_activeLinesMap.insert(line, nullptr); }
    void clearActiveLineEntries() { g->m_activeLinesMap.clear(); }
    void setActiveLineId(qulonglong line) { g->m_activeLineId = line; }

    template<typename T>
    T *widget(const char *name) const { return g->findChild<T *>(QLatin1String(name)); }

private:
    ZPGui *g;
};

// Collects the URLs that the window opens through the desktop services.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QString &scheme) : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> urls;
    // Whether every URL was opened on another thread than the catcher's
    // (the test's, which is the window's).
    bool openedOffTheWindowThread() const { return m_offThread > 0 && m_onThread == 0; }

public slots:
    // The automatic actions open their URLs on a thread of their own: the
    // URL reaches the list on the test's thread (waitForActions hands it
    // over).
    void open(const QUrl &url)
    {
        if (QThread::currentThread() == thread()) {
            ++m_onThread;
            urls.append(url);
            return;
        }
        ++m_offThread;
        QMetaObject::invokeMethod(this, [this, url] { urls.append(url); }, Qt::QueuedConnection);
    }

private:
    QString m_scheme;
    QAtomicInt m_onThread;
    QAtomicInt m_offThread;
};

// A window logged in as user bob, extension 201, against the scripted CTI
// server; the settings file may add groups of its own. The language and the
// call-centre role of the login answer may be set before start().
class LoggedInWindow
{
public:
    int language = 0;
    QString role;
    // The address the server tells the window it calls from (a desk phone's
    // callbacks go to it).
    QString clientIp = QStringLiteral("10.1.2.3");

    bool start(int mode, const QByteArray &ctiExtra = QByteArray(), const QByteArray &groups = QByteArray())
    {
        env = std::make_unique<GuiTestEnv>();
        server = std::make_unique<ScriptedCtiServer>();
        if (!env->home.isValid() || !server->start() || !server->issueAddressCertificate())
            return false;
        env->home.writeZcti("[CTI]\nZaddress=127.0.0.1\nuser=bob\napplicationMode=" + QByteArray::number(mode)
                            + "\nLanguage=" + QByteArray::number(language) + "\n" + ctiExtra + "[GUI]\nx=10\ny=10\n" + groups);
        server->expect(GuiTestEnv::loginCommand(),
                       {ScriptedCtiServer::Action::sendMessage(QStringLiteral(
                           "<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>201</Exten>"
                           "<SipSecret>s</SipSecret><CcRole>%1</CcRole><clientIpAddr>%2</clientIpAddr></Authenticated>").arg(role, clientIp))});
        gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), server->address());
        // The login and the eight requests that follow the login answer.
        if (!server->waitForCommands(9))
            return false;
        QTest::qWait(20);
        return server->mismatches().isEmpty();
    }

    // Sends one server message and lets the window handle it.
    void send(const QString &body)
    {
        server->send(ScriptedCtiServer::message(body));
    }

    QStringList commandsSince(int from) const { return server->commands().mid(from); }
    ZPGuiCallsTestAccess access() const { return ZPGuiCallsTestAccess(gui.get()); }

    ~LoggedInWindow()
    {
        gui.reset();
        server.reset();
        QTest::qWait(0);
        env.reset();
    }

    std::unique_ptr<GuiTestEnv> env;
    std::unique_ptr<ScriptedCtiServer> server;
    std::unique_ptr<ZPGui> gui;
};

// Settings groups of automatic actions: (text, type, event) each.
inline QByteArray actionsGroup(const QList<std::tuple<QString, int, int>> &actions)
{
    // Written the way the settings store writes them, so values with quotes
    // and semicolons are escaped correctly.
    QTemporaryFile file;
    file.open();
    {
        QSettings s(file.fileName(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("ACTIONS"));
        int n = 0;
        for (const auto &a : actions) {
            const QString prefix = QString::number(++n) + QLatin1Char('/');
            s.setValue(prefix + QStringLiteral("actionText"), std::get<0>(a));
            s.setValue(prefix + QStringLiteral("actionType"), std::get<1>(a));
            s.setValue(prefix + QStringLiteral("event"), std::get<2>(a));
        }
        s.endGroup();
    }
    // The settings are saved into a new file put in place of the open one.
    return SettingsTestHome::read(file.fileName());
}

// The settings line that stores the call log's columns (a header's saved
// state), as a quit writes it: for the groups of LoggedInWindow::start().
inline QByteArray callLogColumnsSetting(const QByteArray &headerState)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gui.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("GUI/cdrTabState"), headerState);
    }
    for (const QByteArray &line : SettingsTestHome::read(file).split('\n')) {
        if (line.startsWith("cdrTabState="))
            return line + '\n';
    }
    return QByteArray();
}

// The widest cell of a column in the view's style, margins and borders
// included: what the column needs for every cell to be read whole (-1
// without the styled delegate).
inline int neededColumnWidth(QTreeView *view, int column)
{
    auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegate());
    if (!delegate)
        return -1;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    int widest = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        widest = qMax(widest, delegate->QStyledItemDelegate::sizeHint(option, view->model()->index(row, column)).width());
    return widest;
}
