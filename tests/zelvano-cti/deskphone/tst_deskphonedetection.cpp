// The settings dialog's desk-phone detection, fed by the peer report that
// the scripted CTI server sends after a real TLS login: which phones are
// driven, the older-firmware warning, the relays of the interface's
// signals, the release with a phone that answers, shows its login page or
// never answers, and the change of the phone's address. A fake interface
// comes in through the dialog's factory; the real one talks to the
// scripted desk phone.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <memory>

#include <pwd.h>
#include <unistd.h>

#include "deskphonenetwork.h"
#include "devices/snomphoneapi.h"
#include "scriptedctiserver.h"
#include "scripteddeskphone.h"
#include "settings/zsettingsdialog.h"
#include "settingstesthome.h"
#include "zctilib.h"

using namespace DeskPhoneNetwork;

namespace {

const QString kNewPhoneIp = QStringLiteral("127.0.0.3");

// A desk-phone interface that records how the dialog uses it. It answers
// a reset on the next turn of the event loop, like a phone that is there.
class FakePhoneApi : public PhoneApi
{
    Q_OBJECT

public:
    // The list follows the order in which useFake() fills it: extension, client, PBX, user,
    // password, phone address, firmware. QList::value() yields an empty string for an index past
    // the end, so a short list does no harm.
    FakePhoneApi(const QStringList &args)
        : PhoneApi(args.value(0), args.value(1), args.value(2), args.value(3), args.value(4), args.value(5),
                   args.value(6)),
          constructionArgs(args)
    {
    }

    void makeCall(const QString &) override {}
    void sendDtmfCode(const QString &, qulonglong) override {}
    void sendKey(const QString &) override {}
    void retrieveCall(qulonglong) override {}
    void putCallOnHold(qulonglong) override {}
    void setCallForward(const QString &, bool) override {}
    void answerCall(qulonglong) override {}
    void hangupCall(qulonglong) override {}
    void redirectCall(const QString &, qulonglong) override {}
    void parkCall(qulonglong) override {}
    qulonglong getLineIdFromCaller(const QString &) override { return NoLineId; }
    void attendedTransfer(const QString &, qulonglong) override {}
    // Answers yes to every version, so the firmware limit tested by detection() cannot come from
    // this class: for an old phone no interface is built at all.
    bool isFirmwareAtLeast(const QString &) const override { return true; }
    void forgetCall(qulonglong) override {}
    void resetActionUrlParameters() override
    {
        // Counted twice on purpose: resets belongs to this object and goes with it, while
        // allResets can still be read after the dialog has deleted the interface.
        ++resets;
        ++allResets;
        m_resetRequested = true;
        // The acknowledgement is still missing when this method returns and comes once events run
        // again. With this as the timer's context, the lambda is dropped if the object is deleted
        // first. When answersReset is false the fake behaves like a silent phone.
        if (answersReset)
            QTimer::singleShot(0, this, [this] { m_resetAcknowledged = true; });
    }
    void onActionUrlArrived(const QString &) override {}
    void handleApiResponse(QNetworkReply *) override {}

    // Each line id, from 2 to 8, is used once, so a relay wired to the wrong signal shows up as a
    // wrong number in relays().
    void emitAll()
    {
        emit sigConnectedCall(QStringLiteral("\"A\" 1"), 2);
        emit sigDisconnectedCall(3);
        emit sigIncomingCall(QStringLiteral("105"), QStringLiteral("Front Desk"), 4);
        emit sigOutgoingCall(QStringLiteral("106"), QStringLiteral("Desk"), 5);
        emit sigDndStatusChanged(true);
        emit sigHoldCall(6, false);
        emit sigMissedCall(QStringLiteral("0*107"), 7);
        emit sigHangupRefused(8);
        emit sigRedirectStatusChanged(QStringLiteral("x"));
    }
    void authError() { emit sigPhonApiAuthError(); }
    // The 1 passed here comes back as the third value of sigIsPhoneApiAvailable, as authSignals()
    // checks.
    void authorized() { emit sigPhoneApiAuthorized(1); }

