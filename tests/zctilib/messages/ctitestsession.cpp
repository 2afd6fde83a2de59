/*
 * Runs a ZCtiLib client against a scripted CTI server in the same process, with HOME in a
 * temporary folder, and records the signals the client emits. The constructor starts the server,
 * points the library at it and hangs a spy on each signal it can record; it returns early on
 * failure, so isValid() comes before any other use. logIn() scripts the server's answer and waits
 * for its effects. A delivery empties the shared spies, sends its bytes with a sentinel behind
 * them and returns once the sentinel has been dispatched.
 */
#include "ctitestsession.h"

#include "testwaits.h"

#include <QFile>
#include <QMetaMethod>
#include <QStandardItemModel>
#include <QTest>

namespace {

// A message the tests never use otherwise: once it is dispatched, every
// message sent before it has been dispatched too.
const int kSentinelCount = -4242;
// The number in the text must equal kSentinelCount, which deliverRaw() looks for among the
// recorded arguments.
const char *const kSentinel = "<MailboxStatus><Waiting>-4242</Waiting></MailboxStatus>";
const QByteArray kMailboxSignal = QByteArrayLiteral("mailBoxStatusReceived(int)");

} // namespace

QString CtiTestSession::loginAnswer(const QString &ccRole, const QString &api)
{
    // The two markers are filled in one pass, so a percent sign inside the API text is not taken
    // for the role's marker.
    return QStringLiteral("<Authenticated><API>%1</API><UserId>u17</UserId><Exten>201</Exten>"
                          "<SipSecret>Sip-S3cret-9731</SipSecret><CcRole>%2</CcRole>"
                          "<clientIpAddr>10.1.2.3</clientIpAddr>"
                          "<ZelvanoFirmwareVersion>5.2.1</ZelvanoFirmwareVersion>"
                          "<VersionWarning>aggiornare</VersionWarning>"
                          "<RestApiReqIdSeparator>#</RestApiReqIdSeparator></Authenticated>")
        .arg(api, ccRole);
}

CtiTestSession::CtiTestSession()
{
    // These registrations come before the spies are made: the loop below leaves out a signal whose
    // parameter types are unknown to the meta-type system.
    registerZCtiRecordTypes();
    qRegisterMetaType<ExtenStatus>("ExtenStatus");
    qRegisterMetaType<QStandardItemModel *>("QStandardItemModel*");

    if (!m_home.isValid())
        return;
    m_oldHome = qgetenv("HOME");
    // HOME changes before the library is created, so its log lands where logText() reads it.
    qputenv("HOME", QFile::encodeName(m_home.path()));

    m_server = std::make_unique<ScriptedCtiServer>();
    if (!m_server->start())
        return;
    // No test here looks at the keep-alive, which a slow run sends among
    // the commands a test checks.
    m_server->setIgnoresKeepAlives(true);
    m_lib = std::make_unique<ZCtiLib>(2, QStringLiteral("2.1.643.0"));
    m_lib->init();
    // The handshake and the login's answer come from the server in this
    // thread: on a slow run, the library's own wait for them must not end
    // first.
    m_lib->setAnswerTimeout(ScriptedCtiServer::kClientAnswerTimeoutMs);
    m_lib->setZelvanoAddress(m_server->address());
    m_lib->ignoreSslErrors(true);

    const QMetaObject *meta = m_lib->metaObject();
    // Starting at methodOffset() leaves out the signals inherited from the base classes.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        bool known = true;
        for (int p = 0; p < method.parameterCount(); ++p)
            known = known && method.parameterType(p) != QMetaType::UnknownType;
        if (!known)
            continue;
        const QByteArray signature = method.methodSignature();
        // The leading 2 is what the SIGNAL() macro puts before a signature.
        m_spies.insert(signature, new QSignalSpy(m_lib.get(), QByteArray("2" + signature).constData()));
    }
    m_valid = true;
}

CtiTestSession::~CtiTestSession()
{
    // The spies go before the library they watch, and HOME comes back last, after pending events
    // have run.
    qDeleteAll(m_spies);
    m_lib.reset();
    m_server.reset();
    QTest::qWait(0);
    qputenv("HOME", m_oldHome);
}

bool CtiTestSession::logIn(const QString &answerBody)
{
    m_server->expect(QString(), {ScriptedCtiServer::Action::sendMessage(answerBody)});
    m_server->expect(QStringLiteral("<GetQueues/>"));
    QSignalSpy &logged = spy("loggedToZelvanoServer(QString,int,QString,QString,QString)");
    // A session may log in more than once, so success means one more signal than before, not the
    // first one.
    const int before = logged.size();
    const int commands = m_server->commands().size();
    m_lib->connectToZelvano(QStringLiteral("bob"), QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69"));
    // The login and the queue request that follows it make the two commands.
    return QTest::qWaitFor([&] { return logged.size() > before; }, TestWaits::kEventMs)
        && m_server->waitForCommands(commands + 2) && m_server->mismatches().isEmpty();
}

bool CtiTestSession::deliver(const QString &body)
{
    return deliverRaw(ScriptedCtiServer::message(body));
}

bool CtiTestSession::deliverRaw(const QByteArray &bytes)
{
    clearSpies();
    m_server->send(bytes + ScriptedCtiServer::message(QLatin1String(kSentinel)));
    QSignalSpy *mailbox = m_spies.value(kMailboxSignal);
    // The delivered bytes may hold mailbox messages of their own: a count of 5 leaves 5 and -4242
    // in this spy.
    const auto sentinelSeen = [mailbox] {
        for (const QList<QVariant> &args : *mailbox) {
            if (args.at(0).toInt() == kSentinelCount)
                return true;
        }
        return false;
    };
    if (!QTest::qWaitFor(sentinelSeen, TestWaits::kEventMs))
        return false;
    // The sentinel was sent last, so its entry is the last one; without this, the tests would see
    // a mailbox signal they did not cause.
    mailbox->removeLast();
    return true;
}

QSignalSpy &CtiTestSession::spy(const char *signature)
{
    // Keys are stored in normalized form, so spaces in the caller's text do not matter.
    QSignalSpy *found = m_spies.value(QMetaObject::normalizedSignature(signature));
    Q_ASSERT_X(found, "CtiTestSession::spy", signature);
    return *found;
}

QStringList CtiTestSession::emittedSignals() const
{
    QStringList names;
    for (auto it = m_spies.cbegin(); it != m_spies.cend(); ++it) {
        if (!it.value()->isEmpty())
            names.append(QString::fromLatin1(it.key()));
    }
    return names;
}

void CtiTestSession::clearSpies()
{
    for (QSignalSpy *s : qAsConst(m_spies))
        s->clear();
}

QString CtiTestSession::logText() const
{
    QFile file(m_home.filePath(QStringLiteral("ZCti/zctiLibLog.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
