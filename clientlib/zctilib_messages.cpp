// The dispatcher of the messages that the CTI server sends, and the few
// pieces of session state that it keeps.
#include "zctilib.h"

#include "ctidebugtrace.h"
#include "ctimessagetags.h"

#include "ravinlogger.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSslSocket>
#include <QTimer>

#include <limits>

namespace {

QString tagValue(const QString &msg, const char *tag)
{
    return ZCtiLib::getTagValue(msg, QLatin1String(tag));
}

// The extension of a channel name: SIP/201-0000002a gives 201. A value
// without "/" is taken from its start.
QString channelExten(const QString &channel)
{
    const int slash = channel.indexOf(QLatin1Char('/'));
    const int from = slash < 0 ? 0 : slash + 1;
    const int dash = channel.indexOf(QLatin1Char('-'), from);
    return channel.mid(from, dash < 0 ? -1 : dash - from);
}

// Drops the record of an ended call leg: a record keyed or valued by the
// leg itself first, otherwise one whose key or value is a channel of the
// leg's extension.
bool dropExactRecord(QMap<QString, QString> &records, const QString &leg)
{
    if (records.remove(leg) > 0)
        return true;
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (it.value() == leg) {
            records.erase(it);
            return true;
        }
    }
    return false;
}

bool dropExtenRecord(QMap<QString, QString> &records, const QString &exten)
{
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (channelExten(it.key()) == exten || channelExten(it.value()) == exten) {
            records.erase(it);
            return true;
        }
    }
    return false;
}

// What a message is, for a log line that must not carry the message
// itself: the name of its first element after the envelope and the API
// version, at most 64 characters.
QString messageKind(const QString &msg)
{
    const QLatin1String start("<ZCTI>");
    const QLatin1String api("<API>");
    const QLatin1String apiEnd("</API>");
    int at = msg.indexOf(start);
    at = at < 0 ? 0 : at + start.size();
    for (;;) {
        while (at < msg.size() && msg.at(at).isSpace())
            ++at;
        if (!msg.midRef(at).startsWith(api))
            break;
        const int end = msg.indexOf(apiEnd, at);
        if (end < 0)
            break;
        at = end + apiEnd.size();
    }
    if (at >= msg.size() || msg.at(at) != QLatin1Char('<'))
        return QStringLiteral("?");
    int end = at + 1;
    while (end < msg.size() && end - at <= 64 && !msg.at(end).isSpace() && msg.at(end) != QLatin1Char('>')
           && msg.at(end) != QLatin1Char('/'))
        ++end;
    return msg.mid(at, end - at) + QLatin1Char('>');
}

// An error's text for the log: its first characters, secrets masked.
constexpr int ErrorTextLogged = 256;

// The tags the dispatcher tells messages apart by, in the order it tests
// them.
const char *const DispatchedTags[] = {
    "<IncomingCall>", "<AnsweredCall>", "<FinishedCall>", "<Authenticated>", "<LoggedOff>", "<ChannelStatus>",
    "<MessageWaiting>", "<ZServices>", "<Phonebook>", "<ExtenList>", "<ExtenStatusList>", "<ZServBlfStatus>",
    "<ZServBlfStatusList>", "<ExtensionStatus>", "<NewMessage>", "<CdrCallCenterArray>", "<ParkedCall>",
    "<QueueEvent>", "<QueueList>", "<QueuedCalls>", "<QueuesStatsList>", "<QueueMemberPause>", "<CallList>",
    "<MailboxStatus>", "<PeerList>", "<QueueMemberAdded>", "<QueueMemberRemoved>", "<LoggerMessage>",
    "<zpbx_response>", "<phoneEvent>", "<Error>", "<Response><KAACK/></Response>",
};

bool isYearMonth(const QString &period)
{
    static const QRegularExpression yearMonth(QStringLiteral("^[0-9]{4}-[0-9]{2}$"));
    return yearMonth.match(period).hasMatch();
}

} // namespace

