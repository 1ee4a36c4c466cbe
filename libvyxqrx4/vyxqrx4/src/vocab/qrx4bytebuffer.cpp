/*
 * Manages one block of host memory that is either owned or merely viewed, and moves bytes, words,
 * text and hex through it. Allocate and Set are the two ways to attach memory, and both drop the
 * previous block through Release first. The owned flag decides whether Release frees anything, and
 * the page-aligned flag decides which allocator gets the block back. The accessors check the
 * address and count before touching memory, and report a refusal by returning false or null.
 */
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

#include <cstring>
#include <iomanip>
#include <new>
#include <ostream>
#include <sstream>

#include "vyxbase/vyxmemory.h"
#include "vyxbase/vyxstringutils.h"

namespace {

// The address field is 64 bits wide on every platform, so it is narrowed to the pointer size
// before it becomes a pointer.
inline uint8_t* Bytes(uint64_t address) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)); }

// Whole 32-bit words only: a trailing one to three bytes keep what they held.
void ZeroWords(uint64_t address, uint32_t byteCount) {
    // For 10 bytes, 10 / 4 gives 2 words, so 8 bytes are cleared and the last 2 are left alone.
    if (address && byteCount >= 4)
        std::memset(Bytes(address), 0, (byteCount / 4) * 4);
}

// Reverses the byte order: 0x11223344 becomes 0x44332211, with 0x44 moving to the top and 0x11 to
// the bottom.
uint32_t Swap32(uint32_t v) {
    return ((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24);
}

// Hex, upper case and the fill character stay set on a stream, so they are put back; otherwise the
// decimal count printed next would come out in hex. The width applies to one output only and needs
// no reset.
void PutHex64(std::ostream& os, uint64_t value) {
    os << std::hex << std::uppercase << std::setw(16) << std::setfill('0') << value;
    os << std::dec << std::nouppercase << std::setfill(' ');
}

}  // namespace

// Allocate clears whole words only, so the extra memset here is what zeroes a trailing one to
// three bytes.
QRX4ByteBuffer::QRX4ByteBuffer(uint32_t byteCount) : fHostPtr(0), fByteCount(0), fFlags(0), fReserved(0) {
    if (byteCount && Allocate(byteCount, false))
        std::memset(Bytes(fHostPtr), 0, fByteCount);
}

// Each half is stored only if the other is given, so a null pointer or a zero count yields an
// empty buffer. The owned flag stays clear, so the destructor leaves the memory alone.
QRX4ByteBuffer::QRX4ByteBuffer(const void* pointer, uint64_t byteCount)
    : fHostPtr(0), fByteCount(0), fFlags(0), fReserved(0) {
    if (byteCount)
        fHostPtr = reinterpret_cast<uintptr_t>(pointer);
    if (pointer)
        fByteCount = static_cast<uint32_t>(byteCount);
}

// The copy owns its memory even when the source is a view, and does not take over page alignment.
// If the allocation fails, the copy is empty.
QRX4ByteBuffer::QRX4ByteBuffer(const QRX4ByteBuffer& other) : fHostPtr(0), fByteCount(0), fFlags(0), fReserved(0) {
    if (Allocate(other.fByteCount, false) && IsAllocated() && other.IsAllocated())
        std::memcpy(Bytes(fHostPtr), Bytes(other.fHostPtr), std::min(fByteCount, other.fByteCount));
}

QRX4ByteBuffer& QRX4ByteBuffer::operator=(const QRX4ByteBuffer& other) {
    if (this == &other)
        return *this;
    // Equal sizes reuse the current memory and keep its address. Different sizes detach from the
    // old block or view and end up with an owned block.
    if (other.IsAllocated()) {
        if (other.fByteCount == fByteCount) {
            // A same-sized view is written through: the caller's memory gets the bytes.
            if (IsAllocated() && fHostPtr != other.fHostPtr)
                std::memcpy(Bytes(fHostPtr), Bytes(other.fHostPtr), fByteCount);
        } else if (Allocate(other.fByteCount, false)) {
            std::memcpy(Bytes(fHostPtr), Bytes(other.fHostPtr), fByteCount);
        }
    } else {
        Release();
    }
    return *this;
}

QRX4ByteBuffer::~QRX4ByteBuffer() { Release(); }

void QRX4ByteBuffer::Release() {
    // The block must go back to the allocator it came from, so this test has to run before the
    // flags are cleared below. A view skips it and is only forgotten.
    if (IsOwned() && fHostPtr && fByteCount) {
        if (IsPageAligned())
            VYXMemory::FreeAligned(Bytes(fHostPtr));
        else
            delete[] Bytes(fHostPtr);
    }
    fFlags &= ~(kFlagOwned | kFlagPageAligned);
    fHostPtr = 0;
    fByteCount = 0;
}

