// The headset event bridge with the scripted headset kit: each of the kit's
// events becomes its signal (or none) and its record is deleted once.
#include "devices/myspokesintegration.h"
#include "scriptedspokes.h"
#include "spokes.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <thread>

namespace {

// Raised by Counted records only. The test with a second thread sends plain records, so this int
// is touched from the test's thread alone and needs no lock.
int g_deleted = 0;

// A record of the kit's kind that counts its deletion.
template <class Args>
struct Counted : Args
{
    // The override compiles only because the base destructor is virtual; for the same reason a
    // delete through the base pointer ends up here and is counted.
    ~Counted() override { ++g_deleted; }
};

using Delivery = std::function<void(ISpokesEvents *)>;

// Packs a handler and an optional fill step into a function that can be stored in a data row. The
// record is made when the event is delivered, not when the row is built, so rows that are never
// run allocate none. Callers that pass a lambda must name Args, as it can't be deduced from one.
template <class Args>
Delivery deliver(void (ISpokesEvents::*handler)(Args *), std::function<void(Args *)> fill = {})
{
    return [handler, fill](ISpokesEvents *sink) {
        auto *record = new Counted<Args>();
        // Calling an empty std::function would throw, and rows without fields to set pass none.
        if (fill)
            fill(record);
        (sink->*handler)(record);
    };
}

// For the handlers that take a bare EventArgs, where there is no field to fill.
Delivery plain(void (ISpokesEvents::*handler)(EventArgs *))
{
    return deliver<EventArgs>(handler);
}

// Only the pointer to the name is captured, so the text must live until the row has run; the rows
// pass string literals. The audio state is the same for every button, which leaves the name as the
// only difference between these rows.
Delivery button(const char *name)
{
    return deliver<ButtonPressArgs>(&ISpokesEvents::Spokes_ButtonPressed, [name](ButtonPressArgs *args) {
        args->buttonName = name;
        args->audioStateName = "AudioState_MonoOn";
    });
}

} // namespace

// Lets a Delivery travel in a QVariant, which the "event" column of the data table and QFETCH rely
// on.
Q_DECLARE_METATYPE(Delivery)

class TestMySpokesIntegration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eventBecomesSignal_data();
    void eventBecomesSignal();
    void muteChangesAreKept();
    void eventsFromTheKitsThreadArriveQueued();
    void registersWithTheKitAndDestroysIt();

private:
    // Made anew for each test function and each data row, so no mute state or connection is
    // carried over.
    std::unique_ptr<MySpokesIntegration> m_bridge;
};

void TestMySpokesIntegration::initTestCase()
{
    qRegisterMetaType<Delivery>();
    // Has to come before init() makes the first bridge, as the tests reach the bridge's kit
    // through ScriptedSpokes::current().
    ScriptedSpokes::install(true, "Plantronics Blackwire 5220");
}

void TestMySpokesIntegration::init()
{
    // QTest calls init() before every data row as well, so each row counts its deletions from
    // zero.
    g_deleted = 0;
    m_bridge = std::make_unique<MySpokesIntegration>();
}

void TestMySpokesIntegration::cleanup()
{
    // Finds the pointer already empty after registersWithTheKitAndDestroysIt(), where the reset
    // does nothing.
    m_bridge.reset();
}

