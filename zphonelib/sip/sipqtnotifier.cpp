/*
 * Constructs the notifier without a parent and logs its address for tracing.
 */
#include "sipqtnotifier.h"

#include "logging/enginetraces.h"

#include <QDebug>

SipQtNotifier::SipQtNotifier()
    : QObject(nullptr)
{
    qCDebug(EngineTraces::sip, "Notifier was created at location: %p", static_cast<void*>(this));
}
