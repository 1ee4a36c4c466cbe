// The virtual-register table step.
// Its rows are not in this tree yet: the step runs empty in its place in the order.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

void RegisterExpert::SetupVirtualRegisters() {}
