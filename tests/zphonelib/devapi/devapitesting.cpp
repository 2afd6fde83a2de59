/*
 * Gives the device tests their WAV and file helpers, an engine running in a temporary folder, and
 * a capture of the debug output. ReadyEngine writes the settings, builds the engine and
 * initialises it, and shuts it down when destroyed. DebugCapture puts its own message handler in
 * front of the previous one; its lines live in file-level variables, so one capture may exist at a
 * time.
 */
#include "devapitesting.h"

#include "orxcoreengine.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include "testwav.h"

namespace DevApiTesting {

namespace {

QMutex s_captureMutex;
QStringList s_captured;
QtMessageHandler s_previousHandler = nullptr;

// Messages can come from any thread, hence the lock. It is released before the previous handler
// runs, which may be slow or log something itself.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&s_captureMutex);
        s_captured.append(text);
    }
    if (s_previousHandler)
        s_previousHandler(type, context, text);
}

} // namespace

QByteArray wav8k(const std::vector<int> &samples)
{
    return TestWav::wav(8000, 16, 1, TestWav::pcm16(samples));
}

std::vector<int> samplesAfterHeader(const QByteArray &file)
{
    return TestWav::samples16(file, 44);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array, so a caller can poll for a
    // file that does not exist yet.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each volume step multiplies by 63 and divides by 64, rounding down: 20000 becomes 19687 and then
// 19379. The rounding happens after each step, so the two cannot be merged into one.
int throughTwoVolumes(int sample)
{
    return (((sample * 63) >> 6) * 63) >> 6;
}

bool writeIni(const QString &folder)
{
    // The SIP user agent takes a port the system chooses: tests run in
    // parallel outside a network namespace of their own.
    return writeFile(QDir(folder).filePath(QStringLiteral("orx.ini")),
                     "[network]\nlocaludpport=0\n[LOG]\nlogpath=" + QDir(folder).absolutePath().toUtf8()
                         + "/\nloglevel=LOG_DEBUG\n");
}

// When the folder or the settings file fails, m_engine stays null: check isReady() before using
// engine() or shutdown().
ReadyEngine::ReadyEngine()
{
    if (!m_dir.isValid() || !writeIni(m_dir.path()))
        return;
    m_engine = std::make_unique<ORXCoreEngine>(folder());
    m_ready = m_engine->init() == 0;
}

ReadyEngine::~ReadyEngine()
{
    if (m_engine)
        shutdown();
}

// After an explicit call the destructor calls this again and ignores the result.
int ReadyEngine::shutdown()
{
    m_ready = false;
    return m_engine->shutdown();
}

DebugCapture::DebugCapture()
{
    QMutexLocker lock(&s_captureMutex);
    s_captured.clear();
    s_previousHandler = qInstallMessageHandler(captureMessage);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(s_previousHandler);
    s_previousHandler = nullptr;
}

QStringList DebugCapture::lines() const
{
    QMutexLocker lock(&s_captureMutex);
    return s_captured;
}

} // namespace DevApiTesting
