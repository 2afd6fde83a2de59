/*
 * Gives tests direct reach into a ZPGui: most functions hand out a member as it is at the moment
 * of the call, and a few write state or run one of the window's own steps. The object holds
 * nothing but the window's pointer, so its answers follow the window from call to call. Things are
 * looked up by name in two ways: widget() and action() search the object tree, while icon() and
 * member() use fixed tables.
 */
#pragma once

#include "mainwindow/customshortcut.h"
#include "mainwindow/dlgzphone.h"
#include "mainwindow/zpgui.h"

#include "directory/cdritemdelegate.h"
#include "directory/contactitemdelegate.h"
#include "directory/dropwidget.h"
#include "directory/extenitemdelegate.h"
#include "settings/zsettingsdialog.h"
#include "supervisor/zspmainwidget.h"

#include <QAction>
#include <QClipboard>
#include <QTimer>

// The tests' view of the window's timers, actions and state: timers are
// fired through here instead of waiting for them.
class ZPGuiTestAccess
{
public:
    // The window is not owned and has to outlive this object; after XDisplayWindowTest::cleanup(),
    // for one, the pointer no longer leads to a window.
    explicit ZPGuiTestAccess(ZPGui *gui) : g(gui) {}

    // This and the pointers below are the window's own objects, not copies: a test that stops a
    // timer or triggers an action changes the window itself.
    QTimer *periodicTimer() const { return g->m_periodicDataTimer; }
    QTimer *extenStatusTimer() const { return g->m_extenStatusTimer; }
    QTimer *contactsRefreshTimer() const { return g->m_contactsRefreshTimer; }
    QTimer *reconnectTimer() const { return g->m_reconnectTimer; }
    QTimer *missedCallBlinkTimer() const { return g->m_missedCallBlinkTimer; }
    QMovie *loaderMovie() const { return g->m_loaderMovie; }
    QMovie *blinkMovie() const { return g->m_blinkMovie; }

    QAction *connectAction() const { return g->m_actionConnect; }
    QAction *disconnectAction() const { return g->m_actionDisconnect; }
    QAction *pauseAction() const { return g->m_actionPauseQueues; }
    QAction *quitAction() const { return g->m_actionQuit; }
    QAction *minimizeAction() const { return g->m_actionMinimize; }
    QAction *restoreAction() const { return g->m_actionRestore; }
    QSystemTrayIcon *tray() const { return g->m_trayIcon; }
    ZCtiLib *ctiLib() const { return g->m_ctiLib; }
    bool ctiConnected() const { return g->m_ctiConnected; }
    bool loginPending() const { return g->m_loginPending; }
    int roleFlags() const { return g->m_ccRoleFlags; }
    bool slimMode() const { return g->m_slimMode; }
    bool keypadVisible() const { return g->m_keypadVisible; }
    int rowHeight() const { return g->m_rowHeight; }
    int cdrRowHeight() const { return g->m_cdrRowHeight; }
    extenItemDelegate *extenDelegate() const { return g->m_extenDelegate; }
    extenItemDelegate *favouritesDelegate() const { return g->m_favouritesDelegate; }
    contactItemDelegate *contactDelegate() const { return g->m_contactDelegate; }
    cdrItemDelegate *cdrDelegate() const { return g->m_cdrDelegate; }
    // A reference to the window's own mutex, so a lock taken through it counts in the lock order
    // as well: holding this one while locking incomingMutex() is the kind of nesting that gets
    // reported.
    ZTracedMutex &lineLayoutMutex() const { return g->m_muxLineLayout; }
    ZTracedMutex &zctiCallsMutex() const { return g->m_muxZctiCalls; }
    ZTracedMutex &balloonMutex() const { return g->m_muxBaloonMsgMap; }
    ZTracedMutex &incomingMutex() const { return g->m_muxIncomingCallLinesMap; }

