/*
 * Decodes the header of an FPGA bitfile and, on request, reads its program bytes or the whole
 * file. Open reads the first 512 bytes and hands them to ParseHeader, which walks the fields 'a'
 * to 'e' in order with a HeaderCursor and then looks for the sync pattern. The decoded fields, the
 * open stream and the ready flag stay in CQRX4Bitfile until Close, and both stream reads depend on
 * them: they size the buffer first, then seek and read. Failures are kept as text in fLastError,
 * which a successful Open or header parse empties.
 */
#include "vyxqrx4/src/firmware/qrx4bitfile.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/firmware/qrx4firmwaretext.h"

namespace {

const uint8_t kPreambleBytes[13] = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
const uint8_t kSyncBytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
// Views over the constant bytes, never owning them.
const QRX4ByteBuffer kPreamble(kPreambleBytes, sizeof kPreambleBytes);
const QRX4ByteBuffer kSyncPattern(kSyncBytes, sizeof kSyncBytes);

// Upper bound on the start positions tried. The 512-byte buffer Open passes runs out sooner, so
// this bound matters only for larger headers given from memory.
const uint32_t kSyncSearchPositions = 1000;
const size_t kDesignTextLimit = 128;
const size_t kPartNameLimit = 128;
// Characters without a closing NUL: "2024/03/15" has 10, and "12:34:56" below has 8.
const size_t kDateLength = 10;
const size_t kTimeLength = 8;

bool IsDesignNameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A fixed-length text of digits and separators (date, time), tested in
// position order; stored only when it passes.
bool SetChecked(const std::string& text, size_t length, const char* what, const size_t (&separators)[2],
                char separator, std::string& target, std::ostream& errors) {
    // Only a text that is too short fails here. A longer one goes on, and its extra characters
    // must then be digits, since the loop covers the whole text.
    if (text.size() < length) {
        errors << length << "-byte " << what << " expected, instead got " << text.size() << "-char '" << text << "'";
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool isSeparator = i == separators[0] || i == separators[1];
        if (isSeparator && text[i] != separator) {
            errors << "Expected '" << separator << "' at " << i << " in '" << text << "'";
            return false;
        }
        // The cast keeps a char above 0x7F from reaching isdigit as a negative value, which would
        // be undefined.
        if (!isSeparator && !std::isdigit(static_cast<unsigned char>(text[i]))) {
            errors << "Expected digit at " << i << " in '" << text << "'";
            return false;
        }
    }
    target = text;
    return true;
}

// Walks the header fields of one buffer; every check writes its one message.
class HeaderCursor {
public:
    // An unallocated buffer counts as 0 bytes, so InRange fails before any byte is read through
    // it. Buffer and stream are held by reference and must outlive the cursor.
    HeaderCursor(const QRX4ByteBuffer& buffer, std::ostream& errors)
        : fBuffer(buffer), fSize(buffer.IsAllocated() ? buffer.GetByteCount() : 0), fErrors(errors) {}

    uint32_t Position() const { return fPosition; }
    uint32_t Size() const { return fSize; }
    void SetPosition(uint32_t position) { fPosition = position; }

    bool InRange() {
        if (fPosition < fSize)
            return true;
        fErrors << "Failed, offset " << fPosition << " is past end, length=" << fSize;
        return false;
    }

    // Consumes one byte when it matches; on a mismatch the position stays at the offending byte,
    // which the message names.
    bool Key(uint8_t key) {
        if (!InRange())
            return false;
        const uint8_t got = Byte(fPosition);
        if (got != key) {
            fErrors << "Failed at byte offset " << fPosition << ", expected 0x" << QRX4FirmwareHex(key, 2) << ", instead got 0x"
                    << QRX4FirmwareHex(got, 2);
            return false;
        }
        ++fPosition;
        return true;
    }

    // A segment lies wholly inside the buffer and is not empty.
    bool Fetch(uint32_t length, QRX4ByteBuffer& outSegment) {
        if (!InRange())
            return false;
        fBuffer.Segment(outSegment, fPosition, length);
        if (!outSegment.IsAllocated()) {
            fErrors << "Failed fetching " << length << "-byte segment starting at offset " << fPosition << " from "
                    << fSize << "-byte header";
            return false;
        }
        // Moves on only after a successful fetch, by the full declared length, so the next key is
        // found even where Text keeps fewer characters.
        fPosition += length;
        return true;
    }

