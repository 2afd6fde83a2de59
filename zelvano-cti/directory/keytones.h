#pragma once

#include <QString>

#include <functional>

// Plays the short tone files of the number field's keys, asynchronously;
// a missing file plays nothing. A test puts a handler in place of the
// sound card to see which files would play.
class KeyTones
{
public:
    using Handler = std::function<void(const QString &file)>;

    static void play(const QString &file);
    // An empty handler restores real playback.
    static void setHandler(const Handler &handler);

    // The tone file of a key name ("0" to "9", "s", "p") under the
    // program's folder.
    static QString fileOf(const QString &appDir, const QString &keyName);

private:
    static Handler &handler();
};
