/*
 * Answers the HWInterface calls from values that a test sets, with fixed defaults for most that it
 * leaves unset, and records what the node sends back. The setters and getters share maps keyed by
 * card, stream, format and leg, guarded by one mutex, so tests and node threads may call at the
 * same time. A second mutex with a condition variable forms a gate that can park chosen calls to
 * imitate a slow card. Calls park before they take the first mutex, so the rest of the card keeps
 * answering meanwhile.
 */
#include "tests/nmos/support/fakehw.h"

#include <QMutexLocker>

#include <chrono>

namespace {
// TAI runs this far ahead of UTC.
constexpr uint64_t kTaiMinusUtcNs = 37000000000ull;
// Upper limit for a parked call, so a test that forgets releaseHook() ends late instead of
// hanging.
constexpr std::chrono::seconds kLongestHold{30};
}  // namespace

FakeHW::FakeHW(QObject* parent) : HWInterface(parent, nullptr) {}

FakeHW::~FakeHW()
{
    // Opens the gate for a call that is still parked. It does not wait for that call to leave, so
    // threads that use the card must have finished before it is destroyed.
    releaseHook();
}

// ---- answers ----

void FakeHW::setHostName(const QString& v)
{
    QMutexLocker l(&lock);
    hostName = v;
}

void FakeHW::setHostAddress(const QString& v)
{
    QMutexLocker l(&lock);
    hostAddress = v;
}

void FakeHW::setHttpPort(int v)
{
    QMutexLocker l(&lock);
    httpPort = v;
}

void FakeHW::setDeviceCount(int v)
{
    QMutexLocker l(&lock);
    deviceCount = v;
}

void FakeHW::setInterfaces(int card, const QList<NetworkInterfaceInfo>& ports)
{
    QMutexLocker l(&lock);
    // Any entry, even an empty list, replaces the two default ports that getInterfaces would make
    // up; this is how a card without ports is set.
    interfaces[card] = ports;
}

void FakeHW::setSfpAddress(int card, int leg, const QString& v)
{
    QMutexLocker l(&lock);
    // Stream and format are stored as 0 because getSfpAddress ignores them: the address depends on
    // card and leg alone.
    sfpAddress[key(card, 0, 0, leg)] = v;
}

void FakeHW::setDeviceLabel(int card, const QString& v)
{
    QMutexLocker l(&lock);
    deviceLabel[card] = v;
}

void FakeHW::setDeviceDescription(int card, const QString& v)
{
    QMutexLocker l(&lock);
    deviceDescription[card] = v;
}

void FakeHW::setModelName(int card, const QString& v)
{
    QMutexLocker l(&lock);
    modelName[card] = v;
}

void FakeHW::setSerialNumber(int card, const QString& v)
{
    QMutexLocker l(&lock);
    serialNumber[card] = v;
}

void FakeHW::setPtpGrandmaster(const QString& v)
{
    QMutexLocker l(&lock);
    grandmaster = v;
}

void FakeHW::setPtpDomain(int v)
{
    QMutexLocker l(&lock);
    ptpDomain = v;
}

void FakeHW::setReceiveParams(int card, int stream, int format, const StreamParams& v)
{
    QMutexLocker l(&lock);
    // The entry's existence is what makes getReceiveParams return true, even if the values in it
    // are empty.
    receiveParams.insert(key(card, stream, format), v);
}

void FakeHW::setTimeNs(uint64_t v)
{
    QMutexLocker l(&lock);
    timeNs = v;
    // Setting a time also stops the running clock, so the time stands still at v until the next
    // call of either kind.
    taiClock = false;
}

void FakeHW::runTaiClock()
{
    QMutexLocker l(&lock);
    taiClock = true;
}

// ---- a slow card ----

void FakeHW::holdHook(Hook hook)
{
    std::lock_guard<std::mutex> g(gateLock);
    // One hook is held at a time; a second call replaces the first choice.
    holding = true;
    heldHook = hook;
}

bool FakeHW::waitForHeldCall(int timeoutMs)
{
    std::unique_lock<std::mutex> g(gateLock);
    // The predicate looks at the count, so a call that parked before this wait began is seen as
    // well. False means that the time ran out with nothing parked.
    return gateChanged.wait_for(g, std::chrono::milliseconds(timeoutMs), [this] { return waitingCalls > 0; });
}

