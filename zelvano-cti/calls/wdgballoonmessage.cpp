#include "calls/wdgballoonmessage.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include "app/steadyclock.h"
#include "calls/accessiblenames.h"
#include "calls/callertextelider.h"
#include "calls/callsresources.h"
#include "directory/accessiblewindow.h"

namespace {
const int kSlideMs = 500;
const int kAutoHideMs = 5000;
const int kRestMargin = 10;
// A window manager that insists on its own place for the balloon (or a
// person who drags it with the window manager's key) is not fought beyond
// this.
const int kMaxPlacesUndone = 3;

}

wdgBalloonMessage::wdgBalloonMessage(int mode, const QString &numToCall, int kind, qulonglong lineId,
                                     QWidget *parent)
    : QWidget(parent),
      m_lineId(lineId),
      m_mode(mode),
      m_kind(kind),
      m_numToCall(numToCall)
{
    AccessibleWindow::readAsWindow(this);
    initCallsResources();
    setupUi(this);

    // The style sheet's 10 px reaches the balloon but not its labels, whose
    // form font is set: three lines of the message fit above the buttons
    // only at the balloon's own size.
    for (QLabel *label : {static_cast<QLabel *>(lblMsg), static_cast<QLabel *>(lblQueueInfo)}) {
        QFont font = label->font();
        font.setPixelSize(10);
        label->setFont(font);
    }

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_Hover, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    m_showAnimation = new QPropertyAnimation(this, "geometry", this);
    m_showAnimation->setObjectName(QStringLiteral("showAnimation"));
    m_hideAnimation = new QPropertyAnimation(this, "geometry", this);
    m_hideAnimation->setObjectName(QStringLiteral("hideAnimation"));
    m_autoHideTimer = new QTimer(this);
    m_autoHideTimer->setObjectName(QStringLiteral("autoHideTimer"));

    m_phoneLogo = QPixmap(QStringLiteral(":/images/ZelvanoPhoneLogo.png"));
    m_ctiLogo = QPixmap(QStringLiteral(":/images/ZelvanoCTILogo.png"));

    // Waiting just beyond the right edge of the available area, its bottom
    // on the area's bottom.
    hide();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    move(area.x() + area.width(), area.y() + area.height() - height());

    // The buttons take a press only with the balloon at rest: while it
    // slides, the button under the pointer is not the one the user saw there
    // a moment before (sliding in, the refuse button passes where the answer
    // button was; a receptionist clicking the green button as it appeared
    // refused the call). The press is aimed again once it stands.
    // Nor does a press that arrives at rest take a button that came under
    // the pointer within a reaction time: a click aimed at the answer button
    // 30 px before the end of the slide lands, a tenth of a second later, on
    // the refuse button of the balloon at rest.
    for (QPushButton *button : {lblStartAudioCall, lblHangup, lblTransferCall, lblIgnoreCall})
        button->installEventFilter(this);

    connect(m_hideAnimation, &QPropertyAnimation::finished, this, &wdgBalloonMessage::onHideAnimationFinished);
    connect(lblHangup, &QPushButton::clicked, this, &wdgBalloonMessage::onRefuseCallSelected);
    connect(m_autoHideTimer, &QTimer::timeout, this, &wdgBalloonMessage::startHideAnimation);

    // Named for what it stands for: a screen reader reads the window's
    // title and each button's tooltip.
    setWindowTitle(m_kind == 1 ? tr("Numero da chiamare") : tr("Chiamata in arrivo"));
    lblStartAudioCall->setToolTip(m_kind == 1 ? tr("Chiama il numero") : tr("Rispondi"));
    lblHangup->setToolTip(tr("Rifiuta"));
    lblTransferCall->setToolTip(tr("Inoltra chiamata"));
    lblLogo->setAccessibleName(QStringLiteral("ZelvanoPBX"));
    AccessibleNames::nameControls(this);

    if (m_kind == 1) {
        lblHangup->hide();
        lblIgnoreCall->hide();
        lblTransferCall->hide();
        lblLogo->setPixmap(m_phoneLogo);
        connect(lblStartAudioCall, &QPushButton::clicked, this, &wdgBalloonMessage::onStartAudioCallSelected);
        return;
    }

    if (m_mode == 0 || m_mode == 1) {
        horizontalLayout_2->removeWidget(lblIgnoreCall);
        lblIgnoreCall->hide();
        lblIgnoreCall->setEnabled(false);
        lblTransferCall->setEnabled(false);
        lblTransferCall->hide();
        lblStartAudioCall->setEnabled(false);
        lblLogo->setPixmap(m_ctiLogo);
    }
    connect(lblStartAudioCall, &QPushButton::clicked, this, &wdgBalloonMessage::onAnswerAudioCallSelected,
            Qt::UniqueConnection);
    connect(lblTransferCall, &QPushButton::clicked, this, &wdgBalloonMessage::onTransferCall);
    connect(lblIgnoreCall, &QPushButton::clicked, this, &wdgBalloonMessage::onIgnoreCallSelected);
}

