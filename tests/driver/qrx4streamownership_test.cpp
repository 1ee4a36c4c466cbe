// Stream ownership sequences against the simulated driver's ownership
// registers: claims, references, releases and owners that went away.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "tests/driver/recordbytes.h"
#include "tests/driver/simfixture.h"
#include "tests/driver/wirebytes.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

// kPid and kCode hold the current owner, and kRelease is written with the pid to be released. A 1
// written to kRefAcquire or kRefRelease moves the reference count up or down by one instead of
// being stored, so peeking kRefAcquire gives the count.
const uint32_t kPid = 10184, kCode = 10185, kRelease = 10186, kForcePid = 10187, kForceCode = 10188;
const uint32_t kRefAcquire = 10326, kRefRelease = 10327, kServicesInitialised = 10378;
const uint32_t kApp = 0x54455354;  // 'TEST'

// A process id that is certainly not running: a child that has been reaped.
int32_t DeadPid() {
    // The child leaves through _exit so that it runs none of the exit handlers or buffered output
    // it inherited from the test process. The waitpid matters as much: until it is reaped, an
    // exited child still has a process entry and would look alive to a pid check.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return int32_t(child);
}

struct Access {
    bool write;
    uint32_t reg;
    uint32_t value;
    // A read matches on its register alone, so the expected lists below write 0 as the value of
    // each read. Writes must match in value too.
    bool operator==(const Access& o) const { return write == o.write && reg == o.reg && (!write || value == o.value); }
};
std::ostream& operator<<(std::ostream& s, const Access& a) {
    return s << (a.write ? "W " : "R ") << a.reg << "=" << a.value;
}

class Ownership : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigureOneCard();
        // Opening the card sends register requests of its own, so it happens here, before a test
        // takes its mark.
        ASSERT_TRUE(card.Open(0));
        self = int32_t(getpid());
    }
    // The register requests since mark, as (write, register, value).
    std::vector<Access> Accesses(uint64_t mark) {
        // A register request starts with a 16-byte GUID and a 4-byte request number. That puts the
        // flags at offset 20 (1 read, 2 write), the register at 24 and the value at 28. Log
        // entries with other control codes are passed over.
        std::vector<Access> out;
        for (const QRX4SimLogEntry& e : LoggedSince(mark))
            if (e.code == 0x221800)
                out.push_back(Access{At32(e.data, 20) == 2, At32(e.data, 24), At32(e.data, 28)});
        return out;
    }
    size_t Writes(const std::vector<Access>& all) {
        size_t n = 0;
        for (const Access& a : all)
            n += a.write ? 1 : 0;
        return n;
    }
    CQRX4WinDriverInterface card;
    int32_t self = 0;
};

TEST_F(Ownership, FirstAcquireWithReferenceClaimsAndCountsOne) {
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(kApp, self));
    // The whole order is pinned, reads included. The code is claimed before the pid, and the count
    // is reset and raised to 1 between the two, so the pid is the last thing to appear.
    const std::vector<Access> want = {
        {false, kServicesInitialised, 0}, {false, kCode, 0}, {false, kPid, 0},
        // pid 0 is not alive: released on its behalf first
        {true, kRelease, 0}, {true, kRefAcquire, 0},
        {false, kCode, 0}, {false, kPid, 0},
        {true, kCode, kApp}, {true, kRefAcquire, 0}, {true, kRefAcquire, 1}, {true, kPid, uint32_t(self)},
    };
    EXPECT_EQ(want, Accesses(mark));
    EXPECT_EQ(kApp, SimPeek(kCode));
    EXPECT_EQ(uint32_t(self), SimPeek(kPid));
    EXPECT_EQ(1u, SimPeek(kRefAcquire));
}

TEST_F(Ownership, SecondAcquireByTheOwnerOnlyAddsAReference) {
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(kApp, self));
    // The mark follows the first acquire, so the claim itself is not counted. The second call may
    // read as it likes but must end with its one write, a 1 that takes the count from 1 to 2; code
    // and pid are not rewritten.
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(kApp, self));
    const std::vector<Access> all = Accesses(mark);
    ASSERT_EQ(1u, Writes(all));
    EXPECT_EQ((Access{true, kRefAcquire, 1}), all.back());
    EXPECT_EQ(2u, SimPeek(kRefAcquire));
}