void ZCtiLib::parseServerData(QString msg)
{
    const CtiMessageTags tags(msg, DispatchedTags, int(sizeof DispatchedTags / sizeof *DispatchedTags));
    auto has = [&tags](const char *tag) { return tags.has(tag); };

    if (has("<IncomingCall>")) {
        handleIncomingCall(msg);
    } else if (has("<AnsweredCall>")) {
        handleAnsweredCall(msg);
    } else if (has("<FinishedCall>")) {
        handleFinishedCall(msg);
    } else if (has("<Authenticated>")) {
        // Each login is answered once: a repeated or unasked answer would
        // start the session's requests again.
        if (m_loginPending)
            handleLoginAnswer(msg);
        else
            logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "<Authenticated> - Login answer with no login waiting for it: ignored." << RVNL::EndLine;
    } else if (has("<LoggedOff>")) {
        const QString reason = tagValue(msg, "<Reason>");
        // The confirmation of the user's log-off, if one was waiting, or the
        // refusal of a login, which has its answer with it.
        if (m_logoffPending || m_loginPending) {
            m_logoffPending = false;
            m_loginPending = false;
            m_answerTimer->stop();
        }
        // The next login answer connects the list builders again.
        m_contactsWatcher.disconnect();
        m_extensWatcher.disconnect();
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<LoggedOff> - User " << m_userId << " loged off. Reason: " << reason << RVNL::EndLine;
        emit unloggedFromZelvano(reason);
        m_phoneAuthorized = false;
        // The answer to our own log-off: the session is over, and so is the
        // connection, at once, so that the next login makes a new one. (A
        // log-off of the server's own keeps it: the next login may go over
        // it.)
        if (m_loggedOff && m_socket)
            m_socket->disconnectFromHost();
    } else if (has("<ChannelStatus>")) {
        const QString channel = tagValue(msg, "<Channel>");
        const QString callerId = tagValue(msg, "<CallerID>");
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<Channel> - channel: " << channel << " - callerID: " << callerId << RVNL::EndLine;
        emit sigChannelStatusRcvd(channel, callerId);
    } else if (has("<MessageWaiting>")) {
        const QString mailbox = tagValue(msg, "<Mailbox>");
        if (mailbox == m_exten) {
            const QString waiting = tagValue(msg, "<Waiting>");
            logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<MessageWaiting> - Mailbox: " << mailbox << " Waiting Messages:" << waiting << RVNL::EndLine;
            emit sigNewMessageWaiting(waiting, tagValue(msg, "<NewMsg>"), tagValue(msg, "<OldMsg>"));
        }
    } else if (has("<ZServices>")) {
        QString body = tagValue(msg, "<ZCTI>");
        body.remove(QStringLiteral("<API>2.0</API>"));
        const QString codes = tagValue(body, "<ZServices>");
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<ZServices> - ZelvanoPBX services codes received: " << codes << RVNL::EndLine;
        emit zServicesCodesReceived(codes);
    } else if (has("<Phonebook>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<Phonebook> - PhoneBook received." << RVNL::EndLine;
        parseZPhoneBook(msg);
    } else if (has("<ExtenList>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<ExtenList> - Extensions List received." << RVNL::EndLine;
        parseExtenList(msg);
    } else if (has("<ExtenStatusList>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<ExtenStatusList> - Extensions Status List received." << RVNL::EndLine;
        parseExtenListStatus(msg);
    } else if (has("<ZServBlfStatus>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<ZServBlfStatus> - Received an update Zservice BLF status." << RVNL::EndLine;
        parseZServBlfStatus(msg);
    } else if (has("<ZServBlfStatusList>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<ZServBlfStatusList> - Zservice BLF Status List received." << RVNL::EndLine;
        parseZServBlfListStatus(msg);
    } else if (has("<ExtensionStatus>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<ExtensionStatus> - Received an update extension status." << RVNL::EndLine;
        parseExtenStatus(msg);
    } else if (has("<NewMessage>")) {
        const QString from = tagValue(msg, "<From>");
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<NewMessage> - New Chat message received from " << from << RVNL::EndLine;
        emit msgArrived(from, tagValue(msg, "<Message>"));
    } else if (has("<CdrCallCenterArray>")) {
        // The records become files in the user's folder: only those asked
        // for, by a user whose role has queues, are written.
        if (m_cdrRequests > 0 && (m_ccRoleFlags & (OperatorRole | SupervisorRole))) {
            --m_cdrRequests;
            writeCallCenterCdrFiles(msg);
        } else {
            logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "<CdrCallCenterArray> - Call-centre records not asked for, or not for this user's role: ignored." << RVNL::EndLine;
        }
    } else if (has("<ParkedCall>")) {
        const QString callerId = tagValue(msg, "<CallerID>");
        const QString room = tagValue(msg, "<Room>");
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<ParkedCall> - New parked call report. From: " << callerId << " - Room: " << room << RVNL::EndLine;
        if (tagValue(msg, "<From>") == m_exten)
            emit newParkCall(callerId, room, tagValue(msg, "<Timeout>"));
    } else if (has("<QueueEvent>")) {
        const QString type = tagValue(msg, "<EventType>");
        if (type == QLatin1String("enter") || type == QLatin1String("leave")) {
            emit sigEnqueuedCallsCountChanged(tagValue(msg, "<Queue>"), tagValue(msg, "<Count>").toInt(),
                                              tagValue(msg, "<CallerId>"), tagValue(msg, "<Channel>"),
                                              tagValue(msg, "<MaxHoldTime>").toULongLong());
        }
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << QString(QLatin1String("<QueueEvent> A new queue event received - Type = ") + type) << RVNL::EndLine;
    } else if (has("<QueueList>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<QueueList> - New Queues List received." << RVNL::EndLine;
        parseQueueList(msg);
    } else if (has("<QueuedCalls>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<QueuedCalls> - Queued Calls updated." << RVNL::EndLine;
        parseQueuedCalls(msg);
    } else if (has("<QueuesStatsList>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<QueuesStatsList> - Queues Stats List updated - " << double(msg.size()) << "characters" << RVNL::EndLine;
        emit sigQueueStatsRcvd(msg);
    } else if (has("<QueueMemberPause>")) {
        const QString op = tagValue(msg, "<Operator>");
        const QString queue = tagValue(msg, "<Queue>");
        const QString pause = tagValue(msg, "<Pause>");
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<QueueMemberPause> - Queue Member pause changes - operator" << op
                                                  << "queue" << queue << "pause" << pause << RVNL::EndLine;
        emit sigQueueMemberPauseChanged(op, queue, pause.toInt() != 0);
    } else if (has("<CallList>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<CallList> - CDR updated received." << RVNL::EndLine;
        parsePhoneCDR(msg);
    } else if (has("<MailboxStatus>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<MailboxStatus> - MailboxStatus received." << RVNL::EndLine;
        emit mailBoxStatusReceived(tagValue(msg, "<Waiting>").toInt());
    } else if (has("<PeerList>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<PeerList> - Peerlist updated received." << RVNL::EndLine;
        const QStringList peers = getTagsValues(msg, QStringLiteral("<Peer>"));
        for (const QString &peer : peers) {
            const QString name = tagValue(peer, "<Name>");
            logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<PeerData> - PeerData received for peer " << name << RVNL::EndLine;
            if (name == m_exten) {
                emit peerDataReceived(name, tagValue(peer, "<CallerID>"), tagValue(peer, "<CodecOrder>"),
                                      tagValue(peer, "<UA>"), tagValue(peer, "<Status>"), tagValue(peer, "<IP>"));
            }
        }
    } else if (has("<QueueMemberAdded>")) {
        const QString op = tagValue(msg, "<Operator>");
        const QString queue = tagValue(msg, "<Queue>").remove(QStringLiteral("queue_"));
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << QString(QLatin1String("<QueueMemberAdded> : op ") + op + QLatin1String(" added to ") + queue) << RVNL::EndLine;
        emit sigQueueMemberAdded(op.toInt(), queue.toInt(), tagValue(msg, "<Membership>"));
    } else if (has("<QueueMemberRemoved>")) {
        const QString op = tagValue(msg, "<Operator>");
        const QString queue = tagValue(msg, "<Queue>").remove(QStringLiteral("queue_"));
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << QString(QLatin1String("<QueueMemberRemoved> : op ") + op + QLatin1String(" removed from ") + queue) << RVNL::EndLine;
        emit sigQueueMemberRemoved(op.toInt(), queue.toInt());
    } else if (has("<LoggerMessage>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<LoggerMessage> - New ZLogger message received." << RVNL::EndLine;
        parseLoggerMessage(msg);
    } else if (has("<zpbx_response>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<zpbx_response> - Response to an API Rest Request received." << RVNL::EndLine;
        handleRestApiResponse(msg);
    } else if (has("<phoneEvent>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<phoneEvent> - Event from physic phone." << RVNL::EndLine;
        handlePhoneEvent(msg);
    } else if (has("<Error>")) {
        // The error's own text, not the whole message: it may be large and
        // echo what it refuses.
        QString error = maskedForLog(tagValue(msg, "<Error>"));
        if (error.size() > ErrorTextLogged)
            error = error.left(ErrorTextLogged) + QLatin1String("...");
        logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "<Error> - ERROR." << error << RVNL::EndLine;
        // A refused login has its answer: the wait for it ends, and the
        // refusal is told with the server's reason (on one line), as a
        // failed connection is. Told to nobody, it left the window waiting
        // for the answer for good, and it would not log in again.
        if (m_loginPending) {
            m_loginPending = false;
            m_answerTimer->stop();
            error = error.simplified();
            const QString refused = tr("Il server CTI ha rifiutato l'accesso");
            emit unloggedFromZelvano(error.isEmpty() ? refused : refused + QLatin1String(": ") + error);
        }
    } else if (has("<Response><KAACK/></Response>")) {
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<KAACK> Keep alive acknowledgment received" << RVNL::EndLine;
    } else {
        // Its kind and length only: a message nobody reads may hold anything
        // (a login answer in an unexpected form holds the SIP secret).
        logLine(RVNL::WarningPriority, Q_FUNC_INFO)
            << QStringLiteral("Unkown message received: %1 of %2 characters").arg(messageKind(msg)).arg(msg.size())
            << RVNL::EndLine;
    }
}

void ZCtiLib::handleIncomingCall(const QString &msg)
{
    const QString from = tagValue(msg, "<From>");
    QString uid = tagValue(msg, "<Uid>");
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<IncomingCall> - ZCTISERVER reports incoming call from " << from << RVNL::EndLine;
    // The server names a call towards us by the unique id of its next leg.
    // No leg comes before the smallest number: such a uid goes on as sent.
    if (from != m_exten) {
        const QStringList parts = uid.split(QLatin1Char('.'));
        const qlonglong leg = parts.last().toLongLong();
        if (parts.size() > 1 && leg > std::numeric_limits<qlonglong>::min())
            uid = parts.first() + QLatin1Char('.') + QString::number(leg - 1);
    }
    emit incomingCall(uid, from, tagValue(msg, "<toChannel>"), tagValue(msg, "<FromQ>"));
}

void ZCtiLib::handleAnsweredCall(const QString &msg)
{
    qCDebug(ctiDebugTrace) << msg;
    const QString from = tagValue(msg, "<From>");
    const QString to = tagValue(msg, "<To>");
    const QString fromExten = channelExten(from);
    const QString toExten = channelExten(to);
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<AnsweredCall> - ZCTISERVER reports answered call from " << fromExten << " to " << toExten << RVNL::EndLine;
    if (toExten == m_exten)
        m_ownAnsweredCalls.insert(to, from);
    else
        m_otherAnsweredCalls.insert(from, to);
    emit answeredCall(tagValue(msg, "<Uid>"), to, from, tagValue(msg, "<RemoteCallerID>"));
}

void ZCtiLib::handleFinishedCall(const QString &msg)
{
    const QString leg = tagValue(msg, "<CallLeg>");
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<FinishedCall> - ZCTISERVER reports a finisehd call. " << RVNL::EndLine;
    const QString legExten = channelExten(leg);
    const bool dropped = dropExactRecord(m_otherAnsweredCalls, leg) || dropExactRecord(m_ownAnsweredCalls, leg)
        || dropExtenRecord(m_otherAnsweredCalls, legExten) || dropExtenRecord(m_ownAnsweredCalls, legExten);
    if (!dropped)
        logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "<FinishedCall> - ZCTISERVER The call to be finished is not handeld here." << RVNL::EndLine;
    emit finishedCall(tagValue(msg, "<Uid>"), leg, tagValue(msg, "<RemoteNum>"), tagValue(msg, "<RemoteName>"));
}

void ZCtiLib::handleLoginAnswer(const QString &msg)
{
    m_loginPending = false;
    m_answerTimer->stop();
    connectListWatchers();

    const QString api = tagValue(msg, "<API>");
    if (!api.isEmpty())
        m_apiVersion = api;
    m_fwVersion = tagValue(msg, "<ZelvanoFirmwareVersion>");
    m_versionWarning = tagValue(msg, "<VersionWarning>");
    m_exten = tagValue(msg, "<Exten>");
    m_userId = tagValue(msg, "<UserId>");
    m_reqIdSeparator = tagValue(msg, "<RestApiReqIdSeparator>");

    const QString role = tagValue(msg, "<CcRole>");
    m_ccRoleFlags = 0;
    if (role.contains(QLatin1String("OPERATOR")))
        m_ccRoleFlags |= OperatorRole;
    if (role.contains(QLatin1String("SUPERVISOR")))
        m_ccRoleFlags |= SupervisorRole;
    if (role.contains(QLatin1String("SMS")))
        m_ccRoleFlags |= SmsRole;

    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<Authenticated> - User " << m_userId << "successfully authenticated with associated exten "
                   << m_exten << RVNL::EndLine;
    getQueues();
    // The SIP secret is handed on only: it is never logged or stored here.
    emit loggedToZelvanoServer(tagValue(msg, "<SipSecret>"), m_ccRoleFlags, tagValue(msg, "<clientIpAddr>"),
                               m_fwVersion, m_versionWarning);
}

void ZCtiLib::writeCallCenterCdrFiles(const QString &msg)
{
    const QStringList entries = getTagsValues(msg, QStringLiteral("<CdrCallCenter>"));
    for (const QString &entry : entries) {
        const QString period = tagValue(entry, "<Period>");
        const QString md5 = tagValue(entry, "<Md5>");
        // The period becomes part of a file name: anything but a year-month
        // could reach outside the folder or clash with the reader's names.
        if (!isYearMonth(period)) {
            logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "<CdrCallCenterArray> - Cdr Call Center with an invalid period skipped: " << period << RVNL::EndLine;
            continue;
        }
        const QString fileName = QDir::homePath() + QLatin1String("/ZCti/db/call_center_cdr_") + period
            + QLatin1String(".db");
        logLine(RVNL::TracePriority, Q_FUNC_INFO) << QString(QLatin1String("<CdrCallCenterArray> - Cdr Call Center received. Filename = ") + fileName) << RVNL::EndLine;

        // Written aside and renamed into place only once every byte is on
        // the disk, so that the reader never opens half a database and a
        // full disk leaves the month's records as they were. Unbuffered: a
        // buffered write that the disk refused only when flushed on commit
        // passed as written, and the empty file replaced the month.
        const QByteArray content = QByteArray::fromBase64(tagValue(entry, "<Content>").toLatin1());
        QSaveFile file(fileName);
        QString failure;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            failure = file.errorString();
        } else {
            const qint64 done = file.write(content);
            if (done < 0)
                failure = file.errorString();
            else if (done < content.size())
                failure = QStringLiteral("only %1 of %2 bytes could be written").arg(done).arg(content.size());
            else if (!file.commit())
                failure = file.errorString();
            // An uncommitted file goes with the object, the old one stays.
        }
        if (!failure.isEmpty())
            logLine(RVNL::ErrorPriority, Q_FUNC_INFO) << "<CdrCallCenterArray> - Unable to write " << fileName << ": " << failure << RVNL::EndLine;
        emit sigNewCdrArrived(fileName, md5);
    }
}

void ZCtiLib::handleRestApiResponse(QString msg)
{
    const QString response = tagValue(msg, "<zpbx_response>");
    const QString error = tagValue(response, "<error>");
    const int code = tagValue(error, "<code>").toInt();
    const QString text = tagValue(error, "<message>");

    if (response.contains(QLatin1String("<contact>"))) {
        if (code == 0)
            QTimer::singleShot(500, this, &ZCtiLib::getZPhoneBook);
        else
            emit sigApiRestErrorReceived(tr("Si è verificato un errore nella modifica della rubrica: ") + text);
    } else if (response.contains(QLatin1String("<click2call>"))) {
        if (code != 0)
            emit sigApiRestErrorReceived(tr("Si è verificato un errore nella richiesta di chiamata: ") + text);
    } else if (response.contains(QLatin1String("<sms>"))) {
        if (code == 0)
            emit sigSmsSuccessfullySent();
        else
            emit sigApiRestErrorReceived(tr("Si è verificato un errore nell'invio dell'SMS: ") + text);
    }
}

int ZCtiLib::getNumberOfActiveCalls()
{
    return m_ownAnsweredCalls.size() + m_otherAnsweredCalls.size();
}
