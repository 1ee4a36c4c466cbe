#pragma once
// The log seam of the application layer (node, discovery, bonjour): one macro
// that takes the caller's file and line and formats nothing while the kind is
// off. The hardware interface installs the sink; which kinds are on is the
// implementation's choice (all are on until it says otherwise).

#include <QString>

#include <cstdint>

namespace AppLog {

// The values of HWInterface::MsgType.
enum Kind : int32_t { Info = 0, Debug = 1, DnsDebug = 2, Verbose = 3 };

// `file` is a string literal, carried, not copied.
using Sink = void (*)(Kind kind, const QString& text, const char* file, int line);

// Both callable from any thread; isOn is one atomic load.
bool isOn(Kind kind);
void setOn(Kind kind, bool on);

// Null drops every message. Callable from any thread.
void setSink(Sink sink);
// Hands one message to the sink, if any; use APP_LOG rather than this.
void write(Kind kind, const QString& text, const char* file, int line);

}  // namespace AppLog

// `text` is evaluated only when `kind` is on.
#define APP_LOG(kind, text)                                    \
    do {                                                       \
        if (AppLog::isOn(kind))                                \
            AppLog::write((kind), (text), __FILE__, __LINE__); \
    } while (0)
