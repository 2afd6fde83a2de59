#include "calls/wdgonholdline.h"

#include <QFocusEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTime>

#include "calls/accessiblenames.h"
#include "calls/callertextelider.h"
#include "calls/callsresources.h"

wdgOnHoldLine::wdgOnHoldLine(qulonglong lineId, const QString &remoteChannel, QWidget *parent)
    : QWidget(parent),
      m_lineId(lineId),
      m_remoteChannel(remoteChannel)
{
    initCallsResources();
    setupUi(this);
    // The keyboard's way back to the call (Space or Enter): the click on
    // the widget is the mouse's only.
    btnResume->setIcon(callsIcon(QStringLiteral(":/images/StartAudioCallBtn.png")));
    btnResume->setAutoDefault(true);
    connect(btnResume, &QPushButton::clicked, this, &wdgOnHoldLine::holdCall);
    // A long held party must not widen the line, and with it the window,
    // past the screen's edge: showSpeaker() fits the text to the room left.
    lblSpeaker->setSizePolicy(QSizePolicy::Ignored, lblSpeaker->sizePolicy().verticalPolicy());
    connect(this, &wdgOnHoldLine::clicked, this, &wdgOnHoldLine::holdCall);
    adjustSize();
    AccessibleNames::nameControls(this);
    AccessibleNames::nameOnEntry(this, [this] { return lineName(); });
}

QString wdgOnHoldLine::lineName() const
{
    return AccessibleNames::plainText(
        QString(lblCallStatus->text() + tr(" da ") + shownSpeaker()).remove(QLatin1Char('"')));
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
    // In the window's language, whatever digits the system's own locale has.
    lblCallTimer->setText(QLocale().toString(QTime(0, 0, 0).addSecs(seconds), QStringLiteral("hh:mm:ss")));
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
    // The resume button says the line's name as it takes the focus (see
    // nameOnEntry).
    event->accept();
    btnResume->setFocus(Qt::OtherFocusReason);
}

void wdgOnHoldLine::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
