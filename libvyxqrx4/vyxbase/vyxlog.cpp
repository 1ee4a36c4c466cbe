/*
 * Records a text in the debug log and, given a stream, prints it there too, whatever the unit's
 * switch says.
 */
#include "vyxbase/vyxlog.h"

#include <cstdio>

namespace VYXLog {

void Echo(uint32_t unit, int32_t severity, const char* file, int line, std::FILE* to, const std::string& text,
          const char* shownPrefix)
{
    VYXDebug::Report(unit, severity, file, line, text);
    if (!to)
        return;
    std::fprintf(to, "%s%s\n", shownPrefix ? shownPrefix : "", text.c_str());
    std::fflush(to);
}

}  // namespace VYXLog
