/*
 * Checks the single-instance guard, which keeps its owner's process id in a shared memory segment,
 * takes the segment over when that owner is gone and releases it on destruction. The process ids
 * and the set of living processes are scripted, so the tests can play several processes within
 * one, while the segment itself is real. A second handle on the same key plants an owner or reads
 * what the guard wrote. The last tests go through the real Linux implementations instead.
 */
#include <QTest>
#include <QtEndian>

#include <climits>
#include <cstdint>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "app/processsingleton.h"
#include "linuxprocesslivenessimpl.h"
#include "osalpid.h"
#include "osalprocessliveness.h"
#include "scriptedpidimpl.h"
#include "scriptedprocesslivenessimpl.h"

// The guard against scripted process ids and liveness, on a real segment
// whose key belongs to this test run alone.
class TestProcessSingleton : public QObject
{
    Q_OBJECT

private:
    QString m_key;
    uint64_t m_ownPid = 42;
    std::set<uint64_t> m_alive;

    // Writes the owner id straight into the segment, as another instance would.
    static void storeOwner(QSharedMemory &segment, quint64 pid)
    {
        QVERIFY(segment.lock());
        qToLittleEndian<quint64>(pid, segment.data());
        segment.unlock();
    }

    static QByteArray firstBytes(QSharedMemory &segment)
    {
        segment.lock();
        const QByteArray bytes(static_cast<const char *>(segment.constData()), 8);
        segment.unlock();
        return bytes;
    }

private slots:
    void init()
    {
        // Process id and test name in the key keep parallel runs and different tests from sharing
        // a segment.
        m_key = QStringLiteral("ZELVANO_TEST_%1_%2").arg(getpid()).arg(QTest::currentTestFunction());
        m_ownPid = 42;
        m_alive.clear();
        // The factories use the members as they are at the moment of the call, so a test sets
        // m_ownPid before it builds the guard.
        OsalPid::setFactory([this] { return std::make_unique<ScriptedPidImpl>(m_ownPid); });
        OsalProcessLiveness::setFactory(
            [this] { return std::make_unique<ScriptedProcessLivenessImpl>(m_alive); });
    }

    void cleanup()
    {
        // An empty factory brings back the Linux implementation, as linuxHolders relies on, and
        // drops the lambdas that point to this object.
        OsalPid::setFactory({});
        OsalProcessLiveness::setFactory({});
    }

    void ownership_data()
    {
        QTest::addColumn<quint64>("stored");
        QTest::addColumn<bool>("storedAlive");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<quint64>("storedAfter");

        QTest::newRow("no owner") << quint64(0) << false << false << quint64(42);
        QTest::newRow("owner alive") << quint64(5000) << true << true << quint64(5000);
        QTest::newRow("owner gone") << quint64(5000) << false << false << quint64(42);
        // Our own id cannot belong to another running process, so it counts as a leftover even
        // though it is listed as alive.
        QTest::newRow("our own id left over") << quint64(42) << true << false << quint64(42);
        // Cut to 32 bits this id would be 7, which is not among the living, and the guard would
        // wrongly take over.
        QTest::newRow("id above 32 bits, alive") << (quint64(1) << 40 | 7) << true << true
                                                 << (quint64(1) << 40 | 7);
    }

    void ownership()
    {
        QFETCH(quint64, stored);
        QFETCH(bool, storedAlive);
        QFETCH(bool, inUse);
        QFETCH(quint64, storedAfter);

        // This handle stays attached for the whole test, so the segment outlives the guard and can
        // be read after its release.
        QSharedMemory other(m_key);
        QVERIFY(other.create(ProcessSingleton::SegmentSize));
        storeOwner(other, stored);
        if (storedAlive)
            m_alive.insert(stored);

        {
            // The guard lives in a block of its own because its destructor does the release
            // checked below.
            ProcessSingleton guard(m_key);
            QVERIFY(guard.isUsable());
            QCOMPARE(guard.storedPid(), stored);
            // The call does more than ask: if the segment is free, it stores our id. That is why
            // storedPid() is read before and after it.
            QCOMPARE(guard.alreadyInUse(), inUse);
            QCOMPARE(guard.storedPid(), storedAfter);
        }
        // Released only by a guard that took ownership.
        QCOMPARE(qFromLittleEndian<quint64>(other.constData()), inUse ? stored : quint64(0));
    }

