/*
 * Drives the command channel to the card's microcontroller against a simulated card and checks
 * both directions: the exact request text and what is made of each reply. The fixture builds a
 * channel on the simulated card; a test then sets a reply, a fault or a register, calls the
 * channel and looks at the result, the last error and the simulator's logs. Many tests take a mark
 * in the register log first, so that only accesses after it count. Later tests cover the address
 * wait, the length limit of an SDP, and direct register work such as link state, PTP time and
 * multicast entries.
 */
#include "vyxqrx4/src/st2110/qrx4mcuchannel.h"

#include <gtest/gtest.h>

#include "tests/st2110/st2110fixture.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"

namespace {

// Request text goes out through this register, so no write to it means that nothing was sent.
const uint32_t kFifoTx = 0x41C00;
// Taking the card's lock reads this register, which lets the tests count how often the lock was
// asked for.
const uint32_t kAcquire = 10459;

class McuChannel : public IpCardTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the channel is built on the card pointer that
        // it leaves behind.
        IpCardTest::SetUp();
        mcu.reset(new CQRX4McuChannel(card.get()));
        // Resolving of the gateway has been started (command 4) before.
        SimMcu([](QRX4SimMcuState& m) { m.addresses[0].started = 1; });
    }
    // Runs command n with arguments that the simulator answers with success.
    bool RunCommand(uint32_t n) {
        // The outputs are thrown away; callers want only success or failure. For command 3 this
        // folds every result other than 1 into false.
        std::string a, b, c, d, mac;
        switch (n) {
        case 3:
            return mcu->QueryAddressState("192.168.10.1", 0, 1, mac) == 1;
        case 4:
            return mcu->SendAddressCommand("192.168.10.1", 0);
        case 8:
            return mcu->PushSDP("txvideo1.sdp", "v=0\n");
        case 12:
            return mcu->SendLLDPSystemName("host/1A234567");
        case 13:
            return mcu->GetLLDPNeighbors(a, b, c, d);
        }
        // A number without a case counts as a failure, so a wrong command in a test list cannot
        // pass unnoticed.
        return false;
    }
    std::unique_ptr<CQRX4McuChannel> mcu;
};

// The replies are checked one by one, and the whole log is compared at the end, which pins the
// order of the requests as well as their text.
TEST_F(McuChannel, RequestsAreFormattedAsTheMicrocontrollerReadsThem) {
    std::string c0, p0, c1, p1, mac;
    ASSERT_TRUE(mcu->GetLLDPNeighbors(c0, p0, c1, p1)) << mcu->GetLastError();
    EXPECT_EQ("sw-a", c0);
    EXPECT_EQ("Eth1/7", p0);
    EXPECT_EQ("sw-b", c1);
    EXPECT_EQ("Eth2/7", p1);
    ASSERT_TRUE(mcu->SendLLDPSystemName("studio-7/1A234567")) << mcu->GetLastError();
    EXPECT_STREQ("studio-7/1A234567", SimState()->lldpSystemName);
    // Command 4 has to start the resolving of this address before command 3 can ask for it; the
    // set-up has done that only for the first address entry.
    ASSERT_TRUE(mcu->SendAddressCommand("192.168.20.1", 1)) << mcu->GetLastError();
    EXPECT_EQ(1, mcu->QueryAddressState("192.168.20.1", 1, 5, mac)) << mcu->GetLastError();
    EXPECT_EQ("02:00:00:14:00:01", mac);
    ASSERT_TRUE(mcu->PushSDP("txvideo1.sdp", "v=0\n")) << mcu->GetLastError();
    // "port=" is the link, not a UDP port.
    const std::vector<std::string> want = {"cmd=13", "cmd=12,sysName=studio-7/1A234567",
                                           "cmd=4,ipaddr=192.168.20.1,port=1",
                                           "cmd=3,ipaddr=192.168.20.1,port=1,stream=5",
                                           "cmd=8,name=txvideo1.sdp,sdp=v=0\n"};
    EXPECT_EQ(want, SimCommandLog());
}

