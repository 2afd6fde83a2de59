#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "settings/automaticaction.h"

// What "zcti.ini" holds, read without any widget: the settings window takes
// its stored values from here, and the reading can be exercised on its own.
// Every value is one its setting can take: a value in the file that is
// none of them (a flag of 7, a volume of 99999, an event of -3, a text
// where a number belongs) reads as the setting's default, as a missing one
// does, and is noted in outOfRange; so nothing outside a setting's values
// is written back.
struct ZctiSettingsFile
{
    // Group CTI.
    QString address;
    QString user;
    QString password;
    // 0 to 2.
    int appMode = 0;
    QString spkDevice;
    QString ringDevice;
    QString micDevice;
    // 0 to 100; an empty value is 50 too.
    int micVol = 50;
    int spkVol = 50;
    bool startMinimized = false;
    bool outlookImport = false;
    bool actionsToExten = false;
    bool outboundActions = false;
    bool copyToCall = false;
    bool popup = false;
    bool dropArea = false;
    // 0 to 2.
    int language = 0;
    QString phoneUser;
    QString phonePwd;

    // Groups FAVOURITES and ACTIONS: numbered child groups, every one read
    // in the order of its number, gaps or not; one that holds nothing (no
    // contact, no action text) is left out and noted. Actions are keyed from
    // 0; their events and types are the known ones.
    QStringList favourites;
    QMap<int, AutomaticAction> actions;

    // Group GUI.
    int winX = 0;
    int winY = 0;
    int winWidth = 0;
    int winHeight = 0;
    // 0 or 1 each.
    int slimMode = 0;
    int keypad = 1;
    int funcButtons = 1;
    bool visuallyImpaired = false;

    // Values the file holds that their settings cannot take, read as their
    // defaults, and entries not read: one text each, for the log.
    QStringList outOfRange;
    // The file is there but could not be read (another user's file, a
    // folder in its place): every value is a default.
    bool unreadable = false;

    // Reads the file at path (missing keys take the defaults above; the
    // passwords come back unscrambled).
    static ZctiSettingsFile read(const QString &path);
    // Reads values keyed "GROUP/key", as QSettings names a file's values,
    // as read() reads a file.
    static ZctiSettingsFile fromValues(const QMap<QString, QVariant> &values);
};
