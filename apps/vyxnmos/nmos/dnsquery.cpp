/*
 * Finds services through a chain of DNS lookups over UDP: PTR names an instance, SRV its host and
 * port, TXT its priority and version, and A the address when the host is not already one. addQuery
 * queues records; process sends them, reads answers and deletes finished ones until none remain or
 * an interruption is requested. parseAnswer advances a record by changing its type and zeroing
 * `sent`, which makes the next pass send it again. report checks the address and signals success.
 * `queries` owns the records, which point into `servers`.
 */
#include "nmos/dnsquery.h"

#include "applog/applog.h"
#include "bonjour/registryaddress.h"
#include "nmos/dnstxtrecord.h"

#include <QDateTime>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <atomic>
#include <mutex>
#include <string>

#include "vyxbase/system/vyxboundedfile.h"

namespace {

constexpr quint16 kDnsPort = 53;
// Bounds both directions: the receive buffer and the longest query built.
constexpr int kBufferSize = 2048;
constexpr qint64 kQueryTimeoutMs = 2000;
// Read on each query's thread as it sends.
std::atomic<qint64> gQueryTimeoutMs{kQueryTimeoutMs};
constexpr int kPassIntervalMs = 1000;

// Bounds-checked reader of a DNS message: every read checks the length and
// a failed read poisons the reader, so a truncated or looping packet yields
// nothing instead of a read past the datagram.
class DnsReader
{
public:
    // Keeps a pointer into the message instead of a copy, so the message must outlive the reader
    // unchanged.
    DnsReader(const QByteArray& message) : m_data(reinterpret_cast<const uchar*>(message.constData())), m_size(message.size()) {}

    bool ok() const { return m_ok; }
    int pos() const { return m_pos; }
    void seek(int pos)
    {
        // A position equal to the size is valid: it is the end of the message, where the next read
        // fails.
        if (pos < 0 || pos > m_size)
            m_ok = false;
        else
            m_pos = pos;
    }
    void skip(int n) { seek(m_pos + n); }

    quint16 u16()
    {
        // After a failure reads return 0 and do not move, so callers can read several fields and
        // test ok() once.
        if (!m_ok || m_pos + 2 > m_size) {
            m_ok = false;
            return 0;
        }
        const quint16 v = quint16(m_data[m_pos] << 8 | m_data[m_pos + 1]);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        // The high half needs a statement of its own: within one expression the order of the two
        // u16 calls would be unspecified.
        const quint32 hi = u16();
        return hi << 16 | u16();
    }
    // Checks nothing itself; the caller must first have confirmed the range with has.
    quint8 byteAt(int pos) const { return m_data[pos]; }
    bool has(int pos, int n) const { return m_ok && pos >= 0 && n >= 0 && pos + n <= m_size; }

    // Reads a name at the current position, following compression pointers;
    // the position moves past the name as it stands here.
    QString name()
    {
        QString out;
        int p = m_pos;
        // m_pos stays put until the name is complete; p does the walking and may jump elsewhere in
        // the message.
        int end = -1;       // where reading resumes after the first pointer
        int jumps = 0;
        int length = 0;
        for (;;) {
            if (!has(p, 1)) {
                m_ok = false;
                return QString();
            }
            const quint8 len = m_data[p];
            if ((len & 0xC0) == 0xC0) {
                if (!has(p, 2) || ++jumps > 32) {  // a pointer loop never ends on its own
                    m_ok = false;
                    return QString();
                }
                // The low 14 bits are an offset from the start of the message: the bytes C0 0C
                // give 12, the first byte after the header.
                const int target = (len & 0x3F) << 8 | m_data[p + 1];
                // Later pointers are met away from the original position, so only the first one
                // decides where reading resumes.
                if (end < 0)
                    end = p + 2;
                if (target >= m_size) {
                    m_ok = false;
                    return QString();
                }
                p = target;
                continue;
            }
            if (len & 0xC0) {  // the reserved label kinds are not used in DNS-SD
                m_ok = false;
                return QString();
            }
            // A zero length ends the name. If no pointer was followed, reading resumes just behind
            // this byte.
            if (len == 0) {
                if (end < 0)
                    end = p + 1;
                break;
            }
            // The total counts each label with its length byte: "nmos.local" comes to 5 + 6 = 11.
            // The 255 limit also bounds the text built through pointers.
            if (!has(p + 1, len) || (length += len + 1) > 255) {
                m_ok = false;
                return QString();
            }
            if (!out.isEmpty())
                out += '.';
            out += QString::fromLatin1(reinterpret_cast<const char*>(m_data + p + 1), len);
            p += 1 + len;
        }
        m_pos = end;
        return out;
    }

private:
    const uchar* m_data;
    int m_size;
    int m_pos = 0;
    bool m_ok = true;
};

// Waits between two passes on the thread's own event loop: its owner's
// quit() ends the wait at once, where a sleep would hold the owner up.
void pauseBetweenPasses()
{
    QEventLoop pause;
    QTimer::singleShot(kPassIntervalMs, Qt::PreciseTimer, &pause, &QEventLoop::quit);
    pause.exec();
}

// The name a record asks for with its current type.
const QString& askedName(const DnsQueryRecord* r)
{
    // Type 12 (PTR) asks for the service and 1 (A) for the host; 33 (SRV) and 16 (TXT) ask for the
    // instance. Sending and checking an answer both use this, so the two agree on the question.
    return r->type == 12 ? r->service : r->type == 1 ? r->hostName : r->instance;
}

}  // namespace

