#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMAGENT_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMAGENT_H

struct QRX4SimCardState;

// The stand-in for the maker's agent service on the host: while on, the card's every-frame
// task mode is 1 and its heartbeat (kVRegAgentCheck) advances every 500 ms, as the
// agent keeps it. It applies no device settings. The caller holds the card's lock.
void QRX4SimSetAgent(QRX4SimCardState* state, bool on);

#endif
