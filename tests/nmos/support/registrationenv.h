#pragma once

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
    using FakeHW::FakeHW;
    void setStatus(const QString& state, const QString& source, const QString& address, const QString& port,
                   const QString& priority) override;
    QList<QStringList> statusLines() const { return lines; }
    // Messages of the node queued so far, delivered without running timers.
    QStringList messages();

private:
    QList<QStringList> lines;
};

// A QCoreApplication for the node's timers and queued calls; lives until the
// process ends.
void ensureRegistrationApp();
// Waits (running the event loop) until the registration client is idle, so
// the next test's node does not find it busy.
bool waitForIdleClient(int timeoutMs);
