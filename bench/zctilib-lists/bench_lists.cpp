// The large server messages: the phonebook built into entries on the
// thread pool and published (2,000 and 20,000 users), the dispatcher on an
// extension-status list of 2,000 extensions, and call lists of 1,000 and
// 10,000 calls (the dispatcher's own time, and until the model is handed
// out).
#include "zctilib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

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
        // A login waits for its answer (nothing leaves without a
        // connection), and the answer connects the list builders.
        sendZelvanoAuth();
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

QString callListMessage(int calls)
{
    QString msg = QStringLiteral("<ZCTI><API>2.0</API><CallList>");
    for (int i = 0; i < calls; ++i) {
        const bool outgoing = i % 3 == 0;
        const QString other = QString::number(3000000 + i % 4000);
        msg += QStringLiteral("<Call><Caller>%1</Caller><CallerName>%2</CallerName><Called>%3</Called>"
                              "<CalledName>%4</CalledName><Status>%5</Status><Direction>%6</Direction>"
                              "<Date>2026-12-%7 10:%8:00</Date><Duration>%9</Duration></Call>")
                   .arg(outgoing ? QStringLiteral("201") : other,
                        outgoing ? QStringLiteral("Bob") : QStringLiteral("Cliente %1").arg(i % 4000),
                        outgoing ? other : QStringLiteral("201"),
                        outgoing ? QStringLiteral("Cliente %1").arg(i % 4000) : QStringLiteral("Bob"),
                        QString::number(i % 4 ? 8 : 3), QString::number(outgoing ? 2 : 1),
                        QString::number(1 + i % 28).rightJustified(2, QLatin1Char('0')),
                        QString::number(i % 60).rightJustified(2, QLatin1Char('0')), QString::number(i % 600));
    }
    return msg + QStringLiteral("</CallList></ZCTI>");
}

// Arg 0: the dispatcher's own time, the share of the thread that reads the
// connection; arg 1: until the call-history model is handed out.
void BM_DispatchCallList(benchmark::State &state)
{
    BenchCtiLib lib;
    const int calls = int(state.range(0));
    const QString msg = callListMessage(calls);
    bool arrived = false;
    int rows = -1;
    QObject::connect(&lib, &ZCtiLib::cdrParsed, [&](QStandardItemModel *model) {
        rows = model->rowCount();
        delete model;
        arrived = true;
    });
    for (auto _ : state) {
        arrived = false;
        QElapsedTimer timer;
        timer.start();
        lib.parseServerData(msg);
        const qint64 dispatch = timer.nsecsElapsed();
        while (!arrived)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.SetIterationTime((state.range(1) == 0 ? dispatch : timer.nsecsElapsed()) / 1e9);
    }
    if (rows != calls)
        state.SkipWithError("wrong number of rows");
}
BENCHMARK(BM_DispatchCallList)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ComputeStatistics("min", [](const std::vector<double> &values) {
        // The repetition least disturbed by the machine's other work.
        return *std::min_element(values.begin(), values.end());
    });

// Hostile server messages: many start tags of the list's item that never
// end, or items nested in one another, filling the given size in KiB. The
// cost of reading them must grow in proportion to the size.
enum HostileShape { ExtenStatusUnclosed, PeerUnclosed, CallUnclosed, PhonebookUserUnclosed, ExtenListUserUnclosed,
                    ExtenStatusNested, CallNested };

QString hostileMessage(int shape, int kib)
{
    static const char *const heads[] = {"<ExtenStatusList>", "<PeerList>", "<CallList>", "<Phonebook>",
                                        "<ExtenList>", "<ExtenStatusList>", "<CallList>"};
    static const char *const items[] = {"<Exten>", "<Peer>", "<Call>", "<User>", "<User>", "<Exten>", "<Call>"};
    const QString item = QLatin1String(items[shape]);
    const int bytes = kib * 1024;
    QString msg = QStringLiteral("<ZCTI><API>2.0</API>") + QLatin1String(heads[shape]);
    msg.reserve(bytes + 64);
    if (shape == ExtenStatusNested || shape == CallNested) {
        const QString end = QString(item).replace(QLatin1Char('<'), QLatin1String("</"));
        const int n = bytes / (item.size() + end.size());
        msg += item.repeated(n) + end.repeated(n);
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

// The whole message through the dispatcher; the two user lists and the
// call list are built on the thread pool and waited for.
void BM_DispatchHostile(benchmark::State &state)
{
    BenchCtiLib lib;
    const int shape = int(state.range(0));
    const QString msg = hostileMessage(shape, int(state.range(1)));
    bool published = false;
    const auto done = [&published] { published = true; };
    QObject::connect(&lib, &ZCtiLib::phonebookParsed, done);
    QObject::connect(&lib, &ZCtiLib::extenListParsed, done);
    QObject::connect(&lib, &ZCtiLib::cdrParsed, [&published](QStandardItemModel *model) {
        delete model;
        published = true;
    });
    const bool waits = shape == PhonebookUserUnclosed || shape == ExtenListUserUnclosed || shape == CallUnclosed
                       || shape == CallNested;
    for (auto _ : state) {
        published = false;
        lib.parseServerData(msg);
        while (waits && !published)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * msg.size());
}
BENCHMARK(BM_DispatchHostile)
    ->ArgsProduct({{ExtenStatusUnclosed, PeerUnclosed, CallUnclosed, PhonebookUserUnclosed, ExtenListUserUnclosed,
                    ExtenStatusNested, CallNested},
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
