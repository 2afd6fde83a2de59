/*
 * Builds the tray icon with its menu and keeps the icon, its tooltip and the window's icon in step
 * with the program's state. createTrayIcon comes first; until then updateTrayIcon does nothing.
 * Each update ends by giving the chosen icon to the window too.
 */
#include "mainwindow/zpgui.h"

#include "devices/zpaccount.h"
#include "devices/zpengine.h"
#include "zctilib.h"

#include <QMenu>
#include <QTimer>

void ZPGui::createTrayIcon()
{
    // setContextMenu does not take ownership of the menu, so the window is its parent and deletes
    // it.
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(m_actionConnect);
    m_trayMenu->addAction(m_actionDisconnect);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_actionPauseQueues);
    m_trayMenu->addAction(m_actionSettings);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_actionMinimize);
    m_trayMenu->addAction(m_actionRestore);
    m_trayMenu->addAction(m_actionQuit);

    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setContextMenu(m_trayMenu);
}

// The first state that applies wins: do not disturb, paused queues, redirection, then the
// connection. With the first two both on, the do-not-disturb icon shows. The tooltip set below
// changes in the connection branch alone.
void ZPGui::updateTrayIcon()
{
    if (!m_trayIcon)
        return;
    updateTrayStatusSuffixes();
    if (m_dndActive) {
        m_trayIcon->setIcon(m_iconDndOn);
    } else if (m_allQueuesPaused) {
        m_trayIcon->setIcon(m_iconPause);
    } else if (m_redirectActive) {
        m_trayIcon->setIcon(m_iconRedirectOn);
    } else {
        const bool ctiUp = m_ctiLib && m_ctiLib->isConnected();
        if (m_clientMode == Softphone) {
            if (m_engine && m_engine->isStarted()) {
                // An engine without an account counts as unregistered.
                const bool registered = m_engine->getAccount() && m_engine->getAccount()->getState() != 0;
                m_trayIcon->setIcon(registered ? m_iconTrayRegistered : m_iconTrayUnregistered);
                m_trayIcon->setToolTip(m_title + (registered ? tr(" - Phone registrato") : tr(" - Phone non registrato")));
            } else if (ctiUp) {
                m_trayIcon->setIcon(m_iconTrayUnregistered);
                m_trayIcon->setToolTip(m_title + tr(" - Phone non registrato"));
            } else {
                m_trayIcon->setIcon(m_iconTrayDisconnected);
                m_trayIcon->setToolTip(m_title + tr(" - CTI disconnesso"));
            }
        } else if (ctiUp) {
            m_trayIcon->setIcon(m_iconTrayRegistered);
            m_trayIcon->setToolTip(m_title + tr(" - CTI connesso"));
        } else {
            m_trayIcon->setIcon(m_iconCtiDisconnected);
            m_trayIcon->setToolTip(m_title + tr(" - CTI disconnesso"));
        }
    }
    changeWindowIcon(m_trayIcon->icon());
}

void ZPGui::changeWindowIcon(QIcon icon)
{
    setWindowIcon(icon);
    // Read now and not when the timer fires, so showOrHide gets the state the window had at the
    // icon change.
    const bool minimised = isMinimized();
    QTimer::singleShot(100, this, [this, minimised] { showOrHide(minimised); });
}

void ZPGui::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    showNormal();
    activateWindow();
    m_actionRestore->setEnabled(false);
    m_actionMinimize->setEnabled(true);
}

// Toggles the window. close() does not end the program: closeEvent minimises the window and
// ignores the event.
void ZPGui::showTrayMessage()
{
    if (isMinimized() || !isVisible())
        showNormal();
    else
        close();
}
