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

// Multicast destinations need no address resolution.
bool isMulticast(const std::string& address)
{
    QHostAddress parsed;
    return parsed.setAddress(QString::fromStdString(address)) && parsed.isMulticast();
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

// The SDP of an activated receiver: its file's text when the file is an SDP, else "".
QString activatedSdp(const QJsonObject& object, bool& isSdp)
{
    const QJsonObject file = object.value(QLatin1String("transport_file")).toObject();
    isSdp = file.value(QLatin1String("type")).toString() == QLatin1String("application/sdp");
    return isSdp ? file.value(QLatin1String("data")).toString() : QString();
}

}  // namespace

bool OvraInterface::getReceiveParams(int card, int stream, int format, QString& destinationIp,
                                     QString& destinationPort, bool& enabled)
{
    if (format < FormatVideo || format > FormatAnc || stream < 1 || stream > 4)
        return false;
    CardRecord& c = cards[card];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    const CardRecord::Receive& r = c.receive[streamIndex(format, stream)];
    if (!r.known)
        return false;
    destinationIp = r.destinationIp;
    destinationPort = r.destinationPort;
    enabled = r.enabled;
    return true;
}

bool OvraInterface::readReceive(CardRecord& c, uint32_t s)
{
    if (!c.st2110 || s >= 12)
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
                                      .arg(streamName(c, int(s / 4) + 1, false, int(s % 4) + 1))
                                      .arg(reg, 0, 16));
        return false;
    }
    c.receiveReadFailing.erase(s);
    std::lock_guard<std::mutex> values(c.valuesLock);
    CardRecord::Receive& r = c.receive[s];
    r.known = true;
    r.destinationIp = QString::fromStdString(settings.destIP);
    r.destinationPort = QString::number(settings.destPort);
    r.enabled = enable[link];
    return true;
}

QString OvraInterface::setHardwareParams(const QString& id, const QString& data)
{
    const int k = Resource::channelOf(id);
    // Qt's reader leaks on a repeated member name: such a body never reaches it.
    const QByteArray bytes = data.toUtf8();
    const QJsonDocument doc = PatchCheck::bodyError(bytes).isEmpty() ? QJsonDocument::fromJson(bytes) : QJsonDocument();
    if (!doc.isObject()) {
        APP_LOG(AppLog::Debug, QStringLiteral("error parsing json data"));
        return QStringLiteral("not a JSON object");
    }
    CardRecord& card = cards[k];
    const int n = nmos->getResourceIndex(id);
    const int format = nmos->isVideo(id) ? FormatVideo : nmos->isAudio(id) ? FormatAudio : FormatAnc;
    const QJsonObject object = doc.object();
    Outcome outcome;
    std::unique_lock<std::shared_mutex> writing(card.writeGate);
    if (nmos->isSender(id)) {
        if (agentRunning)
            outcome = applySenderAgent(card, format, n, object);
        else
            outcome = applySenderDirect(card, format, n, object);
    } else if (agentRunning) {
        outcome = applyReceiverAgent(card, id, format, n, object);
    } else {
        outcome = applyReceiverDirect(card, id, format, n, object);
    }
    // What the receiver holds now, for the node to read without the card.
    if (!nmos->isSender(id))
        readReceive(card, streamIndex(format, n));
    writing.unlock();
    // Neither the old nor the new values: the active parameters show the card's. Handed over
    // once the write's gate is open, so that the node's read finds the card free.
    if (!outcome.refusal.isEmpty() && !outcome.putBack)
        nmos->takeCardActive(id);
    return outcome.refusal;
}

QString OvraInterface::streamName(const CardRecord& card, int format, bool sender, int n) const
{
    static const char* const kKind[] = {"", "video", "audio", "anc"};
    return QStringLiteral("card %1 %2 %3 %4")
        .arg(int(&card - cards) + 1)
        .arg(QLatin1String(kKind[format]), sender ? QStringLiteral("sender") : QStringLiteral("receiver"))
        .arg(n);
}

