/*
 * Turns the signals of an ORXQtEngine into text lines that a test can wait for, count and look up.
 * The constructor connects lambdas that format each signal they receive and append the line to
 * m_events. Signals queued from another thread are delivered only while this thread runs an event
 * loop, so waitFor() runs short loops and calls count() between them. The lookups share that one
 * list and match by prefix, so they see what was recorded since the last clear().
 */
#include "engineeventrecorder.h"

#include "orxqtengine.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

// Signals emitted before construction are not recorded, so the recorder has to exist before the
// engine is started. Passing this as context ties the connections to the recorder's life: once it
// is destroyed, no lambda runs on it.
EngineEventRecorder::EngineEventRecorder(ORXQtEngine* e)
{
    // The texts arrive as byte copies; they are read here, after the engine
    // thread has gone on to later events.
    connect(e, &ORXQtEngine::sigRegistrationOk, this, [this](int a) { add(QStringLiteral("registrationOk %1").arg(a)); });
    connect(e, &ORXQtEngine::sigRegistrationFail, this,
            [this](int a) { add(QStringLiteral("registrationFail %1").arg(a)); });
    connect(e, &ORXQtEngine::sigIncomingAudioCall, this, [this](int l, const QByteArray& from, const QByteArray& to) {
        // The number is filled in first and both texts in one call, so a percent sequence inside a
        // caller's address, such as %3, stays as it is and is not replaced by the callee.
        add(QStringLiteral("incoming %1 %2 | %3").arg(l).arg(text(from), text(to)));
    });
    connect(e, &ORXQtEngine::sigCallFinished, this, [this](int l) { add(QStringLiteral("finished %1").arg(l)); });
    connect(e, &ORXQtEngine::sigCallRefused, this, [this](int l) { add(QStringLiteral("refused %1").arg(l)); });
    connect(e, &ORXQtEngine::sigCallCanceled, this, [this](int l) { add(QStringLiteral("canceled %1").arg(l)); });
    connect(e, &ORXQtEngine::sigCallCancelAccepted, this,
            [this](int l) { add(QStringLiteral("cancelAccepted %1").arg(l)); });
    connect(e, &ORXQtEngine::sigCallEstablished, this, [this](int l) { add(QStringLiteral("established %1").arg(l)); });
    connect(e, &ORXQtEngine::sigRinging, this, [this](int l) { add(QStringLiteral("ringing %1").arg(l)); });
    connect(e, &ORXQtEngine::sigSessionProgress, this, [this](int l) { add(QStringLiteral("progress %1").arg(l)); });
    connect(e, &ORXQtEngine::sigRecvdSipMessage, this,
            [this](int l, const QByteArray& from, const QByteArray& to, const QByteArray& body) {
                add(QStringLiteral("message %1 %2 | %3 | %4").arg(l).arg(text(from), text(to), text(body)));
            });
    connect(e, &ORXQtEngine::sigRecvdSipInfo, this,
            [this](int l, const QByteArray& body) { add(QStringLiteral("info %1 %2").arg(l).arg(text(body))); });
    connect(e, &ORXQtEngine::sigRecvdSipInfoResponse, this, [this](int l, const QByteArray& body) {
        add(QStringLiteral("infoResponse %1 %2").arg(l).arg(text(body)));
    });
    connect(e, &ORXQtEngine::sigRecvdRedirectRequest, this, [this](int l, const QByteArray& target) {
        add(QStringLiteral("redirect %1 %2").arg(l).arg(text(target)));
    });
    connect(e, &ORXQtEngine::sigNewRegisteredUser, this,
            [this](const QByteArray& contact) { add(QStringLiteral("newUser %1").arg(text(contact))); });
    connect(e, &ORXQtEngine::sigRecvdDTMF, this,
            [this](int l, char digit) { add(QStringLiteral("dtmf %1 %2").arg(l).arg(QLatin1Char(digit))); });
    connect(e, &ORXQtEngine::sigOnHoldFail, this, [this](int l) { add(QStringLiteral("holdFail %1").arg(l)); });
    connect(e, &ORXQtEngine::sigOnHoldOk, this, [this](int l) { add(QStringLiteral("holdOk %1").arg(l)); });
    connect(e, &ORXQtEngine::sigSipError, this, [this](int l, int status, const QByteArray& phrase) {
        add(QStringLiteral("sipError %1 %2 %3").arg(l).arg(status).arg(text(phrase)));
    });
    connect(e, &ORXQtEngine::sigFileReadingFinished, this,
            [this](int id) { add(QStringLiteral("fileFinished %1").arg(id)); });
}

// The list is checked before the deadline, so an event already recorded succeeds even with a
// timeout of 0. To wait for a new event, pass the earlier count plus one: with 1 recorded,
// occurrence 2.
bool EngineEventRecorder::waitFor(const QString& prefix, int timeoutMs, int occurrence)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (count(prefix) >= occurrence)
            return true;
        if (deadline.hasExpired())
            return false;
        // Queued signals are delivered inside this loop; the timer ends it after about 10 ms so
        // that the list is checked again.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// A prefix can cover several kinds of line: "info" also counts "infoResponse 0 ...", while "info "
// with the space does not.
int EngineEventRecorder::count(const QString& prefix) const
{
    int found = 0;
    for (const QString& line : m_events)
        found += line.startsWith(prefix) ? 1 : 0;
    return found;
}

QString EngineEventRecorder::first(const QString& prefix) const
{
    for (const QString& line : m_events) {
        if (line.startsWith(prefix))
            return line;
    }
    // A null string tells that nothing matched.
    return QString();
}
