#pragma once

#include <QLoggingCategory>

// The program's debug traces (lock and unlock of its mutexes, queue model
// dumps, device lists, ...): meant for a developer, so they are off unless
// switched on through the logging rules, for instance
//     QT_LOGGING_RULES="zelvano.*.debug=true"           everything
//     QT_LOGGING_RULES="zelvano.locks.debug=true"       only the mutexes
// Warnings and the log files under ~/ZCti do not depend on them.
namespace DebugTraces {

inline const QLoggingCategory &app()
{
    static const QLoggingCategory category("zelvano.app", QtInfoMsg);
    return category;
}

inline const QLoggingCategory &gui()
{
    static const QLoggingCategory category("zelvano.gui", QtInfoMsg);
    return category;
}

inline const QLoggingCategory &locks()
{
    static const QLoggingCategory category("zelvano.locks", QtInfoMsg);
    return category;
}

inline const QLoggingCategory &supervisor()
{
    static const QLoggingCategory category("zelvano.supervisor", QtInfoMsg);
    return category;
}

inline const QLoggingCategory &devices()
{
    static const QLoggingCategory category("zelvano.devices", QtInfoMsg);
    return category;
}

} // namespace DebugTraces
