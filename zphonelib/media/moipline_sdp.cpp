// SDP offer, answer and codec negotiation of a call line.
#include "moipline.h"

#include "logging/enginetraces.h"
#include "networkreaderthread.h"
#include "networkwriterthread.h"

#include "codecs/codecfactory.h"
#include "enginesettings.h"
#include "internallogger.h"

#include <QDebug>
#include <QMap>
#include <QRegularExpression>

#include <arpa/inet.h>

extern "C" {
#include <sofia-sip/sdp.h>
}

namespace {
constexpr int kResultBadSdp = -22;
constexpr int kResultNoMatchingCodec = -24;
const QString kLocalIpPlaceholder = QStringLiteral("-oOo-LOCALIP-oOo-");
const QString kLocalPortPlaceholder = QStringLiteral("-oOo-LOCALRTPPORT-oOo-");
const QString kMediaTypePlaceholder = QStringLiteral("-oOo-MEDIAFLOWTYPE-oOo-");
const QString kUnknownPort = QStringLiteral("65000");
// Packet times outside this range are not believable and are ignored.
constexpr int kMinPtime = 10;
constexpr int kMaxPtime = 200;

// Every media line is "m=" media, port (with an optional "/count"),
// transport (tokens joined by "/") and formats, all tokens (RFC 4566) split
// by spaces. The SDP parser skips the spaces and tabs before a line's type,
// so an indented media line is a media line too.
bool mediaLinesAreWellFormed(const QByteArray &sdp)
{
    static const QString token = QStringLiteral("[!#-'*+\\-.0-9A-Z^-~]+");
    static const QRegularExpression mediaLine(QStringLiteral("^m=%1 +[0-9]+(/[0-9]+)? +%1(/%1)*( +%1)* *$").arg(token));
    const QList<QByteArray> lines = QByteArray(sdp).replace('\r', '\n').split('\n');
    for (const QByteArray &line : lines) {
        int start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        const QByteArray text = line.mid(start);
        if (text.startsWith("m=") && !mediaLine.match(QString::fromLatin1(text)).hasMatch())
            return false;
    }
    return true;
}

// Frees the parsers when the negotiation returns.
struct SdpParsers {
    sdp_parser_t *remote = nullptr;
    sdp_parser_t *local = nullptr;
    ~SdpParsers()
    {
        if (remote)
            sdp_parser_free(remote);
        if (local)
            sdp_parser_free(local);
    }
};

QString printed(sdp_session_t *session)
{
    char buffer[512];
    sdp_printer_t *printer = sdp_print(nullptr, session, buffer, sizeof(buffer), 0);
    QString text;
    if (printer == nullptr)
        return text;
    if (sdp_message(printer))
        text = QString::fromUtf8(sdp_message(printer));
    else
        text = QStringLiteral("sdp_printing_error: %1").arg(QString::fromUtf8(sdp_printing_error(printer)));
    sdp_printer_free(printer);
    return text;
}

int leadingNumber(const char *text)
{
    bool ok = false;
    const int value = QString::fromUtf8(text ? text : "").trimmed().toInt(&ok);
    return ok ? value : 0;
}

bool sameName(const char *a, const char *b)
{
    return a && b && qstrnicmp(a, b, 30) == 0;
}

bool isDottedIpv4(const char *text)
{
    in_addr a{};
    return text && inet_pton(AF_INET, text, &a) == 1;
}

// What one media line of the peer's description settles when the line can
// take it.
struct MediaChoice {
    const sdp_connection_t *connection = nullptr;
    unsigned long port = 0;
    int ptime = 0;
    int maxptime = 0;
    QString codecName;
    int clockRate = -1;
    int payloadType = -1;
    int codecMode = -1;
    int dtmfPayloadType = 101;
};

// A media line of the peer's offer that the answer turns down: the same
// media, transport and formats with port 0 (RFC 3264, 6).
QString refusedMediaLine(const sdp_media_t *media)
{
    QString formats;
    for (const sdp_rtpmap_t *r = media->m_rtpmaps; r; r = r->rm_next)
        formats += QLatin1Char(' ') + QString::number(r->rm_pt);
    for (const sdp_list_t *f = media->m_format; formats.isEmpty() && f; f = f->l_next) {
        if (f->l_text)
            formats += QLatin1Char(' ') + QString::fromLatin1(f->l_text);
    }
    if (formats.isEmpty())
        formats = QStringLiteral(" 0");
    return QStringLiteral("m=%1 0 %2%3\r\n")
        .arg(QString::fromLatin1(media->m_type_name ? media->m_type_name : "audio"),
             QString::fromLatin1(media->m_proto_name ? media->m_proto_name : "RTP/AVP"), formats);
}
// Whether the line can take this media line of the peer's description, and
// with what; the choice comes in with the call's media so far, which the
// line keeps where the description says nothing.
int chooseMedia(const sdp_session_t *remote, const sdp_media_t *media, const sdp_rtpmap_t *localMaps,
                InternalLogger *logger, MediaChoice &choice)
{
    qCDebug(EngineTraces::media, "Media Type: %s", media->m_type_name ? media->m_type_name : "");
    if (media->m_connections)
        qCDebug(EngineTraces::media, "Address (Media): %s", media->m_connections->c_address);
    else if (remote->sdp_connection)
        qCDebug(EngineTraces::media, "Address (Session): %s", remote->sdp_connection->c_address);
    qCDebug(EngineTraces::media, "Media Port: %lu", media->m_port);

    // What the description sets is kept only once it has been accepted as a
    // whole: a refused one leaves the call's media as it was.
    int ptime = choice.ptime;
    int maxptime = choice.maxptime;
    for (sdp_attribute_t *a = media->m_attributes; a; a = a->a_next) {
        qCDebug(EngineTraces::media, "Examining attribute %s with value %s", a->a_name, a->a_value ? a->a_value : "");
        if (qstricmp(a->a_name, "ptime") == 0 || qstricmp(a->a_name, "maxptime") == 0) {
            const int value = leadingNumber(a->a_value);
            if (value < kMinPtime || value > kMaxPtime)
                continue;
            if (qstricmp(a->a_name, "ptime") == 0)
                ptime = value;
            else
                maxptime = value;
        }
    }

    const sdp_connection_t *connection = media->m_connections ? media->m_connections : remote->sdp_connection;
    if (connection == nullptr || !isDottedIpv4(connection->c_address) || media->m_port > 65535) {
        logger->log(0, "Could not determine destination media address, rejecting call");
        return kResultBadSdp;
    }
    // The line carries plain RTP only: a stream offered encrypted (RTP/SAVP
    // with its keys) or under another profile cannot be answered, and an
    // answer in clear would break what the peer asked for. A stream with
    // port 0 is one the peer has switched off.
    if (media->m_proto != sdp_proto_rtp || media->m_port == 0) {
        logger->log(100, "Remote media line (%s, port %lu) is no plain RTP stream the engine can take",
                      media->m_proto_name ? media->m_proto_name : "", media->m_port);
        return kResultNoMatchingCodec;
    }

    if (media->m_type == sdp_media_audio)
        qCDebug(EngineTraces::media, "This is an audio session (type %d)", media->m_type);
    else if (media->m_type == sdp_media_video)
        qCDebug(EngineTraces::media, "This is a video session (type %d)", media->m_type);
    else
        qCDebug(EngineTraces::media, "This is an unhandled session (type %d)", media->m_type);

    // Codec choice: the peer's first codec when we offer it, else our first
    // codec when the peer offers it, else the first codec of the peer's list
    // that we support at all.
    const sdp_rtpmap_t *remoteMaps = media->m_rtpmaps;
    if (localMaps == nullptr)
        return kResultNoMatchingCodec;
    const sdp_rtpmap_t *codec = nullptr;
    if (remoteMaps)
        codec = sdp_rtpmap_find_matching(localMaps, remoteMaps);
    if (codec == nullptr)
        codec = sdp_rtpmap_find_matching(remoteMaps, localMaps);
    for (const sdp_rtpmap_t *r = remoteMaps; codec == nullptr && r; r = r->rm_next) {
        if (!sameName(r->rm_encoding, "telephone-event"))
            codec = sdp_rtpmap_find_matching(localMaps, r);
    }
    if (codec == nullptr || codec->rm_encoding == nullptr || sameName(codec->rm_encoding, "telephone-event"))
        return kResultNoMatchingCodec;
    const QString codecName = QString::fromUtf8(codec->rm_encoding);
    const int clockRate = static_cast<int>(codec->rm_rate);

    int payloadType = codec->rm_pt;
    int codecMode = choice.codecMode;
    int dtmfPayloadType = choice.dtmfPayloadType;
    for (const sdp_rtpmap_t *r = remoteMaps; r; r = r->rm_next) {
        if (sameName(r->rm_encoding, "telephone-event")) {
            qCDebug(EngineTraces::media) << " -=-=-=-==- Tel Ev PT is: " << r->rm_pt;
            if (r->rm_pt >= 96 && r->rm_pt <= 127)
                dtmfPayloadType = r->rm_pt;
            continue;
        }
        if (sameName(r->rm_encoding, codec->rm_encoding) && static_cast<int>(r->rm_rate) == clockRate) {
            payloadType = r->rm_pt;
            codecMode = 0;
            if (r->rm_fmtp) {
                const QStringList pieces = QString::fromUtf8(r->rm_fmtp).split(QLatin1Char('='));
                for (int i = 0; i + 1 < pieces.size(); ++i) {
                    if (pieces[i].trimmed() == QLatin1String("mode"))
                        codecMode = static_cast<int16_t>(leadingNumber(pieces[i + 1].toUtf8().constData()));
                    if (r->rm_pt == 18 && pieces[i].trimmed() == QLatin1String("annexb")
                        && pieces[i + 1].trimmed().toUpper() == QLatin1String("NO")) {
                        qCDebug(EngineTraces::media, "we should use ANNEX A");
                        codecMode = 1;
                    }
                }
            }
        }
    }
    if (codecName.toUpper() == QLatin1String("SPEEX"))
        codecMode = clockRate == 16000 ? 1 : (clockRate == 32000 ? 2 : 0);

    choice.connection = connection;
    choice.port = media->m_port;
    choice.ptime = ptime;
    choice.maxptime = maxptime;
    choice.codecName = codecName;
    choice.clockRate = clockRate;
    choice.payloadType = payloadType;
    choice.codecMode = codecMode;
    choice.dtmfPayloadType = dtmfPayloadType;
    return 0;
}

// The payload type an "a=rtpmap:" or "a=fmtp:" line is about, or -1 for
// any other line.
int attributePayloadType(const QString &line)
{
    static const QRegularExpression format(QStringLiteral("^a=(rtpmap|fmtp):([0-9]+)[ \t]"));
    const QRegularExpressionMatch match = format.match(line);
    return match.hasMatch() ? match.captured(2).toInt() : -1;
}

} // namespace

