// The main window's agent queue panels, fed by the supervisor panel through
// the window's own wiring, against the scripted CTI server.
#include "../mainwindow/guitestenv.h"
#include "../mainwindow/zpguitestaccess.h"

#include "cdrfixture.h"
#include "mainwindow/zpgui.h"
#include "supervisor/wdgqueues.h"
#include "supervisor/wdgqueuestats.h"
#include "supervisor/zspmainwidget.h"
#include "zctilib.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLocale>
#include <QLoggingCategory>
#include <QTableWidget>

#include <QCryptographicHash>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

const QString User = QStringLiteral("bob");
const QString Password = QStringLiteral("secret");

QString loginCommand()
{
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(Password.toLatin1(), QCryptographicHash::Md5).toHex());
    return QStringLiteral("<Login><User>bob</User><PWD>%1</PWD><ClientVers>2.1.643.0</ClientVers></Login>").arg(md5);
}

QString loginAnswer(const QString &role)
{
    return QStringLiteral("<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>201</Exten>"
                          "<SipSecret>Sip-S3cret-9731</SipSecret><CcRole>%1</CcRole>"
                          "<clientIpAddr>10.1.2.3</clientIpAddr></Authenticated>")
        .arg(role);
}

// Queues 3 and 7 both list the own extension 201.
QString ownQueuesMessage()
{
    const QString member = QStringLiteral("<operator><name>SIP/201</name><lastCall>0</lastCall>"
                                          "<membership>static</membership><paused>0</paused>"
                                          "<statusAge>0</statusAge></operator>");
    return QStringLiteral("<QueuesStatsList>"
                          "<QueueStats><Id>queue_3</Id><Name>Vendite</Name><currentCalls>1</currentCalls>%1</QueueStats>"
                          "<QueueStats><Id>queue_7</Id><Name>Assistenza</Name><currentCalls>0</currentCalls>%1</QueueStats>"
                          "</QueuesStatsList>")
        .arg(member);
}

QString labelText(QWidget *panel, const char *name)
{
    return panel->findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

class TestZPGuiQueuePanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelsFollowTheOwnQueuesAndPauses();
    void leavingAQueueTakesItsPauseAlong();
    void operatorCountsFollowMemberEvents();
    void ownExtensionJoinsAQueue_data();
    void ownExtensionJoinsAQueue();
    void queueTabStaysOpenAcrossAReconnection();
    void debugTracesOnlyWhenSwitchedOn();
    void keyboardGoesFromTheTabsToThePauseButtons();

private:
    bool startLoggedIn(const QString &role);
    bool sendExtensionList(const QString &users);

    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ScriptedCtiServer> m_server;
    std::unique_ptr<ZPGui> m_gui;
};

void TestZPGuiQueuePanels::initTestCase()
{
    GuiTestEnv::trustTestServer();
}

void TestZPGuiQueuePanels::init()
{
    m_env = std::make_unique<GuiTestEnv>();
    QVERIFY(m_env->home.isValid());
    m_server = std::make_unique<ScriptedCtiServer>();
    QVERIFY(m_server->start());
    QVERIFY(m_server->issueAddressCertificate());
}

void TestZPGuiQueuePanels::cleanup()
{
    m_gui.reset();
    m_server.reset();
    QTest::qWait(0);
    m_env.reset();
}

bool TestZPGuiQueuePanels::startLoggedIn(const QString &role)
{
    m_env->writeSettings(1);
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(role))});
    m_gui = std::make_unique<ZPGui>(User, Password, m_server->address());
    // The supervisor panel asks for its CDR files once it is connected (from
    // the newest month it has, if any).
    return QTest::qWaitFor(
        [this] {
            return !m_server->commands().filter(QStringLiteral("<DownloadCdrCallCenter><From>")).isEmpty();
        },
        TestWaits::kEventMs);
}

