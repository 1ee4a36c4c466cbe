// The card bridge over the simulated IP card of config/sim/ovra-ip.json (in this process, no
// state file), started as the program starts it: IS-05 activations and receiver targets applied
// directly and through the device settings, read back from the card's registers and the store.

#include "ovrainterface.h"

#include "bridgetestapp.h"
#include "fsyncprobe.h"
#include "logwindow.h"
#include "bridgerecords.h"
#include "r2prefsfixture.h"
#include "tests/base/storetestdb.h"
#include "vyxbase/system/vyxownedfile.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringListModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "libvyxretail/src/ipconfigreceive2110.h"
#include "libvyxretail/src/ipconfigtransmit2110.h"
#include "libvyxretail/src/r2prefs.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "tests/driver/simfixture.h"
#include "vyxqrx4/src/linux/sim/qrx4simmcu.h"
#include "vyxqrx4/src/win/qrx4driverrequests.h"
#include "vyxqrx4/src/win/qrx4requestheader.h"
#include "tests/nmos/support/loopbackhttpserver.h"
#include "tests/nmos/support/nodecalls.h"
#include "usersettings.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/card/qrx4devicescanner.h"
#include "vyxqrx4/src/st2110/qrx4ipv4text.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

namespace {

using F = IpConfig2110Field;

// How a test changes the shipped card before the bridge starts.
struct CardSetup {
    bool agent = false;
    // Receive stream numbers (0-11) whose two receive links are both enabled.
    std::vector<uint32_t> dualReceive;
};

QJsonObject shippedCard()
{
    QFile file(QStringLiteral(VYX_SIM_CONFIG_DIR "/ovra-ip.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject object(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QJsonArray array(const QString& text)
{
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// GET of `path` from 127.0.0.1:`port` as HTTP/1.0, so the body comes whole, not in chunks: the
// status line and the body, empty when nothing answered.
std::pair<QByteArray, QByteArray> httpGet(int port, const QString& path)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + path.toUtf8() + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        reply += socket.readAll();
    reply += socket.readAll();
    const int headEnd = reply.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {};
    return {reply.left(reply.indexOf("\r\n")), reply.mid(headEnd + 4)};
}

class BridgeOverSimCard : public R2PrefsFixture {
protected:
    void SetUp() override
    {
        R2PrefsFixture::SetUp();
        bridgeTestApp();
        clearUserSettings();
    }
    void TearDown() override
    {
        stop();
        window.reset();
    }

    void configure(const CardSetup& setup)
    {
        QJsonObject top = shippedCard();
        top.remove(QStringLiteral("stateFile"));
        QJsonArray cards = top.value(QStringLiteral("cards")).toArray();
        QJsonObject card = cards[0].toObject();
        card[QStringLiteral("readyAfterMs")] = 0;
        card[QStringLiteral("agentRunning")] = setup.agent;
        card[QStringLiteral("everyFrameTaskMode")] = setup.agent ? 1 : 0;
        QJsonObject registers = card.value(QStringLiteral("registers")).toObject();
        for (uint32_t stream : setup.dualReceive) {
            for (uint32_t link = 0; link < 2; ++link) {
                const uint32_t reg = CQRX4St2110Settings::ReceiveRegisterBase(link, stream);
                registers[QStringLiteral("0x%1").arg(reg, 0, 16)] = QStringLiteral("0x1");
            }
        }
        card[QStringLiteral("registers")] = registers;
        cards[0] = card;
        top[QStringLiteral("cards")] = cards;
        std::string error;
        ASSERT_TRUE(QRX4SimDriver::Instance().ConfigureText(
            QJsonDocument(top).toJson(QJsonDocument::Compact).toStdString(), error))
            << error;
    }

    // The bridge's start-up, as the program's first start-up tick runs it.
    void start(const CardSetup& setup = CardSetup(), bool reconfigure = true)
    {
        if (reconfigure)
            configure(setup);
        begin();
        finishStart(setup);
    }
    // Its first tick: the rest comes as the event loop turns.
    void begin()
    {
        if (!window)
            window = std::make_unique<LogWindow>();
        ::testing::internal::CaptureStderr();
        bridge = std::make_unique<OvraInterface>(qApp, nullptr, window.get(), &scanner, 0,
                                                 QStringLiteral("127.0.0.1"));
        // Lines of the cards' threads come over in order, on this one.
        logConnection = QObject::connect(bridge.get(), &HWInterface::newMsg, bridge.get(),
                                         [this](HWInterface::MsgType, const QString& msg, const char*, int) {
                                             logged << msg;
                                         });
        bridge->startupTimeout();
    }
    void finishStart(const CardSetup& setup = CardSetup())
    {
        QElapsedTimer clock;
        clock.start();
        while (!bridge->started() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(bridge->started()) << logged.join(QLatin1Char('\n')).toStdString();
        ASSERT_NE(nullptr, bridge->node());
        // The stored SDPs it wrote back.
        settle();
        nmos = bridge->node();
        if (setup.agent) {
            ASSERT_TRUE(waitForLog(QStringLiteral("Agent is running"), 60000));
        }
    }
    void stop()
    {
        QObject::disconnect(logConnection);
        bridge.reset();
        nmos = nullptr;
        Resource::deleteAll();
    }

    // One poll of every card, as a tick of the poll timer starts it, once it is back.
    void poll()
    {
        bridge->timeout();
        settle();
    }
    // Until what was handed to the cards' threads is back.
    void settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (bridge->cardsBusy() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(bridge->cardsBusy());
    }

    bool waitForLog(const QString& line, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!logged.contains(line)) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return true;
    }

    // The id of the receiver or sender n (from 1) of a format (1 video, 2 audio, 3 anc).
    QString idOf(bool sender, int format, int n) const
    {
        for (const QString& id : sender ? nmos->getSenderIds() : nmos->getReceiverIds()) {
            const int f = nmos->isVideo(id) ? 1 : nmos->isAudio(id) ? 2 : 3;
            if (f == format && nmos->getResourceIndex(id) == n)
                return id;
        }
        return QString();
    }

    // Hands the target to the node and waits until its manifest is applied, refused or dropped.
    void settleTarget(const QString& id, const QString& body)
    {
        QSignalSpy settled(nmos, &Nmos::manifestSettled);
        nmos->setTarget(id, body);
        ASSERT_TRUE(settled.wait(60000)) << logged.join(QLatin1Char('\n')).toStdString();
    }
    int patch(const QString& id, const QJsonObject& body, QString* reply = nullptr)
    {
        QString resp;
        const int code =
            nodecalls::patch(*nmos, id, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), &resp);
        if (reply)
            *reply = resp;
        return code;
    }
    static QJsonObject immediate(QJsonObject body)
    {
        body[QStringLiteral("activation")] = QJsonObject{{"mode", "activate_immediate"}};
        return body;
    }

    // The card as another program sees it.
    struct CardView {
        CardView() : card(0, std::string()), st2110(&card) {}
        QRX4ReceiveStreamSettings receive(uint32_t link, uint32_t stream)
        {
            QRX4ReceiveStreamSettings s;
            s.Reset();
            EXPECT_TRUE(st2110.ReadReceiveStream(link, stream, s));
            return s;
        }
        bool receiveEnabled(uint32_t link, uint32_t stream)
        {
            bool on = false;
            EXPECT_TRUE(st2110.ReadReceiveEnable(link, stream, on));
            return on;
        }
        QRX4TransmitStreamSettings transmit(uint32_t stream)
        {
            QRX4TransmitStreamSettings s;
            s.Reset();
            EXPECT_TRUE(st2110.ReadTransmitStream(stream, s));
            return s;
        }
        bool transmitEnabled(uint32_t stream, int link)
        {
            bool on[2] = {false, false};
            EXPECT_TRUE(st2110.ReadTransmitEnable(stream, on[0], on[1]));
            return on[link];
        }
        CQRX4Card card;
        CQRX4St2110Settings st2110;
    };

    // The bridge's store, read as the agent would. Without `found` the record must be there.
    template <typename Record>
    Record stored(bool (R2Prefs::*get)(Record&, bool), bool* found = nullptr)
    {
        CQRX4Card* card = new CQRX4Card(0, std::string());
        R2Prefs prefs;
        prefs.SetCard(card, card->GetDeviceID(), 0, true);
        Record record;
        const bool there = (prefs.*get)(record, false);
        if (found)
            *found = there;
        else
            EXPECT_TRUE(there);
        return record;
    }

    QJsonObject activeLeg(const QString& id)
    {
        return object(nmos->getActiveTransport(id)).value("transport_params").toArray().at(0).toObject();
    }

    CQRX4DeviceScanner scanner{false};
    std::unique_ptr<LogWindow> window;
    std::unique_ptr<OvraInterface> bridge;
    Nmos* nmos = nullptr;
    QStringList logged;
    QMetaObject::Connection logConnection;
};

const QJsonObject kMoveLeg0{{"transport_params", QJsonArray{QJsonObject{{"multicast_ip", "239.10.5.5"},
                                                                        {"destination_port", 6100}}}}};

struct LegCountCase {
    const char* name;
    std::vector<uint32_t> dualReceive;
};
const LegCountCase kLegCounts[] = {
    {"shipped", {}},
    {"receive_links_both_on", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
};

class BridgeLegCounts : public BridgeOverSimCard, public ::testing::WithParamInterface<LegCountCase> {};

// Regression: with both receive links on, a receiver's staged and active parameters had two legs
// while its constraints and interface bindings had one.
TEST_P(BridgeLegCounts, StagedActiveConstraintsAndBindingsAgree)
{
    CardSetup setup;
    setup.dualReceive = GetParam().dualReceive;
    start(setup);
    QStringList ids = nmos->getSenderIds() + nmos->getReceiverIds();
    ASSERT_EQ(24, ids.size());
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        const int bindings = object(nmos->getResourceJson(id, 13)).value("interface_bindings").toArray().size();
        EXPECT_EQ(bindings, array(nmos->getConstraints(id)).size());
        EXPECT_EQ(bindings, object(nmos->getStagedTransport(id)).value("transport_params").toArray().size());
        EXPECT_EQ(bindings, object(nmos->getActiveTransport(id)).value("transport_params").toArray().size());
        // The shipped card's senders send on both links; every receiver listens on one.
        EXPECT_EQ(nmos->isSender(id) ? 2 : 1, bindings);
    }
}

INSTANTIATE_TEST_SUITE_P(Bridge, BridgeLegCounts, ::testing::ValuesIn(kLegCounts),
                         [](const auto& c) { return std::string(c.param.name); });

// Regression: the SDP files had no PTP domain; the shipped card follows 02-00-5E-FF-FE-8A-10-00
// in domain 127.
TEST_F(BridgeOverSimCard, EveryServedSdpNamesTheCardsGrandmasterAndDomain)
{
    start();
    const QString line = QStringLiteral("a=ts-refclk:ptp=IEEE1588-2008:02-00-5E-FF-FE-8A-10-00:127");
    const QStringList senders = nmos->getSenderIds();
    ASSERT_EQ(12, senders.size());
    for (const QString& id : senders) {
        SCOPED_TRACE(id.toStdString());
        const QStringList lines = nmos->getTransportFile(id).split(QLatin1Char('\n'));
        EXPECT_EQ(2, lines.filter(QStringLiteral("a=ts-refclk:")).size());
        EXPECT_EQ(2, lines.count(line));
    }
    // The Node's clock keeps the IS-04 form: lower case, no domain.
    const QJsonArray clocks = object(nmos->getResourceJson(nmos->getNodeId(), 13)).value("clocks").toArray();
    EXPECT_EQ(QJsonValue("02-00-5e-ff-fe-8a-10-00"), clocks.at(0).toObject().value("gmid"));
}

// Regression: a sender's two-leg SDP put its second leg on the card's active link, and a later
// one-leg PATCH left the card unchanged.
TEST_F(BridgeOverSimCard, DirectReceiverTakesLegZeroOfATwoLegSdpThenAOneLegPatch)
{
    start();
    const QString receiver = idOf(false, 1, 1);
    const QString sdp = nmos->getTransportFile(idOf(true, 1, 2));
    ASSERT_TRUE(sdp.contains(QLatin1String("a=group:DUP 1 2")));
    ASSERT_EQ(200, patch(receiver, immediate({{"transport_file", QJsonObject{{"data", sdp}, {"type", "application/sdp"}}}})));
    CardView card;
    // Neither receive link is on, so link 1 is the active one.
    QRX4ReceiveStreamSettings now = card.receive(0, 0);
    EXPECT_EQ("239.10.1.2", now.destIP);
    EXPECT_EQ(5006u, now.destPort);
    EXPECT_EQ(QJsonValue("239.10.1.2"), activeLeg(receiver).value("multicast_ip"));
    EXPECT_EQ(QJsonValue(5006), activeLeg(receiver).value("destination_port"));

    ASSERT_EQ(200, patch(receiver, immediate(kMoveLeg0)));
    now = card.receive(0, 0);
    EXPECT_EQ("239.10.5.5", now.destIP);
    EXPECT_EQ(6100u, now.destPort);
    EXPECT_EQ(QJsonValue("239.10.5.5"), activeLeg(receiver).value("multicast_ip"));
    EXPECT_EQ(QJsonValue(6100), activeLeg(receiver).value("destination_port"));
}

TEST_F(BridgeOverSimCard, AgentReceiverTakesLegZeroIntoTheReceiveRecordAndLeavesTheCard)
{
    start({true, {}});
    const QString receiver = idOf(false, 2, 1);
    const QString sdp = nmos->getTransportFile(idOf(true, 2, 1));
    CardView card;
    const QRX4ReceiveStreamSettings before = card.receive(0, 4);
    ASSERT_EQ(200, patch(receiver, immediate({{"transport_file", QJsonObject{{"data", sdp}, {"type", "application/sdp"}}}})));
    IpConfigReceiveAudio2110 record = stored(&R2Prefs::GetIpConfigReceiveAudio2110);
    EXPECT_EQ("239.10.2.1", record.addressOf(0, F::DestAddress, 0));
    EXPECT_EQ(5012u, record.value(0, F::DestPort, 0));
    EXPECT_EQ(QJsonValue("239.10.2.1"), activeLeg(receiver).value("multicast_ip"));

    ASSERT_EQ(200, patch(receiver, immediate(kMoveLeg0)));
    record = stored(&R2Prefs::GetIpConfigReceiveAudio2110);
    EXPECT_EQ("239.10.5.5", record.addressOf(0, F::DestAddress, 0));
    EXPECT_EQ(6100u, record.value(0, F::DestPort, 0));
    // The agent applies the record; the bridge leaves the card alone.
    EXPECT_EQ(before.destIP, card.receive(0, 4).destIP);
    EXPECT_EQ(before.destPort, card.receive(0, 4).destPort);
}

TEST_F(BridgeOverSimCard, DirectSenderPatchProgramsTheCardAndAgentOneOnlyTheRecord)
{
    const QJsonObject body{{"transport_params", QJsonArray{QJsonObject{{"destination_ip", "239.10.1.1"},
                                                                       {"destination_port", 7000}},
                                                           QJsonObject{{"destination_ip", "239.20.1.1"},
                                                                       {"destination_port", 7002}}}}};
    for (const bool agent : {false, true}) {
        SCOPED_TRACE(agent ? "agent" : "direct");
        start({agent, {}});
        ASSERT_EQ(200, patch(idOf(true, 1, 1), immediate(body)));
        CardView card;
        const QRX4TransmitStreamSettings now = card.transmit(0);
        EXPECT_EQ(agent ? 5004u : 7000u, now.remotePort[0]);
        EXPECT_EQ(agent ? 5004u : 7002u, now.remotePort[1]);
        if (agent) {
            const IpConfigTransmitVideo2110 record = stored(&R2Prefs::GetIpConfigTransmitVideo2110);
            EXPECT_EQ(7000u, record.value(0, F::DestPort, 0));
            EXPECT_EQ(7002u, record.value(0, F::DestPort, 1));
        }
        stop();
    }
}

TEST_F(BridgeOverSimCard, DirectUnsubscribeTurnsBothReceiveLinksOff)
{
    start({false, {0}});
    const QString receiver = idOf(false, 1, 1);
    CardView card;
    ASSERT_TRUE(card.receiveEnabled(0, 0));
    ASSERT_TRUE(card.receiveEnabled(1, 0));
    nmos->setTarget(receiver, QStringLiteral("{}"));
    ASSERT_TRUE(nodecalls::settle(*nmos));
    EXPECT_FALSE(card.receiveEnabled(0, 0));
    EXPECT_FALSE(card.receiveEnabled(1, 0));
    EXPECT_FALSE(object(nmos->getResourceJson(receiver, 13)).value("subscription").toObject().value("active").toBool());
}

// Regression: a target whose object repeated a member reached Qt's JSON reader, which leaks on
// it, and was applied as an unsubscribe.
TEST_F(BridgeOverSimCard, ATargetRepeatingAMemberChangesNothing)
{
    start({false, {0}});
    const QString receiver = idOf(false, 1, 1);
    CardView card;
    nmos->setTarget(receiver, QStringLiteral("{\"id\":{},\"id\":{}}"));
    ASSERT_TRUE(nodecalls::settle(*nmos));
    EXPECT_TRUE(card.receiveEnabled(0, 0));
    EXPECT_TRUE(card.receiveEnabled(1, 0));
}

// Section i's group is 239.4.`third`.i.
std::string fourStreamSdp(int third = 4)
{
    std::string sdp = "v=0\no=- 1 0 IN IP4 10.0.0.5\ns=x\nt=0 0\na=group:MULTI-2SI 1 2 3 4\n";
    const std::string group = "239.4." + std::to_string(third) + ".";
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        sdp += "m=video 510" + n + " RTP/AVP 9" + n + "\nc=IN IP4 " + group + n +
               "/64\na=source-filter: incl IN IP4 " + group + n + " 10.0.1." + n +
               "\na=fmtp:9" + n + " sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=50\n";
    }
    return sdp;
}

// Regression: in direct mode every video receiver took the first media section's group and port.
TEST_F(BridgeOverSimCard, ADirectMultiStreamSdpGivesEachVideoReceiverItsOwnSection)
{
    start();
    const QJsonObject file{{"data", QString::fromStdString(fourStreamSdp())}, {"type", "application/sdp"}};
    ASSERT_EQ(200, patch(idOf(false, 1, 2), immediate({{"transport_file", file}})));
    CardView card;
    for (uint32_t stream = 0; stream < 4; ++stream) {
        SCOPED_TRACE(stream);
        const QRX4ReceiveStreamSettings r = card.receive(0, stream);
        EXPECT_EQ("239.4.4." + std::to_string(stream), r.destIP);
        EXPECT_EQ(5100 + stream, r.destPort);
        EXPECT_EQ(90 + stream, r.payloadType);
        EXPECT_EQ("10.0.1." + std::to_string(stream), r.sourceIP);
        EXPECT_NE(0u, r.matchFlags & 0x02);
    }
}

// Regression: a four-stream SDP whose third receiver the card refused was answered 500, yet the
// first two had taken it (the card, /active and the stored file).
TEST_F(BridgeOverSimCard, AMultiStreamSdpOneReceiverRefusesIsTakenByNone)
{
    start();
    const auto file = [](int third) {
        return immediate({{"transport_file", QJsonObject{{"data", QString::fromStdString(fourStreamSdp(third))},
                                                         {"type", "application/sdp"}}}});
    };
    ASSERT_EQ(200, patch(idOf(false, 1, 1), file(4)));
    struct Seen {
        QRX4ReceiveStreamSettings card;
        QString active;
        QString subscription;
        QByteArray stored;
    };
    const auto seen = [this](int n) {
        Seen s;
        const QString id = idOf(false, 1, n);
        s.card = CardView().receive(0, uint32_t(n - 1));
        s.active = nmos->getActiveTransport(id);
        s.subscription = QString::fromUtf8(
            QJsonDocument(object(nmos->getResourceJson(id, 13)).value("subscription").toObject()).toJson());
        QFile stored(QString::fromStdString(userDir) + QStringLiteral("rxvideo1_%1.sdp").arg(n));
        EXPECT_TRUE(stored.open(QIODevice::ReadOnly));
        s.stored = stored.readAll();
        return s;
    };
    Seen before[4];
    for (int n = 1; n <= 4; ++n)
        before[n - 1] = seen(n);
    // Video receiver 3's destination.
    SimFaults([](QRX4SimFaults& f) { f.failWriteRegs[f.failWriteCount++] = 0x84443; });
    QString reply;
    ASSERT_EQ(500, patch(idOf(false, 1, 1), file(5), &reply));
    SimFaults([](QRX4SimFaults& f) { f.failWriteCount = 0; });
    EXPECT_TRUE(reply.contains(QStringLiteral("receiver %1: card 1 video receiver 3:").arg(idOf(false, 1, 3))) &&
                reply.contains(QLatin1String("0x84443")))
        << reply.toStdString();
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const Seen now = seen(n);
        EXPECT_EQ(before[n - 1].card.destIP, now.card.destIP);
        EXPECT_EQ(before[n - 1].card.destPort, now.card.destPort);
        EXPECT_EQ(before[n - 1].card.sourceIP, now.card.sourceIP);
        EXPECT_EQ(before[n - 1].card.matchFlags, now.card.matchFlags);
        EXPECT_EQ(before[n - 1].active.toStdString(), now.active.toStdString());
        EXPECT_EQ(before[n - 1].subscription.toStdString(), now.subscription.toStdString());
        EXPECT_EQ(before[n - 1].stored.toStdString(), now.stored.toStdString());
    }
    // Taken by all once the card takes it.
    ASSERT_EQ(200, patch(idOf(false, 1, 1), file(5)));
    for (uint32_t stream = 0; stream < 4; ++stream) {
        SCOPED_TRACE(stream);
        EXPECT_EQ("239.4.5." + std::to_string(stream), CardView().receive(0, stream).destIP);
        EXPECT_EQ(QString::fromStdString(fourStreamSdp(5)), nmos->getTransportFile(idOf(false, 1, int(stream) + 1)));
    }
}

TEST_F(BridgeOverSimCard, AMultiStreamSdpFillsFourVideoReceiveEntries)
{
    start({true, {}});
    const std::string sdp = fourStreamSdp();
    ASSERT_EQ(200, patch(idOf(false, 1, 3), immediate({{"transport_file", QJsonObject{{"data", QString::fromStdString(sdp)},
                                                                                       {"type", "application/sdp"}}}})));
    const IpConfigReceiveVideo2110 record = stored(&R2Prefs::GetIpConfigReceiveVideo2110);
    for (int entry = 0; entry < 4; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(uint32_t(90 + entry), record.value(entry, F::PayloadType));
        EXPECT_EQ(23u, record.value(entry, F::VideoFormat));  // 1080p50 (level A)
    }
}

const std::string kPeerSdpHead = "v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\n";

// Regression: a target's manifest with a port or an address that no PATCH may carry became the
// receiver's active SDP and its stored file, and reached the card (direct) or the record (agent).
TEST_F(BridgeOverSimCard, ATargetsManifestAPatchWouldRefuseChangesNothing)
{
    const std::string good = kPeerSdpHead +
                             "m=video 5100 RTP/AVP 96\nc=IN IP4 239.30.1.1/64\n"
                             "a=source-filter: incl IN IP4 239.30.1.1 192.168.10.40\na=rtpmap:96 raw/90000\n";
    const struct {
        const char* name;
        std::string page;
        const char* why;
    } pages[] = {
        {"port_99999",
         kPeerSdpHead + "m=video 99999 RTP/AVP 96\nc=IN IP4 239.30.2.2/64\na=rtpmap:96 raw/90000\n",
         "transport_file.data: line 5: media port \"99999\" is not a port number 1-65535"},
        {"address_300",
         kPeerSdpHead + "m=video 5200 RTP/AVP 96\nc=IN IP4 300.300.300.300/64\na=rtpmap:96 raw/90000\n",
         "transport_file.data: connection address: \"300.300.300.300\" is not an IPv4 address"},
    };
    const QString sdpFile = QString::fromStdString(userDir) + QStringLiteral("rxvideo1_1.sdp");
    const auto target = [](const QString& sender, int port) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{"id", sender},
                                                            {"manifest_href", QStringLiteral("http://127.0.0.1:%1/sdp")
                                                                                  .arg(port)}})
                                     .toJson(QJsonDocument::Compact));
    };
    for (const bool agent : {false, true}) {
        SCOPED_TRACE(agent ? "agent" : "direct");
        start({agent, {}});
        const QString receiver = idOf(false, 1, 1);
        LoopbackHttpServer goodPeer(LoopbackHttpServer::answerWith("200 OK", good));
        ASSERT_TRUE(goodPeer.start());
        settleTarget(receiver, target(QStringLiteral("2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e"), goodPeer.port()));
        ASSERT_EQ(QString::fromStdString(good), nmos->getTransportFile(receiver));
        const QString active = nmos->getActiveTransport(receiver);
        const QJsonValue subscription = object(nmos->getResourceJson(receiver, 13)).value("subscription");
        ASSERT_EQ(QJsonValue("2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e"), subscription.toObject().value("sender_id"));
        ASSERT_EQ(good, readTextFile(sdpFile.toStdString()));
        CardView card;
        const QRX4ReceiveStreamSettings onCard = card.receive(0, 0);
        // Direct, the manifest went to the card alone: no receive record is stored.
        bool hadRecord = false;
        const IpConfigReceiveVideo2110 record = stored(&R2Prefs::GetIpConfigReceiveVideo2110, &hadRecord);
        EXPECT_EQ(agent, hadRecord);

        for (const auto& c : pages) {
            SCOPED_TRACE(c.name);
            logged.clear();
            LoopbackHttpServer badPeer(LoopbackHttpServer::answerWith("200 OK", c.page));
            ASSERT_TRUE(badPeer.start());
            settleTarget(receiver, target(QStringLiteral("9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b"), badPeer.port()));
            ASSERT_EQ(1, badPeer.connections());
            EXPECT_EQ(active.toStdString(), nmos->getActiveTransport(receiver).toStdString());
            EXPECT_EQ(subscription, object(nmos->getResourceJson(receiver, 13)).value("subscription"));
            EXPECT_EQ(good, readTextFile(sdpFile.toStdString()));
            EXPECT_EQ(onCard.destIP, card.receive(0, 0).destIP);
            EXPECT_EQ(onCard.destPort, card.receive(0, 0).destPort);
            bool hasRecord = false;
            const IpConfigReceiveVideo2110 after = stored(&R2Prefs::GetIpConfigReceiveVideo2110, &hasRecord);
            EXPECT_EQ(hadRecord, hasRecord);
            EXPECT_EQ(record.addressOf(0, F::DestAddress, 0), after.addressOf(0, F::DestAddress, 0));
            EXPECT_EQ(record.value(0, F::DestPort, 0), after.value(0, F::DestPort, 0));
            const QStringList errors = logged.filter(QStringLiteral("Error: "));
            ASSERT_EQ(1, errors.size()) << logged.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(QStringLiteral("Error: receiver %1: manifest http://127.0.0.1:%2/sdp refused: %3")
                          .arg(receiver)
                          .arg(badPeer.port())
                          .arg(QLatin1String(c.why)),
                      errors[0]);
        }
        stop();
    }
}

