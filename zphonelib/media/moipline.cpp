/*
 * Carries one call's media and state: it turns the outcome of the SDP negotiation into a bound
 * codec, an RTP session and a destination for two device threads, a reader and a writer. A session
 * is created first, then applyNegotiatedMedia() binds the codec and the peer's address, and is
 * called again after every new description. At the end of a call releaseLine() resets the fields,
 * and whichever comes last, the release or the end of the second device thread, closes the session
 * and marks the media idle. Both devices use the session held inside the line, so it has to
 * outlive their threads.
 */
#include "moipline.h"

#include "codecs/audiocodec.h"
#include "codecs/codecfactory.h"
#include "enginesettings.h"
#include "externallogger.h"
#include "internallogger.h"
#include "logging/enginetraces.h"
#include "networkreaderthread.h"
#include "networkwriterthread.h"
#include "rtperrors.h"
#include "rtpipv4address.h"

#include <QDebug>
#include <QHostAddress>
#include <QThread>

extern "C" {
#include <sofia-sip/nua.h>
}

namespace {
// How long a sent CANCEL may stay unanswered before sigCancelAckIsLate is emitted.
constexpr int kCancelAckTimeoutMs = 500;
constexpr int kResultSessionNotActive = -610;
constexpr int kResultSessionStillActive = -611;
constexpr int kResultCannotCreateSession = -612;
constexpr int kResultCannotAddDestination = -613;
// The same value negotiateSdp() returns when no codec matches, so a caller sees one code for both
// cases.
constexpr int kResultNoUsableCodec = -24;
constexpr size_t kMaxRtpPacketSize = 3000;
} // namespace

MoIpLine::MoIpLine()
    : QObject(nullptr)
    , m_settings(EngineSettings::instance())
    , m_codecFactory(CodecFactory::instance())
    , m_logger(new InternalLogger)
    , m_networkReader(new NetworkReaderThread(
          QString::asprintf("NRT belonging to line at address %p", static_cast<void *>(this))))
    , m_networkWriter(new NetworkWriterThread(
          QString::asprintf("NWT belonging to line at address %p", static_cast<void *>(this))))
{
    m_logger->setDebugLevel(10000);
    if (ExternalLogger *writer = ExternalLogger::processWriter(ExternalLogger::General))
        m_logger->addExternalLogger(writer);
    // Single shot, so one CANCEL reports at most one late answer.
    m_cancelAckTimer.setSingleShot(true);
    connect(&m_cancelAckTimer, &QTimer::timeout, this, &MoIpLine::sipRaceCancelAckLate);

    m_networkReader->setRtpSession(&m_rtpSession);
    m_networkWriter->setRtpSession(&m_rtpSession);
    // QThread emits finished() from the ending thread. The queued connection moves the handling to
    // the line's thread, where the session is closed and the timer lives; the DTMF signals are
    // queued likewise.
    connect(m_networkReader, &QThread::finished, this, &MoIpLine::rtpStopRequest, Qt::QueuedConnection);
    connect(m_networkWriter, &QThread::finished, this, &MoIpLine::rtpStopRequest, Qt::QueuedConnection);
    connect(m_networkReader, &NetworkReaderThread::sigDtmfStarted, this, &MoIpLine::rtpDtmfStarted,
            Qt::QueuedConnection);
    connect(m_networkReader, &NetworkReaderThread::sigDtmfStopped, this, &MoIpLine::rtpDtmfStopped,
            Qt::QueuedConnection);
}

MoIpLine::~MoIpLine()
{
    qCDebug(EngineTraces::media, "Deleting Line %p", static_cast<void *>(this));
    m_cancelAckTimer.stop();
    // The devices' threads end before the session they use goes.
    delete m_networkReader.data();
    delete m_networkWriter.data();
    m_rtpSession.Destroy();
    delete m_logger;
}

