// What the window tells of its desk phone: the scripted Snom phone over real
// HTTP, found through the scripted CTI server's peer report after a TLS
// login, as in use. A phone that answers slowly is no news; one that stops
// answering is told, and told again when the phone at its new address
// answers; a phone that refuses the program's web credentials is told. On
// an X server with a system tray of the test's own (the balloons), in a
// network namespace of its own (the phone's port 80, the listener's 5038).
#include "../deskphone/deskphonenetwork.h"
#include "balloonrecorder.h"
#include "callstestfixture.h"
#include "scripteddeskphone.h"
#include "xdisplaytest.h"
#include "xdisplaytestcase.h"
#include "zpguitestaccess.h"

#include "devices/phoneapi.h"
#include "settings/passwordscramble.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace DeskPhoneNetwork;

namespace {

const QString kWarning =
    QStringLiteral("Il telefono associato non risponde.\nControllare che sia acceso e collegato alla rete.");
const QString kBack = QStringLiteral("Il telefono associato risponde di nuovo.");
const QString kRefused = QStringLiteral(
    "Errore di autenticazione sul telefono associato.\nControllare username e password del telefono nelle impostazioni.");
// The window's phone line: the phone's user agent once its interface is
// there.
const QString kPhoneLine = QStringLiteral("Tel. associato: snom320/8.7.4");

QString peerList(const QString &ip)
{
    return QStringLiteral("<PeerList><Peer><Name>201</Name><CallerID>Bob</CallerID><CodecOrder>alaw</CodecOrder>"
                          "<UA>snom320/8.7.4</UA><Status>OK</Status><IP>%1</IP></Peer></PeerList>")
        .arg(ip);
}

} // namespace

class TestDeskPhoneNotices : public XDisplayTestCase
{
    Q_OBJECT

public:
    using XDisplayTestCase::XDisplayTestCase;

private slots:
    void init();
    void cleanup();

    void slowPhoneIsNoNews();
    void phoneAtANewAddressThatAnswersIsTold();
    void refusedCredentialsAreTold_data();
    void refusedCredentialsAreTold();

private:
    // The tray host, for the balloons.
    void startDesktop() override;
    // Logged in in desk-phone mode, with the phone's web credentials.
    bool logIn(const QString &user = QString(), const QString &password = QString());
    // The PBX reports the phone registered at that address; true once the
    // window has the interface that talks to it.
    bool reportPhoneAt(const QString &address);
    PhoneApi *api() const { return ZPGuiTestAccess(m_w->gui.get()).settings()->getPhoneApi(); }
    QString phoneLine() const;
    // The status poll now; a request the phone has not taken in is given
    // up at once.
    void pollNow();
    // Ends at once the waits for the phone to take in the requests sent so
    // far (the test hook of the requests' own timer).
    void endDeliveryWaits();
    QStringList phoneNotices(const BalloonRecorder &balloons) const;

    std::unique_ptr<LoggedInWindow> m_w;
    std::unique_ptr<ScriptedDeskPhone> m_phone;
};

void TestDeskPhoneNotices::startDesktop()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_display->startTray());
    QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
}

void TestDeskPhoneNotices::init()
{
    m_phone = std::make_unique<ScriptedDeskPhone>();
    QVERIFY(m_phone->start(kPhoneIp));
}

void TestDeskPhoneNotices::cleanup()
{
    m_w.reset();
    m_phone.reset();
}

bool TestDeskPhoneNotices::logIn(const QString &user, const QString &password)
{
    m_w = std::make_unique<LoggedInWindow>();
    QByteArray credentials;
    if (!user.isEmpty())
        credentials = "phoneUsername=" + user.toUtf8() + "\nphonePwd=\"" + scramblePassword(password).toLatin1() + "\"\n";
    return m_w->start(ZPGui::DeskPhone, credentials)
        && QTest::qWaitForWindowExposed(m_w->gui.get(), TestWaits::kEventMs);
}

bool TestDeskPhoneNotices::reportPhoneAt(const QString &address)
{
    // (The new interface may take the old one's place in memory.)
    const QPointer<PhoneApi> before = api();
    const bool hadOne = before;
    m_w->send(peerList(address));
    return QTest::qWaitFor([&] { return api() && (!hadOne || !before); }, TestWaits::kEventMs);
}

QString TestDeskPhoneNotices::phoneLine() const
{
    return m_w->gui->findChild<QLabel *>(QStringLiteral("lblAssociatedPhone"))->text();
}

void TestDeskPhoneNotices::pollNow()
{
    QVERIFY(QMetaObject::invokeMethod(api(), "requestPhoneStatus"));
    endDeliveryWaits();
}

void TestDeskPhoneNotices::endDeliveryWaits()
{
    const auto timers = api()->findChildren<QTimer *>(QStringLiteral("phoneDeliveryTimer"));
    for (QTimer *timer : timers) {
        if (timer->isActive())
            timer->start(0);
    }
}

QStringList TestDeskPhoneNotices::phoneNotices(const BalloonRecorder &balloons) const
{
    return balloons.shown().filter(QStringLiteral("telefono associato"));
}

