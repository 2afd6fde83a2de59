/*
 * Stores the identity and server settings of one SIP account and composes from them the addresses
 * used in requests. The setters only store; addresses are put together anew on each call, so a
 * changed setting shows in the next one. The account also holds the handle of its registration and
 * destroys it when another takes its place.
 */
#include "sipaccount.h"

#include <QTimer>

#include <sofia-sip/nua.h>

SipAccount::SipAccount(QObject *parent)
    : QObject(parent)
    , m_registrationTimer(new QTimer(this))
{
    // Registrations are refreshed by the SIP stack itself; the timer only
    // announces the expiration period and nothing relies on it.
    connect(m_registrationTimer, &QTimer::timeout, this, &SipAccount::requestRegistration);
    // The interval is taken from the default expiration, in milliseconds; setExpiration later
    // changes the stored value but not this running timer.
    m_registrationTimer->start(m_expiration * 1000);
}

SipAccount::~SipAccount() = default;

QString SipAccount::getDisplayName() const { return m_displayName; }
void SipAccount::setDisplayName(const QString &name) { m_displayName = name; }
QString SipAccount::getUserName() const { return m_userName; }
void SipAccount::setUserName(const QString &name) { m_userName = name; }
QString SipAccount::getPassword() const { return m_password; }
void SipAccount::setPassword(const QString &password) { m_password = password; }
void SipAccount::setProxyAddress(const QString &address) { m_proxyAddress = address; }
void SipAccount::setRegistrarAddress(const QString &address) { m_registrarAddress = address; }
void SipAccount::setDomainName(const QString &domain) { m_domainName = domain; }
void SipAccount::setLocalContact(const QString &contact) { m_localContact = contact; }
void SipAccount::setProxyPort(int port) { m_proxyPort = port; }
void SipAccount::setRegistrarPort(int port) { m_registrarPort = port; }
int SipAccount::getExpiration() const { return m_expiration; }
void SipAccount::setExpiration(int seconds) { m_expiration = seconds; }

int SipAccount::setUseLocalContact(int use)
{
    // Any value other than 0 makes getFromAddress use the local contact as host.
    m_useLocalContact = use;
    return m_useLocalContact;
}

int SipAccount::getUseLocalContact() const { return m_useLocalContact; }
bool SipAccount::getRealmQualifiedUser() const { return m_realmQualifiedUser; }
void SipAccount::setRealmQualifiedUser(bool qualified) { m_realmQualifiedUser = qualified; }
void SipAccount::setProxyDiscovery(bool bySrv) { m_proxyDiscovery = bySrv; }
void SipAccount::setRegistrarDiscovery(bool bySrv) { m_registrarDiscovery = bySrv; }

QString SipAccount::getProxyAddress() const
{
    // With discovery on, the bare domain is returned: in SIP an explicit port rules out the SRV
    // lookup, which supplies host and port itself. Otherwise host "proxy" and port 5060 give
    // "proxy:5060".
    if (m_proxyDiscovery)
        return m_domainName;
    return m_proxyAddress + QLatin1Char(':') + QString::number(m_proxyPort);
}

QString SipAccount::getRegistrarAddress() const
{
    if (m_registrarDiscovery)
        return m_domainName;
    return m_registrarAddress + QLatin1Char(':') + QString::number(m_registrarPort);
}

QString SipAccount::getFromAddress() const
{
    // Without the local contact, the host part follows getProxyAddress and so carries the port
    // unless discovery is on: user 100 gives <sip:100@proxy:5060> after the quoted display name.
    const QString host = m_useLocalContact != 0 ? m_localContact : getProxyAddress();
    return QLatin1Char('"') + m_displayName + QStringLiteral("\" <sip:") + m_userName
        + QLatin1Char('@') + host + QLatin1Char('>');
}

nua_handle_t *SipAccount::getRegistrationHandle() const
{
    // The account keeps the handle; a caller must not destroy it, or the next
    // setRegistrationHandle would destroy it a second time.
    return m_registrationHandle;
}

void SipAccount::setRegistrationHandle(nua_handle_t *handle)
{
    // Setting the handle already held must not destroy it, as it would then be stored dead.
    // Passing null destroys the current one and leaves the account without any.
    if (m_registrationHandle && m_registrationHandle != handle)
        nua_handle_destroy(m_registrationHandle);
    m_registrationHandle = handle;
}
