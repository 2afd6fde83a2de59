#ifndef SCRIPTEDOSVERSIONQUERY_H
#define SCRIPTEDOSVERSIONQUERY_H

#include "osversionquery.h"

// A query that answers what a test tells it to.
class ScriptedOsVersionQuery : public OsVersionQuery
{
public:
    explicit ScriptedOsVersionQuery(int windowsMajorVersion);

    int windowsMajorVersion() const override;

private:
    int m_windowsMajorVersion;
};

#endif // SCRIPTEDOSVERSIONQUERY_H
