#pragma once

#include "medialogsink.h"

class InternalLogger;

// Hands the lines of a device's ring and converter to the device's engine
// logger and to the debug output.
class DeviceLogSink : public MediaLogSink
{
public:
    explicit DeviceLogSink(InternalLogger* logger);

    void log(int level, const char* text) override;
    void debug(const char* text) override;

private:
    InternalLogger* m_logger;
};
