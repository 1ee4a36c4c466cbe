/*
 * Looks into the shared debug block from outside the library, so tests can check what was
 * recorded. The process first gets its own namespace, then a Viewer opens the library and maps the
 * same block again. Setters switch on clients, units and statistics directly in that memory, and
 * readers fetch fields with atomic loads. Message readers start from the counter, turn a sequence
 * number into one of 4096 ring slots, and accept the slot only if it carries that same number.
 * ReportingTest wraps these steps into a fixture.
 */
#include "tests/base/debugviewer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "vyxbase/vyxdebug.h"
#include "vyxbase/vyxmemory.h"

namespace debugview {

// The static local runs its initializer once, so later calls keep the first name.
void useProcessNamespace()
{
    // The pid alone is not enough: pids wrap (32768 here), and a child that
    // outlived an earlier test process of the same pid still works in that
    // one's namespace. The start time makes the name this process's own. A
    // block left behind by a crash is dropped all the same.
    static const pid_t owner = [] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The name has to be in the environment before the unlink, because objectName reads it
        // from there.
        const std::string ns = "vyxtest" + std::to_string(::getpid()) + "-" +
                               std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        ::setenv("VYX_SHM_NAMESPACE", ns.c_str(), 1);
        ::shm_unlink(objectName("vyx-shm-debug").c_str());
        return ::getpid();
    }();
    (void)owner;
}

namespace {
// From the process's first line on: a block opened before the first viewer would
// otherwise be the per-user one, which test processes running side by side share.
const bool kOwnNamespaceFromTheStart = (useProcessNamespace(), true);
} // namespace

// With the variable unset the middle part is empty, so "a" becomes "/vyx..a".
std::string objectName(const std::string& name)
{
    const char* ns = std::getenv("VYX_SHM_NAMESPACE");
    return std::string("/vyx.") + (ns ? ns : "") + "." + name;
}

// If opening fails, mBlock stays null and ok() is false. The other methods need ok() to be true,
// as they use mBlock unchecked.
Viewer::Viewer()
{
    // A Viewer built during another file's static initialization may come before the constant
    // above, so the namespace is set here too.
    useProcessNamespace();
    if (VYXDebug::Open(false) != VYX_STATUS_SUCCESS)
        return;
    mSize = kTotalSize;
    mBlock = static_cast<uint8_t*>(VYXMemory::AllocateShared(&mSize, "vyx-shm-debug", false));
}

// Releases only this mapping; closing the library is left to the test, as in
// ReportingTest::TearDown.
Viewer::~Viewer()
{
    if (mBlock)
        VYXMemory::FreeShared(mBlock);
}

void Viewer::addClient()
{
    __atomic_add_fetch(reinterpret_cast<int32_t*>(mBlock + kClientCount), 1, __ATOMIC_SEQ_CST);
}

void Viewer::setUnit(uint32_t unit, uint32_t flags)
{
    // Four bytes per unit: unit 3 is at 568 + 12 = 580.
    __atomic_store_n(reinterpret_cast<uint32_t*>(mBlock + kUnitFlags + 4 * size_t(unit)), flags, __ATOMIC_SEQ_CST);
}

void Viewer::enableStat(uint32_t slot)
{
    // Slot 70 is bit 6 of the second word, at byte 72. The atomic or keeps the bits of other
    // slots.
    uint64_t* word = reinterpret_cast<uint64_t*>(mBlock + kStatMask + 8 * (slot / 64));
    __atomic_or_fetch(word, uint64_t(1) << (slot % 64), __ATOMIC_SEQ_CST);
}

uint32_t Viewer::u32(size_t offset) const
{
    return __atomic_load_n(reinterpret_cast<uint32_t*>(mBlock + offset), __ATOMIC_SEQ_CST);
}

int32_t Viewer::i32(size_t offset) const
{
    return __atomic_load_n(reinterpret_cast<int32_t*>(mBlock + offset), __ATOMIC_SEQ_CST);
}

