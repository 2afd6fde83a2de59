#pragma once

#include "mainwindow/zpgui.h"

#include <QAction>
#include <QTimer>

// The tests' view of the window's timers, actions and state: timers are
// fired through here instead of waiting for them.
class ZPGuiTestAccess
{
public:
    explicit ZPGuiTestAccess(ZPGui *gui) : g(gui) {}

    QTimer *periodicTimer() const { return g->m_periodicDataTimer; }
    QTimer *extenStatusTimer() const { return g->m_extenStatusTimer; }
    QTimer *contactsRefreshTimer() const { return g->m_contactsRefreshTimer; }
    QTimer *reconnectTimer() const { return g->m_reconnectTimer; }
    QTimer *missedCallBlinkTimer() const { return g->m_missedCallBlinkTimer; }

    QAction *connectAction() const { return g->m_actionConnect; }
    QAction *disconnectAction() const { return g->m_actionDisconnect; }
    QAction *pauseAction() const { return g->m_actionPauseQueues; }
    QAction *quitAction() const { return g->m_actionQuit; }
    QAction *minimizeAction() const { return g->m_actionMinimize; }
    QAction *restoreAction() const { return g->m_actionRestore; }
    QSystemTrayIcon *tray() const { return g->m_trayIcon; }
    ZCtiLib *ctiLib() const { return g->m_ctiLib; }
    bool ctiConnected() const { return g->m_ctiConnected; }
    int roleFlags() const { return g->m_ccRoleFlags; }
    bool slimMode() const { return g->m_slimMode; }
    bool keypadVisible() const { return g->m_keypadVisible; }
    int rowHeight() const { return g->m_rowHeight; }
    int cdrRowHeight() const { return g->m_cdrRowHeight; }
    ZTracedMutex &lineLayoutMutex() const { return g->m_muxLineLayout; }
    ZTracedMutex &zctiCallsMutex() const { return g->m_muxZctiCalls; }
    ZTracedMutex &balloonMutex() const { return g->m_muxBaloonMsgMap; }
    ZTracedMutex &incomingMutex() const { return g->m_muxIncomingCallLinesMap; }

    // Form widgets by object name.
    template<typename T>
    T *widget(const char *name) const { return g->findChild<T *>(QLatin1String(name)); }
    QAction *action(const char *name) const { return g->findChild<QAction *>(QLatin1String(name)); }

private:
    ZPGui *g;
};
