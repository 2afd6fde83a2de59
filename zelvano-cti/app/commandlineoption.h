#pragma once

#include <QString>
#include <QVariant>

// One option of the command line, known by a short and a long name.
class CommandLineOption
{
public:
    QString shortName;
    // The text given on the command line; invalid until the option was
    // parsed with a value.
    QVariant value;
    QString longName;
    // The next argument is the option's value.
    bool takesValue = false;
    bool optional = true;
    // Seen during the current parse.
    bool parsed = false;
};