    // Reads an unsigned big-endian number: the bytes 01 2C give 1 * 256 + 44 = 300. More than 4
    // bytes would shift the leading ones out of outValue.
    bool Number(uint32_t bytes, uint32_t& outValue) {
        QRX4ByteBuffer segment;
        if (!Fetch(bytes, segment))
            return false;
        const uint8_t* p = static_cast<const uint8_t*>(segment.GetHostPointer());
        outValue = 0;
        for (uint32_t i = 0; i < bytes; ++i)
            outValue = (outValue << 8) | p[i];
        return true;
    }

    // A length-prefixed text: read to its first NUL and at most limit
    // characters; the declared length moves the position on.
    bool Text(size_t limit, std::string& outText) {
        uint32_t length = 0;
        QRX4ByteBuffer segment;
        if (!Number(2, length) || !Fetch(length, segment))
            return false;
        segment.GetString(outText, 0, limit);
        return true;
    }

    // Does no range check of its own; Key calls InRange first.
    uint8_t Byte(uint32_t at) const { return *static_cast<const uint8_t*>(fBuffer.GetHostPointer(at)); }

private:
    const QRX4ByteBuffer& fBuffer;
    const uint32_t fSize;
    std::ostream& fErrors;
    uint32_t fPosition = 0;
};

}  // namespace

// programOffset is set here because Clear does not touch it. Whether it belongs to the current
// header is told by hasProgram.
QRX4BitfileHeaderParser::QRX4BitfileHeaderParser() : programOffset(0) { Clear(); }

QRX4BitfileHeaderParser::~QRX4BitfileHeaderParser() {}

void QRX4BitfileHeaderParser::Clear() {
    date.clear();
    time.clear();
    partName.clear();
    rawDesign.clear();
    userID = 0;
    programLength = 0;
    designID = 0;
    designVersion = 0;
    bitfileID = 0;
    bitfileVersion = 0;
    hasProgram = false;
}

std::string QRX4BitfileHeaderParser::GetDesignName() const {
    size_t n = 0;
    while (n < rawDesign.size() && IsDesignNameChar(rawDesign[n]))
        ++n;
    return rawDesign.substr(0, n);
}

// The checks run inside a lambda so that each can return at its first failure while the code after
// it still logs and reports. Success is judged by the local stream staying empty, so a new check
// must write a message whenever it returns early.
bool QRX4BitfileHeaderParser::ParseHeader(const QRX4ByteBuffer& buffer, std::ostream& errors) {
    Clear();
    std::ostringstream text;
    HeaderCursor at(buffer, text);
    const uint32_t size = at.Size();
    [&] {
        // IsContentEqual wants equal sizes, so the leading bytes are compared here.
        if (size < kPreamble.GetByteCount() ||
            std::memcmp(buffer.GetHostPointer(), kPreamble.GetHostPointer(), kPreamble.GetByteCount()) != 0) {
            text << "Failed, byte mismatch in first 13 bytes";
            return;
        }
        // Field 'a' starts right after the 13 preamble bytes. Its key is at offset 13, its length
        // at 14 and 15, and its text at 16, the offset reported below for a bad design name.
        at.SetPosition(kPreamble.GetByteCount());

        std::string design;
        if (!at.Key('a') || !at.Text(kDesignTextLimit, design))
            return;
        // Must run before GetDesignName, which reads the rawDesign stored by this call. The IDs
        // from the UserID are set here too.
        if (!ParseRawDesign(design, text))
            return;
        if (GetDesignName().empty()) {
            text << "Bad design name in '" << design << "', offset=" << 16 << ", headerLength=" << size;
            return;
        }

        // Decodes straight into the member, so the part name is kept even if a later field fails.
        // Date and time go through a local text and are stored only once they pass their format
        // check.
        if (!at.Key('b') || !at.Text(kPartNameLimit, partName))
            return;

        std::string dateText;
        if (!at.Key('c') || !at.Text(kDateLength, dateText) || !SetDate(dateText, text))
            return;

        std::string timeText;
        if (!at.Key('d') || !at.Text(kTimeLength, timeText) || !SetTime(timeText, text))
            return;

        uint32_t length = 0;
        if (!at.Key('e') || !at.Number(4, length))
            return;
        if (length == 0) {
            text << "Non-zero program size expected";
            return;
        }
        programLength = length;
        // At least one byte must follow the length field. The program's full extent can't be
        // checked here, since the buffer may hold just the start of the file; GetProgramByteStream
        // compares it with the file length.
        if (!at.InRange())
            return;
        programOffset = int32_t(at.Position());

        // The search starts at the program's first byte but does not move programOffset, so the
        // bytes ahead of the pattern remain part of the program stream.
        uint32_t position = at.Position();
        for (uint32_t tried = 0; tried < kSyncSearchPositions && position < size; ++tried, ++position) {
            // The size test keeps the comparison inside the buffer: with 512 bytes, the last
            // position compared is 504. Later positions are only stepped over, and the error then
            // names the offset where the search stopped.
            if (size - position >= kSyncPattern.GetByteCount() &&
                std::memcmp(buffer.GetHostPointer(position), kSyncPattern.GetHostPointer(), kSyncPattern.GetByteCount()) == 0) {
                hasProgram = true;
                return;
            }
        }
        text << "Failed at byte offset " << position << ", missing signature";
    }();
    const std::string message = text.str();
    if (message.empty())
        return true;
    VYX_LOG(Firmware, Error, "QRX4BitfileHeaderParser::ParseHeader: " + message);
    errors << message;
    return false;
}

