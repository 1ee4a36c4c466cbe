// Remote devices through a fake remote client: opening by specifier, what is
// forwarded to the client and what is refused, closing, descriptions, and
// the client interface's slot order that plug-ins are built against.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/driver/simfixture.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/driver/records/qrx4channelp2pstruct.h"
#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

// What the next fake client answers, and what the clients were asked.
struct FakeScript {
    // The answer to IsConnected. QRX4Connect sets it and QRX4Disconnect leaves it set, so a second
    // open with the same script finds a connected client.
    bool connected = false;
    // The answer to a read of register 50, from which an open takes the device id.
    uint32_t boardId = 0x10646706;
    bool disconnectResult = true;
    std::string description;
    ParamMap params;
    // Holds connect, disconnect, IsConnected, Print, WriteRegister and delete in the order they
    // happen. Register reads are not logged; transfers and AutoCirculate commands go into their
    // own lists.
    std::vector<std::string> calls;
    std::vector<uint32_t> acCommands;
    ParamMap created;  // the parameters the factory got
    // One transfer as the client received it. Address and byte count are copied out because the
    // buffer is passed by reference and need not outlive the call.
    struct Dma {
        uint32_t engine, frame, cardOffset, segments, hostPitch, cardPitch;
        bool read, sync;
        uint64_t host;
        uint32_t bytes;
    };
    std::vector<Dma> dmas;
};
// Shared by the factory and every fake client, since a plain function pointer cannot carry a
// fixture. It must point to a live script from before the first open until the last client is
// deleted, because even the destructor writes to it.
FakeScript* gScript = nullptr;

// Keeps no state of its own: answers are read from gScript at call time, so a test can change them
// after the device is open.
class FakeClient : public QRX4RPCClientAPI {
public:
    ~FakeClient() override { gScript->calls.push_back("delete"); }
    std::string GetRemoteClientText() const override { return "fake client"; }
    std::string GetDescription() const override { return gScript->description; }
    std::ostream& Print(std::ostream& stream) const override {
        gScript->calls.push_back("Print");
        return stream << "[fake]";
    }
    bool QRX4Connect() override {
        gScript->calls.push_back("QRX4Connect");
        gScript->connected = true;
        return true;
    }
    bool QRX4Disconnect() override {
        gScript->calls.push_back("QRX4Disconnect");
        return gScript->disconnectResult;
    }
    bool IsConnected() const override {
        gScript->calls.push_back("IsConnected");
        return gScript->connected;
    }
    ParamMap GetConnectParams() const override { return gScript->params; }
    bool ReadRegister(uint32_t reg, uint32_t& outValue, uint32_t, uint32_t) override {
        // Other registers fail and leave outValue untouched, so a test cannot depend on a register
        // the script does not provide.
        if (reg != 50)
            return false;
        outValue = gScript->boardId;
        return true;
    }
    bool WriteRegister(uint32_t reg, uint32_t, uint32_t, uint32_t) override {
        gScript->calls.push_back("WriteRegister " + std::to_string(reg));
        return true;
    }
    bool AutoCirculate(QRX4AutoCirculateCommand& command) override {
        gScript->acCommands.push_back(command.command);
        // Accepts whatever arrives, so a false result seen by a test was decided by the device and
        // not by the client.
        return true;
    }
    bool WaitForInterrupt(uint32_t, uint32_t) override { return false; }
    bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, QRX4ByteBuffer& hostBuffer, uint32_t cardOffset,
                     uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch, bool synchronous) override {
        gScript->dmas.push_back(FakeScript::Dma{engine, frame, cardOffset, segmentCount, hostPitch, cardPitch, isRead,
                                                synchronous, hostBuffer.fHostPtr, hostBuffer.GetByteCount()});
        return true;
    }
    bool QRX4Message(void*) override { return true; }
    bool GetBoolFeature(uint32_t, uint32_t&) override { return false; }
    bool GetNumericFeature(uint32_t, uint32_t&) override { return false; }
    bool GetSupportedItems(uint32_t, std::set<uint32_t>&) override { return false; }
};

