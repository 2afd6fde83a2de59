#include "settings/zsettingsfiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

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
    if (!QDir().mkpath(folder))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner);
}

bool ZSettingsFiles::makeFilePrivate(const QString &path)
{
    if (!QFile::exists(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
