#pragma once

#include <QHash>
#include <QString>

// The resources the current registry would not take, each held back until its
// turn comes again: 1 s after the first refusal, doubling up to a minute. A
// refusal belongs to one version of one resource: a new version, or a new
// registry (clear), is tried at once. Plain data on the node's thread; the
// caller gives the time, so the schedule does not depend on a clock of its own.
class RefusalBackoff {
public:
    static constexpr qint64 kFirstMs = 1000;
    static constexpr qint64 kMaxMs = 60000;
    // A registry that fails (an error status, no answer) refused nothing: what it holds back
    // is tried again at least this often, so that it is registered soon once it is well.
    static constexpr qint64 kFailureMaxMs = 5000;

    // Records a refusal of `version` of `id` at `nowMs`. True when the reason
    // is new for this version (first refusal, or a different one): the caller
    // logs then, and not for each retry. The wait grows up to `maxMs`.
    bool refuse(const QString& id, const QString& version, const QString& reason, qint64 nowMs,
                qint64 maxMs = kMaxMs);
    // The registry took it: nothing held back any more.
    void accept(const QString& id);
    // Whether `version` of `id` waits for its retry at `nowMs`.
    bool heldBack(const QString& id, const QString& version, qint64 nowMs) const;
    // Whether `version` of `id` was refused at all, waiting or due.
    bool refused(const QString& id, const QString& version) const;
    // The next time any held-back resource is due, -1 for none.
    qint64 nextDueMs() const;
    int count() const { return entries.size(); }
    void clear() { entries.clear(); }

private:
    struct Entry {
        QString version;
        QString reason;
        qint64 waitMs = 0;  // until the next retry, from the last refusal
        qint64 dueMs = 0;
    };
    QHash<QString, Entry> entries;
};
