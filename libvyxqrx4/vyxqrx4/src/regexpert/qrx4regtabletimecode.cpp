// Table steps of the VPID, timecode and SDI-error registers.
// Their rows are not in this tree yet: each step runs empty in its place in the order.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

void AddVPIDRegisters(RegisterExpert&) {}

void AddTimecodeRegisters(RegisterExpert&) {}

void AddSDIErrorRegisters(RegisterExpert&) {}