bool QRX4BitfileHeaderParser::ParseRawDesign(const std::string& text, std::ostream& errors) {
    // Stored before any check and in its original case: it stays readable after a failure, and
    // HasMark looks for upper-case marks in it.
    rawDesign = text;
    if (text.size() <= 7) {
        errors << "Raw design '" << text << "' < 8 chars";
        return false;
    }
    std::vector<std::string> params;
    // Matching is done on a lower-case copy, so "UserID=0X1A" and "userid=0x1a" are treated alike
    // and the digit loop needs only 'a' to 'f'.
    std::string lower = text;
    for (const std::string& piece : VYXSplitString(VYXToLower(lower), ";"))
        if (piece.compare(0, 7, "userid=") == 0)
            params.push_back(piece);
    if (params.size() > 1) {
        errors << "Raw design '" << rawDesign << "' has multiple 'UserID' params: '" << params[0] << "', '"
               << params[1] << "', ...";
        return false;
    }
    // A design text without a UserID is valid. The IDs then keep the zeros ParseHeader's Clear
    // gave them, and GetDeviceID falls back to the design name.
    if (params.empty())
        return true;
    const std::vector<std::string> parts = VYXSplitString(params[0], "=");
    if (parts.size() > 2) {
        errors << "UserID '" << params[0] << "' has " << parts.size() - 1 << " '=' chars";
        return false;
    }
    std::string value = parts[1];
    // Measured before the prefix is removed, so at least one digit is left afterwards: "0x" and
    // "1a" are refused, while "0xa" passes.
    if (value.size() <= 2) {
        errors << "UserID '" << value << "' length=" << value.size() << " is too small";
        return false;
    }
    if (value.compare(0, 2, "0x") == 0)
        value.erase(0, 2);
    uint64_t number = 0;
    for (char c : value) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(c >= 'a' && c <= 'f')) {
            errors << "Bad hex digit '" << c << "' (0x" << QRX4FirmwareHex(uint8_t(c), 4) << ") in UserID '" << value << "'";
            return false;
        }
        // Stops accumulating once the value exceeds 32 bits, so the 64-bit number can't overflow
        // however long the text is. The remaining characters are still checked as hex digits.
        if (number <= 0xFFFFFFFFull)
            number = number * 16 + uint64_t(digit ? c - '0' : c - 'a' + 10);
    }
    // Too large a value is clamped, not refused: 0x1FFFFFFFF becomes 0xFFFFFFFF, which GetDeviceID
    // treats as no usable UserID.
    userID = number > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(number);
    // One byte per field, highest first: 0x01020304 gives design ID 1, design version 2, bitfile
    // ID 3 and bitfile version 4.
    designID = (userID >> 24) & 0xFF;
    designVersion = (userID >> 16) & 0xFF;
    bitfileID = (userID >> 8) & 0xFF;
    bitfileVersion = userID & 0xFF;
    return true;
}

// Checks the shape, as in "2024/03/15" with '/' at 4 and 7, not the calendar: "2024/99/99" passes.
bool QRX4BitfileHeaderParser::SetDate(const std::string& text, std::ostream& errors) {
    const size_t separators[2] = {4, 7};
    return SetChecked(text, kDateLength, "date", separators, '/', date, errors);
}

// Separators sit at 2 and 5, as in "12:34:56". As with the date, ranges are not checked.
bool QRX4BitfileHeaderParser::SetTime(const std::string& text, std::ostream& errors) {
    const size_t separators[2] = {2, 5};
    return SetChecked(text, kTimeLength, "time", separators, ':', time, errors);
}