void FakeHW::releaseHook()
{
    std::lock_guard<std::mutex> g(gateLock);
    holding = false;
    // Wakes everyone, because parked calls and waitForHeldCall wait on the same condition variable
    // and a single wake-up could reach the wrong one.
    gateChanged.notify_all();
}

void FakeHW::parkIfHeld(Hook hook)
{
    // Callers must not hold `lock` here. A call parked with it would block the setters and the
    // other getters until the release.
    std::unique_lock<std::mutex> g(gateLock);
    if (!holding || heldHook != hook)
        return;
    // Counted before the notification, so a test woken in waitForHeldCall finds the count above
    // zero.
    ++waitingCalls;
    gateChanged.notify_all();
    // Ends when the gate opens, when another hook is the held one, or after kLongestHold. The call
    // then goes on and gives its normal answer, with the values as they are at that moment.
    gateChanged.wait_for(g, kLongestHold, [this, hook] { return !holding || heldHook != hook; });
    --waitingCalls;
}

void FakeHW::setVideoFormat(int card, int stream, QRX4VideoFormat v)
{
    QMutexLocker l(&lock);
    videoFormat[key(card, stream)] = v;
}

void FakeHW::setAudioFormat(int card, int stream, int channels, int packetTimeCode)
{
    QMutexLocker l(&lock);
    audioFormat[key(card, stream)] = qMakePair(channels, packetTimeCode);
}

void FakeHW::setPayloadType(int card, int stream, int format, uint16_t v)
{
    QMutexLocker l(&lock);
    payloadType[key(card, stream, format)] = v;
}

void FakeHW::setStreamParams(int card, int stream, int format, int leg, const StreamParams& v)
{
    QMutexLocker l(&lock);
    streamParams[key(card, stream, format, leg)] = v;
}

void FakeHW::setDualPath(int card, int stream, bool transmit, bool v)
{
    QMutexLocker l(&lock);
    // The direction takes the third place in the key, as 1 or 0, so sender and receiver of one
    // stream number have separate settings.
    dualPath[key(card, stream, transmit ? 1 : 0)] = v;
}

void FakeHW::setFixedRegistry(const QString& address, int port, int version)
{
    // The three values change under one lock, so a reader cannot get a new address with an old
    // port. An empty address or a zero in either number switches the fixed registry off again.
    QMutexLocker l(&lock);
    fixedAddress = address;
    fixedPort = port;
    fixedVersion = version;
}

void FakeHW::setSearchDomains(const QStringList& v)
{
    QMutexLocker l(&lock);
    searchDomains = v;
}

// ---- what the node told it ----

QList<FakeHW::LoggedMessage> FakeHW::loggedMessages() const
{
    // Returns a copy made under the lock, so a test can walk the list while node threads go on
    // adding to it.
    QMutexLocker l(&lock);
    return logged;
}

QList<FakeHW::SdpCall> FakeHW::sdpCalls() const
{
    QMutexLocker l(&lock);
    return sdps;
}

QList<QPair<QString, QString>> FakeHW::hardwareParams() const
{
    QMutexLocker l(&lock);
    return params;
}

void FakeHW::clearCalls()
{
    QMutexLocker l(&lock);
    // Empties the records alone; answers, refusals and the registry address stay as they are.
    logged.clear();
    sdps.clear();
    params.clear();
    statusTexts.clear();
}

QStringList FakeHW::status() const
{
    QMutexLocker l(&lock);
    return statusTexts;
}

QString FakeHW::registryAddress() const
{
    QMutexLocker l(&lock);
    return registry;
}

// ---- HWInterface ----

void FakeHW::getDeviceInfo(QString& softwareVersion, QString& serial, QString& hardwareName, QString& deviceName)
{
    softwareVersion = QStringLiteral("1.1");
    // getSerialNumber and getHostName take `lock` themselves, so it is not held here.
    serial = getSerialNumber(0);
    hardwareName = QStringLiteral("OVRA IP");
    deviceName = getHostName();
}

int FakeHW::getHttpPort()
{
    QMutexLocker l(&lock);
    return httpPort;
}

QString FakeHW::getModelName(int card)
{
    QMutexLocker l(&lock);
    return modelName.value(card, QStringLiteral("VYX OvraIP S2110"));
}