// The window makes the extension rows on the thread pool and, once they are
// in, asks for every extension's state and (for an operator or supervisor)
// for the queue statistics again: states and statistics that came before
// the rows leave no record of the extensions they name. A test that sends
// them sooner races the row building (lost states, no pause state of the
// user's queues, its own scripted answer taken by that later request).
bool TestZPGuiQueuePanels::sendExtensionList(const QString &users)
{
    const int before = m_server->commands().size();
    m_server->send(ScriptedCtiServer::message(QStringLiteral("<ExtenList>") + users + QStringLiteral("</ExtenList>")));
    return QTest::qWaitFor(
        [this, before] {
            const QStringList since = m_server->commands().mid(before);
            return since.contains(QStringLiteral("<GetExtenStatus></GetExtenStatus>"))
                   && since.contains(QStringLiteral("<GetQueuesStats></GetQueuesStats>"));
        },
        TestWaits::kEventMs);
}

void TestZPGuiQueuePanels::panelsFollowTheOwnQueuesAndPauses()
{
    QVERIFY(startLoggedIn(QStringLiteral("OPERATOR")));
    auto *gui = m_gui->findChild<wdgQueues *>(QStringLiteral("queuesGui"));
    QVERIFY(gui);

    m_server->send(ScriptedCtiServer::message(ownQueuesMessage()));
    QTRY_COMPARE(gui->panelCount(), 2);
    wdgQueueStats *sales = gui->panel(QStringLiteral("queue_3"));
    wdgQueueStats *support = gui->panel(QStringLiteral("queue_7"));
    QVERIFY(sales && support);
    QCOMPARE(labelText(sales, "lblPauseStatus"), QStringLiteral("Stato sulla coda: -"));
    // Each card starts from the calls waiting in its queue now.
    QCOMPARE(labelText(sales, "currentCallsValue"), QStringLiteral("1"));
    QCOMPARE(labelText(support, "currentCallsValue"), QStringLiteral("0"));

    // The PBX reports the user paused on queue 7: only that panel follows.
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<QueueMemberPause><Operator>201</Operator><Queue>queue_7</Queue><Pause>1</Pause>"
                       "</QueueMemberPause>")));
    QTRY_COMPARE(labelText(support, "lblPauseStatus"), QStringLiteral("Stato sulla coda: IN PAUSA"));
    QVERIFY(support->isPaused());
    QCOMPARE(labelText(sales, "lblPauseStatus"), QStringLiteral("Stato sulla coda: -"));

    // Removed from queue 3: its panel goes, the other stays.
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<QueueMemberRemoved><Operator>201</Operator><Queue>queue_3</Queue></QueueMemberRemoved>")));
    QTRY_COMPARE(gui->panelCount(), 1);
    QVERIFY(!gui->panel(QStringLiteral("queue_3")));
    QCOMPARE(gui->panel(QStringLiteral("queue_7")), support);

    // Resumed by the PBX.
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<QueueMemberPause><Operator>201</Operator><Queue>queue_7</Queue><Pause>0</Pause>"
                       "</QueueMemberPause>")));
    QTRY_COMPARE(labelText(support, "lblPauseStatus"), QStringLiteral("Stato sulla coda: ATTIVO"));
    QCOMPARE(gui->panel(QStringLiteral("queue_7")), support);
}

