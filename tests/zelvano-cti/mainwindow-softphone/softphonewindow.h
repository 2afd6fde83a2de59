#pragma once

#include "../mainwindow/callstestfixture.h"
#include "testwaits.h"

#include "baresipcontrol.h"
#include "sippeers.h"
#include "softphonetestbed.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgballoonmessage.h"
#include "calls/wdgincomingcallline.h"
#include "calls/wdgonholdline.h"
#include "calls/zpclickablelabel.h"
#include "devices/zpaccount.h"
#include "devices/zpengine.h"
#include "orxqtengine.h"
#include "mainwindow/cticallinfo.h"
#include "mainwindow/automaticactionlauncher.h"
#include "mainwindow/zpgui.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <memory>

// The softphone tests' view of the window: its engine wrapper, levels and
// line maps.
class ZPGuiSoftphoneTestAccess
{
public:
    explicit ZPGuiSoftphoneTestAccess(ZPGui *gui) : g(gui) {}

    ZPEngine *engine() const { return g->m_engine; }
    ZCtiLib *ctiLib() const { return g->m_ctiLib; }
    int micLevel() const { return g->m_micLevel; }
    int spkLevel() const { return g->m_spkLevel; }
    bool micMuted() const { return g->m_micMuted; }
    bool spkMuted() const { return g->m_spkMuted; }
    bool registered() const { return g->m_phoneRegistered; }
    bool transferPending() const { return g->m_transferPending; }
    bool missedCallBlinking() const { return g->m_missedCallBlinkTimer->isActive(); }
    QTimer *reconnectTimer() const { return g->m_reconnectTimer; }
    bool ctiConnected() const { return g->m_ctiConnected; }
    void logOff() const { g->disconnectFromZ(); }
    void logIn() const { g->connectToZ(); }
    void quit() const { g->quitWithoutAsking(); }
    void stopMissedCallBlinking() const { g->m_missedCallBlinkTimer->stop(); }
    // Returns once the automatic actions triggered so far have been started,
    // and their URLs caught.
    void waitForActions() const
    {
        g->m_actionLauncher->waitUntilStarted();
        QCoreApplication::sendPostedEvents();
    }
    qulonglong activeLineId() const { return g->m_activeLineId; }
    QMap<qulonglong, wdgActiveLine *> activeLines() const { return g->m_activeLinesMap; }
    QMap<qulonglong, wdgIncomingCallLine *> ringing() const { return g->m_incomingLinesMap; }
    QMap<qulonglong, wdgOnHoldLine *> held() const { return g->m_heldLinesMap; }
    QList<qulonglong> heldOrder() const { return g->m_OnHoldLinesMap; }
    QMap<qulonglong, wdgBalloonMessage *> balloons() const { return g->m_balloonMap; }
    QString balloonQueueText(qulonglong line) const
    {
        const wdgBalloonMessage *balloon = g->m_balloonMap.value(line);
        const QLabel *label = balloon ? balloon->findChild<QLabel *>(QStringLiteral("lblQueueInfo")) : nullptr;
        return label ? label->text() : QString();
    }
    // "line dir N num N local C remote C uid U queue Q" per record.
    QStringList records() const
    {
        QStringList list;
        for (auto it = g->m_zctiCallsMap.cbegin(); it != g->m_zctiCallsMap.cend(); ++it)
            list << QStringLiteral("%1 dir %2 num %3 local %4 remote %5 uid %6 queue %7")
                        .arg(it.key())
                        .arg(it.value()->direction)
                        .arg(it.value()->remoteNumber, it.value()->localChannel, it.value()->remoteChannel,
                             it.value()->uniqueId, it.value()->queueInfo);
        return list;
    }

    template<typename T>
    T *widget(const char *name) const { return g->findChild<T *>(QLatin1String(name)); }

private:
    ZPGui *g;
};

// A window in softphone mode logged in as user bob against the scripted CTI
// server, with its engine registered at kamailio as extension 201, in the
// test's own network namespace (see SoftphoneTestBed for the addresses).
// The settings name kamailio's address as the PBX; the login answer gives
// the engine's address as the client's address and kamailio's password as
// the SIP secret.
class SoftphoneWindow
{
public:
    // Sound card and registrar; once per test program.
    bool startPeers()
    {
        bed = std::make_unique<SoftphoneTestBed::Bed>();
        if (!bed->startSound() || !bed->startKamailio()) {
            m_reason = bed->reason();
            return false;
        }
        return true;
    }

