#ifndef SIPQTNOTIFIER_H
#define SIPQTNOTIFIER_H

#include <QObject>

// Signal source of the SIP user agent. Every signal is emitted in the engine
// thread while a SIP event is being handled; the texts point into the
// handler's members or into the stack's message and are only valid during
// delivery, so receivers copy what they keep.
class SipQtNotifier : public QObject
{
    Q_OBJECT

public:
    SipQtNotifier();

signals:
    void receivedInvite(int line, const char* from, const char* to);
    void receivedBusy(int line);
    void receivedBye(int line);
    void receivedCancel(int line);
    void receivedCancelAck(int line);
    void receivedCallActive(int line);
    void receivedCallTerminated(int line);
    void receivedOK(int line, const char* sdp);
    void receivedRefer(int line, const char* target);
    void receivedMsg(int line, const char* from, const char* to, const char* body);
    void receivedInfo(int line, const char* body);
    void receivedInfoResponse(int line, const char* body);
    void receivedDtmf(int line, const char* body);
    void received183(int line, const char* sdp);
    void received180(int line);
    void receivedError(int line, int status, const char* phrase);
    void registerOK(int account);
    void registerFail(int account);
    void registerOK2(const char* from, const char* callId);
    void registerFail2(const char* from, const char* callId);
    void deregisterOk();
    void deregisterFail();
    void registerRequest(const char* from);
    void registerRequestOk(const char* contact);
    void registerRequestFail(const char* contact);
    void onHoldRequestOk(int line, const char* sdp);
    void onHoldRequestFail(int line);
    void receivedNegotiationError(int line);
    void manualInfoResponseRequested(int messageId);
    void manualMessageResponseRequested(int messageId);
    void sigListAllowedMethods(const char* methods);
    void sigListManualMethods(const char* methods);
    void sipShutdownDone();
    // The other side answered the engine's REFER (a blind transfer): the
    // call was handed over and the engine has left it with a BYE.
    void transferAnswered(int line, int status);
};

#endif // SIPQTNOTIFIER_H