// The status line, the pause action and the tray tell the pause on the
// queues the user is in now: a queue the PBX took the user out of leaves no
// pause behind.
void TestZPGuiQueuePanels::leavingAQueueTakesItsPauseAlong()
{
    QVERIFY(startLoggedIn(QStringLiteral("OPERATOR")));
    ZPGuiTestAccess a(m_gui.get());
    auto *gui = a.widget<wdgQueues>("queuesGui");
    auto *status = a.widget<QLabel>("lblQueueStatus");
    const auto pause = [this](int queue, int paused) {
        m_server->send(ScriptedCtiServer::message(
            QStringLiteral("<QueueMemberPause><Operator>201</Operator><Queue>queue_%1</Queue><Pause>%2</Pause>"
                           "</QueueMemberPause>").arg(queue).arg(paused)));
    };
    const auto leave = [this](int queue) {
        m_server->send(ScriptedCtiServer::message(
            QStringLiteral("<QueueMemberRemoved><Operator>201</Operator><Queue>queue_%1</Queue></QueueMemberRemoved>")
                .arg(queue)));
    };

    // With the user among the extensions, the statistics report the pause
    // state on each of the user's queues.
    QVERIFY(sendExtensionList(QStringLiteral(
        "<User><First>Bob</First><Last>B</Last><Contacts><Contact><Type>exten</Type><Value>201</Value>"
        "</Contact></Contacts></User>")));
    m_server->send(ScriptedCtiServer::message(QStringLiteral(
        "<ExtenStatusList><Exten><EName>201</EName><CTILogged>true</CTILogged><State>0</State></Exten>"
        "</ExtenStatusList>")));
    m_server->send(ScriptedCtiServer::message(ownQueuesMessage()));
    QTRY_COMPARE(gui->panelCount(), 2);
    QTRY_COMPARE(status->text(), QStringLiteral("Stato Code: ATTIVE"));

    // Paused on queue 7 only, then taken out of queue 7.
    pause(7, 1);
    QTRY_COMPARE(status->text(), QStringLiteral("Stato Code: PARZ.IN PAUSA"));
    QVERIFY(a.pauseAction()->isChecked());
    leave(7);
    QTRY_COMPARE(gui->panelCount(), 1);
    QTRY_COMPARE(status->text(), QStringLiteral("Stato Code: ATTIVE"));
    QVERIFY(!a.pauseAction()->isChecked());
    QCOMPARE(a.pauseAction()->text(), QStringLiteral("&Pausa su tutte le code"));

    // Paused on the one queue left, then taken out of it too.
    pause(3, 1);
    QTRY_COMPARE(status->text(), QStringLiteral("Stato Code: IN PAUSA"));
    leave(3);
    QTRY_COMPARE(gui->panelCount(), 0);
    QTRY_COMPARE(status->text(), QStringLiteral("Stato Code: ATTIVE"));
    QVERIFY(!a.pauseAction()->isChecked());
    QCOMPARE(a.tray()->toolTip(), QStringLiteral("ZelvanoCTI - CTI connesso"));
}