QString OvraInterface::logWriteError(const QString& stream, const char* call, const QString& reason)
{
    const QString why = QStringLiteral("%1: %2 failed: %3").arg(stream, QLatin1String(call), reason);
    APP_LOG(AppLog::Info, QStringLiteral("Error: ") + why);
    return why;
}

QString OvraInterface::cardWrite(CardRecord& card, bool ok, const QString& stream, const char* call,
                                 const QString& detail)
{
    if (ok)
        return QString();
    const int32_t error = card.st2110->GetLastError();
    QString reason = QStringLiteral("the card refused it (error %1)").arg(error);
    uint32_t reg = 0;
    if (error == kQRX4ErrRegisterNotWritten && card.st2110->GetWriteFailure(reg))
        reason += QStringLiteral(": register 0x%1 not written").arg(reg, 0, 16);
    return logWriteError(stream, call, reason + detail);
}

QString OvraInterface::storeWrite(CardRecord& card, bool ok, const QString& stream, const char* call)
{
    return ok ? QString() : logWriteError(stream, call, QString::fromStdString(card.prefs.lastError()));
}

QString OvraInterface::storeRead(CardRecord& card, const QString& stream, const char* call)
{
    if (!card.prefs.takeBusyRead())
        return QString();
    return logWriteError(stream, call, QStringLiteral("the store could not be read: another process holds it locked"));
}

QString OvraInterface::linkDownRefusal(CardRecord& card, const bool needed[2], const QString& stream, const char* call,
                                       int32_t link2Error)
{
    // The card refuses these writes with nothing written; asked first, the stream is not
    // stopped for a write that cannot be made.
    for (uint32_t link = 0; link < 2; ++link) {
        if (needed[link] && !card.st2110->IsSfpActive(link))
            return logWriteError(stream, call, QStringLiteral("link %1 is down (error %2)")
                                                    .arg(link + 1)
                                                    .arg(link == 0 ? int32_t(kQRX4ErrLinkInactive) : link2Error));
    }
    return QString();
}

void OvraInterface::logPutBack(bool putBack, const QString& stream)
{
    if (putBack)
        APP_LOG(AppLog::Info, QStringLiteral("%1: put back as it was before the activation").arg(stream));
    else
        APP_LOG(AppLog::Info, QStringLiteral("Error: %1: could not be put back as it was before the activation: "
                                             "its active parameters show what the card holds")
                                  .arg(stream));
}

OvraInterface::Outcome OvraInterface::applySenderAgent(CardRecord& card, int format, int n, const QJsonObject& object)
{
    const int entry = n - 1;
    const QJsonArray legs = object.value(QLatin1String("transport_params")).toArray();
    QRX4TransmitStreamSettings seen = card.transmit(format, entry);
    BridgeRecords saved(card.prefs, format);
    saved.keepTransmit();
    BridgeRecords records(card.prefs, format);
    IpConfigStream2110Record& record = records.readTransmit();
    bool changed = false;
    for (int leg = 0; leg < legs.size(); ++leg) {
        const QJsonObject params = legs[leg].toObject();
        const int link = senderLinkOf(leg, activeLinkOf(record.value(entry, F::LinkEnable, 0) != 0,
                                                        record.value(entry, F::LinkEnable, 1) != 0));
        const QJsonValue ip = params.value(QLatin1String("destination_ip"));
        if (!ip.isUndefined()) {
            const std::string text = ip.toString().toStdString();
            if (text != record.addressOf(entry, F::DestAddress, link) || text != seen.remoteIP[link]) {
                record.setAddressOf(entry, F::DestAddress, link, text);
                seen.remoteIP[link] = text;
                changed = true;
            }
        }
        uint32_t port = 0;
        if (hasPort(params, port) && (port != record.value(entry, F::DestPort, link) || port != seen.remotePort[link])) {
            record.setValue(entry, F::DestPort, port, link);
            seen.remotePort[link] = port;
            changed = true;
        }
    }
    if (!changed)
        return Outcome();
    // Both legs in one write: a refused one leaves the record as it was.
    APP_LOG(AppLog::Debug, QLatin1String(kTransmitChanged[format]));
    Outcome outcome;
    const QString name = streamName(card, format, true, n);
    outcome.refusal = storeWrite(card, records.writeTransmit(), name, "writing the transmit record");
    if (outcome.refusal.isEmpty()) {
        std::lock_guard<std::mutex> values(card.valuesLock);
        card.transmit(format, entry) = seen;
        return outcome;
    }
    // The store writes the card's copy before its own: that copy too as it was.
    outcome.putBack = saved.putBackTransmit();
    logPutBack(outcome.putBack, name);
    return outcome;
}

