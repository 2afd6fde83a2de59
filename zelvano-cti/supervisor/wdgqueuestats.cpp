#include "wdgqueuestats.h"

#include "directory/menutext.h"
#include "supervisor/pauseagetext.h"

#include <QFile>
#include <QFontMetrics>
#include <QLayout>

namespace {

// A style sheet of the resources, whole, as Latin-1 text up to the first
// zero byte; empty when it cannot be read.
QString readStyleSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll().constData());
}

} // namespace

wdgQueueStats::wdgQueueStats(QString queueName, QString exten, QString queueIdStr, QWidget *parent,
                             Qt::WindowFlags flags)
    : QWidget(parent, flags), m_queueIdStr(std::move(queueIdStr)), m_queueName(std::move(queueName)),
      m_exten(std::move(exten))
{
    Q_INIT_RESOURCE(supervisor);
    setupUi(this);
    setFixedSize(390, 219);
    m_stateAgeBase = 0;
    updateStateTimeLabel(0);
    connect(btPause, SIGNAL(clicked()), this, SLOT(onPauseChangeRequest()));
    connect(&m_refreshTimer, SIGNAL(timeout()), this, SLOT(onUpdatePauseStatusLastChange()));
    m_refreshTimer.start(1000);
    m_stateClock.start();
    loadStyleSheets();
    // Thirteen rows and the large figure need more than 219 px in larger
    // fonts: the panel keeps its width and grows to what its rows need
    // rather than clipping them (the styles share their font sizes).
    ensurePolished();
    setFixedHeight(qMax(height(), minimumSizeHint().height()));
    showQueueName();
    // The button says only "Pausa" or "Riattiva": a screen reader hears
    // whose pause it asks for and on which queue, as on the supervisor
    // panel's cards (the title may be cut, and names no one).
    const QString me = m_exten.isEmpty() ? tr("IO") : tr("IO") + QStringLiteral(" (") + m_exten + QLatin1Char(')');
    btPause->setAccessibleDescription(tr("%1 nella coda \"%2\"").arg(me, m_queueName));
}

void wdgQueueStats::showQueueName()
{
    // The panel's width is fixed and a group box does not shorten its title:
    // a long queue name would run past the edge and be cut mid-letter. It
    // ends in an ellipsis instead, and the tooltip names the queue whole.
    // The room is the box's width less the title's padding and frame
    // (styles share them); the fonts are those of the polished styles.
    layout()->activate();
    const int room = gbGroup->width() - 10;
    const QString title = QFontMetrics(gbGroup->font()).elidedText(m_queueName, Qt::ElideRight, room);
    // A queue's name is the server's: "&" in it is text, no key mark.
    gbGroup->setTitle(MenuText::literal(title));
    gbGroup->setToolTip(title == m_queueName ? QString() : m_queueName);
}

wdgQueueStats::~wdgQueueStats()
{
    m_refreshTimer.stop();
}

void wdgQueueStats::loadStyleSheets()
{
    m_styleSV = readStyleSheet(QStringLiteral(":/qss/queuesStyleSheetSV.qss"));
    m_stylePaused = readStyleSheet(QStringLiteral(":/qss/queuesStyleSheetPaused.qss"));
    m_styleActive = readStyleSheet(QStringLiteral(":/qss/queuesStyleSheetActive.qss"));
    setStyleSheet(m_styleSV);
}

void wdgQueueStats::setStatus(int status)
{
    switch (status) {
    case 0:
        lblPauseStatus->setEnabled(false);
        setStyleSheet(m_styleSV);
        break;
    case 1:
        lblPauseStatus->setEnabled(true);
        lblPauseStatus->setText(tr("Stato sulla coda: ATTIVO"));
        btPause->setText(tr("Pausa"));
        setStyleSheet(m_styleActive);
        break;
    case 2:
        lblPauseStatus->setText(tr("Stato sulla coda: IN PAUSA"));
        lblPauseStatus->setEnabled(true);
        btPause->setText(tr("Riattiva"));
        setStyleSheet(m_stylePaused);
        break;
    default:
        break;
    }
}

void wdgQueueStats::setPaused(bool paused, qulonglong msecs)
{
    if (paused)
        setStatus(2);
    else
        setStatus(1);
    m_stateAgeBase = msecs;
    // A report with an age counts from now: the panel outlives the
    // supervisor panel's refreshes, and a stopwatch left running since the
    // last change would add that time to the new age again.
    if (paused != m_paused || msecs != 0)
        m_stateClock.restart();
    if (paused != m_paused) {
        m_paused = paused;
        btPause->setText(paused ? tr("Riattiva") : tr("Pausa"));
    }
    updateStateTimeLabel(msecs);
}

void wdgQueueStats::updateStateTimeLabel(qulonglong msecs)
{
    lblStateTime->setText(pauseAgeText(msecs));
}

void wdgQueueStats::setEnqueuedCalls(int calls)
{
    currentCallsValue->setText(QString::number(calls));
}

void wdgQueueStats::setLostCalls(int calls)
{
    abandonedCallsValue->setText(QString::number(calls));
}

void wdgQueueStats::setCompletedCalls(int calls)
{
    completedCallsValue->setText(QString::number(calls));
}

void wdgQueueStats::setLocalCompletedCalls(int calls)
{
    localCompletedCalls->setText(QString::number(calls));
}

void wdgQueueStats::setMWT(QString meanTime)
{
    holdTimeValue->setText(meanTime);
}

void wdgQueueStats::setMCT(QString meanTime)
{
    convTimeValue->setText(meanTime);
}

void wdgQueueStats::setLastCall(QString lastCall)
{
    lblLastCall->setText(lastCall);
    lblLastCall->setToolTip(tr("Ultima chiamata servita in data: ") + lastCall);
}

void wdgQueueStats::onPauseChangeRequest()
{
    emit sigSetOperatorPaused(!m_paused, m_exten.toInt(), m_queueIdStr);
}

void wdgQueueStats::onUpdatePauseStatusLastChange()
{
    updateStateTimeLabel(m_stateAgeBase + static_cast<qulonglong>(m_stateClock.elapsed()));
}
