/*
 * Looks up the SDP text of a frame rate and builds a channel-group list greedily, largest group
 * first.
 */
#include "vyxqrx4/src/st2110/qrx4sdprate.h"

namespace {

// Indexed by the enum's numeric value, so the order must follow QRX4FrameRate.
const char* const kSdpRates[] = {"00", "60", "60000/1001", "30", "30000/1001", "25", "24", "24000/1001",
                                 "50", "48", "48000/1001", "120", "120000/1001", "15", "15000/1001"};

}  // namespace

std::string QRX4FrameRateToSdpRate(QRX4FrameRate rate) {
    if (uint32_t(rate) < sizeof(kSdpRates) / sizeof(kSdpRates[0]))
        return kSdpRates[rate];
    return "00";
}

std::string QRX4SdpChannelGroups(uint32_t channels) {
    std::string groups;
    auto add = [&groups](const char* group) {
        if (!groups.empty())
            groups += ",";
        groups += group;
    };
    for (uint32_t i = 0; i < channels / 4; ++i)
        add("SGRP");
    // 7 channels give "SGRP,ST,M".
    if (channels % 4 >= 2)
        add("ST");
    if (channels % 2)
        add("M");
    return groups;
}
