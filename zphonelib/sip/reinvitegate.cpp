/*
 * Holds a small record per call handle of what is open on its dialog, and decides from it whether
 * a re-INVITE may go out. The gate sends nothing: the caller hands the request over when ask
 * returns true or release returns a hold state, and reports each sending, answer and ACK back.
 * After a report that may free the dialog, release has to be called for a waiting re-INVITE to
 * move on. Functions that record something new create the record if need be; those that close
 * something ignore an unknown handle.
 */
#include "reinvitegate.h"

#include <QMutexLocker>

bool ReInviteGate::isFree(const Dialog& dialog)
{
    return !dialog.oursOpen && !dialog.stackInviteOpen && !dialog.stackUpdateOpen && dialog.requestsOpen == 0
        && !dialog.awaitingAck;
}

void ReInviteGate::newCall(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    // A report arriving after callEnded can create a record again, which a new call on the same
    // handle must not inherit. For the same reason setRefreshedByUpdate has to come after this
    // call.
    m_dialogs.remove(handle);
}

void ReInviteGate::setRefreshedByUpdate(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    m_dialogs[handle].refreshedByUpdate = true;
}

bool ReInviteGate::ask(nua_handle_s* handle, int holdState)
{
    QMutexLocker locker(&m_mutex);
    Dialog& dialog = m_dialogs[handle];
    if (!isFree(dialog)) {
        // Only the latest wish is kept. Hold states must not be negative, because a negative value
        // here means that none waits.
        dialog.waitingHoldState = holdState;
        return false;
    }
    dialog.oursOpen = true;
    dialog.oursSent = false;
    dialog.oursHoldState = holdState;
    return true;
}

std::optional<int> ReInviteGate::release(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    auto it = m_dialogs.find(handle);
    // Checking and claiming happen under one lock, and the waiting state is cleared below, so a
    // waiting re-INVITE is given out once even if release is called after every report.
    if (it == m_dialogs.end() || it->waitingHoldState < 0 || !isFree(*it))
        return std::nullopt;
    const int holdState = it->waitingHoldState;
    it->waitingHoldState = -1;
    it->oursOpen = true;
    it->oursSent = false;
    it->oursHoldState = holdState;
    return holdState;
}

bool ReInviteGate::isWaiting(nua_handle_s* handle) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_dialogs.constFind(handle);
    return it != m_dialogs.constEnd() && it->waitingHoldState >= 0;
}

void ReInviteGate::requestSent(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    ++m_dialogs[handle].requestsOpen;
}

void ReInviteGate::requestAnswered(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    auto it = m_dialogs.find(handle);
    // An answer without a matching request must not push the count below zero: isFree tests for
    // exactly zero, and the dialog would stay blocked.
    if (it != m_dialogs.end() && it->requestsOpen > 0)
        --it->requestsOpen;
}

void ReInviteGate::stackSent(nua_handle_s* handle, bool offer)
{
    QMutexLocker locker(&m_mutex);
    Dialog& dialog = m_dialogs[handle];
    // Ours always carries an offer; the stack sends one INVITE of a dialog
    // at a time, so the first sent after our hand-over is ours unless one of
    // its own was already open.
    if (dialog.oursOpen && !dialog.oursSent && offer && !dialog.stackInviteOpen) {
        dialog.oursSent = true;
    } else if (dialog.refreshedByUpdate && !offer) {
        dialog.stackUpdateOpen = true;
    } else {
        dialog.stackInviteOpen = true;
        dialog.stackInviteOffer = offer;
    }
}

ReInviteGate::Answer ReInviteGate::inviteAnswered(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    Answer answer;
    auto it = m_dialogs.find(handle);
    if (it == m_dialogs.end())
        return answer;
    // The stack's INVITE is looked at first: if both are open, it went out before ours, so the
    // first answer belongs to it. The next answer then finds only ours. With neither open the
    // sender stays Unknown.
    if (it->stackInviteOpen) {
        answer.sender = Sender::Stack;
        answer.requestHadOffer = it->stackInviteOffer;
        it->stackInviteOpen = false;
    } else if (it->oursOpen) {
        answer.sender = Sender::Engine;
        answer.holdState = it->oursHoldState;
        it->oursOpen = false;
        it->oursSent = false;
    }
    return answer;
}

void ReInviteGate::updateAnswered(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    auto it = m_dialogs.find(handle);
    if (it != m_dialogs.end())
        it->stackUpdateOpen = false;
}

void ReInviteGate::peerInviteAnswered(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    m_dialogs[handle].awaitingAck = true;
}

void ReInviteGate::callAnsweredHere(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    Dialog& dialog = m_dialogs[handle];
    // Stays set until the record is removed, whereas awaitingAck ends with the ACK.
    dialog.answeredHere = true;
    dialog.awaitingAck = true;
}

bool ReInviteGate::isAnsweredHere(nua_handle_s* handle) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_dialogs.constFind(handle);
    return it != m_dialogs.constEnd() && it->answeredHere;
}

void ReInviteGate::ackArrived(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    auto it = m_dialogs.find(handle);
    if (it != m_dialogs.end())
        it->awaitingAck = false;
}

bool ReInviteGate::callEnded(nua_handle_s* handle)
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_dialogs.constFind(handle);
    if (it == m_dialogs.constEnd())
        return false;
    // Read before the erase, which invalidates the iterator.
    const bool waiting = it->waitingHoldState >= 0;
    m_dialogs.erase(it);
    return waiting;
}

void ReInviteGate::clear()
{
    QMutexLocker locker(&m_mutex);
    m_dialogs.clear();
}