    void pidIsLittleEndianInTheFirstEightBytes()
    {
        // Eight different bytes show both the order and that none of the upper ones is lost.
        m_ownPid = 0x0102030405060708ULL;
        ProcessSingleton guard(m_key);
        QVERIFY(!guard.alreadyInUse());
        QSharedMemory reader(m_key);
        QVERIFY(reader.attach(QSharedMemory::ReadOnly));
        QCOMPARE(reader.size(), ProcessSingleton::SegmentSize);
        QCOMPARE(firstBytes(reader), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
    }

    void firstOwnerKeepsTheSegment()
    {
        auto first = std::make_unique<ProcessSingleton>(m_key);
        QVERIFY(!first->alreadyInUse());
        m_alive.insert(42);

        // Later starts of other processes are refused and leave the owner.
        for (uint64_t pid : {43, 44}) {
            m_ownPid = pid;
            // Destroyed at the end of each round: a refused guard must leave the owner's id in
            // place when it goes.
            ProcessSingleton next(m_key);
            QVERIFY(next.alreadyInUse());
            QCOMPARE(next.storedPid(), quint64(42));
        }
        QCOMPARE(first->storedPid(), quint64(42));

        // The owner's release frees the segment for the next start.
        first.reset();
        m_ownPid = 45;
        ProcessSingleton next(m_key);
        QCOMPARE(next.storedPid(), quint64(0));
        QVERIFY(!next.alreadyInUse());
        QCOMPARE(next.storedPid(), quint64(45));
    }

    void holdersWithoutImplementation()
    {
        OsalPid::setFactory([] { return std::unique_ptr<OsalPidImplIface>(); });
        OsalProcessLiveness::setFactory([] { return std::unique_ptr<OsalProcessLivenessImplIface>(); });
        // Without an implementation the id is the largest value, which linuxLiveness below expects
        // never to count as alive.
        QCOMPARE(OsalPid().currentPid(), UINT64_MAX);
        QVERIFY(!OsalProcessLiveness().isAlive(static_cast<uint64_t>(getpid())));
    }

    void linuxHolders()
    {
        OsalPid::setFactory({});
        OsalProcessLiveness::setFactory({});
        QCOMPARE(OsalPid().currentPid(), static_cast<uint64_t>(getpid()));
        QVERIFY(OsalProcessLiveness().isAlive(static_cast<uint64_t>(getpid())));
    }

    void linuxLiveness()
    {
        const LinuxProcessLivenessImpl liveness;
        QVERIFY(liveness.isAlive(static_cast<uint64_t>(getpid())));
        // Init runs as root: for an ordinary user the probe is refused, and a
        // refusal means alive.
        QVERIFY(liveness.isAlive(1));

        const pid_t child = fork();
        // _exit ends the child without running the exit handlers and flushing the output buffers
        // it copied from the test.
        if (child == 0)
            _exit(0);
        QVERIFY(child > 0);
        int status = 0;
        // The child has to be reaped first: until then it is a zombie, which kill() still finds,
        // and it would seem alive.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(!liveness.isAlive(static_cast<uint64_t>(child)));

        // Ids that kill() would read as a group or as every process.
        QVERIFY(!liveness.isAlive(0));
        // As a 32-bit pid_t this value would turn into -1, and INT_MAX + 1 into a negative number
        // too, so the range has to be checked before the conversion.
        QVERIFY(!liveness.isAlive(UINT64_MAX));
        QVERIFY(!liveness.isAlive(static_cast<uint64_t>(INT_MAX) + 1));
    }
};

QTEST_APPLESS_MAIN(TestProcessSingleton)
#include "tst_processsingleton.moc"
