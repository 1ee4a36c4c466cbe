#pragma once

#include "httpd/httpdresult.h"

class HttpdWritable;

// The server's own formatter. Conversions: %% %d (int) %t (unsigned) %x (unsigned,
// lowercase hex) %s (text) %q (text, quoted when it holds space, tab or ")
// %f (unsigned count, then a char: the char repeated). Any other conversion
// writes nothing and takes no argument. Returns the first failed write's result.
HttpdResult httpdPrintf(HttpdWritable* sink, const char* format, ...);
