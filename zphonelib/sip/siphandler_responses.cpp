// Answers to the engine's own requests and Digest answers towards servers.
#include "siphandler.h"

#include "enginesettings.h"
#include "internallogger.h"
#include "logging/enginetraces.h"
#include "registerretry.h"
#include "sipaccount.h"
#include "siplinepool.h"
#include "sipqtnotifier.h"

#include <QDebug>

#include <sofia-sip/nua_tag.h>
#include <sofia-sip/sip_header.h>
#include <sofia-sip/sip_status.h>
#include <sofia-sip/sip_util.h>
#include <sofia-sip/url.h>

namespace {

QByteArray payloadOf(sip_t const* sip)
{
    if (!sip || !sip->sip_payload || !sip->sip_payload->pl_data || sip->sip_payload->pl_len == 0)
        return QByteArray();
    return QByteArray(sip->sip_payload->pl_data, static_cast<int>(sip->sip_payload->pl_len));
}

// The realm parameter of a challenge, as written (quotes included).
QByteArray realmOf(msg_auth_t const* challenge)
{
    if (!challenge || !challenge->au_params)
        return QByteArray();
    for (int i = 0; challenge->au_params[i]; ++i) {
        const QByteArray param(challenge->au_params[i]);
        if (param.startsWith("realm="))
            return param.mid(6);
    }
    return QByteArray();
}

} // namespace

void SipHandler::handleInviteResponse(int line, int status, nua_handle_t* nh, sip_t const* sip,
                                      const ReInviteGate::Answer& answer)
{
    log(1000, "Arrived a RESPONSE to INVITE");
    if (line < 0)
        return;
    setLineCallTexts(line, sip);

    if (m_lines->lineStatus(line) == SipLinePool::AudioCallInProgress) {
        handleReInviteResponse(line, status, sip, answer);
        return;
    }

    const int lineStatus = m_lines->lineStatus(line);
    // An answer to a re-INVITE of a call that has left its conversation
    // (ended by the user while its hold was on the way, a BYE sent): the
    // call's end is told as its dialog ends. Taken for the answer to the
    // INVITE of a call placed here, a refusal (a proxy's 408) would end the
    // call for the application before its end, which then went untold.
    if (answer.sender == ReInviteGate::Sender::Engine || lineStatus == SipLinePool::LineClosing) {
        log(1000, "Answer %d to a re-INVITE of line %d, no longer in conversation (status %d): nothing to do",
            status, line, lineStatus);
        return;
    }
    const bool cancelling = lineStatus == SipLinePool::CancelSent
        || lineStatus == SipLinePool::CancelSentSessionProgress;
    const QByteArray body = payloadOf(sip);

    auto negotiationError = [this, line]() {
        qCDebug(EngineTraces::sip, "Negotiation error, aborting call and releasing line");
        emit m_notifier->receivedNegotiationError(line);
    };

    switch (status) {
    case 180:
        log(1000, "Remote UA is ringing");
        emit m_notifier->received180(line);
        return;
    case 183:
        if (cancelling) {
            log(100, "SIP CANCEL race condition happening, received a 183 after having sent a CANCEL, ignoring it");
            return;
        }
        log(1000, "Remote party responded Session Progress");
        if (body.isEmpty()) {
            log(0, "Remote party did NOT provide SDP: aborting call");
            log(0, "Negotiation error, aborting call and releasing line");
            negotiationError();
            return;
        }
        log(1000, "Provided SDP was:\n%s", body.constData());
        log(1000, "Setting line %d status to LineSessionProgress", line);
        m_lines->setLineStatus(line, SipLinePool::LineSessionProgress);
        if (m_lines->setIncomingSdp(line, body.constData()) == 0) {
            emit m_notifier->received183(line, body.constData());
        } else {
            log(0, "Negotiation error, aborting call and releasing line");
            negotiationError();
        }
        return;
    case 200:
        if (cancelling) {
            log(100, "SIP CANCEL race condition happening, received a 200 after having sent a CANCEL, sending a BYE");
            sendBye(nh);
            return;
        }
        log(1000, "Remote party accepted our call");
        keepDialog(nh, sip, true);
        if (body.isEmpty()) {
            log(0, "Remote party did NOT provide SDP: aborting call");
        } else {
            log(1000, "Provided SDP was:\n%s", body.constData());
            if (m_lines->setIncomingSdp(line, body.constData()) == 0) {
                emit m_notifier->receivedOK(line, body.constData());
                return;
            }
        }
        log(0, "Negotiation error, aborting call and releasing the line");
        // The stack has acknowledged the answer: the call is ended with a
        // BYE (RFC 3261, 13.2.2.4), or the far end would sit in a silent
        // call.
        m_lines->setLineStatus(line, SipLinePool::LineClosing);
        sendBye(nh);
        negotiationError();
        return;
    case 401:
    case 407: {
        const bool proxy = status == 407;
        const bool found = sip && (proxy ? sip->sip_proxy_authenticate != nullptr : sip->sip_www_authenticate != nullptr);
        if (!found) {
            log(0, "SIP authentication fields not found, check the credentials provided");
            qCDebug(EngineTraces::sip, "WARNING SIP authentication fields not found!");
        } else {
            answerDigestChallenge(nh, sip, status);
        }
        return;
    }
    case 487:
        if (cancelling) {
            m_lines->setLineStatus(line, SipLinePool::LineClosing);
            log(1000, "Call cancel was accepted (487)");
            emit m_notifier->receivedCancelAck(line);
        }
        return;
    default:
        break;
    }
    if (status >= 400) {
        log(1000, "Call was refused (%d)", status);
        emit m_notifier->receivedBusy(line);
    } else {
        log(100, "Unhandled response (%d) to INVITE", status);
    }
}