// The id is also what the line's signals carry, so it has to be set before a DTMF or late-CANCEL
// signal can be matched to the line.
void MoIpLine::setLineId(uint16_t id)
{
    m_lineId = id;
    m_logger->setModuleName(QStringLiteral("Line %1").arg(id));
    m_logger->log(10000, "Created a NWT at address %p", static_cast<void *>(m_networkWriter.data()));
    m_logger->log(10000, "Created a NRT at address %p", static_cast<void *>(m_networkReader.data()));
    m_networkReader->setLineId(id);
    m_networkWriter->setLineId(id);
}

NetworkReaderThread *MoIpLine::getNetworkReader() const
{
    return m_networkReader.data();
}

NetworkWriterThread *MoIpLine::getNetworkWriter() const
{
    return m_networkWriter.data();
}

QString MoIpLine::getRemoteAddress() const
{
    // The line keeps no copy of the peer's address: negotiateSdp() stores it in the writer, and
    // everything here reads it back from there.
    return m_networkWriter->getRemoteAddress();
}

uint32_t MoIpLine::getRemotePort() const
{
    return m_networkWriter->getRemotePort();
}

void MoIpLine::pauseIncomingAudio(bool pause)
{
    m_networkReader->setPaused(pause);
}

void MoIpLine::pauseOutgoingAudio(bool pause)
{
    m_networkWriter->setPaused(pause);
}

bool MoIpLine::isIncomingAudioPaused() const
{
    return m_networkReader->isPaused();
}

bool MoIpLine::isOutgoingAudioPaused() const
{
    return m_networkWriter->isPaused();
}

void MoIpLine::sendDtmf(char digit)
{
    m_networkWriter->sendDtmf(digit);
}

float MoIpLine::getCallPacketLoss() const
{
    return m_networkReader->getCallPacketLoss();
}

float MoIpLine::getCallJitBuffPktLossPercent() const
{
    return m_networkReader->getCallJitBuffPktLossPercent();
}

int64_t MoIpLine::getCallCurrentRTTUsecs()
{
    return m_networkReader->getCallCurrentRTTUsecs();
}

int64_t MoIpLine::getCallJitterUsecs() const
{
    return m_networkReader->getCallJitterUsecs();
}

void MoIpLine::setDebugLevel(int level)
{
    m_logger->setDebugLevel(level);
}

void MoIpLine::freezeDuration()
{
    // Whole seconds, rounded down: 61900 ms gives 61. A clock that was never started leaves the
    // frozen value as it is.
    if (m_callClock.isValid())
        m_frozenDuration = static_cast<int32_t>(m_callClock.elapsed() / 1000);
}

void MoIpLine::setLineStatus(int status)
{
    // The CANCEL timer may run only in the two CancelSent states, so a change to any other status
    // stops it; otherwise a late-answer signal could reach a line that has moved on.
    switch (status) {
    case LineAvailable:
        freezeDuration();
        m_cancelAckTimer.stop();
        break;
    case AudioCallInProgress:
        // Setting this status again restarts the clock, so the duration counts from the latest
        // change to AudioCallInProgress.
        m_callClock.start();
        m_frozenDuration = 0;
        m_cancelAckTimer.stop();
        break;
    case CancelSent:
    case CancelSentSessionProgress:
        break;
    default:
        m_cancelAckTimer.stop();
        break;
    }
    m_status = status;
    // After the status: a start handed to the line's thread looks at it.
    if (status == CancelSent || status == CancelSentSessionProgress)
        startCancelAckTimer();
}

void MoIpLine::startCancelAckTimer()
{
    if (QThread::currentThread() == thread()) {
        m_cancelAckTimer.start(kCancelAckTimeoutMs);
        return;
    }
    // A CANCEL sent from the application's thread: the timer belongs to the
    // line's thread and is started there, unless the CANCEL has been
    // answered in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (m_status == CancelSent || m_status == CancelSentSessionProgress)
                m_cancelAckTimer.start(kCancelAckTimeoutMs);
        },
        Qt::QueuedConnection);
}

