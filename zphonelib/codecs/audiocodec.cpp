/*
 * Holds what the codecs share: a logger owned by the base, the name lookup, packet-time checks and
 * the conversion from PCM bytes to time. Derived constructors fill in the protected format fields,
 * and the methods here read them later.
 */
#include "audiocodec.h"

#include "logging/externallogger.h"
#include "logging/internallogger.h"

AudioCodec::AudioCodec(bool enabled)
    : QObject(nullptr)
    , m_enabled(enabled)
    , m_logger(new InternalLogger)
{
    m_logger->setTimeFormat(QStringLiteral("hh:mm:ss:zzz"));
    if (ExternalLogger* writer = ExternalLogger::processWriter(ExternalLogger::Codecs))
        m_logger->addExternalLogger(writer);
}

AudioCodec::~AudioCodec()
{
    delete m_logger;
}

QString AudioCodec::getName() const
{
    return m_name.toUpper();
}

bool AudioCodec::isCompatiblePacketTime(int usecsPerPkt) const
{
    if (m_acceptsAnyPacketTime)
        return true;
    int matches = 0;
    for (int allowed : m_allowedPacketTimes) {
        // Zero entries are unused slots and are skipped, since a modulo by zero is undefined;
        // 60000 fits an allowed 20000.
        if (allowed != 0 && usecsPerPkt % allowed == 0)
            ++matches;
    }
    if (matches >= 2) {
        warn(QStringLiteral("The requested usecsPerPkt %1 is compatible with more than one choice: possible ambiguity")
                 .arg(usecsPerPkt)
                 .toUtf8()
                 .constData());
    }
    return matches >= 1;
}

int AudioCodec::usecsForBytes(int bytes) const
{
    // At 8000 Hz, 2 bytes and mono this is 16000, so 320 bytes last 20000 usecs. The 64-bit
    // product keeps larger buffers from overflowing.
    const int64_t perSecond = int64_t(m_sampleWidth) * m_sampleRate * m_channels;
    if (perSecond <= 0)
        return 0;
    return int(int64_t(bytes) * 1000000 / perSecond);
}

void AudioCodec::warn(const char* text) const
{
    // Derived constructors name the codec after the base has made the logger.
    if (m_logger->moduleName() != m_name)
        m_logger->setModuleName(m_name);
    m_logger->log(100, "%s", text);
}