    const QStringList constructionArgs;
    int resets = 0;
    bool answersReset = true;
    // Runs on through all the cases and is not set back between them, so a test has to compare it
    // with a value taken beforehand.
    static int allResets;
};

int FakePhoneApi::allResets = 0;

// The client address in this answer is what initTestCase() waits for, and extension 201 is the
// peer that peerList() describes with the values under test.
QString loginAnswer()
{
    return QStringLiteral("<Authenticated><API>3.1</API><UserId>u17</UserId><Exten>201</Exten>"
                          "<SipSecret>s</SipSecret><CcRole>OPERATOR</CcRole>"
                          "<clientIpAddr>127.0.0.1</clientIpAddr>"
                          "<ZelvanoFirmwareVersion>5.2.1</ZelvanoFirmwareVersion>"
                          "<RestApiReqIdSeparator>#</RestApiReqIdSeparator></Authenticated>");
}

QString peerList(const QString &userAgent, const QString &ip)
{
    // Peer 200 comes first with a phone of its own: if the client took the wrong entry, the labels
    // would show snom300/9.9.9 and 10.9.9.9. The user agent is escaped to keep the XML well
    // formed. The two-argument arg() fills both places in one pass, so a "%2" inside a user agent
    // would not be replaced by the address.
    return QStringLiteral("<PeerList><Peer><Name>200</Name><UA>snom300/9.9.9</UA><IP>10.9.9.9</IP></Peer>"
                          "<Peer><Name>201</Name><CallerID>Bob</CallerID><CodecOrder>alaw</CodecOrder>"
                          "<UA>%1</UA><Status>OK</Status><IP>%2</IP></Peer></PeerList>")
        .arg(userAgent.toHtmlEscaped(), ip);
}

using Availability = QList<QVariant>;

// Builds a row as QSignalSpy records it for sigIsPhoneApiAvailable, so that a whole emission can
// be compared at once.
Availability availability(bool available, const QString &phone, int supported)
{
    return {available, phone, supported};
}

} // namespace

// The CTI session is made once and shared, while home, message boxes, dialog and signal spy are
// new for each case. A case first picks its interface, by useFake() or by starting a
// ScriptedDeskPhone for the real one, then calls report() and looks at the dialog. Where the order
// matters is in init() and cleanup(): the dialog is made after the settings it depends on and goes
// before the phone it talks to.
class TestDeskPhoneDetection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void detection_data();
    void detection();
    void emptyFirstAddressOnlyLogs();
    void sameAddressEveryThirtySeconds();
    void ctiOnlyModeOnlyShows();
    void oldFirmwareWarnsOnceUntilRelease();
    void relays();
    void authSignals();
    void addressChangeReplacesInterface();
    void releaseWithAnsweringPhone();
    void samePhoneAfterReleaseGetsNewInterface();
    void releaseWithLoginPage();
    void releaseWithSilentPhoneIsBounded();
    void releaseDuringReleaseDeletesOnce();
    void dialogDestructionReleases();
    void realInterfaceEndToEnd();
    void wrongPhoneCredentials();
    void libraryLogStaysInAPrivateHome();

private:
    // Sends the peer report through the scripted CTI server; the dialog
    // hears it the way the main window hands it on.
    bool report(const QString &userAgent, const QString &ip);
    // Has to run before report(), because the factory is called while the report is being handled.
    // Without it the dialog builds the real interface.
    void useFake();
    // Null when there is no interface or when it is the real one. The dialog owns the object, so a
    // pointer kept across a release or a change of address dangles.
    FakePhoneApi *fake() const { return qobject_cast<FakePhoneApi *>(m_dialog->getPhoneApi()); }
    // Finds the label by object name and gives null for an unknown one; callers use the result
    // unchecked, so renaming a label in the dialog makes them crash.
    QLabel *label(const char *name) const { return m_dialog->findChild<QLabel *>(QLatin1String(name)); }

    std::unique_ptr<SettingsTestHome> m_home;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<ScriptedCtiServer> m_server;
    std::unique_ptr<ZCtiLib> m_lib;
    std::unique_ptr<ZSettingsDialog> m_dialog;
    std::unique_ptr<QSignalSpy> m_available;
    std::unique_ptr<ScriptedDeskPhone> m_phone;
    QString m_clientIp;
    // One entry for each call of the factory, its arguments joined with "|"; its size tells how
    // many interfaces were built.
    QStringList m_created;
    QString m_startHome;
};