// Each row holds an event, the one signal it must raise and that signal's arguments. With an empty
// signal name the arguments are not looked at, since no spy gets as far as that comparison.
void TestMySpokesIntegration::eventBecomesSignal_data()
{
    QTest::addColumn<Delivery>("event");
    QTest::addColumn<QString>("signal");   // empty: no signal at all
    QTest::addColumn<QVariantList>("arguments");

    const QVariantList none;
    QTest::newRow("taken off") << plain(&ISpokesEvents::Spokes_TakenOff) << "sigHeadsetTakenOff" << none;
    QTest::newRow("put on") << plain(&ISpokesEvents::Spokes_PutOn) << "sigHeadsetPutOn" << none;
    QTest::newRow("near") << plain(&ISpokesEvents::Spokes_Near) << QString() << none;
    QTest::newRow("far") << plain(&ISpokesEvents::Spokes_Far) << QString() << none;
    QTest::newRow("in range") << plain(&ISpokesEvents::Spokes_InRange) << QString() << none;
    QTest::newRow("out of range") << plain(&ISpokesEvents::Spokes_OutOfRange) << QString() << none;
    QTest::newRow("docked") << plain(&ISpokesEvents::Spokes_Docked) << QString() << none;
    QTest::newRow("undocked") << plain(&ISpokesEvents::Spokes_UnDocked) << QString() << none;
    QTest::newRow("mobile caller id") << plain(&ISpokesEvents::Spokes_MobileCallerId) << QString() << none;
    QTest::newRow("on mobile call") << plain(&ISpokesEvents::Spokes_OnMobileCall) << QString() << none;
    QTest::newRow("not on mobile call") << plain(&ISpokesEvents::Spokes_NotOnMobileCall) << QString() << none;
    QTest::newRow("serial number") << plain(&ISpokesEvents::Spokes_SerialNumber) << QString() << none;
    QTest::newRow("call answered")
        << deliver<CallAnsweredArgs>(&ISpokesEvents::Spokes_CallAnswered, [](CallAnsweredArgs *a) { a->callId = 3; })
        << "sigCallAnswered" << QVariantList{qulonglong(3)};
    QTest::newRow("call ended")
        << deliver<CallEndedArgs>(&ISpokesEvents::Spokes_CallEnded, [](CallEndedArgs *a) { a->callId = 3; })
        << "sigHangup" << QVariantList{qulonglong(3)};
    // Widened with its sign, -1 becomes 18446744073709551615; going through an unsigned 32-bit
    // value would give 4294967295 and fail the row.
    QTest::newRow("call ended, negative id widened with its sign")
        << deliver<CallEndedArgs>(&ISpokesEvents::Spokes_CallEnded, [](CallEndedArgs *a) { a->callId = -1; })
        << "sigHangup" << QVariantList{qulonglong(-1LL)};
    QTest::newRow("call switched") << plain(&ISpokesEvents::Spokes_CallSwitched) << QString() << none;
    QTest::newRow("on call") << deliver<OnCallArgs>(&ISpokesEvents::Spokes_OnCall) << QString() << none;
    QTest::newRow("not on call") << plain(&ISpokesEvents::Spokes_NotOnCall) << QString() << none;
    // Covers switching on only; the way back to unmuted is checked in muteChangesAreKept().
    QTest::newRow("mute on")
        << deliver<MuteChangedArgs>(&ISpokesEvents::Spokes_MuteChanged, [](MuteChangedArgs *a) { a->mute = true; })
        << "sigMuteChanged" << QVariantList{true};
    QTest::newRow("line active changed")
        << deliver<LineActiveChangedArgs>(&ISpokesEvents::Spokes_LineActiveChanged) << QString() << none;
    QTest::newRow("attached")
        << deliver<AttachedArgs>(&ISpokesEvents::Spokes_Attached,
                                 [](AttachedArgs *a) { a->deviceName = "Plantronics Blackwire 5220"; })
        << "sigHeadsetAttached" << QVariantList{QStringLiteral("Plantronics Blackwire 5220")};
    QTest::newRow("detached") << plain(&ISpokesEvents::Spokes_Detached) << "sigHeadsetDetached" << none;
    QTest::newRow("capabilities changed") << plain(&ISpokesEvents::Spokes_CapabilitiesChanged) << QString() << none;
    QTest::newRow("multiline state changed")
        << plain(&ISpokesEvents::Spokes_MultiLineStateChanged) << QString() << none;
    QTest::newRow("battery level changed") << plain(&ISpokesEvents::Spokes_BatteryLevelChanged) << QString() << none;
    QTest::newRow("proximity unknown") << plain(&ISpokesEvents::Spokes_ProximityUnknown) << QString() << none;
    QTest::newRow("proximity enabled") << plain(&ISpokesEvents::Spokes_ProximityEnabled) << QString() << none;
    QTest::newRow("proximity disabled") << plain(&ISpokesEvents::Spokes_ProximityDisabled) << QString() << none;
    QTest::newRow("connector connected") << plain(&ISpokesEvents::Spokes_Connected) << QString() << none;
    QTest::newRow("connector disconnected") << plain(&ISpokesEvents::Spokes_Disconnected) << QString() << none;
    QTest::newRow("volume up button") << button("HeadsetButton_VolumeUp") << "sigVolumeUpButtonPressed" << none;
    QTest::newRow("volume down button") << button("HeadsetButton_VolumeDown") << "sigVolumeDownButtonPressed" << none;
    // This name begins with the whole name of the row above yet raises nothing, so the bridge
    // can't match button names by their beginning.
    QTest::newRow("volume down held") << button("HeadsetButton_VolumeDownHeld") << QString() << none;
    // The button press alone gives no signal; sigMuteChanged comes from the MuteChanged event.
    QTest::newRow("mute button") << button("HeadsetButton_Mute") << QString() << none;
    QTest::newRow("talk button") << button("HeadsetButton_Talk") << QString() << none;
    QTest::newRow("base button")
        << deliver<BaseButtonPressArgs>(&ISpokesEvents::Spokes_BaseButtonPressed,
                                        [](BaseButtonPressArgs *a) { a->buttonCode = 7; })
        << QString() << none;
    QTest::newRow("call requested")
        << deliver<CallRequestedArgs>(&ISpokesEvents::Spokes_CallRequested,
                                      [](CallRequestedArgs *a) { a->contact = "Mario Rossi"; })
        << QString() << none;
}

