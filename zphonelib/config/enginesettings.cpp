/*
 * Reads orx.ini into the settings the engine asks for: log options, local address and ports, SIP
 * defaults, accounts and the remote signal key. load first lists the machine's addresses, then
 * runs the read methods in an order that matters, because an account takes its contact from the
 * network settings and fills its gaps from the SIP defaults. Bad or missing values are logged and
 * then replaced or left as they were; the one failure load returns is a missing file. Accounts are
 * owned here and load appends them, so reset has to come before a repeated load.
 */
#include "enginesettings.h"

#include "caseinsensitiveini.h"
#include "externallogger.h"
#include "internallogger.h"
#include "logging/enginetraces.h"
#include "portablepath.h"
#include "sipaccount.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QRegularExpression>

#include <set>

namespace {

// Amount by which each printable character of a scrambled password was moved
// forward; shared with whoever writes scrambled passwords.
constexpr int PasswordShift = 13;
// The password shift wraps around within these 94 characters; bytes outside them are left alone.
constexpr int PrintableFirst = 33;    // '!'
constexpr int PrintableLast = 126;    // '~'
constexpr int PrintableCount = PrintableLast - PrintableFirst + 1;

const QString IniFileName = QStringLiteral("orx.ini");
const QString IpAddressDiscovery = QStringLiteral("IP_ADDRESS");
const QString DnsSrvDiscovery = QStringLiteral("DNS_SRV");

// Meant for log arguments: the temporary array lives until the end of the calling statement, so
// constData() on it is valid there. Characters outside Latin-1 are lost.
QByteArray latin(const QString &text)
{
    return text.toLatin1();
}

// Result of reading a number: missing, not a number, or the number.
struct ParsedInt
{
    // The initial values describe missing text. "5060" gives ok with 5060, while "50x" leaves both
    // empty and ok false, which lets callers log the two failures differently.
    bool empty = true;
    bool ok = false;
    int value = 0;
};

ParsedInt parseInt(const QString &text)
{
    ParsedInt parsed;
    parsed.empty = text.isEmpty();
    if (!parsed.empty)
        parsed.value = text.toInt(&parsed.ok, 10);
    return parsed;
}

// Compares the bytes with A to Z directly, so lower case, digits and accented letters fail just as
// a wrong length does.
bool isRemoteSignalKey(const QByteArray &key)
{
    if (key.size() != 10)
        return false;
    for (char c : key) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return true;
}

} // namespace

// Has the ten capital letters that isRemoteSignalKey demands of a key from the file.
const char EngineSettings::DefaultRemoteSignalKey[] = "ZELVANOORX";

// The default lister asks the operating system for its addresses; setAddressLister can replace it
// before load.
EngineSettings::EngineSettings(QObject *parent)
    : QObject(parent)
    , m_remoteSignalKey(DefaultRemoteSignalKey)
    , m_logger(new InternalLogger(this))
    , m_addressLister([] { return QNetworkInterface::allAddresses(); })
{
    m_logger->setModuleName(QStringLiteral("SETTINGS"));
    m_logger->setDebugLevel(InternalLogger::Info);
    // The general log is attached if its writer exists by now; it is not looked up again later in
    // this class.
    if (ExternalLogger *general = ExternalLogger::processWriter(ExternalLogger::General))
        m_logger->addExternalLogger(general);
}

EngineSettings::~EngineSettings()
{
    // The list holds plain pointers that belong to this object.
    qDeleteAll(m_accounts);
}

EngineSettings *EngineSettings::instance()
{
    // Lives until the process ends, across engine objects.
    static EngineSettings *settings = new EngineSettings;
    return settings;
}

// Both load and readIniLogPath build the file path through here, so an empty configDir means the
// current directory for either, and the trailing separator lets the file name be appended
// directly.
QString EngineSettings::configFolder(const QString &configDir)
{
    const QString folder = configDir.isEmpty() ? QDir::currentPath() : configDir;
    return PortablePath::withTrailingSeparator(folder);
}

