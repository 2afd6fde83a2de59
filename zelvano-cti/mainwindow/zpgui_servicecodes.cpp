#include "mainwindow/zpgui.h"

#include "mainwindow/dlgzphone.h"
#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgballoonmessage.h"
#include "devices/phoneapi.h"
#include "devices/zpaccount.h"
#include "devices/zpengine.h"
#include "directory/menutext.h"
#include "settings/zmessageboxes.h"
#include "settings/zsettingsdialog.h"
#include "zctilib.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>

namespace {

// The tags of the PBX's service message and the keys they are kept under.
const QList<QPair<int, QLatin1String>> &serviceTags()
{
    static const QList<QPair<int, QLatin1String>> tags = {
        {1, QLatin1String("echo")},
        {2, QLatin1String("voicemail")},
        {3, QLatin1String("conference")},
        {6, QLatin1String("parkcode")},
        {7, QLatin1String("directPickUp")},
        {8, QLatin1String("electLock")},
        {9, QLatin1String("unfwdSet")},
        {10, QLatin1String("speedDial")},
        {11, QLatin1String("speedDialPers")},
        {13, QLatin1String("superDirectPickup")},
        {14, QLatin1String("superGroupPickup")},
        {15, QLatin1String("spy")},
        {16, QLatin1String("dualRingToggle")},
        {61, QLatin1String("parkFirstSlot")},
        {62, QLatin1String("parkLastSlot")},
        {81, QLatin1String("electUnLock")},
        {91, QLatin1String("unfwdUnSet")},
    };
    return tags;
}

} // namespace

void ZPGui::setZServicesCodes(QString servicesXml)
{
    for (const auto &tag : serviceTags())
        m_serviceCodes.insert(tag.first,
                              ZCtiLib::getTagValue(servicesXml, QLatin1Char('<') + tag.second + QLatin1Char('>'), 0));
    m_parkFirstSlot = m_serviceCodes.value(61).toInt();
    m_parkLastSlot = m_serviceCodes.value(62).toInt();
    if (m_clientMode == DeskPhone && m_phoneApi)
        m_phoneApi->setParkSlotRange(m_parkFirstSlot, m_parkLastSlot);
    offerConference(m_conferenceAllowed);
}

bool ZPGui::hasServiceCode(int key) const
{
    return !m_serviceCodes.value(key).trimmed().isEmpty();
}

void ZPGui::offerConference(bool sessionAllows)
{
    m_conferenceAllowed = sessionAllows;
    btnConference->setEnabled(sessionAllows && hasServiceCode(3));
}

bool ZPGui::isZServiceCode(QString number)
{
    for (auto it = m_serviceCodes.cbegin(); it != m_serviceCodes.cend(); ++it) {
        QString candidate = it.value();
        if (it.key() == 2) {
            if (!m_ctiLib)
                continue;
            candidate += m_ctiLib->getExten();
        }
        if (candidate == number)
            return true;
    }
    return false;
}

QString ZPGui::stripServiceCodePrefix(const QString &number) const
{
    for (const QString &code : m_serviceCodes) {
        if (number.startsWith(code))
            return number.mid(code.size());
    }
    return number;
}

QString ZPGui::maskNumber(const QString &number)
{
    if (number.size() < 3)
        return number + QLatin1String("XXX");
    return number.left(number.size() - 3) + QLatin1String("XXX");
}

void ZPGui::dialServiceCode(const QString &dial)
{
    if (!m_engine)
        return;
    // No line shows it: how its call ends is the engine's business.
    const int line = m_engine->startAudioCall(dial);
    if (line >= 0)
        m_engineCallLines.insert(qulonglong(line));
}

void ZPGui::dialForwardCode(const QString &dialString)
{
    if (m_clientMode == Softphone) {
        dialServiceCode(dialString);
    } else if (m_clientMode == DeskPhone) {
        if (m_phoneApi)
            m_phoneApi->makeCall(dialString);
    }
}

void ZPGui::redirectTrigger()
{
    enableRedirect(!m_redirectActive);
}

void ZPGui::enableRedirect(bool on)
{
    if (on) {
        if (m_forwardDialog->exec() == QDialog::Accepted) {
            const QString target = m_forwardDialog->findChild<QLineEdit *>(QStringLiteral("edtTxt"))->text();
            if (target.isEmpty()) {
                ZMessageBoxes::warning(this, m_title + tr(" - Errore"),
                                       tr("Il campo contenente il numero verso cui redirigere la chiamata non può essere vuoto."));
            } else if (hasServiceCode(9)) {
                // A code sent as an empty value counts as missing: dialling
                // the bare target would call it instead of forwarding to it.
                dialForwardCode(m_serviceCodes.value(9) + target);
                const QString shown = m_extensionsMap.contains(target.toULongLong()) ? target : maskNumber(target);
                ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
                    << "Redirect to " + shown + " requested" << RVNL::EndLine;
            }
        }
    } else if (hasServiceCode(91)) {
        dialForwardCode(m_serviceCodes.value(91));
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Redirect disabled" << RVNL::EndLine;
    }
    updateTrayIcon();
}

