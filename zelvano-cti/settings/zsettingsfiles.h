#pragma once

#include <QString>

// Where the program keeps its configuration and how those files are
// protected: both INI files hold credentials, so the folder is reachable by
// the owner only and every file is readable and writable by the owner only.
class ZSettingsFiles
{
public:
    // The user's home folder followed by "/ZCti/".
    static QString settingsFolder();
    static QString zctiIniPath();
    static QString orxIniPath();

    // Creates the settings folder when it is missing and gives it (also an
    // existing one) owner-only permissions. False when either step failed.
    static bool preparePrivateFolder();

    // Owner-only read and write on a file. Called after every write, since
    // the INI writer may replace the file by a new one. Anything but a file
    // (a folder in the file's place) keeps its permissions, and so does a
    // file its owner made read-only.
    static bool makeFilePrivate(const QString &path);

    // A file whose owner has no write permission on it: the owner set it so,
    // and the program does not change its mode.
    static bool isReadOnlyFile(const QString &path);

    // What keeps the program from writing the settings file at path, in
    // words for the user (translated): the folder, the file or a full disk;
    // empty when they look usable.
    static QString problemWith(const QString &path);
};
