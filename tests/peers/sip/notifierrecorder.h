#ifndef NOTIFIERRECORDER_H
#define NOTIFIERRECORDER_H

#include "testwaits.h"

#include <QStringList>

class SipQtNotifier;

// Records every signal of a SipQtNotifier as one text line ("invite 0 ...",
// "ok 0", ...), copying the texts while they are delivered.
class NotifierRecorder
{
public:
    explicit NotifierRecorder(SipQtNotifier* notifier);

    QStringList events;
    // Runs the event loop until a recorded line starts with the prefix.
    bool waitFor(const QString& prefix, int timeoutMs = TestWaits::kEventMs);
    int count(const QString& prefix) const;
    bool has(const QString& prefix) const;
    QString first(const QString& prefix) const;
};

#endif // NOTIFIERRECORDER_H