int MoIpLine::getCallDuration() const
{
    // Only a call in progress reads the running clock. In the other states the last frozen value
    // is returned, so the length of a call can still be asked for after its end.
    if (m_status == AudioCallInProgress && m_callClock.isValid())
        return static_cast<int>(m_callClock.elapsed() / 1000);
    return m_frozenDuration;
}

void MoIpLine::setHoldStatus(int hold)
{
    // Only one earlier state is kept: restoreHoldStatus() undoes the last change, and setting the
    // same state twice loses the one before it.
    m_prevHoldStatus = m_holdStatus;
    // getNegotiatedSdp() does more than read: it also writes the real local port over the 65000
    // used while the port was unknown.
    m_currentSdp = getNegotiatedSdp();
    m_holdStatus = hold;
}

void MoIpLine::reserve()
{
    m_cancelAckTimer.stop();
    // Leaving LineAvailable makes isFree() false, so the line is taken before any SIP handle
    // exists.
    m_status = LineReserved;
    m_prevHoldStatus = m_holdStatus;
    m_currentSdp = getNegotiatedSdp();
    // 4 is also the value a new line starts with and the one a release goes back to.
    m_holdStatus = 4;
}

void MoIpLine::prepareOutgoingCall()
{
    freezeDuration();
    m_cancelAckTimer.stop();
    m_prevHoldStatus = m_holdStatus;
    m_status = LineAvailable;
    m_currentSdp = getNegotiatedSdp();
    m_holdStatus = 4;
}

// Makes the line the holder of the handle. A different handle already stored is destroyed first,
// unless it still has an active call; then nothing changes and false is returned. Passing the
// stored handle again does no harm, and passing null destroys the old one and leaves the line
// without a handle.
bool MoIpLine::setSipHandle(nua_handle_s *handle)
{
    if (m_sipHandle != nullptr && m_sipHandle != handle) {
        if (nua_handle_has_active_call(m_sipHandle))
            return false;
        m_logger->log(100, "Deleting an already existing sip handle before adding a new one");
        nua_handle_destroy(m_sipHandle);
    }
    m_sipHandle = handle;
    return true;
}

// Works in two stages. Hold state, pauses, timer and status are reset in every case; the handle,
// SDP texts, codec and session go only when the SIP call is no longer active. After the early
// return those are still in place, and another call of this method is needed to drop them.
void MoIpLine::releaseLine()
{
    m_prevHoldStatus = m_holdStatus;
    // This copy lasts only if the early return below is taken; a full release clears it again.
    m_currentSdp = getNegotiatedSdp();
    m_holdStatus = 4;
    m_networkReader->setPaused(false);
    m_networkWriter->setPaused(false);

    freezeDuration();
    m_cancelAckTimer.stop();
    // Has to be set before the devices end: rtpStopRequest() closes the session only for a line
    // that is available or closing.
    m_status = LineAvailable;

    if (m_sipHandle != nullptr && nua_handle_has_active_call(m_sipHandle)) {
        m_logger->log(0, "Requested a releaseLine() while the call was still going on - handle NOT destroyed");
        return;
    }
    m_logger->log(1000, "Requested a releaseLine() - deleting handle");
    if (m_sipHandle != nullptr) {
        nua_handle_destroy(m_sipHandle);
        m_sipHandle = nullptr;
    }
    m_localSdp.clear();
    m_negotiatedSdp.clear();
    m_currentSdp.clear();
    m_remoteSdp.clear();
    m_callId.clear();
    m_callerText.clear();
    m_calleeText.clear();
    m_networkWriter->setRemoteAddress(QString());
    m_networkWriter->setRemotePort(0);
    m_codecName.clear();
    m_clockRate = -1;
    m_payloadType = -1;
    m_ptime = 0;
    m_maxptime = 0;
    m_codecMode = -1;
    // Back to our own telephone-event number, so that a payload type learned from this peer does
    // not carry over to the next call.
    m_remoteDtmfPayloadType = m_telephoneEventPayloadType;
    // Without this, a next call with the same codec and address would look already applied, and
    // neither codec nor destination would be set up.
    m_mediaApplied = false;
    m_appliedParams = CodecParams();
    m_appliedAddress.clear();
    m_appliedPort = 0;

    // While a device still runs, its end stops the session (rtpStopRequest).
    if (deviceRunning())
        return;
    if (m_rtpSession.IsActive()) {
        qCDebug(EngineTraces::media, "*** STOPPING rtp media flow ****");
        m_logger->log(10000, "Stopping RTP session since the call ended after threads");
        m_rtpSession.Destroy();
    }
    // Together with LineAvailable this makes isFree() true, so it may only be set once no device
    // runs and the session has been closed.
    m_mediaIdle = true;
}

