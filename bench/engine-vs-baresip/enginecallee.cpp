// The softphone engine as an auto-answering callee, for the side-by-side
// benchmark (run.sh): every incoming call is answered, a looping WAV file
// plays into the line and the line is recorded into a WAV file, as the
// program does for a call without a sound card. Ends on SIGTERM or SIGINT.
//
//   engine_callee LOCAL_IP SIP_PORT WAV_FILE WORK_FOLDER
#include "orxqtengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    if (write(s_signalPipe[1], &byte, 1) < 0) {
        // Nothing to do in a signal handler; the next signal tries again.
    }
}

struct Call
{
    int player = -1;
    int recorder = -1;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s LOCAL_IP SIP_PORT WAV_FILE WORK_FOLDER\n", argv[0]);
        return 2;
    }
    const QString localIp = QString::fromLocal8Bit(argv[1]);
    const QString port = QString::fromLocal8Bit(argv[2]);
    const QString wav = QString::fromLocal8Bit(argv[3]);
    const QDir work(QString::fromLocal8Bit(argv[4]));
    QFile ini(work.filePath(QStringLiteral("orx.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ini.fileName()));
        return 1;
    }
    ini.write(QStringLiteral("[network]\nlocalip=%1\nlocaludpport=%2\n[log]\nloglevel=LOG_OFF\nlogpath=%3/\n")
                  .arg(localIp, port, work.absolutePath())
                  .toUtf8());
    ini.close();

    if (socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return 1;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier quitNotifier(s_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    ORXQtEngine engine(work.absolutePath() + QLatin1Char('/'));
    engine.setMaxUsableLines(20);
    QHash<int, Call> calls;
    QObject::connect(&engine, &ORXQtEngine::sigIncomingAudioCall, [&](int line, const QByteArray&, const QByteArray&) {
        Call call;
        call.player = engine.getFileInputDevice(wav, true, 0);
        call.recorder = engine.getFileOutputDevice(work.filePath(QStringLiteral("line%1.wav").arg(line)));
        if (engine.answerAudioCall(line) != 0 || engine.connectDeviceToLine(call.player, line) != 0
            || engine.connectLineToDevice(line, call.recorder) != 0)
            std::fprintf(stderr, "line %d: answer or device connection failed\n", line);
        calls.insert(line, call);
    });
    QObject::connect(&engine, &ORXQtEngine::sigCallFinished, [&](int line) {
        const Call call = calls.take(line);
        engine.disconnectDeviceFromLine(call.player, line);
        engine.disconnectLineFromDevice(line, call.recorder);
        engine.disposeFileInputDevice(call.player);
        engine.disposeFileOutputDevice(call.recorder);
    });
    if (engine.init() != 0) {
        std::fprintf(stderr, "engine did not start\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const int result = app.exec();
    engine.shutdown();
    return result;
}
