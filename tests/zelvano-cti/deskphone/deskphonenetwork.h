#pragma once

#include <QTest>

#include "sippeers.h"

// The desk phone's web server wants port 80 and the client's Action URL
// listener port 5038: each test binary runs in a network namespace of its
// own, with the phone at kPhoneIp and a stranger at kOtherIp.
namespace DeskPhoneNetwork {
const QString kClientIp = QStringLiteral("127.0.0.1");
const QString kPhoneIp = QStringLiteral("127.0.0.2");
const QString kOtherIp = QStringLiteral("127.0.0.3");
} // namespace DeskPhoneNetwork

#define DESKPHONE_TEST_MAIN(TestObject, Application)                                         \
    int main(int argc, char **argv)                                                        \
    {                                                                                      \
        if (!SipPeers::enterPrivateNetwork({DeskPhoneNetwork::kPhoneIp,                    \
                                            DeskPhoneNetwork::kOtherIp}))                  \
            return 1;                                                                      \
        Application app(argc, argv);                                                       \
        TestObject test;                                                                   \
        return QTest::qExec(&test, argc, argv);                                            \
    }
