/*
 * Plays generated WAV files and records them again, checking the results byte by byte or sample by
 * sample. The header tests feed prepared bytes to the parser and to a player, and compare the open
 * status. The recorder tests run output cycles by hand, moving the media clock themselves. The
 * round-trip tests go through record(), which connects the players to one recorder under a running
 * ticker, waits until they finish, disconnects them and reads the file back. Tests share a
 * temporary folder that is replaced before each test, and an internal format that must be set
 * before any device is built.
 */
#include "logging/internallogger.h"
#include "media/filereaderthread.h"
#include "media/filewriterthread.h"
#include "media/internalaudioformat.h"
#include "media/mediaclock.h"
#include "media/timeticker.h"
#include "media/wavfileheader.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <vector>
#include "devicewiring.h"
#include "testwav.h"

using namespace TestWav;

namespace {

// A canonical PCM header followed by the given sample bytes.
int twiceScaled(int s)
{
    // The input's volume and the output's volume (both 63 of 64).
    return (((s * 63) >> 6) * 63) >> 6;
}

// A recorder whose output cycles the test drives with the media clock.
class SteppedWriter : public FileWriterThread
{
public:
    using FileWriterThread::FileWriterThread;
    // The recorder tests call this before startStream(). It hands the writer its own codec back.
    void bind() { setCodec(getCodec(), nullptr, 0); }
    void cycle()
    {
        // The clock must move before processOutput() runs. One step is 20 ms, which at 8 kHz and
        // 16 bits yields 160 samples, or 320 bytes of recording. The cycle runs in the calling
        // thread, so a test knows exactly how many have been written.
        m_DeviceIsRunning.store(true);
        MediaClock::instance().publish(uint32_t(MediaClock::instance().now() + 20));
        processOutput();
    }
};

} // namespace

class TestWavDevices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void headers_data();
    void headers();
    void missingFileIsNotReadable();
    void recorderSizes();
    void recorderAddsWavEnding();
    void recorderCannotCreate();
    void playAndRecord();
    void playAndRecord8BitUnsigned();
    void playAndRecordStereo44k();
    void mixTwoPlayers();

private:
    QString write(const QString& name, const QByteArray& bytes);
    void disconnectDevices(VirtualInputDevice* in, VirtualOutputDevice* out);
    std::vector<int> record(const QList<QByteArray>& files);

    // Owns each file a test writes; replacing it deletes the previous folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and before each row of headers(), so no row sees
