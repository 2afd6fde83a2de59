#include "sipqtnotifier.h"

#include <QDebug>

SipQtNotifier::SipQtNotifier()
    : QObject(nullptr)
{
    qDebug("Notifier was created at location: %p", static_cast<void*>(this));
}
