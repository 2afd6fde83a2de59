#pragma once

#include <QMutex>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

#include "ui_wdgchattab.h"

class ZCtiLib;
class wdgChatMsg;

// The chat window with one remote extension: a list of message bubbles, a
// text field, and buttons that save the conversation to a text file or hand
// it to the mail client. Messages in the same direction within a minute are
// merged into one bubble. Closing only hides the window; the conversation
// stays for the whole run.
class wdgChatTab : public QWidget, private Ui::wdgChatTab
{
    Q_OBJECT

public:
    static const int MergeWindowMs = 60000;
    // A bubble stops collecting once its text is this long: a burst of
    // messages within the minute then fills several bubbles, each laid out
    // on its own, instead of one whose whole text is laid out again at
    // every message.
    static const int MergeChars = 500;
    // The notice sound plays at most once in this time: a burst of
    // messages gives one sound, not one each.
    static const int SoundGapMs = 1000;

    // How the window takes the keyboard when it opens.
    enum Opening {
        // Opened by the user: it takes the keyboard, as any window asked for.
        Activated,
        // Opened by a message: it shows without taking the keyboard from the
        // window the user types in, and the desktop is asked to alert it.
        Unasked,
    };

    wdgChatTab(const QString &exten, const QString &remoteName, ZCtiLib *cti, QWidget *parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags(), Opening opening = Activated);

    void bringToFront();
    // Windows given the same reading sound their notice at most once a
    // SoundGapMs together: a burst from many senders gives one sound, not
    // one a window. The reading is the chat's clock at the last sound; -1
    // never.
    void shareSoundClock(const std::shared_ptr<qint64> &lastSound) { m_lastSound = lastSound; }
    // The last presence given to setRemotePresence.
    bool isRemoteOnline() const { return m_remoteOnline; }

public slots:
    void newRxMessage(const QString &text);
    void newTxMessage(const QString &text);
    // 0: the remote CTI client is not logged in; anything else: it is.
    void setRemotePresence(int status);

private slots:
    void sendTxMessage();
    void sendChatEmail();
    void saveChatToFile();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addMessage(const QString &text, int direction, qint64 &bubbleStart, const QString &firstSender);
    wdgChatMsg *lastBubble() const;
    // Scrolls the list to its end when the event loop next turns.
    void scrollToBottomLater();
    QString conversationText() const;
    bool windowInUse() const;

    QString m_exten;
    QString m_remoteName;
    ZCtiLib *m_cti;
    QMutex m_muxChatHistory;
    // Clock readings when the last received and own bubbles began; -1 none.
    qint64 m_rxStart = -1;
    qint64 m_txStart = -1;
    // Clock reading when the notice sound last played; -1 never.
    std::shared_ptr<qint64> m_lastSound = std::make_shared<qint64>(-1);
    QPixmap m_chatPixmap;
    QPixmap m_noChatPixmap;
    bool m_remoteOnline = false;
    // The keyboard was moved from the message field to the conversation
    // when the remote went offline, to go back when it returns.
    bool m_keyboardParked = false;
    bool m_scrollPending = false;
};