void SipHandler::keepDialog(nua_handle_t* nh, sip_t const* sip, bool placedHere)
{
    if (!nh || !sip || !sip->sip_contact)
        return;
    su_home_t home[1] = { SU_HOME_INIT(home) };
    KeptDialog kept;
    if (char* target = url_as_string(home, sip->sip_contact->m_url))
        kept.target = target;
    QList<QByteArray> routes;
    for (const sip_record_route_t* rr = sip->sip_record_route; rr; rr = rr->r_next) {
        if (char* text = sip_header_as_string(home, reinterpret_cast<const sip_header_t*>(rr))) {
            if (placedHere)
                routes.prepend(text);
            else
                routes.append(text);
        }
    }
    kept.route = routes.join(", ");
    su_home_deinit(home);
    if (!kept.target.isEmpty())
        m_keptDialogs.insert(nh, kept);
}

void SipHandler::byeLostDialog(nua_handle_t* nh, sip_t const* sip)
{
    const KeptDialog kept = m_keptDialogs.take(nh);
    if (kept.target.isEmpty() || !sip || !sip->sip_call_id || !sip->sip_from || !sip->sip_to || !sip->sip_cseq)
        return;
    // The answer to a request within the dialog carries the dialog's
    // Call-ID and both tags; the BYE follows the answered request.
    const QByteArray cseq = QByteArray::number(qulonglong(sip->sip_cseq->cs_seq) + 1) + " BYE";
    nua_handle_t* bye = nua_handle(m_nua, nullptr, SIPTAG_CALL_ID(sip->sip_call_id), SIPTAG_FROM(sip->sip_from),
                                   SIPTAG_TO(sip->sip_to), TAG_END());
    if (!bye)
        return;
    log(100, "The dialog is gone (%d): BYE to %s", sip->sip_status ? sip->sip_status->st_status : 0,
        kept.target.constData());
    m_lostDialogByes.insert(bye);
    nua_method(bye, NUTAG_METHOD("BYE"), NUTAG_URL(kept.target.constData()),
               TAG_IF(!kept.route.isEmpty(), SIPTAG_ROUTE_STR(kept.route.constData())),
               SIPTAG_CSEQ_STR(cseq.constData()), TAG_END());
}

