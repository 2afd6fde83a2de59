#ifndef WDGQUEUESTATS_H
#define WDGQUEUESTATS_H

#include "ui_wdgqueuestats.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// The agent's panel of one own queue: the queue's figures, the user's
// served calls and pause state on it, and a button asking for the opposite
// pause state. The panel changes only when the PBX reports the new state.
class wdgQueueStats : public QWidget, private Ui::wdgQueueStats
{
    Q_OBJECT

public:
    wdgQueueStats(QString queueName, QString exten, QString queueIdStr, QWidget *parent = nullptr,
                  Qt::WindowFlags flags = Qt::WindowFlags());
    ~wdgQueueStats() override;

    // 0 neutral, 1 active, 2 paused; other values change nothing.
    void setStatus(int status);
    // The age replaces the shown base on every call; the stopwatch restarts
    // when the state changes or the report carries an age.
    void setPaused(bool paused, qulonglong msecs);
    void loadStyleSheets();
    void updateStateTimeLabel(qulonglong msecs);

    void setEnqueuedCalls(int calls);
    void setLostCalls(int calls);
    void setCompletedCalls(int calls);
    void setLocalCompletedCalls(int calls);
    void setMWT(QString meanTime);
    void setMCT(QString meanTime);
    void setLastCall(QString lastCall);

    bool isPaused() const { return m_paused; }

signals:
    void sigSetOperatorPaused(bool paused, int exten, QString queueIdStr);

private slots:
    void onPauseChangeRequest();
    void onUpdatePauseStatusLastChange();

private:
    void showQueueName();

    QString m_queueIdStr;
    QString m_queueName;
    QString m_exten;
    QElapsedTimer m_stateClock;
    QTimer m_refreshTimer;
    qulonglong m_stateAgeBase = 0;
    QString m_styleSV;
    QString m_stylePaused;
    QString m_styleActive;
    bool m_paused = false;
};

#endif // WDGQUEUESTATS_H
