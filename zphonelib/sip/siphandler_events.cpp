// Dispatching of the stack's events and the handling of incoming requests,
// including the built-in registrar.
#include "siphandler.h"

#include "enginesettings.h"
#include "internallogger.h"
#include "logging/enginetraces.h"
#include "requestburstwatch.h"
#include "sipaccount.h"
#include "siplinepool.h"
#include "sipqtnotifier.h"

#include <QDebug>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <sofia-sip/auth_module.h>
#include <sofia-sip/nua_tag.h>
#include <sofia-sip/sip_header.h>
#include <sofia-sip/sip_status.h>

#include <cstring>

namespace {

QByteArray payloadOf(sip_t const* sip)
{
    if (!sip || !sip->sip_payload || !sip->sip_payload->pl_data)
        return QByteArray();
    return QByteArray(sip->sip_payload->pl_data, static_cast<int>(sip->sip_payload->pl_len));
}

bool hasPayload(sip_t const* sip)
{
    return sip && sip->sip_payload && sip->sip_payload->pl_data && sip->sip_payload->pl_len > 0;
}

} // namespace

void SipHandler::eventCallback(nua_event_t event, int status, char const* phrase, nua_t* nua,
                               nua_magic_t* magic, nua_handle_t* nh, nua_hmagic_t* hmagic,
                               sip_t const* sip, tagi_t tags[])
{
    Q_UNUSED(nua);
    Q_UNUSED(hmagic);
    if (SipHandler* handler = reinterpret_cast<SipHandler*>(magic))
        handler->dispatchEvent(event, status, phrase, nh, sip, tags);
}

void SipHandler::formatFrom(sip_t const* sip)
{
    m_fromText.clear();
    if (!sip) {
        qCDebug(EngineTraces::sip, "CRITICAL: no sip!");
        return;
    }
    if (!sip->sip_from) {
        qCDebug(EngineTraces::sip, "CRITICAL: no sip FROM!");
        return;
    }
    const sip_from_t* from = sip->sip_from;
    QByteArray text;
    if (from->a_display)
        text += from->a_display;
    if (from->a_url->url_user) {
        text += " <";
        text += from->a_url->url_user;
        if (from->a_url->url_host) {
            text += "@";
            text += from->a_url->url_host;
            if (from->a_url->url_port) {
                text += ":";
                text += from->a_url->url_port;
            }
        }
        text += ">";
    }
    m_fromText = text.trimmed();
}

void SipHandler::formatTo(sip_t const* sip)
{
    m_toText.clear();
    if (!sip) {
        qCDebug(EngineTraces::sip, "CRITICAL: no sip!");
        return;
    }
    if (!sip->sip_to) {
        qCDebug(EngineTraces::sip, "CRITICAL: no sip TO!");
        return;
    }
    const sip_to_t* to = sip->sip_to;
    QByteArray text;
    if (to->a_display)
        text += to->a_display;
    if (to->a_url->url_user) {
        text += " <";
        text += to->a_url->url_user;
        if (to->a_url->url_host) {
            text += "@";
            text += to->a_url->url_host;
        }
        text += ">";
    }
    m_toText = text.trimmed();
}

void SipHandler::setLineCallTexts(int line, sip_t const* sip)
{
    formatTo(sip);
    formatFrom(sip);
    const QByteArray callId = (sip && sip->sip_call_id && sip->sip_call_id->i_id) ? sip->sip_call_id->i_id : "";
    m_lines->setCallTexts(line, callId, m_fromText, m_toText);
}

QByteArray SipHandler::sdpBody(const QString& sdp)
{
    QByteArray body = sdp.toLatin1();
    if (!body.isEmpty() && !body.endsWith('\n'))
        body += "\r\n";
    return body;
}

bool SipHandler::sdpHasAttribute(const QByteArray& sdp, const char* attribute)
{
    // The attribute must be a line of its own, not a prefix of a longer one.
    const QByteArray needle = QByteArray("\r\n") + attribute;
    int from = 0;
    while ((from = sdp.indexOf(needle, from)) >= 0) {
        const int end = from + needle.size();
        if (end == sdp.size() || !(QChar::fromLatin1(sdp.at(end)).isLetterOrNumber() || sdp.at(end) == '_'))
            return true;
        from = end;
    }
    return false;
}

