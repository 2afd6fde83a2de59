// The engine settings file "orx.ini": the full write at login, the device
// rewrite from the dialog, and the softphone page filled from the engine's
// device lists.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QNetworkInterface>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>

#include <optional>

#include <unistd.h>

#include "caseinsensitiveini.h"
#include "scriptedaudiodevices.h"
#include "settings/zsettingsdialog.h"
#include "settings/zsettingsfiles.h"
#include "settingstesthome.h"

namespace {
// Shared zcti.ini for the tests that do not need devices of their own. Speaker and ring device
// carry different names, so a swap of the two in the engine file would show. The address given
// here turns up there as both ProxyIP and RegistrarIp.
const QByteArray kZcti = "[CTI]\n"
                         "Zaddress=10.0.0.5\n"
                         "user=mario\n"
                         "applicationMode=2\n"
                         "SpkDevice=Speaker A\n"
                         "RingDevice=Speaker B\n"
                         "MicDevice=Mic A\n";

// The name has to be the object name of a combo box in the dialog: findChild gives null for an
// unknown one, and callers use the pointer without a check.
QComboBox *box(ZSettingsDialog &d, const char *name)
{
    return d.findChild<QComboBox *>(QLatin1String(name));
}

// Gives an empty string when no interface has an IPv4 loopback address. The caller must test for
// that and skip, as there is then nothing to put into the engine file.
QString firstLoopbackAddress()
{
    // Both conditions are needed: ::1 is a loopback address too, but not an IPv4 one, and is
    // passed over.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && a.isLoopback())
            return a.toString();
    return QString();
}
} // namespace

// Qt Test runs the private slots in the order declared here and feeds a test from the slot of the
// same name ending in _data, once per row. Each test sets up its own SettingsTestHome and dialog,
// so no test builds on the files of another.
class TestEngineSettings : public QObject
{
    Q_OBJECT

private slots:
    void fullWriteText();
    void localUdpPort_data();
    void localUdpPort();
    void keysAddedByHandSurvive();
    void readBackWithoutRegardToCase();
    void permissionsAfterRewrite();
    void devicePage_data();
    void devicePage();
    void audioPageOnlyWithAnEngine_data();
    void audioPageOnlyWithAnEngine();
    void localAddressFromEngineFile();
    void deviceChangeRewritesOnlyDevices();
    void saveWithoutEngineKeepsDeviceNames();
    void unusableFileOrFolderIsTold_data();
    void unusableFileOrFolderIsTold();
};

// Starts with no orx.ini and compares the complete text, so a key added, dropped, renamed or moved
// fails here. A deliberate change to what the engine is given has to be made in the expected text
// too.
void TestEngineSettings::fullWriteText()
{
    SettingsTestHome home;
    // zcti.ini is written before the dialog is built, here and in the other tests, so that its
    // values are in place whenever the dialog reads them.
    home.writeZcti(kZcti);
    ZSettingsDialog settings{QString(), QString(), QString()};
    settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                 QStringLiteral("s3cr3t"), QStringLiteral("192.0.2.7"));

    // Groups and the keys inside them stand in alphabetical order. User is the login name and
    // Username the second argument, 201. The account is entry 1 of an array, hence the "1\" before
    // its keys and the size at its end. LogPath depends on the test's home and is therefore
    // spliced in.
    const QByteArray expected =
        "[LOG]\n"
        "LogFileNumber=1\n"
        "LogFileSize=0\n"
        "LogLevel=DEBUG\n"
        "LogPath=" + home.home().toUtf8() + "/ZCti\n"
        "\n"
        "[MULTIMEDIA]\n"
        "MicDevice=Mic A\n"
        "RingDevice=Speaker B\n"
        "SpkDevice=Speaker A\n"
        "\n"
        "[NETWORK]\n"
        "LocalIP=192.0.2.7\n"
        "LocalUdpPort=5080\n"
        "\n"
        "[SIP_ACCOUNTS]\n"
        "1\\Password=s3cr3t\n"
        "1\\User=mario\n"
        "1\\Username=201\n"
        "size=1\n"
        "\n"
        "[SIP_DEFAULTS]\n"
        "DomainName=\n"
        "ProxyDiscovery=IP_ADDRESS\n"
        "ProxyIP=10.0.0.5\n"
        "ProxyPort=5060\n"
        "RegisterExpiration=3600\n"
        "RegistrarDiscovery=IP_ADDRESS\n"
        "RegistrarIp=10.0.0.5\n"
        "RegistrarPort=5060\n";
    QCOMPARE(QString::fromUtf8(SettingsTestHome::read(home.orxIni())), QString::fromUtf8(expected));
}

