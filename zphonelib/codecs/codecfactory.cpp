/*
 * Keeps one long-lived instance per payload type to hold the user's choices, and separately builds
 * new codecs for calls. The constructor fills the list through the maker; enabling, disabling and
 * reordering then change it, and the XML list, the debug listing and the SDP template are read
 * from it, all under one mutex. createCodec stands apart: it is static, takes no lock and looks at
 * neither the order nor the enabled flags, only at the negotiated parameters.
 */
#include "codecfactory.h"

#include "g711_codec.h"
#include "g726_codec.h"
#include "gsm_codec.h"
#include "ilbc_codec.h"
#include "logging/enginetraces.h"
#include "speex_codec.h"

#include "logging/externallogger.h"
#include "logging/internallogger.h"

#include <QDebug>
#include <QMutexLocker>

namespace {
// Payload types of the negotiable codecs in their initial offer order:
// PCMA, PCMU, GSM, Speex 32/16/8 kHz, iLBC, G.726, AAL2 G.726.
const int kInitialOrder[] = {8, 0, 3, 100, 99, 98, 97, 94, 96};
const int kResultNoCodecAtIndex = -23;
const int kResultNoMatchingCodec = -24;
} // namespace

// Returns a raw pointer that the caller must own; the constructor puts it in a unique_ptr and
// createCodec in a QSharedPointer. Classes that serve several payload types receive the number to
// pick their variant.
AudioCodec* CodecFactory::newCodecForPayloadType(int payloadType)
{
    switch (payloadType) {
    case 0:
    case 8:
        return new G711_Codec(payloadType);
    case 3:
        return new Gsm_Codec;
    case 94:
    case 96:
        return new G726_Codec(payloadType);
    case 97:
        return new iLBC_Codec;
    case 98:
    case 99:
    case 100:
        return new Speex_Codec(payloadType);
    default:
        return nullptr;
    }
}

CodecFactory* CodecFactory::instance()
{
    // Built on the first call; C++ makes the initialisation of a local static thread-safe, so
    // concurrent first callers get the same factory.
    static CodecFactory factory(&CodecFactory::newCodecForPayloadType);
    return &factory;
}

CodecFactory::CodecFactory(const CodecMaker& maker)
    : QObject(nullptr)
    , m_logger(new InternalLogger)
{
    m_logger->setModuleName(QStringLiteral("CODEC FACTORY"));
    m_logger->setDebugLevel(10000);
    if (ExternalLogger* writer = ExternalLogger::processWriter(ExternalLogger::General))
        m_logger->addExternalLogger(writer);
    m_logger->log(1000, "Media Engine Started");
    for (int payloadType : kInitialOrder) {
        AudioCodec* codec = maker(payloadType);
        // A maker may decline a payload type; the codec is then left out of both lists, so neither
        // holds a null entry.
        if (!codec)
            continue;
        // m_codecs owns the object, while m_priorityList only points to it, so reordering the
        // offer does not touch ownership.
        m_codecs.emplace_back(codec);
        m_priorityList.append(codec);
    }
}

CodecFactory::~CodecFactory()
{
    qCDebug(EngineTraces::codecs, "Deleting Codecs %p", static_cast<void*>(this));
    m_codecs.clear();
    delete m_logger;
}

void CodecFactory::setDebugLevel(int level)
{
    m_logger->setDebugLevel(level);
}

int CodecFactory::setEnabled(const QString& name, bool enabled)
{
    QMutexLocker lock(&m_mutex);
    const QString wanted = name.toUpper();
    bool matched = false;
    // The loop does not stop at the first match because several codecs can share one name and are
    // switched together.
    for (AudioCodec* codec : qAsConst(m_priorityList)) {
        if (codec->getName() == wanted) {
            // A codec that cannot be enabled does not count as a match, so if no other codec has
            // the name the caller gets -24 instead of a false success. Disabling skips this check.
            if (enabled && !codec->canBeEnabled())
                continue;
            codec->setEnabled(enabled);
            matched = true;
        }
    }
    return matched ? 0 : kResultNoMatchingCodec;
}

