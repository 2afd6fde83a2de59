#ifndef REQUESTBURSTWATCH_H
#define REQUESTBURSTWATCH_H

#include <QObject>

class QTimer;

// A burst of requests (an OPTIONS flood from a broken or hostile peer) makes
// the SIP stack keep every answered transaction for 32 s (64 times T1, to
// answer retransmissions): some 9 KB each, 180 MB after 20 s at 1,000 a
// second. The stack frees them afterwards, but the allocator keeps that
// memory in its arenas and the process stays that large for good. The
// watch counts the requests in periods a little longer than those 32 s; the
// first quiet period after a busy one has seen the burst's transactions go,
// and the freed memory is then given back to the system.
class RequestBurstWatch : public QObject
{
    Q_OBJECT

public:
    // A period of 33 s: the stack's 32 s and a margin.
    static constexpr int PeriodMs = 33000;
    // Requests in one period that make it busy (30 a second on average;
    // a phone in ordinary use sees a handful a minute).
    static constexpr int BusyRequests = 1000;

    explicit RequestBurstWatch(QObject* parent = nullptr);

    // The stack handed in a request.
    void requestArrived();

public slots:
    // The end of a period (its timer; tests call it directly).
    void periodEnded();

signals:
    // The memory of a burst of that many requests has been given back.
    void memoryReleased(int requests);

private:
    QTimer* m_timer = nullptr;
    int m_requests = 0;
    // Requests of the busy periods not yet given back; 0 when none.
    int m_burst = 0;
};

#endif // REQUESTBURSTWATCH_H