// The port is kept from an existing file and falls back to 5080. The last column tells whether the
// key must afterwards exist in the program's own spelling, NETWORK/LocalUdpPort.
void TestEngineSettings::localUdpPort_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("writesOwnKey");
    // An empty array means that no orx.ini is written at all, not that an empty one is.
    QTest::newRow("no file") << QByteArray() << "5080" << true;
    QTest::newRow("kept") << QByteArray("[NETWORK]\nLocalUdpPort=5090\n") << "5090" << true;
    // A key found in another spelling is kept as it stands. Were NETWORK/LocalUdpPort written
    // beside it, a reader that ignores case would find two ports.
    QTest::newRow("kept in the engine's spelling")
        << QByteArray("[network]\nlocaludpport=5090\n") << "5090" << false;
    // A key without a value counts as no port, so the default is filled in under the same key.
    QTest::newRow("empty value") << QByteArray("[NETWORK]\nLocalUdpPort=\n") << "5080" << true;
}

void TestEngineSettings::localUdpPort()
{
    QFETCH(QByteArray, existing);
    QFETCH(QString, port);
    QFETCH(bool, writesOwnKey);
    SettingsTestHome home;
    home.writeZcti(kZcti);
    if (!existing.isEmpty())
        home.writeOrx(existing);
    ZSettingsDialog settings{QString(), QString(), QString()};
    // The second round writes over the file the first one made. A port of 5090 must come through
    // both, and the lower-case key must not gain a twin on the later write.
    for (int round = 0; round < 2; ++round) {
        settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                     QStringLiteral("pw"), QStringLiteral("192.0.2.7"));
        const CaseInsensitiveIni orx(home.orxIni());
        // The lookup ignores case and so finds the port in either spelling; keys() in the next
        // check gives the spelling that is really in the file.
        QCOMPARE(orx.text(QStringLiteral("network/localudpport")), port);
        QCOMPARE(orx.keys().contains(QStringLiteral("NETWORK/LocalUdpPort")), writesOwnKey);
    }
}

// A full write merges into the file: it replaces the values it owns and leaves other keys alone,
// even inside groups it writes to.
void TestEngineSettings::keysAddedByHandSurvive()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    // Two sorts of keys are mixed here on purpose. LocalIP, ProxyIP, DomainName and the account's
    // User are the program's and hold stale values; localtcpport, stackdebug and the account's
    // registerexpiration are not, and must stay.
    home.writeOrx("[NETWORK]\nLocalIP=10.1.1.1\nlocaltcpport=5071\n\n"
                  "[SIP]\nstackdebug=1\n\n"
                  "[SIP_DEFAULTS]\nProxyIP=10.9.9.9\nDomainName=old.example\n\n"
                  "[SIP_ACCOUNTS]\n1\\User=old\n1\\registerexpiration=60\nsize=1\n");
    ZSettingsDialog settings{QString(), QString(), QString()};
    settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                 QStringLiteral("pw"), QStringLiteral("192.0.2.7"));

    const CaseInsensitiveIni orx(home.orxIni());
    QCOMPARE(orx.text(QStringLiteral("network/localtcpport")), QStringLiteral("5071"));
    QCOMPARE(orx.text(QStringLiteral("sip/stackdebug")), QStringLiteral("1"));
    QCOMPARE(orx.text(QStringLiteral("sip_accounts/1/registerexpiration")), QStringLiteral("60"));
    QCOMPARE(orx.text(QStringLiteral("network/localip")), QStringLiteral("192.0.2.7"));
    QCOMPARE(orx.text(QStringLiteral("sip_defaults/proxyip")), QStringLiteral("10.0.0.5"));
    // Overwritten with an empty value: old.example must not outlive the write just because there
    // is no new domain to put in its place.
    QCOMPARE(orx.text(QStringLiteral("sip_defaults/domainname")), QString());
    // Exactly one account.
    QCOMPARE(orx.arraySize(QStringLiteral("sip_accounts")), 1);
    // The account is replaced in its place, so "old" becomes "mario" under entry 1 and no entry 2
    // appears.
    QCOMPARE(orx.text(QStringLiteral("sip_accounts/1/user")), QStringLiteral("mario"));
    QVERIFY(!orx.contains(QStringLiteral("sip_accounts/2/user")));
    QVERIFY(!orx.contains(QStringLiteral("sip_accounts/1/passwordencrypted")));
}

