// The card bridge applies activated IS-05 parameters and a receiver's unsubscribe to the card:
// through the device settings while the agent service runs, else directly.
#include "ovrainterface.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "bridgerecords.h"
#include "nmos/nmos.h"
#include "nmos/patchcheck.h"
#include "nmos/receiver.h"
#include "nmos/resource.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

namespace {

using F = IpConfig2110Field;

const char* const kTransmitChanged[] = {"", "changing video transmit model", "changing audio transmit model",
                                        "changing anc transmit model"};
const char* const kReceiveChanged[] = {"", "changing video receive model", "changing audio receive model",
                                       "changing anc receive model"};

// The link that carries a stream when only one does: link 1 unless only link 2 is on.
int activeLinkOf(bool link1, bool link2)
{
    return !link1 && link2 ? 1 : 0;
}

// A sender's second leg goes to link 2, every other leg to the active link.
int senderLinkOf(int leg, int active)
{
    return leg == 1 ? 1 : active;
}

bool hasPort(const QJsonObject& leg, uint32_t& port)
{
    const QJsonValue v = leg.value(QLatin1String("destination_port"));
    if (v.isUndefined())
        return false;
    port = uint32_t(v.toInt()) & 0xFFFF;
    return true;
}

// A receiver's group address: JSON null or a text that is not dotted IPv4 counts as absent,
// as the card would otherwise filter on 255.255.255.255.
bool hasMulticastIp(const QJsonObject& leg, std::string& address)
{
    const QJsonValue v = leg.value(QLatin1String("multicast_ip"));
    if (v.isUndefined())
        return false;
    QHostAddress parsed;
    if (!v.isString() || !parsed.setAddress(v.toString()) || parsed.protocol() != QAbstractSocket::IPv4Protocol ||
        v.toString().count(QLatin1Char('.')) != 3) {
        APP_LOG(AppLog::Debug, QStringLiteral("multicast_ip %1 is no IPv4 address: passed over")
                                           .arg(QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(
                                               QJsonDocument::Compact))));
        return false;
    }
    address = v.toString().toStdString();
    return true;
}

// A receiver has one leg, which goes to the active link: further legs are not its own.
QJsonObject receiverLeg(const QJsonObject& object)
{
    return object.value(QLatin1String("transport_params")).toArray().at(0).toObject();
}

}  // namespace

bool OvraInterface::getReceiveParams(int card, int stream, int format, QString& destinationIp,
                                     QString& destinationPort, bool& enabled)
{
    if (format < FormatVideo || format > FormatAnc)
        return false;
    CardRecord& c = cards[card];
    const uint32_t s = uint32_t(stream - 1 + 4 * (format - 1));
    std::lock_guard<std::recursive_mutex> guard(c.lock);
    if (!c.st2110)
        return false;
    bool enable[2] = {false, false};
    QRX4ReceiveStreamSettings settings;
    settings.Reset();
    c.st2110->ClearReadFailure();
    const int link = activeLinkOf(c.st2110->ReadReceiveEnable(0, s, enable[0]) && enable[0],
                                  c.st2110->ReadReceiveEnable(1, s, enable[1]) && enable[1]);
    if (!c.st2110->ReadReceiveStream(uint32_t(link), s, settings))
        return false;
    // A failed read leaves 0, which would pass for the card's value: keep what is shown, say
    // so once, and let the poll read it again.
    uint32_t reg = 0;
    if (c.st2110->GetReadFailure(reg)) {
        if (c.receiveReadFailing.insert(s).second)
            APP_LOG(AppLog::Info, QStringLiteral("Error: %1: register 0x%2 not read; read again at the next poll")
                                      .arg(streamName(c, format, false, stream))
                                      .arg(reg, 0, 16));
        return false;
    }
    c.receiveReadFailing.erase(s);
    destinationIp = QString::fromStdString(settings.destIP);
    destinationPort = QString::number(settings.destPort);
    enabled = enable[link];
    return true;
}

