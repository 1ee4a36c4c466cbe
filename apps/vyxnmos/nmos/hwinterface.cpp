/*
 * Routes log lines from any thread to the one registered HWInterface, gives fixed answers for
 * receive sources and card handling, and writes the SDP text for a sender's stream. The
 * constructor registers the object and makes it the application log's sink; log() then calls
 * logMessage directly or queues it through newMsg. buildSdp() picks video, audio or ancillary data
 * from the sender's format, prepares the lines that both network legs share and writes one media
 * section per described leg.
 */
#include "nmos/hwinterface.h"

#include <QThread>

#include <atomic>

#include "nmos/flow.h"
#include "nmos/resource.h"
#include "vyxqrx4/src/st2110/qrx4sdprate.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {
// Written by the constructor on the GUI thread, read by log() on any thread.
std::atomic<HWInterface*> gInstance{nullptr};

// A full grandmaster id: eight two-digit bytes joined by "-".
const int kGrandmasterChars = 23;

// Formats not listed count as not segmented, so a new segmented format has to be added here or its
// SDP will lack the "segmented" word.
bool isSegmentedFrame(QRX4VideoFormat vf)
{
    switch (vf) {
    case QRX4_FORMAT_1080sf23_98:
    case QRX4_FORMAT_1080sf24:
    case QRX4_FORMAT_2Ksf23_98:
    case QRX4_FORMAT_2Ksf24:
    case QRX4_FORMAT_2Ksf25:
    case QRX4_FORMAT_1080sf25:
    case QRX4_FORMAT_1080sf29_97:
    case QRX4_FORMAT_1080sf30:
    case QRX4_FORMAT_525sf29_97:
    case QRX4_FORMAT_625sf25:
    case QRX4_FORMAT_UHDsf23_98:
    case QRX4_FORMAT_UHDsf24:
    case QRX4_FORMAT_UHDsf25:
    case QRX4_FORMAT_4Ksf23_98:
    case QRX4_FORMAT_4Ksf24:
    case QRX4_FORMAT_4Ksf25:
    case QRX4_FORMAT_UHDsf29_97:
    case QRX4_FORMAT_UHDsf30:
    case QRX4_FORMAT_4Ksf29_97:
    case QRX4_FORMAT_4Ksf30:
    case QRX4_FORMAT_UHDsf23_98_TSI:
    case QRX4_FORMAT_UHDsf24_TSI:
    case QRX4_FORMAT_UHDsf25_TSI:
    case QRX4_FORMAT_UHDsf29_97_TSI:
    case QRX4_FORMAT_UHDsf30_TSI:
    case QRX4_FORMAT_4Ksf23_98_TSI:
    case QRX4_FORMAT_4Ksf24_TSI:
    case QRX4_FORMAT_4Ksf25_TSI:
    case QRX4_FORMAT_4Ksf29_97_TSI:
    case QRX4_FORMAT_4Ksf30_TSI:
        return true;
    default:
        return false;
    }
}

bool isStandardDefinition601(QRX4VideoFormat vf)
{
    // Relies on the enum's order: every format numbered from the first to the last of these, both
    // included, is described as BT601 and the rest as BT709.
    return vf >= QRX4_FORMAT_525i59_94 && vf <= QRX4_FORMAT_625sf25;
}

void logToInstance(AppLog::Kind kind, const QString& text, const char* file, int line)
{
    // The kind is converted by number, so the two enums must keep matching values.
    HWInterface::log(HWInterface::MsgType(kind), text, file, line);
}
}  // namespace

bool NetworkInterfaceInfo::operator==(const NetworkInterfaceInfo& o) const
{
    // A move to another switch or switch port alone makes two entries differ, even with the same
    // name and MAC address.
    return name == o.name && macAddress == o.macAddress && switchChassisId == o.switchChassisId &&
           switchPortId == o.switchPortId;
}

