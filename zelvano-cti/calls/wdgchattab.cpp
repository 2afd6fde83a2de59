#include "calls/wdgchattab.h"

#include "app/debugtraces.h"
#include "app/steadyclock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QLocale>
#include <QTimer>
#include <QUrl>

#include "calls/accessiblenames.h"
#include "calls/callsresources.h"
#include "calls/printabletext.h"
#include "calls/wdgchatmsg.h"
#include "calls/zsoundplayer.h"
#include "directory/accessiblewindow.h"
#include "settings/zmessageboxes.h"
#include "zctilib.h"

namespace {

// Holds the history lock for one scope, tracing both steps.
class HistoryLock
{
public:
    HistoryLock(QMutex &mutex, const char *function)
        : m_mutex(mutex),
          m_function(function)
    {
        qCDebug(DebugTraces::locks) << m_function << "m_muxChatHistory.lock()";
        m_mutex.lock();
    }
    ~HistoryLock()
    {
        m_mutex.unlock();
        qCDebug(DebugTraces::locks) << m_function << "m_muxChatHistory.unlock()";
    }
    HistoryLock(const HistoryLock &) = delete;
    HistoryLock &operator=(const HistoryLock &) = delete;

private:
    QMutex &m_mutex;
    const char *m_function;
};

const QColor kReceivedBackground(216, 243, 254);

} // namespace

wdgChatTab::wdgChatTab(const QString &exten, const QString &remoteName, ZCtiLib *cti, QWidget *parent,
                       Qt::WindowFlags flags, Opening opening)
    : QWidget(parent, flags),
      m_exten(exten),
      m_remoteName(printableText(remoteName).toUpper()),
      m_cti(cti)
{
    AccessibleWindow::readAsWindow(this);
    initCallsResources();
    setupUi(this);
    // A sender the extension list does not name is shown by number alone,
    // without a dangling " - ". The number stays as the server sent it for
    // the answers; shown, it loses the control characters it may carry.
    const QString number = printableText(m_exten);
    const QString who = m_remoteName.isEmpty() ? number : number + QStringLiteral(" - ") + m_remoteName;
    lblTitle->setText(tr("Chat con ") + who);
    setWindowTitle(QStringLiteral("ZelvanoChat: ") + who);

    txtChat->setAccessibleName(tr("Messaggio"));
    msgList->setAccessibleName(tr("Messaggi"));
    AccessibleNames::nameControls(this);

    connect(txtChat, &QLineEdit::returnPressed, this, &wdgChatTab::sendTxMessage);
    connect(btSendChatEmail, &QPushButton::clicked, this, &wdgChatTab::sendChatEmail);
    connect(btSaveHistory, &QPushButton::clicked, this, &wdgChatTab::saveChatToFile);

    // A window a message opened took the keyboard as it came up: what the
    // user was typing in the main window went into the chat's field, where
    // Return sends it to the sender; in a burst from many senders the
    // keyboard jumped from window to window.
    setAttribute(Qt::WA_ShowWithoutActivating, opening == Unasked);
    show();
    txtChat->setFocus();

    m_chatPixmap = QPixmap(QStringLiteral(":/images/chatBig.png"));
    m_noChatPixmap = QPixmap(QStringLiteral(":/images/noChat.png"));
}

void wdgChatTab::bringToFront()
{
    showNormal();
    raise();
    activateWindow();
    // Brought forward to answer: the keyboard goes to the message field.
    // Focusing the window itself left the keys with no control to type in.
    if (txtChat->isEnabled())
        txtChat->setFocus(Qt::ActiveWindowFocusReason);
    else
        setFocus();
}

bool wdgChatTab::windowInUse() const
{
    return isVisible()
        && (hasFocus() || txtChat->hasFocus() || btSaveHistory->hasFocus() || btSendChatEmail->hasFocus());
}

wdgChatMsg *wdgChatTab::lastBubble() const
{
    if (msgList->count() == 0)
        return nullptr;
    return qobject_cast<wdgChatMsg *>(msgList->itemWidget(msgList->item(msgList->count() - 1)));
}

void wdgChatTab::addMessage(const QString &text, int direction, qint64 &bubbleStart, const QString &firstSender)
{
    wdgChatMsg *last = lastBubble();
    QString sender = firstSender;
    if (last && last->direction() == direction) {
        if (bubbleStart >= 0 && SteadyClock::now() - bubbleStart < MergeWindowMs && last->textLength() < MergeChars) {
            // The bubble keeps collecting until a minute after its first message.
            last->appendText(text);
            QListWidgetItem *item = msgList->item(msgList->count() - 1);
            item->setSizeHint(QSize(item->sizeHint().width(), last->height()));
            item->setData(Qt::AccessibleTextRole, last->spokenText());
            scrollToBottomLater();
            return;
        }
        sender.clear();
    }

    auto *bubble = new wdgChatMsg(sender, text, direction);
    auto *item = new QListWidgetItem(msgList);
    item->setBackground(direction == wdgChatMsg::Received ? QBrush(kReceivedBackground) : QBrush(Qt::white));
    bubble->fitToWidth(msgList->viewport()->width());
    item->setSizeHint(QSize(bubble->width(), bubble->height()));
    // The bubble is drawn over the row: the row itself says what it shows.
    item->setData(Qt::AccessibleTextRole, bubble->spokenText());
    msgList->setItemWidget(item, bubble);
    bubbleStart = SteadyClock::now();
    scrollToBottomLater();
}

