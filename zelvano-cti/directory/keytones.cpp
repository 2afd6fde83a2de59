/*
 * Playback goes through one shared function object: while it is empty, play() hands a file that
 * exists to QSound; once set, it gets every path, present or not.
 */
#include "directory/keytones.h"

#include <QFileInfo>
#include <QSound>

KeyTones::Handler &KeyTones::handler()
{
    static Handler h;
    return h;
}

void KeyTones::setHandler(const Handler &h)
{
    handler() = h;
}

void KeyTones::play(const QString &file)
{
    if (handler()) {
        handler()(file);
        return;
    }
    if (QFileInfo::exists(file))
        QSound::play(file);
}

QString KeyTones::fileOf(const QString &appDir, const QString &keyName)
{
    return appDir + QLatin1String("/sounds/") + keyName + QLatin1String(".wav");
}
