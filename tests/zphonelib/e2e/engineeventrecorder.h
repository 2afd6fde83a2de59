#ifndef ENGINEEVENTRECORDER_H
#define ENGINEEVENTRECORDER_H

#include "testwaits.h"

#include <QObject>
#include <QStringList>

class ORXQtEngine;

// Records the event signals of an ORXQtEngine, as the program receives them
// (queued into this thread), one text line each: "incoming 0 caller | callee",
// "established 0", "dtmf 0 5", "registrationOk 1", ...
class EngineEventRecorder : public QObject
{
    Q_OBJECT

public:
    explicit EngineEventRecorder(ORXQtEngine* engine);

    QStringList events() const { return m_events; }
    void clear() { m_events.clear(); }
    // Runs the event loop until the given occurrence (1 = the first) of a
    // line starting with the prefix has been recorded, counting the lines
    // recorded before the call too.
    bool waitFor(const QString& prefix, int timeoutMs = TestWaits::kEventMs, int occurrence = 1);
    int count(const QString& prefix) const;
    QString first(const QString& prefix) const;

private:
    void add(const QString& line) { m_events << line; }

    QStringList m_events;
};

#endif // ENGINEEVENTRECORDER_H
