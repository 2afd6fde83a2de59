// The main window's agent queue panels, fed by the supervisor panel through
// the window's own wiring, against the scripted CTI server.
#include "../mainwindow/guitestenv.h"

#include "mainwindow/zpgui.h"
#include "supervisor/wdgqueues.h"
#include "supervisor/wdgqueuestats.h"

#include <QCryptographicHash>
#include <QLabel>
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

private:
    bool startLoggedIn(const QString &role);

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
    // The supervisor panel asks for its CDR files once it is connected.
    return QTest::qWaitFor(
        [this] {
            return m_server->commands().contains(
                QStringLiteral("<DownloadCdrCallCenter><From></From></DownloadCdrCallCenter>"));
        },
        5000);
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

QTEST_MAIN(TestZPGuiQueuePanels)
#include "tst_zpguiqueuepanels.moc"
