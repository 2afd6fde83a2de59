#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>

#include "devices/phoneapi.h"
#include "devices/snomcall.h"

class QTimer;
class QUrl;

// The desk-phone interface of Snom phones: key presses and the settings
// file by HTTP GET, call control by CSTA documents posted to "/csta", the
// phone's call events through its Action URLs.
//
// The call registry maps the main window's line ids (2, 3, ... handed out
// once per object) to the phone's CSTA call ids; m_callsIdMux guards it and
// is never held while events are processed, since parkCall runs the event
// loop and a callback may then update the registry.
//
// The phone is polled every 10 s (settings file: login page, do-not-disturb
// state). DTMF sequences go out one character per request, 150 ms apart.
//
// A phone may take seconds to answer: a command for a call (or a call to a
// number, or the poll) that is still waiting for the phone is not sent
// again when it is asked for again with nothing told by the phone in
// between (a second click); another command for the same call is. Once the
// phone has told of the call since (held, taken back on the handset,
// ended; for a call to a number: a call dialled, established or ended),
// the same command is the user's new action and goes out.
//
// Whether the phone takes our web credentials is told by the answers to
// the web pages (settings file, key presses), which carry them: its login
// page or a 401 refuses them. CSTA carries none, so its answers prove
// nothing about them (a login page there still refuses).
class SnomPhoneApi : public PhoneApi
{
    Q_OBJECT

public:
    static constexpr int StatusIntervalMs = 10000;
    static constexpr int DtmfIntervalMs = 150;
    // The pause between the two digits that park a call.
    static constexpr int ParkDigitPauseMs = 300;

    SnomPhoneApi(const QString &extension, const QString &clientIp, const QString &pbxIp,
                 const QString &webUser, const QString &webPassword, const QString &phoneIp,
                 const QString &firmware, QObject *parent = nullptr);
    ~SnomPhoneApi() override;

    void makeCall(const QString &number) override;
    void sendDtmfCode(const QString &digits, qulonglong lineId) override;
    void sendKey(const QString &key) override;
    void retrieveCall(qulonglong lineId) override;
    void putCallOnHold(qulonglong lineId) override;
    void setCallForward(const QString &number, bool activate) override;
    void answerCall(qulonglong lineId) override;
    void hangupCall(qulonglong lineId) override;
    void redirectCall(const QString &number, qulonglong lineId) override;
    void parkCall(qulonglong lineId) override;
    qulonglong getLineIdFromCaller(const QString &caller) override;
    void attendedTransfer(const QString &number, qulonglong lineId) override;
    bool isFirmwareAtLeast(const QString &version) const override;

    bool isAuthorized() const;

public slots:
    void resetActionUrlParameters() override;
    void onActionUrlArrived(const QString &request) override;
    void handleApiResponse(QNetworkReply *reply) override;

private slots:
    void requestPhoneStatus();
    void processDTMFSequence();

private:
    void setActionUrlParameters();
    void startDtmfSequence(const QString &digits, qulonglong lineId);
    qulonglong getLineIdFromCstaId(const QString &cstaId);
    QString getCstaIdFromLineId(qulonglong lineId);
    // Whether the registry knows lineId; logs the error line when not.
    bool hasCall(qulonglong lineId, const char *function);
    qulonglong addCall(const QString &remote, const QString &cstaId);
    // Ends the line of a call the phone no longer has, by its call id.
    void endForgottenCall(const QString &cstaId);
    void removeCall(qulonglong lineId);

    QString ownDevice() const;
    bool hasCredentials() const;
    QUrl phoneUrl(const QString &path, bool withCredentials) const;
    QNetworkReply *sendGet(const QUrl &url);
    QNetworkReply *sendCsta(const QString &document, bool latin1 = false);
    // The targets of the commands: one call of the phone, a number called.
    static QString callTarget(const QString &cstaId);
    static QString numberTarget(const QString &number);
    // Whether the last request sent for target (a call, a number called,
    // the poll) is document and still waits for the phone's answer, with
    // nothing told by the phone of its target since.
    bool stillWaiting(const QString &target, const QString &document) const;
    // Sends the CSTA document for target unless it still waits.
    void sendCommand(const QString &target, const QString &document);
    void forgetPending(QNetworkReply *reply);
    // The phone has told something of the call cstaId (number: of a call it
    // dials, established or ended): what waits for it is no longer
    // repeated by the same request.
    void phoneToldOf(const QString &cstaId, bool aboutNumbers);

    QMutex m_callsIdMux;
    QMap<qulonglong, SnomCall> m_calls;
    QByteArray m_dtmfQueue;
    bool m_authErrorReported = false;
    bool m_authorized = false;
    // The phone answered with its login page and its listener is closed.
    bool m_refused = false;
    // Unknown (no answer and no failure yet), true or false.
    int m_reachable = -1;
    struct Pending
    {
        QNetworkReply *reply;
        QString document;
        // The phone has told of the target since the request was sent.
        bool overtaken = false;
    };
    QHash<QString, Pending> m_pending;
    qulonglong m_lineIdCounter = 1;
    qulonglong m_dtmfLineId = NoLineId;
    QTimer *m_statusTimer = nullptr;
    QTimer *m_dtmfTimer = nullptr;
};