int EngineSettings::load(const QString &configDir)
{
    // Must come first: readNetwork accepts a configured address only if it is in this list.
    listLocalAddresses();
    const QString folder = configFolder(configDir);
    // Set before the file check, so getConfigFolder reports this folder even when load returns
    // -11.
    m_configFolder = folder;
    const QString path = folder + IniFileName;
    if (!QFileInfo(path).isFile()) {
        m_logger->log(10, "Config file orx.ini in path \"%s\" not found aborting...",
                      latin(folder).constData());
        return -11;
    }

    const CaseInsensitiveIni ini(path);
    // These flags tell a default given in this file from one left by an earlier load; readAccount
    // falls back on a default address or domain only when its flag is set.
    m_haveDefaultProxyIp = false;
    m_haveDefaultRegistrarIp = false;
    m_haveDefaultDomainName = false;
    readLogSettings(ini);
    readNetwork(ini);
    readSipDefaults(ini);
    // Needs the local address and UDP port from readNetwork and the defaults from readSipDefaults.
    readAccounts(ini);
    readRemoteSignalKey(ini);

    bool ok = false;
    m_sipStackDebugLevel = ini.text(QStringLiteral("sip/stackdebug")).toInt(&ok, 10);
    if (!ok)
        m_sipStackDebugLevel = 0;
    m_logger->log(1000, "Parsed SIP stack debug level: %d", m_sipStackDebugLevel);
    return 0;
}

// Restores the SIP defaults and deletes the accounts, so account pointers taken from
// getSipAccounts are invalid afterwards. The network settings, the log settings and the remote
// signal key keep their values.
void EngineSettings::reset()
{
    m_defaultProxyAddress.clear();
    m_defaultRegistrarAddress.clear();
    m_defaultDomainName.clear();
    m_defaultProxyPort = 5060;
    m_defaultRegistrarPort = 5060;
    m_defaultProxyDiscovery = IpAddressDiscovery;
    m_defaultRegistrarDiscovery = IpAddressDiscovery;
    m_defaultRegisterExpiration = 3600;
    qDeleteAll(m_accounts);
    m_accounts.clear();
}

void EngineSettings::listLocalAddresses()
{
    m_localAddresses.clear();
    const QList<QHostAddress> all = m_addressLister();
    for (const QHostAddress &address : all) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        if (address == QHostAddress(QHostAddress::LocalHost))
            continue;
        // Link-local addresses, which a machine gives itself when it gets no other, are left out.
        if (address.toString().startsWith(QLatin1String("169.254")))
            continue;
        // The lister's order is kept, and the first entry is the one firstAvailableAddress picks.
        m_localAddresses.append(address);
    }
    if (m_localAddresses.isEmpty()) {
        m_logger->log(0, "No configured IP addresses found on this machine");
        return;
    }
    for (const QHostAddress &address : qAsConst(m_localAddresses))
        m_logger->log(1000, "Ip address found on this machine: %s", latin(address.toString()).constData());
}

// The list has already been filtered by listLocalAddresses, so its first entry passes the test;
// the loopback address is returned when the list is empty.
QString EngineSettings::firstAvailableAddress()
{
    for (const QHostAddress &address : qAsConst(m_localAddresses)) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol
            && address != QHostAddress(QHostAddress::LocalHost)
            && address != QHostAddress(QHostAddress::LocalHostIPv6)) {
            const QString text = address.toString();
            m_logger->log(100, "Could not parse IP of local net iface from config file, using the first (not loopback) available: %s",
                          latin(text).constData());
            return text;
        }
    }
    return QStringLiteral("127.0.0.1");
}

void EngineSettings::readLogSettings(const CaseInsensitiveIni &ini)
{
    // Upper case makes the comparison ignore case. A level that matches no name leaves m_logLevel
    // unchanged.
    const QString level = ini.text(QStringLiteral("log/loglevel")).toUpper();
    if (level == QLatin1String("CRITICAL"))
        m_logLevel = LOG_CRITICAL;
    else if (level == QLatin1String("WARNING"))
        m_logLevel = LOG_WARNING;
    else if (level == QLatin1String("INFO"))
        m_logLevel = LOG_INFO;
    else if (level == QLatin1String("DEBUG"))
        m_logLevel = LOG_DEBUG;
    else if (level == QLatin1String("OFF"))
        m_logLevel = LOG_OFF;
    else if (level == QLatin1String("OFF_AND_ERASE"))
        m_logLevel = LOG_OFF_AND_ERASE;
    else
        m_logger->log(10000, "Cannot parse the log level, using default");

    // "Using default" in the messages means that the field keeps its present value.
    const ParsedInt size = parseInt(ini.text(QStringLiteral("log/logfilesize")));
    if (size.ok)
        m_logFileSize = size.value;
    else
        m_logger->log(10000, "Cannot parse the logfile size, using default");

    const ParsedInt number = parseInt(ini.text(QStringLiteral("log/logfilenumber")));
    if (number.ok)
        m_logFileNumber = number.value;
    else
        m_logger->log(10000, "Cannot parse the number of logfile to be used, using default");
}

