/*
 * Gives the RTP device tests their common steps: a fixed local address, WAV files, SDP edits,
 * starting and stopping devices, and a score for how well received audio matches what was sent.
 * Devices run in their own threads, so the helpers wait for a state with a time limit instead of
 * assuming it. For judging audio, testSignal makes samples, withoutSilence strips long gaps from a
 * recording and medianBlockSnrDb scores a recording against the expected samples.
 */
#include "rtpcallfixture.h"

#include "codecs/codecfactory.h"
#include "enginesettings.h"
#include "media/networkreaderthread.h"
#include "media/networkwriterthread.h"
#include "media/virtualinputdevice.h"
#include "media/virtualoutputdevice.h"
#include "moipline.h"
#include "testwaits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include "testwav.h"

namespace RtpCallFixture {

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

// The file is closed before load so that its bytes are written out. The lister captures the
// address by value, so it stays valid after this call returns. Success also requires the settings
// to report this very address.
bool useLocalAddress(const QTemporaryDir& dir, const QString& address)
{
    QFile ini(dir.filePath(QStringLiteral("orx.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[network]\nlocalip=" + address.toLatin1() + "\n");
    ini.close();
    EngineSettings::instance()->setAddressLister([address] { return QList<QHostAddress>{QHostAddress(address)}; });
    return EngineSettings::instance()->load(dir.path()) == 0
        && EngineSettings::instance()->getLocalIpAddress() == address;
}

QByteArray wav16(const std::vector<int>& samples)
{
    return TestWav::wav(8000, 16, 1, TestWav::pcm16(samples));
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

// The last four of the 44 header bytes hold the data size, which must match the file: 364 bytes in
// all have to say 320, giving 160 samples.
std::vector<int> recordedSamples(const QString& path)
{
    std::vector<int> samples;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 44 || bytes.mid(40, 4) != TestWav::le32(quint32(bytes.size() - 44)))
        return samples;
    return TestWav::samples16(bytes, 44);
}

std::vector<int> samplesRecordedSoFar(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return TestWav::samples16(f.readAll(), 44);
}

// Given "8", the line "m=audio 4000 RTP/AVP 0 8 101" becomes "m=audio 4000 RTP/AVP 8 101". The
// match stops before the line end, so the CRLF stays.
QString restrictOffer(const QString& sdp, const QString& payloadTypes)
{
    QString out = sdp;
    out.replace(QRegularExpression(QStringLiteral("(m=audio \\d+ RTP/AVP)[^\\r\\n]*")),
                QStringLiteral("\\1 %1 101").arg(payloadTypes));
    return out;
}

QString replacePort(const QString& sdp, uint16_t port)
{
    QString out = sdp;
    out.replace(QRegularExpression(QStringLiteral("m=audio \\d+ ")), QStringLiteral("m=audio %1 ").arg(port));
    return out;
}

// Both directions share one codec object. If the reader refuses it, the writer is not touched.
bool bindLineCodec(MoIpLine& line)
{
    CodecParams params = line.getCodecParams();
    QSharedPointer<AudioCodec> codec = CodecFactory::createCodec(params);
    if (!codec)
        return false;
    return line.getNetworkReader()->setCodec(codec, params) == 0
        && line.getNetworkWriter()->setCodec(codec, params) == 0;
}

void disconnectDevices(VirtualInputDevice* in, VirtualOutputDevice* out)
{
    if (out->unregisterVid(in) == 0) {
        // This comes before the streams stop, because the output device must still be running to
        // take the change and clear the flag.
        out->CDOPPending.store(true);
        waitUntil([&] { return !out->CDOPPending.load(); }, TestWaits::kEventMs);
    }
    in->stopStream();
    in->wait(TestWaits::kEventMs);
    out->stopStream();
    out->wait(TestWaits::kEventMs);
}

bool startAlone(VirtualInputDevice* device)
{
    device->start();
    // The stream is started only once the thread reports that the device is running.
    if (!waitUntil([&] { return device->isDeviceRunning(); }, TestWaits::kEventMs))
        return false;
    return device->startStream() == 0;
}

bool startAlone(VirtualOutputDevice* device)
{
    device->start();
    if (!waitUntil([&] { return device->isDeviceRunning(); }, TestWaits::kEventMs))
        return false;
    return device->startStream() == 0;
}

void stopAlone(VirtualInputDevice* device)
{
    device->stopStream();
    device->wait(TestWaits::kEventMs);
}

void stopAlone(VirtualOutputDevice* device)
{
    device->stopStream();
    device->wait(TestWaits::kEventMs);
}

// With minRun 3 and quiet 10, {500, 0, 0, 600, 0, 0, 0, 700} gives {500, 0, 0, 600, 700}: the run
// of two stays, the run of three goes.
std::vector<int> withoutSilence(const std::vector<int>& samples, size_t minRun, int quiet)
{
    std::vector<int> out;
    size_t i = 0;
    while (i < samples.size()) {
        if (std::abs(samples[i]) > quiet) {
            out.push_back(samples[i++]);
            continue;
        }
        size_t j = i;
        while (j < samples.size() && std::abs(samples[j]) <= quiet)
            ++j;
        if (j - i < minRun)
            out.insert(out.end(), samples.begin() + long(i), samples.begin() + long(j));
        i = j;
    }
    return out;
}

namespace {

double blockSnrDb(const std::vector<int>& expected, size_t at, const std::vector<int>& got, size_t from,
                  size_t block)
{
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < block; ++i) {
        const double e = expected[at + i];
        const double d = double(got[from + i]) - e;
        signal += e * e;
        noise += d * d;
    }
    // An exact match has no noise to divide by, so it counts as 200 dB.
    return noise > 0 ? 10.0 * std::log10(signal / noise) : 200.0;
}

} // namespace

double medianBlockSnrDb(const std::vector<int>& expected, const std::vector<int>& got, size_t maxLag)
{
    const size_t block = 160;
    std::vector<double> snrs;
    // Each block of the recording is compared where it fits best, near
    // where the previous one fitted: a packet of silence that the sender
    // coded when its input ran late moves the rest without spoiling it.
    size_t next = 0;
    bool anchored = false;
    for (size_t from = 0; from + block <= got.size(); from += block) {
        // With next at 1000 and maxLag 400, starts from 600 to 1400 are tried. The comparison
        // keeps the unsigned subtraction from wrapping when next is smaller than maxLag.
        const size_t low = anchored ? (next > maxLag ? next - maxLag : 0) : 0;
        const size_t high = anchored ? next + maxLag : maxLag;
        double best = -1000.0;
        size_t bestAt = 0;
        for (size_t at = low; at <= high && at + block <= expected.size(); ++at) {
            const double snr = blockSnrDb(expected, at, got, from, block);
            if (snr > best) {
                best = snr;
                bestAt = at;
            }
        }
        // No start gave a score, for instance because the search is past the end of expected, so
        // the median covers the blocks before this one.
        if (best <= -1000.0)
            break;
        snrs.push_back(best);
        next = bestAt + block;
        anchored = true;
    }
    if (snrs.empty())
        return -1000.0;
    std::sort(snrs.begin(), snrs.end());
    return snrs[snrs.size() / 2];
}

// The sum stays within 7500 either way, inside the 16-bit range. Both tones are multiples of 10
// Hz, so the signal repeats every 800 samples and places that far apart fit alike.
std::vector<int> testSignal(size_t count)
{
    std::vector<int> s(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / 8000.0;
        s[i] = int(std::lround(5000.0 * std::sin(2 * M_PI * 440.0 * t) + 2500.0 * std::sin(2 * M_PI * 1130.0 * t)));
    }
    return s;
}

} // namespace RtpCallFixture
