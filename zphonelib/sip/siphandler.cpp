#include "siphandler.h"

#include "enginesettings.h"
#include "externallogger.h"
#include "internallogger.h"
#include "logging/enginetraces.h"
#include "registerretry.h"
#include "requestburstwatch.h"
#include "sipaccount.h"
#include "sipconnectionguard.h"
#include "siplinepool.h"
#include "sipqtnotifier.h"
#include "sipstacklog.h"
#include "stacknamerelay.h"
#include "stackresolverfile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <sofia-sip/auth_module.h>
#include <sofia-sip/msg_addr.h>
#include <sofia-sip/nta_tag.h>
#include <sofia-sip/nua_tag.h>
#include <sofia-sip/sip_header.h>
#include <sofia-sip/sip_status.h>
#include <sofia-sip/sresolv.h>
#include <sofia-sip/su_glib.h>
#include <sofia-sip/su_string.h>
#include <sofia-sip/su_tag_io.h>
#include <sofia-sip/tport_tag.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

const char SdpContentType[] = "application/sdp";
// Lifetime of the un-REGISTERs and BYEs sent while shutting down.
constexpr unsigned ShutdownTransactionMs = 2000;
// How long the shutdown waits for the final answers to its un-REGISTERs
// (its own ones have ended by then, by an answer or by their lifetime).
constexpr int ShutdownDeadlineMs = 2000;
// A TCP connection whose request stops halfway is closed after this long
// (strangers may open them by the hundred, each taking a descriptor).
constexpr unsigned IncompleteRequestMs = 10000;
// The stack never closes a connection for being idle: it cannot tell the
// one a call came in on (its caller, behind NAT, reachable on it alone)
// from a stranger's. Idle connections accepted on the SIP port are the
// connection guard's, which knows the calls' ones.
constexpr unsigned NeverIdle = UINT_MAX;
// How often the stack's resolver configuration and the relay's name servers
// are compared with the system's.
constexpr int ResolverRefreshMs = 1000;
// The shortest session interval accepted from a peer, in seconds.
constexpr unsigned MinSessionIntervalS = 90;

QByteArray latin1(const QString& text)
{
    return text.toLatin1();
}

} // namespace