void TestDeskPhoneDetection::initTestCase()
{
    // Read before the first init() installs a home of its own, since QDir::homePath() may answer
    // differently from then on. The library created below writes its log under this one.
    m_startHome = QDir::homePath();
    // One CTI session for all cases: the TLS login is the slow part.
    m_server = std::make_unique<ScriptedCtiServer>();
    QVERIFY(m_server->start());
    m_lib = std::make_unique<ZCtiLib>(2, QStringLiteral("2.1.643.0"));
    m_lib->init();
    m_lib->setZelvanoAddress(m_server->address());
    m_lib->ignoreSslErrors(true);
    // Both connections are made before connectToZelvano(), so nothing the login brings can be
    // missed.
    connect(m_lib.get(), &ZCtiLib::loggedToZelvanoServer, this,
            [this](QString, int, QString ip) { m_clientIp = ip; });
    connect(m_lib.get(), &ZCtiLib::peerDataReceived, this,
            [this](QString exten, QString, QString, QString userAgent, QString, QString ip) {
                // The library outlives the dialogs: between two cases m_dialog is null, and a
                // report arriving then is dropped.
                if (m_dialog)
                    m_dialog->updatePhoneInfo(exten, m_clientIp, userAgent, ip);
            });
    // The script is laid down before the client connects, so the server already has its answer
    // when the login arrives.
    m_server->expect(QString(), {ScriptedCtiServer::Action::sendMessage(loginAnswer())});
    m_server->expect(QStringLiteral("<GetQueues/>"));
    m_lib->connectToZelvano(QStringLiteral("mario"), QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69"));
    // m_clientIp is filled in by the login slot alone, so a match means the session is up and the
    // answer was parsed. Every later report() depends on this session.
    QVERIFY(QTest::qWaitFor([this] { return m_clientIp == kClientIp; }, TestWaits::kEventMs));
}

void TestDeskPhoneDetection::cleanupTestCase()
{
    // The client goes first, while the server it is connected to still exists.
    m_lib.reset();
    m_server.reset();
}

void TestDeskPhoneDetection::init()
{
    m_home = std::make_unique<SettingsTestHome>();
    m_home->writeZcti("[CTI]\nZaddress=10.0.0.5\nuser=mario\napplicationMode=1\nphoneUsername=admin\n");
    m_boxes = std::make_unique<ScriptedMessageBoxes>();
    m_dialog = std::make_unique<ZSettingsDialog>(QString(), QString(), QString());
    m_dialog->setApplicationMode(1);
    // The password is not in the settings file; it goes in through the input field and reaches the
    // interface as "pw".
    m_dialog->findChild<QLineEdit *>(QStringLiteral("txtPhonePwd"))->setText(QStringLiteral("pw"));
    // Made last, so that signals raised while the dialog is being set up are not counted.
    m_available = std::make_unique<QSignalSpy>(m_dialog.get(), &ZSettingsDialog::sigIsPhoneApiAvailable);
}

void TestDeskPhoneDetection::cleanup()
{
    // Destroying the dialog releases a remaining interface, which sends the phone a reset. The
    // phone, the message boxes and the private home must therefore still be there at this point.
    m_dialog.reset();
    m_available.reset();
    m_phone.reset();
    m_boxes.reset();
    m_home.reset();
    m_created.clear();
}

bool TestDeskPhoneDetection::report(const QString &userAgent, const QString &ip)
{
    // Connected after the slot that feeds the dialog, and Qt calls slots in the order they were
    // connected. Once this spy has counted one, updatePhoneInfo() has returned and the caller can
    // check the dialog straight away.
    QSignalSpy peer(m_lib.get(), &ZCtiLib::peerDataReceived);
    m_server->send(ScriptedCtiServer::message(peerList(userAgent, ip)));
    return QTest::qWaitFor([&] { return peer.size() == 1; }, TestWaits::kEventMs);
}

void TestDeskPhoneDetection::useFake()
{
    // The dialog takes ownership of the object returned and deletes it on release. The lambda uses
    // m_created, which outlasts the dialog because cleanup() clears it last.
    m_dialog->setPhoneApiFactory([this](const QString &ext, const QString &client, const QString &pbx,
                                        const QString &user, const QString &pwd, const QString &ip,
                                        const QString &firmware) -> PhoneApi * {
        const QStringList args{ext, client, pbx, user, pwd, ip, firmware};
        m_created << args.join(QLatin1Char('|'));
        return new FakePhoneApi(args);
    });
}

void TestDeskPhoneDetection::detection_data()
{
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QList<QVariant>>("signal"); // empty: none
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("shown");

    // Even a phone that can be driven is first announced as unavailable with 0; true and 1 follow
    // when the interface reports that it is authorized.
    QTest::newRow("snom 8.7.3") << "snom320/8.7.3.25" << true << "8.7.3.25" << availability(false, "snom320", 0)
                                << false << "snom320/8.7.3.25";
    // One step below the limit of 8.7.3: no interface is built, and the user is warned.
    QTest::newRow("snom 8.7.2") << "snom320/8.7.2" << false << "" << availability(false, "snom320", 0) << true
                                << "snom320/8.7.2";
    // The parts must be compared as numbers: as text, "10" would sort before "8" and this phone
    // would be refused.
    QTest::newRow("snom 10.1.33.33") << "snomD765-SIP/10.1.33.33" << true << "10.1.33.33"
                                     << availability(false, "snomD765-SIP", 0) << false << "snomD765-SIP/10.1.33.33";
    // The second part decides: 8 is above 7, so the third part, 2 against 3, no longer counts.
    QTest::newRow("snom 8.8.2") << "snom370/8.8.2" << true << "8.8.2" << availability(false, "snom370", 0) << false
                                << "snom370/8.8.2";
    // With no slash there is no version to read. The whole text serves as the phone's name, and
    // the phone is treated like one with old firmware.
    QTest::newRow("snom without slash") << "MySnomPhone" << false << "" << availability(false, "MySnomPhone", 0)
                                        << true << "MySnomPhone";
    // 9223372036854775807 is the largest signed 64-bit number, so the first part still has to be
    // read correctly and found above 8.
    QTest::newRow("snom, huge first part") << "snom320/9223372036854775807.0.0" << true
                                           << "9223372036854775807.0.0" << availability(false, "snom320", 0)
                                           << false << "snom320/9223372036854775807.0.0";
    // Twenty nines exceed even an unsigned 64-bit number, whose largest value is
    // 18446744073709551615. Such a part does not count as a high version: the phone is refused
    // with the warning.
    QTest::newRow("snom, first part beyond 64 bits") << "snom320/99999999999999999999.9.9" << false << ""
                                                     << availability(false, "snom320", 0) << true
                                                     << "snom320/99999999999999999999.9.9";
    QTest::newRow("yealink") << "Yealink SIP-T46S 66.85.0.5" << false << ""
                             << availability(false, "Yealink SIP-T46S 66.85.0.5", 0) << false
                             << "Yealink SIP-T46S 66.85.0.5";
    // Unlike the snom rows, the name in the signal is not cut at the slash; the whole user agent
    // is passed on. These phones get neither an interface nor a warning.
    QTest::newRow("gigaset") << "Gigaset N510 IP PRO/42.250" << false << ""
                             << availability(false, "Gigaset N510 IP PRO/42.250", 0) << false
                             << "Gigaset N510 IP PRO/42.250";
    // A phone of another make is still shown in the label, but no availability signal is sent for
    // it.
    QTest::newRow("another phone") << "Grandstream GXP2160 1.0.11" << false << "" << QList<QVariant>() << false
                                   << "Grandstream GXP2160 1.0.11";
    QTest::newRow("no user agent") << "" << false << "" << QList<QVariant>() << false << "nessuno";
}

void TestDeskPhoneDetection::detection()
{
    QFETCH(QString, userAgent);
    QFETCH(bool, created);
    QFETCH(QString, firmware);
    QFETCH(QList<QVariant>, signal);
    QFETCH(bool, warned);
    QFETCH(QString, shown);

    useFake();
    QVERIFY(report(userAgent, kPhoneIp));
    QCOMPARE(label("lblAssociatedphone")->text(), shown);
    QCOMPARE(label("lblPhoneIP")->text(), kPhoneIp);
    QCOMPARE(m_dialog->getPhoneApi() != nullptr, created);
    if (created) {
        // The 201 and its address come from the second peer of the list, not the first. The
        // firmware is what followed the slash in the user agent, with all its parts.
        QCOMPARE(m_created, QStringList{"201|127.0.0.1|10.0.0.5|admin|pw|127.0.0.2|" + firmware});
    } else {
        QVERIFY(m_created.isEmpty());
    }
    if (signal.isEmpty()) {
        QCOMPARE(m_available->size(), 0);
    } else {
        QCOMPARE(m_available->size(), 1);
        QCOMPARE(m_available->at(0), signal);
    }
    QCOMPARE(m_boxes->asked().size(), warned ? 1 : 0);
    if (warned) {
        const auto &box = m_boxes->asked().at(0);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("ZCTI - Versione firmware non compatibile"));
        // at(1) is the phone's name; each row that warns also expects a signal, so the index
        // exists. Only the start of the text is compared, so whatever the dialog adds after it is
        // left open.
        QVERIFY(box.text.startsWith(QStringLiteral("Il telefono ") + signal.at(1).toString()
                                    + QString::fromUtf8(" associato a questa identità ha un firmware la cui versione "
                                                        "non consente l'uso delle api specifiche.\nE' necessario che "
                                                        "il telefono abbia una versione firmware superiore o uguale "
                                                        "alla 8.7.3.\n")));
        QCOMPARE(box.parent, m_dialog.get());
    }
}