QString MoIpLine::sdpTemplateWithPort(const QString &port) const
{
    QString sdp = m_codecFactory->getSdpTemplate();
    sdp.replace(kLocalIpPlaceholder, m_settings->getLocalIpAddress());
    sdp.replace(kLocalPortPlaceholder, port);
    return sdp;
}

QString MoIpLine::buildLocalSdp(int flowType)
{
    QString sdp = m_codecFactory->getSdpTemplate();
    qCDebug(EngineTraces::media, "SDP: \n\n%s\n\n", sdp.toUtf8().constData());
    sdp.replace(kLocalIpPlaceholder, m_settings->getLocalIpAddress());
    sdp.replace(kLocalPortPlaceholder, QString::number(getLocalPort()));
    if (flowType == 0)
        sdp.replace(kMediaTypePlaceholder, QStringLiteral("audio"));
    else if (flowType == 1)
        sdp.replace(kMediaTypePlaceholder, QStringLiteral("video"));
    else if (flowType == 2)
        sdp.replace(kMediaTypePlaceholder, QStringLiteral("data"));
    m_localSdp = sdp;
    qCDebug(EngineTraces::media, "%s", m_localSdp.toUtf8().constData());
    return m_localSdp;
}

QString MoIpLine::buildOfferInCall()
{
    QString offer = sdpTemplateWithPort(QString::number(getLocalPort()));
    const QString negotiated = getNegotiatedSdp();
    const int mediaStart = negotiated.indexOf(QStringLiteral("\nm=")) + 1;
    if (mediaStart <= 0 || m_payloadType < 0) {
        // Nothing settled yet: the offer is the one a new call makes.
        offer.replace(kMediaTypePlaceholder, QStringLiteral("audio"));
        return offer;
    }

    // Our codecs as the template lists them: formats, and the attribute
    // lines of each.
    QList<int> formats;
    QMap<int, QStringList> attributes;
    for (const QString &text : offer.split(QStringLiteral("\r\n"))) {
        if (text.startsWith(QLatin1String("m="))) {
            const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (int i = 3; i < tokens.size(); ++i)
                formats.append(tokens.at(i).toInt());
        } else if (attributePayloadType(text) >= 0) {
            attributes[attributePayloadType(text)].append(text);
        }
    }
    // The mapping of a payload type to a codec stays as it is for the whole
    // session (RFC 3264, 8.3.2): the codec in use keeps the number the call
    // gave it and comes first, so that a peer keeping its choice keeps the
    // call's audio as it is; telephone-event keeps the call's number; a
    // codec of ours whose number the call uses for another is left out.
    const int dtmf = m_remoteDtmfPayloadType;
    const QString rtpmapInUse = QStringLiteral("%1/%2").arg(m_codecName).arg(m_clockRate);
    QString ownFormats = QString::number(m_payloadType);
    QString ownAttributes;
    for (const int format : qAsConst(formats)) {
        const QStringList lines = attributes.value(format);
        const QString rtpmap = lines.isEmpty() || !lines.first().startsWith(QLatin1String("a=rtpmap:"))
            ? QString()
            : lines.first().section(QLatin1Char(' '), 1, 1);
        if (rtpmap.compare(rtpmapInUse, Qt::CaseInsensitive) == 0)
            continue;
        if (format == m_payloadType || format == dtmf || rtpmap.startsWith(QLatin1String("telephone-event/"),
                                                                            Qt::CaseInsensitive))
            continue;
        ownFormats += QLatin1Char(' ') + QString::number(format);
        for (const QString &text : lines)
            ownAttributes += text + QStringLiteral("\r\n");
    }
    ownFormats += QLatin1Char(' ') + QString::number(dtmf);
    ownAttributes += QStringLiteral("a=rtpmap:%1 telephone-event/8000\r\na=fmtp:%1 0-16\r\na=sendrecv\r\n").arg(dtmf);

    // The lines of the call as the last answer has them: those turned down
    // stay so, in their places (RFC 3264, 8); the one in use offers all our
    // codecs again.
    QString result = negotiated.left(mediaStart);
    bool inTakenBlock = false;
    for (const QString &text : negotiated.mid(mediaStart).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (text.startsWith(QLatin1String("m="))) {
            const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            inTakenBlock = tokens.size() > 2 && tokens.at(1) != QLatin1String("0");
            if (!inTakenBlock) {
                result += text + QStringLiteral("\r\n");
                continue;
            }
            QString inUse;
            for (const QString &line : negotiated.mid(mediaStart).split(QStringLiteral("\r\n"))) {
                if (attributePayloadType(line) == m_payloadType)
                    inUse += line + QStringLiteral("\r\n");
            }
            result += QStringLiteral("%1 %2 %3 %4\r\n")
                          .arg(tokens.at(0), QString::number(getLocalPort()), tokens.at(2), ownFormats)
                      + inUse + ownAttributes;
            continue;
        }
        // The taken block is written whole above; a turned-down one has
        // nothing after its media line.
        if (!inTakenBlock)
            result += text + QStringLiteral("\r\n");
    }
    return result;
}

