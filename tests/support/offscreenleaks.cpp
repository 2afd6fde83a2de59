// Qt 5.15's offscreen platform plugin never hands its screens back, so every
// QApplication on it ends with a few small leaks that LeakSanitizer reports.
// Qt's libraries are built without frame pointers, so the allocation stacks
// of those leaks are too short to be told apart by a suppression; instead
// the screens are marked as intentionally kept once the application exists,
// which keeps everything they own out of the report as well. Leaks of our
// own objects are still reported.
#if defined(ZELVANO_ADDRESS_SANITIZER)
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <sanitizer/lsan_interface.h>

namespace {

void keepOffscreenScreens()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const auto screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        __lsan_ignore_object(screen);
        __lsan_ignore_object(screen->handle());
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepOffscreenScreens)
#endif
