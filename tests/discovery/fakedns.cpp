/*
 * Runs a small UDP name server on its own thread and builds the messages it sends. start binds
 * three sockets and launches run, which waits on the main one, parses and records each question,
 * then sends the handler's replies from the socket each reply selects. The handler is called on
 * the server thread, so what it captures must outlive stop and bear use from there. Only the
 * question list is locked; the rest is set before the thread starts. A builder copies the question
 * first, takes answers in order and fills in their count when message is called.
 */
#include "tests/discovery/fakedns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

FakeDns::FakeDns(const char* address) : m_address(address) {}

FakeDns::~FakeDns()
{
    stop();
}

bool FakeDns::start(Handler handler)
{
    m_handler = std::move(handler);
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    m_other = ::socket(AF_INET, SOCK_DGRAM, 0);
    m_otherAddress = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(53);
    inet_pton(AF_INET, m_address.constData(), &sa.sin_addr);
    // The forging sockets: same address on another port, and port 53 of the
    // next loopback address.
    sockaddr_in other = sa;
    // Port 0 lets the system choose a free port.
    other.sin_port = 0;
    sockaddr_in next = sa;
    next.sin_addr.s_addr = htonl(ntohl(sa.sin_addr.s_addr) + 1);
    for (const auto& [fd, at] : {std::pair{m_fd, sa}, std::pair{m_other, other}, std::pair{m_otherAddress, next}}) {
        // A socket that could not be created is -1, so bind fails on it and the error is reported
        // here as well.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0)
            continue;
        // Saved at once because later calls may change errno, while lacksPrivilege needs the
        // reason for the failed bind after start has returned.
        m_errno = errno;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
        m_error = QString("cannot bind %1:%2: %3").arg(text).arg(ntohs(at.sin_port)).arg(strerror(m_errno));
        stop();
        return false;
    }
    m_thread = std::thread([this]() { run(); });
    return true;
}

bool FakeDns::lacksPrivilege() const
{
    return m_errno == EACCES || m_errno == EPERM;
}

void FakeDns::stop()
{
    // The thread sees the flag after at most one 50 ms wait, once any handler call is over. It is
    // joined before the sockets are closed, so it cannot use a closed or reused descriptor. A
    // second call does nothing: the thread is no longer joinable and the descriptors are -1.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_other >= 0)
        ::close(m_other);
    if (m_otherAddress >= 0)
        ::close(m_otherAddress);
    m_fd = m_other = m_otherAddress = -1;
}

QList<DnsQuestion> FakeDns::questions() const
{
    // The lock covers the copy, so a test can walk the result while the server thread goes on
    // appending.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_questions;
}

void FakeDns::run()
{
    char buf[4096];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // A timeout and an error both lead back to the check of m_stop.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // A DNS header takes 12 bytes. Anything shorter, and a failed receive with -1, is neither
        // recorded nor answered.
        if (n < 12)
            continue;
        DnsQuestion q;
        q.raw = QByteArray(buf, int(n));
        const auto* u = reinterpret_cast<const unsigned char*>(buf);
        q.id = quint16(u[0] << 8 | u[1]);
        q.flags = quint16(u[2] << 8 | u[3]);
        int pos = 12;
        // Each label is a length byte and its text: 3 lab 7 example 0 becomes "lab.example". A
        // label that would run past the datagram ends the name.
        while (pos < n && u[pos] != 0) {
            const int l = u[pos];
            if (pos + 1 + l > n)
                break;
            if (!q.name.isEmpty())
                q.name += '.';
            q.name += QString::fromLatin1(buf + pos + 1, l);
            pos += 1 + l;
        }
        // Steps over the zero byte that ends the name; the 16-bit type follows it.
        pos += 1;
        if (pos + 2 <= n)
            q.type = u[pos] << 8 | u[pos + 1];
        {
            // The question is recorded before any reply goes out, so a test that has seen the
            // answer also finds the question. The lock is released before the handler runs.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_questions.append(q);
        }
        // An empty list sends nothing, which leaves the client to time out.
        for (const DnsReply& r : m_handler(q)) {
            const int fd = r.fromOtherPort ? m_other : r.fromOtherAddress ? m_otherAddress : m_fd;
            ::sendto(fd, r.bytes.constData(), size_t(r.bytes.size()), 0,
                     reinterpret_cast<sockaddr*>(&from), len);
        }
    }
}

DnsAnswerBuilder::DnsAnswerBuilder(const DnsQuestion& q, quint16 flags)
{
    m_data.append(char(q.id >> 8)).append(char(q.id & 0xFF));
    m_data.append(char(flags >> 8)).append(char(flags & 0xFF));
    // One question and no answers, authority or additional records yet. Bytes 6 and 7, the answer
    // count, are set by message.
    m_data.append(QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00", 8));
    // The question's name lands at offset 12 as in the query, so pointer(12) can stand for it as
    // an answer's owner.
    m_data.append(q.raw.mid(12));
}

QByteArray DnsAnswerBuilder::encodeName(const QString& name)
{
    QByteArray out;
    // Empty parts are skipped because a zero length would end the name early. ".lab.example" and
    // "lab.example" therefore encode alike.
    for (const QString& part : name.split('.', Qt::SkipEmptyParts)) {
        const QByteArray l = part.toLatin1();
        out.append(char(l.size())).append(l);
    }
    out.append('\0');
    return out;
}

QByteArray DnsAnswerBuilder::pointer(int offset)
{
    QByteArray p;
    // Two set top bits mark a compression pointer, leaving 14 bits for the offset: 12 becomes C0
    // 0C.
    p.append(char(0xC0 | (offset >> 8))).append(char(offset & 0xFF));
    return p;
}

void DnsAnswerBuilder::answer(const QByteArray& owner, int type, const QByteArray& rdata)
{
    m_data.append(owner);
    m_data.append(char(type >> 8)).append(char(type & 0xFF));
    // Class 1 (internet) and a time to live of 0x0E10, 3600 seconds.
    m_data.append(QByteArray("\x00\x01\x00\x00\x0e\x10", 6));
    m_data.append(char(rdata.size() >> 8)).append(char(rdata.size() & 0xFF));
    m_data.append(rdata);
    ++m_answers;
}

QByteArray DnsAnswerBuilder::srvData(quint16 port, const QByteArray& targetName)
{
    // Priority and weight, both 0, come before the port.
    QByteArray d("\x00\x00\x00\x00", 4);
    d.append(char(port >> 8)).append(char(port & 0xFF));
    d.append(targetName);
    return d;
}

QByteArray DnsAnswerBuilder::txtData(const QList<QByteArray>& strings)
{
    QByteArray d;
    // One byte holds each length, so a string may have at most 255 bytes.
    for (const QByteArray& s : strings)
        d.append(char(s.size())).append(s);
    return d;
}

QByteArray DnsAnswerBuilder::aData(quint8 a, quint8 b, quint8 c, quint8 d)
{
    QByteArray r;
    r.append(char(a)).append(char(b)).append(char(c)).append(char(d));
    return r;
}

QByteArray DnsAnswerBuilder::message(int count) const
{
    QByteArray m = m_data;
    // A count given by the caller may differ from the answers present, to make a message that lies
    // about its contents.
    const int n = count < 0 ? m_answers : count;
    m[6] = char(n >> 8);
    m[7] = char(n & 0xFF);
    return m;
}