void EngineSettings::readNetwork(const CaseInsensitiveIni &ini)
{
    const QString localIp = ini.text(QStringLiteral("network/localip"));
    if (localIp.isEmpty()) {
        m_localIpAddress = firstAvailableAddress();
    } else {
        // A host name or malformed text gives a null address and is treated like an address the
        // machine does not have.
        const QHostAddress wanted(localIp);
        const bool listed = !wanted.isNull() && m_localAddresses.contains(wanted);
        if (listed) {
            m_localIpAddress = localIp;
        } else {
            // chosen serves the log message alone; the address put to use comes from
            // firstAvailableAddress, which picks the same entry.
            QString chosen = QStringLiteral("127.0.0.1");
            if (!m_localAddresses.isEmpty())
                chosen = m_localAddresses.first().toString();
            m_logger->log(100, "Parsed IP address (%s) was not among those available from OS, using the first available: %s",
                          latin(localIp).constData(), latin(chosen).constData());
            m_localIpAddress = firstAvailableAddress();
        }
    }
    m_logger->log(1000, "IP used for net iface: %s", latin(m_localIpAddress).constData());

    const QString udpText = ini.text(QStringLiteral("network/localudpport"));
    const ParsedInt udp = parseInt(udpText);
    if (udp.ok) {
        m_localUdpPort = udp.value;
    } else {
        // Unlike the SIP defaults, a bad port is overwritten with a fixed value, so the port of an
        // earlier load does not survive.
        m_localUdpPort = 5080;
        if (udp.empty)
            m_logger->log(100, "Cannot parse UDP port, using 5080");
        else
            m_logger->log(100, "Cannot understand parsed UDP port (%s), using 5080", latin(udpText).constData());
    }

    const QString tcpText = ini.text(QStringLiteral("network/localtcpport"));
    const ParsedInt tcp = parseInt(tcpText);
    if (tcp.ok) {
        m_localTcpPort = tcp.value;
    } else {
        m_localTcpPort = 5070;
        if (tcp.empty)
            m_logger->log(100, "Cannot parse TCP port, using 5070");
        else
            m_logger->log(100, "Cannot understand parsed UDP port (%s), using 5070", latin(tcpText).constData());
    }
    m_logger->log(1000, "Parsed udp port: %d", m_localUdpPort);
    m_logger->log(1000, "Parsed tcp port: %d", m_localTcpPort);
}

