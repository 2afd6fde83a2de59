#include "settings/zctisettingsfile.h"

#include <QSet>
#include <QSettings>

#include "settings/passwordscramble.h"

namespace {
// The file keeps the operating mode under this key of group CTI.
const QString kAppModeKey = QStringLiteral("applicationMode");

// One group of the values, looked up as QSettings looks them up in it.
class Group
{
public:
    Group(const QMap<QString, QVariant> &values, const QString &name)
        : m_values(values), m_prefix(name + QLatin1Char('/'))
    {
    }

    QVariant value(const QString &key, const QVariant &missing = QVariant()) const
    {
        return m_values.value(m_prefix + key, missing);
    }
    bool contains(const QString &key) const { return m_values.contains(m_prefix + key); }
    // The number of groups inside this one.
    int childGroupCount() const
    {
        QSet<QString> groups;
        for (auto it = m_values.lowerBound(m_prefix); it != m_values.cend() && it.key().startsWith(m_prefix); ++it) {
            const QString rest = it.key().mid(m_prefix.size());
            const int slash = rest.indexOf(QLatin1Char('/'));
            if (slash > 0)
                groups.insert(rest.left(slash));
        }
        return groups.size();
    }

private:
    const QMap<QString, QVariant> &m_values;
    const QString m_prefix;
};

// Booleans are kept in the file as the integers 0 and 1.
bool readFlag(const Group &group, const QString &key, int missing)
{
    return group.value(key, missing).toInt() != 0;
}

// A volume is read as text: an empty or missing value is 50, any other text
// its decimal value (0 when it is no number).
int readVolume(const Group &group, const QString &key)
{
    const QString text = group.value(key).toString();
    if (text.isEmpty())
        return 50;
    return text.toInt();
}
} // namespace

ZctiSettingsFile ZctiSettingsFile::read(const QString &path)
{
    const QSettings settings(path, QSettings::IniFormat);
    QMap<QString, QVariant> values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    ZctiSettingsFile f = fromValues(values);
    // A damaged file reads as far as it can ("format error"); a missing one
    // is no error.
    f.unreadable = settings.status() == QSettings::AccessError;
    return f;
}

ZctiSettingsFile ZctiSettingsFile::fromValues(const QMap<QString, QVariant> &values)
{
    ZctiSettingsFile f;
    const Group cti(values, QStringLiteral("CTI"));
    f.address = cti.value(QStringLiteral("Zaddress")).toString();
    f.user = cti.value(QStringLiteral("user")).toString();
    f.password = unscramblePassword(cti.value(QStringLiteral("password")).toString());
    if (cti.contains(kAppModeKey)) {
        // A mode the program does not have would build half of one (the
        // queue tab and CDR folder of a phone mode without a phone).
        const QString mode = cti.value(kAppModeKey).toString();
        bool modeOk = false;
        f.appMode = mode.toInt(&modeOk);
        if (!modeOk || f.appMode < 0 || f.appMode > 2) {
            f.outOfRange << QStringLiteral("CTI/%1=%2 is no operating mode (0 to 2): 0 is used")
                                .arg(kAppModeKey, mode.left(64));
            f.appMode = 0;
        }
    }
    f.spkDevice = cti.value(QStringLiteral("SpkDevice")).toString();
    f.ringDevice = cti.value(QStringLiteral("RingDevice")).toString();
    f.micDevice = cti.value(QStringLiteral("MicDevice")).toString();
    f.micVol = readVolume(cti, QStringLiteral("micVol"));
    f.spkVol = readVolume(cti, QStringLiteral("spkVol"));
    f.startMinimized = readFlag(cti, QStringLiteral("startMinimized"), 0);
    f.outlookImport = readFlag(cti, QStringLiteral("importOutlookContacts"), 0);
    f.actionsToExten = readFlag(cti, QStringLiteral("actionsToExten"), 0);
    f.outboundActions = readFlag(cti, QStringLiteral("outboundActions"), 0);
    f.copyToCall = readFlag(cti, QStringLiteral("CopyToCall"), 0);
    f.popup = readFlag(cti, QStringLiteral("PopupCall"), 0);
    f.dropArea = readFlag(cti, QStringLiteral("DropArea"), 0);
    bool languageOk = false;
    const int language = cti.value(QStringLiteral("Language")).toString().toInt(&languageOk);
    f.language = (languageOk && language >= 0 && language <= 2) ? language : 0;
    f.phoneUser = cti.value(QStringLiteral("phoneUsername")).toString();
    f.phonePwd = unscramblePassword(cti.value(QStringLiteral("phonePwd")).toString());

    const Group favourites(values, QStringLiteral("FAVOURITES"));
    const int favouriteCount = favourites.childGroupCount();
    for (int i = 1; i <= favouriteCount; ++i)
        f.favourites.append(favourites.value(QString::number(i) + QStringLiteral("/contact")).toString());

    const Group actions(values, QStringLiteral("ACTIONS"));
    const int actionCount = actions.childGroupCount();
    for (int i = 1; i <= actionCount; ++i) {
        const QString prefix = QString::number(i) + QLatin1Char('/');
        f.actions.insert(i - 1, AutomaticAction(actions.value(prefix + QStringLiteral("actionText")).toString(),
                                                actions.value(prefix + QStringLiteral("actionType"), 0).toInt(),
                                                actions.value(prefix + QStringLiteral("event"), 0).toInt()));
    }

    const Group gui(values, QStringLiteral("GUI"));
    f.winX = gui.value(QStringLiteral("x"), 0).toInt();
    f.winY = gui.value(QStringLiteral("y"), 0).toInt();
    f.winWidth = gui.value(QStringLiteral("width"), 0).toInt();
    f.winHeight = gui.value(QStringLiteral("height"), 0).toInt();
    f.slimMode = gui.value(QStringLiteral("slimMode"), 0).toInt();
    f.keypad = gui.value(QStringLiteral("keypad"), 1).toInt();
    f.funcButtons = gui.value(QStringLiteral("funcButtons"), 1).toInt();
    f.visuallyImpaired = readFlag(gui, QStringLiteral("visuallyImpaired"), 0);
    return f;
}
