#ifndef REINVITEGATE_H
#define REINVITEGATE_H

#include <QHash>
#include <QMutex>

#include <optional>

struct nua_handle_s;

// Keeps the engine's own re-INVITEs of each call (hold, resume, inactive) in
// step with what else is open on the call's dialog, and tells which INVITE a
// final answer answers.
//
// The stack queues a request asked while another of the dialog is open, but
// an INVITE queued behind a request of another method (an INFO of a DTMF, a
// REFER, the stack's own UPDATE refreshing the session) is never sent: the
// hold was lost, the line left waiting for an answer that never came. And the
// stack sends an INVITE while the far end's re-INVITE still waits for its ACK
// (RFC 3261, 14.1 forbids it; the far end refuses it or takes it for a
// crossing one). So a re-INVITE of ours goes to the stack only once the
// dialog is free: it waits for the final answers and the ACK it needs, and a
// later one asked meanwhile takes its place.
//
// The stack's own re-INVITE (a session refresh) is answered like ours:
// answers are told apart by the order the stack sent the INVITEs in, which it
// reports as it sends each one. Ours is handed to it only when no other
// INVITE is open, so the two never overlap; only a refresh falling due in
// the moment between our hand-over and the stack taking it in could still
// go first.
//
// Requests are asked from the application's thread, the stack's reports come
// in the engine's: every operation takes the gate's lock.
class ReInviteGate
{
public:
    enum class Sender { Engine, Stack, Unknown };

    // What a final answer to an INVITE of a call answered.
    struct Answer {
        Sender sender = Sender::Unknown;
        // The hold state our re-INVITE asked for (Sender::Engine).
        int holdState = -1;
        // Whether the stack's INVITE carried an offer (Sender::Stack): a
        // refresh of a call the stack did not place carries none, and the
        // answer then brings the far end's offer.
        bool requestHadOffer = true;
    };

    // A new call on this handle: whatever was known of an earlier one goes.
    void newCall(nua_handle_s* handle);
    // The stack refreshes this call's session with UPDATE, not re-INVITE.
    void setRefreshedByUpdate(nua_handle_s* handle);

    // A re-INVITE of ours asking for a hold state: true when it may go to the
    // stack now (it is then the one in flight), false when it must wait; a
    // later one asked meanwhile takes the place of the one waiting.
    bool ask(nua_handle_s* handle, int holdState);
    // The hold state of the re-INVITE that waited, once nothing holds the
    // dialog any longer; it is then the one in flight.
    std::optional<int> release(nua_handle_s* handle);
    // Whether a re-INVITE of ours waits on this call.
    bool isWaiting(nua_handle_s* handle) const;

    // A request of ours of another method (INFO, REFER) handed to the stack,
    // and its final answer.
    void requestSent(nua_handle_s* handle);
    void requestAnswered(nua_handle_s* handle);

    // The stack reports it sent an INVITE or UPDATE of the call, with an
    // offer or without.
    void stackSent(nua_handle_s* handle, bool offer);
    // A final answer to an INVITE of the call.
    Answer inviteAnswered(nua_handle_s* handle);
    // A final answer to the stack's UPDATE.
    void updateAnswered(nua_handle_s* handle);

    // The far end's re-INVITE has our 2xx and waits for its ACK; the ACK.
    void peerInviteAnswered(nua_handle_s* handle);
    // The INVITE of a call placed by the far end has our 2xx: its dialog is
    // there, and waits for the ACK.
    void callAnsweredHere(nua_handle_s* handle);
    // Whether this is a call answered here (its dialog is there even while
    // the line does not show the call in conversation yet).
    bool isAnsweredHere(nua_handle_s* handle) const;
    void ackArrived(nua_handle_s* handle);

    // The call is over: what was known of it goes, a re-INVITE waiting too.
    // True when one was waiting.
    bool callEnded(nua_handle_s* handle);
    void clear();

private:
    struct Dialog {
        bool refreshedByUpdate = false;
        // Our re-INVITE handed to the stack and not finally answered, and
        // whether the stack has said it sent it.
        bool oursOpen = false;
        bool oursSent = false;
        int oursHoldState = -1;
        // Requests of ours of other methods not finally answered.
        int requestsOpen = 0;
        // The stack's own INVITE or UPDATE sent and not finally answered.
        bool stackInviteOpen = false;
        bool stackInviteOffer = true;
        bool stackUpdateOpen = false;
        bool awaitingAck = false;
        bool answeredHere = false;
        // The hold state of the re-INVITE waiting; -1 when none waits.
        int waitingHoldState = -1;
    };

    static bool isFree(const Dialog& dialog);

    mutable QMutex m_mutex;
    QHash<nua_handle_s*, Dialog> m_dialogs;
};

#endif // REINVITEGATE_H
