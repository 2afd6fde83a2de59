/*
 * Builds SIP requests as text: a shared header block that stops after the CSeq line, to which each
 * public method adds its remaining headers, the blank line and any body.
 */
#include "rawsiprequests.h"

// Name "a" and number 7 give the branch z9hG4bKa7 and the tag a7.
QByteArray RawSipRequests::start(const QByteArray &method, const QByteArray &from, const QByteArray &name,
                                 int number, quint16 port)
{
    const QByteArray n = QByteArray::number(number);
    return method + " sip:100@127.0.0.2:5080 SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.3:" + QByteArray::number(port) + ";branch=z9hG4bK" + name + n + "\r\n"
           "Max-Forwards: 70\r\n"
           "From: <sip:" + from + "@127.0.0.3>;tag=" + name + n + "\r\n"
           "To: <sip:100@127.0.0.2:5080>\r\n"
           "Call-ID: " + name + "-" + n + "@127.0.0.3\r\n"
           "CSeq: 1 " + method + "\r\n";
}

QByteArray RawSipRequests::invite(const QByteArray &name, int number, quint16 port)
{
    // Built before the headers because Content-Length must state its exact size in bytes.
    const QByteArray sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.3\r\ns=-\r\nc=IN IP4 127.0.0.3\r\nt=0 0\r\n"
                           "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    return start("INVITE", "200", name, number, port)
        + "Contact: <sip:200@127.0.0.3:" + QByteArray::number(port) + ">\r\n"
          "Content-Type: application/sdp\r\n"
          "Content-Length: " + QByteArray::number(sdp.size()) + "\r\n\r\n" + sdp;
}

QByteArray RawSipRequests::options(const QByteArray &name, int number, quint16 port)
{
    // The name doubles as the From user here.
    return start("OPTIONS", name, name, number, port) + "Content-Length: 0\r\n\r\n";
}
