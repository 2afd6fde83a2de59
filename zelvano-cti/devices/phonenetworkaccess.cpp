/*
 * Chooses who carries a request: GET and POST with the http scheme become a PhoneHttpReply, the
 * rest, https included, goes to the base class. All such replies share one challenge object, so
 * what one learns from a 401 serves the next.
 */
#include "devices/phonenetworkaccess.h"

#include <QIODevice>

#include "devices/httpchallenge.h"
#include "devices/phonehttpreply.h"

PhoneNetworkAccess::PhoneNetworkAccess(QObject *parent)
    : QNetworkAccessManager(parent), m_challenge(QSharedPointer<HttpChallenge>::create())
{
}

PhoneNetworkAccess::~PhoneNetworkAccess() = default;

QNetworkReply *PhoneNetworkAccess::createRequest(Operation operation, const QNetworkRequest &request,
                                                 QIODevice *outgoingData)
{
    if ((operation == GetOperation || operation == PostOperation)
        && request.url().scheme() == QLatin1String("http")) {
        // The reply keeps a copy of the whole body, which lets it send the request again after a
        // 401.
        const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
        return new PhoneHttpReply(operation, request, body, m_challenge, this);
    }
    return QNetworkAccessManager::createRequest(operation, request, outgoingData);
}