// Asks for keys in other spellings than the write uses, RegistrarIp for one, in lower case as well
// as in capitals. Group, key and array entry must each be found regardless of case.
void TestEngineSettings::readBackWithoutRegardToCase()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog settings{QString(), QString(), QString()};
    settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                 QStringLiteral("pw"), QStringLiteral("192.0.2.7"));
    const CaseInsensitiveIni orx(home.orxIni());
    QCOMPARE(orx.text(QStringLiteral("sip_defaults/registrarip")), QStringLiteral("10.0.0.5"));
    QCOMPARE(orx.text(QStringLiteral("SIP_DEFAULTS/REGISTRARPORT")), QStringLiteral("5060"));
    QCOMPARE(orx.text(QStringLiteral("sip_accounts/1/username")), QStringLiteral("201"));
    QCOMPARE(orx.text(QStringLiteral("log/loglevel")), QStringLiteral("DEBUG"));
    QCOMPARE(orx.text(QStringLiteral("multimedia/spkdevice")), QStringLiteral("Speaker A"));
}

// The engine file holds the account's password in plain text, so a write must leave the file at
// 0600 and its folder at 0700, even where both were more open before.
void TestEngineSettings::permissionsAfterRewrite()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    home.writeOrx("[NETWORK]\nLocalUdpPort=5090\n");
    // The starting modes are 0644 for the file and 0705 for the folder. Each lets others in, so
    // the test fails if a write merely keeps what it finds.
    QFile::setPermissions(home.orxIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(home.folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther);
    // Qt reports the rights of the current user in separate User bits beside the Owner bits. Both
    // sets have to be in the expected value for an exact comparison.
    const auto ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                           | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const auto ownerFolder = ownerFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;

    ZSettingsDialog settings{QString(), QString(), QString()};
    // The second write meets a file and folder that are already private, and must not open them up
    // again.
    for (int round = 0; round < 2; ++round) {
        settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                     QStringLiteral("pw"), QStringLiteral("192.0.2.7"));
        QCOMPARE(QFileInfo(home.orxIni()).permissions(), ownerFile);
        QCOMPARE(QFileInfo(home.folder()).permissions(), ownerFolder);
    }
}

