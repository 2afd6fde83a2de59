#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>

#include "settings/zmessageboxes.h"

#include <functional>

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

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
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
