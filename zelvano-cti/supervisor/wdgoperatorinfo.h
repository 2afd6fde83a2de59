#ifndef WDGOPERATORINFO_H
#define WDGOPERATORINFO_H

#include "ui_operatorinfowdg.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// Operator card of the supervisor panel's operator table: one member of one
// queue with its served calls, membership, last call, time in the current
// pause state, and a button that asks the PBX for the opposite pause state.
class wdgOperatorInfo : public QWidget, private Ui::operatorInfoWdg
{
    Q_OBJECT

public:
    wdgOperatorInfo(int extenNum, int queueId, QWidget *parent = nullptr);
    ~wdgOperatorInfo() override;

    bool isPaused() const { return m_paused; }
    int extenNum() const { return m_extenNum; }
    int queueId() const { return m_queueId; }
    // 1 for a dynamic member.
    int operatorStatus() const { return m_operatorStatus; }
    // What the card shows, in words for a screen reader: the served calls,
    // a dynamic member, the time in the pause state as it is now, the last
    // call.
    QString spokenText() const;

signals:
    void sigPauseTrigger(int exten_num, int queueId, bool pauseRequest);

public slots:
    void setExtenNum(int num);
    void setQueueId(int queueId);
    void setlastCall(QString lastCall);
    void setCalls(int calls);
    void setlastPauseChange(QString lastPauseChangeTime);
    // The age replaces the shown base on every call; the stopwatch restarts
    // only when the state changes.
    void setPaused(bool isPaused, qulonglong msecsElapsed);
    void setPaused(bool isPaused);
    void setOperatorStatus(int status);
    // What a screen reader says of the pause button beyond its text: whose
    // pause it asks for (the card shows neither the operator nor the queue).
    void describePauseButton(const QString &owner);
    // Back to the state of a card just made (not paused, no served calls,
    // stopwatch and refresh restarted), for a table that keeps its cards
    // across a rebuild instead of making them again.
    void resetState();
    void onPauseChangeRequest();
    void updateStateTimeLabel(qulonglong msecs);
    void onUpdatePauseStatusLastChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool m_paused = false;
    int m_extenNum;
    int m_queueId;
    int m_operatorStatus = 0;
    QElapsedTimer m_stateClock;
    QTimer m_refreshTimer;
    qulonglong m_stateAgeBase = 0;
};

#endif // WDGOPERATORINFO_H