void TestZPGuiQueuePanels::operatorCountsFollowMemberEvents()
{
    QVERIFY(startLoggedIn(QStringLiteral("SUPERVISOR")));
    ZspMainWidget *panel = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        panel = panel ? panel : qobject_cast<ZspMainWidget *>(w);
    QVERIFY(panel);
    auto *table = panel->findChild<QTableWidget *>(QStringLiteral("tbQueues"));
    const auto counts = [table](int column) {
        const QTableWidgetItem *item = table->item(3, column);
        return item ? item->text() : QString();
    };

    // 202 busy, 203 and 210 free; 210 is in no queue yet.
    QString users;
    for (int exten : {202, 203, 210})
        users += QStringLiteral("<User><First>Op</First><Last>%1</Last><Contacts><Contact><Type>exten</Type>"
                                "<Value>%1</Value></Contact></Contacts></User>").arg(exten);
    QVERIFY(sendExtensionList(users));
    QString states;
    for (const auto &state : {qMakePair(202, 2), qMakePair(203, 0), qMakePair(210, 0)})
        states += QStringLiteral("<Exten><EName>%1</EName><CTILogged>true</CTILogged><State>%2</State></Exten>")
                      .arg(state.first).arg(state.second);
    m_server->send(ScriptedCtiServer::message(QStringLiteral("<ExtenStatusList>") + states
                                              + QStringLiteral("</ExtenStatusList>")));
    const auto member = [](int exten, const char *membership) {
        return QStringLiteral("<operator><name>SIP/%1</name><lastCall>0</lastCall><membership>%2</membership>"
                              "<paused>0</paused><statusAge>0</statusAge></operator>")
            .arg(exten)
            .arg(QLatin1String(membership));
    };
    const auto stats = [&member](bool with210) {
        return QStringLiteral("<QueuesStatsList><QueueStats><Id>queue_1</Id><Name>Supporto Tecnico Livello 2</Name>"
                              "<currentCalls>0</currentCalls>")
               + member(202, "static") + member(203, "static") + (with210 ? member(210, "dynamic") : QString())
               + QStringLiteral("</QueueStats><QueueStats><Id>queue_2</Id><Name>Vendite</Name>"
                                "<currentCalls>0</currentCalls>")
               + member(203, "static") + QStringLiteral("</QueueStats></QueuesStatsList>");
    };
    m_server->send(ScriptedCtiServer::message(stats(false)));
    QTRY_COMPARE(counts(0), QStringLiteral("1/1/0/0"));
    QCOMPARE(counts(1), QStringLiteral("1/0/0/0"));

    // 210 joins its first queue: counted at once, and again by the
    // statistics the panel asks for.
    const int before = m_server->commands().size();
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<QueueMemberAdded><Operator>210</Operator><Queue>queue_1</Queue>"
                       "<Membership>dynamic</Membership></QueueMemberAdded>")));
    QTRY_COMPARE(counts(0), QStringLiteral("2/1/0/0"));
    QTRY_VERIFY(m_server->commands().mid(before).contains(QStringLiteral("<GetQueuesStats></GetQueuesStats>")));
    m_server->send(ScriptedCtiServer::message(stats(true)));
    QTRY_COMPARE(panel->queueStats().value(1).operators.size(), 3);
    QCOMPARE(counts(0), QStringLiteral("2/1/0/0"));

    // 202 joins a second queue.
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<QueueMemberAdded><Operator>202</Operator><Queue>queue_2</Queue>"
                       "<Membership>dynamic</Membership></QueueMemberAdded>")));
    QTRY_COMPARE(counts(1), QStringLiteral("1/1/0/0"));

    // Paused, resumed and removed.
    const QString pause = QStringLiteral("<QueueMemberPause><Operator>210</Operator><Queue>queue_1</Queue>"
                                         "<Pause>%1</Pause></QueueMemberPause>");
    m_server->send(ScriptedCtiServer::message(pause.arg(1)));
    QTRY_COMPARE(counts(0), QStringLiteral("1/1/1/0"));
    m_server->send(ScriptedCtiServer::message(pause.arg(0)));
    QTRY_COMPARE(counts(0), QStringLiteral("2/1/0/0"));
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<QueueMemberRemoved><Operator>210</Operator><Queue>queue_1</Queue></QueueMemberRemoved>")));
    QTRY_COMPARE(counts(0), QStringLiteral("1/1/0/0"));
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<QueueMemberRemoved><Operator>202</Operator><Queue>queue_2</Queue></QueueMemberRemoved>")));
    QTRY_COMPARE(counts(1), QStringLiteral("1/0/0/0"));
}

void TestZPGuiQueuePanels::ownExtensionJoinsAQueue_data()
{
    QTest::addColumn<QString>("role");
    QTest::newRow("operator") << QStringLiteral("OPERATOR");
    QTest::newRow("supervisor") << QStringLiteral("SUPERVISOR");
}