OvraInterface::Outcome OvraInterface::applySenderDirect(CardRecord& card, int format, int n, const QJsonObject& object)
{
    const uint32_t stream = streamIndex(format, n);
    const QJsonArray legs = object.value(QLatin1String("transport_params")).toArray();
    QRX4TransmitStreamSettings before;
    before.Reset();
    bool enable[2] = {false, false};
    card.st2110->ReadTransmitEnable(stream, enable[0], enable[1]);
    card.st2110->ReadTransmitStream(stream, before);
    // The enables in force are the links the stream is configured for, not those a failed
    // put-back left off.
    takeLinks(card, format, n - 1, enable);
    CardRecord::Links& links = card.linksOf(format, n - 1);
    enable[0] = links.configured[0];
    enable[1] = links.configured[1];
    QRX4TransmitStreamSettings settings = before;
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
        return Outcome();
    const QString name = streamName(card, format, true, n);
    // The stream is written through link 1 whatever it sends on.
    const bool needed[2] = {true, enable[1]};
    Outcome outcome;
    outcome.refusal = linkDownRefusal(card, needed, name, "WriteTransmitStream", kQRX4ErrLink2Inactive);
    if (!outcome.refusal.isEmpty())
        return outcome;
    outcome.refusal = writeTransmit(card, stream, settings, enable, name, linkChanged, false);
    if (outcome.refusal.isEmpty()) {
        std::lock_guard<std::mutex> values(card.valuesLock);
        card.transmit(format, n - 1) = settings;
        links.leftByPutBack = false;
        return outcome;
    }
    // All or nothing: the stream as it was, enables included, and then as the card holds it.
    writeTransmit(card, stream, before, enable, name, nullptr, true);
    QRX4TransmitStreamSettings now;
    now.Reset();
    bool nowEnable[2] = {false, false};
    card.st2110->ReadTransmitEnable(stream, nowEnable[0], nowEnable[1]);
    card.st2110->ReadTransmitStream(stream, now);
    outcome.putBack = sameTransmitSettings(now, before) && nowEnable[0] == enable[0] && nowEnable[1] == enable[1];
    logPutBack(outcome.putBack, name);
    if (!outcome.putBack) {
        std::lock_guard<std::mutex> values(card.valuesLock);
        card.transmit(format, n - 1) = now;
        bool* kept = card.linkEnable(format, n - 1);
        kept[0] = nowEnable[0];
        kept[1] = nowEnable[1];
        // What the put-back left is no configuration: the constraints stay with the links.
        if (nowEnable[0] != enable[0] || nowEnable[1] != enable[1]) {
            links.left[0] = nowEnable[0];
            links.left[1] = nowEnable[1];
            links.leftByPutBack = true;
        }
        // The resources are refreshed on the GUI thread, whichever thread this runs on.
        QMetaObject::invokeMethod(this, [this, &card] { markChanged(card); });
    }
    return outcome;
}