void TestDeskPhoneDetection::emptyFirstAddressOnlyLogs()
{
    // The user agent is one that would be driven at a real address, so the missing address alone
    // accounts for nothing being created or signalled.
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), QString()));
    QCOMPARE(label("lblAssociatedphone")->text(), QString());
    QVERIFY(m_created.isEmpty());
    QCOMPARE(m_available->size(), 0);
}

void TestDeskPhoneDetection::sameAddressEveryThirtySeconds()
{
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    // The same phone again, even with another user agent, changes nothing.
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    QVERIFY(report(QStringLiteral("Yealink T46"), kPhoneIp));
    QCOMPARE(m_created.size(), 1);
    QCOMPARE(m_available->size(), 1);
    QCOMPARE(label("lblAssociatedphone")->text(), QStringLiteral("snom320/8.7.3"));
}

void TestDeskPhoneDetection::ctiOnlyModeOnlyShows()
{
    useFake();
    // Overrides the mode 1 set by init(). The labels are still filled in, but the factory is not
    // called although one is installed.
    m_dialog->setApplicationMode(0);
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    QCOMPARE(label("lblAssociatedphone")->text(), QStringLiteral("snom320/8.7.3"));
    QCOMPARE(label("lblPhoneIP")->text(), kPhoneIp);
    QVERIFY(!m_dialog->getPhoneApi());
    QCOMPARE(m_available->size(), 0);
}