SipHandler::SipHandler(SipLinePool* lines)
    : QObject(nullptr)
    , m_lines(lines)
{
    m_settings = EngineSettings::instance();
    const int udpPort = m_settings->getLocalUdpPort();
    const QString localIp = m_settings->getLocalIpAddress();
    const int stackDebug = m_settings->getSipStackDebugLevel();

    m_notifier = new SipQtNotifier();
    m_pumpTimer = new QTimer(this);
    m_shutdownDeadline = new QTimer(this);
    m_shutdownDeadline->setSingleShot(true);
    connect(m_shutdownDeadline, &QTimer::timeout, this, &SipHandler::abandonOpenRequests);
    m_registerRetry = new RegisterRetry(this);
    connect(m_registerRetry, &RegisterRetry::due, this, [this](SipAccount* account) {
        if (accounts().contains(account) && m_status == Running)
            sendRegister(account, account->getRealmQualifiedUser());
    });
    m_requestBurst = new RequestBurstWatch(this);
    connect(m_requestBurst, &RequestBurstWatch::memoryReleased, this, [this](int requests) {
        log(1000, "A burst of %d requests is over: its memory was given back", requests);
    });
    m_logger = new InternalLogger();
    m_logger->setModuleName(QStringLiteral("SIP"));
    m_logger->setDebugLevel(10000);
    if (ExternalLogger* writer = ExternalLogger::processWriter(ExternalLogger::General))
        m_logger->addExternalLogger(writer);
    m_stackLog = new SipStackLog(m_logger);

    // The stack reads its debug levels from the environment when it starts.
    const QByteArray level = QByteArray::number(stackDebug);
    for (const char* name : { "NTA_DEBUG", "TPORT_DEBUG", "NUA_DEBUG", "SOA_DEBUG" })
        qputenv(name, level);

    const QByteArray bindAddress = "sip:" + latin1(localIp) + ":" + QByteArray::number(udpPort);

    su_init();
    m_root = createRoot();
    log(1000, "Binding UA to %s", bindAddress.constData());

    // The stack asks the relay, which asks the system's name servers.
    m_nameRelay = new StackNameRelay(this);
    connect(m_nameRelay, &StackNameRelay::lookupFailed, this, [this](const QByteArray& name) {
        log(100, "Name lookup of %s failed: no name server can be reached", name.constData());
    });
    if (m_nameRelay->port() == 0)
        log(100, "No name relay on the loopback: SIP lookups ask the name servers that can be reached now");
    m_resolverFile = new StackResolverFile(QStringLiteral("/etc/resolv.conf"), m_nameRelay->port());
    m_nameRelay->setServers(m_resolverFile->systemServers());
    const QByteArray resolverPath = m_resolverFile->path();
    if (!m_resolverFile->serversLeftOut().isEmpty())
        log(100, "Name servers out of reach, left out of SIP lookups: %s",
            m_resolverFile->serversLeftOut().join(' ').constData());
    if (m_root) {
        m_nua = nua_create(m_root, &SipHandler::eventCallback, reinterpret_cast<nua_magic_t*>(this),
                           NTATAG_USE_SRV(1), NTATAG_USE_NAPTR(0), NUTAG_URL(bindAddress.constData()),
                           AUTHTAG_QOP("auth"),
                           TAG_IF(!resolverPath.isEmpty(), SRESTAG_RESOLV_CONF(resolverPath.constData())),
                           // The call lines negotiate the media themselves; the
                           // stack's own offer/answer layer would parse every
                           // remote SDP before they could check it.
                           NUTAG_MEDIA_ENABLE(0), TPTAG_TIMEOUT(IncompleteRequestMs), TPTAG_IDLE(NeverIdle),
                           // The shortest session interval a peer may ask for
                           // (RFC 4028): PBXs ask for 90 s, and the stack's
                           // own 120 refused such a call with 422 and turned
                           // down the peer's refreshes of one it had accepted.
                           NUTAG_MIN_SE(MinSessionIntervalS),
                           // The built-in registrar answers REGISTER itself, so
                           // the stack must pass them up instead of refusing
                           // them. REFER is answered here too: only one inside a
                           // call can be carried out. Given with the stack's
                           // creation, they hold from the first request on (set
                           // afterwards, a REFER in the first moments was
                           // accepted by the stack itself).
                           NUTAG_USER_AGENT("ORX"), NUTAG_ALLOW("REGISTER"), NUTAG_APPL_METHOD("REGISTER"),
                           NUTAG_APPL_METHOD("REFER"),
                           // An UPDATE may carry a new description of the
                           // call's media, answered as a re-INVITE's is; the
                           // stack would accept it without looking at it.
                           NUTAG_APPL_METHOD("UPDATE"), TAG_END());
    }
    if (!m_nua) {
        m_status = StackNotCreated;
        return;
    }

    m_status = Running;
    // A stack driven by this thread's event loop needs no stepping; the slow
    // timer then only notices the end of a shutdown that nothing else reports.
    m_pumpTimer->start(m_rootInEventLoop ? 1000 : 100);
    // The built-in registrar's password file lives beside the engine's
    // settings, never in whatever folder the process was started from.
    // Without it the registrar still challenges, and accepts no one.
    const QString passwordFile = m_settings->getConfigFolder() + QStringLiteral("db.txt");
    const QByteArray passwordPath = QFile::encodeName(passwordFile);
    const bool havePasswords = QFileInfo(passwordFile).isFile();
    if (!havePasswords)
        log(1000, "No password file %s: the built-in registrar accepts no REGISTER", passwordPath.constData());
    m_authModule = auth_mod_create(m_root, AUTHTAG_METHOD("Digest"), AUTHTAG_ALGORITHM("MD5"),
                                   TAG_IF(havePasswords, AUTHTAG_DB(passwordPath.constData())), TAG_END());
    connect(m_pumpTimer, &QTimer::timeout, this, &SipHandler::handleIncomingMessages);
    m_connectionGuard = new SipConnectionGuard(udpPort, this);
    m_connectionGuard->setConnectionsInUse([this]() { return connectionsInUse(); });
    connect(m_connectionGuard, &SipConnectionGuard::connectionsShut, this, [this](int count) {
        log(100, "%d TCP connections to the SIP port shut (nothing brought in time, or too many)", count);
    });
    m_resolverRefresh = new QTimer(this);
    connect(m_resolverRefresh, &QTimer::timeout, this, [this]() {
        const bool written = m_resolverFile->refresh();
        m_nameRelay->setServers(m_resolverFile->systemServers());
        if (!written)
            return;
        const QList<QByteArray> leftOut = m_resolverFile->serversLeftOut();
        if (leftOut.isEmpty())
            log(1000, "Name servers for SIP lookups: as the system's");
        else
            log(100, "Name servers out of reach, left out of SIP lookups: %s", leftOut.join(' ').constData());
    });
    m_resolverRefresh->start(ResolverRefreshMs);
    connect(m_lines, &SipLinePool::sigLineReportsLateCancelAck, this, &SipHandler::sipRaceCancelAckTimeout);
}

