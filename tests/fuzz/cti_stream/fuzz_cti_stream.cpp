// Fuzz target of the CTI server's byte stream: framing and dispatcher.
// The first byte sets how many bytes each read appends (1 to 256), the rest
// is the stream; every complete message goes to the dispatcher and on to
// the signals, the list builders and the files it writes.
#include "fuzzctilib.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzCtiLib::initProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int chunkSize = 1 + data[0];
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));
    {
        FuzzCtiLib lib;
        lib.feed(stream, chunkSize);
        FuzzCtiLib::settle();
    }
    FuzzCtiLib::settle();
    return 0;
}