bool MoIpLine::deviceRunning() const
{
    // A device that has already been deleted leaves its guarded pointer null and counts as not
    // running.
    return (m_networkReader && m_networkReader->isRunning()) || (m_networkWriter && m_networkWriter->isRunning());
}

void MoIpLine::rtpStopRequest()
{
    // The sender is only compared, never used, unless it is one of the
    // line's devices that still exist.
    QThread *reader = m_networkReader.data();
    QThread *writer = m_networkWriter.data();
    const QObject *from = sender();
    QThread *senderThread = nullptr;
    if (from && from == reader)
        senderThread = reader;
    else if (from && from == writer)
        senderThread = writer;
    if (senderThread && senderThread == reader)
        qCDebug(EngineTraces::media, "Sender is NRT");
    else if (senderThread && senderThread == writer)
        qCDebug(EngineTraces::media, "Sender is NWT");
    else
        qCDebug(EngineTraces::media, "Sender is UNKNOWN");
    qCDebug(EngineTraces::media, "Line status is %d, NRT running: %d, NWT running: %d", m_status, int(reader && reader->isRunning()),
           int(writer && writer->isRunning()));
    if (senderThread) {
        // finished() is emitted while the thread is still winding up, so isRunning() may still be
        // true here. Waiting in steps of 50 ms blocks the line's thread until the device has
        // really ended; without it deviceRunning() below could see the sender as running and leave
        // the session open.
        while (senderThread->isRunning()) {
            if (senderThread == reader)
                qCDebug(EngineTraces::media, "Waiting for NRT to stop...");
            else
                qCDebug(EngineTraces::media, "Waiting for NWT to stop...");
            senderThread->wait(50);
        }
    }
    // A device that stops during a call must not take the session with it, since the call still
    // needs it.
    if (m_status != LineAvailable && m_status != LineClosing) {
        m_logger->log(0, "Requesting MoIpLine stop with line status %d", m_status);
        qCDebug(EngineTraces::media) << " ----------- Stopping rtp when Linestatus: " << m_status;
        return;
    }
    // The first of the two devices to end returns here; the end of the second one gets past this
    // and closes the session.
    if (deviceRunning())
        return;
    if (!m_rtpSession.IsActive()) {
        // The release closed the session before these devices ran: their
        // end still leaves the line's media idle.
        qCDebug(EngineTraces::media, "*** NOT STOPPING rtp media flow ****");
        m_mediaIdle = true;
        return;
    }
    qCDebug(EngineTraces::media, "*** STOPPING rtp media flow ****");
    m_logger->log(10000, "Stopping RTP session since nrt and nwt stopped after line");
    m_rtpSession.Destroy();
    // The line's media is not marked idle in this case, so isFree() stays false and the line is
    // not handed out with an open session.
    if (m_rtpSession.IsActive()) {
        qCDebug(EngineTraces::media, "Could NOT stop the RTP session");
        m_logger->log(0, "Could NOT stop the RTP session");
        return;
    }
    m_mediaIdle = true;
}

