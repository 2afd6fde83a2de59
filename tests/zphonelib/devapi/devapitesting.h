#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class ORXCoreEngine;

// Small helpers shared by the device API tests.
namespace DevApiTesting {

// A PCM WAV file: 8000 Hz, 16 bits, mono.
QByteArray wav8k(const std::vector<int> &samples);
// The 16-bit samples of a recording after its 44-byte header.
std::vector<int> samplesAfterHeader(const QByteArray &file);
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// What a sample becomes after an input's and an output's volume (both at
// their initial 63 of 64).
int throughTwoVolumes(int sample);

// An engine started on a folder of its own, with the log in that folder.
class ReadyEngine
{
public:
    ReadyEngine();
    ~ReadyEngine();

    bool isReady() const { return m_ready; }
    ORXCoreEngine &engine() { return *m_engine; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    // Shuts the engine down (the destructor does it too).
    int shutdown();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ORXCoreEngine> m_engine;
    bool m_ready = false;
};

// Writes "orx.ini" with the log in folder.
bool writeIni(const QString &folder);

// Collects the debug output while it lives.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    QStringList lines() const;
};

} // namespace DevApiTesting
