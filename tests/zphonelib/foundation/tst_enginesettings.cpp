/*
 * Tests how EngineSettings turns an "orx.ini" file into settings and SIP accounts. For each test
 * init() makes a fresh folder and a fresh settings object with a scripted list of machine
 * addresses. The test then writes the file, either through QSettings or as raw bytes, calls load()
 * with the folder, and checks the getters. Where the log matters too, a LogCapture is attached to
 * the object's logger before load(), and its lines are read afterwards, which stops the capture.
 * The password descrambling and the log path lookup are static functions and are also called
 * directly.
 */
#include "enginesettings.h"
#include "externallogger.h"
#include "internallogger.h"
#include "sipaccount.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Collects what a logger writes, through a real writer and file.
class LogCapture
{
public:
    LogCapture(InternalLogger *logger, const QString &folder)
        : m_path(folder + QStringLiteral("/capture.txt"))
    {
        // The name is set before the thread starts and the writer is attached last, so the file is
        // in place before the first captured line arrives.
        m_writer.setPollInterval(5);
        m_writer.setFileName(m_path);
        m_writer.start();
        logger->addExternalLogger(&m_writer);
    }

    // Stops the writer; the lines after the time stamp.
    QStringList lines()
    {
        // Stopping the writer puts every queued line on disk. Call this after the work under test,
        // since messages logged later are not captured.
        m_writer.eraseLogFiles(false);
        // The writer numbers its files, so "capture.txt" is found as "capture-1.txt". The copy is
        // needed because replace() changes the string it is called on.
        QFile f(QString(m_path).replace(QStringLiteral(".txt"), QStringLiteral("-1.txt")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        const QStringList all = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : all) {
            if (!line.contains(QLatin1String("[LOGGER]")))
                out << line.mid(line.indexOf(QLatin1String("] ")) + 2);
        }
        return out;
    }

private:
    QString m_path;
    ExternalLogger m_writer;
};

QList<QHostAddress> addresses(const QStringList &texts)
{
    QList<QHostAddress> list;
    for (const QString &t : texts)
        list << QHostAddress(t);
    return list;
}

// The scrambled form that the engine's reader undoes.
QByteArray scramble(const QByteArray &password)
{
    // Base64 first, so that any bytes become printable characters, then each character moves up by
    // 13 within the 94 codes from 33 to 126. For example 'A' (65) becomes 78, while 'z' (122)
    // reaches 135 and wraps to 41.
    QByteArray text = password.toBase64();
    for (char &c : text) {
        int moved = static_cast<unsigned char>(c) + 13;
        if (moved > 126)
            moved -= 94;
        c = static_cast<char>(moved);
    }
    return text;
}

} // namespace

