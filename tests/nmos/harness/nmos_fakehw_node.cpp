// The node over a fake card: one card, 4 video + 4 audio + 4 anc senders and
// receivers, both legs, a running TAI clock. Serves the HTTP APIs on
// 127.0.0.1 (--port, default 4003) and registers with --registry host:port
// when given; --verbose prints the log. For tests, benchmarks and outside test suites; not installed.
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

#include "applog/applog.h"
#include "nmos/nmos.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakehw.h"

namespace {

int usage()
{
    fprintf(stderr, "usage: nmos_fakehw_node [--port N] [--registry host:port] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Unicast DNS-SD goes to the servers of the resolver file; a test node
    // asks none unless the caller names a file of its own.
    if (!qEnvironmentVariableIsSet("VYX_RESOLV_CONF"))
        qputenv("VYX_RESOLV_CONF", "/dev/null");
    QCoreApplication app(argc, argv);
    // Only the plug-in folder the build prepared (the generic bearer): the
    // system's other bearer plug-ins would load Qt's D-Bus module, 1.1 MB of
    // the idle node's memory, for network managers the node never asks.
#ifdef VYX_FAKEHW_PLUGIN_DIR
    QCoreApplication::setLibraryPaths(QStringList{QStringLiteral(VYX_FAKEHW_PLUGIN_DIR)});
#endif
    int port = 4003;
    QString registryHost;
    int registryPort = 0;
    bool verbose = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--port") && i + 1 < args.size()) {
            port = args[++i].toInt(&ok);
            ok = ok && port >= 0 && port <= 65535;
        } else if (args[i] == QLatin1String("--registry") && i + 1 < args.size()) {
            const QString value = args[++i];
            const int colon = value.lastIndexOf(QLatin1Char(':'));
            registryHost = value.left(colon);
            registryPort = value.mid(colon + 1).toInt(&ok);
            ok = ok && colon > 0 && registryPort > 0 && registryPort <= 65535;
        } else if (args[i] == QLatin1String("--verbose")) {
            verbose = true;
        } else {
            ok = false;
        }
        if (!ok)
            return usage();
    }

    FakeHW hw;
    // The fake keeps every message for tests; a long-running node must not.
    QObject::disconnect(&hw, &HWInterface::newMsg, &hw, &HWInterface::logMessage);
    if (verbose) {
        QObject::connect(&hw, &HWInterface::newMsg, &hw,
                         [](HWInterface::MsgType, const QString& msg, const char*, int) {
                             fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
                         },
                         Qt::QueuedConnection);
    } else {
        // Nobody reads the log: no request formats or posts its lines.
        for (AppLog::Kind kind : {AppLog::Info, AppLog::Debug, AppLog::DnsDebug, AppLog::Verbose})
            AppLog::setOn(kind, false);
    }
    hw.setHttpPort(port);
    hw.setHostAddress(QStringLiteral("127.0.0.1"));
    configureFakeCard(&hw, 0, 4, true);
    // A real raster: with the fake's unknown format the flows and SDPs would
    // show a 0 x 0 picture that no outside test suite accepts.
    for (int stream = 1; stream <= 4; ++stream)
        hw.setVideoFormat(0, stream, QRX4_FORMAT_1080i59_94);
    if (!registryHost.isEmpty())
        hw.setFixedRegistry(registryHost, registryPort, 13);
    hw.runTaiClock();

    Nmos nmos(nullptr, &hw, nullptr);
    nmos.setHttpEndpoint(quint16(port), QStringLiteral("127.0.0.1"));
    nmos.init(1);
    nmos.createResources(0, 4, 4, 4, 4, 4, 4);
    if (nmos.httpPort() == 0) {
        fprintf(stderr, "nmos_fakehw_node: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    printf("nmos_fakehw_node: serving on 127.0.0.1:%d\n", nmos.httpPort());
    fflush(stdout);
    return app.exec();
}
