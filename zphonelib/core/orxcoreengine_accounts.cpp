// Accounts and SIP methods of the engine: the SIP identities it registers and
// calls from, MESSAGE and the answers to held INFO and MESSAGE requests, and
// the SIP user agent's method lists, do-not-disturb and User-Agent text.
// Everything here runs in the caller's thread.
#include "orxcoreengine.h"

#include "enginesettings.h"
#include "internallogger.h"
#include "sipaccount.h"
#include "siphandler.h"

// Turns a caller's account number into a position in the settings' list. Numbers from 1 up are
// one-based, and 0 also means the first account: with two accounts, 0 and 1 give position 0, 2
// gives 1, and 3 becomes 2, which is past the end and gives -1. Negative numbers stay as they are
// and fail the same range test, as does any number while the list is empty.
int ORXCoreEngine::accountPosition(int account) const
{
    const int position = account >= 1 ? account - 1 : account;
    if (position < 0 || position >= EngineSettings::instance()->getSipAccountCount())
        return -1;
    return position;
}

// The pointer is borrowed from the settings' list, so callers must not delete it. Null stands for
// a number accountPosition refused; the public methods turn it into -30.
SipAccount *ORXCoreEngine::accountFor(int account) const
{
    const int position = accountPosition(account);
    if (position < 0)
        return nullptr;
    return EngineSettings::instance()->getSipAccounts().at(position);
}

// Works only until the engine is ready; after that it answers -900 and the list is left as it was.
int ORXCoreEngine::addSipAccount(const QString &username, const QString &password, const QString &displayName)
{
    if (m_ready.load())
        return -900;
    // Built without a parent, since Qt refuses to move an object that has one to another thread.
    auto *account = new SipAccount;
    account->setUserName(username);
    account->setPassword(password);
    account->setDisplayName(displayName);
    // The account is deleted by the engine thread at shutdown, with the
    // accounts read from "orx.ini": its timer must belong to that thread.
    account->moveToThread(this);
    // Appending keeps the numbers of the earlier accounts valid: with one account present, the new
    // one takes position 1 and callers name it 2.
    EngineSettings::instance()->getSipAccounts().append(account);
    return 0;
}

// Has no ready test, so an account can also be changed before init. No REGISTER is sent from here:
// registerSipAccount has to be called for that.
int ORXCoreEngine::modifySipAccount(int account, const QString &username, const QString &password,
                                    const QString &displayName)
{
    SipAccount *target = accountFor(account);
    if (!target) {
        m_coreLogger->log(InternalLogger::Critical, "Trying to modify the invalid SIP account with index: %d",
                          account);
        return -30;
    }
    m_coreLogger->log(InternalLogger::Debug, "Modifying SIP account with index: %d", account);
    target->setPassword(password);
    target->setUserName(username);
    target->setDisplayName(displayName);
    return 0;
}

// A result of 0 says that the request was handed to the SIP handler, not that the registrar
// accepted it. -1 means the engine is not ready and -30 that the account does not exist.
int ORXCoreEngine::registerSipAccount(int account, bool domainAsRealm)
{
    // Both are tested because the handler is dereferenced below; the methods that talk to the SIP
    // stack start with this same guard.
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    SipAccount *target = accountFor(account);
    if (!target) {
        m_coreLogger->log(InternalLogger::Critical, "Trying to REGISTER the invalid SIP account with index: %d",
                          account);
        return -30;
    }
    m_coreLogger->log(InternalLogger::Info, "REGISTER SIP account with index: %d, using domain in realm: %d",
                      account, domainAsRealm);
    m_sipHandler->sendRegister(target, domainAsRealm);
    return 0;
}

// Same checks and codes as registerSipAccount, and here too 0 comes before any reply from the
// registrar.
int ORXCoreEngine::unregisterSipAccount(int account)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    SipAccount *target = accountFor(account);
    if (!target) {
        m_coreLogger->log(InternalLogger::Critical, "Trying to UNREGISTER the invalid SIP account with index: %d",
                          account);
        return -30;
    }
    m_coreLogger->log(InternalLogger::Info, "UNREGISTER SIP account with index: %d", account);
    m_sipHandler->sendUnregister(target);
    return 0;
}

int ORXCoreEngine::setActiveSipAccount(int account)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    // Checked before anything is stored, so a bad index leaves the previous active account in
    // force.
    const int position = accountPosition(account);
    if (position < 0) {
        m_coreLogger->log(InternalLogger::Critical, "Trying to set as active SIP account the invalid index: %d",
                          account);
        return -30;
    }
    m_coreLogger->log(InternalLogger::Info, "Set as active SIP account index: %d", account);
    m_activeAccount = position;
    m_sipHandler->setActiveAccount(position);
    return 0;
}

// Usable before init as well, as only the account object is touched. The seconds are passed on
// without a range check, and no REGISTER is sent from here.
int ORXCoreEngine::setSipAccountExpirationTime(int account, int seconds)
{
    SipAccount *target = accountFor(account);
    if (!target) {
        m_coreLogger->log(InternalLogger::Critical,
                          "Trying to set expiration time of the invalid SIP account with index: %d", account);
        return -30;
    }
    m_coreLogger->log(InternalLogger::Info, "Set Expiration time of SIP account with index %d to %d seconds",
                      account, seconds);
    target->setExpiration(seconds);
    return 0;
}

