#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The user's own calls in desk-phone mode as the phone and the PBX each
// tell them, tied to each other. The phone's callbacks give a call its line
// (the phone's call id is behind it); the PBX's notices give it its
// channels, uid and queue. The two come in any order and neither waits for
// the other: a notice whose call the phone has not told yet is kept here
// and handed back when the phone's callback comes.
//
// A line tied to one PBX call never takes another call's notices, and a
// ringing notice only goes to a call that still rings: a number shared by
// two calls (a switchboard calling again while its first call is held) is
// told apart by what each side has already tied. A PBX call is known by its
// channels: the channel of the own extension's leg names one call for as
// long as it lasts, while a uid can be shared by the legs of one caller.
class DeskPhoneCalls
{
public:
    static constexpr qulonglong NoLine = 99999999;

    struct Notice
    {
        enum Kind { Ringing, Answered };
        Kind kind = Ringing;
        QString uid;
        // The own extension's channel first, then the other party's (an
        // answered call's).
        QStringList channels;
        // The other party as the PBX writes it.
        QString number;
        // The queue the call came through (a ringing notice's "FromQ").
        QString queue;
        // What the window needs to show the notice when it is handed back.
        QStringList args;
    };

    struct Tie
    {
        qulonglong line = NoLine;
        // A notice that repeats one still waiting: it took its place.
        bool repeated = false;
    };

    // Forgets every call (another phone interface numbers its lines anew).
    void clear();

    // The phone's side: each hands back the notices that were waiting for
    // this call, in the order they came.
    QList<Notice> phoneRings(qulonglong line, const QString &number);
    QList<Notice> phoneDials(qulonglong line, const QString &number);
    QList<Notice> phoneConnects(qulonglong line, const QString &number);
    void phoneEnds(qulonglong line);

    // The PBX's side: the line of the notice's call when the phone has told
    // it, else NoLine and the notice waits.
    Tie ringing(const Notice &notice);
    Tie answered(const Notice &notice);
    // The line tied to the PBX call on channel (NoLine when none); the call
    // is over on both sides for this class: its line and its waiting
    // notices are forgotten, the notices handed back in waiting.
    qulonglong ended(const QString &channel, QList<Notice> *waiting);

    // Whether the line's call still rings on the phone.
    bool isRinging(qulonglong line) const;
    // The queue ("FromQ") of the ringing notice waiting on channel, if any.
    QString waitingQueue(const QString &channel) const;
    int waitingCount() const { return m_waiting.size(); }

    // One number as the phone and the PBX write it: without the PBX's
    // outside prefix "0*", with "00" for a leading "+"; the same, or a
    // national number (six digits or more) at the end of its international
    // form.
    static bool sameNumber(const QString &a, const QString &b);

private:
    enum class State { Ringing, Dialling, Connected };

    struct PhoneCall
    {
        QString number;
        State state = State::Ringing;
        QString uid;
        QStringList channels;
        bool isTied() const { return !channels.isEmpty(); }
    };

    // A call the phone has just told of, ringing or being dialled.
    QList<Notice> phoneStarts(qulonglong line, const QString &number, State state);
    // Hands back the waiting notices that belong to the call on line.
    QList<Notice> collect(qulonglong line);
    static void tie(PhoneCall &call, const Notice &notice);
    qulonglong lineOnChannel(const QString &channel) const;

    QMap<qulonglong, PhoneCall> m_calls;
    QList<Notice> m_waiting;
};