void MoIpLine::sipRaceCancelAckLate()
{
    emit sigCancelAckIsLate(m_lineId);
}

// Translates telephone-event numbers to keypad characters: 7 gives '7', 10 gives '*', and 13 gives
// 'A' + 13 - 12 = 'B'. For a number outside 0 to 16 it returns false and leaves digit unset, so
// callers must check the result before using it.
bool MoIpLine::eventToDigit(int event, char &digit)
{
    if (event >= 0 && event <= 9)
        digit = static_cast<char>('0' + event);
    else if (event == 10)
        digit = '*';
    else if (event == 11)
        digit = '#';
    else if (event >= 12 && event <= 15)
        digit = static_cast<char>('A' + event - 12);
    else if (event == 16)
        digit = 'R';
    else {
        m_logger->log(100, "Received an unknown telephone event %d: dropped", event);
        return false;
    }
    return true;
}

void MoIpLine::rtpDtmfStarted(int event)
{
    char digit;
    if (eventToDigit(event, digit))
        emit sigDtmfStarted(m_lineId, digit);
}

void MoIpLine::rtpDtmfStopped(int event, int duration)
{
    char digit;
    if (eventToDigit(event, digit))
        emit sigDtmfStopped(m_lineId, digit, duration);
}

uint16_t MoIpLine::getLocalPort() const
{
    // The port actually bound, also when the transport picked it from its range.
    if (m_rtpSession.IsActive())
        return m_rtpSession.GetLocalPortbase();
    // createRtpSession() writes the bound port back into these parameters, so after the session
    // has closed this still gives the last port used.
    return m_transParams.GetPortbase();
}

int MoIpLine::createRtpSession(uint16_t port)
{
    m_logger->log(10000, "Creating RTP Session");
    m_sessionParams.SetOwnTimestampUnit(1.0 / 16000.0);
    m_sessionParams.SetMinimumRTCPTransmissionInterval(RTPTime(1.0));

    const QString localIp = m_settings->getLocalIpAddress();
    qCDebug(EngineTraces::media) << "--------------> RTP: trying to use source ip " << localIp << " and port " << port;
    QHostAddress bindAddress(localIp);
    bool ok = false;
    const quint32 ip = bindAddress.toIPv4Address(&ok);
    // Text that is no IPv4 address, an empty one included, gives 0, which binds to all interfaces.
    m_transParams.SetBindIP(ok ? ip : 0);
    m_transParams.SetPortbase(port);
    m_transParams.SetPortRange(15000, 65534);

    if (m_rtpSession.IsActive())
        m_rtpSession.Destroy();
    if (m_rtpSession.IsActive())
        return 0;
    // A new session has no destination yet.
    m_mediaApplied = false;

    int status = m_rtpSession.Create(m_sessionParams, &m_transParams);
    // A retry helps only if the port was the trouble: with port 0 the range has been tried
    // already, and a bad parameter would fail again on any port.
    if (status < 0 && port != 0 && status != ERR_RTP_INVALIDPARAMETER) {
        // The wanted pair is taken (another program, or a session still
        // closing): any free pair of the range does as well, since the SDP
        // carries the port actually bound.
        m_logger->log(100, "Port %u is not available (%s): choosing one from the range", port,
                      RTPGetErrorString(status).c_str());
        m_transParams.SetPortbase(0);
        status = m_rtpSession.Create(m_sessionParams, &m_transParams);
    }
    qCDebug(EngineTraces::media, "Creating RTP Session. Status is %d", status);
    if (status < 0) {
        const std::string error = RTPGetErrorString(status);
        qCDebug(EngineTraces::media, "%s", error.c_str());
        m_logger->log(0, "Could not create RTP Session! Error was: %s", error.c_str());
        return kResultCannotCreateSession;
    }
    // Keeps the port really bound, which differs from the requested one after a fallback to the
    // range.
    m_transParams.SetPortbase(m_rtpSession.GetLocalPortbase());
    m_logger->log(10000, "Created RTP session with local port: %d", m_rtpSession.GetLocalPortbase());
    return 0;
}

