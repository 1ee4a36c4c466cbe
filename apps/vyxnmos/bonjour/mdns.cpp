/*
 * Turns zero-configuration events into registry reports and keeps the node's own service published
 * under a free name. Requests go through onZeroConf to the current QZeroConf object, which may
 * live on a thread of its own; its signals come back to the Mdns object's thread. The file-level
 * variables are used on that side, and queued calls carry copies of what they need. An optional
 * useThreadOfItsOwn comes first, then setup, since browse and publish do nothing until setup has
 * created the object.
 */
#include "bonjour/mdns.h"

#include "applog/applog.h"
#include "bonjour/registryaddress.h"

#include <QNetworkInterface>
#include <QThread>

#include <functional>

namespace {
Mdns* gInstance = nullptr;
QZeroConf* gZeroConf = nullptr;  // the last one set up; earlier ones are left alone
QThread* gThread = nullptr;      // where the zero-configuration objects run, when set
QString gHostName;
QByteArray gModel;
QByteArray gSerial;
const char kBaseName[] = "VYX_NMOS";
const char kBrowseFailed[] = "Browser failed!";
// The publication: its name (" (N)" added after collisions), type and port.
QString gName = QString::fromLatin1(kBaseName);
int gNameNumber = 1;
QByteArray gPublishType;
int gPublishPort = 0;

// "pri" as the node reads it: 200 when absent, 0 when not a number.
int priorityOf(const QMap<QByteArray, QByteArray>& txt)
{
    if (!txt.contains("pri"))
        return 200;
    bool ok = false;
    const int pri = txt.value("pri").toInt(&ok, 10);
    return ok ? pri : 0;
}

// An index that matches no interface gives an invalid object and counts as not loopback.
bool onLoopbackInterface(quint32 index)
{
    const QNetworkInterface i = QNetworkInterface::interfaceFromIndex(int(index));
    return i.isValid() && (i.flags() & QNetworkInterface::IsLoopBack);
}

// Runs `call` on the zero-configuration object's thread: at once on the caller's own, else
// queued, in the order asked.
void onZeroConf(std::function<void(QZeroConf*)> call)
{
    QZeroConf* const z = gZeroConf;
    if (z)
        QMetaObject::invokeMethod(z, [z, call] { call(z); }, Qt::AutoConnection);
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

Mdns* Mdns::instance()
{
    if (!gInstance)
        gInstance = new Mdns();
    return gInstance;
}

void Mdns::useThreadOfItsOwn()
{
    // Has to precede setup: setup moves just the object it creates, and endThread stops whichever
    // thread the current object lives on.
    if (gThread)
        return;
    gThread = new QThread();
    gThread->setObjectName(QStringLiteral("mdns"));
    gThread->start();
}

bool Mdns::endThread(int boundMs)
{
    if (!gThread)
        return true;
    // The quit is queued behind the calls already asked for, so an unpublish requested just before
    // still runs. With no object there is no queue to respect and the thread is told directly.
    // After a timeout gThread stays set, so the wait can be repeated.
    if (gZeroConf)
        onZeroConf([](QZeroConf*) { QThread::currentThread()->quit(); });
    else
        gThread->quit();
    // A thread still in a call stays as it is: the process ends around it.
    if (!gThread->wait(unsigned(boundMs)))
        return false;
    delete gThread;
    gThread = nullptr;
    return true;
}

QString Mdns::advertisedHostName()
{
    return gHostName;
}

QZeroConf* Mdns::zeroConf() const
{
    return gZeroConf;
}

void Mdns::setup(const char* serial, const char* model, const char* hostName)
{
    // A DNS label may hold letters, digits and hyphens; start at the first letter.
    QByteArray name;
    bool started = false;
    // Skips everything before the first letter, then drops characters that do not fit:
    // "10-My_Host.1" becomes "MyHost1". A null host name or one without letters leaves the name
    // empty, and the name is then built from model and serial.
    for (const char* p = hostName ? hostName : ""; *p && name.size() < 255; ++p) {
        const char c = *p;
        if (!started) {
            if (!isAsciiLetter(c))
                continue;
            started = true;
        }
        if (isAsciiLetter(c) || isAsciiDigit(c) || c == '-')
            name.append(c);
    }
    gSerial = QByteArray(serial ? serial : "").left(31);
    gModel = QByteArray(model ? model : "").left(31);
    if (name.isEmpty())
        name = "vyx-" + gModel + "-" + gSerial;
    gHostName = QString::fromLatin1(name);
    APP_LOG(AppLog::DnsDebug, QString("avahi host/service updating to: %1").arg(gHostName));

    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    gZeroConf = new QZeroConf();
    gName = QString::fromLatin1(kBaseName);
    gNameNumber = 1;
    // The registry the node would choose needs its address first.
    gZeroConf->setAddressRank(priorityOf);
    connect(gZeroConf, &QZeroConf::error, this, qOverload<QZeroConf::error_t>(&Mdns::error));
    connect(gZeroConf, &QZeroConf::serviceAdded, this, &Mdns::serviceAdded);
    connect(gZeroConf, &QZeroConf::serviceRemoved, this, &Mdns::serviceRemoved);
    // Having this as context makes the lambda run on the Mdns object's thread, where gName is also
    // read and written by publish and error.
    connect(gZeroConf, &QZeroConf::servicePublishedAs, this, [](const QString& published) {
        if (published == gName)
            return;
        APP_LOG(AppLog::Info, QStringLiteral("mdns: name %1 is taken, published as %2").arg(gName, published));
        gName = published;
    });
    // Comes last, while the object still belongs to the calling thread: moveToThread can push an
    // object away but not pull it over. The connections made above pick direct or queued delivery
    // at each emit, so they stay right after the move.
    if (gThread)
        gZeroConf->moveToThread(gThread);
}

QString Mdns::instanceName()
{
    return gName;
}

bool Mdns::isBrowseFailure(const char* text)
{
    // Compares the text, not the pointer, with the same constant that error() emits for a failed
    // browse.
    return text && qstrcmp(text, kBrowseFailed) == 0;
}

void Mdns::browse(const char* serviceType)
{
    const QString type = QString::fromUtf8(serviceType);
    APP_LOG(AppLog::DnsDebug, QString("mdns: looking for %1").arg(type));
    // The type is captured as a QString copy, since the call may run after the caller's buffer is
    // gone.
    onZeroConf([type](QZeroConf* z) { z->startBrowser(type, QAbstractSocket::IPv4Protocol); });
}

bool Mdns::resolving() const
{
    return gZeroConf && gZeroConf->resolvesPending() > 0;
}

void Mdns::stopBrowse()
{
    onZeroConf([](QZeroConf* z) { z->stopBrowser(); });
}

void Mdns::publish(const char* serviceType, int port, QStringList txtRecords)
{
    if (!gZeroConf)
        return;
    // Type and port are remembered so that a name collision can publish again without the caller.
    gPublishType = serviceType;
    gPublishPort = port;
    const QByteArray type = gPublishType;
    const QByteArray name = gName.toUtf8();
    onZeroConf([type, name, port, txtRecords](QZeroConf* z) {
        // The old publication goes first, then its records; the new records must all be in place
        // before the start, which packs them into the registration.
        z->stopServicePublish();
        z->clearServiceTxtRecords();
        for (const QString& record : txtRecords)
            z->addServiceTxtRecord(record);
        z->startServicePublish(name.constData(), type.constData(), "local", quint16(port));
    });
}

void Mdns::unpublish()
{
    if (!gZeroConf)
        return;
    onZeroConf([](QZeroConf* z) {
        z->stopServicePublish();
        z->clearServiceTxtRecords();
    });
    gPublishType.clear();  // a late collision report renews nothing
}

void Mdns::error(QZeroConf::error_t code)
{
    switch (code) {
    case QZeroConf::serviceRegistrationFailed:
        emit error("Service registration failed!");
        break;
    case QZeroConf::serviceNameCollision: {
        emit error("Service name collistion!");
        // Another host (or another node here) holds the name: take the next
        // free one, as DNS-SD does, with the records it had.
        if (!gZeroConf || gPublishType.isEmpty())
            break;
        // The counter starts at 1 and is raised before use, so the first collision gives "VYX_NMOS
        // (2)" and the next "VYX_NMOS (3)". Each further collision comes back here until a name is
        // free. The records are not sent again because the QZeroConf object still holds them.
        const QString taken = gName;
        gName = QStringLiteral("%1 (%2)").arg(QLatin1String(kBaseName)).arg(++gNameNumber);
        APP_LOG(AppLog::Info, QStringLiteral("mdns: name %1 is taken, publishing as %2").arg(taken, gName));
        const QByteArray name = gName.toUtf8();
        const QByteArray type = gPublishType;
        const quint16 port = quint16(gPublishPort);
        onZeroConf([name, type, port](QZeroConf* z) { z->startServicePublish(name.constData(), type.constData(), "local", port); });
        break;
    }
    case QZeroConf::browserFailed:
        emit error(kBrowseFailed);
        break;
    default:
        break;
    }
}

void Mdns::serviceAdded(QZeroConfService service)
{
    const QMap<QByteArray, QByteArray> txt = service.txt();
    const QString proto = QString::fromUtf8(txt.value("api_proto"));
    int version = 0;
    if (txt.contains("api_ver")) {
        const QByteArray v = txt.value("api_ver");
        // The newest supported version wins: "v1.2,v1.3" gives 13, while "v1.0,v1.1" gives 0 and
        // is skipped below.
        version = v.contains("v1.3") ? 13 : v.contains("v1.2") ? 12 : 0;
    }
    // A registry without "pri" gets 200 here and is skipped below, as is one that announces 200
    // itself.
    const int pri = priorityOf(txt);
    const QString address = service.ip().toString();
    APP_LOG(AppLog::DnsDebug, QString("mdns: %1 %2:%3 %4 %5 %6")
                                  .arg(service.name(), address)
                                  .arg(service.port())
                                  .arg(proto)
                                  .arg(version)
                                  .arg(pri));
    // The registration client speaks plain http only: an https registry
    // could never be reached, so it is skipped like any unusable one.
    if (proto != "http" || version == 0 || pri == 200) {
        APP_LOG(AppLog::DnsDebug, "skipping");
        return;
    }
    const QString refusal =
        registryAddressRefusal(service.ip(), service.port(), onLoopbackInterface(service.interfaceIndex()));
    if (!refusal.isEmpty()) {
        APP_LOG(AppLog::DnsDebug, QStringLiteral("mdns: ") + registrySkippedLine(address, service.port(), refusal));
        return;
    }
    APP_LOG(AppLog::DnsDebug,
            QString("mdns: service added %1 %2 %3 %4").arg(service.name(), address).arg(service.port()).arg(pri));
    // The signal takes a plain char pointer into this local buffer, so receivers must be connected
    // directly and copy the text if they keep it.
    QByteArray addr = address.toUtf8();
    emit foundRegistry(addr.data(), service.port(), pri, version);
}

void Mdns::serviceRemoved(QZeroConfService service)
{
    // The checks of serviceAdded are not repeated, so a receiver may hear of an address that
    // foundRegistry never gave it and has to ignore it.
    const QString address = service.ip().toString();
    APP_LOG(AppLog::DnsDebug, QString("mdns: service removed %1 %2 %3").arg(service.name(), address).arg(service.port()));
    QByteArray addr = address.toUtf8();
    emit registryWithdrawn(addr.data(), service.port());
}

void Mdns::ipChanged()
{
}

void Mdns::nameChanged()
{
    APP_LOG(AppLog::DnsDebug, "name changed");
}

void Mdns::servicePublished()
{
    APP_LOG(AppLog::DnsDebug, "service published\n");
}