void wdgChatTab::scrollToBottomLater()
{
    // Scrolling lays the whole list out at once, every bubble's place and
    // size: done at each message of a burst that came in one read, it cost
    // a layout of all the bubbles so far per message. The list scrolls once
    // the burst is in, before it is painted.
    if (m_scrollPending)
        return;
    m_scrollPending = true;
    QTimer::singleShot(0, this, [this] {
        m_scrollPending = false;
        msgList->scrollToBottom();
    });
}

void wdgChatTab::newRxMessage(const QString &text)
{
    HistoryLock lock(m_muxChatHistory, Q_FUNC_INFO);
    if (!windowInUse() && (*m_lastSound < 0 || SteadyClock::now() - *m_lastSound >= SoundGapMs)) {
        *m_lastSound = SteadyClock::now();
        ZSoundPlayer::play(QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/pling.wav"));
    }
    addMessage(text, wdgChatMsg::Received, m_rxStart, m_remoteName);
}

void wdgChatTab::newTxMessage(const QString &text)
{
    HistoryLock lock(m_muxChatHistory, Q_FUNC_INFO);
    if (!m_cti)
        return;
    m_cti->sendMessage(m_exten, text);
    addMessage(text, wdgChatMsg::Own, m_txStart, tr("IO"));
}

void wdgChatTab::sendTxMessage()
{
    const QString text = txtChat->text();
    if (text.isEmpty())
        return;
    // With the session down the message would show as sent and reach
    // nobody: it stays in the field, to be sent once the session is back.
    if (!m_cti || !m_cti->isConnected()) {
        ZMessageBoxes::warning(this, windowTitle(),
                               tr("Impossibile inviare il messaggio: non si è connessi al ZelvanoPBX."));
        return;
    }
    newTxMessage(text);
    txtChat->clear();
}

void wdgChatTab::setRemotePresence(int status)
{
    if (status != 0) {
        m_remoteOnline = true;
        txtChat->setEnabled(true);
        // The keyboard was taken off the field when it was disabled: it
        // comes back, unless the user has put it elsewhere meanwhile.
        if (m_keyboardParked && focusWidget() == msgList)
            txtChat->setFocus(Qt::OtherFocusReason);
        m_keyboardParked = false;
        txtChat->setPlaceholderText(tr("scrivi messaggio"));
        lblChat->setPixmap(m_chatPixmap);
        // The picture says whether the other party can read the chat; a
        // screen reader heard a picture without a name.
        lblChat->setAccessibleName(tr("Utente %1 collegato").arg(printableText(m_exten)));
    } else {
        // Disabling the field that has the keyboard, even in a window in the
        // background, hands the keyboard on to the next control, the save
        // button: a reply typed there opened the save dialog at its first
        // blank and saved a file named after its words. The keyboard waits
        // on the conversation, where keys change nothing.
        if (focusWidget() == txtChat) {
            msgList->setFocus(Qt::OtherFocusReason);
            m_keyboardParked = true;
        }
        lblChat->setPixmap(m_noChatPixmap);
        lblChat->setAccessibleName(tr("Utente %1 non collegato").arg(printableText(m_exten)));
        txtChat->setEnabled(false);
        txtChat->setPlaceholderText(tr("utente %1 non collegato").arg(printableText(m_exten)));
        m_remoteOnline = false;
    }
}

QString wdgChatTab::conversationText() const
{
    QString text;
    for (int row = 0; row < msgList->count(); ++row) {
        if (auto *bubble = qobject_cast<wdgChatMsg *>(msgList->itemWidget(msgList->item(row))))
            text += bubble->toHistoryText();
    }
    return text;
}

void wdgChatTab::saveChatToFile()
{
    if (msgList->count() == 0)
        return;
    // Asked before the lock: messages keep arriving while the dialog is open.
    ZMessageBoxes::FileRequest request;
    request.parent = this;
    request.caption = tr("Salva la chat su File");
    request.directory = QStringLiteral("./");
    request.filter = tr("txt (*.txt)");
    const QString fileName = ZMessageBoxes::saveFileName(request);
    if (fileName.isEmpty())
        return;

    HistoryLock lock(m_muxChatHistory, Q_FUNC_INFO);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(conversationText().toUtf8());
    file.close();
}

void wdgChatTab::sendChatEmail()
{
    if (msgList->count() == 0)
        return;
    QString body;
    {
        HistoryLock lock(m_muxChatHistory, Q_FUNC_INFO);
        body = conversationText();
    }
    const QString subject = tr("Invio Chat del ")
        + QLocale().toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy"));
    // Every value percent-encoded, line breaks as CRLF (RFC 6068): blanks,
    // "&" and "=" of the messages stay text and never become fields.
    body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QString query = QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
        + QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setQuery(query, QUrl::StrictMode);
    QDesktopServices::openUrl(url);
}

void wdgChatTab::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window as it closes a dialog; the conversation
    // stays, as it does when the window's close button is used.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void wdgChatTab::closeEvent(QCloseEvent *event)
{
    hide();
    event->ignore();
}
