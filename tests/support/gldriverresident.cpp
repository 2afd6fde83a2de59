// On an X server, Qt's GLX integration asks Mesa about the display's visuals
// when the first window is made; Mesa loads its software driver for Xvfb
// (swrast_dri.so) and unloads it again at the end. What the driver allocates
// in its one-time set-up (on some processors only) is then reachable only
// from a library that is gone, and LeakSanitizer reports it with a stack
// that ends in an unknown module, which no suppression can name. Keeping
// the driver loaded for the life of the test program keeps that memory
// reachable, as in a program that never unloads it. Leaks of our own code
// are still reported.
#if defined(ZELVANO_ADDRESS_SANITIZER) && defined(ZELVANO_DRI_DRIVER)
#include <dlfcn.h>

namespace {

struct GlDriverResident
{
    GlDriverResident()
    {
        // RTLD_NODELETE: Mesa's own dlopen of the same file then finds it
        // loaded, and its dlclose no longer unloads it. Without Mesa's
        // drivers on the machine nothing is loaded and nothing changes.
        dlopen(ZELVANO_DRI_DRIVER, RTLD_LAZY | RTLD_NODELETE);
    }
};

const GlDriverResident keepGlDriver;

} // namespace
#endif
