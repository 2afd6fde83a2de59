#ifndef ZPACCOUNT_H
#define ZPACCOUNT_H

#include <QObject>
#include <QString>

// The softphone's SIP account as the wrapper read it from the engine
// settings file, with its registration state. The password is a credential:
// it is kept here only, never logged or shown.
class ZPAccount : public QObject
{
    Q_OBJECT

public:
    ZPAccount();

    int getState() const;
    void setState(int state);

    void setUser(const QString &user);
    QString getUser() const;
    void setUsername(const QString &username);
    QString getUsername() const;
    void setPassword(const QString &password);

private:
    int m_state = 0;
    QString m_user;
    QString m_username;
    QString m_password;
};

#endif // ZPACCOUNT_H