void TestDeskPhoneDetection::oldFirmwareWarnsOnceUntilRelease()
{
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.2"), kPhoneIp));
    // The new address gets the phone looked at again, hence a second signal, but the warning
    // already shown holds back another box until releasePhoneApi().
    QVERIFY(report(QStringLiteral("snom320/8.7.2"), kNewPhoneIp));
    QCOMPARE(m_boxes->asked().size(), 1);
    QCOMPARE(m_available->size(), 2);
    QCOMPARE(m_available->at(1), availability(false, "snom320", 0));

    // There is no interface to delete here, and the address stays known. When an interface was
    // released, the same address is looked at again, as samePhoneAfterReleaseGetsNewInterface()
    // shows.
    m_dialog->releasePhoneApi();
    QCOMPARE(label("lblAssociatedphone")->text(), QString());
    QCOMPARE(label("lblPhoneIP")->text(), QString());
    // The address is kept: the same phone is not looked at again...
    QVERIFY(report(QStringLiteral("snom320/8.7.2"), kNewPhoneIp));
    QCOMPARE(m_boxes->asked().size(), 1);
    // ...another one warns anew.
    QVERIFY(report(QStringLiteral("snom320/8.7.2"), kPhoneIp));
    QCOMPARE(m_boxes->asked().size(), 2);
}

void TestDeskPhoneDetection::relays()
{
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    QSignalSpy connected(m_dialog.get(), &ZSettingsDialog::sigPApiConnectedCall);
    QSignalSpy disconnected(m_dialog.get(), &ZSettingsDialog::sigPApiDisconnectedCall);
    QSignalSpy incoming(m_dialog.get(), &ZSettingsDialog::sigPApiIncomingCall);
    QSignalSpy outgoing(m_dialog.get(), &ZSettingsDialog::sigPApiOutgoingCall);
    QSignalSpy dnd(m_dialog.get(), &ZSettingsDialog::sigPApiDndStatusChanged);
    QSignalSpy hold(m_dialog.get(), &ZSettingsDialog::sigPApiHoldCall);
    QSignalSpy missed(m_dialog.get(), &ZSettingsDialog::sigPApiMissedCall);
    QSignalSpy refused(m_dialog.get(), &ZSettingsDialog::sigPApiHangupRefused);
    fake()->emitAll();
    QCOMPARE(connected.size(), 1);
    // The extra parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas into several macro arguments.
    QCOMPARE(connected.at(0), (QList<QVariant>{QStringLiteral("\"A\" 1"), qulonglong(2)}));
    QCOMPARE(disconnected.at(0), (QList<QVariant>{qulonglong(3)}));
    QCOMPARE(incoming.at(0), (QList<QVariant>{QStringLiteral("105"), QStringLiteral("Front Desk"), qulonglong(4)}));
    QCOMPARE(outgoing.at(0), (QList<QVariant>{QStringLiteral("106"), QStringLiteral("Desk"), qulonglong(5)}));
    QCOMPARE(dnd.at(0), (QList<QVariant>{true}));
    QCOMPARE(hold.at(0), (QList<QVariant>{qulonglong(6), false}));
    QCOMPARE(missed.at(0), (QList<QVariant>{QStringLiteral("0*107"), qulonglong(7)}));
    QCOMPARE(refused.at(0), (QList<QVariant>{qulonglong(8)}));
    for (QSignalSpy *spy : {&connected, &disconnected, &incoming, &outgoing, &dnd, &hold, &missed, &refused})
        QCOMPARE(spy->size(), 1);

    // After the release nothing of the old interface is relayed.
    FakePhoneApi *api = fake();
    QSignalSpy gone(api, &QObject::destroyed);
    m_dialog->releasePhoneApi();
    // Already destroyed when releasePhoneApi() returns, so the deletion is not left to a later
    // turn of the event loop. From here on api must not be used.
    QCOMPARE(gone.size(), 1);
    QVERIFY(!m_dialog->getPhoneApi());
}

