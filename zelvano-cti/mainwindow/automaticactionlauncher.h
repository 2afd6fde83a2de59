#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QThread;

// Opens the automatic actions' URLs with the desktop's handler and starts
// their programs (without a shell) on a thread of its own, one after the
// other in the order they were handed over. Starting a program, or the
// browser for a URL, forks the whole program and waits for the new one to
// run: tens of milliseconds each, which the window's thread must not spend
// when calls ring in numbers.
class AutomaticActionLauncher : public QObject
{
    Q_OBJECT

public:
    struct Launch
    {
        // A URL to open, or a program to start with its arguments.
        bool openUrl = true;
        QUrl url;
        QString program;
        QStringList arguments;
        // The caller's number as a failure's log line shows it.
        QString loggedNumber;
    };

    explicit AutomaticActionLauncher(QObject *parent = nullptr);
    ~AutomaticActionLauncher() override;

    void launch(const QList<Launch> &launches);
    // Returns once every launch handed over before has been started.
    void waitUntilStarted();

signals:
    // A URL that could not be opened (url true), a program that could not
    // be started; emitted from the launching thread.
    void launchFailed(bool url, const QString &loggedNumber);

private:
    void run(const QList<Launch> &launches);

    QThread *m_thread = nullptr;
    // Lives in m_thread: what is queued to it runs there.
    QObject *m_worker = nullptr;
};
