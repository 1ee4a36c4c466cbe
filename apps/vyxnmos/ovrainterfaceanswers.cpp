// The card bridge's answers to the node's hardware questions.
#include "ovrainterface.h"

#include <QHostInfo>
#include <QRegularExpression>

#include <algorithm>

#include "bridgemodels.h"
#include "logwindow.h"
#include "nmos/dnsquery.h"
#include "nmos/nmos.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// Answers the node's questions about the host and the cards, mostly from values kept in each
// CardRecord and copied out under that card's valuesLock, so that no reader waits for the
// hardware. readPtp goes the other way: it asks the card for its PTP state and time and keeps them
// for ptpInfo and getTimeNs. The host address has its own lock, hostLock. Neither lock may be
// taken twice by one thread, which decides where some calls stand. Stream numbers start at 1, the
// kept arrays at 0.
QString dotted(uint32_t address)
{
    // The highest byte comes first: 0xC0A8010A gives 192.168.1.10.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

}  // namespace

QString OvraInterface::macText(uint32_t high, uint32_t low)
{
    // The high word holds the first four bytes and the upper half of the low word the last two;
    // its lower 16 bits are ignored. 0x00112233 and 0x44550000 give 00-11-22-33-44-55.
    return QString::asprintf("%02x-%02x-%02x-%02x-%02x-%02x", high >> 24, (high >> 16) & 0xFF, (high >> 8) & 0xFF,
                             high & 0xFF, low >> 24, (low >> 16) & 0xFF);
}

// Reads the resolver file anew at each call and joins the domains of all its search lines with
// commas, so "search lab studio" gives "lab,studio". Without such a line the result is empty.
QString OvraInterface::searchList()
{
    QStringList domains;
    for (const QByteArray& line : DnsQuery::readResolverFile().split('\n')) {
        const QStringList words = QString::fromLatin1(line).trimmed().split(
            QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.size() >= 2 && words[0] == QLatin1String("search"))
            domains += words.mid(1);
    }
    return domains.join(QLatin1Char(','));
}

void OvraInterface::getDeviceInfo(QString& softwareVersion, QString& serialNumber, QString& hardwareName,
                                  QString& deviceName)
{
    softwareVersion = QStringLiteral("1.1");
    // Card 0 stands for the whole device here, however many cards there are.
    serialNumber = getSerialNumber(0);
    hardwareName = QLatin1String(bridgeModel(cards[0].device.deviceID).family->hardwareName);
    deviceName = getHostName();
}

int OvraInterface::getHttpPort()
{
    // Before the node exists no link is built; the field's port is fixed.
    return nmos ? nmos->advertisedHttpPort() : Nmos::kHttpPort;
}

QString OvraInterface::getModelName(int card)
{
    return QLatin1String(bridgeModel(cards[card].device.deviceID).family->modelName);
}

QString OvraInterface::getHostName()
{
    return QHostInfo::localHostName();
}

QString OvraInterface::getHostAddress()
{
    std::lock_guard<std::mutex> guard(hostLock);
    return hostAddress;
}

QString OvraInterface::getSfpAddress(int card, int, int, int leg)
{
    CardRecord& c = cards[card];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    return dotted(c.network[leg].ipAddress);
}

QString OvraInterface::getDeviceLabel(int card)
{
    CardRecord& c = cards[card];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    // Both parts are read under one lock; calling getSerialNumber here would lock the same mutex
    // again and hang.
    return c.deviceName + QLatin1Char('-') + c.serial;
}

QString OvraInterface::getSerialNumber(int card)
{
    CardRecord& c = cards[card];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    return c.serial;
}

QString OvraInterface::getDeviceDescription(int card)
{
    return getModelName(card);
}

// Gives the empty suffix first, then the local domain, then the search list, each with a leading
// dot. Duplicates stay: local domain "lab" and search list "lab,studio" give "", ".lab", ".lab",
// ".studio".
QStringList OvraInterface::getSearchDomains()
{
    QStringList domains{QString()};
    const QString local = QHostInfo::localDomainName();
    if (!local.isEmpty())
        domains << QLatin1Char('.') + local;
    const QString list = searchList();
    // Splitting an empty text yields one empty part, which would add a lone dot as a domain.
    if (!list.isEmpty()) {
        APP_LOG(AppLog::Debug, QStringLiteral("search=%1").arg(list));
        for (const QString& part : list.split(QLatin1Char(',')))
            domains << QLatin1Char('.') + part;
    }
    return domains;
}

void OvraInterface::setStatus(const QString& state, const QString& source, const QString& address,
                              const QString& port, const QString& priority)
{
    const QString now[5] = {state, source, address, port, priority};
    for (int i = 0; i < 5; ++i)
        statusText[i] = now[i];
}

bool OvraInterface::getFixedRegistry(QString& address, int& port, int& version)
{
    // The three values count only together. On false the caller's variables are left untouched.
    if (registryIp.isEmpty() || registryPort == 0 || registryVersion == 0)
        return false;
    address = registryIp;
    port = registryPort;
    version = registryVersion;
    return true;
}

QRX4PTPInfo OvraInterface::ptpInfo()
{
    CardRecord& c = cards[0];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    return c.ptp;
}

void OvraInterface::readPtp(CardRecord& c)
{
    QRX4PTPInfo info = {};
    if (!c.st2110)
        return;
    // Both card reads run before the lock is taken, so a slow card does not hold up those who read
    // the kept values.
    c.st2110->ReadPTPInfo(info);
    const uint64_t ns = c.st2110->ReadPTPTime();
    {
        std::lock_guard<std::mutex> guard(c.valuesLock);
        c.ptp = info;
    }
    // Called after the block above has released valuesLock, because keepPtpTime takes it itself.
    keepPtpTime(c, ns);
}

