/*
 * Turns a timecode, given as text or as separate numbers, into two register words of packed
 * decimal digits, and prints such words. The text constructor parses the fields and hands them to
 * SetFromComponents, which carries overflow, applies the drop-frame skip, rewrites fText and has
 * PackRP188FromText build the digits from that text. Drop-frame flag and rate code are added last,
 * because packing starts from fresh registers and would discard them.
 */
#include "vyxqrx4/src/vocab/qrx4rp188.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

const uint32_t kLowDropFrame = 1u << 10;
const uint32_t kLowColorFrame = 1u << 11;
const uint32_t kFramePairBit = 1u << 27;
const uint32_t kLowBinaryGroupFlags = (1u << 4) | (1u << 5);
const uint32_t kLowRateCodeMask = 0xF0F00000;
const uint32_t kHighSpareBits = (1u << 11) | (1u << 26);

// A range test, so it depends on the enumerator order: the formats that count frame pairs must
// stay contiguous, from 48FPS to 60FPS_DF.
bool IsFramePairFormat(uint32_t format) {
    return format >= QRX4_TCFORMAT_48FPS && format <= QRX4_TCFORMAT_60FPS_DF;
}

// Rate code carried in the low word's bits 20-23 and 28-31.
uint32_t RateCode(uint32_t format) {
    uint32_t low = 0;
    uint32_t high = 0;
    switch (format) {
    case QRX4_TCFORMAT_24FPS:
        low = 4;
        high = 2;
        break;
    case QRX4_TCFORMAT_25FPS:
        low = 5;
        high = 2;
        break;
    case QRX4_TCFORMAT_30FPS:
    case QRX4_TCFORMAT_30FPS_DF:
        high = 3;
        break;
    case QRX4_TCFORMAT_48FPS:
    case QRX4_TCFORMAT_50FPS:
        high = 5;
        break;
    case QRX4_TCFORMAT_60FPS:
    case QRX4_TCFORMAT_60FPS_DF:
        high = 6;
        break;
    // Other formats get a rate code of 0, although FramesPerSecond counts them at 30.
    default:
        break;
    }
    return (low << 20) | (high << 28);
}

// A digit of the stored text; a default object has no text, and reading past
// it must not touch memory beyond the string.
uint32_t DigitAt(const std::string& text, size_t offset) {
    return offset < text.size() ? static_cast<uint32_t>(static_cast<unsigned char>(text[offset]) - '0') : 0;
}

}  // namespace

CRP188::CRP188() = default;

CRP188::CRP188(const std::string& text, QRX4TimecodeFormat format) : fFormat(format), fText(text) {
    SetFromText();
    SetFromComponents(fFrames, fSeconds, fMinutes, fHours, format);
}

CRP188::~CRP188() {
    if (fBuffer != nullptr)
        std::free(fBuffer);
}

void CRP188::SetFromText() {
    // substr throws std::out_of_range when the text is too short for the last
    // field; the separators at 2, 5 and 8 are not examined.
    uint32_t* const fields[] = {&fHours, &fMinutes, &fSeconds, &fFrames};
    for (size_t i = 0; i < 4; ++i) {
        std::istringstream in(fText.substr(i * 3, 2));
        uint32_t value = 0;
        if (!(in >> value))
            value = 0;
        *fields[i] = value;
    }
}

void CRP188::SetFromComponents(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours,
                               QRX4TimecodeFormat format) {
    if (format != QRX4_TCFORMAT_UNKNOWN)
        fFormat = format;
    const bool dropFrame = fFormat == QRX4_TCFORMAT_30FPS_DF || fFormat == QRX4_TCFORMAT_60FPS_DF;
    const uint32_t fps = FramesPerSecond(fFormat);

    // Carries run from frames up to hours, so each step sees the overflow of the one before:
    // 00:00:59 with 30 frames in 30 fps drop-frame becomes 00:01:00 frame 0, which the skip below
    // turns into 00:01:00;02. Hours wrap at 24 and the day is lost.
    if (frames >= fps) {
        seconds += frames / fps;
        frames %= fps;
    }
    if (seconds > 59) {
        minutes += seconds / 60;
        seconds %= 60;
    }
    if (minutes > 59) {
        hours += minutes / 60;
        minutes %= 60;
    }
    if (hours > 23)
        hours %= 24;

    // Drop-frame counting skips the first frame numbers of every minute but
    // each tenth.
    if (seconds == 0 && minutes % 10 != 0) {
        if (fFormat == QRX4_TCFORMAT_30FPS_DF && frames <= 1)
            frames = 2;
        else if (fFormat == QRX4_TCFORMAT_60FPS_DF && frames <= 3)
            frames = 4;
    }

    fFrames = frames;
    fSeconds = seconds;
    fMinutes = minutes;
    fHours = hours;
    char text[32];
    // Two digits per field keep the digits at the fixed offsets that PackRP188FromText reads.
    std::snprintf(text, sizeof(text), dropFrame ? "%02u:%02u:%02u;%02u" : "%02u:%02u:%02u:%02u", hours, minutes,
                  seconds, frames);
    fText = text;

    PackRP188FromText();

    fValid = 1;
    fDropFrame = dropFrame;
    fSpare = false;
    fRegs.low &= ~(kLowBinaryGroupFlags | kLowDropFrame | kLowColorFrame | kLowRateCodeMask);
    if (dropFrame)
        fRegs.low |= kLowDropFrame;
    fRegs.low |= RateCode(fFormat);

    if (!IsFramePairFormat(fFormat)) {
        fFieldID = 0;
        fRegs.low &= ~kFramePairBit;
    } else if (fFormat == QRX4_TCFORMAT_50FPS) {
        fRegs.low &= ~kFramePairBit;
    } else {
        fRegs.high &= ~kFramePairBit;
    }
    fRegs.high &= ~kHighSpareBits;
}

