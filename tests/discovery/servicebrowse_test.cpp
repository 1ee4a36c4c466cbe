/*
 * Runs ServiceBrowse against a FakeDns on loopback and checks both its signals and the questions
 * it sent. The handler plays the DNS zone, answering by question type: 12 is PTR, 33 SRV, 16 TXT
 * and 1 A. Spies are attached before next starts the browse, and waiting on one runs the event
 * loop that carries it forward. Without the privilege to bind port 53 the tests are skipped.
 */
#include "nmos/servicebrowse.h"

#include "tests/discovery/fakedns.h"
#include "tests/discovery/qtapp.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(ServiceBrowseLive, WalksEachInstanceAndSkipsUnusableText)
{
    testApp();
    FakeDns dns(FakeDnsAddress::kBrowseWalk);
    const bool started = dns.start([](const DnsQuestion& q) -> QList<DnsReply> {
        DnsAnswerBuilder b(q);
        const QByteArray owner = DnsAnswerBuilder::pointer(12);
        if (q.type == 12 && q.name == "_nmos-register._tcp.lab.example") {
            for (const char* n : {"r1", "r2", "r3"})
                b.answer(owner, 12, DnsAnswerBuilder::encodeName(QString("%1._nmos-register._tcp.lab.example").arg(n)));
        } else if (q.type == 33) {
            // The digit of the instance runs through all its records: r3 gets port 8003, target
            // r3.host.lab.example, priority 3 and address 192.0.2.3. A result that mixes two
            // instances would show.
            const int port = 8000 + q.name.at(1).digitValue();
            b.answer(owner, 33, DnsAnswerBuilder::srvData(quint16(port), DnsAnswerBuilder::encodeName(q.name.left(2) + ".host.lab.example")));
        } else if (q.type == 16) {
            // Priority 200 makes r2 unusable, so it must be missing from the results.
            const QByteArray pri = q.name.startsWith("r2") ? "pri=200" : "pri=" + QByteArray::number(q.name.at(1).digitValue());
            b.answer(owner, 16, DnsAnswerBuilder::txtData({"api_proto=http", "api_ver=v1.2,v1.3", pri}));
        } else if (q.type == 1) {
            b.answer(owner, 1, DnsAnswerBuilder::aData(192, 0, 2, quint8(q.name.at(1).digitValue())));
        } else {
            // Response code 3 in the low bits of the flags says that the name does not exist.
            return {DnsReply{DnsAnswerBuilder(q, 0x8183).message(), false, false}};
        }
        return {DnsReply{b.message(), false, false}};
    });
    FAKE_DNS_SKIP_UNLESS_STARTED(dns, started);

    ServiceBrowse browse("_nmos-register._tcp", {".lab.example"}, QHostAddress(FakeDnsAddress::kBrowseWalk));
    QSignalSpy found(&browse, &ServiceBrowse::found);
    QSignalSpy done(&browse, &ServiceBrowse::done);
    QSignalSpy error(&browse, &ServiceBrowse::error);
    ASSERT_TRUE(browse.next());
    ASSERT_TRUE(done.wait(15000));
    EXPECT_TRUE(error.isEmpty());
    // r1 and r3 remain, reported in the order of the PTR answers.
    ASSERT_EQ(2, found.size());
    EXPECT_EQ(QVariantList({QString("192.0.2.1"), 8001, 1, 13}), found[0]);
    EXPECT_EQ(QVariantList({QString("192.0.2.3"), 8003, 3, 13}), found[1]);

    int srv = 0;
    for (const DnsQuestion& q : dns.questions())
        srv += q.type == 33;
    // One SRV question for each instance: r2 was looked up too, and none was asked twice.
    EXPECT_EQ(3, srv);
}

TEST(ServiceBrowseLive, FailureOfTheLastDomainEndsWithError)
{
    testApp();
    FakeDns dns(FakeDnsAddress::kBrowseError);
    const bool started = dns.start(
        [](const DnsQuestion& q) { return QList<DnsReply>{DnsReply{DnsAnswerBuilder(q, 0x8183).message(), false, false}}; });
    FAKE_DNS_SKIP_UNLESS_STARTED(dns, started);
    // Both domains fail, since the handler answers any question with a name error.
    ServiceBrowse browse("_nmos-register._tcp", {".a.example", ".b.example"}, QHostAddress(FakeDnsAddress::kBrowseError));
    QSignalSpy done(&browse, &ServiceBrowse::done);
    QSignalSpy error(&browse, &ServiceBrowse::error);
    ASSERT_TRUE(browse.next());
    ASSERT_TRUE(error.wait(15000));
    EXPECT_TRUE(done.isEmpty());
    int ptr = 0;
    for (const DnsQuestion& q : dns.questions())
        ptr += q.type == 12;
    // Two PTR questions show that the failure of the first domain led on to the second, and that
    // the error came only after that.
    EXPECT_EQ(2, ptr);
}
