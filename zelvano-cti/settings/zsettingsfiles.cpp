/*
 * Builds the settings paths under the home folder, restricts their permissions and finds why a
 * settings file cannot be written. Saving code prepares the folder before opening the INI file,
 * and restricts the file once the writer has synced. Nothing is remembered between calls: each one
 * looks at the disk again.
 */
#include "settings/zsettingsfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("ZSettingsFiles", text);
}

} // namespace

QString ZSettingsFiles::settingsFolder()
{
    return QDir::homePath() + QStringLiteral("/ZCti/");
}

QString ZSettingsFiles::zctiIniPath()
{
    return settingsFolder() + QStringLiteral("zcti.ini");
}

QString ZSettingsFiles::orxIniPath()
{
    return settingsFolder() + QStringLiteral("orx.ini");
}

bool ZSettingsFiles::preparePrivateFolder()
{
    const QString folder = settingsFolder();
    // mkpath also succeeds on a folder already there, so its permissions are set again at each
    // call.
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner);
}

bool ZSettingsFiles::makeFilePrivate(const QString &path)
{
    // A folder set to read and write only could no longer be entered. A
    // read-only file made writable lost the cause of the failed write just
    // told, and the user's choice with it.
    if (!QFileInfo(path).isFile() || isReadOnlyFile(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool ZSettingsFiles::isReadOnlyFile(const QString &path)
{
    const QFileInfo file(path);
    // The owner's mode bit decides, not the process's rights: mode 0444 counts as read-only even
    // for root, which could write it.
    return file.isFile() && !(file.permissions() & QFileDevice::WriteOwner);
}

// The first cause found wins, folder before file. finishZctiWrite takes an empty answer after a
// format error as a successful write, so a check added here changes that result too.
QString ZSettingsFiles::problemWith(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return translated("La cartella %1 non esiste e non può essere creata.").arg(folder.absoluteFilePath());
    if (!folder.isDir())
        return translated("%1 non è una cartella.").arg(folder.absoluteFilePath());
    if (folder.ownerId() != uint(geteuid()))
        return translated("La cartella %1 appartiene a un altro utente (%2).")
            .arg(folder.absoluteFilePath(), folder.owner().isEmpty() ? QString::number(folder.ownerId()) : folder.owner());
    if (!folder.isWritable() || !folder.isExecutable())
        return translated("La cartella %1 non è accessibile in scrittura.").arg(folder.absoluteFilePath());
    if (file.isDir())
        return translated("%1 è una cartella, non un file.").arg(file.absoluteFilePath());
    if (isReadOnlyFile(path))
        return translated("Il file %1 è di sola lettura.").arg(file.absoluteFilePath());
    // A file not yet created is no problem, hence exists() first.
    if (file.exists() && (!file.isReadable() || !file.isWritable()))
        return translated("Il file %1 non è leggibile o scrivibile.").arg(file.absoluteFilePath());
    // An unknown size is -1 and passes; just an exact 0 counts as full.
    if (QStorageInfo(folder.absoluteFilePath()).bytesAvailable() == 0)
        return translated("Il disco della cartella %1 è pieno.").arg(folder.absoluteFilePath());
    return QString();
}
