#ifndef ZCTILIB_H
#define ZCTILIB_H

// ZCtiLib: the one TLS conversation with the PBX's CTI server.
//
// Where each family of members lives:
//   zctilib.cpp           session: construction, init, logger, connect and
//                         login, keep-alive, log-off, socket state, TLS and
//                         socket errors, disconnection, envelope (sendCmd,
//                         xmlEscaped, maskedForLog), framing, destruction,
//                         and the set-up of the two item models that init
//                         makes (initZLoggerModel, initPhoneCdrModel)
//   zctilib_messages.cpp  server messages: the dispatcher parseServerData and
//                         the signals it emits, REST-style answers
//   zctilib_parsers.cpp   status parsers, item models, tag readers
//   zctilib_commands.cpp  call, channel, forwarding, queue, directory,
//                         presence, messaging and phonebook commands
//   zctilib_phone.cpp     desk-phone commands and events
//   zctilib_lists.cpp     phonebook and extension lists built off the thread
//   zctilib_outlook.cpp   Outlook contact source
//   callhistorybuilder.*  call-history models built off the thread

#include "zctilib_global.h"
#include "zctiframer.h"
#include "zctirecords.h"
#include "zelvanologgermessage.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QStringList>

#include "rvnl.h"

class CallHistoryBuilder;
class Logger;
class OutlookApp;
class QSslSocket;
class QStandardItemModel;
class QTimer;

class ZCTILIB_EXPORT ZCtiLib : public QObject
{
    Q_OBJECT

public:
    // The integer is accepted and not used; clientVersion goes out at login.
    ZCtiLib(int unused, QString clientVersion, QObject *parent = nullptr);
    virtual ~ZCtiLib();

public slots:
    // Once, right after construction: logger, keep-alive timer, item models.
    void init();
    void initLogger(QString filename);
    void setZelvanoAddress(QString addr);
    // Logs in on the open connection, or opens a new one (port 5039).
    void connectToZelvano(QString user, QString pwd);
    // Sends the log-off; the connection stays open until the server has
    // confirmed it. The session ends (unloggedFromZelvano("UserRequest")) at
    // the confirmation, or when the server closes the connection instead,
    // or when no confirmation came within the answer time: the connection
    // is then dropped.
    void disconnectFromZelvano();
    // Hands the commands still buffered to the connection, waiting at most
    // timeoutMs: for an end that may have no event loop left to send them.
    void flushCommands(int timeoutMs);
    bool isConnected();
    void ignoreSslErrors(bool b);
    // The most bytes of a server message still without its end tag; past
    // it the connection is dropped. 64 MiB unless set (tests set less): the
    // largest real message, a phonebook of 20,000 users, is some 8 MB.
    void setReceiveLimit(int bytes);
    // The longest wait for the secure connection to be made once the TCP
    // connection is up, and then for the answer to a login; past it the
    // attempt counts as failed (unloggedFromZelvano) and the connection is
    // dropped. The user's log-off waits as long for its confirmation. 30 s
    // unless set (tests set less). The TCP connection itself is bounded by
    // the socket's own time-out per address.
    void setAnswerTimeout(int ms);
    QString getExten();
    QString getUsername();
    QString getApiVers();

    // Call, channel, forwarding, queue, call-centre record and password
    // commands. None waits for its answer, which comes as a server message.
    void click2call(const QString &number, int type = 0);
    void setUnconditionalForward(const QString &toExt);
    void delUnconditionalForward();
    // The Exten element carries the login user name.
    void hangupChannel(const QString &channel);
    void transferCall(const QString &channel, const QString &toExt);
    void attendedTransferCall(const QString &channel, const QString &toExt);
    void parkCall(const QString &parkedChannel, const QString &parkingChannel);
    void bridgeChannels(QString channel1, QString channel2);
    void getChannelStatus(QString channel);
    void getCallCenterCDR(const QString &fromMonth = QString());
    // Sent only when oldpwd equals the credential given at connect.
    void changePassword(const QString &oldpwd, const QString &newpwd);
    void getQueuesStats();
    // 0 when sent, -1 when the queue name is unknown.
    int getQueuedCalls(const QString &queueName);
    void addQueueDynamicMember(int queue, int member);
    void removeQueueDynamicMember(int queue, int member);
    // An empty exten means the own extension; an empty reason or queue id
    // leaves its element out.
    void pauseQueues(bool paused, QString exten = QString(), QString reason = QString(),
                     QString queueId = QString());

