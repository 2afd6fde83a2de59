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
}

QList<DeskPhoneCalls::Notice> DeskPhoneCalls::phoneRings(qulonglong line, const QString &number)
{
    return phoneStarts(line, number, State::Ringing);
}

QList<DeskPhoneCalls::Notice> DeskPhoneCalls::phoneDials(qulonglong line, const QString &number)
{
    return phoneStarts(line, number, State::Dialling);
}

QList<DeskPhoneCalls::Notice> DeskPhoneCalls::phoneStarts(qulonglong line, const QString &number, State state)
{
    PhoneCall call;
    call.number = number;
    call.state = state;
    m_calls.insert(line, call);
    return collect(line);
}

QList<DeskPhoneCalls::Notice> DeskPhoneCalls::phoneConnects(qulonglong line, const QString &number)
{
    auto it = m_calls.find(line);
    if (it == m_calls.end()) {
        // Established without ringing or dialling here first (picked up
        // elsewhere, a parked call taken back).
        it = m_calls.insert(line, PhoneCall());
        it->number = number;
    }
    it->state = State::Connected;
    return collect(line);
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

QString DeskPhoneCalls::waitingQueue(const QString &channel) const
{
    for (const Notice &notice : m_waiting) {
        if (notice.kind == Notice::Ringing && notice.channels.value(0) == channel)
            return notice.queue;
    }
    return QString();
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
    // own: a held call from the same number is not it.
    for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
        if (it->state == State::Ringing && !it->isTied() && sameNumber(it->number, notice.number)) {
            tie(*it, notice);
            result.line = it.key();
            result.repeated = false;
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
    // the one in conversation first.
    qulonglong best = NoLine;
    for (const State state : {State::Connected, State::Dialling, State::Ringing}) {
        for (auto it = m_calls.cbegin(); it != m_calls.cend() && best == NoLine; ++it) {
            if (it->state == state && !it->isTied() && sameNumber(it->number, notice.number))
                best = it.key();
        }
    }
    if (best != NoLine) {
        tie(m_calls[best], notice);
        result.line = best;
        result.repeated = false;
        return result;
    }
    m_waiting << notice;
    return result;
}

qulonglong DeskPhoneCalls::ended(const QString &channel, QList<Notice> *waiting)
{
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (!channel.isEmpty() && it->channels.contains(channel)) {
            if (waiting)
                *waiting << *it;
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    const qulonglong line = lineOnChannel(channel);
    m_calls.remove(line);
    return line;
}