// the file of another.
void TestWavDevices::init()
{
    // 8 kHz, 16-bit mono: the expected sizes, the 160-sample cycles and the recorder's header in
    // the tests below depend on it.
    InternalAudioFormat::set(8000.0, 2, 1);
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// Returns an empty path if the file can't be opened. The QFile closes when it goes out of scope,
// so the bytes are flushed before the caller opens the path.
QString TestWavDevices::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

// Status 0 means accepted, -60 a broken or cut chunk structure, and -61 an intact structure whose
// format isn't supported. The dataStart of a refused row is a filler that headers() doesn't
// compare.
void TestWavDevices::headers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("dataStart");
    const QByteArray samples = pcm16(std::vector<int>(160, 5));
    const QByteArray good = wav(8000, 16, 1, samples);
    // 12 bytes of RIFF header, 24 of fmt chunk and 8 of data chunk header put the first sample at
    // 44.
    QTest::newRow("canonical") << good << 0 << 44;
    QByteArray rifx = good;
    rifx[3] = 'X';
    QTest::newRow("RIFX") << rifx << -60 << 0;
    QByteArray wave = good;
    wave[8] = 'X';
    QTest::newRow("not WAVE") << wave << -60 << 0;
    QByteArray fmt = good;
    fmt[12] = 'X';
    QTest::newRow("no fmt") << fmt << -60 << 0;
    QTest::newRow("empty file") << QByteArray() << -60 << 0;
    QTest::newRow("cut after RIFF") << good.left(12) << -60 << 0;
    // The fmt body starts at 20, so 30 bytes hold only 10 of its 16.
    QTest::newRow("cut in fmt") << good.left(30) << -60 << 0;
    // All 44 header bytes are there, but a file without a single sample byte is still refused.
    QTest::newRow("header only") << good.left(44) << -60 << 0;
    QTest::newRow("a-law") << wav(8000, 8, 1, samples, 6) << -61 << 0;
    QTest::newRow("unknown tag") << wav(8000, 16, 1, samples, 0x55) << -61 << 0;
    QTest::newRow("12 bits") << wav(8000, 12, 1, samples) << -61 << 0;
    QTest::newRow("32 bits") << wav(8000, 32, 1, samples) << -61 << 0;
    QTest::newRow("rate zero") << wav(0, 16, 1, samples) << -61 << 0;
    QTest::newRow("no channels") << wav(8000, 16, 0, samples) << -61 << 0;
    QTest::newRow("11025 stereo 24") << wav(11025, 24, 2, samples) << 0 << 44;

    // An 18-byte fmt chunk with a 4-byte fact chunk: data id at 50.
    QByteArray fact = "RIFF" + le32(0) + "WAVEfmt " + le32(18) + le16(1) + le16(1) + le32(8000) + le32(16000)
        + le16(2) + le16(16) + le16(0) + "fact" + le32(4) + le32(160) + "data" + le32(320) + samples;
    // The fmt body of 18 bytes ends at 38, the fact chunk takes 8 + 4 bytes up to 50, and the data
    // chunk header 8 more: 58.
    QTest::newRow("fact chunk") << fact << 0 << 58;
    QByteArray hugeFmt = fact;
    // Offset 16 is the fmt size. In 32-bit arithmetic 20 + 0xFFFFFFF0 wraps to 4, so a bounds
    // check that simply adds would take the chunk for a short one.
    hugeFmt.replace(16, 4, le32(0xFFFFFFF0u));
    QTest::newRow("huge fmt size") << hugeFmt << -60 << 0;
    QByteArray hugeFact = fact;
    // Offset 42 is the fact size; here 46 + 0xFFFFFFF0 would wrap to 30, back inside the fmt
    // chunk.
    hugeFact.replace(42, 4, le32(0xFFFFFFF0u));
    QTest::newRow("huge fact size") << hugeFact << -60 << 0;
    QByteArray farFact = fact;
    // The fact body would now end at 46 + 60 = 106, which is inside the 378-byte file but among
    // the samples, so no data id is found there.
    farFact.replace(42, 4, le32(60));
    QTest::newRow("data id past the bytes read") << farFact << -60 << 0;
    QByteArray noData = fact;
    noData.replace(50, 4, "dat_");
    QTest::newRow("fact without data") << noData << -60 << 0;
    // The fact body covers 46 to 49, so this cut leaves half of it.
    QByteArray factCut = fact.left(48);
    QTest::newRow("cut in fact") << factCut << -60 << 0;
    QByteArray fmtOnlyFact = fact;
    fmtOnlyFact.replace(38, 4, "xxxx");
    QTest::newRow("neither data nor fact") << fmtOnlyFact << -60 << 0;
}

// Runs once for each row and demands the same verdict from the bare header parser and from a
// player that opens the same file.
void TestWavDevices::headers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, dataStart);
    const QString path = write(QStringLiteral("h.wav"), bytes);
    InternalLogger logger;
    WavFileHeader header(path, &logger);
    QCOMPARE(header.getStatus(), status);
    QCOMPARE(header.isSupported(), status == 0);
    if (status == 0)
        QCOMPARE(header.getDataStart(), dataStart);
    // The open status is known right after construction; the player is never started here.
    FileReaderThread player(path);
    QCOMPARE(player.getOpenStatus(), status);
}

void TestWavDevices::missingFileIsNotReadable()
{
    FileReaderThread player(m_dir->filePath(QStringLiteral("missing.wav")));
    // A missing file has its own code, apart from the -60 that an existing but empty file gets.
    QCOMPARE(player.getOpenStatus(), -210);
}

void TestWavDevices::recorderSizes()
{
    const QString path = m_dir->filePath(QStringLiteral("rec.wav"));
    {
        SteppedWriter writer(path);
        QCOMPARE(writer.getOpenStatus(), 0);
        writer.bind();
        QCOMPARE(writer.startStream(), 0);
        for (int i = 0; i < 1000; ++i)
            writer.cycle();
        QCOMPARE(writer.stopStream(), 0);
    }
    // Read only after the writer has been destroyed, so the sizes checked are those of the
    // finished file.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 1000 cycles of 320 bytes plus the 44-byte header. The RIFF size at offset 4 leaves out its
    // own 8 bytes (320036), and the data size at 40 counts samples only (320000).
    QCOMPARE(bytes.size(), 320044);
    QCOMPARE(bytes.mid(4, 4), le32(320036));
    QCOMPARE(bytes.mid(40, 4), le32(320000));
    // The reference header is made for no samples, so its size field would differ; it is cut out
    // and the expected size put in its place: 4 + 4 + 28 = 36 bytes.
    QCOMPARE(bytes.left(36), wav(8000, 16, 1, QByteArray()).left(4) + le32(320036)
                                 + wav(8000, 16, 1, QByteArray()).mid(8, 28));
}