SipHandler::~SipHandler()
{
    m_nua = nullptr;
    log(1000, "SipHandler deleted");
    m_pumpTimer->stop();
    m_shutdownDeadline->stop();
    if (m_resolverRefresh)
        m_resolverRefresh->stop();
    {
        QMutexLocker locker(&m_manualResponseMutex);
        for (ManualResponse* held : qAsConst(m_manualResponses)) {
            nua_destroy_event(held->savedEvent);
            delete held;
        }
        m_manualResponses.clear();
    }
    {
        QMutexLocker locker(&m_requestMutex);
        qDeleteAll(m_paramRequests);
        m_paramRequests.clear();
    }
    if (m_root)
        destroyStack();
    delete m_pumpTimer;
    m_pumpTimer = nullptr;
    delete m_resolverFile;
    delete m_stackLog;
    delete m_logger;
    delete m_notifier;
}

void SipHandler::log(int level, const char* format, ...) const
{
    if (!m_logger)
        return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_logger->log(level, "%s", buffer);
}

QList<SipAccount*> SipHandler::accounts() const
{
    return m_settings->getSipAccounts();
}

int SipHandler::getStatus() const
{
    return m_status;
}

SipQtNotifier* SipHandler::notifier() const
{
    return m_notifier;
}

void SipHandler::setDebugLevel(int level)
{
    m_logger->setDebugLevel(level);
}

void SipHandler::setActiveAccount(int index)
{
    log(1000, "Active SIP account is now: %d", index);
    m_activeAccount = index;
}

void SipHandler::enableDoNotDisturb(bool on)
{
    log(10000, "Global SIP DND status is now: %d", on);
    m_doNotDisturb = on;
}

void SipHandler::enableOptionsKeepalive(bool on)
{
    log(10000, "Use of SIP OPTIONS KA is now: %d", on);
    m_optionsKeepalive = on;
}

void SipHandler::setUserAgentString(const QString& text)
{
    if (m_nua)
        nua_set_params(m_nua, SIPTAG_USER_AGENT_STR(latin1(text).constData()), TAG_END());
}

su_root_t* SipHandler::createRoot()
{
    // Where this thread runs GLib's event loop (Qt's dispatcher on Linux),
    // the stack's sockets and timers become a source of that loop: a request
    // is handled as soon as it arrives, and an idle stack never wakes the
    // thread. Elsewhere the stack is stepped by the pump timer.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && dispatcher->inherits("QEventDispatcherGlib")) {
        GMainContext* context = g_main_context_get_thread_default();
        if (!context && QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread())
            context = g_main_context_default();
        if (context) {
            if (su_root_t* root = su_glib_root_create(nullptr)) {
                GSource* source = su_glib_root_gsource(root);
                if (source && g_source_attach(source, context) != 0) {
                    m_rootInEventLoop = true;
                    return root;
                }
                su_root_destroy(root);
            }
        }
    }
    m_rootInEventLoop = false;
    return su_root_create(nullptr);
}

void SipHandler::handleIncomingMessages()
{
    if (m_root && m_status != Stopped && !m_rootInEventLoop)
        su_root_step(m_root, 0);
    if (m_root && (m_status == Stopped || m_status == ShutdownFailed)) {
        qCDebug(EngineTraces::sip) << " Destroying SOFIA stuff " << QThread::currentThread();
        m_pumpTimer->stop();
        disconnect(m_pumpTimer, &QTimer::timeout, this, &SipHandler::handleIncomingMessages);
        destroyStack();
        emit m_notifier->sipShutdownDone();
    }
}

