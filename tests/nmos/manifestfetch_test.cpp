// The receivers' manifest fetch against a loopback server.
#include "nmos/manifestfetch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <cstdio>

#include "tests/nmos/support/loopbackhttpserver.h"
#include "tests/nmos/support/resourcefixture.h"

namespace {

// What the kernel may hold between the two ends of a loopback connection, beyond what the
// client reads: far less than the bodies below.
const long long kSocketSlackBytes = 16ll * 1024 * 1024;

// Holds one ManifestFetch for the test's servers; its log lines end up in the hw of the base
// fixture.
class ManifestFetchTest : public ResourceFixture {
protected:
    // The URL carries the server's port, so callers start the server first.
    QString urlOf(const LoopbackHttpServer& s, const char* path = "/sdp/x") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(s.port()).arg(QLatin1String(path));
    }
    // Fetches `url` for receiver "r" and waits for the one answer.
    struct Result {
        bool ok = false;
        // The body when ok is true, otherwise the reason for the failure.
        QString text;
    };
    Result fetchOnce(const QString& url, int waitMs = 30000)
    {
        // The spy is connected before the fetch starts, so no answer can slip by unseen.
        QSignalSpy spy(&fetch, &ManifestFetch::fetched);
        fetch.fetch(QStringLiteral("r"), url, 7);
        Result r;
        if (!spy.wait(waitMs)) {
            // A function that returns a value cannot use ASSERT. The failure is recorded here, so
            // a test that expects ok to be false does not pass on a missing answer.
            ADD_FAILURE() << "no answer";
            return r;
        }
        EXPECT_EQ(1, spy.size());
        // The signal's arguments are receiver, URL, the caller's number, ok and text. The number 7
        // must come back unchanged.
        EXPECT_EQ(QStringLiteral("r"), spy[0][0].toString());
        EXPECT_EQ(url, spy[0][1].toString());
        EXPECT_EQ(7u, spy[0][2].toULongLong());
        r.ok = spy[0][3].toBool();
        r.text = spy[0][4].toString();
        // A fetch no longer counts as in flight once its answer is out.
        EXPECT_EQ(0, fetch.inFlight());
        return r;
    }
    QStringList logged()
    {
        // Log calls are queued to the hw object, so events are served first; otherwise the newest
        // lines would be missing.
        QCoreApplication::processEvents();
        QStringList out;
        for (const FakeHW::LoggedMessage& m : hw.loggedMessages())
            out << m.msg;
        return out;
    }

    ManifestFetch fetch;
};

struct StatusCase {
    const char* name;
    const char* status;
    bool ok;
};
// A redirect is a failure like 404 or 500: it is not followed.
const StatusCase kStatuses[] = {
    {"ok_200", "200 OK", true},
    {"no_content_204", "204 No Content", true},
    {"moved_301", "301 Moved Permanently", false},
    {"not_found_404", "404 Not Found", false},
    {"server_error_500", "500 Internal Server Error", false},
};

class ManifestFetchStatus : public ManifestFetchTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ManifestFetchStatus, OnlyTwoHundredsSucceedAndNothingButTheBodyAsSentIsAskedFor)
{
    // A 204 answer carries no body, so the expected text is empty there.
    const std::string body = std::string(GetParam().status) == "204 No Content" ? "" : "v=0\nbody\n";
    LoopbackHttpServer server(LoopbackHttpServer::answerWith(GetParam().status, body));
    ASSERT_TRUE(server.start());
    const Result r = fetchOnce(urlOf(server));
    EXPECT_EQ(GetParam().ok, r.ok) << r.text.toStdString();
    if (GetParam().ok) {
        EXPECT_EQ(QString::fromStdString(body), r.text);
    }
    // A failure is told at the default level, once, with the host alone.
    const QStringList errors = logged().filter(QStringLiteral("Error:"));
    if (GetParam().ok) {
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    } else {
        // left(3) keeps the number alone: "404 Not Found" is expected in the log as "status 404".
        EXPECT_EQ(QStringList{QStringLiteral("Error: receiver r: manifest from 127.0.0.1 not fetched: status %1")
                                  .arg(QString::fromLatin1(GetParam().status).left(3))},
                  errors);
    }
    const std::string request = server.lastRequest();
    // rfind() with position 0 looks at the start alone, so this is a "begins with" check.
    EXPECT_EQ(0u, request.rfind("GET /sdp/x HTTP/1.1\r\n", 0));
    EXPECT_NE(std::string::npos, request.find("\r\nAccept-Encoding: identity\r\n")) << request;
}

