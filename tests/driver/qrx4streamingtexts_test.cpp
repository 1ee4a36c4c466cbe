// The diagnostics of the streaming, DMA, mapping, ownership and remote-open
// paths as a viewer reads them from the shared debug log.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/base/debugviewer.h"
#include "tests/driver/simfixture.h"
#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/driver/records/qrx4channelp2pstruct.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

// Each test makes a call that fails or warns, then looks for the exact message in the log. The
// viewer is declared before the card, so the card is destroyed first.
class StreamingLog : public ::testing::Test {
protected:
    // The viewer is attached and the driver interface unit switched on before the card opens, so
    // messages are captured from the first call on. A failed assertion here keeps the test body
    // from running.
    void SetUp() override {
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_DriverInterface, 1);
        ConfigureOneCard();
        ASSERT_TRUE(card.Open(0));
    }
    void TearDown() override { VYXDebug::Close(false); }
    // Builds the start of a message: the object's address as sixteen zero-padded hex digits, then
    // the method name. An object at 0x12ab gives "0x00000000000012ab::" in lower case. The tests
    // pass upper for CQRX4DriverInterface messages and lower for CQRX4WinDriverInterface ones; the
    // address tells one device object's messages from another's.
    std::string Prefix(const void* object, bool upper, const char* method) const {
        char buf[48];
        std::snprintf(buf, sizeof buf, upper ? "0x%016llX::" : "0x%016llx::",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
        return std::string(buf) + method + ": ";
    }
    std::string AC(const std::string& text) const {
        return Prefix(&card, false, "CQRX4WinDriverInterface::AutoCirculate") + text;
    }
    std::string Dma(const std::string& text) const {
        return Prefix(&card, false, "CQRX4WinDriverInterface::DmaTransfer") + text;
    }
    bool Logged(const std::string& text) const { return viewer.count(text) > 0; }
    // Matches a text by its beginning and end, for messages whose middle is not pinned down. The
    // size test comes before the subtraction, which would otherwise wrap for a text shorter than
    // the tail.
    bool LoggedStarting(const std::string& head, const std::string& tail) const {
        for (const std::string& t : viewer.texts())
            if (t.compare(0, head.size(), head) == 0 && t.size() >= tail.size() &&
                t.compare(t.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        return false;
    }
    // Makes the simulated driver refuse one request number, as a bit in a mask: 5 gives 0x20. The
    // mask is assigned, not added to, so a later call replaces the earlier refusal. The number
    // must stay below 32.
    void Refuse(uint32_t request) {
        SimFaults([&](QRX4SimFaults& f) { f.refusedCodes = 1u << request; });
    }

    debugview::Viewer viewer;
    CQRX4WinDriverInterface card;
};

// No driver fault is set up here; the command's own contents cause these refusals.
TEST_F(StreamingLog, AutoCirculateRefusalTexts) {
    QRX4AutoCirculateCommand fifteen(16, 2);
    EXPECT_FALSE(card.AutoCirculate(fifteen));
    EXPECT_TRUE(Logged(AC("Bad AC command 16")));
    QRX4AutoCirculateCommand status(4, 2);
    EXPECT_FALSE(card.AutoCirculate(status));
    EXPECT_TRUE(Logged(AC("GetAC failed: NULL pvVal1")));
    uint8_t xfer[168] = {}, xferStatus[160] = {};
    const uint32_t six = 6;
    // The audio size is the four bytes at offset 32. Six leaves a remainder of 2 when divided by
    // 4, so it is refused.
    std::memcpy(xfer + 32, &six, 4);
    QRX4AutoCirculateCommand transfer(11, 2);
    transfer.pvVal1 = xfer;
    transfer.pvVal2 = xferStatus;
    EXPECT_FALSE(card.AutoCirculate(transfer));
    EXPECT_TRUE(Logged(AC("ACXferEx failed: audio buffer size 6 not mod 4")));
    // A size of 8 passes the size check, which lets the address at offset 24 be the reported
    // problem: 0xAB2 also leaves 2 when divided by 4. The command still points at xfer, so it sees
    // the new bytes.
    const uint32_t eight = 8;
    const uint64_t two = 0xAB2;
    std::memcpy(xfer + 32, &eight, 4);
    std::memcpy(xfer + 24, &two, 8);
    // Command 8 reports as ACXfer where 11 reported as ACXferEx.
    transfer.command = 8;
    EXPECT_FALSE(card.AutoCirculate(transfer));
    EXPECT_TRUE(Logged(AC("ACXfer failed: audio buffer addr 0x0000000000000AB2 not DWORD-aligned")));
}

TEST_F(StreamingLog, AutoCirculateDriverFailureTexts) {
    // Both init and start go out as request 6, so one refusal covers the two commands.
    Refuse(6);
    QRX4AutoCirculateCommand init(0, 2), start(1, 2);
    EXPECT_FALSE(card.AutoCirculate(init));
    EXPECT_TRUE(Logged(AC("ACInit failed: The request is not supported")));
    EXPECT_FALSE(card.AutoCirculate(start));
    EXPECT_TRUE(Logged(AC("The request is not supported")));  // control commands report the text alone
    Refuse(18);
    // With 2 here the same init command goes out as request 18 and its message names ACInitEx.
    // Only 18 is refused by now, so the failure also shows which request was used.
    init.lVal4 = 2;
    EXPECT_FALSE(card.AutoCirculate(init));
    EXPECT_TRUE(Logged(AC("ACInitEx failed: The request is not supported")));
}

TEST_F(StreamingLog, DmaFailureTexts) {
    // Engine and frame print in decimal, offset and length as eight hex digits. The segment count
    // and pitches passed to the second transfer do not appear in its message.
    const std::string plain = Dma("failed: The request is not supported: eng=7 frm=3 off=0x00001000 len=0x00000200 Rd");
    const std::string segmented =
        Dma("failed: The request is not supported: eng=7 frm=1 off=0x000000ab len=0x00000010 Wr");
    Refuse(5);
    uint8_t host[16];
    EXPECT_FALSE(card.DmaTransfer(7, true, 3, host, 0x1000, 0x200, true));
    EXPECT_TRUE(Logged(plain));
    Refuse(13);
    EXPECT_FALSE(card.DmaTransfer(7, false, 1, host, 0xab, 16, 4, 64, 128, true));
    EXPECT_TRUE(Logged(segmented));
    // Each transfer's record carries its own line, not the shared helper's.
    EXPECT_NE(0u, viewer.lineOf(plain));
    EXPECT_NE(viewer.lineOf(plain), viewer.lineOf(segmented));
}

TEST_F(StreamingLog, PeerToPeerTexts) {
    CHANNEL_P2P_STRUCT* none = nullptr;
    EXPECT_FALSE(card.DmaTransfer(0, 1, true, 2, 0, 64, 1, 0, 0, none));
    EXPECT_TRUE(Logged(Dma("pP2PData == NULL")));
    CHANNEL_P2P_STRUCT record = {};
    // The size is checked against the 32-byte structure when the call is not for a target. The
    // target calls below pass the same record and get as far as the driver.
    record.p2pSize = 16;
    CHANNEL_P2P_STRUCT* p = &record;
    EXPECT_FALSE(card.DmaTransfer(7, 0, false, 2, 0, 64, 1, 0, 0, p));
    EXPECT_TRUE(Logged(Dma("p2pSize=16 != sizeof(CHANNEL_P2P_STRUCT) 32")));
    Refuse(19);
    EXPECT_FALSE(card.DmaTransfer(0, 1, true, 2, 0x10, 0x40, 3, 8, 9, p));
    EXPECT_TRUE(Logged(Dma("Failed: The request is not supported: eng=0 ch=1 frm=2 off=0x00000010 siz=0x00000040 "
                           "#segs=3 hostPitch=8 cardPitch=9 target=Y")));
    // The refusal has to be lifted, or request 19 would fail before it could give a short answer.
    // The driver now returns 0x28 (40) bytes where 0x50 (80) are expected, and the message reports
    // both.
    SimFaults([](QRX4SimFaults& f) {
        f.refusedCodes = 0;
        f.shortAnswerCodes = 1u << 19;
        f.shortAnswerBytes = 0x28;
    });
    EXPECT_FALSE(card.DmaTransfer(0, 1, true, 2, 0x10, 0x40, 3, 8, 9, p));
    // Only the two ends are compared, which leaves the wording after "Target failed: " open.
    EXPECT_TRUE(LoggedStarting(Dma("Target failed: "),
                               " eng=0 ch=1 frm=2 off=0x00000010 vSiz=0x00000040 segs=3 hostPitch=8 cardPitch=9 "
                               "target=Y p2pBytesRet=0x00000028 p2pSize=0x00000050"));
}

TEST_F(StreamingLog, MappingTexts) {
    // Fails without any refusal being set up, unlike the memory mapping below, which needs request
    // 5 refused.
    EXPECT_FALSE(card.MapRegisters());
    EXPECT_TRUE(Logged(Prefix(&card, false, "CQRX4WinDriverInterface::MapRegisters") +
                       "failed: The request is not supported"));
    Refuse(5);
    uint8_t memory[64];
    EXPECT_FALSE(card.MapMemory(memory, 64, false));
    // 0x32 is 50, the Windows error code for an unsupported request. This message gives both the
    // number and its text.
    EXPECT_TRUE(Logged(Prefix(&card, false, "CQRX4WinDriverInterface::MapMemory") +
                       "kernResult=0x00000032(The request is not supported) -- numBytes=64 map=N"));
}

TEST_F(StreamingLog, UninitialisedDeviceWarningSparesTheAgent) {
    // With this register at zero the device counts as uninitialised, which is what sets off the
    // warning.
    SimPoke(10378, 0);
    ASSERT_TRUE(card.AcquireStreamForApplicationWithReference(0x54455354, int32_t(getpid())));
    const std::string warning = Prefix(&card, true, "CQRX4DriverInterface::AcquireStreamForApplication") +
                                "OvraIP s2110-0 uninitialized by VYXAgent, requesting app 0x54455354, pid=" +
                                std::to_string(getpid());
    EXPECT_TRUE(Logged(warning));
    // The first application gives the stream back so that the second can acquire it.
    ASSERT_TRUE(card.ReleaseStreamForApplicationWithReference(0x54455354, int32_t(getpid())));
    // The first acquire has already logged the warning, so only messages added after this point
    // are searched.
    const size_t before = viewer.texts().size();
    ASSERT_TRUE(card.AcquireStreamForApplication(0x56797841, 4242));
    for (size_t i = before; i < viewer.texts().size(); ++i)
        EXPECT_EQ(std::string::npos, viewer.texts()[i].find("uninitialized"));
}

TEST_F(StreamingLog, RemoteOpenTexts) {
    // A separate object from the fixture's card, so the expected prefixes carry its address.
    CQRX4WinDriverInterface other;
    EXPECT_FALSE(other.Open(std::string("ftp://box")));
    EXPECT_TRUE(Logged(Prefix(&other, true, "CQRX4DriverInterface::OpenRemote") +
                       "Bad device specification 'ftp://box': Unsupported scheme 'ftp'"));
    // The scheme is accepted, but the fixture configures a single card, so there is no device 9 to
    // open.
    EXPECT_FALSE(other.Open(std::string("qrx4local://9")));
    EXPECT_TRUE(Logged(Prefix(&other, true, "CQRX4DriverInterface::OpenRemote") + "Failed to open local device 9"));
    EXPECT_FALSE(other.Open(std::string("qrx4nub://box")));  // no plug-in makes a client
    // The message is logged even though the open fails, and it shows the specification split into
    // device and host.
    EXPECT_TRUE(Logged(Prefix(&other, true, "CQRX4DriverInterface::OpenRemote") + "Opening device 'qrx4nub' host 'box'"));
}

}  // namespace