DnsQuery::DnsQuery()
{
    loadConfiguration();
}

DnsQuery::~DnsQuery()
{
    APP_LOG(AppLog::DnsDebug, "DnsQuery going away!");
    // Records hold pointers to servers, so they are removed first.
    clearQueries();
    qDeleteAll(servers);
    servers.clear();
}

void DnsQuery::clearQueries()
{
    qDeleteAll(queries);
    queries.clear();
}

QByteArray DnsQuery::readResolverFile()
{
    // Read by the registry search on the node's thread: a FIFO or an endless file there
    // would hold it.
    const QByteArray env = qgetenv("VYX_RESOLV_CONF");
    // The variable replaces the default path; unset and empty are treated alike.
    const std::string path = env.isEmpty() ? std::string("/etc/resolv.conf") : env.toStdString();
    std::string bytes, why;
    if (VYXBoundedFile::ReadAll(path, kMaxResolverFileBytes, bytes, why) == VYXBoundedFile::Read::Refused) {
        static std::mutex mutex;  // guards lastRefusal
        static std::string lastRefusal;
        const std::string refusal = path + "\n" + why;
        std::lock_guard<std::mutex> guard(mutex);
        // Path and reason are compared together: the same refusal again stays quiet, while a new
        // path or a new reason is logged.
        if (refusal != lastRefusal)
            APP_LOG(AppLog::Info, QStringLiteral("Error: resolver file '%1' refused: %2; no unicast DNS-SD from it")
                                      .arg(QString::fromStdString(path), QString::fromStdString(why)));
        lastRefusal = refusal;
    }
    return QByteArray::fromStdString(bytes);
}

// Runs from the constructor and again from addQuery as long as no server has been found, so a file
// filled in later is still picked up.
void DnsQuery::loadConfiguration()
{
    const QByteArray text = readResolverFile();
    {
        for (const QByteArray& raw : text.split('\n')) {
            const QString line = QString::fromLatin1(raw).trimmed();
            if (line.startsWith('#') || line.startsWith(';'))
                continue;
            const QStringList words = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            if (words.size() < 2)
                continue;
            if (words[0] == "nameserver") {
                // One value may still list several servers; empty entries are no servers.
                for (const QString& part : words.mid(1).join(' ').split(QRegularExpression("[ ,]"), Qt::SkipEmptyParts)) {
                    // A server listed twice would be sent each question twice, since addQuery
                    // makes records per server.
                    bool known = false;
                    for (const DnsServer* s : servers)
                        known = known || s->address == part;
                    if (!known) {
                        auto* s = new DnsServer;
                        s->address = part;
                        servers.append(s);
                    }
                }
            } else if (words[0] == "search" || words[0] == "domain") {
                // Search and domain lines add to one another instead of the last one replacing the
                // rest.
                for (const QString& d : words.mid(1))
                    for (const QString& part : d.split(',', Qt::SkipEmptyParts))
                        searchDomains.append(part);
            }
        }
    }
    // Each domain costs one query per server, so duplicates would only multiply the traffic.
    searchDomains.removeDuplicates();

    if (!servers.isEmpty()) {
        APP_LOG(AppLog::DnsDebug, "DNS Servers:");
        for (const DnsServer* s : servers)
            APP_LOG(AppLog::DnsDebug, QString("    %1").arg(s->address));
        APP_LOG(AppLog::DnsDebug, "DNS search path:");
        for (const QString& d : searchDomains)
            APP_LOG(AppLog::DnsDebug, QString("     %1").arg(d));
        clearQueries();
        // Set only when a server was found; otherwise it stays as it was and addQuery can tell
        // that there is nobody to ask.
        configured = true;
    } else {
        APP_LOG(AppLog::DnsDebug, "found no DNS servers");
    }
}

