/*
 * Passes finished lines to the engine logger, if one is set, and to the media debug category; "%s"
 * keeps percent signs literal.
 */
#include "devicelogsink.h"

#include "logging/enginetraces.h"
#include "logging/internallogger.h"

#include <QDebug>

DeviceLogSink::DeviceLogSink(InternalLogger* logger)
    : m_logger(logger)
{
}

void DeviceLogSink::log(int level, const char* text)
{
    if (m_logger)
        m_logger->log(level, "%s", text);
}

void DeviceLogSink::debug(const char* text)
{
    qCDebug(EngineTraces::media, "%s", text);
}
