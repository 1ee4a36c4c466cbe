// Table steps of the multi-raster, mixer, LED and frame-store registers.
// Their rows are not in this tree yet: each step runs empty in its place in the order.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

void AddMRRegisters(RegisterExpert&) {}

void AddMixerRegisters(RegisterExpert&) {}

void AddLEDRegisters(RegisterExpert&) {}

void AddQRX6FrameStoreRegisters(RegisterExpert&) {}
