/*
 * Formats a millisecond count as clock text by whole-number division, dropping fractions of a
 * second.
 */
#include "pauseagetext.h"

#include <QCoreApplication>

QString pauseAgeText(qulonglong msecs)
{
    const qulonglong seconds = msecs / 1000;
    // Total hours, split into days and remainder below: 93 784 000 ms are 93 784 s, 26 h, so 1 day
    // and "2:03:04".
    const qulonglong hours = seconds / 3600;
    const qulonglong days = hours / 24;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(hours % 24)
                              .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (days > 0) {
        // The days' letter is the program's language's ("g" for giorni).
        return QCoreApplication::translate("pauseAgeText", "%1g %2", "days, then hours:minutes:seconds")
            .arg(days)
            .arg(clock);
    }
    return clock;
}
