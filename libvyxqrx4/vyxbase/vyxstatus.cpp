/*
 * Turns a status code into text by using the code itself as an array index. One lookup maps each
 * accepted range to its own table and gives null for a value outside them; the public function
 * then picks the name or the text of the row found. Position is the only link between a code and
 * its row, so the tables must keep the numeric order of the enum and the range limits must match
 * the table lengths.
 */
#include "vyxbase/vyxstatus.h"

namespace {

struct StatusText {
    const char* name;
    const char* text;
};

// Index = -code for the general band 0..-21; the streaming band sits apart.
const StatusText kGeneral[] = {
    {"VYX_STATUS_SUCCESS", "Success"},
    {"VYX_STATUS_FAIL", "Failed"},
    {"VYX_STATUS_UNKNOWN", "Unknown Error"},
    {"VYX_STATUS_TIMEOUT", "Timed Out"},
    {"VYX_STATUS_RANGE", "Out Of Range"},
    {"VYX_STATUS_INITIALIZE", "Initialize"},
    {"VYX_STATUS_NULL", "Null"},
    {"VYX_STATUS_OPEN", "Not Open"},
    {"VYX_STATUS_IO", "I/O Error"},
    {"VYX_STATUS_DISABLED", "Disabled"},
    {"VYX_STATUS_BUSY", "Busy"},
    {"VYX_STATUS_BAD_PARAM", "Bad Param"},
    {"VYX_STATUS_FEATURE", "Feature"},
    {"VYX_STATUS_UNSUPPORTED", "Unsupported"},
    {"VYX_STATUS_READONLY", "Read-Only"},
    {"VYX_STATUS_WRITEONLY", "Write-Only"},
    {"VYX_STATUS_MEMORY", "Out Of Memory"},
    {"VYX_STATUS_ALIGN", "Misaligned"},
    {"VYX_STATUS_FLUSH", "Flush"},
    {"VYX_STATUS_NOINPUT", "No Input"},
    {"VYX_STATUS_SURPRISE_REMOVAL", "Surprise Removal"},
    {"VYX_STATUS_NOT_FOUND", "Not Found"},
};

// Index = -100 - code.
const StatusText kStreaming[] = {
    {"VYX_STATUS_NOBUFFER", "No Buffer"},
    {"VYX_STATUS_INVALID_TIME", "Invalid Time"},
    {"VYX_STATUS_NOSTREAM", "No Stream"},
    {"VYX_STATUS_TIMEEXPIRED", "Time Expired"},
    {"VYX_STATUS_BADBUFFERCOUNT", "Bad Buffer Count"},
    {"VYX_STATUS_BADBUFFERSIZE", "Bad Buffer Size"},
    {"VYX_STATUS_STREAMCONFLICT", "Stream Conflict"},
    {"VYX_STATUS_NOTINITIALIZED", "Uninitialized"},
    {"VYX_STATUS_STREAMRUNNING", "Stream Running"},
    {"VYX_STATUS_REBOOT", "Reboot"},
    {"VYX_STATUS_POWER_CYCLE", "Power Cycle"},
};

// The one positive code: negated it would index below the general table, so it has a row of its
// own.
const StatusText kTrue = {"VYX_STATUS_TRUE", "True"};

const StatusText* find(int32_t code)
{
    if (code == 1)
        return &kTrue;
    // The limits match the 22 rows: -7 gives kGeneral[7], "Not Open".
    if (code <= 0 && code >= -21)
        return &kGeneral[-code];
    // Eleven rows: -107 gives index 7, "Uninitialized".
    if (code <= -100 && code >= -110)
        return &kStreaming[-100 - code];
    return nullptr;
}

}  // namespace

std::string VYXStatusToString(VYXStatus status, bool shortText)
{
    const StatusText* entry = find(static_cast<int32_t>(status));
    if (!entry)
        return "<bad VYXStatus>";
    return shortText ? entry->text : entry->name;
}
