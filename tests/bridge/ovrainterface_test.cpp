// The card bridge's own rules, on a bridge built with "-s" (no card start-up, no node): the
// start mode, log routing, the transmit comparison, MAC texts and DNS search domains. The
// start-up over a simulated card runs end to end in the e2e tests.

#include "ovrainterface.h"

#include "bridgetestapp.h"
#include "logwindow.h"

#include <QApplication>
#include <QHostInfo>
#include <QSettings>
#include <QStringListModel>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "usersettings.h"

namespace {

// Exercises the bridge's rules without a card or a node, using a real log window and stored user
// settings. The fixture writes the debug switches, builds the window and then the bridge over it,
// and remembers how many rows start-up left. Tests then observe the bridge in two ways: rows that
// arrive in the window, and messages caught from its signal before any routing to rows. Rules that
// need no bridge object, such as the start mode, MAC text and search list, are called as static
// functions.
struct Switches {
    bool debug, verbose, dns;
};

// A window with the given switches and a bridge over it that never touches a card.
class BridgeTest : public ::testing::Test {
protected:
    // The window is a widget, and Qt needs the application object before the first widget is made.
    void SetUp() override { bridgeTestApp(); }

    // May be called several times in one test. The old bridge goes before the old window because
    // it was given a plain pointer to that window.
    void build(Switches s)
    {
        bridge.reset();
        window.reset();
        // Clearing first keeps values from an earlier build or test out of this one; then all
        // three switches are written before the new window and bridge exist.
        clearUserSettings();
        {
            auto settings = vyxUserSettings();
            settings->setValue("debugLog", s.debug);
            settings->setValue("verboseDebug", s.verbose);
            settings->setValue("dnsDebug", s.dns);
        }
        ::testing::internal::CaptureStderr();
        window = std::make_unique<LogWindow>();
        // The last argument, 1, is the mode that startModeOf returns for a lone "-s".
        bridge = std::make_unique<OvraInterface>(qApp, nullptr, window.get(), 1);
        ::testing::internal::GetCapturedStderr();
        // Start-up may log rows of its own, so tests count from here.
        rowsAtStart = window->logModel()->rowCount();
    }
    void TearDown() override
    {
        bridge.reset();
        window.reset();
    }
    QStringList rowsAdded() const
    {
        // Relies on new rows being appended at the end: with 2 rows at the start and 5 now, the
        // last 3 are returned.
        const QStringList all = window->logModel()->stringList();
        return all.mid(rowsAtStart);
    }
    // Every message the bridge logs, as it is handed to the log channel.
    QStringList logged(const std::function<void()>& work)
    {
        QStringList out;
        // A direct connection runs the lambda inside the emit, so the list is complete when the
        // work returns, with no event loop needed.
        auto c = QObject::connect(bridge.get(), &HWInterface::newMsg, bridge.get(),
                                  [&](HWInterface::MsgType, const QString& msg, const char*, int) { out << msg; },
                                  Qt::DirectConnection);
        work();
        // The lambda holds a reference to the local list, so it must be disconnected before that
        // list goes away.
        QObject::disconnect(c);
        return out;
    }

    std::unique_ptr<LogWindow> window;
    std::unique_ptr<OvraInterface> bridge;
    int rowsAtStart = 0;
};

struct StartModeCase {
    const char* name;
    std::vector<const char*> args;
    int want;
};

// The first entry stands for the program name, so a mode counts only with exactly two entries.
// Case, extra characters and a further argument each turn the result back to 0.
const StartModeCase kStartModes[] = {
    {"no_argument", {"vyxnmos"}, 0},
    {"s", {"vyxnmos", "-s"}, 1},
    {"d", {"vyxnmos", "-d"}, 2},
    {"upper_s", {"vyxnmos", "-S"}, 0},
    {"upper_d", {"vyxnmos", "-D"}, 0},
    {"s_with_a_second_argument", {"vyxnmos", "-s", "x"}, 0},
    {"d_then_s", {"vyxnmos", "-d", "-s"}, 0},
    {"s_with_more_characters", {"vyxnmos", "-sx"}, 0},
    {"other", {"vyxnmos", "--help"}, 0},
};

TEST(BridgeStartMode, OnlyTheSingleExactArgumentCounts)
{
    for (const StartModeCase& c : kStartModes) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv = c.args;
        // The array ends in a null pointer as main's argv does, while the count passed on leaves
        // it out.
        argv.push_back(nullptr);
        EXPECT_EQ(c.want, OvraInterface::startModeOf(int(c.args.size()), argv.data()));
    }
}

struct RouteCase {
    const char* name;
    HWInterface::MsgType type;
    Switches switches;
    bool shown;
};

