// The harness's fake card must describe a card that could exist: outside
// test suites judge the node through it.
#include "harness/fakecard.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <memory>

#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "support/fakehw.h"
#include "webapitestenv.h"

namespace {

QJsonObject object(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

QJsonArray array(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

// What one media section of a sender's SDP says about its leg.
struct SdpLeg {
    QString port;
    QString connection;
    QString filterDestination;
    QString filterSource;
    QString clock;
};

// The origin address and the sections of `sdp`, in order.
QList<SdpLeg> readSdp(const QString& sdp, QString* origin)
{
    QList<SdpLeg> legs;
    for (const QString& line : sdp.split(QLatin1Char('\n'))) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (line.startsWith(QLatin1String("o=")) && words.size() == 6) {
            *origin = words[5];
        } else if (line.startsWith(QLatin1String("m=")) && words.size() >= 2) {
            legs.append(SdpLeg());
            legs.last().port = words[1];
        } else if (legs.isEmpty()) {
            continue;
        } else if (line.startsWith(QLatin1String("c=IN IP4 ")) && words.size() == 3) {
            legs.last().connection = words[2].section(QLatin1Char('/'), 0, 0);
        } else if (line.startsWith(QLatin1String("a=source-filter: incl IN IP4 ")) && words.size() == 6) {
            legs.last().filterDestination = words[4];
            legs.last().filterSource = words[5];
        } else if (line.startsWith(QLatin1String("a=ts-refclk:"))) {
            legs.last().clock = line;
        }
    }
    return legs;
}

class FakeCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        configureFakeCard(env.fake(), 0, 4, true);
        builtAfterUtcNs = utcNowNs();
        env.fake()->runTaiClock();
        nmos = std::make_unique<Nmos>(nullptr, env.hw(), nullptr);
        nmos->setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
        nmos->init(1);
        nmos->createResources(0, 4, 4, 4, 4, 4, 4);
    }
    void TearDown() override
    {
        nmos.reset();
        Resource::deleteAll();
    }
    QString sfpAddress(const QString& id, int leg)
    {
        const Resource* r = Resource::findById(id);
        return env.hw()->getSfpAddress(r->getChannel(), int(r->getFormat()), r->getIndex(), leg);
    }

    static uint64_t utcNowNs()
    {
        using namespace std::chrono;
        return uint64_t(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
    }

    WebApiTestEnv env;
    std::unique_ptr<Nmos> nmos;
    uint64_t builtAfterUtcNs = 0;  // the node's resources were built after this time
};

// Regression: the SDP's source-filter named the card port while the sender's
// source_ip named another address, which no card can have.
TEST_F(FakeCard, SenderSdpAndTransportParamsAgreeForEveryLeg)
{
    const QStringList senders = nmos->getSenderIds();
    ASSERT_EQ(12, senders.size());
    for (const QString& id : senders) {
        SCOPED_TRACE(id.toStdString());
        const QJsonArray params = object(nmos->getActiveTransport(id)).value("transport_params").toArray();
        const QJsonArray constraints = array(nmos->getConstraints(id));
        QString origin;
        const QList<SdpLeg> sdp = readSdp(nmos->getTransportFile(id), &origin);
        ASSERT_EQ(2, params.size());
        ASSERT_EQ(2, sdp.size());
        ASSERT_EQ(2, constraints.size());
        EXPECT_EQ(params[0].toObject().value("source_ip").toString(), origin);
        for (int leg = 0; leg < 2; ++leg) {
            SCOPED_TRACE(leg);
            const QJsonObject p = params[leg].toObject();
            const QString source = p.value("source_ip").toString();
            EXPECT_EQ(sfpAddress(id, leg), source);
            EXPECT_EQ(source, sdp[leg].filterSource);
            EXPECT_EQ(QJsonArray{source},
                      constraints[leg].toObject().value("source_ip").toObject().value("enum").toArray());
            EXPECT_EQ(p.value("destination_ip").toString(), sdp[leg].connection);
            EXPECT_EQ(p.value("destination_ip").toString(), sdp[leg].filterDestination);
            EXPECT_EQ(QString::number(p.value("destination_port").toInt()), sdp[leg].port);
        }
        // The two legs leave by different ports of the card.
        EXPECT_NE(params[0].toObject().value("source_ip"), params[1].toObject().value("source_ip"));
    }
}

// Regression: receivers rendered two legs where their constraints and
// bindings had one.
TEST_F(FakeCard, ReceiversListenOnTheirLegsCardPorts)
{
    for (const QString& id : nmos->getReceiverIds()) {
        SCOPED_TRACE(id.toStdString());
        const QJsonArray params = object(nmos->getActiveTransport(id)).value("transport_params").toArray();
        const QJsonArray staged = object(nmos->getStagedTransport(id)).value("transport_params").toArray();
        const QJsonArray constraints = array(nmos->getConstraints(id));
        const QJsonArray bindings = object(nmos->getResourceJson(id, 13)).value("interface_bindings").toArray();
        ASSERT_EQ(1, params.size());
        ASSERT_EQ(1, staged.size());
        ASSERT_EQ(1, constraints.size());
        ASSERT_EQ(1, bindings.size());
        const QString address = params[0].toObject().value("interface_ip").toString();
        EXPECT_EQ(sfpAddress(id, 0), address);
        EXPECT_EQ(QJsonArray{address}, constraints[0].toObject().value("interface_ip").toObject().value("enum").toArray());
    }
}

// The Node's clock and every SDP name one grandmaster: lower case in IS-04,
// upper case in SDP.
TEST_F(FakeCard, NodeClockAndSdpNameTheSameGrandmaster)
{
    const QJsonArray clocks = object(nmos->getResourceJson(nmos->getNodeId(), 13)).value("clocks").toArray();
    ASSERT_EQ(1, clocks.size());
    const QString gmid = clocks[0].toObject().value("gmid").toString();
    EXPECT_EQ(23, gmid.size());
    EXPECT_EQ(gmid.toLower(), gmid);
    env.fake()->setPtpDomain(93);
    const QString line = QStringLiteral("a=ts-refclk:ptp=IEEE1588-2008:") + gmid.toUpper() + QStringLiteral(":93");
    for (const QString& id : nmos->getSenderIds()) {
        SCOPED_TRACE(id.toStdString());
        QString origin;
        for (const SdpLeg& leg : readSdp(nmos->getTransportFile(id), &origin))
            EXPECT_EQ(line, leg.clock);
    }
}

TEST_F(FakeCard, TimesAreTaiFromAMovingClock)
{
    const uint64_t utcBeforeNs = utcNowNs();
    const uint64_t first = env.hw()->getTimeNs();
    const uint64_t utcAfterNs = utcNowNs();
    // TAI is 37 s ahead of UTC.
    EXPECT_GE(first, utcBeforeNs + 37000000000ull);
    EXPECT_LE(first, utcAfterNs + 37000000000ull);
    uint64_t later = first;
    for (int i = 0; i < 1000000 && later == first; ++i)
        later = env.hw()->getTimeNs();
    EXPECT_GT(later, first);
    // Resource versions come from that clock, read while the fixture built the node (a second
    // may have begun since).
    const QString version = Resource::findById(nmos->getNodeId())->getVersion();
    const unsigned long long seconds = version.section(QLatin1Char(':'), 0, 0).toULongLong();
    EXPECT_GE(seconds, builtAfterUtcNs / 1000000000ull + 37);
    EXPECT_LE(seconds, utcBeforeNs / 1000000000ull + 37);
}

}  // namespace