// Regression: with a symbolic link in the place of a receiver's SDP file, the SDP was written
// to the file the link named, outside the store.
TEST_F(BridgeOverSimCard, AReceiversSdpReplacesALinkInItsPlaceAndLeavesWhatItNamesAlone)
{
    start();
    const QString receiver = idOf(false, 1, 1);
    const std::string sdpFile = userDir + "rxvideo1_1.sdp";
    TempFolder outside;
    const std::string named = outside.file("named.txt");
    writeTextFile(named, "not the store's\n");
    ASSERT_TRUE(QFile::remove(QString::fromStdString(sdpFile)) || !pathExists(sdpFile));
    ASSERT_TRUE(QFile::link(QString::fromStdString(named), QString::fromStdString(sdpFile)));

    const std::string sdp = kPeerSdpHead + "m=video 5100 RTP/AVP 96\nc=IN IP4 239.30.1.1/64\n";
    ASSERT_TRUE(nmos->writeReceiverSdp(receiver, QString::fromStdString(sdp)));
    settle();
    EXPECT_FALSE(QFileInfo(QString::fromStdString(sdpFile)).isSymLink());
    EXPECT_EQ(sdp, readTextFile(sdpFile));
    EXPECT_EQ("not the store's\n", readTextFile(named));
    // Nothing is left beside it.
    EXPECT_EQ(QStringList{QStringLiteral("rxvideo1_1.sdp")},
              QDir(QString::fromStdString(userDir)).entryList({QStringLiteral("rxvideo1_1.sdp*")}, QDir::Files));

    // An empty SDP still removes the file; a link in its place goes, not what it names.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(sdpFile)));
    ASSERT_TRUE(QFile::link(QString::fromStdString(named), QString::fromStdString(sdpFile)));
    ASSERT_TRUE(nmos->writeReceiverSdp(receiver, QString()));
    settle();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(sdpFile)));
    EXPECT_FALSE(QFileInfo(QString::fromStdString(sdpFile)).isSymLink());
    EXPECT_EQ("not the store's\n", readTextFile(named));
}

// Regression: the SDP file was renamed into place but its folder never synced, so a crash just
// after could lose the rename.
TEST_F(BridgeOverSimCard, AReceiversSdpFileIsInItsFolderWhenTheFolderIsSynced)
{
    start();
    const QString receiver = idOf(false, 1, 1);
    const std::string sdp = kPeerSdpHead + "m=video 5100 RTP/AVP 96\nc=IN IP4 239.30.1.1/64\n";
    FsyncProbe::watch(userDir, "rxvideo1_1.sdp");
    ASSERT_TRUE(nmos->writeReceiverSdp(receiver, QString::fromStdString(sdp)));
    settle();
    const std::vector<FsyncProbe::FolderSync> syncs = FsyncProbe::stop();
    ASSERT_FALSE(syncs.empty());
    EXPECT_TRUE(syncs.back().named);
    EXPECT_EQ(sdp, syncs.back().text);
}

