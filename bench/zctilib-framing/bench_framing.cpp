// Framing of the CTI server's stream as ZCtiLib::handleServerData does it:
// hand over each read, take out complete messages decoded from UTF-8.

#include "zctiframer.h"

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

void frameInReads(benchmark::State &state, const QByteArray &stream)
{
    ZCtiFramer framer;
    // Kept across messages, as ZCtiLib keeps its text.
    QString text;
    for (auto _ : state) {
        int messages = 0;
        for (int at = 0; at < stream.size(); at += ReadSize) {
            // Each read comes in a buffer of its own, as the socket's
            // readAll() hands it over.
            framer.append(QByteArray(stream.constData() + at, qMin(ReadSize, stream.size() - at)));
            while (framer.takeMessage(text)) {
                benchmark::DoNotOptimize(text.size());
                ++messages;
            }
        }
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

// One large message (the argument is its size in MB), cut out and decoded:
// the time per byte stays the same from 5 MB to 20 MB when the framing is
// linear.
void BM_FramingLargeMessageIn16KiBReads(benchmark::State &state)
{
    const QByteArray stream = bigMessage(int(state.range(0)) * 1000 * 1000);
    frameInReads(state, stream);
}
BENCHMARK(BM_FramingLargeMessageIn16KiBReads)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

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

// A 1 MB message in TLS records of the argument's size, each read handed
// over in a buffer of 16 KiB as the socket's readAll() does however few
// bytes it holds. Counters: the most memory the framer held, in MB and per
// byte received; it must follow the bytes, not the number of reads.
void BM_FramingOneMegabyteInSmallRecords(benchmark::State &state)
{
    const int recordSize = int(state.range(0));
    const QByteArray stream = bigMessage(1000 * 1000);
    ZCtiFramer framer;
    QString text;
    qint64 peak = 0;
    for (auto _ : state) {
        for (int at = 0; at < stream.size(); at += recordSize) {
            QByteArray read;
            read.reserve(ReadSize);
            read.append(stream.constData() + at, qMin(recordSize, stream.size() - at));
            framer.append(read);
            peak = qMax(peak, framer.heldSize());
            while (framer.takeMessage(text))
                benchmark::DoNotOptimize(text.size());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["peak_held_MB"] = double(peak) / 1e6;
    state.counters["held_per_byte"] = double(peak) / stream.size();
}
BENCHMARK(BM_FramingOneMegabyteInSmallRecords)->Arg(1)->Arg(10)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