TEST_F(Ownership, ReleaseWithReferenceDropsOneThenReleasesFully) {
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(kApp, self));
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(kApp, self));
    uint64_t mark = SimLogCount();
    // The count goes from 2 to 1 through kRefRelease, and the process still owns the stream.
    ASSERT_TRUE(card.ReleaseStreamForApplicationWithReference(kApp, self));
    std::vector<Access> all = Accesses(mark);
    ASSERT_EQ(1u, Writes(all));
    EXPECT_EQ((Access{true, kRefRelease, 1}), all.back());
    EXPECT_EQ(1u, SimPeek(kRefAcquire));
    EXPECT_EQ(uint32_t(self), SimPeek(kPid));

    mark = SimLogCount();
    // At a count of 1 the last reference is not dropped through kRefRelease. The owner is released
    // by pid, which leaves code and pid at 0, and then the count is reset.
    ASSERT_TRUE(card.ReleaseStreamForApplicationWithReference(kApp, self));
    all = Accesses(mark);
    ASSERT_EQ(2u, Writes(all));
    EXPECT_EQ((Access{true, kRelease, uint32_t(self)}), all[all.size() - 2]);
    EXPECT_EQ((Access{true, kRefAcquire, 0}), all.back());
    EXPECT_EQ(0u, SimPeek(kPid));
    EXPECT_EQ(0u, SimPeek(kCode));

    // Count 0: nothing left to release, nothing written.
    SimPoke(kPid, uint32_t(self));
    // The owner is put back by hand while the count stays 0, a state the calls above do not leave
    // behind. Release reports success for it.
    SimPoke(kCode, kApp);
    mark = SimLogCount();
    EXPECT_TRUE(card.ReleaseStreamForApplicationWithReference(kApp, self));
    EXPECT_EQ(0u, Writes(Accesses(mark)));
}

TEST_F(Ownership, ReleaseByAnotherCodeOrPidWritesNothing) {
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(kApp, self));
    const uint64_t mark = SimLogCount();
    // Code and pid must both match the owner. Each call here gets one of them wrong, and the count
    // of 1 has to survive both.
    EXPECT_FALSE(card.ReleaseStreamForApplicationWithReference(kApp + 1, self));
    EXPECT_FALSE(card.ReleaseStreamForApplicationWithReference(kApp, self + 1));
    EXPECT_EQ(0u, Writes(Accesses(mark)));
    EXPECT_EQ(1u, SimPeek(kRefAcquire));
}

TEST_F(Ownership, DeadOwnerIsReleasedAndTheReferenceAcquireSucceeds) {
    const int32_t dead = DeadPid();
    SimPoke(kPid, uint32_t(dead));
    SimPoke(kCode, 0x4F4C4444);
    // The dead owner leaves three references behind. They must not be added to the new owner's:
    // the count ends at 1, not 4.
    SimPoke(kRefAcquire, 3);
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(kApp, self));
    const std::vector<Access> all = Accesses(mark);
    ASSERT_GE(all.size(), 5u);
    // Entries 0 to 2 are the reads of the initialised flag, code and pid, as in a first acquire,
    // so entry 3 is the first write. It has to name the dead pid, not the caller's.
    EXPECT_EQ((Access{true, kRelease, uint32_t(dead)}), all[3]);
    EXPECT_EQ(uint32_t(self), SimPeek(kPid));
    EXPECT_EQ(kApp, SimPeek(kCode));
    EXPECT_EQ(1u, SimPeek(kRefAcquire));
}

