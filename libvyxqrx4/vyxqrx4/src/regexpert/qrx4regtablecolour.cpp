// Table steps of the DMA, colour-converter and clock-generator registers.
// Their rows are not in this tree yet: each step runs empty in its place in the order.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

void AddDMARegisters(RegisterExpert&) {}

void AddCSCRegisters(RegisterExpert&) {}

void AddCMWRegisters(RegisterExpert&) {}
