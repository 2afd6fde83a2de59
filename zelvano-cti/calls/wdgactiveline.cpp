#include "calls/wdgactiveline.h"

#include "app/debugtraces.h"

#include <QFile>
#include <QFocusEvent>
#include <QLocale>
#include <QPainter>
#include <QStyleOption>
#include <QTime>
#include <QTimer>

#include <utility>

#include "calls/accessiblenames.h"
#include "calls/callertextelider.h"
#include "calls/callsresources.h"

namespace {

// A state style sheet of the resource bundle with its font sizes filled in;
// empty when the file cannot be read.
QString stateStyleSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString sheet = QString::fromUtf8(file.readAll());
    sheet.replace(QLatin1String("%F"), QLatin1String("9pt"));
    sheet.replace(QLatin1String("%S"), QLatin1String("9pt"));
    return sheet;
}

} // namespace

wdgActiveLine::wdgActiveLine(int mode, bool dualRingEnabled, bool phoneApiAvailable, int callStatus,
                             int lineRole, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      m_mode(mode),
      m_phoneApiAvailable(phoneApiAvailable),
      m_dualRingEnabled(dualRingEnabled),
      m_callStatus(callStatus),
      m_lineRole(lineRole)
{
    initCallsResources();
    setupUi(this);
    const std::pair<QPushButton *, const char *> pictures[] = {
        {btnUnattendTransfer, ":/images/UnattendedTransferActiveCall.png"},
        {btnTransfer, ":/images/TransferActiveCall.png"},
        {btnParkCall, ":/images/ParkActiveCall.png"},
        {btnHold, ":/images/HoldActiveCallWhite.png"},
        {btnRec, ":/images/RecActiveCall.png"},
        {btnHangup, ":/images/HangupActiveCall.png"},
        {btnCancelTransfer, ":/images/CancelTransferActiveCall.png"},
        {btnDualRing, ":/images/mobilePhone.png"},
    };
    for (const auto &picture : pictures)
        picture.first->setIcon(callsIcon(QLatin1String(picture.second)));

    btnDualRing->hide();
    btnDualRing->setEnabled(false);
    btnCancelTransfer->hide();
    // A long caller must not widen the line, and with it the whole window,
    // past the screen's edge: the caller takes the width the window gives
    // and showSpeaker() fits the text into it.
    lblSpeaker->setSizePolicy(QSizePolicy::Ignored, lblSpeaker->sizePolicy().verticalPolicy());

    if (m_mode != 2) {
        setZctiMode(phoneApiAvailable);
    } else if (m_dualRingEnabled) {
        btnDualRing->show();
        btnDualRing->setEnabled(true);
    }

    m_callTimer = new QTimer(this);
    m_callTimer->setObjectName(QStringLiteral("callTimer"));
    m_peakLevelTimer = new QTimer(this);
    m_peakLevelTimer->setObjectName(QStringLiteral("peakLevelTimer"));
    m_errorDisplayTimer = new QTimer(this);
    m_errorDisplayTimer->setObjectName(QStringLiteral("errorDisplayTimer"));

    setMinimumHeight(90);
    setMaximumHeight(90);

    // Read once for every line: the bundle's files never change.
    static const QString normal = stateStyleSheet(QStringLiteral(":/qss/activeLineNormalStyle.qss"));
    static const QString transfer = stateStyleSheet(QStringLiteral(":/qss/activeLineTransfCallStyle.qss"));
    static const QString finished = stateStyleSheet(QStringLiteral(":/qss/activeLineFinishedCallStyle.qss"));
    static const QString starting = stateStyleSheet(QStringLiteral(":/qss/activeLineStartingCallStyle.qss"));
    m_normalStyleSheet = normal;
    m_transferStyleSheet = transfer;
    m_finishedStyleSheet = finished;
    m_startingStyleSheet = starting;

    btnCancelTransfer->setToolTip(tr("Annulla trasferimento della chiamata"));
    connect(btnHangup, &QPushButton::clicked, this, &wdgActiveLine::hangupCall);
    connect(btnHold, &QPushButton::clicked, this, &wdgActiveLine::holdCall);
    connect(btnTransfer, &QPushButton::clicked, this, &wdgActiveLine::askForTransferCall);
    connect(btnUnattendTransfer, &QPushButton::clicked, this, &wdgActiveLine::askForUnattendedTransferCall);
    connect(btnParkCall, &QPushButton::clicked, this, &wdgActiveLine::askForParkCall);
    connect(btnRec, &QPushButton::clicked, this, &wdgActiveLine::recordCall);
    connect(btnDualRing, &QPushButton::clicked, this, &wdgActiveLine::sigDualRingTriggered);
    connect(btnCancelTransfer, &QPushButton::clicked, this, &wdgActiveLine::cancelTransfer);
    connect(m_callTimer, &QTimer::timeout, this, &wdgActiveLine::requestCallDuration);
    connect(m_peakLevelTimer, &QTimer::timeout, this, &wdgActiveLine::requestOutgoingPeakLevel);
    connect(m_errorDisplayTimer, &QTimer::timeout, this, &wdgActiveLine::onErrorDisplayTimerTimeout);

    setStyleSheet(m_normalStyleSheet);
    AccessibleNames::nameControls(this);
    AccessibleNames::nameOnEntry(this, [this] { return lineName(); });
}

wdgActiveLine::~wdgActiveLine()
{
    m_peakLevelTimer->stop();
}

void wdgActiveLine::setQueueInfo(const QString &text)
{
    m_queueInfo = text;
    showQueueInfo();
}

void wdgActiveLine::showQueueInfo()
{
    // The queue text has a narrow place of its own, at most as wide as the
    // label may grow: a long queue name ends in an ellipsis there rather
    // than being cut mid-letter at its edge.
    const QMargins margins = lblQueueInfo->contentsMargins();
    const int room = lblQueueInfo->maximumWidth() - margins.left() - margins.right() - 2 * lblQueueInfo->margin();
    const QString shown = lblQueueInfo->fontMetrics().elidedText(m_queueInfo, Qt::ElideRight, room);
    lblQueueInfo->setText(shown);
    lblQueueInfo->setToolTip(shown != m_queueInfo ? m_queueInfo : QString());
}

void wdgActiveLine::setSpeakerName(const QString &name)
{
    qCDebug(DebugTraces::gui) << "Setting speakerName " + name + " for line " + QString::number(m_lineId);
    m_speakerName = name;
    showSpeaker();
}

QString wdgActiveLine::shownSpeaker() const
{
    return QString(m_speakerName).remove(QStringLiteral("0*"));
}

void wdgActiveLine::showSpeaker()
{
    CallerTextElider::showIn(lblSpeaker, shownSpeaker());
}

void wdgActiveLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showSpeaker();
}

