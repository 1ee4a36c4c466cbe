// Runs inside the private namespace of netns-avahi.sh: a real avahi-daemon on
// lo, reached through the dns_sd compatibility library.
#include "bonjour/mdns.h"

#include "tests/discovery/qtapp.h"
#include "tests/e2e/mdnsannouncer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// Runs this thread's event loop for at least ms milliseconds. A plain sleep would hold back the Qt
// events that carry signals to the tests. Each pass handles what is pending, for up to 20 ms, then
// looks at the clock again.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// avahi-publish in the background until the test ends.
class Publisher
{
public:
    // Returns once avahi-publish has printed "Established" or about 5 seconds have passed, so a
    // test has to check established() before it relies on the service. args are the instance name,
    // type, port and then any TXT strings.
    explicit Publisher(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("avahi-publish", QStringList{"-s"} + args);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !m_out.contains("Established")) {
            // Waiting on the process directly needs no event loop. Output is gathered over several
            // reads, because the awaited word may arrive in pieces.
            m_process.waitForReadyRead(100);
            m_out += m_process.readAll();
        }
    }
    // The service is withdrawn when its avahi-publish process ends, so the destructor gives it up
    // to 2 seconds to exit.
    ~Publisher()
    {
        m_process.terminate();
        m_process.waitForFinished(2000);
    }
    // Looks only at what the constructor read; a process that ends later still counts as
    // established.
    bool established() const { return m_out.contains("Established"); }
    QByteArray output() const { return m_out; }

private:
    QProcess m_process;
    QByteArray m_out;
};

// The resolved "=" lines of avahi-browse for a type, as fields.
QList<QStringList> browse(const QString& type)
{
    QProcess p;
    // -r resolves each service, -p prints fields split by semicolons, and -t exits after the known
    // entries are listed. The wait below blocks this thread, so its Qt events rest meanwhile.
    p.start("avahi-browse", {"-rpt", type});
    p.waitForFinished(10000);
    QList<QStringList> lines;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("="))
            lines << QString::fromUtf8(line).split(';');
    return lines;
}

// The TXT strings of one avahi-browse line, in the order shown.
QStringList txtOf(const QStringList& fields)
{
    QStringList out;
    // TXT starts at field 9, but a semicolon inside a string was split too, so the rest is joined
    // again: "a=1;2" arrives as two fields and comes out as the single string a=1;2.
    const QString txt = fields.mid(9).join(';');
    QRegularExpression re("\"([^\"]*)\"");
    for (auto it = re.globalMatch(txt); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// The tests share one Mdns instance and one link, so whatever a test publishes or browses must be
// ended before the next one starts. mdns stays null when the environment check skips the test.
class MdnsE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the wrapper's namespace has an avahi-daemon of the tests' own; the host's (if
        // any) is never used.
        const char* inside = std::getenv("VYX_E2E_NETNS");
        if (!inside || std::string(inside) != "1")
            GTEST_SKIP() << "runs only through tests/e2e/netns-avahi.sh (ctest -L e2e), which "
                            "gives it a private network namespace with its own avahi-daemon";
        testApp();
        mdns = Mdns::instance();
        mdns->setup("S1", "Ovra IP", "node1");
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when there is no instance to stop.
        if (!mdns)
            return;
        mdns->stopBrowse();
        mdns->unpublish();
    }
    Mdns* mdns = nullptr;
};

// One registry is usable; the others lack a priority, offer only v2.0, or use https. The expected
// report carries port 8080, priority 10 and version 13, which stands for v1.3 out of "v1.2,v1.3".
TEST_F(MdnsE2E, BrowseReportsOnlyUsableRegistries)
{
    Publisher good({"reg", "_nmos-register._tcp", "8080", "api_proto=http", "api_ver=v1.2,v1.3", "pri=10"});
    Publisher noPri({"nopri", "_nmos-register._tcp", "8081", "api_proto=http", "api_ver=v1.3"});
    Publisher v2({"v2", "_nmos-register._tcp", "8082", "api_proto=http", "api_ver=v2.0", "pri=5"});
    Publisher https({"tls", "_nmos-register._tcp", "8083", "api_proto=https", "api_ver=v1.3", "pri=5"});
    ASSERT_TRUE(good.established()) << good.output().toStdString();
    ASSERT_TRUE(https.established());

    QList<QVariantList> found;
    QStringList errors;
    // The address is copied into a QString because the pointer need not stay valid after the
    // signal.
    auto c1 = QObject::connect(mdns, &Mdns::foundRegistry, [&](char* a, int port, int pri, int version) {
        found << QVariantList{QString(a), port, pri, version};
    });
    auto c2 = QObject::connect(mdns, qOverload<const char*>(&Mdns::error), [&](const char* e) { errors << e; });
    mdns->browse("_nmos-register._tcp");
    // The full 4 seconds are used even after a hit, so that an unwanted registry reported later is
    // still counted.
    spin(4000);
    // The lambdas refer to local lists while mdns outlives the test, so both connections must go
    // before the lists do.
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(',').toStdString();
    ASSERT_EQ(1, found.size());
    EXPECT_EQ(QVariantList({QString("127.0.0.1"), 8080, 10, 13}), found[0]);
}

