// Commands that act on calls, channels, forwarding, queues, call-centre
// records, the password, the directory, presence, messaging and the server
// phonebook. Each builds one command body and hands it to sendCmd, which
// drops it when no connection is open; answers come back as server messages.
#include "zctilib.h"

#include "ctidebugtrace.h"

#include "logger.h"

#include <QDateTime>
#include <QTimer>

// Builds one element for every command below. Only the value passes through xmlEscaped; the name
// is written as it is, so callers must pass a plain literal that is a valid tag name. For example,
// name Type with value 1 becomes an opening Type tag, the text 1 and the closing tag.
QString ZCtiLib::xmlElement(const char *name, const QString &value)
{
    const QLatin1String tag(name);
    return QLatin1Char('<') + tag + QLatin1Char('>') + xmlEscaped(value) + QLatin1String("</") + tag
        + QLatin1Char('>');
}

// ---- calls and channels and channels ----------------------------------------------------

void ZCtiLib::click2call(const QString &number, int type)
{
    // Exten carries this client's own extension and Number2Call the number to dial; the type goes
    // out as decimal text without a range check.
    sendCmd(QLatin1String("<C2C>") + xmlElement("Exten", m_exten) + xmlElement("Number2Call", number)
        + xmlElement("Type", QString::number(type)) + QLatin1String("</C2C>"));
}

void ZCtiLib::hangupChannel(const QString &channel)
{
    // The server expects the login name here, not the extension.
    sendCmd(QLatin1String("<Hangup>") + xmlElement("Exten", m_username) + xmlElement("Channel", channel)
        + QLatin1String("</Hangup>"));
}

// Exten names this client's extension and ToExten the destination, so swapping them would ask for
// a different transfer.
void ZCtiLib::transferCall(const QString &channel, const QString &toExt)
{
    sendCmd(QLatin1String("<TransferCall>") + xmlElement("Exten", m_exten) + xmlElement("Channel", channel)
        + xmlElement("ToExten", toExt) + QLatin1String("</TransferCall>"));
}

// Carries the same three elements as transferCall. Only the enclosing AtXferCall element tells the
// server which kind of transfer is wanted.
void ZCtiLib::attendedTransferCall(const QString &channel, const QString &toExt)
{
    sendCmd(QLatin1String("<AtXferCall>") + xmlElement("Exten", m_exten) + xmlElement("Channel", channel)
        + xmlElement("ToExten", toExt) + QLatin1String("</AtXferCall>"));
}

// These element names start with a lower-case letter, unlike Channel in the other commands. XML
// names are case-sensitive, so keep the spelling.
void ZCtiLib::parkCall(const QString &parkedChannel, const QString &parkingChannel)
{
    sendCmd(QLatin1String("<ParkCall>") + xmlElement("parkedChannel", parkedChannel)
        + xmlElement("parkingChannel", parkingChannel) + QLatin1String("</ParkCall>"));
}

void ZCtiLib::bridgeChannels(QString channel1, QString channel2)
{
    // Logged before sendCmd, so this trace line shows that a bridge was asked for, not that it was
    // sent.
    logLine(RVNL::TracePriority, Q_FUNC_INFO)
        << "<BridgeChannels> - Bridge call channels " << channel1 << channel2 << RVNL::EndLine;
    sendCmd(QLatin1String("<BridgeChannels>") + xmlElement("channel1", channel1) + xmlElement("channel2", channel2)
        + QLatin1String("</BridgeChannels>"));
}

void ZCtiLib::getChannelStatus(QString channel)
{
    sendCmd(QLatin1String("<GetChannelStatus>") + xmlElement("Channel", channel)
        + QLatin1String("</GetChannelStatus>"));
}

// ---- unconditional forwarding ---------------------------------------------

void ZCtiLib::setUnconditionalForward(const QString &toExt)
{
    // An empty target is ignored and does not clear an existing forward; delUnconditionalForward
    // does that. Exten holds the forwarding destination here, whereas in most other commands it
    // holds this client's own extension.
    if (toExt.isEmpty())
        return;
    sendCmd(QLatin1String("<UFWDSet>") + xmlElement("Exten", toExt) + QLatin1String("</UFWDSet>"));
}

void ZCtiLib::delUnconditionalForward()
{
    sendCmd(QStringLiteral("<UFWDDel></UFWDDel>"));
}

