// The tray program: one instance per user settings, the log window, mDNS and the card bridge.
#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "bonjour/mdns.h"
#include "httpd/httpdlimits.h"
#include "headless.h"
#include "instanceguard.h"
#include "logwindow.h"
#include "nmos/httppost.h"
#include "ovrainterface.h"
#include "vyxbase/vyxdebug.h"

namespace {

// SIGTERM, SIGINT, SIGHUP and SIGXCPU take the path of the Quit entry; the handler only writes
// to a socket pair that the event loop reads. Caught from the first line of main: a signal that
// comes while the program starts waits there for the event loop.
int gSignalPipe[2] = {-1, -1};

// What the mDNS calls asked before the end (the node's withdrawal) have to run.
const int kMdnsEndMs = 1000;

void onSignal(int)
{
    const char c = 1;
    // Non-blocking: a flood of signals must not stall the handler on a full pair.
    ssize_t ignored = ::write(gSignalPipe[0], &c, 1);
    (void)ignored;
}

void onUserSignal(int) {}

// Interrupted calls go on; nothing is blocked while the handler runs.
struct sigaction handledBy(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return action;
}

void catchQuitSignals()
{
    // The user signals ask nothing of this program; by default they would end it on the spot,
    // a node with live connections and its shared blocks left behind. So would a write to a
    // closed pipe (its log piped to `head`) or past the file-size limit: those writes fail and
    // say so instead. A handler that does nothing rather than SIG_IGN, which a child would inherit.
    const struct sigaction none = handledBy(onUserSignal);
    for (const int signal : {SIGUSR1, SIGUSR2, SIGPIPE, SIGXFSZ})
        sigaction(signal, &none, nullptr);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gSignalPipe) != 0)
        return;
    const struct sigaction quit = handledBy(onSignal);
    // SIGXCPU: the soft CPU-time limit is reached, SIGKILL follows at the hard one.
    for (const int signal : {SIGTERM, SIGINT, SIGXCPU})
        sigaction(signal, &quit, nullptr);
    // A closed terminal ends it as SIGTERM does, unless it was started to outlive the
    // terminal (nohup leaves SIGHUP ignored).
    struct sigaction hangUp = {};
    if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &quit, nullptr);
}

void routeSignalsToQuit(LogWindow* window)
{
    if (gSignalPipe[1] < 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window]() {
        char c;
        ssize_t ignored = ::read(gSignalPipe[1], &c, 1);
        (void)ignored;
        emit window->quit();
        window->closing();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    catchQuitSignals();
    InstanceGuard guard(QStringLiteral("vyx nmos"));
    if (!guard.claimInstance()) {
        // Another instance runs: end without a word. A lock that cannot be had says why.
        if (!guard.errorString().isEmpty())
            fprintf(stderr, "vyxnmos: cannot claim the single-instance lock: %s\n",
                    guard.errorString().toLocal8Bit().constData());
        return 0;
    }
    // The HTTP server bounds its connections by the open-file limit it finds:
    // the usual soft limit of a service or shell (1024) is far below what it may have.
    if (!httpdRaiseOpenFileLimit())
        fprintf(stderr, "vyxnmos: cannot raise the open-file limit: %s\n", strerror(errno));
    const uint64_t openFiles = httpdOpenFileLimit();
    vyxUseOffscreenWithoutDisplay();
    int exitCode = 0;
    {
        QApplication app(argc, argv);
        const int startMode = OvraInterface::startModeOf(argc, argv);
        auto* window = new LogWindow();
        if (openFiles < uint64_t(HttpdLimits::kLeastOpenFiles))
            window->addLog(QStringLiteral("Error: the open-file limit is %1, below the %2 the node needs: its HTTP "
                                          "server, registration and manifest fetches can run out of descriptors "
                                          "(with very few it accepts no connection at all); raise it (ulimit -n "
                                          "%2) and start again")
                               .arg(openFiles)
                               .arg(HttpdLimits::kLeastOpenFiles));
        routeSignalsToQuit(window);
        Mdns* mdns = Mdns::instance();
        mdns->useThreadOfItsOwn();
        auto* bridge = new OvraInterface(&app, mdns, window, startMode);
        exitCode = app.exec();
        // The thread of a card call that never came back is still in the driver: nothing it
        // may touch is torn down under it.
        const bool writeLeft = !bridge->shutDown();
        if (!writeLeft) {
            delete bridge;
            delete window;
        }
        // An mDNS call the daemon does not answer keeps its thread, as a microcontroller
        // exchange whose driver call does not come back keeps its own; a host name lookup still
        // under way would hold the application's end until its DNS server answered. Either
        // way the debug log's shared block goes all the same.
        const bool mdnsLeft = !mdns->endThread(kMdnsEndMs);
        if (writeLeft || mdnsLeft || RegistryReply::lookupsRunning() || McuNeighbours::leftRunning() > 0) {
            VYXDebug::Close(false);
            fflush(nullptr);
            std::_Exit(exitCode);
        }
    }
    return exitCode;
}
