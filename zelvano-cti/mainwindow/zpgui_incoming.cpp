#include "mainwindow/zpgui.h"

#include "app/debugtraces.h"

#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgballoonmessage.h"
#include "calls/wdgincomingcallline.h"
#include "devices/phoneapi.h"
#include "devices/zpengine.h"
#include "directory/contactdetails.h"
#include "settings/titleroom.h"
#include "settings/zsettingsdialog.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>

namespace {

// A known name in double quotes over the number, or the number alone.
QString namedCaller(const QString &name, const QString &number)
{
    return name.isEmpty() ? number : QLatin1Char('"') + name + QLatin1String("\"\n") + number;
}

} // namespace

void ZPGui::hideBalloon(qulonglong lineId)
{
    m_muxBaloonMsgMap.lock(Q_FUNC_INFO);
    wdgBalloonMessage *balloon = m_balloonMap.value(lineId);
    if (balloon && !dropWaitingBalloon(balloon) && balloon->isVisible())
        balloon->dismiss();
    m_muxBaloonMsgMap.unlock(Q_FUNC_INFO);
}

int ZPGui::freeBalloonSlot() const
{
    // Balloons leave from anywhere in the stack (a call refused or answered
    // below another): counted, a new one took the place of one still shown.
    // Only as many as the screen holds one above the other: from the 8th on
    // a 768 px screen they stood above its top edge, the last ones on top
    // of each other, their buttons out of reach.
    QSet<int> taken;
    for (const QPointer<wdgBalloonMessage> &balloon : m_shownBalloons) {
        if (balloon)
            taken.insert(balloon->verticalSlot());
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int height = wdgBalloonMessage::Height;
    const int places = screen ? qMax(1, screen->availableGeometry().height() / height) : 1;
    for (int slot = 0; slot < places; ++slot) {
        if (!taken.contains(slot))
            return slot;
    }
    return -1;
}

void ZPGui::placeBalloon(wdgBalloonMessage *balloon)
{
    const int slot = freeBalloonSlot();
    if (slot < 0) {
        m_waitingBalloons.append(balloon);
        return;
    }
    balloon->setVerticalOffset(slot);
    m_shownBalloons.append(balloon);
    // Its place is free once it is gone, after it slid away.
    connect(balloon, &QObject::destroyed, this, &ZPGui::showWaitingBalloons, Qt::QueuedConnection);
    balloon->startShowAnimation();
}

bool ZPGui::dropWaitingBalloon(wdgBalloonMessage *balloon)
{
    if (!m_waitingBalloons.removeOne(balloon))
        return false;
    for (auto it = m_balloonMap.begin(); it != m_balloonMap.end(); ++it) {
        if (it.value() == balloon) {
            m_balloonMap.erase(it);
            break;
        }
    }
    balloon->deleteLater();
    return true;
}

void ZPGui::showWaitingBalloons()
{
    m_muxBaloonMsgMap.lock(Q_FUNC_INFO);
    m_shownBalloons.removeAll(nullptr);
    m_waitingBalloons.removeAll(nullptr);
    while (!m_waitingBalloons.isEmpty() && freeBalloonSlot() >= 0)
        placeBalloon(m_waitingBalloons.takeFirst());
    m_muxBaloonMsgMap.unlock(Q_FUNC_INFO);
}

void ZPGui::retireBalloon(qulonglong lineId)
{
    // Out of the map at once: the line's next balloon takes its place while
    // this one slides away.
    m_muxBaloonMsgMap.lock(Q_FUNC_INFO);
    wdgBalloonMessage *balloon = m_balloonMap.value(lineId);
    if (balloon && !dropWaitingBalloon(balloon)) {
        m_balloonMap.remove(lineId);
        balloon->dismiss();
    }
    m_muxBaloonMsgMap.unlock(Q_FUNC_INFO);
}

void ZPGui::dropRingingWidget(qulonglong lineId, bool tonesOff)
{
    m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
    int type = -1;
    if (m_incomingLinesMap.contains(lineId)) {
        if (wdgIncomingCallLine *ringing = m_incomingLinesMap.take(lineId)) {
            type = ringing->getCallNotificationType();
            discardLineWidget(ringing);
        }
    }
    if (m_incomingLinesMap.isEmpty()) {
        if (type != -1)
            qCDebug(DebugTraces::gui) << "resetCallNotificationToOperator" << type;
        if (tonesOff && m_clientMode == Softphone && m_engine) {
            m_engine->stopRinging();
            m_engine->stopCallNotice();
        }
    }
    m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
}

void ZPGui::showMissedCallNotice()
{
    m_missedCallBlinkTimer->start(300);
    if (m_trayIcon)
        m_trayIcon->showMessage(QStringLiteral("ZelvanoCTI"), tr("Nuove chiamate perse"), QSystemTrayIcon::Information,
                                10000);
}

void ZPGui::incomingAudioCall(qulonglong lineId, QString callerText)
{
    m_referredLines.remove(lineId);
    m_engineCallLines.insert(lineId);
    closeLineTakenByNewCall(lineId);
    m_lastSipLine = int(lineId);
    if (m_engine && m_engine->isStarted()) {
        if (m_activeLinesMap.isEmpty())
            m_engine->startRinging(int(lineId));
        else
            m_engine->startCallNotice(int(lineId));
    }
    if (m_engine)
        callerText.remove(QLatin1Char('@') + m_engine->getRegistrarIp() + QLatin1Char('>'));
    const QString copy = QString(callerText).remove(QLatin1Char('<'));
    m_lastCallerNumber = copy.section(QLatin1Char(' '), 0, 0);
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Incoming audio call from ") + loggedNumber(m_lastCallerNumber)
                           + QStringLiteral(" on line ") + QString::number(lineId));

    if (callerText.contains(QLatin1String("Web Call to "))) {
        activateWindow();
        const QString number = QString(copy).remove(QLatin1String("0*")).remove(QLatin1String("Web Call to "));
        if (m_trayIcon) {
            m_trayIcon->setToolTip(m_title);
            m_trayIcon->showMessage(m_title, tr("Servizio Click-to-Call verso il numero ") + number + QLatin1Char('.'),
                                    QSystemTrayIcon::Information, 5000);
        }
    }
    if (lineId != NoLineId && m_settingsDialog->isPopupEnabled())
        openBaloonMsg(tr("Chiamata in arrivo dal numero\n"), callerText, 0, lineId);
    openIcomingCallLineWdg(lineId, callerText, QString());
}