// Verbose lines need both the debug and the verbose switch, whereas DNS lines depend on their own
// switch alone and ignore the other two.
const RouteCase kRoutes[] = {
    {"info_always", HWInterface::MsgInfo, {false, false, false}, true},
    {"debug_off", HWInterface::MsgDebug, {false, false, false}, false},
    {"debug_on", HWInterface::MsgDebug, {true, false, false}, true},
    {"verbose_needs_debug", HWInterface::MsgVerbose, {false, true, false}, false},
    {"verbose_needs_verbose", HWInterface::MsgVerbose, {true, false, false}, false},
    {"verbose_on", HWInterface::MsgVerbose, {true, true, false}, true},
    {"dns_off", HWInterface::MsgDnsDebug, {true, true, false}, false},
    {"dns_on", HWInterface::MsgDnsDebug, {false, false, true}, true},
};

TEST_F(BridgeTest, LogLinesReachTheWindowOnlyWithTheirSwitches)
{
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case means that rows shown for an earlier one can't be counted
        // here.
        build(c.switches);
        ::testing::internal::CaptureStderr();
        bridge->logMessage(c.type, QStringLiteral("line one\nline two"), __FILE__, __LINE__);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.shown, !rowsAdded().isEmpty()) << rowsAdded().join('|').toStdString();
    }
}

// One field of the transmit settings changed, and the verbose line it gives.
struct FieldCase {
    const char* name;
    std::function<void(QRX4TransmitStreamSettings&)> change;
    const char* line;
};

// Each line has the field name, the new value and then the stored one: payload type 97 against a
// stored 96 reads "payloadType <97> <96>". Fields held per link add the index, and an empty
// address appears as <>.
const FieldCase kFields[] = {
    {"remote_ip_link1", [](QRX4TransmitStreamSettings& t) { t.remoteIP[0] = "239.1.1.9"; },
     "remoteIP[0] <239.1.1.9> <239.1.1.1>"},
    {"remote_ip_link2", [](QRX4TransmitStreamSettings& t) { t.remoteIP[1] = ""; }, "remoteIP[1] <> <239.2.1.1>"},
    {"local_port_link2", [](QRX4TransmitStreamSettings& t) { t.localPort[1] = 7; }, "localPort[1] <7> <10000>"},
    {"remote_port_link1", [](QRX4TransmitStreamSettings& t) { t.remotePort[0] = 5006; },
     "remotePort[0] <5006> <5004>"},
    {"payload_type", [](QRX4TransmitStreamSettings& t) { t.payloadType = 97; }, "payloadType <97> <96>"},
    {"tos", [](QRX4TransmitStreamSettings& t) { t.tos = 1; }, "tos <1> <100>"},
    {"ttl", [](QRX4TransmitStreamSettings& t) { t.ttl = 2; }, "ttl <2> <64>"},
    {"ssrc", [](QRX4TransmitStreamSettings& t) { t.ssrc = 3; }, "ssrc <3> <1000>"},
    {"channel", [](QRX4TransmitStreamSettings& t) { t.channel = 4; }, "channel <4> <0>"},
    {"video_format", [](QRX4TransmitStreamSettings& t) { t.videoFormat = 5; }, "videoFormat <5> <10>"},
    {"video_samples", [](QRX4TransmitStreamSettings& t) { t.videoSamples = 2; }, "videoSamples <2> <0>"},
    {"audio_channels", [](QRX4TransmitStreamSettings& t) { t.numAudioChannels = 8; }, "numAudioChannels <8> <2>"},
    {"first_audio_channel", [](QRX4TransmitStreamSettings& t) { t.firstAudioChannel = 6; },
     "firstAudioChannel <6> <0>"},
    {"packet_interval", [](QRX4TransmitStreamSettings& t) { t.audioPktInterval = 0; }, "audioPktInterval <0> <1>"},
};

// The base for the comparisons. Its values must differ from those set in the field cases, or a
// change would be no change; the two remote addresses also differ, so a line shows which link was
// compared.
QRX4TransmitStreamSettings storedSettings()
{
    QRX4TransmitStreamSettings t;
    t.remoteIP[0] = "239.1.1.1";
    t.remoteIP[1] = "239.2.1.1";
    t.localPort[0] = t.localPort[1] = 10000;
    t.remotePort[0] = t.remotePort[1] = 5004;
    t.payloadType = 96;
    t.tos = 100;
    t.ttl = 64;
    t.ssrc = 1000;
    t.channel = 0;
    t.videoFormat = 10;
    t.videoSamples = 0;
    t.numAudioChannels = 2;
    t.firstAudioChannel = 0;
    t.audioPktInterval = 1;
    return t;
}

TEST_F(BridgeTest, EachChangedTransmitFieldIsADifferenceLoggedNewFirst)
{
    // Verbose lines need debug as well, so both are on.
    build({true, true, false});
    const QRX4TransmitStreamSettings stored = storedSettings();
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        // Starting from the stored values each time leaves exactly one difference, and so exactly
        // one expected line.
        QRX4TransmitStreamSettings now = stored;
        c.change(now);
        // Starts at the opposite of the expected answer, so the false must come from the call.
        bool same = true;
        const QStringList lines = logged([&]() { same = bridge->sameTransmitSettings(now, stored); });
        EXPECT_FALSE(same);
        EXPECT_EQ(QStringList{QString::fromLatin1(c.line)}, lines);
    }
}

