#pragma once
// A second unicast DNS-SD browser for registration services, built on
// QDnsLookup: PTR of the service in each search domain, then SRV, TXT and
// the host address of each instance. Nothing in the node starts one.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

class QDnsLookup;

class ServiceBrowse : public QObject
{
    Q_OBJECT
public:
    // serviceName gets each domain appended directly (give domains with a
    // leading "."); a null nameserver means the system resolver.
    ServiceBrowse(const QString& serviceName, const QStringList& domains,
                  const QHostAddress& nameserver = QHostAddress(), QObject* parent = nullptr);
    ~ServiceBrowse() override;

    // Starts the next lookup; false when nothing is left.
    bool next();

signals:
    void found(QString addr, int port, int pri, int version);
    void error(QString errMsg);
    void done();

public slots:
    void handleLookup();

private:
    void startLookup(int type, const QString& name);
    void releaseLookup();

    QDnsLookup* lookup = nullptr;
    int browseState = 0;  // 0 PTR, 1 SRV, 2 TXT, 3 host address
    QString serviceName;
    QStringList instances;
    QString target;
    int port = 0;
    int priority = 200;
    int version = 0;
    QStringList domains;
    QHostAddress nameserver;
};
