/*
 * Tests the lookup of a registry through DNS in three layers: query bytes and resolver settings,
 * single answers handed to the parser, and whole runs in a separate thread against a fake server.
 * A lookup goes from PTR to SRV to TXT to A. A PTR answer adds a new record, and the later steps
 * rework that record until browseSucceeded or browseFailed reports it. The resolver file is found
 * through an environment variable and the log sink is set for the whole process, so both are put
 * in place before the query runs and removed afterwards.
 */
#include "nmos/dnsquery.h"

#include "applog/applog.h"
#include "tests/discovery/dnsqueryfuzzinput.h"
#include "tests/discovery/fakedns.h"
#include "tests/discovery/qtapp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <mutex>
#include <random>

namespace {

// Points the query at a resolver file of the test's own.
class ResolverFile
{
public:
    // Must be built before the DnsQuery that is to use it, since the tests find the server list
    // filled right after that constructor. The file is closed before its path is published, so a
    // reader sees the full text.
    explicit ResolverFile(const QByteArray& text)
    {
        m_path = m_dir.path() + "/resolv.conf";
        QFile f(m_path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.close();
        qputenv("VYX_RESOLV_CONF", m_path.toLocal8Bit());
    }
    // The variable is removed, not set back to an earlier value, so two of these objects should
    // not overlap. The directory and the file in it go with m_dir.
    ~ResolverFile() { qunsetenv("VYX_RESOLV_CONF"); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QByteArray hex(const char* text)
{
    // fromHex skips characters that are not hex digits, so callers may put spaces between fields.
    return QByteArray::fromHex(text);
}

// Collects the lines logged while it lives, from any thread.
class LogCapture
{
public:
    // The lines are static and shared by all instances, so a new capture starts by emptying them.
    // Two captures alive at once would clear each other's lines, and the first to end would take
    // the sink away from both.
    LogCapture()
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
        AppLog::setSink(&collect);
    }
    ~LogCapture() { AppLog::setSink(nullptr); }

    // Returns a copy made under the lock, so the caller can go through it while other threads
    // still log.
    QStringList taken() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return lines();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;  // guards lines()
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    // Runs on whichever thread logs, hence the lock. It is static and has no object to write to,
    // which is why the list is static too.
    static void collect(AppLog::Kind, const QString& text, const char*, int)
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines() << text;
    }
};


}  // namespace

// After the id come flags 0x0100, which ask for recursion, a question count of 1 and three zero
// counts. The name follows in lower case, then type 12 and class 1.
TEST(DnsQueryDatagram, QueryBytesAreLowerCasedLabelsWithRecursionDesired)
{
    const QByteArray q = DnsQuery::buildQuery(0x1234, "_nmos-register._tcp.Lab.EXAMPLE", 12);
    // The length 33 is given because the data ends in a zero byte: 15 + 5 + 4 + 8 for the labels
    // and 1 for the end. The literal is split after \x07, since the e of example would otherwise
    // be read as another hex digit of the escape.
    const QByteArray want = hex("1234" "0100" "0001" "0000" "0000" "0000")
                            + QByteArray("\x0e_nmos-register\x04_tcp\x03lab\x07" "example\x00", 33)
                            + hex("000c" "0001");
    EXPECT_EQ(want.toHex().toStdString(), q.toHex().toStdString());
}

TEST(DnsQueryDatagram, TrailingDotAddsAnEmptyPart)
{
    // Splitting at the dots gives a, b and an empty part. The empty part adds a zero length byte
    // before the one that ends the name: 01 61 01 62 00 00.
    const QByteArray q = DnsQuery::buildQuery(1, "a.b.", 1);
    EXPECT_EQ(hex("0001010000010000000000000161016200000001" "0001").toHex(), q.toHex());
}

// DNS allows 63 bytes per label, because the top two bits of the length byte are taken by
// compression pointers. An empty array is how buildQuery says that a name can't be encoded.
TEST(DnsQueryDatagram, OverlongLabelCannotBeSent)
{
    EXPECT_TRUE(DnsQuery::buildQuery(1, QString(64, 'a') + ".local", 12).isEmpty());
    EXPECT_FALSE(DnsQuery::buildQuery(1, QString(63, 'a') + ".local", 12).isEmpty());
}

TEST(DnsQueryConfig, OnePtrQueryPerServerForTheTypeAndEachSearchDomain)
{
    // The repeated server is dropped, which leaves two servers in file order. Each gets the bare
    // type and the type under both search domains, so 2 * 3 = 6 records.
    ResolverFile rf("# comment\nnameserver 127.0.0.153\nnameserver 127.0.0.154\n"
                    "nameserver 127.0.0.153\nsearch lab.example corp.example\n");
    DnsQuery q;
    ASSERT_EQ(2, q.serverList().size());
    EXPECT_EQ("127.0.0.153", q.serverList()[0]->address);
    EXPECT_EQ("127.0.0.154", q.serverList()[1]->address);
    EXPECT_EQ(QStringList({"lab.example", "corp.example"}), q.searchDomainList());

    ASSERT_TRUE(q.addQuery("_nmos-register._tcp"));
    const QStringList want = {"_nmos-register._tcp", "_nmos-register._tcp.lab.example",
                              "_nmos-register._tcp.corp.example"};
    ASSERT_EQ(6, q.queryList().size());
    // Records are grouped by server: record 4 has name 4 % 3 = 1 and server 4 / 3 = 1.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(want[i % 3], q.queryList()[i]->service);
        EXPECT_EQ(12, q.queryList()[i]->type);
        EXPECT_EQ(q.serverList()[i / 3], q.queryList()[i]->server);
    }
}

TEST(DnsQueryConfig, EmptyEntriesInTheServerListAreNoServers)
{
    // The comma followed by a space yields an empty entry between the addresses, which must not
    // count as a third server. The domain and search lines name the same domain, which is listed
    // once.
    ResolverFile rf("nameserver 127.0.0.153, 127.0.0.154\ndomain lab.example\nsearch lab.example\n");
    DnsQuery q;
    ASSERT_EQ(2, q.serverList().size());
    EXPECT_EQ("127.0.0.154", q.serverList()[1]->address);
    EXPECT_EQ(QStringList({"lab.example"}), q.searchDomainList());
}