QString FakeHW::getHostName()
{
    QMutexLocker l(&lock);
    return hostName;
}

QString FakeHW::getHostAddress()
{
    QMutexLocker l(&lock);
    return hostAddress;
}

QString FakeHW::getSfpAddress(int card, int, int, int leg)
{
    QMutexLocker l(&lock);
    // The default is built from leg and card, so that addresses differ: leg 1 of card 0 gives
    // 10.1.0.1.
    return sfpAddress.value(key(card, 0, 0, leg), QStringLiteral("10.%1.%2.1").arg(leg).arg(card));
}

QString FakeHW::getDeviceLabel(int card)
{
    // Parks before the lock is taken; see parkIfHeld.
    parkIfHeld(Hook::DeviceLabel);
    QMutexLocker l(&lock);
    return deviceLabel.value(card, QStringLiteral("OvraIP-S%1").arg(card));
}

QString FakeHW::getSerialNumber(int card)
{
    QMutexLocker l(&lock);
    return serialNumber.value(card, QStringLiteral("S%1").arg(card));
}

QString FakeHW::getDeviceDescription(int card)
{
    QMutexLocker l(&lock);
    return deviceDescription.value(card, QStringLiteral("VYX OvraIP S2110"));
}

QStringList FakeHW::getSearchDomains()
{
    QMutexLocker l(&lock);
    return searchDomains;
}

void FakeHW::setStatus(const QString& state, const QString& source, const QString& address, const QString& port,
                       const QString& priority)
{
    QMutexLocker l(&lock);
    // Keeps the latest status alone, in the order of the arguments; earlier ones are overwritten.
    statusTexts = QStringList{state, source, address, port, priority};
}

bool FakeHW::getFixedRegistry(QString& address, int& port, int& version)
{
    QMutexLocker l(&lock);
    // All three values are needed. On false the caller's variables keep what they held.
    if (fixedAddress.isEmpty() || fixedPort == 0 || fixedVersion == 0)
        return false;
    address = fixedAddress;
    port = fixedPort;
    version = fixedVersion;
    return true;
}

QString FakeHW::getPtpGrandmaster()
{
    QMutexLocker l(&lock);
    return grandmaster;
}

int FakeHW::getPtpDomain()
{
    QMutexLocker l(&lock);
    return ptpDomain;
}

bool FakeHW::getReceiveParams(int card, int stream, int format, QString& destinationIp, QString& destinationPort,
                              bool& enabled)
{
    QMutexLocker l(&lock);
    // A stream without an entry returns false and leaves the outputs untouched, which a test can
    // tell from an entry with empty values.
    const auto it = receiveParams.constFind(key(card, stream, format));
    if (it == receiveParams.constEnd())
        return false;
    destinationIp = it->destinationIp;
    destinationPort = it->destinationPort;
    enabled = it->enabled;
    return true;
}

int FakeHW::getDeviceCount()
{
    QMutexLocker l(&lock);
    return deviceCount;
}

QList<NetworkInterfaceInfo> FakeHW::getInterfaces(int card, int order)
{
    QMutexLocker l(&lock);
    QList<NetworkInterfaceInfo> ports = interfaces.value(card);
    // value() gives an empty list both for an unknown card and for one set to have no ports;
    // contains() tells them apart.
    if (!interfaces.contains(card)) {
        for (int p = 0; p < 2; ++p) {
            // The card number is written in hex and the port in decimal, two digits each: port 1
            // of card 10 gets 02-00-00-00-0a-01.
            const QString mac = QStringLiteral("02-00-00-00-%1-%2").arg(card, 2, 16, QLatin1Char('0')).arg(p, 2, 10, QLatin1Char('0'));
            ports.append({QStringLiteral("eth%1").arg(p), mac, QString(), QString()});
        }
    }
    // Order 2 puts the second port first; any other value keeps the stored order. The swap works
    // on a local copy, and the size check covers cards with fewer than two ports.
    if (order == 2 && ports.size() >= 2)
        ports.swapItemsAt(0, 1);
    return ports;
}

void FakeHW::setRegistryAddress(const QString& address)
{
    QMutexLocker l(&lock);
    registry = address;
}

