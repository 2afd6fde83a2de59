// Fuzz target of the program's settings file reader: the input is a
// "zcti.ini" file, read the way the settings window reads it, without
// building the window (so the target runs thousands of inputs a second).
#include "settings/zctisettingsfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QString iniPath;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir home;
    if (!home.isValid())
        std::abort();
    iniPath = home.filePath(QStringLiteral("zcti.ini"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // A new file each time: truncating one makes the file system write
        // it back at every close. The settings reader keeps the last file it
        // read and reads it again only when its time or size changed, so
        // every input gets a time of its own.
        static qint64 serial = 0;
        QFile::remove(iniPath);
        QFile file(iniPath);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size) || !file.flush()
            || !file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000 + ++serial),
                                 QFileDevice::FileModificationTime))
            std::abort();
    }
    const ZctiSettingsFile settings = ZctiSettingsFile::read(iniPath);

    if (settings.language < 0 || settings.language > 2)
        std::abort();
    // Actions are numbered from 0 without gaps.
    int key = 0;
    for (auto it = settings.actions.cbegin(); it != settings.actions.cend(); ++it, ++key) {
        if (it.key() != key)
            std::abort();
    }
    return 0;
}
