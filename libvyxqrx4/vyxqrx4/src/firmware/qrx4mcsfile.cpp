/*
 * Reads a flash image of hexadecimal records into memory as lines, decodes them, and can print a
 * new image that has a bitfile placed in front. Open loads the lines and then parses the design
 * details from the segment at address 0; InsertBitFile builds on Open, checks all its input and
 * then writes bitfile, header text and the rest of the old image in rising address order. Two
 * cursors are shared by the methods: fFoundRecord, set by the address search, and fCurrentRecord,
 * moved by the segment reader. Either one equal to the line count means no record.
 */
#include "vyxqrx4/src/firmware/qrx4mcsfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/firmware/qrx4bitfile.h"
#include "vyxqrx4/src/firmware/qrx4firmwaretext.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

VYX_LOG_FILE("qrx4mcsfile");

namespace {

// No data, address 0, type 01; the checksum FF brings the byte sum to 0x100, so 0 in eight bits.
const char* const kEndOfFileRecord = ":00000001FF";
// Upper halves of 32-bit addresses: the header text goes to 0x01F40000 and the kept part of the
// image starts at 0x02000000.
const uint16_t kHeaderUpper = 0x01F4;
const uint16_t kImageUpper = 0x0200;
const uint32_t kBitfileSlack = 512;
const size_t kRecordDataBytes = 16;
const size_t kInfoLines = 50;
// The bitfile's records end below the header text's segment.
const uint64_t kMaxBitfileBytes = uint64_t(kHeaderUpper) << 16;
// One 64 KiB segment, because WriteHeaderRecords writes a single address record and 16-bit
// offsets.
const size_t kMaxHeaderTextBytes = 65536;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The 24-character form "Www Mmm dd hh:mm:ss yyyy" in local time, English names.
std::string TimeText(time_t when) {
    // Fixed tables keep the names English whatever the process's locale is.
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm local;
    // The question marks keep the 24-character length when the time cannot be converted.
    if (!localtime_r(&when, &local))
        return std::string(24, '?');
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d", kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12],
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    return buf;
}

// Birth time where the file system keeps one, else the status-change time.
time_t CreationTime(const std::string& path) {
    // The returned mask tells whether the birth time was really filled in. A failed call gives 0,
    // which TimeText prints as the start of the epoch.
    struct statx info;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &info) == 0)
        return time_t((info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec);
    return 0;
}

// Two data bytes, address 0, type 04: 0x0200 gives ":020000040200". The checksum is left off, so a
// damaged record is still found and can be reported.
std::string ExtendedLinearAddressPrefix(uint16_t upper) { return ":02000004" + QRX4FirmwareHex(upper, 4); }

}  // namespace

CQRX4MCSfile::CQRX4MCSfile() : fFileSize(0), fFoundRecord(0), fCurrentRecord(0) {}

CQRX4MCSfile::~CQRX4MCSfile() { Close(); }

// Returns true once the file could be opened and read; damaged records do not make it fail but
// leave the design details empty or show up in the error text. The file is closed again because
// later work uses the lines in memory.
bool CQRX4MCSfile::Open(const std::string& path) {
    Close();
    struct stat info;
    // Sizes beyond 32 bits are capped at 0xFFFFFFFF instead of wrapping to a small number.
    if (::stat(path.c_str(), &info) == 0)
        fFileSize = uint32_t(std::min<uint64_t>(uint64_t(info.st_size), 0xFFFFFFFFu));
    fHeaderText = "Generation Time: " + TimeText(std::time(nullptr)) + "\n\tOriginal MCS Time: " +
                  TimeText(CreationTime(path)) + "\n\n";
    fFile.open(path, std::ios::in);
    if (!fFile.is_open())
        return false;
    ReadLines(0);
    ParseDesignInfo();
    fFile.close();
    return true;
}

// Resets all that belongs to the open image. fLastError is left alone, so the reason for a failure
// can still be read afterwards.
void CQRX4MCSfile::Close() {
    if (fFile.is_open())
        fFile.close();
    fFileSize = 0;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<std::string>().swap(fLines);
    fFoundRecord = 0;
    fCurrentRecord = 0;
    fHeaderText.clear();
    fPackageLine.clear();
    fBitfileDate.clear();
    fBitfileTime.clear();
    fDesignName.clear();
    fPartName.clear();
}

// The image goes to standard output, so other text the process prints there would end up between
// the records.
void CQRX4MCSfile::WriteLine(const std::string& line) { std::cout << line << '\n'; }

