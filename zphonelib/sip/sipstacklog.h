#ifndef SIPSTACKLOG_H
#define SIPSTACKLOG_H

#include <QByteArray>
#include <QMutex>

#include <cstdarg>

class InternalLogger;
struct su_log_s;

// The SIP stack's own log lines, which its modules print to the terminal
// unless told otherwise, go to an engine logger for as long as this object
// lives; then the stack's own output is put back. One at a time: the
// stack's logs are process-wide.
class SipStackLog
{
public:
    explicit SipStackLog(InternalLogger *logger);
    ~SipStackLog();

    SipStackLog(const SipStackLog &) = delete;
    SipStackLog &operator=(const SipStackLog &) = delete;

private:
    static void write(void *stream, const char *format, va_list args);
    // The stack writes a line in pieces: each whole line is logged.
    void append(const char *format, va_list args);

    struct Saved
    {
        su_log_s *log;
        void (*logger)(void *, const char *, va_list);
        void *stream;
    };

    InternalLogger *m_logger;
    QMutex m_mutex;
    QByteArray m_line;
    Saved m_saved[3];
};

#endif // SIPSTACKLOG_H
