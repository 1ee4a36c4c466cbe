// The single-instance guard, two guards of one key standing for two instances.

#include "instanceguard.h"

#include "bridgetestapp.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A key of this run only: guards of other test processes never meet it.
QString freshKey()
{
    return QStringLiteral("vyx nmos test ") + QUuid::createUuid().toString();
}

TEST(InstanceGuard, KeysAreTheDigestsOfTheBaseTextAndItsSuffixes)
{
    // sha1("vyx nmos_memLockKey") and sha1("vyx nmos_sharedmemKey"), computed outside.
    EXPECT_EQ(QStringLiteral("5a82892f7343844e1c62e8c6681f1a37516e09a1"),
              InstanceGuard::keyOf(QStringLiteral("vyx nmos"), "_memLockKey"));
    EXPECT_EQ(QStringLiteral("e15998beff5f65720223e8967faf08ca7e436ca1"),
              InstanceGuard::keyOf(QStringLiteral("vyx nmos"), "_sharedmemKey"));
}

TEST(InstanceGuard, ASecondClaimFailsWhileTheFirstHoldsAndWorksAfterItsRelease)
{
    bridgeTestApp();
    const QString key = freshKey();
    InstanceGuard first(key);
    ASSERT_TRUE(first.claimInstance()) << first.errorString().toStdString();
    EXPECT_FALSE(first.otherInstanceRuns());
    {
        InstanceGuard second(key);
        EXPECT_TRUE(second.otherInstanceRuns());
        EXPECT_FALSE(second.claimInstance());
        EXPECT_TRUE(second.errorString().isEmpty()) << second.errorString().toStdString();
    }
    // Building and dropping the second guard left the first one's segment alone.
    InstanceGuard third(key);
    EXPECT_TRUE(third.otherInstanceRuns());
    first.releaseInstance();
    EXPECT_FALSE(third.otherInstanceRuns());
    EXPECT_TRUE(third.claimInstance());
}

TEST(InstanceGuard, TheDestructorReleasesTheSegment)
{
    bridgeTestApp();
    const QString key = freshKey();
    {
        InstanceGuard first(key);
        ASSERT_TRUE(first.claimInstance());
    }
    InstanceGuard next(key);
    EXPECT_FALSE(next.otherInstanceRuns());
    EXPECT_TRUE(next.claimInstance());
}

}  // namespace
