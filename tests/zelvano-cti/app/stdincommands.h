/*
 * Turns raw reads of standard input into one signal per complete line: the notifier wakes the
 * reader, which gathers bytes until a newline arrives.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <unistd.h>

// Lines arriving on standard input, for helper programs driven by a test.
// End of input counts as the line "eof".
class StdinCommands : public QObject
{
    Q_OBJECT

public:
    explicit StdinCommands(QObject *parent) : QObject(parent), m_notifier(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &StdinCommands::readInput);
    }

signals:
    void line(const QByteArray &text);

private:
    void readInput()
    {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            // At end of input the descriptor stays readable, so an enabled notifier would keep
            // firing and repeat "eof".
            m_notifier.setEnabled(false);
            emit line(QByteArrayLiteral("eof"));
            return;
        }
        m_pending.append(buf, static_cast<int>(n));
        int end;
        // One read can bring several lines or part of one; the remainder waits in m_pending.
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray text = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            emit line(text);
        }
    }

    QSocketNotifier m_notifier;
    QByteArray m_pending;
};
