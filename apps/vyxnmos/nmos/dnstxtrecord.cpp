/*
 * Turns raw TXT record data into the values a registry is judged by. split() cuts the bytes into
 * strings, read() folds those strings into one record, and usable() decides on the result. The
 * steps run in that order and share no state beyond what each returns.
 */
#include "nmos/dnstxtrecord.h"

namespace {

const QLatin1String kPriKey("pri=");
const QLatin1String kVersionKey("api_ver=");
const QLatin1String kProtocolKey("api_proto=");

// The value of `s` when it starts with `key` ("name="), else false.
bool valueOf(const QString& s, QLatin1String key, QString* value)
{
    if (!s.startsWith(key))
        return false;
    *value = s.mid(key.size());
    return true;
}

}  // namespace

QList<QByteArray> DnsTxtRecord::split(const char* data, int size)
{
    QList<QByteArray> strings;
    for (int p = 0; p < size;) {
        const int n = quint8(data[p]);
        // The unsigned length is checked against the bytes left after it, before the copy: with
        // size 5 and p 0, n may be at most 4.
        if (n == 0 || n > size - p - 1)
            break;
        strings << QByteArray(data + p + 1, n);
        p += 1 + n;
    }
    return strings;
}

DnsTxtRecord DnsTxtRecord::read(const QList<QByteArray>& strings)
{
    DnsTxtRecord t;
    for (const QByteArray& bytes : strings) {
        const QString s = QString::fromLatin1(bytes);
        QString value;
        if (valueOf(s, kPriKey, &value)) {
            bool ok = false;
            const uint pri = value.toUInt(&ok, 10);
            // "pri=70000" parses but does not fit 16 bits, so it gives 0.
            t.priority = ok && pri <= 0xFFFF ? quint16(pri) : 0;
            t.keys += 1;
        } else if (valueOf(s, kVersionKey, &value)) {
            if (value.contains(QLatin1String("v1.3")))
                t.version = 13;
            else if (value.contains(QLatin1String("v1.2")))
                t.version = 12;
            // Counted even when neither version was found; usable() then refuses on version 0.
            t.keys += 1;
        } else if (valueOf(s, kProtocolKey, &value)) {
            t.protocol = value;
            t.keys += 1;
        }
    }
    return t;
}

bool DnsTxtRecord::usable() const
{
    return keys == 3 && protocol == QLatin1String("http") && version != 0 && priority != 200;
}
