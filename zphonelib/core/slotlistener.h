#ifndef SLOTLISTENER_H
#define SLOTLISTENER_H

#include <QObject>

// Lives in the engine thread while the engine runs: a queued request from
// the host thread reaches its slot there and is turned into a signal whose
// direct connection runs the engine's internal shutdown in that thread.
class SlotListener : public QObject
{
    Q_OBJECT

public:
    SlotListener() = default;

signals:
    void requestInternalShutdown();

public slots:
    void shutdown();
};

#endif // SLOTLISTENER_H
