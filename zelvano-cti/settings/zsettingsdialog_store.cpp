// The settings store side of ZSettingsDialog: reading and writing
// "zcti.ini" and the accessors the rest of the program reads.
#include "settings/zsettingsdialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMap>
#include <QSettings>
#include <QTreeView>
#include <QVariant>

#include "settings/passwordscramble.h"
#include "settings/zmessageboxes.h"
#include "settings/zctisettingsfile.h"
#include "settings/zsettingsfiles.h"
#include "ui_zsettingsdialog.h"

namespace {
// The file keeps the operating mode under this key of group CTI.
const QString kAppModeKey = QStringLiteral("applicationMode");

// What the settings file should hold and could not take, for the rest of
// the process: the window a restart builds reads it from here, and every
// later write carries it to the file. Kept for one file (the home folder
// is the process's, or a test's).
struct UnsavedSettings
{
    QString path;
    QMap<QString, QVariant> values;
    bool pending = false;
    // The user was told that the file cannot be read or written.
    bool told = false;
};

UnsavedSettings &unsavedFor(const QString &path)
{
    static UnsavedSettings unsaved;
    if (unsaved.path != path)
        unsaved = UnsavedSettings{path, {}, false, false};
    return unsaved;
}
} // namespace

void ZSettingsDialog::readSettings()
{
    m_micVol = 45;
    m_spkVol = 45;
    m_winX = 200;
    m_winY = 100;
    m_winWidth = 508;
    m_winHeight = 604;
    m_slimMode = 0;
    m_keypad = 1;
    m_funcButtons = 1;
    m_visuallyImpaired = false;
    m_stored.language = -1;

    // A restart after a save the file did not take starts from what was
    // saved, not from the file (or, with no file to be read, from the
    // first dialog again).
    const UnsavedSettings &unsaved = unsavedFor(m_zctiIniPath);
    if (unsaved.pending) {
        takeStoredValues(ZctiSettingsFile::fromValues(unsaved.values));
        return;
    }
    if (!QFileInfo::exists(m_zctiIniPath)) {
        runFirstRun();
        return;
    }
    const ZctiSettingsFile file = ZctiSettingsFile::read(m_zctiIniPath);
    takeStoredValues(file);
    if (file.unreadable)
        reportUnreadableSettings();
}

void ZSettingsDialog::reportUnreadableSettings()
{
    const QString reason = ZSettingsFiles::problemWith(m_zctiIniPath);
    m_readNotes << m_zctiIniPath + QStringLiteral(": the file cannot be read, the defaults are used. ")
                       + (reason.isEmpty() ? QStringLiteral("No cause found.") : reason);
    // The program would run on defaults, the address missing, with no word
    // of the settings it had; the file cannot be written either, which
    // this box tells too.
    tellSettingsFileProblemOnce(
        tr("Impostazioni non leggibili"),
        tr("Non è possibile leggere le impostazioni dal file %1.\n%2\n"
           "Il programma parte con le impostazioni predefinite; quelle inserite restano in vigore "
           "fino alla chiusura del programma, poi vanno perse. "
           "Contattare l'amministratore di sistema per correggere il problema.")
            .arg(m_zctiIniPath, settingsFileCauseForUser(reason)));
}

QString ZSettingsDialog::settingsFileCauseForUser(const QString &reason) const
{
    if (!reason.isEmpty())
        return reason;
    return tr("Controllare lo spazio libero e i permessi della cartella %1.").arg(ZSettingsFiles::settingsFolder());
}

void ZSettingsDialog::tellSettingsFileProblemOnce(const QString &title, const QString &text)
{
    // One box a run, restarts included: a file that cannot be read or
    // written fails every later write as well (the window's size at each
    // quit, each favourite).
    UnsavedSettings &unsaved = unsavedFor(m_zctiIniPath);
    if (unsaved.told)
        return;
    unsaved.told = true;
    ZMessageBoxes::Request box;
    box.icon = QMessageBox::Warning;
    // Named as the program's other boxes are, after the program first.
    box.title = QStringLiteral("ZelvanoCTI - ") + title;
    box.text = text;
    ZMessageBoxes::notify(box);
}

void ZSettingsDialog::runFirstRun()
{
    m_firstRun = true;
    // Read before the settings come up: the box waits for its OK.
    ZMessageBoxes::Request welcome;
    welcome.icon = QMessageBox::Information;
    welcome.parent = this;
    welcome.title = QStringLiteral("ZelvanoCTI");
    welcome.text = tr("Sembra che sia la prima volta che si esegue ZCTI. Prego "
                      "inserire i dati di connessione al ZelvanoPBX.");
    ZMessageBoxes::ask(welcome);
    // The form is filled only after this first dialog: the actions table
    // gets its model and column headers now, or its page shows a bare box.
    fillActionsTable();
    exec();
    // Only this first dialog saves without asking about a restart: once it
    // is closed, saved or cancelled, the window is built in the mode it
    // gave, and a mode or address changed later needs the restart.
    m_firstRun = false;
}

