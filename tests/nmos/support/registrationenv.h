#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "tests/nmos/support/fakehw.h"

// Lists as plain strings, so failure reports read as text.
std::vector<std::string> toStd(const QStringList& list);
// One "a|b|c|d|e" per status line.
std::vector<std::string> toStd(const QList<QStringList>& lines);

// A fake card that also keeps every status line the node shows, in order,
// the way the bridge keeps them (a repeat of the current line is no change).
class RecordingHW : public FakeHW {
public:
    // A message of the node and when it was logged, on the logging thread itself (milliseconds
    // since this object was made): the node's own side of its timers.
    struct Stamped {
        QString msg;
        qint64 ms;
    };

    explicit RecordingHW(QObject* parent = nullptr);
    void setStatus(const QString& state, const QString& source, const QString& address, const QString& port,
                   const QString& priority) override;
    QList<QStringList> statusLines() const { return lines; }
    // Messages of the node queued so far, delivered without running timers.
    QStringList messages();
    QList<Stamped> stampedMessages() const;

private:
    QList<QStringList> lines;
    QElapsedTimer clock;
    mutable QMutex stampLock;  // guards stamps
    QList<Stamped> stamps;
};

// What the node's own log says of each request it gave up on: how long after the request
// began ("did post", "did post heartbeat", "did delete" follow the timer's start at once), and
// how soon the next request began (-1 none).
struct GiveUp {
    qint64 afterMs;
    qint64 nextMs;
};
QList<GiveUp> giveUpsOf(const QList<RecordingHW::Stamped>& log);

// A QCoreApplication for the node's timers and queued calls; lives until the
// process ends.
void ensureRegistrationApp();
// Waits (running the event loop) until the registration client is idle, so
// the next test's node does not find it busy.
bool waitForIdleClient(int timeoutMs);
