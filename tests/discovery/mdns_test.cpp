/*
 * Drives the Mdns singleton through its public calls and checks the host name, signals and TXT
 * data that come out. Services are made up and handed to serviceAdded directly, so no registry has
 * to be on the network. The singleton outlives each test, so the lambdas, which refer to a test's
 * locals, are disconnected before the results are checked. Tests that use it call testApp first;
 * the last test only parses a byte blob and needs neither.
 */
#include "bonjour/mdns.h"

#include "tests/discovery/qtapp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkInterface>

namespace {

struct HostCase
{
    const char* name;
    std::string host;
    std::string serial;
    std::string model;
    std::string want;
};

class MdnsHostName : public ::testing::TestWithParam<HostCase>
{
};

TEST_P(MdnsHostName, KeepsLettersDigitsAndHyphensFromTheFirstLetter)
{
    testApp();
    const HostCase& c = GetParam();
    // setup takes serial, model and host, the reverse of the order in HostCase. It must come
    // before advertisedHostName, which reports on the values given here.
    Mdns::instance()->setup(c.serial.c_str(), c.model.c_str(), c.host.c_str());
    EXPECT_EQ(c.want, Mdns::advertisedHostName().toStdString());
}

// In "9node_A-1.lab" the 9 goes because it stands before the first letter, and the underscore and
// dot because they are not allowed, which leaves nodeA-1lab. A host without any letter falls back
// to vyx-model-serial. There the model and serial are cut to 31 characters each but not filtered,
// so the space in "Ovra IP" stays.
INSTANTIATE_TEST_SUITE_P(
    Discovery, MdnsHostName,
    ::testing::Values(
        HostCase{"mixed", "9node_A-1.lab", "S1", "M1", "nodeA-1lab"},
        HostCase{"digits_only", "123", "1234567", "Ovra IP", "vyx-Ovra IP-1234567"},
        HostCase{"empty", "", "", "", "vyx--"},
        HostCase{"long_serial_and_model_cut_to_31", "-", std::string(40, 's'), std::string(40, 'm'),
                 "vyx-" + std::string(31, 'm') + "-" + std::string(31, 's')},
        HostCase{"long_name_cut_to_255", std::string(300, 'a'), "S", "M", std::string(255, 'a')}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct TxtCase
{
    const char* name;
    QMap<QByteArray, QByteArray> txt;
    bool found;
    // pri and version are compared only when found is true; the zeros in the other rows are
    // fillers.
    int pri;
    int version;
};

class MdnsServiceAdded : public ::testing::TestWithParam<TxtCase>
{
};

TEST_P(MdnsServiceAdded, ReportsOnlyUsableRegistries)
{
    testApp();
    const TxtCase& c = GetParam();
    Mdns* m = Mdns::instance();
    QList<QVariantList> reports;
    // With no receiver object the lambda runs directly inside the emit, so reports is complete
    // when serviceAdded returns, without an event loop. The address is copied into a QString
    // because the pointer need not stay valid after the signal.
    const auto conn = QObject::connect(m, &Mdns::foundRegistry, [&](char* addr, int port, int pri, int version) {
        reports << QVariantList{QString(addr), port, pri, version};
    });
    m->serviceAdded(QZeroConfService("reg", "_nmos-register._tcp", "local", "reg.local",
                                     QHostAddress("192.0.2.7"), 8080, c.txt));
    // Done before the checks, since a failing ASSERT returns at once and would leave the lambda
    // connected to a dead list.
    QObject::disconnect(conn);
    if (!c.found) {
        EXPECT_TRUE(reports.isEmpty());
        return;
    }
    ASSERT_EQ(1, reports.size());
    EXPECT_EQ(QVariantList({QString("192.0.2.7"), 8080, c.pri, c.version}), reports[0]);
}

using Txt = QMap<QByteArray, QByteArray>;
// The highest listed version counts, so v1.2,v1.3 gives 13. A priority that is not a number
// becomes 0 and is still reported, while 200 is dropped. https and version 2.0 are dropped even
// with a good priority.
INSTANTIATE_TEST_SUITE_P(
    Discovery, MdnsServiceAdded,
    ::testing::Values(
        TxtCase{"v13", Txt{{"api_ver", "v1.2,v1.3"}, {"api_proto", "http"}, {"pri", "100"}}, true, 100, 13},
        TxtCase{"v12", Txt{{"api_ver", "v1.2"}, {"api_proto", "http"}, {"pri", "5"}}, true, 5, 12},
        TxtCase{"pri_not_a_number_is_0", Txt{{"api_ver", "v1.3"}, {"api_proto", "http"}, {"pri", "x"}}, true, 0, 13},
        TxtCase{"https_without_pri", Txt{{"api_ver", "v1.2"}, {"api_proto", "https"}}, false, 0, 0},
        TxtCase{"https_with_pri", Txt{{"api_ver", "v1.3"}, {"api_proto", "https"}, {"pri", "10"}}, false, 0, 0},
        TxtCase{"version_2", Txt{{"api_ver", "v2.0"}, {"api_proto", "http"}, {"pri", "10"}}, false, 0, 0},
        TxtCase{"pri_200", Txt{{"api_ver", "v1.3"}, {"api_proto", "http"}, {"pri", "200"}}, false, 0, 0},
        TxtCase{"no_version", Txt{{"api_proto", "http"}, {"pri", "10"}}, false, 0, 0},
        TxtCase{"no_records", Txt{}, false, 0, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Where a registry cannot be: skipped. A loopback address counts only from the loopback interface.
struct AddressCase
{
    const char* name;
    const char* address;
    quint16 port;
    // Chooses the interface index passed with the service: that of the loopback interface, or 0.
    bool onLoopback;
    bool found;
};

class MdnsRegistryAddress : public ::testing::TestWithParam<AddressCase>
{
};

// Returns the index of the first loopback interface, or 0 when there is none, as real interfaces
// count from 1.
quint32 loopbackIndex()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        if (i.flags() & QNetworkInterface::IsLoopBack)
            return quint32(i.index());
    return 0;
}

TEST_P(MdnsRegistryAddress, OnlyAUsableAddressIsReported)
{
    testApp();
    const AddressCase& c = GetParam();
    const quint32 lo = loopbackIndex();
    // The cases away from loopback pass 0, so without a real index here both kinds would look the
    // same.
    ASSERT_NE(0u, lo);
    Mdns* m = Mdns::instance();
    QList<QVariantList> reports;
    const auto conn = QObject::connect(m, &Mdns::foundRegistry, [&](char* addr, int port, int pri, int version) {
        reports << QVariantList{QString(addr), port, pri, version};
    });
    const QMap<QByteArray, QByteArray> txt{{"api_ver", "v1.3"}, {"api_proto", "http"}, {"pri", "10"}};
    m->serviceAdded(QZeroConfService("reg", "_nmos-register._tcp", "local", "reg.local", QHostAddress(QString(c.address)),
                                     c.port, txt, c.onLoopback ? lo : 0));
    QObject::disconnect(conn);
    if (!c.found) {
        EXPECT_TRUE(reports.isEmpty());
        return;
    }
    ASSERT_EQ(1, reports.size());
    EXPECT_EQ(QVariantList({QString(c.address), int(c.port), 10, 13}), reports[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Discovery, MdnsRegistryAddress,
    ::testing::Values(AddressCase{"unspecified", "0.0.0.0", 8080, true, false},
                      AddressCase{"multicast", "224.0.0.1", 8080, true, false},
                      AddressCase{"broadcast", "255.255.255.255", 8080, true, false},
                      AddressCase{"port_0", "169.254.1.1", 0, true, false},
                      AddressCase{"link_local", "169.254.1.1", 8080, false, true},
                      AddressCase{"loopback_from_another_interface", "127.0.0.1", 8010, false, false},
                      AddressCase{"other_loopback_from_another_interface", "127.0.0.9", 8010, false, false},
                      AddressCase{"loopback_on_loopback", "127.0.0.1", 8010, true, true},
                      AddressCase{"routable", "192.0.2.7", 8080, false, true}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(MdnsErrors, ZeroConfCodesBecomeTheirTexts)
{
    testApp();
    Mdns* m = Mdns::instance();
    QStringList texts;
    // error is both a signal with a text and a call that takes a QZeroConf code, so the overload
    // has to be named.
    const auto conn = QObject::connect(m, qOverload<const char*>(&Mdns::error),
                                       [&](const char* t) { texts << QString(t); });
    m->error(QZeroConf::serviceRegistrationFailed);
    m->error(QZeroConf::serviceNameCollision);
    m->error(QZeroConf::browserFailed);
    // noError must stay silent: four calls, three texts.
    m->error(QZeroConf::noError);
    QObject::disconnect(conn);
    // Compared letter by letter, so a change to a text in Mdns has to be made here too.
    EXPECT_EQ(QStringList({"Service registration failed!", "Service name collistion!", "Browser failed!"}), texts);
}

TEST(MdnsPublish, SecondPublicationReplacesTheRecords)
{
    testApp();
    Mdns* m = Mdns::instance();
    m->setup("S", "M", "node");
    m->publish("_nmos-node._tcp", 4003, {"api_proto=http", "api_ver=v1.2,v1.3", "ver_slf=0"});
    // Each string follows its length byte: api_proto=http has 14 characters (0x0e), the version
    // string 17 (0x11) and ver_slf=0 has 9.
    EXPECT_EQ(QByteArray("\x0e" "api_proto=http" "\x11" "api_ver=v1.2,v1.3" "\x09" "ver_slf=0"),
              m->zeroConf()->txtRecordData());
    // Published again without unpublish in between. If records were added and not replaced, the
    // three old strings would still be there.
    m->publish("_nmos-node._tcp", 4003, {"api_proto=http"});
    EXPECT_EQ(QByteArray("\x0e" "api_proto=http"), m->zeroConf()->txtRecordData());
    // Also leaves the shared singleton unpublished for whichever test runs next.
    m->unpublish();
    EXPECT_TRUE(m->zeroConf()->txtRecordData().isEmpty());
    EXPECT_FALSE(m->zeroConf()->publishExists());
}

TEST(ZeroConfService, TxtBlobSplitsIntoKeysAndValues)
{
    // Holds a=bcd, key, an empty string, x==1 and a string that claims 9 bytes but has one. The
    // empty string is skipped and parsing goes on, unlike in DnsTxtRecord::split, where it ends
    // the list.
    const unsigned char blob[] = {5, 'a', '=', 'b', 'c', 'd', 3, 'k', 'e', 'y', 0, 4, 'x', '=', '=', '1', 9, 'c'};
    const QMap<QByteArray, QByteArray> m = QZeroConfService::parseTxt(blob, sizeof blob);
    EXPECT_EQ(3, m.size());
    EXPECT_EQ("bcd", m.value("a"));
    EXPECT_TRUE(m.contains("key"));
    // Only the first equals sign separates key from value.
    EXPECT_EQ("=1", m.value("x"));  // the last string runs past the end and is dropped
}

}  // namespace
