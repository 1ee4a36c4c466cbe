#ifndef VYXQRX4_SRC_CARD_QRX4FRAMEMEMORYAUDITOR_H
#define VYXQRX4_SRC_CARD_QRX4FRAMEMEMORYAUDITOR_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

class CQRX4Card;
struct QRX4AutoCirculateStatusMessage;

// Who uses which 8 MiB block of a card's frame memory at the moment of
// asking: audio buffers, AutoCirculate rings and enabled frame stores, with
// "Invalid" on blocks beyond the memory that a user claims. A region packs
// the first block (or frame) in bits 16-31 and the count in bits 0-15.
// Holds no reference to the card after a call.
class CQRX4FrameMemoryAuditor {
public:
    typedef std::set<std::string> Tags;
    typedef std::vector<uint32_t> Regions;

    // Assesses the card at once (idle audio buffers counted).
    explicit CQRX4FrameMemoryAuditor(CQRX4Card& card);
    virtual ~CQRX4FrameMemoryAuditor() = default;

    // Rebuilds the whole map; false, with an empty map, for a closed card.
    bool AssessDevice(CQRX4Card& card, bool ignoreIdleAudio);
    // False, with the output empty, for a block the map does not hold.
    bool GetTagsForBlock(uint16_t block, Tags& outTags) const;
    // Runs of blocks with equal tags: none, one, or several users.
    bool GetRegions(Regions& outFree, Regions& outSingle, Regions& outMulti) const;
    bool GetRegions(Regions& outMulti) const;
    // The runs with two or more users, in ascending block order.
    bool GetConflictRegions(Regions& outRegions) const { return GetRegions(outRegions); }
    // Block runs into the frames lying wholly inside them; false when both
    // flags are set or a frame is smaller than a block.
    bool TranslateRegions(Regions& outFrames, const Regions& blockRegions, bool quad, bool quadQuad) const;
    // Marks length bytes from address; false, marking nothing, for a range
    // that is not block-aligned or an empty tag.
    bool MarkRegion(uint32_t address, uint32_t length, const std::string& tag);

    QRX4DeviceID GetDeviceID() const { return fDeviceID; }
    uint16_t GetBlockCount() const { return fBlockCount; }
    uint32_t GetBlockSize() const { return fBlockSize; }
    uint32_t GetFrameSize() const { return fFrameSize; }

    // What a card reports of one frame of a channel.
    struct FrameInfo {
        uint32_t frameSize = 0;  // bytes of one frame buffer
        bool independent = false, quad = false, quadQuad = false, quadMode = false, twoSI = false;
        uint32_t address = 0;
        uint32_t size = 0;
    };

protected:
    void MarkAudioSystems(CQRX4Card& card, bool ignoreIdleAudio);
    void MarkChannels(CQRX4Card& card);

    // The card's audio, streaming and frame-store answers the assessment
    // reads (tests replace them).
    virtual uint32_t ActiveMemorySize(QRX4DeviceID deviceID);
    virtual bool GetAudioMemoryOffset(CQRX4Card& card, uint32_t offset, uint32_t& outAddress, uint32_t audioSystem,
                                      bool capture);
    virtual bool IsAudioOutputRunning(CQRX4Card& card, uint32_t audioSystem, bool& outRunning);
    virtual bool IsAudioInputRunning(CQRX4Card& card, uint32_t audioSystem, bool& outRunning);
    virtual bool AutoCirculateGetStatus(CQRX4Card& card, uint32_t channel, QRX4AutoCirculateStatusMessage& outStatus);
    virtual bool GetDeviceFrameInfo(CQRX4Card& card, uint32_t frame, uint32_t channel, FrameInfo& outInfo);
    virtual bool IsChannelEnabled(CQRX4Card& card, uint32_t channel, bool& outEnabled);
    virtual bool GetMode(CQRX4Card& card, uint32_t channel, uint32_t& outMode);
    virtual bool GetInputFrame(CQRX4Card& card, uint32_t channel, uint32_t& outFrame);
    virtual bool GetOutputFrame(CQRX4Card& card, uint32_t channel, uint32_t& outFrame);

private:
    QRX4DeviceID fDeviceID;
    std::map<uint16_t, Tags> fBlocks;
    uint32_t fBlockSize;
    uint16_t fBlockCount;
    uint32_t fFrameSize;
};

#endif
