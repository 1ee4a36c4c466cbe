#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMXFER_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMXFER_H

#include <cstdint>
#include <vector>

#include "vyxqrx4/src/linux/sim/qrx4simstreaming.h"

struct QRX4SimCardState;

// The simulated driver's per-frame transfer record ("xfer") on a running
// AutoCirculate ring. Playout puts the host's video, audio and ancillary bytes
// into the ring's next frame of frame memory (ancillary data into the field
// regions at the end of the frame that the card's field offsets place); capture
// hands the ring's next frame back with its ancillary regions and a frame stamp.
// A test can loop what a playout crosspoint sends over IP as ancillary data into
// a capture crosspoint of the same card, as a network loop would.
class QRX4SimXfer {
public:
    struct TimeCode {
        uint32_t dbb = 0xFFFFFFFF, low = 0xFFFFFFFF, high = 0xFFFFFFFF;
    };
    // The last transfer a card took, as the driver saw the record.
    struct Transfer {
        uint32_t crosspoint = 18;
        uint32_t frame = 0;
        uint32_t videoBytes = 0;
        uint32_t audioBytes = 0;
        uint32_t ancBytes[2] = {0, 0};          // the host buffers' byte counts
        std::vector<uint8_t> anc[2];             // their bytes: as sent (playout) or as answered (capture)
        std::vector<uint8_t> outputTimeCodes;    // the output array as sent
    };

    // --- For tests; cards by their index in the configuration ---
    static Transfer LastTransfer(uint32_t card);
    static uint32_t TransferCount(uint32_t card);
    // The ancillary stream of playout crosspoint `from` arrives at capture
    // crosspoint `to` while both rings run; `to` 18 ends the loop.
    static void SetAncLoopback(uint32_t card, uint32_t from, uint32_t to);
    // A time code the driver reports at the index in the frame stamps of the
    // capture crosspoint's frames (none by default).
    static void SetCaptureTimeCode(uint32_t card, uint32_t crosspoint, uint32_t index, const TimeCode& value);

    // --- Hooks of the driver ---
    static void ForgetAll();
    // With the card's lock and the streams' lock held; 0 or a Windows error code.
    static uint32_t Message(QRX4SimCardState* state, QRX4SimStreaming::Ring* rings, uint8_t* buf, uint32_t length);
};

#endif