void SipHandler::destroyStack()
{
    if (m_authModule) {
        auth_mod_destroy(m_authModule);
        m_authModule = nullptr;
    }
    // Handles die with the stack: let go of those that accounts and lines
    // still hold, so that nobody destroys them again afterwards.
    for (SipAccount* account : accounts())
        account->setRegistrationHandle(nullptr);
    for (int line = 0; line < m_lines->usableLines(); ++line) {
        if (m_lines->sipHandle(line))
            m_lines->setSipHandle(line, nullptr);
    }
    m_registerHandle = nullptr;
    m_refusedRefers.clear();
    m_callConnections.clear();
    m_reInvites.clear();
    m_acknowledgedHere.clear();
    m_keptDialogs.clear();
    m_lostDialogByes.clear();
    if (m_nua)
        nua_destroy(m_nua);
    m_nua = nullptr;
    if (m_rootInEventLoop) {
        // The event loop's context holds the source: take it out before the
        // root that it dispatches to is freed.
        if (GSource* source = su_glib_root_gsource(m_root))
            g_source_destroy(source);
        m_rootInEventLoop = false;
    }
    su_root_destroy(m_root);
    m_root = nullptr;
    su_deinit();
}

void SipHandler::noteCallConnection(nua_handle_t* nh)
{
    msg_t* request = nua_current_request(m_nua);
    const su_addrinfo_t* info = request ? msg_addrinfo(request) : nullptr;
    if (!info || info->ai_protocol != IPPROTO_TCP)
        return;
    su_sockaddr_t peer;
    socklen_t length = sizeof peer;
    if (msg_get_address(request, &peer, &length) != 0)
        return;
    const QByteArray name = SipConnectionGuard::peerName(&peer.su_sa);
    if (!name.isEmpty())
        m_callConnections[nh].insert(name);
}

QSet<QByteArray> SipHandler::connectionsInUse()
{
    QSet<QByteArray> peers;
    for (auto it = m_callConnections.begin(); it != m_callConnections.end();) {
        if (m_lines->findLineBySipHandle(it.key()) < 0) {
            it = m_callConnections.erase(it);
        } else {
            peers.unite(it.value());
            ++it;
        }
    }
    return peers;
}

void SipHandler::registerTimeout()
{
    log(1000, "A REGISTER timed out... resending");
    if (SipAccount* account = qobject_cast<SipAccount*>(sender()))
        sendRegister(account, false);
}

void SipHandler::shortenTransactions()
{
    // The stack shuts down once its last transaction has ended. A registrar
    // or peer that never answers would keep an un-REGISTER or BYE alive for
    // 64 * T1 (32 s) and the user quitting would wait that long: the
    // requests of the shutdown get a short lifetime of their own.
    nua_set_params(m_nua, NTATAG_SIP_T1X64(ShutdownTransactionMs), TAG_END());
}

void SipHandler::requestShutdown()
{
    log(10000, "SipHandler::requestShutdown()");
    shortenTransactions();
    m_registerRetry->stopAll();
    m_status = ShutdownRequested;
    // The un-REGISTERs are seen through before the stack shuts down: once
    // it does, it reports nothing more of them, and a registrar's
    // challenge could no longer be answered with the account's
    // credentials.
    m_unregistering.clear();
    for (SipAccount* account : accounts()) {
        sendUnregister(account);
        if (account->getRegistrationHandle())
            m_unregistering.insert(account);
    }
    if (m_unregistering.isEmpty())
        shutdownStack();
    else
        m_shutdownDeadline->start(ShutdownDeadlineMs);
}

void SipHandler::unregistrationEnded(SipAccount* account)
{
    if (m_status != ShutdownRequested || !m_unregistering.remove(account) || !m_unregistering.isEmpty())
        return;
    m_shutdownDeadline->stop();
    shutdownStack();
}

void SipHandler::abandonOpenRequests()
{
    if (m_status != ShutdownRequested || m_unregistering.isEmpty())
        return;
    // A registrar that does not answer (its host gone), or an un-REGISTER
    // sent before the shutdown with the usual lifetime of 32 s: the user
    // quitting or logging off does not wait for it.
    log(100, "No final answer to the un-REGISTER of %d account(s) within %d ms: giving it up",
        int(m_unregistering.size()), ShutdownDeadlineMs);
    m_unregistering.clear();
    shutdownStack();
}