QRX4RPCClientAPI* MakeFake(ParamMap& params) {
    // The parameters are copied so that a test can check how the specifier was split. The new
    // client belongs to the device, which deletes it on close.
    gScript->created = params;
    return new FakeClient;
}

// Points the process-wide factory at the fake for the length of one test and puts the earlier one
// back. The simulated setup also offers one local card at index 0, used by the tests that mix
// local and remote opens.
class RemoteDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the factory is installed, since MakeFake writes through this pointer.
        gScript = &script;
        previous = QRX4RPCClientAPI::SetFactory(&MakeFake);
        ConfigureOneCard();
    }
    void TearDown() override {
        // Closing here deletes a held client while its script is still alive, before the factory
        // is switched back.
        card.Close();
        QRX4RPCClientAPI::SetFactory(previous);
    }
    FakeScript script;  // outlives the card, whose destructor may delete a client
    QRX4RPCClientAPI::Factory previous = nullptr;
    CQRX4WinDriverInterface card;
};

TEST_F(RemoteDevice, OpensThroughTheClientAndConnectsIt) {
    const uint64_t mark = SimLogCount();
    // The specifier is split into scheme, host, port and path; the path keeps its leading slash,
    // as "/c1" below shows.
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box:80/c1?mode=fast")));
    EXPECT_TRUE(card.IsOpen());
    EXPECT_TRUE(card.IsRemote());
    EXPECT_EQ(0x10646706, int32_t(card.GetDeviceID()));
    EXPECT_EQ("fake client", card.GetRemoteClientText());
    // Guards the two indexed reads. The order matters: the device asks whether the client is
    // connected and connects it when the answer is no.
    ASSERT_GE(script.calls.size(), 2u);
    EXPECT_EQ("IsConnected", script.calls[0]);
    EXPECT_EQ("QRX4Connect", script.calls[1]);
    EXPECT_EQ("qrx4nub", script.created.GetValue("Scheme"));
    EXPECT_EQ("box", script.created.GetValue("Host"));
    EXPECT_EQ("80", script.created.GetValue("Port"));
    EXPECT_EQ("/c1", script.created.GetValue("ResourcePath"));
    EXPECT_EQ(mark, SimLogCount());  // no local card was touched
}

TEST_F(RemoteDevice, ConnectedClientIsNotConnectedAgain) {
    script.connected = true;
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box")));
    for (const std::string& c : script.calls)
        EXPECT_NE("QRX4Connect", c);
}

