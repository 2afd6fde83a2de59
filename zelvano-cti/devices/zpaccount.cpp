/*
 * Holds the account's values for ZPEngine, which fills them from the settings file and sets the
 * state to 1 once registered, 0 on failure or unregistration.
 */
#include "devices/zpaccount.h"

ZPAccount::ZPAccount()
    : QObject(nullptr)
{
}

int ZPAccount::getState() const
{
    return m_state;
}

void ZPAccount::setState(int state)
{
    m_state = state;
}

void ZPAccount::setUser(const QString &user)
{
    m_user = user;
}

QString ZPAccount::getUser() const
{
    return m_user;
}

void ZPAccount::setUsername(const QString &username)
{
    m_username = username;
}

QString ZPAccount::getUsername() const
{
    return m_username;
}

void ZPAccount::setPassword(const QString &password)
{
    m_password = password;
}
