#include "mainwindow/deskphonecalls.h"

namespace {

QString comparable(QString number)
{
    number.remove(QLatin1String("0*"));
    number = number.trimmed();
    if (number.startsWith(QLatin1Char('+')))
        number.replace(0, 1, QStringLiteral("00"));
    return number;
}

bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

bool DeskPhoneCalls::sameNumber(const QString &a, const QString &b)
{
    const QString x = comparable(a);
    const QString y = comparable(b);
    if (x.isEmpty() || y.isEmpty())
        return false;
    if (x == y)
        return true;
    const QString &shorter = x.size() < y.size() ? x : y;
    const QString &longer = x.size() < y.size() ? y : x;
    // Extensions and service codes are shorter: they match whole only.
    return shorter.size() >= 6 && allDigits(shorter) && allDigits(longer) && longer.endsWith(shorter);
}

void DeskPhoneCalls::clear()
{
    m_calls.clear();
    m_waiting.clear();
    m_endedUntold.clear();
}

DeskPhoneCalls::PhoneTold DeskPhoneCalls::phoneRings(qulonglong line, const QString &number,
                                                     const QStringList &shown, bool holdBack)
{
    return phoneStarts(line, number, State::Ringing, shown, holdBack);
}

DeskPhoneCalls::PhoneTold DeskPhoneCalls::phoneDials(qulonglong line, const QString &number,
                                                     const QStringList &shown)
{
    return phoneStarts(line, number, State::Dialling, shown, false);
}

DeskPhoneCalls::PhoneTold DeskPhoneCalls::phoneStarts(qulonglong line, const QString &number, State state,
                                                      const QStringList &shown, bool holdBack)
{
    PhoneCall call;
    call.number = number;
    call.state = state;
    call.shown = shown;
    m_calls.insert(line, call);
    PhoneTold told;
    told.notices = collect(line);
    PhoneCall &added = m_calls[line];
    if (state == State::Ringing && !added.isTied()) {
        if (holdBack)
            added.hidden = added.heldBack = true;
        else
            hideIfEnded(added);
    }
    told.hidden = added.hidden;
    return told;
}

DeskPhoneCalls::PhoneTold DeskPhoneCalls::phoneConnects(qulonglong line, const QString &number,
                                                        const QStringList &shown, bool holdBack)
{
    auto it = m_calls.find(line);
    const bool known = it != m_calls.end();
    if (!known) {
        // Established without ringing or dialling here first (picked up
        // elsewhere, a parked call taken back).
        it = m_calls.insert(line, PhoneCall());
        it->number = number;
    }
    it->state = State::Connected;
    if (!shown.isEmpty())
        it->shown = shown;
    PhoneTold told;
    told.notices = collect(line);
    PhoneCall &call = m_calls[line];
    if (call.isTied())
        // The PBX has told of it: it is a call of its own.
        call.hidden = false;
    else if (!known && holdBack)
        call.hidden = call.heldBack = true;
    else if (!known)
        hideIfEnded(call);
    told.hidden = call.hidden;
    return told;
}

void DeskPhoneCalls::hideIfEnded(PhoneCall &call)
{
    for (int i = 0; i < m_endedUntold.size(); ++i) {
        if (sameNumber(m_endedUntold.at(i), call.number)) {
            m_endedUntold.removeAt(i);
            call.hidden = true;
            return;
        }
    }
}

void DeskPhoneCalls::phoneEnds(qulonglong line)
{
    m_calls.remove(line);
}

bool DeskPhoneCalls::isRinging(qulonglong line) const
{
    const auto it = m_calls.constFind(line);
    return it != m_calls.cend() && it->state == State::Ringing;
}

bool DeskPhoneCalls::isTied(qulonglong line) const
{
    const auto it = m_calls.constFind(line);
    return it != m_calls.cend() && it->isTied();
}

bool DeskPhoneCalls::isHidden(qulonglong line) const
{
    const auto it = m_calls.constFind(line);
    return it != m_calls.cend() && it->hidden;
}

QString DeskPhoneCalls::waitingQueue(const QString &channel) const
{
    for (const Notice &notice : m_waiting) {
        if (notice.kind == Notice::Ringing && notice.channels.value(0) == channel)
            return notice.queue;
    }
    return QString();
}

void DeskPhoneCalls::tieTo(qulonglong line, const Notice &notice, Tie *result)
{
    PhoneCall &call = m_calls[line];
    tie(call, notice);
    result->line = line;
    result->repeated = false;
    if (call.hidden) {
        call.hidden = false;
        result->reveals = true;
        result->state = call.state;
        result->shown = call.shown;
    }
}

void DeskPhoneCalls::tie(PhoneCall &call, const Notice &notice)
{
    call.uid = notice.uid;
    for (const QString &channel : notice.channels) {
        if (!channel.isEmpty() && !call.channels.contains(channel))
            call.channels << channel;
    }
}

qulonglong DeskPhoneCalls::lineOnChannel(const QString &channel) const
{
    if (channel.isEmpty())
        return NoLine;
    for (auto it = m_calls.cbegin(); it != m_calls.cend(); ++it) {
        if (it->channels.contains(channel))
            return it.key();
    }
    return NoLine;
}

QList<DeskPhoneCalls::Notice> DeskPhoneCalls::collect(qulonglong line)
{
    QList<Notice> found;
    PhoneCall &call = m_calls[line];
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        bool ours;
        if (call.isTied())
            ours = call.channels.contains(it->channels.value(0));
        else
            // A call the user dials never rings here: only an answer is its.
            ours = sameNumber(it->number, call.number)
                   && (it->kind == Notice::Answered || call.state != State::Dialling);
        if (ours) {
            tie(call, *it);
            found << *it;
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

DeskPhoneCalls::Tie DeskPhoneCalls::ringing(const Notice &notice)
{
    Tie result;
    const QString channel = notice.channels.value(0);
    const qulonglong tied = lineOnChannel(channel);
    if (tied != NoLine) {
        PhoneCall &call = m_calls[tied];
        if (notice.uid.isEmpty() || call.uid.isEmpty() || notice.uid == call.uid) {
            result.line = tied;
            return result;
        }
        // Another call on the channel of a call whose end never came: that
        // tie is over.
        call.channels.clear();
        call.uid.clear();
    }
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->kind == Notice::Ringing && it->channels.value(0) == channel) {
            result.repeated = notice.uid.isEmpty() || it->uid.isEmpty() || notice.uid == it->uid;
            m_waiting.erase(it);
            break;
        }
    }
    // The first call still ringing with that number and no PBX call of its
    // own: a held call from the same number is not it. A call shown comes
    // before one hidden as the late word of an ended call.
    for (const bool hidden : {false, true}) {
        for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
            if (it->hidden == hidden && it->state == State::Ringing && !it->isTied()
                && sameNumber(it->number, notice.number)) {
                tieTo(it.key(), notice, &result);
                return result;
            }
        }
    }
    // A call held back that the phone told established only (picked up on
    // the handset): the PBX's ring makes it a new call too.
    for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
        if (it->heldBack && it->hidden && it->state == State::Connected && !it->isTied()
            && sameNumber(it->number, notice.number)) {
            tieTo(it.key(), notice, &result);
            return result;
        }
    }
    m_waiting << notice;
    return result;
}

