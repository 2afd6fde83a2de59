#pragma once

#include <string>

// Writes a report file when the process dies of a fatal fault.
class CrashReporter
{
public:
    virtual ~CrashReporter();

    // Arms the reporter for the whole process; reports go to folder (with or
    // without a trailing "/"). False when it could not be armed.
    virtual bool install(const std::string &folder) = 0;
};