TEST_F(BridgeTest, EqualTransmitSettingsAreTheSameAndLogNothing)
{
    build({true, true, false});
    const QRX4TransmitStreamSettings stored = storedSettings();
    bool same = false;
    // The first argument is built anew, so equality has to come from the values and not from
    // passing the same object twice.
    EXPECT_TRUE(logged([&]() { same = bridge->sameTransmitSettings(storedSettings(), stored); }).isEmpty());
    EXPECT_TRUE(same);
}

TEST_F(BridgeTest, DifferencesAreLoggedOnlyWithTheVerboseSwitch)
{
    // Without the verbose switch the difference is not logged, yet the comparison must still
    // return false: the answer does not depend on logging.
    build({true, false, false});
    QRX4TransmitStreamSettings now = storedSettings();
    now.ttl = 1;
    bool same = true;
    EXPECT_TRUE(logged([&]() { same = bridge->sameTransmitSettings(now, storedSettings()); }).isEmpty());
    EXPECT_FALSE(same);
}

TEST(BridgeMac, TwoRegistersGiveLowerCaseBytesWithoutTheSecondsLowHalf)
{
    // The first register gives four bytes, high byte first, and the upper half of the second gives
    // two: 0x4B5C0000 adds 4b-5c. In the next case the lower half, 0x9988, must not appear.
    EXPECT_EQ(QStringLiteral("00-11-22-3a-4b-5c"), OvraInterface::macText(0x0011223A, 0x4B5C0000));
    EXPECT_EQ(QStringLiteral("ff-ee-dd-cc-bb-aa"), OvraInterface::macText(0xFFEEDDCC, 0xBBAA9988));
}

// The resolver file the search domains are read from, for one test.
class ResolverFile {
public:
    explicit ResolverFile(const QByteArray& text)
    {
        file.open();
        file.write(text);
        // The reader opens the file by name while this object still holds it open, so the text
        // must leave the buffer first.
        file.flush();
        old = qgetenv("VYX_RESOLV_CONF");
        // The environment belongs to the whole process, so the redirection lasts for this object's
        // lifetime and must be in place before the bridge reads its search domains.
        qputenv("VYX_RESOLV_CONF", file.fileName().toLocal8Bit());
    }
    ~ResolverFile() { qputenv("VYX_RESOLV_CONF", old); }

private:
    QTemporaryFile file;
    QByteArray old;
};

TEST(BridgeSearch, SearchLinesJoinedByCommas)
{
    // Comment, nameserver and domain lines add nothing. Two names from the first search line and
    // one from the second become a single list in file order.
    ResolverFile resolver("# comment\nsearch a.example b.example\nnameserver 10.0.0.1\ndomain d.example\nsearch c\n");
    EXPECT_EQ(QStringLiteral("a.example,b.example,c"), OvraInterface::searchList());
}

TEST_F(BridgeTest, SearchDomainsKeepAnEmptyMiddlePartAsTheDotAlone)
{
    build({false, false, false});
    ResolverFile resolver("search one.example,,three.example\n");
    QStringList want{QString()};
    // The local domain depends on the machine running the test, so the expected list is built from
    // what Qt reports.
    if (!QHostInfo::localDomainName().isEmpty())
        want << QLatin1Char('.') + QHostInfo::localDomainName();
    // The list is split at commas and each part gets a leading dot, so the empty part between the
    // two commas becomes "." and is not dropped.
    want << QStringLiteral(".one.example") << QStringLiteral(".") << QStringLiteral(".three.example");
    EXPECT_EQ(want, bridge->getSearchDomains());
}

TEST_F(BridgeTest, NoSearchListGivesTheEmptyEntryAndTheLocalDomain)
{
    build({false, false, false});
    ResolverFile resolver("nameserver 10.0.0.1\n");
    const QStringList domains = bridge->getSearchDomains();
    ASSERT_FALSE(domains.isEmpty());
    EXPECT_EQ(QString(), domains[0]);
    // The empty entry is present in either case; a machine with a local domain adds one more.
    EXPECT_EQ(QHostInfo::localDomainName().isEmpty() ? 1 : 2, domains.size());
}

TEST_F(BridgeTest, DialogSlotsDoNothingWithoutANode)
{
    build({false, false, false});
    // Before start-up the slots open no dialog. One opened modally would run its own event
    // loop: this timer fires in it, notes the new window and closes it, so the slot returns.
    const QWidgetList before = QApplication::topLevelWidgets();
    QStringList opened;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Only windows that are visible and were not there before the slots ran are noted, so the
        // fixture's own widgets are left alone.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !before.contains(w)) {
                opened << w->metaObject()->className();
                w->close();
            }
        }
    });
    // A zero interval fires on each pass of an event loop. Slots that return at once run no loop,
    // so the timer stays silent.
    watch.start(0);
    bridge->setRegistry();
    bridge->selectInterface();
    watch.stop();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(", ").toStdString();
    // Also catches a window that was created but never shown, which the timer would pass over.
    EXPECT_EQ(before.size(), QApplication::topLevelWidgets().size());
    QString address;
    int port = 0;
    int version = 0;
    EXPECT_FALSE(bridge->getFixedRegistry(address, port, version));
}

}  // namespace
