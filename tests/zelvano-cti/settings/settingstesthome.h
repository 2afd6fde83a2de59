#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "settings/zmessageboxes.h"

#include <functional>

#include <sys/types.h>
#include <unistd.h>

// A private home folder for one test: HOME points into a temporary folder
// for as long as the object lives, so the settings folder "ZCti" of the
// code under test lands there.
class SettingsTestHome
{
public:
    SettingsTestHome() : m_oldHome(qgetenv("HOME"))
    {
        qputenv("HOME", m_dir.path().toLocal8Bit());
    }
    ~SettingsTestHome() { qputenv("HOME", m_oldHome); }

    bool isValid() const { return m_dir.isValid(); }
    QString home() const { return m_dir.path(); }
    QString folder() const { return m_dir.path() + QStringLiteral("/ZCti"); }
    QString zctiIni() const { return folder() + QStringLiteral("/zcti.ini"); }
    QString orxIni() const { return folder() + QStringLiteral("/orx.ini"); }

    void writeFile(const QString &path, const QByteArray &text) const
    {
        QDir().mkpath(folder());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }
    void writeZcti(const QByteArray &text) const { writeFile(zctiIni(), text); }
    void writeOrx(const QByteArray &text) const { writeFile(orxIni(), text); }

    // The mode bits of path (owner, group, others), without the running
    // user's rights, which depend on who runs the test.
    static QFileDevice::Permissions mode(const QString &path)
    {
        return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// The test acting as a user who is not root, for as long as the object
// lives: root writes a file its owner made read-only, and a user does not.
// Run as root, the home folder is handed to the unprivileged user 65534
// and the process takes that user's ids, keeping root as its saved id to
// come back; run as a user, nothing changes.
class UnprivilegedUser
{
public:
    explicit UnprivilegedUser(const SettingsTestHome &home)
    {
        if (geteuid() != 0)
            return;
        for (const QString &path : filesUnder(home.home()))
            m_ok = lchown(QFile::encodeName(path).constData(), kUser, kUser) == 0 && m_ok;
        m_ok = m_ok && setresgid(kUser, kUser, 0) == 0 && setresuid(kUser, kUser, 0) == 0;
        m_switched = true;
    }
    ~UnprivilegedUser()
    {
        if (!m_switched)
            return;
        if (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0)
            qFatal("could not become root again");
    }
    bool isValid() const { return m_ok; }

private:
    static constexpr uid_t kUser = 65534;

    static QStringList filesUnder(const QString &root)
    {
        QStringList paths {root};
        const QStringList entries =
            QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &entry : entries) {
            const QString path = root + QLatin1Char('/') + entry;
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                paths += filesUnder(path);
            else
                paths << path;
        }
        return paths;
    }

    bool m_ok = true;
    bool m_switched = false;
};

// Answers the message boxes of the code under test in place of a person and
// keeps what was asked. Unexpected boxes get the fallback answer.
class ScriptedMessageBoxes
{
public:
    ScriptedMessageBoxes()
    {
        ZMessageBoxes::setHandler([this](const ZMessageBoxes::Request &r) {
            m_asked.append(r);
            // What happens while a person reads the box (a modal box runs
            // the event loop meanwhile).
            if (m_whileAsked) {
                const std::function<void()> action = std::move(m_whileAsked);
                m_whileAsked = nullptr;
                action();
            }
            if (!m_answers.isEmpty())
                return m_answers.takeFirst();
            return m_fallback;
        });
    }
    ~ScriptedMessageBoxes() { ZMessageBoxes::setHandler({}); }

    void answer(QMessageBox::StandardButton button) { m_answers.append(button); }
    void setFallback(QMessageBox::StandardButton button) { m_fallback = button; }
    // Runs the action while the next box is open, before it is answered.
    void whileAsked(const std::function<void()> &action) { m_whileAsked = action; }
    const QList<ZMessageBoxes::Request> &asked() const { return m_asked; }
    void clear() { m_asked.clear(); }

private:
    QList<ZMessageBoxes::Request> m_asked;
    QList<QMessageBox::StandardButton> m_answers;
    QMessageBox::StandardButton m_fallback = QMessageBox::Ok;
    std::function<void()> m_whileAsked;
};