INSTANTIATE_TEST_SUITE_P(Nmos, ManifestFetchStatus, ::testing::ValuesIn(kStatuses),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Regression: a 200 MB manifest, an endless chunked one and a gzip-encoded one were read (and
// inflated) whole; the cap only limited what was kept.
TEST_F(ManifestFetchTest, AnAnswerBeyondTheCapOrInACodingFailsAndIsNotReadOn)
{
    const std::string sdpLine = "a=x-filler:" + std::string(4096, 'a') + "\n";
    char size[16];
    // The line is 11 + 4096 + 1 = 4108 bytes long, so the chunk's size line reads "100c".
    snprintf(size, sizeof(size), "%zx\r\n", sdpLine.size());
    const std::string chunk = size + sdpLine + "\r\n";
    // head is sent once and repeated again and again after it; why is the start of the expected
    // reason.
    const struct {
        const char* name;
        std::string head;
        std::string repeated;
        const char* why;
    } cases[] = {
        {"length_200_mb", "HTTP/1.1 200 OK\r\nContent-Length: 209715200\r\n\r\nv=0\n", sdpLine, "answer of 209715200"},
        {"endless_until_close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nv=0\n", sdpLine, "answer over"},
        {"endless_chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nv=0\n\r\n", chunk,
         "answer over"},
        {"gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 20\r\n\r\n\x1f\x8b\x08", std::string(),
         "answer in a content coding (gzip)"},
        {"gzip_then_identity", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip, identity\r\nConnection: close\r\n\r\n",
         sdpLine, "answer in a content coding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(c.head);
        server.repeatAfterAnswer(c.repeated);
        ASSERT_TRUE(server.start());
        const Result r = fetchOnce(urlOf(server));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.text.startsWith(QLatin1String(c.why))) << r.text.toStdString();
        // The server is stopped before its counter is read, so the number is final.
        server.stop();
        EXPECT_LT(server.bytesSent(), ManifestFetch::kMaxManifestBytes + kSocketSlackBytes);
    }
}

TEST_F(ManifestFetchTest, AManifestOfExactlyTheCapIsTakenWholeAndReadAsLatin1)
{
    std::string body(size_t(ManifestFetch::kMaxManifestBytes), 'a');
    // Ten bytes replace ten, so the body stays exactly at the cap. The lone byte 0xe9 is no valid
    // UTF-8, so decoding it that way would give another text than Latin-1 does.
    body.replace(0, 10, "s=caf\xe9\n   ");
    LoopbackHttpServer server(LoopbackHttpServer::answerWith("200 OK", body));
    ASSERT_TRUE(server.start());
    const Result r = fetchOnce(urlOf(server));
    ASSERT_TRUE(r.ok) << r.text.toStdString();
    EXPECT_EQ(QString::fromLatin1(body.data(), int(body.size())), r.text);

    // One byte above the cap is enough to fail.
    LoopbackHttpServer over(LoopbackHttpServer::answerWith("200 OK", body + "a"));
    ASSERT_TRUE(over.start());
    EXPECT_FALSE(fetchOnce(urlOf(over)).ok);
}

TEST_F(ManifestFetchTest, GivesUpAfterFiveSeconds)
{
    LoopbackHttpServer server(std::string(), true);
    ASSERT_TRUE(server.start());
    QElapsedTimer t;
    t.start();
    const Result r = fetchOnce(urlOf(server));
    const qint64 ms = t.elapsed();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(QStringLiteral("aborted"), r.text);
    // The lower bound allows 100 ms of timer inaccuracy; the upper one is wide, for a busy
    // machine.
    EXPECT_GE(ms, ManifestFetch::kTimeoutMs - 100);
    EXPECT_LT(ms, 30000);
}

TEST_F(ManifestFetchTest, ANewerFetchForTheReceiverAbortsTheOlderAndOnlyItAnswers)
{
    LoopbackHttpServer silent(std::string(), true);
    ASSERT_TRUE(silent.start());
    LoopbackHttpServer good(LoopbackHttpServer::answerWith("200 OK", "v=0\n"));
    ASSERT_TRUE(good.start());
    QSignalSpy spy(&fetch, &ManifestFetch::fetched);
    fetch.fetch(QStringLiteral("r"), urlOf(silent), 1);
    fetch.fetch(QStringLiteral("other"), urlOf(silent), 2);
    EXPECT_EQ(2, fetch.inFlight());
    fetch.fetch(QStringLiteral("r"), urlOf(good), 3);
    // Still two: the new fetch took the place of the older one for "r", and "other" kept its own.
    EXPECT_EQ(2, fetch.inFlight());
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_EQ(1, spy.size());
    EXPECT_EQ(3u, spy[0][2].toULongLong());
    EXPECT_TRUE(spy[0][3].toBool());
    fetch.cancel(QStringLiteral("other"));
    EXPECT_EQ(0, fetch.inFlight());
    // Gives a late answer from the aborted or the cancelled fetch its chance to show up; the count
    // must stay at one.
    QCoreApplication::processEvents();
    EXPECT_EQ(1, spy.size());
}

TEST_F(ManifestFetchTest, RefusedConnectionFails)
{
    int port = 0;
    {
        // The server lives for this block alone, which leaves a port number that nothing listens
        // on.
        LoopbackHttpServer gone(std::string{});
        ASSERT_TRUE(gone.start());
        port = gone.port();
    }
    EXPECT_FALSE(fetchOnce(QStringLiteral("http://127.0.0.1:%1/sdp/x?key=secret").arg(port)).ok);
    const QStringList lines = logged();
    EXPECT_TRUE(lines.contains(QStringLiteral("Fetching Url=http://127.0.0.1:%1/sdp/x?key=secret").arg(port)));
    // The path and query are the controller's: only the host is told.
    EXPECT_TRUE(lines.contains(QStringLiteral("Error: receiver r: manifest from 127.0.0.1 not fetched: Connection refused")))
        << lines.join('\n').toStdString();
}

TEST_F(ManifestFetchTest, OnlyHttpUrlsAreFetched)
{
    const struct {
        const char* url;
        const char* why;  // null: taken
    } cases[] = {
        {"http://127.0.0.1:4003/sdp/x", nullptr},
        {"HTTP://host.example/sdp", nullptr},
        {"https://127.0.0.1/sdp", "https is not fetched, only http"},
        {"file:///etc/hosts", "not an http URL"},
        {"qrc:/sdp", "not an http URL"},
        {"ftp://127.0.0.1/sdp", "not an http URL"},
        {"data:text/plain,v=0", "not an http URL"},
        {"/etc/hosts", "not an http URL"},
        {"http:///nohost", "not an http URL"},
        {"http://a b/", "not an http URL"},
        {"", "not an http URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A null why becomes a null QString, which equals an empty one, so an accepted URL is one
        // with an empty refusal. The second row shows that the scheme's case does not matter.
        EXPECT_EQ(QString::fromLatin1(c.why), ManifestFetch::urlRefusal(QString::fromLatin1(c.url)));
    }
}

}  // namespace
