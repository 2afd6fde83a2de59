#ifndef BARESIPCONTROL_H
#define BARESIPCONTROL_H

#include "testwaits.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTcpSocket>

// Drives a running baresip through its TCP control module ("ctrl_tcp"):
// netstring-framed JSON commands ("dial", "accept", "hangup", "hold",
// "resume", "sndcode", ...) and the events baresip broadcasts about its
// calls (CALL_ESTABLISHED, CALL_CLOSED, CALL_DTMF_START, ...).
class BaresipControl
{
public:
    // The config lines that load the module and make it listen there.
    static QStringList configLines(const QString& address, int port);

    // Connects, retrying until baresip listens or the time is over.
    bool connectTo(const QString& address, int port, int timeoutMs);
    // Sends one command and waits for its answer; true when baresip
    // accepted it. The answer's text goes to *data when given.
    bool command(const QString& name, const QString& params = QString(), int timeoutMs = TestWaits::kEventMs,
                 QString* data = nullptr);
    // Runs the event loop until the given occurrence (1 = the first) of an
    // event of that type has arrived, counting the events seen before the
    // call too; the event, or an empty object.
    QJsonObject waitEvent(const QString& type, int timeoutMs = TestWaits::kEventMs, int occurrence = 1);
    int eventCount(const QString& type) const;
    // Every event type seen so far, for failure messages.
    QString eventSummary() const;

private:
    void readAvailable();

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<QJsonObject> m_events;
    QList<QJsonObject> m_responses;
    int m_nextToken = 1;
};

#endif // BARESIPCONTROL_H
