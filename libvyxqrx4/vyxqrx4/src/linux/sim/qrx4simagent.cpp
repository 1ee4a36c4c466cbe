/*
 * Keeps one card's every-frame task register and its agentRunning field at the same 1 or 0.
 */
#include "vyxqrx4/src/linux/sim/qrx4simagent.h"

#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

void QRX4SimSetAgent(QRX4SimCardState* state, bool on)
{
    QRX4SimCard(state).Poke(kVRegEveryFrameTaskFilter, on ? 1 : 0);
    state->faults.agentRunning = on ? 1 : 0;
}
