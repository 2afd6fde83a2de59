// The softphone side of ZSettingsDialog: the engine settings file
// "orx.ini" and the audio page filled from the engine wrapper's devices.
#include "settings/zsettingsdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "caseinsensitiveini.h"
#include "settings/zaudiodevice.h"
#include "settings/zaudiodeviceprovider.h"
#include "settings/zsettingsfiles.h"
#include "ui_zsettingsdialog.h"

namespace {
// Rebuilds the box from the devices' long names and selects the wanted one by exact text. With A,
// B and C in the list, "B" gives index 1, while an unknown or empty name gives -1 and so falls
// back to 0, the first device. An empty list leaves the box with no selection.
void fillDeviceBox(QComboBox *box, const QList<ZAudioDevice *> &devices, const QString &wanted)
{
    box->clear();
    for (const ZAudioDevice *device : devices)
        box->addItem(device->getLongName());
    const int index = box->findText(wanted);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

// Unlike fillDeviceBox, an unknown text leaves the current selection alone, so a choice made
// earlier survives.
void selectIfPresent(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
}
} // namespace

// Sets only the keys named below; other keys already in the file stay, because QSettings merges
// its changes into it. The device names come from m_stored and not from the boxes, which are empty
// until an engine is attached.
bool ZSettingsDialog::writeEngineSettings(const QString &displayName, const QString &sipUser,
                                          const QString &sipPassword, const QString &localIp)
{
    ZSettingsFiles::preparePrivateFolder();

    // The engine looks names up without regard to case, and so must the
    // check for a port set by hand.
    const QString udpPort = CaseInsensitiveIni(m_orxIniPath).text(QStringLiteral("network/localudpport"));

    QSettings s(m_orxIniPath, QSettings::IniFormat);

    s.beginGroup(QStringLiteral("NETWORK"));
    // The address the CTI server saw is used as it is; the engine falls
    // back to an address of its own when the machine does not own it.
    s.setValue(QStringLiteral("LocalIP"),
               localIp.isEmpty() ? m_ui->cbIpAddresses->currentText() : localIp);
    // 5080 is only a starting value: once written, the next call finds it through the lookup above
    // and leaves the key alone, as it does with a different port.
    if (udpPort.isEmpty())
        s.setValue(QStringLiteral("LocalUdpPort"), 5080);
    s.endGroup();

    const QString pbxAddress = m_ui->txtZAddress->text();
    s.beginGroup(QStringLiteral("SIP_DEFAULTS"));
    s.setValue(QStringLiteral("ProxyIP"), pbxAddress);
    s.setValue(QStringLiteral("ProxyPort"), 5060);
    s.setValue(QStringLiteral("ProxyDiscovery"), QStringLiteral("IP_ADDRESS"));
    s.setValue(QStringLiteral("RegistrarIp"), pbxAddress);
    s.setValue(QStringLiteral("RegistrarPort"), 5060);
    s.setValue(QStringLiteral("RegistrarDiscovery"), QStringLiteral("IP_ADDRESS"));
    s.setValue(QStringLiteral("DomainName"), QString());
    s.setValue(QStringLiteral("RegisterExpiration"), 3600);
    s.endGroup();

    // QSettings numbers array entries from 1 in the file, so index 0 is stored under
    // SIP_ACCOUNTS/1, and endArray() records the size.
    s.beginWriteArray(QStringLiteral("SIP_ACCOUNTS"));
    s.setArrayIndex(0);
    s.setValue(QStringLiteral("User"), displayName);
    s.setValue(QStringLiteral("Username"), sipUser);
    s.setValue(QStringLiteral("Password"), sipPassword);
    s.endArray();

    s.beginGroup(QStringLiteral("LOG"));
    s.setValue(QStringLiteral("LogLevel"), QStringLiteral("DEBUG"));
    s.setValue(QStringLiteral("LogFileSize"), 0);
    s.setValue(QStringLiteral("LogFileNumber"), 1);
    s.setValue(QStringLiteral("LogPath"), QDir::homePath() + QStringLiteral("/ZCti"));
    s.endGroup();

    s.beginGroup(QStringLiteral("MULTIMEDIA"));
    s.setValue(QStringLiteral("MicDevice"), m_stored.micDevice);
    s.setValue(QStringLiteral("SpkDevice"), m_stored.spkDevice);
    s.setValue(QStringLiteral("RingDevice"), m_stored.ringDevice);
    s.endGroup();

    finishWrite(s, m_orxIniPath);
    // Success needs both no error recorded by QSettings and a regular file at the path.
    return s.status() == QSettings::NoError && QFileInfo(m_orxIniPath).isFile();
}

// Fills the boxes in two passes: first with the names from the engine file, then with those in
// m_stored. If the file says A, m_stored says B and the engine has both, B ends up selected; if B
// is gone, A stays. A null engine gives empty device boxes.
void ZSettingsDialog::setPhoneEngine(ZAudioDeviceProvider *engine, bool useDefaultDevices)
{
    m_phoneEngine = engine;

    QString spk;
    QString mic;
    QString ring;
    if (QFileInfo::exists(m_orxIniPath)) {
        const CaseInsensitiveIni orx(m_orxIniPath);
        m_stored.localIp = orx.text(QStringLiteral("network/localip"));
        spk = orx.text(QStringLiteral("multimedia/spkdevice"));
        mic = orx.text(QStringLiteral("multimedia/micdevice"));
        ring = orx.text(QStringLiteral("multimedia/ringdevice"));
    }
    // Drops only the names just read from the engine file; those in m_stored still apply in the
    // second pass.
    if (useDefaultDevices) {
        spk.clear();
        mic.clear();
        ring.clear();
    }

    const QList<ZAudioDevice *> outputs =
        engine ? engine->getAudioOutputDeviceList() : QList<ZAudioDevice *>();
    const QList<ZAudioDevice *> inputs =
        engine ? engine->getAudioInputDeviceList() : QList<ZAudioDevice *>();
    fillDeviceBox(m_ui->cbSpkDev, outputs, spk);
    fillDeviceBox(m_ui->cbMicDev, inputs, mic);
    fillDeviceBox(m_ui->cbRingDev, outputs, ring);

    // The names kept in zcti.ini win over those of the engine file when
    // the engine still has those devices.
    restoreZphoneSettings();

    m_ui->zPhoneGb->show();
    // The page is added only when absent, so attaching an engine again does not add it twice.
    if (m_ui->tabZctiSettings->indexOf(m_ui->tab_2) < 0)
        m_ui->tabZctiSettings->addTab(m_ui->tab_2, tr("Impostazioni audio"));
    adjustSize();
}

// The effective device names follow the stored ones even when a box lacks the device and keeps its
// selection. The local address is stricter: it takes effect only if the box lists it.
void ZSettingsDialog::restoreZphoneSettings()
{
    m_effective.spkDevice = m_stored.spkDevice;
    m_effective.micDevice = m_stored.micDevice;
    m_effective.ringDevice = m_stored.ringDevice;

    selectIfPresent(m_ui->cbSpkDev, m_stored.spkDevice);
    selectIfPresent(m_ui->cbMicDev, m_stored.micDevice);
    selectIfPresent(m_ui->cbRingDev, m_stored.ringDevice);

    const int ip = m_ui->cbIpAddresses->findText(m_stored.localIp);
    if (ip >= 0) {
        m_ui->cbIpAddresses->setCurrentIndex(ip);
        m_effective.localIp = m_stored.localIp;
    }
}

bool ZSettingsDialog::deviceChoiceDiffers() const
{
    // Without an attached engine the device boxes are empty and say
    // nothing about the user's choice.
    if (!m_phoneEngine)
        return false;
    // A box that fell back to another device also counts as different: with X stored but gone and
    // A shown, the result is true.
    return m_ui->cbMicDev->currentText() != m_stored.micDevice
           || m_ui->cbSpkDev->currentText() != m_stored.spkDevice
           || m_ui->cbRingDev->currentText() != m_stored.ringDevice;
}

// Carries the choice from the boxes to the effective values, the engine file and the stored
// values. The boxes must be filled first, since their texts are taken as they are, even when
// empty.
void ZSettingsDialog::rewriteEngineDevices()
{
    m_effective.spkDevice = m_ui->cbSpkDev->currentText();
    m_effective.micDevice = m_ui->cbMicDev->currentText();
    m_effective.ringDevice = m_ui->cbRingDev->currentText();

    ZSettingsFiles::preparePrivateFolder();
    QSettings s(m_orxIniPath, QSettings::IniFormat);
    s.setValue(QStringLiteral("NETWORK/LocalIP"), m_ui->cbIpAddresses->currentText());
    s.beginGroup(QStringLiteral("MULTIMEDIA"));
    s.setValue(QStringLiteral("MicDevice"), m_effective.micDevice);
    s.setValue(QStringLiteral("SpkDevice"), m_effective.spkDevice);
    s.setValue(QStringLiteral("RingDevice"), m_effective.ringDevice);
    s.endGroup();

    // From here deviceChoiceDiffers() returns false until a box or a stored name changes.
    m_stored.spkDevice = m_effective.spkDevice;
    m_stored.micDevice = m_effective.micDevice;
    m_stored.ringDevice = m_effective.ringDevice;
    finishWrite(s, m_orxIniPath);
}