    // Handed out as a plain QObject, which is enough for signals and object lookups; settings()
    // returns the same dialog with its type.
    QObject *settingsDialog() const { return g->m_settingsDialog; }
    QObject *dropArea() const { return g->m_dropWidget; }
    QObject *clipboard() const { return g->m_clipboard; }
    // The address of the member itself, so unlike the stored pointers around it this cannot be
    // null.
    QObject *contactsModelBuilder() const { return &g->m_contactsModelBuilder; }
    QObject *cdrDecorator() const { return &g->m_cdrDecorator; }
    QObject *supervisorPanel() const { return g->m_supervisorPanel; }
    // Const covers only the pointer g, so even a const access object can change the window, as
    // this call, setStates() and setMode() do.
    void connectSupervisorPanel() const { g->connectSupervisorPanel(); }
    QMap<QString, customShortcut *> shortcuts() const { return g->m_shortcutsMap; }
    // Writes the three flags and nothing else. No icon, menu or label is refreshed from here, so a
    // test has to trigger the update whose result it wants to see.
    void setStates(bool dnd, bool allPaused, bool redirect)
    {
        g->m_dndActive = dnd;
        g->m_allQueuesPaused = allPaused;
        g->m_redirectActive = redirect;
    }
    QIcon icon(const char *name) const
    {
        // The table is built anew on each call and points at the window's icons, so the copy
        // returned is of the icon as it is now. The keys are short names of this table, not member
        // names.
        const QMap<QByteArray, const QIcon *> icons = {
            {"dndOn", &g->m_iconDndOn}, {"pause", &g->m_iconPause}, {"redirectOn", &g->m_iconRedirectOn},
            {"ctiDisconnected", &g->m_iconCtiDisconnected}, {"trayDisconnected", &g->m_iconTrayDisconnected},
            {"trayRegistered", &g->m_iconTrayRegistered}, {"trayUnregistered", &g->m_iconTrayUnregistered},
            {"missedCall", &g->m_iconMissedCall}, {"callLog", &g->m_iconCallLog}};
        // The name has to be one of the nine keys above: value() gives a null pointer for any
        // other, and it is dereferenced here.
        return *icons.value(name);
    }
    ZSettingsDialog *settings() const { return g->m_settingsDialog; }
    // Sets the member alone; nothing here reconnects or lays the window out again for the new
    // mode.
    void setMode(int mode) { g->m_clientMode = mode; }
    DlgZphone *forwardDialog() const { return g->m_forwardDialog; }

    // Form widgets by object name.
    template<typename T>
    T *widget(const char *name) const { return g->findChild<T *>(QLatin1String(name)); }
    // Searches the window's descendants by object name and gives null when no action matches, so
    // it needs no table entry, unlike member().
    QAction *action(const char *name) const { return g->findChild<QAction *>(QLatin1String(name)); }
    // The window's own actions and timers by member name.
    QObject *member(const char *name) const
    {
        // Keys repeat the member names exactly, which lets a test name an action or timer as text.
        // One added to the window can be found here only once it has its own entry.
        const QMap<QByteArray, QObject *> members = {
            {"m_contactSearchTimer", g->m_contactSearchTimer}, {"m_extSearchTimer", g->m_extSearchTimer},
            {"m_actionSettings", g->m_actionSettings}, {"m_actionCancelBooking", g->m_actionCancelBooking},
            {"m_actionBookCall", g->m_actionBookCall}, {"m_actionSendLog", g->m_actionSendLog},
            {"m_actionCallCdr", g->m_actionCallCdr}, {"m_actionCallExten", g->m_actionCallExten},
            {"m_actionCallContact", g->m_actionCallContact}, {"m_actionCallMobile", g->m_actionCallMobile},
            {"m_actionSmsExten", g->m_actionSmsExten}, {"m_actionSmsContact", g->m_actionSmsContact},
            {"m_actionSmsContact2", g->m_actionSmsContact2}, {"m_actionPickUp", g->m_actionPickUp},
            {"m_actionPickUpInvite", g->m_actionPickUpInvite}, {"m_actionEmailExten", g->m_actionEmailExten},
            {"m_actionChatExten", g->m_actionChatExten}, {"m_actionTransferExten", g->m_actionTransferExten},
            {"m_actionForwardExten", g->m_actionForwardExten}, {"m_actionUpdateContact", g->m_actionUpdateContact},
            {"m_actionDeleteContact", g->m_actionDeleteContact}, {"m_actionAddContact", g->m_actionAddContact},
            {"m_actionSmsCdr", g->m_actionSmsCdr},
        };
        // Null for a name outside the table, and also for a listed member that is null at the
        // time, so the two cases look alike to the caller.
        return members.value(name);
    }

private:
    ZPGui *g;
};
