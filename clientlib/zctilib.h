#ifndef ZCTILIB_H
#define ZCTILIB_H

// ZCtiLib: the one TLS conversation with the PBX's CTI server.
//
// Where each family of members lives:
//   zctilib.cpp           session: construction, init, logger, connect and
//                         login, keep-alive, log-off, socket state, TLS and
//                         socket errors, disconnection, envelope, framing,
//                         destruction
//   zctilib_messages.cpp  server messages: the dispatcher parseServerData and
//                         the signals it emits, REST-style answers
//   zctilib_parsers.cpp   status parsers, item models, tag readers
//   zctilib_commands.cpp  call, channel, forwarding, queue, directory,
//                         presence, messaging and phonebook commands
//   zctilib_phone.cpp     desk-phone commands and events
//   zctilib_lists.cpp     phonebook and extension lists built off the thread
//   zctilib_outlook.cpp   Outlook contact source

#include "zctilib_global.h"
#include "zctirecords.h"
#include "zelvanologgermessage.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QStringList>

#include "rvnl.h"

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
    // Sends the log-off; the connection stays open.
    void disconnectFromZelvano();
    bool isConnected();
    void ignoreSslErrors(bool b);
    QString getExten();
    QString getUsername();
    QString getApiVers();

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
    // One complete message of the server, in arrival order.
    void parseServerData(QString msg);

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
    // Starts a log line: `logLine(RVNL::TracePriority, Q_FUNC_INFO) << "text"
    // << value << RVNL::EndLine;`
    Logger &logLine(RVNL::LogMessagePriorityType priority, const char *function);
    // Ampersand, less-than and greater-than as XML entities: every value a
    // command builder puts between tags goes through here.
    static QString xmlEscaped(const QString &value);
    // The envelope as logged: the values of <PWD> and <NewPWD> masked.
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
    PhoneBookEntryList m_extensList;
    PhoneBookEntryList m_zContactsList;
    PhoneBookEntryList m_outlookContactsList;
    PhoneBookList m_phoneBooks;
    QStandardItemModel *m_cdrModel = nullptr;
    QStandardItemModel *m_loggerModel = nullptr;
    QByteArray m_rxBuffer;
    // m_rxBuffer holds no end tag starting before this offset: a search
    // resumes here, so a large message is scanned once, not once per read.
    int m_rxScanFrom = 0;
    int m_ccRoleFlags = 0;
    QFutureWatcher<PhoneBookEntryList> m_contactsWatcher;
    QFutureWatcher<PhoneBookEntryList> m_extensWatcher;
    bool m_ignoreSslErrors = false;
    bool m_outlookRequested = false;
    OutlookApp *m_outlookApp = nullptr;
};

#endif // ZCTILIB_H
