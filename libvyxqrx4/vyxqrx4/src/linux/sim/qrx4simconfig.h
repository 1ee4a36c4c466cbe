#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMCONFIG_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMCONFIG_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/linux/sim/qrx4simst2110.h"

// One simulated card as the configuration file describes it.
struct QRX4SimCardConfig {
    uint32_t deviceId = uint32_t(DEVICE_ID_OVRAIP_2110);
    std::string serial = "1A234567";
    uint32_t driverVersion = 0x04410129;  // 17.1.0.297
    std::string instanceId;               // made up from the index when empty
    uint32_t presentAfterMs = 0;
    uint32_t readyAfterMs = 0;
    double frameRateHz = 50.0;
    int64_t taiOffsetNs = 0;
    bool agentRunning = false;
    uint32_t everyFrameTaskMode = 0;
    uint32_t defaultVideoFormat = 0;
    uint64_t frameMemoryBytes = 0;  // 0: the model's ("frameMemoryMB")
    struct Link {
        std::string ip, mask, gateway, mac;
        bool up = true;
    } links[2];
    uint32_t ptpDomain = 0;
    std::string ptpClockIdentity;  // 32 hexadecimal digits, bytes 0-15
    uint32_t ptpStatus = 0;
    uint32_t txVideoFormats = 0;  // 0x4001D, one byte per video stream
    uint32_t videoSamples = 0;    // 0x4000F
    QRX4SimSt2110Config st2110;  // microcontroller and initial transmit streams
    // Any further register: number, value (applied last, so it wins).
    std::vector<std::pair<uint32_t, uint32_t>> registers;
};

struct QRX4SimConfig {
    // Empty: state lives in this process only. Relative: Load takes it from the
    // configuration file's folder (LoadText leaves it to the working folder).
    std::string stateFile;
    std::vector<QRX4SimCardConfig> cards;
    uint64_t hash = 0;      // of the file text: a changed file starts the cards afresh
    // Members a card needs that are missing (an ST 2110 card's "links"): the card runs on
    // their defaults, and the driver says so.
    std::vector<std::string> missing;

    static const uint64_t kMaxFileBytes = 256 * 1024;

    // False with a reason when the file is missing, not a regular file of at most
    // kMaxFileBytes, or malformed: not JSON, a member of another type or out of range (the
    // reason names it).
    static bool Load(const std::string& path, QRX4SimConfig& out, std::string& error);
    static bool LoadText(const std::string& text, QRX4SimConfig& out, std::string& error);
};

#endif