void SipHandler::shutdownStack()
{
    // The registrations go with their handles (and with them any request
    // still open on them), so the stack's shutdown does not send an
    // un-REGISTER of its own that nobody could answer a challenge of.
    for (SipAccount* account : accounts()) {
        nua_handle_t* handle = account->getRegistrationHandle();
        if (!handle)
            continue;
        account->setRegistrationHandle(nullptr);
        nua_handle_destroy(handle);
    }
    m_registerHandle = nullptr;
    // A call given up before its answer keeps its INVITE open until the far
    // end's final answer, which a callee that never answered may hold back
    // for half a minute (a proxy still trying it): the stack's shutdown
    // would wait for it, and the user quitting or logging off with it. The
    // CANCEL has gone; the call's handle goes now.
    for (int line = 0; line < m_lines->usableLines(); ++line) {
        const int status = m_lines->lineStatus(line);
        nua_handle_t* handle = m_lines->sipHandle(line);
        if (!handle || (status != SipLinePool::CancelSent && status != SipLinePool::CancelSentSessionProgress))
            continue;
        log(1000, "Line %d still waits for the answer to its cancelled INVITE: given up for the shutdown", line);
        m_lines->setSipHandle(line, nullptr);
        nua_handle_destroy(handle);
    }
    nua_shutdown(m_nua);
}

void SipHandler::sendByeToAllCalls()
{
    // The calls' BYEs are the first requests of the shutdown.
    shortenTransactions();
    for (int line = 0; line < m_lines->usableLines(); ++line) {
        if (m_lines->lineStatus(line) == SipLinePool::AudioCallInProgress)
            nua_bye(m_lines->sipHandle(line), TAG_END());
    }
}

nua_handle_t* SipHandler::createHandle(const QString& from, const QString& to)
{
    if (!m_nua)
        return nullptr;
    return nua_handle(m_nua, nullptr, SIPTAG_TO_STR(latin1(to).constData()),
                      SIPTAG_FROM_STR(latin1(from).constData()), TAG_END());
}

nua_handle_t* SipHandler::createAccountHandle(SipAccount* account, const QString& to)
{
    if (!m_nua || !account)
        return nullptr;
    return nua_handle(m_nua, nullptr, NUTAG_M_USERNAME(latin1(account->getUserName()).constData()),
                      SIPTAG_TO_STR(latin1(to).constData()),
                      SIPTAG_FROM_STR(latin1(account->getFromAddress()).constData()), TAG_END());
}

void SipHandler::sendInvite(nua_handle_t* handle, const QString& sdp, const QString& proxy)
{
    const QByteArray body = sdpBody(sdp);
    const int line = handle ? m_lines->findLineBySipHandle(handle) : -1;
    // A call answered here is reported in conversation only once the
    // caller's ACK has come; a hold asked before belongs to its dialog all
    // the same, and is no new call.
    const int status = line >= 0 ? m_lines->lineStatus(line) : SipLinePool::LineAvailable;
    if (line >= 0
        && (status == SipLinePool::AudioCallInProgress
            || ((status == SipLinePool::LineReserved || status == SipLinePool::LineSessionProgress)
                && m_reInvites.isAnsweredHere(handle)))) {
        // A hold, resume or inactive request of a call: it goes once the
        // call's dialog has nothing else open.
        if (m_reInvites.ask(handle, m_lines->holdStatus(line)))
            inviteInCall(handle, body);
        else
            log(1000, "The re-INVITE of line %d waits until the call has no other request open", line);
        return;
    }
    m_reInvites.newCall(handle);
    if (proxy.isEmpty()) {
        nua_invite(handle, NUTAG_AUTOANSWER(0), SIPTAG_CONTENT_TYPE_STR(SdpContentType),
                   SIPTAG_PAYLOAD_STR(body.constData()), TAG_END());
    } else {
        const QByteArray proxyText = latin1(proxy);
        nua_invite(handle, NTATAG_DEFAULT_PROXY(proxyText.constData()), NUTAG_AUTOANSWER(0),
                   SIPTAG_CONTENT_TYPE_STR(SdpContentType), SIPTAG_PAYLOAD_STR(body.constData()), TAG_END());
    }
}

