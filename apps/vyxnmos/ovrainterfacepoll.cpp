// The card bridge's configuration poll: the agent heartbeat and every card's network and
// transmit configuration against the copies last seen.
#include "ovrainterface.h"

#include <QThread>

#include <algorithm>

#include "logwindow.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// The timer is started again at the end of each tick, so this is the pause between two runs of
// timeout(), not a fixed rate.
const int kPollMs = 250;
const int kUpdateDelayMs = 1000;
// The agent check runs on every 13th tick.
const int kAgentCheckTicks = 12;

// Indexed directly by the format number of the loop in pollCard(), as is kSfpsChanged; a format
// added or moved needs both arrays changed with it.
const char* const kParamsChanged[] = {"", "Video params changed", "Audio params changed", "Anc params changed"};
const char* const kSfpsChanged[] = {"", "Video sfps changed", "Audio sfps changed", "Anc sfps changed"};

}  // namespace

// One tick hands each free card a pollCard() on that card's thread; polled() then receives the
// result, clears the busy flag and does the work that involves the node. A busy card is passed
// over, so its polls never pile up.
void OvraInterface::timeout()
{
    // The window's switches change only from its menu, on this thread.
    applyLogSwitches();
    // Each card is read on its own thread, one poll at a time: a card that a write holds, or
    // whose driver does not answer, is polled once it is back, and this thread never waits.
    const bool agentDue = ++pollTickCount > kAgentCheckTicks;
    for (int k = 0; k < cardCount; ++k) {
        CardRecord& c = cards[k];
        if (c.busy)
            continue;
        const bool agent = agentDue && k == 0;
        // Shared by both callbacks: the poll fills the vector after this function has returned,
        // and polled() reads it later still.
        auto result = std::make_shared<std::vector<uint32_t>>();
        // The answer of onCard() becomes the busy flag, so a card whose work was not accepted
        // stays free and is tried again on the next tick.
        c.busy = onCard(k, [this, k, agent, result] { *result = pollCard(k, agent); },
                        [this, k, result] { polled(k, *result); });
        // The count restarts only once the check was handed over. If card 0 is busy on tick 13,
        // the count goes on to 14, 15 and so forth, and the check goes with the next poll card 0
        // takes.
        if (c.busy && agent)
            pollTickCount = 0;
    }
    pollTimer.start(kPollMs);
}

void OvraInterface::polled(int k, const std::vector<uint32_t>& receivesBack)
{
    cards[k].busy = false;
    pollMicrocontroller(k);
    retakeReceives(k, receivesBack);
    // The poll that read the card after the agent left took its transmit streams as they are.
    if (cards[k].sendersBack.exchange(false) && nmos) {
        for (const QString& id : nmos->getSenderIds()) {
            if (Resource::channelOf(id) == k)
                nmos->takeCardActive(id);
        }
    }
}

// Logs a link only when its state differs from the last poll. The first poll just stores both
// states, as there is nothing to compare them with.
void OvraInterface::pollLinks(CardRecord& c)
{
    bool up[2] = {false, false};
    for (uint32_t link = 0; link < 2; ++link)
        up[link] = c.st2110->IsSfpActive(link);
    for (int link = 0; link < 2; ++link) {
        // The card number comes from the record's position in the array, so c must be an element
        // of cards and not a copy: &cards[1] gives "card 2".
        if (c.linkStateKnown && up[link] != c.linkUp[link])
            APP_LOG(AppLog::Info, QStringLiteral("card %1 link %2 is %3")
                                      .arg(int(&c - cards) + 1)
                                      .arg(link + 1)
                                      .arg(up[link] ? QLatin1String("up") : QLatin1String("down")));
        c.linkUp[link] = up[link];
    }
    c.linkStateKnown = true;
}

