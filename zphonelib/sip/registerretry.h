#ifndef REGISTERRETRY_H
#define REGISTERRETRY_H

#include <QHash>
#include <QObject>

class QTimer;
class SipAccount;

// When a REGISTER fails for a reason that may pass (no answer, a registrar
// that is down or overloaded), the account is registered again later, as a
// SIP user agent does: after the time the registrar asked for in its
// Retry-After, otherwise after 30 s, doubling with each failure in a row up
// to 4 minutes. A success forgets the failures; an unregistration or the
// stack's shutdown stops the retries.
class RegisterRetry : public QObject
{
    Q_OBJECT

public:
    explicit RegisterRetry(QObject* parent = nullptr);

    // Delay before the next REGISTER after `failures` failures in a row
    // (1 for the first); retryAfterSeconds is the registrar's Retry-After,
    // negative when it gave none.
    static int delayMs(int failures, int retryAfterSeconds);

    // A REGISTER of the account failed: its retry is set up; the delay.
    int failed(SipAccount* account, int retryAfterSeconds);
    // A REGISTER of the account succeeded.
    void succeeded(SipAccount* account);
    // A REGISTER of the account leaves now: no retry waits any more.
    void sending(SipAccount* account);
    // The account is unregistered: no retry, failures forgotten.
    void forget(SipAccount* account);
    void stopAll();

    // Milliseconds of the account's pending retry as set up, -1 when none
    // waits. For tests, as is fireNow: every pending retry is due at once.
    int pendingDelayMs(SipAccount* account) const;
    void fireNow();

signals:
    void due(SipAccount* account);

private:
    struct Pending {
        QTimer* timer = nullptr;
        int failures = 0;
        int delayMs = -1;
    };
    Pending& entry(SipAccount* account);

    QHash<SipAccount*, Pending> m_accounts;
};

#endif // REGISTERRETRY_H
