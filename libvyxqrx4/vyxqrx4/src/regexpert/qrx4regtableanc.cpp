// Table steps of the ancillary inserters and extractors and the aux extractors.
// Their rows are not in this tree yet: each step runs empty in its place in the order.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

void AddAncInsertExtractRegisters(RegisterExpert&) {}

void AddAuxExtractRegisters(RegisterExpert&) {}
