#ifndef ORXEVENTTYPE_H
#define ORXEVENTTYPE_H

// Event codes shared by the application callback and the remote signal
// channel.
enum ORXEventType {
    ORX_EVENT_INCOMING_CALL = 0,
    ORX_EVENT_RINGING = 1,
    ORX_EVENT_CALL_ACTIVE = 2,
    ORX_EVENT_CALL_FINISHED = 3,
    ORX_EVENT_CALL_CANCELED = 4,
    ORX_EVENT_CALL_REFUSED = 5,
    ORX_EVENT_CANCEL_ACCEPTED = 6,
    ORX_EVENT_SESSION_PROGRESS = 7,
    ORX_EVENT_REDIRECT_REQUEST = 8,
    ORX_EVENT_INFO_RECEIVED = 9,
    ORX_EVENT_INFO_RESPONSE = 10,
    ORX_EVENT_MESSAGE_RECEIVED = 11,
    ORX_EVENT_DTMF_RECEIVED = 12,
    ORX_EVENT_REGISTRATION_OK = 13,
    ORX_EVENT_REGISTRATION_FAILED = 14,
    ORX_EVENT_NEW_REGISTERED_USER = 15,
    ORX_EVENT_FILE_READING_FINISHED = 16,
    ORX_EVENT_HOLD_OK = 17,
    ORX_EVENT_HOLD_FAILED = 18,
    ORX_EVENT_SIP_ERROR = 666
};

// The application callback: event, line (or account number, or -1) and a
// text that may be null.
using ORXEventCallback = void (*)(ORXEventType event, int line, const char *text);

#endif // ORXEVENTTYPE_H
