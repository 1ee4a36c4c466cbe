#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMSTREAMING_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMSTREAMING_H

#include <cstdint>
#include <vector>

struct QRX4SimCardState;

// The simulated driver's streaming side, kept in this process only as the
// register file's extras are: one AutoCirculate ring per crosspoint (init
// stores its frames and audio word and a non-zero state; stop and abort bring
// the state back to 0), stream channel and stream buffer answers, and an HEVC
// codec that answers each record and keeps a small register file. Cards are
// named by their index in the driver's configuration; a new configuration
// starts every card afresh.
class QRX4SimStreaming {
public:
    static const uint32_t kCrosspoints = 18;

    struct Ring {
        uint32_t state = 0;  // 0 none, 1 initialised, 2 running, 3 paused
        uint32_t startFrame = 0;
        uint32_t endFrame = 0;
        uint32_t audioSystem = 8;  // the init's audio word as it came
        uint32_t lastCommand = 0xFFFFFFFF;
        uint32_t commands = 0;     // control commands accepted on this crosspoint
        uint32_t transfers = 0;    // frames moved since the init (qrx4simxfer.h)
    };
    struct StreamBuffer {
        uint64_t pointer = 0;
        uint32_t byteCount = 0;
        uint64_t value = 0;
        uint32_t flags = 0;
    };

    // --- For tests ---
    static Ring RingOf(uint32_t card, uint32_t crosspoint);
    // A stop that the driver accepts but leaves the ring's state as it was.
    static void SetStopLingers(uint32_t card, bool lingers);
    // Every control command to the crosspoint is refused (error 31).
    static void SetRefusedCrosspoint(uint32_t card, uint32_t crosspoint, bool refused);
    // Without a codec (the default) every HEVC request fails with error 50.
    static void SetHevcCodec(uint32_t card, bool present);
    static std::vector<uint8_t> LastHevcRecord(uint32_t card);  // as it came in
    static uint32_t HevcRegister(uint32_t card, uint32_t reg);
    static StreamBuffer LastStreamBuffer(uint32_t card);
    // The stream state the driver answers for a channel command: channel in
    // bits 8-31, the command flags below.
    static uint32_t StreamState(uint32_t channel, uint32_t flags) { return (channel << 8) | (flags & 0xFF); }

    // --- Hooks of the driver (card lock held); 0 or a Windows error code ---
    static void ForgetAll();
    // Requests 6 and 18 (control and init-ex), 7 (legacy status).
    static uint32_t Control(QRX4SimCardState* state, uint32_t request, uint8_t* buf);
    static uint32_t LegacyStatus(QRX4SimCardState* state, uint8_t* buf);
    // Tagged "stat", "stmp", "xfer", "stch", "stbu" records; 50 for any other type.
    static uint32_t Message(QRX4SimCardState* state, uint32_t type, uint8_t* buf, uint32_t length);
    static uint32_t Hevc(QRX4SimCardState* state, uint8_t* buf, uint32_t inLength, uint32_t outLength);
};

#endif
