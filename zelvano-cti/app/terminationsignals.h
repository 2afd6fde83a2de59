#pragma once

#include <QObject>

class QSocketNotifier;

// The signals by which a desktop ends the program without the user: SIGTERM
// (the desktop logs out, the system shuts down) and SIGHUP (the session or
// terminal is gone). While an object of this class lives, each of them is
// reported as received() in the thread that made the object, through a
// pipe written by the handler, so the program can end like a quit. A
// signal ignored at start (nohup) stays ignored. One object at a time; its
// destruction gives both signals back the actions they had.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe or a handler could not be set up.
    bool isActive() const { return m_active; }

signals:
    void received(int signalNumber);

private slots:
    void readPending();

private:
    static void handle(int signalNumber);

    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
};
