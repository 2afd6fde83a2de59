#include "wdgoperatorinfo.h"

#include "supervisor/elidinglabel.h"
#include "supervisor/pauseagetext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QStringList>

wdgOperatorInfo::wdgOperatorInfo(int extenNum, int queueId, QWidget *parent)
    : QWidget(parent), m_extenNum(extenNum), m_queueId(queueId)
{
    setupUi(this);
    // The card's raised grey border is drawn by the card (see eventFilter)
    // instead of a style sheet of its own: a sheet per card made each of
    // its widgets go through style sheet rules, and a table of hundreds of
    // cards spent most of its time there. What the sheet gave the card
    // stays: a frame of one pixel inside the border, the program's font
    // (a widget under a sheet takes it instead of its parent's), and the
    // button's look under a sheet (its own sheet, without rules, costs
    // only that widget).
    mainframe->setContentsMargins(1, 1, 1, 1);
    mainframe->installEventFilter(this);
    setFont(QApplication::font(this));
    btPause->setStyleSheet(QStringLiteral("/* drawn as under the card's sheet */"));
    // A narrow card shortens the date of the last call, never its time: for
    // today's calls the time is what the supervisor reads.
    lblLastCall->setKeepsLastWord(true);
    // The state time whole, however long the pause: "12g 23:59:59" is wider
    // than the form's 75 pixels.
    lblStateTime->setMaximumWidth(QWIDGETSIZE_MAX);
    // A blank between the served calls and the dynamic member's "D": without
    // it a count of four figures ran into it ("8882D").
    horizontalLayout->setSpacing(lblCalls->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setPaused(false, 0);
    m_stateAgeBase = 0;
    updateStateTimeLabel(0);
    m_stateClock.start();
    connect(btPause, SIGNAL(clicked()), this, SLOT(onPauseChangeRequest()));
    connect(&m_refreshTimer, SIGNAL(timeout()), this, SLOT(onUpdatePauseStatusLastChange()));
    m_refreshTimer.start(1000);
}

wdgOperatorInfo::~wdgOperatorInfo()
{
    m_refreshTimer.disconnect();
    m_refreshTimer.stop();
}

bool wdgOperatorInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mainframe && event->type() == QEvent::Paint) {
        // An outset border of one pixel in grey: lighter at the top and
        // left, grey at the right and bottom; the top-right and bottom-left
        // corners are the lighter ones.
        const QColor grey(QStringLiteral("gray"));
        const QColor light = grey.lighter();
        const int w = mainframe->width();
        const int h = mainframe->height();
        QPainter painter(mainframe);
        painter.fillRect(0, 0, w, 1, light);
        painter.fillRect(w - 1, 1, 1, h - 1, grey);
        painter.fillRect(0, h - 1, w, 1, grey);
        painter.fillRect(0, 0, 1, h, light);
    }
    return QWidget::eventFilter(watched, event);
}

void wdgOperatorInfo::describePauseButton(const QString &owner)
{
    btPause->setAccessibleDescription(owner);
}

QString wdgOperatorInfo::spokenText() const
{
    const QString age = pauseAgeText(m_stateAgeBase + static_cast<qulonglong>(m_stateClock.elapsed()));
    QStringList words {tr("Chiamate prese: %1").arg(lblCalls->text())};
    if (m_operatorStatus == 1)
        words << tr("membro dinamico");
    words << (m_paused ? tr("in pausa da %1") : tr("attivo da %1")).arg(age);
    // "-" stands for no call yet, which is nothing to hear.
    const QString lastCall = lblLastCall->wholeText();
    if (!lastCall.isEmpty() && lastCall != QLatin1String("-"))
        words << tr("ultima chiamata: %1").arg(lastCall);
    return words.join(QStringLiteral(", "));
}

void wdgOperatorInfo::setExtenNum(int num)
{
    m_extenNum = num;
}

void wdgOperatorInfo::setQueueId(int queueId)
{
    m_queueId = queueId;
}

void wdgOperatorInfo::setlastCall(QString lastCall)
{
    // A narrow card shortens it with "…", whole in the tooltip.
    lblLastCall->setWholeText(lastCall);
}

void wdgOperatorInfo::setCalls(int calls)
{
    const QString text = QString::number(calls);
    lblCalls->setText(text);
    // At least 15 px, and as wide as the number: a narrow card shortens its
    // last call rather than cut "12" to "1".
    lblCalls->setMinimumWidth(qMax(15, lblCalls->fontMetrics().horizontalAdvance(text)));
}

void wdgOperatorInfo::setlastPauseChange(QString lastPauseChangeTime)
{
    lblStateTime->setText(lastPauseChangeTime);
}

void wdgOperatorInfo::setPaused(bool isPaused, qulonglong msecsElapsed)
{
    m_stateAgeBase = msecsElapsed;
    if (isPaused != m_paused) {
        m_stateClock.restart();
        m_paused = isPaused;
        // In the form's context, where its first "Pausa" is translated: the
        // button speaks the language of the rest of the panel.
        btPause->setText(isPaused ? QCoreApplication::translate("operatorInfoWdg", "Riattiva")
                                  : QCoreApplication::translate("operatorInfoWdg", "Pausa"));
    }
    updateStateTimeLabel(msecsElapsed);
}

void wdgOperatorInfo::setPaused(bool isPaused)
{
    setPaused(isPaused, 0);
}

void wdgOperatorInfo::setOperatorStatus(int status)
{
    m_operatorStatus = status;
    lblMembership->setText(status == 1 ? QStringLiteral("D") : QString());
}

void wdgOperatorInfo::resetState()
{
    if (m_paused) {
        m_paused = false;
        btPause->setText(QCoreApplication::translate("operatorInfoWdg", "Pausa"));
    }
    lblCalls->setText(QStringLiteral("0"));
    m_stateAgeBase = 0;
    m_stateClock.restart();
    updateStateTimeLabel(0);
    m_refreshTimer.start(1000);
}

void wdgOperatorInfo::onPauseChangeRequest()
{
    emit sigPauseTrigger(m_extenNum, m_queueId, !m_paused);
}

void wdgOperatorInfo::updateStateTimeLabel(qulonglong msecs)
{
    lblStateTime->setText(pauseAgeText(msecs));
}

void wdgOperatorInfo::onUpdatePauseStatusLastChange()
{
    // The stopwatch runs on, but a card nobody can see is not written every
    // second: with thousands of cards that alone kept the program busy
    // while nothing happened. A card of a closed panel stops its timer until
    // it is shown again; one scrolled out of the table is written as soon
    // as it comes into sight.
    if (!isVisible()) {
        m_refreshTimer.stop();
        return;
    }
    if (visibleRegion().isEmpty())
        return;
    updateStateTimeLabel(m_stateAgeBase + static_cast<qulonglong>(m_stateClock.elapsed()));
}

void wdgOperatorInfo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateStateTimeLabel(m_stateAgeBase + static_cast<qulonglong>(m_stateClock.elapsed()));
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start(1000);
}

void wdgOperatorInfo::moveEvent(QMoveEvent *event)
{
    // The table scrolls by moving its cards.
    QWidget::moveEvent(event);
    onUpdatePauseStatusLastChange();
}
