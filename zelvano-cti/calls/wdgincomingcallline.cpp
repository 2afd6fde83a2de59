#include "calls/wdgincomingcallline.h"

#include "calls/accessiblenames.h"
#include "calls/callertextelider.h"

#include <QFocusEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

#include "calls/callsresources.h"

namespace {

QString ringingStyleSheet(const char *from, const char *to, const char *textColour)
{
    return QStringLiteral("#wdgIncomingCallLine\n{\n"
                          "\tborder: 1px solid black;\n"
                          "\tborder-radius: 4px;\n"
                          "\tbackground-color: qlineargradient(spread:reflect, x1:0, y1:0, x2:0, "
                          "y2:0.450, stop:0 %1, stop:1 %2);\n}\n\n"
                          "QLabel\n{\n\tfont: bold 9pt \"Helvetica\";\n\tcolor: %3;\n}\n\n"
                          "#lblCallStatus, #lblQueueInfo\n{\n"
                          "\tfont: italic \"Helvetica\";\n\tfont-weight: normal;\n\tcolor: %3;\n}\n")
        .arg(QLatin1String(from), QLatin1String(to), QLatin1String(textColour));
}

} // namespace

wdgIncomingCallLine::wdgIncomingCallLine(QWidget *parent, int mode)
    : QWidget(parent),
      m_mode(mode)
{
    initCallsResources();
    setupUi(this);

    setMinimumHeight(37);
    setMaximumHeight(37);
    // The caller takes the room the buttons leave, whatever its text's
    // width; showCaller() fits the text into it.
    lblCallee->setSizePolicy(QSizePolicy::Ignored, lblCallee->sizePolicy().verticalPolicy());
    horizontalLayout->setStretchFactor(lblCallee, 1);
    for (int i = 0; i < horizontalLayout->count(); ++i) {
        if (QSpacerItem *spacer = horizontalLayout->itemAt(i)->spacerItem())
            spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    }
    m_alertStyleSheet = ringingStyleSheet("rgba(255, 75, 75, 255)", "rgba(255, 120, 120, 255)", "white");
    m_blinkStyleSheet = ringingStyleSheet("rgba(255, 255, 0, 255)", "rgba(255, 255, 171, 255)", "black");

    m_blinkTimer = new QTimer(this);
    m_blinkTimer->setObjectName(QStringLiteral("blinkTimer"));
    m_closeTimer = new QTimer(this);
    m_closeTimer->setObjectName(QStringLiteral("closeTimer"));
    m_closeTimer->setSingleShot(true);
    m_blinkTimer->start(1000);

    connect(btnIgnoreCall, &QPushButton::clicked, this, &wdgIncomingCallLine::ignoreCall, Qt::UniqueConnection);
    connect(btnTransferCall, &QPushButton::clicked, this, &wdgIncomingCallLine::transferCall, Qt::UniqueConnection);
    connect(btnAnswerCall, &QPushButton::clicked, this, &wdgIncomingCallLine::answerCall, Qt::UniqueConnection);
    connect(btnRefuseCall, &QPushButton::clicked, this, &wdgIncomingCallLine::refuseCall, Qt::UniqueConnection);
    connect(m_blinkTimer, &QTimer::timeout, this, &wdgIncomingCallLine::blinkWidget);
    connect(m_closeTimer, &QTimer::timeout, this, &wdgIncomingCallLine::onCloseRequest);

    setStyleSheet(m_alertStyleSheet);
    AccessibleNames::nameControls(this);
    AccessibleNames::nameOnEntry(this, [this] { return lineName(); });
}

QString wdgIncomingCallLine::lineName() const
{
    return AccessibleNames::plainText(
        QString(lblCallStatus->text() + tr(" da ") + QString(m_callerNum).remove(QStringLiteral("0*")))
            .remove(QLatin1Char('"')));
}

