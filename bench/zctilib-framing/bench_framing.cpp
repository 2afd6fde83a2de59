// Framing of the CTI server's stream as ZCtiLib::handleServerData does it:
// append each read, cut out complete messages, decode them as UTF-8.

#include "zctiframing.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

constexpr int ReadSize = 16 * 1024;

// A phonebook-like message of about the given size.
QByteArray bigMessage(int size)
{
    const QByteArray user = QByteArrayLiteral(
        "<User><ContactId>4711</ContactId><First>Andr\xc3\xa8</First><Last>Rossi</Last>"
        "<Company>Zelvano</Company><Unit>undefined</Unit><Owner>-1</Owner>"
        "<Contact><Type>mobile</Type><Value>3331234567</Value></Contact></User>");
    QByteArray message = QByteArrayLiteral("<ZCTI><Phonebook>");
    message.reserve(size + user.size() + 32);
    while (message.size() < size)
        message += user;
    message += QByteArrayLiteral("</Phonebook></ZCTI>");
    return message;
}

void frameInReads(benchmark::State &state, const QByteArray &stream, bool decode = true)
{
    for (auto _ : state) {
        QByteArray buffer;
        int scanFrom = 0;
        QByteArray message;
        int messages = 0;
        for (int at = 0; at < stream.size(); at += ReadSize) {
            buffer.append(stream.constData() + at, qMin(ReadSize, stream.size() - at));
            while (ZCtiFraming::takeMessage(buffer, scanFrom, message)) {
                if (decode) {
                    const QString text = QString::fromUtf8(message);
                    benchmark::DoNotOptimize(text.size());
                }
                ++messages;
            }
        }
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

// One large message (the argument is its size in MB): the time per byte
// stays the same from 5 MB to 20 MB when the framing is linear.
void BM_FramingLargeMessageIn16KiBReads(benchmark::State &state)
{
    const QByteArray stream = bigMessage(int(state.range(0)) * 1000 * 1000);
    frameInReads(state, stream);
}
BENCHMARK(BM_FramingLargeMessageIn16KiBReads)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// The same without the UTF-8 decoding: the cutting alone.
void BM_CuttingLargeMessageIn16KiBReads(benchmark::State &state)
{
    const QByteArray stream = bigMessage(int(state.range(0)) * 1000 * 1000);
    frameInReads(state, stream, false);
}
BENCHMARK(BM_CuttingLargeMessageIn16KiBReads)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// Many small messages (keep-alive answers, events) in the same reads.
void BM_FramingSmallMessagesIn16KiBReads(benchmark::State &state)
{
    static const QByteArray stream = [] {
        const QByteArray one = QByteArrayLiteral(
            "<ZCTI><ExtensionStatus><EName>201</EName><CTILogged>true</CTILogged><State>0</State>"
            "<blfContext>ctx</blfContext></ExtensionStatus></ZCTI>");
        QByteArray all;
        while (all.size() < 4 * 1000 * 1000)
            all += one;
        return all;
    }();
    frameInReads(state, stream);
}
BENCHMARK(BM_FramingSmallMessagesIn16KiBReads)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
