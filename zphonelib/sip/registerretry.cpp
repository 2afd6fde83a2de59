/*
 * Keeps one single-shot timer and one failure count per account, and emits due when an account's
 * next REGISTER should go out. It sends nothing itself: the owner reacts to due and reports back
 * through sending, failed or succeeded. Stopping a timer keeps the failure count, so the delays go
 * on growing; only forget drops it.
 */
#include "registerretry.h"

#include <QTimer>

#include <algorithm>

namespace {
const int FirstDelaySeconds = 30;
// 30 s, 60 s, 120 s, 240 s, then 240 s.
const int LongestDoubling = 3;
// A Retry-After beyond an hour is taken as an hour.
const int LongestRetryAfterSeconds = 3600;
} // namespace

RegisterRetry::RegisterRetry(QObject* parent)
    : QObject(parent)
{
}

int RegisterRetry::delayMs(int failures, int retryAfterSeconds)
{
    // A Retry-After of 0 still waits 1 s, and 7200 is cut to 3600 s.
    if (retryAfterSeconds >= 0)
        return std::clamp(retryAfterSeconds, 1, LongestRetryAfterSeconds) * 1000;
    // The third failure gives 2 doublings: 30 << 2 = 120 s, returned as 120000.
    const int doublings = std::clamp(failures - 1, 0, LongestDoubling);
    return (FirstDelaySeconds << doublings) * 1000;
}

RegisterRetry::Pending& RegisterRetry::entry(SipAccount* account)
{
    Pending& pending = m_accounts[account];
    if (!pending.timer) {
        pending.timer = new QTimer(this);
        pending.timer->setSingleShot(true);
        // The lambda captures the account and looks the entry up again, since a reference into the
        // hash would not survive later insertions.
        connect(pending.timer, &QTimer::timeout, this, [this, account] {
            m_accounts[account].delayMs = -1;
            emit due(account);
        });
    }
    return pending;
}

int RegisterRetry::failed(SipAccount* account, int retryAfterSeconds)
{
    Pending& pending = entry(account);
    // Counted even when Retry-After sets the delay, so a later failure without one continues the
    // doubling from there.
    ++pending.failures;
    pending.delayMs = delayMs(pending.failures, retryAfterSeconds);
    pending.timer->start(pending.delayMs);
    return pending.delayMs;
}

void RegisterRetry::succeeded(SipAccount* account)
{
    forget(account);
}

void RegisterRetry::sending(SipAccount* account)
{
    const auto found = m_accounts.find(account);
    if (found == m_accounts.end())
        return;
    found->timer->stop();
    found->delayMs = -1;
}

void RegisterRetry::forget(SipAccount* account)
{
    const auto found = m_accounts.find(account);
    if (found == m_accounts.end())
        return;
    delete found->timer;
    m_accounts.erase(found);
}

void RegisterRetry::stopAll()
{
    for (Pending& pending : m_accounts) {
        pending.timer->stop();
        pending.delayMs = -1;
    }
}

int RegisterRetry::pendingDelayMs(SipAccount* account) const
{
    const auto found = m_accounts.find(account);
    return found == m_accounts.end() || !found->timer->isActive() ? -1 : found->delayMs;
}

void RegisterRetry::fireNow()
{
    // Collected first and emitted afterwards: a slot on due may call sending, failed or forget,
    // and changing the hash would upset the loop over it.
    QList<SipAccount*> ready;
    for (auto it = m_accounts.begin(); it != m_accounts.end(); ++it) {
        if (it->timer->isActive()) {
            it->timer->stop();
            it->delayMs = -1;
            ready.append(it.key());
        }
    }
    for (SipAccount* account : ready)
        emit due(account);
}
