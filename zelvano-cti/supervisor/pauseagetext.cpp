#include "pauseagetext.h"

QString pauseAgeText(qulonglong msecs)
{
    const qulonglong seconds = msecs / 1000;
    const qulonglong hours = seconds / 3600;
    const qulonglong days = hours / 24;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(hours % 24)
                              .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (days > 0)
        return QString::number(days) + QLatin1String("g ") + clock;
    return clock;
}