// The agent counts as running when the heartbeat register moved since the last check: 40 then 52
// is running, 52 then 52 is not. A closed card, a task mode other than 1 or a failed read also
// counts as not running, and leaves the last value as it was.
void OvraInterface::checkAgent()
{
    // Card 0's heartbeat speaks for every card.
    CardRecord& c = cards[0];
    bool running = false;
    uint32_t mode = 255;
    if (c.prefs.IsCardOpen() && c.prefs.card()->GetEveryFrameTaskMode(mode) && mode == 1) {
        uint32_t value = 0;
        if (c.prefs.card()->ReadRegister(kVRegAgentCheck, value)) {
            const int32_t previous = lastAgentCheck;
            lastAgentCheck = int32_t(value);
            // The first reading has nothing to compare with.
            if (previous == -1)
                return;
            running = int32_t(value) != previous;
        }
    }
    // The pending flag lets a result be logged even when it equals the initial agentRunning, so
    // the log states the agent's condition once from the start.
    if (running != agentRunning || agentReportPending) {
        // Records written since nobody applies: /active takes what the cards hold.
        if (agentRunning && !running) {
            // Each card's own poll picks up its flag. Card 0 does so within this same poll, as
            // pollCard() calls checkAgent() before it looks at agentLeft.
            for (int k = 0; k < cardCount; ++k)
                cards[k].agentLeft = true;
        }
        agentRunning = running;
        APP_LOG(AppLog::Info, running ? QStringLiteral("Agent is running") : QStringLiteral("Agent is not running"));
        agentReportPending = false;
    }
}

// Never waits: false means the gate could not be had now. A card number out of range gives true
// with nothing locked, and releaseCard() makes the same range test, so each true can be paired
// with one release of the same number.
bool OvraInterface::holdCard(int card)
{
    return card < 0 || card >= cardCount || cards[card].writeGate.try_lock_shared();
}

void OvraInterface::releaseCard(int card)
{
    if (card >= 0 && card < cardCount)
        cards[card].writeGate.unlock_shared();
}

// Null for a card number out of range, which the caller has to test for.
CardQueue* OvraInterface::cardQueue(int card)
{
    return card >= 0 && card < cardCount ? cards[card].io : nullptr;
}

// May be called from any thread. Off this object's thread it posts itself there, so
// resourcesChanged is written on one thread only; the posted call keeps a reference, so the record
// must still exist when it runs.
void OvraInterface::markChanged(CardRecord& card)
{
    if (QThread::currentThread() != thread()) {
        // From a card's thread: the flag and the timer are this thread's.
        QMetaObject::invokeMethod(this, [this, &card] { markChanged(card); }, Qt::QueuedConnection);
        return;
    }
    card.resourcesChanged = true;
    // A start while the timer runs begins the delay anew, so a burst becomes one update: marks at
    // 0, 250 and 500 ms give a single run at 1500 ms.
    updateTimer.start(kUpdateDelayMs);
}

// Runs on the card's thread and returns the receive streams that were read again with success, for
// retakeReceives() to pass on to the node.
std::vector<uint32_t> OvraInterface::pollCard(int k, bool agent)
{
    std::vector<uint32_t> receivesBack;
    CardRecord& c = cards[k];
    if (agent)
        checkAgent();
    readPtp(c);
    pollLinks(c);
    if (!c.macsRead) {
        readMacs(k);
        // The node's interfaces list every card's ports, and the node goes with card 0.
        if (c.macsRead)
            markChanged(cards[0]);
    }
    // Receive streams whose registers could not be read are read again; all of them once the
    // agent left.
    const bool agentLeft = c.agentLeft.exchange(false);
    // A copy, so it can be extended and walked apart from the card's own set. Being a set, it also
    // holds a failing stream once when all twelve are added.
    std::set<uint32_t> again = c.receiveReadFailing;
    for (uint32_t s = 0; agentLeft && s < 12; ++s)
        again.insert(s);
    for (uint32_t s : again) {
        if (readReceive(c, s))
            receivesBack.push_back(s);
    }
    // Only noted here: the transmit streams are read further down, and polled() acts on the flag
    // after that, when the stored copies are current.
    if (agentLeft)
        c.sendersBack = true;
    bool networkChanged = false;
    IpConfigNetwork2110 net;
    c.prefs.GetIpConfigNetwork2110(net, false);
    if (net.receiveMatchMask() != c.receiveMatchMask) {
        c.receiveMatchMask = net.receiveMatchMask();
        networkChanged = true;
    }
    for (uint32_t link = 0; link < 2; ++link) {
        QRX4NetworkSettings now;
        now.Reset();
        c.st2110->ReadNetworkSettings(link, now);
        QRX4NetworkSettings& seen = c.network[link];
        // Only these three fields decide whether the network changed; the other settings are
        // copied along when one of them differs.
        if (now.ipAddress != seen.ipAddress || now.subnetMask != seen.subnetMask || now.gateway != seen.gateway) {
            std::lock_guard<std::mutex> values(c.valuesLock);
            seen = now;
            networkChanged = true;
        }
    }
    if (networkChanged) {
        markChanged(c);
        APP_LOG(AppLog::Info, QStringLiteral("Network parameters have changed"));
    }
    for (int s = 0; s < 4; ++s) {
        for (int format = FormatVideo; format <= FormatAnc; ++format) {
            // streamIndex() counts channels from 1 while the stored copies count from 0, hence s +
            // 1.
            const uint32_t stream = streamIndex(format, s + 1);
            QRX4TransmitStreamSettings now;
            now.Reset();
            c.st2110->ReadTransmitStream(stream, now);
            QRX4TransmitStreamSettings& seen = c.transmit(format, s);
            if (!sameTransmitSettings(now, seen)) {
                APP_LOG(AppLog::Debug, QLatin1String(kParamsChanged[format]));
                std::lock_guard<std::mutex> values(c.valuesLock);
                seen = now;
                markChanged(c);
            }
            bool link1 = false;
            bool link2 = false;
            c.st2110->ReadTransmitEnable(stream, link1, link2);
            // These flags follow the registers as they are. The configured links are kept apart by
            // takeLinks(), which may disregard the same reading.
            bool* en = c.linkEnable(format, s);
            if (link1 != en[0] || link2 != en[1]) {
                APP_LOG(AppLog::Debug, QLatin1String(kSfpsChanged[format]));
                std::lock_guard<std::mutex> values(c.valuesLock);
                en[0] = link1;
                en[1] = link2;
                markChanged(c);
            }
            const bool enables[2] = {link1, link2};
            if (takeLinks(c, format, s, enables))
                markChanged(c);
        }
    }
    return receivesBack;
}