// Keeps the card's time together with the host's steady clock at that moment, under one lock, so
// that getTimeNs never pairs a time with the wrong moment. The steady clock is not moved by
// changes to the host's date.
void OvraInterface::keepPtpTime(CardRecord& c, uint64_t ns)
{
    std::lock_guard<std::mutex> guard(c.valuesLock);
    c.ptpTimeNs = ns;
    c.ptpTimeAt = std::chrono::steady_clock::now();
    c.ptpTimeKept = true;
}

int OvraInterface::getPtpDomain()
{
    return ptpInfo().domain;
}

QString OvraInterface::getPtpGrandmaster()
{
    // One copy for all eight bytes, so that they come from the same reading.
    const QRX4PTPInfo info = ptpInfo();
    QStringList bytes;
    for (int i = 0; i < 8; ++i)
        bytes << QString::asprintf("%02x", info.clockIdentity[i]);
    return bytes.join(QLatin1Char('-'));
}

int OvraInterface::getDeviceCount()
{
    return cardCount;
}

QList<NetworkInterfaceInfo> OvraInterface::getInterfaces(int card, int order)
{
    // From the kept values: the neighbours come from the microcontroller, which may not answer.
    CardRecord& c = cards[card];
    NetworkInterfaceInfo eth[2];
    {
        std::lock_guard<std::mutex> guard(c.valuesLock);
        for (int i = 0; i < 2; ++i) {
            eth[i].name = i == 0 ? QStringLiteral("eth0") : QStringLiteral("eth1");
            eth[i].macAddress = c.macAddress[i].isEmpty() ? QStringLiteral("00-00-00-00-00-00") : c.macAddress[i];
            eth[i].switchChassisId = c.chassisId[i];
            eth[i].switchPortId = c.portId[i];
        }
    }
    // Only order 2 puts eth1 first; any other value gives eth0 first.
    return order == 2 ? QList<NetworkInterfaceInfo>{eth[1], eth[0]} : QList<NetworkInterfaceInfo>{eth[0], eth[1]};
}

uint64_t OvraInterface::getTimeNs()
{
    CardRecord& c = cards[0];
    // The poll's last reading of the card's clock carried forward by the host's, so that no
    // reader waits on the card.
    std::lock_guard<std::mutex> guard(c.valuesLock);
    // 0 tells the caller that no card time has been kept yet.
    if (!c.ptpTimeKept)
        return 0;
    const auto since = std::chrono::steady_clock::now() - c.ptpTimeAt;
    // A time of 5,000,000,000 kept 20 ms ago gives 5,020,000,000.
    const uint64_t now = c.ptpTimeNs + uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
    // Versions come from this clock: never answer earlier than before.
    c.lastTimeNs = std::max(c.lastTimeNs, now);
    // If the card's clock steps back, the answer stands still until the clock catches up: after an
    // answer of 1000, a reading of 900 still gives 1000.
    return c.lastTimeNs;
}

QRX4VideoFormat OvraInterface::getVideoFormat(int card, int stream)
{
    CardRecord& c = cards[card];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    return QRX4VideoFormat(c.videoTx[stream - 1].videoFormat);
}

void OvraInterface::getAudioFormat(int card, int stream, int& channelCount, int& packetTimeCode)
{
    CardRecord& c = cards[card];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    channelCount = c.audioTx[stream - 1].numAudioChannels;
    packetTimeCode = c.audioTx[stream - 1].audioPktInterval;
}

uint16_t OvraInterface::getPayloadType(int card, int stream, int format)
{
    CardRecord& c = cards[card];
    std::lock_guard<std::mutex> guard(c.valuesLock);
    // A format other than video or anc counts as audio, where getStreamParams leaves its outputs
    // unchanged and returns.
    return c.transmit(format == FormatVideo || format == FormatAnc ? format : FormatAudio, stream - 1).payloadType;
}

void OvraInterface::getStreamParams(int card, int stream, int format, int leg, QString& sourceIp,
                                    QString& sourcePort, QString& destinationIp, QString& destinationPort,
                                    bool& enabled)
{
    if (format < FormatVideo || format > FormatAnc)
        return;
    CardRecord& c = cards[card];
    // Must come before the guard below, since getSfpAddress takes the same valuesLock.
    sourceIp = getSfpAddress(card, 0, 0, leg);
    std::lock_guard<std::mutex> guard(c.valuesLock);
    const QRX4TransmitStreamSettings& t = c.transmit(format, stream - 1);
    destinationIp = QString::fromStdString(t.remoteIP[leg]);
    destinationPort = QString::number(t.remotePort[leg]);
    sourcePort = QString::number(t.localPort[leg]);
    enabled = c.linkEnable(format, stream - 1)[leg];
}

// True only when video, audio and, while anc channels are on, anc are each configured for both
// links. Video on both links with audio on link 1 alone gives false.
bool OvraInterface::isDualPath(int card, int stream, bool transmit)
{
    if (!transmit)
        return false;
    CardRecord& c = cards[card];
    const bool anc = logWindow->ancChannelsOn();
    std::lock_guard<std::mutex> guard(c.valuesLock);
    // The links the streams are configured for: one failed activation changes no constraint.
    const auto both = [&c, stream](int format) {
        const bool* on = c.linksOf(format, stream - 1).configured;
        return on[0] && on[1];
    };
    return both(FormatVideo) && both(FormatAudio) && (!anc || both(FormatAnc));
}