void ZPGui::updateRedirect(bool active, QString number)
{
    if (!active) {
        btnRedirect->setToolTip(tr("Inoltro incondizionato non attivo"));
        btnRedirect->setAccessibleDescription(tr("Inoltro incondizionato non attivo"));
        btnRedirect->setIcon(m_iconRedirectOff);
        m_redirectActive = false;
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Redirect disabled" << RVNL::EndLine;
        const QString title = windowTitle();
        const int at = title.indexOf(tr("- Inoltro incondizionato attivo "));
        setWindowTitle(at < 0 ? title : title.left(at));
        return;
    }
    if (!number.isEmpty())
        number.prepend(tr("su "));
    btnRedirect->setToolTip(tr("Inoltro incondizionato attivo ") + number);
    btnRedirect->setAccessibleDescription(tr("Inoltro incondizionato attivo ") + number);
    btnRedirect->setIcon(m_iconRedirectOnButton);
    m_redirectActive = true;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Redirect enabled" << RVNL::EndLine;
    // The PBX repeats the notice (at each login, at each change of target):
    // the title shows the forward once, with its latest target.
    QString title = windowTitle();
    const int at = title.indexOf(tr("- Inoltro incondizionato attivo "));
    if (at >= 0)
        title.truncate(at);
    setWindowTitle(title + tr("- Inoltro incondizionato attivo ") + number);
}

void ZPGui::onUpdatedZServBlfStatusRcvd(QString serviceNum, QString state, QString blfContext)
{
    Q_UNUSED(serviceNum)
    if (m_clientMode == CtiOnly)
        return;
    const bool active = state.toInt() == 2;
    if (blfContext == QLatin1String("dualring_hints")) {
        if (!m_mobileNumber.isEmpty())
            btnDualRingToggle->setEnabled(true);
        btnDualRingToggle->setIcon(active ? m_iconDualRingOn : m_iconDualRingOff);
        btnDualRingToggle->setToolTip(tr("Dual ring: ") + m_mobileNumber
                                      + (active ? tr(" - ATTIVO") : tr(" - NON ATTIVO")));
        btnDualRingToggle->setAccessibleDescription(
            (active ? tr("DualRing attivo - numero associato ") : tr("DualRing NON attivo - numero associato "))
            + m_mobileNumber);
        m_dualRingActive = active;
    } else if (blfContext == QLatin1String("ufwd_hints")) {
        if (active)
            updateRedirect(true, m_forwardDialog->findChild<QLineEdit *>(QStringLiteral("edtTxt"))->text());
        else
            updateRedirect(false, QString());
        updateTrayIcon();
    }
}

void ZPGui::dndTrigger()
{
    if (m_clientMode == Softphone) {
        const bool on = !m_dndActive;
        QFont font(QStringLiteral("Arial Narrow"), 9, QFont::Bold);
        font.setUnderline(on);
        btnDnd->setFont(font);
        QPalette palette = btnDnd->palette();
        palette.setColor(QPalette::All, QPalette::ButtonText, on ? Qt::red : Qt::black);
        btnDnd->setPalette(palette);
        enableDoNotDisturb(on);
    } else if (m_clientMode == DeskPhone && m_phoneApi) {
        // The phone reports its new state, which enables the button again.
        m_phoneApi->sendKey(QStringLiteral("DND"));
        btnDnd->setEnabled(false);
    }
}

void ZPGui::enableDoNotDisturb(bool enable)
{
    btnDnd->setEnabled(true);
    if (enable) {
        // Looked for in the window's language: in English or Spanish the
        // Italian words never occur, and every report added the suffix again.
        if (!windowTitle().contains(tr("- DND attivo")))
            setWindowTitle(windowTitle() + tr("- DND attivo"));
        btnDnd->setIcon(m_iconDndOn);
        btnDnd->setToolTip(tr("Do Not Disturb attivo"));
        btnDnd->setAccessibleDescription(tr("Do Not Disturb attivo"));
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "DND enabled" << RVNL::EndLine;
    } else {
        setWindowTitle(windowTitle().remove(tr("- DND attivo")));
        btnDnd->setIcon(m_iconDndOff);
        btnDnd->setToolTip(tr("Do Not Disturb non attivo"));
        btnDnd->setAccessibleDescription(tr("Do Not Disturb non attivo"));
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "DND disabled" << RVNL::EndLine;
    }
    if (m_clientMode == Softphone && m_engine)
        m_engine->enableDoNotDisturb(enable);
    m_dndActive = enable;
    updateTrayIcon();
}