// The PBX adds the user to a third queue, Vendite, where 7 calls wait and
// the user served one call today (15 s waiting, 45 s talking): its panel
// shows the queue's name and every figure at once, not a nameless grey
// panel of zeros until the next refresh.
void TestZPGuiQueuePanels::ownExtensionJoinsAQueue()
{
    QFETCH(QString, role);
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    const QDateTime early = today.addSecs(qMin<qint64>(60, today.secsTo(QDateTime::currentDateTime()) / 2));
    QVERIFY(CdrFixture::write(CdrFixture::monthPath(QLocale::c().toString(today, QStringLiteral("yyyy-MM"))),
                              {CdrRow::served(9, 201, early, 15, 45), CdrRow::served(3, 202, early, 10, 10)}));
    QVERIFY(startLoggedIn(role));
    auto *gui = m_gui->findChild<wdgQueues *>(QStringLiteral("queuesGui"));
    QVERIFY(sendExtensionList(QStringLiteral(
        "<User><First>Bob</First><Last>B</Last><Contacts><Contact><Type>exten</Type><Value>201</Value>"
        "</Contact></Contacts></User><User><First>Ada</First><Last>C</Last><Contacts><Contact><Type>exten</Type>"
        "<Value>202</Value></Contact></Contacts></User>")));
    const auto member = [](int exten) {
        return QStringLiteral("<operator><name>SIP/%1</name><lastCall>0</lastCall><membership>dynamic</membership>"
                              "<paused>0</paused><statusAge>0</statusAge></operator>")
            .arg(exten);
    };
    const auto stats = [&member](bool inSales) {
        return QStringLiteral("<QueuesStatsList><QueueStats><Id>queue_3</Id><Name>Assistenza</Name>"
                              "<currentCalls>0</currentCalls>")
               + member(201) + member(202)
               + QStringLiteral("</QueueStats><QueueStats><Id>queue_5</Id><Name>Magazzino</Name>"
                                "<currentCalls>1</currentCalls>")
               + member(201)
               + QStringLiteral("</QueueStats><QueueStats><Id>queue_9</Id><Name>Vendite</Name>"
                                "<currentCalls>7</currentCalls>")
               + member(202) + (inSales ? member(201) : QString()) + QStringLiteral("</QueueStats></QueuesStatsList>");
    };
    m_server->send(ScriptedCtiServer::message(stats(false)));
    QTRY_COMPARE(gui->panelCount(), 2);

    m_server->expect(QStringLiteral("<GetQueuesStats></GetQueuesStats>"),
                     {ScriptedCtiServer::Action::sendMessage(stats(true))});
    m_server->send(ScriptedCtiServer::message(
        QStringLiteral("<QueueMemberAdded><Operator>201</Operator><Queue>queue_9</Queue>"
                       "<Membership>dynamic</Membership></QueueMemberAdded>")));
    QTRY_VERIFY(gui->panel(QStringLiteral("queue_9")));
    wdgQueueStats *sales = gui->panel(QStringLiteral("queue_9"));
    // The title is there from the start: a panel keeps the name it was made with.
    QCOMPARE(sales->findChild<QGroupBox *>(QStringLiteral("gbGroup"))->title(), QStringLiteral("Vendite"));
    QTRY_COMPARE(labelText(sales, "currentCallsValue"), QStringLiteral("7"));
    QTRY_COMPARE(labelText(sales, "lblPauseStatus"), QStringLiteral("Stato sulla coda: ATTIVO"));
    QTRY_COMPARE(labelText(sales, "completedCallsValue"), QStringLiteral("1"));
    QTRY_COMPARE(labelText(sales, "holdTimeValue"), QStringLiteral("00:15"));
    QTRY_COMPARE(labelText(sales, "convTimeValue"), QStringLiteral("00:45"));
    QTRY_COMPARE(labelText(sales, "localCompletedCalls"), QStringLiteral("1"));
    QCOMPARE(gui->panelCount(), 3);
}

// The user watches the queue tab; the CTI server goes and comes back: the
// new login keeps the tab open.
void TestZPGuiQueuePanels::queueTabStaysOpenAcrossAReconnection()
{
    QVERIFY(startLoggedIn(QStringLiteral("OPERATOR")));
    ZPGuiTestAccess a(m_gui.get());
    auto *tabs = a.widget<QTabWidget>("tabContactsWidget");
    auto *queuePage = a.widget<QWidget>("queueTabWidget");
    tabs->setCurrentWidget(queuePage);
    const int tabCount = tabs->count();

    const QString address = m_server->address();
    m_server->closeConnection();
    m_server->close();
    QTRY_VERIFY(!a.ctiConnected());
    QTRY_VERIFY(!a.ctiLib()->isConnected());
    QVERIFY(m_server->listen(QHostAddress(address), 5039));
    m_server->expect(loginCommand(), {ScriptedCtiServer::Action::sendMessage(loginAnswer(QStringLiteral("OPERATOR")))});
    emit a.reconnectTimer()->timeout({});
    // Logged in again: the login's requests were sent a second time.
    QTRY_VERIFY(a.ctiConnected() && m_server->commands().filter(QStringLiteral("<GetExtenList")).size() == 2);
    QCOMPARE(tabs->count(), tabCount);
    QCOMPARE(tabs->currentWidget(), queuePage);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("Stato Code"));
}