int MoIpLine::setIncomingSdp(const char *sdp)
{
    m_remoteSdp = QString::fromUtf8(sdp ? sdp : "");
    m_logger->log(1000, "Assigned incoming SDP: \n%s", m_remoteSdp.toUtf8().constData());
    if (!m_localSdp.isEmpty())
        return negotiateSdp();
    return 0;
}

int MoIpLine::getNegotiatedRate()
{
    if (m_localSdp.isEmpty()) {
        m_localSdp = sdpTemplateWithPort(kUnknownPort);
        if (negotiateSdp() == kResultNoMatchingCodec)
            return kResultNoMatchingCodec;
    }
    return m_clockRate;
}

QString MoIpLine::getNegotiatedCodecName()
{
    if (m_localSdp.isEmpty()) {
        m_localSdp = sdpTemplateWithPort(kUnknownPort);
        if (negotiateSdp() == kResultNoMatchingCodec)
            return QStringLiteral("NOCODEC");
    }
    return m_codecName;
}

CodecParams MoIpLine::getCodecParams()
{
    CodecParams params;
    params.clockRate = getNegotiatedRate();
    params.ptime = m_ptime;
    params.maxptime = m_maxptime;
    params.payloadType = m_payloadType;
    params.codecName = getNegotiatedCodecName();
    if (params.clockRate == kResultNoMatchingCodec || params.codecName.isEmpty())
        params.codecName = QStringLiteral("NOCODEC");
    params.codecMode = m_codecMode;
    params.framesPerPacket = 1;
    return params;
}

