#ifndef VYXBASE_VYXTIMECODE_H
#define VYXBASE_VYXTIMECODE_H

#include <cstdint>
#include <string>

class VYXTimeBase;

// A time code held as a frame count since 00:00:00:00.
class VYXTimeCode {
public:
    VYXTimeCode();
    virtual ~VYXTimeCode();

    // Splits the count for the time base; all four are 0 for a rate of 0 or below the scale.
    // Hours wrap at 24.
    void GetHmsf(uint32_t& hours, uint32_t& minutes, uint32_t& seconds, uint32_t& frames,
                 const VYXTimeBase& timeBase, bool dropFrame) const;
    // "hh:mm:ss:ff", or "hh:mm:ss;ff" with drop frame.
    void GetString(std::string& text, const VYXTimeBase& timeBase, bool dropFrame) const;
    // Hours are not reduced modulo 24 here.
    void SetHmsf(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames,
                 const VYXTimeBase& timeBase, bool dropFrame);
    // From the low and high time-code words of an RP188 value; the DBB word is not used.
    void SetRP188(uint32_t dbb, uint32_t low, uint32_t high, const VYXTimeBase& timeBase);
    static bool IsDropFrameRP188(uint32_t dbb, uint32_t low, uint32_t high);

    uint32_t GetFrameCount() const { return mFrameCount; }
    void SetFrameCount(uint32_t frameCount) { mFrameCount = frameCount; }
    // Set at construction; cleared, SetRP188 reads the frame-pair bit at 50 and 60 frames.
    bool GetFramePair() const { return mFramePair; }
    void SetFramePair(bool framePair) { mFramePair = framePair; }

private:
    uint32_t mFrameCount;
    // At the high rates one time-code frame stands for two frames of the count.
    bool mFramePair;
};

#endif
