/*
 * Holds the connection parameters of one sender or receiver and moves them between PATCH bodies,
 * the card and SDP text. A PATCH runs from parsePatch() through whole-body checks to the sender or
 * receiver parser, which writes into the state `d`; parsePatchJson() puts a saved copy back on
 * refusal. activateFrom() copies a staged Transport into the active one and replaces "auto" with
 * concrete values. Card readings arrive in two steps, readCard() into `read` and applyCard() into
 * `d`. The rendered JSON is cached, so code that changes a rendered field has to call json.drop().
 */
#include "nmos/transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstring>

#include "applog/applog.h"
#include "nmos/connectable.h"
#include "nmos/hwinterface.h"
#include "nmos/patchcheck.h"
#include "nmos/resource.h"

namespace {

const char kAuto[] = "auto";
const char kImmediate[] = "activate_immediate";
const char kRelative[] = "activate_scheduled_relative";
const char kAbsolute[] = "activate_scheduled_absolute";
constexpr uint64_t kNsPerSecond = 1000000000ull;
// Far past any 32-bit value; digits beyond it stop counting, so no overflow.
constexpr qint64 kDecimalCap = qint64(1) << 40;

// Strict signed decimal: optional '-', at least one digit, nothing else. A
// value too long to hold saturates past any 32-bit value: it is still a
// number, just far too big.
bool readDecimal(const QString& text, qint64* value)
{
    // An empty text or a lone "-" runs out before a digit and is refused; "+5" and " 5" fail at
    // their first character.
    int i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == QLatin1Char('-')) {
        negative = true;
        ++i;
    }
    if (i >= text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // Past the cap, digits are still checked but no longer added. The last addition starts
        // from 2^40 at most, so v ends at about 1.1e13, well inside 64 bits, and a text of a
        // hundred digits still compares as too large.
        if (v <= kDecimalCap)
            v = v * 10 + (c.unicode() - '0');
    }
    *value = negative ? -v : v;
    return true;
}

// A port text as the renderings and the SDP builder read it: a signed 32-bit
// decimal, 0 when it is not one.
int portNumber(const OptText& text)
{
    // "auto", an empty text and a missing one give 0, and so does 2147483648, one past the signed
    // range. Negative values pass, so a caller that needs a real port tests the range itself, as
    // takeCardReceive() does.
    qint64 v = 0;
    if (!text || !readDecimal(*text, &v) || v < INT32_MIN || v > INT32_MAX)
        return 0;
    return int(v);
}

QJsonValue portJson(const OptText& text)
{
    // "auto" is the one text that stays text. "5004" is shown as the number 5004 and a missing
    // port as 0.
    if (text && *text == QLatin1String(kAuto))
        return QJsonValue(QString::fromLatin1(kAuto));
    return QJsonValue(portNumber(text));
}

