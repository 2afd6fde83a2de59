#include "mainwindow/zpgui.h"

#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgbookedline.h"
#include "devices/phoneapi.h"
#include "devices/zpengine.h"
#include "directory/contactdetails.h"
#include "settings/zmessageboxes.h"
#include "zctilib.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QtNumeric>
#include <QStandardItemModel>

namespace {

void error(const char *function, const QString &text)
{
    ZPhoneLogger::line(RVNL::ErrorPriority, function) << text << RVNL::EndLine;
}

// Numbers kept behind the number field's completer.
const int DialledNumbersKept = 10;

// The engine's answer when it has no line left for a new call.
const int NoFreeEngineLine = -40;

enum class SipTone { None, Busy, Congestion };

struct SipError
{
    int code;
    const char *text;
    SipTone tone;
};

// What an outgoing softphone call shows and plays when the far end answers
// with a SIP error.
const SipError SipErrors[] = {
    {400, QT_TRANSLATE_NOOP("ZPGui", "Richiesta errata"), SipTone::Congestion},
    {401, QT_TRANSLATE_NOOP("ZPGui", "Non autorizzata"), SipTone::Congestion},
    {404, QT_TRANSLATE_NOOP("ZPGui", "Numero non trovato"), SipTone::Congestion},
    {480, QT_TRANSLATE_NOOP("ZPGui", "Temp. non disponibile"), SipTone::Congestion},
    {486, QT_TRANSLATE_NOOP("ZPGui", "Occupato"), SipTone::Busy},
    // The far end's media and ours have nothing in common: its refusal of
    // our offer, or the engine's end of a call answered with media it never
    // offered.
    {488, QT_TRANSLATE_NOOP("ZPGui", "Audio incompatibile"), SipTone::None},
};

// The text and tone of a SIP status: the table's, or "Codice errore ".
const SipError &sipError(int code)
{
    static const SipError other = {0, QT_TRANSLATE_NOOP("ZPGui", "Codice errore "), SipTone::None};
    for (const SipError &e : SipErrors) {
        if (e.code == code)
            return e;
    }
    return other;
}

} // namespace

bool ZPGui::deskPhoneApiAvailable() const
{
    return m_clientMode == DeskPhone && m_phoneApi;
}

void ZPGui::rememberDialledNumber(const QString &number)
{
    const QModelIndexList older =
        m_dialledNumbersModel->match(m_dialledNumbersModel->index(0, 0), Qt::DisplayRole, number, 1,
                                     Qt::MatchStartsWith | Qt::MatchWrap);
    if (!older.isEmpty())
        m_dialledNumbersModel->removeRow(older.first().row());
    m_dialledNumbersModel->insertRow(0, new QStandardItem(number));
    if (m_dialledNumbersModel->rowCount() > DialledNumbersKept)
        m_dialledNumbersModel->removeRow(m_dialledNumbersModel->rowCount() - 1);
}

void ZPGui::phoneTxtEnterKeyClicked()
{
    const QString text = edtCallerNumber->text();
    if (text.isEmpty())
        return;
    // A softphone that is not registered places nothing; the number is
    // still kept for the next try.
    if (m_clientMode != Softphone || m_phoneRegistered)
        startAudioCall(text);
    rememberDialledNumber(text);
}

void ZPGui::startAudioCallRequested(QString callee)
{
    if (callee.isEmpty()) {
        ZMessageBoxes::warning(this, m_title, tr("E' necessario specificare un numero da chiamare"));
        return;
    }
    // Contacts are outside the PBX: their numbers need the outside line.
    if (sender() == tvContacts)
        callee.prepend(QLatin1String("0*"));
    startAudioCall(callee);
}