struct ReplyCase {
    const char* name;
    uint32_t command;
    std::string reply;
    int32_t wantResult;   // bool commands: 1 true, 0 false; command 3: its result
    int32_t wantError;    // 0: last error unchanged
    std::string wantErrorText;
};
// The number of elements a FAIL needs differs by command. Three are enough for 12 and 8, but 3 and
// 4 treat three as a bad reply and take the error text only from a longer one. In "c3_pending" the
// fourth element is state=2, so the result is 2; in "c3_fail_state_elsewhere" x=1 stands there and
// the result is 0.
const ReplyCase kReplies[] = {
    // Command 12: "status" is all an OK needs.
    {"c12_ok_alone", 12, "status=OK", 1, 0, ""},
    {"c12_fail_with_error", 12, "status=FAIL,cmd=12,error=busy", 0, kQRX4ErrCommandRefused, "busy"},
    {"c12_fail_two_elements", 12, "status=FAIL,cmd=12", 0, kQRX4ErrBadReply, ""},
    {"c12_prefixed_status", 12, "xstatus=OK", 0, kQRX4ErrBadReply, ""},
    {"c12_lower_case_ok", 12, "status=ok", 0, kQRX4ErrBadReply, ""},
    {"c12_status_longer", 12, "status=OKAY", 0, kQRX4ErrBadReply, ""},
    {"c12_status_not_first", 12, "cmd=12,status=OK", 0, kQRX4ErrBadReply, ""},
    {"c12_empty_text", 12, "", 0, kQRX4ErrBadReply, ""},
    // Command 13: the element count is checked before the status.
    {"c13_short_fail", 13, "status=FAIL,cmd=13,error=down", 0, kQRX4ErrBadReply, ""},
    {"c13_short_ok", 13, "status=OK,cmd=13,chassisId0=a,portId0=b", 0, kQRX4ErrBadReply, ""},
    {"c13_fail", 13, "status=FAIL,cmd=13,error=nolink,x,y,z", 0, kQRX4ErrLldpNeighbors, "nolink"},
    {"c13_key_out_of_place", 13, "status=OK,cmd=13,portId0=b,chassisId0=a,chassisId1=c,portId1=d", 0,
     kQRX4ErrLldpNeighbors, ""},
    {"c13_bad_status", 13, "status=MAYBE,cmd=13,chassisId0=a,portId0=b,chassisId1=c,portId1=d", 0, kQRX4ErrBadReply,
     ""},
    // Command 4: exactly two elements.
    {"c4_ok", 4, "status=OK,cmd=4", 1, 0, ""},
    {"c4_ok_one_element", 4, "status=OK", 0, kQRX4ErrReplyCount, ""},
    {"c4_ok_three_elements", 4, "status=OK,cmd=4,x=1", 0, kQRX4ErrReplyCount, ""},
    {"c4_fail_three_elements", 4, "status=FAIL,cmd=4,error=e", 0, kQRX4ErrBadReply, ""},
    {"c4_fail_four_elements", 4, "status=FAIL,cmd=4,error=noroute,state=0", 0, kQRX4ErrCommandRefused, "noroute"},
    // Command 3: exactly three elements, "MAC" at 2; a FAIL gives its state.
    {"c3_ok", 3, "status=OK,cmd=3,MAC=00:11:22:33:44:55", 1, 0, ""},
    {"c3_ok_four_elements", 3, "status=OK,cmd=3,MAC=00:11:22:33:44:55,x=1", 0, kQRX4ErrReplyCount, ""},
    {"c3_ok_no_mac", 3, "status=OK,cmd=3,mac=00:11:22:33:44:55", 0, kQRX4ErrNoMac, ""},
    {"c3_pending", 3, "status=FAIL,cmd=3,error=pending,state=2", 2, kQRX4ErrCommandRefused, "pending"},
    {"c3_failed", 3, "status=FAIL,cmd=3,error=unreachable,state=0", 0, kQRX4ErrCommandRefused, "unreachable"},
    // A refusal is never a resolved address.
    {"c3_fail_state_one_is_no_success", 3, "status=FAIL,cmd=3,error=odd,state=1", -1, kQRX4ErrCommandRefused, "odd"},
    {"c3_fail_state_elsewhere", 3, "status=FAIL,cmd=3,error=e,x=1,state=2", 0, kQRX4ErrCommandRefused, "e"},
    {"c3_fail_three_elements", 3, "status=FAIL,cmd=3,error=e", 0, kQRX4ErrBadReply, ""},
    // Command 8.
    {"c8_ok", 8, "status=OK", 1, 0, ""},
    {"c8_fail", 8, "status=FAIL,cmd=8,error=full", 0, kQRX4ErrCommandRefused, "full"},
    {"c8_fail_two_elements", 8, "status=FAIL,cmd=8", 0, kQRX4ErrBadReply, ""},
};
// Runs the fixture once for each row of kReplies, with a fresh channel each time, so the last
// error of one row cannot reach the next.
class McuReply : public McuChannel, public ::testing::WithParamInterface<ReplyCase> {};
TEST_P(McuReply, IsReadByPosition) {
    const ReplyCase& c = GetParam();
    SimMcuOverride(c.command, c.reply);
    // A filler that no reply contains, to show that the MAC is written only when the result is 1.
    std::string mac = "unchanged";
    int32_t result;
    // Command 3 is called directly because RunCommand would lose the difference between its
    // results 2, 0 and -1.
    if (c.command == 3)
        result = mcu->QueryAddressState("192.168.10.1", 0, 0, mac);
    else
        result = RunCommand(c.command) ? 1 : 0;
    EXPECT_EQ(c.wantResult, result);
    EXPECT_EQ(c.wantError, mcu->GetLastError());
    EXPECT_EQ(c.wantErrorText, mcu->GetErrorText());
    if (c.command == 3) {
        EXPECT_EQ(result == 1 ? "00:11:22:33:44:55" : "unchanged", mac);
    }
}
// The row's name becomes the end of the test name, so it must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(St2110, McuReply, ::testing::ValuesIn(kReplies),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The keys are checked in order and each value is stored at once. The third key is wrong, so the
// first two outputs are new and the last two keep their old text, even though portId1 itself is
// correct.
TEST_F(McuChannel, NeighborsStoredUpToTheFirstMissingKey) {
    SimMcuOverride(13, "status=OK,cmd=13,chassisId0=a,portId0=b,nope=c,portId1=d");
    std::string c0, p0, c1 = "old", p1 = "old";
    EXPECT_FALSE(mcu->GetLLDPNeighbors(c0, p0, c1, p1));
    EXPECT_EQ("a", c0);
    EXPECT_EQ("b", p0);
    EXPECT_EQ("old", c1);
    EXPECT_EQ("old", p1);
}

