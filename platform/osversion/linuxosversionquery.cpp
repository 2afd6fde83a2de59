/*
 * Reports Windows major version 0 through one shared constant query object.
 */
#include "linuxosversionquery.h"

int LinuxOsVersionQuery::windowsMajorVersion() const
{
    return 0;
}

const OsVersionQuery &OsVersionQuery::system()
{
    static const LinuxOsVersionQuery query;
    return query;
}
