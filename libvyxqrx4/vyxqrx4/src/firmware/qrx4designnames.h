#ifndef VYXQRX4_SRC_FIRMWARE_QRX4DESIGNNAMES_H
#define VYXQRX4_SRC_FIRMWARE_QRX4DESIGNNAMES_H

#include <cstdint>

// The FPGA design names that device builds write at the start of a bitfile's
// design text, and the extra alias names some flashes accept. The names in
// qrx4designnames.cpp are PLACEHOLDERS of this tree, not taken from any
// firmware build: a real bitfile matches a device only when its build wrote
// the same name.

struct QRX4DesignNameRow {
    uint32_t deviceID;
    const char* name;
};

const uint32_t kQRX4DesignNameCount = 62;
extern const QRX4DesignNameRow kQRX4DesignNames[kQRX4DesignNameCount];

// Aliases, by what they stand for. The pairs are one word in two case forms,
// the first all lower case.
enum QRX4DesignAlias : uint32_t {
    kAlias1Lower,
    kAlias1Capitals,
    kAlias2Lower,
    kAlias2Capitals,
    kAlias3Lower,
    kAlias3Capitals,
    kAlias4,
    kAlias5,
    kAlias6Lower,
    kAlias6Capitals,
    kAlias7,
    kAlias8,
    kAlias9,
    kQRX4DesignAliasCount
};
extern const char* const kQRX4DesignAliases[kQRX4DesignAliasCount];

#endif