int CodecFactory::enableAudioCodec(const QString& name)
{
    return setEnabled(name, true);
}

int CodecFactory::disableAudioCodec(const QString& name)
{
    return setEnabled(name, false);
}

QString CodecFactory::getAvailableAudioCodecs()
{
    QMutexLocker lock(&m_mutex);
    QString xml = QStringLiteral("<CodecList>\n");
    for (AudioCodec* codec : qAsConst(m_priorityList)) {
        xml += QStringLiteral("<Codec>\n\t");
        xml += QStringLiteral("<Name>") + codec->getName() + QStringLiteral("</Name>\n\t");
        xml += QStringLiteral("<SampleRate>") + QString::number(codec->getSampleRate())
            + QStringLiteral("</SampleRate>\n\t");
        xml += QStringLiteral("<Status>")
            + (codec->isEnabled() ? QStringLiteral("Enabled") : QStringLiteral("Disabled"))
            + QStringLiteral("</Status>\n\t");
        xml += QStringLiteral("<Description>") + codec->getDescription()
            + QStringLiteral("</Description>\n");
        xml += QStringLiteral("</Codec>\n");
    }
    xml += QStringLiteral("</CodecList>");
    return xml;
}

void CodecFactory::listAudioCodecs(bool markEnabled)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_priorityList.size(); ++i) {
        AudioCodec* codec = m_priorityList.at(i);
        qCDebug(EngineTraces::codecs, "Audio Codec #%d: %s has id = %d", i, qPrintable(codec->getSdpAttributes()),
               codec->getPayloadType());
        if (markEnabled && codec->isEnabled())
            qCDebug(EngineTraces::codecs, "(enabled)");
    }
}

// The caller must already hold m_mutex. The mutex is not recursive, so getSdpTemplate uses this
// method instead of getEnabledCodecs, which would lock a second time and deadlock. The list is
// rebuilt on each call in priority order, and the pointers in it still belong to the factory.
QList<AudioCodec*> CodecFactory::enabledCodecsLocked()
{
    m_enabledList.clear();
    for (AudioCodec* codec : qAsConst(m_priorityList)) {
        if (codec->isEnabled())
            m_enabledList.append(codec);
    }
    return m_enabledList;
}

QList<AudioCodec*> CodecFactory::getEnabledCodecs()
{
    QMutexLocker lock(&m_mutex);
    return enabledCodecsLocked();
}

QString CodecFactory::getSdpTemplate()
{
    QMutexLocker lock(&m_mutex);
    const QList<AudioCodec*> enabled = enabledCodecsLocked();
    QString sdp;
    sdp += QStringLiteral("v=0\r\n");
    sdp += QStringLiteral("o=- 12345678 12345678 IN IP4 -oOo-LOCALIP-oOo-\r\n");
    sdp += QStringLiteral("s= Audio Session\r\n");
    sdp += QStringLiteral("i=RTP audio stream\r\n");
    sdp += QStringLiteral("c=IN IP4 -oOo-LOCALIP-oOo-\r\n");
    sdp += QStringLiteral("t=0 0\r\n");
    // The order of payload types on this line is the order of preference in SDP, which is how
    // m_priorityList reaches the peer. With only PCMA and PCMU enabled, in that order, the line
    // ends in "8 0 101".
    sdp += QStringLiteral("m=-oOo-MEDIAFLOWTYPE-oOo- -oOo-LOCALRTPPORT-oOo- RTP/AVP ");
    for (AudioCodec* codec : enabled)
        sdp += QString::number(codec->getPayloadType()) + QLatin1Char(' ');
    // Payload type 101 for telephone events is offered whatever codecs are enabled, so the line
    // names at least one format even when the enabled list is empty.
    sdp += QStringLiteral("101\r\n");
    // Each codec's attributes bring their own line ending, so they are joined without a separator.
    for (AudioCodec* codec : enabled)
        sdp += codec->getSdpAttributes();
    sdp += QStringLiteral("a=rtpmap:101 telephone-event/8000\r\n");
    sdp += QStringLiteral("a=fmtp:101 0-16\r\n");
    sdp += QStringLiteral("a=sendrecv");
    return sdp;
}