TEST_F(Ownership, PlainAcquireOverADeadOwnersLeftovers) {
    SimPoke(kPid, uint32_t(DeadPid()));
    SimPoke(kCode, 0x4F4C4444);
    // The acquire without a reference also takes over from a process that is gone, with no release
    // call by the test beforehand.
    ASSERT_TRUE(card.AcquireStreamForApplication(kApp, self));
    EXPECT_EQ(kApp, SimPeek(kCode));
    EXPECT_EQ(uint32_t(self), SimPeek(kPid));
}

TEST_F(Ownership, PlainAcquireAgainstALiveOwnerGivesUpAfterTwentyTries) {
    SimPoke(kPid, 1);  // init: alive for as long as the machine runs
    SimPoke(kCode, 0x4F4C4444);
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.AcquireStreamForApplication(kApp, self));
    const std::vector<Access> all = Accesses(mark);
    // Each try shows up as one write of the code register. A write of the pid register would mean
    // the stream was taken from its live owner, so none may occur.
    size_t claims = 0;
    for (const Access& a : all) {
        EXPECT_FALSE(a.write && a.reg == kPid);
        claims += (a.write && a.reg == kCode) ? 1 : 0;
    }
    EXPECT_EQ(20u, claims);
    EXPECT_EQ(1u, SimPeek(kPid));
}

TEST_F(Ownership, ReferenceAcquireAgainstALiveOwnerFails) {
    SimPoke(kPid, 1);
    SimPoke(kCode, 0x4F4C4444);
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.AcquireStreamForApplicationWithReference(kApp, self));
    // Unlike the plain acquire, which writes its code on each try, this one gives up on a live
    // owner without writing at all.
    EXPECT_EQ(0u, Writes(Accesses(mark)));
}

TEST_F(Ownership, ForcedOwnerAndTheOwnerQuery) {
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(card.SetStreamingApplication(kApp, 4242));
    // Forcing an owner goes through registers of its own, code first and then pid, without looking
    // at who owns the stream.
    const std::vector<Access> want = {{true, kForceCode, kApp}, {true, kForcePid, 4242}};
    EXPECT_EQ(want, Accesses(mark));

    SimPoke(kCode, kApp);
    SimPoke(kPid, 77);
    uint32_t code = 0;
    int32_t pid = 0;
    ASSERT_TRUE(card.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(kApp, code);
    EXPECT_EQ(77, pid);

    // Only the pid read is made to fail. The query reports failure, yet the code it had already
    // read is delivered, while pid keeps the caller's -5.
    SimFaults([](QRX4SimFaults& f) { f.failReadRegs[f.failReadCount++] = kPid; });
    code = 0;
    pid = -5;
    EXPECT_FALSE(card.GetStreamingApplication(&code, &pid));
    EXPECT_EQ(kApp, code);
    EXPECT_EQ(-5, pid);
}

TEST_F(Ownership, CheckedOwnerQueryNeedsBothPointers) {
    SimPoke(kCode, kApp);
    SimPoke(kPid, 77);
    uint32_t code = 0;
    int32_t pid = 0;
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.GetStreamingApplicationChecked(&code, nullptr));
    EXPECT_FALSE(card.GetStreamingApplicationChecked(nullptr, &pid));
    EXPECT_TRUE(Accesses(mark).empty());  // refused before any read
    EXPECT_EQ(0u, code);
    ASSERT_TRUE(card.GetStreamingApplicationChecked(&code, &pid));
    EXPECT_EQ(kApp, code);
    EXPECT_EQ(77, pid);
    // With both pointers valid, one failed register read is still enough to fail the query.
    SimFaults([](QRX4SimFaults& f) { f.failReadRegs[f.failReadCount++] = kCode; });
    EXPECT_FALSE(card.GetStreamingApplicationChecked(&code, &pid));
}

TEST_F(Ownership, ClaimWriteFailureStopsTheSet) {
    SimFaults([](QRX4SimFaults& f) { f.failWriteRegs[f.failWriteCount++] = kForceCode; });
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.SetStreamingApplication(kApp, 4242));
    // The refused write is logged as well, so a count of 1 means that the code write was tried and
    // the pid write was never sent.
    EXPECT_EQ(1u, Writes(Accesses(mark)));
}

}  // namespace