// Reads from the start of the file again on each call; a lineLimit of 0 means up to kMaxLines. The
// result is the file size noted by Open, not the number of lines, and is 0 after OpenForInfo.
uint32_t CQRX4MCSfile::ReadLines(uint32_t lineLimit) {
    if (!fFile.is_open())
        return 0;
    // An earlier read may have hit the end of the file; its state has to be cleared before
    // seeking.
    fFile.clear();
    fFile.seekg(0, std::ios::beg);
    fLines.clear();
    const uint32_t most = lineLimit ? std::min(lineLimit, kMaxLines) : kMaxLines;
    std::string line;
    while (fLines.size() < most && std::getline(fFile, line)) {
        // Files with CR LF line ends would otherwise fail the whole-bytes test in DecodeRecord.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        fLines.push_back(line);
    }
    // Closes a shortened list with a proper end record, so a limit of 50 gives up to 51 lines.
    if (lineLimit && lineLimit < kMaxLines)
        fLines.push_back(kEndOfFileRecord);
    fFoundRecord = fLines.size();
    fCurrentRecord = fLines.size();
    return fFileSize;
}

bool CQRX4MCSfile::IsReady() { return true; }

// On success outBytes holds the whole record: [0] the byte count, [1] and [2] the address, [3] the
// type, then the data and last the checksum. outReason is set on failure alone.
bool CQRX4MCSfile::DecodeRecord(const std::string& line, std::vector<uint8_t>& outBytes,
                                std::string& outReason) const {
    outBytes.clear();
    // The shortest record has 11 characters: the colon and two digits each for count, two address
    // bytes, type and checksum.
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) {
        outReason = "not a record of whole bytes";
        return false;
    }
    for (size_t i = 1; i < line.size(); i += 2) {
        const int high = HexValue(line[i]), low = HexValue(line[i + 1]);
        if (high < 0 || low < 0) {
            outReason = "not hexadecimal at column " + std::to_string(high < 0 ? i : i + 1);
            return false;
        }
        outBytes.push_back(uint8_t(high * 16 + low));
    }
    // The five bytes beside the data are count, two address bytes, type and checksum.
    if (outBytes.size() != size_t(outBytes[0]) + 5) {
        outReason = "byte count " + std::to_string(outBytes[0]) + " does not match its " +
                    std::to_string(outBytes.size() - 5) + " data bytes";
        return false;
    }
    uint8_t sum = 0;
    for (uint8_t b : outBytes)
        sum = uint8_t(sum + b);
    if (sum != 0) {
        // Taking the surplus off the stored checksum gives the right one: ":00000001FE" sums to
        // 0xFF, and 0xFE - 0xFF is 0xFF in eight bits.
        const uint8_t want = uint8_t(outBytes.back() - sum);
        outReason = "checksum 0x" + QRX4FirmwareHex(outBytes.back(), 2) + ", expected 0x" + QRX4FirmwareHex(want, 2);
        return false;
    }
    // ParseCurrentRecord reads bytes 4 and 5 of such a record without a further length test.
    if (outBytes[3] == 4 && outBytes[0] != 2) {
        outReason = "extended linear address record with " + std::to_string(outBytes[0]) + " data bytes";
        return false;
    }
    return true;
}

// The index counts from 0 and the message from 1, as an editor does. The line is cut to 80
// characters to keep the message short.
void CQRX4MCSfile::ReportBadRecord(size_t index, const std::string& reason) {
    const std::string line = index < fLines.size() ? fLines[index] : std::string();
    SetErrorText("CQRX4MCSfile: bad record '" + line.substr(0, 80) + "' at line " + std::to_string(index + 1) + ": " +
                     reason,
                 false);
}

// Searches from the first line and leaves fCurrentRecord alone. On failure fFoundRecord equals the
// line count. After a damaged match the search goes on, so a later intact record for the same
// address still counts.
bool CQRX4MCSfile::FindExtendedLinearAddressRecord(uint16_t upper) {
    const std::string prefix = ExtendedLinearAddressPrefix(upper);
    fFoundRecord = fLines.size();
    for (size_t i = 0; i < fLines.size(); ++i) {
        if (fLines[i].compare(0, prefix.size(), prefix) != 0)
            continue;
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!DecodeRecord(fLines[i], bytes, reason)) {
            // A damaged address record would misplace everything after it.
            ReportBadRecord(i, reason);
            continue;
        }
        fFoundRecord = i;
        return true;
    }
    return false;
}