void EngineSettings::readSipDefaults(const CaseInsensitiveIni &ini)
{
    // On failure the field is left alone; reset is what gives it the value named in the messages.
    // badMessage is used as a format string and must hold exactly one %s, while emptyMessage is
    // printed as plain text.
    auto readPort = [&](const QString &key, int &field, const char *emptyMessage, const char *badMessage) {
        const QString text = ini.text(key);
        const ParsedInt port = parseInt(text);
        if (port.ok)
            field = port.value;
        else if (port.empty)
            m_logger->log(100, "%s", emptyMessage);
        else
            m_logger->log(100, badMessage, latin(text).constData());
    };
    // The match is exact, so "dns_srv" in lower case is rejected and the field keeps its value.
    auto readDiscovery = [&](const QString &key, QString &field, const char *emptyMessage, const char *badMessage) {
        const QString text = ini.text(key);
        if (text == IpAddressDiscovery || text == DnsSrvDiscovery)
            field = text;
        else if (text.isEmpty())
            m_logger->log(100, "%s", emptyMessage);
        else
            m_logger->log(100, badMessage, latin(text).constData());
    };

    const QString proxyIp = ini.text(QStringLiteral("sip_defaults/proxyip"));
    if (proxyIp.isEmpty()) {
        m_logger->log(100, "Cannot parse default Proxy IP");
    } else {
        m_defaultProxyAddress = proxyIp;
        // Lets readAccount use this address for accounts that have none of their own.
        m_haveDefaultProxyIp = true;
        qCDebug(EngineTraces::core, "haveParsedDefaulProxyIp= %d", 1);
    }
    readPort(QStringLiteral("sip_defaults/proxyport"), m_defaultProxyPort,
             "Cannot parse default Proxy Port, using 5060",
             "Cannot understand parsed Proxy port (%s), using 5060");
    readDiscovery(QStringLiteral("sip_defaults/proxydiscovery"), m_defaultProxyDiscovery,
                  "Cannot parse default Proxy discovery method, using IP_ADDRESS",
                  "Parsed default Proxy discovery method (%s) is neither IP_ADDRESS nor DNS_SRV: using IP_ADDRESS");

    const QString registrarIp = ini.text(QStringLiteral("sip_defaults/registrarip"));
    if (registrarIp.isEmpty()) {
        m_logger->log(100, "Cannot parse default Registrar IP");
    } else {
        m_defaultRegistrarAddress = registrarIp;
        m_haveDefaultRegistrarIp = true;
        qCDebug(EngineTraces::core, "haveParsedDefaultRegistrarIp= %d", 1);
    }
    readPort(QStringLiteral("sip_defaults/registrarport"), m_defaultRegistrarPort,
             "Cannot parse default registrar Port, using 5060",
             "Cannot understand parsed Registrar port (%s), using 5060");
    readDiscovery(QStringLiteral("sip_defaults/registrardiscovery"), m_defaultRegistrarDiscovery,
                  "Cannot parse default Registrar discovery method, using IP_ADDRESS",
                  "Parsed default Registrar discovery method (%s) is neither IP_ADDRESS nor DNS_SRV: using IP_ADDRESS");

    const QString domain = ini.text(QStringLiteral("sip_defaults/domainname"));
    if (domain.isEmpty()) {
        m_logger->log(100, "Cannot parse default Domain Name");
    } else {
        m_defaultDomainName = domain;
        m_haveDefaultDomainName = true;
        qCDebug(EngineTraces::core, "haveParsedDefaultDomainName= %d", 1);
    }

    // The port reader serves here too, as it does nothing specific to ports.
    readPort(QStringLiteral("sip_defaults/registerexpiration"), m_defaultRegisterExpiration,
             "Cannot parse default registration timeout, using 3600 seconds",
             "Cannot understand parsed registration timeout (%s), using 3600 seconds");
}

