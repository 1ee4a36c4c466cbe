#ifndef VYXQRX4_SRC_ST2110_QRX4MCUCHANNEL_H
#define VYXQRX4_SRC_ST2110_QRX4MCUCHANNEL_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vyxqrx4/src/st2110/qrx4registermailbox.h"

// The microcontroller's text commands ("cmd=N,key=value,...") over the
// register mailbox, with replies read by position, and the few network-block
// registers the commands go with (link state, stream status bytes, PTP time,
// multicast filter entries). With register 0x40020 bit 2 clear every command
// succeeds at once without traffic. False (or 0) leaves the reason in the
// last error. Values that would change the meaning of a request (a comma, an
// address that is not a plain dotted quad) are refused before anything is sent.
class CQRX4McuChannel : public CQRX4RegisterMailbox {
public:
    static const uint32_t kSdpLimit = 3968;  // escaped SDP characters refused from here on

    explicit CQRX4McuChannel(CQRX4Card* card);

    // Command 13, under the mailbox lock. Stores each key up to the first
    // missing one; false with 38 (refused or incomplete), 23 (malformed), 21
    // (exchange failed) or 22 (lock refused).
    bool GetLLDPNeighbors(std::string& outChassisId0, std::string& outPortId0, std::string& outChassisId1,
                          std::string& outPortId1);
    // Command 12, under the mailbox lock.
    bool SendLLDPSystemName(const std::string& name);
    // Command 4: start resolving the address on the link (0 or 1).
    bool SendAddressCommand(const std::string& address, uint32_t link);
    // Command 3: 1 with the hardware address text; 0 on failure; any other
    // value means "not yet" (the "state" of a FAIL reply; a FAIL reply whose
    // state reads 1 gives -1: a refusal never counts as resolved).
    int32_t QueryAddressState(const std::string& address, uint32_t link, uint32_t stream, std::string& outMac);
    // Command 8, under the mailbox lock, with every comma of the SDP sent as "&comma;".
    bool PushSDP(const std::string& fileName, const std::string& sdpText);

    // Commands 4 and 3 under the mailbox lock, up to 30 attempts two frames apart.
    bool WaitForAddressReady(const std::string& address, uint32_t link, uint32_t stream, std::string& outMac);

    // True when the element begins with key and "="; the value is the rest.
    static bool GetReplyValue(const std::string& element, const std::string& key, std::string& outValue);
    // Splits at every comma; adjacent commas give an empty element, a final
    // comma adds none.
    static void SplitReply(const std::string& replyText, std::vector<std::string>& outElements);

    // Bit 30 of 0x4001A for link 0, bit 31 for any other; false when the read fails.
    bool IsSfpActive(uint32_t link);
    // Byte index (0-3) of register 0x4001D; false for an index above 3.
    bool GetStreamStatusByte(uint32_t index, uint8_t& outValue);
    bool SetStreamStatusByte(uint32_t index, uint8_t value);
    // The card's PTP time in ns, read high, low, high so a carry between the
    // two halves is never seen.
    uint64_t ReadPTPTime();

    // Multicast filter entry of receive stream 0-11 on link 0-1; addresses in
    // host order. False with 1, nothing written, for any other link or stream.
    bool SetMulticastEntry(uint32_t link, uint32_t stream, uint32_t groupAddress, uint32_t sourceAddress,
                           bool active);
    bool ClearMulticastEntry(uint32_t link, uint32_t stream);
    bool SetMulticastEntryActive(uint32_t link, uint32_t stream, bool active);

private:
    typedef std::vector<std::pair<std::string, std::string>> Arguments;

    bool HasMcu();
    // The address as it goes into a command: a plain dotted quad, rebuilt
    // from its value; false with 39.
    bool AddressArgument(const std::string& address, std::string& out);
    // Builds the request into the request buffer; false with 39 or 27.
    bool FormatRequest(uint32_t command, const Arguments& arguments);
    // Sends the request and splits the reply; false with the mailbox's code.
    bool Exchange(uint32_t timeoutMs, std::vector<std::string>& outElements);
    // Element 0 is "status=OK" (1) or "status=FAIL" (0); -1 otherwise.
    static int ReplyStatus(const std::vector<std::string>& elements);
    void CopyErrorText(const std::vector<std::string>& elements);
    enum Reply { kReplyFailed, kReplyRefused, kReplyOk };
    // Exchange and the status check every command shares: kReplyOk for "OK";
    // kReplyRefused (26, the card's error text kept) for a FAIL of at least
    // `minRefusalElements` elements; kReplyFailed with 23 for any other reply
    // and, without one, with `noReplyError` (kQRX4ErrNone: the mailbox's code).
    Reply CheckedExchange(uint32_t timeoutMs, size_t minRefusalElements, int32_t noReplyError,
                          std::vector<std::string>& outElements);
    bool ReadReg(uint32_t reg, uint32_t& outValue);
    uint32_t MulticastEntry(uint32_t link, uint32_t stream) const;
};

#endif