// Spies on all of the bridge's own signals, delivers one event and checks that the expected signal
// came once and the others stayed silent. A misspelled name in a row can't pass unnoticed if the
// event does raise a signal: that signal's spy is then not empty.
void TestMySpokesIntegration::eventBecomesSignal()
{
    QFETCH(Delivery, event);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);

    // One spy on each of the bridge's signals.
    const QMetaObject *meta = m_bridge->metaObject();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList names;
    // Starting at methodOffset() leaves out what QObject declares, such as destroyed().
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        // spies and names grow together, so one index serves both in the loop below.
        spies.push_back(std::make_unique<QSignalSpy>(m_bridge.get(), method));
        names << QString::fromLatin1(method.name());
    }
    // Guards the table: a signal added to the bridge fails here until this number is raised and
    // the rows are looked at again. A signal with default arguments would count more than once, as
    // moc lists each shorter form.
    QCOMPARE(names.size(), 10);

    // A direct call in the test's own thread, so the results can be checked right after it without
    // an event loop.
    event(ScriptedSpokes::current()->sink());

    // 0 would mean a leaked record, 2 a double delete.
    QCOMPARE(g_deleted, 1);
    for (size_t i = 0; i < spies.size(); ++i) {
        const QString name = names.at(static_cast<int>(i));
        if (name != signal) {
            QVERIFY2(spies[i]->isEmpty(), qPrintable(name));
            continue;
        }
        QCOMPARE(spies[i]->count(), 1);
        QCOMPARE(spies[i]->at(0), arguments);
    }
    // No row expects this signal, so the loop only ever checks its silence; this line makes sure
    // that it was among those watched.
    QCOMPARE(names.contains(QStringLiteral("sigStartCallButtonPressed")), true);
}

