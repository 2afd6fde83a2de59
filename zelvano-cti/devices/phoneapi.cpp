/*
 * Ties one phone's HTTP traffic and callbacks to the subclass that understands them. The
 * constructor creates the client and the listener as children and connects both to pure virtual
 * slots, so each reply and each callback runs the subclass's handler. The log pointer is the one
 * state shared by all instances.
 */
#include "devices/phoneapi.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "devices/actionurlserver.h"
#include "devices/phonenetworkaccess.h"

namespace {
// Set through setLogger and not owned here; it stays null until then.
Logger *g_programLog = nullptr;
}

PhoneApi::PhoneApi(const QString &extension, const QString &clientIp, const QString &pbxIp,
                   const QString &webUser, const QString &webPassword, const QString &phoneIp,
                   const QString &firmware, QObject *parent)
    : QObject(parent),
      m_extension(extension),
      m_clientIp(clientIp),
      m_pbxIp(pbxIp),
      m_webUser(webUser),
      m_webPassword(webPassword),
      m_phoneIp(phoneIp),
      m_firmware(firmware),
      m_http(new PhoneNetworkAccess(this)),
      m_listener(new ActionUrlServer(QHostAddress::Any, ActionUrlPort, webUser, webPassword,
                                     phoneIp, this))
{
    connect(m_http, &QNetworkAccessManager::finished, this, &PhoneApi::handleApiResponse);
    connect(m_listener, &ActionUrlServer::sigActionUrlArrived, this,
            &PhoneApi::onActionUrlArrived);
}

PhoneApi::~PhoneApi() = default;

void PhoneApi::setParkSlotRange(int first, int last)
{
    m_parkFirstSlot = first;
    m_parkLastSlot = last;
}

bool PhoneApi::isParkSlot(qulonglong number) const
{
    // Zero in either bound means no range is set. With 70 to 79, 75 is a park slot and 80 is not.
    // A number too large for the signed type turns negative and fails the first test below.
    if (m_parkFirstSlot == 0 || m_parkLastSlot == 0)
        return false;
    // A negative bound is below every slot number.
    const qlonglong n = static_cast<qlonglong>(number);
    return n >= 0 && n >= m_parkFirstSlot && n <= m_parkLastSlot;
}

bool PhoneApi::mayBeLateWord(qulonglong lineId)
{
    Q_UNUSED(lineId)
    return false;
}

bool PhoneApi::isResetAcknowledged() const
{
    return m_resetAcknowledged;
}

void PhoneApi::setLogger(Logger *logger)
{
    g_programLog = logger;
}

Logger *PhoneApi::logger()
{
    return g_programLog;
}