void wdgActiveLine::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showSpeaker();
}

QString wdgActiveLine::getSpeakerName() const
{
    qCDebug(DebugTraces::gui) << "Returning speakerName " + m_speakerName + " for line " + QString::number(m_lineId);
    return m_speakerName;
}

void wdgActiveLine::setCallChannels(const QString &localChannel, const QString &remoteChannel)
{
    if (!localChannel.isEmpty())
        m_localChannel = localChannel;
    else
        qCDebug(DebugTraces::gui) << Q_FUNC_INFO << "ERRORE: passato localChannel vuoto";
    if (!remoteChannel.isEmpty())
        m_remoteChannel = remoteChannel;
    else
        qCDebug(DebugTraces::gui) << Q_FUNC_INFO << "ERRORE: passato remoteChannel vuoto";
}

void wdgActiveLine::setCallButtonsEnabled(bool enabled)
{
    btnTransfer->setEnabled(enabled);
    btnUnattendTransfer->setEnabled(enabled);
    btnParkCall->setEnabled(enabled);
    btnHold->setEnabled(enabled);
    btnRec->setEnabled(enabled);
}

void wdgActiveLine::setCallStatus(int status)
{
    m_callStatus = status;
    switch (status) {
    case -1:
        setCallButtonsEnabled(false);
        hideCancelTransfer();
        setStyleSheet(m_finishedStyleSheet);
        break;
    case 0:
        lblCallStatus->setText(tr("Avvio chiamata..."));
        setCallButtonsEnabled(false);
        hideCancelTransfer();
        setStyleSheet(m_startingStyleSheet);
        break;
    case 1:
        lblCallStatus->setText(tr("Ch. in corso"));
        setCallButtonsEnabled(true);
        hideCancelTransfer();
        setStyleSheet(m_normalStyleSheet);
        break;
    case 2:
        lblCallStatus->setText(tr("Trasf. in corso"));
        setCallButtonsEnabled(false);
        // Only the softphone and the desk phone's interface can take a
        // transfer back; where the PBX carries it out, a cancel button
        // would stay greyed out for the whole transfer.
        btnCancelTransfer->setVisible(m_mode == 2 || (m_mode == 1 && m_phoneApiAvailable));
        setStyleSheet(m_transferStyleSheet);
        break;
    case 3:
        lblCallStatus->setText(tr("Ch. conclusa"));
        setCallButtonsEnabled(false);
        hideCancelTransfer();
        setStyleSheet(m_finishedStyleSheet);
        break;
    default:
        lblCallStatus->clear();
        setStyleSheet(m_normalStyleSheet);
        break;
    }

    if (m_lineRole == 1) {
        // The consultation call of an attended transfer only completes the
        // transfer, hangs up or cancels.
        for (QPushButton *button : {btnHold, btnUnattendTransfer, btnParkCall, btnRec, btnDualRing}) {
            button->hide();
            buttonsLayout->removeWidget(button);
        }
    }
    updateAccessibilityDescription();
}

