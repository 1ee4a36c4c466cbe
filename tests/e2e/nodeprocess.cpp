/*
 * Runs the program as a child process in a throwaway folder tree and lets a test watch it through
 * its log and its HTTP API. The world writes the configuration and builds the environment; the
 * process object starts the program with them and collects its output line by line. The waits
 * share one loop that keeps Qt's events running, so enterE2ENamespace() has to make the
 * application first. A world must outlive the processes made on it, which keep only a reference.
 */
#include "tests/e2e/nodeprocess.h"

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "tests/nmos/webtestclient.h"

#include <gtest/gtest.h>

namespace {

const int kNodePort = 4003;

}  // namespace

QStringList sharedBlocksLeft(const NodeWorld& world)
{
    // The closing dot keeps one test process from matching another's blocks: "vyx.e2e12." does not
    // match "vyx.e2e123.x".
    const QString prefix = QStringLiteral("vyx.") + world.environment().value(QStringLiteral("VYX_SHM_NAMESPACE")) +
                           QLatin1Char('.');
    return QDir(QStringLiteral("/dev/shm")).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::System);
}

bool enterE2ENamespace()
{
    const char* inside = std::getenv("VYX_E2E_NETNS");
    if (!inside || std::string(inside) != "1")
        return false;
    int argc = 1;
    static char name[] = "bridge_e2e_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    return true;
}

// done() is asked before the clock, so it gets one try even with timeoutMs 0. It can run twice a
// round, so repeating it must do no harm. The clock is read only between rounds: a done() that
// itself takes long overruns timeoutMs.
bool serveUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        if (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

HttpAnswer http(const QByteArray& method, const QByteArray& path, const QByteArray& body)
{
    const WebResponse r = webExchange(kNodePort, webRequest(method, path, body), 30000);
    HttpAnswer a;
    if (r.ok) {
        a.status = r.status;
        a.body = r.body;
    }
    return a;
}

NodeWorld::NodeWorld(const QString& deviceId, int readyAfterMs)
{
    if (!dir.isValid())
        return;
    // 0755 whatever the umask (the program uses only folders nobody else can write); the
    // runtime folder 0700, as Qt wants it.
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // "config" and "config/VYX" are listed separately so that both get their permissions set;
    // mkpath alone would leave them to the umask.
    for (const char* folder : {"user", "system", "home", "config", "config/VYX", "tmp"}) {
        const QString path = dir.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        QFile::setPermissions(path, folder == std::string("tmp") ? own
                                                                 : own | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    QFile source(QStringLiteral(VYX_SIM_CONFIG));
    source.open(QIODevice::ReadOnly);
    QJsonObject config = QJsonDocument::fromJson(source.readAll()).object();
    config[QStringLiteral("stateFile")] = statePath();
    // Qt's JSON values are copies: the changed card must go back into the array, and the array
    // back into the object, or the edit is lost.
    QJsonArray cards = config[QStringLiteral("cards")].toArray();
    QJsonObject card = cards[0].toObject();
    card[QStringLiteral("deviceId")] = deviceId;
    card[QStringLiteral("readyAfterMs")] = readyAfterMs;
    cards[0] = card;
    config[QStringLiteral("cards")] = cards;
    QFile out(configPath());
    out.open(QIODevice::WriteOnly);
    out.write(QJsonDocument(config).toJson());
}

void NodeWorld::setCardSerial(const QString& serial)
{
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    // QFile refuses to open a file that is already open, so the read has to be closed before the
    // rewrite.
    file.close();
    QJsonArray cards = config[QStringLiteral("cards")].toArray();
    QJsonObject card = cards[0].toObject();
    card[QStringLiteral("serial")] = serial;
    cards[0] = card;
    config[QStringLiteral("cards")] = cards;
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(config).toJson());
}

void NodeWorld::setSetting(const QString& key, const QVariant& value)
{
    // This is where the program's QSettings look, as environment() points XDG_CONFIG_HOME at
    // "config". The destructor writes the file out, so the value is on disk on return.
    QSettings settings(path(QStringLiteral("config/VYX/VYXNMOS.conf")), QSettings::IniFormat);
    settings.setValue(key, value);
}

QProcessEnvironment NodeWorld::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VYX_QRX4_SIM_CONFIG"), configPath());
    env.insert(QStringLiteral("VYX_USER_STORE"), userStore());
    env.insert(QStringLiteral("VYX_SYSTEM_STORE"), path(QStringLiteral("system")) + QLatin1Char('/'));
    env.insert(QStringLiteral("VYX_RESOLV_CONF"), QStringLiteral("/dev/null"));
    // The test's own pid, so every world of one test process shares this prefix: a block left by
    // an earlier test shows up in a later sharedBlocksLeft().
    env.insert(QStringLiteral("VYX_SHM_NAMESPACE"), QStringLiteral("e2e") + QString::number(QCoreApplication::applicationPid()));
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("tmp")));
    env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Read only by a ThreadSanitizer build of the program.
    const QString tsan = env.value(QStringLiteral("TSAN_OPTIONS"));
    // Options already set are kept in front: "halt_on_error=1" becomes
    // "halt_on_error=1:suppressions=...".
    env.insert(QStringLiteral("TSAN_OPTIONS"),
               (tsan.isEmpty() ? QString() : tsan + QLatin1Char(':')) + QStringLiteral("suppressions=" VYX_TSAN_SUPP));
    return env;
}