void SipHandler::dispatchEvent(nua_event_t event, int status, char const* phrase, nua_handle_t* nh,
                               sip_t const* sip, tagi_t tags[])
{
    log(1000, "Received an event (%s) - Status: %d %s", nua_event_name(event), status, phrase ? phrase : "");
    if (sip && sip->sip_request)
        m_requestBurst->requestArrived();

    if (nh && m_refusedRefers.contains(nh)) {
        if (event == nua_r_notify && status >= 200) {
            log(10000, "The NOTIFY of a refused REFER is over (%d): its handle goes", status);
            m_refusedRefers.remove(nh);
            nua_handle_destroy(nh);
        }
        return;
    }

    if (nh && m_lostDialogByes.contains(nh)) {
        if (status >= 200) {
            log(1000, "The BYE of a lost dialog was answered %d", status);
            m_lostDialogByes.remove(nh);
            nua_handle_destroy(nh);
        }
        return;
    }

    SipAccount* account = nullptr;
    int accountIndex = -1;
    int line = -1;
    bool ownLine = false;
    const QList<SipAccount*> list = accounts();
    for (int i = 0; i < list.size(); ++i) {
        if (nh && list.at(i)->getRegistrationHandle() == nh) {
            account = list.at(i);
            accountIndex = i;
            log(10000, "\tEvent is for registration %d", i);
            break;
        }
    }
    // A request outside any dialog comes on a handle the stack made for it
    // alone. Unless a line takes it, nobody else would ever let it go: it is
    // destroyed once the request has been answered (each one kept a few
    // kilobytes for good, some 30 MB after an OPTIONS flood of 20 s).
    bool strayHandle = false;
    if (!account) {
        line = nh ? m_lines->findLineBySipHandle(nh) : -1;
        if (line >= 0) {
            log(10000, "\tFound an existing Line for this call: %d", line);
        } else {
            log(1000, "No existing dialog was found for this message");
            const bool request = nh && sip && sip->sip_request;
            if (event == nua_i_refer && request) {
                refuseReferOutsideDialog(nh, status);
                return;
            }
            // The engine is stopping (its shutdown waits for the registrar's
            // answers): a new call has nobody left to ring for, and the
            // caller is told so at once instead of hearing it ring until
            // the stack goes.
            if (event == nua_i_invite && request && m_status == ShutdownRequested) {
                log(1000, "Incoming call refused (480): the engine is shutting down");
                nua_respond(nh, 480, sip_480_Temporarily_unavailable, TAG_END());
                nua_handle_destroy(nh);
                return;
            }
            // An UPDATE belongs to a call: one outside them all is refused
            // below and takes no line.
            const bool internal = event == nua_r_set_params || event == nua_r_get_params || event == nua_i_options
                || event == nua_i_subscribe || (event == nua_i_message && !m_manualMessageResponse)
                || event == nua_i_update || !sip || !sip->sip_request;
            if (internal) {
                log(10000, "This was an internal message, no line reserved");
                strayHandle = request;
            } else {
                log(1000, "Reserving a line for this message");
                line = m_lines->takeFreeLine();
                if (line < 0) {
                    log(1000, "No Available line to handle this request sorry!");
                    sendBusy(nh, 486);
                    nua_handle_destroy(nh);
                    return;
                }
                m_lines->setSipHandle(line, nh);
                ownLine = true;
            }
        }
    }

    if (line >= 0 && sip && sip->sip_request)
        noteCallConnection(nh);

    bool endStatusTold = false;

    switch (event) {
    case nua_i_invite:
        handleIncomingInvite(line, status, nh, sip);
        break;
    case nua_i_update:
        handleIncomingUpdate(line, status, nh, sip);
        break;
    case nua_i_cancel:
        log(1000, "Arrived a CANCEL for this line");
        emit m_notifier->receivedCancel(line);
        break;
    case nua_i_ack:
        handleIncomingAck(line, nh, sip);
        // The ACK of a call answered here comes before the call is reported
        // active: a hold that waited for it goes then.
        if (line >= 0 && m_lines->lineStatus(line) == SipLinePool::AudioCallInProgress)
            sendWaitingReInvite(nh);
        break;
    case nua_i_active:
        handleCallActive(line);
        sendWaitingReInvite(nh);
        break;
    case nua_i_terminated:
        log(1000, "Call was terminated!");
        if (line < 0) {
            log(100, "Terminated Call didn't belong to any line!");
        } else {
            const int lineStatus = m_lines->lineStatus(line);
            if (lineStatus == SipLinePool::CancelSent || lineStatus == SipLinePool::CancelSentSessionProgress)
                emit m_notifier->receivedCancelAck(line);
            else
                emit m_notifier->receivedCallTerminated(line);
            // The status the call ended with is told while the line is
            // still the call's: once free, a call placed meanwhile may take
            // it and would be told this status as its own.
            if (status >= 300) {
                m_fromText = phrase ? QByteArray(phrase) : QByteArray();
                emit m_notifier->receivedError(line, status, m_fromText.constData());
                endStatusTold = true;
            }
            m_offerInAck.removeAll(line);
            m_callConnections.remove(nh);
            m_lines->releaseLine(line);
        }
        if (m_reInvites.callEnded(nh))
            log(1000, "The call ended: its re-INVITE that waited is not sent");
        m_acknowledgedHere.remove(nh);
        m_keptDialogs.remove(nh);
        break;
    case nua_i_bye:
        log(1000, "Arrived a BYE for this line");
        if (line >= 0
            && (m_lines->lineStatus(line) == SipLinePool::AudioCallInProgress
                || m_lines->lineStatus(line) == SipLinePool::LineSessionProgress))
            emit m_notifier->receivedBye(line);
        else
            log(100, "Ignoring BYE since it arrived on a line with status: %d",
                line >= 0 ? m_lines->lineStatus(line) : -1);
        break;
    case nua_i_options:
        if (status == 407)
            answerDigestChallenge(nh, sip, 407);
        break;
    case nua_i_refer:
        // One the stack refused itself (a REFER without Refer-To) is over.
        if (status < 200)
            handleIncomingRefer(line, nh, sip, tags);
        break;
    case nua_i_info:
        handleIncomingInfo(line, status, nh, sip);
        break;
    case nua_i_message:
        handleIncomingMessage(line, ownLine, nh, sip);
        break;
    case nua_r_get_params:
        handleParamRequests(tags);
        break;
    case nua_r_shutdown:
        qCDebug(EngineTraces::sip) << "response to shutdown event: " << status;
        if (status == 200) {
            qCDebug(EngineTraces::sip) << "shutting down...";
            m_status = Stopped;
            // The stack is torn down from the pump, never inside its own callback.
            QMetaObject::invokeMethod(this, &SipHandler::handleIncomingMessages, Qt::QueuedConnection);
            return;
        }
        log(10000, "Shutdown status is %d", status);
        if (status == 500) {
            m_status = ShutdownFailed;
            QMetaObject::invokeMethod(this, &SipHandler::handleIncomingMessages, Qt::QueuedConnection);
        }
        break;
    case nua_r_register:
        handleRegisterResponse(account, accountIndex, status, phrase, nh, sip);
        break;
    case nua_r_invite: {
        // What a final answer answers: the stack sends one INVITE of a
        // dialog at a time and reports each as it goes.
        const ReInviteGate::Answer answer =
            status >= 200 ? m_reInvites.inviteAnswered(nh) : ReInviteGate::Answer();
        // A re-INVITE of the call, ours or the stack's refresh, answered
        // 408 or 481 (RFC 3261, 14.1): the stack ends the call without a
        // BYE; its status is told with its end.
        if ((status == 408 || status == 481) && m_keptDialogs.contains(nh))
            byeLostDialog(nh, sip);
        if (status >= 200 && status < 300 && m_acknowledgedHere.contains(nh)) {
            if (answer.sender == ReInviteGate::Sender::Stack && !answer.requestHadOffer && hasPayload(sip)
                && line >= 0 && m_lines->lineStatus(line) == SipLinePool::AudioCallInProgress) {
                answerOfferInRefresh(line, nh, sip);
                sendWaitingReInvite(nh);
                break;
            }
            // Acknowledged before anything the answer leads to (a BYE
            // when its description cannot be used).
            nua_ack(nh, TAG_END());
        }
        handleInviteResponse(line, status, nh, sip, answer);
        if (status >= 200)
            sendWaitingReInvite(nh);
        break;
    }
    case nua_r_cancel:
        log(1000, "Arrived a CANCEL RESPONSE for this line with status %d", status);
        if (status == 481)
            log(100, "SIP CANCEL race condition happening, received RESPONSE for late CANCEL, ignoring it");
        break;
    case nua_r_info:
        if (status >= 200)
            m_reInvites.requestAnswered(nh);
        handleInfoResponse(line, status, nh, sip);
        if (status >= 200)
            sendWaitingReInvite(nh);
        break;
    case nua_r_refer:
        handleReferResponse(line, status, phrase, nh, sip);
        break;
    case nua_r_message:
        log(1000, "Response to MESSAGE arrived with code %d", status);
        if (status >= 300)
            log(100, "ERROR code %d", status);
        if (status == 407)
            answerDigestChallenge(nh, sip, 407);
        if (status == 200) {
            log(10000, "Destroying handle after MESSAGE was successfully responded 200");
            nua_handle_destroy(nh);
            return;
        }
        break;
    case nua_i_register:
        handleIncomingRegister(line, status, phrase, nh, sip);
        break;
    case nua_r_unregister:
        // A registrar asks for credentials for an un-REGISTER as for a
        // REGISTER (always so when the account never registered there, as
        // after a REGISTER that failed while it was down). Left unanswered,
        // the request stays open and the stack's shutdown waits for it.
        // A registrar that refuses the credentials challenges again: that
        // answer is final.
        if ((status == 401 || status == 407) && account && sip && !m_unregisterChallenged.contains(account)
            && (status == 407 ? sip->sip_proxy_authenticate != nullptr : sip->sip_www_authenticate != nullptr)) {
            log(1000, "SIP Unregistration for account %d challenged (%d), answering it", accountIndex, status);
            m_unregisterChallenged.insert(account);
            answerDigestChallenge(nh, sip, status, account);
            return;
        }
        if (status >= 200)
            m_unregisterChallenged.remove(account);
        if (status >= 300)
            log(100, "SIP Unregistration for account %d failed (%d)", accountIndex, status);
        else if (status >= 200)
            log(1000, "SIP Unregistration for account %d done", accountIndex);
        if (status >= 200 && account)
            unregistrationEnded(account);
        break;
    case nua_r_update:
        // Only the stack sends UPDATEs, to refresh a session.
        log(status >= 300 ? 100 : 10000, "Session refresh on line %d answered %d", line, status);
        if ((status == 408 || status == 481) && m_keptDialogs.contains(nh))
            byeLostDialog(nh, sip);
        if (status >= 200) {
            m_reInvites.updateAnswered(nh);
            sendWaitingReInvite(nh);
        }
        break;
    case nua_i_state: {
        // The stack tells of each INVITE or UPDATE of a call as it sends
        // it, ours and its own (a session refresh).
        int callState = -1;
        int offerSent = 0;
        tl_gets(tags, NUTAG_CALLSTATE_REF(callState), NUTAG_OFFER_SENT_REF(offerSent), TAG_END());
        if (nh && callState == nua_callstate_calling)
            m_reInvites.stackSent(nh, offerSent != 0);
        log(10000, "Nothing to do for this event");
        break;
    }
    case nua_r_bye:
    case nua_i_notify:
    case nua_r_notify:
    case nua_r_set_params:
        // The stack's own steps of every call and of the engine's settings:
        // a call's state changes, the answers to its BYE, the progress of a
        // transfer it asked for and the answer to its NOTIFY of one it was
        // asked for. What the engine acts on comes as events of their own.
        log(10000, "Nothing to do for this event");
        break;
    default:
        log(100, "Unhandled event!");
        break;
    }
    if (strayHandle)
        nua_handle_destroy(nh);

    if (status >= 300 && !endStatusTold) {
        m_fromText = phrase ? QByteArray(phrase) : QByteArray();
        if (event == nua_i_terminated) {
            emit m_notifier->receivedError(line, status, m_fromText.constData());
        } else {
            log(10000, "Not notifying the error %d since we're not in the terminated state", status);
            qCDebug(EngineTraces::sip, "Not notifying the error %d since we're not in the terminated state", status);
        }
    }
}

