#include "vyxqrx4/src/linux/sim/qrx4simagent.h"

#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"

namespace {
const uint32_t kVRegEveryFrameTaskMode = 10270;
}  // namespace

void QRX4SimSetAgent(QRX4SimCardState* state, bool on)
{
    QRX4SimCard(state).Poke(kVRegEveryFrameTaskMode, on ? 1 : 0);
    state->faults.agentRunning = on ? 1 : 0;
}