    // Directory, presence, messaging, command-line and phonebook-contact
    // commands.
    void getZPhoneBook();
    // Asks for the phonebook 500 ms from now (one request per call).
    void scheduleZPhoneBookUpdate();
    void getExtenList();
    // The server always answers with every extension: the list is not sent.
    void getExtenStatus(QStringList extens = QStringList());
    void getPeerStatus(QStringList peers = QStringList());
    void getPeersList();
    void getPeerData(const QString &peer);
    void getGetZServBlfStatus();
    void getZelvanoServices();
    void getMailBoxStatus();
    void getCDR();
    void sendMessage(const QString &receiver, QString msg);
    void sendSMS(const QString &destNum, const QString &smsMsg);
    // Sent only when logged in as the user set by setCliCommandUser.
    void sendCliCommand(QString command);
    // The one user allowed to send PBX command-line commands; empty (the
    // default) allows nobody.
    void setCliCommandUser(const QString &user);
    // Each returns the request id written into its command.
    QString addPhoneBookContact(QString firstName, QString lastName, QString company, QString div, QString phone,
                                QString email);
    QString updatePhoneBookContact(QString contactId, QString firstName, QString lastName, QString company,
                                   QString div, QString phone, QString email);
    QString deletePhoneBookContact(const QString &contactId);

    // Desk-phone commands relayed by the CTI server. A refused input sends
    // nothing and is logged as a warning.
    void phoneCommandMakeCall(QString numberToCall);
    void phoneCommandPutOnHold(QString lineId);
    void phoneCommandResumeFromHold(QString lineId);
    void phoneCommandAnswerIncomingCall(QString lineId);
    void phoneCommandHangupCall(QString lineId);
    void phoneCommandUnattendedTransfer(QString lineId, QString transferTo);
    void phoneCommandAttendedTransfer(QString lineId, QString transferTo);
    void phoneCommandUfwdSet(QString numberToForward);
    void phoneCommandUfwdUnset();
    void phoneCommandGetDndStatus();
    void phoneCommandSendDtmf(QString lineId, QList<QChar> digits);
    void phoneCommandPressKey(QList<QString> keys);
    // True once the phone has reported its do-not-disturb state.
    bool isPhoneAutorized();

    // Answered calls still in progress.
    int getNumberOfActiveCalls();

    // Tag readers for CTI XML. A value is the text between a start tag and
    // the next end tag, never trimmed. A value that holds no markup is text
    // and comes decoded (the five named entities and character references,
    // once: "&amp;lt;" gives "&lt;"; an "&" that starts no reference stays);
    // one that holds markup is returned as sent, for its own elements to be
    // read from it. Tags are full start tags ("<EName>"). getTagsValues
    // gives one value per start tag, each ending at its end tag or at the
    // next start tag of the same name, whichever comes first.
    static QString getTagValue(QString msg, QString tag, int beginidx = 0);
    static QStringList getTagsValues(QString msg, QString tag);
    static QString verbosityToString(int severity);
    static int verbosityStringToInt(QString verbosity);
    QStringList getQueueList();
    QString getQueueName(QString queueId);

    // Outlook contact source.
    void enableOutlookContacts(bool requested);
    bool isOutlookRequested();
    void triggerOutlookContacts();

protected slots:
    // Wraps one command in the envelope and sends it; dropped silently while
    // no connection is open.
    void sendCmd(QString cmd);
    void sendZelvanoAuth();
    void sendKeepAlive();
    void initSslSocket();
    void onSocketStateChanged(QAbstractSocket::SocketState state);
    void handleSslError(QList<QSslError> errors);
    void handleTcpError();
    void handleServerDisconnection();
    void handleServerData();
    // Hands the complete messages received to their handlers, in turns.
    void dispatchMessages();
    // The event loop came round: the turn of messages ends.
    void onDispatchTurn();
    // The secure connection, the login answer or the log-off's
    // confirmation took too long.
    void onAnswerTimeout();
    void onTcpConnected();
    // One complete message of the server, in arrival order.
    void parseServerData(QString msg);
    void getQueues();
    // One "<phoneEvent>" message of the server: the phone's call, hold and
    // do-not-disturb events become the phoneEvent signals.
    void handlePhoneEvent(QString xmlMsg);
    void handleRestApiResponse(QString msg);
    void onContactsListReady();
    void onExtensListReady();
    void onOutlookPhoneBookUpdated(PhoneBookEntryList list);

signals:
    // Session.
    void disconnectedFromZelvano();
    void unloggedFromZelvano(QString reason);

