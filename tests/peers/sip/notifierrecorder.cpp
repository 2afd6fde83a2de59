/*
 * Turns a notifier's signals into text lines in one list, in order of arrival, so that tests can
 * check a SIP exchange by comparing strings. The constructor connects one lambda per signal; each
 * formats its arguments and appends a line made of a keyword, mostly followed by a line or account
 * number, and then any texts. The query methods search that list by prefix and remove nothing from
 * it. waitFor() does the same search while running the event loop, which lets queued work produce
 * further signals.
 */
#include "notifierrecorder.h"

#include "sipqtnotifier.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

QString text(const char* value)
{
    // The characters are copied into the QString, so a recorded line stays valid after the sender
    // frees its buffer. A null pointer becomes visible text and can be told from an empty string.
    return value ? QString::fromLatin1(value) : QStringLiteral("(null)");
}

} // namespace

NotifierRecorder::NotifierRecorder(SipQtNotifier* n)
{
    auto add = [this](const QString& line) { events << line; };
    // These connections name no receiver object, so Qt calls the lambdas directly during the emit,
    // while the pointers are still valid, and does not drop them when the recorder goes. The
    // recorder must therefore outlive the notifier's last signal.
    QObject::connect(n, &SipQtNotifier::receivedInvite, [=](int l, const char* f, const char* t) {
        // Both texts go into one arg() call, which fills the places in a single pass. With chained
        // calls, a caller such as "sip:a%3Bb" would have its "%3" replaced by the callee.
        add(QStringLiteral("invite %1 %2 | %3").arg(l).arg(text(f), text(t)));
    });
    QObject::connect(n, &SipQtNotifier::receivedBusy, [=](int l) { add(QStringLiteral("busy %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::receivedBye, [=](int l) { add(QStringLiteral("bye %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::receivedCancel, [=](int l) { add(QStringLiteral("cancel %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::receivedCancelAck, [=](int l) { add(QStringLiteral("cancelack %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::receivedCallActive, [=](int l) { add(QStringLiteral("active %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::receivedCallTerminated,
                     [=](int l) { add(QStringLiteral("terminated %1").arg(l)); });
    // The text argument is left out of the line, so a test can match "ok 0" whole, whatever came
    // with it.
    QObject::connect(n, &SipQtNotifier::receivedOK, [=](int l, const char*) { add(QStringLiteral("ok %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::receivedRefer,
                     [=](int l, const char* t) { add(QStringLiteral("refer %1 %2").arg(l).arg(text(t))); });
    QObject::connect(n, &SipQtNotifier::receivedMsg, [=](int l, const char* f, const char* t, const char* b) {
        add(QStringLiteral("msg %1 %2 | %3 | %4").arg(l).arg(text(f), text(t), text(b)));
    });
    QObject::connect(n, &SipQtNotifier::receivedInfo,
                     [=](int l, const char* b) { add(QStringLiteral("info %1 %2").arg(l).arg(text(b))); });
    QObject::connect(n, &SipQtNotifier::receivedInfoResponse,
                     [=](int l, const char* b) { add(QStringLiteral("inforesponse %1 %2").arg(l).arg(text(b))); });
    QObject::connect(n, &SipQtNotifier::receivedDtmf,
                     [=](int l, const char* b) { add(QStringLiteral("dtmf %1 %2").arg(l).arg(text(b))); });
    QObject::connect(n, &SipQtNotifier::received183, [=](int l, const char*) { add(QStringLiteral("183 %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::received180, [=](int l) { add(QStringLiteral("180 %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::receivedError, [=](int l, int s, const char* p) {
        // The numbers are filled in first and the free text last, so a percent sign in the phrase
        // is not taken for a place still to be filled.
        add(QStringLiteral("error %1 %2 %3").arg(l).arg(s).arg(text(p)));
    });
    // "registerOK" is also the start of the "registerOK2" lines; a search for this signal alone
    // needs the blank, as in "registerOK 0".
    QObject::connect(n, &SipQtNotifier::registerOK, [=](int a) { add(QStringLiteral("registerOK %1").arg(a)); });
    QObject::connect(n, &SipQtNotifier::registerFail, [=](int a) { add(QStringLiteral("registerFail %1").arg(a)); });
    QObject::connect(n, &SipQtNotifier::registerOK2, [=](const char* f, const char* c) {
        add(QStringLiteral("registerOK2 %1 | %2").arg(text(f), text(c)));
    });
    QObject::connect(n, &SipQtNotifier::registerFail2, [=](const char* f, const char* c) {
        add(QStringLiteral("registerFail2 %1 | %2").arg(text(f), text(c)));
    });
    QObject::connect(n, &SipQtNotifier::registerRequest,
                     [=](const char* f) { add(QStringLiteral("registerRequest %1").arg(text(f))); });
    QObject::connect(n, &SipQtNotifier::registerRequestOk,
                     [=](const char* c) { add(QStringLiteral("registerRequestOk %1").arg(text(c))); });
    QObject::connect(n, &SipQtNotifier::onHoldRequestOk,
                     [=](int l, const char*) { add(QStringLiteral("holdOk %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::onHoldRequestFail, [=](int l) { add(QStringLiteral("holdFail %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::receivedNegotiationError,
                     [=](int l) { add(QStringLiteral("negotiationError %1").arg(l)); });
    QObject::connect(n, &SipQtNotifier::manualInfoResponseRequested,
                     [=](int id) { add(QStringLiteral("manualInfo %1").arg(id)); });
    QObject::connect(n, &SipQtNotifier::manualMessageResponseRequested,
                     [=](int id) { add(QStringLiteral("manualMessage %1").arg(id)); });
    QObject::connect(n, &SipQtNotifier::sigListAllowedMethods,
                     [=](const char* m) { add(QStringLiteral("allowed %1").arg(text(m))); });
    QObject::connect(n, &SipQtNotifier::sigListManualMethods,
                     [=](const char* m) { add(QStringLiteral("manual %1").arg(text(m))); });
    QObject::connect(n, &SipQtNotifier::sipShutdownDone, [=]() { add(QStringLiteral("shutdownDone")); });
    QObject::connect(n, &SipQtNotifier::transferAnswered,
                     [=](int l, int s) { add(QStringLiteral("transferAnswered %1 %2").arg(l).arg(s)); });
}

bool NotifierRecorder::waitFor(const QString& prefix, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The list is searched before the clock is read, so a line recorded earlier succeeds at once,
    // and one that arrives in the last round still counts. To wait for a second equal event, clear
    // the list first or use count().
    while (!has(prefix)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() returns at once when nothing is pending, so the pause keeps the loop
        // from taking a whole core.
        QThread::msleep(5);
    }
    return true;
}

int NotifierRecorder::count(const QString& prefix) const
{
    int n = 0;
    // This is a plain prefix match: "bye 1" also counts "bye 10", and "cancel" also counts
    // "cancelack 0".
    for (const QString& e : events)
        n += e.startsWith(prefix) ? 1 : 0;
    return n;
}

bool NotifierRecorder::has(const QString& prefix) const
{
    return count(prefix) > 0;
}

QString NotifierRecorder::first(const QString& prefix) const
{
    for (const QString& e : events) {
        if (e.startsWith(prefix))
            return e;
    }
    // An empty result means that no line matched, since each recorded line begins with a keyword.
    return QString();
}