void SipHandler::handleIncomingInvite(int line, int status, nua_handle_t* nh, sip_t const* sip)
{
    Q_UNUSED(status);
    log(1000, "Arrived an INVITE");
    if (line < 0)
        return;
    if (m_lines->lineStatus(line) != SipLinePool::LineReserved) {
        handleIncomingReInvite(line, status, nh, sip);
        return;
    }
    m_reInvites.newCall(nh);
    m_acknowledgedHere.remove(nh);
    if (m_doNotDisturb) {
        log(1000, "Responding BUSY because DND is set");
        nua_respond(nh, 486, "Busy", TAG_END());
        return;
    }
    const QByteArray body = payloadOf(sip);
    log(1000, "SIP Payload:\n%s\n", body.constData());
    m_lines->setIncomingSdp(line, body.constData());
    // An offer the line cannot answer (no media line it can take: another
    // transport such as RTP/SAVP, no codec in common) is refused before it
    // rings, not after the user answered it. Nobody was told of the call:
    // its line goes back at once, as when no line is free.
    if (!body.isEmpty() && !m_lines->canAnswerOffer(line)) {
        log(1000, "Incoming call refused (488): its offer has no media the line can take");
        nua_respond(nh, 488, sip_488_Not_acceptable, NUTAG_AUTOANSWER(0), TAG_END());
        m_lines->releaseLine(line);
        return;
    }
    // A caller may leave the session's refreshes to us (RFC 4028). The
    // stack's own refresh of a call it did not place is a re-INVITE without
    // SDP, whose 200 brings an offer the ACK could not answer; an UPDATE
    // refreshes without any, where the caller takes it.
    if (sip && sip_is_allowed(sip->sip_allow, sip_method_update, nullptr)) {
        nua_set_hparams(nh, NUTAG_UPDATE_REFRESH(1), TAG_END());
        m_reInvites.setRefreshedByUpdate(nh);
    } else if (sip && sip->sip_session_expires) {
        // A caller without UPDATE is refreshed with a re-INVITE that has no
        // offer (the stack has none of ours to repeat): the far end's offer
        // comes in the 2xx, and its answer must go in the ACK (RFC 3261,
        // 13.2.2.4), which the stack would send empty. The 2xx answers of
        // this call are acknowledged here.
        nua_set_hparams(nh, NUTAG_AUTOACK(0), TAG_END());
        m_acknowledgedHere.insert(nh);
    }
    keepDialog(nh, sip, false);
    // Re-INVITEs of this call are answered by us, not by the stack, so that
    // each one is checked against the line's media.
    nua_respond(nh, 180, "Ringing", NUTAG_AUTOANSWER(0), TAG_END());
    setLineCallTexts(line, sip);
    emit m_notifier->receivedInvite(line, m_fromText.constData(), m_toText.constData());
}

