#pragma once

#include "audiocodec.h"
#include "codecparams.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class InternalLogger;

// Owns one instance of every negotiable codec, keeps them in the order of the
// SDP offer with an enabled flag each, and creates a fresh codec per call.
class CodecFactory : public QObject
{
    Q_OBJECT

public:
    // Makes the codec of a payload type, or null when the engine has none.
    using CodecMaker = std::function<AudioCodec*(int payloadType)>;

    static CodecFactory* instance();

    // A factory with codecs of its own making (tests use scripted codecs).
    explicit CodecFactory(const CodecMaker& maker);
    ~CodecFactory() override;

    void setDebugLevel(int level);
    int enableAudioCodec(const QString& name);
    int disableAudioCodec(const QString& name);
    QString getAvailableAudioCodecs();
    void listAudioCodecs(bool markEnabled);
    QList<AudioCodec*> getEnabledCodecs();
    QString getSdpTemplate();
    int setAudioCodecPriority(QStringList names);

    static QSharedPointer<AudioCodec> createCodec(CodecParams& params);

    // The engine's codec for a payload type; every codec class is made here.
    static AudioCodec* newCodecForPayloadType(int payloadType);

private:
    int setEnabled(const QString& name, bool enabled);
    QList<AudioCodec*> enabledCodecsLocked();

    InternalLogger* m_logger;
    QMutex m_mutex;
    std::vector<std::unique_ptr<AudioCodec>> m_codecs;
    QList<AudioCodec*> m_priorityList;
    QList<AudioCodec*> m_enabledList;
};
