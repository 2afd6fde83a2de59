#include "audiocodec.h"

#include <QDebug>

AudioCodec::AudioCodec(bool enabled)
    : QObject(nullptr)
    , m_enabled(enabled)
{
}

AudioCodec::~AudioCodec() = default;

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
    const int64_t perSecond = int64_t(m_sampleWidth) * m_sampleRate * m_channels;
    if (perSecond <= 0)
        return 0;
    return int(int64_t(bytes) * 1000000 / perSecond);
}

void AudioCodec::warn(const char* text) const
{
    qDebug("%s", text);
}
