#ifndef VYXQRX4_SRC_VOCAB_QRX4BYTEBUFFER_H
#define VYXQRX4_SRC_VOCAB_QRX4BYTEBUFFER_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// One block of host memory: an address and a byte count, owning the memory or
// viewing someone else's. Driver records embed it and the driver reads it, so
// the four fields are a wire format: 24 bytes, little-endian, in this order.
// The SDK has no move operation: copies are deep.
class QRX4ByteBuffer {
public:
    enum : uint32_t {
        kFlagOwned = 0x1,        // the buffer owns the memory
        kFlagPageAligned = 0x2,  // the owned memory came from the aligned allocator
    };
    static const uint32_t kPageSize = 4096;

    // count 0: empty. Otherwise owning and zero-filled; stays empty when the
    // allocation fails.
    explicit QRX4ByteBuffer(uint32_t byteCount = 0);
    // A view of caller memory that the caller keeps alive.
    QRX4ByteBuffer(const void* pointer, uint64_t byteCount);
    QRX4ByteBuffer(const QRX4ByteBuffer& other);
    QRX4ByteBuffer& operator=(const QRX4ByteBuffer& other);
    ~QRX4ByteBuffer();

    // False when the allocation fails; the buffer is then empty and whatever
    // it held before is gone.
    bool Allocate(uint64_t byteCount, bool pageAligned = false);
    bool Deallocate();
    bool Set(const void* pointer, uint64_t byteCount);
    bool Fill(uint32_t value);

    bool IsAllocated() const { return fHostPtr != 0 && fByteCount != 0; }
    bool IsOwned() const { return (fFlags & kFlagOwned) != 0; }
    bool IsPageAligned() const { return (fFlags & kFlagPageAligned) != 0; }
    uint32_t GetByteCount() const { return fByteCount; }
    uint32_t GetFlags() const { return fFlags; }

    // Null when the buffer has no memory or the offset is not below the count.
    // With fromEnd the address is start + (count - offset).
    void* GetHostPointer(uint32_t byteOffset = 0, bool fromEnd = false) const;

    bool CopyFrom(const QRX4ByteBuffer& source, uint32_t sourceOffset, uint32_t targetOffset,
                  uint32_t byteCount);
    // Makes outSegment a view of part of this buffer; returns outSegment.
    QRX4ByteBuffer& Segment(QRX4ByteBuffer& outSegment, uint32_t byteOffset, uint32_t byteCount) const;
    bool Truncate(uint64_t newByteCount);
    bool IsContentEqual(const QRX4ByteBuffer& other, uint32_t byteOffset = 0,
                        uint32_t byteCount = 0xFFFFFFFF) const;

    bool GetString(std::string& outText, uint32_t byteOffset = 0, uint64_t maxLength = 0) const;
    bool GetU32s(std::vector<uint32_t>& outWords, uint64_t wordOffset = 0, uint64_t wordCount = 0,
                 bool byteSwap = false) const;
    bool PutU32s(const std::vector<uint32_t>& words, uint64_t wordOffset = 0, bool byteSwap = false);

    bool SetFromHexString(const std::string& text);
    bool ToHexString(std::string& outText, uint64_t bytesPerLine = 0) const;
    std::string& Dump(std::string& outText, uint16_t maxBytes = 0) const;
    std::ostream& Print(std::ostream& stream) const;

    // Public because the driver and the pixel packer read them as they stand.
    uint64_t fHostPtr;
    uint32_t fByteCount;
    uint32_t fFlags;
    uint64_t fReserved;

private:
    void Release();
};

std::ostream& operator<<(std::ostream& stream, const QRX4ByteBuffer& buffer);

static_assert(sizeof(QRX4ByteBuffer) == 24, "driver records embed the 24-byte buffer form");

#endif