void SipHandler::handleReInviteResponse(int line, int status, sip_t const* sip, const ReInviteGate::Answer& answer)
{
    log(1000, "RESPONSE was for an already ongoing call");
    qCDebug(EngineTraces::sip, "[SIP] RESPONSE was for an already ongoing call\n");
    if (status < 200)
        return;
    // The answer is taken for what its own INVITE asked, not for whatever
    // the line waits for now: the answer to a refresh of the stack's that
    // was on its way when the user asked for a hold is no answer to the
    // hold, which goes after it.
    const int hold = answer.sender == ReInviteGate::Sender::Engine ? answer.holdState : -1;
    if (hold != SipLinePool::HoldRequested && hold != SipLinePool::ResumeRequested
        && hold != SipLinePool::InactiveRequested) {
        handleRefreshResponse(line, status, sip);
        return;
    }
    if (status >= 300) {
        // Most refusals end the call: the stack then ends the session itself
        // (a BYE, or the dialog given up), and the call's end is what the
        // application hears of, not a failed hold.
        int graceful = 1;
        if (sip_response_terminates_dialog(status, sip_method_invite, &graceful) != 0 || graceful) {
            log(1000, "Request refused (%d): the call ends", status);
            return;
        }
        // Refused with the call kept (491 for a crossing request, 488, 403,
        // 603, ...): the call goes on as it was before the request, its
        // sound as well. The application paused the sound when it asked for
        // the hold, and set it flowing when it asked for the resume.
        log(1000, "Request was not accepted (%d), setting line's status to the previous saved", status);
        m_lines->restoreHoldStatus(line);
        m_lines->setIncomingSdp(line, m_lines->currentSdp(line).toLatin1().constData());
        const int restored = m_lines->holdStatus(line);
        pauseAudio(line, restored == SipLinePool::RemoteOnHold || restored == SipLinePool::Inactive);
        emit m_notifier->onHoldRequestFail(line);
        return;
    }
    if (status != 200)
        return;
    log(10000, "Request was accepted");
    const QByteArray body = payloadOf(sip);
    if (body.isEmpty())
        return;
    // The answer sets the call's media as an offer does.
    if (m_lines->setIncomingSdp(line, body.constData()) != 0 || m_lines->applyNegotiatedMedia(line) != 0) {
        log(0, "Negotiation failed, releasing the line");
        emit m_notifier->receivedNegotiationError(line);
        return;
    }
    log(10000, "Provided SDP was:\n%s", body.constData());
    log(10000, "SIP payload was %s", body.constData());

    if (hold == SipLinePool::HoldRequested && sdpHasAttribute(body, "a=recvonly")) {
        log(1000, "Request to hold on the call has been accepted by peer, setting line's status to RemoteOnHold");
        m_lines->setHoldStatus(line, SipLinePool::RemoteOnHold);
        if (!m_lines->isOutgoingAudioPaused(line))
            m_lines->pauseOutgoingAudio(line, true);
        emit m_notifier->onHoldRequestOk(line, body.constData());
    } else if (hold == SipLinePool::InactiveRequested && sdpHasAttribute(body, "a=inactive")) {
        log(1000, "Request to make inactive the call has been accepted by peer, setting line's status to Inactive");
        m_lines->setHoldStatus(line, SipLinePool::Inactive);
        pauseAudio(line, true);
        emit m_notifier->onHoldRequestOk(line, body.constData());
    } else {
        m_lines->setHoldStatus(line, SipLinePool::FullDuplex);
        log(1000, "Line's status is again FullDuplex, unpausing incoming and outgoing audio");
        pauseAudio(line, false);
        if (hold == SipLinePool::ResumeRequested)
            emit m_notifier->onHoldRequestOk(line, body.constData());
        else
            emit m_notifier->onHoldRequestFail(line);
    }
}

void SipHandler::handleRefreshResponse(int line, int status, sip_t const* sip)
{
    // Nothing was asked of this call: the re-INVITE is the stack's own, a
    // refresh of the session's timer (RFC 4028) that repeats the call's last
    // offer. Its answer keeps the media up to date and is no hold or resume:
    // the call stays as it is, and a refused refresh leaves the session to
    // its timer.
    log(1000, "Session refresh on line %d answered %d", line, status);
    const QByteArray body = payloadOf(sip);
    if (status < 200 || status >= 300 || body.isEmpty())
        return;
    if (m_lines->setIncomingSdp(line, body.constData()) != 0 || m_lines->applyNegotiatedMedia(line) != 0) {
        log(0, "Negotiation failed, releasing the line");
        emit m_notifier->receivedNegotiationError(line);
    }
}

void SipHandler::answerOfferInRefresh(int line, nua_handle_t* nh, sip_t const* sip)
{
    // The stack's refresh of a call it did not place carried no offer: the
    // far end's 2xx brings one, answered in the ACK as a re-INVITE's offer
    // is answered in a 200. One the line cannot take keeps the media as
    // they were; the ACK then carries the description in use and the call
    // is ended, as RFC 3261 (13.2.2.4) asks.
    log(1000, "Session refresh on line %d answered with an offer: the ACK carries our answer", line);
    const bool taken = negotiateOrRestore(line, payloadOf(sip));
    const QByteArray answer = sdpBody(m_lines->negotiatedSdp(line));
    nua_ack(nh, SIPTAG_CONTENT_TYPE_STR("application/sdp"), SIPTAG_PAYLOAD_STR(answer.constData()), TAG_END());
    if (!taken) {
        log(0, "Negotiation failed, releasing the line");
        emit m_notifier->receivedNegotiationError(line);
    }
}

