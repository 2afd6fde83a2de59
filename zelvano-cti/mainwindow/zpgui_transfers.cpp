/*
 * Transfers a call to another number, blind or after a consultation call, and calls a transfer
 * off. The request travels through the engine in Softphone mode; in DeskPhone mode it goes through
 * the phone's API when there is one, otherwise through the CTI library. A Softphone transfer can
 * take two steps: a request holds the line and notes its id in m_blindTransferLine or
 * m_attendedHeldLine, and while either is set these requests hold no second line. A later
 * triggeraTransfer joins the held call with the consultation call, while cancelCallTranfer takes
 * the held call back. Outside Softphone mode the requests ask for the number in a dialog.
 */
#include "mainwindow/zpgui.h"

#include "app/debugtraces.h"

#include "mainwindow/cticallinfo.h"
#include "mainwindow/customshortcut.h"
#include "mainwindow/zphonelogger.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgonholdline.h"
#include "devices/phoneapi.h"
#include "devices/zpengine.h"
#include "settings/titleroom.h"
#include "directory/menutext.h"
#include "settings/zmessageboxes.h"
#include "zctilib.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>

namespace {

// Both callers stop after this, so the request ends with a log entry and no message to the user.
void widgetMissing(const char *function, qulonglong lineId)
{
    ZPhoneLogger::line(RVNL::ErrorPriority, function)
        << "ActiveLine widget n. " + QString::number(lineId) + " not available! Aborting..." << RVNL::EndLine;
}

} // namespace

void ZPGui::showTransferPlaceholders(const QString &tooltip)
{
    // QToolTip::showText takes screen coordinates, so the field's own corner has to be mapped
    // first.
    QToolTip::showText(edtCallerNumber->mapToGlobal(QPoint(0, 0)), tooltip, edtCallerNumber);
    edtCallerNumber->setPlaceholderText(tr("Digita il numero a cui trasferire"));
    txtExtSearch->setPlaceholderText(tr("Cerca l'interno a cui trasferire"));
    txtContactsSearch->setPlaceholderText(tr("Cerca il contatto a cui trasferire"));
}

// The blind transfer outside Softphone mode. The phone's API takes precedence over the CTI
// library, and with an API present an empty target is dropped without trying the library.
void ZPGui::ctiBlindTransfer(qulonglong lineId, const QString &target)
{
    if (m_clientMode != DeskPhone)
        return;
    if (m_phoneApi) {
        if (!target.isEmpty())
            m_phoneApi->redirectCall(target, lineId);
        return;
    }
    // The channel name is copied while the map is locked; after the unlock the call pointer is
    // only tested for null, not followed.
    m_muxZctiCalls.lock(Q_FUNC_INFO);
    const CtiCallInfo *call = m_zctiCallsMap.value(lineId);
    const QString remoteChannel = call ? call->remoteChannel : QString();
    m_muxZctiCalls.unlock(Q_FUNC_INFO);
    if (call && m_ctiLib)
        m_ctiLib->transferCall(remoteChannel, target);
}

// Sends the call off without asking anything. NoLineId stands for the active line, and a line
// without a widget ends the request.
void ZPGui::onUTransferCallRequested(QString target, qulonglong lineId)
{
    if (lineId == NoLineId)
        lineId = m_activeLineId;
    wdgActiveLine *line = m_activeLinesMap.value(lineId);
    if (!line) {
        widgetMissing(Q_FUNC_INFO, lineId);
        return;
    }
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Unattended Transfer the active call to ") + loggedNumber(target));
    if (m_clientMode == Softphone) {
        // A negative result means the engine refused: the line then keeps its timer and stays
        // visible, so the user still has the call.
        if (m_engine && m_engine->unattendedTransferEstablishedCall(int(lineId), target) >= 0) {
            line->setTransferInProgress(true, target);
            line->stopCallTimer();
            line->hide();
            if (wdgOnHoldLine *held = m_heldLinesMap.value(lineId))
                held->hide();
            qCDebug(DebugTraces::gui) << "m_OnHoldLinesMap count = " << m_heldLinesMap.size();
        }
        return;
    }
    ctiBlindTransfer(lineId, target);
}

