#pragma once

#include <QByteArray>
#include <QString>

// The CSTA documents (ECMA-323, editions 4 and 5, and the SOAP SetSettings)
// the Snom desk phone takes on its "/csta" path. Each is one line, starts
// with the XML declaration, and carries its values escaped as XML character
// data, so a hostile number cannot add or close an element.
class SnomCsta
{
public:
    static QString escaped(const QString &value);

    // "sip:" + extension + "@" + PBX address.
    static QString deviceId(const QString &extension, const QString &pbxIp);

    static QString makeCall(const QString &device, const QString &number);
    static QString answerCall(const QString &device, const QString &callId);
    static QString clearConnection(const QString &device, const QString &callId);
    static QString deflectCall(const QString &device, const QString &callId,
                               const QString &number);
    static QString holdCall(const QString &device, const QString &callId);
    static QString retrieveCall(const QString &device, const QString &callId);
    static QString generateDigits(const QString &device, const QString &callId,
                                  const QString &digits);
    static QString callForward(const QString &device, const QString &number, bool activate);
    // The seven Action URLs pointed at clientIp's listener, or all seven
    // emptied (the reset).
    static QString setActionUrls(const QString &clientIp, bool reset);

    static const char *const Ed4Namespace;
    static const char *const Ed5Namespace;
    static const char *const SoapEnvelopeNamespace;
    static const char *const SchemaInstanceNamespace;

private:
    static QString callAndDevice(const QString &device, const QString &callId);
};