// Regression: a target's whole body went to the card, so its own transport values and SDP were
// applied with none of a PATCH's checks: port 99999 on the card as 34463, an SDP address
// 999.1.1.1 as 255.255.255.255, and in agent mode the text became the stored SDP file.
TEST_F(BridgeOverSimCard, ATargetsOwnTransportValuesAndFileReachNeitherTheCardNorTheStore)
{
    const auto leg = [](const QJsonValue& port) {
        return QJsonArray{QJsonObject{{"multicast_ip", "239.77.0.1"}, {"destination_port", port}}};
    };
    const auto file = [](const std::string& sdp) {
        return QJsonObject{{"data", QString::fromStdString(sdp)}, {"type", "application/sdp"}};
    };
    const std::string wellFormed = kPeerSdpHead + "m=video 5300 RTP/AVP 96\nc=IN IP4 239.77.0.2/64\n";
    const struct {
        const char* name;
        QJsonObject body;
    } bodies[] = {
        {"port_99999", {{"id", "5a5a5a5a-1b1b-4c4c-8d8d-0e0e0e0e0e0e"}, {"transport_params", leg(99999)}}},
        {"port_70000", {{"transport_params", leg(70000)}}},
        {"port_minus_1", {{"transport_params", leg(-1)}}},
        {"port_auto", {{"transport_params", leg("auto")}}},
        {"sdp_address_999", {{"transport_file", file(kPeerSdpHead + "m=video 5300 RTP/AVP 96\nc=IN IP4 999.1.1.1/64\n")}}},
        {"sdp_without_v0", {{"transport_file", file("o=- 1 1 IN IP4 10.0.0.5\nm=video 5300 RTP/AVP 96\nc=IN IP4 239.77.0.2/64\n")}}},
        // Well-formed values are no more the body's to apply: a target is no PATCH.
        {"well_formed_sender",
         {{"id", "5a5a5a5a-1b1b-4c4c-8d8d-0e0e0e0e0e0e"},
          {"transport_params", leg(6200)},
          {"transport_file", file(wellFormed)},
          {"caps", QJsonObject{}},
          {"interface_bindings", QJsonArray{"eth0"}},
          {"subscription", QJsonObject{{"receiver_id", QJsonValue()}, {"active", false}}}}},
        {"manifest_not_http", {{"manifest_href", "file:///etc/hostname"}, {"transport_file", file(wellFormed)}}},
    };
    const std::string good = kPeerSdpHead + "m=video 5100 RTP/AVP 98\nc=IN IP4 239.30.1.1/64\n"
                                            "a=source-filter: incl IN IP4 239.30.1.1 192.168.10.40\na=rtpmap:111 raw/90000\n";
    const std::string sdpFile = userDir + "rxvideo1_1.sdp";
    // Agent mode first: a taken SDP fills the store's receive record in either mode.
    for (const bool agent : {true, false}) {
        SCOPED_TRACE(agent ? "agent" : "direct");
        start({agent, {}});
        const QString receiver = idOf(false, 1, 1);
        CardView card;
        const QRX4ReceiveStreamSettings onCard = card.receive(0, 0);
        // No receive record is stored until the receiver takes an SDP or transport values.
        bool hadRecord = true;
        const IpConfigReceiveVideo2110 record = stored(&R2Prefs::GetIpConfigReceiveVideo2110, &hadRecord);
        const QString active = nmos->getActiveTransport(receiver);
        const QString resource = nmos->getResourceJson(receiver, 13);
        ASSERT_FALSE(pathExists(sdpFile));
        for (const auto& c : bodies) {
            SCOPED_TRACE(c.name);
            nmos->setTarget(receiver, QString::fromUtf8(QJsonDocument(c.body).toJson(QJsonDocument::Compact)));
            EXPECT_EQ(onCard.destIP, card.receive(0, 0).destIP);
            EXPECT_EQ(onCard.destPort, card.receive(0, 0).destPort);
            bool hasRecord = false;
            const IpConfigReceiveVideo2110 after = stored(&R2Prefs::GetIpConfigReceiveVideo2110, &hasRecord);
            EXPECT_EQ(hadRecord, hasRecord);
            EXPECT_EQ(record.addressOf(0, F::DestAddress, 0), after.addressOf(0, F::DestAddress, 0));
            EXPECT_EQ(record.value(0, F::DestPort, 0), after.value(0, F::DestPort, 0));
            EXPECT_FALSE(pathExists(sdpFile));
            EXPECT_EQ(active.toStdString(), nmos->getActiveTransport(receiver).toStdString());
            EXPECT_EQ(resource.toStdString(), nmos->getResourceJson(receiver, 13).toStdString());
        }

        // A sender with a good manifest still connects, by its manifest alone.
        LoopbackHttpServer peer(LoopbackHttpServer::answerWith("200 OK", good));
        ASSERT_TRUE(peer.start());
        QJsonObject sender = bodies[6].body;
        sender["id"] = "2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e";
        sender["manifest_href"] = QStringLiteral("http://127.0.0.1:%1/sdp").arg(peer.port());
        sender["transport_params"] = leg(99999);
        settleTarget(receiver, QString::fromUtf8(QJsonDocument(sender).toJson(QJsonDocument::Compact)));
        EXPECT_EQ(1, peer.connections());
        EXPECT_EQ(QString::fromStdString(good), nmos->getTransportFile(receiver));
        const QJsonObject subscription = object(nmos->getResourceJson(receiver, 13)).value("subscription").toObject();
        EXPECT_EQ(QJsonValue("2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e"), subscription.value("sender_id"));
        EXPECT_TRUE(subscription.value("active").toBool());
        EXPECT_EQ(good, readTextFile(sdpFile));
        if (agent) {
            // The record's links are off: of the manifest it takes the stream's own fields.
            EXPECT_NE(111u, record.value(0, F::PayloadType));
            EXPECT_EQ(111u, stored(&R2Prefs::GetIpConfigReceiveVideo2110).value(0, F::PayloadType));
            EXPECT_EQ(onCard.destIP, card.receive(0, 0).destIP);
        } else {
            EXPECT_EQ("239.30.1.1", card.receive(0, 0).destIP);
            EXPECT_EQ(5100u, card.receive(0, 0).destPort);
        }
        stop();
        ASSERT_TRUE(QFile::remove(QString::fromStdString(sdpFile)));
    }
}

// Regression: after a restart a receiver's /active showed port 5004 and no address while the
// card still received the activated stream.
TEST_F(BridgeOverSimCard, ARebuiltNodeShowsTheCardsReceiveInActive)
{
    start();
    const QString receiver = idOf(false, 1, 2);
    const QJsonObject body{{"transport_params", QJsonArray{QJsonObject{{"multicast_ip", "239.30.0.9"},
                                                                       {"destination_port", 23456}}}}};
    ASSERT_EQ(200, patch(receiver, immediate(body)));
    stop();
    start(CardSetup(), false);
    EXPECT_EQ(QJsonValue("239.30.0.9"), activeLeg(receiver).value("multicast_ip"));
    EXPECT_EQ(QJsonValue(23456), activeLeg(receiver).value("destination_port"));
    // The staged parameters and the subscription start afresh, as before.
    const QJsonObject stagedLeg =
        object(nmos->getStagedTransport(receiver)).value("transport_params").toArray().at(0).toObject();
    EXPECT_TRUE(stagedLeg.value("multicast_ip").isNull());
    EXPECT_FALSE(object(nmos->getResourceJson(receiver, 13)).value("subscription").toObject().value("active").toBool());
}

// Regression: after a target, a PATCH of other values and a restart, /active showed the target's
// SDP beside the PATCH's values, and its values once the file was restored; an SDP given by a
// PATCH was not kept at all.
TEST_F(BridgeOverSimCard, ARestartBringsBackTheLastActivationAndItsFileOrNone)
{
    const std::string targetSdp = kPeerSdpHead + "m=video 6001 RTP/AVP 96\nc=IN IP4 239.50.0.1/64\n"
                                                 "a=source-filter: incl IN IP4 239.50.0.1 192.168.10.40\n";
    const std::string patchSdp = kPeerSdpHead + "m=video 6002 RTP/AVP 96\nc=IN IP4 239.50.0.2/64\n"
                                                "a=source-filter: incl IN IP4 239.50.0.2 192.168.10.40\n";
    const QJsonObject values{{"transport_params", QJsonArray{QJsonObject{{"multicast_ip", "239.51.0.9"},
                                                                         {"destination_port", 6999}}}}};
    const QJsonObject file{{"transport_file", QJsonObject{{"data", QString::fromStdString(patchSdp)},
                                                          {"type", "application/sdp"}}}};
    const struct {
        const char* name;
        QJsonObject later;  // empty: none
        const char* ip;
        int port;
        std::string sdp;
    } cases[] = {
        {"target_alone", {}, "239.50.0.1", 6001, targetSdp},
        {"then_patch_of_values", values, "239.51.0.9", 6999, std::string()},
        {"then_patch_of_a_file", file, "239.50.0.2", 6002, patchSdp},
    };
    LoopbackHttpServer peer(LoopbackHttpServer::answerWith("200 OK", targetSdp));
    ASSERT_TRUE(peer.start());
    const std::string sdpFile = userDir + "rxvideo1_1.sdp";
    for (const bool agent : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(agent ? "agent " : "direct ") + c.name);
            start({agent, {}});
            const QString receiver = idOf(false, 1, 1);
            settleTarget(receiver, QString::fromUtf8(QJsonDocument(QJsonObject{
                {"id", "2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e"},
                {"manifest_href", QStringLiteral("http://127.0.0.1:%1/sdp").arg(peer.port())}}).toJson()));
            EXPECT_EQ(QJsonValue("239.50.0.1"), activeLeg(receiver).value("multicast_ip"));
            if (!c.later.isEmpty()) {
                ASSERT_EQ(200, patch(receiver, immediate(c.later)));
            }
            EXPECT_EQ(QJsonValue(c.ip), activeLeg(receiver).value("multicast_ip"));
            EXPECT_EQ(c.sdp, nmos->getTransportFile(receiver).toStdString());
            stop();
            start(CardSetup(), false);
            // With the agent the card is its to program: only the stored file is the node's.
            if (!agent) {
                EXPECT_EQ(QJsonValue(c.ip), activeLeg(receiver).value("multicast_ip"));
                EXPECT_EQ(QJsonValue(c.port), activeLeg(receiver).value("destination_port"));
            }
            EXPECT_EQ(c.sdp, nmos->getTransportFile(receiver).toStdString());
            EXPECT_EQ(!c.sdp.empty(), pathExists(sdpFile));
            stop();
            QFile::remove(QString::fromStdString(sdpFile));
        }
    }
}

// Regression: a write the card refused was answered 200; now the activation fails, and the log
// window (and with it stderr) shows why, always: it is no debug line.
TEST_F(BridgeOverSimCard, ARefusedActivationIsAnErrorLineTheLogWindowShows)
{
    start();
    // A unicast destination the card cannot resolve a hardware address for.
    const QJsonObject body{{"transport_params", QJsonArray{QJsonObject{{"destination_ip", "192.168.10.99"}}}}};
    ASSERT_EQ(500, patch(idOf(true, 1, 1), immediate(body)));
    const QStringList errors = logged.filter(QStringLiteral("Error: "));
    ASSERT_EQ(1, errors.size()) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QStringLiteral("Error: card 1 video sender 1: WriteTransmitStream failed: the card refused it (error 12): "
                             "destination 192.168.10.99 (link 1) not resolved"),
              errors[0]);
    QElapsedTimer clock;
    clock.start();
    while (window->logModel()->stringList().filter(errors[0]).isEmpty() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(1, window->logModel()->stringList().filter(errors[0]).size());
}

enum class Via { Patch, Bulk, Scheduled, Target, Unsubscribe };

// What refuses the activation: the card a register (or none, for an unresolved destination),
// the device-settings database (no longer a file to open), the receivers' SDP folder (a file in
// its place) or the receiver's SDP file (a folder with a file in it in its place), or link 1 is
// down. Each holds as root too.
enum class Fault { Register, Store, SdpFolder, SdpFile, LinkDown };

struct FailedActivationCase {
    const char* name;
    bool agent;
    bool sender;
    Fault fault;
    // The register the card refuses every write of; 0 for none.
    uint32_t refused;
    QJsonObject body;
    // What the answer names, after "card 1 video sender 1: " (its start unless a register's).
    const char* debug;
    // The receiver's activation before the failed one, "" for one of no file.
    const char* firstSdp = "";
};

const std::string kSdpA = "v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\n"
                          "m=video 5555 RTP/AVP 96\nc=IN IP4 239.10.4.4/64\na=rtpmap:96 raw/90000\n";
const std::string kSdpB = "v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\n"
                          "m=video 6100 RTP/AVP 96\nc=IN IP4 239.10.5.5/64\na=rtpmap:96 raw/90000\n";
QJsonObject withFile(const std::string& sdp)
{
    return {{"transport_file", QJsonObject{{"data", QString::fromStdString(sdp)}, {"type", "application/sdp"}}}};
}

const QJsonObject kSenderMove{{"transport_params", QJsonArray{QJsonObject{{"destination_ip", "239.10.9.1"},
                                                                          {"destination_port", 7000}},
                                                              QJsonObject{{"destination_ip", "239.20.9.1"},
                                                                          {"destination_port", 7002}}}}};
QJsonObject senderLegs(const QJsonObject& leg1, const QJsonObject& leg2)
{
    return {{"transport_params", QJsonArray{leg1, leg2}}};
}

const FailedActivationCase kFailedActivations[] = {
    // Video receiver 1 (both its links on): the filter's destination port and address on link 1,
    // and its enable.
    {"receiver_port", false, false, Fault::Register, 0x84405, kMoveLeg0,
     "WriteReceiveStream failed: the card refused it (error 44): register 0x84405 not written"},
    {"receiver_address", false, false, Fault::Register, 0x84403, kMoveLeg0,
     "WriteReceiveStream failed: the card refused it (error 44): register 0x84403 not written"},
    {"receiver_enable", false, false, Fault::Register, 0x84400, kMoveLeg0,
     "WriteReceiveEnable failed: the card refused it (error 44): register 0x84400 not written"},
    // Video sender 1: link 1's destination port and address in its network block, link 2's
    // port, and the link-enable bits.
    {"sender_port", false, true, Fault::Register, 0x8402F, kSenderMove,
     "WriteTransmitStream failed: the card refused it (error 44): register 0x8402f not written"},
    {"sender_address", false, true, Fault::Register, 0x8402A, kSenderMove,
     "WriteTransmitStream failed: the card refused it (error 44): register 0x8402a not written"},
    {"sender_link2_port", false, true, Fault::Register, 0x84C2F, kSenderMove,
     "WriteTransmitStream failed: the card refused it (error 44): register 0x84c2f not written"},
    {"sender_enable", false, true, Fault::Register, 0x85400, kSenderMove,
     "WriteTransmitEnable failed: the card refused it (error 44): register 0x85400 not written"},
    // Destinations no one answers for: the card stops the whole stream.
    {"unresolved_leg1", false, true, Fault::Register, 0, senderLegs({{"destination_ip", "192.168.10.99"}}, {}),
     "WriteTransmitStream failed: the card refused it (error 12): destination 192.168.10.99 (link 1) not resolved"},
    {"unresolved_leg2", false, true, Fault::Register, 0, senderLegs({}, {{"destination_ip", "192.168.20.99"}}),
     "WriteTransmitStream failed: the card refused it (error 12): destination 192.168.20.99 (link 2) not resolved"},
    {"unresolved_both", false, true, Fault::Register, 0,
     senderLegs({{"destination_ip", "192.168.10.99"}}, {{"destination_ip", "192.168.20.99"}}),
     "WriteTransmitStream failed: the card refused it (error 12): destination 192.168.10.99 (link 1), "
     "192.168.20.99 (link 2) not resolved"},
    // The card's own address answers no ARP of the card's either.
    {"unresolved_own_address", false, true, Fault::Register, 0, senderLegs({{"destination_ip", "192.168.10.21"}}, {}),
     "WriteTransmitStream failed: the card refused it (error 12): destination 192.168.10.21 (link 1) not resolved"},
    // The receiver's SDP cannot be kept: its file cannot be written, so the card is not touched;
    // it cannot be put in place or its keys cannot be stored, so the card is put back.
    {"receiver_sdp_folder", false, false, Fault::SdpFolder, 0, withFile(kSdpB),
     "writing the SDP file failed: cannot write ", kSdpA.c_str()},
    {"receiver_sdp_file", false, false, Fault::SdpFile, 0, withFile(kSdpB),
     "writing the SDP file failed: cannot rename it to ", kSdpA.c_str()},
    {"receiver_sdp_keys", false, false, Fault::Store, 0, withFile(kSdpB),
     "storing the is-SDP key failed: the store refused "},
    // The device settings refuse the record: the agent's card is not touched, nor the stored
    // SDP file and its keys.
    {"agent_receiver_record", true, false, Fault::Store, 0, kMoveLeg0,
     "writing the receive record failed: the store refused ", kSdpA.c_str()},
    {"agent_receiver_sdp_record", true, false, Fault::Store, 0, withFile(kSdpB),
     "writing the receive record failed: the store refused ", kSdpA.c_str()},
    {"agent_receiver_sdp_file", true, false, Fault::SdpFile, 0, withFile(kSdpB),
     "writing the SDP file failed: cannot rename it to ", kSdpA.c_str()},
    {"agent_sender_record", true, true, Fault::Store, 0, kSenderMove,
     "writing the transmit record failed: the store refused "},
};

