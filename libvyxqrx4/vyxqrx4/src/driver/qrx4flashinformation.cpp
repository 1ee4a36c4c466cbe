// The driver interface's flash and bitstream requests: the installed bitfile's
// header and the IP cards' package text from the flash, and the bitstream and
// stream channel records.
#include "vyxqrx4/src/driver/qrx4driverinterface.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/driver/qrx4bitfileinfo.h"
#include "vyxqrx4/src/driver/records/qrx4bitstreammessage.h"
#include "vyxqrx4/src/driver/records/qrx4streambuffermessage.h"
#include "vyxqrx4/src/driver/records/qrx4streamchannelmessage.h"
#include "vyxqrx4/src/firmware/qrx4axispiflash.h"
#include "vyxqrx4/src/firmware/qrx4bitfile.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

const uint32_t kFlashReadWord = 11;
const uint32_t kFlashSelect = 23;
// Status bit that WaitFlashIdle tests; the flash counts as busy while it is set.
const uint32_t kFlashBusy = 0x100;
// Limit on status reads for one wait. There is no delay between reads, so the real time limit
// depends on how long a register read takes.
const uint32_t kFlashPolls = 1000;
const uint32_t kPackageTextAddress = 0xF40000;

struct ProjectRow {
    uint32_t id;
    uint32_t project;
};

// Searched from the top by QRX4BitfileProjectNumber, so the first row with a matching id wins.
// Project 93 appears for two devices, so a project number cannot be mapped back to a single
// device. The array size is written out and must grow with any row added beyond it.
const ProjectRow kProjects[68] = {
    {DEVICE_ID_PELKOR1, 22},
    {DEVICE_ID_OVRATZI, 27},
    {DEVICE_ID_OVRATZIDVI, 93},
    {DEVICE_ID_EVEXPRESS, 28},
    {DEVICE_ID_PELKOR22, 23},
    {DEVICE_ID_OVRA3G, 24},
    {DEVICE_ID_PELKOR3G, 29},
    {DEVICE_ID_OVRA3GQUAD, 30},
    {DEVICE_ID_OVRATZEPLUS, 31},
    {DEVICE_ID_EVXT, 32},
    {DEVICE_ID_PELKOR24, 33},
    {DEVICE_ID_QVEL, 35},
    {DEVICE_ID_EV4K, 37},
    {DEVICE_ID_EV4KUFC, 38},
    {DEVICE_ID_OVRA4, 39},
    {DEVICE_ID_OVRA4UFC, 40},
    {DEVICE_ID_PELKOR88, 41},
    {DEVICE_ID_PELKOR44, 42},
    {DEVICE_ID_PELKORHEVC, 43},
    {DEVICE_ID_OVRAIP_2022, 44},
    {DEVICE_ID_OVRAIP_4CH_2SFP, 45},
    {DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K, 46},
    {DEVICE_ID_OVRAIP_2TX_1SFP_J2K, 47},
    {DEVICE_ID_OVRAIP_1RX_1TX_2110, 49},
    {DEVICE_ID_OVRAIP_2110, 53},
    {DEVICE_ID_OVRAIP_2110_RGB12, 79},
    {DEVICE_ID_PELKORHBR, 93},
    {DEVICE_ID_EV4KPLUS, 50},
    {DEVICE_ID_EVIP_2022, 51},
    {DEVICE_ID_EVIP_2110, 52},
    {DEVICE_ID_EVIP_2110_RGB12, 80},
    {DEVICE_ID_OVRA1, 54},
    {DEVICE_ID_OVRAHDMI, 55},
    {DEVICE_ID_OVRA5, 56},
    {DEVICE_ID_OVRA5_8KMK, 57},
    {DEVICE_ID_OVRA5_8K, 59},
    {DEVICE_ID_OVRA5_2X4K, 62},
    {DEVICE_ID_OVRA5_3DLUT, 64},
    {DEVICE_ID_OVRA5_OE1, 67},
    {DEVICE_ID_OVRA5_OE2, 68},
    {DEVICE_ID_OVRA5_OE3, 69},
    {DEVICE_ID_OVRA5_OE4, 70},
    {DEVICE_ID_OVRA5_OE5, 71},
    {DEVICE_ID_OVRA5_OE6, 72},
    {DEVICE_ID_OVRA5_OE7, 73},
    {DEVICE_ID_OVRA5_OE8, 74},
    {DEVICE_ID_OVRA5_OE9, 75},
    {DEVICE_ID_OVRA5_OE10, 76},
    {DEVICE_ID_OVRA5_OE11, 77},
    {DEVICE_ID_OVRA5_OE12, 78},
    {DEVICE_ID_OVRA5_8K_MV_TX, 89},
    {DEVICE_ID_PELKOR44_8KMK, 58},
    {DEVICE_ID_PELKOR44_8K, 60},
    {DEVICE_ID_PELKOR44_2X4K, 63},
    {DEVICE_ID_PELKOR44_PLNR, 65},
    {DEVICE_ID_QVEL_PRO, 61},
    {DEVICE_ID_EVX3, 66},
    {DEVICE_ID_YULK_3DLUT, 88},
    {DEVICE_ID_YULK_OE1, 81},
    {DEVICE_ID_YULK_OE2, 82},
    {DEVICE_ID_YULK_OE3, 83},
    {DEVICE_ID_YULK_OE4, 84},
    {DEVICE_ID_YULK_OE5, 85},
    {DEVICE_ID_YULK_OE6, 86},
    {DEVICE_ID_YULK_OE7, 87},
    {DEVICE_ID_YULK_DIAGS, 90},
    {DEVICE_ID_OVRAXM, 92},
    {DEVICE_ID_OVRAX, 91},
};

