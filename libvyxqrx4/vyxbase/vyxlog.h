#ifndef VYXBASE_VYXLOG_H
#define VYXBASE_VYXLOG_H

// The SDK's log seam over VYXDebug: the caller's file and line go in by
// themselves, and nothing after the severity is evaluated while the unit is
// off (VYXDebug::Admit); such a message is counted as dropped, as
// VYXDebug::Report counts it. Keep card reads out of the message: they would
// happen only while someone listens.
//
//   VYX_LOG(DriverInterface, Error, "Open failed for " + path);
//   VYX_LOG(Firmware, Debug, "bank %u selected", bank);   // printf form
//   VYX_LOG_AS(unit, severity, text);                     // unit held in a variable
//   VYX_LOG_AT(site, unit, severity, text);               // a helper's record at its caller's line
//
// A file whose records have carried a short name rather than its path says so
// once, at file scope, before its first message: VYX_LOG_FILE("qrx4card").

#include <cstdint>
#include <cstdio>
#include <string>

#include "vyxbase/vyxdebug.h"

namespace VYXLog {

// Records the text and, with a stream, writes shownPrefix, the text and a
// newline there, flushed, whether or not the unit is on: people read those lines.
void Echo(uint32_t unit, int32_t severity, const char* file, int line, std::FILE* to, const std::string& text,
          const char* shownPrefix = "");

}  // namespace VYXLog

// The file name a record carries: the path, unless VYX_LOG_FILE named another.
template <typename Path>
inline const char* VYXLogFileName(Path path)
{
    return path;
}

// A non-template overload beats the template above, for this file only.
#define VYX_LOG_FILE(name)                                                           \
    [[maybe_unused]] static const char* VYXLogFileName(const char*) { return name; } \
    static_assert(true, "")

// A lone message is a text (const char* or std::string), never a format: it
// goes to Report; with arguments after it, it is a printf format, checked as
// ReportFormatted's.
#define VYX_LOG_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, name, ...) name
#define VYX_LOG_WRITER_(...)                                                                                        \
    VYX_LOG_PICK_(__VA_ARGS__, ReportFormatted, ReportFormatted, ReportFormatted, ReportFormatted, ReportFormatted, \
                  ReportFormatted, ReportFormatted, ReportFormatted, ReportFormatted, ReportFormatted,              \
                  ReportFormatted, ReportFormatted, ReportFormatted, ReportFormatted, ReportFormatted, Report, unused)

#define VYX_LOG_FROM_(file, line, unit, severity, ...)                                                    \
    do {                                                                                                  \
        const uint32_t vyxLogUnit_ = (unit);                                                              \
        if (VYXDebug::Admit(vyxLogUnit_))                                                                 \
            VYXDebug::VYX_LOG_WRITER_(__VA_ARGS__)(vyxLogUnit_, (severity), (file), (line), __VA_ARGS__); \
    } while (0)

#define VYX_LOG_AS(unit, severity, ...) \
    VYX_LOG_FROM_(VYXLogFileName(__FILE__), __LINE__, unit, severity, __VA_ARGS__)

#define VYX_LOG(unit, severity, ...) VYX_LOG_AS(VYX_DebugUnit_##unit, VYX_DebugSeverity_##severity, __VA_ARGS__)

// Where a record says it was logged. A helper that logs for its callers takes
// one, VYX_LOG_SITE at each call, and logs with VYX_LOG_AT: its records carry
// the call's file and line, not the helper's.
struct VYXLogSite {
    const char* file;
    int line;
};
#define VYX_LOG_SITE (VYXLogSite{VYXLogFileName(__FILE__), __LINE__})
#define VYX_LOG_AT(site, unit, severity, ...) VYX_LOG_FROM_((site).file, (site).line, unit, severity, __VA_ARGS__)

// VYX_LOG_ECHO(Unit, Severity, text [, prefix]) also writes the line to stderr;
// VYX_LOG_ECHO_AS(unit, severity, stream, text [, prefix]) to the stream given,
// or nowhere when it is null. The text is evaluated either way.
#define VYX_LOG_ECHO(unit, severity, ...)                                                                        \
    VYXLog::Echo(VYX_DebugUnit_##unit, VYX_DebugSeverity_##severity, VYXLogFileName(__FILE__), __LINE__, stderr, \
                 __VA_ARGS__)
#define VYX_LOG_ECHO_AS(unit, severity, stream, ...) \
    VYXLog::Echo((unit), (severity), VYXLogFileName(__FILE__), __LINE__, (stream), __VA_ARGS__)

#endif