void TestMySpokesIntegration::muteChangesAreKept()
{
    QVERIFY(!m_bridge->isMuted());
    QSignalSpy muted(m_bridge.get(), &MySpokesIntegration::sigMuteChanged);
    ISpokesEvents *sink = ScriptedSpokes::current()->sink();
    // Handed over to the bridge, which deletes it; the test must not touch it after the call.
    auto *on = new MuteChangedArgs();
    on->mute = true;
    sink->Spokes_MuteChanged(on);
    QVERIFY(m_bridge->isMuted());
    // A new record's mute is false, so this one switches muting off.
    sink->Spokes_MuteChanged(new MuteChangedArgs());
    QCOMPARE(muted.count(), 2);
    QCOMPARE(muted.at(0).at(0).toBool(), true);
    QCOMPARE(muted.at(1).at(0).toBool(), false);
    QVERIFY(!m_bridge->isMuted());
}

// The kit reports from a thread of its own: a receiver in this thread gets
// the signals queued, in order, and the mute flag is seen at once.
void TestMySpokesIntegration::eventsFromTheKitsThreadArriveQueued()
{
    QObject receiver;
    QList<qulonglong> answered;
    QList<bool> mutes;
    // The receiver as context object decides the thread: it lives in this one, so the lambdas run
    // here and the lists need no lock.
    connect(m_bridge.get(), &MySpokesIntegration::sigCallAnswered, &receiver,
            [&](qulonglong line) { answered << line; });
    connect(m_bridge.get(), &MySpokesIntegration::sigMuteChanged, &receiver, [&](bool mute) { mutes << mute; });
    ISpokesEvents *sink = ScriptedSpokes::current()->sink();
    std::thread kit([sink]() {
        for (int i = 0; i < 50; ++i) {
            auto *answer = new CallAnsweredArgs();
            answer->callId = i;
            sink->Spokes_CallAnswered(answer);
            auto *mute = new MuteChangedArgs();
            // Even rounds mute and odd ones unmute; the last, i = 49, leaves the bridge unmuted,
            // as checked after the join.
            mute->mute = (i % 2) == 0;
            sink->Spokes_MuteChanged(mute);
        }
    });
    // join() runs no event loop. The list still being empty afterwards shows that the signals were
    // queued and not delivered in the kit's thread.
    kit.join();
    QVERIFY(!m_bridge->isMuted());
    QVERIFY(answered.isEmpty());
    // Runs the event loop until the answers are in. Every call was posted before join() returned,
    // so the mutes arrive in the same pass and can be compared at once.
    QTRY_COMPARE(answered.size(), 50);
    QCOMPARE(answered.first(), qulonglong(0));
    QCOMPARE(answered.last(), qulonglong(49));
    QCOMPARE(mutes.size(), 50);
}

void TestMySpokesIntegration::registersWithTheKitAndDestroysIt()
{
    ScriptedSpokes *kit = ScriptedSpokes::current();
    QVERIFY(kit);
    // The casts bring both sides to the same pointer type. In the two lines below they matter
    // more: the bridge is the kit's sink and its logger at once, and each base may sit at its own
    // address within the object.
    QCOMPARE(m_bridge->kit(), static_cast<Spokes *>(kit));
    QCOMPARE(kit->sink(), static_cast<ISpokesEvents *>(m_bridge.get()));
    QCOMPARE(kit->logger(), static_cast<IDebugLogger *>(m_bridge.get()));
    // Destroys the kit along with the bridge, so the local kit pointer must not be used from here
    // on.
    m_bridge.reset();
    // The kit forgot its instance: the next bridge gets a new one.
    QVERIFY(!ScriptedSpokes::current());
    MySpokesIntegration next;
    QVERIFY(ScriptedSpokes::current());
    QCOMPARE(next.kit(), static_cast<Spokes *>(ScriptedSpokes::current()));
}

// No widgets are involved; a core application gives the event loop that the queued signals need.
QTEST_GUILESS_MAIN(TestMySpokesIntegration)
#include "tst_myspokesintegration.moc"