// Returns true when the configured links changed. Values recorded in left do not count while the
// registers still show them: with configured {1,1} and left {0,0}, a reading of {0,0} is passed
// over, while {1,0} becomes the new configuration.
bool OvraInterface::takeLinks(CardRecord& c, int format, int s, const bool now[2])
{
    CardRecord::Links& links = c.linksOf(format, s);
    if (links.leftByPutBack && now[0] == links.left[0] && now[1] == links.left[1])
        return false;
    // Once the registers show anything else the exception is over, and a later return to the left
    // values counts as a change.
    links.leftByPutBack = false;
    if (now[0] == links.configured[0] && now[1] == links.configured[1])
        return false;
    std::lock_guard<std::mutex> values(c.valuesLock);
    links.configured[0] = now[0];
    links.configured[1] = now[1];
    return true;
}

// Compares only the fields in the table below; a difference in any other setting goes unnoticed by
// the poll. As text, they can all be compared and logged by one loop.
bool OvraInterface::sameTransmitSettings(const QRX4TransmitStreamSettings& now, const QRX4TransmitStreamSettings& stored)
{
    struct Field {
        const char* format;
        QString now, stored;
    };
    const auto n = [](auto v) { return QString::number(v); };
    const auto t = [](const std::string& v) { return QString::fromStdString(v); };
    const Field fields[] = {
        {"remoteIP[0] <%1> <%2>", t(now.remoteIP[0]), t(stored.remoteIP[0])},
        {"remoteIP[1] <%1> <%2>", t(now.remoteIP[1]), t(stored.remoteIP[1])},
        {"localPort[0] <%1> <%2>", n(now.localPort[0]), n(stored.localPort[0])},
        {"localPort[1] <%1> <%2>", n(now.localPort[1]), n(stored.localPort[1])},
        {"remotePort[0] <%1> <%2>", n(now.remotePort[0]), n(stored.remotePort[0])},
        {"remotePort[1] <%1> <%2>", n(now.remotePort[1]), n(stored.remotePort[1])},
        {"payloadType <%1> <%2>", n(now.payloadType), n(stored.payloadType)},
        {"tos <%1> <%2>", n(now.tos), n(stored.tos)},
        {"ttl <%1> <%2>", n(now.ttl), n(stored.ttl)},
        {"ssrc <%1> <%2>", n(now.ssrc), n(stored.ssrc)},
        {"channel <%1> <%2>", n(now.channel), n(stored.channel)},
        {"videoFormat <%1> <%2>", n(now.videoFormat), n(stored.videoFormat)},
        {"videoSamples <%1> <%2>", n(now.videoSamples), n(stored.videoSamples)},
        {"numAudioChannels <%1> <%2>", n(now.numAudioChannels), n(stored.numAudioChannels)},
        {"firstAudioChannel <%1> <%2>", n(now.firstAudioChannel), n(stored.firstAudioChannel)},
        {"audioPktInterval <%1> <%2>", n(now.audioPktInterval), n(stored.audioPktInterval)},
    };
    // Called on a card's thread: the switch as the log took it, not the window's.
    const bool verbose = AppLog::isOn(AppLog::Verbose);
    bool same = true;
    for (const Field& f : fields) {
        if (f.now == f.stored)
            continue;
        // No early return, so with the verbose switch on every differing field is logged, not just
        // the first.
        same = false;
        if (verbose)
            APP_LOG(AppLog::Debug, QString::fromLatin1(f.format).arg(f.now, f.stored));
    }
    return same;
}

