/*
 * Registers the compiled-in directory resources once, on the first call.
 */
#include "directory/directoryresources.h"

#include <QtGlobal>

void initDirectoryResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(directory);
        return true;
    }();
    Q_UNUSED(done)
}