void ZPGui::onExtenMobileNumRcvd(QString mobileNum)
{
    m_mobileNumber = mobileNum;
    if (mobileNum.isEmpty()) {
        btnDualRingToggle->setToolTip(tr("DualRing non attivo"));
        btnDualRingToggle->setAccessibleDescription(tr("DualRing non attivo"));
        btnDualRingToggle->setEnabled(false);
        return;
    }
    if (m_clientMode == CtiOnly)
        return;
    btnDualRingToggle->setToolTip(QStringLiteral("Dual ring: ") + mobileNum);
    btnDualRingToggle->setAccessibleDescription(tr("DualRing attivo sul numero ") + mobileNum);
    if (m_clientMode == DeskPhone)
        btnDualRingToggle->setEnabled(true);
    else if (m_clientMode == Softphone)
        btnDualRingToggle->setEnabled(m_engine && m_phoneRegistered);
}

void ZPGui::toggleDualRing()
{
    // Without its code there is nothing to dial: an empty dial string would
    // be refused or mistaken for a call. The button then stays as it is,
    // since no notice would come to enable it again.
    if (!hasServiceCode(16))
        return;
    // Dual ring rings the mobile number the button names, not the number
    // last typed for the forward (which dialled a number the user never saw
    // on the button); "0" switches it off.
    const QString mobile = dialableNumber(m_mobileNumber);
    if (!m_dualRingActive && mobile.isEmpty())
        return;
    // The next dual-ring notice enables the button again.
    btnDualRingToggle->setEnabled(false);
    const QString dial = m_serviceCodes.value(16) + (m_dualRingActive ? QStringLiteral("0") : mobile);
    if (m_clientMode == Softphone) {
        dialServiceCode(dial);
        return;
    }
    if (m_clientMode == DeskPhone && m_phoneApi) {
        m_phoneApi->makeCall(dial);
        return;
    }
    if (m_ctiLib && m_ctiLib->isConnected())
        m_ctiLib->click2call(dial, 0);
}

void ZPGui::handleDualRingToggle()
{
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << RVNL::EndLine;
    auto *line = qobject_cast<wdgActiveLine *>(sender());
    if (!line)
        return;
    const qulonglong lineId = line->getLineId();
    if (m_clientMode == Softphone) {
        if (m_engine && m_engine->isLineActive(int(lineId)))
            m_engine->processDtmfSequence(int(lineId), QStringLiteral("**"));
    } else if (m_clientMode == DeskPhone && m_phoneApi) {
        m_phoneApi->sendDtmfCode(QStringLiteral("**"), lineId);
    }
}

// The extension of a pickup action's text ("Preleva: 203"); false when the
// text has no ": ".
static bool pickupExtension(QObject *action, QString *exten)
{
    auto *a = qobject_cast<QAction *>(action);
    const QStringList parts = a ? MenuText::plain(a->text()).split(QStringLiteral(": ")) : QStringList();
    if (parts.size() < 2)
        return false;
    *exten = parts.at(1);
    return true;
}

void ZPGui::callPickUp()
{
    QString exten;
    if (!pickupExtension(sender(), &exten))
        return;
    // Without the pickup code the bare extension would be dialled: a call
    // to the ringing phone, not a pickup of its call.
    if (!hasServiceCode(7))
        return;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Call pickup from " + exten << RVNL::EndLine;
    startAudioCall(m_serviceCodes.value(7) + exten);
}

void ZPGui::callPickUpInvite()
{
    QString exten;
    if (!pickupExtension(sender(), &exten) || !hasServiceCode(13))
        return;
    ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO)
        << "Call pickup with invitation from " + exten << RVNL::EndLine;
    const QString dial = m_serviceCodes.value(13) + exten;
    if (m_clientMode == Softphone) {
        dialServiceCode(dial);
    } else if (m_clientMode == DeskPhone && m_phoneApi) {
        startAudioCall(dial);
    }
}

void ZPGui::requestVoiceMail()
{
    // Without its code the own extension alone would be dialled: a call to
    // oneself, not to the mailbox.
    if (!hasServiceCode(2))
        return;
    const QString code = m_serviceCodes.value(2);
    if (m_clientMode == Softphone) {
        if (m_engine && m_engine->getAccount())
            startAudioCall(code + m_engine->getAccount()->getUsername());
    } else if (m_phoneApi) {
        m_phoneApi->makeCall(code + (m_ctiLib ? m_ctiLib->getExten() : QString()));
    } else if (m_ctiLib) {
        m_ctiLib->click2call(code + m_ctiLib->getExten(), 1);
    }
}