// Without a server addQuery returns false and leaves no record behind, so a caller can tell from
// the result that there is nothing to run.
TEST(DnsQueryConfig, NoServersMeansNoQuery)
{
    ResolverFile rf("search lab.example\n");
    DnsQuery q;
    EXPECT_TRUE(q.serverList().isEmpty());
    EXPECT_FALSE(q.addQuery("_nmos-register._tcp"));
    EXPECT_TRUE(q.queryList().isEmpty());
}

// Answers fed straight into the parser, as if the record had been sent.
class DnsQueryParse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object and the resolver file come first, because the query built next
        // reads its servers from that file. One server and no search domain give exactly one
        // record.
        testApp();
        rf.reset(new ResolverFile("nameserver 127.0.0.153\n"));
        query.reset(new DnsQuery);
        ASSERT_TRUE(query->addQuery("_nmos-register._tcp"));
        record = query->queryList().first();
        // Puts the record in the state it has after sending, without a socket. Id 7 is what an
        // answer must carry to be matched with it.
        record->id = 7;
        record->state = DnsQuery::StateSent;
        record->sent = 1;
        // The question repeats the same id and name, so answers built from it pass the parser's
        // checks unless a test changes something.
        question.id = 7;
        question.raw = DnsQuery::buildQuery(7, record->service, 12);
        succeeded.reset(new QSignalSpy(query.get(), &DnsQuery::browseSucceeded));
        failed.reset(new QSignalSpy(query.get(), &DnsQuery::browseFailed));
    }

    // Turns the one record into a later step of the chain. SRV (33) and TXT (16) look up the
    // instance name and A (1) looks up the host name; PTR (12) keeps using the service, so no name
    // is stored for it.
    void asRecordType(int type, const QString& name)
    {
        record->type = type;
        if (type == 33 || type == 16)
            record->instance = name;
        else if (type == 1)
            record->hostName = name;
        // An A step follows the SRV answer, which gave the port.
        if (type == 1)
            record->port = 8080;
        // The question must follow the new name and type, because an answer with another question
        // is ignored. The id stays 7, as in the record.
        question.raw = DnsQuery::buildQuery(7, name, type);
    }

    // Feeds a message that must be ignored: nothing emitted, nothing changed,
    // and only the header's log line written.
    void feedIgnored(const QByteArray& message, const char* from = "127.0.0.153", quint16 port = 53)
    {
        // Snapshot taken before feeding, so that a changed field shows even when no signal is
        // emitted. A follow-up query added by mistake shows in the count.
        const auto before = dnsRecordState(*record);
        const int queries = query->queryList().size();
        LogCapture log;
        feed(message, from, port);
        EXPECT_TRUE(succeeded->isEmpty());
        EXPECT_TRUE(failed->isEmpty());
        EXPECT_TRUE(before == dnsRecordState(*record));
        EXPECT_EQ(queries, query->queryList().size());
        // Rebuilt from the big-endian header words, so the message needs at least 8 bytes. Id
        // bytes 00 07 with one question and one answer give "id=7 queries=1 answers=1". Comparing
        // the whole list also rules out a second log line.
        const QString header = QString("id=%1 queries=%2 answers=%3")
                                   .arg(quint8(message[0]) << 8 | quint8(message[1]))
                                   .arg(quint8(message[4]) << 8 | quint8(message[5]))
                                   .arg(quint8(message[6]) << 8 | quint8(message[7]));
        EXPECT_EQ(QStringList{header}, log.taken());
    }

    void feed(const QByteArray& message, const char* from = "127.0.0.153", quint16 port = 53)
    {
        // An exactly sized copy: a read past the end is caught by ASan.
        QByteArray exact(message.constData(), message.size());
        // Calls the parser as the receiving code would, with the sender's address and port. The
        // defaults are the fixture's server on port 53, so tests name a sender only when it
        // matters.
        query->parseAnswer(exact, QHostAddress(QString(from)), port);
    }

    // Gives the text of the latest browseFailed, or an empty string if none was emitted.
    QString failure() const { return failed->isEmpty() ? QString() : failed->last().at(0).toString(); }

    // Members are destroyed in reverse order, so the spies go before the query they watch and the
    // resolver file goes last.
    std::unique_ptr<ResolverFile> rf;
    std::unique_ptr<DnsQuery> query;
    // Borrowed from the query's list. It stays the first record when a PTR answer appends more.
    DnsQueryRecord* record = nullptr;
    DnsQuestion question;
    std::unique_ptr<QSignalSpy> succeeded;
    std::unique_ptr<QSignalSpy> failed;
};

// One PTR answer can name several instances, so the SRV step gets a record of its own and the PTR
// record is done. Zero in sent and deadline marks the new record as not yet sent.
TEST_F(DnsQueryParse, PtrAnswerStartsAnSrvQueryForTheInstance)
{
    DnsAnswerBuilder b(question);
    // Offset 12 is the first byte after the header, where the question's name starts, so the
    // answer's owner is the asked name.
    b.answer(DnsAnswerBuilder::pointer(12), 12, DnsAnswerBuilder::encodeName("reg1._nmos-register._tcp"));
    feed(b.message());
    EXPECT_EQ(DnsQuery::StateDone, record->state);
    ASSERT_EQ(2, query->queryList().size());
    const DnsQueryRecord* srv = query->queryList()[1];
    EXPECT_EQ("reg1._nmos-register._tcp", srv->instance);
    EXPECT_EQ(record->service, srv->service);
    EXPECT_EQ(33, srv->type);
    EXPECT_EQ(0, srv->sent);
    EXPECT_EQ(0, srv->deadline);
    EXPECT_EQ(record->server, srv->server);
}