void SipHandler::pauseAudio(int line, bool pause)
{
    if (pause) {
        if (!m_lines->isOutgoingAudioPaused(line))
            m_lines->pauseOutgoingAudio(line, true);
        if (!m_lines->isIncomingAudioPaused(line))
            m_lines->pauseIncomingAudio(line, true);
    } else {
        if (m_lines->isIncomingAudioPaused(line))
            m_lines->pauseIncomingAudio(line, false);
        if (m_lines->isOutgoingAudioPaused(line))
            m_lines->pauseOutgoingAudio(line, false);
    }
}

bool SipHandler::negotiateOrRestore(int line, const QByteArray& body)
{
    const QByteArray previous = m_lines->remoteSdp(line).toLatin1();
    if (m_lines->setIncomingSdp(line, body.constData()) == 0 && m_lines->applyNegotiatedMedia(line) == 0)
        return true;
    // Keep the media of the call as it was: put the last accepted offer back.
    m_lines->setIncomingSdp(line, previous.constData());
    m_lines->applyNegotiatedMedia(line);
    return false;
}

void SipHandler::handleIncomingReInvite(int line, int status, nua_handle_t* nh, sip_t const* sip)
{
    log(1000, "This was a RE-INVITE... ignoring it");
    if (!sip)
        return;
    if (!hasPayload(sip)) {
        // The peer asks for our offer (RFC 3261, 14.2); its answer comes in
        // the ACK. The offer is a whole one (all our codecs, not just the
        // one in use) and keeps the direction of a hold of ours: a refresh
        // neither narrows the call nor takes it off hold.
        const int hold = m_lines->holdStatus(line);
        int direction = SipLinePool::ResumeRequested;
        if (hold == SipLinePool::HoldRequested || hold == SipLinePool::RemoteOnHold)
            direction = SipLinePool::HoldRequested;
        else if (hold == SipLinePool::InactiveRequested || hold == SipLinePool::Inactive)
            direction = SipLinePool::InactiveRequested;
        const QByteArray offer = sdpBody(holdOffer(m_lines->offerInCall(line), direction));
        if (!m_offerInAck.contains(line))
            m_offerInAck.append(line);
        nua_respond(nh, 200, "Ok", SIPTAG_CONTENT_TYPE_STR("application/sdp"),
                    SIPTAG_PAYLOAD_STR(offer.constData()), TAG_END());
        if (status < 200)
            m_reInvites.peerInviteAnswered(nh);
        return;
    }
    // Until its ACK the far end's INVITE is still open: no INVITE of ours
    // may cross it (RFC 3261, 14.1).
    if (answerOfferInCall(line, nh, payloadOf(sip)) && status < 200)
        m_reInvites.peerInviteAnswered(nh);
}

