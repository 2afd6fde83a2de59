/*
 * Sends each sound's path to the handler in place, or to QSound when there is none.
 */
#include "calls/zsoundplayer.h"

#include <QSound>

ZSoundPlayer::Handler &ZSoundPlayer::handler()
{
    static Handler h;
    return h;
}

void ZSoundPlayer::setHandler(const Handler &h)
{
    handler() = h;
}

void ZSoundPlayer::play(const QString &path)
{
    if (handler())
        handler()(path);
    else
        QSound::play(path);
}
