/*
 * Drives baresip through its ctrl_tcp module: JSON commands go out as netstrings, and what comes
 * back is sorted into events and responses. command() and waitEvent() both read through
 * readAvailable(), so an event arriving during a command is kept for a later wait. A matched
 * response is removed from its list, while a found event stays in its own.
 */
#include "baresipcontrol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QStringList>
#include <QThread>

QStringList BaresipControl::configLines(const QString& address, int port)
{
    return { QStringLiteral("module_app ctrl_tcp.so"),
             QStringLiteral("ctrl_tcp_listen %1:%2").arg(address).arg(port) };
}

bool BaresipControl::connectTo(const QString& address, int port, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Resets the socket after a failed attempt, so that each retry begins unconnected while
        // the peer may still be starting.
        m_socket.abort();
        m_socket.connectToHost(address, static_cast<quint16>(port));
        if (m_socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void BaresipControl::readAvailable()
{
    m_buffer += m_socket.readAll();
    // Netstrings: "<length>:<json>,".
    for (;;) {
        const int colon = m_buffer.indexOf(':');
        if (colon <= 0)
            return;
        bool ok = false;
        const int length = m_buffer.left(colon).toInt(&ok);
        if (!ok || length < 0) {
            // Without a readable length the start of the next message cannot be found, so
            // everything buffered is dropped.
            m_buffer.clear();
            return;
        }
        // An incomplete message stays buffered for the next call. For "5:hello," the colon is at
        // 1, so 1 + 1 + 5 + 1 = 8 bytes are needed, the final comma included.
        if (m_buffer.size() < colon + 1 + length + 1)
            return;
        const QJsonObject object = QJsonDocument::fromJson(m_buffer.mid(colon + 1, length)).object();
        m_buffer.remove(0, colon + 1 + length + 1);
        if (object.value(QStringLiteral("event")).toBool())
            m_events << object;
        else if (object.value(QStringLiteral("response")).toBool())
            m_responses << object;
    }
}

bool BaresipControl::command(const QString& name, const QString& params, int timeoutMs, QString* data)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return false;
    const QString token = QString::number(m_nextToken++);
    QJsonObject request;
    request.insert(QStringLiteral("command"), name);
    request.insert(QStringLiteral("params"), params);
    request.insert(QStringLiteral("token"), token);
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    m_socket.write(QByteArray::number(json.size()) + ':' + json + ',');
    m_socket.flush();
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        m_socket.waitForReadyRead(20);
        readAvailable();
        for (int i = 0; i < m_responses.size(); ++i) {
            // The token ties a response to its command; one that arrives after its command timed
            // out is passed over here.
            if (m_responses.at(i).value(QStringLiteral("token")).toString() != token)
                continue;
            const QJsonObject response = m_responses.takeAt(i);
            if (data)
                *data = response.value(QStringLiteral("data")).toString();
            return response.value(QStringLiteral("ok")).toBool();
        }
        // Keeps timers and sockets of this thread running while the caller is blocked here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}

QJsonObject BaresipControl::waitEvent(const QString& type, int timeoutMs, int occurrence)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readAvailable();
        int seen = 0;
        for (const QJsonObject& event : qAsConst(m_events)) {
            // occurrence counts from 1, and seen grows only on a matching type: 2 returns the
            // second such event in the list, even if it came before this call.
            if (event.value(QStringLiteral("type")).toString() == type && ++seen == occurrence)
                return event;
        }
        // Checked after the scan, so a timeout of 0 still finds an event that has already arrived.
        if (deadline.hasExpired())
            return QJsonObject();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        m_socket.waitForReadyRead(20);
    }
}

int BaresipControl::eventCount(const QString& type) const
{
    int count = 0;
    for (const QJsonObject& event : m_events)
        count += event.value(QStringLiteral("type")).toString() == type ? 1 : 0;
    return count;
}

QString BaresipControl::eventSummary() const
{
    QStringList types;
    for (const QJsonObject& event : m_events) {
        const QString param = event.value(QStringLiteral("param")).toString();
        types << event.value(QStringLiteral("type")).toString() + (param.isEmpty() ? QString() : QLatin1Char('(') + param + QLatin1Char(')'));
    }
    return QStringLiteral("baresip events: ") + types.join(QStringLiteral(", "));
}
