#pragma once

#include <QByteArray>
#include <QtGlobal>

// SIP requests as a peer of the benchmark's own writes them over UDP: the
// peer at 127.0.0.3 (on the port its socket got) to extension 100 of the
// engine at 127.0.0.2:5080. The name and number make each request's branch,
// tag and Call-ID ("<name>-<number>@127.0.0.3") its own.
class RawSipRequests
{
public:
    // An INVITE from extension 200 with an offer of PCMU audio.
    static QByteArray invite(const QByteArray &name, int number, quint16 port);
    // An OPTIONS from the user of that name.
    static QByteArray options(const QByteArray &name, int number, quint16 port);

private:
    // The headers from the request line to the CSeq.
    static QByteArray start(const QByteArray &method, const QByteArray &from, const QByteArray &name, int number,
                            quint16 port);
};