QJsonValue textOrNull(const OptText& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

OptText memberText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

// Addresses and ids are texts ("auto" among them) or null; any other JSON
// type is a malformed request, not a value to convert.
bool isTextOrNull(const QJsonValue& v)
{
    return v.isString() || v.isNull();
}

// Reads an address or id member into `field` when present; false when it has
// the wrong JSON type. `keepEmpty` false leaves the field alone for "" and null.
bool takeText(const QJsonObject& obj, const char* name, bool keepEmpty, OptText* field)
{
    const QLatin1String key(name);
    if (!obj.contains(key))
        return true;
    const QJsonValue v = obj.value(key);
    if (!isTextOrNull(v))
        return false;
    // With `keepEmpty`, null overwrites the field with no value, which is how a PATCH clears
    // sender_id or receiver_id.
    const OptText t = memberText(v);
    if (keepEmpty || (t && !t->isEmpty()))
        *field = t;
    return true;
}

// rtp_enabled and master_enable: a boolean or nothing.
bool takeBool(const QJsonObject& obj, const char* name, bool* field)
{
    const QLatin1String key(name);
    if (!obj.contains(key))
        return true;
    const QJsonValue v = obj.value(key);
    if (!v.isBool())
        return false;
    *field = v.toBool();
    return true;
}

// A port member of a PATCH. Whole numbers and decimal texts must be real
// port numbers: a card port is 16 bits and a larger value must not be cut.
// Other values convert as the API always did (non-whole numbers, null -> "0").
bool memberPort(const QJsonValue& v, bool keepEmptyText, OptText* out)
{
    // "70000" and "-1" are refused, while a text that is no decimal, such as "auto", goes through
    // unchanged. An empty text is stored for a sender's port and skipped for a receiver's, as the
    // two leg parsers ask.
    if (v.isString()) {
        const QString s = v.toString();
        qint64 n = 0;
        if (readDecimal(s, &n) && (n < 0 || n > 65535))
            return false;
        if (!s.isEmpty() || keepEmptyText)
            *out = s;
        return true;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        // JSON numbers arrive as doubles. The floor test separates 5004, which is range-checked
        // and stored as "5004", from 5004.5, which falls through to the "0" below.
        if (std::floor(d) == d && std::isfinite(d)) {
            if (d < 0 || d > 65535)
                return false;
            *out = QString::number(qint64(d));
            return true;
        }
    }
    *out = QStringLiteral("0");
    return true;
}

QStringList sdpLines(const QString& sdp)
{
    QString s = sdp;
    s.remove(QLatin1Char('\r'));
    // Empty lines are kept so that index + 1 is the line number a refusal names.
    return s.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

// Shared start of the readers: the lines and the index of the "v=" line, or -1.
int prepareSdp(const QString& sdp, QStringList* lines)
{
    if (sdp.isEmpty())
        return -1;
    *lines = sdpLines(sdp);
    QString rem;
    return Transport::findSdpLine(*lines, 0, QStringLiteral("v="), &rem);
}

// Connection line remainder "IP4 239.0.0.1/64" -> "239.0.0.1", or "".
QString connectionAddress(const QString& remainder)
{
    const QStringList parts = remainder.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return QString();
    return parts[1].split(QLatin1Char('/'), Qt::KeepEmptyParts).value(0);
}

// "m=<media> <port> RTP/AVP <payload type>...": the card receives RTP over UDP, and an RTP
// payload type is a number 0-127.
QString mediaFormatError(const QString& line, int number)
{
    const QString at = QStringLiteral("transport_file.data: line %1: ").arg(number);
    // Word 1 is the port, word 2 the transport, and the payload types start at word 3. Empty parts
    // are kept, so a doubled space shifts the words and the line is refused.
    const QStringList words = line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (words.value(2) != QLatin1String("RTP/AVP"))
        return at + QStringLiteral("transport \"%1\" is not RTP/AVP").arg(words.value(2).left(16));
    if (words.size() < 4)
        return at + QStringLiteral("no RTP payload type");
    for (int w = 3; w < words.size(); ++w) {
        const QString& type = words[w];
        // The length limit comes first, so toInt() sees at most three digits and cannot overflow:
        // "96" passes, "128" and "9a" are refused.
        bool digitsOnly = !type.isEmpty() && type.size() <= 3;
        for (const QChar c : type)
            digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digitsOnly || type.toInt() > 127)
            return at + QStringLiteral("RTP payload type \"%1\" is not a number 0-127").arg(type.left(16));
    }
    return QString();
}

// A receiver's SDP transport file, checked before any of it is taken: an SDP
// text, every media line's port, and the ports and addresses the readers take
// out of it. An empty file is no file.
QString sdpValuesError(const QString& sdp)
{
    if (sdp.isEmpty())
        return QString();
    const QString notSdp = PatchCheck::sdpTextError(sdp);
    if (!notSdp.isEmpty())
        return notSdp;
    const QStringList lines = sdpLines(sdp);
    // Goes over the media lines directly, so a section that the readers below do not reach still
    // has its port checked.
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QLatin1String("m=")))
            continue;
        const QString why = PatchCheck::sdpPortError(lines[i].split(QLatin1Char(' ')).value(1),
                                                     QStringLiteral("line %1").arg(i + 1));
        if (!why.isEmpty())
            return why;
        const QString format = mediaFormatError(lines[i], i + 1);
        if (!format.isEmpty())
            return format;
    }
    QStringList sources, destinations, ports;
    // The readers leave an output null when the SDP lacks the value, and such outputs are not
    // tested. A two-path group naming more sections than exist passes here, because
    // sdpMediaError() refuses it with its own message.
    if (Transport::isDupGroup(sdp)) {
        if (!Transport::parseDupSdp(sdp, &sources, &destinations, &ports))
            return QString();
    } else {
        QString source, destination, port;
        Transport::parseSdp(sdp, &source, &destination, &port);
        if (!source.isNull())
            sources.append(source);
        if (!destination.isNull())
            destinations.append(destination);
        if (!port.isNull())
            ports.append(port);
    }
    for (const QString& port : ports) {
        const QString why = PatchCheck::sdpPortError(port, QStringLiteral("media port"));
        if (!why.isEmpty())
            return why;
    }
    for (const QString& address : destinations) {
        const QString why = PatchCheck::sdpAddressError(address, QStringLiteral("connection address"));
        if (!why.isEmpty())
            return why;
    }
    for (const QString& address : sources) {
        const QString why = PatchCheck::sdpAddressError(address, QStringLiteral("source address"));
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

// "a=source-filter: incl IN IP4 <destination> <source>..." lines of one level of an SDP.
struct SourceFilter {
    // Counts the filter lines seen; the other fields describe the last of them.
    int lines = 0;
    bool excludes = false;  // the filter names a source to leave out, not the one to take
    QString destination;
    int sources = 0;
    QString source;  // the one it names; null when it names none or several
};

// One media section of an SDP as the receiver checks and reads it. Values not in the section
// come from the session level (the connection address, the source filter) or stay null.
struct SdpSection {
    int line = 0;  // 1-based, of its "m=" line
    QString media;
    QString payloadType;  // the first of its "m=" line
    QString encoding;     // of the rtpmap of that payload type
    QString address;
    int connections = 0;  // "c=" lines
    SourceFilter filter;
    // Lines of its own replace the session's.
    bool connectionOfSession = true;
    bool filterOfSession = true;
};

void addFilterLine(const QString& line, SourceFilter* filter)
{
    const QStringList words = line.mid(int(strlen("a=source-filter:"))).trimmed().split(QLatin1Char(' '),
                                                                                          Qt::SkipEmptyParts);
    ++filter->lines;
    filter->excludes = words.value(0) == QLatin1String("excl");
    filter->destination = words.value(3);
    filter->sources = qMax(0, int(words.size()) - 4);
    filter->source = filter->sources == 1 ? words[4] : QString();
}

QList<SdpSection> sdpSections(const QString& sdp)
{
    QList<SdpSection> sections;
    QString sessionAddress;
    int sessionConnections = 0;
    SourceFilter sessionFilter;
    const QStringList lines = sdpLines(sdp);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Looked up afresh for each line, because append() may move the sections and a kept
        // pointer would dangle. Null means the scan is still at the session level.
        SdpSection* current = sections.isEmpty() ? nullptr : &sections.last();
        if (line.startsWith(QLatin1String("m="))) {
            SdpSection section;
            section.line = i + 1;
            section.media = line.mid(2).section(QLatin1Char(' '), 0, 0);
            section.payloadType = line.section(QLatin1Char(' '), 3, 3);
            // Session values are copied when a section opens, which relies on session lines
            // standing before the first "m=" line, as SDP orders them.
            section.address = sessionAddress;
            section.connections = sessionConnections;
            section.filter = sessionFilter;
            sections.append(section);
        } else if (line.startsWith(QLatin1String("c=IN "))) {
            // The first "c=" line of a section drops the count inherited from the session, so one
            // session line plus one section line counts as 1. Two lines on the same level count as
            // 2, which sdpMediaError() refuses.
            if (current && current->connectionOfSession) {
                current->connections = 0;
                current->connectionOfSession = false;
            }
            (current ? current->address : sessionAddress) = connectionAddress(line.mid(int(strlen("c=IN "))));
            ++(current ? current->connections : sessionConnections);
        } else if (line.startsWith(QLatin1String("a=source-filter:"))) {
            if (current && current->filterOfSession) {
                current->filter = SourceFilter();
                current->filterOfSession = false;
            }
            addFilterLine(line, current ? &current->filter : &sessionFilter);
        } else if (current && current->encoding.isEmpty() &&
                   line.startsWith(QLatin1String("a=rtpmap:") + current->payloadType + QLatin1Char(' '))) {
            // For payload type 96, "a=rtpmap:96 raw/90000" gives "raw". The space in the tested
            // prefix keeps type 9 from matching 96, and once an encoding is set later rtpmap lines
            // are passed over.
            current->encoding = line.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('/'), 0, 0);
        }
    }
    return sections;
}

// NUL and the other control characters have no place in an SDP; CR only before LF.
QString sdpControlError(const QString& sdp)
{
    // Lines are counted by LF so the message can name one. A CR as the very last character passes
    // too; a tab (0x09) is refused like the other control characters.
    int line = 1;
    for (int i = 0; i < sdp.size(); ++i) {
        const ushort c = sdp[i].unicode();
        if (c == '\n') {
            ++line;
            continue;
        }
        if (c == '\r' && (i + 1 == sdp.size() || sdp[i + 1] == QLatin1Char('\n')))
            continue;
        if (c < 0x20 || c == 0x7f)
            return QStringLiteral("transport_file.data: line %1 holds control character 0x%2")
                .arg(line)
                .arg(c, 2, 16, QLatin1Char('0'));
    }
    return QString();
}