bool DnsQuery::addQuery(const QString& serviceType)
{
    if (!configured)
        loadConfiguration();
    if (!configured)
        return false;
    // Two servers and one search domain give 2 * (1 + 1) = 4 records: the plain service type and
    // the type with the domain, for each server.
    for (DnsServer* s : servers) {
        QStringList names{serviceType};
        for (const QString& d : searchDomains)
            names << serviceType + "." + d;
        for (const QString& n : names) {
            auto* r = new DnsQueryRecord;
            r->service = n;
            // The chain starts with a PTR question (12); parseAnswer creates or changes records
            // for the later steps.
            r->type = 12;
            r->server = s;
            queries.append(r);
        }
    }
    return true;
}

QByteArray DnsQuery::buildQuery(quint16 id, const QString& name, int type)
{
    QByteArray d;
    d.reserve(64);
    auto put16 = [&d](quint16 v) {
        d.append(char(v >> 8));
        d.append(char(v & 0xFF));
    };
    put16(id);
    // Flags with just "recursion desired" set. The next four values are the section counts: one
    // question and nothing else.
    put16(0x0100);
    put16(1);
    put16(0);
    put16(0);
    put16(0);
    // A trailing "." leaves one empty part before the final zero byte.
    for (const QString& part : name.toLower().split('.')) {
        const QByteArray label = part.toLatin1();
        // A DNS label has at most 63 bytes, as the top two bits of its length byte mark pointers.
        // The empty result makes sendQuery fail the record.
        if (label.size() > 63)
            return QByteArray();
        d.append(char(label.size()));
        d.append(label);
    }
    // Splitting an empty name still gives one empty part, whose zero length byte is taken off so
    // that a single zero remains.
    if (name.isEmpty())
        d.chop(1);
    d.append('\0');
    put16(quint16(type));
    put16(1);
    if (d.size() > kBufferSize)
        return QByteArray();
    return d;
}

qint64 DnsQuery::setQueryTimeoutForTest(qint64 ms)
{
    return gQueryTimeoutMs.exchange(ms);
}

void DnsQuery::sendQuery(DnsQueryRecord* r)
{
    // The time starts anew with each step, so at 2000 ms the four lookups of a full chain may wait
    // about 8 seconds together.
    r->deadline = QDateTime::currentMSecsSinceEpoch() + gQueryTimeoutMs.load();
    // A guessable id lets anyone who reaches our port answer before the
    // server; one shared by two queries in flight would make their answers
    // interchangeable.
    bool taken = true;
    while (taken) {
        // The upper bound is exclusive: ids run from 1 to 65535 and fit the 16-bit header field.
        lastId = qint32(QRandomGenerator::global()->bounded(1, 0x10000));
        taken = false;
        // The record itself is left out because it is still StateSent when it is sent again for
        // its next step.
        for (const DnsQueryRecord* q : queries)
            taken = taken || (q != r && q->state == StateSent && quint16(q->id) == quint16(lastId));
    }
    r->id = lastId;
    const QByteArray datagram = buildQuery(quint16(r->id), askedName(r), r->type);
    const QHostAddress to(r->server->address);
    // Stays -1 when the name could not be encoded, the server's address does not parse or there is
    // no socket, so these cases end as failed sends.
    qint64 sent = -1;
    if (!datagram.isEmpty() && !to.isNull() && r->server->socket)
        sent = r->server->socket->writeDatagram(datagram, to, kDnsPort);
    if (sent == datagram.size() && sent > 0) {
        APP_LOG(AppLog::DnsDebug, QString("sent dns query %1 - %2 %3").arg(r->id).arg(r->server->address, r->service));
        r->state = StateSent;
    } else {
        APP_LOG(AppLog::DnsDebug,
                QString("failed to send dns query %1 %2 %3").arg(r->id).arg(r->server->address, r->service));
        emit browseFailed("DNS query send failed!");
        r->state = StateFailed;
    }
}

