#ifndef VYXQRX4_SRC_VOCAB_QRX4RP188_H
#define VYXQRX4_SRC_VOCAB_QRX4RP188_H

#include "vyxqrx4/src/vocab/qrx4rp188value.h"

#include <cstdint>
#include <string>

// Time-code rate: 1 = 24, 2 = 25, 5 = 48, 6 = 50, 7 and 8 = 60 frames per
// second, anything else 30. 4 and 8 are the drop-frame rates.
enum QRX4TimecodeFormat : uint32_t {
    QRX4_TCFORMAT_UNKNOWN = 0,
    QRX4_TCFORMAT_24FPS = 1,
    QRX4_TCFORMAT_25FPS = 2,
    QRX4_TCFORMAT_30FPS = 3,
    QRX4_TCFORMAT_30FPS_DF = 4,
    QRX4_TCFORMAT_48FPS = 5,
    QRX4_TCFORMAT_50FPS = 6,
    QRX4_TCFORMAT_60FPS = 7,
    QRX4_TCFORMAT_60FPS_DF = 8,
};

// One time code as components, as "hh:mm:ss:ff" text (";" before the frames
// when drop frame) and as the three RP188 register words.
class CRP188 {
public:
    CRP188();
    // Parses "hh:mm:ss:ff" and sets the components in that format. Throws
    // std::out_of_range when the text is shorter than 9 characters.
    CRP188(const std::string& text, QRX4TimecodeFormat format);
    virtual ~CRP188();

    CRP188(const CRP188&) = delete;
    CRP188& operator=(const CRP188&) = delete;

    // Reads the components from the stored text (fields at offsets 0, 3, 6, 9).
    void SetFromText();
    // Carries overflowing components upwards, moves dropped frame numbers on,
    // writes the text and packs the words. Format 0 keeps the object's format.
    void SetFromComponents(uint32_t frames, uint32_t seconds, uint32_t minutes, uint32_t hours,
                           QRX4TimecodeFormat format);
    // Fills the three words from the stored text and format.
    void PackRP188FromText();
    // Frames per second of the format; 0 uses the object's own.
    uint32_t FramesPerSecond(QRX4TimecodeFormat format = QRX4_TCFORMAT_UNKNOWN) const;
    // Copies the words out; returns 1 once a value has been set, 0 before.
    uint32_t GetRP188Registers(QRX4RP188Value& value) const;
    // Bit 10 of the low word follows the flag only when it equals 1.
    void SetDropFrame(uint8_t flag);

    QRX4TimecodeFormat Format() const { return fFormat; }
    bool IsDropFrame() const { return fDropFrame; }
    uint32_t FieldID() const { return fFieldID; }
    const std::string& Text() const { return fText; }
    uint32_t Frames() const { return fFrames; }
    uint32_t Seconds() const { return fSeconds; }
    uint32_t Minutes() const { return fMinutes; }
    uint32_t Hours() const { return fHours; }

private:
    QRX4TimecodeFormat fFormat = QRX4_TCFORMAT_UNKNOWN;
    uint32_t fValid = 0;
    uint32_t fFieldID = 0;  // frame-pair parity at 48, 50 and 60 frames
    bool fDropFrame = false;
    bool fSpare = false;
    std::string fText;
    std::string fText2;
    uint32_t fFrames = 0;
    uint32_t fSeconds = 0;
    uint32_t fMinutes = 0;
    uint32_t fHours = 0;
    QRX4RP188Value fRegs;
    [[maybe_unused]] uint32_t fSpareWord = 0;  // kept in the record, never read
    void* fBuffer = nullptr;  // owned, C heap
};

#endif