void SipHandler::handleIncomingUpdate(int line, int status, nua_handle_t* nh, sip_t const* sip)
{
    log(1000, "Arrived an UPDATE");
    // One the stack has answered itself (a session interval below ours,
    // 422) is over.
    if (status >= 200 || !sip)
        return;
    if (line < 0) {
        log(100, "UPDATE outside any call refused (481)");
        nua_respond(nh, 481, sip_481_No_transaction, NUTAG_WITH_THIS(m_nua), TAG_END());
        return;
    }
    if (!hasPayload(sip)) {
        // A refresh of the session (RFC 4028) or of the peer's address: the
        // media stay as they are.
        nua_respond(nh, 200, sip_200_OK, NUTAG_WITH_THIS(m_nua), TAG_END());
        return;
    }
    // Only one offer is open at a time (RFC 3311, 5.2): ours, in a hold
    // or resume re-INVITE or in the answer to an INVITE without one, waits
    // for its answer; a call not yet answered has the INVITE's offer open.
    const int hold = m_lines->holdStatus(line);
    if (m_offerInAck.contains(line) || hold == SipLinePool::HoldRequested || hold == SipLinePool::ResumeRequested
        || hold == SipLinePool::InactiveRequested) {
        log(100, "UPDATE with an offer refused (491): our own offer waits for its answer");
        nua_respond(nh, 491, sip_491_Request_pending, NUTAG_WITH_THIS(m_nua), TAG_END());
        return;
    }
    if (m_lines->lineStatus(line) != SipLinePool::AudioCallInProgress) {
        log(100, "UPDATE with an offer refused (500): the call's first offer is not answered yet");
        const QByteArray retryAfter = QByteArray::number(QRandomGenerator::global()->bounded(11));
        nua_respond(nh, 500, sip_500_Internal_server_error, NUTAG_WITH_THIS(m_nua),
                    SIPTAG_RETRY_AFTER_STR(retryAfter.constData()), TAG_END());
        return;
    }
    answerOfferInCall(line, nh, payloadOf(sip));
}

bool SipHandler::answerOfferInCall(int line, nua_handle_t* nh, const QByteArray& body)
{
    // The new description is answered 200 only once the call's media
    // follows it (codec, packet time, where the RTP goes). One that cannot
    // be taken is refused and leaves the call as it was (RFC 3261, 14.2;
    // RFC 3311, 5.2).
    if (!negotiateOrRestore(line, body)) {
        log(100, "New description refused (488): the call keeps its media");
        nua_respond(nh, 488, sip_488_Not_acceptable, NUTAG_WITH_THIS(m_nua), TAG_END());
        return false;
    }
    if (sdpHasAttribute(body, "a=sendonly")) {
        m_lines->setHoldStatus(line, SipLinePool::HeldByPeer);
        log(1000, "Call on line %d is put on hold", line);
    } else if (sdpHasAttribute(body, "a=inactive")) {
        m_lines->setHoldStatus(line, SipLinePool::Inactive);
        log(1000, "Call on line %d is put inactive", line);
        pauseAudio(line, true);
    } else if (sdpHasAttribute(body, "c=IN IP4 0.0.0.0")) {
        // The old way of holding (RFC 2543): no media to the peer, whose
        // own audio, if any, still plays.
        m_lines->setHoldStatus(line, SipLinePool::HeldByPeer);
        log(1000, "Call on line %d is put on hold (no media address)", line);
    } else {
        // The peer takes the call back from its own hold or inactive state:
        // the line is in full duplex again (a state the engine asked for
        // itself stays as it is).
        const int hold = m_lines->holdStatus(line);
        if (hold == SipLinePool::HeldByPeer || hold == SipLinePool::Inactive) {
            m_lines->setHoldStatus(line, SipLinePool::FullDuplex);
            log(1000, "Call on line %d is resumed", line);
        }
        pauseAudio(line, false);
    }
    const QByteArray answer = sdpBody(m_lines->negotiatedSdp(line));
    nua_respond(nh, 200, "Ok", NUTAG_WITH_THIS(m_nua), SIPTAG_CONTENT_TYPE_STR("application/sdp"),
                SIPTAG_PAYLOAD_STR(answer.constData()), TAG_END());
    return true;
}

