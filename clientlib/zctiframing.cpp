#include "zctiframing.h"

#include <QtGlobal>

namespace ZCtiFraming {

namespace {
constexpr char EndTag[] = "</ZCTI>";
constexpr int EndTagLength = int(sizeof(EndTag)) - 1;
} // namespace

bool takeMessage(QByteArray &buffer, int &scanFrom, QByteArray &message)
{
    const int pos = buffer.indexOf(EndTag, qMax(0, scanFrom));
    if (pos < 0) {
        // The last bytes may be the start of an end tag that the next read
        // completes.
        scanFrom = qMax(0, buffer.size() - (EndTagLength - 1));
        return false;
    }
    const int end = pos + EndTagLength;
    if (end == buffer.size()) {
        message.clear();
        message.swap(buffer);
    } else {
        message = buffer.left(end);
        buffer.remove(0, end);
    }
    scanFrom = 0;
    return true;
}

} // namespace ZCtiFraming
