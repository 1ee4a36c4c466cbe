#ifndef TESTS_BASE_DEBUGVIEWER_H
#define TESTS_BASE_DEBUGVIEWER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A small stand-in for the outside viewer tools: maps the shared debug block,
// registers as a client, switches units and statistics slots on and reads
// fields at the offsets that bind those tools (written here independently of
// the library so that a moved field shows).
namespace debugview {

const size_t kMagic = 0;
const size_t kVersion = 4;
const size_t kMessageCounter = 8;
const size_t kClientCount = 16;
const size_t kSlotCount = 20;
const size_t kFileFieldSize = 24;
const size_t kTextFieldSize = 28;
const size_t kUnitCount = 32;
const size_t kWritten = 40;
const size_t kDropped = 48;
const size_t kStatSlotCount = 56;
const size_t kStatMask = 64;
const size_t kUnitFlags = 568;
const size_t kRing = 262712;
const size_t kMessageSlotSize = 1080;
const size_t kStats = 4686392;
const size_t kStatSlotSize = 72;
const size_t kTotalSize = 4704824;

// Message slot fields.
const size_t kMsgSequence = 0;
const size_t kMsgTimeStamp = 8;
const size_t kMsgWallClock = 16;
const size_t kMsgUnit = 24;
const size_t kMsgFlags = 28;
const size_t kMsgSeverity = 32;
const size_t kMsgLine = 36;
const size_t kMsgPid = 40;
const size_t kMsgTid = 48;
const size_t kMsgFile = 56;
const size_t kMsgText = 568;

// Statistics slot fields.
const size_t kStatMin = 0;
const size_t kStatMax = 4;
const size_t kStatCount = 8;
const size_t kStatStamp = 16;
const size_t kStatHistory = 24;

// Gives this test process blocks of its own, so tests running side by side
// (ctest -j) never share "vyx-shm-debug". Call before the first Open.
void useProcessNamespace();
// The POSIX object name a block of this name gets in this process.
std::string objectName(const std::string& name);

class Viewer {
public:
    // Attaches the library (not as a client) and maps the block a second time
    // through the shared-memory registry, so the block outlives Close.
    Viewer();
    ~Viewer();
    bool ok() const { return mBlock != nullptr; }
    uint8_t* block() const { return mBlock; }
    size_t mappedSize() const { return mSize; }

    void addClient();
    void setUnit(uint32_t unit, uint32_t flags);
    void enableStat(uint32_t slot);

    uint32_t u32(size_t offset) const;
    int32_t i32(size_t offset) const;
    uint64_t u64(size_t offset) const;
    void setU32(size_t offset, uint32_t value);

    uint8_t* slot(uint32_t index) const { return mBlock + kRing + kMessageSlotSize * index; }
    uint64_t slotU64(uint32_t index, size_t field) const;
    uint32_t slotU32(uint32_t index, size_t field) const;
    std::string slotText(uint32_t index, size_t field) const;
    // Text of the newest completed message, or "" when none.
    std::string lastText() const;
    // Every completed message text so far, oldest first, and how often one occurs.
    std::vector<std::string> texts() const;
    int count(const std::string& text) const;
    // The line the newest message with this text was recorded at; 0 when none.
    uint32_t lineOf(const std::string& text) const;
    // The completed messages of one unit after sequence number `after`, each
    // "<severity> <text>".
    std::vector<std::string> unitLines(uint64_t after, uint32_t unit) const;
    uint8_t* stat(uint32_t index) const { return mBlock + kStats + kStatSlotSize * index; }

private:
    uint8_t* mBlock = nullptr;
    size_t mSize = 0;
};

// For tests of code that reports failures under unit 0: a client is
// registered and the unit is on, and the block goes away after the test.
class ReportingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Viewer viewer;
};

}  // namespace debugview

#endif
