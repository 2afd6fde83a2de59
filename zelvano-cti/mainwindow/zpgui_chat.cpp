#include "mainwindow/zpgui.h"

#include "calls/wdgchattab.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Where a chat window opened by a message sits: above the bottom right
// corner of the primary screen's free area.
const int ChatRightMargin = 15;
const int ChatBottomMargin = 38;

} // namespace

void ZPGui::recvdMessage(QString sender, QString msg)
{
    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    const QString name = m_extensionsMap.value(sender.toULongLong()).name;
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);

    wdgChatTab *chat = m_chatTabsMap.value(sender.toInt());
    if (!chat) {
        chat = new wdgChatTab(sender, name, m_ctiLib);
        m_chatTabsMap.insert(sender.toInt(), chat);
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        chat->move(free.width() - chat->width() - ChatRightMargin, free.height() - chat->height() - ChatBottomMargin);
    }
    chat->newRxMessage(msg);

    if (!(chat->isVisible() && chat->isActiveWindow()) && m_trayIcon) {
        m_trayIcon->setToolTip(tr("Messaggio ricevuto da ") + sender);
        m_trayIcon->showMessage(m_title, tr("Messaggio ricevuto da ") + sender + QLatin1Char(' ') + name
                                             + QStringLiteral(":\n") + msg,
                                QSystemTrayIcon::Information, 2000);
    }
    QApplication::alert(chat);
}

void ZPGui::chatExtContact()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QStringList parts = action->text().split(QStringLiteral(": "));
    if (parts.size() < 2)
        return;
    const QString exten = parts.at(1);
    if (wdgChatTab *chat = m_chatTabsMap.value(exten.toInt())) {
        chat->show();
        return;
    }
    // An extension without a record counts as not reported yet.
    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    const ZctiExtenDetails details = m_extensionsMap.value(exten.toULongLong());
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);
    auto *chat = new wdgChatTab(exten, details.name, m_ctiLib);
    chat->setRemotePresence(details.ctiLogged);
    m_chatTabsMap.insert(exten.toInt(), chat);
}

void ZPGui::onSystemTrayMessageClicked()
{
    const auto *tray = qobject_cast<QSystemTrayIcon *>(sender());
    if (!tray)
        return;
    const QString marker = tr("Messaggio ricevuto da ");
    QString tip = tray->toolTip();
    if (!tip.contains(marker))
        return;
    wdgChatTab *chat = m_chatTabsMap.value(tip.remove(marker).toInt());
    if (!chat)
        return;
    showNormal();
    activateWindow();
    chat->bringToFront();
    chat->setWindowState(Qt::WindowActive);
}