TEST_F(RemoteDevice, BoardIdZeroOrAllOnesLeavesItClosed) {
    // Connecting and reading register 50 both succeed here; the id value alone makes the open
    // fail.
    for (uint32_t id : {0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        script.boardId = id;
        EXPECT_FALSE(card.Open(std::string("qrx4nub://box")));
        EXPECT_FALSE(card.IsOpen());
        EXPECT_TRUE(card.IsRemote());  // the client stays held until the next open or close
    }
    // A later local open does not reach the held client.
    EXPECT_TRUE(card.Open(uint16_t(0)));
    EXPECT_FALSE(card.IsRemote());
    // The script still answers 0xFFFFFFFF at this point, so this id can come from the local card
    // alone.
    EXPECT_EQ(0x10646706, int32_t(card.GetDeviceID()));
}

TEST_F(RemoteDevice, NoClientFromThePluginFailsTheOpen) {
    QRX4RPCClientAPI::SetFactory(nullptr);
    EXPECT_FALSE(card.Open(std::string("qrx4nub://box")));
    // Unlike an open that fails on the board id, no client was created, so none is held.
    EXPECT_FALSE(card.IsRemote());
    EXPECT_FALSE(card.IsOpen());
}

TEST_F(RemoteDevice, CloseDisconnectsPrintsAndDeletesTheClient) {
    // The outcome of the disconnect must not matter: in both rounds Close succeeds, and the client
    // is printed, disconnected, printed again and deleted, in that order.
    for (bool disconnects : {true, false}) {
        SCOPED_TRACE(disconnects);
        script.disconnectResult = disconnects;
        ASSERT_TRUE(card.Open(std::string("qrx4nub://box")));
        // Drops the calls made by the open, so the comparison covers the close sequence alone.
        script.calls.clear();
        EXPECT_TRUE(card.Close());
        const std::vector<std::string> want = {"Print", "QRX4Disconnect", "Print", "delete"};
        EXPECT_EQ(want, script.calls);
        EXPECT_FALSE(card.IsRemote());
        EXPECT_FALSE(card.IsOpen());
        // A closed device reports all ones as its id, one of the two values an open refuses.
        EXPECT_EQ(-1, int32_t(card.GetDeviceID()));
    }
}

TEST_F(RemoteDevice, CloseRemoteWithoutAClientFails) {
    EXPECT_FALSE(card.CloseRemote());
    EXPECT_FALSE(card.IsOpen());
}

TEST_F(RemoteDevice, DescriptionFromTheClientOrItsParameters) {
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box")));
    // A description from the client itself wins over the one built from its parameters.
    script.description = "Nub at box";
    EXPECT_EQ("Nub at box", card.GetDescription());
    script.description.clear();
    // With neither a text nor parameters the result is empty, without stray quotes or commas.
    EXPECT_EQ("", card.GetDescription());
    script.params.Insert("LongName", "Nub");
    script.params.Insert("Description", "a nub");
    script.params.Insert("Vendor", "V");
    EXPECT_EQ("\"Nub\" plugin, a nub, V", card.GetDescription());
    script.params.Insert("Copyright", "(c) C");
    EXPECT_EQ("\"Nub\" plugin, a nub, (c) C", card.GetDescription());
    EXPECT_EQ("Nub", card.GetConnectParams().GetValue("LongName"));
    // A device without a client has no remote description and no connect parameters.
    CQRX4WinDriverInterface local;
    EXPECT_EQ("", local.GetDescription());
    EXPECT_TRUE(local.GetConnectParams().empty());
}

TEST_F(RemoteDevice, OnlyTheRemoteAutoCirculateCommandsAreForwarded) {
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box")));
    std::vector<uint32_t> forwarded;
    for (uint32_t code = 0; code <= 17; ++code) {
        SCOPED_TRACE(code);
        QRX4AutoCirculateCommand command(code, 2);
        // Eight of the 18 codes pass: 0 to 4, 6, 9 and 15. The other ten must fail without
        // reaching the client.
        const bool remote = code <= 4 || code == 6 || code == 9 || code == 15;
        EXPECT_EQ(remote, card.AutoCirculate(command));
        if (remote)
            forwarded.push_back(code);
    }
    // Compares the order as well as the set, and would also show a command that was sent twice.
    EXPECT_EQ(forwarded, script.acCommands);
}

TEST_F(RemoteDevice, TransfersReachTheClientAsBufferViews) {
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box")));
    std::vector<uint8_t> host(256);
    ASSERT_TRUE(card.DmaTransfer(7, true, 3, host.data(), 0x40, 256, true));
    // After the host address come card offset 0x80, 16 bytes, 4 segments, host pitch 32 and card
    // pitch 64. The client gets 16 as the buffer's byte count, not 4 x 16 = 64.
    ASSERT_TRUE(card.DmaTransfer(7, false, 4, host.data(), 0x80, 16, 4, 32, 64, false));
    ASSERT_EQ(2u, script.dmas.size());
    const FakeScript::Dma& plain = script.dmas[0];
    EXPECT_EQ(7u, plain.engine);
    EXPECT_TRUE(plain.read);
    EXPECT_EQ(3u, plain.frame);
    EXPECT_EQ(0x40u, plain.cardOffset);
    // The short overload has no segment arguments, so the client must see zeros for the count and
    // both pitches.
    EXPECT_EQ(0u, plain.segments);
    EXPECT_EQ(0u, plain.hostPitch);
    EXPECT_EQ(0u, plain.cardPitch);
    // The same address shows that the client works on the caller's memory and not on a copy.
    EXPECT_EQ(uint64_t(reinterpret_cast<uintptr_t>(host.data())), plain.host);
    EXPECT_EQ(256u, plain.bytes);
    const FakeScript::Dma& segmented = script.dmas[1];
    EXPECT_EQ(4u, segmented.segments);
    EXPECT_EQ(32u, segmented.hostPitch);
    EXPECT_EQ(64u, segmented.cardPitch);
    EXPECT_EQ(16u, segmented.bytes);
    EXPECT_FALSE(segmented.sync);

    // Starts all zero, so a nonzero p2pSize afterwards would reveal a write to the record.
    CHANNEL_P2P_STRUCT record = {};
    CHANNEL_P2P_STRUCT* p = &record;
    EXPECT_FALSE(card.DmaTransfer(0, 0, true, 0, 0, 64, 1, 0, 0, p));
    EXPECT_EQ(0u, record.p2pSize);  // refused before the record is touched
}

TEST_F(RemoteDevice, MappingsAndMemoryMapsFailWithoutARequest) {
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box")));
    std::vector<uint8_t> memory(64);
    // Taken after the open, so the comparison at the end covers the mapping calls alone.
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.MapFrameBuffers());
    EXPECT_FALSE(card.UnmapFrameBuffers());
    EXPECT_FALSE(card.MapRegisters());
    EXPECT_FALSE(card.UnmapMorlo2Flash());
    EXPECT_FALSE(card.MapMemory(memory.data(), 64, true));
    EXPECT_EQ(mark, SimLogCount());
}