// Returns true when the transfer may go on. The question appears just for a numeric target found
// in m_extensionsMap with state 2; an outside number or an idle extension passes straight through.
bool ZPGui::confirmTransferToBusyExtension(const QString &target)
{
    bool numeric = false;
    const qulonglong exten = target.toULongLong(&numeric);
    m_muxExtenStatusMap.lock(Q_FUNC_INFO);
    // A failed conversion yields 0, so without the numeric test a target such as "abc" would be
    // looked up as extension 0.
    const bool busy = numeric && m_extensionsMap.contains(exten) && m_extensionsMap.value(exten).state == 2;
    // Unlocked before the question, or the map would stay locked for as long as the user takes to
    // answer.
    m_muxExtenStatusMap.unlock(Q_FUNC_INFO);
    if (!busy)
        return true;
    ZMessageBoxes::Request request;
    request.icon = QMessageBox::Question;
    request.title = tr("Interno occupato");
    request.text = tr("L'interno ") + target
                   + tr(" a cui si vuole inoltrare la chiamata è occupato.\nSi desidera comunque procedere "
                        "all'inoltro?");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.buttonTexts = {{QMessageBox::Yes, tr("Sì")}};
    return ZMessageBoxes::ask(request) != QMessageBox::No;
}

// Returns whether the user accepted. The caller's target is written on acceptance alone, which may
// still give an empty string, so callers test for that too.
bool ZPGui::askTransferTarget(qulonglong lineId, const QString &title, QString *target)
{
    // The window's one question for a transfer's number: the end of its
    // call closes it (closeTransferCallDlg), or it stayed open and the
    // number typed into it afterwards went nowhere without a word.
    if (m_transferDialog.parentWidget() != this)
        m_transferDialog.setParent(this, m_transferDialog.windowFlags());
    m_transferDialog.setInputMode(QInputDialog::TextInput);
    m_transferDialog.setTextEchoMode(QLineEdit::Normal);
    m_transferDialog.setWindowTitle(title);
    m_transferDialog.setLabelText(tr("Inserire il numero a cui trasferire la chiamata:"));
    // The same dialog serves every question, so the number typed last time has to be cleared.
    m_transferDialog.setTextValue(QString());
    TitleRoom::fit(&m_transferDialog);
    // Set before exec(), which handles events while it waits: closeTransferCallDlg compares the
    // ending line with this id. Resetting it afterwards keeps that line's later end from rejecting
    // a dialog already closed.
    m_transferDialogLine = lineId;
    const bool accepted = m_transferDialog.exec() == QDialog::Accepted;
    m_transferDialogLine = NoLineId;
    if (accepted)
        *target = m_transferDialog.textValue();
    return accepted;
}

void ZPGui::askForUnTransferEstablishedCall(qulonglong lineId, QString dstCallee)
{
    // The call the questions below are about; they wait for the user while
    // it goes on, and it may end meanwhile (its line id may then carry the
    // next call).
    const QPointer<wdgActiveLine> subject = m_activeLinesMap.value(lineId);
    // Remembers whether the line had a widget at the start, since a null subject later could mean
    // either that there was none or that it has been deleted.
    const bool shown = subject;
    // The result can be ignored: a cancelled question leaves dstCallee empty, and the next test
    // stops there.
    if (dstCallee.isEmpty())
        askTransferTarget(lineId, m_title + tr(" - Trasferimento cieco di chiamata"), &dstCallee);
    if (dstCallee.isEmpty())
        return;
    if (!confirmTransferToBusyExtension(dstCallee))
        return;
    if (shown && (!subject || m_activeLinesMap.value(lineId) != subject))
        return;
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Transfer the active call to ") + loggedNumber(dstCallee));
    if (m_clientMode == Softphone) {
        if (m_engine && m_engine->unattendedTransferEstablishedCall(int(lineId), dstCallee) >= 0) {
            if (wdgActiveLine *line = m_activeLinesMap.value(lineId)) {
                line->setTransferInProgress(true, dstCallee);
                line->stopCallTimer();
                tellLineState(line);
            }
        }
        return;
    }
    ctiBlindTransfer(lineId, dstCallee);
}

// In Softphone mode this is the first step: the line is held and the number field awaits the
// target. Ctrl+F6 asks in the dialog instead, without holding the line first.
void ZPGui::requestUnTransferEstablishedCall(qulonglong lineId, customShortcut *sender)
{
    if (m_clientMode != Softphone || (sender && sender == m_shortcutCtrlF6)) {
        askForUnTransferEstablishedCall(lineId);
        return;
    }
    m_transferPending = true;
    wdgActiveLine *line = m_activeLinesMap.value(lineId);
    if (!line) {
        m_transferPending = false;
        m_blindTransferLine = NoLineId;
        return;
    }
    // One transfer at a time: holding another line now would overwrite the id that
    // cancelCallTranfer needs to take the first one back.
    if (!m_engine || m_attendedHeldLine != NoLineId || m_blindTransferLine != NoLineId)
        return;
    // False puts the call on hold and true, in cancelCallTranfer, takes it back; the statuses 2
    // and 1 set beside those calls go with them.
    m_engine->holdCall(int(lineId), false);
    line->setCallStatus(2);
    edtCallerNumber->setFocus(Qt::TabFocusReason);
    tellLineState(line);
    m_blindTransferLine = lineId;
    m_attendedHeldLine = NoLineId;
    showTransferPlaceholders(tr("Digita il numero a cui trasferire"));
}