bool QRX4ByteBuffer::Allocate(uint64_t byteCount, bool pageAligned) {
    // Only an owned block is reused; a view of the same size falls through to Release, so the
    // viewed memory is not cleared.
    if (IsOwned() && byteCount == fByteCount && fHostPtr) {
        ZeroWords(fHostPtr, fByteCount);
        return true;
    }
    Release();
    // A request for zero bytes counts as success and leaves the buffer empty.
    if (byteCount == 0)
        return true;
    void* block = nullptr;
    if (pageAligned) {
        block = VYXMemory::AllocateAligned(static_cast<size_t>(byteCount), kPageSize);
    } else {
        block = new (std::nothrow) uint8_t[static_cast<size_t>(byteCount)];
    }
    if (!block)
        return false;
    fHostPtr = reinterpret_cast<uintptr_t>(block);
    fByteCount = static_cast<uint32_t>(byteCount);
    fFlags |= kFlagOwned | (pageAligned ? uint32_t(kFlagPageAligned) : 0u);
    ZeroWords(fHostPtr, fByteCount);
    return true;
}

// A view is left attached and unchanged; only owned memory is given up.
bool QRX4ByteBuffer::Deallocate() {
    if (IsOwned())
        Release();
    return true;
}

bool QRX4ByteBuffer::Set(const void* pointer, uint64_t byteCount) {
    // Owned memory is freed before the new pointer is stored, so the pointer must not lie inside
    // this buffer's own block.
    Release();
    if (byteCount)
        fHostPtr = reinterpret_cast<uintptr_t>(pointer);
    if (pointer)
        fByteCount = static_cast<uint32_t>(byteCount);
    // A half-given view keeps neither half, so the buffer stays empty.
    if ((pointer != nullptr) != (byteCount != 0)) {
        fHostPtr = 0;
        fByteCount = 0;
        return false;
    }
    return true;
}

bool QRX4ByteBuffer::Fill(uint32_t value) {
    if (!fHostPtr)
        return false;
    uint8_t* p = Bytes(fHostPtr);
    // The value goes in with the host's byte order. With 10 bytes it is written at offsets 0 and
    // 4, and bytes 8 and 9 keep their content.
    for (uint32_t i = 0; i + 4 <= fByteCount; i += 4)
        std::memcpy(p + i, &value, 4);
    return true;
}

void* QRX4ByteBuffer::GetHostPointer(uint32_t byteOffset, bool fromEnd) const {
    if (!IsAllocated() || byteOffset >= fByteCount)
        return nullptr;
    return Bytes(fHostPtr) + (fromEnd ? fByteCount - byteOffset : byteOffset);
}

bool QRX4ByteBuffer::CopyFrom(const QRX4ByteBuffer& source, uint32_t sourceOffset, uint32_t targetOffset,
                              uint32_t byteCount) {
    if (!IsAllocated() || !source.IsAllocated())
        return false;
    // The sum is taken in 64 bits because it could wrap in 32: offset 0xFFFFFFFF plus 2 would
    // become 1 and pass the test.
    if (uint64_t(sourceOffset) + byteCount > source.fByteCount)
        return false;
    if (uint64_t(targetOffset) + byteCount > fByteCount)
        return false;
    // Two buffers may view overlapping memory, which memmove handles and memcpy does not.
    std::memmove(Bytes(fHostPtr) + targetOffset, Bytes(source.fHostPtr) + sourceOffset, byteCount);
    return true;
}

QRX4ByteBuffer& QRX4ByteBuffer::Segment(QRX4ByteBuffer& outSegment, uint32_t byteOffset, uint32_t byteCount) const {
    // outSegment must be a different object, because this call would otherwise clear the count
    // tested next. On a 100-byte buffer, offset 60 with count 40 gives a view, while count 41
    // leaves outSegment empty. The view does not keep the memory alive.
    outSegment.Release();
    if (byteOffset < fByteCount && uint64_t(byteOffset) + byteCount <= fByteCount && byteCount)
        outSegment.Set(Bytes(fHostPtr) + byteOffset, byteCount);
    return outSegment;
}

// Only the recorded count shrinks; the block is neither moved nor reallocated, and growing is
// refused.
bool QRX4ByteBuffer::Truncate(uint64_t newByteCount) {
    if (newByteCount == fByteCount)
        return true;
    if (newByteCount > fByteCount)
        return false;
    if (newByteCount == 0 && IsOwned()) {
        Release();
        return true;
    }
    // A view truncated to 0 keeps its pointer: the one state with a pointer and no count.
    fByteCount = static_cast<uint32_t>(newByteCount);
    return true;
}

bool QRX4ByteBuffer::IsContentEqual(const QRX4ByteBuffer& other, uint32_t byteOffset, uint32_t byteCount) const {
    if (!IsAllocated() || !other.IsAllocated() || fByteCount != other.fByteCount || byteOffset >= fByteCount)
        return false;
    if (fHostPtr == other.fHostPtr)
        return true;
    // The default count is cut to what remains: offset 90 in a 100-byte buffer compares 10 bytes.
    // The total sizes must match even for a partial comparison.
    uint32_t n = std::min(byteCount, fByteCount - byteOffset);
    return std::memcmp(Bytes(fHostPtr) + byteOffset, Bytes(other.fHostPtr) + byteOffset, n) == 0;
}