void EngineSettings::readAccounts(const CaseInsensitiveIni &ini)
{
    // Only the entries the file holds keys of, in order: an entry without
    // keys has no user name and would be skipped, and a huge "size" alone
    // must not make the start run through millions of them.
    const int count = ini.arraySize(QStringLiteral("sip_accounts"));
    // Static, so that the pattern is built once; the captured group is the one-based entry number.
    static const QRegularExpression entryKey(QStringLiteral("^sip_accounts/([0-9]+)/"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A set merges the many keys of an entry and yields the entries in ascending order. With a
    // size of 3 and keys for entries 7, 3 and 1, entries 1 and 3 are read, in that order.
    std::set<int> entries;
    for (const QString &key : ini.keys()) {
        const QRegularExpressionMatch match = entryKey.match(key);
        bool ok = false;
        // A number too large for an int leaves ok false and is skipped.
        const int entry = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok && entry >= 1 && entry <= count)
            entries.insert(entry);
    }
    for (const int entry : entries) {
        if (SipAccount *account = readAccount(ini, entry - 1))
            m_accounts.append(account);
    }
}

// Builds the account with the zero-based index i, or returns null if it has no user name or lacks
// a domain its registrar needs; the caller takes ownership. Problems on the way are logged and
// reading goes on, so one load shows the gaps of an entry together. The account's own values win
// over those of sip_defaults.
SipAccount *EngineSettings::readAccount(const CaseInsensitiveIni &ini, int i)
{
    // Entries in the file count from 1: i = 0 reads "sip_accounts/1/...", while the log messages
    // show the 0.
    const QString prefix = QStringLiteral("sip_accounts/%1/").arg(i + 1);
    auto value = [&](const char *key) { return ini.text(prefix + QLatin1String(key)); };

    auto *account = new SipAccount;
    account->setLocalContact(m_localIpAddress + QLatin1Char(':') + QString::number(m_localUdpPort));

    QString displayName = value("displayname");
    if (displayName.isEmpty()) {
        displayName = value("user");
        if (!displayName.isEmpty())
            m_logger->log(100, "Parsed displayname for account %d from deprecated entry \"user\" this won't work in future releases. Please use \"displayname\" instead", i);
    }
    if (displayName.isEmpty()) {
        m_logger->log(100, "Cannot parse display name for account %d, using \"ORX USER\"", i);
        displayName = QStringLiteral("ORX USER");
    }
    account->setDisplayName(displayName);

    const QString expirationText = value("registerexpiration");
    const ParsedInt expiration = parseInt(expirationText);
    // Three outcomes: a number is taken, while unreadable text and a missing value both fall back
    // on the default but are logged apart. The ports below follow the same pattern.
    if (expiration.ok) {
        account->setExpiration(expiration.value);
        m_logger->log(1000, "Setting registration timeout for account %d to %s seconds", i,
                      QByteArray::number(expiration.value).constData());
    } else if (!expiration.empty) {
        account->setExpiration(m_defaultRegisterExpiration);
        m_logger->log(1000, "Cannot understand parsed registration timeout (%s) for account %d, using default %s seconds",
                      latin(expirationText).constData(), i,
                      QByteArray::number(m_defaultRegisterExpiration).constData());
    } else {
        account->setExpiration(m_defaultRegisterExpiration);
        m_logger->log(1000, "Cannot parse registration timeout for account %d, using default: %d seconds",
                      i, m_defaultRegisterExpiration);
    }

    bool lacksUserName = false;
    const QString userName = value("username");
    if (!userName.isEmpty()) {
        account->setUserName(userName);
    } else {
        m_logger->log(0, "Cannot parse username for account %d", i);
        // No immediate return: the account is dropped at the end, after the remaining keys have
        // been checked.
        lacksUserName = true;
    }

    const QString password = value("password");
    if (!lacksUserName && password.isEmpty())
        m_logger->log(100, "Cannot parse password for account %d", i);
    else
        account->setPassword(password);

    const QString encrypted = value("passwordencrypted").trimmed().toUpper();
    if (encrypted == QLatin1String("YES")) {
        // Replaces the scrambled text stored just above, so this must follow setPassword. The
        // decoded bytes are read as UTF-8. A value other than YES leaves the password as it was
        // read.
        account->setPassword(QString::fromUtf8(descramblePassword(account->getPassword().toLatin1())));
    } else if (!encrypted.isEmpty()) {
        m_logger->log(100, "Cannot parse password encryption status for account %d: %s", i,
                      latin(encrypted).constData());
    }

    bool haveProxyIp = false;
    const QString proxyIp = value("proxyip");
    if (!proxyIp.isEmpty()) {
        account->setProxyAddress(proxyIp);
        // Set only for an address of the account's own; the default is considered further down,
        // once the discovery method is known.
        haveProxyIp = true;
        m_logger->log(1000, "Using proxy ip (%s)  for account %d", latin(proxyIp).constData(), i);
    } else {
        m_logger->log(1000, "Cannot parse proxy ip for account %d", i);
    }

    const QString proxyPortText = value("proxyport");
    const ParsedInt proxyPort = parseInt(proxyPortText);
    if (proxyPort.ok) {
        account->setProxyPort(proxyPort.value);
        m_logger->log(1000, "Setting proxy port for account %d to %d", i, proxyPort.value);
    } else if (!proxyPort.empty) {
        account->setProxyPort(m_defaultProxyPort);
        m_logger->log(1000, "Cannot understand parsed proxy port (%s) for account %d, using default %d",
                      latin(proxyPortText).constData(), i, m_defaultProxyPort);
    } else {
        account->setProxyPort(m_defaultProxyPort);
        m_logger->log(1000, "Cannot parse proxy port for account %d, using default: %d", i, m_defaultProxyPort);
    }

    bool haveRegistrarIp = false;
    const QString registrarIp = value("registrarip");
    if (!registrarIp.isEmpty()) {
        account->setRegistrarAddress(registrarIp);
        haveRegistrarIp = true;
        m_logger->log(1000, "Using registrar ip (%s)  for account %d", latin(registrarIp).constData(), i);
    } else {
        m_logger->log(1000, "Cannot parse registrar ip for account %d", i);
    }

    const QString registrarPortText = value("registrarport");
    const ParsedInt registrarPort = parseInt(registrarPortText);
    if (registrarPort.ok) {
        account->setRegistrarPort(registrarPort.value);
        m_logger->log(1000, "Setting registrar port for account %d to %d", i, registrarPort.value);
    } else if (!registrarPort.empty) {
        account->setRegistrarPort(m_defaultRegistrarPort);
        m_logger->log(1000, "Cannot understand parsed registrar port (%s) for account %d, using default %d",
                      latin(registrarPortText).constData(), i, m_defaultRegistrarPort);
    } else {
        account->setRegistrarPort(m_defaultRegistrarPort);
        m_logger->log(1000, "Cannot parse registrar port for account %d, using default: %d", i, m_defaultRegistrarPort);
    }

    bool haveDomainName = false;
    const QString domain = value("domainname");
    if (!domain.isEmpty()) {
        account->setDomainName(domain);
        haveDomainName = true;
        m_logger->log(1000, "Using domain name (%s)  for account %d", latin(domain).constData(), i);
    } else {
        m_logger->log(1000, "Cannot parse domain name for account %d", i);
    }

    QString proxyDiscovery = value("proxyDiscovery");
    if (proxyDiscovery.isEmpty()) {
        proxyDiscovery = m_defaultProxyDiscovery;
        m_logger->log(1000, "Cannot parse proxy discovery method for account %d, using default: %s", i,
                      latin(proxyDiscovery).constData());
    }
    // The text is reduced to a flag that is true for DNS_SRV.
    account->setProxyDiscovery(proxyDiscovery == DnsSrvDiscovery);

    QString registrarDiscovery = value("registrarDiscovery");
    if (registrarDiscovery.isEmpty()) {
        registrarDiscovery = m_defaultRegistrarDiscovery;
        m_logger->log(1000, "Cannot parse registrar discovery method for account %d, using default: %s", i,
                      latin(registrarDiscovery).constData());
    }
    account->setRegistrarDiscovery(registrarDiscovery == DnsSrvDiscovery);

    // Proxy: an address of the account's own, the default one, or a domain.
    bool domainNeeded = false;
    // With IP_ADDRESS the account's own address comes first, then the default one, then the domain
    // name; another method goes straight to the domain.
    if (proxyDiscovery == IpAddressDiscovery) {
        if (!haveProxyIp) {
            if (m_haveDefaultProxyIp) {
                account->setProxyAddress(m_defaultProxyAddress);
                m_logger->log(1000, "Using DEFAULT proxy ip (%s) for account %d",
                              latin(m_defaultProxyAddress).constData(), i);
            } else {
                m_logger->log(0, "Missing proxy ip for account %d", i);
                domainNeeded = true;
            }
        }
    } else {
        domainNeeded = true;
    }
    // haveDomainName stays false when the default is used, so the registrar part may set the same
    // default again, to no further effect.
    if (domainNeeded && !haveDomainName) {
        if (m_haveDefaultDomainName) {
            account->setDomainName(m_defaultDomainName);
            m_logger->log(1000, "Using DEFAULT domain name (%s) for account %d",
                          latin(m_defaultDomainName).constData(), i);
        } else {
            // This is only logged: an account without a usable proxy is still kept if its
            // registrar is settled.
            m_logger->log(0, "Missing domain name for account %d", i);
        }
    }

    // Registrar: the same, but without a domain the account cannot register.
    bool skip = false;
    // Cleared so that a need found for the proxy does not cause the account to be skipped here.
    domainNeeded = false;
    if (registrarDiscovery == IpAddressDiscovery) {
        if (!haveRegistrarIp) {
            if (m_haveDefaultRegistrarIp) {
                account->setRegistrarAddress(m_defaultRegistrarAddress);
                m_logger->log(1000, "Using DEFAULT Registrar ip (%s) for account %d",
                              latin(m_defaultRegistrarAddress).constData(), i);
            } else {
                m_logger->log(0, "Missing Registrar ip for account %d", i);
                domainNeeded = true;
            }
        }
    } else {
        domainNeeded = true;
    }
    if (domainNeeded && !haveDomainName) {
        if (m_haveDefaultDomainName) {
            account->setDomainName(m_defaultDomainName);
            m_logger->log(1000, "Using DEFAULT domain name (%s) for account %d",
                          latin(m_defaultDomainName).constData(), i);
        } else {
            m_logger->log(0, "Missing domain name for account %d", i);
            // Reached, for example, with IP_ADDRESS discovery when neither the account nor the
            // defaults give a registrar address or a domain name.
            skip = true;
        }
    }

    if (skip || lacksUserName) {
        m_logger->log(100, "Missing mandatory data for account %d: skipping it", i);
        // The account is not yet in m_accounts, so nothing else would free it.
        delete account;
        return nullptr;
    }
    return account;
}

void EngineSettings::readRemoteSignalKey(const CaseInsensitiveIni &ini)
{
    // An absent or malformed key keeps the current one, which may come from an earlier load rather
    // than be the built-in default.
    const QByteArray key = ini.text(QStringLiteral("network/remotesignalkey")).toLatin1();
    if (key.isEmpty())
        return;
    if (isRemoteSignalKey(key))
        m_remoteSignalKey = key;
    else
        m_logger->log(100, "Cannot understand parsed remote signal key: it must be 10 capital letters, keeping the previous one");
}

QString EngineSettings::getConfigFolder() const
{
    return m_configFolder;
}

QString EngineSettings::getLocalIpAddress() const { return m_localIpAddress; }
int EngineSettings::getLocalUdpPort() const { return m_localUdpPort; }
int EngineSettings::getLocalTcpPort() const { return m_localTcpPort; }
int EngineSettings::getSipStackDebugLevel() const { return m_sipStackDebugLevel; }
LogLevelType EngineSettings::getLogLevel() const { return m_logLevel; }
int EngineSettings::getLogFileSize() const { return m_logFileSize; }
int EngineSettings::getLogFileNumber() const { return m_logFileNumber; }
// Returns the live list, not a copy: changes made by the caller act on the settings, and reset
// empties it and deletes the accounts in it.
QList<SipAccount *> &EngineSettings::getSipAccounts() { return m_accounts; }
int EngineSettings::getSipAccountCount() const { return m_accounts.size(); }
QByteArray EngineSettings::getRemoteSignalKey() const { return m_remoteSignalKey; }
InternalLogger *EngineSettings::logger() const { return m_logger; }

QStringList EngineSettings::getLocalAddressList() const
{
    QStringList list;
    for (const QHostAddress &address : m_localAddresses)
        list << address.toString();
    return list;
}

// Gives sip:address:port; after a reset and with no new address the middle part is empty, as in
// sip::5060.
QString EngineSettings::getDefaultProxyUri() const
{
    return QStringLiteral("sip:") + m_defaultProxyAddress + QLatin1Char(':')
        + QString::number(m_defaultProxyPort);
}

void EngineSettings::setDebugLevel(int threshold)
{
    m_logger->setDebugLevel(threshold);
}

// Takes effect at the next load; the addresses already listed stay.
void EngineSettings::setAddressLister(AddressLister lister)
{
    m_addressLister = std::move(lister);
}

// Opens the file itself and reads no field of the object, so the log path can be had without a
// load.
QString EngineSettings::readIniLogPath(const QString &configDir)
{
    const CaseInsensitiveIni ini(configFolder(configDir) + IniFileName);
    QString path = ini.text(QStringLiteral("log/logpath"));
    if (path.isEmpty())
        return QString();
    // The path is taken relative to the current directory, not the config folder: "./logs" loses
    // its first two characters and becomes the current directory, a separator and "logs".
    if (PortablePath::isDotRelative(path))
        path = QDir::currentPath() + PortablePath::separator() + path.mid(2);
    return PortablePath::withTrailingSeparator(path);
}

QByteArray EngineSettings::descramblePassword(const QByteArray &scrambled)
{
    QByteArray base64 = scrambled;
    for (char &c : base64) {
        const int byte = static_cast<unsigned char>(c);
        if (byte < PrintableFirst || byte > PrintableLast)
            continue;
        // Moves the character back by 13 with wraparound: 'n' (110) becomes 'a' (97), while '!'
        // (33) drops to 20, below the range, and wraps to 114, 'r'. The text this yields is
        // base64, which is decoded at the end.
        int moved = byte - PasswordShift;
        if (moved < PrintableFirst)
            moved += PrintableCount;
        c = static_cast<char>(moved);
    }
    return QByteArray::fromBase64(base64);
}