DeskPhoneCalls::Tie DeskPhoneCalls::answered(const Notice &notice)
{
    Tie result;
    const QString channel = notice.channels.value(0);
    const qulonglong tied = lineOnChannel(channel);
    if (tied != NoLine) {
        tie(m_calls[tied], notice);
        result.line = tied;
        return result;
    }
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->kind == Notice::Answered && it->channels.value(0) == channel) {
            result.repeated = notice.uid == it->uid;
            m_waiting.erase(it);
            break;
        }
    }
    // A call of the phone with that number and no PBX call of its own,
    // the one in conversation first, one shown before one hidden.
    qulonglong best = NoLine;
    for (const bool hidden : {false, true}) {
        for (const State state : {State::Connected, State::Dialling, State::Ringing}) {
            for (auto it = m_calls.cbegin(); it != m_calls.cend() && best == NoLine; ++it) {
                if (it->hidden == hidden && it->state == state && !it->isTied()
                    && sameNumber(it->number, notice.number))
                    best = it.key();
            }
        }
    }
    if (best != NoLine) {
        tieTo(best, notice, &result);
        return result;
    }
    m_waiting << notice;
    return result;
}

qulonglong DeskPhoneCalls::ended(const QString &channel, QList<Notice> *waiting)
{
    QString untoldNumber;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (!channel.isEmpty() && it->channels.contains(channel)) {
            untoldNumber = it->number;
            if (waiting)
                *waiting << *it;
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    const qulonglong line = lineOnChannel(channel);
    if (line == NoLine && !untoldNumber.isEmpty()) {
        // The phone may still tell it, late: that call is not shown
        // (hideIfEnded). A call the phone never tells at all (switched
        // off, in do-not-disturb) only has the next call of its number
        // wait for the PBX's word.
        static constexpr int MaxEndedUntold = 64;
        if (m_endedUntold.size() >= MaxEndedUntold)
            m_endedUntold.removeFirst();
        m_endedUntold << untoldNumber;
    }
    m_calls.remove(line);
    return line;
}
