// libFuzzer entry: built only with clang (see vyx_add_fuzz_target). The
// node's reading of an SDP transport file: the narrow readers and a
// receiver's stored file.
#include <cstddef>
#include <cstdint>

#include <QJsonDocument>

#include "nmos/receiver.h"
#include "nmos/transport.h"
#include "tests/base/fuzzcheck.h"
#include "tests/nmos/webapitestenv.h"

namespace {

// The fake card with both legs of the receiver's stream enabled, so a DUP
// file reaches both.
struct Card {
    WebApiTestEnv env;
    Receiver* receiver = nullptr;  // kept for the life of the process
};

HWInterface* hardware()
{
    static Card* card = [] {
        auto* c = new Card;
        c->env.setLeg(0, 1, 1, 0, "192.168.10.5", "5000", "239.10.0.1", "5010", true);
        c->env.setLeg(0, 1, 1, 1, "192.168.11.5", "5001", "239.11.0.1", "5011", true);
        c->receiver = new Receiver(QStringLiteral("Video Receiver"), QStringLiteral("rx-1"), ResourceFormat::Video,
                                   QStringLiteral("dev"), 1, 0, c->env.hw());
        return c;
    }();
    return card->env.hw();
}

// A value the readers took must stand in the file (lines without their CRs),
// on one line and as one field.
bool fromInput(const QString& value, const QString& stripped)
{
    return !value.isEmpty() && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char(' ')) &&
           stripped.contains(value);
}

// Fields that can be written into a line of our own and read back as they
// are: every token the readers look for has an "=".
bool plain(const QString& value)
{
    return !value.contains(QLatin1Char('='));
}

QString singleSdp(const QString& source, const QString& destination, const QString& port)
{
    QString s = QStringLiteral("v=0\n");
    s += source.isNull() ? QStringLiteral("o=- 1 1 IN IP6 ::1\n") : QStringLiteral("o=- 1 1 IN IP4 %1\n").arg(source);
    s += QStringLiteral("s=x\n");
    if (!destination.isNull())
        s += QStringLiteral("c=IN IP4 %1/32\n").arg(destination);
    s += QStringLiteral("t=0 0\nm=video %1 RTP/AVP 96\n").arg(port);
    return s;
}

QString dupSdp(const QStringList& sources, const QStringList& destinations, const QStringList& ports)
{
    QString s = QStringLiteral("v=0\no=- 1 1 IN IP4 10.0.0.5\ns=x\nt=0 0\na=group:DUP");
    for (int i = 0; i < sources.size(); ++i)
        s += QStringLiteral(" %1").arg(i + 1);
    s += QLatin1Char('\n');
    for (int i = 0; i < sources.size(); ++i) {
        s += QStringLiteral("m=video %1 RTP/AVP 96\nc=IN IP4 %2/32\na=source-filter: incl IN IP4 %2 %3\n")
                 .arg(ports[i], destinations[i], sources[i]);
    }
    return s;
}

void checkSingle(const QString& sdp, const QString& stripped)
{
    QString source, destination, port;
    const bool ok = Transport::parseSdp(sdp, &source, &destination, &port);
    for (const QString* v : {&source, &destination, &port})
        VYX_FUZZ_CHECK(v->isNull() || fromInput(*v, stripped));
    VYX_FUZZ_CHECK(!destination.contains(QLatin1Char('/')));
    if (!ok || !plain(source) || !plain(destination) || !plain(port))
        return;
    // What it read, written back and read again, gives the same.
    QString source2, destination2, port2;
    VYX_FUZZ_CHECK(Transport::parseSdp(singleSdp(source, destination, port), &source2, &destination2, &port2));
    VYX_FUZZ_CHECK(source2 == source && source2.isNull() == source.isNull());
    VYX_FUZZ_CHECK(destination2 == destination && destination2.isNull() == destination.isNull());
    VYX_FUZZ_CHECK(port2 == port && port2.isNull() == port.isNull());
}

// Returns whether the file is a DUP group the reader refused.
bool checkDup(const QString& sdp, const QString& stripped)
{
    const bool dup = Transport::isDupGroup(sdp);
    QStringList sources, destinations, ports;
    const bool ok = Transport::parseDupSdp(sdp, &sources, &destinations, &ports);
    if (!ok)
        return dup;
    VYX_FUZZ_CHECK(ports.size() <= sources.size() && destinations.size() <= sources.size());
    // A filter line ending in a space gives an empty source.
    for (const QString& v : sources)
        VYX_FUZZ_CHECK(v == QLatin1String("0.0.0.0") || v.isEmpty() || fromInput(v, stripped));
    for (const QStringList* list : {&destinations, &ports}) {
        for (const QString& v : *list)
            VYX_FUZZ_CHECK(fromInput(v, stripped));
    }
    const int n = sources.size();
    if (n == 0 || destinations.size() != n || ports.size() != n)
        return false;
    for (const QStringList* list : {&sources, &destinations, &ports}) {
        for (const QString& v : *list) {
            if (!plain(v))
                return false;
        }
    }
    const QString again = dupSdp(sources, destinations, ports);
    QStringList sources2, destinations2, ports2;
    VYX_FUZZ_CHECK(Transport::isDupGroup(again));
    VYX_FUZZ_CHECK(Transport::parseDupSdp(again, &sources2, &destinations2, &ports2));
    VYX_FUZZ_CHECK(sources2 == sources && destinations2 == destinations && ports2 == ports);
    return false;
}

void checkStored(const QString& sdp, const QString& stripped, bool refusedDup)
{
    Transport t(hardware(), QStringLiteral("rx-1"));
    // A receiver has one leg, whatever the card's receive links.
    VYX_FUZZ_CHECK(!t.isDualPath());
    QString before[2][3];
    TransportLeg legs[2];
    for (int i = 0; i < 2; ++i) {
        before[i][0] = t.cardSourceIp(i);
        before[i][1] = t.cardDestinationIp(i);
        before[i][2] = t.cardDestinationPort(i);
        legs[i] = t.leg(i);
    }
    t.setTransportFile(sdp);
    VYX_FUZZ_CHECK(t.getTransportFile() == sdp);
    for (int i = 0; i < 2; ++i) {
        // The legs themselves never change; a refused DUP file leaves the cache.
        VYX_FUZZ_CHECK(t.leg(i) == legs[i]);
        const QString after[3] = {t.cardSourceIp(i), t.cardDestinationIp(i), t.cardDestinationPort(i)};
        for (int k = 0; k < 3; ++k) {
            if (refusedDup)
                VYX_FUZZ_CHECK(after[k] == before[i][k]);
            else if (after[k] != before[i][k])
                VYX_FUZZ_CHECK(after[k] == QLatin1String("0.0.0.0") || fromInput(after[k], stripped));
        }
    }
    VYX_FUZZ_CHECK(QJsonDocument::fromJson(t.jsonBytes()).isObject());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Transport files arrive inside JSON, as UTF-8 text.
    const QString sdp = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    QString stripped = sdp;
    stripped.remove(QLatin1Char('\r'));
    checkSingle(sdp, stripped);
    const bool refusedDup = checkDup(sdp, stripped);
    checkStored(sdp, stripped, refusedDup);
    return 0;
}
