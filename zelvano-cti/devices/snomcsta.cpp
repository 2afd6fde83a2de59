/*
 * Builds the XML texts of the requests to the phone as plain strings, without sending or keeping
 * anything. The call functions share one pattern: declaration, start tag with its namespace, the
 * call and device pair from callAndDevice, then the details. The namespace differs by request:
 * edition 5 for making, answering, clearing and deflecting, edition 4 for holding and retrieving,
 * none for digits. Forwarding and settings travel in a SOAP envelope. Text from outside passes
 * through escaped when it is put into an element.
 */
#include "devices/snomcsta.h"

const char *const SnomCsta::Ed4Namespace = "http://www.ecma-international.org/standards/ecma-323/csta/ed4";
const char *const SnomCsta::Ed5Namespace = "http://www.ecma-international.org/standards/ecma-323/csta/ed5";
const char *const SnomCsta::SoapEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const SnomCsta::SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The start tag with the edition 5 default namespace and the xsi prefix,
// in single quotes.
QString ed5WithXsi(const char *element)
{
    // arg() with several values fills all places in one pass, so a percent sign inside a value is
    // not taken for another place.
    return QStringLiteral("<%1 xmlns='%2' xmlns:xsi='%3'>")
        .arg(QLatin1String(element), QLatin1String(SnomCsta::Ed5Namespace),
             QLatin1String(SnomCsta::SchemaInstanceNamespace));
}

QString defaultNamespace(const char *element, const char *ns)
{
    return QStringLiteral("<%1 xmlns=\"%2\">").arg(QLatin1String(element), QLatin1String(ns));
}

QString soapEnvelope()
{
    // Edition 4 is bound to the csta prefix here, not made the default, so only elements written
    // with the prefix belong to it.
    return QStringLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"%1\" xmlns:csta=\"%2\">")
        .arg(QLatin1String(SnomCsta::SoapEnvelopeNamespace),
             QLatin1String(SnomCsta::Ed4Namespace));
}

} // namespace

QString SnomCsta::escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    // Going character by character, the function never meets the entities it has just added:
    // "a<b&c" becomes "a&lt;b&amp;c". Text that is already escaped would be escaped again, so pass
    // it raw. Quotes stay as they are, which suits element content but not attribute values.
    for (const QChar c : value) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

QString SnomCsta::deviceId(const QString &extension, const QString &pbxIp)
{
    // Returned unescaped, for example "sip:200@pbx"; the builders below escape the device when
    // they insert it, so callers must not do it first.
    return QStringLiteral("sip:") + extension + QLatin1Char('@') + pbxIp;
}

QString SnomCsta::callAndDevice(const QString &device, const QString &callId)
{
    // Gives only the inner pair, without a parent. Each request wraps it in an element of its own,
    // such as callToBeHeld.
    return QStringLiteral("<callID>") + escaped(callId) + QStringLiteral("</callID><deviceID>")
        + escaped(device) + QStringLiteral("</deviceID>");
}

QString SnomCsta::makeCall(const QString &device, const QString &number)
{
    // There is no call id yet, so this request names only the device and the number.
    return kDeclaration + ed5WithXsi("MakeCall") + QStringLiteral("<callingDevice>")
        + escaped(device) + QStringLiteral("</callingDevice><calledDirectoryNumber>")
        + escaped(number)
        + QStringLiteral("</calledDirectoryNumber><autoOriginate>doNotPrompt</autoOriginate>"
                         "</MakeCall>");
}

QString SnomCsta::answerCall(const QString &device, const QString &callId)
{
    return kDeclaration + defaultNamespace("AnswerCall", Ed5Namespace)
        + QStringLiteral("<callToBeAnswered>") + callAndDevice(device, callId)
        + QStringLiteral("</callToBeAnswered></AnswerCall>");
}

QString SnomCsta::clearConnection(const QString &device, const QString &callId)
{
    return kDeclaration + ed5WithXsi("ClearConnection")
        + QStringLiteral("<connectionToBeCleared>") + callAndDevice(device, callId)
        + QStringLiteral("</connectionToBeCleared></ClearConnection>");
}

