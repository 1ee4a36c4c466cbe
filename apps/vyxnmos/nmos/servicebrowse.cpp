/*
 * Browses for a service over DNS with one lookup at a time. A PTR lookup per domain lists
 * instances; each instance then goes through SRV for port and target, TXT for priority and
 * version, and A for the address, with browseState 0 to 3 naming the step in progress. The owner
 * calls next to start; after that handleLookup drives the chain, emitting found for an address and
 * done when nothing is left.
 */
#include "nmos/servicebrowse.h"

#include "applog/applog.h"
#include "nmos/dnstxtrecord.h"

#include <QDnsLookup>

ServiceBrowse::ServiceBrowse(const QString& name, const QStringList& searchDomains,
                             const QHostAddress& server, QObject* parent)
    : QObject(parent), serviceName(name), domains(searchDomains), nameserver(server)
{
}

ServiceBrowse::~ServiceBrowse()
{
    delete lookup;
}

void ServiceBrowse::startLookup(int type, const QString& name)
{
    releaseLookup();
    lookup = new QDnsLookup(QDnsLookup::Type(type), name, this);
    if (!nameserver.isNull())
        lookup->setNameserver(nameserver);
    connect(lookup, &QDnsLookup::finished, this, &ServiceBrowse::handleLookup);
    lookup->lookup();
}

void ServiceBrowse::releaseLookup()
{
    if (lookup) {
        // Disconnected first, so an abandoned lookup can no longer report here. deleteLater is
        // needed because this also runs inside the lookup's own finished signal, where a direct
        // delete would destroy the object still emitting.
        lookup->disconnect(this);
        lookup->deleteLater();
        lookup = nullptr;
    }
}

bool ServiceBrowse::next()
{
    // Instances go before domains, so those of one domain are worked through before the next PTR
    // answer replaces the list.
    if (!instances.isEmpty()) {
        const QString instance = instances.takeFirst();
        startLookup(QDnsLookup::SRV, instance);
        browseState = 1;
        APP_LOG(AppLog::Info, "SRV_LOOKUP");
        return true;
    }
    if (!domains.isEmpty()) {
        // Joined without a separator, so the dot between service and domain must come with one of
        // the two strings.
        const QString name = serviceName + domains.takeFirst();
        startLookup(QDnsLookup::PTR, name);
        APP_LOG(AppLog::Info, QString("dns-sd: checking <%1>").arg(name));
        APP_LOG(AppLog::Info, "PTR_LOOKUP");
        browseState = 0;
        return true;
    }
    return false;
}

void ServiceBrowse::handleLookup()
{
    APP_LOG(AppLog::Info, "handle lookup");
    QDnsLookup* l = qobject_cast<QDnsLookup*>(sender());
    // Only the current lookup may advance the state; a result from any other is ignored.
    if (!l || l != lookup)
        return;

    if (l->error() != QDnsLookup::NoError) {
        const QString text = l->errorString();
        APP_LOG(AppLog::Debug, QString("DNS lookup failed - state=%1 error=%2").arg(browseState).arg(text));
        if (domains.isEmpty()) {
            releaseLookup();
            emit error(text);
        } else {
            // Instances still listed are dropped: the next PTR answer replaces them.
            instances.clear();
            // domains is not empty here, so this starts a PTR lookup and the result needs no
            // check.
            next();
        }
        return;
    }

    APP_LOG(AppLog::Debug, QString("dns-sd: lookup succeeded - state=%1").arg(browseState));
    switch (browseState) {
    case 0:
        instances.clear();
        for (const QDnsDomainNameRecord& r : l->pointerRecords()) {
            APP_LOG(AppLog::Debug, QString("dns-sd: found %1, points to %2").arg(r.name(), r.value()));
            instances << r.value();
        }
        break;
    case 1: {
        const QList<QDnsServiceRecord> srv = l->serviceRecords();
        if (!srv.isEmpty()) {
            // Only the first record is followed; other targets of the same instance are not tried.
            const QDnsServiceRecord& r = srv.first();
            APP_LOG(AppLog::Debug,
                    QString("dns-sd: found, name=%1, target=%2, port=%3").arg(r.name(), r.target()).arg(r.port()));
            port = r.port();
            target = r.target();
            const QString name = l->name();
            startLookup(QDnsLookup::TXT, name);
            browseState = 2;
            APP_LOG(AppLog::Info, "TXT_LOOKUP");
            return;
        }
        break;
    }
    case 2:
        // Set anew for each instance, so values from the one before do not carry over when there
        // is no TXT record.
        priority = 200;
        version = 0;
        for (const QDnsTextRecord& r : l->textRecords()) {
            const DnsTxtRecord txt = DnsTxtRecord::read(r.values());
            priority = txt.priority;
            version = txt.version;
            APP_LOG(AppLog::Debug, QString("dnd-sd: %1 %2 %3 %4").arg(target, txt.protocol).arg(version).arg(priority));
            // The first usable record ends the loop, and its priority and version are the ones
            // reported with the address. With none usable, the instance is passed over.
            if (txt.usable()) {
                startLookup(QDnsLookup::A, target);
                browseState = 3;
                APP_LOG(AppLog::Info, "HOST_LOOKUP");
                return;
            }
        }
        break;
    case 3: {
        const QList<QDnsHostAddressRecord> hosts = l->hostAddressRecords();
        if (!hosts.isEmpty()) {
            const QString addr = hosts.first().value().toString();
            APP_LOG(
                AppLog::Info,
                QString("dns-sd: found, name=%1, ip=%2 pri=%3 vers=%4").arg(target, addr).arg(priority).arg(version));
            // Does not end the browse: the code below goes on to the next instance or domain, so
            // found may come several times before done.
            emit found(addr, port, priority, version);
        }
        break;
    }
    default:
        break;
    }

    // Reached when an instance is finished or a step gave no usable record; the steps that start a
    // follow-up lookup have returned already.
    if (next())
        return;
    APP_LOG(AppLog::Info, "DONE");
    APP_LOG(AppLog::Debug, "DNS-SD lookup done");
    emit done();
    releaseLookup();
}
