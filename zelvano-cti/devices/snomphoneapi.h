#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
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
// A phone cut off the network tells its calls late, when it is back, and in
// any order. What it tells of a call after the call's end (its own end
// callback, or the PBX's end told through forgetCall) opens nothing: an
// ended call is remembered for LateCallbackWindowMs. The start of a call
// whose end came first is that call's, late; a start told again after a
// start is a new call under a reused id (the phone counts its ids anew
// when it reboots). A call whose start was never told (picked up on the
// handset, or its ringing callback lost) and whose end only the PBX told
// leaves its id free: the phone may have lost the call in a reboot and
// give the id to its next call, which must not go unseen. What comes
// under that id opens a line; one with the same party may still be the
// ended call's late word, and says so (mayBeLateWord) for the window to
// hold it back until the PBX tells a call of its own.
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
    // How long after a call's end the phone's callbacks of it may still
    // come: a phone back on the network delivers what it could not send,
    // and TCP gives up its attempts after about two minutes.
    static constexpr qint64 LateCallbackWindowMs = 300000;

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
    void forgetCall(qulonglong lineId) override;
    bool mayBeLateWord(qulonglong lineId) override;

    bool isAuthorized() const;

public slots:
    void resetActionUrlParameters() override;
    void onActionUrlArrived(const QString &request) override;
    void handleApiResponse(QNetworkReply *reply) override;

protected:
    // A monotonic clock in milliseconds (a test moves it on).
    virtual qint64 monotonicMs() const;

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
    qulonglong addCall(const QString &remote, const QString &cstaId, bool started, bool mayBeLate = false);
    // Ends the line of a call the phone no longer has, by its call id.
    void endForgottenCall(const QString &cstaId);
    // Takes the call on lineId out of the registry; the record it had.
    SnomCall removeCall(qulonglong lineId);

    struct EndedCall
    {
        QString cstaId;
        // The phone told how the call started before its end.
        bool started;
        // Only the PBX told its end (forgetCall), the phone has not.
        bool onlyPbxTold;
        // The party as the call's record had it.
        QString remote;
        qint64 endedAtMs;
    };
    // The call cstaId that ended within the late-callback window, if any.
    EndedCall *endedCall(const QString &cstaId);
    void rememberEnded(const QString &cstaId, const SnomCall &call, bool byPbx);
    void forgetEnded(const QString &cstaId);
    // Whether a callback of the call cstaId comes after the call's end;
    // logs it when so.
    bool isLate(const QString &event, const QString &cstaId);
    // Whether the id cstaId is free for a new call although its call ended
    // within the window: its start was never told and only the PBX told
    // its end. The ended call is forgotten then; *mayBeLate tells whether
    // remote is that call's party.
    bool takeFreedId(const QString &cstaId, const QString &remote, bool *mayBeLate);
    // A start (ringing, dialling) of cstaId: true when it belongs to a call
    // already told (established first, or ended first), which it opens
    // no line for.
    bool startIsLate(const QString &event, const QString &cstaId, const QString &remote, bool *mayBeLate);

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
    // Sends the CSTA document for target unless it still waits; the reply,
    // or null when nothing was sent.
    QNetworkReply *sendCommand(const QString &target, const QString &document);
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
    // Hang-ups waiting for the phone's answer, by reply: their line.
    QHash<QNetworkReply *, qulonglong> m_hangups;
    QList<EndedCall> m_endedCalls;
    QElapsedTimer m_clock;
    qulonglong m_lineIdCounter = 1;
    qulonglong m_dtmfLineId = NoLineId;
    QTimer *m_statusTimer = nullptr;
    QTimer *m_dtmfTimer = nullptr;
};
