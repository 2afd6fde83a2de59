#include "devices/snomphoneapi.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "devices/actionurlserver.h"
#include "devices/snomcsta.h"
#include "devices/snomreply.h"
#include "logger.h"

SnomPhoneApi::SnomPhoneApi(const QString &extension, const QString &clientIp,
                           const QString &pbxIp, const QString &webUser,
                           const QString &webPassword, const QString &phoneIp,
                           const QString &firmware, QObject *parent)
    : PhoneApi(extension, clientIp, pbxIp, webUser, webPassword, phoneIp, firmware, parent)
{
    m_clock.start();
    setActionUrlParameters();

    m_statusTimer = new QTimer(this);
    m_statusTimer->setObjectName(QStringLiteral("statusTimer"));
    m_dtmfTimer = new QTimer(this);
    m_dtmfTimer->setObjectName(QStringLiteral("dtmfTimer"));
    connect(m_statusTimer, &QTimer::timeout, this, &SnomPhoneApi::requestPhoneStatus);
    connect(m_dtmfTimer, &QTimer::timeout, this, &SnomPhoneApi::processDTMFSequence);
    m_statusTimer->setSingleShot(true);

    requestPhoneStatus();
}

SnomPhoneApi::~SnomPhoneApi()
{
    m_statusTimer->stop();
    m_dtmfTimer->stop();
    {
        QMutexLocker lock(&m_callsIdMux);
        m_calls.clear();
    }
    m_http->disconnect(this);
    if (m_listener->isListening())
        m_listener->close();
}

qint64 SnomPhoneApi::monotonicMs() const
{
    return m_clock.elapsed();
}

bool SnomPhoneApi::isAuthorized() const
{
    return m_authorized;
}

QString SnomPhoneApi::ownDevice() const
{
    return SnomCsta::deviceId(m_extension, m_pbxIp);
}

bool SnomPhoneApi::hasCredentials() const
{
    return !m_webUser.isEmpty() && !m_webPassword.isEmpty();
}

QUrl SnomPhoneApi::phoneUrl(const QString &path, bool withCredentials) const
{
    // Credentials go in as decoded values: a password holding "/", "?",
    // "#" or "@" stays a password and cannot turn into another host.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_phoneIp);
    url.setPath(path);
    if (withCredentials) {
        url.setUserName(m_webUser, QUrl::DecodedMode);
        url.setPassword(m_webPassword, QUrl::DecodedMode);
    }
    return url;
}

QNetworkReply *SnomPhoneApi::sendGet(const QUrl &url)
{
    return m_http->get(QNetworkRequest(url));
}

QNetworkReply *SnomPhoneApi::sendCsta(const QString &document, bool latin1)
{
    QNetworkRequest request(phoneUrl(QStringLiteral("/csta"), false));
    request.setRawHeader("Content-Type", "text/xml");
    return m_http->post(request, latin1 ? document.toLatin1() : document.toUtf8());
}

bool SnomPhoneApi::stillWaiting(const QString &target, const QString &document) const
{
    const auto it = m_pending.constFind(target);
    if (it == m_pending.cend() || it->document != document || it->overtaken)
        return false;
    if (Logger *log = logger())
        *log << RVNL::TracePriority << QVariant(QString::fromLatin1(Q_FUNC_INFO))
             << QVariant(QStringLiteral("Still waiting for the phone, not sent again: ") + target) << RVNL::EndLine;
    return true;
}

QNetworkReply *SnomPhoneApi::sendCommand(const QString &target, const QString &document)
{
    if (stillWaiting(target, document))
        return nullptr;
    QNetworkReply *reply = sendCsta(document);
    m_pending.insert(target, Pending{reply, document});
    return reply;
}

QString SnomPhoneApi::callTarget(const QString &cstaId)
{
    return QStringLiteral("call ") + cstaId;
}

QString SnomPhoneApi::numberTarget(const QString &number)
{
    return QStringLiteral("number ") + number;
}

void SnomPhoneApi::phoneToldOf(const QString &cstaId, bool aboutNumbers)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it.key() == callTarget(cstaId) || (aboutNumbers && it.key().startsWith(numberTarget(QString()))))
            it->overtaken = true;
    }
}

void SnomPhoneApi::forgetPending(QNetworkReply *reply)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->reply == reply) {
            m_pending.erase(it);
            return;
        }
    }
}

void SnomPhoneApi::setActionUrlParameters()
{
    sendCsta(SnomCsta::setActionUrls(m_clientIp, false), true);
}

void SnomPhoneApi::resetActionUrlParameters()
{
    sendCsta(SnomCsta::setActionUrls(m_clientIp, true), true);
    m_resetRequested = true;
}

void SnomPhoneApi::sendKey(const QString &key)
{
    QString sent = key;
    if (key == QLatin1String("DND"))
        QTimer::singleShot(300, this, &SnomPhoneApi::requestPhoneStatus);
    else if (key == QLatin1String("#"))
        sent = QStringLiteral("%23");
    else if (key == QLatin1String("*"))
        sent = QStringLiteral("%2A");

    QUrl url = phoneUrl(QStringLiteral("/command.htm"), hasCredentials());
    url.setQuery(QStringLiteral("key=") + sent, QUrl::StrictMode);
    sendGet(url);
}