// Mailbox failures reach commands 3 and 4 as they are; 12, 13 and 8 report 21.
struct ExchangeCase {
    const char* name;
    uint32_t replyFault;
    // Number of words the FIFO takes before it refuses more: 0 stops at the marker, 1 at the
    // sequence, 2 at the count and 3 at the first word of text. With -1 there is no limit and
    // replyFault is used instead.
    int32_t acceptWords;
    // The code that commands 3 and 4 must report for this fault.
    int32_t mailboxCode;
};
const ExchangeCase kExchange[] = {
    {"marker_not_written", 0, 0, kQRX4ErrMarkerNotWritten},
    {"sequence_not_written", 0, 1, kQRX4ErrSequenceNotWritten},
    {"count_not_written", 0, 2, kQRX4ErrCountNotWritten},
    {"text_word_not_written", 0, 3, kQRX4ErrTextNotWritten},
    {"marker_without_sequence", kQRX4SimMcuMarkerOnly, -1, kQRX4ErrNoReplySequence},
    {"no_count", kQRX4SimMcuNoCount, -1, kQRX4ErrNoReplyCount},
    {"count_1025", kQRX4SimMcuCountTooBig, -1, kQRX4ErrReplyTooLong},
    {"count_zero", kQRX4SimMcuCountZero, -1, kQRX4ErrReplyEmpty},
    {"text_word_missing", kQRX4SimMcuShortText, -1, kQRX4ErrReplyTextMissing},
};
// Each row runs all five commands on one channel, so the row also shows that a failed exchange
// does not disturb the next one.
class McuExchange : public McuChannel, public ::testing::WithParamInterface<ExchangeCase> {};
TEST_P(McuExchange, FailureArrivesPerCommand) {
    for (uint32_t command : {3u, 4u, 8u, 12u, 13u}) {
        SCOPED_TRACE("command " + std::to_string(command));
        // Lifts any write limit first, so that a row with a reply fault fails for that reason
        // alone.
        SimMcu([](QRX4SimMcuState& m) { m.txLimitOn = 0; });
        if (GetParam().acceptWords >= 0)
            SimFifoAccept(uint32_t(GetParam().acceptWords));
        else
            SimMcuReply(GetParam().replyFault);
        EXPECT_FALSE(RunCommand(command));
        const int32_t want = command == 3 || command == 4 ? GetParam().mailboxCode : kQRX4ErrReplyEmpty;
        EXPECT_EQ(want, mcu->GetLastError());
        // Both kinds of fault are cleared, because the same command must now succeed on the same
        // channel. Without that, the following commands would prove nothing.
        SimMcu([](QRX4SimMcuState& m) { m.replyFault = 0; m.txLimitOn = 0; });
        ASSERT_TRUE(RunCommand(command)) << mcu->GetLastError();  // the channel recovers
    }
}
INSTANTIATE_TEST_SUITE_P(St2110, McuExchange, ::testing::ValuesIn(kExchange),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(McuChannel, NoReplyWaitsTheShortTimeOutAndArrivesPerCommand) {
    for (uint32_t command : {3u, 4u, 8u}) {
        SCOPED_TRACE("command " + std::to_string(command));
        SimMcuReply(kQRX4SimMcuNoReply);
        const uint64_t start = CQRX4RegisterMailbox::GetTimeMs();
        EXPECT_FALSE(RunCommand(command));
        // Only a lower bound is checked, since a busy machine may take longer. The three commands
        // make this test last at least 1.5 seconds.
        EXPECT_GE(CQRX4RegisterMailbox::GetTimeMs() - start, 500u);
        EXPECT_EQ(command == 8 ? kQRX4ErrReplyEmpty : kQRX4ErrNoReplyMarker, mcu->GetLastError());
    }
}

TEST_F(McuChannel, WithoutTheMicrocontrollerEveryCommandSucceedsWithoutTraffic) {
    // With zero in this register the channel takes the card as one without the microcontroller.
    SimPoke(0x40020, 0);
    const uint64_t mark = SimLogCount();
    std::string a = "a", b = "b", c = "c", d = "d", mac = "keep";
    EXPECT_TRUE(mcu->GetLLDPNeighbors(a, b, c, d));
    EXPECT_TRUE(mcu->SendLLDPSystemName("h/s"));
    EXPECT_TRUE(mcu->SendAddressCommand("192.168.10.1", 0));
    // The result is 1 although no address was resolved, and the MAC keeps its old text. A caller
    // on such a card must not take 1 as proof of a new MAC.
    EXPECT_EQ(1, mcu->QueryAddressState("192.168.10.1", 0, 0, mac));
    EXPECT_EQ("keep", mac);
    EXPECT_TRUE(mcu->PushSDP("txvideo1.sdp", "v=0\n"));
    EXPECT_TRUE(mcu->WaitForAddressReady("192.168.10.1", 0, 0, mac));
    // The register that tells whether the microcontroller is there may be read, but no other
    // register may be touched, the lock included.
    for (const RegAccess& r : RegAccessesSince(mark))
        EXPECT_EQ(0x40020u, r.reg) << r;
    EXPECT_TRUE(SimCommandLog().empty());
}

// The neighbours are asked from a thread of their own beside the SDP pushes: each exchange
// holds the lock, but the address steps, which run inside the address wait's.
TEST_F(McuChannel, LockIsTakenForEachExchangeButTheAddressSteps) {
    for (uint32_t command : {3u, 4u, 8u, 12u, 13u}) {
        SCOPED_TRACE("command " + std::to_string(command));
        const uint64_t mark = SimLogCount();
        ASSERT_TRUE(RunCommand(command)) << mcu->GetLastError();
        // Commands 3 and 4 leave the lock alone when called by themselves, because their usual
        // caller, the address wait, already holds it.
        const uint32_t want = command == 3 || command == 4 ? 0u : 1u;
        EXPECT_EQ(want, ReadsOf(kAcquire, mark));
        EXPECT_EQ(want, ReadsOf(10460, mark));
    }
    // The wait sends commands 4 and 3 under one lock, so each lock register is read once for the
    // whole wait and not once per command.
    const uint64_t mark = SimLogCount();
    std::string mac;
    ASSERT_TRUE(mcu->WaitForAddressReady("192.168.10.1", 0, 0, mac));
    EXPECT_EQ(1u, ReadsOf(kAcquire, mark));
    EXPECT_EQ(1u, ReadsOf(10460, mark));
    EXPECT_EQ(0u, SimState()->lockHeld);
}

// Two different refusals: first the microcontroller answers FAIL after the lock was taken, and the
// lock must be given back; then the lock itself is refused, and no command may go out.
TEST_F(McuChannel, SystemNameReleasesTheLockWhenRefused) {
    SimMcuOverride(12, "status=FAIL,cmd=12,error=busy");
    EXPECT_FALSE(mcu->SendLLDPSystemName("h/s"));
    EXPECT_EQ(0u, SimState()->lockHeld);
    SimFaults([](QRX4SimFaults& f) { f.lockHeldByOther = 1; });
    EXPECT_FALSE(mcu->SendLLDPSystemName("h/s"));
    EXPECT_EQ(kQRX4ErrLockRefused, mcu->GetLastError());
    EXPECT_EQ(1u, SimCommandLog().size());  // only the first one was sent
}

// This address is still pending at the first question. Each attempt sends command 4 again before
// command 3, so two attempts give four log entries. The MAC ends in 0a:00:4d, where 4d is the 77
// of the address.
TEST_F(McuChannel, AddressWaitRetriesWhilePending) {
    std::string mac;
    ASSERT_TRUE(mcu->WaitForAddressReady("192.168.10.77", 0, 2, mac)) << mcu->GetLastError();
    EXPECT_EQ("02:00:00:0a:00:4d", mac);
    const std::vector<std::string> want = {
        "cmd=4,ipaddr=192.168.10.77,port=0", "cmd=3,ipaddr=192.168.10.77,port=0,stream=2",
        "cmd=4,ipaddr=192.168.10.77,port=0", "cmd=3,ipaddr=192.168.10.77,port=0,stream=2"};
    EXPECT_EQ(want, SimCommandLog());
}

// State 0 is final, unlike the pending state 2: the wait gives up after one pair of commands
// instead of trying again.
TEST_F(McuChannel, AddressWaitEndsOnStateZero) {
    std::string mac = "keep";
    EXPECT_FALSE(mcu->WaitForAddressReady("192.168.10.99", 0, 0, mac));  // not in the table
    EXPECT_EQ(kQRX4ErrCommandRefused, mcu->GetLastError());
    EXPECT_EQ("unresolved", mcu->GetErrorText());
    EXPECT_EQ("keep", mac);
    EXPECT_EQ(2u, SimCommandLog().size());
    EXPECT_EQ(0u, SimState()->lockHeld);
}

// "state=1" in a FAIL reply once meant success with no address.
TEST_F(McuChannel, AddressWaitNeverSucceedsOnAFailReply) {
    // State 1 in a FAIL gives the result -1, which is neither success nor final. The wait
    // therefore uses up all its attempts, and 30 times two commands makes 60.
    SimMcuOverride(3, "status=FAIL,cmd=3,error=odd,state=1", 0);
    std::string mac = "keep";
    EXPECT_FALSE(mcu->WaitForAddressReady("192.168.10.1", 0, 0, mac));
    EXPECT_EQ("keep", mac);
    EXPECT_EQ(60u, SimCommandCount());  // 30 attempts of commands 4 and 3
    EXPECT_EQ(0u, SimState()->lockHeld);
}

// When command 4 is refused there is nothing to ask for, so command 3 is not sent and the log
// holds a single entry. The lock must be free again on this early way out too.
TEST_F(McuChannel, AddressWaitStopsWhenCommand4Fails) {
    SimMcuOverride(4, "status=FAIL,cmd=4,error=down,state=0");
    std::string mac;
    EXPECT_FALSE(mcu->WaitForAddressReady("192.168.10.1", 0, 0, mac));
    EXPECT_EQ(kQRX4ErrCommandRefused, mcu->GetLastError());
    EXPECT_EQ(1u, SimCommandLog().size());
    EXPECT_EQ(0u, SimState()->lockHeld);
}

// The lock comes before the first command, so a refused lock leaves the command log empty.
TEST_F(McuChannel, AddressWaitFailsWhenTheLockIsRefused) {
    SimFaults([](QRX4SimFaults& f) { f.lockHeldByOther = 1; });
    std::string mac;
    EXPECT_FALSE(mcu->WaitForAddressReady("192.168.10.1", 0, 0, mac));
    EXPECT_EQ(kQRX4ErrLockRefused, mcu->GetLastError());
    EXPECT_TRUE(SimCommandLog().empty());
}

// Each comma is sent as seven characters.
std::string SdpOfEscapedLength(size_t escapedLength) {
    // The remainder is filled with plain letters. For 3967 that is 5 letters and 566 commas, 5 +
    // 566 * 7, from a text of only 571 characters; this shows that the limit applies to the
    // escaped length.
    return std::string(escapedLength % 7, 'a') + std::string(escapedLength / 7, ',');
}

// A comma separates the elements of a request, so one inside the SDP would end the sdp element
// early. It travels as "&comma;", and the simulator's slot holds the plain text again.
TEST_F(McuChannel, SdpCommasTravelEscapedAndAreStoredPlain) {
    const std::string sdp = "v=0\no=- 1 1 IN IP4 192.168.10.21\na=fmtp:96 sampling=YCbCr-4:2:2, width=1920\n";
    ASSERT_TRUE(mcu->PushSDP("txvideo1.sdp", sdp)) << mcu->GetLastError();
    ASSERT_EQ(1u, SimCommandLog().size());
    EXPECT_EQ("cmd=8,name=txvideo1.sdp,sdp=v=0\no=- 1 1 IN IP4 192.168.10.21\n"
              "a=fmtp:96 sampling=YCbCr-4:2:2&comma; width=1920\n",
              SimCommandLog()[0]);
    const QRX4SimSdpSlot& slot = SimState()->sdp[0];
    EXPECT_STREQ("txvideo1.sdp", slot.name);
    // Compared by the stored length, so extra characters at the end would show as well.
    EXPECT_EQ(sdp, std::string(slot.text, slot.length));
}

TEST_F(McuChannel, EscapedSdpOf3967IsSentAnd3968Refused) {
    const std::string fits = SdpOfEscapedLength(3967), tooLong = SdpOfEscapedLength(3968);
    ASSERT_TRUE(mcu->PushSDP("a.sdp", fits)) << mcu->GetLastError();
    ASSERT_EQ(1u, SimCommandLog().size());
    // The limit leaves out the 21 characters in front of the SDP, so the whole request is 3988
    // characters long.
    EXPECT_EQ(3967u + std::string("cmd=8,name=a.sdp,sdp=").size(), SimCommandLog()[0].size());
    // The mark separates the refused push from the one before, which did write to the FIFO.
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(mcu->PushSDP("a.sdp", tooLong));
    EXPECT_EQ(kQRX4ErrSdpTooLong, mcu->GetLastError());
    EXPECT_TRUE(WritesTo(kFifoTx, mark).empty());
    EXPECT_EQ(1u, SimCommandLog().size());
}

struct RefusedCase {
    const char* name;
    uint32_t command;
    std::string value;  // the address, system name or file name
    int32_t want;
};
// A comma in a value would add elements of its own to the request, such as a second cmd, so these
// values must be refused and not escaped. The name with a NUL is given its length of 8, because
// the string would otherwise end at "host" and be valid. The name of 4090 letters has no bad
// character and fails by its length alone.
const RefusedCase kRefused[] = {
    {"address_with_a_command", 3, "192.168.10.1,stream=0,cmd=8,name=x.sdp,sdp=y", kQRX4ErrBadCommandValue},
    {"address_with_trailing_key", 4, "192.168.10.1,port=1", kQRX4ErrBadCommandValue},
    {"address_three_parts", 4, "192.168.10", kQRX4ErrBadCommandValue},
    {"address_leading_zero", 4, "192.168.010.1", kQRX4ErrBadCommandValue},
    {"address_hex_part", 3, "0xC0.168.10.1", kQRX4ErrBadCommandValue},
    {"address_blank", 4, " 192.168.10.1", kQRX4ErrBadCommandValue},
    {"address_part_above_255", 3, "192.168.10.256", kQRX4ErrBadCommandValue},
    {"address_empty", 4, "", kQRX4ErrBadCommandValue},
    {"system_name_with_comma", 12, "host,cmd=8,name=x/1A234567", kQRX4ErrBadCommandValue},
    {"system_name_with_nul", 12, std::string("host\0/1A", 8), kQRX4ErrBadCommandValue},
    {"system_name_too_long", 12, std::string(4090, 'h'), kQRX4ErrRequestTooLong},
    {"file_name_with_comma", 8, "a.sdp,sdp=evil", kQRX4ErrBadCommandValue},
};
// Uses the same fixture as the other tests, so apart from the value under test the card is ready
// to answer.
class McuRefused : public McuChannel, public ::testing::WithParamInterface<RefusedCase> {};
TEST_P(McuRefused, NothingReachesTheMicrocontroller) {
    const RefusedCase& c = GetParam();
    const uint64_t mark = SimLogCount();
    std::string mac = "keep";
    // Starts as true, so that a row whose command has no case below fails the test.
    bool ok = true;
    switch (c.command) {
    case 3:
        ok = mcu->QueryAddressState(c.value, 0, 0, mac) == 1;
        EXPECT_FALSE(ok);
        EXPECT_EQ(c.want, mcu->GetLastError());
        // The wait gets the same bad address, since it has to refuse it before taking the lock and
        // not only when it sends command 4.
        ok = mcu->WaitForAddressReady(c.value, 0, 0, mac);
        break;
    case 4:
        ok = mcu->SendAddressCommand(c.value, 0);
        break;
    case 8:
        ok = mcu->PushSDP(c.value, "v=0\n");
        break;
    case 12:
        ok = mcu->SendLLDPSystemName(c.value);
        break;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(c.want, mcu->GetLastError());
    EXPECT_EQ("keep", mac);
    EXPECT_TRUE(SimCommandLog().empty());
    EXPECT_TRUE(WritesSince(mark).empty());
    EXPECT_EQ(0u, ReadsOf(kAcquire, mark));  // refused before the lock too
}
INSTANTIATE_TEST_SUITE_P(St2110, McuRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(McuChannel, SplitKeepsEmptyElementsButNoneAfterAFinalComma) {
    struct Case {
        std::string text;
        std::vector<std::string> want;
    } cases[] = {
        {"", {}},
        {"status=OK", {"status=OK"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {",a", {"", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Old content shows whether SplitReply empties the vector before filling it; the case with
        // empty text would fail otherwise.
        std::vector<std::string> got = {"stale"};
        CQRX4McuChannel::SplitReply(c.text, got);
        EXPECT_EQ(c.want, got);
    }
    std::string v;
    // The key must be the whole text before the equals sign: a longer key, a key without a value
    // and a key that runs on into other text are all refused.
    EXPECT_FALSE(CQRX4McuChannel::GetReplyValue("xstatus=OK", "status", v));
    EXPECT_FALSE(CQRX4McuChannel::GetReplyValue("status", "status", v));
    EXPECT_FALSE(CQRX4McuChannel::GetReplyValue("statusOK", "status", v));
    // Only the first equals sign separates key and value, so later ones belong to the value.
    ASSERT_TRUE(CQRX4McuChannel::GetReplyValue("MAC=a=b", "MAC", v));
    EXPECT_EQ("a=b", v);
}

// Bit 31 belongs to link 1 and bit 30 to link 0, the reverse of what the order of the bits
// suggests.
TEST_F(McuChannel, LinkStateBits) {
    SimPoke(0x4001A, 0x80000000);
    EXPECT_FALSE(mcu->IsSfpActive(0));
    EXPECT_TRUE(mcu->IsSfpActive(1));
    SimPoke(0x4001A, 0x40000000);
    EXPECT_TRUE(mcu->IsSfpActive(0));
    EXPECT_FALSE(mcu->IsSfpActive(1));
    // Bit 30 is still set from the step before, so false can only come from the failed read: a
    // link that cannot be read counts as down.
    SimFaults([](QRX4SimFaults& f) { f.failReadRegs[f.failReadCount++] = 0x4001A; });
    EXPECT_FALSE(mcu->IsSfpActive(0));
}

// Byte 0 is the lowest one. Byte 2 of 0x44332211 is 0x33, and setting byte 1 replaces 0x22 and
// keeps the other three. Index 4 lies outside the register and must leave it as it was.
TEST_F(McuChannel, StreamStatusByteChangesOnlyItsByte) {
    SimPoke(0x4001D, 0x44332211);
    uint8_t b = 0;
    ASSERT_TRUE(mcu->GetStreamStatusByte(2, b));
    EXPECT_EQ(0x33, b);
    ASSERT_TRUE(mcu->SetStreamStatusByte(1, 0xAB));
    EXPECT_EQ(0x4433AB11u, SimPeek(0x4001D));
    EXPECT_FALSE(mcu->SetStreamStatusByte(4, 0));
    EXPECT_EQ(0x4433AB11u, SimPeek(0x4001D));
}

// The low word carried into the high one between the two reads: without the
// second high read the time was 4.29 s early.
TEST_F(McuChannel, PtpTimeIsNeverTornAcrossTheCarry) {
    // The base lies one step before the carry: 0x1FFFFFFF0 + 0x10 is 0x200000000. An old high word
    // with a new low word would give 0x100000000, which fails the lower bound below. A new high
    // word with the old low word would give 0x2FFFFFFF0, which fails the upper one.
    const uint64_t base = 0x1FFFFFFF0ULL, step = 0x10;
    SimMcu([&](QRX4SimMcuState& m) {
        m.ptpFrozen = 1;
        m.ptpFrozenNs = base;
        m.ptpStepNs = step;
    });
    const uint64_t t = mcu->ReadPTPTime();
    EXPECT_GE(t, 0x200000000ULL);
    EXPECT_LE(t, base + 8 * step);
}

// The card's time is read between two readings of the system clock and must lie between them, so
// no tolerance is needed.
TEST_F(McuChannel, PtpTimeIsTheCardsTaiClock) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // TAI is 37 seconds ahead of the UTC that CLOCK_REALTIME gives.
    const uint64_t before = uint64_t(ts.tv_sec + 37) * 1000000000ULL + uint64_t(ts.tv_nsec);
    const uint64_t t = mcu->ReadPTPTime();
    clock_gettime(CLOCK_REALTIME, &ts);
    const uint64_t after = uint64_t(ts.tv_sec + 37) * 1000000000ULL + uint64_t(ts.tv_nsec);
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
}

// The first write marks the entry, the address words follow, and the final state is written last,
// so the addresses change only while the mark is set. An active entry ends with 3, an inactive one
// with 1 and a free one with 0.
TEST_F(McuChannel, MulticastEntryChangesAreBracketed) {
    // An entry takes 3 registers and a block of 12 entries takes 36, so entry 9 of block 1 is 63
    // registers after the start, at 0x438A3.
    const uint32_t entry = 0x43864 + 36 * 1 + 3 * 9;
    uint64_t mark = SimLogCount();
    ASSERT_TRUE(mcu->SetMulticastEntry(1, 9, 0xEF010203, 0xC0A81405, true));
    std::vector<RegAccess> want = {
        {true, entry, 0x80000000}, {true, entry + 1, 0xEF010203}, {true, entry + 2, 0xC0A81405}, {true, entry, 3}};
    EXPECT_EQ(want, WritesSince(mark));
    mark = SimLogCount();
    ASSERT_TRUE(mcu->SetMulticastEntryActive(1, 9, false));
    want = {{true, entry, 0x80000000}, {true, entry, 1}};
    EXPECT_EQ(want, WritesSince(mark));
    mark = SimLogCount();
    ASSERT_TRUE(mcu->ClearMulticastEntry(1, 9));
    want = {{true, entry, 0x80000000}, {true, entry + 1, 0}, {true, entry + 2, 0}, {true, entry, 0}};
    EXPECT_EQ(want, WritesSince(mark));
    mark = SimLogCount();
    ASSERT_TRUE(mcu->SetMulticastEntryActive(1, 9, true));  // a free entry stays free
    EXPECT_TRUE(WritesSince(mark).empty());
}

// Index 2 is one past the second block, and index 12 is one past the last entry. Without the
// check, entry 12 of block 0 would land on entry 0 of block 1, since 3 * 12 is 36.
TEST_F(McuChannel, MulticastEntryOutsideTheTableIsRefused) {
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(mcu->SetMulticastEntry(2, 0, 0xEF010203, 0, true));
    EXPECT_EQ(kQRX4ErrBadStream, mcu->GetLastError());
    EXPECT_FALSE(mcu->SetMulticastEntry(0, 12, 0xEF010203, 0, true));
    EXPECT_FALSE(mcu->ClearMulticastEntry(0, 12));
    EXPECT_FALSE(mcu->SetMulticastEntryActive(2, 0, true));
    EXPECT_TRUE(WritesSince(mark).empty());
}

}  // namespace
