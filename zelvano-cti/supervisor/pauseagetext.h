#ifndef PAUSEAGETEXT_H
#define PAUSEAGETEXT_H

#include <QString>

// Time in a queue member's pause state as the cards and the agent panels
// show it: hours without leading zero, two-digit minutes and seconds, with
// the days and "g " in front from one day on (90 061 000 ms: "1g 1:01:01").
QString pauseAgeText(qulonglong msecs);

#endif // PAUSEAGETEXT_H
