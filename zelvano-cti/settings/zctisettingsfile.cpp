#include "settings/zctisettingsfile.h"

#include <QSet>
#include <QSettings>

#include "settings/passwordscramble.h"

#include <limits>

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
    // The names of the groups inside this one that are numbers, in the
    // order of their numbers ("2" before "10"), whatever the numbers are:
    // an entry's lines deleted by hand leave a gap, and the entries after
    // it are read all the same. A group whose name is no number is noted.
    QStringList numberedChildGroups(const QString &groupName, QStringList *notes) const
    {
        QMap<QPair<qlonglong, QString>, QString> numbered;
        QSet<QString> seen;
        for (auto it = m_values.lowerBound(m_prefix); it != m_values.cend() && it.key().startsWith(m_prefix); ++it) {
            const QString rest = it.key().mid(m_prefix.size());
            const int slash = rest.indexOf(QLatin1Char('/'));
            if (slash <= 0)
                continue;
            const QString name = rest.left(slash);
            if (seen.contains(name))
                continue;
            seen.insert(name);
            bool ok = false;
            const qlonglong number = name.toLongLong(&ok);
            if (ok)
                numbered.insert({number, name}, name);
            else
                notes->append(QStringLiteral("%1/%2 is no numbered entry: not read").arg(groupName, name.left(64)));
        }
        return numbered.values();
    }

private:
    const QMap<QString, QVariant> &m_values;
    const QString m_prefix;
};

// A setting that takes the whole numbers from..to. A missing key reads as
// fallback; so does anything else that is none of those numbers (a text, a
// number out of range or past what an int holds), which is noted for the
// log: a hand-edited "slimMode=-1" counted as on, "funcButtons=zz" hid the
// buttons, and "micVol=99999" was kept and written back.
class Choice
{
public:
    Choice(const Group &group, const QString &groupName, QStringList *notes)
        : m_group(group), m_groupName(groupName), m_notes(notes)
    {
    }

    int read(const QString &key, int from, int to, int fallback) const
    {
        if (!m_group.contains(key))
            return fallback;
        const QString text = m_group.value(key).toString();
        bool ok = false;
        const int value = text.toInt(&ok);
        if (ok && value >= from && value <= to)
            return value;
        m_notes->append(QStringLiteral("%1/%2=%3 is none of its values (%4 to %5): %6 is used")
                            .arg(m_groupName, key, text.left(64))
                            .arg(from)
                            .arg(to)
                            .arg(fallback));
        return fallback;
    }

    // Booleans are kept in the file as the integers 0 and 1.
    bool flag(const QString &key, bool fallback) const { return read(key, 0, 1, fallback ? 1 : 0) != 0; }

    // A volume is a level from 0 to 100; an empty value reads as 50, as a
    // missing one does.
    int volume(const QString &key) const
    {
        if (m_group.value(key).toString().isEmpty())
            return 50;
        return read(key, 0, 100, 50);
    }

    // A window's place or size: any whole number.
    int number(const QString &key) const
    {
        return read(key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
    }

private:
    const Group &m_group;
    const QString m_groupName;
    QStringList *m_notes;
};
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
    const Choice ctiChoice(cti, QStringLiteral("CTI"), &f.outOfRange);
    // A mode the program does not have would build half of one (the queue
    // tab and CDR folder of a phone mode without a phone).
    f.appMode = ctiChoice.read(kAppModeKey, 0, 2, 0);
    f.spkDevice = cti.value(QStringLiteral("SpkDevice")).toString();
    f.ringDevice = cti.value(QStringLiteral("RingDevice")).toString();
    f.micDevice = cti.value(QStringLiteral("MicDevice")).toString();
    f.micVol = ctiChoice.volume(QStringLiteral("micVol"));
    f.spkVol = ctiChoice.volume(QStringLiteral("spkVol"));
    f.startMinimized = ctiChoice.flag(QStringLiteral("startMinimized"), false);
    f.outlookImport = ctiChoice.flag(QStringLiteral("importOutlookContacts"), false);
    f.actionsToExten = ctiChoice.flag(QStringLiteral("actionsToExten"), false);
    f.outboundActions = ctiChoice.flag(QStringLiteral("outboundActions"), false);
    f.copyToCall = ctiChoice.flag(QStringLiteral("CopyToCall"), false);
    f.popup = ctiChoice.flag(QStringLiteral("PopupCall"), false);
    f.dropArea = ctiChoice.flag(QStringLiteral("DropArea"), false);
    f.language = ctiChoice.read(QStringLiteral("Language"), 0, 2, 0);
    f.phoneUser = cti.value(QStringLiteral("phoneUsername")).toString();
    f.phonePwd = unscramblePassword(cti.value(QStringLiteral("phonePwd")).toString());

    // Read in the order of their numbers and kept without them: the next
    // write numbers them 1 to n again. An entry that gives nothing (no
    // contact, no action text) is left out, so nothing empty is written back.
    const Group favourites(values, QStringLiteral("FAVOURITES"));
    for (const QString &name : favourites.numberedChildGroups(QStringLiteral("FAVOURITES"), &f.outOfRange)) {
        const QString contact = favourites.value(name + QStringLiteral("/contact")).toString();
        if (contact.isEmpty())
            f.outOfRange.append(QStringLiteral("FAVOURITES/%1 holds no contact: not read").arg(name));
        else
            f.favourites.append(contact);
    }

    const Group actions(values, QStringLiteral("ACTIONS"));
    const Choice actionChoice(actions, QStringLiteral("ACTIONS"), &f.outOfRange);
    for (const QString &name : actions.numberedChildGroups(QStringLiteral("ACTIONS"), &f.outOfRange)) {
        const QString prefix = name + QLatin1Char('/');
        const QString text = actions.value(prefix + QStringLiteral("actionText")).toString();
        if (text.isEmpty()) {
            f.outOfRange.append(QStringLiteral("ACTIONS/%1 holds no action text: not read").arg(name));
            continue;
        }
        f.actions.insert(f.actions.size(),
                         AutomaticAction(text,
                                         actionChoice.read(prefix + QStringLiteral("actionType"), AutoActionOpenUrl,
                                                           AutoActionRunProgram, AutoActionOpenUrl),
                                         actionChoice.read(prefix + QStringLiteral("event"), AutoActionOnRinging,
                                                           AutoActionOnFinished, AutoActionOnRinging)));
    }

    const Group gui(values, QStringLiteral("GUI"));
    const Choice guiChoice(gui, QStringLiteral("GUI"), &f.outOfRange);
    f.winX = guiChoice.number(QStringLiteral("x"));
    f.winY = guiChoice.number(QStringLiteral("y"));
    f.winWidth = guiChoice.number(QStringLiteral("width"));
    f.winHeight = guiChoice.number(QStringLiteral("height"));
    f.slimMode = guiChoice.read(QStringLiteral("slimMode"), 0, 1, 0);
    f.keypad = guiChoice.read(QStringLiteral("keypad"), 0, 1, 1);
    f.funcButtons = guiChoice.read(QStringLiteral("funcButtons"), 0, 1, 1);
    f.visuallyImpaired = guiChoice.flag(QStringLiteral("visuallyImpaired"), false);
    return f;
}