// Only adds the negotiated address to the session. It neither removes earlier destinations nor
// records what was applied, so a later applyNegotiatedMedia() still does its full work.
int MoIpLine::startRtpFlow()
{
    m_logger->log(10000, "Adding RTP Destination");
    const QString address = m_networkWriter->getRemoteAddress();
    const uint32_t port = m_networkWriter->getRemotePort();
    m_logger->log(10000, "Destination is %s:%d", address.toUtf8().constData(), static_cast<int>(port));
    return addRtpDestination(address, port);
}

int MoIpLine::addRtpDestination(const QString &address, uint32_t port)
{
    // The negotiation accepted only dotted IPv4 texts.
    QHostAddress host;
    bool ok = host.setAddress(address) && host.protocol() == QAbstractSocket::IPv4Protocol;
    const quint32 ip = ok ? host.toIPv4Address() : 0;
    int status = ok ? m_rtpSession.AddDestination(RTPIPv4Address(ip, static_cast<uint16_t>(port)))
                    : ERR_RTP_INVALIDADDRESS;
    // Adding the same peer twice counts as success, which lets startRtpFlow() and
    // applyNegotiatedMedia() both add it.
    if (status == ERR_RTP_DESTINATIONEXISTS)
        status = 0;
    if (status < 0) {
        const std::string error = RTPGetErrorString(status);
        qCritical("%s", error.c_str());
        m_logger->log(0, "Could not add the desired destination (%s:%d) error was: %s", address.toUtf8().constData(),
                      static_cast<int>(port), error.c_str());
        return kResultCannotAddDestination;
    }
    useNegotiatedSending();
    return 0;
}

void MoIpLine::useNegotiatedSending()
{
    // -1 means nothing has been negotiated, and RTP has only seven bits for the payload type, so
    // other values must not be cast and sent.
    if (m_payloadType >= 0 && m_payloadType <= 127) {
        m_networkWriter->setPayloadType(static_cast<uint8_t>(m_payloadType));
        m_rtpSession.SetDefaultPayloadType(static_cast<uint8_t>(m_payloadType));
    }
    // The sender's packet size once its codec is bound; before that the
    // negotiated one, so the session's clock is right from the first packet.
    uint32_t samplesPerPacket = m_networkWriter->getSamplesPerPacket();
    // With a clock of 8000 and no packet time from the peer this gives 8000 / 1000 * 20 = 160
    // samples. The session moves its timestamp on by this amount for each packet, so it has to
    // match what the writer really sends.
    if (samplesPerPacket == 0 && m_clockRate > 0)
        samplesPerPacket = static_cast<uint32_t>(m_clockRate / 1000 * (m_ptime > 0 ? m_ptime : 20));
    m_rtpSession.SetDefaultMark(false);
    m_rtpSession.SetDefaultTimestampIncrement(samplesPerPacket);
    m_rtpSession.SetMaximumPacketSize(kMaxRtpPacketSize);
}

namespace {

// Decides whether the codec bound now can stay. maxptime is left out, so a new description that
// changes only that does not replace the codec in the middle of a call.
bool sameMedia(const CodecParams &a, const CodecParams &b)
{
    return a.clockRate == b.clockRate && a.ptime == b.ptime && a.payloadType == b.payloadType
        && a.codecName == b.codecName && a.codecMode == b.codecMode;
}

} // namespace