// The rows give the order in which a device name is looked for: zcti.ini, then the engine file,
// then the first device in the engine's list. A name counts only if the engine has such a device.
void TestEngineSettings::devicePage_data()
{
    QTest::addColumn<QByteArray>("zctiDevices");
    QTest::addColumn<QByteArray>("orx");
    QTest::addColumn<bool>("useDefaults");
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("microphone");
    QTest::addColumn<QString>("ringing");

    // None of these is the first device of its list, so a fall back to the first one cannot pass
    // for a name read from the file.
    const QByteArray orx = "[MULTIMEDIA]\nSpkDevice=Out 2\nMicDevice=In 2\nRingDevice=Out 3\n";
    QTest::newRow("names from the engine file") << QByteArray() << orx << false << "Out 2"
                                                << "In 2" << "Out 3";
    QTest::newRow("zcti.ini names win")
        << QByteArray("SpkDevice=Out 3\nMicDevice=In 1\nRingDevice=Out 1\n") << orx << false
        << "Out 3" << "In 1" << "Out 1";
    // "Gone" is in neither device list, so the choice moves on to the engine file and gives Out 2,
    // In 2 and Out 3 rather than the first devices.
    QTest::newRow("zcti.ini name no longer present")
        << QByteArray("SpkDevice=Gone\nMicDevice=Gone\nRingDevice=Gone\n") << orx << false
        << "Out 2" << "In 2" << "Out 3";
    QTest::newRow("no engine file: first devices")
        << QByteArray() << QByteArray() << false << "Out 1" << "In 1" << "Out 1";
    // Each box is settled by itself. "Nope" is unknown, so the speaker becomes Out 1; In 3 exists
    // and is taken; the ring device has no entry and becomes Out 1. The lower-case group and keys
    // must be understood as well.
    QTest::newRow("engine file name unknown")
        << QByteArray() << QByteArray("[multimedia]\nspkdevice=Nope\nmicdevice=In 3\n") << false
        << "Out 1" << "In 3" << "Out 1";
    // With the defaults asked for, the valid names in the engine file are passed over and the
    // first devices are selected.
    QTest::newRow("default devices asked for") << QByteArray() << orx << true << "Out 1" << "In 1"
                                               << "Out 1";
}

void TestEngineSettings::devicePage()
{
    QFETCH(QByteArray, zctiDevices);
    QFETCH(QByteArray, orx);
    QFETCH(bool, useDefaults);
    QFETCH(QString, speaker);
    QFETCH(QString, microphone);
    QFETCH(QString, ringing);

    SettingsTestHome home;
    // The device lines are joined on without a header of their own, so they belong to the [CTI]
    // group.
    home.writeZcti("[CTI]\nZaddress=10.0.0.5\n" + zctiDevices);
    if (!orx.isEmpty())
        home.writeOrx(orx);
    ScriptedAudioDevices devices({"Out 1", "Out 2", "Out 3"}, {"In 1", "In 2", "In 3"});
    ZSettingsDialog settings{QString(), QString(), QString()};
    // isHidden() rather than isVisible(): the dialog is never shown in this test, so isVisible()
    // would be false in any case and prove nothing.
    QVERIFY(settings.findChild<QGroupBox *>("zPhoneGb")->isHidden());

    settings.setPhoneEngine(&devices, useDefaults);

    QCOMPARE(box(settings, "cbSpkDev")->count(), 3);
    // Index 2 is the third entry, which shows that the box keeps the order of the engine's list.
    QCOMPARE(box(settings, "cbMicDev")->itemText(2), QStringLiteral("In 3"));
    QCOMPARE(box(settings, "cbSpkDev")->currentText(), speaker);
    QCOMPARE(box(settings, "cbMicDev")->currentText(), microphone);
    QCOMPARE(box(settings, "cbRingDev")->currentText(), ringing);
    QVERIFY(!settings.findChild<QGroupBox *>("zPhoneGb")->isHidden());
}

// Mode 2 appears both without and with an engine: the mode alone must not bring up the page.
void TestEngineSettings::audioPageOnlyWithAnEngine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("engine");
    QTest::newRow("CTI only") << 0 << false;
    QTest::newRow("desk phone") << 1 << false;
    QTest::newRow("softphone before its start") << 2 << false;
    QTest::newRow("softphone") << 2 << true;
}