    static QString loginAnswer(const QString &exten, const QString &secret = QLatin1String(SoftphoneTestBed::kPassword))
    {
        return QStringLiteral("<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>%1</Exten>"
                              "<SipSecret>%2</SipSecret><CcRole>OPERATOR</CcRole><clientIpAddr>%3</clientIpAddr>"
                              "</Authenticated>")
            .arg(exten, secret, QLatin1String(SoftphoneTestBed::kEngineIp));
    }

    // The window logs in; the login answer starts its softphone. settings
    // adds lines to the CTI group, groups whole groups.
    bool login(const QByteArray &settings = QByteArray(), const QByteArray &groups = QByteArray(),
               const QString &secret = QLatin1String(SoftphoneTestBed::kPassword))
    {
        env = std::make_unique<GuiTestEnv>();
        server = std::make_unique<ScriptedCtiServer>();
        if (!env->home.isValid() || !server->start() || !server->issueAddressCertificate()) {
            m_reason = QStringLiteral("no CTI server");
            return false;
        }
        env->home.writeZcti("[CTI]\nZaddress=" + QByteArray(SoftphoneTestBed::kRegistrarIp)
                            + "\nuser=bob\napplicationMode=2\nLanguage=0\n" + settings + "[GUI]\nx=10\ny=10\n"
                            + groups);
        expectLogin(secret);
        gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), server->address());
        if (!QTest::qWaitFor([this] { return access().engine() != nullptr; }, TestWaits::kEventMs)) {
            m_reason = QStringLiteral("no softphone after the login answer");
            return false;
        }
        return true;
    }

    // The server answers the next login for extension 201.
    void expectLogin(const QString &secret = QLatin1String(SoftphoneTestBed::kPassword))
    {
        server->expect(GuiTestEnv::loginCommand(),
                       {ScriptedCtiServer::Action::sendMessage(loginAnswer(QStringLiteral("201"), secret))});
    }

    // A second login on the open connection, which the server answers with
    // answer (loginAnswer()).
    void loginAgain(const QString &answer)
    {
        server->expect(GuiTestEnv::loginCommand(), {ScriptedCtiServer::Action::sendMessage(answer)});
        access().ctiLib()->connectToZelvano(QStringLiteral("bob"), GuiTestEnv::passwordMd5());
    }

    bool waitRegistered()
    {
        if (QTest::qWaitFor([this] { return access().registered(); }, TestWaits::kEventMs))
            return true;
        m_reason = QStringLiteral("the softphone did not register");
        return false;
    }

    // The queues 3 "Vendite" and 7 "Assistenza" with the own extension 201
    // as member, as the server lists them to an operator: the window's queue
    // labels come from their names.
    void sendQueues()
    {
        const QString member = QStringLiteral("<operator><name>SIP/201</name><lastCall>0</lastCall>"
                                              "<membership>static</membership><paused>0</paused>"
                                              "<statusAge>0</statusAge></operator>");
        send(QStringLiteral("<QueuesStatsList>"
                            "<QueueStats><Id>queue_3</Id><Name>Vendite</Name><currentCalls>1</currentCalls>%1</QueueStats>"
                            "<QueueStats><Id>queue_7</Id><Name>Assistenza</Name><currentCalls>0</currentCalls>%1"
                            "</QueueStats></QueuesStatsList>")
                 .arg(member));
    }

    // The set-up of the call tests: peers started, logged in with automatic
    // actions that record the ringing, answered and finished calls with their
    // queue, registered, the queues sent.
    bool startForCalls()
    {
        const QByteArray actions = actionsGroup({
            {QStringLiteral("zcrm://ringing/<callernum>?uid=<uid>&q=<queueName>"), 0, 0},
            {QStringLiteral("zcrm://answered/<callernum>?uid=<uid>&q=<queueName>"), 0, 1},
            {QStringLiteral("zcrm://finished/<callernum>?uid=<uid>&q=<queueName>"), 0, 2},
        });
        if (!startPeers() || !login("PopupCall=1\n", actions) || !waitRegistered())
            return false;
        sendQueues();
        return true;
    }

    void send(const QString &body) { server->send(ScriptedCtiServer::message(body)); }

    // baresip (user 200, not registered) calls the window's extension 201
    // through kamailio; the line once the window shows it ringing, -1
    // otherwise.
    qlonglong callFromBaresip(const QString &displayName = QString())
    {
        if (!bed->startBaresip(false, QStringLiteral("manual"), displayName)) {
            m_reason = bed->reason();
            return -1;
        }
        const QMap<qulonglong, wdgIncomingCallLine *> before = access().ringing();
        if (!bed->control()->command(QStringLiteral("dial"),
                                     QStringLiteral("sip:201@%1").arg(QLatin1String(SoftphoneTestBed::kRegistrarIp)))) {
            m_reason = QStringLiteral("baresip did not dial\n") + bed->diagnostics();
            return -1;
        }
        // The new call's line is one not ringing before, or one whose
        // earlier call has gone meanwhile and left it to this one: on a busy
        // machine an earlier call may still go while this one comes.
        const auto newLine = [&]() -> qlonglong {
            const QMap<qulonglong, wdgIncomingCallLine *> now = access().ringing();
            for (auto it = now.cbegin(); it != now.cend(); ++it) {
                if (before.value(it.key()) != it.value())
                    return qlonglong(it.key());
            }
            return -1;
        };
        if (!QTest::qWaitFor([&] { return newLine() >= 0; }, TestWaits::kEventMs)) {
            m_reason = QStringLiteral("no ringing call\n") + bed->diagnostics();
            return -1;
        }
        return newLine();
    }

    // Answers the ringing line through its widget and waits until both
    // sides have the call established. The window shows the line as
    // answered at once; the engine reports the call's start from its own
    // thread later, and routes the sound devices to the line then.
    bool answer(qulonglong line)
    {
        wdgIncomingCallLine *ringing = access().ringing().value(line);
        if (!ringing) {
            m_reason = QStringLiteral("no ringing widget");
            return false;
        }
        const int calls = bed->control()->eventCount(QStringLiteral("CALL_ESTABLISHED"));
        ringing->answerCall();
        const bool up = QTest::qWaitFor(
            [&] {
                const wdgActiveLine *active = access().activeLines().value(line);
                return active && active->getCallStatus() == 1 && access().activeLineId() == line
                    && access().engine()->isLineActive(int(line)) && access().engine()->micLine() == int(line);
            }, TestWaits::kEventMs);
        if (!up
            || bed->control()->waitEvent(QStringLiteral("CALL_ESTABLISHED"), TestWaits::kEventMs, calls + 1).isEmpty()) {
            m_reason = QStringLiteral("the call was not established\n") + bed->diagnostics();
            return false;
        }
        return true;
    }

    // Between two test functions: baresip goes, and every line of the
    // window and the engine is free again.
    bool settle()
    {
        if (bed)
            bed->stopBaresip();
        if (!gui)
            return true;
        const bool free = QTest::qWaitFor(
            [this] {
                return access().activeLines().isEmpty() && access().ringing().isEmpty()
                    && (!access().engine() || access().engine()->getNumberOfFreeLines() == 10);
            }, TestWaits::kEventMs);
        QTest::qWait(0);
        if (!free) {
            QStringList ringing;
            for (qulonglong line : access().ringing().keys())
                ringing << QString::number(line);
            QStringList active;
            for (qulonglong line : access().activeLines().keys())
                active << QString::number(line);
            m_reason = QStringLiteral("lines left: ringing %1, active %2, engine lines free %3")
                           .arg(ringing.join(QLatin1Char(' ')), active.join(QLatin1Char(' ')))
                           .arg(access().engine() ? access().engine()->getNumberOfFreeLines() : -1);
        }
        return free;
    }

    // Waits until the engine has that many lines free, then lets every
    // report about the lines it freed reach the window. The engine gives a
    // freed line to a new call only once all reports of its last call have
    // been handed over (it posts them before it frees the line): a test that
    // expects the next call on the line just freed calls this first, or the
    // call may take another line while those reports are still queued here.
    bool linesFreedAndReported(int free)
    {
        if (!QTest::qWaitFor([&] { return access().engine()->getNumberOfFreeLines() == free; }, TestWaits::kEventMs)) {
            m_reason = QStringLiteral("engine lines free: %1, expected %2")
                           .arg(access().engine()->getNumberOfFreeLines())
                           .arg(free);
            return false;
        }
        QCoreApplication::sendPostedEvents();
        return true;
    }

    // After each test function of a program that keeps its window: the
    // lines free (settle()), the balloons gone (one leaves the map once its
    // hide animation is over), no answer left for a message box, the
    // missed-call blinking stopped.
    bool readyForNextTest()
    {
        if (!gui)
            return true;
        if (!settle())
            return false;
        if (!QTest::qWaitFor([this] { return access().balloons().isEmpty(); }, TestWaits::kEventMs)) {
            m_reason = QStringLiteral("balloons still shown");
            return false;
        }
        env->boxes.clear();
        access().stopMissedCallBlinking();
        return true;
    }

    // The engine plays the tone file on that output device.
    bool tonePlays(const QString &file, int outputId) const
    {
        const QMap<int, QString> inputs = SoftphoneTestBed::connections(access().engine()->engine()).value(outputId);
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
            if (it.key() != outputId && it.value().endsWith(QLatin1Char('/') + file))
                return true;
        }
        return false;
    }

    // The size of the program's log (zphoneLog.txt in the window's home):
    // a mark for loggedErrors().
    qint64 logMark() const { return programLog().size(); }
    // The lines the program logged at error level since the mark.
    QStringList loggedErrors(qint64 mark) const
    {
        return QString::fromUtf8(programLog().mid(mark)).split(QLatin1Char('\n')).filter(QStringLiteral("] [10] ["));
    }
    QByteArray programLog() const
    {
        return SettingsTestHome::read(env->home.folder() + QStringLiteral("/zphoneLog.txt"));
    }

    ZPGuiSoftphoneTestAccess access() const { return ZPGuiSoftphoneTestAccess(gui.get()); }
    QString reason() const { return m_reason; }

    ~SoftphoneWindow()
    {
        gui.reset();
        server.reset();
        QTest::qWait(0);
        env.reset();
        bed.reset();
    }

    std::unique_ptr<SoftphoneTestBed::Bed> bed;
    std::unique_ptr<GuiTestEnv> env;
    std::unique_ptr<ScriptedCtiServer> server;
    std::unique_ptr<ZPGui> gui;

