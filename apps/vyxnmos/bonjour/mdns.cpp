#include "bonjour/mdns.h"

#include "applog/applog.h"

namespace {
Mdns* gInstance = nullptr;
QZeroConf* gZeroConf = nullptr;  // the last one set up; earlier ones are left alone
QString gHostName;
QByteArray gModel;
QByteArray gSerial;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

Mdns* Mdns::instance()
{
    if (!gInstance)
        gInstance = new Mdns();
    return gInstance;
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

    gZeroConf = new QZeroConf();
    connect(gZeroConf, &QZeroConf::error, this, qOverload<QZeroConf::error_t>(&Mdns::error));
    connect(gZeroConf, &QZeroConf::serviceAdded, this, &Mdns::serviceAdded);
}

void Mdns::browse(const char* serviceType)
{
    const QString type = QString::fromUtf8(serviceType);
    APP_LOG(AppLog::DnsDebug, QString("mdns: looking for %1").arg(type));
    if (gZeroConf)
        gZeroConf->startBrowser(type, QAbstractSocket::IPv4Protocol);
}

void Mdns::stopBrowse()
{
    if (gZeroConf)
        gZeroConf->stopBrowser();
}

void Mdns::publish(const char* serviceType, int port, QStringList txtRecords)
{
    if (!gZeroConf)
        return;
    gZeroConf->stopServicePublish();
    gZeroConf->clearServiceTxtRecords();
    for (const QString& record : txtRecords)
        gZeroConf->addServiceTxtRecord(record);
    gZeroConf->startServicePublish("VYX_NMOS", serviceType, "local", quint16(port));
}

void Mdns::unpublish()
{
    if (!gZeroConf)
        return;
    gZeroConf->stopServicePublish();
    gZeroConf->clearServiceTxtRecords();
}

void Mdns::error(QZeroConf::error_t code)
{
    switch (code) {
    case QZeroConf::serviceRegistrationFailed:
        emit error("Service registration failed!");
        break;
    case QZeroConf::serviceNameCollision:
        emit error("Service name collistion!");
        break;
    case QZeroConf::browserFailed:
        emit error("Browser failed!");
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
        version = v.contains("v1.3") ? 13 : v.contains("v1.2") ? 12 : 0;
    }
    int pri = 200;
    if (txt.contains("pri")) {
        bool ok = false;
        pri = txt.value("pri").toInt(&ok, 10);
        if (!ok)
            pri = 0;
    }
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
    APP_LOG(AppLog::DnsDebug,
            QString("mdns: service added %1 %2 %3 %4").arg(service.name(), address).arg(service.port()).arg(pri));
    QByteArray addr = address.toUtf8();
    emit foundRegistry(addr.data(), service.port(), pri, version);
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