void wdgActiveLine::setTransferInProgress(bool inProgress, const QString &target)
{
    if (inProgress) {
        setCallStatus(2);
        lblCallStatus->setText(tr("Trasferimento a %1 in corso").arg(target));
        updateAccessibilityDescription();
    } else {
        setCallStatus(1);
        // A transfer that did not happen leaves the call going on, and its
        // duration with it.
        if (m_callEstablished && !m_callTimer->isActive())
            m_callTimer->start(1000);
    }
}

void wdgActiveLine::setTransferSent(const QString &target)
{
    setTransferInProgress(true, target);
    // Sent, the transfer can no longer be called off: the far end's answer
    // decides.
    hideCancelTransfer();
}

void wdgActiveLine::showErrorMessage(const QString &text)
{
    lblCallStatus->setText(text);
    m_errorDisplayTimer->start(5000);
    setCallStatus(-1);
}

QString wdgActiveLine::lineName() const
{
    // The caller whole, as the label shows it when it has the room, on one
    // line and without the quotes around a name.
    return AccessibleNames::plainText(
        QString(lblCallStatus->text() + tr(" con ") + shownSpeaker()).remove(QLatin1Char('"')));
}

void wdgActiveLine::setZctiMode(bool isPhoneApiAvailable)
{
    btnHold->hide();
    btnRec->hide();
    barPeakLevel->hide();
    btnHangup->setEnabled(true);
    btnCancelTransfer->hide();
    btnCancelTransfer->setEnabled(false);

    if (m_mode != 1) {
        for (QPushButton *button : {btnUnattendTransfer, btnParkCall, btnTransfer}) {
            button->setEnabled(false);
            button->hide();
        }
        return;
    }

    if (isPhoneApiAvailable) {
        btnHold->show();
        btnRec->show();
        btnCancelTransfer->show();
        btnCancelTransfer->setEnabled(true);
        btnParkCall->setEnabled(true);
        btnParkCall->show();
        btnDualRing->show();
        btnDualRing->setEnabled(m_dualRingEnabled);
    }
    btnUnattendTransfer->setEnabled(true);
    btnUnattendTransfer->show();
    btnTransfer->setEnabled(true);
    btnTransfer->show();
}