// ---- queues and call-centre records ---------------------------------------

void ZCtiLib::getQueues()
{
    sendCmd(QStringLiteral("<GetQueues/>"));
}

void ZCtiLib::getQueuesStats()
{
    sendCmd(QStringLiteral("<GetQueuesStats></GetQueuesStats>"));
}

// Queue numbers travel with a queue_ prefix, while the member is a bare number: queue 7 and member
// 201 give QueueId queue_7 and Operator 201.
void ZCtiLib::addQueueDynamicMember(int queue, int member)
{
    sendCmd(QLatin1String("<QueueDynamicMemberAdd>")
        + xmlElement("QueueId", QLatin1String("queue_") + QString::number(queue))
        + xmlElement("Operator", QString::number(member)) + QLatin1String("</QueueDynamicMemberAdd>"));
}

// Must form QueueId and Operator exactly as addQueueDynamicMember does, so that both commands name
// the same queue and member.
void ZCtiLib::removeQueueDynamicMember(int queue, int member)
{
    sendCmd(QLatin1String("<QueueDynamicMemberRemove>")
        + xmlElement("QueueId", QLatin1String("queue_") + QString::number(queue))
        + xmlElement("Operator", QString::number(member)) + QLatin1String("</QueueDynamicMemberRemove>"));
}

// Pauses when paused is true and resumes when it is false. An empty exten falls back to this
// client's own extension. With paused true, reason lunch and the other two empty, the body holds
// the own Exten, Status true and Reason lunch, and no Queue element.
void ZCtiLib::pauseQueues(bool paused, QString exten, QString reason, QString queueId)
{
    QString body = QLatin1String("<PauseQueues>") + xmlElement("Exten", exten.isEmpty() ? m_exten : exten)
        + xmlElement("Status", paused ? QStringLiteral("true") : QStringLiteral("false"));
    // An empty reason leaves the element out altogether instead of sending an empty one.
    if (!reason.isEmpty())
        body += xmlElement("Reason", reason);
    // The queue id is sent as the caller gives it; no queue_ prefix is added here, unlike in the
    // dynamic member commands.
    if (!queueId.isEmpty())
        body += xmlElement("Queue", queueId);
    sendCmd(body + QLatin1String("</PauseQueues>"));
}

// Returns 0 once the request has been handed to sendCmd and -1 when the queue name is unknown. The
// result is never the number of calls; that can only come in the server's answer.
int ZCtiLib::getQueuedCalls(const QString &queueName)
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting queued calls for queue " << queueName << RVNL::EndLine;
    qCDebug(ctiDebugTrace) << m_queuesMap;
    // A lookup with constFind leaves the map untouched. The index operator would insert a default
    // entry for an unknown name, and the next call would then find it.
    const auto it = m_queuesMap.constFind(queueName);
    if (it == m_queuesMap.constEnd())
        return -1;
    // The server is given the number stored under the name, not the name itself: a name mapped to
    // 7 is requested as queue_7.
    sendCmd(QLatin1String("<GetQueuedCalls>")
        + xmlElement("QName", QLatin1String("queue_") + QString::number(it.value()))
        + QLatin1String("</GetQueuedCalls>"));
    return 0;
}

void ZCtiLib::getCallCenterCDR(const QString &fromMonth)
{
    // Each request allows one answer (a new connection forgets them).
    ++m_cdrRequests;
    // The month is passed on as text in whatever form the caller used; its format is not checked
    // here.
    sendCmd(QLatin1String("<DownloadCdrCallCenter>") + xmlElement("From", fromMonth)
        + QLatin1String("</DownloadCdrCallCenter>"));
}

// ---- password ---------------------------------------------------------------

void ZCtiLib::changePassword(const QString &oldpwd, const QString &newpwd)
{
    // The old password is compared locally with m_password and is not part of the message. A
    // mismatch is only logged, so the caller gets no signal that nothing was sent.
    if (oldpwd != m_password) {
        logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "The old password is wrong." << RVNL::EndLine;
        return;
    }
    // m_password is not changed here, so it keeps its value while the request is under way.
    sendCmd(QLatin1String("<ChangePWD>") + xmlElement("Username", m_username) + xmlElement("NewPWD", newpwd)
        + QLatin1String("</ChangePWD>"));
}

