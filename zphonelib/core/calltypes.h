#ifndef CALLTYPES_H
#define CALLTYPES_H

// Hold state of a line as the call-control interface reports it; negative
// values from getLineOnHoldStatus are result codes.
enum LineOnHoldStatusType {
    ON_HOLD = 0,
    REMOTE_ON_HOLD = 1,
    FULL_DUPLEX = 2,
    INACTIVE = 3,
    HOLD_CHANGE_PENDING = 4
};

// How sendDtmf delivers a digit: as a SIP INFO request, or (any other value)
// as RFC 2833 telephone events in the line's RTP stream.
enum DtmfDeliveryModeType {
    DTMF_RFC2833 = 0,
    DTMF_SIP_INFO = 1
};

#endif // CALLTYPES_H
