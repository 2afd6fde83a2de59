#include "calls/wdgonholdline.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTime>

#include "calls/callertextelider.h"

wdgOnHoldLine::wdgOnHoldLine(qulonglong lineId, const QString &remoteChannel, QWidget *parent)
    : QWidget(parent),
      m_lineId(lineId),
      m_remoteChannel(remoteChannel)
{
    setupUi(this);
    // A long held party must not widen the line, and with it the window,
    // past the screen's edge: showSpeaker() fits the text to the room left.
    lblSpeaker->setSizePolicy(QSizePolicy::Ignored, lblSpeaker->sizePolicy().verticalPolicy());
    connect(this, &wdgOnHoldLine::clicked, this, &wdgOnHoldLine::holdCall);
    adjustSize();
}

void wdgOnHoldLine::setSpeakerName(const QString &name)
{
    m_speakerName = name;
    showSpeaker();
}

QString wdgOnHoldLine::shownSpeaker() const
{
    // Shown as the same call's active line shows it: the outside-line
    // prefix is the PBX's, not part of the number the user knows.
    return QString(m_speakerName).remove(QStringLiteral("0*"));
}

void wdgOnHoldLine::showSpeaker()
{
    CallerTextElider::showIn(lblSpeaker, shownSpeaker());
}

void wdgOnHoldLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showSpeaker();
}

void wdgOnHoldLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showSpeaker();
}

void wdgOnHoldLine::setAccountInfo(const QString &account)
{
    lblAccountInfo->setText(tr("SIP Account - %1").arg(account));
}

void wdgOnHoldLine::showHoldDuration(int seconds)
{
    lblCallTimer->setText(QTime(0, 0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss")));
}

void wdgOnHoldLine::holdCall()
{
    emit sigHoldCall(m_lineId);
}

void wdgOnHoldLine::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // The press also reaches the parent.
    event->ignore();
}

void wdgOnHoldLine::focusInEvent(QFocusEvent *event)
{
    event->accept();
    lblCallStatus->setFocus(Qt::OtherFocusReason);
    const QString text = lblCallStatus->text() + tr(" da ") + shownSpeaker();
    lblCallStatus->setAccessibleName(text);
    lblCallStatus->setAccessibleDescription(text);
}

void wdgOnHoldLine::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
