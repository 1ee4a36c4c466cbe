// The node over a fake card (one card, 4 video, 4 audio and 4 anc senders and
// receivers) with its Ember+ provider switched on through the test hook, on
// 127.0.0.1 (--port, default any free port). Prints the port it listens on.
// For the interop test with an outside consumer; not installed.
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "ember/tcpserver.h"
#include "nmos/nmos.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakehw.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("VYX_RESOLV_CONF"))
        qputenv("VYX_RESOLV_CONF", "/dev/null");
    QCoreApplication app(argc, argv);
    int port = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = false;
        if (args[i] == QLatin1String("--port") && i + 1 < args.size())
            port = args[++i].toInt(&ok);
        if (!ok || port < 0 || port > 65535) {
            fprintf(stderr, "usage: ember_fakehw_provider [--port N]\n");
            return 2;
        }
    }

    FakeHW hw;
    // The fake keeps every message for tests; a long-running node must not.
    QObject::disconnect(&hw, &HWInterface::newMsg, &hw, &HWInterface::logMessage);
    QObject::connect(&hw, &HWInterface::newMsg, &hw,
                     [](HWInterface::MsgType, const QString& msg, const char*, int) {
                         fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
                     },
                     Qt::QueuedConnection);
    hw.setHostAddress(QStringLiteral("127.0.0.1"));
    hw.setSerialNumber(0, QStringLiteral("SN0042"));
    configureFakeCard(&hw, 0, 4, true);
    for (int stream = 1; stream <= 4; ++stream)
        hw.setVideoFormat(0, stream, QRX4_FORMAT_1080i59_94);
    hw.runTaiClock();

    Nmos nmos(nullptr, &hw, nullptr);
    nmos.setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
    nmos.init(1);
    nmos.createResources(0, 4, 4, 4, 4, 4, 4);
    nmos.setEmberSwitchForTest(true, quint16(port), QStringLiteral("127.0.0.1"));
    TcpServer* server = nmos.emberServerForTest();
    if (!server || !server->isListening()) {
        fprintf(stderr, "ember_fakehw_provider: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    printf("ember_fakehw_provider: listening on %d\n", int(server->serverPort()));
    fflush(stdout);
    return app.exec();
}
