#include "nmos/resourceid.h"

#include <QByteArray>
#include <QCryptographicHash>

QString makeResourceUuid(const QString& a, const QString& b, int n, const QString& c)
{
    const QString name = a + b + QString::number(n) + c;
    QByteArray bytes = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).left(16);
    // Nibble 3 although the hash is SHA-1: every id already registered was
    // made this way. QUuid::createUuidV5 hashes a namespace too and differs.
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x30);
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
    const QByteArray hex = bytes.toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' +
                               hex.mid(20, 12));
}