TEST_F(DnsQueryParse, CompressionPointerAboveOffset255IsFollowed)
{
    // An answer of another type carries the name past offset 255; the PTR
    // target then points at it.
    DnsAnswerBuilder b(question);
    // 240 bytes of filler behind the header and the question push the name past offset 255. A
    // pointer there needs bits from both of its bytes, so a parser using the low byte alone would
    // look in the wrong place.
    QByteArray filler(240, 'x');
    const QByteArray name = DnsAnswerBuilder::encodeName("far.example");
    b.answer(DnsAnswerBuilder::pointer(12), 99, filler + name);
    // The name is the last thing written so far, so its start is the current size less its own
    // length.
    const int nameOffset = b.size() - name.size();
    ASSERT_GT(nameOffset, 255);
    // Three literal letters followed by a pointer: the parser has to join both parts into
    // reg.far.example.
    b.answer(DnsAnswerBuilder::pointer(12), 12, QByteArray("\x03reg", 4) + DnsAnswerBuilder::pointer(nameOffset));
    feed(b.message());
    ASSERT_EQ(2, query->queryList().size());
    EXPECT_EQ("reg.far.example", query->queryList()[1]->instance);
}

// Unlike the PTR step, this one reuses the record: it stores port and target, becomes a TXT query
// and has sent set back to 0 so that it goes out again.
TEST_F(DnsQueryParse, SrvAnswerGivesPortAndTargetThenAsksTxt)
{
    asRecordType(33, "reg1._nmos-register._tcp");
    DnsAnswerBuilder b(question);
    b.answer(DnsAnswerBuilder::pointer(12), 33,
             DnsAnswerBuilder::srvData(8080, DnsAnswerBuilder::encodeName("reghost.lab")));
    feed(b.message());
    EXPECT_EQ(8080, record->port);
    EXPECT_EQ("reghost.lab", record->hostName);
    EXPECT_EQ(16, record->type);
    EXPECT_EQ(0, record->sent);
}

struct TxtCase
{
    const char* name;
    QList<QByteArray> strings;
    // A name leads on to an A query, while a literal address ends the chain at the TXT step.
    const char* host;
    bool accepted;
    // Highest accepted API version as two digits: v1.2 gives 12, and v1.2,v1.3 gives 13. Version
    // and priority are not compared for refused cases.
    int version;
    int priority;
};

class DnsQueryTxt : public DnsQueryParse, public ::testing::WithParamInterface<TxtCase>
{
};

TEST_P(DnsQueryTxt, AcceptsExactlyTheThreeKeysOverHttp)
{
    const TxtCase& c = GetParam();
    // Host and port are filled in as the SRV step would have left them.
    asRecordType(16, "reg1._nmos-register._tcp");
    record->hostName = c.host;
    record->port = 8080;
    DnsAnswerBuilder b(question);
    b.answer(DnsAnswerBuilder::pointer(12), 16, DnsAnswerBuilder::txtData(c.strings));
    feed(b.message());
    if (!c.accepted) {
        EXPECT_EQ(DnsQuery::StateFailed, record->state);
        EXPECT_EQ("Bad text record!", failure());
        EXPECT_TRUE(succeeded->isEmpty());
        return;
    }
    EXPECT_TRUE(failed->isEmpty());
    EXPECT_EQ(c.version, record->version);
    EXPECT_EQ(c.priority, record->priority);
    QHostAddress literal;
    // setAddress succeeds for a literal address alone, so it picks the expected branch. For a
    // literal the result is reported at once as address, port, priority and version; for a name
    // the record becomes an unsent A query.
    if (literal.setAddress(QString(c.host))) {
        ASSERT_EQ(1, succeeded->size());
        EXPECT_EQ(QVariantList({QString(c.host), 8080, c.priority, c.version}), succeeded->first());
        EXPECT_EQ(DnsQuery::StateDone, record->state);
    } else {
        EXPECT_TRUE(succeeded->isEmpty());
        EXPECT_EQ(1, record->type);
        EXPECT_EQ(0, record->sent);
    }
}

