/*
 * Copies what a resolve found into a value object, and splits raw TXT rdata into its key and value
 * pairs.
 */
#include "bonjour/qzeroconfservice.h"

QZeroConfService::QZeroConfService(const QString& name, const QString& type, const QString& domain,
                                   const QString& host, const QHostAddress& ip, quint16 port,
                                   const QMap<QByteArray, QByteArray>& txt, quint32 interfaceIndex)
    : m_name(name), m_type(type), m_domain(domain), m_host(host), m_ip(ip), m_port(port),
      m_interfaceIndex(interfaceIndex), m_txt(txt)
{
}

QMap<QByteArray, QByteArray> QZeroConfService::parseTxt(const unsigned char* data, int length)
{
    QMap<QByteArray, QByteArray> map;
    int pos = 0;
    while (data && pos < length) {
        const int len = data[pos++];
        // An empty string carries no entry, and the length byte is already consumed.
        if (len == 0)
            continue;
        if (pos + len > length)
            break;
        const QByteArray entry(reinterpret_cast<const char*>(data + pos), len);
        pos += len;
        const int eq = entry.indexOf('=');
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c"; an entry that
        // starts with "=" has no key and is left out.
        if (eq < 0)
            map.insert(entry, QByteArray());
        else if (eq > 0)
            map.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return map;
}