// What the card takes of a receiver's SDP: sections of the receiver's own format, one per leg
// (a two-path group may give more: the first ones are taken), or a multi-stream group for a
// video receiver, each with an address a receiver can join.
QString sdpMediaError(const QString& sdp, const QList<SdpSection>& sections, ResourceFormat format, int legs)
{
    const QString at = QStringLiteral("transport_file.data: ");
    const bool audio = format == ResourceFormat::Audio;
    // Ancillary data travels in "m=video" sections, so the media word cannot tell it from video;
    // the encoding, smpte291 against raw, does.
    const QLatin1String media(audio ? "audio" : "video");
    const QLatin1String encoding(audio ? "L24" : format == ResourceFormat::Anc ? "smpte291" : "raw");
    const QLatin1String kind(audio ? "an audio" : format == ResourceFormat::Anc ? "an ancillary data" : "a video");
    if (sections.isEmpty())
        return at + QStringLiteral("no media section");
    const bool multi = sdp.contains(QLatin1String("a=group:MULTI-2SI"));
    if (multi && format != ResourceFormat::Video)
        return at + QStringLiteral("a multi-stream group, which only a video receiver takes");
    const bool dup = Transport::isDupGroup(sdp);
    // Without a group the counts must match exactly: two sections against one constrained leg are
    // refused. A multi-stream group is not held to the leg count.
    if (!multi && !dup && sections.size() != legs)
        return at + QStringLiteral("%1 media sections, but the constraints list %2 legs and the SDP groups none")
                        .arg(sections.size())
                        .arg(legs);
    if (dup && sections.size() < legs)
        return at + QStringLiteral("%1 media sections, but the constraints list %2 legs").arg(sections.size()).arg(legs);
    QStringList sources, destinations, ports;
    // Parsed here just to learn whether it succeeds: "a=group:DUP 1 2" asks for two media
    // sections, and the parser fails when the second is not there. The lists are not used.
    if (dup && !Transport::parseDupSdp(sdp, &sources, &destinations, &ports))
        return at + QStringLiteral("a two-path group naming more sections than the SDP has");
    for (const SdpSection& s : sections) {
        const QString line = QStringLiteral("line %1: ").arg(s.line);
        if (s.media != media)
            return at + line + QStringLiteral("\"%1\" media, but this is %2 receiver").arg(s.media.left(16), kind);
        // Without an rtpmap for the first payload type `encoding` is empty and there is nothing to
        // compare, so the section goes on to the address checks.
        if (!s.encoding.isEmpty() && s.encoding.compare(encoding, Qt::CaseInsensitive) != 0)
            return at + line + QStringLiteral("\"%1\" encoding, but this is %2 receiver taking %3")
                                   .arg(s.encoding.left(16), kind, encoding);
        if (s.address.isEmpty())
            return at + line + QStringLiteral("no connection address");
        if (s.connections > 1)
            return at + line + QStringLiteral("%1 connection lines; the card takes one address").arg(s.connections);
        if (!PatchCheck::isJoinableAddress(s.address))
            return at + line + QStringLiteral("connection address %1 is no unicast or multicast address")
                                   .arg(s.address.left(40));
        // The card filters on the one source it is given, for the stream it receives.
        const SourceFilter& f = s.filter;
        if (f.lines == 0)
            continue;
        if (f.lines > 1)
            return at + line + QStringLiteral("%1 source filters; the card filters on one source").arg(f.lines);
        if (f.excludes)
            return at + line + QStringLiteral("an excluding source filter; the card takes only the source to receive");
        if (f.sources != 1)
            return at + line + QStringLiteral("a source filter naming %1 sources; the card filters on one source")
                                   .arg(f.sources);
        // "*" in a source filter stands for any destination. Another address than the section's
        // own would make the filter speak of a different stream.
        if (f.destination != QLatin1String("*") && f.destination != s.address)
            return at + line + QStringLiteral("a source filter for %1, not for the connection address %2")
                                   .arg(f.destination.left(40), s.address);
        const QString why = PatchCheck::sdpAddressError(f.source, line + QStringLiteral("source filter"));
        if (!why.isEmpty())
            return why;
        if (!PatchCheck::isJoinableAddress(f.source))
            return at + line + QStringLiteral("source filter address %1 is no unicast or multicast address")
                                   .arg(f.source);
    }
    return QString();
}

}  // namespace

TransportLeg TransportLeg::forSender()
{
    TransportLeg leg;
    leg.destination_ip = QString::fromLatin1(kAuto);
    leg.source_port = QString::fromLatin1(kAuto);
    leg.source_ip = QString::fromLatin1(kAuto);
    leg.interface_ip = QString::fromLatin1(kAuto);
    leg.destination_port = QString::fromLatin1(kAuto);
    return leg;
}

TransportLeg TransportLeg::forReceiver()
{
    // source_ip gets no "auto": for a receiver, no source means no source filter. destination_ip
    // and source_port are filled, though renderJson() shows neither for a receiver.
    TransportLeg leg;
    leg.destination_ip = QString::fromLatin1(kAuto);
    leg.source_port = QString::fromLatin1(kAuto);
    leg.interface_ip = QString::fromLatin1(kAuto);
    leg.destination_port = QString::fromLatin1(kAuto);
    return leg;
}

bool TransportLeg::operator==(const TransportLeg& o) const
{
    // Texts are compared as stored, so "auto" differs from the address it resolves to, and a
    // missing value differs from an empty one.
    return destination_ip == o.destination_ip && source_port == o.source_port && source_ip == o.source_ip &&
           multicast_ip == o.multicast_ip && interface_ip == o.interface_ip &&
           destination_port == o.destination_port && rtp_enabled == o.rtp_enabled;
}

bool taiStringToNs(const QString& text, uint64_t* ns)
{
    // Both sides of the colon need digits, so ":5" and "5:" are refused, and a second colon fails
    // the digit test below. The right side counts nanoseconds and is no decimal fraction: "10:5"
    // is 10000000005 ns.
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == text.size() - 1)
        return false;
    uint64_t seconds = 0;
    uint64_t nanos = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (i == colon)
            continue;
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        const unsigned digit = c.unicode() - '0';
        uint64_t& part = i < colon ? seconds : nanos;
        // Tested before multiplying, since an unsigned overflow would wrap silently into a small
        // time that looks valid.
        if (part > (UINT64_MAX - digit) / 10)
            return false;
        part = part * 10 + digit;
    }
    // "1:1000000000" is refused, not carried into the seconds. The second test keeps the final sum
    // within 64 bits, and `ns` is written on success alone.
    if (nanos >= kNsPerSecond || seconds > (UINT64_MAX - nanos) / kNsPerSecond)
        return false;
    *ns = seconds * kNsPerSecond + nanos;
    return true;
}

QString taiNsToString(uint64_t ns)
{
    // The nanoseconds are not padded: 10000000005 gives "10:5", which taiStringToNs() reads back
    // to the same number.
    return QStringLiteral("%1:%2").arg(ns / kNsPerSecond).arg(ns % kNsPerSecond);
}

Transport::Transport(HWInterface* hwInterface, const QString& id, QObject* parent)
    : QObject(parent), hw(hwInterface), resourceId(id)
{
    // The kind is settled here, so the resource must be findable under this id when the Transport
    // is made. Otherwise the object acts as a receiver and, as streamOf() fails too, keeps default
    // legs and no card values.
    Resource* r = Resource::findById(resourceId);
    isSender = r && r->getType() == ResourceType::Sender;
    for (auto& leg : d.legs)
        leg = isSender ? TransportLeg::forSender() : TransportLeg::forReceiver();
    int card = 0, stream = 0, format = 0;
    if (!streamOf(&card, &stream, &format))
        return;
    if (isSender) {
        for (int i = 0; i < 2; ++i) {
            hw->getStreamParams(card, stream, format, i, d.cardSourceIp[i], d.cardSourcePort[i],
                                d.cardDestinationIp[i], d.cardDestinationPort[i], d.cardLegEnabled[i]);
        }
        // Two paths means that both links are enabled; one enabled link, whichever it is, makes a
        // single path.
        d.dualPath = d.cardLegEnabled[0] && d.cardLegEnabled[1];
    } else {
        // A receiver has one leg, as its constraints and interface bindings
        // say, whatever the card's two receive links hold.
        cardReceiveKnown = hw->getReceiveParams(card, stream, format, d.cardDestinationIp[0],
                                                d.cardDestinationPort[0], d.cardLegEnabled[0]);
    }
    int packetTime = 0;
    hw->getAudioFormat(card, stream, d.audioChannels, packetTime);
    d.videoFormat = int(hw->getVideoFormat(card, stream));
}

