#ifndef SIPHANDLER_H
#define SIPHANDLER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include "reinvitegate.h"

#include <sofia-sip/nua.h>
#include <sofia-sip/su_wait.h>

class EngineSettings;
class InternalLogger;
class QTimer;
class RegisterRetry;
class RequestBurstWatch;
class SipAccount;
class SipConnectionGuard;
class SipLinePool;
class SipQtNotifier;
class SipStackLog;
class StackNameRelay;
class StackResolverFile;

struct auth_mod_t;
struct auth_status_t;

// The engine's SIP user agent over Sofia-SIP's nua. It lives in the engine
// thread, steps the stack every 100 ms, sends the engine's requests and
// answers, turns the stack's events into SipQtNotifier signals and runs a
// small Digest registrar.
class SipHandler : public QObject
{
    Q_OBJECT

public:
    enum Status {
        UnderConstruction = 0,
        StackNotCreated = 1,
        Running = 2,
        ShutdownRequested = 3,
        Stopped = 4,
        ShutdownFailed = 5
    };

    enum ParamRequestKind { LIST_ALLOWED = 1, LIST_MANUAL = 2, DISALLOW = 3, UNSET_MANUAL = 4 };

    explicit SipHandler(SipLinePool* lines);
    ~SipHandler() override;

    int getStatus() const;
    SipQtNotifier* notifier() const;
    void setDebugLevel(int level);
    void setActiveAccount(int index);
    void enableDoNotDisturb(bool on);
    void enableOptionsKeepalive(bool on);
    void setUserAgentString(const QString& text);
    void requestShutdown();
    void sendByeToAllCalls();

    nua_handle_t* createHandle(const QString& from, const QString& to);
    nua_handle_t* createAccountHandle(SipAccount* account, const QString& to);
    void sendInvite(nua_handle_t* handle, const QString& sdp, const QString& proxy);
    void sendOK(int line, const QString& sdp);
    void sendSessionProgress(nua_handle_t* handle, const QString& sdp);
    void sendBusy(nua_handle_t* handle, int status);
    void sendRedirect(nua_handle_t* handle, const QString& contact);
    void sendRefer(nua_handle_t* handle, const QString& target);
    void sendInfo(nua_handle_t* handle, const QString& payload, const QString& contentType);
    void sendBye(nua_handle_t* handle);
    void sendCancel(nua_handle_t* handle);
    void sendMessage(SipAccount* account, const QString& to, const QString& text);

    void sendRegister(SipAccount* account, bool realmQualifiedUser);
    void sendUnregister(SipAccount* account);
    // The REGISTERs sent again after failures; tests drive its timers.
    RegisterRetry* registerRetry() const { return m_registerRetry; }
    // What gives the memory of a burst of requests back; tests end its
    // periods.
    RequestBurstWatch* requestBurstWatch() const { return m_requestBurst; }
    // What keeps the connections to the SIP port within bounds; tests
    // shorten its bounds.
    SipConnectionGuard* connectionGuard() const { return m_connectionGuard; }

    void enableMethod(const QString& method);
    void disableMethod(const QString& method);
    void requestAllowedMethods();
    void requestManualMethods();
    void enableManualInfoResponse(bool on);
    void enableManualMessageResponse(bool on);
    void respondToInfo(int messageId, int status, const QString& payload, const QString& contentType);
    void respondToMessage(int messageId, int status, const QString& payload, const QString& contentType);

    // The Diversion header that goes with a 302 for this local address.
    static QByteArray diversionHeader(const sip_to_t* local);
    // The credentials text for a Digest challenge of this realm (as written in
    // the challenge, quotes included).
    static QByteArray digestCredentials(const QByteArray& realm, const QString& user,
                                        const QString& password, bool realmQualifiedUser);
    // Removes every occurrence of a method from a method list text.
    static QByteArray removeMethod(const QByteArray& list, const QByteArray& method);
    // Whether an answer to a REGISTER of the account lists our contact
    // among the registrar's bindings.
    static bool listsOwnContact(const SipAccount* account, sip_t const* sip);
    // Whether an SDP body carries this attribute line ("a=inactive").
    static bool sdpHasAttribute(const QByteArray& sdp, const char* attribute);
    // An SDP text as a message body: Latin-1, its last line ended by CRLF
    // as every SDP line must be (the call lines' texts may end without).
    static QByteArray sdpBody(const QString& sdp);
    // The offer of a re-INVITE asking for a hold state (hold requested:
    // sendonly, inactive requested: inactive, else sendrecv) made from the
    // call's negotiated description.
    static QString holdOffer(const QString& negotiatedSdp, int holdState);

