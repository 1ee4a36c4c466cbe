#pragma once
// One resolved DNS-SD service instance: what a browse hands to its user.

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QMetaType>
#include <QString>

class QZeroConfService
{
public:
    QZeroConfService() = default;
    QZeroConfService(const QString& name, const QString& type, const QString& domain,
                     const QString& host, const QHostAddress& ip, quint16 port,
                     const QMap<QByteArray, QByteArray>& txt, quint32 interfaceIndex = 0);

    QString name() const { return m_name; }
    QString type() const { return m_type; }
    QString domain() const { return m_domain; }
    QString host() const { return m_host; }
    QHostAddress ip() const { return m_ip; }
    quint16 port() const { return m_port; }
    // The index of the network interface the instance was found on (0: not known).
    quint32 interfaceIndex() const { return m_interfaceIndex; }
    // TXT records as key -> value; a record without "=" has an empty value.
    QMap<QByteArray, QByteArray> txt() const { return m_txt; }

    // Splits a TXT rdata blob (length-prefixed strings) into the map; stops at
    // a length that runs past the end.
    static QMap<QByteArray, QByteArray> parseTxt(const unsigned char* data, int length);

private:
    QString m_name;
    QString m_type;
    QString m_domain;
    QString m_host;
    QHostAddress m_ip;
    quint16 m_port = 0;
    quint32 m_interfaceIndex = 0;
    QMap<QByteArray, QByteArray> m_txt;
};

Q_DECLARE_METATYPE(QZeroConfService)