void ZPGui::startAudioCall(QString callee)
{
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Starting audio call to ") + maskNumber(callee));
    if (m_clientMode == Softphone) {
        // Before the login answer, or once the session was dropped, there is
        // no softphone to call with.
        if (!m_engine)
            return;
        const int freeLines = m_engine->getNumberOfFreeLines();
        if (freeLines < 1) {
            error(Q_FUNC_INFO, QStringLiteral("No more lines available in ORX"));
            ZMessageBoxes::warning(this, m_title + tr(" - Errore"),
                                   tr("Non ci sono più linee VoIP disponibili. Numero Linee: ")
                                       + QString::number(freeLines));
            return;
        }
        // A call waiting on hold for its blind-transfer target is handed
        // over instead: that call must still be waiting once the user has
        // answered the question.
        const qulonglong referred = m_blindTransferLine;
        if (confirmHoldFor([this, referred] { return m_blindTransferLine == referred; }) == 1)
            return;
        // The question waited for the user: the session may have been
        // dropped meanwhile, and its softphone with it.
        if (!m_engine)
            return;

        if (referred == NoLineId) {
            const int line = m_engine->startAudioCall(callee);
            if (line < 0) {
                error(Q_FUNC_INFO, QStringLiteral("StartAudioCall Failed - LineId = ") + QString::number(line));
                if (line == NoFreeEngineLine)
                    ZMessageBoxes::warning(this, m_title + tr(" - Errore"),
                                           tr("Non ci sono più linee VoIP disponibili"));
                return;
            }
            const QSharedPointer<ContactDetails> contact = resolveContactNumber(callee);
            const QString speaker = contact->name.isEmpty()
                ? callee
                : QLatin1Char('"') + contact->name + QLatin1String("\"\n") + QString(callee).remove(QLatin1String("0*"));
            // The line of a call that was refused a moment ago, still
            // showing why, may be the one the engine gives the new call.
            closeLineTakenByNewCall(qulonglong(line));
            m_referredLines.remove(qulonglong(line));
            m_engineCallLines.insert(qulonglong(line));
            openActiveLine(speaker, qulonglong(line), QString(), 0);
            return;
        }

        // A call waits on hold for its blind-transfer target: this is it.
        const bool confirmed = confirmTransferToBusyExtension(callee);
        // The held call may have ended while the user was asked (its line
        // id may carry another call by now), or the softphone gone.
        if (m_blindTransferLine != referred || !m_engine)
            return;
        if (!confirmed) {
            cancelCallTranfer(referred);
            return;
        }
        ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Transfer the active call to ") + loggedNumber(callee));
        if (m_engine->transferEstablishedCall(int(referred), callee) < 0) {
            // Nothing was sent (the call is no longer one that can be
            // handed over): the call is taken back.
            cancelCallTranfer(referred);
            return;
        }
        // The call waits on hold for the far end's answer to the transfer:
        // an accepted transfer ends it, a refused one leaves it on hold.
        m_referredLines.insert(referred, callee);
        m_blindTransferLine = NoLineId;
        m_transferPending = false;
        if (wdgActiveLine *line = m_activeLinesMap.value(referred)) {
            line->setTransferSent(QString(callee).remove(QLatin1String("0*")));
            line->stopCallTimer();
        }
        restoreSearchPlaceholders();
        return;
    }

    if (deskPhoneApiAvailable()) {
        // The phone's outgoing-call report opens the line. The phone may
        // have been lost while the question was open.
        if (confirmHoldForNewCall() == 0 && deskPhoneApiAvailable())
            m_phoneApi->makeCall(callee);
        return;
    }
    // The CTI server's call notices open the line.
    if (m_ctiLib && m_ctiLib->isConnected())
        m_ctiLib->click2call(callee, 0);
}

void ZPGui::startCall(QString number, int type)
{
    ZPhoneLogger::trace(Q_FUNC_INFO,
          QStringLiteral("Starting call to ") + loggedNumber(number) + QStringLiteral(" - call type = ")
              + QString::number(type));
    if (m_clientMode == Softphone) {
        startAudioCall(number);
    } else if (deskPhoneApiAvailable()) {
        if (confirmHoldForNewCall() == 0 && deskPhoneApiAvailable())
            m_phoneApi->makeCall(number);
    } else if (m_ctiLib && m_ctiConnected) {
        m_ctiLib->click2call(number, type);
    }
}

void ZPGui::callContact()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    QString number = action->data().toString();
    if (number.isEmpty())
        return;
    number.replace(QLatin1Char('+'), QLatin1String("00"));
    number.remove(QLatin1Char(' '));
    startCall(number, 0);
}

void ZPGui::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    QString text = event->mimeData()->text().simplified();
    text.replace(QLatin1Char('+'), QLatin1String("00"));
    for (const QChar c : {QLatin1Char(' '), QLatin1Char('-'), QLatin1Char(','), QLatin1Char('\''), QLatin1Char('.'),
                          QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('('), QLatin1Char(')')})
        text.remove(c);
    // A number as the conversion reads it; "inf" and "nan" read as numbers
    // too, but are words.
    bool number = false;
    if (!qIsFinite(text.toDouble(&number)) || !number)
        return;
    if (!text.startsWith(QLatin1Char('0')) && isExtenNum(text))
        startAudioCall(text);
    else
        startAudioCall(QLatin1String("0*") + text);
}

void ZPGui::onAmiCallRequested(QString unused, QString number)
{
    Q_UNUSED(unused)
    if (!number.startsWith(QLatin1Char('0')) && isExtenNum(number))
        startCall(number, 0);
    else
        startCall(QLatin1String("0*") + number, 0);
}

