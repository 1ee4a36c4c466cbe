#include "nmos/hwinterface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QMetaType>
#include <QThread>

#include <memory>

#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/support/resourcefixture.h"

namespace {

struct StampCase {
    const char* name;
    uint64_t ns;
    const char* want;
};
const StampCase kStamps[] = {
    {"zero", 0, "0:0"},
    {"one_and_a_half_seconds", 1500000000ull, "1:500000000"},
    {"no_leading_zeros", 7000000042ull, "7:42"},
    // Seconds are cut to 32 bits; nanoseconds stay.
    {"seconds_past_32_bits", (4294967296ull + 5ull) * 1000000000ull + 7ull, "5:7"},
};

class TimeStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(TimeStamp, IsSecondsColonNanoseconds)
{
    FakeHW hw;
    hw.setTimeNs(GetParam().ns);
    EXPECT_EQ(QString::fromLatin1(GetParam().want), hw.getTimeStamp());
}

INSTANTIATE_TEST_SUITE_P(Nmos, TimeStamp, ::testing::ValuesIn(kStamps),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(NetworkInterfaceInfo, EqualOnlyWhenAllFourFieldsAre)
{
    const NetworkInterfaceInfo a{"eth0", "00-01-02-03-04-05", "c", "p"};
    NetworkInterfaceInfo b = a;
    EXPECT_TRUE(a == b);
    b.switchPortId = "q";
    EXPECT_TRUE(a != b);
    b = a;
    b.switchChassisId.clear();
    EXPECT_FALSE(a == b);
}

class HWInterfaceLog : public ResourceFixture {};

TEST_F(HWInterfaceLog, MessageFromAWorkerArrivesOnTheObjectsThread)
{
    static const char kFile[] = "worker.cpp";
    std::unique_ptr<QThread> worker(QThread::create(
        [] { HWInterface::log(HWInterface::MsgDnsDebug, QStringLiteral("from worker"), kFile, 77); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    // Only this test's own message counts: in a process that ran other tests
    // first, their late workers may still log to the current interface.
    const auto fromWorker = [this] {
        QList<FakeHW::LoggedMessage> mine;
        for (const FakeHW::LoggedMessage& m : hw.loggedMessages())
            if (m.file == QLatin1String(kFile))
                mine.append(m);
        return mine;
    };
    EXPECT_TRUE(fromWorker().isEmpty()) << "queued: nothing before the event loop runs";

    QElapsedTimer t;
    t.start();
    while (fromWorker().isEmpty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QList<FakeHW::LoggedMessage> got = fromWorker();
    ASSERT_EQ(1, got.size());
    EXPECT_EQ(HWInterface::MsgDnsDebug, got[0].type);
    EXPECT_EQ(QStringLiteral("from worker"), got[0].msg);
    EXPECT_EQ(QStringLiteral("worker.cpp"), got[0].file);
    EXPECT_EQ(77, got[0].line);
}

TEST_F(HWInterfaceLog, MessagesKeepTheirOrder)
{
    for (int i = 0; i < 20; ++i)
        HWInterface::log(HWInterface::MsgVerbose, QString::number(i), __FILE__, __LINE__);
    QCoreApplication::processEvents();
    const QList<FakeHW::LoggedMessage> got = hw.loggedMessages();
    ASSERT_EQ(20, got.size());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(QString::number(i), got[i].msg);
}

// Regression: the program's last lines (stopping NMOS, a card call not waited for) were queued
// after its event loop had ended, and never written.
TEST_F(HWInterfaceLog, WithoutTheEventLoopALineOfItsThreadIsWrittenAtOnce)
{
    hw.logWithoutEventLoop();
    HWInterface::log(HWInterface::MsgInfo, QStringLiteral("stopping NMOS"), __FILE__, __LINE__);
    const QList<FakeHW::LoggedMessage> got = hw.loggedMessages();
    ASSERT_EQ(1, got.size()) << "written before any event is served";
    EXPECT_EQ(QStringLiteral("stopping NMOS"), got[0].msg);
}

TEST_F(HWInterfaceLog, TypeIsKnownToTheMetaTypeSystemUnderBothNames)
{
    const int id = QMetaType::type("MsgType");
    EXPECT_NE(QMetaType::UnknownType, id);
    EXPECT_EQ(id, QMetaType::type("HWInterface::MsgType"));
    EXPECT_EQ(4, QMetaType::sizeOf(id));
}

TEST(HWInterfaceMetaObject, SignalThenTheFourSlotsInOrder)
{
    // The node controller connects its signals to these by signature; the card's writes are a
    // plain call, for the node needs their result.
    const QMetaObject& mo = HWInterface::staticMetaObject;
    const int first = mo.methodOffset();
    const char* const want[] = {
        "newMsg(HWInterface::MsgType,QString,const char*,int)",
        "setVideoSDP(QString,QString)",
        "setAudioSDP(QString,QString)",
        "setAncSDP(QString,QString)",
        "logMessage(HWInterface::MsgType,QString,const char*,int)",
    };
    ASSERT_EQ(5, mo.methodCount() - first);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QByteArray(want[i]), mo.method(first + i).methodSignature()) << i;
    EXPECT_EQ(QMetaMethod::Signal, mo.method(first).methodType());
    EXPECT_EQ(QMetaMethod::Slot, mo.method(first + 4).methodType());
}

using HWInterfaceLogWithoutInstance = ResourceFixture;

TEST_F(HWInterfaceLogWithoutInstance, IsDropped)
{
    // A destroyed instance must not be used by a later log call, and the call
    // does not fall back to the instance made before it.
    { FakeHW gone; }
    HWInterface::log(HWInterface::MsgInfo, QStringLiteral("nobody listens"), __FILE__, __LINE__);
    QCoreApplication::processEvents();
    EXPECT_TRUE(hw.loggedMessages().isEmpty());
}

}  // namespace
