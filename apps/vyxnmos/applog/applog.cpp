/*
 * Filters log messages by kind through a bit mask and passes them to one replaceable sink, both
 * held in atomics.
 */
#include "applog/applog.h"

#include <atomic>

namespace AppLog {

namespace {
// One bit per kind, read on every log line.
std::atomic<uint32_t> gKindsOn{(1u << Info) | (1u << Debug) | (1u << DnsDebug) | (1u << Verbose)};
std::atomic<Sink> gSink{nullptr};
}  // namespace

bool isOn(Kind kind)
{
    return (gKindsOn.load(std::memory_order_relaxed) >> uint32_t(kind)) & 1u;
}

void setOn(Kind kind, bool on)
{
    const uint32_t bit = 1u << uint32_t(kind);
    if (on)
        gKindsOn.fetch_or(bit);
    else
        gKindsOn.fetch_and(~bit);
}

void setSink(Sink sink)
{
    gSink.store(sink);
}

void write(Kind kind, const QString& text, const char* file, int line)
{
    // Loads the pointer once, so a concurrent setSink(nullptr) cannot clear it between test and
    // call. The kind is not checked here.
    if (Sink sink = gSink.load())
        sink(kind, text, file, line);
}

}  // namespace AppLog
