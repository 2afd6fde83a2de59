/*
 * Builds the surroundings a softphone test needs on one machine and reads back how the engine's
 * audio devices are wired. A Bed starts a sound sink, a registrar and a baresip peer, and keeps
 * their files under one temporary folder. startBaresip() relies on the registrar from
 * startKamailio(), both to drop old contacts and to see a new registration arrive. The functions
 * after Bed are independent of it: connections() captures the engine's debug dump and parses it
 * into a table, which the counting helpers then query.
 */
#include "softphonetestbed.h"

#include "baresipcontrol.h"
#include "orxqtengine.h"
#include "pulsenullsink.h"
#include "sippeers.h"
#include "testwav.h"
#include "testwaits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <QTest>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace SoftphoneTestBed {

const char kRegistrarIp[] = "127.0.0.1";
const char kEngineIp[] = "127.0.0.2";
const char kSippIp[] = "127.0.0.3";
const char kBaresipIp[] = "127.0.0.4";
const char kPassword[] = "test-secret";

bool enterNetwork()
{
    if (!SipPeers::enterPrivateNetwork({QLatin1String(kEngineIp), QLatin1String(kSippIp), QLatin1String(kBaresipIp)}))
        return false;
    // baresip sends its RTP from a socket bound to every address; on one
    // machine the kernel would give it the engine's own address as source,
    // and the engine takes RTP only from the address the peer announced.
    return std::system("ip route replace local 127.0.0.2 dev lo proto kernel scope host src 127.0.0.4 table local")
        == 0;
}

