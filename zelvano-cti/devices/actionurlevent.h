#pragma once

#include <QString>

// One desk-phone callback cut into its event and fields. The phone calls
// "/<EVENT>/?parameters=<remote>&name=<display name>&callid=<csta id>"; only
// the request line's path is read, so a header can never pass for an event.
//
// INCOMING and OUTGOING are looked for independently of each other; of the
// rest, the first of MISSED, CONNECTED, DISCONNECTED, HOLD and UNHOLD wins.
// Each event's fields are cut from the path after the last occurrence of
// its own parameter marker; missing markers leave whole-text or empty
// fields, never a refusal.
class ActionUrlEvent
{
public:
    enum Kind { None, Missed, Connected, Disconnected, Hold, Unhold };

    struct Fields
    {
        // Each value percent-decoded and read as UTF-8 (decoded()).
        QString remote;      // before "@", upper-cased, a number without blanks
        QString displayName;
        QString callId;      // simplified
    };

    static ActionUrlEvent parse(const QString &request);

    // The path of the request line: between the method and " HTTP" (or the
    // line's end).
    static QString requestPath(const QString &request);

    // A value as the phone writes it into its URL: its percent escapes
    // decoded, the bytes read as UTF-8.
    static QString decoded(const QString &value);

    bool incoming = false;
    bool outgoing = false;
    Kind kind = None;
    Fields incomingFields;
    Fields outgoingFields;
    Fields fields; // of kind

private:
    static Fields cut(const QString &path, const QString &pieceMarker);
};