void TestWavDevices::recorderAddsWavEnding()
{
    const QString path = m_dir->filePath(QStringLiteral("call-recording"));
    {
        SteppedWriter writer(path);
        writer.bind();
        QCOMPARE(writer.startStream(), 0);
        writer.cycle();
        QCOMPARE(writer.stopStream(), 0);
    }
    // The ending is added to the name before the file is created, so nothing may appear under the
    // bare name.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QFileInfo(path + QStringLiteral(".wav")).size(), qint64(44 + 320));
}

void TestWavDevices::recorderCannotCreate()
{
    FileWriterThread writer(m_dir->filePath(QStringLiteral("no/such/folder/rec.wav")));
    // The recorder doesn't create missing folders; the failure shows in the open status, without a
    // stream being started.
    QCOMPARE(writer.getOpenStatus(), -211);
}

// Takes the input off the output first, then raises the pending flag and waits, up to the time
// limit, until it is cleared. Only after that is the input stopped, and the output last.
void TestWavDevices::disconnectDevices(VirtualInputDevice* in, VirtualOutputDevice* out)
{
    QCOMPARE(out->unregisterVid(in), 0);
    out->CDOPPending.store(true);
    QElapsedTimer t;
    t.start();
    while (out->CDOPPending.load() && t.elapsed() < TestWaits::kEventMs)
        QThread::msleep(10);
    in->stopStream();
    in->wait(TestWaits::kEventMs);
    out->stopStream();
    out->wait(TestWaits::kEventMs);
}

// Gives the recorded samples, or an empty vector if a file can't be opened, a connection fails or
// the recording's header is inconsistent. Callers must therefore check for empty before they
// compare anything.
std::vector<int> TestWavDevices::record(const QList<QByteArray>& files)
{
    TimeTicker ticker(1);
    ticker.start();
    const QString recording = m_dir->filePath(QStringLiteral("out.wav"));
    std::vector<int> samples;
    {
        FileWriterThread writer(recording);
        std::vector<std::unique_ptr<FileReaderThread>> players;
        std::atomic<int> finished{0};
        for (int i = 0; i < files.size(); ++i) {
            players.emplace_back(new FileReaderThread(write(QStringLiteral("in%1.wav").arg(i), files[i])));
            if (players.back()->getOpenStatus() != 0)
                return samples;
            // The direct connection runs the lambda in the emitting thread. A queued call would
            // never arrive, since this thread sleeps in a loop below without handling events. That
            // is also why the counter is atomic.
            connect(players.back().get(), &FileReaderThread::fileReadingFinished, players.back().get(),
                    [&finished] { ++finished; }, Qt::DirectConnection);
        }
        // Connecting starts only once all the files have been opened, which keeps the players'
        // starts close together.
        for (auto& player : players) {
            if (!DeviceWiring::connectDevices(player.get(), &writer))
                return samples;
        }
        QElapsedTimer t;
        t.start();
        // Running into the time limit is no error here; the caller sees it as missing samples.
        while (finished.load() < files.size() && t.elapsed() < TestWaits::kEventMs)
            QThread::msleep(10);
        for (auto& player : players)
            disconnectDevices(player.get(), &writer);
    }
    ticker.stop();
    ticker.wait();
    QFile f(recording);
    if (!f.open(QIODevice::ReadOnly))
        return samples;
    const QByteArray bytes = f.readAll();
    // The data size in the header must match the real file length, otherwise the recording was not
    // finished properly.
    if (bytes.size() < 44 || bytes.mid(40, 4) != le32(quint32(bytes.size() - 44)))
        return samples;
    return samples16(bytes, 44);
}

