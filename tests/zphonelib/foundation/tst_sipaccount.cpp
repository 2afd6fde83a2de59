/*
 * Checks the defaults of SipAccount, the addresses it puts together from its settings, and what
 * becomes of the registration handles it is given. The handle test runs a Sofia-SIP stack in the
 * test's thread and keeps a reference of its own to each handle, so that it can find out later
 * whether the account destroyed it. Handles belong to their stack, so they have to be dealt with
 * before SipStack goes out of scope.
 */
#include "sipaccount.h"

#include <QTest>
#include <QTimer>

#include <sofia-sip/nua.h>
#include <sofia-sip/sip_tag.h>
#include <sofia-sip/su.h>

namespace {

// The stack wants a callback, but the tests look at handles and not at events.
void ignoreEvents(nua_event_t, int, char const *, nua_t *, nua_magic_t *, nua_handle_t *,
                  nua_hmagic_t *, sip_t const *, tagi_t[])
{
}

// A real SIP stack on loopback whose handles the account destroys.
class SipStack
{
public:
    SipStack()
    {
        su_init();
        m_root = su_root_create(nullptr);
        // The stack runs in this thread, so stepping the root completes a
        // destruction before the test looks at the handle.
        su_root_threading(m_root, 0);
        // The * lets the stack pick a free port, so a port in use elsewhere does not matter.
        m_nua = nua_create(m_root, ignoreEvents, nullptr, NUTAG_URL("sip:127.0.0.1:*"), TAG_END());
    }

    ~SipStack()
    {
        // Shutdown only begins here and is carried out while the root is stepped, for up to about
        // half a second. nua_destroy must come after it, and the root has to outlive the stack
        // that runs on it.
        nua_shutdown(m_nua);
        for (int i = 0; i < 50; ++i)
            su_root_step(m_root, 10);
        nua_destroy(m_nua);
        su_root_destroy(m_root);
        su_deinit();
    }

    bool ok() const { return m_root && m_nua; }

    // A handle with an extra reference of the test, so that whether the
    // account destroyed it can be told afterwards.
    nua_handle_t *watchedHandle()
    {
        // The handle comes with one reference, which its destruction gives up; the one added below
        // keeps the memory valid for the test after that.
        nua_handle_t *h = nua_handle(m_nua, nullptr, SIPTAG_TO_STR("sip:201@127.0.0.1"), TAG_END());
        nua_handle_ref(h);
        return h;
    }

    // Drops the test's reference: true when that freed the handle, i.e. the
    // handle had been destroyed before.
    bool wasDestroyed(nua_handle_t *h)
    {
        // Destroying a handle sends a message to the stack, so the root must run before the
        // reference count tells anything. A timeout of 0 handles what is pending without waiting.
        for (int i = 0; i < 20; ++i)
            su_root_step(m_root, 0);
        // nua_handle_unref returns 1 when it gave up the last reference. Call this once per
        // handle, as the pointer may be dangling afterwards.
        return nua_handle_unref(h) == 1;
    }

    void destroy(nua_handle_t *h) { nua_handle_destroy(h); }

private:
    su_root_t *m_root = nullptr;
    nua_t *m_nua = nullptr;
};

} // namespace

class TestSipAccount : public QObject
{
    Q_OBJECT

private slots:
    void newAccount()
    {
        SipAccount account;
        // The host is still empty, so only the colon and the default port remain.
        QCOMPARE(account.getProxyAddress(), QStringLiteral(":5060"));
        QCOMPARE(account.getRegistrarAddress(), QStringLiteral(":5060"));
        QCOMPARE(account.getExpiration(), 60);
        QCOMPARE(account.getUseLocalContact(), 1);
        QVERIFY(!account.getRealmQualifiedUser());
        QCOMPARE(account.getRegistrationHandle(), nullptr);
        const QTimer *timer = account.findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        // In milliseconds, so the running timer fires once a minute.
        QCOMPARE(timer->interval(), 60000);
    }

    void addresses_data()
    {
        QTest::addColumn<bool>("proxyBySrv");
        QTest::addColumn<bool>("registrarBySrv");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("registrar");
        QTest::newRow("addresses") << false << false << "example.org" << "10.0.0.1:5070" << "10.0.0.2:5060";
        // With discovery on, the domain name alone replaces the address and its port; the
        // registrar keeps its own setting.
        QTest::newRow("proxy by SRV") << true << false << "example.org" << "example.org" << "10.0.0.2:5060";
        QTest::newRow("both by SRV") << true << true << "example.org" << "example.org" << "example.org";
        // An empty domain gives an empty result and no return to the configured address.
        QTest::newRow("SRV without domain") << true << true << "" << "" << "";
    }

    void addresses()
    {
        QFETCH(bool, proxyBySrv);
        QFETCH(bool, registrarBySrv);
        QFETCH(QString, domain);
        QFETCH(QString, proxy);
        QFETCH(QString, registrar);
        SipAccount account;
        account.setProxyAddress(QStringLiteral("10.0.0.1"));
        account.setProxyPort(5070);
        // No registrar port is set, so the expected 5060 is the default.
        account.setRegistrarAddress(QStringLiteral("10.0.0.2"));
        account.setDomainName(domain);
        account.setProxyDiscovery(proxyBySrv);
        account.setRegistrarDiscovery(registrarBySrv);
        QCOMPARE(account.getProxyAddress(), proxy);
        QCOMPARE(account.getRegistrarAddress(), registrar);
    }

    void fromAddress()
    {
        SipAccount account;
        account.setDisplayName(QStringLiteral("Mario Rossi"));
        account.setUserName(QStringLiteral("100"));
        account.setLocalContact(QStringLiteral("10.0.0.5:5080"));
        account.setProxyAddress(QStringLiteral("pbx.example"));
        // A new account uses the local contact. Setting 0 below switches the host part to the
        // proxy address with its port, and 2 switches it back as 1 would.
        QCOMPARE(account.getFromAddress(), QStringLiteral("\"Mario Rossi\" <sip:100@10.0.0.5:5080>"));
        QCOMPARE(account.setUseLocalContact(0), 0);
        QCOMPARE(account.getFromAddress(), QStringLiteral("\"Mario Rossi\" <sip:100@pbx.example:5060>"));
        account.setUseLocalContact(2);
        QVERIFY(account.getFromAddress().endsWith(QLatin1String("@10.0.0.5:5080>")));
    }

    void registrationHandles()
    {
        SipStack stack;
        QVERIFY(stack.ok());
        // On the heap, so that the test can delete it while the stack still runs.
        auto *account = new SipAccount;
        nua_handle_t *first = stack.watchedHandle();
        nua_handle_t *second = stack.watchedHandle();
        nua_handle_t *third = stack.watchedHandle();

        account->setRegistrationHandle(first);
        account->setRegistrationHandle(first);     // the same handle again is kept alive
        QCOMPARE(account->getRegistrationHandle(), first);
        account->setRegistrationHandle(second);
        QCOMPARE(account->getRegistrationHandle(), second);
        QVERIFY(stack.wasDestroyed(first));

        account->setRegistrationHandle(nullptr);
        QCOMPARE(account->getRegistrationHandle(), nullptr);
        QVERIFY(stack.wasDestroyed(second));

        // The account's destructor leaves its handle to the SIP user agent.
        account->setRegistrationHandle(third);
        delete account;
        // The check gives up the test's reference, but the handle's own is left, so the handle is
        // still valid and has to be destroyed by hand.
        QVERIFY(!stack.wasDestroyed(third));
        stack.destroy(third);
    }
};

QTEST_GUILESS_MAIN(TestSipAccount)
#include "tst_sipaccount.moc"
