// What normalising the addresses of a call costs (each call normalises its
// destination and its From), and handing out RTP ports.
#include "rtpportcounter.h"
#include "sipaddressparser.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

void BM_ParseAddress(benchmark::State &state, const char *input)
{
    const QString text = QString::fromLatin1(input);
    for (auto _ : state)
        benchmark::DoNotOptimize(SipAddressParser::parse(text, nullptr));
}

BENCHMARK_CAPTURE(BM_ParseAddress, bare_number_at_ipv4, "300@192.168.10.20");
BENCHMARK_CAPTURE(BM_ParseAddress, full_uri_with_port, "sip:300@192.168.10.20:5060");
BENCHMARK_CAPTURE(BM_ParseAddress, display_name, "\"Mario Rossi\" <sip:300@pbx.example.com>");
BENCHMARK_CAPTURE(BM_ParseAddress, refused_without_at, "sip:pbx.example.com");

void BM_NextRtpPort(benchmark::State &state)
{
    RtpPortCounter counter;
    counter.reset();
    for (auto _ : state) {
        const int port = counter.next();
        counter.bound(port);
        benchmark::DoNotOptimize(port);
    }
}
BENCHMARK(BM_NextRtpPort);

} // namespace

BENCHMARK_MAIN();
