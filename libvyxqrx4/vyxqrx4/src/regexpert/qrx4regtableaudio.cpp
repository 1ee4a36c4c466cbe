// Table steps of the audio and breakout-box registers.
// Their rows are not in this tree yet: each step runs empty in its place in the order.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

void AddAudioRegisters(RegisterExpert&) {}

void AddBOBRegisters(RegisterExpert&) {}
