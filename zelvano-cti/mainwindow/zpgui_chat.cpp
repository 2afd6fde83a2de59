#include "mainwindow/zpgui.h"

#include "app/steadyclock.h"
#include "calls/printabletext.h"
#include "calls/wdgchattab.h"
#include "directory/menutext.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

// Where a chat window opened by a message sits: above the bottom right
// corner of the primary screen's free area.
const int ChatRightMargin = 15;
const int ChatBottomMargin = 38;
// The longest part of a message that its tray notice shows.
const int TrayMessageChars = 200;
// Chat notices in the tray come at most this often.
const int ChatNoticeGapMs = 1000;

} // namespace

wdgChatTab *ZPGui::chatTabOf(const QString &sender) const
{
    bool number = false;
    const int exten = sender.toInt(&number);
    return number ? m_chatTabsMap.value(exten) : m_namedChatTabs.value(sender);
}

void ZPGui::recvdMessage(QString sender, QString msg)
{
    // Opening a chat window costs this thread milliseconds and the display a
    // round of mapping, placing and painting: 300 senders in one read opened
    // 300 windows in one stretch, and the main window answered nothing for
    // seconds. A burst opens one window a turn of the event loop; messages
    // behind a window still to open wait, in the order they came.
    if (!m_heldChatMessages.isEmpty() || (m_chatWindowOpened && !chatTabOf(sender))) {
        m_heldChatMessages.append({sender, msg});
        return;
    }
    showChatMessage(sender, msg);
}

void ZPGui::showHeldChatMessages()
{
    m_chatWindowOpened = false;
    while (!m_heldChatMessages.isEmpty()) {
        if (m_chatWindowOpened && !chatTabOf(m_heldChatMessages.first().first))
            return;
        const QPair<QString, QString> message = m_heldChatMessages.takeFirst();
        showChatMessage(message.first, message.second);
    }
}

void ZPGui::showChatMessage(const QString &sender, const QString &msg)
{
    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    const ZctiExtenDetails *record = extensionRecord(sender);
    const ZctiExtenDetails details = record ? *record : ZctiExtenDetails();
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);
    const QString &name = details.name;

    wdgChatTab *chat = chatTabOf(sender);
    if (!chat) {
        chat = new wdgChatTab(sender, name, m_ctiLib, nullptr, Qt::WindowFlags(), wdgChatTab::Unasked);
        chat->shareSoundClock(m_chatSoundAt);
        chat->setRemotePresence(details.ctiLogged);
        // A sender that is no extension number gets a window of its own
        // instead of sharing extension 0's.
        bool number = false;
        const int exten = sender.toInt(&number);
        if (number)
            m_chatTabsMap.insert(exten, chat);
        else
            m_namedChatTabs.insert(sender, chat);
        // Counted from the primary screen's own corner, not the desktop's:
        // with the primary right of another screen the window opened on the
        // other one.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        chat->move(free.x() + free.width() - chat->width() - ChatRightMargin,
                   free.y() + free.height() - chat->height() - ChatBottomMargin);
        m_chatWindowOpened = true;
        QTimer::singleShot(0, this, &ZPGui::showHeldChatMessages);
    }
    chat->newRxMessage(msg);

    if (!(chat->isVisible() && chat->isActiveWindow()) && m_trayIcon)
        m_trayIcon->setToolTip(tr("Messaggio ricevuto da ") + sender);
    // A burst of messages shows the notice of its first: a notice a message
    // made and laid out a new balloon each time (milliseconds of this thread
    // and a round of the display each), only for the next to replace it.
    const qint64 now = SteadyClock::now();
    const bool noticeDue = !m_chatNoticeShownAt || now - *m_chatNoticeShownAt >= ChatNoticeGapMs;
    if (!(chat->isVisible() && chat->isActiveWindow()) && m_trayIcon && noticeDue) {
        m_chatNoticeShownAt = now;
        // Shown as the chat window shows them: without the control
        // characters the server's text may carry.
        const QString who = printableText(name.isEmpty() ? sender : sender + QLatin1Char(' ') + name);
        // The notice shows the start of a long message; the chat window has
        // it whole.
        const QString shown = msg.size() > TrayMessageChars ? msg.left(TrayMessageChars) + QChar(0x2026) : msg;
        m_trayIcon->showMessage(m_title, tr("Messaggio ricevuto da ") + who + QStringLiteral(":\n") + shown,
                                QSystemTrayIcon::Information, 2000);
    }
    QApplication::alert(chat);
}

void ZPGui::chatExtContact()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QStringList parts = MenuText::plain(action->text()).split(QStringLiteral(": "));
    if (parts.size() < 2)
        return;
    const QString exten = parts.at(1);
    if (wdgChatTab *chat = m_chatTabsMap.value(exten.toInt())) {
        // Asked for, the window comes forward with the keyboard in its
        // message field. Only shown, a window already open stayed behind
        // and the reply typed went on into the main window: its Return
        // called the extension chosen in the list.
        chat->bringToFront();
        return;
    }
    // An extension without a record counts as not reported yet.
    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    const ZctiExtenDetails *record = extensionRecord(exten);
    const ZctiExtenDetails details = record ? *record : ZctiExtenDetails();
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);
    auto *chat = new wdgChatTab(exten, details.name, m_ctiLib);
    chat->shareSoundClock(m_chatSoundAt);
    chat->setRemotePresence(details.ctiLogged);
    m_chatTabsMap.insert(exten.toInt(), chat);
}

void ZPGui::onSystemTrayMessageClicked()
{
    const auto *tray = qobject_cast<QSystemTrayIcon *>(sender());
    if (!tray)
        return;
    const QString marker = tr("Messaggio ricevuto da ");
    const QString tip = tray->toolTip();
    const int at = tip.indexOf(marker);
    if (at < 0)
        return;
    // The state suffixes (" - DND attivo", " - In pausa", ...) may have
    // joined the tooltip since the message came.
    const QString sender = tip.mid(at + marker.size()).section(QStringLiteral(" - "), 0, 0).trimmed();
    wdgChatTab *chat = chatTabOf(sender);
    if (!chat)
        return;
    showNormal();
    activateWindow();
    chat->bringToFront();
    chat->setWindowState(Qt::WindowActive);
}
