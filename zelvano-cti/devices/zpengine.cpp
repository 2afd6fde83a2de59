// ZPEngine's life cycle: construction, engine start, init, the account of
// the engine settings file, registration and shutdown.
#include "devices/zpengine.h"

#include "caseinsensitiveini.h"
#include "devices/myspokesintegration.h"
#include "devices/zengineshutdown.h"
#include "devices/zpaccount.h"
#include "orxqtengine.h"
#include "ravinlogger.h"
#include "settings/zaudiodevice.h"

#include "audioendpointenumerator.h"
#include "audioendpointvolume.h"

#include <QDir>

#include <thread>

namespace {

const char kUserAgent[] = "ZelvanoCTI Phone v.";
const char kVersion[] = "2.1.643.0";

// The program's log file, the one its start-up opens ("ZelvanoPhone" of the
// default instance, module "ZPHONE"): asking for it again returns the same
// logger.
Logger *programLogger()
{
    RavinLogger *ravin = RavinLogger::instance(QStringLiteral("Default RavinLogger"));
    WriterConfig config;
    config.maxFileSizeMiB = 10;
    Logger *logger = ravin->createFileLogger(QStringLiteral("ZelvanoPhone"),
                                             QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"), config);
    logger->setModuleName(QStringLiteral("ZPHONE"));
    return logger;
}

} // namespace

ZPEngine::ZPEngine(QMap<QString, QString> *serviceCodes)
    : QObject(nullptr), m_serviceCodes(serviceCodes), m_logger(programLogger())
{
    m_settingsFolder = QDir::homePath() + QStringLiteral("/ZCti/");
    m_engineIniPath = m_settingsFolder + QStringLiteral("orx.ini");
    start();
}

ZPEngine::~ZPEngine()
{
    // One shutdown only: an engine whose start failed answers it with an
    // error, and is deleted all the same.
    if (m_engine) {
        disconnect(m_engine, nullptr, nullptr, nullptr);
        m_engine->shutdown();
        delete m_engine;
        m_engine = nullptr;
    }
    dropHeadsetSink();
    qDeleteAll(m_inputDevices);
    qDeleteAll(m_outputDevices);
    delete m_account;
}

Logger &ZPEngine::log(RVNL::LogMessagePriorityType priority, const char *function)
{
    return *m_logger << priority << function;
}

QString ZPEngine::engineText(int code)
{
    return m_engine ? m_engine->getErrorMessage(code) : QString();
}

int ZPEngine::start()
{
    m_engine = new ORXQtEngine(m_settingsFolder);
    m_engine->setMaxUsableLines(25);
    const int result = m_engine->init();
    log(RVNL::TracePriority, Q_FUNC_INFO) << "ZPhoneLib init result: " << result << RVNL::EndLine;
    if (result < 0) {
        m_started = false;
        m_startResult = result;
        emit sigErrorReceived(result);
        return result;
    }
    m_started = true;
    m_startResult = 0;
    // The window shows no SIP MESSAGE and places no call for a REFER it is
    // sent (its own transfers send one): the engine refuses both (405)
    // rather than accept them and tell the sender they were carried out.
    m_engine->disableSipMethod(QStringLiteral("MESSAGE"));
    m_engine->disableSipMethod(QStringLiteral("REFER"));
    m_engine->setDtmfDeliveryMode(static_cast<DtmfDeliveryModeType>(0));
    log(RVNL::TracePriority, Q_FUNC_INFO) << "ZPhoneLib version: " << m_engine->getVersionInfo() << RVNL::EndLine;
    return result;
}

bool ZPEngine::init()
{
    // An engine that did not start has no devices to offer: asked for them
    // anyway, it answered that there was no microphone and no speaker, and
    // the user was sent looking for a sound card that was fine.
    if (!m_started) {
        // The account is there all the same, for those who ask for it.
        if (!m_account)
            m_account = new ZPAccount();
        emit sigError(3, startFailureText());
        return false;
    }
    if (!setupDevices())
        return false;
    readSipDefaults();
    loadAccounts();
    connectEngine();
    m_engine->setSipUserAgentString(QLatin1String(kUserAgent) + QLatin1String(kVersion));
    return true;
}

QString ZPEngine::startFailureText() const
{
    if (m_startResult == PortInUse) {
        const CaseInsensitiveIni ini(m_engineIniPath);
        bool ok = false;
        int port = ini.text(QStringLiteral("network/localudpport")).trimmed().toInt(&ok);
        if (!ok || port <= 0)
            port = 5080;
        return tr("Il telefono non può essere avviato: la porta SIP %1 è già in uso da un altro programma.\n"
                  "Chiudere l'altro programma (o l'altro telefono) e accedere di nuovo.")
            .arg(port);
    }
    return tr("Il telefono non può essere avviato: il motore SIP ha restituito l'errore %1.\n"
              "Contattare l'amministratore di sistema per correggere il problema.")
        .arg(m_startResult);
}

void ZPEngine::readSipDefaults()
{
    const CaseInsensitiveIni ini(m_engineIniPath);
    m_registrarIp = ini.text(QStringLiteral("SIP_DEFAULTS/RegistrarIp"));
    m_registrarPort = ini.text(QStringLiteral("SIP_DEFAULTS/RegistrarPort"));
}

void ZPEngine::loadAccounts()
{
    // Index 0 of the array is written by QSettings as entry 1.
    const CaseInsensitiveIni ini(m_engineIniPath);
    const QString user = ini.text(QStringLiteral("SIP_ACCOUNTS/1/User"));
    const QString username = ini.text(QStringLiteral("SIP_ACCOUNTS/1/Username"));
    const QString password = ini.text(QStringLiteral("SIP_ACCOUNTS/1/Password"));
    if (!user.isEmpty())
        m_account->setUser(user);
    if (!username.isEmpty())
        m_account->setUsername(username);
    if (!password.isEmpty())
        m_account->setPassword(password);

    const int result = registerSipAccount();
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Registering account " + m_account->getUsername() + " - Result: "
                                                 + engineText(result)
                                          << RVNL::EndLine;
    m_engine->setActiveSipAccount(0);
}

void ZPEngine::connectEngine()
{
    connect(m_engine, &ORXQtEngine::sigRegistrationOk, this, &ZPEngine::registerAccountOk);
    connect(m_engine, &ORXQtEngine::sigRegistrationFail, this, &ZPEngine::registerAccountFailed);
    connect(m_engine, &ORXQtEngine::sigCallEstablished, this, &ZPEngine::callEstablished);
    connect(m_engine, &ORXQtEngine::sigCallFinished, this, &ZPEngine::callTerminated);
    connect(m_engine, &ORXQtEngine::sigRinging, this, &ZPEngine::remoteRinging);
    connect(m_engine, &ORXQtEngine::sigOnHoldOk, this, &ZPEngine::onHoldOk);
    connect(m_engine, &ORXQtEngine::sigOnHoldFail, this, &ZPEngine::onHoldFailed);
    connect(m_engine, &ORXQtEngine::sigSessionProgress, this, &ZPEngine::onSessionProgress);
    connect(m_engine, &ORXQtEngine::sigCallCanceled, this, &ZPEngine::callCanceled);
    connect(m_engine, &ORXQtEngine::sigCallCancelAccepted, this, &ZPEngine::outgoingCallEnded);
    connect(m_engine, &ORXQtEngine::sigFileReadingFinished, this, &ZPEngine::onFileReadingFinished);
    connect(m_engine, &ORXQtEngine::sigIncomingAudioCall, this, &ZPEngine::incomingAudioCall);
    // A call's final error comes once its dialog is over and its line
    // released: early media it played stops before the error is reported.
    connect(m_engine, &ORXQtEngine::sigSipError, this, &ZPEngine::callFailed);
    connect(m_engine, &ORXQtEngine::sigSipError, this, &ZPEngine::sigSipErrorReceived);
}

bool ZPEngine::isStarted() const
{
    return m_started;
}

ZPAccount *ZPEngine::getAccount() const
{
    return m_account;
}

QString ZPEngine::getRegistrarIp() const
{
    return m_registrarIp;
}

int ZPEngine::registerSipAccount()
{
    const int result = m_engine->registerSipAccount(0, false);
    if (result < 0) {
        log(RVNL::ErrorPriority, Q_FUNC_INFO)
            << "An error has occured registering/unregistering account " + m_account->getUsername()
                   + " - Error Details: " + engineText(result)
            << RVNL::EndLine;
    }
    return result;
}

void ZPEngine::registerAccountOk(int)
{
    m_account->setState(1);
    log(RVNL::TracePriority, Q_FUNC_INFO) << "Account 0 has been registered successfully" << RVNL::EndLine;
    m_registered = true;
    emit sigRegistrationOk();
}

void ZPEngine::registerAccountFailed(int)
{
    m_account->setState(0);
    log(RVNL::ErrorPriority, Q_FUNC_INFO) << "Account 0 registration failed" << RVNL::EndLine;
    emit sigRegistrationFail();
    m_registered = false;
}

int ZPEngine::unregisterSipAccount()
{
    if (!m_account || m_account->getState() == 0)
        return -1;
    const int result = m_engine->unregisterSipAccount(0);
    if (result < 0)
        return result;
    m_account->setState(0);
    emit sigUnregistrationOk();
    m_registered = false;
    return result;
}

int ZPEngine::enableDoNotDisturb(bool enable)
{
    return m_engine->enableDoNotDisturb(enable);
}

int ZPEngine::getNumberOfFreeLines()
{
    return m_engine->getNumberOfFreeLines();
}

int ZPEngine::shutdown()
{
    if (!m_engine)
        return -901;
    disconnect(m_engine, nullptr, nullptr, nullptr);
    forgetAllCalls();
    return finishShutdown(m_engine->shutdown());
}

int ZPEngine::shutdownWithoutEvents()
{
    if (!m_engine)
        return -901;
    disconnect(m_engine, nullptr, nullptr, nullptr);
    forgetAllCalls();
    int result = -901;
    ORXQtEngine *engine = m_engine;
    std::thread waiter([engine, &result] { result = engine->shutdown(); });
    waiter.join();
    return finishShutdown(result);
}

void ZPEngine::shutdownInBackground()
{
    if (!m_engine)
        return;
    disconnect(m_engine, nullptr, nullptr, nullptr);
    forgetAllCalls();
    // An engine that never started has nothing to stop: it goes at once.
    if (m_started)
        ZEngineShutdown::instance()->shutDown(m_engine);
    else
        delete m_engine;
    m_engine = nullptr;
    m_started = false;
}

int ZPEngine::finishShutdown(int result)
{
    if (result == 0) {
        delete m_engine;
        m_engine = nullptr;
    }
    m_started = false;
    return result;
}
