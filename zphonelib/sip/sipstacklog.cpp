#include "sipstacklog.h"

#include "internallogger.h"

#include <QMutexLocker>

#include <sofia-sip/soa_session.h>
#include <sofia-sip/su_log.h>

#include <cstdio>

SipStackLog::SipStackLog(InternalLogger *logger)
    : m_logger(logger)
{
    // The stack's modules without a logger of their own (the transaction
    // and transport layers, the user agent, the Digest module, the event
    // loop) write through the default log.
    su_log_t *logs[] = {su_log_default, su_log_global, soa_log};
    for (int i = 0; i < 3; ++i) {
        m_saved[i] = {logs[i], logs[i]->log_logger, logs[i]->log_stream};
        su_log_redirect(logs[i], &SipStackLog::write, this);
    }
}

SipStackLog::~SipStackLog()
{
    for (const Saved &saved : m_saved)
        su_log_redirect(saved.log, saved.logger, saved.stream);
    if (!m_line.trimmed().isEmpty())
        m_logger->log(InternalLogger::Info, "[stack] %s", m_line.trimmed().constData());
}

void SipStackLog::write(void *stream, const char *format, va_list args)
{
    static_cast<SipStackLog *>(stream)->append(format, args);
}

void SipStackLog::append(const char *format, va_list args)
{
    char piece[1024];
    std::vsnprintf(piece, sizeof piece, format, args);
    QMutexLocker locker(&m_mutex);
    m_line += piece;
    int end;
    while ((end = m_line.indexOf('\n')) >= 0) {
        const QByteArray line = m_line.left(end).trimmed();
        m_line.remove(0, end + 1);
        if (!line.isEmpty())
            m_logger->log(InternalLogger::Info, "[stack] %s", line.constData());
    }
}