// ---- directory and presence -------------------------------------------------

void ZCtiLib::getZPhoneBook()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting ZPhoneBook" << RVNL::EndLine;
    sendCmd(QLatin1String("<GetZPhonebook>") + xmlElement("UserId", m_userId) + xmlElement("Exten", m_exten)
        + QLatin1String("</GetZPhonebook>"));
}

// The timer is bound to this object, so a request still waiting when the object is destroyed is
// not sent. It needs a running event loop. Each call fires about 500 ms after it was made; a later
// call does not postpone an earlier one.
void ZCtiLib::scheduleZPhoneBookUpdate()
{
    // One timer per call on purpose: every request made within the interval
    // is sent.
    QTimer::singleShot(500, this, &ZCtiLib::getZPhoneBook);
}

void ZCtiLib::getExtenList()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting ExtenList." << RVNL::EndLine;
    sendCmd(QLatin1String("<GetExtenList>") + xmlElement("UserId", m_userId) + xmlElement("Exten", m_exten)
        + QLatin1String("</GetExtenList>"));
}

void ZCtiLib::getExtenStatus(QStringList extens)
{
    // The server always answers with the status of every extension.
    Q_UNUSED(extens)
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting Extensions Status." << RVNL::EndLine;
    sendCmd(QStringLiteral("<GetExtenStatus></GetExtenStatus>"));
}

// Produces the same body as getPeerStatus with a list of one peer, so a change to the layout
// belongs in both.
void ZCtiLib::getPeerData(const QString &peer)
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO)
        << "<GetPeerStatus> - SENDING Peer Data Request for peer " << peer << RVNL::EndLine;
    sendCmd(QLatin1String("<GetPeerStatus><Exten>") + xmlElement("Peer", peer)
        + QLatin1String("</Exten></GetPeerStatus>"));
}

// Puts all peers into one message, in list order and with duplicates kept. An empty list still
// sends the command, with an Exten element that has no Peer in it.
void ZCtiLib::getPeerStatus(QStringList peers)
{
    QString body = QStringLiteral("<GetPeerStatus><Exten>");
    // The list is a by-value copy that may share its data with the caller's; qAsConst keeps the
    // loop from detaching it.
    for (const QString &peer : qAsConst(peers))
        body += xmlElement("Peer", peer);
    sendCmd(body + QLatin1String("</Exten></GetPeerStatus>"));
}

// Uses the same GetPeerStatus command as the two methods above, but Exten holds this client's
// extension as text instead of Peer elements. That difference is what sets the list request apart.
void ZCtiLib::getPeersList()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting ExtPeers List." << RVNL::EndLine;
    sendCmd(QLatin1String("<GetPeerStatus>") + xmlElement("Exten", m_exten) + QLatin1String("</GetPeerStatus>"));
}

void ZCtiLib::getGetZServBlfStatus()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting ZServices Blf Status." << RVNL::EndLine;
    sendCmd(QStringLiteral("<GetZServBlfStatusList></GetZServBlfStatusList>"));
}

void ZCtiLib::getZelvanoServices()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting Zelvano Services." << RVNL::EndLine;
    sendCmd(QStringLiteral("<GetZServices></GetZServices>"));
}

// The own extension number doubles as the mailbox name.
void ZCtiLib::getMailBoxStatus()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting Mailbox Status." << RVNL::EndLine;
    sendCmd(QLatin1String("<GetMailboxStatus>") + xmlElement("Mailbox", m_exten)
        + QLatin1String("</GetMailboxStatus>"));
}

// Asks for the records of this client's extension only. Unlike getCallCenterCDR it takes no month
// and leaves m_cdrRequests alone.
void ZCtiLib::getCDR()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Getting CDR." << RVNL::EndLine;
    sendCmd(QLatin1String("<GetCDR>") + xmlElement("Exten", m_exten) + QLatin1String("</GetCDR>"));
}

// ---- messaging and command line ----------------------------------------------

void ZCtiLib::sendMessage(const QString &receiver, QString msg)
{
    // The trace names the receiver but leaves out the message text. In the body below, Exten is
    // the receiver too, and no sender is given.
    logLine(RVNL::TracePriority, Q_FUNC_INFO)
        << "<SendMessage> - SENDING a new chat message to remote exten " << receiver << RVNL::EndLine;
    sendCmd(QLatin1String("<SendMessage>") + xmlElement("Exten", receiver) + xmlElement("Message", msg)
        + QLatin1String("</SendMessage>"));
}

