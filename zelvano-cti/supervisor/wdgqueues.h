#ifndef WDGQUEUES_H
#define WDGQUEUES_H

#include "ui_wdgqueues.h"

#include <QGridLayout>
#include <QMap>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QWidget>

class wdgQueueStats;

// The agent queue panels of the main window: one wdgQueueStats per queue the
// user's own extension belongs to, in a grid of 390 x 219 cells.
class wdgQueues : public QWidget, private Ui::wdgQueues
{
    Q_OBJECT

public:
    explicit wdgQueues(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~wdgQueues() override;

    // Creates the panels of new keys and removes those of keys no longer
    // listed; a panel that stays keeps its name.
    void updateQueuesList(const QMap<QString, QString> &ownQueues);
    void updatePauseStatus(QString queueIdStr, qulonglong msecs, bool paused);
    void removeQueue(QString queueIdStr);

    void setExten(const QString &exten) { m_exten = exten; }
    QString exten() const { return m_exten; }
    int panelCount() const { return m_panelCount; }
    // The panel of a queue key, or null.
    wdgQueueStats *panel(const QString &queueIdStr) const { return m_queueGuiMap.value(queueIdStr); }

signals:
    void sigSetOperatorPaused(bool paused, int exten, QString queueIdStr);
    void sigClosed();
    void sigQueueStatsUpdated();
    // Declared for the main window, which connects them to its transfers;
    // nothing here emits them.
    void sigTransferToOperator(QString number);
    void sigUTransferToOperator(QString number);

public slots:
    void updateEnqueuedCalls(int queueid, int enqueuedCalls, qulonglong maxHoldTime);
    void updateLostCalls(int queueid, int lostcalls);
    void updateCompletedCalls(int queueid, int completedcalls);
    void updateLocalCompletedCalls(int queueid, int completedcalls);
    void updateMWT(int queueid, QString mwt);
    void updateMCT(int queueid, QString mct);
    void updateLastCall(int queueid, QString lastCallDate);
    void adjustLayout(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    wdgQueueStats *panelOf(int queueId) const;

    QMap<QString, wdgQueueStats *> m_queueGuiMap;
    QMutex m_muxQueueGuiMap;
    QGridLayout *m_gridLayout;
    int m_panelCount = 0;
    QString m_exten;
};

#endif // WDGQUEUES_H