QString SnomCsta::deflectCall(const QString &device, const QString &callId,
                              const QString &number)
{
    // The call being diverted is named by the pair, and the new target is a bare number in a
    // device element, not a sip: address made by deviceId.
    return kDeclaration + ed5WithXsi("DeflectCall") + QStringLiteral("<callToBeDiverted>")
        + callAndDevice(device, callId)
        + QStringLiteral("</callToBeDiverted><newDestination><device>") + escaped(number)
        + QStringLiteral("</device></newDestination></DeflectCall>");
}

QString SnomCsta::holdCall(const QString &device, const QString &callId)
{
    return kDeclaration + defaultNamespace("HoldCall", Ed4Namespace)
        + QStringLiteral("<callToBeHeld>") + callAndDevice(device, callId)
        + QStringLiteral("</callToBeHeld></HoldCall>");
}

QString SnomCsta::retrieveCall(const QString &device, const QString &callId)
{
    return kDeclaration + defaultNamespace("RetrieveCall", Ed4Namespace)
        + QStringLiteral("<callToBeRetrieved>") + callAndDevice(device, callId)
        + QStringLiteral("</callToBeRetrieved></RetrieveCall>");
}

QString SnomCsta::generateDigits(const QString &device, const QString &callId,
                                 const QString &digits)
{
    // The start tag is written out here because this request carries no namespace; the helpers
    // above would add one.
    return kDeclaration + QStringLiteral("<GenerateDigits><connectionToSendDigits>")
        + callAndDevice(device, callId)
        + QStringLiteral("</connectionToSendDigits><digitMode>DTMF</digitMode>"
                         "<charactersToSend>")
        + escaped(digits) + QStringLiteral("</charactersToSend></GenerateDigits>");
}

QString SnomCsta::callForward(const QString &device, const QString &number, bool activate)
{
    // The same text switches forwarding on and off, and only activateForward differs. The number
    // is inserted in both cases, and an empty one gives an empty forwardDN element.
    return kDeclaration + soapEnvelope() + QStringLiteral("<SOAP-ENV:Body><device>")
        + escaped(device)
        + QStringLiteral("</device><forwardingType>forwardImmediate</forwardingType>"
                         "<activateForward>")
        + (activate ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral("</activateForward><forwardDN>") + escaped(number)
        + QStringLiteral("</forwardDN><ringDuration></ringDuration></SOAP-ENV:Body>"
                         "</SOAP-ENV:Envelope>");
}

QString SnomCsta::setActionUrls(const QString &clientIp, bool reset)
{
    struct Setting
    {
        // The name is the phone's setting, the event becomes the path of the callback URL, and
        // withName tells whether that URL also carries the display name. HOLD and UNHOLD go
        // without it.
        const char *name;
        const char *event;
        bool withName;
    };
    static const Setting settings[] = {
        {"action_connected_url", "CONNECTED", true},
        {"action_disconnected_url", "DISCONNECTED", true},
        {"action_incoming_url", "INCOMING", true},
        {"action_outgoing_url", "OUTGOING", true},
        {"action_hold", "HOLD", false},
        {"action_missed_url", "MISSED", true},
        {"action_unhold", "UNHOLD", false},
    };

    QString body = kDeclaration + soapEnvelope()
        + QStringLiteral("<SOAP-ENV:Body><csta:SetSettings>");
    // Each setting is sent in both modes. On a reset its value stays empty, which overwrites the
    // URL set before instead of leaving it in place.
    for (const Setting &s : settings) {
        QString value;
        if (!reset) {
            // %3D and %26 are "=" and "&": the phone decodes them when it
            // calls the URL.
            value = QStringLiteral("http://") + clientIp + QStringLiteral(":5038/")
                + QLatin1String(s.event)
                + (s.withName ? QStringLiteral("/?parameters%3D$remote%26name%3D$display_remote"
                                               "%26callid%3D$csta_id")
                              : QStringLiteral("/?parameters%3D$remote%26callid%3D$csta_id"));
        }
        // The separators are already written as %26, so escaping leaves them untouched and the
        // phone gets the URL exactly as built.
        body += QStringLiteral("<csta:Setting><csta:name>") + QLatin1String(s.name)
            + QStringLiteral("</csta:name><csta:value>") + escaped(value)
            + QStringLiteral("</csta:value></csta:Setting>");
    }
    body += QStringLiteral("</csta:SetSettings></SOAP-ENV:Body></SOAP-ENV:Envelope>");
    return body;
}
