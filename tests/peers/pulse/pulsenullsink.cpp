/*
 * Runs a pulseaudio child process with its files under m_dir and waits until its Unix socket
 * accepts a connection. start() leaves a text in m_reason on each failure path and changes this
 * process's environment only after that connection, so a failed start leaves the caller's
 * variables as they were. stop() also serves the destructor and the failed probe.
 */
#include "pulsenullsink.h"

#include "testwaits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

PulseNullSink::PulseNullSink(const QString& dir)
    : m_dir(dir)
{
}

PulseNullSink::~PulseNullSink()
{
    stop();
}

bool PulseNullSink::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        m_reason = QStringLiteral("pulseaudio is not installed");
        return false;
    }
    const QString runtime = m_dir + QStringLiteral("/run");
    const QString home = m_dir + QStringLiteral("/home");
    if (!QDir().mkpath(runtime) || !QDir().mkpath(home)) {
        m_reason = QStringLiteral("cannot create the server's folders in ") + m_dir;
        return false;
    }
    // mkpath() leaves the mode to the umask, while an XDG runtime folder has to be accessible to
    // its owner alone.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString socketPath = runtime + QStringLiteral("/pulse/native");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_process.setProcessEnvironment(env);
    // Merging puts the server's error output into what readAll() returns for the failure text
    // below.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -n skips the default startup script, so the modules loaded are the ones named here. Staying
    // in the foreground keeps the server a direct child that stop() can signal, and an idle time
    // of -1 keeps it running without clients.
    m_process.start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=nullsink"),
                              QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix auth-anonymous=1"),
                              QStringLiteral("-L"), QStringLiteral("module-always-sink")});
    if (!m_process.waitForStarted(TestWaits::kEventMs)) {
        m_reason = QStringLiteral("pulseaudio did not start: ") + m_process.errorString();
        return false;
    }

    QElapsedTimer timer;
    timer.start();
    bool ready = false;
    // A started process may not have its socket yet, so the probe repeats until it connects, the
    // time is up or the server has ended.
    while (!ready && timer.elapsed() < TestWaits::kEventMs && m_process.state() == QProcess::Running) {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        ready = probe.waitForConnected(200);
        if (!ready)
            QThread::msleep(20);
    }
    if (!ready) {
        m_process.waitForReadyRead(100);
        m_reason = QStringLiteral("pulseaudio did not open its socket: ")
            + QString::fromLocal8Bit(m_process.readAll()).right(400);
        stop();
        return false;
    }

    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("HOME", home.toLocal8Bit());
    qputenv("PULSE_SERVER", QByteArray("unix:") + socketPath.toLocal8Bit());
    // No JACK server exists here; the audio library must not try to start one.
    qputenv("JACK_NO_START_SERVER", "1");
    return true;
}

void PulseNullSink::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGTERM lets the server shut down by itself; SIGKILL follows if it is still running after 5
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