// False means either the end of the run (no line, a blank one or a lone colon) or a damaged
// record; just the damaged one sets the error text.
bool CQRX4MCSfile::ParseCurrentRecord(QRX4HexRecordInfo& outRecord) {
    const std::string line = fCurrentRecord < fLines.size() ? fLines[fCurrentRecord] : std::string();
    if (line.empty() || line == ":") {
        outRecord.recordKind = HexRecordOther;
        return false;
    }
    if (line[0] != ':') {
        // A text line such as the package line: no data, and no end to a run.
        outRecord.byteCount = 0;
        outRecord.recordKind = HexRecordData;
        return true;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!DecodeRecord(line, bytes, reason)) {
        ReportBadRecord(fCurrentRecord, reason);
        return false;
    }
    outRecord.byteCount = bytes[0];
    // High byte first: 0x01 and 0x20 give 0x0120.
    outRecord.address = uint16_t((bytes[1] << 8) | bytes[2]);
    switch (bytes[3]) {
    case 0:
        outRecord.recordKind = HexRecordData;
        break;
    case 1:
        outRecord.recordKind = HexRecordEndOfFile;
        break;
    case 2:
        outRecord.recordKind = HexRecordExtendedSegmentAddress;
        break;
    case 4:
        outRecord.recordKind = HexRecordExtendedLinearAddress;
        // Replaces the record's own address field with the upper address half from its data;
        // ReadSegmentBytes relies on this to compare segments.
        outRecord.address = uint16_t((bytes[4] << 8) | bytes[5]);
        break;
    default:
        outRecord.recordKind = HexRecordOther;
        break;
    }
    return true;
}

// Works on a local copy, so the caller's record stays as it was on failure.
bool CQRX4MCSfile::GetCurrentRecord(QRX4HexRecordInfo& outRecord) {
    QRX4HexRecordInfo record = QRX4HexRecordInfo();
    if (!ParseCurrentRecord(record))
        return false;
    outRecord = record;
    return true;
}

// fCurrentRecord must lie inside fLines; this is not tested here, and ReadSegmentBytes makes sure
// of it by stepping first. A text line succeeds with no data.
bool CQRX4MCSfile::CurrentDataBytes(std::vector<uint8_t>& outData) {
    outData.clear();
    const std::string& line = fLines[fCurrentRecord];
    if (line.empty() || line[0] != ':')
        return true;
    std::string reason;
    if (!DecodeRecord(line, outData, reason)) {
        ReportBadRecord(fCurrentRecord, reason);
        return false;
    }
    // Drops count, address and type in front and the checksum behind, leaving the data.
    outData.erase(outData.begin(), outData.begin() + 4);
    outData.pop_back();
    return true;
}

// Appends the data of a segment, and of the segments that follow it directly, to bytes. The result
// is the full size of bytes, including what it held before, or 0 when the segment is not found or
// a record is damaged. Record addresses are not used to place the data: gaps are not filled, and
// just the first address is handed back.
uint32_t CQRX4MCSfile::ReadSegmentBytes(std::vector<uint8_t>& bytes, uint16_t upper, uint16_t& outFirstAddress,
                                        bool continueRun) {
    if (!IsReady())
        return 0;
    const size_t before = bytes.size();
    QRX4HexRecordInfo record = QRX4HexRecordInfo();
    if (!continueRun) {
        if (!FindExtendedLinearAddressRecord(upper))
            return 0;
        fCurrentRecord = fFoundRecord;
    } else {
        // Continues at the address record where the last run stopped; the upper argument is
        // replaced by that record's address.
        if (fCurrentRecord >= fLines.size() || !ParseCurrentRecord(record))
            return 0;
        upper = record.address;
        fFoundRecord = fCurrentRecord;
    }
    bool damaged = false;
    // Moves to the next line and parses it. The end of the list and blank lines are sorted out
    // first, so a false from ParseCurrentRecord can then mean nothing but damage.
    auto step = [&]() {
        if (fCurrentRecord < fLines.size())
            ++fCurrentRecord;
        record = QRX4HexRecordInfo();
        if (fCurrentRecord >= fLines.size() || fLines[fCurrentRecord].empty() || fLines[fCurrentRecord] == ":")
            return false;
        if (!ParseCurrentRecord(record)) {
            damaged = true;
            return false;
        }
        return true;
    };
    if (!step() || record.recordKind != HexRecordData) {
        if (damaged)
            return 0;
        return uint32_t(bytes.size());
    }
    outFirstAddress = record.address;
    std::vector<uint8_t> data;
    for (;;) {
        if (!CurrentDataBytes(data)) {
            damaged = true;
            break;
        }
        bytes.insert(bytes.end(), data.begin(), data.end());
        if (!step())
            break;
        if (record.recordKind == HexRecordData)
            continue;
        // After segment 0 an address record for 1 goes on with the run and one for 3 ends it. The
        // sum is 32 bits wide, so 0xFFFF is not followed by 0.
        if (record.recordKind == HexRecordExtendedLinearAddress && uint32_t(record.address) == uint32_t(upper) + 1) {
            upper = uint16_t(upper + 1);
            if (step() && record.recordKind == HexRecordData)
                continue;
        }
        break;
    }
    if (damaged) {
        // Takes back what this call appended, so the caller does not keep half a segment.
        bytes.resize(before);
        return 0;
    }
    return uint32_t(bytes.size());
}

