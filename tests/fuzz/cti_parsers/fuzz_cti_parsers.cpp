// Fuzz target of the tag readers and the status parsers. The first byte
// picks the kind of status message, the text up to the first line feed is
// a tag, the rest is a message body. The tag readers run on the body with
// that tag (values must be parts of the body, or texts decoded from such
// parts, together no longer than the body), then the body goes to the
// dispatcher inside the picked message kind.
#include "fuzzctilib.h"

#include <cstdint>
#include <cstdlib>

namespace {

const char *const kKinds[] = {
    "ExtenStatusList", "ZServBlfStatus", "ZServBlfStatusList", "ExtensionStatus", "QueueList",
    "QueuedCalls",     "LoggerMessage",  "CallList",           "phoneEvent",      "PeerList",
    "QueueEvent",      "ChannelStatus",  "MessageWaiting",     "ZServices",       "zpbx_response",
    "AnsweredCall",    "FinishedCall",   "IncomingCall",       "Authenticated",   "CdrCallCenterArray",
};
constexpr size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

// A value is part of the body, or text decoded from a part with a
// reference in it (decoding never lengthens a text).
bool fromBody(const QString &body, const QString &value)
{
    return value.size() <= body.size() && (body.contains(value) || body.contains(QLatin1Char('&')));
}

void checkTagReaders(const QString &body, const QString &tag, int beginIndex)
{
    const QString value = ZCtiLib::getTagValue(body, tag, beginIndex);
    if (!value.isEmpty() && !fromBody(body, value))
        std::abort();
    const QStringList values = ZCtiLib::getTagsValues(body, tag);
    if (values.size() > body.count(tag))
        std::abort();
    // Values never overlap: all together they are no longer than the body.
    int total = 0;
    for (const QString &v : values) {
        if (!fromBody(body, v))
            std::abort();
        total += v.size();
    }
    if (total > body.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzCtiLib::initProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString kind = QLatin1String(kKinds[data[0] % kKindCount]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int newline = text.indexOf(QLatin1Char('\n'));
    const QString tag = newline < 0 ? QString() : text.left(newline);
    const QString body = text.mid(newline + 1);

    checkTagReaders(body, tag, 0);
    checkTagReaders(body, tag, int(int8_t(data[0])));
    {
        FuzzCtiLib lib;
        // Call-centre records are taken only for a role with queues.
        if (kind == QLatin1String("CdrCallCenterArray"))
            lib.dispatch(QStringLiteral("<ZCTI><Authenticated><Exten>201</Exten><CcRole>SUPERVISOR</CcRole></Authenticated></ZCTI>"));
        lib.dispatch(QStringLiteral("<ZCTI><%1>%2</%1></ZCTI>").arg(kind, body));
        FuzzCtiLib::settle();
    }
    FuzzCtiLib::settle();
    return 0;
}
