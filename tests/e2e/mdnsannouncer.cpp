/*
 * Plays a second mDNS host by building response packets by hand and multicasting them over
 * loopback. instance() composes the records of one service, the caller may drop or change some,
 * and send() packs the list into one datagram. If the socket cannot be set up, the constructor
 * keeps the error text and leaves fd at -1, which makes send() return false. unescapedName()
 * stands apart and decodes names printed by avahi-browse.
 */
#include "tests/e2e/mdnsannouncer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Writes each label after its length and ends with a zero byte: "otherhost.local" becomes 9,
// otherhost, 5, local, 0. Empty labels are skipped because a zero length would end the name early.
QByteArray encodeName(const QByteArray& dotted)
{
    QByteArray out;
    for (const QByteArray& label : dotted.split('.')) {
        if (label.isEmpty())
            continue;
        out += char(label.size());
        out += label;
    }
    out += '\0';
    return out;
}

void put16(QByteArray& d, quint16 v)
{
    d += char(v >> 8);
    d += char(v & 0xFF);
}

void put32(QByteArray& d, quint32 v)
{
    put16(d, quint16(v >> 16));
    put16(d, quint16(v & 0xFFFF));
}

}  // namespace

MdnsAnnouncer::MdnsAnnouncer()
{
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    const int on = 1;
    const unsigned char ttl = 255;
    in_addr lo{};
    lo.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(5353);
    // The daemon shares port 5353; a response from another port is no answer to it.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0
        || ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0
        || ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo) != 0
        || ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0) {
        // Saved before close(), which may change errno.
        error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        fd = -1;
    }
}

MdnsAnnouncer::~MdnsAnnouncer()
{
    if (fd >= 0)
        ::close(fd);
}

bool MdnsAnnouncer::send(const QList<MdnsRecord>& records)
{
    QByteArray p;
    // Header of six 16-bit fields: ID, flags, then the question, answer, authority and additional
    // counts.
    put16(p, 0);
    put16(p, 0x8400);  // a response, authoritative
    put16(p, 0);
    put16(p, quint16(records.size()));
    put16(p, 0);
    put16(p, 0);
    for (const MdnsRecord& r : records) {
        p += encodeName(r.owner);
        put16(p, r.type);
        // Class IN is 1; the top bit tells receivers to replace what they cached, which would be
        // wrong for a shared PTR.
        put16(p, r.unique ? 0x8001 : 0x0001);
        put32(p, r.ttl);
        put16(p, quint16(r.rdata.size()));
        p += r.rdata;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(5353);
    to.sin_addr.s_addr = inet_addr("224.0.0.251");
    return fd >= 0
           && ::sendto(fd, p.constData(), size_t(p.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to)
                  == p.size();
}

QList<MdnsRecord> MdnsAnnouncer::instance(const QString& name, const QString& type, quint16 port, const QString& host,
                                          const QStringList& txt, const QHostAddress& address, quint32 ttl)
{
    const QByteArray service = type.toUtf8() + ".local";
    const QByteArray full = name.toUtf8() + '.' + service;
    const QByteArray target = host.toUtf8() + ".local";
    QList<MdnsRecord> out;
    // The PTR comes first, and callers that drop it by position rely on that.
    out << MdnsRecord{service, 12, encodeName(full), ttl, false};
    QByteArray srv;
    // Priority and weight, both zero, precede the port.
    put16(srv, 0);
    put16(srv, 0);
    put16(srv, port);
    srv += encodeName(target);
    out << MdnsRecord{full, 33, srv, ttl, true};
    QByteArray strings;
    for (const QString& s : txt) {
        const QByteArray b = s.toUtf8();
        // One length byte precedes each string, so 255 bytes is its limit: "x=1" is stored as 3,
        // x, =, 1.
        strings += char(b.size());
        strings += b;
    }
    out << MdnsRecord{full, 16, strings, ttl, true};
    if (!address.isNull()) {
        QByteArray a;
        put32(a, address.toIPv4Address());
        out << MdnsRecord{target, 1, a, ttl, true};
    }
    return out;
}

QString MdnsAnnouncer::unescapedName(const QString& shown)
{
    QByteArray out;
    const QByteArray in = shown.toUtf8();
    for (int i = 0; i < in.size(); ++i) {
        // Three decimal digits give one byte, so "\032" is a space. Bytes are collected first and
        // decoded at the end, since one UTF-8 character may span several escapes.
        if (in[i] == '\\' && i + 3 < in.size()) {
            out += char(in.mid(i + 1, 3).toInt());
            i += 3;
        } else {
            out += in[i];
        }
    }
    return QString::fromUtf8(out);
}