void SipHandler::inviteInCall(nua_handle_t* handle, const QByteArray& body)
{
    nua_invite(handle, NUTAG_AUTOANSWER(0), SIPTAG_CONTENT_TYPE_STR(SdpContentType),
               SIPTAG_PAYLOAD_STR(body.constData()), TAG_END());
}

void SipHandler::sendWaitingReInvite(nua_handle_t* nh)
{
    if (!nh)
        return;
    const std::optional<int> holdState = m_reInvites.release(nh);
    if (!holdState)
        return;
    const int line = m_lines->findLineBySipHandle(nh);
    if (line < 0 || m_lines->lineStatus(line) != SipLinePool::AudioCallInProgress) {
        // The call is ending: its end is what the application hears of.
        m_reInvites.callEnded(nh);
        return;
    }
    // An answer that came meanwhile (to an earlier request of ours) may
    // have settled the line's hold state: it asks again for this one.
    if (m_lines->holdStatus(line) != *holdState)
        m_lines->setHoldStatus(line, *holdState);
    // Made now, from the description the call has now (the far end may
    // have changed it while the request waited).
    log(1000, "The re-INVITE of line %d that waited goes now", line);
    inviteInCall(nh, sdpBody(holdOffer(m_lines->negotiatedSdp(line), *holdState)));
}

QString SipHandler::holdOffer(const QString& negotiatedSdp, int holdState)
{
    QString sdp = negotiatedSdp;
    QString attribute;
    if (holdState == SipLinePool::HoldRequested)
        attribute = QStringLiteral("\r\na=sendonly");
    else if (holdState == SipLinePool::InactiveRequested)
        attribute = QStringLiteral("\r\na=inactive");
    else
        attribute = QStringLiteral("\r\na=sendrecv");
    static const QRegularExpression direction(
        QStringLiteral("\\b(\r\na=sendonly|\r\na=sendrecv|\r\na=recvonly|\r\na=inactive)\\b"));
    if (sdp.contains(direction)) {
        sdp.replace(direction, attribute);
    } else {
        // The attribute becomes the last line: after the description's own
        // final line break it would leave an empty line and end unterminated,
        // which peers read as a broken description.
        if (sdp.endsWith(QLatin1String("\r\n")))
            sdp.chop(2);
        sdp += attribute + QLatin1String("\r\n");
    }
    return sdp;
}

void SipHandler::sendOK(int line, const QString& sdp)
{
    const QByteArray body = sdpBody(sdp);
    nua_handle_t* handle = m_lines->sipHandle(line);
    // Until the caller's ACK the INVITE is still open: a hold asked
    // meanwhile would cross our 200 (RFC 3261, 14.1), and the caller or a
    // proxy would refuse it. It waits for the ACK. Marked before the 200
    // goes, so that the ACK cannot come first.
    if (handle)
        m_reInvites.callAnsweredHere(handle);
    nua_respond(handle, 200, "Ok", NUTAG_AUTOANSWER(0),
                TAG_IF(!body.isEmpty(), SIPTAG_CONTENT_TYPE_STR(SdpContentType)),
                TAG_IF(!body.isEmpty(), SIPTAG_PAYLOAD_STR(body.constData())), TAG_END());
}

void SipHandler::sendSessionProgress(nua_handle_t* handle, const QString& sdp)
{
    log(1000, "Sending a SIP 183 message");
    const QByteArray body = sdpBody(sdp);
    nua_respond(handle, 183, sip_183_Session_progress, TAG_IF(!body.isEmpty(), SIPTAG_CONTENT_TYPE_STR(SdpContentType)),
                TAG_IF(!body.isEmpty(), SIPTAG_PAYLOAD_STR(body.constData())), TAG_END());
}

void SipHandler::sendBusy(nua_handle_t* handle, int status)
{
    log(1000, "Sending a SIP 4xx message: %d", status);
    nua_respond(handle, status, sip_status_phrase(status), TAG_END());
}

QByteArray SipHandler::diversionHeader(const sip_to_t* local)
{
    QByteArray text = "Diversion: <sip:";
    if (local && local->a_url->url_user)
        text += local->a_url->url_user;
    text += "@";
    if (local && local->a_url->url_host)
        text += local->a_url->url_host;
    if (local && local->a_url->url_port && *local->a_url->url_port)
        text += QByteArray(":") + local->a_url->url_port;
    text += ">;reason=unconditional";
    return text;
}