    // Server messages.
    void incomingCall(QString uniqueId, QString from, QString toChannel, QString originQ);
    void answeredCall(QString uniqueId, QString to, QString from, QString remoteCallerId);
    void finishedCall(QString uniqueId, QString from, QString remoteNum, QString remoteName);
    void loggedToZelvano();
    void loggedToZelvanoServer(QString sipsecret, int capabFlags, QString ipaddr, QString zFwVers,
                               QString zFwWargingMsg);
    void sigChannelStatusRcvd(QString channel, QString callerID);
    void sigNewMessageWaiting(QString waiting, QString newMsg, QString oldMsg);
    void zServicesCodesReceived(QString servicesXml);
    void msgArrived(QString sender, QString msg);
    void sigNewCdrArrived(QString fileName, QString md5);
    void newParkCall(QString caller, QString room, QString timeout);
    void sigEnqueuedCallsCountChanged(QString queueId, int callsCount, QString callerId, QString channel,
                                      qulonglong maxHoldTime);
    void sigQueueStatsRcvd(QString queueStatsXML);
    void sigQueueMemberPauseChanged(QString opNum, QString queueId, bool isPaused);
    void mailBoxStatusReceived(int count);
    void peerDataReceived(QString exten, QString callerId, QString codecsOrder, QString userAgent,
                          QString peerStatus, QString IPaddress);
    void sigQueueMemberAdded(int opNum, int queue, const QString &membership);
    void sigQueueMemberRemoved(int opNum, int queue);
    void sigApiRestErrorReceived(QString errormsg);
    void sigSmsSuccessfullySent();

    // Status parsers and item models.
    void sigUpdatedZServBlfStatusRcvd(QString serviceNum, QString state, QString blfcontext);
    void extenStatusUpdated(ExtenStatus status);
    void extenListStatusUpdated(ExtenStatusList list);
    void sigUpdatedQueueListReceived();
    void queuedCallsBriefStatsUpdated(QString queue, int numcalls, int meantime, int maxtime);
    void zLoggerMessagesUpdated(QStandardItemModel *model);
    void cdrParsed(QStandardItemModel *cdrModel);
    void zloggerIncomingCall(QString uniqueId, QString from, QString to, QString originQ);
    void zloggerIncomingCall(QString uniqueId, QString from, QString to);
    void zloggerOutgoingCall(QString uniqueId, QString from, QString to);
    void zloggerAnsweredCall(QString uniqueId, QString from, QString to);
    void zloggerFinishedCall(QString uniqueId, QString from, QString to);
    void sigNewZLogMessage(ZelvanoLoggerMessage message);

    // Directory records and lists.
    void phonebookParsed(PhoneBookList books);
    void extenListParsed(PhoneBookEntryList list);
    void sigExtenMobileNumberRcvd(QString mobilenum);

    // Desk-phone events.
    void phoneEventIncomingCall(QString remoteSipUri, QString remoteDisplayName, QString callId);
    void phoneEventOutgoingCall(QString remoteSipUri, QString remoteDisplayName, QString callId);
    void phoneEventEstablishedCall(QString remoteSipUri, QString remoteDisplayName, QString callId);
    void phoneEventEndedCall(QString remoteSipUri, QString remoteDisplayName, QString callId);
    void phoneEventMissedCall(QString remoteSipUri, QString remoteDisplayName, QString callId);
    void phoneEventDndOn();
    void phoneEventDndOff();
    void phoneEventHoldCall(QString callId);
    void phoneEventUnholdCall(QString callId);

private:
    // What the extensions list builder hands back: the entries, and the own
    // extension's mobile number when its user element was found.
    struct ExtensListResult
    {
        PhoneBookEntryList entries;
        bool ownFound = false;
        QString ownMobile;
    };

    // Role flags of the login answer.
    enum { OperatorRole = 1, SupervisorRole = 2, SmsRole = 4 };

    // Branches of the dispatcher.
    void handleIncomingCall(const QString &msg);
    void handleAnsweredCall(const QString &msg);
    void handleFinishedCall(const QString &msg);
    void handleLoginAnswer(const QString &msg);
    // The user's log-off that the server has not confirmed ends with the
    // connection: told as a confirmed one is. False when none was pending.
    bool endPendingLogoff();
    // The end of the connection (a socket error with its text, or the
    // disconnection) is told after every message read before it: it waits
    // in m_connectionEnds while messages are still to be handed on.
    void queueConnectionEnd(bool disconnection, const QString &error);
    void tellConnectionEnds();
    // Takes the bytes the socket read and has not handed over yet.
    void takeSocketRemains();
    // Writes one command's envelope, flushed at once, and logs it.
    void writeEnvelope(const QString &envelope);
    // Writes the commands held back, unless bytes from the server still
    // wait in the system (then again the next time the event loop comes
    // round, HeldLooksMax times at most).
    void sendHeldCommands();
    // Writes the commands held back, whatever waits.
    void writeHeldCommands();
    // Whether bytes from the server (or its end of the connection) wait in
    // the system, not read by the socket yet.
    bool serverBytesUnread() const;
    void writeCallCenterCdrFiles(const QString &msg);

