/*
 * Checks how long a refused resource version is held back before it may be sent again. Each
 * refuse() starts a wait from the time passed in, and heldBack() and nextDueMs() tell when it
 * ends. The object reads no clock, so the tests step through the milliseconds themselves.
 */
#include "nmos/refusalbackoff.h"

#include <gtest/gtest.h>

namespace {

const QString kId = QStringLiteral("a");
const QString kV1 = QStringLiteral("1:0");
const QString kV2 = QStringLiteral("2:0");
const QString kWhy = QStringLiteral("status 400");

// The waits after each refusal of one version: 1 s doubling, never over a minute.
TEST(RefusalBackoff, WaitsDoubleFromOneSecondUpToAMinute)
{
    // Each refusal comes just as the previous wait ends. The first, at 0, holds through 999 and
    // frees at 1000; the second, at 1000, frees at 3000. After 32 s the doubled 64 s is cut to 60
    // s.
    RefusalBackoff b;
    qint64 now = 0;
    const qint64 want[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (qint64 wait : want) {
        SCOPED_TRACE(wait);
        b.refuse(kId, kV1, kWhy, now);
        EXPECT_TRUE(b.heldBack(kId, kV1, now + wait - 1));
        EXPECT_FALSE(b.heldBack(kId, kV1, now + wait));
        EXPECT_EQ(now + wait, b.nextDueMs());
        now += wait;
    }
}

TEST(RefusalBackoff, AFailingRegistrysWaitStopsAtItsCap)
{
    // The cap is passed with the call: after 4 s the next wait would be 8 s, but it is cut to 5 s
    // and stays there.
    RefusalBackoff b;
    qint64 now = 0;
    const qint64 want[] = {1000, 2000, 4000, 5000, 5000};
    for (qint64 wait : want) {
        SCOPED_TRACE(wait);
        b.refuse(kId, kV1, kWhy, now, RefusalBackoff::kFailureMaxMs);
        EXPECT_FALSE(b.heldBack(kId, kV1, now + wait));
        now += wait;
    }
}

TEST(RefusalBackoff, ANewVersionIsNotHeldBackAndStartsAgainAtOneSecond)
{
    RefusalBackoff b;
    b.refuse(kId, kV1, kWhy, 0);
    // The second refusal holds version 1 until 3000, so at 1500 only the change of version can
    // explain why version 2 is free.
    b.refuse(kId, kV1, kWhy, 1000);
    EXPECT_FALSE(b.heldBack(kId, kV2, 1500));
    EXPECT_FALSE(b.refused(kId, kV2));
    EXPECT_TRUE(b.refuse(kId, kV2, kWhy, 1500));
    EXPECT_TRUE(b.heldBack(kId, kV2, 2499));
    EXPECT_FALSE(b.heldBack(kId, kV2, 2500));
}

// The caller logs on true: once per version, again only for another reason.
TEST(RefusalBackoff, TellsOnlyANewRefusalOrANewReason)
{
    // The times follow waits of 1, 2 and 4 s: 0, 1000, 3000, 7000.
    RefusalBackoff b;
    EXPECT_TRUE(b.refuse(kId, kV1, kWhy, 0));
    EXPECT_FALSE(b.refuse(kId, kV1, kWhy, 1000));
    EXPECT_TRUE(b.refuse(kId, kV1, QStringLiteral("status 409"), 3000));
    EXPECT_FALSE(b.refuse(kId, kV1, QStringLiteral("status 409"), 7000));
}

TEST(RefusalBackoff, AcceptedOrClearedIsNotHeldBack)
{
    // Both ids are asked at 10 ms, well inside the first one-second wait, so "not held back" means
    // forgotten and not run out. With nothing left, nextDueMs() gives -1.
    RefusalBackoff b;
    b.refuse(kId, kV1, kWhy, 0);
    b.refuse(QStringLiteral("b"), kV1, kWhy, 0);
    EXPECT_EQ(2, b.count());
    b.accept(kId);
    EXPECT_FALSE(b.heldBack(kId, kV1, 10));
    EXPECT_TRUE(b.heldBack(QStringLiteral("b"), kV1, 10));
    b.clear();
    EXPECT_FALSE(b.heldBack(QStringLiteral("b"), kV1, 10));
    EXPECT_EQ(-1, b.nextDueMs());
}

}  // namespace