TEST_F(RemoteDevice, RecordedWriteIsKeptBeforeItIsForwarded) {
    ASSERT_TRUE(card.Open(std::string("qrx4nub://box")));
    ASSERT_TRUE(card.StartRecordRegisterWrites(true));
    // Removes the calls logged while opening; the empty check below depends on it.
    script.calls.clear();
    EXPECT_TRUE(card.WriteRegister(600, 1));
    EXPECT_EQ(1u, card.GetNumRecordedRegisterWrites());
    EXPECT_TRUE(script.calls.empty());  // skip-writes: the client never sees it
    card.StopRecordRegisterWrites();
    EXPECT_TRUE(card.WriteRegister(600, 1));
    // One entry for two writes: the first was recorded and skipped, the second went through once
    // recording had stopped.
    EXPECT_EQ(std::vector<std::string>{"WriteRegister 600"}, script.calls);
}

TEST_F(RemoteDevice, LocalDeviceBaseMessageBodyFails) {
    CQRX4WinDriverInterface local;
    ASSERT_TRUE(local.Open(0));
    uint8_t record[64] = {};
    // Naming the class in the call turns off virtual dispatch, so the base class body runs itself,
    // and it fails even though the device is open.
    EXPECT_FALSE(local.CQRX4DriverInterface::QRX4Message(record));
}

TEST_F(RemoteDevice, LocalSpecifierOpensTheSameIndexAsAnotherObject) {
    CQRX4WinDriverInterface first;
    // Kept open during the second open to show that two objects can hold index 0 at once.
    ASSERT_TRUE(first.Open(0));
    EXPECT_TRUE(card.Open(std::string("qrx4local://0")));
    EXPECT_TRUE(card.IsOpen());
    EXPECT_FALSE(card.IsRemote());
    EXPECT_TRUE(script.created.empty());  // no plug-in asked for a local card
    EXPECT_TRUE(first.IsOpen());
}

