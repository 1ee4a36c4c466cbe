/*
 * Runs service publication and browsing over the asynchronous dns_sd API, with one
 * QZeroConfRequest per outstanding call, driven by a socket notifier. A browsed instance waits in
 * m_waiting, has its TXT record queried, is ranked by it in m_ranked, is resolved to host and
 * port, waits in m_awaitingAddress for its IPv4 query and is then reported. startWaiting moves
 * instances along and is called whenever a slot may have come free or new work has arrived.
 * Signals are queued, so receivers do not run inside a dns_sd callback or a half-finished list
 * change. Objects belong to the thread whose event loop serves their notifiers.
 */
#include "bonjour/qzeroconf.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <dns_sd.h>

#include <cstring>

// One outstanding dns_sd request. The callbacks run inside
// DNSServiceProcessResult, so they only record results; everything the user
// sees is queued to the event loop, and a finished request is released after
// DNSServiceProcessResult has returned.
class QZeroConfRequest
{
public:
    // Text, Resolve and Address are successive steps of one and the same request object, which
    // changes its kind as it advances.
    enum Kind { Publish, Browse, Text, Resolve, Address };

    QZeroConfRequest(QZeroConf* zc, Kind k) : owner(zc), kind(k) {}
    ~QZeroConfRequest() { release(); }

    // Drops the dns_sd request and its notifier (which may be the one whose
    // signal is running: it is deleted later).
    void release()
    {
        // The notifier is switched off before the reference is freed, because freeing it closes
        // the descriptor being watched. Both pointers are cleared, so the destructor may call this
        // again after an explicit release.
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
        }
        if (ref)
            DNSServiceRefDeallocate(ref);
        ref = nullptr;
    }

    // Hooks the request's descriptor to the event loop; false when the
    // request could not be started.
    bool watch()
    {
        const int fd = DNSServiceRefSockFD(ref);
        if (fd < 0)
            return false;
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        // The lambda holds a plain this, so the notifier must be disabled before the request goes
        // away; release does that.
        QObject::connect(notifier, &QSocketNotifier::activated, [this]() { process(); });
        return true;
    }

    void process()
    {
        // The owner is copied first because requestFailed and resolved may delete this request; no
        // member may be touched after either call. Failure is tested before results, so a browse
        // that failed drops the changes recorded in the same pass. When nothing is done or failed
        // yet, the request simply keeps waiting for its next reply.
        QZeroConf* zc = owner;
        if (DNSServiceProcessResult(ref) != kDNSServiceErr_NoError) {
            failed = true;
            // The steps of a single instance fail with noError, which requestFailed takes as a
            // sign to drop the instance without a signal.
            failCode = kind == Browse ? QZeroConf::browserFailed
                                      : kind == Publish ? QZeroConf::serviceRegistrationFailed
                                                        : QZeroConf::noError;
        }
        if (failed) {
            zc->requestFailed(this, failCode);
        } else if (kind == Browse) {
            const QList<Change> list = changes;
            changes.clear();
            for (const Change& c : list) {
                if (c.added)
                    zc->found(c.instance);
                else
                    zc->withdrawn(c.instance);
            }
        } else if (done) {
            zc->resolved(this);
        }
    }

    QZeroConf* owner;
    Kind kind;
    DNSServiceRef ref = nullptr;
    QSocketNotifier* notifier = nullptr;
    bool done = false;
    bool failed = false;
    int failCode = QZeroConf::noError;

    // Instances a browse reply found or withdrew, handled once
    // DNSServiceProcessResult returns.
    struct Change {
        QZeroConf::Instance instance;
        bool added;
    };
    QList<Change> changes;

    // Resolution state of one found instance.
    QString key;  // QZeroConf::Instance::key of the instance
    // Restarted by track for each step, so the timeout applies to one step and not to the whole
    // resolution.
    QElapsedTimer started;
    // Lower ranks are resolved first.
    int rank = 0;
    // Taken from the browse reply and later replaced by the one the resolve reports; the address
    // query then uses that.
    uint32_t interfaceIndex = 0;
    QString name;
    QString type;
    QString domain;
    QString host;
    quint16 port = 0;
    QMap<QByteArray, QByteArray> txt;
    QHostAddress ip;
};

namespace {

void DNSSD_API registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType err, const char* name,
                             const char*, const char*, void* context)
{
    auto* r = static_cast<QZeroConfRequest*>(context);
    if (err == kDNSServiceErr_NoError) {
        r->done = true;
        if (name)
            r->name = QString::fromUtf8(name);  // the daemon's own new name after a later collision
    } else {
        r->failed = true;
        r->failCode = err == kDNSServiceErr_NameConflict ? QZeroConf::serviceNameCollision
                                                         : QZeroConf::serviceRegistrationFailed;
    }
}

