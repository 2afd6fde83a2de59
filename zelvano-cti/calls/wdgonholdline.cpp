#include "calls/wdgonholdline.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTime>

wdgOnHoldLine::wdgOnHoldLine(qulonglong lineId, const QString &remoteChannel, QWidget *parent)
    : QWidget(parent),
      m_lineId(lineId),
      m_remoteChannel(remoteChannel)
{
    setupUi(this);
    connect(this, &wdgOnHoldLine::clicked, this, &wdgOnHoldLine::holdCall);
    adjustSize();
}

void wdgOnHoldLine::setSpeakerName(const QString &name)
{
    lblSpeaker->setText(name);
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
    const QString text = lblCallStatus->text() + QStringLiteral(" da ") + lblSpeaker->text();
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