void DnsQuery::parseAnswer(const QByteArray& datagram, const QHostAddress& from, quint16 fromPort)
{
    DnsReader rd(datagram);
    const quint16 msgId = rd.u16();
    const quint16 flags = rd.u16();
    const quint16 qdCount = rd.u16();
    const quint16 anCount = rd.u16();
    // The authority and additional counts are read to reach the end of the header; those sections
    // are not used.
    rd.u16();
    rd.u16();
    if (!rd.ok())
        return;
    APP_LOG(AppLog::DnsDebug, QString("id=%1 queries=%2 answers=%3").arg(msgId).arg(qdCount).arg(anCount));
    // The top flag bit marks a response. Exactly one question is required because one is read
    // below before the answers.
    if (qdCount != 1 || !(flags & 0x8000))
        return;

    DnsQueryRecord* r = nullptr;
    for (DnsQueryRecord* q : queries) {
        if (q->state == StateSent && quint16(q->id) == msgId) {
            r = q;
            break;
        }
    }
    // Only the asked server may answer: anyone else on the network could
    // otherwise steer the node to a registry of their own.
    if (!r || fromPort != kDnsPort || from.isNull()
        || !from.isEqual(QHostAddress(r->server->address), QHostAddress::TolerantConversion))
        return;

    // The answer must be to the question asked, name, type and class: a
    // reply to another one (or a late copy of the last step's) proves nothing.
    const QString questionName = rd.name();
    const quint16 questionType = rd.u16();
    const quint16 questionClass = rd.u16();
    const qint32 asked = r->type;
    if (!rd.ok() || questionType != asked || questionClass != 1
        || questionName.compare(askedName(r), Qt::CaseInsensitive) != 0)
        return;

    // An answer without records ends this record at once instead of leaving it to time out.
    if (anCount == 0) {
        emit browseFailed("DNS target does not exist!");
        r->state = StateFailed;
        return;
    }

    // One PTR answer may name several instances: three usable records give three new SRV lookups,
    // while the asking record is done.
    QList<DnsQueryRecord*> added;
    for (int i = 0; i < anCount && rd.ok(); ++i) {
        // The owner name is read just to get past it, as its length varies.
        rd.name();
        const quint16 type = rd.u16();
        rd.u16();  // class
        rd.u32();  // time to live
        const quint16 length = rd.u16();
        const int dataStart = rd.pos();
        // Data running past the datagram ends the loop, but what earlier records gave is kept and
        // `added` is still queued.
        if (!rd.ok() || !rd.has(dataStart, length))
            break;

        // Only records of the type asked count (the record's own type moves
        // on as the chain does): an A record in a PTR answer is no address.
        switch (type == asked ? type : 0) {
        case 12: {
            const QString target = rd.name();
            // A compressed target may point elsewhere, but its form in this record must end within
            // the record's own data.
            if (!rd.ok() || rd.pos() > dataStart + length)
                break;
            auto* n = new DnsQueryRecord;
            n->service = r->service;
            n->instance = target;
            n->type = 33;
            n->server = r->server;
            added.append(n);
            APP_LOG(AppLog::DnsDebug, QString("got srv target: %1").arg(target));
            r->state = StateDone;
            break;
        }
        case 33: {
            // SRV data has six fixed bytes (priority, weight, port) and at least one byte of
            // target name.
            if (length < 7)
                break;
            // Skips the SRV priority and weight; the priority reported later comes from the TXT
            // record.
            rd.skip(4);
            const quint16 port = rd.u16();
            const QString target = rd.name();
            if (!rd.ok() || rd.pos() > dataStart + length)
                break;
            r->port = port;
            r->hostName = target;
            APP_LOG(AppLog::DnsDebug, QString("got srv name: %1").arg(r->hostName));
            // The same record now asks for TXT. Zeroing `sent` both triggers the next send and
            // exempts it from the old deadline. If the answer holds several SRV records, the last
            // usable one stands.
            r->type = 16;
            r->sent = 0;
            break;
        }
        case 16: {
            const QList<QByteArray> strings = DnsTxtRecord::split(datagram.constData() + dataStart, length);
            APP_LOG(AppLog::DnsDebug, "got srv text:");
            for (const QByteArray& s : strings)
                APP_LOG(AppLog::DnsDebug, QString("     %1").arg(QString::fromLatin1(s)));
            const DnsTxtRecord txt = DnsTxtRecord::read(strings);
            r->priority = txt.priority;
            r->version = txt.version;
            APP_LOG(AppLog::DnsDebug,
                    QString("dnd-sd: %1 %2 %3 %4").arg(r->service, txt.protocol).arg(r->version).arg(r->priority));
            if (!txt.usable()) {
                emit browseFailed("Bad text record!");
                r->state = StateFailed;
                break;
            }
            QHostAddress literal;
            // A host that is already a numeric address needs no A lookup and is reported right
            // away.
            if (literal.setAddress(r->hostName)) {
                report(r, r->hostName);
            } else {
                r->type = 1;
                r->sent = 0;
            }
            break;
        }
        case 1:
            if (length == 4) {
                r->address = QString("%1.%2.%3.%4")
                                 .arg(rd.byteAt(dataStart))
                                 .arg(rd.byteAt(dataStart + 1))
                                 .arg(rd.byteAt(dataStart + 2))
                                 .arg(rd.byteAt(dataStart + 3));
                // An answer with two A records is reported twice, once for each address.
                report(r, r->address);
            } else {
                APP_LOG(AppLog::DnsDebug, "Bad IP address in A record");
                r->state = StateFailed;
                emit browseFailed("Bad IP address in A record");
            }
            break;
        // Records of another type arrive here as 0 and are passed over, as with an alias in an A
        // answer.
        default:
            break;
        }
        // Moves to the next record however much of the data was read. It does not undo a failed
        // read, so the loop condition still ends the loop then.
        rd.seek(dataStart + length);
    }
    queries.append(added);
}