QString MoIpLine::getNegotiatedSdp()
{
    const QString port = QString::number(getLocalPort());
    m_negotiatedSdp.replace(kUnknownPort, port);
    m_localSdp.replace(kUnknownPort, port);
    return m_negotiatedSdp;
}

int MoIpLine::negotiateSdp()
{
    // Some peers name G.729 annex A "G729a"; the standard name plus
    // "annexb=no" means the same.
    static const QRegularExpression g729a(QStringLiteral("G729[aA]"));
    if (m_remoteSdp.contains(g729a)) {
        m_logger->log(100, "Remote UA announced NON-Standard G729A codec: trying to cope with it");
        m_remoteSdp.replace(g729a, QStringLiteral("G729"));
        const int fmtp = m_remoteSdp.indexOf(QStringLiteral("a=fmtp"));
        if (fmtp >= 0)
            m_remoteSdp.insert(fmtp, QStringLiteral("a=fmtp:18 annexb=no\r\n"));
        else
            m_remoteSdp.append(QStringLiteral("a=fmtp:18 annexb=no\r\n"));
    }

    SdpParsers parsers;
    const QByteArray remoteText = m_remoteSdp.toUtf8();
    // The SDP parser allocates without bound on a media line whose transport
    // holds a byte outside printable ASCII, or whose format, under a
    // transport it does not know, starts with a separator (";", ",", "/").
    // Media lines are tokens and numbers only, so a description with any
    // other media line is refused before it is parsed.
    if (!mediaLinesAreWellFormed(remoteText)) {
        m_logger->log(0, "Remote SDP has a malformed media line, rejecting it");
        return kResultBadSdp;
    }
    parsers.remote = sdp_parse(nullptr, remoteText.constData(), remoteText.size(), 0);
    sdp_session_t *remote = sdp_session(parsers.remote);
    if (remote == nullptr) {
        const char *error = sdp_parsing_error(parsers.remote);
        m_logger->log(0, "Error while parsing remote SDP: %s", error ? error : "");
        qCDebug(EngineTraces::media, "Error while parsing SDP: %s", error ? error : "");
        return kResultBadSdp;
    }
    sdp_media_t *remoteMedia = remote->sdp_media;
    if (remoteMedia == nullptr) {
        m_logger->log(0, "Could not parse remote media data, rejecting call");
        return kResultBadSdp;
    }

    if (m_localSdp.contains(kMediaTypePlaceholder))
        m_localSdp.replace(kMediaTypePlaceholder, QString::fromUtf8(remoteMedia->m_type_name));
    const QByteArray localText = m_localSdp.toUtf8();
    parsers.local = sdp_parse(nullptr, localText.constData(), localText.size(), 0);
    sdp_session_t *local = sdp_session(parsers.local);
    qCDebug(EngineTraces::media, "Parsed _Remote_ SDP message: %s\n", printed(remote).toUtf8().constData());
    if (local)
        qCDebug(EngineTraces::media, "Parsed *Local* SDP message: %s", printed(local).toUtf8().constData());
    const sdp_rtpmap_t *localMaps = (local && local->sdp_media) ? local->sdp_media->m_rtpmaps : nullptr;

    // The call takes the first media line the line can carry; every other
    // one is turned down in the answer. An offer may list the same stream
    // twice, encrypted first and in clear after it, for a peer that cannot
    // encrypt.
    MediaChoice choice;
    const sdp_media_t *chosen = nullptr;
    int result = kResultNoMatchingCodec;
    int index = 0;
    for (const sdp_media_t *media = remoteMedia; media; media = media->m_next, ++index) {
        MediaChoice tryChoice;
        tryChoice.ptime = m_ptime;
        tryChoice.maxptime = m_maxptime;
        tryChoice.codecMode = m_codecMode;
        tryChoice.dtmfPayloadType = m_remoteDtmfPayloadType;
        const int tried = chooseMedia(remote, media, localMaps, m_logger, tryChoice);
        if (tried == 0) {
            choice = tryChoice;
            chosen = media;
            break;
        }
        // A description none of whose lines can be taken fails as its first does.
        if (index == 0)
            result = tried;
    }
    if (chosen == nullptr)
        return result;

    m_codecName = choice.codecName;
    m_clockRate = choice.clockRate;
    m_payloadType = choice.payloadType;
    m_codecMode = static_cast<int16_t>(choice.codecMode);
    m_ptime = choice.ptime;
    m_maxptime = choice.maxptime;
    m_remoteDtmfPayloadType = choice.dtmfPayloadType;
    m_networkWriter->setRemoteAddress(QString::fromLatin1(choice.connection->c_address));
    m_networkWriter->setRemotePort(static_cast<uint32_t>(choice.port));
    // The negotiated SDP states the peer's telephone-event payload type for
    // both directions.
    m_networkReader->setDtmfPayloadType(m_remoteDtmfPayloadType);
    m_networkWriter->setDtmfPayloadType(m_remoteDtmfPayloadType);

    m_logger->log(1000, "Negotiated codec %s : %d", m_codecName.toUtf8().constData(), m_clockRate);
    qCDebug(EngineTraces::media, "Negotiated codec %s : %d\n", m_codecName.toUtf8().constData(), m_clockRate);

    // The answer has a media line for every one of the offer, in its order
    // (RFC 3264, 6): ours for the one taken, the others with port 0.
    const int mediaStart = m_localSdp.indexOf(QStringLiteral("\nm=")) + 1;
    const int protocol = m_localSdp.indexOf(QStringLiteral("RTP/AVP"), mediaStart);
    QString ownMedia;
    if (mediaStart > 0 && protocol >= 0) {
        ownMedia = m_localSdp.mid(mediaStart, protocol + 8 - mediaStart);
        ownMedia = QStringLiteral("m=") + QString::fromUtf8(chosen->m_type_name) + ownMedia.mid(ownMedia.indexOf(QLatin1Char(' ')));
    }
    const int te = m_remoteDtmfPayloadType;
    ownMedia += QStringLiteral("%1 %2\r\n").arg(m_payloadType).arg(te);
    ownMedia += QStringLiteral("a=rtpmap:%1 %2/%3\r\n").arg(m_payloadType).arg(m_codecName).arg(m_clockRate);
    ownMedia += QStringLiteral("a=rtpmap:%1 telephone-event/8000\r\n").arg(te);
    if (m_codecMode > 0 && m_codecName.toUpper() == QLatin1String("ILBC"))
        ownMedia += QStringLiteral("a=fmtp:%1 mode=%2\r\n").arg(m_payloadType).arg(m_codecMode);
    ownMedia += QStringLiteral("a=fmtp:%1 0-16\r\n").arg(te);
    QString negotiated = mediaStart > 0 && protocol >= 0 ? m_localSdp.left(mediaStart) : QString();
    for (const sdp_media_t *media = remoteMedia; media; media = media->m_next) {
        if (media != chosen) {
            negotiated += refusedMediaLine(media);
            continue;
        }
        negotiated += ownMedia;
        // A direction set for hold later replaces this one in place instead
        // of landing on the turned-down line after it.
        if (media->m_next)
            negotiated += QStringLiteral("a=sendrecv\r\n");
    }
    m_negotiatedSdp = negotiated;

    m_logger->log(1000, "Negotiated SDP: \n%s", m_negotiatedSdp.toUtf8().constData());
    qCDebug(EngineTraces::media, "Negotiated SDP: \n%s\n", m_negotiatedSdp.toUtf8().constData());
    return 0;
}