void ZPGui::triggeruTransfer()
{
    const wdgActiveLine *line = m_activeLinesMap.value(m_activeLineId);
    if (m_activeLineId == NoLineId || !line || m_activeLineId == m_blindTransferLine)
        return;
    // Statuses 1 and 2 are the ones set here for a call taken back and a call on hold; a line in
    // another state is not transferred.
    if (line->getCallStatus() != 1 && line->getCallStatus() != 2)
        return;
    requestUnTransferEstablishedCall(m_activeLineId, qobject_cast<customShortcut *>(sender()));
}

void ZPGui::uTransferToExt()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // The number is the part after the first ": " of the menu text. "Interno: 201" gives "201",
    // while a text without the separator gives one part and is ignored.
    const QStringList parts = MenuText::plain(action->text()).split(QStringLiteral(": "));
    if (parts.size() >= 2)
        onUTransferCallRequested(parts.at(1), m_activeLineId);
}

// The attended counterpart of requestUnTransferEstablishedCall. The held line goes into
// m_attendedHeldLine, which makes triggeraTransfer join the calls later.
void ZPGui::requestTransferEstablishedCall(qulonglong lineId)
{
    if (m_clientMode != Softphone) {
        askForTransferEstablishedCall(lineId);
        return;
    }
    wdgActiveLine *line = m_activeLinesMap.value(lineId);
    if (!line) {
        m_attendedHeldLine = NoLineId;
        return;
    }
    m_transferPending = true;
    if (!m_engine || m_attendedHeldLine != NoLineId || m_blindTransferLine != NoLineId)
        return;
    line->setCallStatus(2);
    m_engine->holdCall(int(lineId), false);
    edtCallerNumber->setFocus(Qt::TabFocusReason);
    tellLineState(line);
    m_attendedHeldLine = lineId;
    m_blindTransferLine = NoLineId;
    showTransferPlaceholders(tr("Digita il numero \na cui trasferire"));
}

void ZPGui::askForTransferEstablishedCall(qulonglong lineId)
{
    QString target;
    if (!askTransferTarget(lineId, m_title + tr(" - Trasferimento chiamata con offerta"), &target) || target.isEmpty())
        return;
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Transfer the active call to ") + loggedNumber(target));
    attendedTransferCall(target, lineId);
}

// Starts the consultation with the target. NoLineId stands for the active line, and
// channelToTransfer matters just for the CTI library, where an empty one is replaced by the call's
// local channel.
void ZPGui::attendedTransferCall(QString target, qulonglong lineId, QString channelToTransfer)
{
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Attended Transfer the active call to ") + loggedNumber(target));
    if (lineId == NoLineId)
        lineId = m_activeLineId;
    wdgActiveLine *line = m_activeLinesMap.value(lineId);
    if (m_clientMode == Softphone) {
        if (line) {
            m_transferPending = true;
            line->setTransferInProgress(true, target);
            tellLineState(line);
        }
        if (m_engine) {
            // The order matters: with no transfer begun, triggeraTransfer first holds the active
            // line and notes it in m_attendedHeldLine, and then the call to the target starts.
            triggeraTransfer();
            startAudioCall(target);
        }
    } else if (m_clientMode == DeskPhone && m_phoneApi) {
        if (target.isEmpty())
            return;
        if (line) {
            m_transferPending = true;
            line->setTransferInProgress(true, target);
            tellLineState(line);
        }
        m_phoneApi->attendedTransfer(target, lineId);
    } else if (m_clientMode == DeskPhone) {
        m_muxZctiCalls.lock(Q_FUNC_INFO);
        const CtiCallInfo *call = m_zctiCallsMap.value(lineId);
        if (call && channelToTransfer.isEmpty())
            channelToTransfer = call->localChannel;
        m_muxZctiCalls.unlock(Q_FUNC_INFO);
        if (call && m_ctiLib)
            m_ctiLib->attendedTransferCall(channelToTransfer, target);
    }
}

void ZPGui::onTransferCallRequested(QString target)
{
    // Tested here because attendedTransferCall itself goes on without a widget.
    if (m_activeLinesMap.value(m_activeLineId))
        attendedTransferCall(target);
    else
        widgetMissing(Q_FUNC_INFO, m_activeLineId);
}