void ZPGui::onAPIMakeCallRequested(QString number)
{
    startAudioCall(number);
}

void ZPGui::sipErrorMessageReceived(int line, int sipCode, QByteArray text)
{
    Q_UNUSED(text)
    const qulonglong lineId = qulonglong(qlonglong(line));
    const SipError &status = sipError(sipCode);
    // "Codice errore " carries its own blank: one blank before the code.
    const QString message =
        tr(status.text).trimmed() + QStringLiteral(" (") + QString::number(sipCode) + QLatin1Char(')');
    if (m_referredLines.contains(lineId)) {
        // The far end refused the blind transfer, or never answered it: the
        // call goes on where it was, on hold, for the user to take back
        // (or end) from its held line.
        const QString target = m_referredLines.take(lineId);
        ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO)
            << "Transfer of line " + QString::number(line) + " to " + loggedNumber(target) + " refused: "
                + QString::number(sipCode) + ", the call stays on hold"
            << RVNL::EndLine;
        if (wdgActiveLine *widget = m_activeLinesMap.value(lineId)) {
            widget->setTransferInProgress(false, QString());
            setLineOnHold(lineId, false);
        }
        ZMessageBoxes::warning(this, m_title + tr(" - Errore"),
                               tr("Il trasferimento a %1 non è riuscito: %2.\nIl chiamante è rimasto in attesa.")
                                   .arg(QString(target).remove(QLatin1String("0*")), message));
        return;
    }
    const bool callOfTheWindow = m_engineCallLines.remove(lineId);
    wdgActiveLine *widget = m_activeLinesMap.value(lineId);
    // A call the window has closed already, or one the engine turned away
    // by itself under do-not-disturb, ends with the status of its last
    // answer: a refusal or a forward here, the caller's cancel (also when
    // answered elsewhere), a BYE answered with an error. Only a status for
    // a call the window never knew is a fault.
    // A line that shows why its call ended keeps that reason: an error
    // that follows (its BYE answered with an error) belongs to the end of a
    // call that is over already.
    const bool reasonShown = widget && widget->getCallStatus() == -1;
    const bool ordinaryEnd = (!widget && (callOfTheWindow || m_dndActive)) || reasonShown;
    ZPhoneLogger::line(ordinaryEnd ? RVNL::TracePriority : RVNL::WarningPriority, Q_FUNC_INFO)
        << "SIP error received on " + QString::number(line) + " - error code = " + QString::number(sipCode)
        << RVNL::EndLine;
    // The engine reports a call's final error once the call is over and its
    // line free again: nothing is left to hang up. The line may carry the
    // next call by now, which a hang-up here would end (a ringing one was
    // cancelled with 480).
    if (m_engine && m_engine->isRemoteRingingPlaying())
        m_engine->stopRemoteRinging();
    if (ordinaryEnd)
        return;
    if (!widget) {
        error(Q_FUNC_INFO,
              QStringLiteral("ActiveLine widget n. ") + QString::number(line) + QStringLiteral(" not available! Aborting..."));
        return;
    }

    const SipTone tone = status.tone;
    if (m_engine && tone == SipTone::Busy) {
        if (m_engine->isCongestionTonePlaying())
            m_engine->stopCongestionTone();
        if (!m_engine->isBusyTonePlaying())
            m_engine->startBusyTone(line);
    } else if (m_engine && tone == SipTone::Congestion) {
        if (m_engine->isBusyTonePlaying())
            m_engine->stopBusyTone();
        if (!m_engine->isCongestionTonePlaying())
            m_engine->startCongestionTone();
    }
    // The widget closes its line by itself once the error has been shown.
    widget->showErrorMessage(message);
}

void ZPGui::onCallBooked()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const int exten = action->data().toInt();
    m_bookedExtension = exten;

    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    const QString name = m_extensionsMap.value(qulonglong(qlonglong(exten))).name;
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);

    discardLineWidget(m_bookedLineWidget);
    m_muxLineLayout.lock(Q_FUNC_INFO);
    m_bookedLineWidget = new wdgBookedLine();
    m_bookedLineWidget->setBookedExten(exten);
    m_bookedLineWidget->setSpeakerText(name);
    m_bookedLineWidget->setNumberText(QString::number(exten));
    // Above every other line.
    vLineLayout->insertWidget(0, m_bookedLineWidget);
    m_muxLineLayout.unlock(Q_FUNC_INFO);

    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Call to ") + QString::number(exten) + QStringLiteral(" booked"));
    connect(m_bookedLineWidget, &wdgBookedLine::sigCancelCallBooking, this, &ZPGui::onCallBookingCanceled);
    adjustLayout();
}