// The count must fit the record's single count byte; the callers here pass 16 at most.
void CQRX4MCSfile::WriteRecord(uint8_t type, uint16_t address, const uint8_t* data, size_t count) {
    std::string line = ":" + QRX4FirmwareHex(uint32_t(count), 2) + QRX4FirmwareHex(address, 4) + QRX4FirmwareHex(type, 2);
    uint8_t sum = uint8_t(count + (address >> 8) + (address & 0xFF) + type);
    for (size_t i = 0; i < count; ++i) {
        line += QRX4FirmwareHex(data[i], 2);
        sum = uint8_t(sum + data[i]);
    }
    // The two's complement of the sum: address record 0x0200 sums to 0x08 and ends in F8. A sum of
    // 0 gives 00 through the cast.
    line += QRX4FirmwareHex(uint8_t(0x100 - sum), 2);
    WriteLine(line);
}

// Lines of the old image before address 0x02000000 are not copied; the new bitfile and header text
// take their place. The end record is the image's own, copied with its last lines.
bool CQRX4MCSfile::InsertBitFile(const std::string& bitfilePath, const std::string& imagePath,
                                 const std::string& extraText) {
    const std::string prefix = "CQRX4MCSfile::InsertBitFile: ";
    if (!Open(imagePath)) {
        SetErrorText(prefix + "mcsFile '" + imagePath + "' not found", false);
        return false;
    }
    CQRX4Bitfile bitfile;
    if (!bitfile.Open(bitfilePath)) {
        SetErrorText(prefix + "Bitfile '" + bitfilePath + "' not found", false);
        return false;
    }
    const uint64_t length = bitfile.GetFileStreamLength();
    if (length > kMaxBitfileBytes) {
        SetErrorText(prefix + "Bitfile '" + bitfilePath + "' of " + std::to_string(length) +
                         " bytes does not fit below 0x01F40000",
                     false);
        return false;
    }
    QRX4ByteBuffer buffer;
    if (!buffer.Allocate(length + kBitfileSlack, false)) {
        SetErrorText(prefix + "Unable to allocate " + std::to_string(length + kBitfileSlack) + "-byte bitfile buffer",
                     false);
        return false;
    }
    const uint64_t count = bitfile.GetFileByteStream(buffer);
    // A short read would otherwise be written out with whatever the rest of the buffer holds.
    if (count != length) {
        SetErrorText(prefix + " Invalid bitfile length, read " + std::to_string(count) + " bytes, expected " +
                         std::to_string(length),
                     false);
        return false;
    }
    // Kept in a local until all checks have passed, so a refused insert leaves fHeaderText as Open
    // made it.
    std::string header = fHeaderText + extraText;
    if (header.size() > kMaxHeaderTextBytes) {
        SetErrorText(prefix + "header text of " + std::to_string(header.size()) + " bytes exceeds 65536", false);
        return false;
    }
    // Everything taken from the image is found and checked before the first
    // line goes out: a half-written image must never look complete.
    if (!FindExtendedLinearAddressRecord(kImageUpper)) {
        SetErrorText("FindExtendedLinearAddressRecord failed", false);
        return false;
    }
    // Blank and text lines pass unchecked, since they are copied as they are.
    for (size_t i = fFoundRecord; i < fLines.size(); ++i) {
        const std::string& line = fLines[i];
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!line.empty() && line[0] == ':' && !DecodeRecord(line, bytes, reason)) {
            ReportBadRecord(i, reason);
            return false;
        }
    }
    fHeaderText = header;

    // Neither writer touches fFoundRecord, which the copy loop below still needs from the search
    // above.
    WriteBitfileRecords(static_cast<const uint8_t*>(buffer.GetHostPointer()), length);
    WriteHeaderRecords();
    for (size_t i = fFoundRecord; i < fLines.size(); ++i)
        WriteLine(fLines[i]);
    return true;
}