void ZPGui::transferToExt()
{
    const auto *action = qobject_cast<QAction *>(sender());
    const QString target = action ? action->data().toString() : QString();
    if (!target.isEmpty())
        onTransferCallRequested(target);
}

void ZPGui::triggeraTransfer()
{
    wdgActiveLine *line = m_activeLinesMap.value(m_activeLineId);
    if (m_activeLineId == NoLineId || !line)
        return;
    if (m_transferPending && line->getCallStatus() == 1 && m_attendedHeldLine != NoLineId) {
        // Both calls are read under one lock, so they come from the same state of the map.
        m_muxZctiCalls.lock(Q_FUNC_INFO);
        const CtiCallInfo *consultation = m_zctiCallsMap.value(m_activeLineId);
        const CtiCallInfo *held = m_zctiCallsMap.value(m_attendedHeldLine);
        const QString consultationChannel = consultation ? consultation->remoteChannel : QString();
        const QString heldChannel = held ? held->remoteChannel : QString();
        m_muxZctiCalls.unlock(Q_FUNC_INFO);
        if (consultation && held) {
            onJoinLinesRequested(consultationChannel, heldChannel);
            m_transferPending = false;
        } else {
            // The server joins the two calls by the channels it announced;
            // without them nothing can be sent, and the user would wait for
            // a transfer that never comes. Both calls stay as they are.
            ZPhoneLogger::line(RVNL::WarningPriority, Q_FUNC_INFO)
                << "Attended transfer not completed: the server announced "
                << (held ? "no consultation call" : consultation ? "no transferred call" : "neither call")
                << RVNL::EndLine;
            ZMessageBoxes::warning(this, m_title + tr(" - Errore"),
                                   tr("Il trasferimento non può essere completato: ZelvanoPBX non ha segnalato "
                                      "entrambe le chiamate. Riprovare tra poco, oppure annullare il trasferimento."));
        }
    }
    // Pressing again while the held line is still the active one changes nothing.
    if (m_attendedHeldLine != m_activeLineId)
        requestTransferEstablishedCall(m_activeLineId);
}

// In Softphone mode a line held for an attended transfer is taken back whatever lineId says; a
// blind one needs lineId to match.
void ZPGui::cancelCallTranfer(qulonglong lineId)
{
    if (m_clientMode == Softphone && m_engine) {
        if (m_attendedHeldLine != NoLineId && m_activeLinesMap.value(m_attendedHeldLine)) {
            // The local copy keeps the id for the steps below, whatever hangupCall does to the
            // member.
            const qulonglong heldLine = m_attendedHeldLine;
            // The consultation call, unless it has ended already.
            if (heldLine != m_activeLineId && m_activeLinesMap.value(m_activeLineId))
                hangupCall(m_activeLineId);
            m_engine->holdCall(int(heldLine), true);
            // Looked up again, since hanging up the consultation may have changed the lines.
            if (wdgActiveLine *held = m_activeLinesMap.value(heldLine)) {
                held->setCallStatus(1);
                tellLineState(held);
            }
            // Until this is cleared, requests for a new transfer are turned away.
            m_attendedHeldLine = NoLineId;
        } else if (lineId == m_blindTransferLine && m_activeLinesMap.value(lineId)) {
            m_engine->holdCall(int(lineId), true);
            m_blindTransferLine = NoLineId;
            m_activeLinesMap.value(lineId)->setCallStatus(1);
            tellLineState(m_activeLinesMap.value(lineId));
        }
        restoreSearchPlaceholders();
    } else if (m_clientMode == DeskPhone && m_phoneApi && m_transferPending) {
        // "*0" are tones in the call: without a transfer to cancel, the far
        // end would hear them (Delete reaches here from the number field).
        m_phoneApi->sendDtmfCode(QStringLiteral("*0"), lineId);
        // The phone takes the call back: so does its line, whichever way
        // the transfer was called off (Delete too, not only the line's own
        // button), or it stayed orange with its buttons disabled.
        for (wdgActiveLine *line : qAsConst(m_activeLinesMap)) {
            if (line && line->getCallStatus() == 2) {
                line->transferCancelled();
                tellLineState(line);
            }
        }
    }
    // Done in every mode, even when there was no transfer to cancel, so the number field is
    // emptied as well.
    m_transferPending = false;
    ZPhoneLogger::trace(Q_FUNC_INFO, QStringLiteral("Attended Transfer canceled on line ") + QString::number(lineId));
    edtCallerNumber->clear();
}

void ZPGui::requestCancelTransfer()
{
    cancelCallTranfer(m_activeLineId);
}