void ZPGui::onPApiIcomingCall(QString remote, QString name, qulonglong lineId)
{
    remote = stripServiceCodePrefix(remote.trimmed());
    const bool bareMarker = name.section(QLatin1Char(':'), -1).isEmpty();
    if ((name.isEmpty() || name.contains(QLatin1String("R:"))) && bareMarker) {
        const QSharedPointer<ContactDetails> contact = resolveContactNumber(remote.simplified());
        if (!contact->name.isEmpty())
            name += contact->name;
    }
    const QString caller = namedCaller(name, remote);
    if (m_clientMode != DeskPhone) {
        openIcomingCallLineWdg(lineId, caller, QString());
        return;
    }
    // Under the id of a call the phone may have lost, from its party: the
    // late word of that call, or the caller again; the PBX's ring tells.
    const bool holdBack = m_phoneApi && m_phoneApi->mayBeLateWord(lineId);
    const DeskPhoneCalls::PhoneTold told =
        m_deskPhoneCalls.phoneRings(lineId, remote, QStringList{caller}, holdBack);
    if (told.hidden) {
        // The late word of a call the PBX has ended: it rang for nobody.
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
            << "The phone tells an ended call ringing: line " << lineId << " is not shown"
            << (holdBack ? " until the PBX tells a call of its own" : "") << RVNL::EndLine;
        return;
    }
    openIcomingCallLineWdg(lineId, caller, QString());
    showWaitingNotices(lineId, told.notices);
}