void SipHandler::sendRedirect(nua_handle_t* handle, const QString& contact)
{
    const QByteArray diversion = diversionHeader(nua_handle_local(handle));
    nua_respond(handle, 302, "Moved Temporarily", SIPTAG_CONTACT_STR(latin1(contact).constData()),
                SIPTAG_HEADER_STR(diversion.constData()), TAG_END());
}

void SipHandler::sendRefer(nua_handle_t* handle, const QString& target)
{
    if (handle)
        m_reInvites.requestSent(handle);
    nua_refer(handle, SIPTAG_REFER_TO_STR(latin1(target).constData()), TAG_END());
}

void SipHandler::sendInfo(nua_handle_t* handle, const QString& payload, const QString& contentType)
{
    if (handle)
        m_reInvites.requestSent(handle);
    nua_info(handle, SIPTAG_CONTENT_TYPE_STR(latin1(contentType).constData()),
             SIPTAG_PAYLOAD_STR(latin1(payload).constData()), TAG_END());
}

void SipHandler::sendBye(nua_handle_t* handle)
{
    nua_bye(handle, TAG_END());
}

void SipHandler::sendCancel(nua_handle_t* handle)
{
    log(1000, "Sending a SIP Cancel");
    const int line = m_lines->findLineBySipHandle(handle);
    if (line < 0) {
        // No line holds the handle any more: the call ended and its line
        // went back to the pool (in the stack's thread, while a hang-up from
        // the application's found the call still ringing), and the handle
        // went with it. There is nothing to cancel, and the handle is not
        // ours to use.
        log(1000, "No line holds the handle any more: the call has already ended, no CANCEL sent");
        return;
    }
    {
        const int status = m_lines->lineStatus(line);
        if (status == SipLinePool::LineAvailable) {
            // The call ended in the stack's thread after the caller (a
            // hang-up from the application's thread, often in answer to the
            // call's end status) found it still unanswered: there is nothing
            // left to cancel.
            log(1000, "Line %d: the call has already ended, no CANCEL sent", line);
            return;
        }
        if (status == SipLinePool::LineReserved)
            m_lines->setLineStatus(line, SipLinePool::CancelSent);
        else if (status == SipLinePool::LineSessionProgress)
            m_lines->setLineStatus(line, SipLinePool::CancelSentSessionProgress);
    }
    nua_cancel(handle, TAG_END());
}

void SipHandler::sendMessage(SipAccount* account, const QString& to, const QString& text)
{
    nua_handle_t* handle = createAccountHandle(account, to);
    if (!handle)
        return;
    log(1000, "Sending a SIP MESSAGE");
    nua_message(handle, SIPTAG_CONTENT_TYPE_STR("text/plain"), SIPTAG_PAYLOAD_STR(latin1(text).constData()),
                TAG_END());
}

void SipHandler::sendRegister(SipAccount* account, bool realmQualifiedUser)
{
    if (!m_nua || !account)
        return;
    m_registerRetry->sending(account);
    account->setUseLocalContact(1);
    QByteArray proxy = latin1(account->getProxyAddress());
    const QByteArray registrar = "sip:" + latin1(account->getRegistrarAddress());
    const QByteArray user = latin1(account->getUserName());
    const QByteArray addressOfRecord = "sip:" + user + "@" + latin1(account->getRegistrarAddress());
    const int keepalive = m_optionsKeepalive ? 120000 : 0;

    nua_handle_t* handle = nua_handle(m_nua, nullptr, NUTAG_REGISTRAR(registrar.constData()),
                                      NUTAG_M_USERNAME(user.constData()),
                                      SIPTAG_TO_STR(addressOfRecord.constData()),
                                      SIPTAG_FROM_STR(addressOfRecord.constData()), TAG_END());
    if (!handle) {
        log(0, "Handle for sending the REGISTER was not created!");
        return;
    }
    m_registerHandle = handle;
    // The answer is matched to its account by this handle, and the stack may
    // take it in before nua_register returns here.
    account->setRegistrationHandle(handle);
    account->setRealmQualifiedUser(realmQualifiedUser);
    proxy.prepend("sip:");
    log(1000, "Sending REGISTER...");
    log(1000, "REGISTER string %s", addressOfRecord.constData());
    const QByteArray expires = QByteArray::number(account->getExpiration());
    // The stack listens on UDP and TCP at one address and then leaves the
    // transport out of the contact it builds: a registrar reached over TCP
    // would send its calls to that contact over UDP.
    const bool overTcp = registersOverTcp(account);
    const QByteArray contact = overTcp ? "<sip:" + user + "@" + latin1(m_settings->getLocalIpAddress()) + ":"
            + QByteArray::number(m_settings->getLocalUdpPort()) + ";transport=tcp>"
                                       : QByteArray();
    if (m_optionsKeepalive) {
        nua_register(handle, SIPTAG_EXPIRES_STR(expires.constData()), NTATAG_DEFAULT_PROXY(proxy.constData()),
                     TAG_IF(overTcp, SIPTAG_CONTACT_STR(contact.constData())), NUTAG_KEEPALIVE(keepalive), TAG_END());
    } else {
        nua_register(handle, SIPTAG_EXPIRES_STR(expires.constData()), NTATAG_DEFAULT_PROXY(proxy.constData()),
                     TAG_IF(overTcp, SIPTAG_CONTACT_STR(contact.constData())), NUTAG_KEEPALIVE(keepalive),
                     NUTAG_OUTBOUND("no-validate"), TAG_END());
    }
}

