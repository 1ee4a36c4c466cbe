#pragma once
// The TXT record of a registration service found by DNS-SD: its strings as
// the wire holds them, and the three keys the node chooses a registry by.

#include <QByteArray>
#include <QList>
#include <QString>

struct DnsTxtRecord
{
    quint16 priority = 200;  // "pri"; 200 when absent, 0 when not a number up to 65535
    quint16 version = 0;     // "api_ver": 13 when it lists v1.3, else 12 for v1.2, else 0
    QString protocol;        // "api_proto"
    int keys = 0;            // strings that were one of the three keys, repeats counted

    // The strings of TXT record data, each a length byte and that many bytes.
    // Reading stops at a zero-length string or at one whose length runs past
    // `size`; the strings before it are kept. Never reads outside the data.
    static QList<QByteArray> split(const char* data, int size);

    // The keys among "key=value" strings; a string without '=' after its key
    // or with another key counts for nothing.
    static DnsTxtRecord read(const QList<QByteArray>& strings);

    // Each of the three keys once, plain http, a known version and a priority
    // given: the registration client speaks plain http only.
    bool usable() const;
};
