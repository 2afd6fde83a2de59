// The two large server messages: the phonebook built into entries on the
// thread pool and published (2,000 and 20,000 users), and the dispatcher on
// an extension-status list of 2,000 extensions.
#include "zctilib.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

// Reaches the dispatcher the way the framing does, without a connection.
class BenchCtiLib : public ZCtiLib
{
public:
    BenchCtiLib()
        : ZCtiLib(2, QStringLiteral("bench"))
    {
        init();
        // The login answer connects the list builders.
        parseServerData(QStringLiteral("<ZCTI><Authenticated><Exten>201</Exten><UserId>u1</UserId>"
                                       "<CcRole>OPERATOR</CcRole></Authenticated></ZCTI>"));
    }
    using ZCtiLib::parseServerData;
};

QString phonebookMessage(int users)
{
    QString msg = QStringLiteral("<ZCTI><Phonebook>");
    for (int i = 0; i < users; ++i) {
        msg += QStringLiteral("<User><ContactId>%1</ContactId><First>Nome%1</First><Last>Cognome%1</Last>"
                              "<Company>Azienda %2</Company><Unit>undefined</Unit><Owner>%3</Owner><Contacts>"
                              "<Contact><Type>phone</Type><Value>02%1</Value></Contact>"
                              "<Contact><Type>mobile</Type><Value>333%1</Value></Contact>"
                              "<Contact><Type>email</Type><Value>n%1@example.it</Value></Contact>"
                              "</Contacts></User>")
                   .arg(QString::number(i), QString::number(i % 50), i % 3 ? QStringLiteral("201")
                                                                           : QStringLiteral("-1"));
    }
    return msg + QStringLiteral("</Phonebook></ZCTI>");
}

QString extenStatusMessage(int extens)
{
    QString msg = QStringLiteral("<ZCTI><ExtenStatusList>");
    for (int i = 0; i < extens; ++i) {
        msg += QStringLiteral("<Exten><EName>%1</EName><CTILogged>%2</CTILogged><State>%3</State>"
                              "<blfContext>from-internal</blfContext></Exten>")
                   .arg(QString::number(1000 + i), QString::number(i % 2), QString::number(1 << (i % 5)));
    }
    return msg + QStringLiteral("</ExtenStatusList></ZCTI>");
}

void BM_PhonebookBuild(benchmark::State &state)
{
    BenchCtiLib lib;
    const QString msg = phonebookMessage(int(state.range(0)));
    int entries = 0;
    QEventLoop loop;
    QObject::connect(&lib, &ZCtiLib::phonebookParsed, &loop, [&](const PhoneBookList &books) {
        entries = books.first().entries.size();
        loop.quit();
    });
    for (auto _ : state) {
        lib.parseServerData(msg);
        loop.exec();
    }
    if (entries != state.range(0))
        state.SkipWithError("wrong number of entries");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhonebookBuild)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DispatchExtenStatusList(benchmark::State &state)
{
    BenchCtiLib lib;
    const QString msg = extenStatusMessage(int(state.range(0)));
    int statuses = 0;
    QObject::connect(&lib, &ZCtiLib::extenListStatusUpdated, [&](const ExtenStatusList &list) {
        statuses = list.size();
    });
    for (auto _ : state)
        lib.parseServerData(msg);
    if (statuses != state.range(0))
        state.SkipWithError("wrong number of statuses");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DispatchExtenStatusList)->Arg(2000)->Unit(benchmark::kMillisecond);

// Hostile server messages: many start tags of the list's item that never
// end, or items nested in one another, filling the given size in KiB. The
// cost of reading them must grow in proportion to the size.
enum HostileShape { ExtenStatusUnclosed, PeerUnclosed, CallUnclosed, PhonebookUserUnclosed, ExtenListUserUnclosed,
                    ExtenStatusNested };

QString hostileMessage(int shape, int kib)
{
    static const char *const heads[] = {"<ExtenStatusList>", "<PeerList>", "<CallList>", "<Phonebook>",
                                        "<ExtenList>", "<ExtenStatusList>"};
    static const char *const items[] = {"<Exten>", "<Peer>", "<Call>", "<User>", "<User>", "<Exten>"};
    const QString item = QLatin1String(items[shape]);
    const int bytes = kib * 1024;
    QString msg = QStringLiteral("<ZCTI><API>2.0</API>") + QLatin1String(heads[shape]);
    msg.reserve(bytes + 64);
    if (shape == ExtenStatusNested) {
        const int n = bytes / 15;
        msg += item.repeated(n) + QStringLiteral("</Exten>").repeated(n);
    } else {
        msg += item.repeated(bytes / item.size());
    }
    return msg + QStringLiteral("</ZCTI>");
}

// The tag reader alone, on the two shapes of the extension-status list.
void BM_TagsValuesHostile(benchmark::State &state)
{
    const QString msg = hostileMessage(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const QStringList values = ZCtiLib::getTagsValues(msg, QStringLiteral("<Exten>"));
        benchmark::DoNotOptimize(values.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * msg.size());
}
BENCHMARK(BM_TagsValuesHostile)
    ->ArgsProduct({{ExtenStatusUnclosed, ExtenStatusNested}, {64, 256, 1024, 8192}})
    ->Unit(benchmark::kMillisecond);

// The whole message through the dispatcher; the two user lists are built on
// the thread pool and waited for.
void BM_DispatchHostile(benchmark::State &state)
{
    BenchCtiLib lib;
    const int shape = int(state.range(0));
    const QString msg = hostileMessage(shape, int(state.range(1)));
    QEventLoop loop;
    QObject::connect(&lib, &ZCtiLib::phonebookParsed, &loop, &QEventLoop::quit);
    QObject::connect(&lib, &ZCtiLib::extenListParsed, &loop, &QEventLoop::quit);
    const bool waits = shape == PhonebookUserUnclosed || shape == ExtenListUserUnclosed;
    for (auto _ : state) {
        lib.parseServerData(msg);
        if (waits)
            loop.exec();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * msg.size());
}
BENCHMARK(BM_DispatchHostile)
    ->ArgsProduct({{ExtenStatusUnclosed, PeerUnclosed, CallUnclosed, PhonebookUserUnclosed, ExtenListUserUnclosed,
                    ExtenStatusNested},
                   {64, 256, 1024, 8192}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Resident memory of the process, from /proc.
double residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0 : 0;
}

// 50,000 messages of the PBX logger through the dispatcher per iteration (a
// busy PBX's day): the time, and the memory the library holds after each
// 50,000 (over three rounds).
void BM_LoggerMessages(benchmark::State &state)
{
    BenchCtiLib lib;
    const int messages = 50000;
    double perRound = 0;
    int round = 0;
    const double start = residentKb();
    for (auto _ : state) {
        for (int i = 0; i < messages; ++i)
            lib.parseServerData(QStringLiteral("<ZCTI><LoggerMessage><UniqueId>%1.%2</UniqueId><Verbosity>6</Verbosity>"
                                               "<Date>2025-01-01 10:00:00</Date><Message>Queue 3: agent 201 paused"
                                               "</Message><field1>a</field1><field2>b</field2></LoggerMessage></ZCTI>")
                                    .arg(round)
                                    .arg(i));
        ++round;
    }
    perRound = (residentKb() - start) / 1024.0 / round;
    state.counters["mb_per_50000"] = perRound;
}
BENCHMARK(BM_LoggerMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The library's log file goes into a folder of this run.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