class BridgeFailedActivations
    : public BridgeOverSimCard,
      public ::testing::WithParamInterface<std::tuple<FailedActivationCase, Via>> {
protected:
    // What a failed activation must leave as it was.
    struct Seen {
        QString active;
        QJsonValue subscription;
        QStringList constraints;
        QRX4TransmitStreamSettings transmit;
        bool transmitEnabled[2] = {false, false};
        QRX4ReceiveStreamSettings receive;
        bool receiveEnabled[2] = {false, false};
        std::string recordAddress;
        uint32_t recordPort = 0;
        // The card's copy of the record, which the agent takes.
        std::string cardCopyAddress;
        uint32_t cardCopyPort = 0;
        // The receiver's stored SDP: its file ("<none>", "<folder>" or the text) and keys.
        std::string sdpFile;
        bool isSdp = false;
        std::string sdpKey;
    };
    std::string sdpPath() const { return userDir + "rxvideo1_1.sdp"; }
    Seen look(const FailedActivationCase& c, const QString& id)
    {
        Seen s;
        s.active = nmos->getActiveTransport(id);
        s.subscription = object(nmos->getResourceJson(id, 13)).value("subscription");
        for (const QString& other : nmos->getSenderIds() + nmos->getReceiverIds())
            s.constraints << nmos->getConstraints(other);
        CardView card;
        s.transmit = card.transmit(0);
        s.receive = card.receive(0, 0);
        for (int l = 0; l < 2; ++l) {
            s.transmitEnabled[l] = card.transmitEnabled(0, l);
            s.receiveEnabled[l] = card.receiveEnabled(uint32_t(l), 0);
        }
        CQRX4Card* cardObject = new CQRX4Card(0, std::string());
        R2Prefs prefs;
        prefs.SetCard(cardObject, cardObject->GetDeviceID(), 0, true);
        if (c.agent && c.sender) {
            IpConfigTransmitVideo2110 r;
            EXPECT_TRUE(prefs.GetIpConfigTransmitVideo2110(r, false));
            s.recordAddress = r.addressOf(0, F::DestAddress, 1);
            s.recordPort = r.value(0, F::DestPort, 0);
            EXPECT_TRUE(prefs.GetIpConfigTransmitVideo2110(r, true));
            s.cardCopyAddress = r.addressOf(0, F::DestAddress, 1);
            s.cardCopyPort = r.value(0, F::DestPort, 0);
        } else if (!c.sender) {
            IpConfigReceiveVideo2110 r;
            prefs.GetIpConfigReceiveVideo2110(r, false);
            const int stream = int(r.value(0, F::Stream));
            const int link = r.activeLink(0);
            s.isSdp = prefs.GetIpConfigReceiveIsSdp2110(kR2PrefsVideo, 0, stream, link);
            prefs.GetIpConfigReceiveSdp2110(kR2PrefsVideo, s.sdpKey, 0, stream, link);
            s.sdpFile = !pathExists(sdpPath()) ? "<none>"
                        : QFileInfo(QString::fromStdString(sdpPath())).isDir() ? "<folder>"
                                                                              : readTextFile(sdpPath());
            if (c.agent) {
                s.recordAddress = r.addressOf(0, F::DestAddress, 0);
                s.recordPort = r.value(0, F::DestPort, 0);
                EXPECT_TRUE(prefs.GetIpConfigReceiveVideo2110(r, true));
                s.cardCopyAddress = r.addressOf(0, F::DestAddress, 0);
                s.cardCopyPort = r.value(0, F::DestPort, 0);
            }
        }
        return s;
    }
    void expectSame(const Seen& want, const Seen& got)
    {
        EXPECT_EQ(want.active.toStdString(), got.active.toStdString());
        EXPECT_EQ(want.subscription, got.subscription);
        EXPECT_EQ(want.constraints, got.constraints);
        EXPECT_EQ(want.transmit.remoteIP[0], got.transmit.remoteIP[0]);
        EXPECT_EQ(want.transmit.remoteIP[1], got.transmit.remoteIP[1]);
        EXPECT_EQ(want.transmit.remotePort[0], got.transmit.remotePort[0]);
        EXPECT_EQ(want.transmit.remotePort[1], got.transmit.remotePort[1]);
        EXPECT_EQ(want.receive.destIP, got.receive.destIP);
        EXPECT_EQ(want.receive.destPort, got.receive.destPort);
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(want.transmitEnabled[l], got.transmitEnabled[l]) << "transmit link " << l + 1;
            EXPECT_EQ(want.receiveEnabled[l], got.receiveEnabled[l]) << "receive link " << l + 1;
        }
        EXPECT_EQ(want.recordAddress, got.recordAddress);
        EXPECT_EQ(want.recordPort, got.recordPort);
        EXPECT_EQ(want.cardCopyAddress, got.cardCopyAddress);
        EXPECT_EQ(want.cardCopyPort, got.cardCopyPort);
        EXPECT_EQ(want.sdpFile, got.sdpFile);
        EXPECT_EQ(want.isSdp, got.isSdp);
        EXPECT_EQ(want.sdpKey, got.sdpKey);
        // Nothing is left beside the receiver's file.
        EXPECT_EQ(QStringList(), QDir(QString::fromStdString(userDir)).entryList({QStringLiteral("rxvideo1_1.sdp.*")},
                                                                                 QDir::Files));
    }
};

