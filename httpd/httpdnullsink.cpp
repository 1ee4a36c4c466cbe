/*
 * Provides one process-wide discarding sink, constructed on first use.
 */
#include "httpd/httpdnullsink.h"

HttpdNullSink* HttpdNullSink::shared()
{
    static HttpdNullSink sink;
    return &sink;
}