QByteArray NodeWorld::simCtl(const QStringList& args) const
{
    QProcess ctl;
    ctl.start(QStringLiteral(VYX_SIM_CTL), QStringList{QStringLiteral("--state"), statePath()} + args);
    if (!ctl.waitForFinished(10000) || ctl.exitStatus() != QProcess::NormalExit || ctl.exitCode() != 0)
        return QByteArray();
    const QByteArray out = ctl.readAllStandardOutput();
    // A successful run that printed nothing gives an empty array that is not null, so isNull()
    // means failure alone.
    return out.isNull() ? QByteArray("") : out;
}

NodeProcess::NodeProcess(const NodeWorld& w) : world(w)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process, &QProcess::readyRead, [this]() { readOutput(); });
}

NodeProcess::~NodeProcess()
{
    // The program is ended here, while pending and logLines still exist: they are destroyed before
    // process, whose readyRead handler writes to them.
    if (running()) {
        // Give a slow (sanitizer) build all the time it needs to end by itself.
        process.terminate();
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
}

void NodeProcess::start(const QStringList& args, const QProcessEnvironment& env)
{
    // A non-empty env replaces the world's environment entirely; to change one variable, start
    // from world.environment().
    process.setProcessEnvironment(env.isEmpty() ? world.environment() : env);
    process.start(QStringLiteral(VYXNMOS_PATH), args);
    process.waitForStarted(10000);
}

void NodeProcess::startWithOpenFileLimit(int openFiles)
{
    process.setProcessEnvironment(world.environment());
    // arg() fills both places, 16 giving "--nofile=16:16". prlimit then executes the program in
    // its own place, so pid() and signals reach the program itself.
    process.start(QStringLiteral("prlimit"), {QStringLiteral("--nofile=%1:%1").arg(openFiles), QStringLiteral("--"),
                                              QStringLiteral(VYXNMOS_PATH)});
    process.waitForStarted(10000);
}

void NodeProcess::readOutput()
{
    // Output arrives in arbitrary pieces: after "ab\ncd", "ab" becomes a line and "cd" waits in
    // pending for its newline.
    pending += process.readAll();
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
        logLines << QString::fromLocal8Bit(pending.left(end));
        pending.remove(0, end + 1);
    }
}

int NodeProcess::find(const QString& text, int from) const
{
    for (int i = from; i < logLines.size(); ++i)
        if (logLines[i].contains(text))
            return i;
    return -1;
}

// Lines already logged count too; to wait for a new one, pass the last index plus one as `from`.
// On a time-out `at` receives -1. An early exit of the program does not cut the wait short.
bool NodeProcess::waitForLine(const QString& text, int timeoutMs, int from, int* at)
{
    int found = -1;
    const bool ok = serveUntil(
        [&]() {
            readOutput();
            found = find(text, from);
            return found >= 0;
        },
        timeoutMs);
    if (at)
        *at = found;
    return ok;
}

bool NodeProcess::waitForNode(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    if (!waitForLine(QStringLiteral("starting NMOS on"), timeoutMs))
        return false;
    // Both stages share timeoutMs, but the API gets at least a second: with 20000 ms and the line
    // seen after 19500, it gets 1000, not 500.
    return serveUntil([]() { return http("GET", "/x-nmos/node/v1.3/self").status == 200; },
                      int(qMax<qint64>(1000, timeoutMs - clock.elapsed())));
}

bool NodeProcess::waitForExit(int timeoutMs, int* exitCode)
{
    const bool ended = serveUntil([this]() { return !running(); }, timeoutMs);
    // Takes in what the program wrote just before it ended, so its last lines can be searched. On
    // a time-out exitCode is left untouched.
    readOutput();
    if (ended && exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return ended;
}

void NodeProcess::terminate()
{
    process.terminate();
}

// tookMs must not be null and is set on a time-out too; code may be null.
bool NodeProcess::terminateWithin(int boundMs, int* code, qint64* tookMs)
{
    QElapsedTimer t;
    t.start();
    terminate();
    const bool ended = waitForExit(boundMs, code);
    *tookMs = t.elapsed();
    return ended;
}

void NodeProcess::kill()
{
    process.kill();
    // Waits for the process to be gone, so that a next one can take the same port.
    process.waitForFinished(5000);
}

// Threads and open descriptors of a process, -1 when it is gone.
int threadsOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return -1;
}

int descriptorsOf(qint64 pid)
{
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // Sockets and pipes appear here as links to no real path; QDir::System is what makes them
    // count.
    return fds.exists() ? int(fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size()) : -1;
}

void expectSigtermEndsIt(NodeProcess& node, const NodeWorld& world)
{
    // Stays -1 when the program does not end in time, so the exit code check fails as well.
    int code = -1;
    qint64 took = 0;
    EXPECT_TRUE(node.terminateWithin(5000, &code, &took)) << took << " ms\n" << node.log().toStdString();
    EXPECT_EQ(0, code) << node.log().right(3000).toStdString();
    EXPECT_TRUE(sharedBlocksLeft(world).isEmpty()) << sharedBlocksLeft(world).join(QLatin1Char(' ')).toStdString();
}
