#include "zspmainwidget.h"

#include "app/debugtraces.h"
#include "app/wallclock.h"

#include "directory/accessiblewindow.h"
#include "settings/windowframefit.h"
#include "settings/windowscrollarea.h"
#include "supervisor/dbhandler.h"
#include "supervisor/frozencolumnsview.h"
#include "supervisor/zsplog.h"
#include "zctilib.h"

#include <QAction>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMovie>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QtMath>
#include <QTimer>

namespace {
// A window manager's borders and title bar around the panel, before it has
// framed it.
const QSize OpeningFrame(8, 40);

const int kFiveMinutes = 300000;

// The clock's date and time, in the window's language.
const QString kClockFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");

// Rows of the queue table, one statistic each.
const char *const kQueueRowLabels[] = {
    QT_TRANSLATE_NOOP("ZspMainWidget", "Utenti in coda"),
    QT_TRANSLATE_NOOP("ZspMainWidget", "Ch. più antica"),
    QT_TRANSLATE_NOOP("ZspMainWidget", "T.M. attesa"),
    QT_TRANSLATE_NOOP("ZspMainWidget", "Operatori"),
    QT_TRANSLATE_NOOP("ZspMainWidget", "Ch. perse\n(periodo)"),
    QT_TRANSLATE_NOOP("ZspMainWidget", "Ch. servite\n(periodo)"),
    QT_TRANSLATE_NOOP("ZspMainWidget", "T.M. attesa\n(periodo)"),
    QT_TRANSLATE_NOOP("ZspMainWidget", "T.M. conv.\n(periodo)"),
};

// Minutes (not reduced to hours) and seconds, each at least two digits.
QString holdTimeText(qulonglong secs)
{
    if (secs == 0)
        return QString();
    return QStringLiteral("%1:%2").arg(secs / 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ZspMainWidget::ZspMainWidget(QWidget *parent) : QWidget(parent)
{
    // A window of its own: a screen reader announces it as one, by its title.
    AccessibleWindow::readAsWindow(this);
    Q_INIT_RESOURCE(supervisor);
    qRegisterMetaType<QMap<int, int>>("QMap<int,int>");
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");

    m_ageClock.start();
    m_cdrTimer = new QTimer;
    m_clockTimer = new QTimer;
    m_statsTimer = new QTimer;
    m_dbThread = new QThread;
    m_dbThread->setObjectName(QStringLiteral("zsp-cdr-reader"));

    m_dbHandler = new DbHandler(QString(), QString(), QString(), QStringLiteral("127.0.0.1"), 3306);
    m_dbHandler->moveToThread(m_dbThread);

    m_addMemberAction = new QAction(QIcon(QStringLiteral(":images/addContactIcon.png")), QString(), this);
    m_removeMemberAction = new QAction(QIcon(QStringLiteral(":/images/IgnoreIncomingCall.png")), QString(), this);

    initUi();

    connect(this, SIGNAL(sigNewCdrDbArrived(QString)), m_dbHandler, SLOT(addCdrDB(QString)), Qt::QueuedConnection);
    connect(this, SIGNAL(sigGetQueueLostCalls(int,QDateTime,QDateTime)), m_dbHandler,
            SLOT(getQueueLostCalls(int,QDateTime,QDateTime)), Qt::QueuedConnection);
    connect(this, SIGNAL(sigGetQueueCompletedCalls(int,QDateTime,QDateTime)), m_dbHandler,
            SLOT(getQueueCompletedCalls(int,QDateTime,QDateTime)), Qt::QueuedConnection);
    connect(this, SIGNAL(sigGetLastHourMeanWaitingTime(int)), m_dbHandler, SLOT(getLastHourQueueMWT(int)),
            Qt::QueuedConnection);

    hide();
    // No fixed minimum: the panel may be as small as its layout allows, so
    // that it fits a laptop's screen; it opens as large as the screen lets.
    const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    fitContentRoom(area);
    setGeometry(openingGeometry(area, minimumSizeHint()));
    updateLogoFile(QStringLiteral(":/images/supervisor-logo.png"));
}

void ZspMainWidget::fitContentRoom(const QRect &screenArea)
{
    if (!screenArea.isValid())
        return;
    // The window manager's frame once it has framed the panel; before, the
    // frame openingGeometry leaves room for.
    QSize frame = OpeningFrame;
    if (frameGeometry() != geometry()) {
        const QMargins margins = WindowFrameFit::frameMargins(this);
        frame = QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    m_contentArea->setRoom(screenArea.size() - frame);
}

void ZspMainWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown on a screen of its own (another monitor, another scale), and
    // framed: the frame's real size may differ from the one left room for.
    if (screen())
        fitContentRoom(screen()->availableGeometry());
    WindowFrameFit::whenFramed(this, [this] {
        if (screen())
            fitContentRoom(screen()->availableGeometry());
        layout()->activate();
        WindowFrameFit::fitOnceFramed(this);
    });
}

QRect ZspMainWidget::openingGeometry(const QRect &room, const QSize &minimum)
{
    // The size the tables like, where the screen's free area (less a window
    // manager's title bar and borders) has that room; less where it has not,
    // but never below what the layout needs. Centred in the free area.
    const QSize liked(1280, 900);
    const QSize frame = OpeningFrame;
    QSize size = liked;
    if (room.isValid())
        size = size.boundedTo(room.size() - frame);
    size = size.expandedTo(minimum);
    if (!room.isValid())
        return QRect(QPoint(0, 0), size);
    // The window's own top left, inside the frame: the borders are half the
    // frame's width on each side, the title bar takes the rest of its height.
    const int border = frame.width() / 2;
    const QPoint topLeft(room.x() + qMax(0, (room.width() - frame.width() - size.width()) / 2) + border,
                         room.y() + qMax(0, (room.height() - frame.height() - size.height()) / 2)
                             + frame.height() - border);
    return QRect(topLeft, size);
}

ZspMainWidget::~ZspMainWidget()
{
    // The reader goes with its thread, in its thread; a restart of the
    // program in the same process must not leave a reader thread behind.
    if (m_dbThread->isRunning()) {
        m_dbHandler->deleteLater();
        m_dbThread->quit();
        m_dbThread->wait();
    } else {
        delete m_dbHandler;
    }
    delete m_dbThread;
    delete m_cdrTimer;
    delete m_statsTimer;
    delete m_clockTimer;
    delete m_loaderMovie;
    delete m_noMovie;
    delete m_blinkMovie;
}

void ZspMainWidget::initUi()
{
    ui.setupUi(this);
    fitClockWidth();
    // As high as its text at the screen's scale: the form's 18 px cut the
    // letters' lower parts at 125 %.
    ui.lblBottomStatus->setMinimumHeight(0);
    ui.lblBottomStatus->setMaximumHeight(QWIDGETSIZE_MAX);
    ui.lblBottomStatus->setSizePolicy(ui.lblBottomStatus->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    m_contentArea = new WindowScrollArea;
    m_contentArea->takeLayoutOf(this);
    loadStatusIcons();

    m_loaderMovie = new QMovie(QStringLiteral(":/images/loader.gif"));
    m_noMovie = new QMovie;
    m_blinkMovie = new QMovie(QStringLiteral(":/images/m_blinking_animation_15.gif"));
    // The loader animates only while it is shown (see resetUpdating): a
    // running movie wakes the program at every frame, hidden or not.
    m_blinkMovie->start();

    ui.lblLoading->setMovie(m_noMovie);
    m_lostCallsDone = m_completedCallsDone = m_mwtDone = m_mctDone = false;
    m_lostCallsAnswers = m_completedCallsAnswers = m_mwtAnswers = m_mctAnswers = 0;

    ui.cbTimeRange->addItem(tr("Ultima ora"), 0);
    ui.cbTimeRange->addItem(tr("Oggi"), 1);
    ui.cbTimeRange->addItem(tr("Ieri"), 2);
    ui.cbTimeRange->addItem(tr("Settimana corrente"), 3);
    ui.cbTimeRange->addItem(tr("Mese corrente"), 4);
    ui.cbTimeRange->addItem(tr("Mese precedente"), 8);
    ui.cbTimeRange->addItem(tr("Ultimi 30gg"), 5);
    ui.cbTimeRange->addItem(tr("Ultimi 60gg"), 6);
    ui.cbTimeRange->addItem(tr("Ultimi 90gg"), 7);
    ui.cbTimeRange->setCurrentIndex(1);

    ui.tbOperators->setContextMenuPolicy(Qt::CustomContextMenu);
    // Tab leaves a table for the next control, the arrows walk its cells:
    // taking Tab from cell to cell, and from the last cell back to the
    // first, the queue table kept the keyboard for good.
    ui.tbQueues->setTabKeyNavigation(false);
    ui.tbOperators->setTabKeyNavigation(false);
    // What a screen reader calls the tables and the period list. A
    // drop-down list is named by its value on this desktop and labelled by
    // the label that has it as buddy; the panel shows none beside the
    // period (the list says it), so the reader's label is kept unseen. It
    // is the list's sibling: a reader looks for the label among them.
    ui.tbQueues->setAccessibleName(tr("Statistiche delle code"));
    ui.tbOperators->setAccessibleName(tr("Operatori delle code"));
    auto *periodLabel = new QLabel(tr("Periodo delle statistiche"), ui.cbTimeRange->parentWidget());
    periodLabel->setBuddy(ui.cbTimeRange);
    periodLabel->hide();

    connect(ui.cbTimeRange, SIGNAL(currentIndexChanged(int)), this, SLOT(onPeriodChanged(int)));
    connect(m_clockTimer, SIGNAL(timeout()), this, SLOT(onUpdateDateTime()));
    connect(ui.tbQueues, SIGNAL(sigTableResized()), this, SLOT(adjustTbOperatorColumns()));
    connect(ui.tbOperators, SIGNAL(customContextMenuRequested(const QPoint&)), this,
            SLOT(ops_cxtMenu(const QPoint&)), Qt::UniqueConnection);
    connect(m_addMemberAction, SIGNAL(triggered()), this, SLOT(addQueueMember()));
    connect(m_removeMemberAction, SIGNAL(triggered()), this, SLOT(removeQueueMember()));
    m_clockTimer->start(1000);

    // Dragged towards either table, the splitter stops where that table has
    // the least room it needs, instead of folding it away all at once.
    ui.splitter->setChildrenCollapsible(false);
    // Where the cards need more room than the window has, the operators
    // scroll sideways and the queue table with them (see
    // adjustTbOperatorColumns), pixel by pixel, as wide cards read best.
    ui.tbOperators->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui.tbQueues->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui.tbQueues->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(ui.tbOperators->horizontalScrollBar(), &QScrollBar::valueChanged, ui.tbQueues->horizontalScrollBar(),
            &QScrollBar::setValue);
    // Scrolled by the user on the queue table (a sideways wheel), the
    // operators follow; a range the queue table narrows moves nothing.
    QScrollBar *queuesBar = ui.tbQueues->horizontalScrollBar();
    connect(queuesBar, &QScrollBar::actionTriggered, this, [this, queuesBar] {
        ui.tbOperators->horizontalScrollBar()->setValue(queuesBar->sliderPosition());
    });
    ui.tbOperators->viewport()->installEventFilter(this);
    // While they scroll sideways the operators' names and lamps stay at the
    // left, as the queue table's row labels do.
    m_frozenNames = new FrozenColumnsView(ui.tbOperators, 2);
    // Room beyond what the queue table needs goes to the operators, whose
    // rows are what a small screen runs short of.
    ui.splitter->setStretchFactor(0, 0);
    ui.splitter->setStretchFactor(1, 1);
    // The dates stand a blank's width and more from "Da:" and "A:"; the
    // period's three lines close together, so the top row stays low.
    ui.gridLayout_2->setHorizontalSpacing(6);
    ui.gridLayout_2->setVerticalSpacing(1);

    resetTables();
    ui.lblBottomStatus->setText(QStringLiteral("Zelvano CTI - Supervisor Panel"));
}

void ZspMainWidget::loadStatusIcons()
{
    m_ledBlack = QIcon(QStringLiteral(":images/led-rounded-v-black-lo.png"));
    m_ledBlue = QIcon(QStringLiteral(":/images/led_blue.png"));
    m_ledGray = QIcon(QStringLiteral(":/images/led_gray.png"));
    m_ledRed = QIcon(QStringLiteral(":/images/led_red.png"));
    m_ledGreen = QIcon(QStringLiteral(":/images/led_green.png"));
    m_ledYellow = QIcon(QStringLiteral(":/images/led_yellow.png"));
    m_ledOrange = QIcon(QStringLiteral(":/images/led_orange.png"));
}

void ZspMainWidget::updateLogoFile(QString path)
{
    const QPixmap logo(path);
    if (logo.isNull()) {
        ui.lblLogo->clear();
        return;
    }
    // To the height the form keeps for it: scaled to the label's height of
    // the moment, a logo set again kept the top row as high as the first one
    // had made it, room the tables below then lacked.
    ui.lblLogo->setPixmap(logo.scaledToHeight(qMax(1, ui.lblLogo->minimumHeight()), Qt::SmoothTransformation));
}

void ZspMainWidget::resetTables()
{
    ui.tbQueues->setColumnCount(1);
    ui.tbQueues->setRowCount(8);
    QStringList labels;
    for (const char *label : kQueueRowLabels)
        labels << tr(label);
    ui.tbQueues->setVerticalHeaderLabels(labels);
    ui.tbQueues->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui.tbQueues->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    ui.tbOperators->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    ui.tbQueues->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row labels in the operator table's size rather than the figures':
    // with two lines in the figures' size, the eight rows alone needed more
    // than half of a laptop's screen, and the operators got a row and a half.
    // The header keeps the width it had, which the operators' names below it
    // have as their column.
    QHeaderView *rowLabels = ui.tbQueues->verticalHeader();
    const int labelsWidth = rowLabels->sizeHint().width();
    QFont labelFont = ui.tbQueues->font();
    labelFont.setPointSize(10);
    rowLabels->setFont(labelFont);
    rowLabels->setMinimumWidth(labelsWidth);

    // The table shares its height equally among the rows: it may not shrink
    // below the height at which the two-line row labels still fit.
    int rowHeight = 0;
    for (int r = 0; r < ui.tbQueues->rowCount(); ++r)
        rowHeight = qMax(rowHeight, ui.tbQueues->verticalHeader()->sectionSizeHint(r));
    ui.tbQueues->setMinimumHeight(ui.tbQueues->horizontalHeader()->sizeHint().height()
                                  + rowHeight * ui.tbQueues->rowCount() + 2 * ui.tbQueues->frameWidth());
}

void ZspMainWidget::resetUpdating()
{
    ui.lblLoading->setMovie(m_noMovie);
    m_loaderMovie->stop();
    m_lostCallsDone = m_completedCallsDone = m_mwtDone = m_mctDone = false;
    m_lostCallsAnswers = m_completedCallsAnswers = m_mwtAnswers = m_mctAnswers = 0;
}

void ZspMainWidget::adjustTbOperatorColumns()
{
    QTableWidget *table = ui.tbOperators;
    QHeaderView *header = table->horizontalHeader();
    const int queues = table->columnCount() - 2;
    // The names and lamps take the width of the queue table's row labels,
    // as the labels have it on the screen: taken when the statistics came,
    // before the panel was first shown, it put every card 15 pixels to the
    // right of its queue's figures. The queue columns share or scroll the
    // rest themselves; no column stretches to fill it (the form's header
    // does not stretch its last section): without queues the lamps' column
    // was the last, took the whole width and left the names "Op...".
    if (table->columnCount() >= 2)
        table->setColumnWidth(0, qMax(0, ui.tbQueues->verticalHeader()->width() - table->columnWidth(1)));
    // The width the widest card (or add cell) needs for its texts: with many
    // queues an equal share of the window cut the cards on both sides.
    int needed = 0;
    for (int r = 0; r < table->rowCount() && queues > 0; ++r) {
        for (int c = 2; c < table->columnCount(); ++c) {
            if (const QWidget *cell = table->cellWidget(r, c))
                needed = qMax(needed, cell->minimumSizeHint().width());
        }
    }
    // A cell shows its widget inside the grid's line.
    if (needed > 0 && table->showGrid())
        ++needed;
    const int room = table->viewport()->width() - table->columnWidth(0) - table->columnWidth(1);
    const bool share = queues <= 0 || needed * queues <= room;
    for (int c = 2; c < table->columnCount(); ++c) {
        if (share) {
            if (header->sectionResizeMode(c) != QHeaderView::Stretch)
                header->setSectionResizeMode(c, QHeaderView::Stretch);
        } else {
            if (header->sectionResizeMode(c) != QHeaderView::Fixed)
                header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(c, needed);
        }
    }
    for (int r = 0; r < table->rowCount(); ++r)
        table->setRowHeight(r, 48);

    // The queue figures stay above their queue's cards: the same widths, and
    // scrolled with the operators (the queue table's last column also takes
    // what the operators can scroll further, so both end together).
    QHeaderView *queueHeader = ui.tbQueues->horizontalHeader();
    m_frozenNames->setFrozen(!share);
    if (share) {
        if (m_operatorsScroll) {
            m_operatorsScroll = false;
            ui.tbQueues->fitCells();
        }
        return;
    }
    m_operatorsScroll = true;
    const int columns = ui.tbQueues->columnCount();
    int widths = 0;
    for (int c = 0; c < columns; ++c) {
        if (queueHeader->sectionResizeMode(c) != QHeaderView::Fixed)
            queueHeader->setSectionResizeMode(c, QHeaderView::Fixed);
        const int width = c < queues ? header->sectionSize(c + 2) : needed;
        widths += width;
        const int extra = c < columns - 1 ? 0
                                          : qMax(0, (header->length() - table->viewport()->width())
                                                        - (widths - ui.tbQueues->viewport()->width()));
        queueHeader->resizeSection(c, width + extra);
    }
    ui.tbQueues->horizontalScrollBar()->setValue(table->horizontalScrollBar()->value());
}

bool ZspMainWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A card's texts grow (a count of more figures, a pause of days, the
    // other button text) or the table's room changes: the columns follow.
    if (watched == ui.tbOperators->viewport()
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        adjustTbOperatorColumns();
    return QWidget::eventFilter(watched, event);
}

void ZspMainWidget::initSupervisorPanel(ZCtiLib *ctiLib)
{
    const QString dbFolder = QDir::homePath() + QLatin1String("/ZCti/db");
    if (!QDir(dbFolder).exists())
        QDir().mkdir(dbFolder);

    m_ctiLib = ctiLib;

    connect(m_cdrTimer, SIGNAL(timeout()), this, SLOT(requestPeriodicDataFromDB()), Qt::UniqueConnection);
    connect(m_statsTimer, SIGNAL(timeout()), this, SLOT(refreshQueueStats()), Qt::UniqueConnection);
    // Unique as well: a second login answer without a loss in between must
    // not deliver every answer and event twice.
    const auto queuedOnce = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(m_dbHandler, SIGNAL(sigUpdatedLostCalls(int,int)), this, SLOT(onUpdateLostCalls(int,int)), queuedOnce);
    connect(m_dbHandler, SIGNAL(sigUpdatedCompletedCalls(int,int,const QMap<int,int>&)), this,
            SLOT(onUpdateCompletedCalls(int,int,const QMap<int,int>&)), queuedOnce);
    connect(m_dbHandler, SIGNAL(sigUpdatedMWT(int,float)), this, SLOT(onUpdatedMWT(int,float)), queuedOnce);
    connect(m_dbHandler, SIGNAL(sigUpdatedMCT(int,float)), this, SLOT(onUpdatedMCT(int,float)), queuedOnce);
    connect(m_dbHandler, SIGNAL(sigLastHourUpdatedMWT(int,float)), this, SLOT(onUpdatedLastHMWT(int,float)), queuedOnce);
    connect(m_dbHandler, SIGNAL(sigCurrentMonthCdrUpdated()), this, SLOT(updateDbStatsQueueTable()), queuedOnce);
    if (m_ctiLib) {
        connect(m_ctiLib, SIGNAL(sigQueueStatsRcvd(QString)), this, SLOT(onQueueStatsRcvd(QString)),
                Qt::UniqueConnection);
        connect(m_ctiLib, SIGNAL(sigEnqueuedCallsCountChanged(QString,int,QString,QString,qulonglong)), this,
                SLOT(onEnqueuedCallsCountChanged(QString,int,QString,QString,qulonglong)), Qt::UniqueConnection);
        connect(m_ctiLib, SIGNAL(sigQueueMemberPauseChanged(QString,QString,bool)), this,
                SLOT(onQueueMemberPauseChanged(QString,QString,bool)), Qt::UniqueConnection);
        connect(m_ctiLib, SIGNAL(sigNewCdrArrived(QString,QString)), this, SLOT(onNewCdrArrived(QString,QString)),
                Qt::UniqueConnection);
        connect(m_ctiLib, SIGNAL(sigQueueMemberAdded(int,int,const QString&)), this,
                SLOT(onNewQueueMemberAdded(int,int,const QString&)), Qt::UniqueConnection);
        connect(m_ctiLib, SIGNAL(sigQueueMemberRemoved(int,int)), this, SLOT(onNewQueueMemberRemoved(int,int)),
                Qt::UniqueConnection);
        m_ownExten = m_ctiLib->getExten().toInt();
    }
    m_dbThread->start();
}

void ZspMainWidget::setCapabFlags(int flags)
{
    m_capabFlags = flags;
}

void ZspMainWidget::setPanelConnected(bool connected)
{
    if (connected) {
        if (!m_statsTimer->isActive())
            m_statsTimer->start(kFiveMinutes);
        if (!m_cdrTimer->isActive())
            m_cdrTimer->start(kFiveMinutes);
        if (ctiConnected()) {
            m_ctiLib->getCallCenterCDR(latestLocalCdrMonth());
            ui.lblLoading->setMovie(m_loaderMovie);
            m_loaderMovie->start();
        }
        return;
    }

    m_cdrTimer->stop();
    m_statsTimer->stop();
    ui.tbQueues->clearContents();
    ui.tbOperators->clear();
    ui.tbOperators->setRowCount(0);
    ui.tbOperators->setColumnCount(0);
    m_operatorRows.clear();
    m_operatorQueuesMap.clear();
    m_queueStatsMap.clear();
    m_queueNames.clear();
    m_servedCalls.clear();

    // An empty table shares the width again (and shows its own names).
    adjustTbOperatorColumns();

    // Only what reaches this panel is cut: the main window keeps its own
    // connections to the CTI library.
    disconnect(m_cdrTimer, nullptr, this, nullptr);
    disconnect(m_statsTimer, nullptr, this, nullptr);
    if (m_ctiLib)
        disconnect(m_ctiLib, nullptr, this, nullptr);
    disconnect(m_dbHandler, nullptr, this, nullptr);
}

void ZspMainWidget::refreshQueueStats()
{
    if ((m_capabFlags & 3) && ctiConnected())
        m_ctiLib->getQueuesStats();
}

void ZspMainWidget::setExtensionsMap(QMap<unsigned long long, ZctiExtenDetails> *extensionsListMap)
{
    m_extensionsListMap = extensionsListMap;
}

void ZspMainWidget::onNewCdrArrived(QString fileName, QString md5)
{
    Q_UNUSED(md5)
    emit sigNewCdrDbArrived(fileName);
    ui.lblLoading->setMovie(m_noMovie);
}

void ZspMainWidget::fitClockWidth()
{
    // The clock's text changes every second, and a digit's width with it in
    // most fonts: the label keeps the room of the format's widest text, every
    // digit the font's widest one, so that no second is cut (with a fixed
    // 150 px the label held 285 px of text at 125 %) and the layout does not
    // move as the seconds go. Measured at each tick, with the label's font
    // and the locale's digits as they are then.
    const QFontMetricsF metrics(ui.lblClock->font());
    const QLocale locale;
    QString widestDigit;
    qreal widest = -1;
    for (int digit = 0; digit < 10; ++digit) {
        const QString shown = locale.toString(digit);
        const qreal width = metrics.horizontalAdvance(shown);
        if (width > widest) {
            widest = width;
            widestDigit = shown;
        }
    }
    const QString sample = locale.toString(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), kClockFormat);
    QString widestText;
    for (const QChar c : sample)
        widestText += c.isDigit() ? widestDigit : QString(c);
    const QMargins margins = ui.lblClock->contentsMargins();
    ui.lblClock->setMinimumWidth(qCeil(metrics.horizontalAdvance(widestText)) + margins.left() + margins.right()
                                 + 2 * ui.lblClock->margin());
}

void ZspMainWidget::onUpdateDateTime()
{
    const QDateTime now = WallClock::now();
    // In the window's language, whatever digits the system's own locale has.
    fitClockWidth();
    ui.lblClock->setText(QLocale().toString(now, kClockFormat));

    lockStats(Q_FUNC_INFO);
    for (auto it = m_queueStatsMap.cbegin(); it != m_queueStatsMap.cend(); ++it) {
        const int column = m_queueNames.indexOf(queueNameFromId(it.key()));
        if (column < 0)
            continue;
        QTableWidgetItem *countItem = ui.tbQueues->item(0, column);
        QTableWidgetItem *ageItem = ui.tbQueues->item(1, column);
        if (!countItem || !ageItem)
            continue;
        const qulonglong age = countItem->text().toInt() == 0 ? 0 : ageItem->data(Qt::UserRole).toULongLong() + 1;
        ageItem->setData(Qt::UserRole, age);
        ageItem->setText(holdTimeText(age));
    }
    unlockStats(Q_FUNC_INFO);

    // A new day: "Oggi" starts empty, and yesterday, the week and the month
    // move with it, at midnight rather than at the next refresh. A panel
    // without queues (not connected) computes its period at the next
    // statistics.
    if (m_periodDay.isValid() && now.date() != m_periodDay && !m_queueNames.isEmpty())
        onPeriodChanged(ui.cbTimeRange->currentIndex());
}

void ZspMainWidget::updateRealTimeStatsQueueTable()
{
    for (int c = 0; c < ui.tbQueues->columnCount(); ++c) {
        const QTableWidgetItem *header = ui.tbQueues->horizontalHeaderItem(c);
        const int queueId = queueIdFromName(header ? header->text() : QString());
        QTableWidgetItem *item = queueCell(0, c, true);
        item->setText(QString::number(m_queueStatsMap.value(queueId).currentCalls));
        updateOperatorsNum(queueId);
    }
}

QTableWidgetItem *ZspMainWidget::queueCell(int row, int column, bool bigFont)
{
    QTableWidgetItem *item = ui.tbQueues->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        if (bigFont)
            item->setFont(QFont(QStringLiteral("Arial Black"), 15, QFont::Bold));
        ui.tbQueues->setItem(row, column, item);
    }
    return item;
}

QString ZspMainWidget::formatMinSec(uint secs)
{
    // Minutes are not folded into hours: a mean of an hour and two minutes
    // reads 62:05, not 02:05 (the waiting-call age counts the same way).
    return QString::asprintf("%02u:%02u", secs / 60, secs % 60);
}

void ZspMainWidget::deleteCellWidget(QWidget *w, QTableWidget *table, QTableWidgetItem *item)
{
    if (!w)
        return;
    const int row = item->tableWidget() ? item->row() : -1;
    const int column = item->tableWidget() ? item->column() : -1;
    table->removeCellWidget(row, column);
    delete w;
}

qulonglong ZspMainWidget::stateAgeNow(const QueueUserStatus &status) const
{
    const qint64 since = m_ageClock.elapsed() - status.stateAgeTakenAt;
    return status.stateChangeAge + static_cast<qulonglong>(qMax<qint64>(0, since));
}

bool ZspMainWidget::ctiConnected() const
{
    return m_ctiLib && m_ctiLib->isConnected();
}

void ZspMainWidget::lockStats(const char *function)
{
    qCDebug(DebugTraces::locks) << function << "m_muxQueueStatsMap.lock()";
    m_muxQueueStatsMap.lock();
}

void ZspMainWidget::unlockStats(const char *function)
{
    m_muxQueueStatsMap.unlock();
    qCDebug(DebugTraces::locks) << function << "m_muxQueueStatsMap.unlock()";
}

QMap<int, QueueStatsRecord> ZspMainWidget::queueStats() const
{
    return m_queueStatsMap;
}

QStringList ZspMainWidget::queueNames() const
{
    return m_queueNames;
}

QMap<QString, QString> ZspMainWidget::myQueues() const
{
    return m_myQueuesMap;
}

QMap<int, QList<int>> ZspMainWidget::operatorQueues() const
{
    return m_operatorQueuesMap;
}
