#pragma once

#include <QString>

// Name-based resource id: SHA-1 over the UTF-8 of a + b + n (decimal) + c,
// first 16 bytes, version nibble 3 and the RFC 4122 variant, lower-case
// 8-4-4-4-12 text. The same names give the same ids at every start.
QString makeResourceUuid(const QString& a, const QString& b, int n, const QString& c);