TEST_F(RemoteDevice, LocalSpecifierBySerialOrDeviceIdFindsTheCard) {
    // The first specifier is a bare serial number without a scheme; the second gives the device id
    // in hex. Both must lead to index 0.
    for (const char* specifier : {"1A234567", "qrx4local://0x10646706"}) {
        SCOPED_TRACE(specifier);
        EXPECT_TRUE(card.Open(std::string(specifier)));
        EXPECT_TRUE(card.IsOpen());
        EXPECT_EQ(0u, card.GetDeviceIndex());
        EXPECT_TRUE(card.Close());
    }
    // Has the same shape as the serial that works, so the failure comes from the search and not
    // from the format.
    EXPECT_FALSE(card.Open(std::string("9Z999999")));  // no card has that serial
    EXPECT_FALSE(card.IsOpen());
}

TEST_F(RemoteDevice, BadSpecifiersFailBeforeAnythingIsAsked) {
    // An unknown scheme, a host shorter than the accepted "box", a local specifier with nothing
    // after the scheme, and a bare word that matches no card.
    for (const char* specifier : {"ftp://box", "qrx4nub://b", "qrx4local://", "nosuchcard"}) {
        SCOPED_TRACE(specifier);
        EXPECT_FALSE(card.Open(std::string(specifier)));
        EXPECT_FALSE(card.IsOpen());
        EXPECT_FALSE(card.IsRemote());
    }
}

// Plug-ins are built against the client interface: each operation keeps its
// slot. On this ABI a pointer to a virtual member holds 1 + the slot's byte
// offset in the table.
template <typename M>
uint64_t SlotOf(M member) {
    uint64_t word = 0;
    // A pointer to member is wider than one word here; the copy takes the first word, which holds
    // the offset. For slot 4 that word is 4 x 8 + 1 = 33, and (33 - 1) / 8 gives 4 again.
    std::memcpy(&word, &member, sizeof word);
    return (word - 1) / sizeof(void*);
}

TEST(QRX4RPCClientAPI, SlotOrderIsThePluginInterface) {
    // Counting starts at 2 because a virtual destructor takes two table entries on this ABI, here
    // ahead of the first operation.
    EXPECT_EQ(2u, SlotOf(&QRX4RPCClientAPI::GetRemoteClientText));
    EXPECT_EQ(3u, SlotOf(&QRX4RPCClientAPI::GetDescription));
    EXPECT_EQ(4u, SlotOf(&QRX4RPCClientAPI::Print));
    EXPECT_EQ(5u, SlotOf(&QRX4RPCClientAPI::QRX4Connect));
    EXPECT_EQ(6u, SlotOf(&QRX4RPCClientAPI::QRX4Disconnect));
    EXPECT_EQ(7u, SlotOf(&QRX4RPCClientAPI::IsConnected));
    EXPECT_EQ(8u, SlotOf(&QRX4RPCClientAPI::GetConnectParams));
    // The numbers jump from 8 to 13. Slots 9 to 12 have no check of their own, but adding or
    // removing an entry there shifts this one and those after it.
    EXPECT_EQ(13u, SlotOf(&QRX4RPCClientAPI::ReadRegister));
    EXPECT_EQ(14u, SlotOf(&QRX4RPCClientAPI::WriteRegister));
    EXPECT_EQ(15u, SlotOf(&QRX4RPCClientAPI::AutoCirculate));
    EXPECT_EQ(16u, SlotOf(&QRX4RPCClientAPI::WaitForInterrupt));
    EXPECT_EQ(17u, SlotOf(&QRX4RPCClientAPI::DmaTransfer));
    EXPECT_EQ(18u, SlotOf(&QRX4RPCClientAPI::QRX4Message));
    EXPECT_EQ(19u, SlotOf(&QRX4RPCClientAPI::GetBoolFeature));
    EXPECT_EQ(20u, SlotOf(&QRX4RPCClientAPI::GetNumericFeature));
    EXPECT_EQ(21u, SlotOf(&QRX4RPCClientAPI::GetSupportedItems));
}

}  // namespace