void CRP188::PackRP188FromText() {
    fRegs = QRX4RP188Value();
    // One decimal digit per bit field, hours and minutes in the high word, seconds and frames in
    // the low word. At 30 fps, 10:20:30:15 gives high 0x01000200 and low 0x03000105 before the
    // rate code is added.
    fRegs.high |= (DigitAt(fText, 0) & 0x3) << 24;
    fRegs.high |= (DigitAt(fText, 1) & 0xF) << 16;
    fRegs.high |= (DigitAt(fText, 3) & 0x7) << 8;
    fRegs.high |= (DigitAt(fText, 4) & 0xF);
    fRegs.low |= (DigitAt(fText, 6) & 0x7) << 24;
    fRegs.low |= (DigitAt(fText, 7) & 0xF) << 16;

    if (!IsFramePairFormat(fFormat)) {
        fRegs.low |= (DigitAt(fText, 9) & 0x3) << 8;
        fRegs.low |= (DigitAt(fText, 10) & 0xF);
        return;
    }
    // Above 30 frames per second the digits count frame pairs and bit 27
    // tells the two frames of a pair apart.
    const uint32_t fps = FramesPerSecond(fFormat);
    uint32_t frame = DigitAt(fText, 9) * 10 + DigitAt(fText, 10);
    // These two digits are not masked when read; the clamp keeps the pair number below 30, so its
    // tens digit fits in two bits.
    if (frame >= fps)
        frame = fps - 1;
    fFieldID = frame & 1;
    if (fFieldID != 0) {
        if (fFormat == QRX4_TCFORMAT_50FPS)
            fRegs.high |= kFramePairBit;
        else
            fRegs.low |= kFramePairBit;
    }
    // At 60 fps, frame 59 is the second of pair 29: tens 2, units 9, bit 27 set in the low word.
    // At 50 fps, frame 49 gives pair 24 with bit 27 set in the high word.
    const uint32_t pair = frame / 2;
    const uint32_t tens = frame / 20;
    fRegs.low |= (tens & 0x3) << 8;
    fRegs.low |= (pair - 10 * tens) & 0xF;
}

uint32_t CRP188::FramesPerSecond(QRX4TimecodeFormat format) const {
    switch (format != QRX4_TCFORMAT_UNKNOWN ? format : fFormat) {
    case QRX4_TCFORMAT_24FPS:
        return 24;
    case QRX4_TCFORMAT_25FPS:
        return 25;
    case QRX4_TCFORMAT_48FPS:
        return 48;
    case QRX4_TCFORMAT_50FPS:
        return 50;
    case QRX4_TCFORMAT_60FPS:
    case QRX4_TCFORMAT_60FPS_DF:
        return 60;
    default:
        return 30;
    }
}

uint32_t CRP188::GetRP188Registers(QRX4RP188Value& value) const {
    // Filled in even when the return value is 0, so callers must check the result before using the
    // words.
    value = fRegs;
    return fValid;
}

void CRP188::SetDropFrame(uint8_t flag) {
    // Text, time fields and fFormat stay as they are, and the next SetFromComponents call derives
    // the drop-frame state from the format again.
    fDropFrame = flag != 0;
    if (flag == 1)
        fRegs.low |= kLowDropFrame;
    else
        fRegs.low &= ~kLowDropFrame;
}

std::ostream& QRX4RP188Value::Print(std::ostream& stream) const {
    if (!IsValid())
        return stream << "{invalid}";
    char text[48];
    std::snprintf(text, sizeof text, "{Dx%08X|Lx%08X|Hx%08X}", dbb, low, high);
    return stream << text;
}