void TestDeskPhoneDetection::authSignals()
{
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    QSignalSpy authFailed(m_dialog.get(), &ZSettingsDialog::sigPApiAuthFailed);
    m_available->clear();
    fake()->authorized();
    QCOMPARE(m_available->size(), 1);
    // After authorization the signal carries the full user agent, "snom320/8.7.3", whereas the one
    // sent at detection carries just "snom320".
    QCOMPARE(m_available->at(0), availability(true, "snom320/8.7.3", 1));
    fake()->authError();
    QCOMPARE(authFailed.size(), 1);
    QCOMPARE(m_available->size(), 2);
    QCOMPARE(m_available->at(1), availability(false, "snom320/8.7.3", 0));
    // The interface stays until it is released.
    QVERIFY(m_dialog->getPhoneApi());
}

void TestDeskPhoneDetection::addressChangeReplacesInterface()
{
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    FakePhoneApi *old = fake();
    QSignalSpy gone(old, &QObject::destroyed);
    // -1 means no "unavailable" signal seen yet. The slot stores the old interface's reset count
    // at the first one, so the 0 expected below proves that the signal came before the reset. With
    // old as its context, the connection ends when that object is deleted, and the new phone's
    // signal cannot reach it.
    int resetsSeen = -1;
    // The main window lets go of the old interface before it is deleted.
    connect(m_dialog.get(), &ZSettingsDialog::sigIsPhoneApiAvailable, old,
            [&, old](bool available) { if (!available && resetsSeen < 0) resetsSeen = old->resets; });
    m_available->clear();

    QVERIFY(report(QStringLiteral("snom370/8.8.2"), kNewPhoneIp));
    QCOMPARE(gone.size(), 1);
    QCOMPARE(resetsSeen, 0);
    QCOMPARE(m_created.size(), 2);
    QCOMPARE(m_created.at(1), QStringLiteral("201|127.0.0.1|10.0.0.5|admin|pw|127.0.0.3|8.8.2"));
    QCOMPARE(m_available->size(), 2);
    // The first signal takes leave of the old phone by its full user agent; the second announces
    // the new one by model name.
    QCOMPARE(m_available->at(0), availability(false, "snom320/8.7.3", 0));
    QCOMPARE(m_available->at(1), availability(false, "snom370", 0));
    QCOMPARE(fake()->constructionArgs.value(5), kNewPhoneIp);

    // A phone of another kind at a third address: the interface goes too.
    FakePhoneApi *second = fake();
    QSignalSpy secondGone(second, &QObject::destroyed);
    QVERIFY(report(QStringLiteral("Yealink T46"), QStringLiteral("127.0.0.4")));
    QCOMPARE(secondGone.size(), 1);
    QVERIFY(!m_dialog->getPhoneApi());
}

void TestDeskPhoneDetection::releaseWithAnsweringPhone()
{
    m_phone = std::make_unique<ScriptedDeskPhone>();
    QVERIFY(m_phone->start(kPhoneIp));
    QVERIFY(report(QStringLiteral("snom320/8.7.3.25"), kPhoneIp));
    // The real interface sends two requests when it is built: the Action URL settings and the
    // first poll.
    QVERIFY(m_phone->waitForRequests(2));
    QCOMPARE(m_phone->actionUrls().value(QStringLiteral("action_incoming_url")).isEmpty(), false);
    auto *api = qobject_cast<SnomPhoneApi *>(m_dialog->getPhoneApi());
    QVERIFY(api);
    // Any answer counts as the phone's, older ones too: the first two are
    // let in before the reset goes out.
    QVERIFY(QTest::qWaitFor([api] { return api->isAuthorized(); }, TestWaits::kEventMs));
    QTest::qWait(200);
    QSignalSpy gone(api, &QObject::destroyed);

    m_dialog->releasePhoneApi();
    QCOMPARE(gone.size(), 1);
    QVERIFY(!m_dialog->getPhoneApi());
    // The phone took the emptied Action URLs before the interface went.
    QCOMPARE(m_phone->setSettingsCount(), 2);
    QCOMPARE(m_phone->actionUrls().value(QStringLiteral("action_incoming_url")), QString());
}

