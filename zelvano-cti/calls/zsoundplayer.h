#pragma once

#include <QString>

#include <functional>

// Plays short notification sounds from files. Tests replace the player to
// see which sound would play, as there is no sound card to hear it.
class ZSoundPlayer
{
public:
    using Handler = std::function<void(const QString &path)>;

    static void play(const QString &path);
    // Replaces the real player (an empty handler restores it).
    static void setHandler(const Handler &handler);

private:
    static Handler &handler();
};
