#ifndef ENGINESETTINGS_H
#define ENGINESETTINGS_H

#include "logtypes.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CaseInsensitiveIni;
class InternalLogger;
class SipAccount;

// The engine's reader of its settings file "orx.ini": local address and
// ports, default SIP parameters, log settings and the SIP accounts. One
// instance serves the whole process, across engine objects; every engine
// start reads the file again.
class EngineSettings : public QObject
{
    Q_OBJECT

public:
    using AddressLister = std::function<QList<QHostAddress>()>;

    // Key of the remote signal channel when the settings file names none.
    static const char DefaultRemoteSignalKey[];

    explicit EngineSettings(QObject *parent = nullptr);
    ~EngineSettings() override;

    static EngineSettings *instance();

    // Reads configDir + "orx.ini": 0, or -11 when the file does not exist.
    int load(const QString &configDir);
    // Forgets the default SIP parameters and deletes every account; the
    // local address and ports, the log settings and the SIP stack debug
    // level are kept.
    void reset();

    // The folder of the last load's "orx.ini", with a trailing separator:
    // the engine's own folder, where its other files are too.
    QString getConfigFolder() const;
    QString getLocalIpAddress() const;
    int getLocalUdpPort() const;
    int getLocalTcpPort() const;
    int getSipStackDebugLevel() const;
    LogLevelType getLogLevel() const;
    int getLogFileSize() const;
    int getLogFileNumber() const;
    // The account list itself: the engine's account operations and the SIP
    // user agent read and change it. The accounts are owned by this object.
    QList<SipAccount *> &getSipAccounts();
    int getSipAccountCount() const;
    QStringList getLocalAddressList() const;
    QString getDefaultProxyUri() const;
    // The 10 capital letters that key the remote signal channel.
    QByteArray getRemoteSignalKey() const;

    // Threshold of the "SETTINGS" module logger.
    void setDebugLevel(int threshold);
    InternalLogger *logger() const;

    // Where the machine's addresses come from (the network interfaces unless
    // replaced, e.g. by a test).
    void setAddressLister(AddressLister lister);

    // Folder of the engine's log files, with a trailing separator; empty
    // text means the current folder.
    static QString readIniLogPath(const QString &configDir);
    // Undoes the engine's password scrambling.
    static QByteArray descramblePassword(const QByteArray &scrambled);

private:
    void listLocalAddresses();
    QString firstAvailableAddress();
    void readLogSettings(const CaseInsensitiveIni &ini);
    void readNetwork(const CaseInsensitiveIni &ini);
    void readSipDefaults(const CaseInsensitiveIni &ini);
    void readAccounts(const CaseInsensitiveIni &ini);
    SipAccount *readAccount(const CaseInsensitiveIni &ini, int index);
    void readRemoteSignalKey(const CaseInsensitiveIni &ini);
    static QString configFolder(const QString &configDir);

    QString m_configFolder;
    QString m_localIpAddress;
    int m_localUdpPort = 5080;
    int m_localTcpPort = 5070;
    QString m_defaultProxyAddress;
    int m_defaultProxyPort = 5060;
    QString m_defaultProxyDiscovery = QStringLiteral("IP_ADDRESS");
    QString m_defaultRegistrarAddress;
    int m_defaultRegistrarPort = 5060;
    QString m_defaultRegistrarDiscovery = QStringLiteral("IP_ADDRESS");
    QString m_defaultDomainName;
    int m_defaultRegisterExpiration = 3600;
    int m_sipStackDebugLevel = 0;
    LogLevelType m_logLevel = LOG_INFO;
    int m_logFileSize = 0;
    int m_logFileNumber = 1;
    QList<SipAccount *> m_accounts;
    QList<QHostAddress> m_localAddresses;
    QByteArray m_remoteSignalKey;
    InternalLogger *m_logger;
    AddressLister m_addressLister;

    // What this read found of the defaults (for the account rules).
    bool m_haveDefaultProxyIp = false;
    bool m_haveDefaultRegistrarIp = false;
    bool m_haveDefaultDomainName = false;
};

#endif // ENGINESETTINGS_H
