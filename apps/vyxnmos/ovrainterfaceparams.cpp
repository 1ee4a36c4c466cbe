// The card bridge applies activated IS-05 parameters and a receiver's unsubscribe to the card:
// through the device settings while the agent service runs, else directly.
#include "ovrainterface.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "bridgerecords.h"
#include "mcuneighbours.h"
#include "nmos/nmos.h"
#include "nmos/patchcheck.h"
#include "nmos/resource.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

namespace {

using F = IpConfig2110Field;

// The receive filter's bit for matching on the source address.
const uint32_t kMatchSource = 0x02;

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

// A value as compact JSON, to compare it with one kept.
QByteArray keptJson(const QJsonValue& v)
{
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
}

// A text that is dotted IPv4; JSON null or any other text counts as absent, as the card would
// otherwise filter on 255.255.255.255.
bool hasIpv4(const QJsonValue& v, std::string& address)
{
    QHostAddress parsed;
    if (!v.isString() || !parsed.setAddress(v.toString()) || parsed.protocol() != QAbstractSocket::IPv4Protocol ||
        v.toString().count(QLatin1Char('.')) != 3)
        return false;
    address = v.toString().toStdString();
    return true;
}

// A receiver's group address.
bool hasMulticastIp(const QJsonObject& leg, std::string& address)
{
    const QJsonValue v = leg.value(QLatin1String("multicast_ip"));
    if (v.isUndefined())
        return false;
    if (!hasIpv4(v, address)) {
        APP_LOG(AppLog::Debug, QStringLiteral("multicast_ip %1 is no IPv4 address: passed over")
                                           .arg(QString::fromUtf8(keptJson(v))));
        return false;
    }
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

bool OvraInterface::keptReceive(int card, int stream, int format, CardRecord::Receive& out)
{
    if (format < FormatVideo || format > FormatAnc || stream < 1 || stream > 4)
        return false;
    CardRecord& c = cards[card];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    out = c.receive[streamIndex(format, stream)];
    return out.known;
}

bool OvraInterface::getReceiveParams(int card, int stream, int format, QString& destinationIp,
                                     QString& destinationPort, bool& enabled)
{
    CardRecord::Receive r;
    if (!keptReceive(card, stream, format, r))
        return false;
    destinationIp = r.destinationIp;
    destinationPort = r.destinationPort;
    enabled = r.enabled;
    return true;
}

bool OvraInterface::getReceiveSource(int card, int stream, int format, QString& sourceIp)
{
    CardRecord::Receive r;
    if (!keptReceive(card, stream, format, r))
        return false;
    sourceIp = r.sourceIp;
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
    r.sourceIp = settings.matchFlags & kMatchSource ? QString::fromStdString(settings.sourceIP) : QString();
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
    // The neighbours' question waits: a sender's SDP push must not time out behind it.
    const McuNeighbours::GiveWay giveWay(agentRunning ? nullptr : card.mcu.get());
    if (nmos->isSender(id)) {
        if (agentRunning)
            outcome = applySenderAgent(card, format, n, object);
        else
            outcome = applySenderDirect(card, format, n, object);
    } else if (agentRunning) {
        outcome = applyReceiverAgent(card, format, n, object);
    } else {
        outcome = applyReceiverDirect(card, format, n, object);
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

QString OvraInterface::readTransmitState(CardRecord& card, uint32_t stream, QRX4TransmitStreamSettings& settings,
                                         bool enable[2])
{
    settings.Reset();
    enable[0] = enable[1] = false;
    card.st2110->ClearReadFailure();
    const bool ok = card.st2110->ReadTransmitEnable(stream, enable[0], enable[1]) &&
                    card.st2110->ReadTransmitStream(stream, settings);
    uint32_t reg = 0;
    if (card.st2110->GetReadFailure(reg))
        return QStringLiteral("register 0x%1 not read").arg(reg, 0, 16);
    return ok ? QString() : QStringLiteral("the card refused it (error %1)").arg(card.st2110->GetLastError());
}

QString OvraInterface::readReceiveState(CardRecord& card, uint32_t stream, QRX4ReceiveStreamSettings& settings,
                                        bool enable[2], int& link)
{
    settings.Reset();
    enable[0] = enable[1] = false;
    card.st2110->ClearReadFailure();
    bool ok = card.st2110->ReadReceiveEnable(0, stream, enable[0]) &&
              card.st2110->ReadReceiveEnable(1, stream, enable[1]);
    link = activeLinkOf(enable[0], enable[1]);
    ok = ok && card.st2110->ReadReceiveStream(uint32_t(link), stream, settings);
    uint32_t reg = 0;
    if (card.st2110->GetReadFailure(reg))
        return QStringLiteral("register 0x%1 not read").arg(reg, 0, 16);
    return ok ? QString() : QStringLiteral("the card refused it (error %1)").arg(card.st2110->GetLastError());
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
    const QString name = streamName(card, format, true, n);
    QRX4TransmitStreamSettings before;
    bool enable[2] = {false, false};
    // The whole stream is written back from what was read: nothing is written unless all of it was.
    Outcome outcome;
    const QString unread = readTransmitState(card, stream, before, enable);
    if (!unread.isEmpty()) {
        outcome.refusal = logWriteError(name, "ReadTransmitStream", unread);
        return outcome;
    }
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
    // The stream is written through link 1 whatever it sends on.
    const bool needed[2] = {true, enable[1]};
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
    bool nowEnable[2] = {false, false};
    // Put back only as a fresh read of the card shows it; one that does not come back proves nothing.
    const QString unreadNow = readTransmitState(card, stream, now, nowEnable);
    if (!unreadNow.isEmpty())
        logWriteError(name, "ReadTransmitStream", unreadNow);
    outcome.putBack = unreadNow.isEmpty() && sameTransmitSettings(now, before) && nowEnable[0] == enable[0] &&
                      nowEnable[1] == enable[1];
    logPutBack(outcome.putBack, name);
    if (!outcome.putBack && unreadNow.isEmpty()) {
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
    // A push that did not reach the microcontroller leaves it describing the stream as it was.
    const auto switchLinks = [&](bool link1, bool link2) {
        const bool ok = card.st2110->WriteTransmitEnable(stream, link1, link2);
        return cardWrite(card, ok, name, "WriteTransmitEnable",
                         !ok && card.st2110->SdpPushFailed()
                             ? QStringLiteral(": the stream's SDP did not reach the microcontroller")
                             : QString());
    };
    // Links off, the stream written, the links as they were.
    QString why = switchLinks(false, false);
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
        const QString last = switchLinks(enable[0], enable[1]);
        if (why.isEmpty())
            why = last;
    }
    return why;
}

OvraInterface::Outcome OvraInterface::applyReceiverAgent(CardRecord& card, int format, int n,
                                                         const QJsonObject& object)
{
    Outcome outcome;
    const int entry = n - 1;
    const QString name = streamName(card, format, false, n);
    // The node drops the subscription and the file once the card took the unsubscribe. As for an
    // activation, the agent is told first and the file and its keys go last: a refusal of
    // either leaves them as they were.
    if (object.isEmpty()) {
        PendingSdp pending;
        outcome.refusal = prepareSdp(card, format, n, QString(), true, pending);
        BridgeRecords records(card.prefs, format);
        const uint32_t stream = records.readReceive().value(entry, F::Stream);
        if (outcome.refusal.isEmpty())
            outcome.refusal = storeWrite(card, card.prefs.RequestStreamRefresh(stream), name,
                                         "requesting the stream refresh");
        if (outcome.refusal.isEmpty())
            outcome.refusal = commitSdp(card, pending);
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

OvraInterface::Outcome OvraInterface::applyReceiverDirect(CardRecord& card, int format, int n,
                                                          const QJsonObject& object)
{
    const uint32_t stream = streamIndex(format, n);
    // Kept only once the card took it, so that a restart brings back this activation and no
    // other; its file is written first, so a store that cannot take it refuses the activation
    // before the card changes. An unsubscribe's is no file, removed once the card took it.
    PendingSdp pending;
    {
        bool hasSdp = false;
        Outcome refused;
        refused.refusal = prepareSdp(card, format, n, activatedSdp(object, hasSdp), object.isEmpty(), pending);
        if (!refused.refusal.isEmpty())
            return refused;
    }
    const QString name = streamName(card, format, false, n);
    QRX4ReceiveStreamSettings before;
    bool enable[2] = {false, false};
    int link = 0;
    bool changed = false;
    // The whole filter is written back from what was read: nothing is written unless all of it was.
    const QString unread = readReceiveState(card, stream, before, enable, link);
    if (!unread.isEmpty()) {
        Outcome refused;
        refused.refusal = logWriteError(name, "ReadReceiveStream", unread);
        return refused;
    }
    const uint32_t matchMask = card.receiveMatchMask;
    QRX4ReceiveStreamSettings settings = before;
    CardRecord::Applied& applied = card.applied[stream];
    CardRecord::Applied taken = applied;
    bool hasSdp = false;
    const QString sdpText = activatedSdp(object, hasSdp);
    // The node keeps a receiver's file after a PATCH of its leg alone: the SDP is taken when it
    // is new or the leg is the SDP's own (its group and port), else the leg is.
    QRX4ReceiveStreamSettings parsed = settings;
    // A four-stream SDP gives each video receiver its own media section, in text order.
    const bool fourStreams = format == FormatVideo && sdpText.contains(QLatin1String("a=group:MULTI-2SI"));
    bool parsedSdp = false;
    if (hasSdp && fourStreams) {
        QRX4ReceiveStreamSettings four[4] = {settings, settings, settings, settings};
        parsedSdp = card.st2110->ParseVideo4KSDP(sdpText.toStdString(), four);
        parsed = four[n - 1];
    } else if (hasSdp) {
        parsedSdp = parseSdp(card, format, sdpText.toStdString(), parsed);
    }
    const QJsonObject leg = receiverLeg(object);
    std::string legGroup;
    uint32_t legPort = 0;
    const bool legOfSdp = hasMulticastIp(leg, legGroup) && legGroup == parsed.destIP && hasPort(leg, legPort) &&
                          legPort == parsed.destPort;
    const bool sdpTaken = parsedSdp && (sdpText != applied.sdp || legOfSdp);
    if (sdpTaken) {
        settings = parsed;
        // The parser takes the origin's address for a source; only a source filter names the
        // sender's, and an SDP without one matches on none.
        if (!sdpText.contains(QLatin1String("a=source-filter:")))
            settings.matchFlags &= ~kMatchSource;
        settings.matchFlags &= ~(matchMask & IpConfigNetwork2110::kSwitchableMatchBits);
        changed = true;
        taken.sourceFromSdp = true;
        taken.sdp = sdpText;
        taken.leg = keptJson(receiverLeg(object));
        taken.source = keptJson(receiverLeg(object).value(QLatin1String("source_ip")));
    } else if (object.contains(QLatin1String("transport_params"))) {
        // The filter's source follows the leg's source_ip where it changed; a leg that moves the
        // stream and leaves the source an SDP set no longer matches on it.
        const QJsonObject params = receiverLeg(object);
        const QJsonValue source = params.value(QLatin1String("source_ip"));
        taken.leg = keptJson(params);
        taken.source = keptJson(source);
        if (taken.leg != applied.leg) {
            std::string ip;
            const bool sourceChanged = taken.source != applied.source;
            if (sourceChanged && hasIpv4(source, ip)) {
                if (ip != settings.sourceIP || !(settings.matchFlags & kMatchSource)) {
                    settings.sourceIP = ip;
                    settings.matchFlags |= kMatchSource;
                    changed = true;
                }
                taken.sourceFromSdp = false;
            } else if ((sourceChanged && source.isNull()) || (!sourceChanged && applied.sourceFromSdp)) {
                if (settings.matchFlags & kMatchSource) {
                    settings.matchFlags &= ~kMatchSource;
                    changed = true;
                }
                taken.sourceFromSdp = false;
            }
        }
    }
    // The node's leg of a four-stream SDP is its first section's, not this receiver's.
    if (object.contains(QLatin1String("transport_params")) && !(sdpTaken && fourStreams)) {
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
        // The node drops the subscription and its file once the card took it.
        after[0] = after[1] = false;
        changed = true;
        taken = CardRecord::Applied();
    }
    Outcome outcome;
    if (!changed) {
        outcome.refusal = commitSdp(card, pending);
        if (outcome.refusal.isEmpty())
            applied = taken;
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
    if (outcome.refusal.isEmpty()) {
        applied = taken;
        return outcome;
    }
    writeReceive(card, stream, uint32_t(link), before, enable, enable, name, true);
    QRX4ReceiveStreamSettings now;
    bool nowEnable[2] = {false, false};
    int nowLink = 0;
    // Put back only as a fresh read of the card shows it; one that does not come back proves nothing.
    const QString unreadNow = readReceiveState(card, stream, now, nowEnable, nowLink);
    if (!unreadNow.isEmpty())
        logWriteError(name, "ReadReceiveStream", unreadNow);
    outcome.putBack = unreadNow.isEmpty() && nowLink == link && now.destIP == before.destIP && now.destPort == before.destPort &&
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