void CQRX4MCSfile::WriteBitfileRecords(const uint8_t* bytes, uint64_t length) {
    uint16_t upper = 0, address = 0;
    for (uint64_t i = 0; i < length;) {
        const size_t n = size_t(std::min<uint64_t>(kRecordDataBytes, length - i));
        // The 16-bit address wraps to 0 after 4096 records of 16 bytes, which calls for the next
        // address record. A length of 65540 gives 4096 full records, the address record for
        // segment 1 and one record of 4 bytes.
        if (address == 0) {
            const uint8_t upperBytes[2] = {uint8_t(upper >> 8), uint8_t(upper)};
            WriteRecord(4, 0, upperBytes, 2);
            ++upper;
        }
        WriteRecord(0, address, bytes + i, n);
        i += n;
        address = uint16_t(address + kRecordDataBytes);
    }
}

void CQRX4MCSfile::WriteHeaderRecords() {
    if (fHeaderText.empty())
        return;
    const uint8_t upperBytes[2] = {uint8_t(kHeaderUpper >> 8), uint8_t(kHeaderUpper & 0xFF)};
    WriteRecord(4, 0, upperBytes, 2);
    const uint8_t* text = reinterpret_cast<const uint8_t*>(fHeaderText.data());
    // InsertBitFile limits the text to 65536 bytes, so the last offset is at most 65520 and the
    // cast loses nothing.
    for (size_t i = 0; i < fHeaderText.size(); i += kRecordDataBytes)
        WriteRecord(0, uint16_t(i), text + i, std::min(kRecordDataBytes, fHeaderText.size() - i));
}

// Needs the lines from ReadLines. The bitfile header is expected at the start of segment 0;
// without usable data there, the fields stay empty as Close left them.
void CQRX4MCSfile::ParseDesignInfo() {
    std::vector<uint8_t> bytes;
    uint16_t first = 0;
    ReadSegmentBytes(bytes, 0, first, false);
    if (!bytes.empty()) {
        CQRX4Bitfile bitfile;
        bitfile.ParseHeaderFromBuffer(bytes.data(), uint32_t(std::min<size_t>(bytes.size(), 0xFFFFFFFFu)));
        fBitfileDate = bitfile.GetDate();
        fDesignName = bitfile.GetDesignName();
        fPartName = bitfile.GetPartName();
        fBitfileTime = bitfile.GetTime();
    }
    // The first line is kept whatever it holds; the package getters return empty text when their
    // keywords are not in it.
    fPackageLine = fLines.empty() ? std::string() : fLines.front();
}

std::string CQRX4MCSfile::GetBitfileDate() { return fBitfileDate; }
std::string CQRX4MCSfile::GetDesignName() { return fDesignName; }
std::string CQRX4MCSfile::GetPartName() { return fPartName; }
std::string CQRX4MCSfile::GetBitfileTime() { return fBitfileTime; }

std::string CQRX4MCSfile::GetPackageNumberText() {
    const size_t number = fPackageLine.find("PACKAGE_NUMBER");
    const size_t date = fPackageLine.find("DATE");
    if (number == std::string::npos || date == std::string::npos || date <= number)
        return std::string();
    // Stops one character before "DATE" to drop the separator: "PACKAGE_NUMBER=123 DATE=abc" has
    // "DATE" at 19, so 18 characters remain, "PACKAGE_NUMBER=123".
    return fPackageLine.substr(number, date - 1 - number);
}

std::string CQRX4MCSfile::GetPackageDateText() {
    const size_t date = fPackageLine.find("DATE");
    if (date == std::string::npos || date + 5 >= fPackageLine.size())
        return std::string();
    // Skips "DATE" and the one character after it, so "DATE=abc" gives "abc".
    return fPackageLine.substr(date + 5);
}

// A quick look that reads the first 50 lines instead of the whole image. The file stays open until
// Close, and the file size and header text are not set.
bool CQRX4MCSfile::OpenForInfo(const std::string& path) {
    Close();
    fFile.open(path, std::ios::in);
    if (!fFile.is_open())
        return false;
    ReadLines(kInfoLines);
    ParseDesignInfo();
    return true;
}

std::string CQRX4MCSfile::GetErrorText() { return fLastError; }

// Each message is logged, while fLastError keeps the latest one unless append is asked for; a
// report from ReportBadRecord can therefore be replaced by its caller's message and remain in the
// log alone.
void CQRX4MCSfile::SetErrorText(const std::string& message, bool append) {
    VYX_LOG(Firmware, Error, message);
    if (append && !fLastError.empty())
        fLastError += "\n" + message;
    else
        fLastError = message;
}
