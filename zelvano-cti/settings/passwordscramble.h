#pragma once

#include <QByteArray>
#include <QString>

// Stored passwords are not kept as plain text in the user settings file:
// each Latin-1 byte is shifted by a fixed amount and the result is Base64
// text. This only keeps a password from being read at a glance; the file's
// owner-only permissions are what protect it.

// Adds the shift to every byte when encode is true, subtracts it otherwise
// (both modulo 256).
QByteArray shiftPasswordBytes(QByteArray bytes, bool encode);

QString scramblePassword(const QString &password);
QString unscramblePassword(const QString &scrambled);