Transport::~Transport() = default;

bool Transport::streamOf(int* card, int* stream, int* format) const
{
    // Looked up on each call, with no pointer kept, so a resource that can no longer be found
    // gives false. The outputs are then left as they were, and callers skip their work with the
    // card.
    Resource* r = Resource::findById(resourceId);
    if (!r || !hw)
        return false;
    *card = r->getChannel();
    *stream = r->getIndex();
    *format = int(r->getFormat());
    return true;
}

QString Transport::toJson() const
{
    return QString::fromUtf8(renderJson());
}

QByteArray Transport::jsonBytes() const
{
    // Goes through the cache, while toJson() renders anew on each call. Cached bytes would go
    // stale if a field shown in renderJson() changed without json.drop().
    return json.get([this] { return renderJson(); });
}

QByteArray Transport::renderJson() const
{
    QJsonObject activation;
    activation.insert(QStringLiteral("activation_time"), textOrNull(d.activationTime));
    activation.insert(QStringLiteral("mode"), textOrNull(d.mode));
    activation.insert(QStringLiteral("requested_time"), textOrNull(d.requestedTime));

    QJsonArray params;
    // `d` holds two legs in either case; the second is left out of the JSON for a single path.
    const int legCount = d.dualPath ? 2 : 1;
    for (int i = 0; i < legCount; ++i) {
        const TransportLeg& leg = d.legs[i];
        QJsonObject o;
        if (isSender) {
            o.insert(QStringLiteral("destination_ip"), leg.destination_ip.value_or(QString()));
            o.insert(QStringLiteral("destination_port"), portJson(leg.destination_port));
            o.insert(QStringLiteral("rtp_enabled"), leg.rtp_enabled);
            o.insert(QStringLiteral("source_ip"), leg.source_ip.value_or(QString()));
            o.insert(QStringLiteral("source_port"), portJson(leg.source_port));
        } else {
            o.insert(QStringLiteral("destination_port"), portJson(leg.destination_port));
            o.insert(QStringLiteral("interface_ip"), leg.interface_ip.value_or(QString()));
            // These two keep null for a receiver, where null says that no address or no source
            // filter is set. interface_ip falls back to an empty text instead.
            o.insert(QStringLiteral("multicast_ip"), textOrNull(leg.multicast_ip));
            o.insert(QStringLiteral("rtp_enabled"), leg.rtp_enabled);
            o.insert(QStringLiteral("source_ip"), textOrNull(leg.source_ip));
        }
        params.append(o);
    }

    QJsonObject root;
    root.insert(QStringLiteral("activation"), activation);
    root.insert(QStringLiteral("master_enable"), d.masterEnable);
    if (isSender) {
        root.insert(QStringLiteral("receiver_id"), textOrNull(d.receiverId));
    } else {
        root.insert(QStringLiteral("sender_id"), textOrNull(d.senderId));
        QJsonObject file;
        file.insert(QStringLiteral("data"), textOrNull(d.transportFileData));
        file.insert(QStringLiteral("type"), textOrNull(d.transportFileType));
        root.insert(QStringLiteral("transport_file"), file);
    }
    root.insert(QStringLiteral("transport_params"), params);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void Transport::clearActivation()
{
    // Without a mode isImmediate() and isDue() both answer false, so a cleared schedule cannot
    // fire. Legs, ids and master_enable stay as they are.
    json.drop();
    d.mode.reset();
    d.requestedTime.reset();
    d.activationTime.reset();
    d.activationNs = 0;
}

bool Transport::refreshFromCard()
{
    readCard();
    return applyCard();
}

void Transport::readCard()
{
    // A blank answer first, so nothing of an earlier reading survives when the lookup fails. This
    // step leaves `d` alone and applyCard() asks the card nothing, so reading and changing state
    // can happen at separate moments.
    read = CardAnswers();
    int card = 0, stream = 0, format = 0;
    if (!streamOf(&card, &stream, &format))
        return;
    if (!isSender) {
        // For a receiver the result of the reading decides `valid`; after a failed one applyCard()
        // does nothing and the last known values stay.
        read.valid = hw->getReceiveParams(card, stream, format, read.destinationIp[0], read.destinationPort[0],
                                          read.legEnabled[0]);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        hw->getStreamParams(card, stream, format, i, read.sourceIp[i], read.sourcePort[i], read.destinationIp[i],
                            read.destinationPort[i], read.legEnabled[i]);
    }
    int packetTime = 0;
    hw->getAudioFormat(card, stream, read.audioChannels, packetTime);
    read.videoFormat = int(hw->getVideoFormat(card, stream));
    read.valid = true;
}

bool Transport::applyCard()
{
    // `valid` is cleared after use, so an answer is applied once; calling again without a new
    // readCard() reports no change.
    if (!read.valid)
        return false;
    json.drop();
    bool changed = false;
    // A receiver takes the first link's values and returns from this branch. Path count, audio
    // channels, video format and the built SDP are refreshed for senders.
    if (!isSender) {
        changed = read.destinationIp[0] != d.cardDestinationIp[0] ||
                  read.destinationPort[0] != d.cardDestinationPort[0] || read.legEnabled[0] != d.cardLegEnabled[0];
        d.cardDestinationIp[0] = read.destinationIp[0];
        d.cardDestinationPort[0] = read.destinationPort[0];
        d.cardLegEnabled[0] = read.legEnabled[0];
        cardReceiveKnown = true;
        read.valid = false;
        return changed;
    }
    for (int i = 0; i < 2; ++i) {
        if (read.sourceIp[i] != d.cardSourceIp[i] || read.sourcePort[i] != d.cardSourcePort[i] ||
            read.destinationIp[i] != d.cardDestinationIp[i] || read.destinationPort[i] != d.cardDestinationPort[i] ||
            read.legEnabled[i] != d.cardLegEnabled[i]) {
            d.cardSourceIp[i] = read.sourceIp[i];
            d.cardSourcePort[i] = read.sourcePort[i];
            d.cardDestinationIp[i] = read.destinationIp[i];
            d.cardDestinationPort[i] = read.destinationPort[i];
            d.cardLegEnabled[i] = read.legEnabled[i];
            changed = true;
        }
    }
    // Worked out again from the links at each applied reading, which also replaces the two-path
    // value that activateFrom() may have set while one link was off.
    const bool dual = isSender && d.cardLegEnabled[0] && d.cardLegEnabled[1];
    if (dual != d.dualPath) {
        d.dualPath = dual;
        changed = true;
    }
    if (read.audioChannels != d.audioChannels) {
        d.audioChannels = read.audioChannels;
        changed = true;
    }
    if (read.videoFormat != d.videoFormat) {
        d.videoFormat = read.videoFormat;
        changed = true;
    }
    read.valid = false;
    // The sender's SDP describes the stream as it was; dropping it makes getTransportFile() build
    // a new one on the next request.
    if (changed)
        d.senderSdp.reset();
    return changed;
}

bool Transport::parsePatch(const QString& body, bool* activationRequested)
{
    *activationRequested = false;
    // The same bytes are checked and then parsed. A refusal in this method leaves `d` and the
    // cached JSON untouched.
    const QByteArray bytes = body.toUtf8();
    // Before Qt's reader: it leaks on a repeated member name.
    const QString why = PatchCheck::bodyError(bytes);
    if (!why.isEmpty())
        return refuse(why);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) {
        APP_LOG(AppLog::Debug, QStringLiteral("error parsing json data"));
        return refuse(QStringLiteral("body: not a JSON object"));
    }
    return parsePatchJson(doc.object(), activationRequested);
}

