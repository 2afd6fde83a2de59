#pragma once

#include <QProcess>

// A peer program started by a test. The engine under test opens its SIP and
// RTP sockets without close-on-exec, so a plain QProcess child would inherit
// them and keep their ports bound after the engine has closed them: the next
// start of the engine in the same test then fails to bind. The child marks
// every descriptor above stderr close-on-exec before it runs the peer.
class PeerProcess : public QProcess
{
public:
    using QProcess::QProcess;

    // The peer leads a process group of its own, so that it and whatever it
    // forks can be ended together without touching the test.
    void setOwnProcessGroup() { m_ownGroup = true; }

protected:
    void setupChildProcess() override;

private:
    bool m_ownGroup = false;
};