void SnomPhoneApi::requestPhoneStatus()
{
    // A poll still waiting for a slow phone is not doubled.
    const QString target = QStringLiteral("status");
    if (!stillWaiting(target, QString())) {
        QNetworkReply *reply = hasCredentials() ? sendGet(phoneUrl(QStringLiteral("/settings.cfg"), true))
                                                : sendGet(phoneUrl(QStringLiteral("/settings.xml"), false));
        m_pending.insert(target, Pending{reply, QString()});
    }
    m_statusTimer->start(StatusIntervalMs);
}

void SnomPhoneApi::handleApiResponse(QNetworkReply *reply)
{
    forgetPending(reply);
    const qulonglong hungUp = m_hangups.take(reply);
    // Errors below 100 are the network's (refused, host unreachable, closed
    // without an answer, not taken in or not answered in time): the phone
    // did not answer at all. An HTTP error is an answer, however late.
    // "Chiama" and every other request would otherwise fail without a word.
    const QNetworkReply::NetworkError error = reply->error();
    const bool answered = error == QNetworkReply::NoError || int(error) >= 100;
    if (m_reachable != int(answered)) {
        // The first answer of a new interface is no news, but it is told:
        // a window that heard the phone before (at its old address) was
        // not answering learns that this one does.
        const bool back = m_reachable == 0;
        m_reachable = int(answered);
        Logger *log = logger();
        if (log && (back || !answered))
            // Losing the phone is a warning; its return is news, no fault.
            *log << (answered ? RVNL::TracePriority : RVNL::WarningPriority) << QVariant(QString::fromLatin1(Q_FUNC_INFO))
                 << QVariant(answered ? QStringLiteral("The phone answers again")
                                      : QStringLiteral("The phone does not answer: ") + reply->errorString())
                 << RVNL::EndLine;
        emit sigPhoneReachable(answered);
    }
    // A 401 after our credentials (or without any, when none are set) is
    // the phone refusing them, like its login page.
    const bool challenged = error == QNetworkReply::AuthenticationRequiredError;
    const QByteArray body = answered && !challenged ? reply->readAll() : QByteArray();
    if (hungUp != 0 && answered && !challenged && SnomReply::read(body).cstaError) {
        // The phone has no such call to clear (it lost it, or it ended long
        // ago and its end never came): the window decides whether anybody
        // still has it.
        if (Logger *log = logger())
            *log << RVNL::WarningPriority << QVariant(QString::fromLatin1(Q_FUNC_INFO))
                 << QVariant(QStringLiteral("The phone refused to hang up line ") + QString::number(hungUp))
                 << RVNL::EndLine;
        emit sigHangupRefused(hungUp);
    }
    if (error == QNetworkReply::NoError || challenged) {
        const SnomReply answer = challenged ? SnomReply::refusal() : SnomReply::read(body);
        // Only the web pages carry the credentials: a CSTA answer says
        // nothing of them.
        const bool webPage = reply->operation() == QNetworkAccessManager::GetOperation;
        if (answer.loginPage) {
            // The phone refuses our credentials: its callbacks are not ours
            // to take while it does.
            m_listener->close();
            m_authorized = false;
            m_refused = true;
            if (!m_authErrorReported) {
                m_authErrorReported = true;
                emit sigPhonApiAuthError();
            }
        } else {
            // (Not once the Action URLs are being emptied for good.)
            if (webPage && m_refused && !m_resetRequested) {
                // Answering correctly again (back from a reboot, its web
                // password set back), the phone's callbacks are ours again:
                // its calls went nowhere ("Connection refused") for the rest
                // of the session. It is told again where to call, in case
                // it refused that too. A later refusal is told again.
                m_refused = false;
                m_authErrorReported = false;
                if (!m_listener->listenAgain() && logger())
                    *logger() << RVNL::WarningPriority << QVariant(QString::fromLatin1(Q_FUNC_INFO))
                              << QVariant(QStringLiteral("The Action URL listener could not listen again: ")
                                          + m_listener->errorString())
                              << RVNL::EndLine;
                setActionUrlParameters();
            }
            if (webPage && !m_authorized && !m_refused) {
                m_authorized = true;
                emit sigPhoneApiAuthorized(1);
            }
            if (answer.hasDnd)
                emit sigDndStatusChanged(answer.dndOn);
        }
    }
    reply->deleteLater();
    // Any answer after the reset, even an error, means the phone has had
    // its chance to take the emptied Action URLs.
    if (m_resetRequested)
        m_resetAcknowledged = true;
}

bool SnomPhoneApi::isFirmwareAtLeast(const QString &version) const
{
    const QStringList mine = m_firmware.split(QLatin1Char('.'));
    const QStringList wanted = version.split(QLatin1Char('.'));
    if (mine.size() < 3 || wanted.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int a = mine.at(i).toInt();
        const int b = wanted.at(i).toInt();
        if (a != b)
            return a > b;
    }
    return true;
}