void wdgActiveLine::setCallEstablished(int mode, bool phoneApiAvailable)
{
    m_callTimer->start(1000);
    const bool fullControl = mode == 2 || (m_mode == 1 && phoneApiAvailable);
    btnUnattendTransfer->setEnabled(true);
    for (QPushButton *button : {btnHold, btnTransfer, btnRec, btnParkCall, btnDualRing, btnCancelTransfer})
        button->setEnabled(fullControl);
    if (fullControl)
        btnCancelTransfer->show();
    m_callEstablished = true;
}

void wdgActiveLine::showCallDuration(int seconds)
{
    // In the window's language, whatever digits the system's own locale has.
    lblCallTimer->setText(QLocale().toString(QTime(0, 0, 0).addSecs(seconds), QStringLiteral("hh:mm:ss")));
}

void wdgActiveLine::setPeakLevel(int level)
{
    barPeakLevel->setValue(level);
}

void wdgActiveLine::startPeakLevelTimer()
{
    m_peakLevelTimer->start(100);
}

void wdgActiveLine::stopCallTimer()
{
    m_callTimer->stop();
}

void wdgActiveLine::hangupCall()
{
    emit sigHangupCall(m_lineId);
    m_callEstablished = false;
}

void wdgActiveLine::requestCallDuration()
{
    emit sigRequesteCallDuration(int(m_lineId));
}

void wdgActiveLine::requestOutgoingPeakLevel()
{
    if (m_callEstablished)
        emit sigRequestOutgoingPeakLevel(int(m_lineId));
}

void wdgActiveLine::changeLineLevel(int level)
{
    emit sigChangeLineLevel(int(m_lineId), level);
}

void wdgActiveLine::holdCall()
{
    emit sigHoldCall(m_lineId, false);
}

void wdgActiveLine::recordCall()
{
    emit sigRecordCall(m_lineId);
}

void wdgActiveLine::askForTransferCall()
{
    if (m_lineRole == 1)
        emit sigCompleteCallTransfer();
    else
        emit sigAskForTransferEstablishedCall(m_lineId);
}

void wdgActiveLine::askForUnattendedTransferCall()
{
    emit sigAskForUnattendedTransfer(m_lineId);
}

void wdgActiveLine::askForParkCall()
{
    if (m_mode == 2 || (m_mode == 1 && m_phoneApiAvailable))
        emit sigAskForParkCall(m_lineId);
    else
        emit sigAmiAskForParkCall(m_localChannel, m_remoteChannel);
}

void wdgActiveLine::onErrorDisplayTimerTimeout()
{
    m_errorDisplayTimer->stop();
    emit sigErrorDisplayTimerTimeout(m_lineId);
}

void wdgActiveLine::cancelTransfer()
{
    emit sigCancelTransferRequested(m_lineId);
    transferCancelled();
}

void wdgActiveLine::transferCancelled()
{
    setCallStatus(1);
    // A blind transfer sent stopped the duration, the line being about to
    // go; called off, the call goes on, and so does its duration.
    if (m_callEstablished && !m_callTimer->isActive())
        m_callTimer->start(1000);
}

void wdgActiveLine::updateAccessibilityDescription()
{
    // The user is on the line while its state changes: the control that
    // has the focus says the line's new state.
    AccessibleNames::renameFocused(this);
}

void wdgActiveLine::focusInEvent(QFocusEvent *event)
{
    // The line as a whole has nothing to press: the keyboard goes on to its
    // first control, which says the line's name (see nameOnEntry).
    event->accept();
    if (QWidget *first = firstControl())
        first->setFocus(Qt::OtherFocusReason);
}

QWidget *wdgActiveLine::firstControl(const QWidget *except) const
{
    // In the order Tab meets them, which the window may have changed.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (w != except && isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

void wdgActiveLine::hideCancelTransfer()
{
    if (btnCancelTransfer->hasFocus()) {
        if (QWidget *first = firstControl(btnCancelTransfer))
            first->setFocus(Qt::OtherFocusReason);
    }
    btnCancelTransfer->hide();
}

void wdgActiveLine::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
