// ALSA loads its plugins (and through them JACK, libavcodec and others) when
// the engine lists the sound cards, and unloads them again. Allocations the
// plugins' libraries make while loading are then only reachable from a
// library that is gone, and LeakSanitizer reports them with stacks that end
// in an unknown module, which no suppression can name. Keeping every plugin
// loaded for the life of the test program keeps those allocations reachable,
// as they are in a program that never unloads them, and lets the sound tests
// run with the sanitizer's fast unwinder (a full unwind at every allocation
// doubled their run time). Leaks of our own code are still reported.
#if defined(ZELVANO_ADDRESS_SANITIZER) && defined(ZELVANO_ALSA_PLUGIN_DIR)
#include <dlfcn.h>
#include <glob.h>

namespace {

struct AlsaPluginsResident
{
    AlsaPluginsResident()
    {
        glob_t found{};
        if (glob(ZELVANO_ALSA_PLUGIN_DIR "/libasound_module_*.so", 0, nullptr, &found) != 0)
            return;
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            // RTLD_NODELETE: ALSA's own dlopen of the same file then finds it
            // loaded, and its dlclose no longer unloads it. A plugin that
            // cannot load here fails ALSA's load just the same.
            dlopen(found.gl_pathv[i], RTLD_LAZY | RTLD_NODELETE);
        }
        globfree(&found);
    }
};

const AlsaPluginsResident keepAlsaPlugins;

} // namespace
#endif
