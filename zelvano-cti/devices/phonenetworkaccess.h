#pragma once

#include <QNetworkAccessManager>
#include <QSharedPointer>

class HttpChallenge;

// The desk phone's HTTP client: GET and POST over plain HTTP go out as
// PhoneHttpReply, each on a connection of its own that can be taken back
// for good; the phone's authentication challenge is kept for the next
// requests. Anything else is left to the toolkit's own client.
class PhoneNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit PhoneNetworkAccess(QObject *parent = nullptr);
    ~PhoneNetworkAccess() override;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

private:
    QSharedPointer<HttpChallenge> m_challenge;
};
