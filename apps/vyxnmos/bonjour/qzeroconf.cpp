#include "bonjour/qzeroconf.h"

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
    enum Kind { Publish, Browse, Resolve, Address };

    QZeroConfRequest(QZeroConf* zc, Kind k) : owner(zc), kind(k) {}
    ~QZeroConfRequest() { release(); }

    // Drops the dns_sd request and its notifier (which may be the one whose
    // signal is running: it is deleted later).
    void release()
    {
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
        QObject::connect(notifier, &QSocketNotifier::activated, [this]() { process(); });
        return true;
    }

    void process()
    {
        QZeroConf* zc = owner;
        if (DNSServiceProcessResult(ref) != kDNSServiceErr_NoError) {
            failed = true;
            failCode = kind == Browse ? QZeroConf::browserFailed
                                      : kind == Publish ? QZeroConf::serviceRegistrationFailed
                                                        : QZeroConf::noError;
        }
        if (failed) {
            zc->requestFailed(this, failCode);
        } else if (kind == Browse) {
            const QList<Found> list = found;
            found.clear();
            for (const Found& f : list)
                zc->startResolve(f.interfaceIndex, f.name, f.type, f.domain);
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

    // Instances a browse reply found, resolved once DNSServiceProcessResult returns.
    struct Found {
        uint32_t interfaceIndex;
        QString name;
        QByteArray type;
        QByteArray domain;
    };
    QList<Found> found;

    // Resolution state of one found instance.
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

void DNSSD_API registerReply(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType err, const char*,
                             const char*, const char*, void* context)
{
    auto* r = static_cast<QZeroConfRequest*>(context);
    if (err == kDNSServiceErr_NoError) {
        r->done = true;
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
    if (r->done)
        return;
    if (err != kDNSServiceErr_NoError) {
        r->failed = true;  // the instance went away before its address was known
        return;
    }
    if (!(flags & kDNSServiceFlagsAdd) || rrtype != kDNSServiceType_A || rdlen != 4 || !rdata)
        return;
    quint32 addr;
    std::memcpy(&addr, rdata, 4);
    r->ip = QHostAddress(ntohl(addr));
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
    if (!(flags & kDNSServiceFlagsAdd) || !serviceName || !regType || !replyDomain)
        return;
    QZeroConfRequest::Found f;
    f.interfaceIndex = interfaceIndex;
    f.name = QString::fromUtf8(serviceName);
    f.type = QByteArray(regType);
    f.domain = QByteArray(replyDomain);
    r->found.append(f);
}

QZeroConf::QZeroConf(QObject* parent) : QObject(parent)
{
    // Avahi's compatibility layer warns on every first use otherwise.
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    qRegisterMetaType<QZeroConfService>("QZeroConfService");
    qRegisterMetaType<QZeroConf::error_t>("QZeroConf::error_t");
}

QZeroConf::~QZeroConf()
{
    stopBrowser();
    stopServicePublish();
}

QByteArray QZeroConf::txtRecordData() const
{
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
    const QByteArray txt = txtRecordData();
    // A name already taken on the link is refused at once with
    // kDNSServiceErr_NameConflict (Avahi never renames a compat publication).
    const DNSServiceErrorType err =
        DNSServiceRegister(&r->ref, 0, 0, name, type, domain, nullptr, htons(port),
                           uint16_t(txt.size()), txt.isEmpty() ? nullptr : txt.constData(),
                           registerReply, r);
    if (err != kDNSServiceErr_NoError || !r->watch()) {
        r->ref = err == kDNSServiceErr_NoError ? r->ref : nullptr;
        delete r;
        const error_t code = err == kDNSServiceErr_NameConflict ? serviceNameCollision
                                                                : serviceRegistrationFailed;
        QMetaObject::invokeMethod(this, [this, code]() { emit error(code); }, Qt::QueuedConnection);
        return;
    }
    m_publish = r;
}

void QZeroConf::stopServicePublish()
{
    delete m_publish;
    m_publish = nullptr;
}

void QZeroConf::startBrowser(const QString& type, QAbstractSocket::NetworkLayerProtocol)
{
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
    ++m_browseGeneration;
    qDeleteAll(m_resolves);
    m_resolves.clear();
    delete m_browse;
    m_browse = nullptr;
}

void QZeroConf::requestFailed(QZeroConfRequest* r, int code)
{
    if (r == m_publish)
        m_publish = nullptr;
    else if (r == m_browse) {
        m_browse = nullptr;
        qDeleteAll(m_resolves);
        m_resolves.clear();
    } else
        m_resolves.removeOne(r);
    delete r;
    if (code != noError) {
        const error_t e = error_t(code);
        QMetaObject::invokeMethod(this, [this, e]() { emit error(e); }, Qt::QueuedConnection);
    }
}

void QZeroConf::resolved(QZeroConfRequest* r)
{
    if (r->kind == QZeroConfRequest::Publish) {
        r->done = false;  // stays registered; report once per confirmation
        QMetaObject::invokeMethod(this, [this]() { emit servicePublished(); }, Qt::QueuedConnection);
        return;
    }
    if (r->kind == QZeroConfRequest::Resolve) {
        // The same request goes on to ask for the host's IPv4 address.
        r->release();
        r->kind = QZeroConfRequest::Address;
        r->done = false;
        const QByteArray host = r->host.toUtf8();
        if (DNSServiceQueryRecord(&r->ref, 0, r->interfaceIndex, host.constData(), kDNSServiceType_A,
                                  kDNSServiceClass_IN, queryReply, r) != kDNSServiceErr_NoError) {
            r->ref = nullptr;
            m_resolves.removeOne(r);
            delete r;
            return;
        }
        if (!r->watch()) {
            m_resolves.removeOne(r);
            delete r;
        }
        return;
    }
    if (r->kind == QZeroConfRequest::Address) {
        const QZeroConfService svc(r->name, r->type, r->domain, r->host, r->ip, r->port, r->txt);
        m_resolves.removeOne(r);
        delete r;
        // Queued, and dropped if the browse stopped in between.
        QPointer<QZeroConf> self(this);
        const quint64 generation = m_browseGeneration;
        QMetaObject::invokeMethod(this, [self, generation, svc]() {
            if (self && self->m_browseGeneration == generation && self->m_browse)
                emit self->serviceAdded(svc);
        }, Qt::QueuedConnection);
    }
}

void QZeroConf::startResolve(uint32_t interfaceIndex, const QString& name, const QByteArray& type,
                             const QByteArray& domain)
{
    auto* res = new QZeroConfRequest(this, QZeroConfRequest::Resolve);
    res->interfaceIndex = interfaceIndex;
    res->name = name;
    res->type = QString::fromUtf8(type);
    res->domain = QString::fromUtf8(domain);
    const QByteArray n = name.toUtf8();
    if (DNSServiceResolve(&res->ref, 0, interfaceIndex, n.constData(), type.constData(),
                          domain.constData(), resolveReply, res) != kDNSServiceErr_NoError) {
        res->ref = nullptr;
        delete res;
        return;
    }
    if (!res->watch()) {
        delete res;
        return;
    }
    m_resolves.append(res);
}