QString OvraInterface::writeTransmit(CardRecord& card, uint32_t stream, const QRX4TransmitStreamSettings& settings,
                                     const bool enable[2], const QString& name, const bool* linkChanged, bool allWrites)
{
    // Links off, the stream written, the links as they were.
    QString why = cardWrite(card, card.st2110->WriteTransmitEnable(stream, false, false), name, "WriteTransmitEnable");
    if (why.isEmpty() || allWrites) {
        const bool written = card.st2110->WriteTransmitStream(stream, settings);
        QString detail;
        if (!written && card.st2110->GetLastError() == kQRX4ErrMacNotResolved && linkChanged) {
            // The card stopped the stream: say which new destination it could not reach.
            QStringList unresolved;
            for (int link = 0; link < 2; ++link) {
                if (linkChanged[link] && !isMulticast(settings.remoteIP[link]))
                    unresolved << QStringLiteral("%1 (link %2)").arg(QString::fromStdString(settings.remoteIP[link]))
                                      .arg(link + 1);
            }
            if (!unresolved.isEmpty())
                detail = QStringLiteral(": destination %1 not resolved").arg(unresolved.join(QStringLiteral(", ")));
        }
        const QString streamWhy = cardWrite(card, written, name, "WriteTransmitStream", detail);
        if (why.isEmpty())
            why = streamWhy;
    }
    if (why.isEmpty() || allWrites) {
        const QString last = cardWrite(card, card.st2110->WriteTransmitEnable(stream, enable[0], enable[1]), name,
                                       "WriteTransmitEnable");
        if (why.isEmpty())
            why = last;
    }
    return why;
}

OvraInterface::Outcome OvraInterface::applyReceiverAgent(CardRecord& card, const QString& id, int format, int n,
                                                         const QJsonObject& object)
{
    Outcome outcome;
    const int entry = n - 1;
    const QString name = streamName(card, format, false, n);
    // The node drops the subscription and the file once the card took the unsubscribe.
    if (object.isEmpty()) {
        if (!setSdp(format, id, QString()))
            outcome.refusal = QStringLiteral("%1: the SDP was not removed").arg(name);
        return outcome;
    }
    // The stored file and its keys change last, once the record was taken; their new file is
    // written first, so a store that cannot take it refuses the activation before anything changes.
    bool hasSdp = false;
    const QString sdp = activatedSdp(object, hasSdp);
    PendingSdp pending;
    outcome.refusal = prepareSdp(card, format, n, sdp, false, pending);
    if (!outcome.refusal.isEmpty())
        return outcome;
    // What a later refusal puts back.
    BridgeRecords saved(card.prefs, format);
    saved.keepReceive();
    BridgeRecords records(card.prefs, format);
    IpConfigReceive2110& record = records.readReceive();
    const int stream = int(record.value(entry, F::Stream));
    bool changed = hasSdp && fillReceiveRecord(card, format, entry, sdp, record);
    if (object.contains(QLatin1String("transport_params"))) {
        const QJsonObject params = receiverLeg(object);
        const int link = record.activeLink(entry);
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
    }
    // One record write for the file and the values: a refused one leaves the record as it was.
    if (changed) {
        APP_LOG(AppLog::Debug, QLatin1String(kReceiveChanged[format]));
        outcome.refusal = storeWrite(card, records.writeReceive(), name, "writing the receive record");
    }
    // The agent is told of a new SDP, then the SDP is the receiver's.
    const auto refresh = [&] {
        return storeWrite(card, card.prefs.RequestStreamRefresh(uint32_t(stream)), name,
                          "requesting the stream refresh");
    };
    if (outcome.refusal.isEmpty() && hasSdp)
        outcome.refusal = refresh();
    if (outcome.refusal.isEmpty())
        outcome.refusal = commitSdp(card, pending);
    if (outcome.refusal.isEmpty() || !changed)
        return outcome;
    outcome.putBack = saved.putBackReceive() && (!hasSdp || refresh().isEmpty());
    logPutBack(outcome.putBack, name);
    return outcome;
}

