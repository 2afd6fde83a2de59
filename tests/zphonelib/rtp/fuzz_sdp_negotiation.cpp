// Fuzz target of the SDP negotiation: any remote description is either
// refused with -22 or -24 or gives a codec and a negotiated SDP.
#include "fuzzcorpus.h"

#include "enginesettings.h"
#include "moipline.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    {
        QFile ini(dir.filePath("orx.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("[network]\nlocalip=127.0.9.20\n");
    }
    EngineSettings::instance()->setAddressLister([] { return QList<QHostAddress>{QHostAddress("127.0.9.20")}; });
    EngineSettings::instance()->load(dir.path());
    MoIpLine line;
    return runFuzzCorpus(argc, argv, [&](const uint8_t *data, size_t size) {
        line.releaseLine();
        line.buildLocalSdp(0);
        const std::string text(reinterpret_cast<const char *>(data), size);
        const int r = line.setIncomingSdp(text.c_str());
        if (r != 0 && r != -22 && r != -24)
            std::abort();
        if (r == 0 && line.getCodecParams().codecName == "NOCODEC")
            std::abort();
    });
}
