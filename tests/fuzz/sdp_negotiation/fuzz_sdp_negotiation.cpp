// Fuzz target of the SDP negotiation: any remote description is either
// refused with -22 or -24 or gives a codec and a negotiated SDP.
#include "enginesettings.h"
#include "moipline.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// Set once in LLVMFuzzerInitialize and reused by every input; it points to a function static, so
// nothing here deletes it.
MoIpLine *line = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("orx.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    ini.write("[network]\nlocalip=127.0.9.20\n");
    // Flushes the buffered text to disk before load() opens the file.
    ini.close();
    EngineSettings::instance()->setAddressLister([] { return QList<QHostAddress>{QHostAddress("127.0.9.20")}; });
    EngineSettings::instance()->load(dir.path());
    // Constructed only when control gets here, so after the settings are loaded.
    static MoIpLine theLine;
    line = &theLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The line outlives each input, so it is released before the next negotiation.
    line->releaseLine();
    line->buildLocalSdp(0);
    // The copy adds the ending NUL that the input lacks; a NUL inside cuts the text short, so
    // "v=0", NUL, "x" is read as "v=0".
    const std::string text(reinterpret_cast<const char *>(data), size);
    const int r = line->setIncomingSdp(text.c_str());
    if (r != 0 && r != -22 && r != -24)
        std::abort();
    if (r == 0 && line->getCodecParams().codecName == "NOCODEC")
        std::abort();
    return 0;
}
