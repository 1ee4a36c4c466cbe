/*
 * Keeps one entry per refused resource id, holding the version, the reason and the time of the
 * next try; refuse writes it, accept removes it and the queries compare against it.
 */
#include "nmos/refusalbackoff.h"

#include <QtGlobal>

bool RefusalBackoff::refuse(const QString& id, const QString& version, const QString& reason, qint64 nowMs,
                            qint64 maxMs)
{
    auto it = entries.find(id);
    if (it == entries.end() || it->version != version) {
        Entry e;
        e.version = version;
        e.reason = reason;
        e.waitMs = kFirstMs;
        e.dueMs = nowMs + e.waitMs;
        entries.insert(id, e);
        return true;
    }
    // With the default limit the waits run 1000, 2000, 4000 up to 32000 and then 60000 ms. A
    // smaller maxMs also cuts a wait that has already grown: 32000 becomes 5000 under
    // kFailureMaxMs.
    it->waitMs = qMin(maxMs, it->waitMs * 2);
    it->dueMs = nowMs + it->waitMs;
    if (it->reason == reason)
        return false;
    it->reason = reason;
    return true;
}

void RefusalBackoff::accept(const QString& id)
{
    entries.remove(id);
}

bool RefusalBackoff::heldBack(const QString& id, const QString& version, qint64 nowMs) const
{
    const auto it = entries.constFind(id);
    return it != entries.constEnd() && it->version == version && nowMs < it->dueMs;
}

bool RefusalBackoff::refused(const QString& id, const QString& version) const
{
    const auto it = entries.constFind(id);
    return it != entries.constEnd() && it->version == version;
}

qint64 RefusalBackoff::nextDueMs() const
{
    qint64 next = -1;
    for (const Entry& e : entries)
        if (next < 0 || e.dueMs < next)
            next = e.dueMs;
    return next;
}
