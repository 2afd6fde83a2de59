#ifndef LINUXOSVERSIONQUERY_H
#define LINUXOSVERSIONQUERY_H

#include "osversionquery.h"

// Linux is no Windows: the kernel's own major version (which may well be 6)
// is never reported as a Windows version.
class LinuxOsVersionQuery : public OsVersionQuery
{
public:
    int windowsMajorVersion() const override;
};

#endif // LINUXOSVERSIONQUERY_H
