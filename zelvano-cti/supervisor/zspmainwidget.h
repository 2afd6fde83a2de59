#ifndef ZSPMAINWIDGET_H
#define ZSPMAINWIDGET_H

#include "directory/zctiextendetails.h"
#include "supervisor/queuestatsrecord.h"
#include "supervisor/queueuserstatus.h"
#include "ui_zspmainwidget.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWidget>

class DbHandler;
class FrozenColumnsView;
class QAction;
class QMenu;
class QMovie;
class QStandardItemModel;
class QTableWidget;
class QTableWidgetItem;
class QThread;
class QTimer;
class WindowScrollArea;
class ZCtiLib;
class wdgOperatorInfo;

// The supervisor panel: live statistics of the PBX call queues the user may
// see (queue table), the queue members with their pause state and served
// calls (operator table), and period figures read from the monthly CDR
// files by a DbHandler in a worker thread of its own. It also computes the
// figures the main window forwards to the agent's own queue panels.
//
// Members by concern:
//   zspmainwidget.cpp            construction, start and stop around each
//                                CTI session, clock, live row of the table
//   zspmainwidget_queuestats.cpp queue statistics message and queue events
//   zspmainwidget_operators.cpp  operator table, cards, member management
//   zspmainwidget_cdr.cpp        statistics period and CDR figures
//
// Everything runs in the GUI thread. m_muxQueueStatsMap guards the queue
// model; a method holding it never calls one that takes it.
class ZspMainWidget : public QWidget
{
    Q_OBJECT

public:
    // Item role of the operator table's status cells: the ExtenState.
    static const int ExtenStateRole = 1011;

    explicit ZspMainWidget(QWidget *parent = nullptr);
    ~ZspMainWidget() override;

    // At every login of an operator or supervisor, before setCapabFlags.
    void initSupervisorPanel(ZCtiLib *ctiLib);
    void setCapabFlags(int flags);
    // true at login; false when the session is lost or the user has neither
    // role: only the connections from the CTI library, the timers and the
    // CDR reader to this panel are cut.
    void setPanelConnected(bool connected);

    // A member's state changed in the main window's extension map.
    void updateQueueOperatorStatus(long exten, int state, bool recount);
    int queueIdFromName(const QString &name) const;
    QString queueNameFromId(int id) const;

    // Newest month "yyyy-MM" of the local CDR files, or empty.
    static QString latestLocalCdrMonth();
    // Seconds as minutes and seconds, "mm:ss"; the minutes go past 59.
    static QString formatMinSec(uint secs);
    static void deleteCellWidget(QWidget *w, QTableWidget *table, QTableWidgetItem *item);
    // Where the panel opens in a screen's free area, for a layout that needs
    // at least the given size.
    static QRect openingGeometry(const QRect &room, const QSize &minimum);

    wdgOperatorInfo *findOperatorInfoWdg(int queueId, int exten, int *row, int *col);
    void updateStatusCell(QTableWidgetItem *item, QTableWidget *table);

    // For tests: the queue model, the CDR reader and its thread.
    QMap<int, QueueStatsRecord> queueStats() const;
    QStringList queueNames() const;
    QMap<QString, QString> myQueues() const;
    QMap<int, QList<int>> operatorQueues() const;
    DbHandler *dbHandler() const { return m_dbHandler; }
    QThread *dbThread() const { return m_dbThread; }
    int ownExten() const { return m_ownExten; }

signals:
    void sigCallsCountUpdated(int queueId, int count, qulonglong maxHoldTime);
    void sigUpdatedLastCall(int queueId, QString lastCall);
    void sigQueueMemberPauseChange(QString queueIdStr, qulonglong msecs, bool paused);
    void sigNewCdrDbArrived(QString fileName);
    void sigUpdatedMCT(int queueId, QString meanTime);
    void sigUpdatedMWT(int queueId, QString meanTime);
    void sigUpdateLostCalls(int queueId, int lost);
    void sigStatsPeriodChanged(QString from, QString to);
    void sigUpdatedLocalCompletedCalls(int queueId, int count);
    void sigUpdatedCompletedCalls(int queueId, int count);
    void sigGetLastHourMeanWaitingTime(int queueId);
    void sigGetQueueLostCalls(int queueId, QDateTime from, QDateTime to);
    void sigGetQueueCompletedCalls(int queueId, QDateTime from, QDateTime to);
    void sigTotalCallsCountUpdated(int total);
    void sigUpdatedQueuesList(QMap<QString, QString> ownQueues);

public slots:
    void resetUpdating();
    void resetTables();
    void updateLogoFile(QString path);
    void onQueueStatsRcvd(QString xml);
    void setExtensionsMap(QMap<unsigned long long, ZctiExtenDetails> *extensionsListMap);
    void requestPeriodicDataFromDB();
    void refreshQueueStats();
    void addQueueMember();
    void removeQueueMember();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void adjustTbOperatorColumns();
    void updateRealTimeStatsQueueTable();
    void updateDbStatsQueueTable();
    void onUpdateLostCalls(int queueId, int lost);
    void onUpdateCompletedCalls(int queueId, int count, const QMap<int, int> &byOperator);
    void onUpdatedMWT(int queueId, float seconds);
    void onUpdatedMCT(int queueId, float seconds);
    void onUpdatedLastHMWT(int queueId, float seconds);
    void onPeriodChanged(int index);
    void onUpdateDateTime();
    void updateCallsCount(int queueId, int count, qulonglong maxHoldTime);
    void refreshOperatorsView();
    void onOperatorPausedRequest(int exten, int queueId, bool pause);
    void onNewCdrArrived(QString fileName, QString md5);
    void onEnqueuedCallsCountChanged(QString queueId, int count, QString callerId, QString channel,
                                     qulonglong maxHoldTime);
    void onQueueMemberPauseChanged(QString opNum, QString queueId, bool paused);
    void ops_cxtMenu(const QPoint &pos);
    void onNewQueueMemberAdded(int exten, int queueId, const QString &membership);
    void onNewQueueMemberRemoved(int exten, int queueId);
    void addOperatorInfoWdg(QueueUserStatus status, int queueId);
    void removeOperatorInfoWdg(int exten, int queueId);

private:
    void initUi();
    // The room the panel's screen leaves its content inside the window
    // manager's frame.
    void fitContentRoom(const QRect &screenArea);
    // The clock label's least width: its format's widest text.
    void fitClockWidth();
    void loadStatusIcons();
    void updateOperatorsNum(int queueId);
    // Sums row 0 of the queue table into lblTotCall; gives the sum.
    int showTotalCalls();
    // The extension's record of the main window's map, or a default one
    // (state 4, no name) when there is no map or no record.
    ZctiExtenDetails extensionRecord(qulonglong exten) const;
    bool hasExtensionRecord(qulonglong exten) const;
    bool ctiConnected() const;
    // Row of the operator table whose name ends with "(" + exten + ")", or
    // -1: only rows of extensions the directory knows carry that ending.
    int operatorRow(int exten) const;
    // Column of the operator table for the queue, or -1.
    int operatorColumn(int queueId) const;
    // Whether the operator table already has the rows and columns of the
    // queue model (same members in the same order, same queues in the same
    // order, the add row in place): a rebuild then keeps the table's cards.
    bool operatorTableFitsModel() const;
    // Puts the controls of the operator table's cells (the cards' pause
    // buttons, the add cells) in the Tab chain in the order they are drawn,
    // once cells were made since the last time.
    void orderCellControls();
    // The directory's extensions as the add row lists them.
    QStandardItemModel *makeExtensionModel();
    // Column of the queue table for the queue, or -1.
    int queueColumn(int queueId) const;
    // A member's state age as of now: the reported age plus the time since
    // it was reported.
    qulonglong stateAgeNow(const QueueUserStatus &status) const;
    // Counts one period answer; the loader goes once all four are complete.
    void countPeriodAnswer(int &answers, bool &done);
    QTableWidgetItem *queueCell(int row, int column, bool bigFont);
    // The ringing lamp of an operator's status cell also where the names
    // and lamps stay while the table scrolls sideways (or none there).
    void mirrorRingingLamp(int row, int column, bool ringing);
    void lockStats(const char *function);
    void unlockStats(const char *function);