bool SipHandler::registersOverTcp(SipAccount* account) const
{
    if (m_registeredOverTcp.contains(account))
        return true;
    const QString transport = QStringLiteral(";transport=tcp");
    return account->getRegistrarAddress().contains(transport, Qt::CaseInsensitive)
        || account->getProxyAddress().contains(transport, Qt::CaseInsensitive);
}

bool SipHandler::followRegisterTransport(SipAccount* account, sip_t const* sip)
{
    // The topmost Via of an answer is the one the REGISTER went out with.
    if (!sip || !sip->sip_via || !sip->sip_via->v_protocol)
        return false;
    // Only ever towards TCP: the stack listens on both, so a contact that
    // names TCP is reached either way, and a transport that changed from
    // one answer to the next cannot make the REGISTERs chase it.
    if (!su_casematch(sip->sip_via->v_protocol, sip_transport_tcp) || registersOverTcp(account))
        return false;
    m_registeredOverTcp.insert(account);
    log(1000, "The REGISTER went over TCP: sent again with a contact that says so");
    sendRegister(account, account->getRealmQualifiedUser());
    return true;
}

void SipHandler::sendUnregister(SipAccount* account)
{
    m_registerRetry->forget(account);
    const QByteArray proxy = "sip:" + latin1(account->getProxyAddress());
    if (!account->getRegistrationHandle()) {
        log(100, "Trying to unregistering an unvalid handle");
        return;
    }
    nua_unregister(account->getRegistrationHandle(), NTATAG_DEFAULT_PROXY(proxy.constData()), TAG_END());
}

void SipHandler::queueParamRequest(int kind, const QString& method)
{
    {
        QMutexLocker locker(&m_requestMutex);
        m_paramRequests.append(new ParamRequest{ kind, method });
    }
    nua_get_params(m_nua, TAG_ANY(), TAG_END());
}

void SipHandler::enableMethod(const QString& method)
{
    nua_set_params(m_nua, NUTAG_ALLOW(latin1(method).constData()), TAG_END());
}

void SipHandler::disableMethod(const QString& method)
{
    queueParamRequest(DISALLOW, method);
}

void SipHandler::requestAllowedMethods()
{
    queueParamRequest(LIST_ALLOWED, QString());
}

void SipHandler::requestManualMethods()
{
    queueParamRequest(LIST_MANUAL, QString());
}

void SipHandler::enableManualInfoResponse(bool on)
{
    log(10000, "SIP INFO manual response is now: %d", on);
    m_manualInfoResponse = on;
    if (on)
        nua_set_params(m_nua, NUTAG_APPL_METHOD("INFO"), TAG_END());
    else
        queueParamRequest(UNSET_MANUAL, QStringLiteral("INFO"));
}

void SipHandler::enableManualMessageResponse(bool on)
{
    log(10000, "SIP MESSAGE manual response is now: %d", on);
    m_manualMessageResponse = on;
    if (on)
        nua_set_params(m_nua, NUTAG_APPL_METHOD("MESSAGE"), TAG_END());
    else
        queueParamRequest(UNSET_MANUAL, QStringLiteral("MESSAGE"));
}