void DNSSD_API queryReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType err,
                          const char*, uint16_t rrtype, uint16_t, uint16_t rdlen, const void* rdata,
                          uint32_t, void* context)
{
    auto* r = static_cast<QZeroConfRequest*>(context);
    // The first usable address wins; further replies in the same pass are ignored.
    if (r->done)
        return;
    if (err != kDNSServiceErr_NoError) {
        r->failed = true;  // the instance went away before its address was known
        return;
    }
    if (!(flags & kDNSServiceFlagsAdd) || rrtype != kDNSServiceType_A || rdlen != 4 || !rdata)
        return;
    // Record data may be unaligned, hence the memcpy. It is in network order while QHostAddress
    // wants host order: bytes C0 A8 01 0A become 0xC0A8010A, that is 192.168.1.10.
    quint32 addr;
    std::memcpy(&addr, rdata, 4);
    r->ip = QHostAddress(ntohl(addr));
    r->done = true;
}

void DNSSD_API textReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType err, const char*,
                         uint16_t rrtype, uint16_t, uint16_t rdlen, const void* rdata, uint32_t, void* context)
{
    auto* r = static_cast<QZeroConfRequest*>(context);
    if (r->done)
        return;
    if (err != kDNSServiceErr_NoError) {
        r->failed = true;
        return;
    }
    if (!(flags & kDNSServiceFlagsAdd) || rrtype != kDNSServiceType_TXT)
        return;
    r->txt = QZeroConfService::parseTxt(static_cast<const unsigned char*>(rdata), rdata ? rdlen : 0);
    r->done = true;
}

}  // namespace

static void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex,
                                   DNSServiceErrorType err, const char*, const char* hostTarget,
                                   uint16_t portNetworkOrder, uint16_t txtLen,
                                   const unsigned char* txtRecord, void* context)
{
    auto* r = static_cast<QZeroConfRequest*>(context);
    if (r->done || r->failed)
        return;
    if (err != kDNSServiceErr_NoError || !hostTarget) {
        r->failed = true;
        return;
    }
    r->interfaceIndex = interfaceIndex;
    r->host = QString::fromUtf8(hostTarget);
    r->port = ntohs(portNetworkOrder);
    // These records replace the ones from the TXT step and are what serviceAdded carries; the rank
    // already given does not change.
    r->txt = QZeroConfService::parseTxt(txtRecord, txtLen);
    r->done = true;
}

static void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                  DNSServiceErrorType err, const char* serviceName,
                                  const char* regType, const char* replyDomain, void* context)
{
    auto* r = static_cast<QZeroConfRequest*>(context);
    if (err != kDNSServiceErr_NoError) {
        r->failed = true;
        r->failCode = QZeroConf::browserFailed;
        return;
    }
    if (!serviceName || !regType || !replyDomain)
        return;
    // One call to DNSServiceProcessResult may deliver several replies, so each is appended in
    // order and process works through them afterwards. A reply without the Add flag means the
    // instance was withdrawn.
    QZeroConfRequest::Change c;
    c.instance.interfaceIndex = interfaceIndex;
    c.instance.name = QString::fromUtf8(serviceName);
    c.instance.type = QByteArray(regType);
    c.instance.domain = QByteArray(replyDomain);
    c.added = (flags & kDNSServiceFlagsAdd) != 0;
    r->changes.append(c);
}

// The timer gets this object as parent so that moveToThread takes it along; a timer left on
// another thread could not be started from here.
QZeroConf::QZeroConf(QObject* parent) : QObject(parent), m_expiry(this)
{
    // Avahi's compatibility layer warns on every first use otherwise.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    // Signals carrying these types can cross threads, and Qt has to know a type by name to copy it
    // into a queued call.
    qRegisterMetaType<QZeroConfService>("QZeroConfService");
    qRegisterMetaType<QZeroConf::error_t>("QZeroConf::error_t");
    // Expiry is checked about four times a second, so a step may outlive its timeout by roughly
    // 250 ms.
    m_expiry.setInterval(250);
    connect(&m_expiry, &QTimer::timeout, this, &QZeroConf::expireResolves);
}

QZeroConf::~QZeroConf()
{
    stopBrowser();
    stopServicePublish();
}

QByteArray QZeroConf::txtRecordData() const
{
    // Builds the TXT wire form, a length byte before each string: "pri=10" becomes 0x06 followed
    // by its six bytes. The length fits one byte because addServiceTxtRecord refuses longer
    // strings.
    QByteArray data;
    for (const QByteArray& t : m_txt) {
        data.append(char(t.size()));
        data.append(t);
    }
    return data;
}