bool Transport::parsePatchJson(const QJsonObject& obj, bool* activationRequested)
{
    *activationRequested = false;
    refusal.clear();
    // What the schemas allow, merged with the constraints this resource serves now, and what
    // the card can hold, is checked whole before anything is taken.
    const QJsonArray constraints = constraintsNow();
    QString why = PatchCheck::stageError(obj, isSender, constraints);
    if (why.isEmpty() && !isSender)
        why = transportFileError(obj, constraints);
    // The parser that normally sets the flag is not reached on this path, so it is set here: the
    // caller learns that an activation was asked for even though the body is refused.
    if (!why.isEmpty()) {
        *activationRequested = obj.contains(QLatin1String("activation"));
        return refuse(why);
    }
    json.drop();
    // A rejected PATCH must leave no trace: apply to the live state, put the
    // saved copy back on failure.
    const State saved = d;
    const bool ok = isSender ? parseSenderPatch(obj, activationRequested)
                             : parseReceiverPatch(obj, activationRequested);
    if (!ok) {
        d = saved;
        // parseActivation() states its own reason through refuse(). Parsers that just return false
        // get this general text.
        if (refusal.isEmpty())
            refusal = QStringLiteral("parameters refused");
    }
    return ok;
}

bool Transport::checkPatch(const QString& body)
{
    // Runs the real PATCH path and puts `d` back even after success, so a check follows the same
    // rules as a PATCH. `refusal` is not put back and holds the reason after a failure.
    const State before = d;
    bool activationRequested = false;
    const bool ok = parsePatch(body, &activationRequested);
    d = before;
    json.drop();
    return ok;
}

bool Transport::refuse(const QString& why)
{
    refusal = why;
    return false;
}

QJsonArray Transport::constraintsNow() const
{
    Resource* r = Resource::findById(resourceId);
    // A resource that is not found gives an empty array, which the checks see as no legs.
    return r ? QJsonDocument::fromJson(r->constraintsJson().toUtf8()).array() : QJsonArray();
}