void TestWavDevices::playAndRecord()
{
    // 300 ms of a varied signal: the recording holds it whole and in order,
    // after the silence written while the player preloaded.
    std::vector<int> signal;
    // Sample 0 is 0 - 15000 + 20000 = 5000, which is recorded as 4844 after both volumes. Being
    // non-zero, it marks where the signal starts in the recording.
    for (int i = 0; i < 2400; ++i)
        signal.push_back(((i * 4099) % 30000) - 15000 + (i == 0 ? 20000 : 0));
    const std::vector<int> got = record({wav(8000, 16, 1, pcm16(signal))});
    QVERIFY(!got.empty());
    const auto first = std::find_if(got.begin(), got.end(), [](int s) { return s != 0; });
    QVERIFY(first != got.end());
    const size_t start = size_t(first - got.begin());
    QVERIFY2(got.size() - start >= signal.size(), qPrintable(QString::number(got.size() - start)));
    // The leading silence is made of whole 160-sample cycles, so the signal must begin on a cycle
    // boundary.
    QCOMPARE(start % 160, size_t(0));
    for (size_t i = 0; i < signal.size(); ++i)
        QCOMPARE(got[start + i], twiceScaled(signal[i]));
    for (size_t i = start + signal.size(); i < got.size(); ++i)
        QCOMPARE(got[i], 0);
}

void TestWavDevices::playAndRecord8BitUnsigned()
{
    // 0x80 is silence in an 8-bit file; 0xC0 is +64, widened to 16 bits.
    QByteArray samples(800, char(0x80));
    for (int i = 400; i < 800; ++i)
        samples[i] = char(0xC0);
    const std::vector<int> got = record({wav(8000, 8, 1, samples)});
    QVERIFY(!got.empty());
    // 64 * 128 = 8192 becomes 8064 after the first volume and 7938 after the second.
    const int loud = twiceScaled(64 * 128);
    QCOMPARE(std::count(got.begin(), got.end(), loud), 400);
    // The file's own 400 silent samples and the recorder's silence must be exactly zero; a wrong
    // offset for unsigned bytes would show here.
    QCOMPARE(std::count(got.begin(), got.end(), 0), qint64(got.size()) - 400);
}

void TestWavDevices::playAndRecordStereo44k()
{
    std::vector<int> stereo;
    // The channels differ on purpose: only their mean, (1500 + 500) / 2 = 1000, gives the expected
    // 968 (967 for 999). Taking one channel or the sum would fail.
    for (int i = 0; i < 8820; ++i) {
        stereo.push_back(1500);
        stereo.push_back(500);
    }
    const std::vector<int> got = record({wav(44100, 16, 2, pcm16(stereo))});
    QVERIFY(!got.empty());
    // 200 ms of 44.1 kHz stereo become 1600 frames of 8 kHz mono.
    // The resampler's single-precision weights may leave the mean one unit
    // short of 1000.
    const qint64 near = std::count_if(got.begin(), got.end(),
                                      [](int s) { return s == twiceScaled(1000) || s == twiceScaled(999); });
    QCOMPARE(near, qint64(1600));
    QCOMPARE(std::count(got.begin(), got.end(), 0), qint64(got.size()) - 1600);
}

void TestWavDevices::mixTwoPlayers()
{
    // Constant inputs: where both deliver, each is halved before summing.
    const std::vector<int> a(4000, 3000);
    const std::vector<int> b(4000, -1001);
    const std::vector<int> got = record({wav(8000, 16, 1, pcm16(a)), wav(8000, 16, 1, pcm16(b))});
    QVERIFY(!got.empty());
    // The shift rounds down but the division by 2 rounds towards zero, so the order of steps
    // matters: ra = 2953, rb = -986, halves 1476 and -493, sum 983, and 967 after the output
    // volume. Alone, the inputs give 2906 and -971.
    const int ra = (3000 * 63) >> 6;
    const int rb = (-1001 * 63) >> 6;
    const int both = twiceScaled(0) + (((ra / 2 + rb / 2) * 63) >> 6);
    const int onlyA = (ra * 63) >> 6;
    const int onlyB = (rb * 63) >> 6;
    int mixed = 0;
    for (int s : got) {
        // One player may start or end before the other, so single inputs and silence are allowed,
        // but no other value.
        QVERIFY2(s == both || s == onlyA || s == onlyB || s == 0, qPrintable(QString::number(s)));
        if (s == both)
            ++mixed;
    }
    // 3200 of the 4000 samples, or 20 of 25 cycles, must overlap; the rest is room for the
    // players' different starts.
    QVERIFY2(mixed >= 3200, qPrintable(QString::number(mixed)));
}

QTEST_GUILESS_MAIN(TestWavDevices)
#include "tst_wavdevices.moc"