void OvraInterface::updateTimeout()
{
    APP_LOG(AppLog::Debug, QStringLiteral("updating resources"));
    for (int k = 0; k < cardCount; ++k) {
        if (!cards[k].resourcesChanged)
            continue;
        // The node reads a card a write holds once it is free.
        cards[k].resourcesChanged = false;
        nmos->updateResources(k);
    }
}

// Takes the answer to an earlier request, then asks anew, so an answer is picked up by a later
// poll and nothing here waits for it.
void OvraInterface::pollMicrocontroller(int k)
{
    CardRecord& c = cards[k];
    if (!c.mcu)
        return;
    bool nameOk = false;
    int32_t nameError = 0;
    // The flag is set on success and failure alike, so the outcome is reported once per card.
    if (!c.systemNameReported && c.mcu->systemNameSent(nameOk, nameError)) {
        c.systemNameReported = true;
        if (!nameOk)
            APP_LOG(AppLog::Info, QStringLiteral("Error: card %1: LLDP system name not sent: the microcontroller "
                                                 "did not take it (error %2)")
                                      .arg(k + 1)
                                      .arg(nameError));
    }
    if (takeNeighbours(k)) {
        // The node's interfaces list every card's ports, and the node goes with card 0.
        markChanged(c);
        markChanged(cards[0]);
    }
    c.mcu->ask();
}

// Returns true only when a stored ID changed. A failed answer keeps the last known neighbours, and
// mcuSilent limits the log to one line when the failures begin and one when they end.
bool OvraInterface::takeNeighbours(int k)
{
    CardRecord& c = cards[k];
    McuNeighbours::Answer answer;
    if (!c.mcu->take(answer))
        return false;
    if (!answer.ok) {
        if (!c.mcuSilent) {
            c.mcuSilent = true;
            QString reason = QStringLiteral("error %1").arg(answer.error);
            if (!answer.errorText.empty())
                reason += QStringLiteral(", ") + QString::fromStdString(answer.errorText);
            APP_LOG(AppLog::Info, QStringLiteral("Error: card %1: the microcontroller gave no LLDP neighbours (%2); "
                                                 "asked again at each poll")
                                      .arg(k + 1)
                                      .arg(reason));
        }
        return false;
    }
    if (c.mcuSilent) {
        c.mcuSilent = false;
        APP_LOG(AppLog::Info, QStringLiteral("card %1: the microcontroller answers again").arg(k + 1));
    }
    QString chassis[2], port[2];
    for (int i = 0; i < 2; ++i) {
        // Trimmed before the comparison, so a difference in surrounding white space alone is no
        // change.
        chassis[i] = QString::fromStdString(answer.chassisId[i]).trimmed();
        port[i] = QString::fromStdString(answer.portId[i]).trimmed();
    }
    bool changed = false;
    std::lock_guard<std::mutex> values(c.valuesLock);
    for (int i = 0; i < 2; ++i) {
        changed = changed || chassis[i] != c.chassisId[i] || port[i] != c.portId[i];
        c.chassisId[i] = chassis[i];
        c.portId[i] = port[i];
    }
    return changed;
}

// Passes the streams read again to the node, by working out each receiver's stream number from its
// format and index as pollCard() does for transmit streams.
void OvraInterface::retakeReceives(int k, const std::vector<uint32_t>& streams)
{
    if (streams.empty())
        return;
    for (const QString& id : nmos->getReceiverIds()) {
        if (Resource::channelOf(id) != k)
            continue;
        // An ID that is neither video nor audio is taken as ancillary.
        const int format = nmos->isVideo(id) ? FormatVideo : nmos->isAudio(id) ? FormatAudio : FormatAnc;
        const int n = nmos->getResourceIndex(id);
        if (n >= 1 && std::find(streams.begin(), streams.end(), streamIndex(format, n)) != streams.end())
            nmos->takeCardActive(id);
    }
}
