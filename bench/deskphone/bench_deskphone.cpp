// The desk phone's callbacks and the dialer's call requests, from the
// bytes on the socket to the signal the main window acts on:
//  - an Action URL callback over TCP (connect, request, answer, close) to
//    SnomPhoneApi::sigIncomingCall (then its disconnected callback, so the
//    registry stays small); needs port 5038 on this machine;
//  - an AMI Originate on a logged-in connection to sigNewCallRequested and
//    the last of its nine events;
//  - the callback cutter and the AMI field reader without sockets.
#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "devices/actionurlevent.h"
#include "devices/amiproxyserver.h"
#include "devices/snomphoneapi.h"

namespace {

// Runs the event loop until done() or 2 s pass; false on time-out.
template <typename Done>
bool spin(Done done)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(2000);
    while (!done() && deadline.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// One callback: connect from 127.0.0.1, send, read the answer to the end.
bool callBack(const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, PhoneApi::ActionUrlPort);
    if (!spin([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return false;
    socket.write(request);
    return spin([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
}

void BM_ActionUrlCallbackToSignal(benchmark::State &state)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, PhoneApi::ActionUrlPort)) {
        state.SkipWithError("port 5038 is taken");
        return;
    }
    probe.close();
    // The phone is this machine: its callbacks come from 127.0.0.1; its web
    // server is absent, so the interface's own requests fail at once.
    SnomPhoneApi api(QStringLiteral("201"), QStringLiteral("127.0.0.1"), QStringLiteral("10.0.0.5"), QString(),
                     QString(), QStringLiteral("127.0.0.1"), QStringLiteral("8.7.4"));
    qulonglong lastLine = 0;
    QObject::connect(&api, &PhoneApi::sigIncomingCall,
                     [&](const QString &, const QString &, qulonglong line) { lastLine = line; });
    int callId = 0;
    for (auto _ : state) {
        ++callId;
        const QByteArray id = QByteArray::number(callId);
        const qulonglong before = lastLine;
        if (!callBack("GET /INCOMING/?parameters=0*105%40pbx&name=Front%20Desk&callid=" + id
                      + " HTTP/1.1\r\nHost: 127.0.0.1:5038\r\n\r\n")
            || lastLine == before) {
            state.SkipWithError("callback not handled");
            return;
        }
        state.PauseTiming();
        callBack("GET /DISCONNECTED/?parameters=105&name=x&callid=" + id + " HTTP/1.1\r\n\r\n");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ActionUrlCallbackToSignal)->Unit(benchmark::kMicrosecond);

void BM_AmiOriginateToSignal(benchmark::State &state)
{
    AmiProxyServer server(QStringLiteral("dialer"), QStringLiteral("s3cret"), 0);
    server.setLocalUser(QStringLiteral("201"));
    server.startServer();
    int requests = 0;
    QObject::connect(&server, &AmiProxyServer::sigNewCallRequested, [&] { ++requests; });

    QTcpSocket client;
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    client.write("Action: Login\r\nUsername: dialer\r\nSecret: s3cret\r\n\r\n");
    if (!spin([&] { return received.contains("Status: Fully Booted\r\n\r\n"); })) {
        state.SkipWithError("login failed");
        return;
    }
    received.clear();
    const QByteArray originate = "Action: Originate\r\nChannel: Local/201@from-internal\r\nExten: 5551234\r\n"
                                 "Context: from-internal\r\nActionId: 9\r\nCallerid: Front Desk <201>\r\n\r\n";
    for (auto _ : state) {
        const int before = requests;
        client.write(originate);
        if (!spin([&] { return requests > before && received.endsWith("Dialstring: 5551234\r\n\r\n"); })) {
            state.SkipWithError("originate not handled");
            return;
        }
        received.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AmiOriginateToSignal)->Unit(benchmark::kMicrosecond);

void BM_ActionUrlEventParse(benchmark::State &state)
{
    const QString request = QStringLiteral(
        "GET /CONNECTED/?parameters=0*105%40pbx.example&name=Citt%C3%A0%20Alta&callid=1234567 HTTP/1.1\r\n"
        "Host: 10.0.0.9:5038\r\nUser-Agent: snom320-SIP 8.7.3.25\r\nConnection: close\r\n\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(ActionUrlEvent::parse(request));
}
BENCHMARK(BM_ActionUrlEventParse);

void BM_AmiReadField(benchmark::State &state)
{
    const QString message = QStringLiteral("Action: Originate\r\nChannel: Local/201@from-internal\r\nExten: 5551234\r\n"
                                           "Context: from-internal\r\nActionId: 9\r\nCallerid: Front Desk <201>");
    for (auto _ : state) {
        benchmark::DoNotOptimize(AmiProxyServer::readField(message, QStringLiteral("Channel")));
        benchmark::DoNotOptimize(AmiProxyServer::readField(message, QStringLiteral("Callerid")));
    }
}
BENCHMARK(BM_AmiReadField);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The AMI-style server traces every message to the debug output.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
