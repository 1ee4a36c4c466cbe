#ifndef VYXBASE_VYXTIMEBASE_H
#define VYXBASE_VYXTIMEBASE_H

#include <cstdint>

// Frame-rate ids of the SDK's fixed table; 0 means no row matches.
enum VYXFrameRateId : int32_t {
    VYX_FrameRate_Unknown = 0,
    VYX_FrameRate_1498 = 1,   // 15000/1001
    VYX_FrameRate_1500 = 2,
    VYX_FrameRate_1798 = 3,   // 18000/1001
    VYX_FrameRate_1800 = 4,
    VYX_FrameRate_1898 = 5,   // 19000/1001
    VYX_FrameRate_1900 = 6,
    VYX_FrameRate_2398 = 7,   // 24000/1001
    VYX_FrameRate_2400 = 8,
    VYX_FrameRate_2500 = 9,
    VYX_FrameRate_2997 = 10,  // 30000/1001
    VYX_FrameRate_3000 = 11,
    VYX_FrameRate_4795 = 12,  // 48000/1001; from here on time code may count frame pairs
    VYX_FrameRate_4800 = 13,
    VYX_FrameRate_5000 = 14,
    VYX_FrameRate_5994 = 15,  // 60000/1001
    VYX_FrameRate_6000 = 16,
    VYX_FrameRate_10000 = 17,
    VYX_FrameRate_11988 = 18, // 120000/1001
    VYX_FrameRate_12000 = 19,
};

// A video frame rate as rate / scale frames per second.
class VYXTimeBase {
public:
    // An id outside the table gives 30000/1001.
    explicit VYXTimeBase(VYXFrameRateId id);
    // Stored as given, no check.
    VYXTimeBase(int64_t rate, int64_t scale);
    virtual ~VYXTimeBase();

    void GetFrameRate(int64_t& rate, int64_t& scale) const;
    // First table row close to this time base, VYX_FrameRate_Unknown when none is.
    VYXFrameRateId GetFrameRateId() const;
    // Frame durations within 0.9999 to 1.0001 of each other.
    bool IsCloseTo(const VYXTimeBase& other) const;

private:
    int64_t mRate;
    int64_t mScale;
    [[maybe_unused]] int64_t mAudioSampleRate;  // kept in the record, never read
    int64_t mCounterFrequency;
};

#endif