void ZPGui::openBaloonMsg(QString message, QString number, int kind, qulonglong lineId, QString origin)
{
    const QString n = callerDisplayText(number);
    auto *balloon = new wdgBalloonMessage(m_clientMode, n, kind, lineId);
    if (kind == 0) {
        const QSharedPointer<ContactDetails> contact = resolveContactNumber(n);
        // A name the message already gives is not repeated.
        message += message.contains(contact->name) ? n : namedCaller(contact->name, n);
        if (!message.isEmpty())
            balloon->setMsgtext(message);
    }

    m_muxBaloonMsgMap.lock(Q_FUNC_INFO);
    if (wdgBalloonMessage *existing = m_balloonMap.value(lineId)) {
        delete balloon;
        if (!origin.isEmpty())
            existing->setQueueInfo(origin);
        m_muxBaloonMsgMap.unlock(Q_FUNC_INFO);
        return;
    }
    m_balloonMap.insert(lineId, balloon);
    if (!origin.isEmpty())
        balloon->setQueueInfo(origin);
    if (m_clientMode == DeskPhone && m_phoneApi)
        balloon->enableCallButtons();
    connect(balloon, &wdgBalloonMessage::sigAnswerAudioCallSelected, this, &ZPGui::answerIncomingCall,
            Qt::UniqueConnection);
    connect(balloon, &wdgBalloonMessage::sigRefuseCallSelected, this, &ZPGui::refuseIncomingCall,
            Qt::UniqueConnection);
    connect(balloon, &wdgBalloonMessage::sigIgnoreCallSelected, this, &ZPGui::ignoreIncomingCall,
            Qt::UniqueConnection);
    connect(balloon, SIGNAL(sigTransferIncomingCall(qulonglong, QString)), this,
            SLOT(transferIncomingCall(qulonglong, QString)), Qt::UniqueConnection);
    connect(balloon, &wdgBalloonMessage::sigBaloonMsgClosing, this, &ZPGui::onBaloonMsgClosing, Qt::UniqueConnection);
    placeBalloon(balloon);
    m_muxBaloonMsgMap.unlock(Q_FUNC_INFO);
}

void ZPGui::openIcomingCallLineWdg(qulonglong lineId, QString callerText, QString unused, QString channel,
                                   QString origin, QString sender)
{
    Q_UNUSED(unused)
    const QString x = callerText.split(QLatin1Char('"')).last().remove(QLatin1String("0*"));

    m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
    wdgIncomingCallLine *ringing = m_incomingLinesMap.value(lineId);
    if (ringing && sender == QLatin1String("zctilib")) {
        if (!channel.isEmpty())
            ringing->setLocalChannel(channel);
        if (!origin.isEmpty())
            ringing->setQueueInfo(getQueueLabel(origin));
        m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
        return;
    }
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Remote user = ") + loggedNumber(x.trimmed()) + QStringLiteral(" - LineId = ")
                           + QString::number(lineId));
    if (!ringing) {
        // Made in the column it is shown in (moved there later it would
        // be laid out and polished twice).
        ringing = new wdgIncomingCallLine(vLineLayout->parentWidget(), m_clientMode);
        m_incomingLinesMap.insert(lineId, ringing);
        m_muxLineLayout.lock(Q_FUNC_INFO);
        addLineWidget(ringing);
        m_muxLineLayout.unlock(Q_FUNC_INFO);
    }

    const auto nameCaller = [this, &callerText](const QString &number, const QString &shown) {
        const QSharedPointer<ContactDetails> contact = resolveContactNumber(number);
        if (!contact->name.isEmpty())
            callerText = namedCaller(contact->name, QString(shown).remove(QLatin1String("0*")));
    };
    if (callerText.contains(QLatin1String("R:*0:"))) {
        ringing->setCallNotificationType(3);
        ringing->setQueueInfo(tr("Ritorno Trasf."));
        callerText.remove(QLatin1String("R:*0:"));
        // The number shown is the one without the marker, like an ordinary
        // call from the same caller.
        const QString n = callerDisplayText(callerText);
        nameCaller(n, n);
    } else if (callerText.contains(QLatin1String("R:"))) {
        ringing->setCallNotificationType(3);
        const QString returnedBy = QString(callerText)
                                       .replace(QLatin1String("R:"), tr("Ritorno da "))
                                       .section(QLatin1Char(':'), 0, 0)
                                       .remove(QLatin1Char('"'));
        ringing->setQueueInfo(returnedBy);
        // The balloon map is read without its lock: its lock comes before
        // the ringing-widget lock held here.
        if (wdgBalloonMessage *balloon = m_balloonMap.value(lineId))
            balloon->setQueueInfo(returnedBy);
        const QString n = callerDisplayText(callerText);
        nameCaller(n, n);
    } else {
        const QString n = callerDisplayText(callerText);
        nameCaller(n, n);
        if (!callerText.contains(QLatin1Char('-')) && !origin.isEmpty())
            ringing->setQueueInfo(getQueueLabel(origin));
    }

    ringing->setLineId(lineId);
    if (!callerText.isEmpty())
        ringing->setCallerNum(callerText);
    if (m_clientMode != Softphone) {
        if (!channel.isEmpty())
            ringing->setLocalChannel(channel);
        ringing->setZctiMode(m_clientMode == DeskPhone && m_phoneApi);
    }
    connect(ringing, &wdgIncomingCallLine::sigAnswerIncomingCall, this, &ZPGui::answerIncomingCall,
            Qt::UniqueConnection);
    // The forward slot's destination defaults to asking the user.
    connect(ringing, SIGNAL(sigTransferIncomingCall(qulonglong, QString)), this,
            SLOT(transferIncomingCall(qulonglong, QString)), Qt::UniqueConnection);
    connect(ringing, &wdgIncomingCallLine::sigRefuseIncomingCall, this, &ZPGui::refuseIncomingCall,
            Qt::UniqueConnection);
    connect(ringing, &wdgIncomingCallLine::sigIgnoreIncomingCall, this, &ZPGui::ignoreIncomingCall,
            Qt::UniqueConnection);
    connect(ringing, &wdgIncomingCallLine::sigMissedCall, this, &ZPGui::onZctiMissedCall, Qt::UniqueConnection);
    // A line that gives up hides itself while the call may still ring (its
    // widget stays until the call ends): the column gives its room back.
    connect(ringing, &wdgIncomingCallLine::sigMissedCall, this, &ZPGui::scheduleLayoutFit, Qt::UniqueConnection);
    m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
    adjustLayout();
}

