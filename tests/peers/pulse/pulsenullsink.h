#pragma once

#include "peerprocess.h"
#include <QString>

// A PulseAudio server private to one test process, with a null sink as its
// only output: what is played to the default output can be recorded back
// from the default input (the sink's monitor). Its runtime folder and home
// live in a folder the test owns, so tests run side by side; the server is
// stopped through its own process.
class PulseNullSink
{
public:
    explicit PulseNullSink(const QString& dir);
    ~PulseNullSink();

    // Starts the server and points this process's audio clients at it (to be
    // called before the audio library is initialised). False, with the
    // reason, when no server could be started.
    bool start();
    void stop();
    QString reason() const { return m_reason; }

private:
    QString m_dir;
    PeerProcess m_process;
    QString m_reason;
};