bool QRX4ByteBuffer::GetString(std::string& outText, uint32_t byteOffset, uint64_t maxLength) const {
    outText.clear();
    if (!IsAllocated() || byteOffset >= fByteCount)
        return false;
    const char* p = reinterpret_cast<const char*>(Bytes(fHostPtr));
    try {
        // Reading ends at a zero byte, the end of the buffer or maxLength, where 0 means no limit.
        // A zero byte at the start gives an empty string and still returns true.
        for (uint32_t i = byteOffset; i < fByteCount && p[i]; ++i) {
            if (maxLength && outText.size() >= maxLength)
                break;
            outText.push_back(p[i]);
        }
    } catch (const std::exception&) {
        outText.clear();
        return false;
    }
    return true;
}

bool QRX4ByteBuffer::GetU32s(std::vector<uint32_t>& outWords, uint64_t wordOffset, uint64_t wordCount,
                             bool byteSwap) const {
    outWords.clear();
    const uint64_t words = fByteCount / 4;
    if (!IsAllocated() || wordOffset >= words)
        return false;
    // Offsets and counts are in words, and a count of 0 means the rest. A 22-byte buffer has 5
    // words, so offset 3 yields at most 2.
    uint64_t n = words - wordOffset;
    if (wordCount && wordCount < n)
        n = wordCount;
    try {
        outWords.reserve(static_cast<size_t>(n));
        const uint8_t* p = Bytes(fHostPtr) + wordOffset * 4;
        for (uint64_t i = 0; i < n; ++i) {
            uint32_t w;
            // A view may start at any address, so words are copied bytewise rather than read
            // through a uint32_t pointer.
            std::memcpy(&w, p + i * 4, 4);
            outWords.push_back(byteSwap ? Swap32(w) : w);
        }
    } catch (const std::exception&) {
        outWords.clear();
        return false;
    }
    return true;
}

bool QRX4ByteBuffer::PutU32s(const std::vector<uint32_t>& words, uint64_t wordOffset, bool byteSwap) {
    if (!IsAllocated())
        return false;
    if (words.empty())
        return true;
    const uint64_t total = fByteCount / 4;
    // The whole list must fit or nothing is written. Comparing with the remaining space avoids an
    // addition that could overflow.
    if (wordOffset >= total || words.size() > total - wordOffset)
        return false;
    uint8_t* p = Bytes(fHostPtr) + wordOffset * 4;
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t w = byteSwap ? Swap32(words[i]) : words[i];
        std::memcpy(p + i * 4, &w, 4);
    }
    return true;
}

bool QRX4ByteBuffer::SetFromHexString(const std::string& text) {
    std::string digits(text);
    VYXReplaceAll(digits, "\n", "");
    VYXReplaceAll(digits, "\t", "");
    VYXToUpper(digits);
    // All digits and the even length are checked before Allocate, so rejected text leaves the old
    // content in place. Line breaks are stripped above, which lets the multi-line output of
    // ToHexString be read back.
    for (char c : digits)
        if (!VYXIsHexDigit(c))
            return false;
    if (digits.size() % 2)
        return false;
    if (!Allocate(digits.size() / 2, false))
        return false;
    uint8_t* p = Bytes(fHostPtr);
    for (size_t i = 0; i < digits.size() / 2; ++i)
        p[i] = static_cast<uint8_t>(VYXStringToUInt32(digits.substr(i * 2, 2), nullptr, 16));
    return true;
}

bool QRX4ByteBuffer::ToHexString(std::string& outText, uint64_t bytesPerLine) const {
    outText.clear();
    static const char kDigits[] = "0123456789ABCDEF";
    const uint8_t* p = IsAllocated() ? Bytes(fHostPtr) : nullptr;
    for (uint32_t n = 1; p && n <= fByteCount; ++n) {
        outText.push_back(kDigits[p[n - 1] >> 4]);
        outText.push_back(kDigits[p[n - 1] & 0xF]);
        // No break follows the last byte: bytes 0A 0B 0C with two per line give "0A0B", a newline
        // and "0C".
        if (bytesPerLine && n < fByteCount && n % bytesPerLine == 0)
            outText.push_back('\n');
    }
    return !outText.empty();
}

std::string& QRX4ByteBuffer::Dump(std::string& outText, uint16_t maxBytes) const {
    std::ostringstream os;
    os << "0x";
    PutHex64(os, fHostPtr);
    os << ":" << fByteCount << " bytes";
    if (maxBytes && fHostPtr) {
        // The byte listing is capped at 256 whatever the caller asks for; maxBytes 0 prints only
        // the address and count.
        uint32_t n = std::min<uint32_t>(std::min<uint32_t>(fByteCount, maxBytes), 256);
        os << ":";
        const uint8_t* p = Bytes(fHostPtr);
        for (uint32_t i = 0; i < n; ++i)
            os << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << unsigned(p[i]);
    }
    outText = os.str();
    return outText;
}

std::ostream& QRX4ByteBuffer::Print(std::ostream& stream) const {
    // The case of the X shows ownership: 0X for an owned block, 0x for a view.
    stream << (IsOwned() ? "0X" : "0x");
    PutHex64(stream, fHostPtr);
    stream << "/" << fByteCount;
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const QRX4ByteBuffer& buffer) { return buffer.Print(stream); }