CQRX4Bitfile::CQRX4Bitfile() : fFileStreamLength(0), fReady(false) {}

CQRX4Bitfile::~CQRX4Bitfile() { Close(); }

// Each step runs only if the one before it succeeded, so errors holds the first failure. If stat
// fails, the length stays 0, and both stream reads later refuse even though the header may decode.
// After success the file stays open for those reads.
bool CQRX4Bitfile::Open(const std::string& path) {
    Close();
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        fFileStreamLength = uint64_t(info.st_size);
    std::ostringstream errors;
    fFile.open(path, std::ios::in | std::ios::binary);
    if (!fFile.is_open()) {
        errors << "Unable to open bitfile '" << path << "'";
    } else if (!fHeaderBuffer.Allocate(kHeaderBufferSize)) {
        errors << "Unable to allocate " << kHeaderBufferSize << "-byte header buffer";
    } else if (!fFile.read(static_cast<char*>(fHeaderBuffer.GetHostPointer()), kHeaderBufferSize)) {
        // A file shorter than 512 bytes ends here too, because a partial read sets the stream's
        // fail state.
        errors << "Read failure in bitfile '" << path << "'";
    } else {
        fReady = fHeader.ParseHeader(fHeaderBuffer, errors);
    }
    SetLastError(errors.str(), false);
    return fReady;
}

void CQRX4Bitfile::Close() {
    if (fFile.is_open())
        fFile.close();
    // Resets the error flags an earlier read or the close may have left, so the stream can be used
    // for another file.
    fFile.clear();
    fHeaderBuffer.Deallocate();
    fHeader.Clear();
    fLastError.clear();
    fFileStreamLength = 0;
    fReady = false;
}

// Closing first drops the state of an earlier file. The object can become ready with no file
// behind it: the header getters and GetProgramStreamLength then work, but both stream reads return
// 0.
std::string CQRX4Bitfile::ParseHeaderFromBuffer(const QRX4ByteBuffer& header) {
    Close();
    std::ostringstream errors;
    fReady = fHeader.ParseHeader(header, errors);
    SetLastError(errors.str(), false);
    return fLastError;
}

std::string CQRX4Bitfile::ParseHeaderFromBuffer(const uint8_t* bytes, uint32_t byteCount) {
    return ParseHeaderFromBuffer(QRX4ByteBuffer(bytes, byteCount));
}

std::string CQRX4Bitfile::GetDate() const { return fHeader.date; }
std::string CQRX4Bitfile::GetTime() const { return fHeader.time; }
std::string CQRX4Bitfile::GetDesignName() const { return fHeader.GetDesignName(); }
std::string CQRX4Bitfile::GetPartName() const { return fHeader.partName; }
std::string CQRX4Bitfile::GetLastError() const { return fLastError; }
// A case-sensitive search anywhere in the design text, not limited to whole ';' pieces.
bool CQRX4Bitfile::HasMark(const char* mark) const { return fHeader.rawDesign.find(mark) != std::string::npos; }
bool CQRX4Bitfile::IsTandem() const { return HasMark("TANDEM=TRUE"); }
bool CQRX4Bitfile::IsPartial() const { return HasMark("PARTIAL=TRUE"); }
bool CQRX4Bitfile::IsClear() const { return HasMark("CLEAR=TRUE"); }
bool CQRX4Bitfile::IsCompressed() const { return HasMark("COMPRESS=TRUE"); }
uint32_t CQRX4Bitfile::GetDesignID() const { return fHeader.designID; }
uint32_t CQRX4Bitfile::GetDesignVersion() const { return fHeader.designVersion; }
uint32_t CQRX4Bitfile::GetBitfileID() const { return fHeader.bitfileID; }
uint32_t CQRX4Bitfile::GetBitfileVersion() const { return fHeader.bitfileVersion; }
uint32_t CQRX4Bitfile::GetUserID() const { return fHeader.userID; }

// 0 means no UserID, or one of zero; all ones is also what an oversized UserID is clamped to.
// Neither is looked up by ID.
QRX4DeviceID CQRX4Bitfile::GetDeviceID() const {
    if (fHeader.userID != 0 && fHeader.userID != 0xFFFFFFFF)
        return GetDeviceIDForDesign(fHeader.designID, fHeader.bitfileID);
    return GetDeviceIDForDesignName(GetDesignName());
}

uint32_t CQRX4Bitfile::GetProgramStreamLength() const { return fReady ? fHeader.programLength : 0; }