void SipHandler::handleRegisterResponse(SipAccount* account, int index, int status, char const* phrase,
                                        nua_handle_t* nh, sip_t const* sip)
{
    log(1000, "Response to REGISTER\n\t\tStatus code:%d\n\t\tPhrase:%s", status, phrase ? phrase : "");
    const char* callId = (sip && sip->sip_call_id && sip->sip_call_id->i_id) ? sip->sip_call_id->i_id : "";
    if (status >= 100 && status <= 599 && sip)
        log(10000, "\tCall ID: %s", callId);
    if (!account) {
        qCDebug(EngineTraces::sip, "ERROR: This was NOT an ANSWER to our register!");
        log(100, "This was not a response to our register");
        return;
    }
    if (sip)
        formatFrom(sip);
    if (status >= 200 && status != 408 && status != 503 && followRegisterTransport(account, sip))
        return;

    // No answer, or a registrar that is down or overloaded (a registrar
    // that cannot be reached at all gives the stack's own 503): that may
    // pass, and the account is registered again later.
    bool retry = status == 408 || (status >= 500 && status <= 599);
    auto fail = [&]() {
        emit m_notifier->registerFail(index);
        if (sip)
            emit m_notifier->registerFail2(m_fromText.constData(), callId);
    };

    switch (status) {
    case 100:
        break;
    case 200:
        // A registrar that keeps no binding of ours (no Contact in its 200,
        // or only others') routes no call here: that is no registration.
        if (!listsOwnContact(account, sip)) {
            log(100, "SIP Registration for account %d failed: the registrar's answer lists no contact of ours", index);
            fail();
            account->setUseLocalContact(1);
            retry = true;
            break;
        }
        m_registerRetry->succeeded(account);
        emit m_notifier->registerOK(index);
        if (sip)
            emit m_notifier->registerOK2(m_fromText.constData(), callId);
        account->setUseLocalContact(0);
        break;
    case 401:
    case 407: {
        const bool proxy = status == 407;
        const bool found = sip && (proxy ? sip->sip_proxy_authenticate != nullptr : sip->sip_www_authenticate != nullptr);
        if (found) {
            answerDigestChallenge(nh, sip, status);
        } else {
            log(0, "SIP authentication fields not found, check the credentials provided");
            qCDebug(EngineTraces::sip, "WARNING SIP authentication fields not found!");
        }
        break;
    }
    case 403:
        log(100, "SIP Registration for account %d failed: forbidden", index);
        fail();
        break;
    case 404:
        log(100, "SIP Registration for account %d failed: user not found", index);
        fail();
        account->setUseLocalContact(1);
        break;
    case 408:
        log(100, "SIP Registration for account %d timed out", index);
        fail();
        account->setUseLocalContact(1);
        break;
    default:
        qCDebug(EngineTraces::sip, "[WARNING] ---> Unhandled response to REGISTER! ( %d )", status);
        log(100, "Unhandled response to REGISTER ( %d )", status);
        break;
    }

    if (status > 500) {
        log(100, "SIP Registration for account %d failed (error %d)", index, status);
        emit m_notifier->registerFail(index);
        if (sip) {
            emit m_notifier->registerFail2(m_fromText.constData(), callId);
        } else {
            log(0, "REGISTER failed with error( %d )", status);
            qCDebug(EngineTraces::sip, "CRITICAL: register failed with error %d", status);
        }
        account->setUseLocalContact(1);
    }

    if (retry) {
        const int retryAfter = sip && sip->sip_retry_after ? int(sip->sip_retry_after->af_delta) : -1;
        const int delay = m_registerRetry->failed(account, retryAfter);
        log(100, "SIP Registration for account %d will be tried again in %d s", index, delay / 1000);
    }
}

namespace {

QByteArray portOr5060(const char* port)
{
    return port && *port ? QByteArray(port) : QByteArray("5060");
}

} // namespace

bool SipHandler::listsOwnContact(const SipAccount* account, sip_t const* sip)
{
    if (!sip || !sip->sip_via)
        return false;
    // The stack builds our contact from the user it registers and the
    // address the REGISTER leaves from, its Via's sent-by. Behind a NAT it
    // may register the address the registrar saw instead (the Via's
    // received and rport).
    const sip_via_t* via = sip->sip_via;
    QList<QPair<QByteArray, QByteArray>> ours{ { QByteArray(via->v_host), portOr5060(via->v_port) } };
    if (via->v_received && *via->v_received)
        ours.append({ QByteArray(via->v_received), portOr5060(via->v_rport) });
    const QByteArray user = account->getUserName().toLatin1();
    for (const sip_contact_t* contact = sip->sip_contact; contact; contact = contact->m_next) {
        const url_t* url = contact->m_url;
        if (!url || !url->url_host || user != QByteArray(url->url_user ? url->url_user : ""))
            continue;
        const QByteArray host(url->url_host);
        const QByteArray port = portOr5060(url->url_port);
        for (const auto& own : ours) {
            if (host.compare(own.first, Qt::CaseInsensitive) == 0 && port == own.second)
                return true;
        }
    }
    return false;
}