uint64_t FakeHW::getTimeNs()
{
    QMutexLocker l(&lock);
    if (!taiClock)
        return timeNs;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // The system clock counts UTC, so the offset is added to give TAI nanoseconds since the epoch.
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count()) + kTaiMinusUtcNs;
}

QRX4VideoFormat FakeHW::getVideoFormat(int card, int stream)
{
    QMutexLocker l(&lock);
    return videoFormat.value(key(card, stream), QRX4_FORMAT_UNKNOWN);
}

void FakeHW::getAudioFormat(int card, int stream, int& channelCount, int& packetTimeCode)
{
    QMutexLocker l(&lock);
    const QPair<int, int> a = audioFormat.value(key(card, stream), qMakePair(0, 0));
    channelCount = a.first;
    packetTimeCode = a.second;
}

uint16_t FakeHW::getPayloadType(int card, int stream, int format)
{
    QMutexLocker l(&lock);
    return payloadType.value(key(card, stream, format), 0);
}

void FakeHW::getStreamParams(int card, int stream, int format, int leg, QString& sourceIp, QString& sourcePort,
                             QString& destinationIp, QString& destinationPort, bool& enabled)
{
    if (format < 1 || format > 3)
        return;  // like the card bridge: other formats leave the outputs alone
    // Fetched before the lock because getSfpAddress takes the same mutex.
    const QString sfp = getSfpAddress(card, format, stream, leg);
    QMutexLocker l(&lock);
    const StreamParams p = streamParams.value(key(card, stream, format, leg));
    // Only the source address has a fallback, the address of the leg's port. Without an entry the
    // other outputs get the values of a default StreamParams.
    sourceIp = p.sourceIp.isEmpty() ? sfp : p.sourceIp;
    sourcePort = p.sourcePort;
    destinationIp = p.destinationIp;
    destinationPort = p.destinationPort;
    enabled = p.enabled;
}

bool FakeHW::isDualPath(int card, int stream, bool transmit)
{
    parkIfHeld(Hook::DualPath);
    QMutexLocker l(&lock);
    // A stream that was not set counts as single path.
    return dualPath.value(key(card, stream, transmit ? 1 : 0), false);
}

void FakeHW::setVideoSDP(QString id, QString sdp)
{
    QMutexLocker l(&lock);
    // The three SDP calls feed one list, so their order across kinds is kept. The first field
    // tells the kind: 1 for video, 2 for audio, 3 for ancillary data.
    sdps.append({1, id, sdp});
}

void FakeHW::setAudioSDP(QString id, QString sdp)
{
    QMutexLocker l(&lock);
    sdps.append({2, id, sdp});
}

void FakeHW::setAncSDP(QString id, QString sdp)
{
    QMutexLocker l(&lock);
    sdps.append({3, id, sdp});
}

QString FakeHW::setHardwareParams(const QString& id, const QString& data)
{
    QString why;
    {
        QMutexLocker l(&lock);
        params.append(qMakePair(id, data));
        // Read together with the record and before the callback, so a refusal that the callback
        // sets applies from the next call on. An id without a refusal gives an empty text.
        why = paramsRefusals.value(id);
    }
    // Runs after the lock is released, so the callback may call this object itself, for example to
    // change an answer halfway through an activation.
    if (duringHardwareParams)
        duringHardwareParams();
    return why;
}

void FakeHW::setCardHeld(int card, bool held)
{
    QMutexLocker l(&lock);
    if (held)
        heldCards.insert(card);
    else
        heldCards.remove(card);
}

bool FakeHW::holdCard(int card)
{
    QMutexLocker l(&lock);
    // Reports whether the card is free but does not mark it as taken, so repeated calls keep
    // succeeding until a test calls setCardHeld.
    return !heldCards.contains(card);
}

void FakeHW::refuseHardwareParams(const QString& id, const QString& why)
{
    QMutexLocker l(&lock);
    // Stays in force for later calls with this id, not just the next one.
    paramsRefusals[id] = why;
}

void FakeHW::logMessage(HWInterface::MsgType type, QString msg, const char* file, int line)
{
    QMutexLocker l(&lock);
    // A null file name is stored as an empty text, since the message may come without a place in
    // the source.
    logged.append({type, msg, QString::fromLatin1(file ? file : ""), line});
}