int MoIpLine::applyNegotiatedMedia()
{
    // Not a plain read: with no local SDP yet, this builds one from the template and negotiates,
    // which also sets the writer's remote address.
    CodecParams params = getCodecParams();
    if (params.clockRate < 0 || params.codecName == QLatin1String("NOCODEC"))
        return kResultNoUsableCodec;
    if (!m_mediaApplied || !sameMedia(params, m_appliedParams)) {
        // One codec object is shared by both devices.
        QSharedPointer<AudioCodec> codec = CodecFactory::createCodec(params);
        if (!codec) {
            m_logger->log(0, "No codec can be made for %s/%d", params.codecName.toUtf8().constData(),
                          params.clockRate);
            return kResultNoUsableCodec;
        }
        // The packet time is the peer's wish: a codec that cannot make it
        // sends its own.
        const CodecParams negotiated = params;
        // The codec is asked in microseconds: 20 ms becomes 20000.
        if (params.ptime > 0 && !codec->isCompatiblePacketTime(params.ptime * 1000)) {
            m_logger->log(100, "%s cannot send %d ms packets: sending its own", params.codecName.toUtf8().constData(),
                          params.ptime);
            params.ptime = 0;
        }
        const int reader = m_networkReader->setCodec(codec, params);
        const int writer = m_networkWriter->setCodec(codec, params);
        if (reader != 0 || writer != 0) {
            m_logger->log(0, "Could not bind the codec %s to the line's devices (%d, %d)",
                          params.codecName.toUtf8().constData(), reader, writer);
            return reader != 0 ? reader : writer;
        }
        m_logger->log(1000, "Media of the call: %s/%d, payload type %d, %d ms packets",
                      params.codecName.toUtf8().constData(), params.clockRate, params.payloadType,
                      static_cast<int>(m_networkWriter->getPacketTime() / 1000));
        m_appliedParams = negotiated;
    }

    const QString address = m_networkWriter->getRemoteAddress();
    const uint32_t port = m_networkWriter->getRemotePort();
    // With an unchanged peer the destination stays untouched, but the session defaults are set
    // again because the codec or its packet size may have changed above.
    if (m_mediaApplied && address == m_appliedAddress && port == m_appliedPort) {
        useNegotiatedSending();
        return 0;
    }
    // Without clearing first, a peer that moves to a new address would get the stream at both the
    // old and the new one.
    m_rtpSession.ClearDestinations();
    m_appliedAddress = address;
    m_appliedPort = port;
    m_mediaApplied = true;
    // The unspecified address has been remembered above, so a repeated hold takes the shortcut,
    // and a real address given later differs from it and is added. An empty address is not taken
    // for a hold: addRtpDestination() refuses it with -613.
    if (QHostAddress(address) == QHostAddress(QHostAddress::AnyIPv4)) {
        // The peer takes no media now (RFC 2543's hold): nothing is sent
        // until it gives an address again.
        m_logger->log(1000, "The peer's media address is %s: no RTP is sent to it", address.toUtf8().constData());
        useNegotiatedSending();
        return 0;
    }
    m_logger->log(1000, "RTP goes to %s:%u", address.toUtf8().constData(), port);
    const int added = addRtpDestination(address, port);
    // Set up again as a whole next time.
    if (added != 0)
        m_mediaApplied = false;
    return added;
}

// Closes the session without looking at the devices or the line status, and leaves the idle mark
// alone. Returns 0 when closed, -610 when there was nothing to close and -611 when the session
// survived the attempt.
int MoIpLine::terminateRTP()
{
    if (m_rtpSession.IsActive()) {
        m_logger->log(10000, "Terminating RTP session");
        m_rtpSession.Destroy();
        if (m_rtpSession.IsActive()) {
            m_logger->log(0, "RTP flow was NOT terminated");
            qCDebug(EngineTraces::media, "*** WARNING rtp media flow is still active!!! ****");
            return kResultSessionStillActive;
        }
        return 0;
    }
    m_logger->log(0, "Trying to terminate an RTP flow that was NOT active");
    qCDebug(EngineTraces::media, "*** WARNING rtp media flow was not active!!! ****");
    return kResultSessionNotActive;
}