void SipHandler::handleIncomingAck(int line, nua_handle_t* nh, sip_t const* sip)
{
    if (line < 0)
        return;
    m_reInvites.ackArrived(nh);
    if (!m_offerInAck.removeAll(line)) {
        // A call answered with our offer, its INVITE having had none.
        if (m_lines->remoteSdp(line).isEmpty())
            takeAnswerInAck(line, sip, true);
        return;
    }
    // Our offer went in the 200 to a re-INVITE without one: its answer
    // moves the call's media as the first one set them.
    takeAnswerInAck(line, sip, false);
}

void SipHandler::takeAnswerInAck(int line, sip_t const* sip, bool firstAnswer)
{
    if (hasPayload(sip) && negotiateOrRestore(line, payloadOf(sip))) {
        log(1000, "The peer's answer in the ACK sets the media of line %d", line);
        // Reported active before its media were known, the call is
        // reported again now that it can be set up.
        if (firstAnswer && m_lines->lineStatus(line) == SipLinePool::AudioCallInProgress)
            emit m_notifier->receivedCallActive(line);
        return;
    }
    // The call is up on the wire with no media it can carry: it is ended
    // (RFC 3261, 13.2.2.4, as for an answer that cannot be used in a 200),
    // not left silent.
    log(0, "The ACK brought %s: ending the call on line %d",
        hasPayload(sip) ? "an answer the line cannot take" : "no answer to our offer", line);
    m_lines->setLineStatus(line, SipLinePool::LineClosing);
    nua_bye(m_lines->sipHandle(line), TAG_END());
    emit m_notifier->receivedNegotiationError(line);
}

void SipHandler::handleCallActive(int line)
{
    if (line < 0)
        return;
    const int status = m_lines->lineStatus(line);
    if (status == SipLinePool::CancelSent || status == SipLinePool::CancelSentSessionProgress) {
        log(100, "Call establishment ignored due to state CancelSent/CancelSentSessionProgress");
        return;
    }
    // A BYE has been sent: an answer to an earlier re-INVITE (a resume)
    // that comes in after it does not bring the ending call back.
    if (status == SipLinePool::LineClosing) {
        log(1000, "Call establishment ignored: line %d is closing", line);
        return;
    }
    log(1000, "Call Started (nua_i_active)");
    // The stack reports the call active again after each re-INVITE (hold,
    // resume).
    if (status == SipLinePool::AudioCallInProgress) {
        log(1000, " Line %d status was already AudioCallInProgress!", line);
        return;
    }
    log(1000, "Setting line %d status to AudioCallInProgress", line);
    m_lines->setLineStatus(line, SipLinePool::AudioCallInProgress);
    emit m_notifier->receivedCallActive(line);
}

void SipHandler::refuseReferOutsideDialog(nua_handle_t* nh, int status)
{
    // A transfer asks to move a call this side is in; outside any dialog
    // there is none, and no call would be placed for it. Accepting it would
    // tell the sender, by the NOTIFY that follows, of a transfer that never
    // happened.
    if (status >= 200) {
        nua_handle_destroy(nh);
        return;
    }
    log(100, "REFER outside any dialog refused (481)");
    nua_respond(nh, 481, sip_481_No_transaction, NUTAG_WITH_THIS(m_nua), TAG_END());
    // Once this event is over the stack sends a NOTIFY of its own ("100
    // Trying") on this handle. Destroyed now, the handle would be taken up
    // again by that NOTIFY after the stack had let it go, and freed under
    // its timers (an aborted stack, or a crash at shutdown, after a burst
    // of such REFERs). It goes when that NOTIFY is over.
    m_refusedRefers.insert(nh);
}

void SipHandler::handleIncomingRefer(int line, nua_handle_t* nh, sip_t const* sip, tagi_t tags[])
{
    log(1000, "Arrived a REFER on this line");
    // The REFER is ours to answer (the stack would accept any, a stranger's
    // outside a dialog too). Accepting it starts an implicit subscription
    // that the peer expects to be told about (RFC 3515). The application
    // places the new call itself, so the one notification says the request
    // was taken and ends the subscription.
    nua_respond(nh, 202, sip_202_Accepted, NUTAG_WITH_THIS(m_nua), TAG_END());
    sip_event_t const* referEvent = nullptr;
    tl_gets(tags, NUTAG_REFER_EVENT_REF(referEvent), TAG_END());
    nua_notify(nh, NUTAG_SUBSTATE(nua_substate_terminated), TAG_IF(referEvent, SIPTAG_EVENT(referEvent)),
               SIPTAG_SUBSCRIPTION_STATE_STR("terminated;reason=noresource"),
               SIPTAG_CONTENT_TYPE_STR("message/sipfrag;version=2.0"), SIPTAG_PAYLOAD_STR("SIP/2.0 200 OK\r\n"),
               TAG_END());
    if (!sip || !sip->sip_refer_to || !sip->sip_refer_to->r_url->url_host) {
        // Without a target there is nothing to transfer to; the stack has
        // already answered the request.
        log(100, "REFER without a usable Refer-To, ignoring it");
        return;
    }
    const url_t* url = sip->sip_refer_to->r_url;
    QByteArray target = "sip:";
    if (url->url_user)
        target += QByteArray(url->url_user) + "@";
    target += url->url_host;
    target += ":";
    target += (url->url_port && *url->url_port) ? QByteArray(url->url_port) : QByteArray("5060");
    m_fromText = target;
    if (line < 0)
        return;
    m_lines->setLineStatus(line, SipLinePool::LineClosing);
    emit m_notifier->receivedRefer(line, m_fromText.constData());
}