    static void eventCallback(nua_event_t event, int status, char const* phrase, nua_t* nua,
                              nua_magic_t* magic, nua_handle_t* nh, nua_hmagic_t* hmagic,
                              sip_t const* sip, tagi_t tags[]);

public slots:
    void handleIncomingMessages();
    void registerTimeout();
    void sipRaceCancelAckTimeout(int line);

private:
    struct ParamRequest {
        int kind;
        QString method;
    };

    struct ManualResponse {
        nua_handle_t* handle;
        nua_saved_event_t savedEvent[1];
        int line;
        // The line was taken for this request alone (not a call's line).
        bool ownLine;
    };

    void log(int level, const char* format, ...) const
#ifdef __GNUC__
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    QList<SipAccount*> accounts() const;
    void queueParamRequest(int kind, const QString& method);
    void destroyStack();
    su_root_t* createRoot();

    void dispatchEvent(nua_event_t event, int status, char const* phrase, nua_handle_t* nh,
                       sip_t const* sip, tagi_t tags[]);
    void handleIncomingInvite(int line, int status, nua_handle_t* nh, sip_t const* sip);
    void handleIncomingReInvite(int line, int status, nua_handle_t* nh, sip_t const* sip);
    void handleIncomingUpdate(int line, int status, nua_handle_t* nh, sip_t const* sip);
    // Answers a new description of a call's media, from a re-INVITE or an
    // UPDATE: 200 with our answer once the media follow it, 488 when they
    // cannot.
    // True when it was answered 200.
    bool answerOfferInCall(int line, nua_handle_t* nh, const QByteArray& body);
    void handleIncomingRegister(int line, int status, char const* phrase, nua_handle_t* nh,
                                sip_t const* sip);
    void handleCallActive(int line);
    void handleIncomingInfo(int line, int status, nua_handle_t* nh, sip_t const* sip);
    void handleIncomingMessage(int line, bool ownLine, nua_handle_t* nh, sip_t const* sip);
    void handleIncomingRefer(int line, nua_handle_t* nh, sip_t const* sip, tagi_t tags[]);
    void refuseReferOutsideDialog(nua_handle_t* nh, int status);
    void handleIncomingAck(int line, nua_handle_t* nh, sip_t const* sip);
    // The peer's answer to the offer we sent in the 200 of its INVITE (the
    // call's first answer) or of its re-INVITE without an offer.
    void takeAnswerInAck(int line, sip_t const* sip, bool firstAnswer);
    void handleParamRequests(tagi_t tags[]);
    void handleInviteResponse(int line, int status, nua_handle_t* nh, sip_t const* sip,
                              const ReInviteGate::Answer& answer);
    void handleReInviteResponse(int line, int status, sip_t const* sip, const ReInviteGate::Answer& answer);
    // The answer to a re-INVITE the stack sent on its own (a session refresh).
    void handleRefreshResponse(int line, int status, sip_t const* sip);
    // The far end's offer in the 2xx to the stack's refresh that carried
    // none: the ACK carries our answer (RFC 3261, 13.2.2.4).
    void answerOfferInRefresh(int line, nua_handle_t* nh, sip_t const* sip);
    // Hands a re-INVITE of ours to the stack.
    void inviteInCall(nua_handle_t* handle, const QByteArray& body);
    // Sends the re-INVITE of the call that waited, once its dialog is free.
    void sendWaitingReInvite(nua_handle_t* nh);
    // Keeps the far end's Contact and the route set of a call's dialog; for
    // a call placed here the route set is the answer's Record-Route in
    // reverse order (RFC 3261, 12.1.2).
    void keepDialog(nua_handle_t* nh, sip_t const* sip, bool placedHere);
    // The far end answered a re-INVITE 408 or 481: the dialog is gone for
    // the stack, which ends it without a BYE (RFC 3261, 12.2.1.2). The far
    // end, or a proxy answering for it, may still hold the call: a BYE goes
    // from the kept dialog.
    void byeLostDialog(nua_handle_t* nh, sip_t const* sip);
    void handleRegisterResponse(SipAccount* account, int index, int status, char const* phrase,
                                nua_handle_t* nh, sip_t const* sip);
    void handleInfoResponse(int line, int status, nua_handle_t* nh, sip_t const* sip);
    void handleReferResponse(int line, int status, char const* phrase, nua_handle_t* nh, sip_t const* sip);
    // Answers with the credentials of the account given, or of the active
    // account when none is.
    void answerDigestChallenge(nua_handle_t* handle, sip_t const* sip, int status, SipAccount* account = nullptr);
    // Whether the account's REGISTER travels over TCP, as far as known.
    bool registersOverTcp(SipAccount* account) const;
    // An answer to the account's REGISTER: true when it shows the REGISTER
    // went over TCP with a contact that did not say so, and the REGISTER has
    // been sent again with one that does.
    bool followRegisterTransport(SipAccount* account, sip_t const* sip);
    // The un-REGISTER of the account got its final answer.
    void unregistrationEnded(SipAccount* account);
    // The shutdown's un-REGISTERs have not all been answered in time: the
    // ones still open are given up.
    void abandonOpenRequests();
    void shortenTransactions();
    void shutdownStack();
    QByteArray buildDigestChallenge(sip_t const* sip);
    void holdManualResponse(nua_handle_t* nh, int line, bool ownLine, bool isInfo);
    void respondToHeld(int messageId, int status, const QString& payload, const QString& contentType,
                       bool isMessage);
    bool negotiateOrRestore(int line, const QByteArray& body);
    void pauseAudio(int line, bool pause);

