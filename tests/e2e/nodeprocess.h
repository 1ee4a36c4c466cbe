#pragma once
// The program (build/bin/vyxnmos) on a simulated card, for the end-to-end tests: its own
// store, settings and temporary folders, a card state of its own, and its stderr log lines.

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// One test's world: folders, the simulated card's configuration and the program's settings.
class NodeWorld {
public:
    // deviceId of the one simulated card; readyAfterMs its readiness delay.
    explicit NodeWorld(const QString& deviceId = QStringLiteral("0x10646706"), int readyAfterMs = 200);

    bool ok() const { return dir.isValid(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString configPath() const { return path(QStringLiteral("sim.json")); }
    QString statePath() const { return path(QStringLiteral("sim.state")); }
    QString userStore() const { return path(QStringLiteral("user")) + QLatin1Char('/'); }
    // A user setting of the program (VYXNMOS.conf), written before it starts.
    void setSetting(const QString& key, const QVariant& value);
    QProcessEnvironment environment() const;

    // Gives the simulated card another serial number (and so the node other ids).
    void setCardSerial(const QString& serial);
    // qrx4sim-ctl on this card's state; its stdout, or a null array when it failed.
    QByteArray simCtl(const QStringList& args) const;

private:
    QTemporaryDir dir;
};

class NodeProcess {
public:
    explicit NodeProcess(const NodeWorld& world);
    ~NodeProcess();

    void start(const QStringList& args = QStringList(), const QProcessEnvironment& env = QProcessEnvironment());
    // As start, with the open-file limit (soft and hard) set to openFiles.
    void startWithOpenFileLimit(int openFiles);
    // Serves events until a stderr line contains text (searching from line `from`); false after
    // timeoutMs. The index of the line goes to `at` when given.
    bool waitForLine(const QString& text, int timeoutMs, int from = 0, int* at = nullptr);
    // Started, the node's lines seen and its HTTP API answering.
    bool waitForNode(int timeoutMs = 20000);
    bool waitForExit(int timeoutMs, int* exitCode);
    void terminate();
    // SIGTERM, then serves events until the program ends or boundMs passed: false then. Its exit
    // code goes to `code` (-1 for a crash), the time it took to `tookMs`.
    bool terminateWithin(int boundMs, int* code, qint64* tookMs);
    void kill();
    bool running() const { return process.state() != QProcess::NotRunning; }
    qint64 pid() const { return process.processId(); }
    const QStringList& lines() const { return logLines; }
    int lineCount() const { return logLines.size(); }
    int find(const QString& text, int from = 0) const;
    QString log() const { return logLines.join(QLatin1Char('\n')); }

private:
    void readOutput();

    const NodeWorld& world;
    QProcess process;
    QByteArray pending;
    QStringList logLines;
};

// The program's shared-memory blocks still in /dev/shm.
QStringList sharedBlocksLeft(const NodeWorld& world);

// SIGTERM: the program ends within 5 s with code 0 and leaves no shared-memory block behind
// (each a test expectation).
void expectSigtermEndsIt(NodeProcess& node, const NodeWorld& world);

// True inside the namespace of netns-avahi.sh; there it also makes the test's Qt application.
bool enterE2ENamespace();
// Serves events until done() holds; false after timeoutMs.
bool serveUntil(const std::function<bool()>& done, int timeoutMs);
// HTTP to the program on 127.0.0.1:4003: status and body, status 0 when nothing answered.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};
HttpAnswer http(const QByteArray& method, const QByteArray& path, const QByteArray& body = QByteArray());
// Threads and open descriptors of a process, -1 when it is gone.
int threadsOf(qint64 pid);
int descriptorsOf(qint64 pid);