void wdgIncomingCallLine::setCallerNum(const QString &text)
{
    m_callerNum = text;
    showCaller();
}

void wdgIncomingCallLine::showCaller()
{
    // Centred in a label narrower than itself the text would lose both
    // ends, the number among them: it is shortened to the label instead,
    // whole in the tooltip.
    CallerTextElider::showIn(lblCallee, QString(m_callerNum).remove(QStringLiteral("0*")));
}

void wdgIncomingCallLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showCaller();
}

void wdgIncomingCallLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showCaller();
}

void wdgIncomingCallLine::setQueueInfo(const QString &text)
{
    lblQueueInfo->setText(text);
}

QString wdgIncomingCallLine::getQueueInfo() const
{
    return lblQueueInfo->text();
}

void wdgIncomingCallLine::setZctiMode(bool phoneApiAvailable)
{
    if (m_mode != 1 || !phoneApiAvailable) {
        // Nobody here can pick the call up: only refusing is left, and the
        // widget gives up after 20 seconds as a missed call.
        btnAnswerCall->setEnabled(false);
        m_closeTimer->start(20000);
    }
    horizontalLayout->removeWidget(btnIgnoreCall);
    btnIgnoreCall->hide();
    horizontalLayout->removeWidget(btnTransferCall);
    btnTransferCall->hide();
}

bool wdgIncomingCallLine::isInSight() const
{
    // The line's rectangle clipped by each of its parents up to the window
    // (its siblings are not looked at: visibleRegion() does, and with a
    // thousand lines that costs more than the blink).
    QRect shown = rect();
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        shown.translate(w->pos());
        shown &= w->parentWidget()->rect();
        if (shown.isEmpty())
            return false;
    }
    return true;
}

void wdgIncomingCallLine::blinkWidget()
{
    // A line scrolled out of sight does not blink: each blink polishes the
    // line's widgets again, and a burst of a thousand ringing calls blinking
    // unseen held the window every second.
    if (isVisible() && !isInSight())
        return;
    if (m_blinkState == 1) {
        setStyleSheet(m_alertStyleSheet);
        m_blinkState = 0;
    } else {
        setStyleSheet(m_blinkStyleSheet);
        m_blinkState = 1;
    }
}

void wdgIncomingCallLine::answerCall()
{
    if (m_mode == 2)
        btnAnswerCall->setEnabled(false);
    emit sigAnswerIncomingCall(m_lineId, m_callerNum);
}

void wdgIncomingCallLine::keepRinging()
{
    if (m_mode == 2 && btnRefuseCall->isEnabled())
        btnAnswerCall->setEnabled(true);
}

void wdgIncomingCallLine::refuseCall()
{
    if (m_mode == 2) {
        btnAnswerCall->setEnabled(false);
        btnRefuseCall->setEnabled(false);
        emit sigRefuseIncomingCall(m_lineId, m_callerNum);
    } else {
        emit sigRefuseIncomingCall(m_lineId, m_localChannel);
    }
}

void wdgIncomingCallLine::ignoreCall()
{
    emit sigIgnoreIncomingCall(m_lineId, m_callerNum);
}

void wdgIncomingCallLine::transferCall()
{
    emit sigTransferIncomingCall(m_lineId, m_callerNum);
}

void wdgIncomingCallLine::onCloseRequest()
{
    // Hidden for good: restyling it every second would only cost time.
    m_blinkTimer->stop();
    emit sigMissedCall();
    close();
    // Hidden for good even when it had not been shown yet (its window
    // hidden in the tray): close() leaves a widget that is not shown as it
    // is, and it would come up once its window shows.
    hide();
}

void wdgIncomingCallLine::focusInEvent(QFocusEvent *event)
{
    setAccessibleDescription(lblCallStatus->text() + tr(" da ")
                             + QString(m_callerNum).remove(QStringLiteral("0*")));
    event->accept();
}

void wdgIncomingCallLine::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass draws no style-sheet background by itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
