/*
 * Builds the IS-04 JSON of a receiver on top of the members that Connectable supplies, and hands
 * that base a constant role table saying how receivers use it. The stream format alone decides the
 * media types a receiver offers to accept.
 */
#include "nmos/receiver.h"

#include <QJsonArray>

namespace {

const Connectable::Role kReceiverRole = {
    ResourceType::Receiver, false, 3, "-Rx", "sender_id", "interface_ip",
    {"source_ip", "multicast_ip", "rtp_enabled"}, {"destination_port", nullptr},
};

}  // namespace

Receiver::Receiver(const QString& receiverDescription, const QString& receiverId, ResourceFormat receiverFormat,
                   const QString& parentDeviceId, int receiverIndex, int receiverChannel, HWInterface* hwInterface)
    : Connectable(kReceiverRole, receiverFormat, receiverId, receiverDescription, parentDeviceId, receiverIndex,
                  receiverChannel, hwInterface)
{
}

QJsonObject Receiver::toJson(int)
{
    QJsonObject o = connectableJson();
    QJsonArray mediaTypes;
    switch (format) {
    case ResourceFormat::Video:
        mediaTypes.append(QStringLiteral("video/raw"));
        break;
    case ResourceFormat::Audio:
        mediaTypes.append(QStringLiteral("audio/L24"));
        break;
    case ResourceFormat::Anc:
        mediaTypes.append(QStringLiteral("video/smpte291"));
        break;
    // A format with no media type leaves the array empty: caps still carries an empty list, but
    // "format" is not inserted below, because formatUrn would answer the data URN for it.
    default:
        break;
    }
    QJsonObject caps;
    caps.insert(QStringLiteral("media_types"), mediaTypes);
    o.insert(QStringLiteral("caps"), caps);
    if (!mediaTypes.isEmpty())
        o.insert(QStringLiteral("format"), Resource::formatUrn(format));
    return o;
}