void TestDeskPhoneDetection::samePhoneAfterReleaseGetsNewInterface()
{
    // The session is lost and comes back: the main window releases the
    // interface, then the same phone is reported again.
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    m_dialog->releasePhoneApi();
    QVERIFY(!m_dialog->getPhoneApi());
    m_available->clear();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    QVERIFY(m_dialog->getPhoneApi());
    QCOMPARE(m_created.size(), 2);
    QCOMPARE(label("lblPhoneIP")->text(), kPhoneIp);
    QCOMPARE(m_available->size(), 1);
    QCOMPARE(m_available->at(0), availability(false, "snom320", 0));
}

void TestDeskPhoneDetection::releaseWithLoginPage()
{
    m_phone = std::make_unique<ScriptedDeskPhone>();
    m_phone->setLoginPage(true);
    QVERIFY(m_phone->start(kPhoneIp));
    QSignalSpy authFailed(m_dialog.get(), &ZSettingsDialog::sigPApiAuthFailed);
    QVERIFY(report(QStringLiteral("snom320/8.7.3.25"), kPhoneIp));
    QVERIFY(QTest::qWaitFor([&] { return authFailed.size() == 1; }, TestWaits::kEventMs));
    QElapsedTimer clock;
    clock.start();
    m_dialog->releasePhoneApi();
    // A login page is an answer too, so the release does not have to sit out its time limit. The
    // clock starts after the refusal was told, so it measures the release alone.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_dialog->getPhoneApi());
}

void TestDeskPhoneDetection::releaseWithSilentPhoneIsBounded()
{
    m_phone = std::make_unique<ScriptedDeskPhone>();
    m_phone->setSilent(true);
    QVERIFY(m_phone->start(kPhoneIp));
    QVERIFY(report(QStringLiteral("snom320/8.7.3.25"), kPhoneIp));
    QVERIFY(m_phone->waitForRequests(2));
    // A QPointer turns null when its object is deleted, so it can be checked after the release,
    // where a plain pointer would dangle.
    QPointer<PhoneApi> api = m_dialog->getPhoneApi();
    QElapsedTimer clock;
    clock.start();
    m_dialog->releasePhoneApi();
    const qint64 took = clock.elapsed();
    // The lower bound proves that the release really waited for the phone, with 100 ms allowed for
    // a timer that fires early; the upper one leaves 1.5 s for a busy machine.
    QVERIFY2(took >= ZSettingsDialog::PhoneReleaseTimeoutMs - 100 && took < ZSettingsDialog::PhoneReleaseTimeoutMs + 1500,
             qPrintable(QString::number(took)));
    QVERIFY(api.isNull());
    QCOMPARE(label("lblPhoneIP")->text(), QString());
}

void TestDeskPhoneDetection::releaseDuringReleaseDeletesOnce()
{
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    FakePhoneApi *api = fake();
    api->answersReset = false;
    QSignalSpy gone(api, &QObject::destroyed);
    // Another slot releases while the first release waits; its own answer
    // to the reset comes a little later.
    QTimer::singleShot(20, m_dialog.get(), [this] { m_dialog->releasePhoneApi(); });
    // Lets the fake answer from now on and asks for a reset again, which sets the acknowledgement
    // that the waiting release needs. The timer's context is api, so it does not fire on a deleted
    // object.
    QTimer::singleShot(60, api, [api] { api->answersReset = true; api->resetActionUrlParameters(); });
    // Runs events while it waits: at 20 ms the nested release enters, and at 60 ms the
    // acknowledgement is set in motion. Whichever call finishes first, the interface must be
    // deleted exactly once.
    m_dialog->releasePhoneApi();
    QCOMPARE(gone.size(), 1);
    QVERIFY(!m_dialog->getPhoneApi());
}

void TestDeskPhoneDetection::dialogDestructionReleases()
{
    useFake();
    QVERIFY(report(QStringLiteral("snom320/8.7.3"), kPhoneIp));
    FakePhoneApi *api = fake();
    QSignalSpy gone(api, &QObject::destroyed);
    const int before = FakePhoneApi::allResets;
    m_dialog.reset();
    QCOMPARE(gone.size(), 1);
    // The static counter is read because the object holding its own count is gone by now.
    QCOMPARE(FakePhoneApi::allResets, before + 1);
}