void OvraInterface::setHardwareParams(QString id, QString data)
{
    const int k = Resource::channelOf(id);
    // Qt's reader leaks on a repeated member name: such a body never reaches it.
    const QByteArray bytes = data.toUtf8();
    const QJsonDocument doc = PatchCheck::bodyError(bytes).isEmpty() ? QJsonDocument::fromJson(bytes) : QJsonDocument();
    if (!doc.isObject()) {
        APP_LOG(AppLog::Debug, QStringLiteral("error parsing json data"));
        return;
    }
    CardRecord& card = cards[k];
    const int n = nmos->getResourceIndex(id);
    const int format = nmos->isVideo(id) ? FormatVideo : nmos->isAudio(id) ? FormatAudio : FormatAnc;
    const QJsonObject object = doc.object();
    bool taken = true;
    if (nmos->isSender(id)) {
        if (agentRunning)
            taken = applySenderAgent(card, format, n, object);
        else
            taken = applySenderDirect(card, format, n, object);
    } else if (agentRunning) {
        taken = applyReceiverAgent(card, id, format, n, object);
    } else {
        taken = applyReceiverDirect(card, id, format, n, object);
    }
    // The unsubscribe clears it itself; the agent's SDP slot has stored a file already.
    const bool fileTaken = agentRunning && object.value(QLatin1String("transport_file")).toObject().value(
                                               QLatin1String("type")) == QLatin1String("application/sdp");
    if (!nmos->isSender(id) && !object.isEmpty() && !fileTaken)
        taken = keepActivatedSdp(format, id, object) && taken;
    // The answer was 200: the active parameters show what the card holds from the next poll on.
    if (!taken && !card.failedWriteIds.contains(id))
        card.failedWriteIds.append(id);
}

QString OvraInterface::streamName(const CardRecord& card, int format, bool sender, int n) const
{
    static const char* const kKind[] = {"", "video", "audio", "anc"};
    return QStringLiteral("card %1 %2 %3 %4")
        .arg(int(&card - cards) + 1)
        .arg(QLatin1String(kKind[format]), sender ? QStringLiteral("sender") : QStringLiteral("receiver"))
        .arg(n);
}

void OvraInterface::logWriteError(const QString& stream, const char* call, const QString& reason)
{
    APP_LOG(AppLog::Info, QStringLiteral("Error: %1: %2 failed: %3").arg(stream, QLatin1String(call), reason));
}

bool OvraInterface::cardWrite(CardRecord& card, bool ok, const QString& stream, const char* call)
{
    if (ok)
        return true;
    QString reason = QStringLiteral("the card refused it (error %1)").arg(card.st2110->GetLastError());
    uint32_t reg = 0;
    if (card.st2110->GetWriteFailure(reg))
        reason += QStringLiteral(": register 0x%1 not written").arg(reg, 0, 16);
    logWriteError(stream, call, reason);
    return false;
}

bool OvraInterface::storeWrite(CardRecord& card, bool ok, const QString& stream, const char* call)
{
    if (!ok)
        logWriteError(stream, call, QString::fromStdString(card.prefs.lastError()));
    return ok;
}

void OvraInterface::setSubscription(const QString& id, const QString& senderId, bool active)
{
    std::unique_lock<std::shared_mutex> lock(nmos->stateLock());
    if (Resource* r = Resource::findById(id); r && r->getType() == ResourceType::Receiver)
        static_cast<Receiver*>(r)->setSubscription(senderId, active);
}

bool OvraInterface::applySenderAgent(CardRecord& card, int format, int n, const QJsonObject& object)
{
    bool taken = true;
    const int entry = n - 1;
    const QJsonArray legs = object.value(QLatin1String("transport_params")).toArray();
    std::lock_guard<std::recursive_mutex> guard(card.lock);
    QRX4TransmitStreamSettings& seen = card.transmit(format, entry);
    for (int leg = 0; leg < legs.size(); ++leg) {
        const QJsonObject params = legs[leg].toObject();
        BridgeRecords records(card.prefs, format);
        IpConfigStream2110Record& record = records.readTransmit();
        const int link = senderLinkOf(leg, activeLinkOf(record.value(entry, F::LinkEnable, 0) != 0,
                                                        record.value(entry, F::LinkEnable, 1) != 0));
        bool changed = false;
        const QJsonValue ip = params.value(QLatin1String("destination_ip"));
        if (!ip.isUndefined()) {
            const std::string text = ip.toString().toStdString();
            if (text != record.addressOf(entry, F::DestAddress, link) || text != seen.remoteIP[link]) {
                record.setAddressOf(entry, F::DestAddress, link, text);
                std::lock_guard<std::mutex> values(card.valuesLock);
                seen.remoteIP[link] = text;
                changed = true;
            }
        }
        uint32_t port = 0;
        if (hasPort(params, port) && (port != record.value(entry, F::DestPort, link) || port != seen.remotePort[link])) {
            record.setValue(entry, F::DestPort, port, link);
            std::lock_guard<std::mutex> values(card.valuesLock);
            seen.remotePort[link] = port;
            changed = true;
        }
        if (changed) {
            APP_LOG(AppLog::Debug, QLatin1String(kTransmitChanged[format]));
            taken = storeWrite(card, records.writeTransmit(), streamName(card, format, true, n),
                               "writing the transmit record") && taken;
        }
    }
    return taken;
}

