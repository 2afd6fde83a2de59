#include "app/terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Written by the handler, read in the object's thread; -1 when closed.
int s_pipe[2] = {-1, -1};

constexpr int Handled[] = {SIGTERM, SIGHUP};
// The actions found, given back at the end; a signal that was ignored (a
// program started with nohup) stays ignored.
struct sigaction s_previous[2];
bool s_taken[2] = {false, false};

} // namespace

void TerminationSignals::handle(int signalNumber)
{
    // Only async-signal-safe calls here: one byte names the signal.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (s_pipe[1] >= 0 && ::write(s_pipe[1], &byte, 1) < 0) {
        // A full pipe already holds a request to end.
    }
    errno = saved;
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (s_pipe[0] >= 0 || ::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_active = true;
    for (int i = 0; i < 2; ++i) {
        s_taken[i] = false;
        if (::sigaction(Handled[i], nullptr, &s_previous[i]) != 0) {
            m_active = false;
            continue;
        }
        if (s_previous[i].sa_handler == SIG_IGN)
            continue;
        s_taken[i] = ::sigaction(Handled[i], &action, nullptr) == 0;
        m_active = s_taken[i] && m_active;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (int i = 0; i < 2; ++i) {
        if (s_taken[i])
            ::sigaction(Handled[i], &s_previous[i], nullptr);
        s_taken[i] = false;
    }
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void TerminationSignals::readPending()
{
    unsigned char bytes[16];
    const ssize_t count = ::read(s_pipe[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < count; ++i)
        emit received(int(bytes[i]));
}