HWInterface::HWInterface(QObject* parent, Mdns* mdnsObject) : QObject(parent), mdns(mdnsObject)
{
    gInstance.store(this);
    // A queued signal stores copies of its arguments, which Qt can do only for types it knows; the
    // enum is registered under both spellings a signature may use.
    qRegisterMetaType<HWInterface::MsgType>("MsgType");
    qRegisterMetaType<HWInterface::MsgType>("HWInterface::MsgType");
    // Only the pointer is queued, not the text, so the file name passed to log() must live until
    // the line is written, as a string literal does.
    qRegisterMetaType<const char*>("const char*");
    connect(this, &HWInterface::newMsg, this, &HWInterface::logMessage, Qt::QueuedConnection);
    AppLog::setSink(&logToInstance);
}

HWInterface::~HWInterface()
{
    // The system's instance lives until exit; a shorter-lived one (a test's)
    // must not leave log() a dangling pointer.
    HWInterface* self = this;
    // Clears the pointer only if it still names this object: when a newer instance has taken over,
    // destroying the older one leaves the newer registered.
    gInstance.compare_exchange_strong(self, nullptr);
}

void HWInterface::log(MsgType type, const QString& msg, const char* file, int line)
{
    HWInterface* hw = gInstance.load();
    // With no instance registered the line is dropped.
    if (!hw)
        return;
    // The thread first: another thread never reads the flag of an object it may outlive.
    if (QThread::currentThread() == hw->thread() && hw->directLog.load())
        hw->logMessage(type, msg, file, line);
    else
        emit hw->newMsg(type, msg, file, line);
}

bool HWInterface::getReceiveSource(int, int, int, QString&)
{
    // The string is left untouched, so a caller must not read it after false.
    return false;
}

bool HWInterface::holdCard(int)
{
    // Granted without recording anything, which is why releaseCard() has nothing to undo.
    return true;
}

void HWInterface::releaseCard(int)
{
}

CardQueue* HWInterface::cardQueue(int)
{
    // There is no queue at this level, so a caller has to test for null.
    return nullptr;
}

QString HWInterface::getTimeStamp()
{
    // Read once, so that both parts belong to the same instant. The nanoseconds are not padded:
    // 1000000005 gives "1:5", which is not a decimal fraction.
    const uint64_t ns = getTimeNs();
    const uint32_t seconds = uint32_t(ns / 1000000000u);
    const uint32_t nanoseconds = uint32_t(ns % 1000000000u);
    return QString::asprintf("%u:%u", seconds, nanoseconds);
}