// The audio page holds only the softphone's devices: without an engine it
// would be a blank page, so the dialog shows it only once an engine is
// attached, last of the tabs, under its own title.
void TestEngineSettings::audioPageOnlyWithAnEngine()
{
    QFETCH(int, mode);
    QFETCH(bool, engine);
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog settings{QString(), QString(), QString()};
    settings.setApplicationMode(mode);
    auto *tabs = settings.findChild<QTabWidget *>(QStringLiteral("tabZctiSettings"));
    // Searched for from the dialog and not from the tabs, since without an engine the page is in
    // no tab but still has to be found.
    auto *page = settings.findChild<QWidget *>(QStringLiteral("tab_2"));
    QVERIFY(tabs && page);
    ScriptedAudioDevices devices({"Out 1"}, {"In 1"});
    if (engine) {
        settings.setPhoneEngine(&devices, false);
        // A second start of the engine (a new login) adds no second page.
        settings.setPhoneEngine(&devices, false);
    }
    // The checks come after the texts have been set anew, so the number of tabs, the page's place
    // and its title must hold through that too.
    settings.retranslate();
    QCOMPARE(tabs->count(), engine ? 3 : 2);
    // indexOf() gives -1 for a widget that is not among the tabs.
    QCOMPARE(tabs->indexOf(page), engine ? 2 : -1);
    // No other tab may contain the softphone's group; it would otherwise show up in the dialog
    // without an engine.
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *each = tabs->widget(i);
        QVERIFY2(each == page || !each->findChild<QGroupBox *>(QStringLiteral("zPhoneGb")),
                 qPrintable(tabs->tabText(i)));
    }
    if (engine) {
        QCOMPARE(tabs->tabText(2), QStringLiteral("Impostazioni audio"));
        QVERIFY(!settings.findChild<QGroupBox *>("zPhoneGb")->isHidden());
    }
}

// An address in the engine file is selected on the page, and is what a later write falls back on
// when the login supplies none.
void TestEngineSettings::localAddressFromEngineFile()
{
    const QString loopback = firstLoopbackAddress();
    if (loopback.isEmpty())
        QSKIP("no IPv4 loopback address on this machine");
    SettingsTestHome home;
    home.writeZcti(kZcti);
    // Group and key are spelled differently from the program's own NETWORK and LocalIP, so the
    // page has to read them without regard to case.
    home.writeOrx("[Network]\nLocalIp=" + loopback.toLatin1() + "\n");
    ScriptedAudioDevices devices({"Out 1"}, {"In 1"});
    ZSettingsDialog settings{QString(), QString(), QString()};
    settings.setPhoneEngine(&devices, false);
    QCOMPARE(box(settings, "cbIpAddresses")->currentText(), loopback);
    // The address is shown, but the box does not let the user change it.
    QVERIFY(!box(settings, "cbIpAddresses")->isEnabled());

    // With no address from the login, the page's address is written.
    settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                 QStringLiteral("pw"), QString());
    QCOMPARE(CaseInsensitiveIni(home.orxIni()).text(QStringLiteral("network/localip")), loopback);
}