uint64_t Viewer::u64(size_t offset) const
{
    return __atomic_load_n(reinterpret_cast<uint64_t*>(mBlock + offset), __ATOMIC_SEQ_CST);
}

void Viewer::setU32(size_t offset, uint32_t value)
{
    __atomic_store_n(reinterpret_cast<uint32_t*>(mBlock + offset), value, __ATOMIC_SEQ_CST);
}

uint64_t Viewer::slotU64(uint32_t index, size_t field) const
{
    return __atomic_load_n(reinterpret_cast<uint64_t*>(slot(index) + field), __ATOMIC_SEQ_CST);
}

uint32_t Viewer::slotU32(uint32_t index, size_t field) const
{
    return __atomic_load_n(reinterpret_cast<uint32_t*>(slot(index) + field), __ATOMIC_SEQ_CST);
}

std::string Viewer::slotText(uint32_t index, size_t field) const
{
    const char* text = reinterpret_cast<const char*>(slot(index) + field);
    // The limit is the size of the field: 56 + 512 = 568 for the file and 568 + 512 = 1080, the
    // slot's end, for the text.
    return std::string(text, strnlen(text, 512));
}

std::string Viewer::lastText() const
{
    const uint64_t last = u64(kMessageCounter);
    if (last == 0)
        return std::string();
    const uint32_t index = static_cast<uint32_t>(last & 0xFFF);
    // If the slot does not carry the counter's number, the result is empty, even when older
    // messages are complete.
    if (slotU64(index, kMsgSequence) != last)
        return std::string();
    return slotText(index, kMsgText);
}

std::vector<std::string> Viewer::texts() const
{
    std::vector<std::string> out;
    const uint64_t last = u64(kMessageCounter);
    // Starts at the oldest number the ring can still hold: for last = 5000 that is 905, which
    // gives 4096 candidates.
    for (uint64_t seq = last > 4096 ? last - 4095 : 1; seq <= last; ++seq) {
        const uint32_t index = static_cast<uint32_t>(seq & 0xFFF);
        if (slotU64(index, kMsgSequence) == seq)
            out.push_back(slotText(index, kMsgText));
    }
    return out;
}

// Pass the counter's value from before the action under test. Numbers already overwritten in the
// ring fail the sequence match and are skipped.
std::vector<std::string> Viewer::unitLines(uint64_t after, uint32_t unit) const
{
    std::vector<std::string> out;
    const uint64_t last = u64(kMessageCounter);
    for (uint64_t seq = after + 1; seq <= last; ++seq) {
        const uint32_t index = static_cast<uint32_t>(seq & 0xFFF);
        if (slotU64(index, kMsgSequence) == seq && slotU32(index, kMsgUnit) == unit)
            out.push_back(std::to_string(slotU32(index, kMsgSeverity)) + " " + slotText(index, kMsgText));
    }
    return out;
}

int Viewer::count(const std::string& text) const
{
    int n = 0;
    for (const std::string& t : texts())
        n += t == text;
    return n;
}

uint32_t Viewer::lineOf(const std::string& text) const
{
    const uint64_t last = u64(kMessageCounter);
    // Walks back over the same window, 5000 down to 905. The seq > 0 test ends a short history
    // before the unsigned number wraps.
    for (uint64_t seq = last; seq > 0 && seq + 4096 > last; --seq) {
        const uint32_t index = static_cast<uint32_t>(seq & 0xFFF);
        if (slotU64(index, kMsgSequence) == seq && slotText(index, kMsgText) == text)
            return slotU32(index, kMsgLine);
    }
    return 0;
}

void ReportingTest::SetUp()
{
    // A fatal failure here keeps addClient from writing through a null block, and gtest then skips
    // the test body.
    ASSERT_TRUE(viewer.ok());
    viewer.addClient();
    viewer.setUnit(VYX_DebugUnit_Unknown, 1);
}

void ReportingTest::TearDown()
{
    VYXDebug::Close(false);
}

}  // namespace debugview
