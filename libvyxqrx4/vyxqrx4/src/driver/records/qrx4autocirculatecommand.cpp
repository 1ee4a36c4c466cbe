/*
 * Builds a command block from the given command and channel, with all other values zero and all
 * pointers null.
 */
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"

QRX4AutoCirculateCommand::QRX4AutoCirculateCommand(uint32_t cmd, uint32_t channel)
    : command(cmd), channelSpec(channel), lVal1(0), lVal2(0), lVal3(0), lVal4(0), lVal5(0), lVal6(0), bVal1(0),
      bVal2(0), bVal3(0), bVal4(0), bVal5(0), bVal6(0), bVal7(0), bVal8(0), pvVal1(nullptr), pvVal2(nullptr),
      pvVal3(nullptr), pvVal4(nullptr) {}