// Goes through a real save: a full write first, then another speaker chosen in the dialog and OK
// clicked. The engine file may then differ in the speaker and local address only.
void TestEngineSettings::deviceChangeRewritesOnlyDevices()
{
    SettingsTestHome home;
    home.writeZcti("[CTI]\nZaddress=10.0.0.5\nuser=mario\nSpkDevice=Out 1\nMicDevice=In 1\n"
                   "RingDevice=Out 1\n");
    ScriptedAudioDevices devices({"Out 1", "Out 2"}, {"In 1", "In 2"});
    ZSettingsDialog settings{QString(), QString(), QString()};
    settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                 QStringLiteral("pw"), QStringLiteral("192.0.2.7"));
    settings.setPhoneEngine(&devices, false);
    // Taken after the engine is attached, so that the comparison at the end covers just what the
    // save does.
    const QByteArray before = SettingsTestHome::read(home.orxIni());

    ScriptedMessageBoxes boxes;
    QSignalSpy audio(&settings, &ZSettingsDialog::sigAudioDeviceChanged);
    QSignalSpy services(&settings, &ZSettingsDialog::sigZctiServicesChanged);
    QSignalSpy restart(&settings, &ZSettingsDialog::sigRestartRequested);
    QSignalSpy finished(&settings, &QDialog::finished);
    // The audio signal comes after the dialog has closed.
    bool closedFirst = false;
    // The flag stays false if the signal never comes or comes too early. The finished spy was
    // connected before the click, so its count is already 1 when the dialog has closed first.
    connect(&settings, &ZSettingsDialog::sigAudioDeviceChanged, this,
            [&] { closedFirst = finished.count() == 1 && settings.result() == QDialog::Accepted; });

    settings.show();
    // Index 1 is Out 2, while zcti.ini names Out 1; without a real change there would be no device
    // signal to check.
    box(settings, "cbSpkDev")->setCurrentIndex(1);
    settings.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();

    QVERIFY(boxes.asked().isEmpty());
    QCOMPARE(audio.count(), 1);
    QVERIFY(closedFirst);
    // A new device alone must ask neither for changed services nor for a restart.
    QCOMPARE(services.count(), 0);
    QCOMPARE(restart.count(), 0);

    const CaseInsensitiveIni orx(home.orxIni());
    QCOMPARE(orx.text(QStringLiteral("multimedia/spkdevice")), QStringLiteral("Out 2"));
    QCOMPARE(orx.text(QStringLiteral("multimedia/micdevice")), QStringLiteral("In 1"));
    QCOMPARE(orx.text(QStringLiteral("multimedia/ringdevice")), QStringLiteral("Out 1"));
    QCOMPARE(orx.text(QStringLiteral("network/localip")),
             box(settings, "cbIpAddresses")->currentText());
    // Everything else is as the full write left it.
    QByteArray after = SettingsTestHome::read(home.orxIni());
    // Drops the two lines that may differ, for example SpkDevice=Out 1 before and SpkDevice=Out 2
    // after. The remaining lines are joined again in their order, so a key that moved is noticed
    // as well.
    const auto withoutChanged = [](QByteArray text) {
        QList<QByteArray> lines = text.split('\n');
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QByteArray &l) {
                                       return l.startsWith("SpkDevice=")
                                              || l.startsWith("LocalIP=");
                                   }),
                    lines.end());
        return lines.join('\n');
    };
    QCOMPARE(withoutChanged(after), withoutChanged(before));

    // The new choice is kept in zcti.ini with the same save.
    QVERIFY(SettingsTestHome::read(home.zctiIni()).contains("SpkDevice=Out 2\n"));
}

// With no engine attached the dialog has no device list to choose from. Saving must then carry the
// names in zcti.ini over unchanged instead of blanking them, send no device signal and create no
// orx.ini.
void TestEngineSettings::saveWithoutEngineKeepsDeviceNames()
{
    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog settings{QString(), QString(), QString()};
    QSignalSpy audio(&settings, &ZSettingsDialog::sigAudioDeviceChanged);
    settings.show();
    settings.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(audio.count(), 0);
    QVERIFY(!QFileInfo::exists(home.orxIni()));
    const QByteArray written = SettingsTestHome::read(home.zctiIni());
    QVERIFY(written.contains("SpkDevice=Speaker A\n"));
    QVERIFY(written.contains("MicDevice=Mic A\n"));
    QVERIFY(written.contains("RingDevice=Speaker B\n"));
}

// A file the program cannot write is told as such, with what is wrong: the
// write reports failure, and a folder in the file's place keeps the mode it
// had (set to the file's 0600, no one could enter it any more).
void TestEngineSettings::unusableFileOrFolderIsTold_data()
{
    // The kind picks the setup in the test; the reason is the start of the expected message, with
    // %1 standing for the settings folder. An empty reason means that the write has to succeed.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder named orx.ini") << "folder" << "%1/orx.ini è una cartella, non un file.";
    // Stops at the bracket because what follows depends on the user; the test compares just the
    // beginning of the message.
    QTest::newRow("settings folder of another user") << "owner" << "La cartella %1 appartiene a un altro utente (";
    QTest::newRow("a file in the settings folder's place") << "file" << "%1 non è una cartella.";
    QTest::newRow("a read-only file of the user's own") << "read-only" << "Il file %1/orx.ini è di sola lettura.";
    QTest::newRow("usable") << "usable" << "";
}