// The account is judged before the destination, so a call with both wrong returns -30, not -32. 0
// means handed to the stack, not delivered.
int ORXCoreEngine::sendSipMessage(int account, const QString &destination, const QString &text)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    // A destination that cannot be parsed comes back empty, which is tested once the sender is
    // known.
    const QString target = parseSipAddress(destination);
    SipAccount *sender = accountFor(account);
    if (!sender) {
        m_coreLogger->log(InternalLogger::Critical,
                          "Trying to send a SIP MESSAGE using the invalid SIP account with index: %d", account);
        return -30;
    }
    if (target.isEmpty()) {
        m_coreLogger->log(InternalLogger::Critical,
                          "Trying to send a SIP MESSAGE (using account %d) to malformed destination: %s", account,
                          destination.toUtf8().constData());
        return -32;
    }
    m_sipHandler->sendMessage(sender, target, text);
    return 0;
}

// Before init the call is dropped without an error and the wish is not remembered, so it has to be
// made once the engine is ready.
void ORXCoreEngine::enableManualSipInfoResponse(bool enable)
{
    if (m_ready.load() && m_sipHandler)
        m_sipHandler->enableManualInfoResponse(enable);
}

// As with INFO, a call made too early has no effect and leaves no trace.
void ORXCoreEngine::enableManualSipMessageResponse(bool enable)
{
    if (m_ready.load() && m_sipHandler)
        m_sipHandler->enableManualMessageResponse(enable);
}

// The msgId tells the handler which held request is answered. The handler's outcome is not passed
// back: 0 only means that the engine was ready.
int ORXCoreEngine::respondToSipInfo(int msgId, int code, const QString &payload, const QString &contentType)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    m_sipHandler->respondToInfo(msgId, code, payload, contentType);
    return 0;
}

int ORXCoreEngine::respondToSipMessage(int msgId, int code, const QString &payload, const QString &contentType)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    m_sipHandler->respondToMessage(msgId, code, payload, contentType);
    return 0;
}

// The name goes to the handler unchecked, so 0 does not confirm that the stack knows the method.
int ORXCoreEngine::enableSipMethod(const QString &method)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    m_coreLogger->log(InternalLogger::Info, "Enabling method \"%s\" in the SIP Stack", method.toUtf8().constData());
    m_sipHandler->enableMethod(method);
    return 0;
}

int ORXCoreEngine::disableSipMethod(const QString &method)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    m_coreLogger->log(InternalLogger::Info, "Disabling method \"%s\" in the SIP Stack",
                      method.toUtf8().constData());
    m_sipHandler->disableMethod(method);
    return 0;
}

// Only asks the handler for the list and does not wait for it. The return value is the fixed text
// "NONE" even when methods are enabled, so callers must not read it as the list.
QString ORXCoreEngine::getEnabledSipMethods()
{
    if (!m_ready.load() || !m_sipHandler)
        return QStringLiteral("ERROR - Init() not done");
    m_sipHandler->requestAllowedMethods();
    return QStringLiteral("NONE");
}

// Works like getEnabledSipMethods: the request goes out and the returned "NONE" says nothing about
// the methods.
QString ORXCoreEngine::getManualSipMethods()
{
    if (!m_ready.load() || !m_sipHandler)
        return QStringLiteral("ERROR - Init() not done");
    m_sipHandler->requestManualMethods();
    return QStringLiteral("NONE");
}

// The engine keeps no copy of the flag here; the handler holds the state, so it cannot be set
// before init.
int ORXCoreEngine::enableDoNotDisturb(bool enable)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    m_coreLogger->log(InternalLogger::Info, "Setting DnD status to \"%d\" in the SIP Stack", enable);
    m_sipHandler->enableDoNotDisturb(enable);
    return 0;
}

int ORXCoreEngine::setSipUserAgentString(const QString &text)
{
    if (!m_ready.load() || !m_sipHandler)
        return -1;
    m_coreLogger->log(InternalLogger::Info, "Setting User-Agent String to \"%s\"", text.toUtf8().constData());
    m_sipHandler->setUserAgentString(text);
    return 0;
}

QString ORXCoreEngine::getRegisteredUsers()
{
    if (!m_ready.load())
        return QStringLiteral("ERROR - Init Not Done");
    return QStringLiteral("NONE");
}

// Proxy, registrar and local address come from "orx.ini"; these setters are
// kept for programs that call them and change nothing.
int ORXCoreEngine::setDefaultSipProxy(const QString &, int)
{
    return 0;
}

int ORXCoreEngine::setDefaultSipRegistrar(const QString &, int)
{
    return 0;
}

int ORXCoreEngine::setLocalNetworkParams(const QString &, int)
{
    return 0;
}

// Read from the settings alone, so it needs neither a ready engine nor a SIP handler.
QStringList ORXCoreEngine::getAvailableNetworkAddresses()
{
    return EngineSettings::instance()->getLocalAddressList();
}
