#include "calls/callsresources.h"

#include <QtGlobal>

void initCallsResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(calls);
        return true;
    }();
    Q_UNUSED(registered);
}