void TestEngineSettings::unusableFileOrFolderIsTold()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    SettingsTestHome home;
    home.writeZcti(kZcti);
    ZSettingsDialog settings{QString(), QString(), QString()};
    // Mode 0755, unlike the 0600 a write gives the file, so a folder wrongly treated as the file
    // would show a changed mode.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (kind == QLatin1String("folder")) {
        // Creates a folder under the very name of the engine file.
        QVERIFY(QDir().mkpath(home.orxIni()));
        QVERIFY(QFile::setPermissions(home.orxIni(), open));
    } else if (kind == QLatin1String("owner")) {
        // Another user's folder (as a start with sudo leaves it).
        if (geteuid() != 0)
            QSKIP("only root gives a folder away");
        // The -1 leaves the group as it is; only the owner changes.
        QVERIFY(chown(QFile::encodeName(home.folder()).constData(), 65534, -1) == 0);
    } else if (kind == QLatin1String("file")) {
        QVERIFY(QDir(home.folder()).removeRecursively());
        // A plain file takes the name of the removed folder. Opening it for writing creates it,
        // and it is closed when the block ends.
        QFile blocker(home.folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("read-only")) {
        // As a careful user leaves it: the file 0444 in a 0700 folder.
        home.writeOrx("[NETWORK]\nLocalUdpPort=5090\n");
        QVERIFY(QFile::setPermissions(home.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(home.orxIni(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    const QFile::Permissions modeBefore = SettingsTestHome::mode(home.orxIni());
    const QByteArray textBefore = SettingsTestHome::read(home.orxIni());

    // Asked before any write is tried: the cause must be recognised from the state of the file and
    // folder, not from a failed attempt.
    const QString told = ZSettingsFiles::problemWith(home.orxIni());
    if (reason.isEmpty()) {
        QCOMPARE(told, QString());
        QVERIFY(settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                             QStringLiteral("s3cr3t"), QStringLiteral("192.0.2.7")));
        return;
    }
    QVERIFY2(told.startsWith(reason.arg(home.folder())), qPrintable(told));
    if (kind == QLatin1String("owner"))
        return; // root writes into it all the same
    {
        // The file's owner, who cannot write a file made read-only (root can).
        std::optional<UnprivilegedUser> owner;
        if (kind == QLatin1String("read-only")) {
            owner.emplace(home);
            QVERIFY(owner->isValid());
        }
        QVERIFY(!settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                              QStringLiteral("s3cr3t"), QStringLiteral("192.0.2.7")));
        // What the window then tells the owner.
        if (owner)
            QCOMPARE(ZSettingsFiles::problemWith(home.orxIni()), told);
    }
    if (kind == QLatin1String("read-only")) {
        // Told as read-only, and left so: made writable, the file lost the
        // cause just told, and the user's choice.
        QCOMPARE(SettingsTestHome::mode(home.orxIni()), modeBefore);
        QCOMPARE(SettingsTestHome::read(home.orxIni()), textBefore);
    }
    if (kind == QLatin1String("folder")) {
        QVERIFY(QFileInfo(home.orxIni()).isDir());
        // The User bits are masked out because Qt adds them for the current user, while the mode
        // set above names only owner, group and others.
        QCOMPARE(QFile::permissions(home.orxIni()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), open);
        // The failed write must leave nothing behind inside the folder, such as a half-written
        // file.
        QVERIFY(QDir(home.orxIni()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }
}

// Supplies main() with the QApplication that the dialog's widgets need. The moc file is included
// below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEngineSettings)
#include "tst_enginesettings.moc"
