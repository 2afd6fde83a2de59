#ifndef IDEBUGLOGGER_H
#define IDEBUGLOGGER_H

#include <string>

// Receiver of the headset kit's own debug texts.
class IDebugLogger
{
public:
    virtual ~IDebugLogger() = default;
    virtual void DebugPrint(const std::string &origin, const std::string &text) = 0;
};

#endif // IDEBUGLOGGER_H