void QZeroConf::addServiceTxtRecord(const QString& record)
{
    // A TXT string carries at most 255 bytes; a longer one cannot be sent.
    const QByteArray bytes = record.toUtf8();
    // The limit counts UTF-8 bytes, not characters. A record added here reaches the network with
    // the next startServicePublish.
    if (bytes.isEmpty() || bytes.size() > 255)
        return;
    m_txt.append(bytes);
}

void QZeroConf::clearServiceTxtRecords()
{
    m_txt.clear();
}

bool QZeroConf::publishExists() const
{
    return m_publish != nullptr;
}

bool QZeroConf::browserExists() const
{
    return m_browse != nullptr;
}

void QZeroConf::startServicePublish(const char* name, const char* type, const char* domain, quint16 port)
{
    stopServicePublish();
    auto* r = new QZeroConfRequest(this, QZeroConfRequest::Publish);
    r->name = QString::fromUtf8(name);
    // Remembers the name asked for, so that resolved can tell when the daemon confirms a different
    // one.
    m_publishedName = r->name;
    const QByteArray txt = txtRecordData();
    // A name already taken on the link is refused at once with
    // kDNSServiceErr_NameConflict (Avahi never renames a compat publication).
    const DNSServiceErrorType err =
        DNSServiceRegister(&r->ref, 0, 0, name, type, domain, nullptr, htons(port),
                           uint16_t(txt.size()), txt.isEmpty() ? nullptr : txt.constData(),
                           registerReply, r);
    if (err != kDNSServiceErr_NoError || !r->watch()) {
        // After a failed call the reference is not valid, so it is cleared to keep the destructor
        // from freeing it. When just watch failed the reference is real and must be freed.
        r->ref = err == kDNSServiceErr_NoError ? r->ref : nullptr;
        delete r;
        const error_t code = err == kDNSServiceErr_NameConflict ? serviceNameCollision
                                                                : serviceRegistrationFailed;
        // Queued, so the caller is not re-entered by its own error handler, which may publish
        // again under another name.
        QMetaObject::invokeMethod(this, [this, code]() { emit error(code); }, Qt::QueuedConnection);
        return;
    }
    m_publish = r;
}

void QZeroConf::stopServicePublish()
{
    // Freeing the request's reference is what ends the registration.
    delete m_publish;
    m_publish = nullptr;
}

void QZeroConf::startBrowser(const QString& type, QAbstractSocket::NetworkLayerProtocol)
{
    // Every browse starts from empty lists. The protocol argument is unused: address queries ask
    // for IPv4 records whatever is passed.
    stopBrowser();
    auto* r = new QZeroConfRequest(this, QZeroConfRequest::Browse);
    const QByteArray t = type.toUtf8();
    const DNSServiceErrorType err =
        DNSServiceBrowse(&r->ref, 0, 0, t.constData(), nullptr, browseReply, r);
    if (err != kDNSServiceErr_NoError || !r->watch()) {
        r->ref = err == kDNSServiceErr_NoError ? r->ref : nullptr;
        delete r;
        QMetaObject::invokeMethod(this, [this]() { emit error(browserFailed); }, Qt::QueuedConnection);
        return;
    }
    m_browse = r;
}

void QZeroConf::stopBrowser()
{
    // Reports already queued carry the old number and are discarded when they come up, even if a
    // new browse is running by then.
    ++m_browseGeneration;
    dropResolves();
    delete m_browse;
    m_browse = nullptr;
}

void QZeroConf::dropResolves()
{
    qDeleteAll(m_resolves);
    m_resolves.clear();
    qDeleteAll(m_ranked);
    m_ranked.clear();
    qDeleteAll(m_awaitingAddress);
    m_awaitingAddress.clear();
    m_waiting.clear();
    // Forgetting what was reported lets the next browse announce the same instances again; no
    // serviceRemoved is sent for them.
    m_reported.clear();
    m_expiry.stop();
    m_pending = 0;
}

void QZeroConf::setAddressRank(std::function<int(const QMap<QByteArray, QByteArray>&)> rank)
{
    m_rank = std::move(rank);
}

