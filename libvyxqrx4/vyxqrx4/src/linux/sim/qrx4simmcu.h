#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMMCU_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMMCU_H

#include <cstdint>
#include <string>
#include <vector>

struct QRX4SimCardState;

// The IP card's microcontroller behind the mailbox FIFOs. It assembles
// request frames (0xFFFFFFFF, sequence, N, N text words, first byte in bits
// 0-7) from the transmit FIFO, restarting on every 0xFFFFFFFF word, answers
// the text commands by position and queues the reply frame with the
// request's sequence number. Faults make it answer wrongly on demand. Every
// call expects the card's lock to be held, as QRX4SimCard does.
class QRX4SimMcu {
public:
    explicit QRX4SimMcu(QRX4SimCardState* state) : fState(state) {}

    // Read side: a delayed reply becomes visible once due; the frozen PTP
    // clock answers its two registers. True when the read was answered here.
    bool Read(uint32_t reg, uint32_t& outValue);
    // The transmit FIFO reports full (and takes nothing) while this is true.
    bool TransmitFull() const;
    // A word was taken by the transmit FIFO: assemble and handle frames.
    void TransmitWordTaken();

    // The answer to one request text, as the microcontroller gives it (no faults).
    std::string Answer(const std::string& request);

    // Handled command texts, oldest first.
    std::vector<std::string> CommandLog() const;

    // The control tool's "mcu" commands; 0 done, 2 bad arguments.
    static int Control(QRX4SimCardState* state, const std::vector<std::string>& args, std::string& output);
    // Drops every fault and override (the tool's "fault clear").
    void ClearFaults();

private:
    QRX4SimCardState* fState;

    void HandleFrame(uint32_t sequence, const uint32_t* words, uint32_t count);
    void QueueReply(uint32_t sequence, const std::string& text, uint32_t command);
    void PushWords(const uint32_t* words, uint32_t count);
    void ReleaseDueReply();
};

#endif
