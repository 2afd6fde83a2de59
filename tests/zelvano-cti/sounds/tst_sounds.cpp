// The program's sound files, as the program plays them: the softphone's tone
// players (the engine's WAV player), the keypad tones and the chat signal
// (Qt's sound playback). Each file the program names exists, the engine takes
// it, it sounds as a user of an Italian exchange expects, and the build put
// the same file in "sounds" beside the program.
#include "logging/internallogger.h"
#include "media/filereaderthread.h"
#include "media/internalaudioformat.h"
#include "media/wavfileheader.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

const int kRate = 8000;
// The engine reads its players in 20 ms packets and drops a short last one.
const int kPacketBytes = kRate / 50 * 2;

// Every sound file name the program plays.
const QStringList &soundNames()
{
    static const QStringList names = {
        // Keypad tones: the digits, "s" for "*", "p" for "#".
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "s", "p",
        // The chat signal.
        "pling",
        // The softphone's tones.
        "ringing", "callNotice", "busyTone", "remoteRingingTone", "congestionTone"};
    return names;
}

QString sourcePath(const QString &name)
{
    return QStringLiteral(SOUNDS_SOURCE_DIR "/") + name + QStringLiteral(".wav");
}

// The samples of a canonical 8000 Hz 16-bit mono file, full scale 1.0.
std::vector<double> samplesOf(const QString &name)
{
    QFile file(sourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll().mid(44);
    std::vector<double> out;
    out.reserve(size_t(bytes.size() / 2));
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        const auto v = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1]) << 8));
        out.push_back(v / 32768.0);
    }
    return out;
}

// Amplitude of the sine of the given frequency in samples [from, to).
double amplitudeAt(const std::vector<double> &s, size_t from, size_t to, double freq)
{
    const double w = 2.0 * M_PI * freq / kRate;
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        re += s[i] * std::cos(w * double(i));
        im -= s[i] * std::sin(w * double(i));
    }
    return 2.0 * std::hypot(re, im) / double(to - from);
}

double meanSquare(const std::vector<double> &s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += s[i] * s[i];
    return sum / double(to - from);
}

struct Run
{
    bool sounding;
    int ms;
};

// The file cut into sounding and silent stretches, measured in 5 ms frames.
std::vector<Run> runsOf(const std::vector<double> &s)
{
    const size_t frame = kRate / 200;
    std::vector<Run> runs;
    for (size_t at = 0; at + frame <= s.size(); at += frame) {
        const bool sounding = std::sqrt(meanSquare(s, at, at + frame)) > 0.02;
        if (runs.empty() || runs.back().sounding != sounding)
            runs.push_back({sounding, 0});
        runs.back().ms += 5;
    }
    return runs;
}

} // namespace

class TestSounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playable_data();
    void playable();
    void noOtherFiles();
    void keypad_data();
    void keypad();
    void lineTones_data();
    void lineTones();
    void chimes_data();
    void chimes();

private:
    InternalLogger m_logger;
};

void TestSounds::initTestCase()
{
    InternalAudioFormat::set(kRate, 2, 1);
}

void TestSounds::playable_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : soundNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSounds::playable()
{
    QFETCH(QString, name);
    const QString path = sourcePath(name);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();

    WavFileHeader header(path, &m_logger);
    QCOMPARE(header.getStatus(), 0);
    QVERIFY(header.isSupported());
    QCOMPARE(header.getFormatTag(), uint16_t(1));
    QCOMPARE(header.getSampleRate(), uint32_t(kRate));
    QCOMPARE(header.getBitsPerSample(), uint16_t(16));
    QCOMPARE(header.getChannels(), uint16_t(1));
    QCOMPARE(header.getDataStart(), 44);
    QCOMPARE(qint64(header.getFileSize()), qint64(bytes.size()));
    QCOMPARE(qint64(header.getDataSize()), qint64(bytes.size() - 44));
    // A looping tone starts over without a gap only when no short packet is
    // dropped at its end.
    QCOMPARE(header.getDataSize() % kPacketBytes, 0u);

    FileReaderThread player(path);
    QCOMPARE(player.getOpenStatus(), 0);

    // Heard, and not clipped.
    double peak = 0;
    for (double v : samplesOf(name))
        peak = std::max(peak, std::abs(v));
    QVERIFY2(peak > 0.2 && peak < 0.9, qPrintable(QString::number(peak)));

    // The copy the program plays is this file.
    QFile installed(QStringLiteral(SOUNDS_INSTALLED_DIR "/") + name + QStringLiteral(".wav"));
    QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(installed.fileName()));
    QVERIFY(installed.readAll() == bytes);
}