namespace {

// Makes a mono 16-bit sine at 8000 samples a second, so 0.3 seconds give 2400 samples. The peak of
// 8000 stays well inside the 16-bit limit of 32767.
bool writeTone(const QString &path, double frequency, double seconds)
{
    const int rate = 8000;
    std::vector<int> samples;
    const int count = static_cast<int>(rate * seconds);
    samples.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples.push_back(static_cast<int>(8000.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
    // Written whole and renamed into place: a test started beside this one
    // never reads half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(TestWav::wav(rate, 16, 1, TestWav::pcm16(samples)));
    // A failed write() also surfaces here: QSaveFile remembers the error, and commit() then
    // returns false and leaves any earlier file untouched.
    return file.commit();
}

} // namespace

bool writeTones(double congestionSeconds)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/sounds/");
    if (!QDir().mkpath(folder))
        return false;
    return writeTone(folder + QStringLiteral("ringing.wav"), 425.0, 1.0)
        && writeTone(folder + QStringLiteral("callNotice.wav"), 800.0, 1.0)
        && writeTone(folder + QStringLiteral("busyTone.wav"), 440.0, 1.0)
        && writeTone(folder + QStringLiteral("remoteRingingTone.wav"), 480.0, 1.0)
        && writeTone(folder + QStringLiteral("congestionTone.wav"), 620.0, congestionSeconds);
}

Bed::Bed() = default;

Bed::~Bed()
{
    // Users go before what they use: the control connection before baresip, baresip before its
    // registrar, the sound sink last. m_dir is destroyed only after this body, so the folder
    // outlives the processes that write into it.
    m_control.reset();
    m_baresip.reset();
    m_kamailio.reset();
    m_sound.reset();
}

bool Bed::startSound()
{
    m_sound = std::make_unique<PulseNullSink>(m_dir.path());
    if (!m_sound->start()) {
        m_reason = m_sound->reason();
        return false;
    }
    // The home path is read only after the sink has started, because the start changes the
    // process's home. writeOrxIni() needs this folder and so has to come after startSound().
    return QDir().mkpath(QDir::homePath() + QStringLiteral("/ZCti"));
}

bool Bed::startKamailio()
{
    m_kamailio = std::make_unique<SipPeers::Kamailio>(m_dir.filePath(QStringLiteral("kamailio")),
                                                      QLatin1String(kRegistrarIp), 5060, QLatin1String(kPassword));
    QDir().mkpath(m_dir.filePath(QStringLiteral("kamailio")));
    if (!m_kamailio->start()) {
        m_reason = m_kamailio->log();
        return false;
    }
    return true;
}

bool Bed::writeOrxIni(const QString &mic, const QString &speaker, const QString &ring)
{
    const QByteArray registrar(kRegistrarIp);
    // The doubled backslash writes a single one, as in 1\User=100, the form QSettings uses for
    // entry 1 of an array whose size key is 1. Device names left empty give keys without a value,
    // such as "MicDevice=".
    const QByteArray ini = "[NETWORK]\nLocalIP=" + QByteArray(kEngineIp) + "\nLocalUdpPort=5080\n"
        "[LOG]\nLogLevel=DEBUG\nLogPath=" + m_dir.path().toUtf8() + "/\n"
        "[SIP_DEFAULTS]\nProxyIP=" + registrar + "\nProxyPort=5060\nRegistrarIp=" + registrar
        + "\nRegistrarPort=5060\n"
        "[SIP_ACCOUNTS]\nsize=1\n1\\DisplayName=Centralino\n1\\User=100\n1\\Username=100\n1\\Password="
        + QByteArray(kPassword) + "\n1\\ProxyIP=" + registrar + "\n1\\ProxyPort=5060\n1\\RegistrarIP=" + registrar
        + "\n1\\RegistrarPort=5060\n1\\RegisterExpiration=60\n"
        "[MULTIMEDIA]\nMicDevice=" + mic.toUtf8() + "\nSpkDevice=" + speaker.toUtf8() + "\nRingDevice="
        + ring.toUtf8() + "\n";
    QSaveFile file(QDir::homePath() + QStringLiteral("/ZCti/orx.ini"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ini);
    return file.commit();
}

bool Bed::startBaresip(bool registered, const QString &answerMode, const QString &displayName)
{
    // The old peer must be gone first: it holds the same address and ports, and could register
    // again after its contact was removed.
    stopBaresip();
    // A baresip of an earlier test may still be registered, or its
    // un-REGISTER still on its way: kamailio forgets it first.
    const QString aor = QStringLiteral("200@127.0.0.1");
    if (m_kamailio) {
        // The command's output is ignored, so having nothing to remove is no failure; the wait
        // below decides by the contacts that remain.
        m_kamailio->rpc({QStringLiteral("ul.rm"), QStringLiteral("location"), aor});
        if (!QTest::qWaitFor([&]() { return m_kamailio->contacts(aor).isEmpty(); }, TestWaits::kEventMs)) {
            m_reason = QStringLiteral("kamailio kept an old contact of 200");
            return false;
        }
    }
    m_baresip = std::make_unique<SipPeers::Baresip>(m_dir.filePath(QStringLiteral("baresip")),
                                                    QLatin1String(kBaresipIp), 5070);
    const QString name = displayName.isEmpty() ? QString() : QLatin1Char('"') + displayName + QStringLiteral("\" ");
    m_baresip->addAccount(QStringLiteral("%1<sip:200@%2>;auth_pass=%3;regint=%4;answermode=%5")
                              .arg(name, QLatin1String(kRegistrarIp), QLatin1String(kPassword),
                                   registered ? QStringLiteral("60") : QStringLiteral("0"), answerMode));
    for (const QString &line : BaresipControl::configLines(QLatin1String(kBaresipIp), 4444))
        m_baresip->addConfigLine(line);
    // The flag is read only here, so changing it has no effect on a baresip that already runs.
    if (m_recordHeard) {
        QDir().mkpath(m_dir.filePath(QStringLiteral("heard")));
        m_baresip->addConfigLine(QStringLiteral("module sndfile.so"));
        m_baresip->addConfigLine(QStringLiteral("snd_path ") + m_dir.filePath(QStringLiteral("heard")));
    }
    m_control = std::make_unique<BaresipControl>();
    // baresip is stopped when its test is done with it; its own end, ten
    // minutes on, is for a test that died. (It was one minute, which a
    // test function on a busy machine outlasted: baresip left in the middle
    // of a call.)
    if (!m_baresip->start({}, 600) || !m_control->connectTo(QLatin1String(kBaresipIp), 4444, TestWaits::kEventMs)) {
        // The failed baresip object is kept, so diagnostics() can still show its output.
        m_reason = m_baresip->output();
        return false;
    }
    if (!registered)
        return true;
    // Old contacts of 200 were cleared above, so a contact seen now belongs to the baresip just
    // started.
    const bool found = QTest::qWaitFor([&]() { return !m_kamailio->contacts(aor).isEmpty(); }, TestWaits::kEventMs);
    if (!found)
        m_reason = QStringLiteral("baresip did not register");
    return found;
}

QString Bed::baresipHeardFile() const
{
    const QDir dir(m_dir.filePath(QStringLiteral("heard")));
    // QDir::Time sorts the newest file first, which makes first() the latest recording.
    const QStringList files = dir.entryList({QStringLiteral("*dec*.wav")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : dir.filePath(files.first());
}

void Bed::stopBaresip()
{
    // Resetting an empty pointer does nothing, so startBaresip() can call this before anything was
    // started.
    m_control.reset();
    m_baresip.reset();
}

QString Bed::diagnostics() const
{
    QString text;
    if (m_control)
        text += m_control->eventSummary();
    if (m_baresip)
        text += QStringLiteral("\n--- baresip\n") + m_baresip->output();
    return text;
}

QString Bed::dir() const
{
    return m_dir.path();
}

namespace {

// The message handler is global to the process, so only one dump may be captured at a time.
QMutex g_dumpMutex;
// Points at a local list of connections() and is valid only while g_dumpThread is set.
QStringList *g_dumpLines = nullptr;
// Only the thread that asked for the table writes it; the engine's device
// threads write their own lines meanwhile.
QAtomicPointer<QThread> g_dumpThread;
QtMessageHandler g_previousHandler = nullptr;

// Takes debug messages of the dumping thread out of the log and into the list; other types and
// other threads go on to the previous handler.
void collectDump(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && g_dumpThread.loadAcquire() == QThread::currentThread()) {
        g_dumpLines->append(message);
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

QMap<int, QMap<int, QString>> connections(ORXQtEngine *engine)
{
    // The engine writes its connection table to the debug output.
    QStringList lines;
    {
        QMutexLocker lock(&g_dumpMutex);
        g_dumpLines = &lines;
        g_previousHandler = qInstallMessageHandler(collectDump);
        // Set after the list and the handler are in place and cleared before the handler is put
        // back, so collectDump() never appends without a valid list. Capture works only for lines
        // the engine writes on this calling thread.
        g_dumpThread.storeRelease(QThread::currentThread());
        engine->dumpConnections(false);
        g_dumpThread.storeRelease(nullptr);
        qInstallMessageHandler(g_previousHandler);
    }
    // Example: "VOD 3 (Speaker) is connected" followed by "Connection 0: 7 (NRT1)" gives table[3]
    // = {3: "Speaker", 7: "NRT1"}. An input line belongs to the last output line before it, so the
    // order of the lines matters.
    static const QRegularExpression output(QStringLiteral("^VOD (-?\\d+) \\((.*)\\) is connected"));
    static const QRegularExpression input(QStringLiteral("^\\s*Connection \\d+: (-?\\d+) \\((.*)\\)$"));
    QMap<int, QMap<int, QString>> table;
    int current = -1;
    for (const QString &line : qAsConst(lines)) {
        const QRegularExpressionMatch out = output.match(line);
        if (out.hasMatch()) {
            current = out.captured(1).toInt();
            // The output's own name is kept under its own id.
            table[current].insert(current, out.captured(2));
            continue;
        }
        const QRegularExpressionMatch in = input.match(line);
        if (in.hasMatch())
            table[current].insert(in.captured(1).toInt(), in.captured(2));
    }
    return table;
}

QList<int> inputsOf(ORXQtEngine *engine, int outputId)
{
    QList<int> inputs = connections(engine).value(outputId).keys();
    // The output's own name sits under its own id and is no input. An output missing from the
    // table gives an empty list.
    inputs.removeAll(outputId);
    return inputs;
}

int linesPlayingOn(ORXQtEngine *engine, int outputId)
{
    int count = 0;
    const QMap<int, QString> inputs = connections(engine).value(outputId);
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
        if (it.key() != outputId && it.value().startsWith(QLatin1String("NRT")))
            ++count;
    }
    return count;
}

int linesFedBy(ORXQtEngine *engine, int inputId)
{
    int count = 0;
    const QMap<int, QMap<int, QString>> table = connections(engine);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The first test skips the row where the id is the output's own, since contains() would
        // match its name entry there. The kind of output is then read from that name entry, stored
        // under the row's key.
        if (it.key() != inputId && it.value().contains(inputId)
            && it.value().value(it.key()).startsWith(QLatin1String("NWT")))
            ++count;
    }
    return count;
}

} // namespace SoftphoneTestBed
