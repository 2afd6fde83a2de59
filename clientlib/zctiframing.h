#ifndef ZCTIFRAMING_H
#define ZCTIFRAMING_H

#include <QByteArray>

// Cutting the CTI server's byte stream into messages, each ending with
// "</ZCTI>".
namespace ZCtiFraming {

// Takes the first complete message (everything up to and including the
// first end tag) out of buffer into message and returns true; returns false
// when no end tag is there yet. scanFrom is where the search starts: callers
// keep it between calls (0 for a new buffer) so bytes already searched are
// not searched again; an end tag split between two appends is still found.
bool takeMessage(QByteArray &buffer, int &scanFrom, QByteArray &message);

} // namespace ZCtiFraming

#endif // ZCTIFRAMING_H
