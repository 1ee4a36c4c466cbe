/*
 * Replays one arbitrary datagram against a query staged as already sent, then compares the outcome
 * with limits worked out from the raw bytes. The first input byte selects the scenario and the
 * rest becomes the answer. The record is snapshotted and the signal handlers connected before
 * parsing, since both are needed to judge what parsing did. A datagram refused by its header must
 * leave everything untouched; any other is held to bounds on new queries, reported outcomes and
 * changed fields.
 */
#include "tests/discovery/dnsqueryfuzzinput.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <unistd.h>

#include "tests/base/fuzzcheck.h"

namespace {

// Indexed by the low two control bits, so the order is part of the input layout: reordering
// changes what saved inputs mean.
const int kTypes[] = {12, 33, 16, 1};
// A record on the wire takes at least a one-byte name and ten fixed bytes.
constexpr size_t kMinRecordBytes = 11;
constexpr size_t kHeaderBytes = 12;
// Our reader takes no name longer than this.
constexpr int kMaxNameChars = 255;

// One server, no search domain: addQuery makes exactly one record.
QByteArray resolverFile()
{
    // Built on the first call and reused for the life of the process; the pid in the name keeps
    // parallel runs from sharing a file.
    static const QByteArray path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/vyx-dnsquery-fuzz-%1.conf").arg(getpid());
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray("nameserver ") + kDnsFuzzServer + "\n");
        return p.toLocal8Bit();
    }();
    return path;
}

// Reads two bytes unchecked, so the caller must have tested the length.
uint16_t be16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

}  // namespace

void dnsQueryFeedFuzzInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const uint8_t control = data[0];
    const QByteArray datagram(reinterpret_cast<const char*>(data + 1), int(size - 1));

    // The override lasts only while the query is constructed. A null value means the variable was
    // unset, which is restored differently from one set to empty.
    const QByteArray saved = qgetenv("VYX_RESOLV_CONF");
    qputenv("VYX_RESOLV_CONF", resolverFile());
    DnsQuery query;
    if (saved.isNull())
        qunsetenv("VYX_RESOLV_CONF");
    else
        qputenv("VYX_RESOLV_CONF", saved);
    VYX_FUZZ_CHECK(query.addQuery(QStringLiteral("_nmos-register._tcp")));
    VYX_FUZZ_CHECK(query.queryList().size() == 1);

    DnsQueryRecord* r = query.queryList().first();
    const int asked = kTypes[control & 3];
    r->type = asked;
    r->instance = QStringLiteral("reg1._nmos-register._tcp");
    r->hostName = (control & 0x10) ? QStringLiteral("192.0.2.88") : QStringLiteral("reghost.lab");
    r->id = kDnsFuzzId;
    r->sent = 1;
    r->state = DnsQuery::StateSent;
    r->deadline = 1;
    if (asked == 16 || asked == 1)
        r->port = 8080;
    if (asked == 1) {
        r->priority = 10;
        r->version = 13;
    }
    const auto before = dnsRecordState(*r);
    const QString hostBefore = r->hostName;

    int succeeded = 0;
    int failed = 0;
    QObject::connect(&query, &DnsQuery::browseSucceeded, [&](const QString& addr, int port, int pri, int version) {
        ++succeeded;
        // Only a TXT or A answer ends a chain with a registry.
        VYX_FUZZ_CHECK(asked == 16 || asked == 1);
        VYX_FUZZ_CHECK(port == r->port && pri == r->priority && version == r->version);
        VYX_FUZZ_CHECK(version == 12 || version == 13);
        VYX_FUZZ_CHECK(pri != 200);
        if (asked == 16) {
            VYX_FUZZ_CHECK(addr == hostBefore);
        } else {
            VYX_FUZZ_CHECK(QHostAddress(addr).protocol() == QAbstractSocket::IPv4Protocol);
            VYX_FUZZ_CHECK(port == 8080 && pri == 10 && version == 13);
        }
    });
    QObject::connect(&query, &DnsQuery::browseFailed, [&](const QString&) { ++failed; });

    // For example, control 0x0B gives source 2 and type A: the right address, but port 5353.
    const uint8_t source = (control >> 2) & 3;
    const quint16 port = source == 2 ? 5353 : 53;
    const QHostAddress from(QString::fromLatin1(source == 3 ? "127.0.0.154" : kDnsFuzzServer));
    query.parseAnswer(datagram, from, port);

    const size_t n = size_t(datagram.size());
    const auto* m = reinterpret_cast<const uint8_t*>(datagram.constData());
    // The length test must come first, because the later terms read up to byte 5.
    const bool refusedByHeader = n < kHeaderBytes || be16(m) != kDnsFuzzId || !(m[2] & 0x80) || be16(m + 4) != 1
                                 || source >= 2;
    const int added = query.queryList().size() - 1;
    if (refusedByHeader) {
        VYX_FUZZ_CHECK(succeeded == 0 && failed == 0 && added == 0);
        VYX_FUZZ_CHECK(before == dnsRecordState(*r));
        return;
    }
    // Rounds down: a 40-byte datagram leaves 28 after the header, room for 2 records at most.
    const size_t records = (n - kHeaderBytes) / kMinRecordBytes;
    const size_t answers = be16(m + 6);
    VYX_FUZZ_CHECK(size_t(added) <= records && size_t(added) <= answers);
    // The extra one permits an outcome even when no record fits, as with a bare 12-byte header.
    VYX_FUZZ_CHECK(size_t(succeeded + failed) <= records + 1);
    VYX_FUZZ_CHECK(added == 0 || asked == 12);
    // Index 0 is the question itself, so the added queries start at 1.
    for (int i = 1; i <= added; ++i) {
        const DnsQueryRecord* a = query.queryList()[i];
        VYX_FUZZ_CHECK(a->type == 33 && a->sent == 0 && a->state == DnsQuery::StateNew && a->id == 0);
        VYX_FUZZ_CHECK(a->service == r->service && a->server == r->server);
        VYX_FUZZ_CHECK(a->instance.size() <= kMaxNameChars);
    }
    VYX_FUZZ_CHECK(r->hostName.size() <= kMaxNameChars);
    if (asked != 33)
        VYX_FUZZ_CHECK(r->hostName == hostBefore);
    // Tuple positions 4, 5 and 6 follow the field order in dnsRecordState; change them together.
    if (asked == 12 || asked == 1)
        VYX_FUZZ_CHECK(r->port == std::get<4>(before) && r->version == std::get<5>(before)
                       && r->priority == std::get<6>(before));
}