OvraInterface::Outcome OvraInterface::applyReceiverDirect(CardRecord& card, const QString& id, int format, int n,
                                                          const QJsonObject& object)
{
    const uint32_t stream = streamIndex(format, n);
    // Kept only once the card took it, so that a restart brings back this activation and no
    // other; its file is written first, so a store that cannot take it refuses the activation
    // before the card changes. The unsubscribe clears the file itself.
    PendingSdp pending;
    if (!object.isEmpty()) {
        bool hasSdp = false;
        Outcome refused;
        refused.refusal = prepareSdp(card, format, n, activatedSdp(object, hasSdp), false, pending);
        if (!refused.refusal.isEmpty())
            return refused;
    }
    QRX4ReceiveStreamSettings before;
    before.Reset();
    bool enable[2] = {false, false};
    int link = 0;
    uint32_t matchMask = 0;
    bool changed = false;
    card.st2110->ReadReceiveEnable(0, stream, enable[0]);
    card.st2110->ReadReceiveEnable(1, stream, enable[1]);
    link = activeLinkOf(enable[0], enable[1]);
    card.st2110->ReadReceiveStream(uint32_t(link), stream, before);
    matchMask = card.receiveMatchMask;
    QRX4ReceiveStreamSettings settings = before;
    {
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
    bool after[2] = {enable[0], enable[1]};
    if (object.isEmpty()) {
        // The stored file goes; the node drops the subscription and its file once the card took it.
        setSdp(format, id, QString());
        after[0] = after[1] = false;
        changed = true;
    }
    const QString name = streamName(card, format, false, n);
    Outcome outcome;
    if (!changed) {
        outcome.refusal = commitSdp(card, pending);
        return outcome;
    }
    // The filter is written on its link; the enables of the links that are on are written too.
    const bool needed[2] = {link == 0 || enable[0], link == 1 || enable[1]};
    outcome.refusal = linkDownRefusal(card, needed, name, "WriteReceiveStream", kQRX4ErrLinkInactive);
    if (!outcome.refusal.isEmpty())
        return outcome;
    outcome.refusal = writeReceive(card, stream, uint32_t(link), settings, enable, after, name, false);
    if (outcome.refusal.isEmpty())
        outcome.refusal = commitSdp(card, pending);
    if (outcome.refusal.isEmpty())
        return outcome;
    writeReceive(card, stream, uint32_t(link), before, enable, enable, name, true);
    QRX4ReceiveStreamSettings now;
    now.Reset();
    bool nowEnable[2] = {false, false};
    card.st2110->ReadReceiveEnable(0, stream, nowEnable[0]);
    card.st2110->ReadReceiveEnable(1, stream, nowEnable[1]);
    card.st2110->ReadReceiveStream(uint32_t(link), stream, now);
    outcome.putBack = now.destIP == before.destIP && now.destPort == before.destPort &&
                      now.sourceIP == before.sourceIP && now.sourcePort == before.sourcePort &&
                      now.ssrc == before.ssrc && now.payloadType == before.payloadType &&
                      now.matchFlags == before.matchFlags && nowEnable[0] == enable[0] && nowEnable[1] == enable[1];
    logPutBack(outcome.putBack, name);
    return outcome;
}

QString OvraInterface::writeReceive(CardRecord& card, uint32_t stream, uint32_t link,
                                    const QRX4ReceiveStreamSettings& settings, const bool enabled[2],
                                    const bool after[2], const QString& name, bool allWrites)
{
    // The links that are on go off, the filter is written, they come on as asked.
    QString why;
    const auto write = [&](bool ok, const char* call) {
        const QString refused = cardWrite(card, ok, name, call);
        if (why.isEmpty())
            why = refused;
    };
    for (uint32_t l = 0; l < 2 && (why.isEmpty() || allWrites); ++l) {
        if (enabled[l])
            write(card.st2110->WriteReceiveEnable(l, stream, false), "WriteReceiveEnable");
    }
    if (why.isEmpty() || allWrites)
        write(card.st2110->WriteReceiveStream(link, stream, settings), "WriteReceiveStream");
    for (uint32_t l = 0; l < 2 && (why.isEmpty() || allWrites); ++l) {
        if (after[l])
            write(card.st2110->WriteReceiveEnable(l, stream, true), "WriteReceiveEnable");
    }
    return why;
}