    // Status parsers.
    void parseZServBlfStatus(const QString &message);
    void parseZServBlfListStatus(const QString &message);
    void parseExtenStatus(const QString &message);
    void parseExtenListStatus(const QString &message);
    void parseQueueList(const QString &message);
    void parseQueuedCalls(const QString &message);
    void parseLoggerMessage(const QString &message);
    void parsePhoneCDR(const QString &message);
    // The model of a call list, built off this thread: logged and emitted.
    void publishCallHistory(QStandardItemModel *model);

    // Directory lists, built on the global thread pool.
    void parseZPhoneBook(const QString &msg);
    void parseExtenList(const QString &msg);
    static PhoneBookEntryList buildZContactsEntryList(const QString &xml);
    static ExtensListResult buildExtensEntryList(const QString &xml, const QString &ownExten);
    void connectListWatchers();
    void updateContactsBook();

    // Starts a log line: `logLine(RVNL::TracePriority, Q_FUNC_INFO) << "text"
    // << value << RVNL::EndLine;`
    Logger &logLine(RVNL::LogMessagePriorityType priority, const char *function);
    // Ampersand, less-than and greater-than as XML entities: every value a
    // command builder puts between tags goes through here.
    static QString xmlEscaped(const QString &value);
    // <name>value</name>, the value escaped.
    static QString xmlElement(const char *name, const QString &value);
    // Own extension, the login answer's separator and the time in ms.
    QString newRequestId() const;
    static bool isValidPhoneKey(const QString &key);
    // Text as logged: the values of <PWD>, <NewPWD> and <SipSecret> masked.
    static QString maskedForLog(const QString &envelope);
    void initZLoggerModel();
    // Makes a new, parentless call-history model in m_cdrModel.
    void initPhoneCdrModel();

    QSslSocket *m_socket = nullptr;
    Logger *m_logger = nullptr;
    QTimer *m_keepAliveTimer = nullptr;
    QString m_serverAddress;
    QString m_password;
    QString m_exten;
    QString m_userId;
    QString m_fwVersion;
    QString m_versionWarning;
    QString m_username;
    QString m_reqIdSeparator;
    QString m_apiVersion;
    QString m_clientVersion;
    QMap<QString, int> m_queuesMap;
    QMap<QString, QString> m_ownAnsweredCalls;
    QMap<QString, QString> m_otherAnsweredCalls;
    QString m_ownMobile;
    bool m_phoneAuthorized = false;
    // A log-off went out since the last login was sent: the destruction
    // does not log off a second time.
    bool m_loggedOff = false;
    // A login went out and has had no answer yet: only then is a login
    // answer taken.
    bool m_loginPending = false;
    // The user's log-off went out on the connection and the server has not
    // confirmed it yet.
    bool m_logoffPending = false;
    // Runs from the start of a connection until the login answer, and from
    // the user's log-off until its confirmation.
    QTimer *m_answerTimer = nullptr;
    int m_answerTimeoutMs = 30000;
    PhoneBookEntryList m_extensList;
    PhoneBookEntryList m_zContactsList;
    PhoneBookEntryList m_outlookContactsList;
    PhoneBookList m_phoneBooks;
    QStandardItemModel *m_cdrModel = nullptr;
    CallHistoryBuilder *m_cdrBuilder = nullptr;
    QStandardItemModel *m_loggerModel = nullptr;
    ZCtiFramer m_framer;
    // The longest turn of messages handled in one go; the timer that ends a
    // turn, how long the turn has lasted (invalid between turns) and
    // whether it was cut short with messages still waiting.
    static constexpr int DispatchSliceMs = 50;
    QTimer *m_dispatchTimer = nullptr;
    QElapsedTimer m_turnClock;
    bool m_turnCut = false;
    // The text of the message being dispatched.
    QString m_rxText;
    // How many message handlers are running (more than one when a handler
    // spins an event loop that hands on more messages).
    int m_handlersRunning = 0;
    struct ConnectionEnd
    {
        bool disconnection = false;
        QString error;
    };
    QList<ConnectionEnd> m_connectionEnds;
    // Commands asked for while bytes from the server waited in the system:
    // they go out, in order, once those have been read (the handlers pause
    // meanwhile), or after HeldLooksMax looks at what waits.
    static constexpr int HeldLooksMax = 64;
    QStringList m_heldCommands;
    int m_heldLooks = 0;
    QTimer *m_heldTimer = nullptr;
    int m_receiveLimit = 64 * 1024 * 1024;
    int m_ccRoleFlags = 0;
    // Call-centre record requests sent on this connection and not answered.
    int m_cdrRequests = 0;
    QFutureWatcher<PhoneBookEntryList> m_contactsWatcher;
    QFutureWatcher<ExtensListResult> m_extensWatcher;
    bool m_ignoreSslErrors = false;
    bool m_outlookRequested = false;
    OutlookApp *m_outlookApp = nullptr;
    QString m_cliCommandUser;
};

#endif // ZCTILIB_H