// A phone that answers in seconds was told as not answering, and back, and
// gone again, each time with a warning, while it worked.
void TestDeskPhoneNotices::slowPhoneIsNoNews()
{
    QVERIFY(logIn());
    BalloonRecorder balloons;
    QVERIFY(reportPhoneAt(kPhoneIp));
    QTRY_COMPARE_WITH_TIMEOUT(phoneLine(), kPhoneLine, TestWaits::kEventMs);
    // The answers to the polls, as the interface gets them.
    int polls = 0;
    QObject context;
    connect(api()->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished, &context,
            [&polls](QNetworkReply *reply) { polls += reply->url().path() == QLatin1String("/settings.xml"); });

    for (const int delayMs : {2000, 5000}) {
        m_phone->clearRequests();
        m_phone->setAnswerDelay(delayMs);
        polls = 0;
        QVERIFY(QMetaObject::invokeMethod(api(), "requestPhoneStatus"));
        QVERIFY(m_phone->waitForRequests(1, "/settings.xml", TestWaits::kEventMs));
        // Taken in by the phone: its slowness is no failure.
        endDeliveryWaits();
        QVERIFY(QTest::qWaitFor([&] { return polls >= 1; }, TestWaits::kEventMs + delayMs));
        QCOMPARE(phoneLine(), kPhoneLine);
    }
    QCOMPARE(phoneNotices(balloons), QStringList());
}

// The phone stopped answering, and the PBX then reported it at a new
// address, where it answered and calls worked: "(non risponde)" stayed for
// good, since the new interface's answers were no change to it.
void TestDeskPhoneNotices::phoneAtANewAddressThatAnswersIsTold()
{
    ScriptedDeskPhone moved;
    QVERIFY(moved.start(kOtherIp));
    QVERIFY(logIn());
    BalloonRecorder balloons;
    QVERIFY(reportPhoneAt(kPhoneIp));
    QTRY_COMPARE_WITH_TIMEOUT(phoneLine(), kPhoneLine, TestWaits::kEventMs);

    QVERIFY(m_phone->setDropped(true));
    pollNow();
    QTRY_COMPARE_WITH_TIMEOUT(phoneLine(), kPhoneLine + QStringLiteral(" (non risponde)"), TestWaits::kEventMs);
    QTRY_COMPARE_WITH_TIMEOUT(phoneNotices(balloons), QStringList{kWarning}, TestWaits::kEventMs);

    QVERIFY(reportPhoneAt(kOtherIp));
    QTRY_COMPARE_WITH_TIMEOUT(phoneLine(), kPhoneLine, TestWaits::kEventMs);
    QTRY_COMPARE_WITH_TIMEOUT(phoneNotices(balloons), (QStringList{kWarning, kBack}), TestWaits::kEventMs);
    QVERIFY(moved.waitForRequests(2, QByteArray(), TestWaits::kEventMs));
}

void TestDeskPhoneNotices::refusedCredentialsAreTold_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("refusal");
    using R = ScriptedDeskPhone::Refusal;
    QTest::newRow("no credentials in the settings") << QString() << QString() << int(R::Challenge);
    QTest::newRow("wrong password, 401") << "admin" << "wrong" << int(R::Challenge);
    QTest::newRow("wrong password, login page") << "admin" << "wrong" << int(R::LoginPage);
}

// A phone that wants a web password and refused the one given (or none)
// with 401 was never told: the window showed the phone, Answer stayed
// disabled and its calls rang out as missed.
void TestDeskPhoneNotices::refusedCredentialsAreTold()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, refusal);
    m_phone->setCredentials(QStringLiteral("admin"), QStringLiteral("secret"));
    m_phone->setRefusal(ScriptedDeskPhone::Refusal(refusal));
    QVERIFY(logIn(user, password));
    BalloonRecorder balloons;
    QVERIFY(reportPhoneAt(kPhoneIp));
    QTRY_COMPARE_WITH_TIMEOUT(phoneNotices(balloons), QStringList{kRefused}, TestWaits::kEventMs);
    QCOMPARE(phoneLine(), kPhoneLine);
    QVERIFY(!m_w->access().phoneApiAvailable());

    // The next poll, refused again, is not told again.
    QSignalSpy answers(api()->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    m_phone->clearRequests();
    QVERIFY(QMetaObject::invokeMethod(api(), "requestPhoneStatus"));
    QVERIFY(QTest::qWaitFor([&] { return answers.size() >= 1; }, TestWaits::kEventMs));
    QVERIFY(!m_phone->requests().isEmpty());
    QCOMPARE(phoneNotices(balloons), QStringList{kRefused});
    QVERIFY(!m_w->access().phoneApiAvailable());
}

int main(int argc, char **argv)
{
    if (!SipPeers::enterPrivateNetwork({kPhoneIp, kOtherIp}))
        return 1;
    return runOnTrayDisplay<TestDeskPhoneNotices>(argc, argv, QByteArrayLiteral("1280x1024x24"));
}

#include "tst_deskphonenotices.moc"