void wdgBalloonMessage::enableCallButtons()
{
    lblStartAudioCall->setEnabled(true);
    lblTransferCall->setEnabled(true);
}

void wdgBalloonMessage::keepRinging()
{
    lblStartAudioCall->setEnabled(true);
}

void wdgBalloonMessage::setMsgtext(const QString &msg)
{
    // The balloon has a fixed size: a line too long for it (a long caller
    // name) is shortened with an ellipsis, its number kept whole; the whole
    // text stays in the tooltip.
    m_message = msg;
    const QMargins margins = gridLayout->contentsMargins();
    const int room = maximumWidth() - margins.left() - margins.right() - 2 * lblMsg->margin();
    lblMsg->ensurePolished();
    const QString shown = CallerTextElider::elide(msg, QFontMetrics(lblMsg->font()), room);
    lblMsg->setText(shown);
    lblMsg->setToolTip(shown != msg ? msg : QString());
}

void wdgBalloonMessage::setQueueInfo(const QString &queueInfo)
{
    lblQueueInfo->setText(queueInfo);
}

void wdgBalloonMessage::setVerticalOffset(int counter)
{
    m_verticalSlot = counter;
    m_verticalOffset = height() * counter;
    move(x(), y() - m_verticalOffset);
}

void wdgBalloonMessage::startShowAnimation()
{
    // Before its showing the balloon stood nowhere a person could aim at.
    m_places.clear();
    show();
    notePlace();
    m_showAnimation->setDuration(kSlideMs);
    m_showAnimation->setStartValue(geometry());
    // At rest 10 px from the right edge of the available area, wherever it
    // starts from (a window manager may have moved the hidden balloon, and a
    // rest taken from where it stood left balloons past the right edge).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    m_placesUndone = 0;
    m_showAnimation->setEndValue(QRect(QPoint(area.x() + area.width() - width() - kRestMargin, y()), size()));
    m_showAnimation->start();
    setAccessibleDescription(m_message.isNull() ? lblMsg->text() : m_message);
    // A ringing softphone call stays until it is handled.
    if (m_kind == 1 || m_mode != 2)
        m_autoHideTimer->start(kAutoHideMs);
}

void wdgBalloonMessage::startHideAnimation()
{
    // A slide-in still running would pull the other way.
    m_showAnimation->stop();
    m_hideAnimation->setDuration(kSlideMs);
    m_hideAnimation->setStartValue(geometry());
    m_hideAnimation->setEndValue(geometry().translated(width() + kRestMargin, 0));
    m_hideAnimation->start();
    emit sigBaloonMsgClosing(m_lineId);
}

void wdgBalloonMessage::dismiss()
{
    if (m_showAnimation->state() != QAbstractAnimation::Running) {
        startHideAnimation();
        return;
    }
    m_showAnimation->stop();
    m_autoHideTimer->stop();
    hide();
    emit sigBaloonMsgClosing(m_lineId);
    deleteLater();
}

void wdgBalloonMessage::onHideAnimationFinished()
{
    deleteLater();
}