// Fills a fixed-size text field that always ends in a NUL: the field is zeroed first and at most
// size - 1 characters are copied. A 4-byte field given "abcdef" ends up as "abc" plus the NUL. The
// size must be at least 1, because size - 1 would wrap around for 0.
void CopyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// The bytes before the first NUL, at most 256.
std::string PackageText(const uint8_t* bytes, size_t count) {
    size_t n = 0;
    // The count is tested before the byte is read, so text that fills the whole buffer without a
    // NUL does not cause a read past its end.
    while (n < count && n < 256 && bytes[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

}  // namespace

// Gives 0 for a device that has no row in the table, so callers can tell an unlisted device from a
// listed one.
uint32_t QRX4BitfileProjectNumber(int32_t deviceId) {
    for (const ProjectRow& row : kProjects)
        if (row.id == uint32_t(deviceId))
            return row.project;
    return 0;
}

// Reads one 32-bit word in a fixed order: address, read command, wait, data. The command acts on
// the address already in the register, and the data register is read only after the busy bit has
// cleared. When any step before the last fails, outWord is left alone.
bool CQRX4DriverInterface::ReadFlashWord(uint32_t address, uint32_t& outWord, uint32_t polls) {
    if (!WriteRegister(kRegMorloxFlashAddress, address) ||
        !WriteRegister(kRegMorloxFlashControlStatus, kFlashReadWord))
        return false;
    if (!WaitFlashIdle(polls))
        return false;
    return ReadRegister(kRegMorloxFlashDOUT, outWord);
}

// Reads the status up to the given number of times and returns true on the first read without the
// busy bit. With 0 polls it returns false without touching the device.
bool CQRX4DriverInterface::WaitFlashIdle(uint32_t polls) {
    for (uint32_t i = 0; i < polls; ++i) {
        uint32_t status = 0;
        if (!ReadRegister(kRegMorloxFlashControlStatus, status))
            status = 0;  // an unreadable status counts as idle
        if (!(status & kFlashBusy))
            return true;
    }
    return false;
}

// Reads the first 256 bytes of flash, parses them as a bitfile header and copies the fields into
// the record. The record is written only after the parse has succeeded, so on failure it keeps
// what the caller put there.
bool CQRX4DriverInterface::ParseFlashHeader(QRX4BitFileInfo& outInfo) {
    if (!IsDeviceReady(false))
        return false;
    const uint32_t version = QRX4DeviceSPIFlashVersion(_boardID);
    // Flash version 4 has a ready register as well, and the read goes ahead only when it holds
    // exactly 1.
    if (version == 4) {
        uint32_t ready = 0;
        if (!ReadRegister(kRegFlashReady, ready) || ready != 1)
            return false;
    }
    // For versions 3 to 5 the select command takes its argument from the address register.
    // GetPackageInformation selects 1 the same way, so 0 has to be selected again here before the
    // header is read.
    if (version >= 3 && version <= 5) {
        if (!WriteRegister(kRegMorloxFlashAddress, 0) || !WriteRegister(kRegMorloxFlashControlStatus, kFlashSelect) ||
            !WaitFlashIdle(kFlashPolls))
            return false;
    }
    QRX4ByteBuffer header(256);
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t word = 0;
        if (!ReadFlashWord(i * 4, word, kFlashPolls))
            return false;
        // Each word is copied as it lies in host memory, so on a little-endian host its low byte
        // becomes the first of its four header bytes.
        std::memcpy(header.GetHostPointer(i * 4), &word, 4);
    }
    CQRX4Bitfile bitfile;
    // The parser reports failure through a non-empty string; an empty one means the header was
    // understood.
    if (!bitfile.ParseHeaderFromBuffer(header).empty())
        return false;
    std::string design = bitfile.GetDesignName();
    // Keeps the design name only up to the first character that is not a letter, digit or
    // underscore: "top_2;x=1" becomes "top_2". A name made up of allowed characters alone stays
    // whole.
    const size_t cut = design.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    if (cut != std::string::npos)
        design.erase(cut);
    CopyText(outInfo.dateText, sizeof outInfo.dateText, bitfile.GetDate());
    CopyText(outInfo.timeText, sizeof outInfo.timeText, bitfile.GetTime());
    CopyText(outInfo.designName, sizeof outInfo.designName, design);
    CopyText(outInfo.partName, sizeof outInfo.partName, bitfile.GetPartName());
    outInfo.programStreamLength = bitfile.GetProgramStreamLength();
    return true;
}

// Clears the record, fills in what the flash header gives, then adds the project number and the
// structure size. A remote or unknown device gets false and a zeroed record.
bool CQRX4DriverInterface::DriverGetBitFileInformation(QRX4BitFileInfo& outInfo, uint32_t) {
    std::memset(&outInfo, 0, sizeof outInfo);
    if (IsRemote() || !QRX4DeviceIsKnown(_boardID))
        return false;
    ParseFlashHeader(outInfo);  // an unreadable header still leaves a usable record
    outInfo.projectNumber = QRX4BitfileProjectNumber(_boardID);
    std::memset(outInfo.zero, 0, sizeof outInfo.zero);
    outInfo.structSize = QRX4BitFileInfo::kSize;
    outInfo.zero2 = 0;
    // The suffix is added whether or not the header was read, so after a failed read the name is
    // just ".bit". CopyText cuts the result if the field has no room for it.
    const std::string name = std::string(outInfo.designName, strnlen(outInfo.designName, 99)) + ".bit";
    CopyText(outInfo.designName, sizeof outInfo.designName, name);
    return true;
}

// Fetches up to 256 bytes of package text, through the AXI SPI flash or through the flash
// registers depending on the device, then splits it at spaces and picks four words by position.
// The output is assigned only at the end, so a failure leaves it unchanged.
bool CQRX4DriverInterface::GetPackageInformation(QRX4PackageInfo& outInfo) {
    if (!IsDeviceReady(false) || !IsIPDevice())
        return false;
    uint32_t idValue = 0;
    // The id is taken from the hardware register, with the stored board id as fallback when that
    // read fails. It decides which of the two flash paths is used.
    const QRX4DeviceID id = ReadRegister(kRegBoardID, idValue) ? QRX4DeviceID(idValue) : _boardID;
    std::string text;
    if (CQRX4AxiSpiFlash::DeviceSupported(id)) {
        CQRX4AxiSpiFlash flash(fDeviceIndex, false);
        std::vector<uint8_t> bytes;
        if (!flash.Read(flash.Offset(3), bytes, 256))
            return false;
        text = PackageText(bytes.data(), bytes.size());
    } else {
        if (!WriteRegister(kRegMorloxFlashAddress, 1) || !WriteRegister(kRegMorloxFlashControlStatus, kFlashSelect) ||
            !WaitFlashIdle(kFlashPolls))
            return false;
        uint8_t bytes[256];
        // Word i comes from 0xF40000 + 4 * i, so the last of the 64 words is at 0xF400FC and the
        // buffer is filled exactly. One failed word abandons the whole request.
        for (uint32_t i = 0; i < 64; ++i) {
            uint32_t word = 0;
            if (!WriteRegister(kRegMorloxFlashAddress, kPackageTextAddress + 4 * i) ||
                !WriteRegister(kRegMorloxFlashControlStatus, kFlashReadWord) || !WaitFlashIdle(kFlashPolls) ||
                !ReadRegister(kRegMorloxFlashDOUT, word))
                return false;
            std::memcpy(bytes + 4 * i, &word, 4);
        }
        text = PackageText(bytes, sizeof bytes);
    }
    std::vector<std::string> words;
    size_t start = 0;
    // Every single space ends a word, so two spaces in a row produce an empty word and shift the
    // positions after it: "a  b" gives "a", "" and "b". The final word runs to the end of the
    // text, and empty text gives one empty word.
    for (size_t at = text.find(' '); ; at = text.find(' ', start)) {
        words.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    // The highest position used below is 7, so at least eight words are needed.
    if (words.size() < 8)
        return false;
    // Newlines do not separate words in the split above, so one may sit inside this word and is
    // taken out here.
    std::string third = words[2];
    third.erase(std::remove(third.begin(), third.end(), '\n'), third.end());
    outInfo.texts[0] = words[4];
    outInfo.texts[1] = words[7];
    outInfo.texts[2] = words[1];
    outInfo.texts[3] = third;
    return true;
}

// Reports no build information for any device. A non-null buffer must have room for 2048 bytes,
// which are zeroed before the false return.
bool CQRX4DriverInterface::DriverGetBuildInformation(uint8_t* outInfo) {
    if (outInfo)
        std::memset(outInfo, 0, 2048);
    return false;
}

// Sends one piece of bitstream and updates the update counters around it. The message only views
// the data, so the buffer must stay alive during the call. The result is that of the message
// alone; a failed counter update does not change it.
bool CQRX4DriverInterface::BitstreamWrite(const QRX4ByteBuffer& data, bool fragment, bool swap) {
    uint32_t flags = QRX4BitstreamMessage::kFlagWrite;
    if (fragment)
        flags |= QRX4BitstreamMessage::kFlagFragment;
    if (swap)
        flags |= QRX4BitstreamMessage::kFlagSwap;
    QRX4BitstreamMessage message(data, flags);
    uint32_t counts = 0;
    if (!ReadRegister(kVRegDynFirmwareUpdateCounts, counts))
        counts = 0;
    const bool ok = QRX4Message(&message);
    // Attempts in the high half, successes in the low half.
    const uint32_t attempts = ((counts >> 16) + 1) & 0xFFFF;
    // Each half is masked to 16 bits, so it wraps to 0 without spilling into the other. From
    // 0x00030002 a successful write gives 0x00040003 and a failed one 0x00040002.
    const uint32_t successes = ((counts & 0xFFFF) + (ok ? 1 : 0)) & 0xFFFF;
    WriteRegister(kVRegDynFirmwareUpdateCounts, (attempts << 16) | successes);
    return ok;
}

// Sends flags without data. With both arguments false the request still goes out, with its flags
// at 0.
bool CQRX4DriverInterface::BitstreamControlB(bool first, bool second) {
    QRX4BitstreamMessage message(QRX4ByteBuffer(), (first ? QRX4BitstreamMessage::kFlagControlB1 : 0u) |
                                                        (second ? QRX4BitstreamMessage::kFlagControlB2 : 0u));
    return QRX4Message(&message);
}

bool CQRX4DriverInterface::BitstreamControlA(bool first, bool second) {
    QRX4BitstreamMessage message(QRX4ByteBuffer(), (first ? QRX4BitstreamMessage::kFlagControlA1 : 0u) |
                                                        (second ? QRX4BitstreamMessage::kFlagControlA2 : 0u));
    return QRX4Message(&message);
}

// The output is emptied first, so after a failure it holds no words from an earlier call; on
// success it holds the six status words.
bool CQRX4DriverInterface::BitstreamStatus(std::vector<uint32_t>& outWords) {
    outWords.clear();
    QRX4BitstreamMessage message(QRX4ByteBuffer(), QRX4BitstreamMessage::kFlagStatus);
    if (!QRX4Message(&message))
        return false;
    outWords.assign(message.status, message.status + 6);
    return true;
}

// Only the channel and flags are set here; the other fields go out as the caller left them. The
// caller's own message is passed on, not a copy.
bool CQRX4DriverInterface::StreamChannelRequest(uint32_t channel, uint32_t flags,
                                                QRX4StreamChannelMessage& inOutMessage) {
    inOutMessage.channel = channel;
    inOutMessage.flags = flags;
    return QRX4Message(&inOutMessage);
}

// The message is given the buffer's address and size rather than its contents, and it still holds
// them after the return. The host memory must therefore outlive any further use of the message.
bool CQRX4DriverInterface::StreamBufferRequest(uint32_t channel, const QRX4ByteBuffer& buffer, uint64_t value,
                                               uint32_t flags, QRX4StreamBufferMessage& inOutMessage) {
    inOutMessage.channel = channel;
    inOutMessage.flags = flags;
    inOutMessage.buffer.Set(buffer.GetHostPointer(), buffer.GetByteCount());
    inOutMessage.value = value;
    return QRX4Message(&inOutMessage);
}
