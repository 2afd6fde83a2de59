#pragma once

#include <QString>

// The caller found for a number: empty fields when nothing was found.
struct ContactDetails
{
    QString name;
    QString company;
    QString unit;
};