// Regression: a write the card refused, or a destination it could not resolve, was answered 200;
// /active showed what the card never took; the card kept half of it (a new group with the old
// port) or left the links off, so the constraints of the first video, audio and anc sender
// dropped to one leg and every good two-leg PATCH of them was refused.
TEST_P(BridgeFailedActivations, AreAnsweredAsFailedAndLeaveEverythingAsItWas)
{
    const FailedActivationCase& c = std::get<0>(GetParam());
    const Via via = std::get<1>(GetParam());
    start({c.agent, {0}});
    const QString id = idOf(c.sender, 1, 1);
    // Another stream of the same request, which must go on.
    const QString other = c.sender ? idOf(true, 2, 1) : idOf(false, 1, 2);
    // Video receiver 1 listens to 239.10.4.4 port 5555 on link 1.
    SimPoke(0x84403, 0xEF0A0404);
    SimPoke(0x84405, 5555);
    ASSERT_EQ(200, patch(id, immediate(*c.firstSdp ? withFile(c.firstSdp) : QJsonObject())));
    ASSERT_EQ(*c.firstSdp != 0, pathExists(sdpPath()));
    const QString file = QString::fromStdString(sdpPath());
    if (c.fault == Fault::SdpFile) {
        // Nothing renames a file over a folder that holds one, not even root.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file));
        writeTextFile(sdpPath() + "/held", "held\n");
    }
    const Seen before = look(c, id);
    ASSERT_TRUE(before.transmitEnabled[0] && before.transmitEnabled[1]);
    ASSERT_TRUE(before.receiveEnabled[0] && before.receiveEnabled[1]);
    const QString db = QString::fromStdString(userDb());
    const QString folder = QString::fromStdString(userDir).chopped(1);
    // A poll on the card's thread reads the store: none may open it while it is swapped.
    ASSERT_NO_FATAL_FAILURE(settle());
    if (c.fault == Fault::Store) {
        // The database can no longer be opened for writing, as with a read-only store; what it
        // held is put in place again before the store is read.
        QFile::remove(db + QStringLiteral(".kept"));
        ASSERT_TRUE(QFile::rename(db, db + QStringLiteral(".kept")));
        ASSERT_TRUE(QDir().mkpath(db));
    } else if (c.fault == Fault::SdpFolder) {
        // No file can be made in a folder that is a file.
        ASSERT_TRUE(QFile::rename(folder, folder + QStringLiteral(".kept")));
        writeTextFile(folder.toStdString(), "not a folder\n");
    } else if (c.fault == Fault::LinkDown) {
        SimPoke(0x4001A, 0x80000000);
    } else if (c.refused) {
        SimFaults([&c](QRX4SimFaults& f) { f.failWriteRegs[f.failWriteCount++] = c.refused; });
    }
    logged.clear();
    const QString debugStart = QStringLiteral("card 1 video %1 1: %2")
                                   .arg(c.sender ? QLatin1String("sender") : QLatin1String("receiver"),
                                        QLatin1String(c.debug));
    const auto expectRefusal = [&](const QJsonObject& answer) {
        EXPECT_EQ(QJsonValue(500), answer.value("code"));
        const QString debug = answer.value("debug").toString();
        if (c.fault != Fault::Register)
            EXPECT_TRUE(debug.startsWith(debugStart)) << debug.toStdString();
        else
            EXPECT_EQ(debugStart.toStdString(), debug.toStdString());
    };
    if (via == Via::Patch) {
        QString reply;
        ASSERT_EQ(500, patch(id, immediate(c.body), &reply));
        expectRefusal(object(reply));
    } else if (via == Via::Bulk) {
        const QJsonObject otherBody = c.sender ? QJsonObject{{"transport_params", QJsonArray{QJsonObject{
                                                                  {"destination_port", 7010}}}}}
                                               : kMoveLeg0;
        const QJsonArray items{QJsonObject{{"id", id}, {"params", immediate(c.body)}},
                               QJsonObject{{"id", other}, {"params", immediate(otherBody)}}};
        const QString resp = nodecalls::bulk(*nmos, c.sender, QString::fromUtf8(QJsonDocument(items).toJson()));
        const QJsonArray answers = array(resp);
        ASSERT_EQ(2, answers.size()) << resp.toStdString();
        EXPECT_EQ(QJsonValue(id), answers[0].toObject().value("id"));
        expectRefusal(answers[0].toObject());
        // Each entry has its own answer: the agent's read-only store refuses the other one too.
        const bool bothRefused = c.agent && c.fault == Fault::Store;
        EXPECT_EQ(QJsonValue(bothRefused ? 500 : 200), answers[1].toObject().value("code")) << resp.toStdString();
        if (!c.agent && c.sender) {
            EXPECT_EQ(7010u, CardView().transmit(4).remotePort[0]);
        } else if (!c.agent) {
            EXPECT_EQ(6100u, CardView().receive(0, 1).destPort);
        }
    } else if (via == Via::Target) {
        // The manifest moves the filter as kMoveLeg0 does: the card refuses it like a PATCH.
        const std::string sdp = kPeerSdpHead + "m=video 6100 RTP/AVP 96\nc=IN IP4 239.10.5.5/64\n"
                                               "a=rtpmap:96 raw/90000\n";
        LoopbackHttpServer peer(LoopbackHttpServer::answerWith("200 OK", sdp));
        ASSERT_TRUE(peer.start());
        const QString url = QStringLiteral("http://127.0.0.1:%1/sdp").arg(peer.port());
        settleTarget(id, QString::fromUtf8(QJsonDocument(QJsonObject{{"id", "2f0a6d8e-1c2b-4b7a-9d3e-5f6a7b8c9d0e"},
                                                                     {"manifest_href", url}})
                                               .toJson(QJsonDocument::Compact)));
        ASSERT_EQ(1, peer.connections());
        const QString line = QStringLiteral("Error: receiver %1: manifest %2 refused: %3").arg(id, url, debugStart);
        const QStringList lines = logged.filter(line);
        ASSERT_EQ(1, lines.size()) << logged.join(QLatin1Char('\n')).toStdString();
        if (c.fault == Fault::Register) {
            EXPECT_TRUE(lines[0].endsWith(line)) << lines[0].toStdString();
        }
    } else if (via == Via::Unsubscribe) {
        nmos->setTarget(id, QStringLiteral("{}"));
        ASSERT_TRUE(nodecalls::settle(*nmos));
        const QString line =
            QStringLiteral("Error: receiver %1: unsubscribe not taken by the card: %2").arg(id, debugStart);
        const QStringList lines = logged.filter(line);
        ASSERT_EQ(1, lines.size()) << logged.join(QLatin1Char('\n')).toStdString();
        if (c.fault == Fault::Register || c.fault == Fault::LinkDown) {
            EXPECT_EQ(line.toStdString(), lines[0].toStdString());
        }
    } else {
        QJsonObject body = c.body;
        body[QStringLiteral("activation")] =
            QJsonObject{{"mode", "activate_scheduled_relative"}, {"requested_time", "0:0"}};
        ASSERT_EQ(202, patch(id, body));
        const QString line = QStringLiteral("Error: %1: scheduled activation not taken by the card, nothing "
                                            "changed: %2")
                                 .arg(id, debugStart);
        QElapsedTimer clock;
        clock.start();
        while (logged.filter(line).isEmpty() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(1, logged.filter(line).size()) << logged.join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(settle());
    if (c.fault == Fault::Store) {
        ASSERT_TRUE(QDir(db).removeRecursively());
        ASSERT_TRUE(QFile::rename(db + QStringLiteral(".kept"), db));
    } else if (c.fault == Fault::SdpFolder) {
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QFile::rename(folder + QStringLiteral(".kept"), folder));
    } else if (c.fault == Fault::LinkDown) {
        SimPoke(0x4001A, 0xC0000000);
    }
    // A refusal before anything was written has nothing to put back: the agent's unsubscribe
    // writes its keys last.
    const bool nothingWritten = c.fault == Fault::SdpFolder || c.fault == Fault::LinkDown ||
                                (via == Via::Unsubscribe && c.agent);
    EXPECT_TRUE(logged.contains(QStringLiteral("card 1 video %1 1: put back as it was before the activation")
                                    .arg(c.sender ? QLatin1String("sender") : QLatin1String("receiver"))) ||
                nothingWritten)
        << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(logged.filter(QStringLiteral("could not be put back")).isEmpty())
        << logged.join(QLatin1Char('\n')).toStdString();
    expectSame(before, look(c, id));
    // Nor after the poll has looked at the card, and the resources were refreshed.
    poll();
    bridge->updateTimeout();
    expectSame(before, look(c, id));
    // Nor after a restart: it brings back the last activation that was taken.
    if (c.fault != Fault::SdpFile) {
        const std::string restored = *c.firstSdp ? c.firstSdp : "";
        stop();
        start({c.agent, {0}}, false);
        EXPECT_EQ(restored, nmos->getTransportFile(idOf(false, 1, 1)).toStdString());
    }
    if (c.agent)
        return;

    // The next good activation is taken whole, on both links as before.
    SimFaults([](QRX4SimFaults& f) { f.failWriteCount = 0; });
    if (c.fault == Fault::SdpFile) {
        ASSERT_TRUE(QDir(file).removeRecursively());
    }
    const QJsonObject good = c.sender ? kSenderMove : kMoveLeg0;
    ASSERT_EQ(200, patch(id, immediate(good)));
    CardView card;
    if (c.sender) {
        EXPECT_EQ("239.10.9.1", card.transmit(0).remoteIP[0]);
        EXPECT_EQ("239.20.9.1", card.transmit(0).remoteIP[1]);
        EXPECT_EQ(7002u, card.transmit(0).remotePort[1]);
        EXPECT_TRUE(card.transmitEnabled(0, 0));
        EXPECT_TRUE(card.transmitEnabled(0, 1));
        EXPECT_EQ(2, object(nmos->getActiveTransport(id)).value("transport_params").toArray().size());
    } else {
        EXPECT_EQ("239.10.5.5", card.receive(0, 0).destIP);
        EXPECT_EQ(6100u, card.receive(0, 0).destPort);
        EXPECT_TRUE(card.receiveEnabled(0, 0));
        EXPECT_TRUE(card.receiveEnabled(1, 0));
    }
}

std::string failedActivationName(const ::testing::TestParamInfo<std::tuple<FailedActivationCase, Via>>& info)
{
    static const char* const kVia[] = {"patch", "bulk", "scheduled", "target", "unsubscribe"};
    return std::string(std::get<0>(info.param).name) + "_" + kVia[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Bridge, BridgeFailedActivations,
                         ::testing::Combine(::testing::ValuesIn(kFailedActivations),
                                            ::testing::Values(Via::Patch, Via::Bulk, Via::Scheduled)),
                         failedActivationName);

std::vector<FailedActivationCase> receiverFailedActivations()
{
    std::vector<FailedActivationCase> receivers;
    for (const FailedActivationCase& c : kFailedActivations) {
        if (!c.sender)
            receivers.push_back(c);
    }
    return receivers;
}

// A target's manifest is activated as a PATCH is: one the card refuses leaves the receiver as it
// was, with a line.
INSTANTIATE_TEST_SUITE_P(BridgeTarget, BridgeFailedActivations,
                         ::testing::Combine(::testing::ValuesIn(receiverFailedActivations()),
                                            ::testing::Values(Via::Target)),
                         failedActivationName);

// Regression: an unsubscribe the card refused had removed the receiver's stored SDP before the
// card was written, so /active kept the file while a restart brought back none, the card still
// filtering the old group.
const FailedActivationCase kRefusedUnsubscribes[] = {
    {"link_down", false, false, Fault::LinkDown, 0, {}, "WriteReceiveStream failed: link 1 is down (error 9)",
     kSdpA.c_str()},
    {"receiver_enable", false, false, Fault::Register, 0x84400, {},
     "WriteReceiveEnable failed: the card refused it (error 44): register 0x84400 not written", kSdpA.c_str()},
    {"receiver_port", false, false, Fault::Register, 0x84405, {},
     "WriteReceiveStream failed: the card refused it (error 44): register 0x84405 not written", kSdpA.c_str()},
    // The card took it, its file or keys cannot go: the card is put back.
    {"receiver_sdp_file", false, false, Fault::SdpFile, 0, {}, "removing the SDP file failed: cannot remove ",
     kSdpA.c_str()},
    {"receiver_sdp_keys", false, false, Fault::Store, 0, {}, "storing the is-SDP key failed: the store refused ",
     kSdpA.c_str()},
    // The agent's store refuses the keys: the file stays, and they.
    {"agent_receiver_sdp_keys", true, false, Fault::Store, 0, {},
     "storing the is-SDP key failed: the store refused ", kSdpA.c_str()},
};

INSTANTIATE_TEST_SUITE_P(BridgeUnsubscribe, BridgeFailedActivations,
                         ::testing::Combine(::testing::ValuesIn(kRefusedUnsubscribes),
                                            ::testing::Values(Via::Unsubscribe)),
                         failedActivationName);

// Regression: a link that went down during an activation left the sender on one leg for good,
// and the link's state was never told.
TEST_F(BridgeOverSimCard, ALinkDownRefusesTheActivationAndLeavesTheOtherLinkSending)
{
    start();
    const QString id = idOf(true, 1, 1);
    poll();
    const QStringList constraints = [this] {
        QStringList all;
        for (const QString& s : nmos->getSenderIds())
            all << nmos->getConstraints(s);
        return all;
    }();
    const QString active = nmos->getActiveTransport(id);
    SimPoke(0x4001A, 0x80000000);  // link 1 down, link 2 up
    poll();
    poll();
    EXPECT_EQ(1, logged.count(QStringLiteral("card 1 link 1 is down")));
    QString reply;
    ASSERT_EQ(500, patch(id, immediate(kSenderMove), &reply));
    EXPECT_EQ(QJsonValue("card 1 video sender 1: WriteTransmitStream failed: link 1 is down (error 9)"),
              object(reply).value("debug"));
    CardView card;
    // Nothing was touched: link 2 still sends.
    EXPECT_TRUE(card.transmitEnabled(0, 0));
    EXPECT_TRUE(card.transmitEnabled(0, 1));
    EXPECT_EQ("239.20.1.1", card.transmit(0).remoteIP[1]);
    EXPECT_EQ(active.toStdString(), nmos->getActiveTransport(id).toStdString());

    SimPoke(0x4001A, 0xC0000000);
    poll();
    poll();
    bridge->updateTimeout();
    EXPECT_EQ(1, logged.count(QStringLiteral("card 1 link 1 is up")));
    QStringList after;
    for (const QString& s : nmos->getSenderIds())
        after << nmos->getConstraints(s);
    EXPECT_EQ(constraints, after);
    ASSERT_EQ(200, patch(id, immediate(kSenderMove)));
    EXPECT_EQ("239.10.9.1", card.transmit(0).remoteIP[0]);
    EXPECT_EQ("239.20.9.1", card.transmit(0).remoteIP[1]);
    EXPECT_TRUE(card.transmitEnabled(0, 0));
    EXPECT_TRUE(card.transmitEnabled(0, 1));
}

// Where the put-back fails too, /active shows what the card holds and the log says so; the
// constraints stay with the links the streams are configured for, and the next good activation
// brings the links back.
TEST_F(BridgeOverSimCard, AFailedPutBackShowsTheCardInActive)
{
    const struct {
        const char* name;
        // Taken once more, then refused.
        uint32_t later;
        // Refused every time; 0 for none.
        uint32_t refused;
    } cases[] = {
        // Link 1's port is refused and its address cannot be put back: the new address stays.
        {"address_left", 0x8402A, 0x8402F},
        // Link 1 goes off for the write and cannot come on again: the sender is left on link 2.
        {"link_left_off", 0x85400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        const QString id = idOf(true, 1, 1);
        const auto constraints = [this] {
            QStringList all;
            for (const QString& other : nmos->getSenderIds() + nmos->getReceiverIds())
                all << nmos->getConstraints(other);
            return all;
        };
        const QStringList before = constraints();
        SimFaults([&c](QRX4SimFaults& f) {
            if (c.refused)
                f.failWriteRegs[f.failWriteCount++] = c.refused;
            f.failLaterOn = 1;
            f.failLaterReg = c.later;
            f.failLaterTaken = 1;
        });
        logged.clear();
        ASSERT_EQ(500, patch(id, immediate(kSenderMove)));
        EXPECT_EQ(1, logged.count(QStringLiteral("Error: card 1 video sender 1: could not be put back as it was before "
                                                 "the activation: its active parameters show what the card holds")))
            << logged.join(QLatin1Char('\n')).toStdString();
        SimFaults([](QRX4SimFaults& f) {
            f.failWriteCount = 0;
            f.failLaterOn = 0;
        });
        CardView card;
        const QRX4TransmitStreamSettings now = card.transmit(0);
        const bool on[2] = {card.transmitEnabled(0, 0), card.transmitEnabled(0, 1)};
        if (c.refused) {
            ASSERT_EQ("239.10.9.1", now.remoteIP[0]);
            ASSERT_EQ(5004u, now.remotePort[0]);
        } else {
            ASSERT_FALSE(on[0]);
            ASSERT_TRUE(on[1]);
        }
        // After the poll and the refresh too.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            const QJsonArray legs = object(nmos->getActiveTransport(id)).value("transport_params").toArray();
            ASSERT_EQ(on[0] && on[1] ? 2 : 1, legs.size());
            for (int i = 0; i < legs.size(); ++i) {
                SCOPED_TRACE(i);
                // A single leg is the link that sends.
                const int link = legs.size() == 2 ? i : on[0] ? 0 : 1;
                EXPECT_EQ(QJsonValue(QString::fromStdString(now.remoteIP[link])),
                          legs[i].toObject().value("destination_ip"));
                EXPECT_EQ(QJsonValue(int(now.remotePort[link])), legs[i].toObject().value("destination_port"));
                EXPECT_EQ(QJsonValue(on[link]), legs[i].toObject().value("rtp_enabled"));
            }
            EXPECT_EQ(before, constraints());
            poll();
            bridge->updateTimeout();
        }
        // A good two-leg activation is taken whole, on both links as before the failed one.
        ASSERT_EQ(200, patch(id, immediate(kSenderMove)));
        EXPECT_EQ("239.10.9.1", card.transmit(0).remoteIP[0]);
        EXPECT_EQ(7000u, card.transmit(0).remotePort[0]);
        EXPECT_EQ("239.20.9.1", card.transmit(0).remoteIP[1]);
        EXPECT_EQ(7002u, card.transmit(0).remotePort[1]);
        EXPECT_TRUE(card.transmitEnabled(0, 0));
        EXPECT_TRUE(card.transmitEnabled(0, 1));
        poll();
        bridge->updateTimeout();
        EXPECT_EQ(before, constraints());
        stop();
    }
}

// Regression: a receiver that took an SDP with a source (the card matched on it) and then a
// transport_params activation with another source_ip kept filtering on the SDP's source, so the
// stream a controller connected was never received.
TEST_F(BridgeOverSimCard, TheReceiveFiltersSourceFollowsEachActivation)
{
    const std::string withSource = "v=0\no=- 1 1 IN IP4 192.168.10.40\ns=peer\nt=0 0\n"
                                   "m=video 5555 RTP/AVP 96\nc=IN IP4 239.10.4.4/64\n"
                                   "a=source-filter: incl IN IP4 239.10.4.4 192.168.10.51\na=rtpmap:96 raw/90000\n";
    const auto leg = [](const QJsonObject& params) {
        return QJsonObject{{"transport_params", QJsonArray{params}}};
    };
    const struct {
        const char* name;
        QJsonObject body;
        // The source the card's filter matches on afterwards, "" for none.
        std::string source;
        std::string group;
    } steps[] = {
        {"sdp_with_source", withFile(withSource), "192.168.10.51", "239.10.4.4"},
        {"leg_with_source", leg({{"multicast_ip", "239.4.5.6"}, {"source_ip", "192.168.10.77"}}), "192.168.10.77",
         "239.4.5.6"},
        {"leg_without_source_change", leg({{"destination_port", 5600}}), "192.168.10.77", "239.4.5.6"},
        {"sdp_without_source_over_a_leg", withFile(kSdpA), "", "239.10.4.4"},
        {"sdp_with_source_again", withFile(withSource), "192.168.10.51", "239.10.4.4"},
        {"leg_moving_the_sdps_stream", leg({{"multicast_ip", "239.4.5.8"}}), "", "239.4.5.8"},
        {"sdp_without_source", withFile(kSdpB), "", "239.10.5.5"},
    };
    start({false, {0}});
    const QString id = idOf(false, 1, 1);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const QRX4ReceiveStreamSettings before = CardView().receive(0, 0);
        ASSERT_EQ(200, patch(id, immediate(step.body)));
        const QRX4ReceiveStreamSettings now = CardView().receive(0, 0);
        EXPECT_EQ(step.group, now.destIP);
        EXPECT_EQ(!step.source.empty(), (now.matchFlags & 0x02) != 0) << now.matchFlags;
        if (!step.source.empty()) {
            EXPECT_EQ(step.source, now.sourceIP);
        }
        // The card's own match bits stay.
        EXPECT_EQ(before.matchFlags & ~0x36u, now.matchFlags & ~0x36u);
        QString source = QStringLiteral("<unknown>");
        EXPECT_TRUE(bridge->getReceiveSource(0, 1, 1, source));
        EXPECT_EQ(step.source, source.toStdString());
    }
}

// Regression: once the agent stopped, /active kept what the PATCHes had written into the device
// settings, which nobody applied, while the card held other values, until a restart.
TEST_F(BridgeOverSimCard, OnceTheAgentIsSeenGoneActiveShowsWhatTheCardHolds)
{
    start({true, {0}});
    const QString receiver = idOf(false, 1, 1);
    const QString sender = idOf(true, 1, 1);
    // Video receiver 1 listens to 239.10.4.4 port 5555 on link 1.
    SimPoke(0x84403, 0xEF0A0404);
    SimPoke(0x84405, 5555);
    ASSERT_EQ(200, patch(receiver, immediate(kMoveLeg0)));
    ASSERT_EQ(200, patch(sender, immediate(kSenderMove)));
    CardView card;
    const QRX4ReceiveStreamSettings received = card.receive(0, 0);
    const QRX4TransmitStreamSettings sent = card.transmit(0);
    // The records say so, the card does not.
    ASSERT_EQ(QJsonValue("239.10.5.5"), activeLeg(receiver).value("multicast_ip"));
    ASSERT_NE("239.10.5.5", received.destIP);
    ASSERT_NE("239.10.9.1", sent.remoteIP[0]);

    SimFaults([](QRX4SimFaults& f) { f.agentRunning = 0; });
    QElapsedTimer clock;
    clock.start();
    while (!logged.contains(QStringLiteral("Agent is not running")) && clock.elapsed() < 60000)
        poll();
    ASSERT_TRUE(logged.contains(QStringLiteral("Agent is not running")));
    ASSERT_NO_FATAL_FAILURE(settle());
    QCoreApplication::processEvents();
    EXPECT_EQ(QJsonDocument(QJsonObject{{"multicast_ip", QString::fromStdString(received.destIP)},
                                        {"destination_port", int(received.destPort)}})
                  .toJson(QJsonDocument::Compact)
                  .toStdString(),
              QJsonDocument(QJsonObject{{"multicast_ip", activeLeg(receiver).value("multicast_ip")},
                                        {"destination_port", activeLeg(receiver).value("destination_port")}})
                  .toJson(QJsonDocument::Compact)
                  .toStdString());
    const QJsonArray legs = object(nmos->getActiveTransport(sender)).value("transport_params").toArray();
    ASSERT_EQ(2, legs.size());
    for (int l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(QJsonValue(QString::fromStdString(sent.remoteIP[l])), legs[l].toObject().value("destination_ip"));
        EXPECT_EQ(QJsonValue(int(sent.remotePort[l])), legs[l].toObject().value("destination_port"));
    }
}

// The SDP the card's microcontroller keeps under `name`; "" when none.
std::string cardSdp(const char* name)
{
    std::string text;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& card) {
        for (const QRX4SimSdpSlot& slot : card.State()->sdp)
            if (slot.used && std::strcmp(slot.name, name) == 0)
                text.assign(slot.text, slot.length);
    });
    return text;
}

// Regression: with the microcontroller's FIFO stalled, a sender PATCH was answered 200 while the
// card's own SDP of the sender kept describing the stream as it was, and nothing was logged.
TEST_F(BridgeOverSimCard, ASenderWhoseSdpDoesNotReachTheCardIsRefusedAndPutBack)
{
    start();
    const QString id = idOf(true, 1, 1);
    ASSERT_EQ(200, patch(id, immediate(kSenderMove)));
    const std::string sdp = cardSdp("txvideo1.sdp");
    ASSERT_NE(std::string::npos, sdp.find("239.10.9.1")) << sdp;
    const QString active = nmos->getActiveTransport(id);
    const QRX4TransmitStreamSettings before = CardView().transmit(0);
    QRX4SimDriver::Instance().WithCard(0, [](QRX4SimCard& card) {
        card.State()->mcu.txLimitOn = 1;
        card.State()->mcu.txLimitWords = 0;
    });
    logged.clear();
    QString reply;
    const QJsonObject moved{{"transport_params", QJsonArray{QJsonObject{{"destination_ip", "239.10.9.7"}}}}};
    ASSERT_EQ(500, patch(id, immediate(moved), &reply));
    const QString debug = object(reply).value("debug").toString();
    EXPECT_TRUE(debug.startsWith(QStringLiteral("card 1 video sender 1: WriteTransmitEnable failed: the card refused "
                                                "it (error ")))
        << debug.toStdString();
    EXPECT_TRUE(debug.endsWith(QStringLiteral("the stream's SDP did not reach the microcontroller")))
        << debug.toStdString();
    // The put-back's pushes are refused too, and say so.
    EXPECT_LE(1, logged.count(QStringLiteral("Error: ") + debug)) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(1, logged.count(QStringLiteral("card 1 video sender 1: put back as it was before the activation")));
    QRX4SimDriver::Instance().WithCard(0, [](QRX4SimCard& card) { card.State()->mcu.txLimitOn = 0; });
    CardView card;
    EXPECT_EQ(before.remoteIP[0], card.transmit(0).remoteIP[0]);
    EXPECT_EQ(before.remoteIP[1], card.transmit(0).remoteIP[1]);
    EXPECT_TRUE(card.transmitEnabled(0, 0));
    EXPECT_TRUE(card.transmitEnabled(0, 1));
    EXPECT_EQ(sdp, cardSdp("txvideo1.sdp"));
    EXPECT_EQ(active.toStdString(), nmos->getActiveTransport(id).toStdString());
    // Once the microcontroller takes it again, so does the activation, and its SDP says so.
    ASSERT_EQ(200, patch(id, immediate(moved)));
    EXPECT_NE(std::string::npos, cardSdp("txvideo1.sdp").find("239.10.9.7"));
}

