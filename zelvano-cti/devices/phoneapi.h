#pragma once

#include <QObject>
#include <QString>

class ActionUrlServer;
class Logger;
class QNetworkAccessManager;
class QNetworkReply;

// The desk-phone control interface the main window drives in desk-phone
// mode: calls, keys and DTMF on a physical phone, and the phone's call
// events as signals. Line ids are the main window's; 99999999 means no line,
// 0 a call the interface does not know.
//
// The base keeps what every phone needs: the seven texts it was made with,
// the HTTP client whose replies all come back to handleApiResponse (each
// request on a connection of its own, taken back for good when it is given
// up: PhoneNetworkAccess), the listener for the phone's callbacks (port
// 5038 on every local address, accepting callbacks from the phone's address
// only), the park-slot range and the reset handshake the settings dialog
// waits on when it lets go.
class PhoneApi : public QObject
{
    Q_OBJECT

public:
    static constexpr qulonglong NoLineId = 99999999;
    static constexpr quint16 ActionUrlPort = 5038;

    PhoneApi(const QString &extension, const QString &clientIp, const QString &pbxIp,
             const QString &webUser, const QString &webPassword, const QString &phoneIp,
             const QString &firmware, QObject *parent = nullptr);
    ~PhoneApi() override;

    virtual void makeCall(const QString &number) = 0;
    virtual void sendDtmfCode(const QString &digits, qulonglong lineId) = 0;
    virtual void sendKey(const QString &key) = 0;
    virtual void retrieveCall(qulonglong lineId) = 0;
    virtual void putCallOnHold(qulonglong lineId) = 0;
    virtual void setCallForward(const QString &number, bool activate) = 0;
    virtual void answerCall(qulonglong lineId) = 0;
    virtual void hangupCall(qulonglong lineId) = 0;
    virtual void redirectCall(const QString &number, qulonglong lineId) = 0;
    virtual void parkCall(qulonglong lineId) = 0;
    virtual qulonglong getLineIdFromCaller(const QString &caller) = 0;
    virtual void resetActionUrlParameters() = 0;
    virtual void attendedTransfer(const QString &number, qulonglong lineId) = 0;
    virtual bool isFirmwareAtLeast(const QString &version) const = 0;
    // The call on lineId is over though the phone has not told it (the PBX
    // ended it): its record goes, and what the phone still tells of it
    // comes too late to open it again.
    virtual void forgetCall(qulonglong lineId) = 0;
    // Whether the call on lineId may be the late word of a call the PBX
    // ended, not a new one: the phone told it under the id of that call,
    // with the same party, and the phone may have lost that call (a
    // reboot) and given its id to the next. Only the PBX's word for a new
    // call tells the two apart. A phone that never gives an id twice has
    // no such call.
    virtual bool mayBeLateWord(qulonglong lineId);

    void setParkSlotRange(int first, int last);
    bool isParkSlot(qulonglong number) const;
    bool isResetAcknowledged() const;

    // The main program's log: the main window hands it over once it has
    // made it; without one nothing is written.
    static void setLogger(Logger *logger);
    static Logger *logger();

public slots:
    virtual void onActionUrlArrived(const QString &request) = 0;
    virtual void handleApiResponse(QNetworkReply *reply) = 0;

signals:
    void sigDndStatusChanged(bool on);
    void sigRedirectStatusChanged(QString number);
    void sigConnectedCall(QString remote, qulonglong lineId);
    void sigDisconnectedCall(qulonglong lineId);
    void sigIncomingCall(QString remote, QString name, qulonglong lineId);
    void sigOutgoingCall(QString remote, QString name, qulonglong lineId);
    void sigHoldCall(qulonglong lineId, bool active);
    void sigMissedCall(QString remote, qulonglong lineId);
    // The phone answered the hang-up of lineId with an error: it has no
    // such call to clear.
    void sigHangupRefused(qulonglong lineId);
    void sigPhonApiAuthError();
    void sigPhoneApiAuthorized(int supported);
    // The phone stopped answering its requests (false: a request failed
    // without any answer of the phone), or answers again (true). Each
    // change is told once.
    void sigPhoneReachable(bool reachable);

protected:
    const QString m_extension;
    const QString m_clientIp;
    const QString m_pbxIp;
    const QString m_webUser;
    const QString m_webPassword;
    const QString m_phoneIp;
    const QString m_firmware;

    bool m_resetRequested = false;
    bool m_resetAcknowledged = false;
    int m_parkFirstSlot = 0;
    int m_parkLastSlot = 0;

    QNetworkAccessManager *m_http;
    ActionUrlServer *m_listener;
};
