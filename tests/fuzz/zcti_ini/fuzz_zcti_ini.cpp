// Fuzz target of the program's settings file reader: the input is
// "zcti.ini" in a HOME of its own, read by a new settings dialog (which is
// never shown).
#include "settings/zsettingsdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QString iniPath;
}

// The offscreen platform plugin never hands back its screens and fonts, nor
// the font cache its fonts. Full stacks tell them apart from leaks of our own
// (Qt's libraries have no frame pointers).
extern "C" __attribute__((visibility("default"), used)) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:QGuiApplicationPrivate::createPlatformIntegration\nleak:QFontCache\n"
           "leak:QFontDatabase::load\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    static QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkpath(QStringLiteral("ZCti")))
        std::abort();
    qputenv("HOME", QFile::encodeName(home.path()));
    iniPath = home.filePath(QStringLiteral("ZCti/zcti.ini"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // A new file each time: truncating one makes the file system write
        // it back at every close.
        QFile::remove(iniPath);
        QFile file(iniPath);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    ZSettingsDialog settings{QString(), QString(), QString()};
    return 0;
}