namespace {

QStringList g_traces;
QtMessageHandler g_previousHandler = nullptr;

void collectTraces(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QLatin1String category(context.category ? context.category : "");
    if (type == QtDebugMsg && (category == QLatin1String("default") || category.startsWith(QLatin1String("zelvano"))))
        g_traces << text;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

void TestZPGuiQueuePanels::debugTracesOnlyWhenSwitchedOn()
{
    g_traces.clear();
    g_previousHandler = qInstallMessageHandler(collectTraces);
    QVERIFY(startLoggedIn(QStringLiteral("SUPERVISOR")));
    m_server->send(ScriptedCtiServer::message(ownQueuesMessage()));
    auto *gui = m_gui->findChild<wdgQueues *>(QStringLiteral("queuesGui"));
    QTRY_COMPARE(gui->panelCount(), 2);
    ZspMainWidget *panel = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        panel = panel ? panel : qobject_cast<ZspMainWidget *>(w);
    QVERIFY(panel);
    // The panel's clock ticks every second while the program is idle.
    QVERIFY(QMetaObject::invokeMethod(panel, "onUpdateDateTime"));
    const QStringList quiet = g_traces;

    QLoggingCategory::setFilterRules(QStringLiteral("zelvano.*.debug=true"));
    QVERIFY(QMetaObject::invokeMethod(panel, "onUpdateDateTime"));
    const QStringList switchedOn = g_traces.mid(quiet.size());
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(g_previousHandler);

    QCOMPARE(quiet, QStringList());
    QVERIFY2(switchedOn.size() == 2 && switchedOn.first().endsWith(QLatin1String("m_muxQueueStatsMap.lock()")),
             qPrintable(switchedOn.join(QLatin1Char('\n'))));
}

// From the tabs, Tab goes to a queue's pause button. The queues' scroll
// area was a stop of its own between the tabs and the first button, a
// nameless "filler" to a screen reader.
void TestZPGuiQueuePanels::keyboardGoesFromTheTabsToThePauseButtons()
{
    QVERIFY(startLoggedIn(QStringLiteral("OPERATOR")));
    auto *gui = m_gui->findChild<wdgQueues *>(QStringLiteral("queuesGui"));
    QVERIFY(gui);
    m_server->send(ScriptedCtiServer::message(ownQueuesMessage()));
    QTRY_COMPARE(gui->panelCount(), 2);
    auto *tabs = m_gui->findChild<QTabWidget *>(QStringLiteral("tabContactsWidget"));
    tabs->setCurrentWidget(m_gui->findChild<QWidget *>(QStringLiteral("queueTabWidget")));
    m_gui->show();
    m_gui->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_gui.get()));
    QWidget *tabBar = tabs->tabBar();
    tabBar->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), tabBar);

    QTest::keyClick(tabBar, Qt::Key_Tab);
    QWidget *reached = QApplication::focusWidget();
    QCOMPARE(reached->objectName(), QStringLiteral("btPause"));
    QVERIFY(gui->panel(QStringLiteral("queue_3"))->isAncestorOf(reached)
            || gui->panel(QStringLiteral("queue_7"))->isAncestorOf(reached));
    QVERIFY(!QAccessible::queryAccessibleInterface(reached)->text(QAccessible::Name).isEmpty());
}

QTEST_MAIN(TestZPGuiQueuePanels)
#include "tst_zpguiqueuepanels.moc"