bool OvraInterface::applySenderDirect(CardRecord& card, int format, int n, const QJsonObject& object)
{
    const uint32_t stream = uint32_t(n - 1 + 4 * (format - 1));
    const QJsonArray legs = object.value(QLatin1String("transport_params")).toArray();
    std::lock_guard<std::recursive_mutex> guard(card.lock);
    QRX4TransmitStreamSettings settings;
    settings.Reset();
    bool enable[2] = {false, false};
    card.st2110->ReadTransmitEnable(stream, enable[0], enable[1]);
    card.st2110->ReadTransmitStream(stream, settings);
    bool linkChanged[2] = {false, false};
    for (int leg = 0; leg < legs.size(); ++leg) {
        const QJsonObject params = legs[leg].toObject();
        const int link = senderLinkOf(leg, activeLinkOf(enable[0], enable[1]));
        const QJsonValue ip = params.value(QLatin1String("destination_ip"));
        if (!ip.isUndefined() && ip.toString().toStdString() != settings.remoteIP[link]) {
            settings.remoteIP[link] = ip.toString().toStdString();
            linkChanged[link] = true;
        }
        uint32_t port = 0;
        if (hasPort(params, port) && port != settings.remotePort[link]) {
            settings.remotePort[link] = port;
            linkChanged[link] = true;
        }
    }
    if (!linkChanged[0] && !linkChanged[1])
        return true;
    const QString name = streamName(card, format, true, n);
    bool taken = cardWrite(card, card.st2110->WriteTransmitEnable(stream, false, false), name, "WriteTransmitEnable");
    bool restore[2] = {enable[0], enable[1]};
    const bool written = cardWrite(card, card.st2110->WriteTransmitStream(stream, settings), name, "WriteTransmitStream");
    taken = written && taken;
    if (!written && card.st2110->GetLastError() == kQRX4ErrMacNotResolved) {
        // Sending from a link whose new destination has no hardware address would go to the
        // old one: keep the changed links off.
        for (int link = 0; link < 2; ++link) {
            if (linkChanged[link] && restore[link]) {
                restore[link] = false;
                APP_LOG(AppLog::Info, QStringLiteral("stream %1 link %2: destination %3 not resolved, link left off")
                                     .arg(stream)
                                     .arg(link + 1)
                                     .arg(QString::fromStdString(settings.remoteIP[link])));
            }
        }
    }
    taken = cardWrite(card, card.st2110->WriteTransmitEnable(stream, restore[0], restore[1]), name,
                      "WriteTransmitEnable") && taken;
    std::lock_guard<std::mutex> values(card.valuesLock);
    card.transmit(format, n - 1) = settings;
    return taken;
}