// Accepted records need all three keys, in any order, and extra keys such as api_auth do no harm.
// key_twice has three strings but no api_ver, so counting strings is not enough. pri_200 is
// refused, 200 being also the priority of a record that has had no TXT answer.
INSTANTIATE_TEST_SUITE_P(
    Discovery, DnsQueryTxt,
    ::testing::Values(
        TxtCase{"v13_host", {"api_proto=http", "api_ver=v1.2,v1.3", "pri=10"}, "reghost.lab", true, 13, 10},
        TxtCase{"v12_literal_ip", {"api_ver=v1.2", "pri=5", "api_proto=http"}, "192.0.2.88", true, 12, 5},
        TxtCase{"api_auth_not_counted", {"api_proto=http", "api_ver=v1.3", "api_auth=false", "pri=1"}, "reghost.lab", true, 13, 1},
        TxtCase{"pri_200", {"api_proto=http", "api_ver=v1.2,v1.3", "pri=200"}, "reghost.lab", false, 0, 0},
        TxtCase{"no_proto", {"api_ver=v1.2,v1.3", "pri=10"}, "reghost.lab", false, 0, 0},
        TxtCase{"https", {"api_proto=https", "api_ver=v1.3", "pri=10"}, "reghost.lab", false, 0, 0},
        TxtCase{"version_2", {"api_proto=http", "api_ver=v2.0", "pri=10"}, "reghost.lab", false, 0, 0},
        TxtCase{"key_twice", {"api_proto=http", "pri=10", "pri=11"}, "reghost.lab", false, 0, 0},
        TxtCase{"upper_case_key", {"API_PROTO=http", "api_ver=v1.3", "pri=10"}, "reghost.lab", false, 0, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DnsQueryParse, ARecordOfFourBytesIsTheAddress)
{
    asRecordType(1, "reghost.lab");
    // Port, priority and version come from the earlier steps; the A answer adds only the address.
    // The signal must carry all four.
    record->port = 8080;
    record->priority = 10;
    record->version = 13;
    DnsAnswerBuilder b(question);
    b.answer(DnsAnswerBuilder::pointer(12), 1, DnsAnswerBuilder::aData(192, 0, 2, 77));
    feed(b.message());
    ASSERT_EQ(1, succeeded->size());
    EXPECT_EQ(QVariantList({QString("192.0.2.77"), 8080, 10, 13}), succeeded->first());
    EXPECT_EQ(DnsQuery::StateDone, record->state);
}

TEST_F(DnsQueryParse, ARecordOfAnotherLengthFails)
{
    asRecordType(1, "reghost.lab");
    DnsAnswerBuilder b(question);
    // Sixteen bytes is the length of an IPv6 address, which an A record can't hold. The length
    // decides, and the record fails instead of using the first four bytes.
    b.answer(DnsAnswerBuilder::pointer(12), 1, QByteArray(16, '\1'));
    feed(b.message());
    EXPECT_EQ("Bad IP address in A record", failure());
    EXPECT_EQ(DnsQuery::StateFailed, record->state);
    EXPECT_TRUE(succeeded->isEmpty());
}

TEST_F(DnsQueryParse, NoAnswersMeansTheTargetDoesNotExist)
{
    // 0x8183 marks a reply with response code 3, which means that the name does not exist. The
    // message has no answers, and the record fails.
    DnsAnswerBuilder b(question, 0x8183);
    feed(b.message());
    EXPECT_EQ("DNS target does not exist!", failure());
    EXPECT_EQ(DnsQuery::StateFailed, record->state);
}

// Where a registry cannot be: skipped with a log line, the record failed. A loopback address
// counts only from a server on this host's loopback.
struct AddressCase
{
    const char* name;
    int step;  // 1: the A answer gives the address; 16: the SRV target was the literal address
    const char* address;
    quint16 port;
    // Used both as the record's DNS server and as the sender of the answer, so that the answer
    // itself is accepted and the address check decides.
    const char* server;
    bool reported;
};

class DnsQueryAddress : public DnsQueryParse, public ::testing::WithParamInterface<AddressCase>
{
};

TEST_P(DnsQueryAddress, OnlyAUsableAddressIsReported)
{
    const AddressCase& c = GetParam();
    // Must match the sender given to feed, or the answer would be ignored before its address is
    // looked at.
    record->server->address = c.server;
    // Created inside the branches, because the builder needs the question that asRecordType has
    // just rebuilt.
    DnsAnswerBuilder* b = nullptr;
    if (c.step == 1) {
        asRecordType(1, "reghost.lab");
        b = new DnsAnswerBuilder(question);
        const quint32 v4 = QHostAddress(QString(c.address)).toIPv4Address();
        b->answer(DnsAnswerBuilder::pointer(12), 1,
                  DnsAnswerBuilder::aData(quint8(v4 >> 24), quint8(v4 >> 16), quint8(v4 >> 8), quint8(v4)));
    } else {
        asRecordType(16, "reg1._nmos-register._tcp");
        record->hostName = c.address;
        b = new DnsAnswerBuilder(question);
        b->answer(DnsAnswerBuilder::pointer(12), 16,
                  DnsAnswerBuilder::txtData({"api_proto=http", "api_ver=v1.2,v1.3", "pri=10"}));
    }
    // Set after asRecordType, which puts 8080 in the port for an A step and would undo a port of
    // 0.
    record->port = c.port;
    record->priority = 10;
    record->version = 13;
    // Started after the setup, so it holds just what the parser logs for this answer.
    LogCapture log;
    feed(b->message(), c.server);
    delete b;
    if (c.reported) {
        // The values match in both steps: for the A step they were preset above, while for the TXT
        // step 10 and 13 also come from the record's own strings.
        ASSERT_EQ(1, succeeded->size());
        EXPECT_EQ(QVariantList({QString(c.address), int(c.port), 10, 13}), succeeded->first());
        EXPECT_EQ(DnsQuery::StateDone, record->state);
        return;
    }
    EXPECT_TRUE(succeeded->isEmpty());
    EXPECT_EQ(DnsQuery::StateFailed, record->state);
    // The prefix with address and port must occur in exactly one line. The reason that follows it
    // in the log is left open.
    const QString skipped = QString("skipping registry at %1:%2: ").arg(c.address).arg(c.port);
    EXPECT_EQ(1, log.taken().filter(skipped).size()) << skipped.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Discovery, DnsQueryAddress,
    ::testing::Values(
        AddressCase{"a_unspecified", 1, "0.0.0.0", 8080, "127.0.0.153", false},
        AddressCase{"a_multicast", 1, "224.0.0.1", 8080, "127.0.0.153", false},
        AddressCase{"a_broadcast", 1, "255.255.255.255", 8080, "127.0.0.153", false},
        AddressCase{"a_port_0", 1, "169.254.1.1", 0, "127.0.0.153", false},
        AddressCase{"a_link_local", 1, "169.254.1.1", 8080, "127.0.0.153", true},
        AddressCase{"a_loopback_from_an_outside_server", 1, "127.0.0.1", 8010, "192.0.2.53", false},
        AddressCase{"a_other_loopback_from_an_outside_server", 1, "127.0.0.5", 8010, "192.0.2.53", false},
        AddressCase{"a_loopback_from_a_loopback_server", 1, "127.0.0.1", 8010, "127.0.0.153", true},
        AddressCase{"a_routable_from_an_outside_server", 1, "192.0.2.5", 8080, "192.0.2.53", true},
        AddressCase{"literal_unspecified", 16, "0.0.0.0", 8080, "127.0.0.153", false},
        AddressCase{"literal_ipv6_unspecified", 16, "::", 8080, "127.0.0.153", false},
        AddressCase{"literal_ipv6_multicast", 16, "ff02::1", 8080, "127.0.0.153", false},
        AddressCase{"literal_mapped_loopback_from_an_outside_server", 16, "::ffff:127.0.0.1", 8010, "192.0.2.53", false},
        AddressCase{"literal_ipv6_loopback_from_an_outside_server", 16, "::1", 8010, "192.0.2.53", false},
        AddressCase{"literal_port_0", 16, "192.0.2.5", 0, "127.0.0.153", false},
        AddressCase{"literal_routable", 16, "192.0.2.5", 8080, "192.0.2.53", true}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct ForgedCase
{
    const char* name;
    const char* from;
    quint16 port;
    quint16 flags;
    quint16 id;
    // The question the reply carries: the asked one unless given.
    const char* questionName = "reghost.lab";
    int questionType = 1;
    quint16 questionClass = 1;
};

class DnsQueryForged : public DnsQueryParse, public ::testing::WithParamInterface<ForgedCase>
{
};

TEST_P(DnsQueryForged, AnswerIsIgnoredAndChangesNothing)
{
    const ForgedCase& c = GetParam();
    asRecordType(1, "reghost.lab");
    // The id goes into the question's field and, through buildQuery, into its raw bytes, so the
    // two agree.
    question.id = c.id;
    question.raw = DnsQuery::buildQuery(c.id, c.questionName, c.questionType);
    // buildQuery ends with class 1 as two bytes. Replacing the last byte changes the class, which
    // works for values up to 255.
    question.raw[question.raw.size() - 1] = char(c.questionClass);
    DnsAnswerBuilder b(question, c.flags);
    // The record itself is a well-formed A answer, so it would be reported if the checks on the
    // header and question let it through.
    b.answer(DnsAnswerBuilder::pointer(12), 1, DnsAnswerBuilder::aData(6, 6, 6, 6));
    feedIgnored(b.message(), c.from, c.port);
}

// reghost.lab.evil begins with the asked name, so comparing no further than the asked length would
// take it for a match. Flags 0x0100 lack the top bit that marks a reply.
INSTANTIATE_TEST_SUITE_P(
    Discovery, DnsQueryForged,
    ::testing::Values(ForgedCase{"other_port", "127.0.0.153", 5353, 0x8180, 7},
                      ForgedCase{"other_address", "127.0.0.154", 53, 0x8180, 7},
                      ForgedCase{"not_a_reply", "127.0.0.153", 53, 0x0100, 7},
                      ForgedCase{"other_id", "127.0.0.153", 53, 0x8180, 8},
                      ForgedCase{"other_question_name", "127.0.0.153", 53, 0x8180, 7, "evil.lab"},
                      ForgedCase{"question_name_longer", "127.0.0.153", 53, 0x8180, 7, "reghost.lab.evil"},
                      ForgedCase{"other_question_type", "127.0.0.153", 53, 0x8180, 7, "reghost.lab", 16},
                      ForgedCase{"other_question_class", "127.0.0.153", 53, 0x8180, 7, "reghost.lab", 1, 3}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DnsQueryParse, QuestionNameIsComparedWithoutRegardToCase)
{
    asRecordType(1, "reghost.lab");
    question.raw = DnsQuery::buildQuery(7, "reghost.lab", 1);
    // The name starts at offset 12 with its length byte, so the seven letters of reghost begin at
    // 13. The replacement has the same length and leaves the offsets as they were.
    question.raw.replace(13, 7, "REGHOST");
    DnsAnswerBuilder b(question);
    b.answer(DnsAnswerBuilder::pointer(12), 1, DnsAnswerBuilder::aData(192, 0, 2, 5));
    feed(b.message());
    ASSERT_EQ(1, succeeded->size());
    EXPECT_EQ("192.0.2.5", succeeded->first().at(0).toString());
}

// A record of another type than asked is skipped as an unknown type is.
struct OtherTypeCase
{
    const char* name;
    int asked;
    int carried;
};

class DnsQueryOtherType : public DnsQueryParse, public ::testing::WithParamInterface<OtherTypeCase>
{
};

TEST_P(DnsQueryOtherType, RecordIsIgnoredAndChangesNothing)
{
    const OtherTypeCase& c = GetParam();
    // Each type is asked for under the kind of name it uses: the service for PTR, the host for A
    // and the instance for SRV and TXT.
    asRecordType(c.asked, c.asked == 12 ? record->service : c.asked == 1 ? QString("reghost.lab")
                                                                         : QString("reg1._nmos-register._tcp"));
    // The record gets everything a result needs, so an answer of the wrong type that was taken
    // anyway would change it or be reported.
    record->hostName = "reghost.lab";
    record->port = 8080;
    record->priority = 10;
    record->version = 13;
    QByteArray data;
    // The data is well formed for the type carried. The record is therefore skipped for its type
    // and not because it can't be read.
    switch (c.carried) {
    case 12:
        data = DnsAnswerBuilder::encodeName("evil._nmos-register._tcp");
        break;
    case 33:
        data = DnsAnswerBuilder::srvData(6666, DnsAnswerBuilder::encodeName("evil.lab"));
        break;
    case 16:
        data = DnsAnswerBuilder::txtData({"api_proto=http", "api_ver=v1.3", "pri=1"});
        break;
    default:
        data = DnsAnswerBuilder::aData(119, 0, 0, 1);
        break;
    }
    DnsAnswerBuilder b(question);
    b.answer(DnsAnswerBuilder::pointer(12), c.carried, data);
    feedIgnored(b.message());
}

INSTANTIATE_TEST_SUITE_P(
    Discovery, DnsQueryOtherType,
    ::testing::Values(OtherTypeCase{"a_in_ptr_answer", 12, 1}, OtherTypeCase{"srv_in_ptr_answer", 12, 33},
                      OtherTypeCase{"txt_in_ptr_answer", 12, 16}, OtherTypeCase{"ptr_in_srv_answer", 33, 12},
                      OtherTypeCase{"txt_in_srv_answer", 33, 16}, OtherTypeCase{"a_in_srv_answer", 33, 1},
                      OtherTypeCase{"srv_in_txt_answer", 16, 33}, OtherTypeCase{"a_in_txt_answer", 16, 1},
                      OtherTypeCase{"ptr_in_a_answer", 1, 12}, OtherTypeCase{"txt_in_a_answer", 1, 16}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DnsQueryParse, ThirtyTwoByteAnswerWithAnARecordToThePtrQueryReportsNothing)
{
    // Used to report 119.0.0.1, port 0, priority 200, version 0 as a registry.
    const QByteArray m = hex("0007" "8180" "0001" "0001" "0000" "0000"
                             "00" "000c" "0001"
                             "00" "0001" "0001" "00000e10" "0004" "77000001");
    ASSERT_EQ(32, m.size());
    feedIgnored(m);
}

TEST_F(DnsQueryParse, SrvAnswerTakesOnlyItsSrvNotTheTxtAndAThatFollow)
{
    // The SRV turns the record into a TXT query; the next records of the same
    // answer must not be read as its answer.
    asRecordType(33, "reg1._nmos-register._tcp");
    DnsAnswerBuilder b(question);
    b.answer(DnsAnswerBuilder::pointer(12), 33,
             DnsAnswerBuilder::srvData(8080, DnsAnswerBuilder::encodeName("reghost.lab")));
    // After the SRV the record's type is already 16, so this TXT would fit by type alone. It must
    // wait for a reply to the TXT query, which has not been sent.
    b.answer(DnsAnswerBuilder::pointer(12), 16, DnsAnswerBuilder::txtData({"api_proto=http", "api_ver=v1.3", "pri=1"}));
    b.answer(DnsAnswerBuilder::pointer(12), 1, DnsAnswerBuilder::aData(6, 6, 6, 6));
    feed(b.message());
    EXPECT_TRUE(succeeded->isEmpty());
    EXPECT_TRUE(failed->isEmpty());
    EXPECT_EQ(16, record->type);
    EXPECT_EQ(0, record->sent);
    // 200 and 0 are the values of a record that has had no TXT answer, so pri=1 and v1.3 were not
    // taken over.
    EXPECT_EQ(200, record->priority);
    EXPECT_EQ(0, record->version);
}

TEST_F(DnsQueryParse, TwoQuestionsAreIgnored)
{
    asRecordType(1, "reghost.lab");
    DnsAnswerBuilder b(question);
    b.answer(DnsAnswerBuilder::pointer(12), 1, DnsAnswerBuilder::aData(192, 0, 2, 1));
    QByteArray m = b.message();
    // Byte 5 is the low byte of the question count. The rest of the message is a valid answer, so
    // the count alone makes the difference.
    m[5] = 2;
    feed(m);
    EXPECT_TRUE(succeeded->isEmpty());
}

TEST_F(DnsQueryParse, CompressionLoopGivesNoResult)
{
    DnsAnswerBuilder b(question);
    // The target points at itself.
    const int at = b.size() + 2 + 10;
    b.answer(DnsAnswerBuilder::pointer(12), 12, DnsAnswerBuilder::pointer(at));
    feed(b.message());
    // The parser must give up on the loop. No SRV query is added and the PTR record is not marked
    // done.
    EXPECT_EQ(1, query->queryList().size());
    EXPECT_NE(DnsQuery::StateDone, record->state);
}

TEST_F(DnsQueryParse, EveryTruncationOfAValidChainGivesNoResult)
{
    asRecordType(1, "reghost.lab");
    DnsAnswerBuilder b(question);
    b.answer(DnsAnswerBuilder::pointer(12), 1, DnsAnswerBuilder::aData(192, 0, 2, 9));
    const QByteArray full = b.message();
    // Cuts at each length from 0 to one byte short. feed is used here, since feedIgnored reads
    // eight header bytes that the shortest cuts don't have.
    for (int n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        feed(full.left(n));
        EXPECT_TRUE(succeeded->isEmpty());
    }
    // The same record still takes the full answer, which shows that the cut ones did not end its
    // query.
    feed(full);
    EXPECT_EQ(1, succeeded->size());
}

TEST(DnsQueryFuzz, DamagedSeedAnswersKeepTheInvariants)
{
    QList<QByteArray> seeds;
    for (const QFileInfo& f : QDir(DNSQUERY_FUZZ_CORPUS).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        seeds << file.readAll();
    }
    // Also keeps the modulo below from dividing by zero when the corpus directory is empty.
    ASSERT_GE(seeds.size(), 5);
    // A fixed seed gives the same inputs on each run, so a failing one can be repeated.
    std::mt19937 rng(20261216);
    for (int i = 0; i < 10000; ++i) {
        QByteArray m = seeds[int(rng() % unsigned(seeds.size()))];
        // Makes up to three edits: overwrite, insert or remove one byte. Removing can empty the
        // message, and the loop then stops before the next modulo by its size.
        for (int k = int(rng() % 4); k > 0 && !m.isEmpty(); --k) {
            const int at = int(rng() % unsigned(m.size()));
            switch (rng() % 3) {
            case 0:
                m[at] = char(rng());
                break;
            case 1:
                m.insert(at, char(rng()));
                break;
            default:
                m.remove(at, 1);
                break;
            }
        }
        // About a quarter of the inputs are cut. The + 1 allows the full length and avoids a
        // modulo by zero for an empty message.
        if (rng() % 4 == 0)
            m.truncate(int(rng() % unsigned(m.size() + 1)));
        // Every other input keeps a header the query takes (its id, a reply, one question,
        // from the server), so the damage behind it reaches the record parser.
        if (i % 2 == 0 && m.size() >= 7) {
            m[0] = char(quint8(m[0]) & ~0x08);
            m[1] = char(kDnsFuzzId >> 8);
            m[2] = char(kDnsFuzzId & 0xFF);
            m[3] = char(0x81);
            m[5] = 0;
            m[6] = 1;
        }
        // Exactly sized: a read past the end shows under the address sanitizer.
        std::vector<uint8_t> input(m.begin(), m.end());
        dnsQueryFeedFuzzInput(input.data(), input.size());
    }
}

// The whole chain against a DNS server on loopback port 53.
class DnsQueryLive : public ::testing::Test
{
protected:
    // The application object has to exist before threads and event processing are used.
    void SetUp() override { testApp(); }

    // Runs the query in its own thread, as the node does, until it finishes.
    // Once `stopWhen` holds, the thread is asked to stop, as a node that goes does.
    void runQuery(DnsQuery* q, int timeoutMs = 20000, const std::function<bool()>& stopWhen = nullptr)
    {
        QThread thread;
        // From here on the query's slots run in the new thread, so process, connected next, starts
        // there and not in the test's thread.
        q->moveToThread(&thread);
        QObject::connect(&thread, &QThread::started, q, &DnsQuery::process);
        QObject::connect(q, &DnsQuery::finished, &thread, &QThread::quit);
        // Counted on the query's thread: a QSignalSpy waited on here and filled there races
        // on its own waiting flag.
        QAtomicInt finished;
        // The direct connection runs the lambda in the thread that emits the signal, so the count
        // doesn't depend on an event loop. It is read after the thread has ended.
        QObject::connect(q, &DnsQuery::finished, q, [&finished] { finished.ref(); }, Qt::DirectConnection);
        thread.start();
        // The finished query ends its thread; this thread's events go on meanwhile.
        QElapsedTimer waited;
        waited.start();
        bool stopped = false;
        // Waits in slices of 10 ms, so that events of this thread are handled in between, and
        // stops when the thread ends or the time is up.
        while (!thread.wait(10) && waited.elapsed() < timeoutMs) {
            QCoreApplication::processEvents();
            // Asked until it first holds, then no more, so the thread is told to stop once.
            if (stopWhen && !stopped && stopWhen()) {
                // The interruption request is a flag that running code can poll, while quit ends
                // an event loop. Both are needed, as the query may be in either.
                thread.requestInterruption();
                thread.quit();
                stopped = true;
            }
        }
        // Also reached after a timeout. A QThread must not be destroyed while it runs, so this
        // waits without a limit.
        thread.quit();
        thread.wait();
        // The query must announce its end exactly once, whether it ran out of work or was stopped.
        EXPECT_EQ(1, finished.loadAcquire());
    }
};

TEST_F(DnsQueryLive, FollowsPtrSrvTxtAToEachRegistry)
{
    FakeDns dns(FakeDnsAddress::kChain);
    // Plays the zone: three instances under lab.example, each followed through its own SRV and TXT
    // answers. The handler picks the reply by type and name, so the order of the questions doesn't
    // matter.
    const bool started = dns.start([](const DnsQuestion& q) -> QList<DnsReply> {
        DnsAnswerBuilder b(q);
        const QByteArray owner = DnsAnswerBuilder::pointer(12);
        if (q.type == 12 && q.name == "_nmos-register._tcp.lab.example") {
            b.answer(owner, 12, DnsAnswerBuilder::encodeName("reg1._nmos-register._tcp.lab.example"));
            b.answer(owner, 12, DnsAnswerBuilder::encodeName("reg2._nmos-register._tcp.lab.example"));
            b.answer(owner, 12, DnsAnswerBuilder::encodeName("bad._nmos-register._tcp.lab.example"));
        } else if (q.type == 33 && q.name.startsWith("reg1.")) {
            b.answer(owner, 33, DnsAnswerBuilder::srvData(8080, DnsAnswerBuilder::encodeName("reghost.lab.example")));
        } else if (q.type == 33 && q.name.startsWith("reg2.")) {
            // The target is a literal address, so this chain must end after TXT without an A
            // query.
            b.answer(owner, 33, DnsAnswerBuilder::srvData(8081, DnsAnswerBuilder::encodeName("192.0.2.88")));
        } else if (q.type == 33 && q.name.startsWith("bad.")) {
            b.answer(owner, 33, DnsAnswerBuilder::srvData(8082, DnsAnswerBuilder::encodeName("badhost.lab.example")));
        } else if (q.type == 16 && q.name.startsWith("reg1.")) {
            b.answer(owner, 16, DnsAnswerBuilder::txtData({"api_proto=http", "api_ver=v1.2,v1.3", "pri=10"}));
        } else if (q.type == 16 && q.name.startsWith("reg2.")) {
            b.answer(owner, 16, DnsAnswerBuilder::txtData({"api_proto=http", "api_ver=v1.2", "pri=20"}));
        } else if (q.type == 16 && q.name.startsWith("bad.")) {
            // Lacks api_proto, so this chain fails at the TXT step and badhost must not be asked
            // for.
            b.answer(owner, 16, DnsAnswerBuilder::txtData({"api_ver=v1.3", "pri=5"}));
        } else if (q.type == 1 && q.name == "reghost.lab.example") {
            // Forged answers arrive first; only the server's own counts.
            DnsAnswerBuilder f1(q), f2(q);
            f1.answer(owner, 1, DnsAnswerBuilder::aData(6, 6, 6, 6));
            f2.answer(owner, 1, DnsAnswerBuilder::aData(7, 7, 7, 7));
            b.answer(owner, 1, DnsAnswerBuilder::aData(192, 0, 2, 77));
            return {DnsReply{f1.message(), true, false}, DnsReply{f2.message(), false, true},
                    DnsReply{b.message(), false, false}};
        } else {
            // Everything else, including the bare service type, is answered as a name that does
            // not exist.
            return {DnsReply{DnsAnswerBuilder(q, 0x8183).message(), false, false}};
        }
        return {DnsReply{b.message(), false, false}};
    });
    FAKE_DNS_SKIP_UNLESS_STARTED(dns, started);

    // The search domain makes a second PTR query, and that one finds the instances.
    ResolverFile rf(QByteArray("nameserver ") + FakeDnsAddress::kChain + "\nsearch lab.example\n");
    // Created without a parent, since Qt refuses to move an object with a parent to another
    // thread.
    auto* q = new DnsQuery;
    ASSERT_TRUE(q->addQuery("_nmos-register._tcp"));
    // The spies are filled from the query's thread. They are read only after runQuery has waited
    // for that thread to end.
    QSignalSpy ok(q, &DnsQuery::browseSucceeded);
    QSignalSpy bad(q, &DnsQuery::browseFailed);
    runQuery(q);

    QList<QVariantList> found;
    for (const QVariantList& v : ok)
        found << v;
    // The order in which the chains finish is not fixed, so results are sorted by port: 8080, then
    // 8081.
    std::sort(found.begin(), found.end(), [](const QVariantList& a, const QVariantList& b) {
        return a[1].toInt() < b[1].toInt();
    });
    ASSERT_EQ(2, found.size());
    EXPECT_EQ(QVariantList({QString("192.0.2.77"), 8080, 10, 13}), found[0]);
    EXPECT_EQ(QVariantList({QString("192.0.2.88"), 8081, 20, 12}), found[1]);

    QStringList failures;
    for (const QVariantList& v : bad)
        failures << v[0].toString();
    EXPECT_TRUE(failures.contains("Bad text record!"));
    EXPECT_TRUE(failures.contains("DNS target does not exist!"));  // the bare type has no records

    const QList<DnsQuestion> asked = dns.questions();
    QStringList names;
    for (const DnsQuestion& d : asked) {
        // Queries carry the recursion flag and no reply bit.
        EXPECT_EQ(0x0100, d.flags) << d.name.toStdString();
        names << QString("%1 %2").arg(d.type).arg(d.name);
    }
    EXPECT_TRUE(names.contains("12 _nmos-register._tcp"));
    EXPECT_TRUE(names.contains("12 _nmos-register._tcp.lab.example"));
    EXPECT_TRUE(names.contains("33 reg1._nmos-register._tcp.lab.example"));
    EXPECT_TRUE(names.contains("16 reg1._nmos-register._tcp.lab.example"));
    EXPECT_TRUE(names.contains("1 reghost.lab.example"));
    EXPECT_FALSE(names.contains("1 192.0.2.88"));  // a literal SRV target needs no A query
    EXPECT_FALSE(names.contains("1 badhost.lab.example"));
    delete q;
}

TEST_F(DnsQueryLive, QueryIdsAreDrawnAtRandomAndNeverShared)
{
    // Ids 1, 2, 3... let anyone who can reach the node's port answer first.
    ResolverFile rf("nameserver 127.0.0.1\nsearch a.example b.example c.example d.example e.example f.example\n");
    auto* q = new DnsQuery;
    // One server with the bare type and six search domains gives seven queries, hence seven ids to
    // compare.
    ASSERT_TRUE(q->addQuery("_nmos-register._tcp"));
    ASSERT_EQ(7, q->queryList().size());
    LogCapture log;
    runQuery(q);
    QList<int> ids;
    // Failed sends count as well, so the ids are collected whether or not the queries could be
    // sent to 127.0.0.1.
    const QRegularExpression sent("^(?:sent|failed to send) dns query (\\d+) ");
    for (const QString& line : log.taken()) {
        const QRegularExpressionMatch m = sent.match(line);
        if (m.hasMatch())
            ids << m.captured(1).toInt();
    }
    ASSERT_EQ(7, ids.size());
    bool counted = true;
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        // Id 0 is not used, and the upper bound is what fits the 16 bits of the header field.
        EXPECT_GT(ids[i], 0);
        EXPECT_LT(ids[i], 0x10000);
        EXPECT_EQ(1, ids.count(ids[i]));
        if (i > 0)
            counted = counted && ids[i] == ids[i - 1] + 1;
    }
    // True would mean that each id was the one before plus 1. Seven random ids form such a run
    // only by a very rare chance.
    EXPECT_FALSE(counted);
    delete q;
}

TEST_F(DnsQueryLive, UnansweredQueryTimesOutAndTheLoopEnds)
{
    FakeDns dns(FakeDnsAddress::kTimeOut);
    // The handler returns no replies at all, so the query gets silence instead of an error.
    FAKE_DNS_SKIP_UNLESS_STARTED(dns, dns.start([](const DnsQuestion&) { return QList<DnsReply>(); }));
    ResolverFile rf(QByteArray("nameserver ") + FakeDnsAddress::kTimeOut + "\n");
    auto* q = new DnsQuery;
    ASSERT_TRUE(q->addQuery("_nmos-register._tcp"));
    QSignalSpy ok(q, &DnsQuery::browseSucceeded);
    QSignalSpy bad(q, &DnsQuery::browseFailed);
    QElapsedTimer t;
    t.start();
    runQuery(q);
    // The wait lasts at least two seconds and ends the run by itself. A timeout emits neither
    // signal, so a caller learns of it through finished alone, and the one question received shows
    // that it is not sent again.
    EXPECT_GE(t.elapsed(), 2000);
    EXPECT_TRUE(ok.isEmpty());
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_EQ(1, dns.questions().size());
    delete q;
}

TEST_F(DnsQueryLive, StopOfItsThreadEndsTheQueryWithoutWaitingOutTheTimeOut)
{
    FakeDns dns(FakeDnsAddress::kStop);
    FAKE_DNS_SKIP_UNLESS_STARTED(dns, dns.start([](const DnsQuestion&) { return QList<DnsReply>(); }));
    ResolverFile rf(QByteArray("nameserver ") + FakeDnsAddress::kStop + "\n");
    auto* q = new DnsQuery;
    ASSERT_TRUE(q->addQuery("_nmos-register._tcp"));
    QSignalSpy bad(q, &DnsQuery::browseFailed);
    LogCapture log;
    // Stopped in its pause, with its question out and unanswered.
    runQuery(q, 20000, [&dns] { return !dns.questions().isEmpty(); });
    const QStringList lines = log.taken();
    EXPECT_TRUE(lines.contains("thread quitting"));
    // No line may end in " timed out": the stop itself has to end the wait. The log is used for
    // this, not the elapsed time, which would vary with the load.
    EXPECT_TRUE(lines.filter(QRegularExpression(" timed out$")).isEmpty()) << lines.join('\n').toStdString();
    // Being stopped is not reported as a failed lookup.
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_EQ(1, dns.questions().size());
    delete q;
}
