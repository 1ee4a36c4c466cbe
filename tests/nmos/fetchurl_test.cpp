// HWInterface::fetchUrl against a loopback server.
#include "nmos/hwinterface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>

#include "tests/nmos/support/loopbackhttpserver.h"
#include "tests/nmos/support/resourcefixture.h"

namespace {

// Put into the output text before a fetch that should fail. It is not empty, so a fetch that
// cleared the text on failure would be noticed as well.
const QString kUntouched = QStringLiteral("untouched");

class FetchUrl : public ResourceFixture {
protected:
    // The tests call this after start(), once the server has a port to name.
    QString urlOf(const LoopbackHttpServer& s, const char* path = "/sdp/x") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(s.port()).arg(QLatin1String(path));
    }
    QStringList logged()
    {
        // Log messages may still be queued when a fetch returns; running the events lets the fake
        // record them.
        QCoreApplication::processEvents();
        QStringList out;
        for (const FakeHW::LoggedMessage& m : hw.loggedMessages())
            out << m.msg;
        return out;
    }
};

struct StatusCase {
    // Becomes the last part of the test's name, where googletest takes only letters, digits and
    // underscores.
    const char* name;
    const char* status;
    bool ok;
};
const StatusCase kStatuses[] = {
    {"ok_200", "200 OK", true},
    {"no_content_204", "204 No Content", true},
    {"moved_301", "301 Moved Permanently", false},
    {"not_found_404", "404 Not Found", false},
    {"server_error_500", "500 Internal Server Error", false},
};

class FetchUrlStatus : public FetchUrl, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FetchUrlStatus, OnlyTwoHundredsSucceed)
{
    // A 204 answer has no body, so its fetch must replace the text with an empty one. The failing
    // statuses do send a body, which shows that an error page never reaches the caller.
    const std::string body = GetParam().ok && std::string(GetParam().status) == "204 No Content" ? "" : "v=0\nbody\n";
    LoopbackHttpServer server(LoopbackHttpServer::answerWith(GetParam().status, body));
    ASSERT_TRUE(server.start());
    QString text = kUntouched;
    EXPECT_EQ(GetParam().ok, hw.fetchUrl(urlOf(server), text));
    EXPECT_EQ(GetParam().ok ? QString::fromStdString(body) : kUntouched, text);
    // rfind with position 0 looks only at the start: it gives 0 if the request begins with this
    // line, npos otherwise.
    EXPECT_EQ(0u, server.lastRequest().rfind("GET /sdp/x HTTP/1.1\r\n", 0));
}

INSTANTIATE_TEST_SUITE_P(Nmos, FetchUrlStatus, ::testing::ValuesIn(kStatuses),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(FetchUrl, LogsTheUrlItFetches)
{
    LoopbackHttpServer server(LoopbackHttpServer::answerWith("200 OK", "x"));
    ASSERT_TRUE(server.start());
    QString text;
    ASSERT_TRUE(hw.fetchUrl(urlOf(server), text));
    EXPECT_TRUE(logged().contains(QStringLiteral("Fetching Url=") + urlOf(server)));
}

TEST_F(FetchUrl, GivesUpAfterFiveSeconds)
{
    // This server never completes an answer, so the fetch can end only by its own time limit.
    LoopbackHttpServer server(std::string(), true);
    ASSERT_TRUE(server.start());
    QString text = kUntouched;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(hw.fetchUrl(urlOf(server), text));
    const qint64 ms = t.elapsed();
    // The lower bound leaves 100 ms for a timer that fires early and rules out a fetch that failed
    // at once; the upper one is wide so that a busy machine still passes.
    EXPECT_GE(ms, 4900);
    EXPECT_LT(ms, 30000);
    EXPECT_EQ(kUntouched, text);
    EXPECT_TRUE(logged().contains(QStringLiteral("Download %1 did not finish").arg(urlOf(server))));
}

TEST_F(FetchUrl, KeepsOnlyTheFirstMebibyte)
{
    // The body is 4096 bytes over the limit, and the excess is cut off without failing the fetch.
    // The repeating alphabet shows which part was kept: the first mebibyte starts with 'a', while
    // the last one would start at offset 4096, with 'o' (4096 % 26 = 14).
    std::string body(1024 * 1024 + 4096, 'a');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char('a' + i % 26);
    LoopbackHttpServer server(LoopbackHttpServer::answerWith("200 OK", body));
    ASSERT_TRUE(server.start());
    QString text;
    ASSERT_TRUE(hw.fetchUrl(urlOf(server), text));
    ASSERT_EQ(1024 * 1024, text.size());
    EXPECT_EQ(QString::fromLatin1(body.data(), 1024 * 1024), text);
}

TEST_F(FetchUrl, ReadsTheBodyAsLatin1)
{
    // The byte 0xE9 on its own is not valid UTF-8 and would be replaced if decoded as such;
    // Latin-1 maps it to the character of the same number.
    LoopbackHttpServer server(LoopbackHttpServer::answerWith("200 OK", "s=caf\xe9"));
    ASSERT_TRUE(server.start());
    QString text;
    ASSERT_TRUE(hw.fetchUrl(urlOf(server), text));
    EXPECT_EQ(QString(QStringLiteral("s=caf")) + QChar(0xe9), text);
}

TEST_F(FetchUrl, RefusedConnectionFails)
{
    int port = 0;
    {
        // Starting a server and destroying it yields a port on which nothing listens any more. The
        // braces matter: with std::string() the line would declare a function.
        LoopbackHttpServer gone(std::string{});
        ASSERT_TRUE(gone.start());
        port = gone.port();
    }
    QString text = kUntouched;
    EXPECT_FALSE(hw.fetchUrl(QStringLiteral("http://127.0.0.1:%1/sdp/x").arg(port), text));
    EXPECT_EQ(kUntouched, text);
}

TEST_F(FetchUrl, OtherSchemesAreRefusedWithoutTouchingAnything)
{
    // The file exists and its content is flushed to disk, so a fetch that accepted file URLs would
    // succeed and change the text.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("v=0\nlocal secret\n");
    file.flush();
    LoopbackHttpServer server(LoopbackHttpServer::answerWith("200 OK", "v=0\n"));
    ASSERT_TRUE(server.start());
    // Besides other schemes, in either case, the list holds a bare path without a scheme and a
    // null string.
    const QString urls[] = {
        QStringLiteral("file://") + file.fileName(),
        QStringLiteral("FILE://") + file.fileName(),
        QStringLiteral("qrc:/sdp"),
        QStringLiteral("ftp://127.0.0.1:%1/sdp").arg(server.port()),
        QStringLiteral("data:text/plain,v=0"),
        file.fileName(),
        QString(),
    };
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        QString text = kUntouched;
        EXPECT_FALSE(hw.fetchUrl(url, text));
        EXPECT_EQ(kUntouched, text);
    }
    // The ftp URL names this server's port, so even an attempt to connect would be counted.
    EXPECT_EQ(0, server.connections());
}

TEST_F(FetchUrl, SchemeCaseDoesNotMatter)
{
    LoopbackHttpServer server(LoopbackHttpServer::answerWith("200 OK", "v=0\n"));
    ASSERT_TRUE(server.start());
    QString text;
    EXPECT_TRUE(hw.fetchUrl(QStringLiteral("HTTP://127.0.0.1:%1/sdp/x").arg(server.port()), text));
    EXPECT_EQ(QStringLiteral("v=0\n"), text);
}

}  // namespace