bool OvraInterface::applyReceiverAgent(CardRecord& card, const QString& id, int format, int n, const QJsonObject& object)
{
    bool taken = true;
    const int entry = n - 1;
    const QJsonValue file = object.value(QLatin1String("transport_file"));
    if (file.isObject() && file.toObject().value(QLatin1String("type")).toString() == QLatin1String("application/sdp"))
        taken = setSdp(format, id, file.toObject().value(QLatin1String("data")).toString());
    if (object.contains(QLatin1String("transport_params"))) {
        const QJsonObject params = receiverLeg(object);
        std::lock_guard<std::recursive_mutex> guard(card.lock);
        BridgeRecords records(card.prefs, format);
        IpConfigReceive2110& record = records.readReceive();
        const int link = record.activeLink(entry);
        bool changed = false;
        std::string ip;
        if (hasMulticastIp(params, ip)) {
            if (format == FormatVideo)
                APP_LOG(AppLog::Debug, QStringLiteral("setting ip to %1").arg(QString::fromStdString(ip)));
            if (ip != record.addressOf(entry, F::DestAddress, link)) {
                record.setAddressOf(entry, F::DestAddress, link, ip);
                changed = true;
            }
        }
        uint32_t port = 0;
        if (hasPort(params, port) && port != record.value(entry, F::DestPort, link)) {
            record.setValue(entry, F::DestPort, port, link);
            changed = true;
        }
        if (changed) {
            APP_LOG(AppLog::Debug, QLatin1String(kReceiveChanged[format]));
            taken = storeWrite(card, records.writeReceive(), streamName(card, format, false, n),
                               "writing the receive record") && taken;
        }
    }
    if (object.isEmpty()) {
        setSubscription(id, QString(), false);
        taken = setSdp(format, id, QString()) && taken;
        nmos->writeReceiverSdp(id, QString(), QStringLiteral("unsubscribe"));
    }
    return taken;
}

bool OvraInterface::applyReceiverDirect(CardRecord& card, const QString& id, int format, int n,
                                        const QJsonObject& object)
{
    const uint32_t stream = uint32_t(n - 1 + 4 * (format - 1));
    QRX4ReceiveStreamSettings settings;
    settings.Reset();
    bool enable[2] = {false, false};
    int link = 0;
    uint32_t matchMask = 0;
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> guard(card.lock);
        card.st2110->ReadReceiveEnable(0, stream, enable[0]);
        card.st2110->ReadReceiveEnable(1, stream, enable[1]);
        link = activeLinkOf(enable[0], enable[1]);
        card.st2110->ReadReceiveStream(uint32_t(link), stream, settings);
        matchMask = card.receiveMatchMask;
        const QJsonValue file = object.value(QLatin1String("transport_file"));
        if (file.isObject() &&
            file.toObject().value(QLatin1String("type")).toString() == QLatin1String("application/sdp")) {
            // The four-stream form is the SDP slot's alone: this takes one stream.
            const std::string sdp = file.toObject().value(QLatin1String("data")).toString().toStdString();
            QRX4ReceiveStreamSettings parsed = settings;
            const bool ok = parseSdp(card, format, sdp, parsed);
            if (ok) {
                settings = parsed;
                settings.matchFlags &= ~(matchMask & IpConfigNetwork2110::kSwitchableMatchBits);
                changed = true;
            }
        }
    }
    if (object.contains(QLatin1String("transport_params"))) {
        const QJsonObject params = receiverLeg(object);
        std::string ip;
        if (hasMulticastIp(params, ip) && ip != settings.destIP) {
            settings.destIP = ip;
            changed = true;
        }
        uint32_t port = 0;
        if (hasPort(params, port) && port != settings.destPort) {
            settings.destPort = port;
            changed = true;
        }
    }
    if (object.isEmpty()) {
        setSubscription(id, QString(), false);
        nmos->writeReceiverSdp(id, QString(), QStringLiteral("unsubscribe"));
        enable[0] = enable[1] = false;
        changed = true;
    }
    if (!changed)
        return true;
    const QString name = streamName(card, format, false, n);
    std::lock_guard<std::recursive_mutex> guard(card.lock);
    bool taken = true;
    for (uint32_t l = 0; l < 2; ++l)
        taken = cardWrite(card, card.st2110->WriteReceiveEnable(l, stream, false), name, "WriteReceiveEnable") && taken;
    taken = cardWrite(card, card.st2110->WriteReceiveStream(uint32_t(link), stream, settings), name,
                      "WriteReceiveStream") && taken;
    for (uint32_t l = 0; l < 2; ++l)
        taken = cardWrite(card, card.st2110->WriteReceiveEnable(l, stream, enable[l]), name, "WriteReceiveEnable") &&
                taken;
    return taken;
}