int CodecFactory::setAudioCodecPriority(QStringList names)
{
    QMutexLocker lock(&m_mutex);
    const int m = m_priorityList.size();
    if (names.size() > m) {
        m_logger->log(0, "Codec list provided by user (%d codecs) is bigger than the available codecs (%d codecs)",
                      int(names.size()), m);
        return kResultNoCodecAtIndex;
    }
    // The list was passed by value, so upper-casing it here leaves the caller's strings alone and
    // matches the form getName returns.
    for (QString& name : names)
        name = name.toUpper();
    // Every name is checked before anything moves, so a call that fails with -23 leaves the order
    // as it was.
    for (const QString& name : qAsConst(names)) {
        bool found = false;
        for (AudioCodec* codec : qAsConst(m_priorityList)) {
            if (codec->getName() == name) {
                found = true;
                break;
            }
        }
        if (!found) {
            m_logger->log(0, "Could not find codec %s (user provided) among available ones", qPrintable(name));
            return kResultNoCodecAtIndex;
        }
    }
    // Each named codec is pulled forward to the position its name has in the request, and the ones
    // not named slide back. With PCMA, PCMU, GSM and a request for GSM alone, GSM is taken from
    // index 2 and put at 0, giving GSM, PCMA, PCMU. Removal is paired with insertion, so the list
    // size stays m and index j stays valid.
    for (int i = 0; i < names.size(); ++i) {
        for (int j = 0; j < m; ++j) {
            AudioCodec* codec = m_priorityList.at(j);
            if (codec->getName() == names.at(i)) {
                m_priorityList.removeAt(j);
                m_priorityList.insert(i, codec);
            }
        }
    }
    return 0;
}

QSharedPointer<AudioCodec> CodecFactory::createCodec(CodecParams& params)
{
    // These are the encoding names used in SDP, which can differ from getName: "G726-32" is
    // matched here, while that codec calls itself "G726".
    const QString name = params.codecName.toUpper();
    int payloadType = -1;
    if (name == QLatin1String("PCMU")) {
        payloadType = 0;
    } else if (name == QLatin1String("PCMA")) {
        payloadType = 8;
    } else if (name == QLatin1String("GSM")) {
        payloadType = 3;
    } else if (name == QLatin1String("SPEEX")) {
        // The three Speex bands share one name, so the clock rate decides; any other rate leaves
        // -1 and yields a null pointer.
        if (params.clockRate == 8000)
            payloadType = 98;
        else if (params.clockRate == 16000)
            payloadType = 99;
        else if (params.clockRate == 32000)
            payloadType = 100;
    } else if (name == QLatin1String("G726-32")) {
        payloadType = 94;
    } else if (name == QLatin1String("AAL2-G726-32")) {
        payloadType = 96;
    } else if (name == QLatin1String("ILBC")) {
        payloadType = 97;
    }
    if (payloadType < 0)
        return QSharedPointer<AudioCodec>();
    AudioCodec* codec = newCodecForPayloadType(payloadType);
    if (!codec)
        return QSharedPointer<AudioCodec>();
    // No smart pointer owns the codec yet, so it has to be deleted by hand before returning null.
    if (!codec->canBeEnabled()) {
        delete codec;
        return QSharedPointer<AudioCodec>();
    }
    // params is a reference, so the caller sees the packet time filled in for iLBC: 20 ms for mode
    // 20, 30 ms for any other mode. A ptime the peer did give is kept.
    if (payloadType == 97 && params.ptime == 0)
        params.ptime = params.codecMode == 20 ? 20 : 30;
    return QSharedPointer<AudioCodec>(codec);
}