QString Transport::transportFileError(const QJsonObject& obj, const QJsonArray& constraints) const
{
    if (!obj.contains(QLatin1String("transport_file")))
        return QString();
    const QJsonObject file = obj.value(QLatin1String("transport_file")).toObject();
    const QJsonValue type = file.value(QLatin1String("type"));
    if (type.isString() && type.toString() != QLatin1String("application/sdp"))
        return QStringLiteral("transport_file.type: \"%1\" is not application/sdp, the one file type this node takes")
            .arg(type.toString().left(64));
    const QJsonValue data = file.value(QLatin1String("data"));
    // An empty file is no file.
    if (!data.isString() || data.toString().isEmpty())
        return QString();
    // Data may come without a type when one is already staged. A type member in the body takes
    // precedence, so an explicit null there counts as no type and the data is refused.
    const OptText typeTaken = file.contains(QLatin1String("type")) ? memberText(type) : d.transportFileType;
    if (!typeTaken)
        return QStringLiteral("transport_file.type: must be application/sdp when data is given");
    const QString sdp = data.toString();
    // The order matters: control characters are ruled out first, then bad ports and addresses,
    // then what this receiver cannot take. The leg values further down are read from a text that
    // passed all three.
    QString why = sdpControlError(sdp);
    if (why.isEmpty())
        why = sdpValuesError(sdp);
    if (!why.isEmpty())
        return why;
    Resource* r = Resource::findById(resourceId);
    const QList<SdpSection> sections = sdpSections(sdp);
    why = sdpMediaError(sdp, sections, r ? r->getFormat() : ResourceFormat::None, constraints.size());
    if (!why.isEmpty())
        return why;
    // What the file puts into the legs meets their constraints as a PATCH of the values would.
    TransportLeg legs[2];
    readSdpLegs(sdp, legs);
    // The address goes in as text and the port as a number, so the constraint check that serves a
    // PATCH fits here too. What the file does not give is left out of the leg.
    for (int i = 0; i < constraints.size() && i < 2; ++i) {
        QJsonObject leg;
        if (legs[i].multicast_ip)
            leg.insert(QStringLiteral("multicast_ip"), *legs[i].multicast_ip);
        if (legs[i].destination_port)
            leg.insert(QStringLiteral("destination_port"), portNumber(legs[i].destination_port));
        why = PatchCheck::legConstraintsError(QStringLiteral("transport_file.data: transport_params[%1]").arg(i), leg,
                                              constraints.at(i).toObject());
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

void Transport::readSdpLegs(const QString& sdp, TransportLeg* legs) const
{
    // Fields the SDP has no value for are left alone. The source comes from a section's source
    // filter and not from parseSdp(), whose source is the origin line: that names the host that
    // created the session, which need not be the address that sends.
    const QList<SdpSection> sections = sdpSections(sdp);
    if (isDupGroup(sdp)) {
        QStringList sources, destinations, ports;
        if (!parseDupSdp(sdp, &sources, &destinations, &ports))
            return;
        // A receiver has one leg per leg of its constraints: the first sections fill them.
        for (int i = 0; i < 2; ++i) {
            if (i < destinations.size())
                legs[i].multicast_ip = destinations[i];
            if (i < ports.size())
                legs[i].destination_port = ports[i];
            if (i < sections.size() && !sections[i].filter.source.isEmpty())
                legs[i].source_ip = sections[i].filter.source;
        }
        return;
    }
    // A multi-stream group takes this path as well, so leg 0 gets the address and port of the
    // first video section.
    QString source, destination, port;
    parseSdp(sdp, &source, &destination, &port);
    if (!destination.isNull())
        legs[0].multicast_ip = destination;
    if (!port.isNull())
        legs[0].destination_port = port;
    // The source the card filters on, as it reads the file; none: any source.
    if (!sections.isEmpty() && !sections[0].filter.source.isEmpty())
        legs[0].source_ip = sections[0].filter.source;
}

int Transport::constraintLegs() const
{
    Resource* r = Resource::findById(resourceId);
    // The cast relies on senders and receivers being Connectables, so the type has to be tested
    // before it. For a missing resource or another type the answer is 2, the size of the leg
    // arrays.
    if (r && (r->getType() == ResourceType::Sender || r->getType() == ResourceType::Receiver))
        return static_cast<Connectable*>(r)->isDualPath() ? 2 : 1;
    return 2;
}

namespace {
// True when the body's transport_params give a value to a leg.
bool setsLegValues(const QJsonObject& body)
{
    // A list of empty objects, [{}, {}], says nothing about the legs and gives false, so
    // parseReceiverPatch() keeps the staged file.
    for (const QJsonValue& leg : body.value(QLatin1String("transport_params")).toArray()) {
        if (!leg.toObject().isEmpty())
            return true;
    }
    return false;
}
}  // namespace

bool Transport::parseReceiverPatch(const QJsonObject& obj, bool* activationRequested)
{
    // Each member taken is removed from this copy, and parseCommonMembers() refuses the body if
    // something is left over. The file goes first so that transport_params in the same body
    // override the values read from it.
    QJsonObject rest = obj;
    if (rest.contains(QLatin1String("transport_file"))) {
        const QJsonObject file = rest.value(QLatin1String("transport_file")).toObject();
        if (file.contains(QLatin1String("type")))
            d.transportFileType = memberText(file.value(QLatin1String("type")));
        if (file.contains(QLatin1String("data"))) {
            // Null data clears the staged file but leaves the legs alone, as there is no text to
            // read values from.
            d.transportFileData = memberText(file.value(QLatin1String("data")));
            const QString sdp = d.transportFileData.value_or(QString());
            if (!sdp.isEmpty()) {
                // Checked whole before: each leg the constraints list has its section.
                TransportLeg fromSdp[2];
                readSdpLegs(sdp, fromSdp);
                for (int i = 0; i < constraintLegs(); ++i) {
                    if (fromSdp[i].multicast_ip)
                        d.legs[i].multicast_ip = fromSdp[i].multicast_ip;
                    if (fromSdp[i].destination_port)
                        d.legs[i].destination_port = fromSdp[i].destination_port;
                    // Assigned without a test, unlike the two fields above: a file with no source
                    // filter has to clear a source staged earlier, or the receiver would go on
                    // filtering on the old one.
                    d.legs[i].source_ip = fromSdp[i].source_ip;
                }
            }
        }
        rest.remove(QLatin1String("transport_file"));
    } else if (setsLegValues(rest)) {
        // Values of its own: a file staged before no longer describes what is staged, and must
        // not be what a restart brings back after this is activated.
        d.transportFileData.reset();
        d.transportFileType.reset();
    }
    if (!takeText(rest, "sender_id", true, &d.senderId))
        return false;
    rest.remove(QLatin1String("sender_id"));
    return parseCommonMembers(rest, activationRequested);
}

bool Transport::parseSenderPatch(const QJsonObject& obj, bool* activationRequested)
{
    QJsonObject rest = obj;
    if (!takeText(rest, "receiver_id", true, &d.receiverId))
        return false;
    rest.remove(QLatin1String("receiver_id"));
    return parseCommonMembers(rest, activationRequested);
}

// The members both kinds share, in their order of application; true when
// they were taken and nothing else is left in `rest`.
bool Transport::parseCommonMembers(QJsonObject& rest, bool* activationRequested)
{
    // A member of the wrong JSON type refuses the body; the caller rolls back.
    if (!takeBool(rest, "master_enable", &d.masterEnable))
        return false;
    rest.remove(QLatin1String("master_enable"));
    // The flag is set before the activation is parsed, so the caller still sees that one was asked
    // for when parsing fails.
    if (rest.contains(QLatin1String("activation"))) {
        *activationRequested = true;
        const QJsonValue activation = rest.value(QLatin1String("activation"));
        if (!activation.isObject() || !parseActivation(activation.toObject()))
            return false;
        rest.remove(QLatin1String("activation"));
    }
    if (rest.contains(QLatin1String("transport_params"))) {
        const QJsonValue params = rest.value(QLatin1String("transport_params"));
        if (!params.isArray())
            return false;
        const QJsonArray legs = params.toArray();
        // Legs are matched by position. An empty object changes nothing, so [{}, {"rtp_enabled":
        // false}] edits the second leg alone. Entries past the second are not read here.
        for (int i = 0; i < 2 && i < legs.size(); ++i) {
            if (!legs.at(i).isObject())
                return false;
            const QJsonObject leg = legs.at(i).toObject();
            if (!(isSender ? parseSenderLeg(d.legs[i], leg) : parseReceiverLeg(d.legs[i], leg)))
                return false;
        }
        rest.remove(QLatin1String("transport_params"));
    }
    // The callers have removed their own members by now, so whatever remains is a name this kind
    // of resource does not take.
    return rest.isEmpty();
}

bool Transport::parseReceiverLeg(TransportLeg& leg, const QJsonObject& obj)
{
    // A null source is taken: the receiver then filters on no source, and the card is told so.
    if (!takeText(obj, "source_ip", true, &leg.source_ip) ||
        !takeText(obj, "multicast_ip", false, &leg.multicast_ip) ||
        !takeText(obj, "interface_ip", true, &leg.interface_ip))
        return false;
    if (obj.contains(QLatin1String("destination_port")) &&
        !memberPort(obj.value(QLatin1String("destination_port")), false, &leg.destination_port))
        return false;
    return takeBool(obj, "rtp_enabled", &leg.rtp_enabled);
}

bool Transport::parseSenderLeg(TransportLeg& leg, const QJsonObject& obj)
{
    // Unlike a receiver's multicast_ip, a sender's addresses accept "" and null. renderJson()
    // shows both as an empty text, and resolveSenderLeg() then empties the matching card value.
    if (!takeText(obj, "source_ip", true, &leg.source_ip) ||
        !takeText(obj, "destination_ip", true, &leg.destination_ip))
        return false;
    if (obj.contains(QLatin1String("source_port")) &&
        !memberPort(obj.value(QLatin1String("source_port")), true, &leg.source_port))
        return false;
    if (obj.contains(QLatin1String("destination_port")) &&
        !memberPort(obj.value(QLatin1String("destination_port")), true, &leg.destination_port))
        return false;
    return takeBool(obj, "rtp_enabled", &leg.rtp_enabled);
}

bool Transport::parseActivation(const QJsonObject& obj)
{
    // Clears what an earlier request left before the new one is read. A body without "mode" keeps
    // the staged mode, while a null mode removes it.
    d.activationNs = 0;
    d.requestedTime.reset();
    if (obj.contains(QLatin1String("mode")))
        d.mode = memberText(obj.value(QLatin1String("mode")));
    // No mode cancels: nothing of a schedule is left in staged.
    if (!d.mode)
        d.activationTime.reset();
    const bool relative = d.mode && *d.mode == QLatin1String(kRelative);
    const bool absolute = d.mode && *d.mode == QLatin1String(kAbsolute);
    const OptText requestedText = memberText(obj.value(QLatin1String("requested_time")));
    // The mode may be the one staged before: the body alone cannot tell.
    if ((relative || absolute) && !requestedText)
        return refuse(QStringLiteral("activation.requested_time: a scheduled activation needs a "
                                     "seconds:nanoseconds text"));
    if (!requestedText)
        return true;
    // Shown as the card writes times: no leading zeros.
    uint64_t requested = 0;
    const bool time = taiStringToNs(*requestedText, &requested);
    // "05:007" is stored as "5:7". A text that is no time is kept as it came, because outside the
    // scheduled modes nothing is computed from it.
    d.requestedTime = time ? taiNsToString(requested) : requestedText;
    if (!relative && !absolute)
        return true;
    if (!time)
        return refuse(QStringLiteral("activation.requested_time: not a time the card can schedule "
                                     "(nanoseconds below 1000000000, within 64 bits)"));
    if (relative) {
        // Relative times count from the card's clock, not the host's. "5:0" asked for at card time
        // "100:20" gives activationNs 105000000020 and activationTime "105:20", while
        // requestedTime stays "5:0".
        uint64_t now = 0;
        if (!hw || !taiStringToNs(hw->getTimeStamp(), &now))
            return refuse(QStringLiteral("activation: the card's time could not be read"));
        // Tested by subtraction because the sum could wrap to a small value, which isDue() would
        // take for a time already reached.
        if (requested > UINT64_MAX - now)
            return refuse(QStringLiteral("activation.requested_time: too far past the card's time"));
        d.activationNs = requested + now;
        d.activationTime = taiNsToString(d.activationNs);
    } else {
        d.activationNs = requested;
        d.activationTime = d.requestedTime;
    }
    return true;
}

bool Transport::isImmediate() const
{
    return d.mode && *d.mode == QLatin1String(kImmediate);
}

bool Transport::isDue() const
{
    if (!d.mode || (*d.mode != QLatin1String(kRelative) && *d.mode != QLatin1String(kAbsolute)))
        return false;
    uint64_t now = 0;
    // An unreadable clock counts as not yet due. The schedule stays in place, and since the
    // comparison below is >=, a later call still finds it due after the exact moment has passed.
    if (!hw || !taiStringToNs(hw->getTimeStamp(), &now))
        return false;
    return now >= d.activationNs;
}

void Transport::activateFrom(Transport* staged)
{
    json.drop();
    staged->json.drop();
    // The stamp goes into the staged side first, so both sides show the same activation time after
    // the copy below. Scheduled modes keep the time parseActivation() worked out.
    if (staged->isImmediate() && hw)
        staged->d.activationTime = hw->getTimeStamp();
    d.masterEnable = staged->d.masterEnable;
    d.mode = staged->d.mode;
    d.activationTime = staged->d.activationTime;
    // A scheduled activation shows the time it was asked for, so a controller
    // can tell its request is the one carried out; an immediate one has none.
    const bool scheduled = d.mode && (*d.mode == QLatin1String(kRelative) || *d.mode == QLatin1String(kAbsolute));
    d.requestedTime = scheduled ? staged->d.requestedTime : std::nullopt;
    if (isSender) {
        d.receiverId = staged->d.receiverId;
        // Both legs when the constraints list both, though a link the card was left with is
        // off: the card writes the links the stream is configured for.
        if (!d.dualPath && constraintLegs() == 2)
            d.dualPath = true;
        if (d.dualPath) {
            resolveSenderLeg(d.legs[0], staged->d.legs[0], 0);
            resolveSenderLeg(d.legs[1], staged->d.legs[1], 1);
        } else {
            // A single path uses leg 0 but may run over either link. When link 0 is off, link 1's
            // card values fill in "auto" and take over the explicit values.
            resolveSenderLeg(d.legs[0], staged->d.legs[0], d.cardLegEnabled[0] ? 0 : 1);
        }
        // resolveSenderLeg() may have rewritten the card values, so an SDP built earlier can no
        // longer be relied on.
        d.senderSdp.reset();
    } else {
        d.senderId = staged->d.senderId;
        d.transportFileData = staged->d.transportFileData;
        d.transportFileType = staged->d.transportFileType;
        resolveReceiverLeg(d.legs[0], staged->d.legs[0], 0);
        resolveReceiverLeg(d.legs[1], staged->d.legs[1], 1);
    }
}

Transport::State Transport::snapshot() const
{
    // Copies `d` alone: `read`, `refusal` and `cardReceiveKnown` are outside it, and restore()
    // does not bring them back.
    return d;
}

void Transport::restore(const State& state)
{
    json.drop();
    d = state;
}

void Transport::takeCardReceive()
{
    // Until a reading of the receive side has succeeded, the card values in `d` are no answer from
    // the card and must not overwrite the leg.
    if (isSender || !cardReceiveKnown)
        return;
    json.drop();
    TransportLeg& leg = d.legs[0];
    // What the card holds unset (no address, port 0) keeps the resolved
    // value: the API has no text for either.
    const QString& address = d.cardDestinationIp[0];
    if (isIpv4Text(address) && address != QLatin1String("0.0.0.0"))
        leg.multicast_ip = address;
    const int port = portNumber(d.cardDestinationPort[0]);
    if (port >= 1 && port <= 65535)
        leg.destination_port = QString::number(port);
    // Taken without a test, because a disabled link is a real answer, unlike an empty address or
    // port 0.
    leg.rtp_enabled = d.cardLegEnabled[0];
}

void Transport::takeCardLegs()
{
    if (!isSender) {
        takeCardReceive();
        return;
    }
    json.drop();
    const int legs = d.dualPath ? 2 : 1;
    for (int i = 0; i < legs; ++i) {
        // A single-path sender's leg is the link that sends, as activateFrom chose it.
        const int link = d.dualPath ? i : (d.cardLegEnabled[0] ? 0 : 1);
        TransportLeg& leg = d.legs[i];
        // A sender's leg takes the link's texts as they stand, without the tests for unset values
        // that takeCardReceive() makes.
        leg.destination_ip = d.cardDestinationIp[link];
        leg.destination_port = d.cardDestinationPort[link];
        leg.source_ip = d.cardSourceIp[link];
        leg.source_port = d.cardSourcePort[link];
        leg.rtp_enabled = d.cardLegEnabled[link];
    }
}

void Transport::resolveReceiverLeg(TransportLeg& active, const TransportLeg& staged, int index)
{
    active = staged;
    // "auto" becomes the card's own address for this link, and stays "auto" if the stream cannot
    // be looked up. source_ip and multicast_ip are taken as staged, null included.
    if (active.interface_ip && *active.interface_ip == QLatin1String(kAuto)) {
        int card = 0, stream = 0, format = 0;
        if (streamOf(&card, &stream, &format))
            active.interface_ip = hw->getSfpAddress(card, format, stream, index);
    }
    // 5004 is the default RTP port. A receiver's "auto" does not look at the card's present port,
    // as a sender's does.
    if (active.destination_port && *active.destination_port == QLatin1String(kAuto))
        active.destination_port = QStringLiteral("5004");
}

void Transport::resolveSenderLeg(TransportLeg& active, const TransportLeg& staged, int index)
{
    active = staged;
    // "auto" takes the card's value; an explicit value becomes the card's, so
    // the SDP built from the cache shows what was activated.
    auto resolve = [](OptText& value, QString& cache) {
        if (value && *value == QLatin1String(kAuto))
            value = cache;
        else
            cache = value.value_or(QString());
    };
    // With "20000" on the card, a staged "auto" makes the active source port "20000"; a staged
    // "5004" makes the card value "5004" instead. A missing value empties the card value. `d` is
    // changed along the way, so this has to run on the active Transport.
    resolve(active.source_ip, d.cardSourceIp[index]);
    resolve(active.destination_ip, d.cardDestinationIp[index]);
    resolve(active.source_port, d.cardSourcePort[index]);
    resolve(active.destination_port, d.cardDestinationPort[index]);
}

// ---- SDP side ----

int Transport::findSdpLine(const QStringList& lines, int start, const QString& token, QString* remainder)
{
    for (int i = qMax(start, 0); i < lines.size(); ++i) {
        const int pos = lines[i].indexOf(token);
        if (pos >= 0) {
            *remainder = lines[i].mid(pos + token.size() + 1);
            return i;
        }
    }
    return -1;
}

bool Transport::parseSdp(const QString& sdp, QString* sourceIp, QString* destinationIp, QString* port)
{
    QStringList lines;
    const int v = prepareSdp(sdp, &lines);
    if (v < 0)
        return false;
    QString rem;
    const int o = findSdpLine(lines, v, QStringLiteral("o="), &rem);
    if (o < 0)
        return false;
    const QStringList origin = rem.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (origin.size() >= 6 && origin[3] == QLatin1String("IN") && origin[4] == QLatin1String("IP4") &&
        !origin[5].isEmpty())
        *sourceIp = origin[5];

    const int c = findSdpLine(lines, 0, QStringLiteral("c=IN"), &rem);
    // o is not negative here, so this one test rules out both a missing line (-1) and one standing
    // before the origin.
    if (c >= o) {
        const QString addr = connectionAddress(rem);
        if (!addr.isEmpty())
            *destinationIp = addr;
    }

    // Video is looked for first, so in a text with both kinds the video section is read even when
    // audio stands earlier.
    int m = findSdpLine(lines, o, QStringLiteral("m=video"), &rem);
    if (m < 0)
        m = findSdpLine(lines, o, QStringLiteral("m=audio"), &rem);
    if (m < 0)
        return false;
    const QString mediaPort = rem.split(QLatin1Char(' '), Qt::KeepEmptyParts).value(0);
    if (!mediaPort.isEmpty())
        *port = mediaPort;

    // A connection line after the media line replaces the address found above, as a section's
    // address overrides the session's. Without one the earlier address stays.
    if (findSdpLine(lines, m, QStringLiteral("c=IN"), &rem) >= 0) {
        const QString addr = connectionAddress(rem);
        if (!addr.isEmpty())
            *destinationIp = addr;
    }
    return true;
}

bool Transport::isDupGroup(const QString& sdp)
{
    QStringList lines;
    const int v = prepareSdp(sdp, &lines);
    if (v < 0)
        return false;
    QString rem;
    // The first group line after "v=" decides. "a=group:DUP 1 2" leaves "DUP" as its first word;
    // another kind of group, or none, gives false.
    if (findSdpLine(lines, v, QStringLiteral("a=group"), &rem) < 0)
        return false;
    return rem.trimmed().split(QLatin1Char(' '), Qt::KeepEmptyParts).value(0) == QLatin1String("DUP");
}

bool Transport::parseDupSdp(const QString& sdp, QStringList* sourceIps, QStringList* destinationIps,
                            QStringList* ports)
{
    QStringList lines;
    const int v = prepareSdp(sdp, &lines);
    if (v < 0)
        return false;
    QString rem;
    const int group = findSdpLine(lines, v, QStringLiteral("a=group"), &rem);
    if (group < 0)
        return false;
    const QStringList parts = rem.trimmed().split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // Splitting with empty parts kept returns at least one entry, so parts[0] exists even for a
    // bare "a=group:" line.
    if (parts[0] != QLatin1String("DUP") && parts[0] != QLatin1String("MULTI-2SI"))
        return false;
    int start = group;
    // "DUP 1 2" has two tags and so makes two rounds. The tags are not looked up: sections are
    // taken in the order they stand, and `start` moves past each media line to reach the next.
    for (int section = 0; section < parts.size() - 1; ++section) {
        QString source = QStringLiteral("0.0.0.0");
        int m = findSdpLine(lines, start, QStringLiteral("m=video"), &rem);
        if (m < 0)
            m = findSdpLine(lines, start, QStringLiteral("m=audio"), &rem);
        // The lists keep what earlier rounds appended, so a caller has to disregard them after
        // false.
        if (m < 0)
            return false;
        const QString port = rem.split(QLatin1Char(' '), Qt::KeepEmptyParts).value(0);
        if (!port.isEmpty())
            ports->append(port);
        if (findSdpLine(lines, m, QStringLiteral("c=IN"), &rem) >= 0) {
            const QString addr = connectionAddress(rem);
            if (!addr.isEmpty())
                destinationIps->append(addr);
        }
        if (findSdpLine(lines, m, QStringLiteral("a=source-filter:"), &rem) >= 0) {
            const QStringList filter = rem.split(QLatin1Char(' '), Qt::KeepEmptyParts);
            if (filter.size() == 5)
                source = filter[4];
        }
        sourceIps->append(source);
        start = m + 1;
    }
    return true;
}

bool Transport::isIpv4Text(const QString& text)
{
    // Tests the shape, four parts between dots, and not the numbers in them. An empty text or one
    // like "ff3e::1" fails.
    return !text.isEmpty() && text.split(QLatin1Char('.'), Qt::KeepEmptyParts).size() == 4;
}

void Transport::setTransportFile(const QString& sdp)
{
    json.drop();
    // This method stores the file and updates card values, but not `d.legs`; for a sender,
    // takeCardLegs() carries those values into the legs.
    if (isSender) {
        d.senderSdp = sdp;
    } else {
        d.transportFileData = sdp;
        d.transportFileType = QStringLiteral("application/sdp");
    }
    if (isDupGroup(sdp)) {
        QStringList sources, destinations, ports;
        if (!parseDupSdp(sdp, &sources, &destinations, &ports))
            return;
        const int legs = d.dualPath ? 2 : 1;
        for (int i = 0; i < legs; ++i) {
            // Entries are taken by position, and where a list is shorter than the leg count the
            // card value stays as it was.
            if (i < sources.size() && isIpv4Text(sources[i]))
                d.cardSourceIp[i] = sources[i];
            if (i < destinations.size() && isIpv4Text(destinations[i]))
                d.cardDestinationIp[i] = destinations[i];
            if (i < ports.size())
                d.cardDestinationPort[i] = ports[i];
        }
        return;
    }
    QString source, destination, port;
    // The result is not needed: parseSdp() may fail after filling some outputs, and each one that
    // is not null is still taken.
    parseSdp(sdp, &source, &destination, &port);
    if (!source.isNull())
        d.cardSourceIp[0] = source;
    if (!destination.isNull())
        d.cardDestinationIp[0] = destination;
    if (!port.isNull())
        d.cardDestinationPort[0] = port;
}

void Transport::takeUnsubscribe()
{
    json.drop();
    // The legs stay as they are while master_enable goes off. With the file gone,
    // getTransportFile() no longer hands out the SDP of the sender that was left.
    d.senderId.reset();
    d.masterEnable = false;
    d.transportFileData.reset();
    d.transportFileType.reset();
}

QString Transport::buildSenderSdp()
{
    int card = 0, stream = 0, format = 0;
    if (!streamOf(&card, &stream, &format))
        return QString();
    SdpStreamInfo info;
    info.senderId = resourceId;
    info.card = card;
    info.stream = stream;
    for (int i = 0; i < 2; ++i) {
        // The source address is asked from the card at this moment and not taken from
        // cardSourceIp, while destination, port and link state come from `d`. A port that is no
        // number goes in as 0.
        info.sourceIp[i] = hw->getSfpAddress(card, format, stream, i);
        info.destinationIp[i] = d.cardDestinationIp[i];
        info.destinationPort[i] = portNumber(d.cardDestinationPort[i]);
        info.legEnabled[i] = d.cardLegEnabled[i];
    }
    return hw->buildSdp(info);
}

QString Transport::getTransportFile()
{
    if (isSender) {
        // Built on the first request and then reused until something such as applyCard() or
        // activateFrom() drops it. An empty result does not count as built, so the next call tries
        // again.
        if (!d.senderSdp || d.senderSdp->isEmpty())
            d.senderSdp = buildSenderSdp();
        return *d.senderSdp;
    }
    // A receiver hands out its staged data just when the type says SDP; without a type the answer
    // is an empty text, even if data is present.
    if (d.transportFileType && *d.transportFileType == QLatin1String("application/sdp"))
        return d.transportFileData.value_or(QString());
    return QString();
}
