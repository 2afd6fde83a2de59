#pragma once

#include <QString>

// What an automatic action does.
enum AutoActionType {
    AutoActionOpenUrl = 0,
    AutoActionRunProgram = 1,
};

// The call event an automatic action is bound to.
enum AutoActionEvent {
    AutoActionOnRinging = 0,
    AutoActionOnAnswered = 1,
    AutoActionOnFinished = 2,
};

// One automatic action: a URL to open or a command line to start, with
// placeholders for the caller's data, run on one call event. Type and event
// are plain integers; the settings file's reader gives only the known ones
// (an unknown one reads as the first), and the runner and the table leave
// any other alone.
class AutomaticAction
{
public:
    AutomaticAction() = default;
    AutomaticAction(const QString &text, int type, int event);

    QString text() const { return m_text; }
    int type() const { return m_type; }
    int event() const { return m_event; }

    void setText(const QString &text) { m_text = text; }
    void setType(int type) { m_type = type; }
    void setEvent(int event) { m_event = event; }

    bool operator==(const AutomaticAction &other) const;
    bool operator!=(const AutomaticAction &other) const { return !(*this == other); }

private:
    QString m_text;
    int m_type = AutoActionOpenUrl;
    int m_event = AutoActionOnRinging;
};