void QZeroConf::requestFailed(QZeroConfRequest* r, int code)
{
    // The owner's reference to the request is cleared before the delete, so that startWaiting
    // never meets a dangling pointer. A failed browse also takes down its resolves, while a failed
    // publication leaves them alone.
    if (r == m_publish)
        m_publish = nullptr;
    else if (r == m_browse) {
        m_browse = nullptr;
        dropResolves();
    } else
        m_resolves.removeOne(r);
    delete r;
    startWaiting();
    if (code != noError) {
        const error_t e = error_t(code);
        QMetaObject::invokeMethod(this, [this, e]() { emit error(e); }, Qt::QueuedConnection);
    }
}

void QZeroConf::resolved(QZeroConfRequest* r)
{
    if (r->kind == QZeroConfRequest::Publish) {
        // Cleared so that a later pass without a new confirmation does not report again. If the
        // name changed, servicePublishedAs is queued ahead of servicePublished, so receivers know
        // the final name first.
        r->done = false;  // stays registered; report once per confirmation
        if (r->name != m_publishedName) {
            m_publishedName = r->name;
            const QString name = r->name;
            QMetaObject::invokeMethod(this, [this, name]() { emit servicePublishedAs(name); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(this, [this]() { emit servicePublished(); }, Qt::QueuedConnection);
        return;
    }
    m_resolves.removeOne(r);
    // The finished call's reference and notifier are dropped and done is reset, because the same
    // object carries the next step and its callback ignores replies while done is set.
    r->release();
    r->done = false;
    if (r->kind == QZeroConfRequest::Text) {
        // The records the daemon holds rank the instance: the resolves
        // (which wait for an address) go best first.
        r->kind = QZeroConfRequest::Resolve;
        r->rank = m_rank ? m_rank(r->txt) : 0;
        // Inserts in ascending rank and behind equals, so ties keep their order of arrival: into
        // ranks 10, 20, 20 a new 15 goes to position 1 and a new 20 to position 3.
        int at = 0;
        while (at < m_ranked.size() && m_ranked[at]->rank <= r->rank)
            ++at;
        m_ranked.insert(at, r);
        startWaiting();
        return;
    }
    if (r->kind == QZeroConfRequest::Resolve) {
        r->kind = QZeroConfRequest::Address;
        m_awaitingAddress.append(r);
        startWaiting();
        return;
    }
    // The result is copied out before the request is deleted, and the entry in m_reported then
    // makes found ignore repeats.
    const QZeroConfService svc(r->name, r->type, r->domain, r->host, r->ip, r->port, r->txt, r->interfaceIndex);
    const QString key = r->key;
    delete r;
    m_reported.insert(key, svc);
    startWaiting();
    // Queued, and dropped if the browse stopped in between.
    QPointer<QZeroConf> self(this);
    const quint64 generation = m_browseGeneration;
    QMetaObject::invokeMethod(this, [self, generation, svc]() {
        if (self && self->m_browseGeneration == generation && self->m_browse)
            emit self->serviceAdded(svc);
    }, Qt::QueuedConnection);
}

QString QZeroConf::Instance::key() const
{
    // Index 2, name "reg", type "_http._tcp." and domain "local." give "2/reg._http._tcp.local.".
    // The index is part of the key, so one service seen on two interfaces is two instances.
    return QString::number(interfaceIndex) + QLatin1Char('/') + name + QLatin1Char('.')
           + QString::fromUtf8(type) + QString::fromUtf8(domain);
}

void QZeroConf::found(const Instance& instance)
{
    // Once per instance: a repeat of one waiting, resolving or reported is dropped.
    const QString key = instance.key();
    // An instance whose resolution failed or expired is in none of these lists, so a new
    // announcement starts it afresh.
    if (m_reported.contains(key))
        return;
    for (const Instance& w : qAsConst(m_waiting))
        if (w.key() == key)
            return;
    for (const QList<QZeroConfRequest*>* list : {&m_resolves, &m_ranked, &m_awaitingAddress})
        for (const QZeroConfRequest* r : *list)
            if (r->key == key)
                return;
    m_waiting.append(instance);
    startWaiting();
}

void QZeroConf::withdrawn(const Instance& instance)
{
    const QString key = instance.key();
    // Walks backwards because removing an entry shifts the ones after it. Deleting requests is
    // possible here since the one being processed is the browse, which is in none of these lists.
    for (int i = m_waiting.size() - 1; i >= 0; --i)
        if (m_waiting[i].key() == key)
            m_waiting.removeAt(i);
    for (QList<QZeroConfRequest*>* list : {&m_resolves, &m_ranked, &m_awaitingAddress}) {
        for (int i = list->size() - 1; i >= 0; --i) {
            if (list->at(i)->key == key)
                delete list->takeAt(i);
        }
    }
    // An instance withdrawn before it was reported vanishes without a signal. For a reported one
    // the removal is queued after its serviceAdded, so receivers see the two in order.
    const auto reported = m_reported.find(key);
    if (reported != m_reported.end()) {
        const QZeroConfService svc = reported.value();
        m_reported.erase(reported);
        QPointer<QZeroConf> self(this);
        const quint64 generation = m_browseGeneration;
        QMetaObject::invokeMethod(this, [self, generation, svc]() {
            if (self && self->m_browseGeneration == generation && self->m_browse)
                emit self->serviceRemoved(svc);
        }, Qt::QueuedConnection);
    }
    startWaiting();
}

void QZeroConf::startWaiting()
{
    // The steps nearest completion go first: addresses, then ranked resolves, then new TXT
    // queries. With a limit of 8 and instances still waiting, the later steps stop taking slots
    // once they hold 4; when none wait they may use all 8. A request that fails to start takes no
    // slot, but it has left its queue, so the loop still ends.
    while (m_resolves.size() < kMaxResolvesInFlight && m_browse) {
        // Half the room stays for the later steps: TXT records that never come
        // must not hold back the resolve of one already ranked.
        int later = 0;
        for (const QZeroConfRequest* r : qAsConst(m_resolves))
            later += r->kind != QZeroConfRequest::Text;
        const bool roomForLater = later < kMaxResolvesInFlight / 2 || m_waiting.isEmpty();
        if (roomForLater && !m_awaitingAddress.isEmpty())
            startAddress(m_awaitingAddress.takeFirst());
        else if (roomForLater && !m_ranked.isEmpty())
            startResolve(m_ranked.takeFirst());
        else if (!m_waiting.isEmpty())
            startText(m_waiting.takeFirst());
        else
            break;
    }
    if (m_resolves.isEmpty())
        m_expiry.stop();
    else if (!m_expiry.isActive())
        m_expiry.start();
    // Mdns::resolving reads this total, so it must be refreshed after each change to the lists.
    m_pending = resolvesInFlight() + resolvesWaiting();
}

void QZeroConf::expireResolves()
{
    // An expired instance is dropped without an error, and its slot goes to the next one in line.
    for (int i = m_resolves.size() - 1; i >= 0; --i) {
        if (m_resolves[i]->started.hasExpired(m_resolveTimeoutMs))
            delete m_resolves.takeAt(i);
    }
    startWaiting();
}

void QZeroConf::startAddress(QZeroConfRequest* r)
{
    const QByteArray host = r->host.toUtf8();
    track(r, DNSServiceQueryRecord(&r->ref, 0, r->interfaceIndex, host.constData(), kDNSServiceType_A,
                                   kDNSServiceClass_IN, queryReply, r));
}

void QZeroConf::track(QZeroConfRequest* r, int err)
{
    // Takes over the request: it ends up in m_resolves, where it counts against the limit, or is
    // deleted. A failed call leaves no valid reference, so the pointer is cleared before the
    // destructor could free it.
    if (err != kDNSServiceErr_NoError)
        r->ref = nullptr;
    if (err != kDNSServiceErr_NoError || !r->watch()) {
        delete r;
        return;
    }
    r->started.start();
    m_resolves.append(r);
}

void QZeroConf::startText(const Instance& instance)
{
    auto* r = new QZeroConfRequest(this, QZeroConfRequest::Text);
    // The request keeps its own copy of the instance for the later steps; the key lets found and
    // withdrawn recognise it at any of them.
    r->key = instance.key();
    r->interfaceIndex = instance.interfaceIndex;
    r->name = instance.name;
    r->type = QString::fromUtf8(instance.type);
    r->domain = QString::fromUtf8(instance.domain);
    char fullName[kDNSServiceMaxDomainName];
    const QByteArray n = instance.name.toUtf8();
    // A name that cannot be put into DNS form is dropped here, before any query exists.
    if (DNSServiceConstructFullName(fullName, n.constData(), instance.type.constData(), instance.domain.constData())
        != 0) {
        delete r;
        return;
    }
    track(r, DNSServiceQueryRecord(&r->ref, 0, instance.interfaceIndex, fullName, kDNSServiceType_TXT,
                                   kDNSServiceClass_IN, textReply, r));
}

void QZeroConf::startResolve(QZeroConfRequest* r)
{
    // These byte arrays are named variables so that their pointers stay valid throughout the call
    // below.
    const QByteArray n = r->name.toUtf8();
    const QByteArray type = r->type.toUtf8();
    const QByteArray domain = r->domain.toUtf8();
    track(r, DNSServiceResolve(&r->ref, 0, r->interfaceIndex, n.constData(), type.constData(), domain.constData(),
                               resolveReply, r));
}
