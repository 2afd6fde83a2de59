// Qt 5.15's offscreen platform plugin never hands its screens back, so every
// QApplication on it ends with a few small leaks that LeakSanitizer reports.
// Full stacks are needed to tell them apart from leaks of our own: Qt's
// libraries are built without frame pointers.
extern "C" __attribute__((visibility("default"), used)) const char *
__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" __attribute__((visibility("default"), used)) const char *
__lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}
