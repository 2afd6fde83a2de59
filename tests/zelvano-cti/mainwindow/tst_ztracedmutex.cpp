/*
 * Checks ZTracedMutex and ZTracedLocker through what they log: debug lines for locks and unlocks,
 * critical lines when a thread takes two locks against their rank order. Qt's message handler is
 * swapped around each test, so the messages land in two lists that the tests compare with the
 * expected text. The tests build their own mutexes with the names and ranks they need, so no main
 * window is involved.
 */
#include "mainwindow/ztracedmutex.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QTest>
#include <QThread>

namespace {

QStringList g_debug;
QStringList g_critical;

// Messages of other types, warnings among them, go neither into a list nor on to the handler that
// was installed before.
void capture(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtDebugMsg)
        g_debug << text;
    else if (type == QtCriticalMsg)
        g_critical << text;
}

} // namespace

class TestZTracedMutex : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void locksAndUnlocksAreTraced();
    void orderedNestingIsQuiet();
    void inversionIsReported_data();
    void inversionIsReported();
    void otherThreadsHoldTheirOwnLocks();

private:
    QtMessageHandler m_previous = nullptr;
};

void TestZTracedMutex::init()
{
    g_debug.clear();
    g_critical.clear();
    m_previous = qInstallMessageHandler(capture);
}

// Qt Test runs this after a failed check too, so neither the handler nor the filter rule set by
// locksAndUnlocksAreTraced() carries over into the next test.
void TestZTracedMutex::cleanup()
{
    qInstallMessageHandler(m_previous);
    QLoggingCategory::setFilterRules(QString());
}

void TestZTracedMutex::locksAndUnlocksAreTraced()
{
    ZTracedMutex layout("m_muxLineLayout", ZTracedMutex::LineLayout);
    ZTracedMutex model("m_muxExtenModel", ZTracedMutex::ExtenModel);
    // Changes the word in the unlock line only: this mutex logs "unLock()" below, while layout,
    // left as built, logs "unlock()".
    model.setUnlockWord("unLock");
    // Off unless switched on: a user's terminal stays quiet.
    model.lock("void ZPGui::g()");
    model.unlock("void ZPGui::g()");
    QCOMPARE(g_debug, QStringList());

    QLoggingCategory::setFilterRules(QStringLiteral("zelvano.locks.debug=true"));
    {
        // The inner scope ends the locker, and so writes the unlock line, before model is locked;
        // the comparison below depends on that order.
        ZTracedLocker locker(layout, "void ZPGui::f()");
    }
    model.lock("void ZPGui::g()");
    model.unlock("void ZPGui::g()");
    QCOMPARE(g_debug, (QStringList{"void ZPGui::f() m_muxLineLayout.lock()", "void ZPGui::f() m_muxLineLayout.unlock()",
                                   "void ZPGui::g() m_muxExtenModel.lock()", "void ZPGui::g() m_muxExtenModel.unLock()"}));
}

void TestZTracedMutex::orderedNestingIsQuiet()
{
    ZTracedMutex calls("m_muxZctiCalls", ZTracedMutex::ZctiCalls);
    ZTracedMutex balloons("m_muxBaloonMsgMap", ZTracedMutex::BaloonMsgMap);
    ZTracedMutex incoming("m_muxIncomingCallLinesMap", ZTracedMutex::IncomingCallLinesMap);
    ZTracedMutex layout("m_muxLineLayout", ZTracedMutex::LineLayout);
    ZTracedMutex model("m_muxExtenModel", ZTracedMutex::ExtenModel);
    ZTracedMutex status("m_muxExtenStatusMap", ZTracedMutex::ExtenStatusMap);
    {
        ZTracedLocker a(calls, "f");
        ZTracedLocker b(balloons, "f");
        ZTracedLocker c(incoming, "f");
        ZTracedLocker d(layout, "f");
    }
    {
        // The first four locks are released by now, so this checks model before status alone and
        // says nothing of an order between the two groups.
        ZTracedLocker a(model, "g");
        ZTracedLocker b(status, "g");
    }
    // One after the other, never together, in any order.
    { ZTracedLocker a(layout, "h"); }
    { ZTracedLocker b(incoming, "h"); }
    QVERIFY2(g_critical.isEmpty(), qPrintable(g_critical.join('\n')));
}

void TestZTracedMutex::inversionIsReported_data()
{
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("inner");
    // Each row holds the first rank while asking for the second, the reverse of an order that
    // orderedNestingIsQuiet() accepts: there incoming is taken before layout, here layout comes
    // first.
    QTest::newRow("line layout before ringing widgets") << int(ZTracedMutex::LineLayout) << int(ZTracedMutex::IncomingCallLinesMap);
    QTest::newRow("ringing widgets before balloons") << int(ZTracedMutex::IncomingCallLinesMap) << int(ZTracedMutex::BaloonMsgMap);
    QTest::newRow("status map before model") << int(ZTracedMutex::ExtenStatusMap) << int(ZTracedMutex::ExtenModel);
    QTest::newRow("line layout before CTI calls") << int(ZTracedMutex::LineLayout) << int(ZTracedMutex::ZctiCalls);
}

void TestZTracedMutex::inversionIsReported()
{
    QFETCH(int, outer);
    QFETCH(int, inner);
    ZTracedMutex first("outer", ZTracedMutex::Rank(outer));
    ZTracedMutex second("inner", ZTracedMutex::Rank(inner));
    {
        ZTracedLocker a(first, "void ZPGui::f()");
        ZTracedLocker b(second, "void ZPGui::f()");
    }
    QCOMPARE(g_critical, QStringList{"Lock order: void ZPGui::f() locks inner while holding outer"});

    // Released locks are forgotten: the right order afterwards is quiet.
    g_critical.clear();
    {
        // The same two mutexes, now nested the other way round. Were first still recorded as held
        // from the block above, locking second here would be reported again.
        ZTracedLocker b(second, "g");
        ZTracedLocker a(first, "g");
    }
    QVERIFY(g_critical.isEmpty());
}

void TestZTracedMutex::otherThreadsHoldTheirOwnLocks()
{
    ZTracedMutex layout("m_muxLineLayout", ZTracedMutex::LineLayout);
    ZTracedMutex incoming("m_muxIncomingCallLinesMap", ZTracedMutex::IncomingCallLinesMap);
    ZTracedLocker held(layout, "main");
    // The worker takes incoming while the main thread holds layout, a pair that
    // inversionIsReported() expects to be reported within one thread. It locks a different mutex
    // from the held one, so it does not block.
    QThread *thread = QThread::create([&incoming] { ZTracedLocker locker(incoming, "worker"); });
    thread->start();
    // The thread has to be finished before it is deleted, and before g_critical is read, since its
    // messages would be added from the worker.
    QVERIFY(thread->wait(TestWaits::kEventMs));
    delete thread;
    QVERIFY(g_critical.isEmpty());
}

QTEST_GUILESS_MAIN(TestZTracedMutex)
#include "tst_ztracedmutex.moc"
