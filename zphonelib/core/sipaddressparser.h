#ifndef SIPADDRESSPARSER_H
#define SIPADDRESSPARSER_H

#include <QString>

class InternalLogger;

// Normalises a SIP address given by the application: an optional display
// name with the address in angle brackets, "sip:" added when missing, and
// ":5060" added to a dotted IPv4 host without port. The empty text means that
// the input is not an address; the reason is logged.
class SipAddressParser
{
public:
    static QString parse(const QString &text, InternalLogger *logger);
};

#endif // SIPADDRESSPARSER_H
