/*
 * Checks the path of a log message from APP_LOG to the hardware interface: kind, text, file and
 * line must arrive intact, and a kind switched off must not even build its text. Each test logs,
 * then calls delivered(), which runs the Qt event loop before it reads what the fake recorded. The
 * on/off switches are shared by the whole process, so the fixture turns them on again after each
 * test.
 */
#include "applog/applog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "nmos/manifestfetch.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/support/resourcefixture.h"

namespace {

class AppLogSeam : public ResourceFixture {
protected:
    void TearDown() override
    {
        // A kind left off by one test would silence it for the tests that follow.
        for (AppLog::Kind kind : {AppLog::Info, AppLog::Debug, AppLog::DnsDebug, AppLog::Verbose})
            AppLog::setOn(kind, true);
        ResourceFixture::TearDown();
    }
    QList<FakeHW::LoggedMessage> delivered()
    {
        // Pending events run first, so that a message still queued is recorded before the list is
        // read.
        QCoreApplication::processEvents();
        return hw.loggedMessages();
    }
};

TEST_F(AppLogSeam, TypeTextFileAndLineReachTheHardwareInterface)
{
    // The macro must stay on the very next line: anything put between the two makes the expected
    // number wrong.
    const int line = __LINE__ + 1;
    APP_LOG(AppLog::DnsDebug, QStringLiteral("mdns: looking for %1").arg(QStringLiteral("_nmos-register._tcp")));
    const QList<FakeHW::LoggedMessage> got = delivered();
    ASSERT_EQ(1, got.size());
    EXPECT_EQ(HWInterface::MsgDnsDebug, got[0].type);
    EXPECT_EQ(QStringLiteral("mdns: looking for _nmos-register._tcp"), got[0].msg);
    EXPECT_EQ(QString::fromLatin1(__FILE__), got[0].file);
    EXPECT_EQ(line, got[0].line);
}

TEST_F(AppLogSeam, NodeCodeLogsWithItsOwnFileAndLine)
{
    {
        // The fetch is destroyed at the end of this block, before delivered() runs any events, so
        // only the message logged on starting it is expected.
        ManifestFetch fetch;
        fetch.fetch(QStringLiteral("r"), QStringLiteral("http://127.0.0.1:1/x"), 1);
    }
    const QList<FakeHW::LoggedMessage> got = delivered();
    ASSERT_EQ(1, got.size());
    EXPECT_EQ(HWInterface::MsgDebug, got[0].type);
    EXPECT_EQ(QStringLiteral("Fetching Url=http://127.0.0.1:1/x"), got[0].msg);
    // Only the end of the path is compared, since what precedes it depends on how the build names
    // its sources.
    EXPECT_TRUE(got[0].file.endsWith(QLatin1String("nmos/manifestfetch.cpp"))) << got[0].file.toStdString();
    EXPECT_GT(got[0].line, 0);
}

TEST_F(AppLogSeam, KindThatIsOffFormatsNothing)
{
    // Counts the calls of text(), which shows whether APP_LOG evaluates its argument: still 0
    // after the Verbose message, 1 after the Debug one.
    int formatted = 0;
    const auto text = [&formatted] {
        ++formatted;
        return QStringLiteral("heartbeat succeeded");
    };
    AppLog::setOn(AppLog::Verbose, false);
    EXPECT_FALSE(AppLog::isOn(AppLog::Verbose));
    EXPECT_TRUE(AppLog::isOn(AppLog::Debug));
    APP_LOG(AppLog::Verbose, text());
    EXPECT_EQ(0, formatted);
    APP_LOG(AppLog::Debug, text());
    EXPECT_EQ(1, formatted);

    const QList<FakeHW::LoggedMessage> got = delivered();
    ASSERT_EQ(1, got.size());
    EXPECT_EQ(HWInterface::MsgDebug, got[0].type);
}

using AppLogWithoutInstance = AppLogSeam;

TEST_F(AppLogWithoutInstance, IsDropped)
{
    // The sink outlives a test's hardware interface; the message must not
    // reach the destroyed one, nor fall back to the one made before it.
    { FakeHW gone; }
    APP_LOG(AppLog::Info, QStringLiteral("nobody listens"));
    EXPECT_TRUE(delivered().isEmpty());
}

}  // namespace