void wdgBalloonMessage::onAnswerAudioCallSelected()
{
    lblStartAudioCall->setEnabled(false);
    emit sigAnswerAudioCallSelected(m_lineId, m_numToCall);
    // A call that keeps ringing (the user kept the current call) keeps its
    // balloon: the receiver gave the answer button back.
    if (!lblStartAudioCall->isEnabled())
        startHideAnimation();
}

void wdgBalloonMessage::onStartAudioCallSelected()
{
    lblStartAudioCall->setEnabled(false);
    emit sigStartAudioCallSelected(QStringLiteral("0*") + m_numToCall);
    startHideAnimation();
}

void wdgBalloonMessage::onRefuseCallSelected()
{
    lblHangup->setEnabled(false);
    emit sigRefuseCallSelected(m_lineId, m_numToCall);
    startHideAnimation();
}

void wdgBalloonMessage::onIgnoreCallSelected()
{
    emit sigIgnoreCallSelected(m_lineId, m_numToCall);
    startHideAnimation();
}

void wdgBalloonMessage::onTransferCall()
{
    emit sigTransferIncomingCall(m_lineId, m_numToCall);
    startHideAnimation();
}

bool wdgBalloonMessage::isSliding() const
{
    return m_showAnimation->state() == QAbstractAnimation::Running
        || m_hideAnimation->state() == QAbstractAnimation::Running;
}

bool wdgBalloonMessage::isAtRest() const
{
    return m_showAnimation->state() == QAbstractAnimation::Stopped
        && m_showAnimation->currentTime() == m_showAnimation->duration()
        && m_hideAnimation->state() == QAbstractAnimation::Stopped && m_hideAnimation->currentTime() == 0;
}

QPoint wdgBalloonMessage::screenPlace() const
{
    // A window's geometry is where the platform last put it (or where the
    // balloon just moved itself); its buttons stand relative to that.
    return isWindow() ? geometry().topLeft() : mapToGlobal(QPoint(0, 0));
}

void wdgBalloonMessage::notePlace()
{
    if (!isVisible())
        return;
    const qint64 at = SteadyClock::now();
    const QPoint place = screenPlace();
    if (!m_places.isEmpty() && m_places.last().topLeft == place)
        return;
    // Only the place that stood when the last AimMs began is needed of
    // those before: the slide's frames and the window manager's moves keep
    // no longer list than that.
    while (m_places.size() > 1 && m_places.at(1).since <= at - AimMs)
        m_places.removeFirst();
    m_places.append({at, place});
}

bool wdgBalloonMessage::stoodUnder(const QWidget *button, const QPoint &screenPoint) const
{
    const qint64 from = SteadyClock::now() - AimMs;
    // Shown less than that ago: nothing stood there before.
    if (m_places.isEmpty() || m_places.first().since > from)
        return false;
    const QRect area(button->mapTo(this, QPoint(0, 0)), button->size());
    if (!area.contains(screenPoint - screenPlace()))
        return false;
    for (int i = 0; i < m_places.size(); ++i) {
        // Moved on from before the time looked at.
        if (i + 1 < m_places.size() && m_places.at(i + 1).since <= from)
            continue;
        // Every place counts, even one left at once: the window stood there
        // on the screen until the platform had moved it on.
        if (!area.contains(screenPoint - m_places.at(i).topLeft))
            return false;
    }
    return true;
}

void wdgBalloonMessage::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    notePlace();
    // A window manager that maps the balloon late, on a busy machine, can
    // place it after its slide has ended where it stood when mapped: half
    // way in, partly on the monitor beside the primary. It goes back to its
    // rest at once.
    const QPoint rest = m_showAnimation->endValue().toRect().topLeft();
    if (isVisible() && isAtRest() && pos() != rest && m_placesUndone < kMaxPlacesUndone) {
        ++m_placesUndone;
        move(rest);
    }
}

bool wdgBalloonMessage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (isSliding())
            return true;
        // Judged by the pointer's place on the screen: the platform gives
        // the press's place within the button from where the window stands
        // now, not from where the person saw it.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched->isWidgetType() && !stoodUnder(static_cast<QWidget *>(watched), mouse->globalPos()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void wdgBalloonMessage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, QPixmap(QStringLiteral(":/images/baloon.png")));
}