void TestSounds::noOtherFiles()
{
    QStringList expected;
    for (const QString &name : soundNames())
        expected << name + QStringLiteral(".wav");
    expected.sort();
    QStringList found = QDir(QStringLiteral(SOUNDS_SOURCE_DIR)).entryList(QDir::Files);
    found.sort();
    QCOMPARE(found, expected);
}

void TestSounds::keypad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    const char *keys[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"s", "0", "p"}};
    const int rows[] = {697, 770, 852, 941};
    const int columns[] = {1209, 1336, 1477};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            QTest::newRow(keys[r][c]) << QString::fromLatin1(keys[r][c]) << rows[r] << columns[c];
}

void TestSounds::keypad()
{
    QFETCH(QString, name);
    QFETCH(int, low);
    QFETCH(int, high);
    const std::vector<double> s = samplesOf(name);
    const int ms = int(s.size() * 1000 / kRate);
    QVERIFY2(ms >= 80 && ms <= 200, qPrintable(QString::number(ms)));
    for (int f : {697, 770, 852, 941, 1209, 1336, 1477, 1633}) {
        const double a = amplitudeAt(s, 0, s.size(), f);
        if (f == low || f == high)
            QVERIFY2(a > 0.15, qPrintable(QStringLiteral("%1 Hz: %2").arg(f).arg(a)));
        else
            QVERIFY2(a < 0.03, qPrintable(QStringLiteral("%1 Hz: %2").arg(f).arg(a)));
    }
}

void TestSounds::lineTones_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("onMs");
    QTest::addColumn<int>("offMs");
    QTest::addColumn<int>("periods");
    // The looping players hold one period; congestion plays once.
    QTest::newRow("ring-back") << "remoteRingingTone" << 1000 << 4000 << 1;
    QTest::newRow("busy") << "busyTone" << 500 << 500 << 1;
    QTest::newRow("congestion") << "congestionTone" << 200 << 200 << 15;
}

void TestSounds::lineTones()
{
    QFETCH(QString, name);
    QFETCH(int, onMs);
    QFETCH(int, offMs);
    QFETCH(int, periods);
    const std::vector<double> s = samplesOf(name);
    QCOMPARE(int(s.size()), (onMs + offMs) * periods * kRate / 1000);

    const std::vector<Run> runs = runsOf(s);
    QCOMPARE(int(runs.size()), 2 * periods);
    for (size_t i = 0; i < runs.size(); ++i) {
        const bool sounding = i % 2 == 0;
        QCOMPARE(runs[i].sounding, sounding);
        // The fades at the edges of a burst shift its measured edges a little.
        QVERIFY2(std::abs(runs[i].ms - (sounding ? onMs : offMs)) <= 10,
                 qPrintable(QStringLiteral("stretch %1: %2 ms").arg(i).arg(runs[i].ms)));
    }

    // The bursts are the 425 Hz tone alone.
    const size_t burst = size_t(onMs) * kRate / 1000;
    const double a = amplitudeAt(s, 0, burst, 425);
    QVERIFY2(a * a / 2 > 0.9 * meanSquare(s, 0, burst), qPrintable(QString::number(a)));
}

void TestSounds::chimes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("maxSoundingMs");
    // Ringing and the call notice loop: each file is one round of sound and
    // pause, so the pause is part of the file.
    QTest::newRow("ringing") << "ringing" << 4000 << 2000;
    QTest::newRow("call notice") << "callNotice" << 3000 << 600;
    QTest::newRow("chat signal") << "pling" << 400 << 400;
}

void TestSounds::chimes()
{
    QFETCH(QString, name);
    QFETCH(int, periodMs);
    QFETCH(int, maxSoundingMs);
    const std::vector<double> s = samplesOf(name);
    QCOMPARE(int(s.size()), periodMs * kRate / 1000);
    // Sound from the start, at most the given span of it, and no click where
    // a loop starts over.
    const std::vector<Run> runs = runsOf(s);
    QVERIFY(!runs.empty());
    QVERIFY(runs.front().sounding);
    int sounding = 0;
    for (const Run &r : runs)
        sounding += r.sounding ? r.ms : 0;
    QVERIFY2(sounding <= maxSoundingMs, qPrintable(QString::number(sounding)));
    QVERIFY(std::abs(s.front()) < 0.01 && std::abs(s.back()) < 0.01);
}

QTEST_GUILESS_MAIN(TestSounds)
#include "tst_sounds.moc"
