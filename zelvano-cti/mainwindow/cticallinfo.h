#pragma once

#include <QString>

// One call that the CTI server reported answered, kept by the main window
// under the call's line id until the call is finalised.
class CtiCallInfo
{
public:
    CtiCallInfo() = default;

    QString localChannel = QStringLiteral("none");
    QString remoteChannel = QStringLiteral("none");
    QString remoteNumber;
    QString remoteName;
    QString uniqueId = QStringLiteral("");
    // The queue label shown on the line ("Coda: " + name), empty when the
    // call did not come through a queue.
    QString queueInfo;
    qulonglong lineId = 99999999;
    // 0 answered by the own extension, 1 placed by it, -1 never stored.
    int direction = -1;
};
