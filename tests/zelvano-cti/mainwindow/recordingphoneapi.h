/*
 * Turns call-control requests into lines of text in one public list, in the order they arrive, and
 * sends nothing itself. The overrides with empty bodies leave no trace there, and the two queries
 * give fixed answers.
 */
#pragma once

#include "devices/phoneapi.h"

#include <QStringList>

// A desk phone that records what the window asks of it.
class RecordingPhoneApi : public PhoneApi
{
public:
    RecordingPhoneApi()
        : PhoneApi(QStringLiteral("201"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QString(),
                   QString(), QStringLiteral("127.0.0.1"), QStringLiteral("8.9.3"))
    {
    }

    // Nothing here empties the list, so a test that checks one step must clear it or note its size
    // first.
    QStringList calls;

    void makeCall(const QString &number) override { calls << "makeCall " + number; }
    void sendDtmfCode(const QString &digits, qulonglong lineId) override
    {
        calls << QStringLiteral("dtmf %1 %2").arg(digits).arg(lineId);
    }
    void sendKey(const QString &key) override { calls << "key " + key; }
    void retrieveCall(qulonglong lineId) override { calls << QStringLiteral("retrieve %1").arg(lineId); }
    void putCallOnHold(qulonglong lineId) override { calls << QStringLiteral("hold %1").arg(lineId); }
    // Adds no entry, so a test cannot see a forward request in the list.
    void setCallForward(const QString &, bool) override {}
    void answerCall(qulonglong lineId) override { calls << QStringLiteral("answer %1").arg(lineId); }
    void hangupCall(qulonglong lineId) override { calls << QStringLiteral("hangup %1").arg(lineId); }
    void redirectCall(const QString &number, qulonglong lineId) override
    {
        calls << QStringLiteral("redirect %1 %2").arg(number).arg(lineId);
    }
    void parkCall(qulonglong lineId) override { calls << QStringLiteral("park %1").arg(lineId); }
    // No number ever matches a line here.
    qulonglong getLineIdFromCaller(const QString &) override { return NoLineId; }
    void resetActionUrlParameters() override {}
    void attendedTransfer(const QString &number, qulonglong lineId) override
    {
        calls << QStringLiteral("attended %1 %2").arg(number).arg(lineId);
    }
    // Ignores the version asked for, so firmware-dependent callers always take the supported path.
    bool isFirmwareAtLeast(const QString &) const override { return true; }
    void forgetCall(qulonglong lineId) override { calls << QStringLiteral("forget %1").arg(lineId); }

protected:
    void onActionUrlArrived(const QString &) override {}
    void handleApiResponse(QNetworkReply *) override {}
};