class TestEngineSettings : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_dir;
    std::unique_ptr<EngineSettings> m_settings;

    QString iniPath() const { return m_dir->filePath(QStringLiteral("orx.ini")); }

    // Writes the bytes exactly as given, which lets a test choose letter case, quoting and
    // malformed values that QSettings would not produce. A failed QVERIFY here marks the test as
    // failed but returns only from this helper.
    void writeRaw(const QByteArray &content)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    // "orx.ini" as the main program writes it at login.
    void writeProgramFile(const QString &localIp, const QString &pbx)
    {
        // The destructor of QSettings writes the file, so it is complete once this function
        // returns.
        QSettings s(iniPath(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("NETWORK"));
        s.setValue(QStringLiteral("LocalIP"), localIp);
        // No TCP port is written, so the reader has to use its default of 5070 and say so in the
        // log.
        s.setValue(QStringLiteral("LocalUdpPort"), 5080);
        s.endGroup();
        s.beginGroup(QStringLiteral("SIP_DEFAULTS"));
        s.setValue(QStringLiteral("ProxyIP"), pbx);
        s.setValue(QStringLiteral("ProxyPort"), 5060);
        s.setValue(QStringLiteral("ProxyDiscovery"), QStringLiteral("IP_ADDRESS"));
        s.setValue(QStringLiteral("RegistrarIp"), pbx);
        s.setValue(QStringLiteral("RegistrarPort"), 5060);
        s.setValue(QStringLiteral("RegistrarDiscovery"), QStringLiteral("IP_ADDRESS"));
        s.setValue(QStringLiteral("DomainName"), QString());
        s.setValue(QStringLiteral("RegisterExpiration"), 3600);
        s.endGroup();
        s.beginWriteArray(QStringLiteral("SIP_ACCOUNTS"));
        // Array index 0 is stored under the prefix "1\" in the file, while the log messages count
        // accounts from 0.
        s.setArrayIndex(0);
        // The display name is written under "User", which the reader still accepts, but with a
        // warning.
        s.setValue(QStringLiteral("User"), QStringLiteral("Mario Rossi"));
        s.setValue(QStringLiteral("Username"), QStringLiteral("201"));
        // The equals sign and the comma have a meaning in INI files, so this password checks that
        // quoting survives the way through the file.
        s.setValue(QStringLiteral("Password"), QStringLiteral("s3cr=t,x"));
        s.endArray();
        s.beginGroup(QStringLiteral("LOG"));
        s.setValue(QStringLiteral("LogLevel"), QStringLiteral("DEBUG"));
        s.setValue(QStringLiteral("LogFileSize"), 0);
        s.setValue(QStringLiteral("LogFileNumber"), 1);
        s.setValue(QStringLiteral("LogPath"), m_dir->path());
        s.endGroup();
        s.beginGroup(QStringLiteral("MULTIMEDIA"));
        s.setValue(QStringLiteral("MicDevice"), QStringLiteral("Microfono (USB)"));
        s.endGroup();
    }

    void useAddresses(const QStringList &list)
    {
        // The list is captured by value because the settings object calls the function later,
        // during load(), when the argument is gone.
        m_settings->setAddressLister([list] { return addresses(list); });
    }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_settings = std::make_unique<EngineSettings>();
        // A fixed list keeps the results independent of the machine running the test. It begins
        // with the loopback address, so simply taking the first entry would be noticed.
        useAddresses({QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.2")});
    }

    void cleanup()
    {
        // The settings object goes away while its folder still exists; the folder is replaced only
        // by the next init().
        m_settings.reset();
    }

    void readsTheProgramsFile()
    {
        writeProgramFile(QStringLiteral("192.168.1.2"), QStringLiteral("pbx.example"));
        // Has to be attached before load(), because the messages checked below are written while
        // the file is being read.
        LogCapture capture(m_settings->logger(), m_dir->path());
        QCOMPARE(m_settings->load(m_dir->path()), 0);

        QCOMPARE(m_settings->getLocalIpAddress(), QStringLiteral("192.168.1.2"));
        QCOMPARE(m_settings->getLocalUdpPort(), 5080);
        QCOMPARE(m_settings->getLocalTcpPort(), 5070);
        QCOMPARE(m_settings->getLogLevel(), LOG_DEBUG);
        QCOMPARE(m_settings->getLogFileSize(), 0);
        QCOMPARE(m_settings->getLogFileNumber(), 1);
        QCOMPARE(m_settings->getSipStackDebugLevel(), 0);
        QCOMPARE(m_settings->getDefaultProxyUri(), QStringLiteral("sip:pbx.example:5060"));
        // The loopback address is left out of the list, and the others keep their order.
        QCOMPARE(m_settings->getLocalAddressList(),
                 (QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.2")}));

        QCOMPARE(m_settings->getSipAccountCount(), 1);
        SipAccount *account = m_settings->getSipAccounts().first();
        QCOMPARE(account->getDisplayName(), QStringLiteral("Mario Rossi"));
        QCOMPARE(account->getUserName(), QStringLiteral("201"));
        QCOMPARE(account->getPassword(), QStringLiteral("s3cr=t,x"));
        QCOMPARE(account->getExpiration(), 3600);
        QCOMPARE(account->getProxyAddress(), QStringLiteral("pbx.example:5060"));
        QCOMPARE(account->getRegistrarAddress(), QStringLiteral("pbx.example:5060"));
        // The sender address is built from the display name, the user name and the local address
        // and UDP port, not from the address of the PBX.
        QCOMPARE(account->getFromAddress(), QStringLiteral("\"Mario Rossi\" <sip:201@192.168.1.2:5080>"));

        const QStringList lines = capture.lines();
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [WARNING] Parsed displayname for account 0 from deprecated entry \"user\" this won't work in future releases. Please use \"displayname\" instead")));
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [WARNING] Cannot parse TCP port, using 5070")));
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [INFO] Using DEFAULT proxy ip (pbx.example) for account 0")));
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [INFO] Using DEFAULT Registrar ip (pbx.example) for account 0")));
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [INFO] IP used for net iface: 192.168.1.2")));
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [INFO] Parsed udp port: 5080")));
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [INFO] Parsed SIP stack debug level: 0")));
        // The password must not reach the log. Searching for only its first part also catches a
        // shortened copy.
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QLatin1String("s3cr=t")));
    }

    void folderWithOrWithoutSeparator_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("none") << "";
        QTest::newRow("slash") << "/";
        QTest::newRow("backslash") << "\\";
    }

    // A folder may be given with or without a final separator. The backslash has to be handled
    // too, although on Linux it is an ordinary character in file names.
    void folderWithOrWithoutSeparator()
    {
        QFETCH(QString, suffix);
        writeRaw("[network]\nlocaludpport=5090\n");
        QCOMPARE(m_settings->load(m_dir->path() + suffix), 0);
        QCOMPARE(m_settings->getLocalUdpPort(), 5090);
    }

    void missingFile()
    {
        LogCapture capture(m_settings->logger(), m_dir->path());
        const QString folder = m_dir->filePath(QStringLiteral("nothere"));
        // A missing file gives -11, but the machine's addresses are still listed: 2 remain of the
        // 3 once loopback is left out. No local address is chosen in this case.
        QCOMPARE(m_settings->load(folder), -11);
        QCOMPARE(m_settings->getLocalAddressList().size(), 2);
        QCOMPARE(m_settings->getLocalIpAddress(), QString());
        QVERIFY(capture.lines().contains(QStringLiteral("[SETTINGS] [CRITICAL] Config file orx.ini in path \"")
                                         + folder + QStringLiteral("/\" not found aborting...")));
    }

    // Letter case doesn't matter, but spaces do: the quotes keep the leading space in the value,
    // and " DEBUG" then counts as unknown. Unknown and empty words give info and a complaint in
    // the log.
    void logLevelWords_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("complaint");
        QTest::newRow("DEBUG") << QByteArray("DEBUG") << int(LOG_DEBUG) << false;
        QTest::newRow("lower case") << QByteArray("warning") << int(LOG_WARNING) << false;
        QTest::newRow("mixed case") << QByteArray("Critical") << int(LOG_CRITICAL) << false;
        QTest::newRow("off") << QByteArray("OFF") << int(LOG_OFF) << false;
        QTest::newRow("off and erase") << QByteArray("off_and_erase") << int(LOG_OFF_AND_ERASE) << false;
        QTest::newRow("leading space") << QByteArray("\" DEBUG\"") << int(LOG_INFO) << true;
        QTest::newRow("unknown") << QByteArray("VERBOSE") << int(LOG_INFO) << true;
        QTest::newRow("empty") << QByteArray() << int(LOG_INFO) << true;
    }

    void logLevelWords()
    {
        QFETCH(QByteArray, word);
        QFETCH(int, level);
        QFETCH(bool, complaint);
        writeRaw("[LOG]\nLogLevel=" + word + "\n");
        // The complaint is a debug line, as its missing tag and double space show, so the
        // threshold must be raised before load() for the capture to see it.
        m_settings->setDebugLevel(InternalLogger::Debug);
        LogCapture capture(m_settings->logger(), m_dir->path());
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(int(m_settings->getLogLevel()), level);
        QCOMPARE(capture.lines().contains(QStringLiteral("[SETTINGS]  Cannot parse the log level, using default")),
                 complaint);
    }

    void localAddressChoice_data()
    {
        QTest::addColumn<QStringList>("machine");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("messages");
        const QString firstMsg = QStringLiteral("[SETTINGS] [WARNING] Could not parse IP of local net iface from config file, using the first (not loopback) available: %1");

        QTest::newRow("configured and present")
            << QStringList{"10.0.0.5", "10.0.0.6"} << "10.0.0.6" << "10.0.0.6"
            << QStringList{"[SETTINGS] [INFO] IP used for net iface: 10.0.0.6"};
        QTest::newRow("empty takes the first")
            << QStringList{"127.0.0.1", "10.0.0.5", "10.0.0.6"} << "" << "10.0.0.5"
            << QStringList{firstMsg.arg("10.0.0.5")};
        // A valid address that the machine lacks produces two messages: one names the rejected
        // address, the other is the general note about taking the first one.
        QTest::newRow("another machine's address")
            << QStringList{"10.0.0.5", "10.0.0.6"} << "192.168.9.9" << "10.0.0.5"
            << QStringList{"[SETTINGS] [WARNING] Parsed IP address (192.168.9.9) was not among those available from OS, using the first available: 10.0.0.5",
                           firstMsg.arg("10.0.0.5")};
        QTest::newRow("not an address")
            << QStringList{"10.0.0.5"} << "pc-mario" << "10.0.0.5"
            << QStringList{firstMsg.arg("10.0.0.5")};
        // Addresses in 169.254 don't count as usable either, so here the choice falls back to
        // loopback with a critical message.
        QTest::newRow("loopback and link-local only")
            << QStringList{"127.0.0.1", "169.254.3.4"} << "" << "127.0.0.1"
            << QStringList{"[SETTINGS] [CRITICAL] No configured IP addresses found on this machine"};
        QTest::newRow("loopback configured")
            << QStringList{"127.0.0.1", "10.1.1.1"} << "127.0.0.1" << "10.1.1.1"
            << QStringList{firstMsg.arg("10.1.1.1")};
        // IPv6 addresses are passed over even when one of them is both present and configured.
        QTest::newRow("IPv6 skipped")
            << QStringList{"::1", "fe80::1", "2001:db8::5", "10.1.1.1"} << "2001:db8::5" << "10.1.1.1"
            << QStringList{"[SETTINGS] [INFO] Ip address found on this machine: 10.1.1.1"};
    }

    void localAddressChoice()
    {
        QFETCH(QStringList, machine);
        QFETCH(QString, configured);
        QFETCH(QString, chosen);
        QFETCH(QStringList, messages);
        useAddresses(machine);
        // For an empty configured address the key is still written, with nothing after the equals
        // sign.
        writeRaw("[NETWORK]\nLocalIP=" + configured.toLatin1() + "\n");
        LogCapture capture(m_settings->logger(), m_dir->path());
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(m_settings->getLocalIpAddress(), chosen);
        const QStringList lines = capture.lines();
        // Each expected message must be present, but further ones are allowed. On failure the
        // whole capture is printed, since one different character is enough to miss.
        for (const QString &m : messages)
            QVERIFY2(lines.contains(m), qPrintable(m + QStringLiteral("\n--- got:\n") + lines.join('\n')));
    }

    void portsAndDefaults()
    {
        // Group and key names are written in other letter cases than the program uses and must
        // still be found. The ports "abc" and "x" are not numbers, so 5080 and 5060 take their
        // place, while the valid TCP port 6000 is kept.
        writeRaw("[network]\nlocaludpport=abc\nLocalTcpPort=6000\n"
                 "[Sip_Defaults]\nproxyip=10.9.9.9\nproxyport=x\nproxydiscovery=SRV\n"
                 "registrarPort=7000\nregisterexpiration=120\n[SIP]\nStackDebug=5\n");
        LogCapture capture(m_settings->logger(), m_dir->path());
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(m_settings->getLocalUdpPort(), 5080);
        QCOMPARE(m_settings->getLocalTcpPort(), 6000);
        QCOMPARE(m_settings->getDefaultProxyUri(), QStringLiteral("sip:10.9.9.9:5060"));
        QCOMPARE(m_settings->getSipStackDebugLevel(), 5);
        const QStringList lines = capture.lines();
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [WARNING] Cannot understand parsed UDP port (abc), using 5080")));
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [WARNING] Cannot understand parsed Proxy port (x), using 5060")));
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [WARNING] Parsed default Proxy discovery method (SRV) is neither IP_ADDRESS nor DNS_SRV: using IP_ADDRESS")));
        // A registrar port alone is not enough; the missing registrar address is still reported.
        QVERIFY(lines.contains(QStringLiteral("[SETTINGS] [WARNING] Cannot parse default Registrar IP")));
    }

    // An account is dropped without a user name, or when neither proxy nor registrar is known. A
    // missing password or a missing proxy alone only leads to a message. Values in the account's
    // own entry come before those in SIP_DEFAULTS.
    void accountRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<QString>("message");

        QTest::newRow("program's form without defaults")
            << QByteArray("[SIP_ACCOUNTS]\n1\\User=Mario\n1\\Username=201\n1\\Password=pw\nsize=1\n")
            << false << "" << ""
            << "[SETTINGS] [WARNING] Missing mandatory data for account 0: skipping it";
        // With DNS_SRV the registrar is the bare domain name, without a port, whereas an address
        // found the other way has ":5060" added.
        QTest::newRow("registrar by SRV with the default domain")
            << QByteArray("[SIP_DEFAULTS]\nProxyIP=10.0.0.1\nDomainName=example.org\n"
                          "[SIP_ACCOUNTS]\n1\\Username=201\n1\\Password=pw\n1\\registrarDiscovery=DNS_SRV\nsize=1\n")
            << true << "10.0.0.1:5060" << "example.org"
            << "[SETTINGS] [INFO] Using DEFAULT domain name (example.org) for account 0";
        // The bad registrar port "x" becomes 5060, while the account's own proxy port 5070 is used
        // as given.
        QTest::newRow("own addresses and ports")
            << QByteArray("[sip_accounts]\n1\\displayname=Desk\n1\\username=300\n1\\password=pw\n"
                          "1\\proxyip=10.0.0.7\n1\\proxyport=5070\n1\\registrarip=10.0.0.8\n1\\registrarport=x\nsize=1\n")
            << true << "10.0.0.7:5070" << "10.0.0.8:5060"
            << "[SETTINGS] [INFO] Cannot understand parsed registrar port (x) for account 0, using default 5060";
        // A huge array size with one entry: only that entry is read.
        QTest::newRow("huge array size with one entry")
            << QByteArray("[SIP_DEFAULTS]\nProxyIP=10.0.0.1\nRegistrarIp=10.0.0.1\n[SIP_ACCOUNTS]\n7\\Username=207\n"
                          "7\\Password=pw\nsize=2000000000\n")
            << true << "10.0.0.1:5060" << "10.0.0.1:5060"
            << "[SETTINGS] [INFO] Using DEFAULT proxy ip (10.0.0.1) for account 6";
        QTest::newRow("no username")
            << QByteArray("[SIP_DEFAULTS]\nProxyIP=p\nRegistrarIp=r\n[SIP_ACCOUNTS]\n1\\Password=pw\nsize=1\n")
            << false << "" << ""
            << "[SETTINGS] [CRITICAL] Cannot parse username for account 0";
        // The proxy address is then an empty host followed by the default port, which gives
        // ":5060".
        QTest::newRow("proxy missing but registrar given: kept")
            << QByteArray("[SIP_DEFAULTS]\nRegistrarIp=r\n[SIP_ACCOUNTS]\n1\\Username=1\n1\\Password=pw\nsize=1\n")
            << true << ":5060" << "r:5060"
            << "[SETTINGS] [CRITICAL] Missing domain name for account 0";
        QTest::newRow("no password")
            << QByteArray("[SIP_DEFAULTS]\nProxyIP=p\nRegistrarIp=r\n[SIP_ACCOUNTS]\n1\\Username=1\nsize=1\n")
            << true << "p:5060" << "r:5060"
            << "[SETTINGS] [WARNING] Cannot parse password for account 0";
    }

    void accountRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, kept);
        QFETCH(QString, proxy);
        QFETCH(QString, registrar);
        QFETCH(QString, message);
        writeRaw(content);
        LogCapture capture(m_settings->logger(), m_dir->path());
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(m_settings->getSipAccountCount(), kept ? 1 : 0);
        // With a dropped account the list is empty, and calling first() on an empty list is not
        // allowed.
        if (kept) {
            SipAccount *account = m_settings->getSipAccounts().first();
            QCOMPARE(account->getProxyAddress(), proxy);
            QCOMPARE(account->getRegistrarAddress(), registrar);
        }
        const QStringList lines = capture.lines();
        QVERIFY2(lines.contains(message), qPrintable(lines.join('\n')));
    }

    void displayNameAndExpiration()
    {
        // The first account has both "DisplayName" and the older "User", and the former wins; its
        // expiration "x" is no number, so the default of 900 applies. The second has no name at
        // all and gets "ORX USER", but keeps its own 60 seconds.
        writeRaw("[SIP_DEFAULTS]\nProxyIP=p\nRegistrarIp=r\nRegisterExpiration=900\n[SIP_ACCOUNTS]\n"
                 "1\\DisplayName=Shown\n1\\User=Old\n1\\Username=1\n1\\Password=a\n1\\RegisterExpiration=x\n"
                 "2\\Username=2\n2\\Password=b\n2\\RegisterExpiration=60\n"
                 "size=2\n");
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(m_settings->getSipAccountCount(), 2);
        QCOMPARE(m_settings->getSipAccounts().at(0)->getDisplayName(), QStringLiteral("Shown"));
        QCOMPARE(m_settings->getSipAccounts().at(0)->getExpiration(), 900);
        QCOMPARE(m_settings->getSipAccounts().at(1)->getDisplayName(), QStringLiteral("ORX USER"));
        QCOMPARE(m_settings->getSipAccounts().at(1)->getExpiration(), 60);
    }

    // The flag is read without regard to letter case or surrounding spaces, unlike the log level
    // word. The empty row means that no flag is written to the file at all.
    void scrambledPassword_data()
    {
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<bool>("descrambled");
        QTest::newRow("YES") << QByteArray("YES") << true;
        QTest::newRow("lower case with spaces") << QByteArray("\" yes \"") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("other word") << QByteArray("maybe") << false;
    }

    void scrambledPassword()
    {
        QFETCH(QByteArray, flag);
        QFETCH(bool, descrambled);
        // The text has characters outside ASCII, so the test also shows that the descrambled bytes
        // are read as UTF-8.
        const QByteArray plain("pässwörd~!");
        const QByteArray scrambled = scramble(plain);
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        {
            // The block ends before the flag is appended, because QSettings writes the file when
            // it is destroyed.
            QSettings s(iniPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("SIP_DEFAULTS/ProxyIP"), QStringLiteral("p"));
            s.setValue(QStringLiteral("SIP_DEFAULTS/RegistrarIp"), QStringLiteral("r"));
            s.beginWriteArray(QStringLiteral("SIP_ACCOUNTS"));
            s.setArrayIndex(0);
            s.setValue(QStringLiteral("Username"), QStringLiteral("1"));
            s.setValue(QStringLiteral("Password"), QString::fromLatin1(scrambled));
            s.endArray();
        }
        if (!flag.isEmpty()) {
            QVERIFY(f.open(QIODevice::Append));
            // Appended as raw text, so the quotes and spaces of the row stay as they are. The
            // group name differs in case from the one above, and the reader has to combine both
            // into one account.
            f.write("[sip_accounts]\n1\\passwordencrypted=" + flag + "\n");
            f.close();
        }
        LogCapture capture(m_settings->logger(), m_dir->path());
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(m_settings->getSipAccountCount(), 1);
        // Without a valid flag the password is taken just as it stands in the file.
        const QString expected = descrambled ? QString::fromUtf8(plain) : QString::fromLatin1(scrambled);
        QCOMPARE(m_settings->getSipAccounts().first()->getPassword(), expected);
        // The message shows the word in upper case, and it must be absent in the other rows,
        // including the one without a flag.
        QCOMPARE(capture.lines().contains(
                     QStringLiteral("[SETTINGS] [WARNING] Cannot parse password encryption status for account 0: MAYBE")),
                 flag == "maybe");
    }

    void descrambleWrapsAround()
    {
        // The last value contains a zero byte, hence the explicit length of 5. Its Base64 form
        // includes a 'w' (119), which moves to 132 and wraps to 38, so the wrap is undone as well.
        for (const QByteArray &plain : {QByteArray(""), QByteArray("a"), QByteArray("~~~~"),
                                        QByteArray("\xff\x00\x10 z", 5)}) {
            QCOMPARE(EngineSettings::descramblePassword(scramble(plain)), plain);
        }
    }

    void secondReadAppendsAndResetEmpties()
    {
        writeRaw("[SIP_DEFAULTS]\nProxyIP=p\nRegistrarIp=r\n[SIP_ACCOUNTS]\n1\\Username=1\n1\\Password=a\nsize=1\n");
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        // A second load() adds its accounts to those already there instead of replacing them, so
        // one account in the file now counts as two.
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(m_settings->getSipAccountCount(), 2);
        m_settings->reset();
        QCOMPARE(m_settings->getSipAccountCount(), 0);
        // The host is empty again and the port is back at its default, which leaves "sip:"
        // followed by ":5060".
        QCOMPARE(m_settings->getDefaultProxyUri(), QStringLiteral("sip::5060"));
        // The local address chosen by the earlier reads survives the reset.
        QVERIFY(!m_settings->getLocalIpAddress().isEmpty());

        // After a reset the defaults of an earlier read no longer complete accounts.
        writeRaw("[SIP_ACCOUNTS]\n1\\Username=1\n1\\Password=a\nsize=1\n");
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(m_settings->getSipAccountCount(), 0);
    }

    // A leading dot is replaced by the current folder, backslashes become slashes, and the result
    // ends in one slash. Four backslashes in this source are two in the file, which the INI format
    // reads as one.
    void logPath_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");   // "%CWD%" stands for the current folder
        QTest::newRow("dot backslash") << QByteArray("[LOG]\nLogPath=.\\\\logs\n") << "%CWD%/logs/";
        QTest::newRow("dot slash") << QByteArray("[log]\nlogpath=./logs/\n") << "%CWD%/logs/";
        QTest::newRow("absolute") << QByteArray("[LOG]\nLogPath=/var/tmp/z\n") << "/var/tmp/z/";
        QTest::newRow("trailing backslash") << QByteArray("[LOG]\nLogPath=/var/tmp/z\\\\\n") << "/var/tmp/z/";
        QTest::newRow("missing key") << QByteArray("[LOG]\nLogLevel=INFO\n") << "";
    }

    void logPath()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        writeRaw(content);
        // The placeholder is filled in here, so the expected path follows whatever folder the test
        // is started from.
        expected.replace(QStringLiteral("%CWD%"), QDir::currentPath());
        QCOMPARE(EngineSettings::readIniLogPath(m_dir->path()), expected);
        QCOMPARE(EngineSettings::readIniLogPath(m_dir->path() + QStringLiteral("\\")), expected);
        // A folder without an "orx.ini" gives an empty path, the same as a file without the key.
        QCOMPARE(EngineSettings::readIniLogPath(m_dir->filePath(QStringLiteral("none"))), QString());
    }

    // The accepted key has ten capital letters. One in lower case or one that is too short is
    // refused, and the default is used instead of a partly valid key.
    void remoteSignalKey_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("default") << QByteArray() << QByteArray(EngineSettings::DefaultRemoteSignalKey);
        QTest::newRow("own key") << QByteArray("QWERTYUIOP") << QByteArray("QWERTYUIOP");
        QTest::newRow("lower case refused") << QByteArray("qwertyuiop") << QByteArray(EngineSettings::DefaultRemoteSignalKey);
        QTest::newRow("too short refused") << QByteArray("ABC") << QByteArray(EngineSettings::DefaultRemoteSignalKey);
    }

    void remoteSignalKey()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, key);
        // The default has to keep to the length of ten itself, since it stands in for each refused
        // value.
        QCOMPARE(QByteArray(EngineSettings::DefaultRemoteSignalKey).size(), 10);
        writeRaw("[Network]\nRemoteSignalKey=" + value + "\n");
        QCOMPARE(m_settings->load(m_dir->path()), 0);
        QCOMPARE(m_settings->getRemoteSignalKey(), key);
    }

    void instanceIsOneForTheProcess()
    {
        // Checked first because two null pointers would also pass the comparison on the next line.
        QVERIFY(EngineSettings::instance() != nullptr);
        QCOMPARE(EngineSettings::instance(), EngineSettings::instance());
    }
};

QTEST_GUILESS_MAIN(TestEngineSettings)
#include "tst_enginesettings.moc"