    Ui::zspMainWidget ui;
    QThread *m_dbThread;
    // The whole content: it scrolls on a screen smaller than its smallest
    // size (the tables and cards need more than 1366 x 768 at 150 %).
    WindowScrollArea *m_contentArea = nullptr;
    QMenu *m_opsMenu = nullptr;
    DbHandler *m_dbHandler;
    QDateTime m_periodFrom;
    QDateTime m_periodTo;
    // The day the period was last computed on; the clock computes it again
    // on the next day.
    QDate m_periodDay;
    QTimer *m_cdrTimer;
    QTimer *m_statsTimer;
    QTimer *m_clockTimer;
    QIcon m_ledBlack;
    QIcon m_ledBlue;
    QIcon m_ledGray;
    QIcon m_ledRed;
    QIcon m_ledGreen;
    QIcon m_ledYellow;
    QIcon m_ledOrange;
    bool m_lostCallsDone = false;
    bool m_completedCallsDone = false;
    bool m_mwtDone = false;
    bool m_mctDone = false;
    QAction *m_addMemberAction;
    QAction *m_removeMemberAction;
    int m_lostCallsAnswers = 0;
    int m_completedCallsAnswers = 0;
    int m_mwtAnswers = 0;
    int m_mctAnswers = 0;
    ZCtiLib *m_ctiLib = nullptr;
    int m_ownExten = -1;
    QMutex m_muxQueueStatsMap;
    QStringList m_queueNames;
    QMap<int, QueueStatsRecord> m_queueStatsMap;
    QMap<QString, QString> m_myQueuesMap;
    QMap<int, QList<int>> m_operatorQueuesMap;
    int m_capabFlags = 0;
    QMap<qulonglong, ZctiExtenDetails> *m_extensionsListMap = nullptr;
    // Extension -> row of the operator table, made with the rows, so a card
    // is placed without searching the table.
    QHash<int, int> m_operatorRows;
    // Served calls of the period by queue and operator, as last answered: a
    // card made or rewritten between two answers (a member joined, left or
    // came back) shows them instead of 0.
    QMap<int, QMap<int, int>> m_servedCalls;
    // The clock of the members' state ages (QueueUserStatus::stateAgeTakenAt).
    QElapsedTimer m_ageClock;
    // The list of every add-row cell of the operator table (one for all).
    QStandardItemModel *m_extensionModel = nullptr;
    // Cards or add cells were made since the Tab chain was last put in
    // the order drawn (see orderCellControls).
    bool m_cellsMade = false;
    // The operators' cards are wider than an equal share of the window: the
    // queue table follows the operators' column widths and scrolling.
    bool m_operatorsScroll = false;
    // The operators' names and lamps over the table's left edge while it
    // scrolls sideways.
    FrozenColumnsView *m_frozenNames = nullptr;
    QMovie *m_loaderMovie = nullptr;
    QMovie *m_noMovie = nullptr;
    QMovie *m_blinkMovie = nullptr;
};

#endif // ZSPMAINWIDGET_H