QString HWInterface::buildSdp(const SdpStreamInfo& info)
{
    const Resource* sender = Resource::findById(info.senderId);
    const ResourceFormat format = sender ? sender->getFormat() : ResourceFormat::None;
    // An unknown sender has no format and so falls through to 3, ancillary data. The same number
    // selects the payload type below.
    const int kind = format == ResourceFormat::Video ? 1 : format == ResourceFormat::Audio ? 2 : 3;
    const QString word = kind == 1 ? QStringLiteral("VID") : kind == 2 ? QStringLiteral("AUD") : QStringLiteral("ANC");
    const QString pt = QString::number(getPayloadType(info.card, info.stream, kind));

    // Upper-case hex in SDP, as the card's own SDP writer has it and SDP
    // checkers demand; the Node's IS-04 gmid keeps the lower case.
    const QString gm = getPtpGrandmaster().toUpper();
    // The domain follows the identity: a receiver locks only to its own domain.
    const QString clock = gm.size() >= kGrandmasterChars ? QStringLiteral("a=ts-refclk:ptp=IEEE1588-2008:") + gm +
                                                               QLatin1Char(':') + QString::number(getPtpDomain())
                                                         : QStringLiteral("a=ts-refclk:internal:");

    QString rtpmap;
    QString fmtp;
    QString ptime;
    if (kind == 1) {
        const QRX4VideoFormat vf = getVideoFormat(info.card, info.stream);
        const QRX4FormatDescriptor fd(vf, QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_OFF);
        // Interlaced is tested first; a progressive format adds nothing.
        const QString scan = Flow::isInterlaced(vf)   ? QStringLiteral("interlace; ")
                             : isSegmentedFrame(vf) ? QStringLiteral("interlace segmented")
                                                    : QString();
        rtpmap = QStringLiteral("a=rtpmap:") + pt + QStringLiteral(" raw/90000");
        fmtp = QStringLiteral("a=fmtp:") + pt + QStringLiteral(" sampling=YCbCr-4:2:2; width=") +
               QString::number(fd.pixelsPerLine) + QStringLiteral("; height=") + QString::number(fd.lines) +
               QStringLiteral("; exactframerate=") +
               QString::fromStdString(QRX4FrameRateToSdpRate(QRX4VideoFormatToFrameRate(vf))) +
               QStringLiteral("; depth=10; TCS=SDR; colorimetry=") +
               (isStandardDefinition601(vf) ? QStringLiteral("BT601") : QStringLiteral("BT709")) +
               QStringLiteral("; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; ") + scan;
    } else if (kind == 2) {
        int channels = 0, packetTime = 0;
        getAudioFormat(info.card, info.stream, channels, packetTime);
        rtpmap = QStringLiteral("a=rtpmap:") + pt + QStringLiteral(" L24/48000/") + QString::number(channels);
        // The channel count is raised to at least 0 before the cast, as a negative one would turn
        // into a huge unsigned number.
        fmtp = QStringLiteral("a=fmtp:") + pt + QStringLiteral(" channel-order=SMPTE2110.(") +
               QString::fromStdString(QRX4SdpChannelGroups(uint32_t(qMax(channels, 0)))) + QLatin1Char(')');
        // Packet time 0 stands for 0.125 ms, which is 6 samples at 48 kHz; any other value is
        // written as 1 ms, or 48 samples.
        ptime = packetTime == 0 ? QStringLiteral("a=ptime:0.125") : QStringLiteral("a=ptime:1.000");
    } else {
        rtpmap = QStringLiteral("a=rtpmap:") + pt + QStringLiteral(" smpte291/90000");
    }

    QStringList lines;
    // Appends one leg's media section. The m= line has to come first, because in SDP it opens the
    // section that the following lines belong to. Ancillary data also goes under m=video; its
    // rtpmap line tells it apart.
    auto section = [&](int leg) {
        lines << (kind == 2 ? QStringLiteral("m=audio ") : QStringLiteral("m=video ")) +
                     QString::number(info.destinationPort[leg]) + QStringLiteral(" RTP/AVP ") + pt;
        lines << QStringLiteral("c=IN IP4 ") + info.destinationIp[leg] + QStringLiteral("/64");
        lines << QStringLiteral("a=source-filter: incl IN IP4 ") + info.destinationIp[leg] + QLatin1Char(' ') +
                     info.sourceIp[leg];
        lines << rtpmap;
        // Empty for ancillary data, which has no format parameters here; likewise the packet time
        // is set for audio only.
        if (!fmtp.isEmpty())
            lines << fmtp;
        if (!ptime.isEmpty())
            lines << ptime;
        lines << clock;
        lines << QStringLiteral("a=mediaclk:direct=0");
    };

    // Two enabled legs carry the same stream twice: the group line names sections 1 and 2, and the
    // mid lines below must use those same labels. A single leg is labelled with the stream's kind
    // instead.
    const bool dual = info.legEnabled[0] && info.legEnabled[1];
    lines << QStringLiteral("v=0");
    // The session id is the current time in nanoseconds, so the text differs between calls even
    // when the stream has not changed.
    lines << QStringLiteral("o=- ") + QString::number(quint64(getTimeNs())) + QStringLiteral(" 0 IN IP4 ") +
                 (info.legEnabled[0] ? info.sourceIp[0] : info.sourceIp[1]);
    lines << QStringLiteral("s=") + getDeviceDescription(info.card);
    lines << QStringLiteral("t=0 0");
    if (dual)
        lines << QStringLiteral("a=group:DUP 1 2");
    // With no leg enabled, leg 0 is still described.
    if (info.legEnabled[0] || !info.legEnabled[1]) {
        section(0);
        lines << QStringLiteral("a=mid:") + (dual ? QStringLiteral("1") : word);
    }
    if (info.legEnabled[1]) {
        section(1);
        lines << QStringLiteral("a=mid:") + (dual ? QStringLiteral("2") : word);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
