#pragma once

#include <QString>
#include <QWidget>

#include "ui_wdgchatmsg.h"

// One bubble of a chat window: sender, time and the text of one or more
// messages sent in the same direction within a minute.
class wdgChatMsg : public QWidget, private Ui::wdgChatMsg
{
    Q_OBJECT

public:
    enum Direction { Own = 0, Received = 1 };

    wdgChatMsg(const QString &sender, const QString &message, int direction, QWidget *parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());

    // The longest text a bubble shows: the rest of a longer one is cut off
    // behind an ellipsis (the conversation saved or mailed keeps it whole).
    // Laid out word by word at every change, a text of a megabyte held the
    // window for seconds.
    static const int ShownChars = 4000;

    int direction() const { return m_direction; }
    // Adds a further message on a line of its own.
    void appendText(const QString &message);
    // The length of the bubble's whole text.
    int textLength() const { return m_text.size(); }
    // The bubble in a saved or mailed conversation: sender, four tabs and
    // the time on one line, then the text, each ending in "\n".
    QString toHistoryText() const;
    // What a screen reader says of the bubble: sender, time and the text
    // shown, on one line.
    QString spokenText() const;
    // Takes the width and the height its text needs at that width.
    void fitToWidth(int width);

private:
    void showText();

    int m_direction;
    // The bubble's messages, one a line, whole.
    QString m_text;
};
