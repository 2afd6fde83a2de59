/*
 * Starts a SIP server, sound and the engine for the call tests, and has baresip place calls to
 * that engine. startAll() has to succeed before the call helpers, which use m_bed, m_engine and
 * the spies without a null check. settle() then runs between test functions and stopAll() ends the
 * run. The helpers note signal counts before they act and wait for a higher one, so what an
 * earlier call recorded is not taken for the new call.
 */
#include "softphonecase.h"

#include "baresipcontrol.h"
#include "orxqtengine.h"
#include "testwaits.h"

#include <QTest>

using namespace SoftphoneTestBed;

bool SoftphoneCase::startAll(const QString &mic, const QString &speaker, const QString &ring)
{
    m_bed = std::make_unique<Bed>();
    if (!m_bed->startSound() || !m_bed->startKamailio() || !m_bed->writeOrxIni(mic, speaker, ring)) {
        m_reason = m_bed->reason();
        return false;
    }
    m_engine = std::make_unique<ZPEngine>(&m_serviceCodes);
    m_incoming = std::make_unique<QSignalSpy>(m_engine.get(), &ZPEngine::sigIncomingAudioCall);
    m_established = std::make_unique<QSignalSpy>(m_engine.get(), &ZPEngine::sigCallEstablished);
    m_terminated = std::make_unique<QSignalSpy>(m_engine.get(), &ZPEngine::sigCallTerminated);
    m_notices = std::make_unique<QSignalSpy>(m_engine.get(), &ZPEngine::sigNotify);
    m_errors = std::make_unique<QSignalSpy>(m_engine.get(), &ZPEngine::sigError);
    // Attached before init(), so a registration reported while init() still runs is counted too.
    QSignalSpy registered(m_engine.get(), &ZPEngine::sigRegistrationOk);
    if (!m_engine->isStarted() || !m_engine->init()) {
        m_reason = QStringLiteral("the wrapper did not start");
        return false;
    }
    if (!QTest::qWaitFor([&]() { return !registered.isEmpty(); }, TestWaits::kEventMs)) {
        m_reason = QStringLiteral("no registration");
        return false;
    }
    return true;
}

void SoftphoneCase::stopAll()
{
    // The reverse of startAll(): the spies go before the engine they watch, the engine before its
    // bed. After a start that failed half way, resetting the empty pointers does nothing.
    m_incoming.reset();
    m_established.reset();
    m_terminated.reset();
    m_notices.reset();
    m_errors.reset();
    m_engine.reset();
    m_bed.reset();
}

bool SoftphoneCase::settle()
{
    if (m_bed)
        m_bed->stopBaresip();
    // An engine implies all five spies, since startAll() makes them together, so the clear() calls
    // below need no check.
    if (!m_engine)
        return true;
    m_engine->stopRinging();
    m_engine->stopCallNotice();
    // Kept rather than returned at once: the spies are cleared even when a line stays busy.
    const bool free = QTest::qWaitFor([&]() { return m_engine->getNumberOfFreeLines() == 10; }, TestWaits::kEventMs);
    // The engine posts a call's last reports before it frees the line, and
    // keeps the line from new calls until they have been handed over here:
    // handed over now, they neither reach the next test's spies nor send its
    // first call to another line.
    QCoreApplication::sendPostedEvents();
    m_incoming->clear();
    m_established->clear();
    m_terminated->clear();
    m_notices->clear();
    m_errors->clear();
    return free;
}

QString SoftphoneCase::reason() const
{
    return m_reason + (m_bed ? QLatin1Char('\n') + m_bed->diagnostics() : QString());
}

int SoftphoneCase::callFromBaresip()
{
    const int before = m_incoming->count();
    if (!m_bed->control()->command(QStringLiteral("dial"), QStringLiteral("sip:100@%1").arg(QLatin1String(kRegistrarIp))))
        return -1;
    if (!QTest::qWaitFor([&]() { return m_incoming->count() > before; }, TestWaits::kEventMs))
        return -1;
    return static_cast<int>(m_incoming->last().at(0).toULongLong());
}

int SoftphoneCase::establishedCallFromBaresip()
{
    const int line = callFromBaresip();
    if (line < 0)
        return -1;
    const int before = m_established->count();
    // Taken before the answer: with one event already seen, waitEvent() is asked for 2.
    const int calls = m_bed->control()->eventCount(QStringLiteral("CALL_ESTABLISHED"));
    if (m_engine->answerAudioCall(line) != 0)
        return -1;
    if (!QTest::qWaitFor([&]() { return m_established->count() > before; }, TestWaits::kEventMs))
        return -1;
    if (m_bed->control()->waitEvent(QStringLiteral("CALL_ESTABLISHED"), TestWaits::kEventMs, calls + 1).isEmpty())
        return -1;
    // A call established on another line counts as a failure.
    return m_established->last().at(0).toInt() == line ? line : -1;
}

QStringList SoftphoneCase::inputNames(int outputId) const
{
    QMap<int, QString> inputs = connections(m_engine->engine()).value(outputId);
    // The map also may hold the output under its own id, which is no input.
    inputs.remove(outputId);
    return inputs.values();
}

bool SoftphoneCase::tonePlaysOn(const QString &file, int outputId) const
{
    for (const QString &name : inputNames(outputId)) {
        // The slash makes the whole file name match: "ring.wav" fits "/x/ring.wav" but not
        // "/x/myring.wav".
        if (name.endsWith(QLatin1Char('/') + file))
            return true;
    }
    return false;
}