void SipHandler::holdManualResponse(nua_handle_t* nh, int line, bool ownLine, bool isInfo)
{
    QMutexLocker locker(&m_manualResponseMutex);
    const int id = ++m_messageCounter;
    auto* held = new ManualResponse;
    held->handle = nh;
    held->line = line;
    held->ownLine = ownLine;
    nua_save_event(m_nua, held->savedEvent);
    m_manualResponses.insert(id, held);
    if (isInfo)
        emit m_notifier->manualInfoResponseRequested(id);
    else
        emit m_notifier->manualMessageResponseRequested(id);
}

void SipHandler::handleIncomingInfo(int line, int status, nua_handle_t* nh, sip_t const* sip)
{
    log(1000, "INFO Request Arrived with code %d", status);
    const char* contentType = (sip && sip->sip_content_type) ? sip->sip_content_type->c_type : nullptr;
    if (contentType)
        log(1000, "\t content-type:%s", contentType);
    // An INFO held for the application's answer (status below 200) is
    // reported too: without it the application could not know what to answer.
    if (status < 300) {
        if (!hasPayload(sip)) {
            log(10000, "\tNo Payload for this INFO message");
        } else {
            const QByteArray body = payloadOf(sip);
            log(10000, "INFO Payload:\n%s\n", body.constData());
            if (contentType && std::strstr(contentType, "dtmf-relay"))
                emit m_notifier->receivedDtmf(line, body.constData());
            else
                emit m_notifier->receivedInfo(line, body.constData());
        }
    }
    if (m_manualInfoResponse)
        holdManualResponse(nh, line, false, true);
}

void SipHandler::handleIncomingMessage(int line, bool ownLine, nua_handle_t* nh, sip_t const* sip)
{
    log(1000, "SIP MESSAGE arrived");
    if (!hasPayload(sip)) {
        log(10000, "\tNo Payload for this message");
    } else {
        const QByteArray body = payloadOf(sip);
        log(10000, "MESSAGE Payload:\n%s\n", body.constData());
        formatTo(sip);
        formatFrom(sip);
        log(1000, "MESSAGE Sender: %s", m_fromText.constData());
        if (line < 0)
            log(1000, "We had not reserved a line for this MESSAGE, setting a fake lineid to -1");
        emit m_notifier->receivedMsg(line, m_fromText.constData(), m_toText.constData(), body.constData());
    }
    if (m_manualMessageResponse)
        holdManualResponse(nh, line, ownLine, false);
}

void SipHandler::respondToInfo(int messageId, int status, const QString& payload, const QString& contentType)
{
    respondToHeld(messageId, status, payload, contentType, false);
}

void SipHandler::respondToMessage(int messageId, int status, const QString& payload, const QString& contentType)
{
    respondToHeld(messageId, status, payload, contentType, true);
}

void SipHandler::respondToHeld(int messageId, int status, const QString& payload, const QString& contentType,
                               bool isMessage)
{
    ManualResponse* held = nullptr;
    {
        QMutexLocker locker(&m_manualResponseMutex);
        held = m_manualResponses.take(messageId);
    }
    if (!held)
        return;
    const QByteArray body = payload.toLatin1();
    const QByteArray type = contentType.toLatin1();
    nua_respond(held->handle, status, sip_status_phrase(status),
                NUTAG_WITH(nua_saved_event_request(held->savedEvent)),
                TAG_IF(!body.isEmpty(), SIPTAG_PAYLOAD_STR(body.constData())),
                TAG_IF(!type.isEmpty(), SIPTAG_CONTENT_TYPE_STR(type.constData())), TAG_END());
    nua_destroy_event(held->savedEvent);
    // A MESSAGE inside a call leaves the call's line alone.
    if (isMessage && held->ownLine && held->line >= 0)
        m_lines->releaseLine(held->line);
    delete held;
}

QByteArray SipHandler::buildDigestChallenge(sip_t const* sip)
{
    // A status belongs to one verification: a fresh one for every request.
    auth_status_t* as = auth_status_new(nullptr);
    as->as_method = sip->sip_request->rq_method_name;
    as->as_realm = "ORX";
    as->as_user_uri = sip->sip_from ? sip->sip_from->a_url : nullptr;
    as->as_display = sip->sip_from ? sip->sip_from->a_display : nullptr;
    if (hasPayload(sip)) {
        as->as_body = sip->sip_payload->pl_data;
        as->as_bodylen = sip->sip_payload->pl_len;
    }
    const auth_challenger_t challenger = { 401, sip_401_Unauthorized, sip_www_authenticate_class,
                                           sip_authentication_info_class };
    auth_mod_verify(m_authModule, as, nullptr, &challenger);

    QByteArray nonce;
    if (as->as_response) {
        char* text = sip_header_as_string(as->as_home, reinterpret_cast<sip_header_t*>(as->as_response));
        const QByteArray header(text ? text : "");
        const int at = header.indexOf("nonce=");
        if (at >= 0) {
            int end = header.indexOf(',', at);
            if (end < 0)
                end = header.size();
            nonce = header.mid(at + 6, end - at - 6).trimmed();
        }
    }
    su_home_unref(as->as_home);
    qCDebug(EngineTraces::sip, "our nonce: %s", nonce.constData());
    return "Digest algorithm=MD5,realm=\"ORX\",nonce=" + nonce;
}

