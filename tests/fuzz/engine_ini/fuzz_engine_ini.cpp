// Fuzz target of the engine's settings file reader: the input is
// "orx.ini", read by a settings object of its own on a machine with one
// address.
#include "enginesettings.h"
#include "sipaccount.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    folder = &dir;
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // A new file each time: truncating one makes the file system write
        // it back at every close.
        QFile::remove(folder->filePath(QStringLiteral("orx.ini")));
        QFile file(folder->filePath(QStringLiteral("orx.ini")));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    EngineSettings settings;
    settings.setAddressLister([] { return QList<QHostAddress>{QHostAddress(QStringLiteral("10.0.0.5"))}; });
    if (settings.load(folder->path()) != 0)
        std::abort();
    for (const SipAccount *account : settings.getSipAccounts()) {
        if (!account)
            std::abort();
    }
    return 0;
}