void ZSettingsDialog::takeStoredValues(const ZctiSettingsFile &f)
{
    m_readNotes.clear();
    for (const QString &note : f.outOfRange)
        m_readNotes << m_zctiIniPath + QStringLiteral(": ") + note;
    m_stored.address = f.address;
    m_stored.user = f.user;
    m_stored.password = f.password;
    m_stored.appMode = f.appMode;
    m_stored.spkDevice = f.spkDevice;
    m_stored.ringDevice = f.ringDevice;
    m_stored.micDevice = f.micDevice;
    m_micVol = f.micVol;
    m_spkVol = f.spkVol;
    m_startMinimized = f.startMinimized;
    m_outlookImport = f.outlookImport;
    m_stored.actionsToExten = f.actionsToExten;
    m_stored.outboundActions = f.outboundActions;
    m_stored.copyToCall = f.copyToCall;
    m_stored.popup = f.popup;
    m_stored.dropArea = f.dropArea;
    m_stored.language = f.language;
    m_stored.phoneUser = f.phoneUser;
    m_stored.phonePwd = f.phonePwd;
    m_favourites = f.favourites;
    m_actionsMap = f.actions;
    m_savedActions = m_actionsMap;
    m_winX = f.winX;
    m_winY = f.winY;
    m_winWidth = f.winWidth;
    m_winHeight = f.winHeight;
    m_slimMode = f.slimMode;
    m_keypad = f.keypad;
    m_funcButtons = f.funcButtons;
    m_visuallyImpaired = f.visuallyImpaired;
}

void ZSettingsDialog::finishWrite(QSettings &settings, const QString &path) const
{
    // A file its owner made read-only keeps that mode. The owner's write
    // fails and leaves it as it is; root writes it all the same, and the
    // writer's new file in its place has a mode of its own.
    const bool readOnly = ZSettingsFiles::isReadOnlyFile(path);
    // The mode bits only: the running user's rights (root may write) would
    // set the owner's write bit again.
    const QFileDevice::Permissions mode =
        QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    settings.sync();
    if (readOnly)
        QFile::setPermissions(path, mode);
    else
        ZSettingsFiles::makeFilePrivate(path);
}