private:
    QString m_reason;
};

// The CTI server's call notices, and the URLs the automatic actions open.
namespace CtiNotices {

inline QString incoming(const QString &from, const QString &uid, const QString &channel, const QString &queue)
{
    return QStringLiteral("<IncomingCall><From>%1</From><Uid>%2</Uid><toChannel>%3</toChannel><FromQ>%4</FromQ>"
                          "</IncomingCall>")
        .arg(from, uid, channel, queue);
}

inline QString answered(const QString &from, const QString &to, const QString &uid, const QString &remote)
{
    return QStringLiteral("<AnsweredCall><From>%1</From><To>%2</To><Uid>%3</Uid><RemoteCallerID>%4</RemoteCallerID>"
                          "</AnsweredCall>")
        .arg(from, to, uid, remote);
}

inline QString finished(const QString &leg, const QString &uid)
{
    return QStringLiteral("<FinishedCall><CallLeg>%1</CallLeg><Uid>%2</Uid><RemoteNum></RemoteNum>"
                          "<RemoteName></RemoteName></FinishedCall>")
        .arg(leg, uid);
}

// baresip's call reaches the own extension 201 on channel 0x31, from
// caller 200's channel 0x30.
inline const QString OwnChannel = QStringLiteral("SIP/201-00000031");
inline const QString CallerChannel = QStringLiteral("SIP/200-00000030");

// The answered notice of that call; each call has a unique id of its own
// (the window runs the answered actions once per id).
inline QString answeredHere(const QString &uid)
{
    return answered(CallerChannel, OwnChannel, uid, QStringLiteral("200"));
}

inline QStringList urlTexts(const QList<QUrl> &urls)
{
    QStringList texts;
    for (const QUrl &url : urls)
        texts << url.toString(QUrl::FullyEncoded);
    return texts;
}

} // namespace CtiNotices

// The start of every program here: its network namespace, the widgets'
// application, the tone files beside the program and trust in the scripted
// server.
#define SOFTPHONE_WINDOW_TEST_MAIN(TestClass)                                                                         \
    int main(int argc, char **argv)                                                                                   \
    {                                                                                                                 \
        if (!SoftphoneTestBed::enterNetwork())                                                                        \
            return 1;                                                                                                 \
        QApplication app(argc, argv);                                                                                 \
        if (!SoftphoneTestBed::writeTones())                                                                          \
            return 1;                                                                                                 \
        GuiTestEnv::trustTestServer();                                                                                \
        TestClass test;                                                                                               \
        return QTest::qExec(&test, argc, argv);                                                                       \
    }
