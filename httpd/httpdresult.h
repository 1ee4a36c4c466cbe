#pragma once

// Result code of every operation of the embedded HTTP server; 0 is success.
enum HttpdResult : int {
    kHttpdOk = 0,
    kHttpdFileNotFound = 1,
    kHttpdStopped = 2,        // stop event seen while reading; access denied in the error mapping
    kHttpdTimeout = 3,        // no data in time, or the extra event fired
    kHttpdLimit = 4,          // a line filled its buffer, a chunk-size line too long, too many files
    kHttpdIoError = 5,        // socket error, peer closed, data asked for after the end
    kHttpdNoMemory = 7,       // also: a buffer would exceed its maximum size
    kHttpdInvalid = 8,        // malformed data or an invalid argument
    kHttpdEmptyLine = 9,
    kHttpdDiskFull = 10,
    kHttpdOtherError = 99,
};
