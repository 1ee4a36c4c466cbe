#include "storetestlog.h"

#include "vyxbase/vyxdebug.h"
#include "vyxbase/vyxmemory.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Layout of the shared debug block that viewers read.
const size_t kBlockSize = 4704824;
const size_t kCounterOffset = 8;
const size_t kClientCountOffset = 16;
const size_t kUnitFlagsOffset = 568;
const size_t kRingOffset = 262712;
const size_t kSlotSize = 1080;
const uint32_t kPersistenceUnit = 36;

template <typename T> T loadField(const unsigned char* at)
{
    return __atomic_load_n(reinterpret_cast<const T*>(at), __ATOMIC_SEQ_CST);
}

} // namespace

LoggedRun runWithPersistenceLog(const std::function<bool()>& body)
{
    LoggedRun run;
    // Blocks of this process only; kept when an earlier test already chose them.
    const std::string ns = "vyxtest" + std::to_string(getpid());
    setenv("VYX_SHM_NAMESPACE", ns.c_str(), 0);
    if (VYXDebug::Open(false) != VYX_STATUS_SUCCESS) {
        run.skipReason = "the debug block does not open";
        return run;
    }
    size_t size = kBlockSize;
    unsigned char* block =
        static_cast<unsigned char*>(VYXMemory::AllocateShared(&size, "vyx-shm-debug", false));
    if (!block || size < kBlockSize) {
        if (block)
            VYXMemory::FreeShared(block);
        run.skipReason = "the debug block does not map";
        return run;
    }
    int32_t* clients = reinterpret_cast<int32_t*>(block + kClientCountOffset);
    uint32_t* unitFlag = reinterpret_cast<uint32_t*>(block + kUnitFlagsOffset + 4 * kPersistenceUnit);
    __atomic_add_fetch(clients, 1, __ATOMIC_SEQ_CST);
    const uint32_t oldFlag = __atomic_exchange_n(unitFlag, 1u, __ATOMIC_SEQ_CST);
    const uint64_t first = loadField<uint64_t>(block + kCounterOffset) + 1;

    run.result = body();

    const uint64_t last = loadField<uint64_t>(block + kCounterOffset);
    for (uint64_t seq = first; seq <= last; ++seq) {
        const unsigned char* slot = block + kRingOffset + kSlotSize * (seq & 0xFFF);
        if (loadField<uint64_t>(slot) != seq || loadField<uint32_t>(slot + 24) != kPersistenceUnit)
            continue;
        const char* text = reinterpret_cast<const char*>(slot + 568);
        run.messages.push_back({loadField<int32_t>(slot + 32), std::string(text, strnlen(text, 512))});
    }
    __atomic_store_n(unitFlag, oldFlag, __ATOMIC_SEQ_CST);
    __atomic_sub_fetch(clients, 1, __ATOMIC_SEQ_CST);
    VYXMemory::FreeShared(block);
    return run;
}
