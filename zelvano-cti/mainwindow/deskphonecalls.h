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
//
// A phone cut off the network tells its calls when it is back, late and in
// any order, also after the PBX has ended them. A call the phone tells
// ringing or established after the PBX ended a call of its number that the
// phone had not told is taken for that call, late: it is not shown, unless
// the PBX tells a call of its own for it (the same caller again). A call
// being dialled is always shown: the user may just have dialled it.
//
// A call the phone tells under the id of a call it may have lost (the
// phone says so, PhoneApi::mayBeLateWord) is held back the same way, ringing
// or established, until the PBX tells a call of its own for it: its ring
// or its answer.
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

    // How the phone's call is shown: ringing, being dialled, established.
    enum class State { Ringing, Dialling, Connected };

    struct Tie
    {
        qulonglong line = NoLine;
        // A notice that repeats one still waiting: it took its place.
        bool repeated = false;
        // The notice is the PBX's word for a call of the phone not shown
        // so far: it is shown now, as state with the texts in shown.
        bool reveals = false;
        State state = State::Ringing;
        QStringList shown;
    };

    // What the window learns when the phone tells a call.
    struct PhoneTold
    {
        // The notices that were waiting for this call, in the order they
        // came.
        QList<Notice> notices;
        // The call is not shown: the PBX ended a call of its number before
        // the phone told it, and has told no call of its own for it.
        bool hidden = false;
    };

    // Forgets every call (another phone interface numbers its lines anew).
    void clear();

    // The phone's side. shown is what the window needs to show the call
    // when it was hidden and the PBX's word comes (Tie::shown).
    // holdBack: the phone's call may be the late word of an ended call
    // (PhoneApi::mayBeLateWord).
    PhoneTold phoneRings(qulonglong line, const QString &number, const QStringList &shown = {},
                         bool holdBack = false);
    PhoneTold phoneDials(qulonglong line, const QString &number, const QStringList &shown = {});
    PhoneTold phoneConnects(qulonglong line, const QString &number, const QStringList &shown = {},
                            bool holdBack = false);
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
    // Whether the line is tied to a PBX call that has not ended.
    bool isTied(qulonglong line) const;
    // Whether the line's call is not shown (PhoneTold::hidden).
    bool isHidden(qulonglong line) const;
    // The queue ("FromQ") of the ringing notice waiting on channel, if any.
    QString waitingQueue(const QString &channel) const;
    int waitingCount() const { return m_waiting.size(); }

    // One number as the phone and the PBX write it: without the PBX's
    // outside prefix "0*", with "00" for a leading "+"; the same, or a
    // national number (six digits or more) at the end of its international
    // form.
    static bool sameNumber(const QString &a, const QString &b);

private:
    struct PhoneCall
    {
        QString number;
        State state = State::Ringing;
        QString uid;
        QStringList channels;
        bool hidden = false;
        // Hidden as told under the id of a call the phone may have lost:
        // the PBX's ring shows it established too.
        bool heldBack = false;
        QStringList shown;
        bool isTied() const { return !channels.isEmpty(); }
    };

    // A call the phone has just told of, ringing or being dialled.
    PhoneTold phoneStarts(qulonglong line, const QString &number, State state, const QStringList &shown,
                          bool holdBack);
    // Hands back the waiting notices that belong to the call on line.
    QList<Notice> collect(qulonglong line);
    // Hides a call the phone has just told, tied to no PBX call, when the
    // PBX ended a call of its number that the phone never told.
    void hideIfEnded(PhoneCall &call);
    // Ties notice to the call on line and says so in result, revealing
    // the call when it was hidden.
    void tieTo(qulonglong line, const Notice &notice, Tie *result);
    static void tie(PhoneCall &call, const Notice &notice);
    qulonglong lineOnChannel(const QString &channel) const;

    QMap<qulonglong, PhoneCall> m_calls;
    QList<Notice> m_waiting;
    // The numbers of PBX calls that ended before the phone told them,
    // oldest first; each is taken by the first call of the phone it
    // explains.
    QStringList m_endedUntold;
};