TEST_F(MdnsE2E, PublishesTheNodeServiceWithItsRecords)
{
    const QStringList records = {"api_proto=http", "api_ver=v1.2,v1.3", "ver_slf=0", "ver_src=0",
                                 "ver_flw=0", "ver_dvc=0", "ver_snd=0", "ver_rcv=0"};
    mdns->publish("_nmos-node._tcp", 4003, records);
    QSignalSpy published(mdns->zeroConf(), &QZeroConf::servicePublished);
    // wait() succeeds only on a signal emitted while it runs, so the publication has to be
    // reported from the event loop, after publish() has returned.
    ASSERT_TRUE(published.wait(5000));
    const QList<QStringList> lines = browse("_nmos-node._tcp");
    ASSERT_EQ(1, lines.size());
    const QStringList& f = lines[0];
    // Fields used here and below: 3 is the instance name, 5 the domain, 6 the host, 8 the port.
    EXPECT_EQ("VYX_NMOS", f[3]);
    EXPECT_EQ("local", f[5]);
    EXPECT_EQ("4003", f[8]);
    // avahi-browse lists a record's strings last to first.
    QStringList shown = txtOf(f);
    std::reverse(shown.begin(), shown.end());
    EXPECT_EQ(records, shown);
}

TEST_F(MdnsE2E, NameTakenOnTheLinkIsACollision)
{
    Publisher other({"VYX_NMOS", "_nmos-node._tcp", "4004"});
    // The other publisher must own the name first, so that the conflict falls on mdns.
    ASSERT_TRUE(other.established());
    QStringList errors;
    auto c = QObject::connect(mdns, qOverload<const char*>(&Mdns::error), [&](const char* e) { errors << e; });
    mdns->publish("_nmos-node._tcp", 4003, {"api_proto=http"});
    QElapsedTimer t;
    t.start();
    // Ends at the first error. After 8 seconds without one the list is still empty and the
    // comparison below fails.
    while (errors.isEmpty() && t.elapsed() < 8000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QObject::disconnect(c);
    EXPECT_EQ(QStringList({"Service name collistion!"}), errors);
}

// The instance names avahi-browse lists for a type ("\DDD" escapes undone).
QStringList namesOf(const QList<QStringList>& lines)
{
    QStringList names;
    for (const QStringList& f : lines)
        names << MdnsAnnouncer::unescapedName(f.value(3));
    // Sorted because the order in which services are listed is not fixed.
    names.sort();
    return names;
}

TEST_F(MdnsE2E, StopAndStartAgainWithdrawsAndRepublishes)
{
    mdns->publish("_nmos-node._tcp", 4003, {"api_proto=http", "api_ver=v1.2,v1.3"});
    QSignalSpy published(mdns->zeroConf(), &QZeroConf::servicePublished);
    ASSERT_TRUE(published.wait(5000));
    ASSERT_EQ(1, browse("_nmos-node._tcp").size());
    mdns->unpublish();
    // Leaves time for the withdrawal to take effect before the daemon is asked again.
    spin(1500);
    EXPECT_TRUE(browse("_nmos-node._tcp").isEmpty());
    mdns->publish("_nmos-node._tcp", 4003, {"api_proto=http", "api_ver=v1.3"});
    // The same spy serves twice: wait() needs a new signal, and the one from the first publication
    // does not satisfy it.
    ASSERT_TRUE(published.wait(5000));
    const QList<QStringList> lines = browse("_nmos-node._tcp");
    ASSERT_EQ(1, lines.size());
    // Reversed as avahi-browse shows it. The missing v1.2 proves that the new records replaced the
    // old ones.
    EXPECT_EQ(QStringList({"api_ver=v1.3", "api_proto=http"}), txtOf(lines[0]));
}

TEST_F(MdnsE2E, NameTakenAtTheStartGivesTheNextFreeNameWithTheSameRecords)
{
    // Held by pointer so that both can be ended inside the test, before the wait for an empty
    // link.
    auto first = std::make_unique<Publisher>(QStringList{"VYX_NMOS", "_nmos-node._tcp", "4004"});
    auto second = std::make_unique<Publisher>(QStringList{"VYX_NMOS (2)", "_nmos-node._tcp", "4005"});
    ASSERT_TRUE(first->established());
    ASSERT_TRUE(second->established());
    QSignalSpy published(mdns->zeroConf(), &QZeroConf::servicePublished);
    mdns->publish("_nmos-node._tcp", 4003, {"api_proto=http", "api_ver=v1.3"});
    ASSERT_TRUE(published.wait(10000));
    EXPECT_EQ(QStringLiteral("VYX_NMOS (3)"), Mdns::instanceName());
    QList<QStringList> lines = browse("_nmos-node._tcp");
    EXPECT_EQ(QStringList({"VYX_NMOS", "VYX_NMOS (2)", "VYX_NMOS (3)"}), namesOf(lines));
    for (const QStringList& f : lines) {
        // Port 4003 picks out the line of mdns; the publishers use 4004 and 4005.
        if (f.value(8) == QLatin1String("4003")) {
            EXPECT_EQ(QStringList({"api_ver=v1.3", "api_proto=http"}), txtOf(f));
        }
    }
    // Later publications keep the name the link left free.
    mdns->publish("_nmos-node._tcp", 4003, {"api_proto=http"});
    ASSERT_TRUE(published.wait(10000));
    lines = browse("_nmos-node._tcp");
    // Still three names, not four: the second publish() took the place of the first.
    EXPECT_EQ(QStringList({"VYX_NMOS", "VYX_NMOS (2)", "VYX_NMOS (3)"}), namesOf(lines));
    // Everyone leaves: the next test finds the name free.
    mdns->unpublish();
    first.reset();
    second.reset();
    QElapsedTimer t;
    t.start();
    // Each check runs avahi-browse to its end, so the 20 second limit is tested only between runs.
    while (!browse("_nmos-node._tcp").isEmpty() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(browse("_nmos-node._tcp").isEmpty());
}

// Last: the peer's records may outlive the test in the daemon's cache for a while.
TEST_F(MdnsE2E, NameTakenLaterIsKeptUnderTheDaemonsNewName)
{
    QSignalSpy published(mdns->zeroConf(), &QZeroConf::servicePublished);
    mdns->publish("_nmos-node._tcp", 4003, {"api_proto=http", "api_ver=v1.3"});
    ASSERT_TRUE(published.wait(10000));
    // The loop below stops as soon as the name differs, so it proves a rename only if the name
    // starts as this one.
    ASSERT_EQ(QStringLiteral("VYX_NMOS"), Mdns::instanceName());
    // Another host claims the name with records of its own, and keeps claiming it.
    MdnsAnnouncer peer;
    ASSERT_TRUE(peer.ok()) << peer.errorText().toStdString();
    QList<MdnsRecord> claim = MdnsAnnouncer::instance("VYX_NMOS", "_nmos-node._tcp", 4003, "otherhost", {"x=1"},
                                                      QHostAddress("10.99.0.77"));
    claim.removeFirst();  // its SRV, TXT and address; the PTR is shared
    QTimer claiming;
    // The timer is declared after peer and claim and is destroyed before them, so the lambda never
    // sees them gone.
    QObject::connect(&claiming, &QTimer::timeout, [&]() { peer.send(claim); });
    claiming.start(100);
    QElapsedTimer t;
    t.start();
    while (Mdns::instanceName() == QLatin1String("VYX_NMOS") && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    claiming.stop();
    ASSERT_NE(QStringLiteral("VYX_NMOS"), Mdns::instanceName());
    bool ours = false;
    // The peer claims port 4003 too, so the port alone does not identify our service; the name
    // must match the new one as well.
    for (const QStringList& f : browse("_nmos-node._tcp"))
        ours = ours || (f.value(8) == QLatin1String("4003") && namesOf({f}).value(0) == Mdns::instanceName());
    EXPECT_TRUE(ours) << Mdns::instanceName().toStdString();
    // The peer says goodbye: the next test finds the link as it was.
    for (MdnsRecord& r : claim)
        r.ttl = 0;
    // A TTL of zero tells receivers to drop the records.
    peer.send(claim);
    // Recognises the peer by its host, as its port is the same as ours.
    const auto peerListed = [] {
        for (const QStringList& f : browse("_nmos-node._tcp"))
            if (f.value(6) == QLatin1String("otherhost.local"))
                return true;
        return false;
    };
    t.restart();
    while (peerListed() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(peerListed());
}

}  // namespace
