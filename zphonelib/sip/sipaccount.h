#ifndef SIPACCOUNT_H
#define SIPACCOUNT_H

#include <QObject>
#include <QString>

struct nua_handle_s;
typedef struct nua_handle_s nua_handle_t;

class QTimer;

// One SIP identity of the engine: who the user is, how to authenticate,
// where the proxy and the registrar are, and the handle of its current
// registration.
class SipAccount : public QObject
{
    Q_OBJECT

public:
    explicit SipAccount(QObject *parent = nullptr);
    ~SipAccount() override;

    QString getDisplayName() const;
    void setDisplayName(const QString &name);
    QString getUserName() const;
    void setUserName(const QString &name);
    QString getPassword() const;
    void setPassword(const QString &password);

    void setProxyAddress(const QString &address);
    void setRegistrarAddress(const QString &address);
    void setDomainName(const QString &domain);
    void setLocalContact(const QString &contact);
    void setProxyPort(int port);
    void setRegistrarPort(int port);

    int getExpiration() const;
    void setExpiration(int seconds);

    // While not 0, the From address names the local contact.
    int setUseLocalContact(int use);
    int getUseLocalContact() const;

    bool getRealmQualifiedUser() const;
    void setRealmQualifiedUser(bool qualified);

    void setProxyDiscovery(bool bySrv);
    void setRegistrarDiscovery(bool bySrv);

    // The domain name when the proxy is found by DNS SRV, else
    // "address:port".
    QString getProxyAddress() const;
    // The same for the registrar.
    QString getRegistrarAddress() const;
    // "\"display\" <sip:user@X>", X being the local contact or the proxy.
    QString getFromAddress() const;

    nua_handle_t *getRegistrationHandle() const;
    // Destroys the handle held so far in the SIP stack, then keeps the new
    // one (which may be null). The destructor leaves the handle alone: the
    // SIP user agent releases registrations at its shutdown.
    void setRegistrationHandle(nua_handle_t *handle);

signals:
    void requestRegistration();

private:
    QTimer *m_registrationTimer;
    QString m_displayName;
    QString m_userName;
    QString m_password;
    QString m_proxyAddress;
    QString m_registrarAddress;
    QString m_domainName;
    QString m_localContact;
    int m_proxyPort = 5060;
    int m_registrarPort = 5060;
    int m_expiration = 60;
    int m_useLocalContact = 1;
    bool m_realmQualifiedUser = false;
    bool m_proxyDiscovery = false;
    bool m_registrarDiscovery = false;
    nua_handle_t *m_registrationHandle = nullptr;
};

#endif // SIPACCOUNT_H
