#ifndef ORXQTENGINE_H
#define ORXQTENGINE_H

#include "logtypes.h"
#include "orxeventtype.h"
#include "zphonelib_global.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class ORXCoreEngine;

// The engine's interface for Qt programs: texts are QString, and the
// engine's events arrive as this object's signals in the thread that owns
// it, their texts as owned byte copies.
class ZPHONELIB_EXPORT ORXQtEngine : public QObject
{
    Q_OBJECT

public:
    explicit ORXQtEngine(const QString &configDir = QString());
    ~ORXQtEngine() override;

    ORXQtEngine(const ORXQtEngine &) = delete;
    ORXQtEngine &operator=(const ORXQtEngine &) = delete;

    int init();
    int shutdown();
    void registerCallback(ORXEventCallback callback);
    QString getVersionInfo();
    QString getErrorMessage(int code);
    void printDB();
    int enableSipOptionsKeepalives(bool enable);
    int setMaxUsableLines(int count);
    int setInternalAudioFormat(int rate, int bits, int channels);
    int getNumberOfFreeLines();
    int getNumberOfBusyLines();
    int getRemoteSignalPort();

    int setModuleDebugLevel(LogLevelType level, ModuleNameType module);
    int setLogfileMaxSize(int size);
    int setLogfileRotationRange(int count);

    int enableAudioCodec(const QString &name);
    int disableAudioCodec(const QString &name);
    QString getAvailableAudioCodecs();
    int setAudioCodecPriority(const QStringList &names);

signals:
    void sigRegistrationOk2(QByteArray, QByteArray);
    void sigRegistrationFail2(QByteArray, QByteArray);
    void sigRegistrationOk(int accountnum);
    void sigRegistrationFail(int accountnum);
    void sigIncomingAudioCall(int line, QByteArray caller, QByteArray callee);
    void sigCallFinished(int line);
    void sigCallRefused(int line);
    void sigCallCanceled(int line);
    void sigCallCancelAccepted(int line);
    void sigCallEstablished(int line);
    void sigRinging(int line);
    void sigSessionProgress(int line);
    void sigRecvdSipMessage(int line, QByteArray sender, QByteArray recipient, QByteArray msg);
    void sigRecvdSipInfo(int line, QByteArray msg);
    void sigRecvdSipInfoResponse(int line, QByteArray msg);
    void sigRecvdRedirectRequest(int line, QByteArray redirectTo);
    void sigNewRegisteredUser(QByteArray contact);
    void sigRecvdDTMF(int line, char dtmf);
    void sigOnHoldFail(int line);
    void sigOnHoldOk(int line);
    void sigSipError(int line, int errcode, QByteArray msg);
    void sigFileReadingFinished(int fileidx);
    void sigRawNetConnectionEstablished(int rawNetId);
    void sigRawNetConnectionFinished(int rawNetId);
    void sigRequestSipInfoManualResponse(int msgId);
    void sigRequestSipMessageManualResponse(int msgId);

private:
    ORXCoreEngine *m_engine;
};

#endif // ORXQTENGINE_H
