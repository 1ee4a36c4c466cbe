#pragma once
// A small mDNS service publisher and browser over the dns_sd API (Avahi's
// compatibility library here). Every request is driven from the Qt event loop
// through a socket notifier on the request's descriptor, never by blocking.

#include "bonjour/qzeroconfservice.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

class QZeroConfRequest;

class QZeroConf : public QObject
{
    Q_OBJECT
public:
    enum error_t {
        noError = 0,
        serviceRegistrationFailed = -1,
        serviceNameCollision = -2,
        browserFailed = -3,
    };
    Q_ENUM(error_t)

    explicit QZeroConf(QObject* parent = nullptr);
    ~QZeroConf() override;

    // Publication: TXT records are added one whole "key=value" text each and
    // go out with the next startServicePublish.
    void startServicePublish(const char* name, const char* type, const char* domain, quint16 port);
    void stopServicePublish();
    bool publishExists() const;
    void addServiceTxtRecord(const QString& record);
    void clearServiceTxtRecords();

    // Browsing resolves every instance found to its IPv4 address before it is
    // reported; only IPv4 is supported.
    void startBrowser(const QString& type,
                      QAbstractSocket::NetworkLayerProtocol protocol = QAbstractSocket::IPv4Protocol);
    void stopBrowser();
    bool browserExists() const;

    // The TXT rdata the next publication will carry (length-prefixed strings).
    QByteArray txtRecordData() const;

signals:
    void error(QZeroConf::error_t);
    void serviceAdded(QZeroConfService);
    void servicePublished();

private:
    friend class QZeroConfRequest;
    void requestFailed(QZeroConfRequest* request, int code);
    void resolved(QZeroConfRequest* request);
    void startResolve(uint32_t interfaceIndex, const QString& name, const QByteArray& type,
                      const QByteArray& domain);

    QList<QByteArray> m_txt;
    QZeroConfRequest* m_publish = nullptr;
    QZeroConfRequest* m_browse = nullptr;
    QList<QZeroConfRequest*> m_resolves;  // resolve and address steps of found instances
    quint64 m_browseGeneration = 0;       // bumped by every stop: stale results are dropped
};

Q_DECLARE_METATYPE(QZeroConf::error_t)