void ZPGui::requestConference()
{
    // Without its code there is nothing to dial: an empty request would
    // reach the PBX as a call to no number.
    if (!hasServiceCode(3))
        return;
    const QString code = m_serviceCodes.value(3);
    if (m_clientMode == Softphone)
        startAudioCall(code);
    else if (m_phoneApi)
        m_phoneApi->makeCall(code);
    else if (m_ctiLib)
        m_ctiLib->click2call(code, 0);
}

void ZPGui::recvdMailBoxStatus(int count)
{
    updateVoiceMailContents(count);
}

void ZPGui::recvdNewMsgWaitinig(QString waiting, QString newMsg, QString oldMsg)
{
    Q_UNUSED(newMsg)
    Q_UNUSED(oldMsg)
    updateVoiceMailContents(waiting.toInt());
}

void ZPGui::updateVoiceMailContents(int count)
{
    if (count > 0) {
        btnMail->setIcon(m_iconMailboxNew);
        btnMail->setToolTip(tr("Sono presenti ") + QString::number(count) + tr(" messaggi in segreteria."));
        btnMail->setAccessibleDescription(tr("Casella vocale - ") + QString::number(count)
                                          + tr(" messaggi in segreteria."));
    } else {
        btnMail->setIcon(m_iconMailboxEmpty);
        btnMail->setToolTip(tr("Nessun messaggio in segreteria"));
        btnMail->setAccessibleDescription(tr("Casella vocale - Nessun messaggio in segreteria."));
    }
}

QString ZPGui::dialableNumber(const QString &number)
{
    QString t = number.simplified();
    t.replace(QLatin1Char('+'), QLatin1String("00"));
    for (const QChar c : {' ', '-', ',', '\'', '.', '/', '\\', '(', ')'})
        t.remove(c);
    return t;
}

void ZPGui::onClipboardChanged()
{
    if (!m_settingsDialog->isCopyToCallEnabled() || !m_clipboard->mimeData(QClipboard::Clipboard)
        || !m_clipboard->mimeData(QClipboard::Clipboard)->hasText())
        return;
    const QString t = dialableNumber(m_clipboard->text(QClipboard::Clipboard));
    bool ok = false;
    const qulonglong value = t.toULongLong(&ok);
    if (!ok || m_extensionsMap.contains(value))
        return;

    auto *balloon = new wdgBalloonMessage(m_clientMode, t, 1, value);
    balloon->setMsgtext(tr("Clicca sul pulsante per chiamare \nil numero ") + t + tr("\n(chiamata esterna)"));
    m_muxBaloonMsgMap.lock(Q_FUNC_INFO);
    m_balloonMap.insert(value, balloon);
    placeBalloon(balloon);
    m_muxBaloonMsgMap.unlock(Q_FUNC_INFO);
    connect(balloon, &wdgBalloonMessage::sigBaloonMsgClosing, this, &ZPGui::onBaloonMsgClosing);
    connect(balloon, &wdgBalloonMessage::sigStartAudioCallSelected, this, &ZPGui::startAudioCall);
}

void ZPGui::updateTrayStatusSuffixes()
{
    if (!m_trayIcon)
        return;
    // Each suffix is found by its text in the window's language: tested by
    // the Italian words, an English or Spanish tooltip never held them and
    // grew by one suffix at every refresh.
    const QString dnd = tr(" - DND attivo");
    const QString forward = tr(" - Inoltro attivo");
    const QString allPaused = tr(" - In pausa");
    const QString somePaused = tr(" - Parz. In pausa");
    QString tip = m_trayIcon->toolTip();
    if (m_dndActive) {
        if (!tip.contains(dnd))
            tip += dnd;
    } else {
        tip.remove(dnd);
    }
    if (m_redirectActive && !tip.contains(forward))
        tip += forward;
    else if (!m_redirectActive)
        tip.remove(forward);
    // The two pause suffixes exclude each other: the tooltip tells the
    // pause state of now, not of every state it went through.
    if (m_allQueuesPaused) {
        tip.remove(somePaused);
        if (!tip.contains(allPaused))
            tip += allPaused;
    } else if (m_anyQueuePaused) {
        tip.remove(allPaused);
        if (!tip.contains(somePaused))
            tip += somePaused;
    } else {
        tip.remove(allPaused);
        tip.remove(somePaused);
    }
    m_trayIcon->setToolTip(tip);
}

// Takes no lock: a balloon hidden by code that holds the balloon lock emits
// its closing signal right there.
void ZPGui::onBaloonMsgClosing(qulonglong lineId)
{
    // A balloon retired from its line may close after the line's next one
    // took its place: that one stays.
    const QObject *closing = sender();
    if (!closing || m_balloonMap.value(lineId) == closing)
        m_balloonMap.remove(lineId);
}