void DnsQuery::report(DnsQueryRecord* r, const QString& address)
{
    // Only a server on this host's loopback may name a registry there.
    const bool onLoopback = QHostAddress(r->server->address).isLoopback();
    const QString refusal = registryAddressRefusal(QHostAddress(address), r->port, onLoopback);
    // A refused address is logged and ends the record without a browseFailed signal.
    if (!refusal.isEmpty()) {
        APP_LOG(AppLog::DnsDebug, registrySkippedLine(address, r->port, refusal));
        r->state = StateFailed;
        return;
    }
    emit browseSucceeded(address, r->port, r->priority, r->version);
    r->state = StateDone;
}

void DnsQuery::process()
{
    APP_LOG(AppLog::DnsDebug, "dnsquery thread started");
    for (DnsServer* s : servers) {
        // Made on the thread that runs process, which also reads and closes them.
        if (!s->socket)
            s->socket = new QUdpSocket(this);
    }
    QByteArray buffer(kBufferSize, '\0');
    QThread* const self = QThread::currentThread();
    while (!queries.isEmpty() && !self->isInterruptionRequested()) {
        for (int i = 0; i < queries.size(); ++i) {
            DnsQueryRecord* r = queries[i];
            if (r->sent == 0) {
                // Set before sending, so a failed send is not repeated; sendQuery marks that
                // record failed and this pass deletes it.
                r->sent = 1;
                sendQuery(r);
            }
        }
        for (DnsServer* s : servers) {
            while (s->socket && s->socket->hasPendingDatagrams()) {
                QHostAddress from;
                quint16 fromPort = 0;
                // A longer datagram is cut to the buffer size and its rest is lost; DnsReader then
                // stops at the cut.
                const qint64 n = s->socket->readDatagram(buffer.data(), kBufferSize, &from, &fromPort);
                if (n < 0)
                    break;
                parseAnswer(QByteArray(buffer.constData(), int(n)), from, fromPort);
            }
        }
        // Taken after the waiting datagrams were handled, so an answer already received is used
        // before its record can time out.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QList<DnsQueryRecord*> keep;
        for (DnsQueryRecord* r : queries) {
            // A record the chain moved on (sent 0) gets its new deadline when sent.
            const bool timedOut = r->sent != 0 && r->deadline != 0 && now > r->deadline;
            if (r->state == StateFailed || r->state == StateDone || timedOut) {
                const bool finished = r->state == StateFailed || r->state == StateDone;
                APP_LOG(AppLog::DnsDebug, QString(finished ? "id %1 done" : "id %1 timed out").arg(r->id));
                delete r;
            } else {
                keep.append(r);
            }
        }
        // The kept records replace the list, dropping the pointers to those just deleted.
        queries = keep;
        // With nothing left there is no pause, and the thread finishes straight away.
        if (!queries.isEmpty())
            pauseBetweenPasses();
    }
    for (DnsServer* s : servers) {
        if (s->socket) {
            s->socket->close();
            delete s->socket;
            s->socket = nullptr;
        }
    }
    qDeleteAll(servers);
    servers.clear();
    searchDomains.clear();
    APP_LOG(AppLog::DnsDebug, "thread quitting");
    // Sent after an interruption too, so it tells that the work has ended, not that something was
    // found.
    emit finished();
}