QByteArray SipHandler::digestCredentials(const QByteArray& realm, const QString& user, const QString& password,
                                         bool realmQualifiedUser)
{
    QByteArray credentials = "Digest:" + realm + ":" + user.toLatin1();
    if (realmQualifiedUser) {
        QByteArray bare = realm;
        bare.replace('"', QByteArray());
        credentials += "@" + bare;
    }
    credentials += ":" + password.toLatin1();
    return credentials;
}

void SipHandler::answerDigestChallenge(nua_handle_t* handle, sip_t const* sip, int status, SipAccount* account)
{
    msg_auth_t const* challenge = nullptr;
    if (sip && status == 401)
        challenge = sip->sip_www_authenticate;
    else if (sip && status == 407)
        challenge = sip->sip_proxy_authenticate;
    if (!challenge)
        return;
    if (!account) {
        const QList<SipAccount*> list = accounts();
        if (m_activeAccount < 0 || m_activeAccount >= list.size())
            return;
        account = list.at(m_activeAccount);
    }
    const QByteArray credentials = digestCredentials(realmOf(challenge), account->getUserName(),
                                                     account->getPassword(), account->getRealmQualifiedUser());
    nua_authenticate(handle, NUTAG_AUTH(credentials.constData()), TAG_END());
}

void SipHandler::handleReferResponse(int line, int status, char const* phrase, nua_handle_t* nh, sip_t const* sip)
{
    log(1000, "REFER Response Arrived with code %d", status);
    if (status < 200)
        return;
    if (line >= 0 && (status == 401 || status == 407) && sip
        && (status == 407 ? sip->sip_proxy_authenticate != nullptr : sip->sip_www_authenticate != nullptr)) {
        // Sent again with the credentials: still open.
        answerDigestChallenge(nh, sip, status);
        return;
    }
    m_reInvites.requestAnswered(nh);
    sendWaitingReInvite(nh);
    if (line < 0)
        return;
    // A blind transfer hands the call over: once the other side has taken
    // the REFER on, the call is its business and this side leaves it. A
    // REFER refused, or left without an answer (the stack's own 408), hands
    // nothing over: the call stays as it is, on hold, for the application
    // to take back or end; the refusal is told as the call's SIP error.
    if (m_lines->lineStatus(line) != SipLinePool::AudioCallInProgress)
        return;
    if (status >= 300) {
        log(100, "The transfer was refused (%d), the call stays", status);
        emit m_notifier->receivedError(line, status, phrase ? phrase : "");
    } else {
        log(1000, "The transfer was accepted, ending the call");
        m_lines->setLineStatus(line, SipLinePool::LineClosing);
        nua_bye(nh, TAG_END());
    }
    emit m_notifier->transferAnswered(line, status);
}

void SipHandler::handleInfoResponse(int line, int status, nua_handle_t* nh, sip_t const* sip)
{
    log(1000, "INFO Response Arrived with code %d", status);
    if (status >= 200 && status <= 299) {
        const QByteArray body = payloadOf(sip);
        if (!body.isEmpty()) {
            log(10000, "INFO Response Payload:\n%s", body.constData());
            emit m_notifier->receivedInfoResponse(line, body.constData());
        } else {
            log(10000, "\tNo Payload for this INFO message Response");
            emit m_notifier->receivedInfoResponse(line, nullptr);
        }
        return;
    }
    // Only an answer saying the dialog is gone ends the call; a peer that
    // merely does not take INFO (415, 501, ...) leaves it up.
    if ((status == 481 || status == 408) && line >= 0) {
        log(0, "The transaction the SIP INFO relates to does not exist anymore... releasing handle and notifying");
        emit m_notifier->receivedCallTerminated(line);
        m_offerInAck.removeAll(line);
        m_reInvites.callEnded(nh);
        m_acknowledgedHere.remove(nh);
        m_keptDialogs.remove(nh);
        m_lines->releaseLine(line);
    } else if (status >= 300) {
        log(100, "SIP INFO refused with %d, the call stays up", status);
    }
}

void SipHandler::sipRaceCancelAckTimeout(int line)
{
    log(100, "Line %d reported a timeout on CANCEL ACK, forcing the release of the line and signaling call finished",
        line);
    // Reported before the line is free: no new call takes it until the
    // report has reached the application.
    emit m_notifier->receivedCancelAck(line);
    m_lines->releaseLine(line);
}