void ZPGui::answerIncomingCall(qulonglong lineId, QString number)
{
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Answer Incoming call - Function Sender: ")
                           + (sender() ? sender()->objectName() : QString()));
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Answer Incoming call on line ") + QString::number(lineId));
    // Not answered (the user keeps the current call, or the engine refuses):
    // the call keeps ringing with its answer buttons usable.
    const auto keepRinging = [this, lineId] {
        if (wdgIncomingCallLine *ringing = m_incomingLinesMap.value(lineId))
            ringing->keepRinging();
        ZTracedLocker locker(m_muxBaloonMsgMap, Q_FUNC_INFO);
        if (wdgBalloonMessage *balloon = m_balloonMap.value(lineId))
            balloon->keepRinging();
    };
    // The ringing call the question is about: the same call, not only its
    // line, must still ring once the user has answered (a caller who gave up
    // leaves the line to the next caller).
    const bool ringingShown = m_incomingLinesMap.contains(lineId);
    const QPointer<wdgIncomingCallLine> asked = m_incomingLinesMap.value(lineId);
    const auto stillRinging = [this, lineId, ringingShown, asked] {
        return ringingShown && m_incomingLinesMap.contains(lineId) && m_incomingLinesMap.value(lineId) == asked;
    };
    if (confirmHoldFor(stillRinging) != 0) {
        keepRinging();
        return;
    }
    if (m_clientMode == Softphone && m_engine) {
        if (m_engine->answerAudioCall(int(lineId)) < 0) {
            keepRinging();
            return;
        }
    } else if (m_clientMode == DeskPhone && m_phoneApi) {
        m_phoneApi->answerCall(lineId);
    }
    m_muxBaloonMsgMap.lock(Q_FUNC_INFO);
    wdgBalloonMessage *balloon = m_balloonMap.value(lineId);
    if (balloon && !dropWaitingBalloon(balloon) && balloon->isVisible())
        balloon->startHideAnimation();
    if (m_clientMode == Softphone) {
        // The balloon gives the number alone: the line keeps the caller as
        // the ringing line showed it, with the name.
        const wdgIncomingCallLine *ringing = m_incomingLinesMap.value(lineId);
        openActiveLine(ringing ? ringing->getCallerNum() : number, lineId, QString(), 1);
    }
    m_muxBaloonMsgMap.unlock(Q_FUNC_INFO);
}