void TestDeskPhoneDetection::realInterfaceEndToEnd()
{
    m_phone = std::make_unique<ScriptedDeskPhone>();
    // The same name and password that init() gives the dialog, so the phone lets the interface in.
    m_phone->setCredentials(QStringLiteral("admin"), QStringLiteral("pw"));
    QVERIFY(m_phone->start(kPhoneIp));
    QSignalSpy incoming(m_dialog.get(), &ZSettingsDialog::sigPApiIncomingCall);
    QSignalSpy dnd(m_dialog.get(), &ZSettingsDialog::sigPApiDndStatusChanged);
    QVERIFY(report(QStringLiteral("snom320/8.7.3.25"), kPhoneIp));
    QCOMPARE(m_available->at(0), availability(false, "snom320", 0));
    QVERIFY(QTest::qWaitFor([this] { return m_available->size() == 2; }, TestWaits::kEventMs));
    QCOMPARE(m_available->at(1), availability(true, "snom320/8.7.3.25", 1));
    QVERIFY(QTest::qWaitFor([&] { return dnd.size() == 1; }, TestWaits::kEventMs));
    // With credentials the poll asks for /settings.cfg; its last request must carry the password
    // typed into the dialog.
    QCOMPARE(m_phone->requestsTo("/settings.cfg").last().password, QStringLiteral("pw"));

    m_phone->callBack(QStringLiteral("incoming"), QStringLiteral("0*105%40pbx"), QStringLiteral("Front%20Desk"),
                      QStringLiteral("7"));
    QCOMPARE(incoming.size(), 1);
    // "0*105%40pbx" decodes to "0*105@pbx"; cut at the "@" and freed of "0*", it becomes 105. The
    // phone's call id 7 is not passed on: the signal names the interface's own line, whose
    // numbering starts at 2.
    QCOMPARE(incoming.at(0), (QList<QVariant>{QStringLiteral("105"), QStringLiteral("Front Desk"), qulonglong(2)}));

    // A later report of the same phone keeps the interface and says nothing.
    PhoneApi *api = m_dialog->getPhoneApi();
    QVERIFY(report(QStringLiteral("snom320/8.7.3.25"), kPhoneIp));
    QCOMPARE(m_dialog->getPhoneApi(), api);
    QCOMPARE(m_available->size(), 2);
}

void TestDeskPhoneDetection::wrongPhoneCredentials()
{
    m_phone = std::make_unique<ScriptedDeskPhone>();
    // The dialog sends "pw", so the phone refuses it.
    m_phone->setCredentials(QStringLiteral("admin"), QStringLiteral("other"));
    QVERIFY(m_phone->start(kPhoneIp));
    QSignalSpy authFailed(m_dialog.get(), &ZSettingsDialog::sigPApiAuthFailed);
    QVERIFY(report(QStringLiteral("snom320/8.7.3.25"), kPhoneIp));
    QVERIFY(QTest::qWaitFor([&] { return authFailed.size() == 1; }, TestWaits::kEventMs));
    QCOMPARE(m_available->last(), availability(false, "snom320/8.7.3.25", 0));
    // Leaves time for a second refusal to arrive, since the interface starts with two requests;
    // the user must still be told just once.
    QTest::qWait(100);
    QCOMPARE(authFailed.size(), 1);
    QVERIFY(m_dialog->getPhoneApi());
}

// The CTI library made before any test sets a home of its own writes its
// log into the private home every test program starts with (it went into
// the home of whoever ran the tests).
void TestDeskPhoneDetection::libraryLogStaysInAPrivateHome()
{
    // Reads the account database instead of the HOME variable, so it gives the account's own home
    // even when the test program has replaced HOME.
    const passwd *account = getpwuid(getuid());
    QVERIFY(account);
    // Compared both resolved and as written, because the home in the account entry may be a
    // symbolic link.
    QVERIFY2(m_startHome != QDir(QFile::decodeName(account->pw_dir)).canonicalPath()
                 && m_startHome != QFile::decodeName(account->pw_dir),
             qPrintable(m_startHome));
    // Both paths are resolved, as the temporary directory may be a link. The added "/" keeps a
    // sibling such as /tmpfoo from passing as a directory inside /tmp.
    QVERIFY2(QDir(m_startHome).canonicalPath().startsWith(QDir(QDir::tempPath()).canonicalPath() + QLatin1Char('/')),
             qPrintable(m_startHome));
    QVERIFY(QFile::exists(m_startHome + QStringLiteral("/ZCti/zctiLibLog.txt")));
}

// The dialog is a widget and needs a QApplication. The moc file is included below because the
// classes with Q_OBJECT are defined in this source file, not in a header.
DESKPHONE_TEST_MAIN(TestDeskPhoneDetection, QApplication)
#include "tst_deskphonedetection.moc"