// The request id exists only inside the message; unlike the phonebook methods, this one does not
// return it to the caller.
void ZCtiLib::sendSMS(const QString &destNum, const QString &smsMsg)
{
    sendCmd(QLatin1String("<SendSMS>") + xmlElement("Exten", m_exten) + xmlElement("DestNum", destNum)
        + xmlElement("SmsMsg", smsMsg) + xmlElement("request_id", newRequestId()) + QLatin1String("</SendSMS>"));
}

void ZCtiLib::sendCliCommand(QString command)
{
    // PBX command-line access is reserved to one configured user; with no
    // user configured nobody has it.
    if (m_cliCommandUser.isEmpty() || m_username != m_cliCommandUser)
        return;
    // Reached only after the user check, so a refused command leaves no trace line.
    logLine(RVNL::TracePriority, Q_FUNC_INFO)
        << "<SendCliCommand> - SENDING CLI Command ." << command << RVNL::EndLine;
    sendCmd(
        QLatin1String("<SendCliCommand>") + xmlElement("command", command) + QLatin1String("</SendCliCommand>"));
}

// The name must match the login name exactly, including case. Setting an empty string turns
// command-line access off for everyone.
void ZCtiLib::setCliCommandUser(const QString &user)
{
    m_cliCommandUser = user;
}

// ---- server phonebook contacts -----------------------------------------------

QString ZCtiLib::addPhoneBookContact(
    QString firstName, QString lastName, QString company, QString div, QString phone, QString email)
{
    // Created once and kept, because the same id must go into the message and back to the caller;
    // a second newRequestId call could yield a later time.
    const QString requestId = newRequestId();
    // The new contact is owned by this client's extension. Empty fields are sent as empty elements
    // rather than left out.
    sendCmd(QLatin1String("<AddPhoneBookContact><contact_to_add>") + xmlElement("request_id", requestId)
        + QLatin1String("<contact>") + xmlElement("owner", m_exten) + xmlElement("first_name", firstName)
        + xmlElement("last_name", lastName) + xmlElement("organization", company)
        + xmlElement("organizational_unit", div) + xmlElement("phone", phone) + xmlElement("mail", email)
        + QLatin1String("</contact></contact_to_add></AddPhoneBookContact>"));
    // Returned whether or not sendCmd could send, so the id is a key for matching an answer and
    // not a sign of success.
    return requestId;
}

// The contact is identified by id, and no owner is sent. Every field goes out each time, so the
// caller must pass the unchanged values as well as the edited ones.
QString ZCtiLib::updatePhoneBookContact(QString contactId, QString firstName, QString lastName, QString company,
    QString div, QString phone, QString email)
{
    const QString requestId = newRequestId();
    sendCmd(QLatin1String("<UpdatePhoneBookContact><contact_to_update>") + xmlElement("request_id", requestId)
        + QLatin1String("<contact>") + xmlElement("id", contactId) + xmlElement("first_name", firstName)
        + xmlElement("last_name", lastName) + xmlElement("organization", company)
        + xmlElement("organizational_unit", div) + xmlElement("phone", phone) + xmlElement("mail", email)
        + QLatin1String("</contact></contact_to_update></UpdatePhoneBookContact>"));
    return requestId;
}

// The layout differs from add and update: the contact id sits directly in contact_to_delete, and
// the request id element is spelled requestId, not request_id.
QString ZCtiLib::deletePhoneBookContact(const QString &contactId)
{
    const QString requestId = newRequestId();
    sendCmd(QLatin1String("<DeletePhoneBookContact>") + xmlElement("contact_to_delete", contactId)
        + xmlElement("requestId", requestId) + QLatin1String("</DeletePhoneBookContact>"));
    return requestId;
}

// Joins the own extension, the separator and the current time in milliseconds since the epoch.
// Extension 201 at 5000 ms gives 201, the separator, then 5000.
QString ZCtiLib::newRequestId() const
{
    return m_exten + m_reqIdSeparator + QString::number(QDateTime::currentMSecsSinceEpoch());
}