void ZPGui::refuseIncomingCall(qulonglong lineId, QString text)
{
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Refuse incoming call on line ") + QString::number(lineId));
    if (m_clientMode == Softphone) {
        if (m_engine && m_engine->refuseAudioCall(int(lineId)) < 0)
            ZPhoneLogger::line(RVNL::ErrorPriority, Q_FUNC_INFO)
                << "SIP ENGINE ERROR - refuseAudioCall failed" << RVNL::EndLine;
    } else {
        // The PBX hangs up a channel: the balloon's refuse gives the
        // caller's number, and the line's ringing widget knows the channel.
        m_muxIncomingCallLinesMap.lock(Q_FUNC_INFO);
        const wdgIncomingCallLine *ringing = m_incomingLinesMap.value(lineId);
        const QString channel = ringing && !ringing->getLocalChannel().isEmpty() ? ringing->getLocalChannel() : text;
        m_muxIncomingCallLinesMap.unlock(Q_FUNC_INFO);
        zctiHangupCall(channel, lineId);
    }
    hideBalloon(lineId);
    dropRingingWidget(lineId, true);
    adjustLayout();
}

void ZPGui::ignoreIncomingCall(qulonglong lineId, QString text)
{
    Q_UNUSED(text)
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Ignore incoming call on line ") + QString::number(lineId));
    hideBalloon(lineId);
    if (m_engine)
        m_engine->stopRinging();
    dropRingingWidget(lineId, true);
    adjustLayout();
}

void ZPGui::transferIncomingCall(qulonglong lineId, QString caller, QString destination)
{
    Q_UNUSED(caller)
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Transfering incoming call from line ") + QString::number(lineId));
    // The ringing call the question is about; the caller may give up while
    // the user types, and the engine give the line to the next caller, who
    // must not be forwarded in his place.
    const QPointer<wdgIncomingCallLine> ringing = m_incomingLinesMap.value(lineId);
    const bool ringingShown = ringing;
    if (destination.isEmpty()) {
        // Guarded: a quit under the question deletes it with the window.
        QPointer<QInputDialog> dialog = new QInputDialog(this);
        dialog->setInputMode(QInputDialog::TextInput);
        dialog->setWindowTitle(m_title + tr(" - Inoltro di chiamata"));
        dialog->setLabelText(tr("Numero a cui vuoi trasferire la chiamata:"));
        TitleRoom::fit(dialog.data());
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (!dialog)
            return;
        if (accepted)
            destination = dialog->textValue();
        delete dialog;
    }
    if (destination.isEmpty() || (ringingShown && (!ringing || m_incomingLinesMap.value(lineId) != ringing))) {
        adjustLayout();
        return;
    }
    if (m_clientMode == Softphone && m_engine) {
        if (m_engine->transferIncomingCall(int(lineId), destination) < 0)
            return;
    } else if (m_clientMode == DeskPhone && m_phoneApi) {
        m_phoneApi->redirectCall(destination, lineId);
    }
    dropRingingWidget(lineId, true);
    hideBalloon(lineId);
    adjustLayout();
}

void ZPGui::onMissedIncomingCall(QString remote, qulonglong lineId)
{
    Q_UNUSED(remote)
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Missed call on line ") + QString::number(lineId));
    m_deskPhoneCalls.phoneEnds(lineId);
    if (m_clientMode != DeskPhone || !m_phoneApi)
        return;
    hideBalloon(lineId);
    dropRingingWidget(lineId, false);
    adjustLayout();
    showMissedCallNotice();
}

void ZPGui::callCanceled(int line)
{
    const qulonglong lineId = qulonglong(qlonglong(line));
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Canceling call on line ") + QString::number(lineId));
    hideBalloon(lineId);
    // The engine stopped both tones before it reported the cancel.
    if (m_incomingLinesMap.contains(lineId)) {
        showMissedCallNotice();
        dropRingingWidget(lineId, false);
    }
}

void ZPGui::onAnswerIncomingCallRequested(qulonglong lineId)
{
    if (wdgIncomingCallLine *ringing = m_incomingLinesMap.value(lineId))
        ringing->answerCall();
}