// Neighbours questions (command 13) the card's microcontroller was sent so far.
int neighbourQuestions()
{
    int n = 0;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& card) {
        for (const std::string& command : QRX4SimMcu(card.State()).CommandLog())
            n += command.rfind("cmd=13", 0) == 0;
    });
    return n;
}

// Regression: a sender's SDP push waited for the mailbox behind a neighbours' question that
// waited for its answer, and the activation failed (or was answered 500 after 5 s) though no
// register refused anything.
TEST_F(BridgeOverSimCard, ASendersPushGoesBeforeANeighboursQuestionWaitingForItsAnswer)
{
    start();
    const QString id = idOf(true, 1, 1);
    const int asked = neighbourQuestions();
    // The next answer never comes: the question holds the mailbox for its whole time-out (5 s).
    QRX4SimDriver::Instance().WithCard(0, [](QRX4SimCard& card) {
        card.State()->mcu.replyFault = kQRX4SimMcuNoReply;
        card.State()->mcu.replyFaultTimes = 1;
    });
    bridge->timeout();
    ASSERT_TRUE(nodecalls::serveUntil([&] { return neighbourQuestions() > asked; }));
    ASSERT_EQ(200, patch(id, immediate(kSenderMove))) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(std::string::npos, cardSdp("txvideo1.sdp").find("239.10.9.1"));
    // The question that gave way is asked again, and answered.
    ASSERT_TRUE(nodecalls::serveUntil([&] { return neighbourQuestions() > asked + 1; }));
    ASSERT_NO_FATAL_FAILURE(settle());
}

// A receiver's put-back that the card refuses too: the log says so and /active shows what the
// card holds, not the parameters it had before.
TEST_F(BridgeOverSimCard, AFailedReceiverPutBackShowsTheCardInActive)
{
    // Both links of receive stream 0 on, at a group and port of its own.
    start({false, {0}});
    const QString id = idOf(false, 1, 1);
    ASSERT_EQ(200, patch(id, immediate(kMoveLeg0)));
    CardView card;
    ASSERT_EQ("239.10.5.5", card.receive(0, 0).destIP);
    ASSERT_EQ(6100u, card.receive(0, 0).destPort);
    // Link 1's port is refused, its address taken once and not again: the new address stays.
    SimFaults([](QRX4SimFaults& f) {
        f.failWriteRegs[f.failWriteCount++] = 0x84405;
        f.failLaterOn = 1;
        f.failLaterReg = 0x84403;
        f.failLaterTaken = 1;
    });
    logged.clear();
    const QJsonObject move{{"transport_params", QJsonArray{QJsonObject{{"multicast_ip", "239.10.6.6"},
                                                                       {"destination_port", 6200}}}}};
    ASSERT_EQ(500, patch(id, immediate(move)));
    SimFaults([](QRX4SimFaults& f) {
        f.failWriteCount = 0;
        f.failLaterOn = 0;
    });
    EXPECT_EQ(1, logged.count(QStringLiteral("Error: card 1 video receiver 1: could not be put back as it was "
                                             "before the activation: its active parameters show what the card holds")))
        << logged.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ("239.10.6.6", card.receive(0, 0).destIP);
    ASSERT_EQ(6100u, card.receive(0, 0).destPort);
    // After the poll and the refresh too.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const QJsonObject leg =
            object(nmos->getActiveTransport(id)).value("transport_params").toArray().first().toObject();
        EXPECT_EQ(QJsonValue("239.10.6.6"), leg.value("multicast_ip"));
        EXPECT_EQ(6100, leg.value("destination_port").toInt());
        poll();
        bridge->updateTimeout();
    }
    // The next good activation is taken whole, on both links as before.
    ASSERT_EQ(200, patch(id, immediate(move)));
    EXPECT_EQ("239.10.6.6", card.receive(0, 0).destIP);
    EXPECT_EQ(6200u, card.receive(0, 0).destPort);
    EXPECT_TRUE(card.receiveEnabled(0, 0));
    EXPECT_TRUE(card.receiveEnabled(1, 0));
}

// Regression: a read of the Node (its clocks ask for the grandmaster) waited for every card write
// of a sender activation.
TEST_F(BridgeOverSimCard, NodeReadsDoNotWaitForTheCardWritesOfAnActivation)
{
    start();
    const QString node = nmos->getNodeId();
    const QString sender = idOf(true, 1, 1);
    // Each write of the link-enable bits now takes a quarter of a second: the activation holds
    // the card twice that long. (A microcontroller that late would fail the activation: its SDP
    // push would get no answer.)
    SimFaults([](QRX4SimFaults& f) {
        f.hangWriteReg = 0x85400;
        f.hangWriteMs = 250;
    });
    std::atomic<bool> patching{false};
    std::atomic<bool> done{false};
    std::atomic<int> readsDuringPatch{0};
    std::atomic<qint64> slowestMs{0};
    std::thread reader([&] {
        while (!done) {
            QElapsedTimer clock;
            clock.start();
            const bool during = patching;
            const QString json = nmos->getResourceJson(node, 13) + nmos->getTransportFile(sender);
            const qint64 ms = clock.elapsed();
            if (during && patching && !json.isEmpty()) {
                ++readsDuringPatch;
                slowestMs = std::max(slowestMs.load(), ms);
            }
        }
    });
    patching = true;
    const QJsonObject body{{"transport_params", QJsonArray{QJsonObject{{"destination_port", 7100}}}}};
    EXPECT_EQ(200, patch(sender, immediate(body)));
    patching = false;
    done = true;
    reader.join();
    SimFaults([](QRX4SimFaults& f) { f.hangWriteMs = 0; });
    EXPECT_EQ(7100u, CardView().transmit(0).remotePort[0]);
    EXPECT_GE(readsDuringPatch.load(), 3);
    EXPECT_LT(slowestMs.load(), 500);
}

// Regression: the GUI thread (the node's) read a card through the card's lock, so a card write
// that did not come back held it through a resource update, a read of what a receiver takes, the
// poll's agent check and its look at failed receives.
TEST_F(BridgeOverSimCard, ReadsOfACardAWriteHoldsWaitForNothingAndAreTakenOnceItIsFree)
{
    start();
    const QString hung = idOf(false, 1, 1);
    const QString other = idOf(false, 1, 2);
    // Video receiver 1's write of its filter's destination port (link 1) does not come back.
    const uint32_t reg = 0x84405;
    uint32_t before = 0;
    ASSERT_TRUE(CardView().card.ReadRegister(reg, before));
    SimFaults([&](QRX4SimFaults& f) {
        f.hangWriteReg = reg;
        f.hangWriteMs = 20000;
    });
    nmos->setAnswerBoundMs(60000);
    std::atomic<int> status{0};
    std::thread client([&] {
        QString reply;
        status = nmos->requestPatch(hung, QString::fromUtf8(QJsonDocument(immediate(QJsonObject{
            {"transport_params", QJsonArray{QJsonObject{{"destination_port", 7777}}}}})).toJson()), &reply);
    });
    CardView view;
    ASSERT_TRUE(nodecalls::serveUntil([&] {
        uint32_t now = before;
        return view.card.ReadRegister(reg, now) && now != before;
    }));
    // Each returns at once, the write still under way; the card's poll waits behind it.
    EXPECT_FALSE(nmos->updateResources(0));
    nmos->takeCardActive(other);
    for (int tick = 0; tick < 14; ++tick)
        bridge->timeout();
    EXPECT_TRUE(bridge->cardsBusy());
    EXPECT_FALSE(nmos->updateResources(0));
    EXPECT_EQ(0, status.load());
    EXPECT_GE(nmos->cardReadsDue(), 2);
    // Answered: what waited is read, and the write is taken.
    SimFaults([](QRX4SimFaults& f) { f.hangWriteMs = 0; });
    EXPECT_TRUE(nodecalls::serveUntil(
        [&] { return status.load() != 0 && nmos->cardReadsDue() == 0 && !bridge->cardsBusy(); }));
    client.join();
    EXPECT_EQ(200, status.load());
    EXPECT_TRUE(nmos->updateResources(0));
    EXPECT_EQ(7777, activeLeg(hung).value("destination_port").toInt());
}

// The card's requests a hang fault holds now: only those of its register are held.
uint32_t simHeld()
{
    uint32_t held = 0;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& card) { held = card.State()->lateUnderWay; });
    return held;
}

// Regression: the poll and the start-up called the card on the GUI thread, the node's: a card
// call there that did not come back (the encoder select that every transmit stream read writes,
// a register read) held the node, its staging PATCHes answered 500 after 5 s, and SIGTERM.
TEST_F(BridgeOverSimCard, ACardCallThatDoesNotComeBackHoldsNeitherThePollNorTheStart)
{
    const struct {
        const char* name;
        bool write;
        uint32_t reg;
        bool atStart;
    } cases[] = {
        {"poll_encoder_select", true, 0x80016, false},
        {"poll_link_state", false, 0x4001A, false},
        {"start_encoder_select", true, 0x80016, true},
        {"start_mac_address", false, 0x40010, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hang = [&c](uint32_t ms) {
            SimFaults([&c, ms](QRX4SimFaults& f) {
                (c.write ? f.hangWriteReg : f.hangReadReg) = c.reg;
                (c.write ? f.hangWriteMs : f.hangReadMs) = ms;
            });
        };
        if (c.atStart) {
            configure(CardSetup());
            hang(20000);
            begin();
            // The start goes on as the loop turns, and waits for the card's answer.
            ASSERT_TRUE(nodecalls::serveUntil([&] { return simHeld() == 1; }));
            EXPECT_FALSE(bridge->started());
            EXPECT_TRUE(bridge->cardsBusy());
            hang(0);
            ASSERT_NO_FATAL_FAILURE(finishStart());
        } else {
            start();
            hang(20000);
            // Back at once, the card's poll still in its call.
            bridge->timeout();
            EXPECT_TRUE(bridge->cardsBusy());
            ASSERT_TRUE(nodecalls::serveUntil([&] { return simHeld() == 1; }));
            // The node's thread answers meanwhile, and so does a reader of another thread.
            EXPECT_EQ(200, patch(idOf(false, 1, 2), QJsonObject{{"master_enable", true}}));
            EXPECT_TRUE(nmos->updateResources(0));
            uint64_t ns = 0;
            std::thread reader([&] { ns = bridge->getTimeNs(); });
            reader.join();
            EXPECT_NE(0u, ns);
            EXPECT_TRUE(bridge->cardsBusy());
            hang(0);
            settle();
        }
        // The card is polled as before.
        poll();
        EXPECT_EQ(200, patch(idOf(false, 1, 1), immediate(kMoveLeg0)));
        stop();
    }
}

// Regression: each tray dialog ran an event loop of its own on the GUI thread, and SIGTERM while
// one was open closed only the log window: the program went on until somebody closed the dialog.
TEST_F(BridgeOverSimCard, ATrayDialogLeavesTheEventLoopToItselfAndASignalEndsIt)
{
    const struct {
        const char* name;
        void (OvraInterface::*open)();
        const char* kind;
        bool signal;  // else the Quit entry
    } cases[] = {
        {"interface_signal", &OvraInterface::selectInterface, "NetInterface", true},
        {"registry_signal", &OvraInterface::setRegistry, "RegistryDlg", true},
        {"registry_quit_entry", &OvraInterface::setRegistry, "RegistryDlg", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        bool opened = false;
        bool served = false;
        QTimer::singleShot(0, qApp, [&] {
            (bridge.get()->*c.open)();
            // Back at once with the dialog open; the loop goes on serving meanwhile.
            for (QWidget* w : QApplication::topLevelWidgets())
                opened = opened || (w->isVisible() && QLatin1String(w->metaObject()->className()) == c.kind);
            QTimer::singleShot(0, qApp, [&] {
                served = true;
                // As SIGTERM is routed; the Quit entry calls closing alone.
                if (c.signal)
                    emit window->quit();
                window->closing();
            });
        });
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, qApp, [] { qApp->exit(99); });
        safety.start(10000);
        EXPECT_EQ(0, qApp->exec());
        EXPECT_TRUE(opened);
        EXPECT_TRUE(served);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        stop();
        window.reset();
    }
}

// Regression: the node's links named port 4003 whatever port it served, so a controller or a
// registry following them reached nothing.
TEST_F(BridgeOverSimCard, EveryLinkTheNodeGivesNamesThePortItServes)
{
    start();
    const int port = nmos->httpPort();
    ASSERT_NE(0, port);
    // Port 0 was asked for: any free one, never the field's.
    ASSERT_NE(int(Nmos::kHttpPort), port);

    const QJsonObject node = object(nmos->getResourceJson(nmos->getNodeId(), 13));
    const QUrl nodeHref(node.value(QStringLiteral("href")).toString());
    EXPECT_EQ(port, nodeHref.port());
    const QJsonArray endpoints =
        node.value(QStringLiteral("api")).toObject().value(QStringLiteral("endpoints")).toArray();
    ASSERT_EQ(1, endpoints.size());
    const int endpointPort = endpoints[0].toObject().value(QStringLiteral("port")).toInt();
    EXPECT_EQ(port, endpointPort);

    // Each link is followed on the address the test binds: its port and path must be served.
    int controls = 0;
    for (const QString& device : nmos->getDeviceIds()) {
        for (const QJsonValue& c : object(nmos->getResourceJson(device, 13)).value(QStringLiteral("controls")).toArray()) {
            const QUrl href(c.toObject().value(QStringLiteral("href")).toString());
            SCOPED_TRACE(href.toString().toStdString());
            EXPECT_EQ(port, href.port());
            EXPECT_EQ("HTTP/1.1 200 OK", httpGet(href.port(), href.path()).first);
            ++controls;
        }
    }
    EXPECT_GT(controls, 0);
    const QStringList senders = nmos->getSenderIds();
    ASSERT_FALSE(senders.isEmpty());
    for (const QString& sender : senders) {
        const QUrl manifest(object(nmos->getResourceJson(sender, 13)).value(QStringLiteral("manifest_href")).toString());
        SCOPED_TRACE(manifest.toString().toStdString());
        EXPECT_EQ(port, manifest.port());
        const auto reply = httpGet(manifest.port(), manifest.path());
        EXPECT_EQ("HTTP/1.1 200 OK", reply.first);
        EXPECT_EQ(nmos->getTransportFile(sender).toUtf8(), reply.second);
    }
}

}  // namespace

namespace {

// A receiver's stored SDP read back at start comes from the store only when nobody else
// (uid 65534 here, as in a store handed to another user) can have changed or swapped it, and
// only when it passes what a PATCH of it would; otherwise the receiver starts without it and
// the reason is an error line. Each change is made after the first start stored the SDP.
struct StoredSdpCase {
    const char* name;
    // folder: the user store (no trailing "/"); sdpFile: the receiver's file in it; secret: a
    // root-only file outside, holding an SDP.
    std::function<bool(BridgeOverSimCard& test, const std::string& folder, const std::string& sdpFile,
                       const std::string& secret)>
        change;
    const char* why;
};

const std::string kSecretSdp = "v=0\no=- 9 9 IN IP4 192.168.10.66\ns=root only\nt=0 0\n"
                               "m=video 5300 RTP/AVP 96\nc=IN IP4 239.66.6.6/64\n";

bool replaceBy(const std::string& sdpFile, const std::function<bool()>& make)
{
    return std::remove(sdpFile.c_str()) == 0 && make();
}

}  // namespace