uint64_t CQRX4Bitfile::GetFileStreamLength() const { return fReady ? fFileStreamLength : 0; }

// A buffer that is already large enough keeps its size, so its byte count can exceed the data
// read; callers must go by the returned count. An empty buffer may be allocated even if it is not
// owning, hence the test of have.
bool CQRX4Bitfile::SizeBuffer(QRX4ByteBuffer& buffer, uint64_t length, const char* unit) {
    const uint64_t have = buffer.IsAllocated() ? buffer.GetByteCount() : 0;
    if (have >= length)
        return true;
    std::ostringstream text;
    if (have != 0 && !buffer.IsOwned()) {
        text << "Provided buffer size " << have << " < " << length << unit;
    } else if (length > 0xFFFFFFFFull || !buffer.Allocate(length, false)) {
        text << "Buffer reallocation failed, requested size = " << length << (*unit ? unit : " bytes");
    } else {
        return true;
    }
    SetLastError(text.str(), false);
    return false;
}

bool CQRX4Bitfile::ReadAt(QRX4ByteBuffer& buffer, uint64_t offset, uint64_t length, const std::string& what) {
    // Flags left by an earlier failed read would make the seek fail. The buffer must already hold
    // length bytes, which SizeBuffer ensures.
    fFile.clear();
    fFile.seekg(std::streamoff(offset), std::ios::beg);
    if (!fFile) {
        SetLastError(offset ? "Seek failed to offset 0x" + QRX4FirmwareHex(uint32_t(offset), 8) + " (" + std::to_string(offset) + ")"
                            : "Seek failed to offset 0",
                     false);
        return false;
    }
    fFile.read(static_cast<char*>(buffer.GetHostPointer()), std::streamsize(length));
    // A short read sets both the end and the fail flag, so eof tells a truncated file from an I/O
    // error. Bytes read before the failure stay in the buffer.
    if (!fFile) {
        const std::string count = "0x" + QRX4FirmwareHex(uint32_t(length), 8) + " (" + std::to_string(length) + ") bytes";
        SetLastError((fFile.eof() ? "Unexpected EOF reading " : "I/O error reading ") + what + count, false);
        fFile.clear();
        return false;
    }
    return true;
}

uint32_t CQRX4Bitfile::GetProgramByteStream(QRX4ByteBuffer& buffer) {
    // hasProgram is tested first because programOffset means something only when the sync pattern
    // was found.
    if (!fHeader.hasProgram) {
        SetLastError("No header info", false);
        return 0;
    }
    if (!fReady) {
        SetLastError("File not open/ready", false);
        return 0;
    }
    const uint32_t offset = uint32_t(fHeader.programOffset);
    const uint32_t length = fHeader.programLength;
    // A header from memory has no file to seek in: fail there before a
    // length taken from the header allocates anything.
    if (!fFile.is_open()) {
        SetLastError("Seek failed to offset 0x" + QRX4FirmwareHex(offset, 8) + " (" + std::to_string(offset) + ")", false);
        return 0;
    }
    // A damaged length would otherwise allocate up to 4 GiB for a short file.
    if (uint64_t(offset) + length > fFileStreamLength) {
        SetLastError("Program length " + std::to_string(length) + " at offset " + std::to_string(offset) +
                         " exceeds file length " + std::to_string(fFileStreamLength),
                     false);
        return 0;
    }
    if (!SizeBuffer(buffer, length, " prog bytes"))
        return 0;
    return ReadAt(buffer, offset, length, "prog ") ? length : 0;
}

uint64_t CQRX4Bitfile::GetFileByteStream(QRX4ByteBuffer& buffer) {
    // 0 here covers several cases: not ready, a header parsed from memory, a failed stat or an
    // empty length.
    const uint64_t length = GetFileStreamLength();
    if (length == 0) {
        SetLastError("fileStreamLength is zero", false);
        return 0;
    }
    if (!SizeBuffer(buffer, length, ""))
        return 0;
    return ReadAt(buffer, 0, length, "") ? length : 0;
}

// An empty text logs nothing and clears the stored error, even with append set. The line feed goes
// in only between two texts, so the first one has no leading break.
void CQRX4Bitfile::SetLastError(const std::string& text, bool append) {
    if (!text.empty())
        VYX_LOG(Firmware, Error, text);
    if (!text.empty() && append)
        fLastError += (fLastError.empty() ? "" : "\n") + text;
    else
        fLastError = text;
}
