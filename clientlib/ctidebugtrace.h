#pragma once

#include <QLoggingCategory>

// The CTI library's debug traces (whole server messages, socket states,
// the queue list): off unless switched on through the logging rules, e.g.
// QT_LOGGING_RULES="zelvano.cti.debug=true". The library's log lines do not
// depend on it.
inline const QLoggingCategory &ctiDebugTrace()
{
    static const QLoggingCategory category("zelvano.cti", QtInfoMsg);
    return category;
}