class StoredSdp : public BridgeOverSimCard, public ::testing::WithParamInterface<StoredSdpCase> {};

const StoredSdpCase kStoredSdps[] = {
    {"a_link_to_a_root_only_file",
     [](BridgeOverSimCard&, const std::string&, const std::string& sdpFile, const std::string& secret) {
         return replaceBy(sdpFile, [&] {
             return symlink(secret.c_str(), sdpFile.c_str()) == 0 && lchown(sdpFile.c_str(), 65534, 65534) == 0;
         });
     },
     "is a symbolic link"},
    // Opened for reading, a FIFO without a writer held the start-up for ever.
    {"a_fifo",
     [](BridgeOverSimCard&, const std::string&, const std::string& sdpFile, const std::string&) {
         return replaceBy(sdpFile, [&] { return mkfifo(sdpFile.c_str(), 0644) == 0; });
     },
     "is not a regular file"},
    {"a_device",
     [](BridgeOverSimCard&, const std::string&, const std::string& sdpFile, const std::string&) {
         return replaceBy(sdpFile, [&] { return mknod(sdpFile.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; });
     },
     "is not a regular file"},
    {"empty",
     [](BridgeOverSimCard&, const std::string&, const std::string& sdpFile, const std::string&) {
         writeTextFile(sdpFile, "");
         return true;
     },
     "is empty: '"},
    {"too_large",
     [](BridgeOverSimCard&, const std::string&, const std::string& sdpFile, const std::string&) {
         std::string big = kSecretSdp;
         while (big.size() <= 4u * 1024 * 1024)
             big += "a=x-filler:" + std::string(1000, 'f') + "\n";
         writeTextFile(sdpFile, big);
         return true;
     },
     "is over 4194304 bytes"},
    {"owned_by_another_user",
     [](BridgeOverSimCard&, const std::string&, const std::string& sdpFile, const std::string&) {
         writeTextFile(sdpFile, kSecretSdp);
         return chown(sdpFile.c_str(), 65534, 65534) == 0;
     },
     "is owned by uid 65534"},
    {"writable_by_others",
     [](BridgeOverSimCard&, const std::string&, const std::string& sdpFile, const std::string&) {
         writeTextFile(sdpFile, kSecretSdp);
         return chmod(sdpFile.c_str(), 0666) == 0;
     },
     "is writable by group or others"},
    {"in_a_folder_owned_by_another_user",
     [](BridgeOverSimCard&, const std::string& folder, const std::string&, const std::string&) {
         return chown(folder.c_str(), 65534, 65534) == 0;
     },
     "is owned by uid 65534"},
    {"not_an_sdp",
     [](BridgeOverSimCard&, const std::string&, const std::string& sdpFile, const std::string&) {
         writeTextFile(sdpFile, std::string(4096, 'Q') + "==\n");
         return true;
     },
     "stored SDP refused: transport_file"},
    {"recorded_outside_the_store",
     [](BridgeOverSimCard&, const std::string&, const std::string&, const std::string& secret) {
         CQRX4Card* card = new CQRX4Card(0, std::string());
         R2Prefs prefs;
         prefs.SetCard(card, card->GetDeviceID(), 0, true);
         BridgeRecords records(prefs, 1);
         IpConfigReceive2110& record = records.readReceive();
         return records.setSdpPath(secret, 0, int(record.value(0, F::Stream)), record.activeLink(0));
     },
     "is not its file in the store, ignored"},
};

TEST_P(StoredSdp, IsDroppedWithAnErrorLine)
{
    const StoredSdpCase& c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    start();
    const QString receiver = idOf(false, 1, 1);
    const std::string sdp = kPeerSdpHead + "m=video 5100 RTP/AVP 96\nc=IN IP4 239.30.1.1/64\n";
    nmos->writeReceiverSdp(receiver, QString::fromStdString(sdp), QStringLiteral("test"));
    settle();
    const std::string sdpFile = userDir + "rxvideo1_1.sdp";
    ASSERT_EQ(sdp, readTextFile(sdpFile));
    stop();

    TempFolder rootOnly;  // 0700
    const std::string secret = rootOnly.file("secret.sdp");
    writeTextFile(secret, kSecretSdp);
    ASSERT_EQ(0, chmod(secret.c_str(), 0600));
    const std::string folder = userDir.substr(0, userDir.size() - 1);
    ASSERT_TRUE(c.change(*this, folder, sdpFile, secret));
    logged.clear();
    start(CardSetup(), false);
    const QString data = object(nmos->getActiveTransport(receiver)).value("transport_file").toObject().value("data").toString();
    EXPECT_TRUE(data.isEmpty()) << data.left(200).toStdString();
    const QStringList errors = logged.filter(QStringLiteral("Error: "));
    EXPECT_FALSE(errors.filter(QLatin1String(c.why)).isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    // Nothing of it was written back where another user could read it.
    EXPECT_EQ(kSecretSdp, readTextFile(secret));
    struct stat st;
    if (lstat(sdpFile.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == 0) {
        EXPECT_EQ(std::string::npos, readTextFile(sdpFile).find("root only"));
    }
    ASSERT_EQ(0, chown(folder.c_str(), 0, 0));
}

INSTANTIATE_TEST_SUITE_P(BridgeOverSimCard, StoredSdp, ::testing::ValuesIn(kStoredSdps),
                         [](const auto& param) { return std::string(param.param.name); });

namespace {

// What happens to the settings database between two starts, the stored SDP left as it was.
struct DamagedStoreCase {
    const char* name;
    std::function<bool(const std::string& db)> damage;
};

bool cutTo(const std::string& db, off_t size)
{
    return ::truncate(db.c_str(), size) == 0;
}

const DamagedStoreCase kDamagedStores[] = {
    {"removed", [](const std::string& db) { return ::unlink(db.c_str()) == 0; }},
    {"emptied", [](const std::string& db) { return cutTo(db, 0); }},
    {"cut_to_100_bytes", [](const std::string& db) { return cutTo(db, 100); }},
    {"cut_to_4_KiB", [](const std::string& db) { return cutTo(db, 4096); }},
    {"garbage",
     [](const std::string& db) {
         std::string bytes(16384, '\0');
         uint32_t x = 2463534242u;
         for (char& b : bytes) {
             x ^= x << 13;
             x ^= x >> 17;
             x ^= x << 5;
             b = char(x);
         }
         writeTextFile(db, bytes);
         return true;
     }},
    {"bad_header",
     [](const std::string& db) {
         std::string bytes = readTextFile(db);
         if (bytes.size() < 16)
             return false;
         bytes.replace(0, 16, "not a database!!");
         writeTextFile(db, bytes);
         return true;
     }},
};

const std::string kStoredSdp = kPeerSdpHead + "m=video 5100 RTP/AVP 96\nc=IN IP4 239.30.1.1/64\n"
                                              "a=source-filter: incl IN IP4 239.30.1.1 192.168.10.40\n"
                                              "a=rtpmap:96 raw/90000\n";

QJsonObject fileBody(const std::string& sdp)
{
    return QJsonObject{{"transport_file", QJsonObject{{"data", QString::fromStdString(sdp)}, {"type", "application/sdp"}}}};
}

}  // namespace

// A first start that leaves video receiver 1's SDP stored and on the card; the receiver.
class StoredSdpRestart : public BridgeOverSimCard {
protected:
    QString storeOneSdp()
    {
        start();
        const QString receiver = idOf(false, 1, 1);
        EXPECT_EQ(200, patch(receiver, immediate(fileBody(kStoredSdp))));
        EXPECT_EQ(kStoredSdp, readTextFile(sdpFile));
        stop();
        return receiver;
    }
    const std::string sdpFile = userDir + "rxvideo1_1.sdp";
};

class DamagedStore : public StoredSdpRestart, public ::testing::WithParamInterface<DamagedStoreCase> {};

// Regression: a start with a new or damaged settings database deleted every stored SDP file,
// silently, while the card still received the stream.
TEST_P(DamagedStore, KeepsTheStoredSdpAndShowsWhatTheCardReceives)
{
    const QString receiver = storeOneSdp();
    ASSERT_TRUE(GetParam().damage(userDb()));
    logged.clear();
    start(CardSetup(), false);
    EXPECT_EQ(kStoredSdp, readTextFile(sdpFile));
    EXPECT_EQ(kStoredSdp, nmos->getTransportFile(receiver).toStdString()) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QJsonValue("239.30.1.1"), activeLeg(receiver).value("multicast_ip"));
    EXPECT_FALSE(logged.filter(QStringLiteral("taken back into the device settings store")).isEmpty())
        << logged.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(StoredSdpRestart, DamagedStore, ::testing::ValuesIn(kDamagedStores),
                         [](const auto& param) { return std::string(param.param.name); });

// Regression: a stop between the card's write and the file's left a file of another stream,
// shown in /active beside the card's values, and the temporary files of unfinished writes were
// never removed.
TEST_F(StoredSdpRestart, AFileTheCardDoesNotReceiveIsMovedAsideAndLeftoversGo)
{
    const QString receiver = storeOneSdp();
    const std::string other = kPeerSdpHead + "m=video 5200 RTP/AVP 96\nc=IN IP4 239.30.2.2/64\n";
    writeTextFile(sdpFile, other);
    const std::string leftover = sdpFile + ".Ab12Cd";
    writeTextFile(leftover, other);
    // Not one of its leftovers: another name.
    const std::string notOurs = userDir + "rxvideo1_12.sdp.Ab12Cd";
    writeTextFile(notOurs, other);
    logged.clear();
    start(CardSetup(), false);
    const std::string lines = logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ("", nmos->getTransportFile(receiver).toStdString()) << lines;
    EXPECT_EQ(QJsonValue("239.30.1.1"), activeLeg(receiver).value("multicast_ip"));
    EXPECT_EQ(QJsonValue(5100), activeLeg(receiver).value("destination_port"));
    EXPECT_FALSE(pathExists(leftover));
    EXPECT_TRUE(pathExists(notOurs));
    EXPECT_FALSE(logged.filter(QStringLiteral("leftover '%1' of an unfinished SDP write removed")
                                   .arg(QString::fromStdString(leftover)))
                     .isEmpty())
        << lines;
    const QStringList aside = logged.filter(QStringLiteral("stored SDP is not the stream the card receives"));
    ASSERT_EQ(1, aside.size()) << lines;
    const QStringList moved =
        QDir(QString::fromStdString(userDir)).entryList({QStringLiteral("rxvideo1_1.sdp_*")}, QDir::Files);
    ASSERT_EQ(1, moved.size());
    EXPECT_NE(-1, aside[0].indexOf(moved[0]));
    EXPECT_EQ(other, readTextFile(userDir + moved[0].toStdString()));
}

// Regression: a store another process held write-locked at the start left the receivers
// without their stored SDP until a restart, with a line for each key it could not write.
TEST_F(StoredSdpRestart, AStoreLockedAtTheStartIsReadOnceTheLockEnds)
{
    const QString receiver = storeOneSdp();
    ExclusiveHolder holder(userDb(), 60000);
    ASSERT_TRUE(holder.locked());
    logged.clear();
    start(CardSetup(), false);
    EXPECT_EQ("", nmos->getTransportFile(receiver).toStdString());
    EXPECT_EQ(kStoredSdp, readTextFile(sdpFile));
    EXPECT_TRUE(logged.filter(QStringLiteral("storing the")).isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    holder.release();
    holder.wait();
    QElapsedTimer clock;
    clock.start();
    while (nmos->getTransportFile(receiver).isEmpty() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(kStoredSdp, nmos->getTransportFile(receiver).toStdString()) << logged.join(QLatin1Char('\n')).toStdString();
    settle();
    EXPECT_EQ(kStoredSdp, readTextFile(sdpFile));
}

// Regression: a store read another process held locked was taken as "nothing stored", so a
// switch from a stored SDP to transport values was answered 200 and changed the card while the
// store kept the old SDP and its keys (and, with the agent, the record was built from defaults).
TEST_F(StoredSdpRestart, AStoreLockedByAnotherProcessRefusesWhatItCannotRead)
{
    for (const bool agent : {false, true}) {
        SCOPED_TRACE(agent);
        CardSetup setup;
        setup.agent = agent;
        start(setup);
        const QString receiver = idOf(false, 1, 1);
        ASSERT_EQ(200, patch(receiver, immediate(fileBody(kStoredSdp))));
        const QJsonObject before = activeLeg(receiver);
        // The card's copy of the receive record, which the agent programs every receiver from.
        const auto cardCopy = [agent] {
            if (!agent)
                return std::string();
            CQRX4Card* cardObject = new CQRX4Card(0, std::string());
            R2Prefs prefs;
            prefs.SetCard(cardObject, cardObject->GetDeviceID(), 0, true);
            IpConfigReceiveVideo2110 r;
            EXPECT_TRUE(prefs.GetIpConfigReceiveVideo2110(r, true));
            return std::string(reinterpret_cast<const char*>(r.bytes()), r.size());
        };
        const std::string copyBefore = cardCopy();
        {
            ExclusiveHolder holder(userDb(), 60000);
            ASSERT_TRUE(holder.locked());
            logged.clear();
            QString reply;
            EXPECT_EQ(500, patch(receiver, immediate(kMoveLeg0), &reply)) << logged.join(QLatin1Char('\n')).toStdString();
            EXPECT_NE(-1, reply.indexOf(QStringLiteral("the store could not be read"))) << reply.toStdString();
            const std::string other = kPeerSdpHead + "m=video 5300 RTP/AVP 96\nc=IN IP4 239.30.3.3/64\n";
            EXPECT_EQ(500, patch(idOf(false, 1, 2), immediate(fileBody(other)), &reply));
            EXPECT_EQ(before, activeLeg(receiver));
            EXPECT_EQ(kStoredSdp, nmos->getTransportFile(receiver).toStdString());
            EXPECT_TRUE(copyBefore == cardCopy());
            holder.release();
            holder.wait();
        }
        EXPECT_EQ(kStoredSdp, readTextFile(sdpFile));
        // Once free, the same switch is taken and clears the file.
        ASSERT_EQ(200, patch(receiver, immediate(kMoveLeg0)));
        EXPECT_EQ(QJsonValue("239.10.5.5"), activeLeg(receiver).value("multicast_ip"));
        settle();
        EXPECT_FALSE(pathExists(sdpFile));
        stop();
    }
}

// Regression: the settings database was made 0644 (0664 under umask 002), so every local user
// could read it and, holding a read, fail the program's activations.
TEST_F(StoredSdpRestart, TheSettingsStoreIsItsUsersAloneAndAWiderOneIsNarrowedWithALine)
{
    const mode_t old = umask(002);
    storeOneSdp();
    struct stat st;
    ASSERT_EQ(0, stat(userDb().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    ASSERT_EQ(0, chmod(userDb().c_str(), 0644));
    logged.clear();
    start(CardSetup(), false);
    umask(old);
    ASSERT_EQ(0, stat(userDb().c_str(), &st));
    // The group keeps its read only where it is this user's alone.
    const unsigned want = VYXOwnedFile::GroupIsPersonal(st.st_gid) ? 0640 : 0600;
    EXPECT_EQ(want, st.st_mode & 07777);
    EXPECT_EQ(1, logged.filter(QStringLiteral("device settings store was readable by others, now by its user alone: '%1' "
                                              "from 0644 to 0%2")
                                   .arg(QString::fromStdString(userDb()))
                                   .arg(want, 0, 8))
                     .size())
        << logged.join(QLatin1Char('\n')).toStdString();
}

namespace {

// A fixed registry of the settings file with one value out of range: refused with an error
// line, and the registry is searched for, as when a value is missing.
struct RegistrySettingCase {
    const char* name;
    QVariant ip, port, version;
    const char* why;
};

const RegistrySettingCase kRegistrySettings[] = {
    {"port_0", "192.0.2.10", 0, 13, "RegistryPort '0' is not a port of 1-65535"},
    {"port_70000", "192.0.2.10", 70000, 13, "RegistryPort '70000' is not a port of 1-65535"},
    {"port_minus_1", "192.0.2.10", -1, 13, "RegistryPort '-1' is not a port of 1-65535"},
    {"port_not_a_number", "192.0.2.10", "80x", 13, "RegistryPort '80x' is not a port of 1-65535"},
    {"version_14", "192.0.2.10", 8010, 14, "RegistryVersion '14' is neither 12 nor 13"},
    {"ip_of_five_parts", "192.0.2.10.1", 8010, 13, "is neither an IPv4 address nor a host name"},
    {"ip_with_a_space", "192.0.2.10 x", 8010, 13, "is neither an IPv4 address nor a host name"},
    {"ip_a_url", "http://192.0.2.10/", 8010, 13, "is neither an IPv4 address nor a host name"},
    {"ip_unspecified", "0.0.0.0", 8010, 13, "RegistryIp '0.0.0.0' is not an address a registry can have"},
    {"ip_multicast", "224.0.0.251", 8010, 13, "RegistryIp '224.0.0.251' is not an address a registry can have"},
};

}  // namespace

class RegistrySetting : public BridgeOverSimCard, public ::testing::WithParamInterface<RegistrySettingCase> {};

TEST_P(RegistrySetting, OutOfRangeIsRefusedAndTheRegistrySearchedFor)
{
    const RegistrySettingCase& c = GetParam();
    {
        auto settings = vyxUserSettings();
        settings->setValue(QStringLiteral("RegistryIp"), c.ip);
        settings->setValue(QStringLiteral("RegistryPort"), c.port);
        settings->setValue(QStringLiteral("RegistryVersion"), c.version);
    }
    start();
    QString address;
    int port = 0, version = 0;
    const bool fixed = bridge->getFixedRegistry(address, port, version);
    const QStringList refusals = logged.filter(QStringLiteral("Error: fixed registry refused: "));
    EXPECT_FALSE(fixed) << address.toStdString() << ":" << port << " v" << version;
    ASSERT_EQ(1, refusals.size()) << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refusals[0].contains(QLatin1String(c.why))) << refusals[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(BridgeOverSimCard, RegistrySetting, ::testing::ValuesIn(kRegistrySettings),
                         [](const auto& param) { return std::string(param.param.name); });

// Regression: Set Registry Info took an address with its port (or its version) left empty and
// wrote the 0 to the settings, which the next start refused with an error line.
TEST_F(BridgeOverSimCard, WhatTheRegistryDialogLeavesEmptyIsNoErrorAtTheNextStart)
{
    const struct {
        const char* name;
        const char* port;
        bool v13;
    } cases[] = {{"port_left_empty", "", true}, {"no_version", "8010", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vyxUserSettings()->clear();
        start();
        bridge->setRegistry();
        QDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && QLatin1String(w->metaObject()->className()) == "RegistryDlg")
                dialog = qobject_cast<QDialog*>(w);
        }
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>("address")->setText("192.0.2.10");
        dialog->findChild<QLineEdit*>("port")->setText(c.port);
        if (c.v13)
            dialog->findChild<QRadioButton*>("v1.3")->setChecked(true);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QApplication::processEvents();
        QString address;
        int port = 0, version = 0;
        EXPECT_FALSE(bridge->getFixedRegistry(address, port, version));
        stop();
        logged.clear();
        start();
        const QStringList refused = logged.filter(QStringLiteral("fixed registry refused"));
        EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(bridge->getFixedRegistry(address, port, version));
        EXPECT_EQ(QString("192.0.2.10"), vyxUserSettings()->value(QStringLiteral("RegistryIp")).toString());
        stop();
    }
}

// Regression: an interface name of the settings that the host does not have gave the node the
// host "" (href "http://:4003"); it is logged and the choice made as without the setting.
TEST_F(BridgeOverSimCard, ASelectedInterfaceThatIsNotThereIsLoggedAndChosenAutomatically)
{
    start();
    const QString automatic = bridge->getHostAddress();
    stop();
    {
        auto settings = vyxUserSettings();
        settings->setValue(QStringLiteral("HaveSelected"), true);
        settings->setValue(QStringLiteral("Interface"), QStringLiteral("nosuch0"));
    }
    logged.clear();
    start();
    EXPECT_EQ(automatic, bridge->getHostAddress());
    EXPECT_EQ(1, logged.filter(QStringLiteral("Error: interface nosuch0 of the settings is not up with an IPv4 address; "
                                              "one is chosen")).size())
        << logged.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Regression: with the microcontroller silent from start, the start-up asked it for the LLDP
// neighbours once per sender and receiver (5 s each), so the node listed its receivers after
// 137 s, and no line named the microcontroller.
// The microcontroller's state, under the card's lock: the bridge's worker asks it meanwhile.
void setMcuFault(uint32_t fault)
{
    QRX4SimDriver::Instance().WithCard(0, [fault](QRX4SimCard& card) { card.State()->mcu.replyFault = fault; });
}
uint64_t mcuCommands()
{
    uint64_t n = 0;
    QRX4SimDriver::Instance().WithCard(0, [&n](QRX4SimCard& card) { n = card.State()->mcu.commandSeq; });
    return n;
}

TEST_F(BridgeOverSimCard, ASilentMicrocontrollerHoldsNeitherTheStartNorTheEnd)
{
    configure(CardSetup());
    setMcuFault(kQRX4SimMcuNoReply);
    start(CardSetup(), false);
    EXPECT_EQ(12, nmos->getReceiverIds().size());
    // Each exchange waits 5 s, and the start-up waited for none: by its end the microcontroller
    // was asked at most the system name and one neighbours query, one question at a time.
    EXPECT_LE(mcuCommands(), 2u);

    ASSERT_TRUE(waitForLog(QStringLiteral("Error: card 1: the microcontroller gave no LLDP neighbours (error 21); "
                                          "asked again at each poll"),
                           30000))
        << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(1, logged.filter(QStringLiteral("LLDP system name not sent")).size());

    // Once it answers, the node names the neighbours the configuration gives it.
    setMcuFault(kQRX4SimMcuReplyNormal);
    ASSERT_TRUE(waitForLog(QStringLiteral("card 1: the microcontroller answers again"), 30000));
    QElapsedTimer refresh;
    refresh.start();
    QJsonArray interfaces;
    while (refresh.elapsed() < 30000) {
        interfaces = object(nmos->getResourceJson(nmos->getNodeId(), 13)).value("interfaces").toArray();
        if (interfaces.size() == 2 && interfaces[0].toObject().contains("attached_network_device"))
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(2, interfaces.size());
    const QJsonObject attached = interfaces[0].toObject().value("attached_network_device").toObject();
    EXPECT_EQ(QJsonValue("02:00:5e:10:00:01"), attached.value("chassis_id"));
    EXPECT_EQ(QJsonValue("Ethernet1/7"), attached.value("port_id"));
    EXPECT_EQ(1, logged.filter(QStringLiteral("gave no LLDP neighbours")).size());

    // Silent again, with a query waiting on it: the bridge goes at once.
    const uint64_t asked = mcuCommands();
    setMcuFault(kQRX4SimMcuNoReply);
    while (mcuCommands() < asked + 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QElapsedTimer clock;
    clock.start();
    stop();
    // Well below the 5 s the exchange would wait out.
    EXPECT_LT(clock.elapsed(), 4000);
}

// Regression: the bridge's end joined the microcontroller's thread, so a write of its FIFO that
// did not come back held the program's end for good.
TEST_F(BridgeOverSimCard, AMicrocontrollerWriteThatDoesNotComeBackHoldsNotTheEnd)
{
    start();
    const uint32_t fifo = 0x41C00;
    SimFaults([&](QRX4SimFaults& f) {
        f.hangWriteReg = fifo;
        f.hangWriteMs = 20000;
    });
    // The next poll's neighbours query writes the FIFO.
    ASSERT_TRUE(nodecalls::serveUntil([&] { return simHeld() == 1; }, 30000));
    const int before = McuNeighbours::leftRunning();
    stop();
    // Gone, its microcontroller thread still in the write.
    EXPECT_EQ(before + 1, McuNeighbours::leftRunning());
    // Answered: the thread ends and counts itself out.
    SimFaults([](QRX4SimFaults& f) { f.hangWriteMs = 0; });
    EXPECT_TRUE(nodecalls::serveUntil([&] { return McuNeighbours::leftRunning() == before; }, 10000));
}

struct FailedReadCase {
    const char* name;
    uint32_t reg;
};
const FailedReadCase kFailedReads[] = {
    {"port", 0x84405},
    {"group", 0x84403},
};

class BridgeFailedStartRead : public BridgeOverSimCard, public ::testing::WithParamInterface<FailedReadCase> {};

// Regression: a receive register that could not be read at start showed the defaults (port
// 5004, no group) in /active for good while the card held its own, and nothing was logged.
TEST_P(BridgeFailedStartRead, IsLoggedAndTakenAtTheNextPoll)
{
    configure(CardSetup());
    // Video receiver 1 listens to 239.70.0.1 port 6100 on link 1.
    SimPoke(0x84403, 0xEF460001);
    SimPoke(0x84405, 6100);
    SimFaults([](QRX4SimFaults& f) { f.failReadRegs[f.failReadCount++] = GetParam().reg; });
    start(CardSetup(), false);
    const QString id = idOf(false, 1, 1);
    const QString line = QStringLiteral("Error: card 1 video receiver 1: register 0x%1 not read; read again at the "
                                        "next poll")
                             .arg(GetParam().reg, 0, 16);
    EXPECT_EQ(1, logged.filter(line).size()) << logged.join(QLatin1Char('\n')).toStdString();
    // A tick while it still fails changes nothing and says nothing more.
    poll();
    EXPECT_EQ(1, logged.filter(line).size());
    EXPECT_NE(QJsonValue(6100), activeLeg(id).value("destination_port"));

    SimFaults([](QRX4SimFaults& f) { f.failReadCount = 0; });
    poll();
    EXPECT_EQ(QJsonValue("239.70.0.1"), activeLeg(id).value("multicast_ip"));
    EXPECT_EQ(QJsonValue(6100), activeLeg(id).value("destination_port"));
    EXPECT_EQ(1, logged.filter(QStringLiteral("not read")).size());
}

INSTANTIATE_TEST_SUITE_P(Bridge, BridgeFailedStartRead, ::testing::ValuesIn(kFailedReads),
                         [](const auto& c) { return std::string(c.param.name); });

struct FailedActivationReadCase {
    const char* name;
    bool sender;
    // The register whose every read fails.
    uint32_t reg;
    // The call the answer names, after "card 1 video sender 1: ".
    const char* call;
};

// Each register the activation of video sender 1 or receiver 1 reads before it writes.
const FailedActivationReadCase kFailedActivationReads[] = {
    {"sender_payload_type", true, 0x80012, "ReadTransmitStream"},
    {"sender_ssrc", true, 0x80010, "ReadTransmitStream"},
    {"sender_link_enables", true, 0x85400, "ReadTransmitStream"},
    {"sender_samples", true, 0x4000F, "ReadTransmitStream"},
    {"sender_format", true, 0x4001D, "ReadTransmitStream"},
    {"sender_link1_address", true, 0x8402A, "ReadTransmitStream"},
    {"sender_link2_port", true, 0x84C2F, "ReadTransmitStream"},
    {"receiver_link1_enable", false, 0x84400, "ReadReceiveStream"},
    {"receiver_link2_enable", false, 0x85800, "ReadReceiveStream"},
    {"receiver_source", false, 0x84402, "ReadReceiveStream"},
    {"receiver_payload_type", false, 0x84406, "ReadReceiveStream"},
    {"receiver_ssrc", false, 0x84407, "ReadReceiveStream"},
    {"receiver_match", false, 0x84408, "ReadReceiveStream"},
    {"receiver_format", false, 0x4392C, "ReadReceiveStream"},
};

class BridgeFailedActivationRead : public BridgeOverSimCard,
                                   public ::testing::WithParamInterface<FailedActivationReadCase> {
protected:
    // Every register of video sender 1 or receiver 1 that the sim keeps, banked ones as read.
    std::vector<uint32_t> registers(bool sender)
    {
        std::vector<uint32_t> values;
        const auto take = [&values](uint32_t first, uint32_t count) {
            for (uint32_t r = first; r < first + count; ++r)
                values.push_back(SimPeek(r));
        };
        if (sender) {
            take(0x80000, 0x20);
            take(0x85400, 1);
            take(0x4000F, 1);
            take(0x4001D, 1);
            const QRX4TransmitStreamSettings t = CardView().transmit(0);
            for (int l = 0; l < 2; ++l) {
                values.push_back(QRX4IPv4TextToHostOrder(t.remoteIP[l]));
                values.push_back(t.remotePort[l]);
                values.push_back(t.localPort[l]);
            }
            values.push_back(t.ttl);
            values.push_back(t.tos);
        } else {
            take(0x84400, 9);
            take(0x85800, 9);
            take(0x4392C, 1);
            take(0x40003, 1);
        }
        return values;
    }
};

// Regression: a read that failed during an activation gave 0, which was written into the card
// (the payload type went from 96 to 0) and answered 200, or 500 with "put back" while the card
// kept the 0.
TEST_P(BridgeFailedActivationRead, RefusesTheActivationBeforeAnyWrite)
{
    const FailedActivationReadCase& c = GetParam();
    start({false, {0}});
    const QString id = idOf(c.sender, 1, 1);
    SimPoke(0x80012, 96);
    SimPoke(0x84406, 98);
    SimPoke(0x84408, 0x24);
    poll();
    const QString active = nmos->getActiveTransport(id);
    const std::vector<uint32_t> before = registers(c.sender);
    SimFaults([&c](QRX4SimFaults& f) { f.failReadRegs[f.failReadCount++] = c.reg; });
    logged.clear();
    QString reply;
    ASSERT_EQ(500, patch(id, immediate(c.sender ? kSenderMove : kMoveLeg0), &reply));
    const QString why = QStringLiteral("card 1 video %1 1: %2 failed: register 0x%3 not read")
                            .arg(c.sender ? QLatin1String("sender") : QLatin1String("receiver"),
                                 QLatin1String(c.call))
                            .arg(c.reg, 0, 16);
    EXPECT_EQ(QJsonValue(why), object(reply).value("debug")) << reply.toStdString();
    EXPECT_EQ(1, logged.count(QStringLiteral("Error: ") + why)) << logged.join(QLatin1Char('\n')).toStdString();
    SimFaults([](QRX4SimFaults& f) { f.failReadCount = 0; });
    EXPECT_EQ(before, registers(c.sender));
    EXPECT_EQ(active.toStdString(), nmos->getActiveTransport(id).toStdString());

    // Once the card reads again, the activation is taken and keeps what it did not name.
    ASSERT_EQ(200, patch(id, immediate(c.sender ? kSenderMove : kMoveLeg0)));
    CardView card;
    if (c.sender) {
        EXPECT_EQ("239.10.9.1", card.transmit(0).remoteIP[0]);
        EXPECT_EQ(96u, card.transmit(0).payloadType);
    } else {
        EXPECT_EQ("239.10.5.5", card.receive(0, 0).destIP);
        EXPECT_EQ(98u, card.receive(0, 0).payloadType);
        EXPECT_EQ(0x24u, card.receive(0, 0).matchFlags);
    }
}

INSTANTIATE_TEST_SUITE_P(Bridge, BridgeFailedActivationRead, ::testing::ValuesIn(kFailedActivationReads),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