void ZSettingsDialog::carryUnsaved(QSettings &settings) const
{
    const UnsavedSettings &unsaved = unsavedFor(m_zctiIniPath);
    if (!unsaved.pending)
        return;
    settings.clear();
    for (auto it = unsaved.values.cbegin(); it != unsaved.values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

bool ZSettingsDialog::finishZctiWrite(QSettings &settings)
{
    finishWrite(settings, m_zctiIniPath);
    UnsavedSettings &unsaved = unsavedFor(m_zctiIniPath);
    // The writer keeps the first error it met, the reading's included. A
    // file it could not read it does not write over either; one it found
    // damaged it writes anew all the same, and then only a folder or a disk
    // that refuses the file tells that the write failed.
    const QSettings::Status status = settings.status();
    if (status == QSettings::NoError
        || (status == QSettings::FormatError && ZSettingsFiles::problemWith(m_zctiIniPath).isEmpty())) {
        unsaved.pending = false;
        unsaved.values.clear();
        return true;
    }
    // The writer still answers with everything the file should hold now:
    // what it held, what earlier writes carried and this write's values.
    unsaved.values.clear();
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        unsaved.values.insert(key, settings.value(key));
    unsaved.pending = true;
    reportUnsavedSettings();
    return false;
}

void ZSettingsDialog::reportUnsavedSettings()
{
    const QString reason = ZSettingsFiles::problemWith(m_zctiIniPath);
    const QString note = QStringLiteral("The settings file %1 cannot be written: the settings stay in force "
                                        "until the program ends. %2")
                             .arg(m_zctiIniPath, reason.isEmpty() ? QStringLiteral("No cause found.") : reason);
    m_writeNotes << note;
    emit sigSettingsNotSaved();
    tellSettingsFileProblemOnce(
        tr("Impostazioni non salvate"),
        tr("Non è possibile salvare le impostazioni nel file %1.\n%2\n"
           "Le impostazioni restano in vigore fino alla chiusura del programma, poi vanno perse. "
           "Contattare l'amministratore di sistema per correggere il problema.")
            .arg(m_zctiIniPath, settingsFileCauseForUser(reason)));
}

void ZSettingsDialog::saveSettings()
{
    ZSettingsFiles::preparePrivateFolder();
    QSettings s(m_zctiIniPath, QSettings::IniFormat);
    carryUnsaved(s);

    s.beginGroup(QStringLiteral("CTI"));
    s.setValue(QStringLiteral("Zaddress"), m_effective.address);
    s.setValue(QStringLiteral("user"), m_effective.user);
    s.setValue(QStringLiteral("password"), scramblePassword(m_effective.password));
    s.setValue(kAppModeKey, m_effective.appMode);
    s.setValue(QStringLiteral("startMinimized"), int(m_startMinimized));
    s.setValue(QStringLiteral("DropArea"), int(m_effective.dropArea));
    s.setValue(QStringLiteral("CopyToCall"), int(m_effective.copyToCall));
    s.setValue(QStringLiteral("PopupCall"), int(m_effective.popup));
    s.setValue(QStringLiteral("Language"), m_effective.language);
    s.setValue(QStringLiteral("SpkDevice"), m_effective.spkDevice);
    s.setValue(QStringLiteral("RingDevice"), m_effective.ringDevice);
    s.setValue(QStringLiteral("MicDevice"), m_effective.micDevice);
    s.setValue(QStringLiteral("phoneUsername"), m_effective.phoneUser);
    s.setValue(QStringLiteral("phonePwd"), scramblePassword(m_effective.phonePwd));
    s.setValue(QStringLiteral("actionsToExten"), int(m_effective.actionsToExten));
    s.setValue(QStringLiteral("outboundActions"), int(m_effective.outboundActions));
    s.setValue(QStringLiteral("importOutlookContacts"), int(m_outlookImport));
    s.endGroup();

    s.beginGroup(QStringLiteral("ACTIONS"));
    s.remove(QString());
    int i = 1;
    for (auto it = m_actionsMap.cbegin(); it != m_actionsMap.cend(); ++it, ++i) {
        const QString prefix = QString::number(i) + QLatin1Char('/');
        s.setValue(prefix + QStringLiteral("event"), it->event());
        s.setValue(prefix + QStringLiteral("actionType"), it->type());
        s.setValue(prefix + QStringLiteral("actionText"), it->text());
    }
    s.endGroup();
    m_savedActions = m_actionsMap;

    s.beginGroup(QStringLiteral("GUI"));
    s.setValue(QStringLiteral("x"), m_winX);
    s.setValue(QStringLiteral("y"), m_winY);
    s.setValue(QStringLiteral("width"), m_winWidth);
    s.setValue(QStringLiteral("height"), m_winHeight);
    s.setValue(QStringLiteral("slimMode"), m_slimMode);
    s.setValue(QStringLiteral("keypad"), m_keypad);
    s.setValue(QStringLiteral("funcButtons"), m_funcButtons);
    s.setValue(QStringLiteral("visuallyImpaired"), int(m_visuallyImpaired));
    s.endGroup();

    finishZctiWrite(s);
}

void ZSettingsDialog::saveFavourites()
{
    ZSettingsFiles::preparePrivateFolder();
    QSettings s(m_zctiIniPath, QSettings::IniFormat);
    carryUnsaved(s);
    s.beginGroup(QStringLiteral("FAVOURITES"));
    s.remove(QString());
    for (int i = 0; i < m_favourites.size(); ++i)
        s.setValue(QString::number(i + 1) + QStringLiteral("/contact"), m_favourites.at(i));
    s.endGroup();
    finishZctiWrite(s);
}

void ZSettingsDialog::saveVolumes(int mic, int spk)
{
    m_micVol = mic;
    m_spkVol = spk;
    ZSettingsFiles::preparePrivateFolder();
    QSettings s(m_zctiIniPath, QSettings::IniFormat);
    carryUnsaved(s);
    s.beginGroup(QStringLiteral("CTI"));
    s.setValue(QStringLiteral("micVol"), mic);
    s.setValue(QStringLiteral("spkVol"), spk);
    s.endGroup();
    finishZctiWrite(s);
}

void ZSettingsDialog::saveTabStates(const QByteArray &fav, const QByteArray &ext,
                                    const QByteArray &cont, const QByteArray &cdr)
{
    ZSettingsFiles::preparePrivateFolder();
    QSettings s(m_zctiIniPath, QSettings::IniFormat);
    carryUnsaved(s);
    s.beginGroup(QStringLiteral("GUI"));
    s.setValue(QStringLiteral("favTabState"), fav);
    s.setValue(QStringLiteral("extTabState"), ext);
    s.setValue(QStringLiteral("contTabState"), cont);
    s.setValue(QStringLiteral("cdrTabState"), cdr);
    s.endGroup();
    finishZctiWrite(s);
}

void ZSettingsDialog::restoreTabState(QTreeView *view) const
{
    static const QMap<QString, QString> keys = {
        {QStringLiteral("tvFavourites"), QStringLiteral("favTabState")},
        {QStringLiteral("tvExtensions"), QStringLiteral("extTabState")},
        {QStringLiteral("tvContacts"), QStringLiteral("contTabState")},
        {QStringLiteral("tvCdr"), QStringLiteral("cdrTabState")},
    };
    QByteArray state;
    const auto key = keys.constFind(view->objectName());
    if (key != keys.constEnd()) {
        const QString name = QStringLiteral("GUI/") + key.value();
        const UnsavedSettings &unsaved = unsavedFor(m_zctiIniPath);
        state = unsaved.pending ? unsaved.values.value(name).toByteArray()
                                : QSettings(m_zctiIniPath, QSettings::IniFormat).value(name).toByteArray();
    }
    view->header()->restoreState(state);
}

QString ZSettingsDialog::getUsername() const
{
    return m_cmdUser.isEmpty() ? m_effective.user : m_cmdUser;
}

QString ZSettingsDialog::getAddress() const
{
    return m_cmdAddress.isEmpty() ? m_effective.address : m_cmdAddress;
}

QString ZSettingsDialog::passwordMd5() const
{
    const QString password = m_cmdPassword.isEmpty() ? m_effective.password : m_cmdPassword;
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex());
}

int ZSettingsDialog::getApplicationMode() const
{
    return m_effective.appMode;
}

int ZSettingsDialog::getLanguage() const
{
    return m_effective.language;
}

QPoint ZSettingsDialog::getWindowPos() const
{
    return QPoint(m_winX, m_winY);
}

void ZSettingsDialog::setWindowPos(int x, int y)
{
    m_winX = x;
    m_winY = y;
}

void ZSettingsDialog::setWindowSize(int width, int height)
{
    m_winWidth = width;
    m_winHeight = height;
}

QSize ZSettingsDialog::getWindowSize() const
{
    return QSize(m_winWidth, m_winHeight);
}

bool ZSettingsDialog::isSlimMode() const
{
    return m_slimMode != 0;
}

void ZSettingsDialog::setSlimMode(bool on)
{
    m_slimMode = on ? 1 : 0;
}

bool ZSettingsDialog::isKeypadVisible() const
{
    return m_keypad != 0;
}

void ZSettingsDialog::setKeypadVisible(bool on)
{
    m_keypad = on ? 1 : 0;
}

bool ZSettingsDialog::isFuncButtonsVisible() const
{
    return m_funcButtons != 0;
}

void ZSettingsDialog::setFuncButtonsVisible(bool on)
{
    m_funcButtons = on ? 1 : 0;
}

void ZSettingsDialog::setVisuallyImpaired(bool on)
{
    m_visuallyImpaired = on;
}

bool ZSettingsDialog::isDropAreaEnabled() const
{
    return m_effective.dropArea;
}

bool ZSettingsDialog::isCopyToCallEnabled() const
{
    return m_effective.copyToCall;
}

bool ZSettingsDialog::isPopupEnabled() const
{
    return m_effective.popup;
}

bool ZSettingsDialog::isActionsForExtensionsEnabled() const
{
    return m_effective.actionsToExten;
}

bool ZSettingsDialog::isOutboundActionsEnabled() const
{
    return m_effective.outboundActions;
}

bool ZSettingsDialog::isStartMinimized() const
{
    return m_startMinimized;
}

bool ZSettingsDialog::isOutlookImportEnabled() const
{
    return m_ui->cbOutlookImport->isChecked();
}

void ZSettingsDialog::getVolumes(int *mic, int *spk) const
{
    if (mic)
        *mic = m_micVol;
    if (spk)
        *spk = m_spkVol;
}

bool ZSettingsDialog::isFavourite(const QString &key) const
{
    return m_favourites.contains(key);
}

void ZSettingsDialog::addFavourite(const QString &key)
{
    m_favourites.append(key);
    saveFavourites();
}

void ZSettingsDialog::removeFavourite(const QString &key)
{
    m_favourites.removeOne(key);
    saveFavourites();
}

bool ZSettingsDialog::hasActionForEvent(int event) const
{
    for (const AutomaticAction &action : m_actionsMap) {
        if (action.event() == event)
            return true;
    }
    return false;
}

QList<AutomaticAction> ZSettingsDialog::getActionsForEvent(int event) const
{
    QList<AutomaticAction> actions;
    for (const AutomaticAction &action : m_actionsMap) {
        if (action.event() == event)
            actions.append(action);
    }
    return actions;
}
