#include "settings/zctisettingsfile.h"

#include <QSettings>

#include "settings/passwordscramble.h"

namespace {
// The file keeps the operating mode under this key of group CTI.
const QString kAppModeKey = QStringLiteral("applicationMode");

// Booleans are kept in the file as the integers 0 and 1.
bool readFlag(const QSettings &settings, const QString &key, int missing)
{
    return settings.value(key, missing).toInt() != 0;
}

// A volume is read as text: an empty or missing value is 50, any other text
// its decimal value (0 when it is no number).
int readVolume(const QSettings &settings, const QString &key)
{
    const QString text = settings.value(key).toString();
    if (text.isEmpty())
        return 50;
    return text.toInt();
}
} // namespace

ZctiSettingsFile ZctiSettingsFile::read(const QString &path)
{
    ZctiSettingsFile f;
    QSettings s(path, QSettings::IniFormat);

    s.beginGroup(QStringLiteral("CTI"));
    f.address = s.value(QStringLiteral("Zaddress")).toString();
    f.user = s.value(QStringLiteral("user")).toString();
    f.password = unscramblePassword(s.value(QStringLiteral("password")).toString());
    if (s.contains(kAppModeKey)) {
        // A mode the program does not have would build half of one (the
        // queue tab and CDR folder of a phone mode without a phone).
        const QString mode = s.value(kAppModeKey).toString();
        bool modeOk = false;
        f.appMode = mode.toInt(&modeOk);
        if (!modeOk || f.appMode < 0 || f.appMode > 2) {
            f.outOfRange << QStringLiteral("CTI/%1=%2 is no operating mode (0 to 2): 0 is used")
                                .arg(kAppModeKey, mode.left(64));
            f.appMode = 0;
        }
    }
    f.spkDevice = s.value(QStringLiteral("SpkDevice")).toString();
    f.ringDevice = s.value(QStringLiteral("RingDevice")).toString();
    f.micDevice = s.value(QStringLiteral("MicDevice")).toString();
    f.micVol = readVolume(s, QStringLiteral("micVol"));
    f.spkVol = readVolume(s, QStringLiteral("spkVol"));
    f.startMinimized = readFlag(s, QStringLiteral("startMinimized"), 0);
    f.outlookImport = readFlag(s, QStringLiteral("importOutlookContacts"), 0);
    f.actionsToExten = readFlag(s, QStringLiteral("actionsToExten"), 0);
    f.outboundActions = readFlag(s, QStringLiteral("outboundActions"), 0);
    f.copyToCall = readFlag(s, QStringLiteral("CopyToCall"), 0);
    f.popup = readFlag(s, QStringLiteral("PopupCall"), 0);
    f.dropArea = readFlag(s, QStringLiteral("DropArea"), 0);
    bool languageOk = false;
    const int language = s.value(QStringLiteral("Language")).toString().toInt(&languageOk);
    f.language = (languageOk && language >= 0 && language <= 2) ? language : 0;
    f.phoneUser = s.value(QStringLiteral("phoneUsername")).toString();
    f.phonePwd = unscramblePassword(s.value(QStringLiteral("phonePwd")).toString());
    s.endGroup();

    s.beginGroup(QStringLiteral("FAVOURITES"));
    const int favourites = s.childGroups().size();
    for (int i = 1; i <= favourites; ++i)
        f.favourites.append(s.value(QString::number(i) + QStringLiteral("/contact")).toString());
    s.endGroup();

    s.beginGroup(QStringLiteral("ACTIONS"));
    const int actions = s.childGroups().size();
    for (int i = 1; i <= actions; ++i) {
        const QString prefix = QString::number(i) + QLatin1Char('/');
        f.actions.insert(i - 1, AutomaticAction(s.value(prefix + QStringLiteral("actionText")).toString(),
                                                s.value(prefix + QStringLiteral("actionType"), 0).toInt(),
                                                s.value(prefix + QStringLiteral("event"), 0).toInt()));
    }
    s.endGroup();

    s.beginGroup(QStringLiteral("GUI"));
    f.winX = s.value(QStringLiteral("x"), 0).toInt();
    f.winY = s.value(QStringLiteral("y"), 0).toInt();
    f.winWidth = s.value(QStringLiteral("width"), 0).toInt();
    f.winHeight = s.value(QStringLiteral("height"), 0).toInt();
    f.slimMode = s.value(QStringLiteral("slimMode"), 0).toInt();
    f.keypad = s.value(QStringLiteral("keypad"), 1).toInt();
    f.funcButtons = s.value(QStringLiteral("funcButtons"), 1).toInt();
    f.visuallyImpaired = readFlag(s, QStringLiteral("visuallyImpaired"), 0);
    s.endGroup();
    return f;
}