    // Notes the connection the request being handled came on, when it came
    // on one, as used by the call of that handle.
    void noteCallConnection(nua_handle_t* nh);
    // The peers of the connections that calls still on a line use.
    QSet<QByteArray> connectionsInUse();

    void formatFrom(sip_t const* sip);
    void formatTo(sip_t const* sip);
    void setLineCallTexts(int line, sip_t const* sip);

    QTimer* m_pumpTimer = nullptr;
    QTimer* m_shutdownDeadline = nullptr;
    // Accounts whose un-REGISTER of the shutdown waits for its final answer.
    QSet<SipAccount*> m_unregistering;
    // Accounts whose un-REGISTER was challenged and answered once.
    QSet<SipAccount*> m_unregisterChallenged;
    RegisterRetry* m_registerRetry = nullptr;
    RequestBurstWatch* m_requestBurst = nullptr;
    QList<ParamRequest*> m_paramRequests;
    QMutex m_requestMutex;
    QMutex m_manualResponseMutex;
    QMap<int, ManualResponse*> m_manualResponses;
    nua_handle_t* m_registerHandle = nullptr;
    su_root_t* m_root = nullptr;
    // The root is a source of this thread's GLib event loop (not stepped).
    bool m_rootInEventLoop = false;
    nua_t* m_nua = nullptr;
    auth_mod_t* m_authModule = nullptr;
    int m_activeAccount = 0;
    int m_messageCounter = 0;
    bool m_doNotDisturb = false;
    bool m_manualInfoResponse = false;
    bool m_manualMessageResponse = false;
    bool m_optionsKeepalive = true;
    int m_status = UnderConstruction;
    QByteArray m_fromText;
    QByteArray m_toText;
    QByteArray m_registeredContact;
    EngineSettings* m_settings = nullptr;
    InternalLogger* m_logger = nullptr;
    SipStackLog* m_stackLog = nullptr;
    // The name servers the stack resolves with, and the timer that keeps
    // them following the system's.
    StackResolverFile* m_resolverFile = nullptr;
    // The one name server the stack asks.
    StackNameRelay* m_nameRelay = nullptr;
    SipConnectionGuard* m_connectionGuard = nullptr;
    // Accounts whose REGISTER was seen to travel over TCP although their
    // addresses do not say so (found through DNS SRV).
    QSet<SipAccount*> m_registeredOverTcp;
    // The peers of the connections each call's requests came on.
    QMap<nua_handle_t*, QSet<QByteArray>> m_callConnections;
    QTimer* m_resolverRefresh = nullptr;
    SipLinePool* m_lines = nullptr;
    SipQtNotifier* m_notifier = nullptr;
    // Lines whose re-INVITE without SDP was answered with our offer: the
    // peer's answer arrives in the ACK.
    QList<int> m_offerInAck;
    // When the engine's re-INVITEs of each call may go, and what the
    // answers to a call's INVITEs answer.
    ReInviteGate m_reInvites;
    // Calls whose 2xx answers to INVITEs are acknowledged here, not by the
    // stack: those the stack refreshes with a re-INVITE without an offer,
    // whose 2xx then brings the far end's offer, to be answered in the ACK.
    QSet<nua_handle_t*> m_acknowledgedHere;
    // Handles of REFERs refused outside any dialog, kept until the stack's
    // own NOTIFY of their subscription is over.
    QSet<nua_handle_t*> m_refusedRefers;
    // Where each call's in-dialog requests go (the far end's Contact) and
    // the proxies they pass (its route set, as the request's Route), kept
    // from the call's start: a 408 or 481 to a re-INVITE makes the stack
    // drop the dialog without a BYE, which is then sent from these.
    struct KeptDialog {
        QByteArray target;
        QByteArray route;
    };
    QHash<nua_handle_t*, KeptDialog> m_keptDialogs;
    // Handles of those BYEs, destroyed once answered.
    QSet<nua_handle_t*> m_lostDialogByes;
};

#endif // SIPHANDLER_H
