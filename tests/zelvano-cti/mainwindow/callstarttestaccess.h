#pragma once

#include "calls/wdgactiveline.h"
#include "calls/wdgbookedline.h"
#include "calls/wdgchattab.h"
#include "mainwindow/zpgui.h"

#include <QDropEvent>
#include <QStandardItemModel>
#include <QStringList>

class PhoneApi;

// The call-start, booking and chat tests' view of the window.
class ZPGuiCallStartTestAccess
{
public:
    explicit ZPGuiCallStartTestAccess(ZPGui *gui) : g(gui) {}

    void setMode(int mode) { g->m_clientMode = mode; }
    void setPhoneApi(PhoneApi *api)
    {
        g->m_phoneApi = api;
        g->m_phoneApiAvailable = api != nullptr;
    }
    void setPhoneRegistered(bool on) { g->m_phoneRegistered = on; }
    void addExtension(qulonglong exten, const QString &name, int state = 0, int ctiLogged = -1)
    {
        ZctiExtenDetails d;
        d.name = name;
        d.state = state;
        d.ctiLogged = ctiLogged;
        g->m_extensionsMap.insert(exten, d);
    }
    // The window's own drop handler, as a drop on the window reaches it.
    void drop(QDropEvent *event) { g->dropEvent(event); }
    void setBlindTransferLine(qulonglong line) { g->m_blindTransferLine = line; }

    // The numbers behind the number field's completer, newest first.
    QStringList dialledNumbers() const
    {
        QStringList numbers;
        for (int row = 0; row < g->m_dialledNumbersModel->rowCount(); ++row)
            numbers << g->m_dialledNumbersModel->item(row, 0)->text();
        return numbers;
    }
    int bookedExtension() const { return g->m_bookedExtension; }
    wdgBookedLine *bookedWidget() const { return g->m_bookedLineWidget; }
    QAction *bookAction() const { return g->m_actionBookCall; }
    QAction *cancelBookingAction() const { return g->m_actionCancelBooking; }
    // Position of a widget in the window's column of lines, -1 outside it.
    int layoutIndex(QWidget *w) const { return g->vLineLayout->indexOf(w); }
    QMap<qulonglong, wdgActiveLine *> active() const { return g->m_activeLinesMap; }
    QMap<int, wdgChatTab *> chats() const { return g->m_chatTabsMap; }
    QMap<QString, wdgChatTab *> namedChats() const { return g->m_namedChatTabs; }
    QSystemTrayIcon *tray() const { return g->m_trayIcon; }

    template<typename T>
    T *widget(const char *name) const { return g->findChild<T *>(QLatin1String(name)); }

private:
    ZPGui *g;
};