void SipHandler::handleIncomingRegister(int line, int status, char const* phrase, nua_handle_t* nh,
                                        sip_t const* sip)
{
    log(1000, "Incoming REGISTER\n\t\tStatus code:%d\n\t\tPhrase:%s", status, phrase ? phrase : "");
    if (!sip) {
        log(100, "No Payload in the REGISTER MESSAGE");
    } else {
        formatTo(sip);
        formatFrom(sip);
        log(1000, "REGISTER Sender: %s", m_fromText.constData());
        emit m_notifier->registerRequest(m_fromText.constData());
        if (!sip->sip_authorization) {
            log(10000, "No authentication info found");
            const QByteArray challenge = buildDigestChallenge(sip);
            nua_respond(nh, 401, sip_401_Unauthorized, NUTAG_WITH(nua_current_request(m_nua)),
                        SIPTAG_WWW_AUTHENTICATE_STR(challenge.constData()), TAG_END());
        } else {
            auth_status_t* as = auth_status_new(nullptr);
            as->as_realm = "ORX";
            as->as_method = sip->sip_request->rq_method_name;
            if (hasPayload(sip)) {
                as->as_body = sip->sip_payload->pl_data;
                as->as_bodylen = sip->sip_payload->pl_len;
            }
            const auth_challenger_t challenger = { 403, sip_403_Forbidden, sip_www_authenticate_class,
                                                   sip_authentication_info_class };
            auth_mod_verify(m_authModule, as, reinterpret_cast<msg_auth_t*>(sip->sip_authorization), &challenger);
            if (as->as_status == 0) {
                const url_t* contact = sip->sip_contact ? sip->sip_contact->m_url : nullptr;
                m_registeredContact = QByteArray(contact && contact->url_user ? contact->url_user : "") + "@"
                    + QByteArray(contact && contact->url_host ? contact->url_host : "") + ":"
                    + QByteArray(contact && contact->url_port ? contact->url_port : "");
                nua_respond(nh, 200, "OK", NUTAG_WITH(nua_current_request(m_nua)),
                            SIPTAG_CONTACT(sip->sip_contact), SIPTAG_EXPIRES(sip->sip_expires), TAG_END());
                emit m_notifier->registerRequestOk(m_registeredContact.constData());
            } else {
                nua_respond(nh, 403, "Forbidden", NUTAG_WITH(nua_current_request(m_nua)), TAG_END());
            }
            su_home_unref(as->as_home);
        }
    }
    if (line >= 0)
        m_lines->releaseLine(line);
    else
        nua_handle_destroy(nh);
}

QByteArray SipHandler::removeMethod(const QByteArray& list, const QByteArray& method)
{
    // Whole items only, and no empty items left behind: the stack refuses a
    // list like "INVITE, , INFO" as a whole.
    QList<QByteArray> kept;
    for (const QByteArray& item : list.split(',')) {
        const QByteArray name = item.trimmed();
        if (!name.isEmpty() && name != method)
            kept.append(name);
    }
    return kept.join(", ");
}

void SipHandler::handleParamRequests(tagi_t tags[])
{
    QMutexLocker locker(&m_requestMutex);
    char const* allowTag = nullptr;
    char const* manualTag = nullptr;
    tl_gets(tags, SIPTAG_ALLOW_STR_REF(allowTag), NUTAG_APPL_METHOD_REF(manualTag), TAG_END());
    // The lists as the stack holds them once the records before have been
    // worked off: two methods taken out in one go both stay out.
    QByteArray allow(allowTag);
    QByteArray manual(manualTag);
    const int count = m_paramRequests.size();
    for (int i = 0; i < count; ++i) {
        ParamRequest* request = m_paramRequests.takeFirst();
        switch (request->kind) {
        case LIST_ALLOWED:
            emit m_notifier->sigListAllowedMethods(allow.isNull() ? nullptr : allow.constData());
            break;
        case LIST_MANUAL:
            emit m_notifier->sigListManualMethods(manual.isNull() ? nullptr : manual.constData());
            break;
        case DISALLOW:
        case UNSET_MANUAL: {
            QByteArray& current = request->kind == DISALLOW ? allow : manual;
            const QByteArray method = request->method.toLatin1();
            if (current.contains(method)) {
                current = removeMethod(current, method);
                if (request->kind == DISALLOW) {
                    nua_set_params(m_nua, SIPTAG_ALLOW_STR(""), TAG_END());
                    nua_set_params(m_nua, SIPTAG_ALLOW_STR(current.constData()), TAG_END());
                } else {
                    // A null value empties the list, the next one fills it.
                    nua_set_params(m_nua, NUTAG_APPL_METHOD(static_cast<const char*>(nullptr)),
                                   NUTAG_APPL_METHOD(current.constData()), TAG_END());
                }
            }
            break;
        }
        default:
            break;
        }
        delete request;
    }
}
