// Table steps of the VPID, timecode and SDI-error registers. VPID and
// timecode registers lie below 512 and keep the name table's names; the SDI
// receive-error blocks are named here.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <iterator>
#include <string>

#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t RW = RegisterReadWrite;
const uint32_t RO = RegisterReadOnly;

// Payload identifiers A and B of SDI input and output n.
const uint32_t kInputVPIDRegs[8][2] = {
    {kRegSDIIn1VPIDA, kRegSDIIn1VPIDB}, {kRegSDIIn2VPIDA, kRegSDIIn2VPIDB}, {kRegSDIIn3VPIDA, kRegSDIIn3VPIDB},
    {kRegSDIIn4VPIDA, kRegSDIIn4VPIDB}, {kRegSDIIn5VPIDA, kRegSDIIn5VPIDB}, {kRegSDIIn6VPIDA, kRegSDIIn6VPIDB},
    {kRegSDIIn7VPIDA, kRegSDIIn7VPIDB}, {kRegSDIIn8VPIDA, kRegSDIIn8VPIDB},
};
// Row n, counted from 0, belongs to SDI output n + 1, the same indexing as the input table, so one
// loop can walk both.
const uint32_t kOutputVPIDRegs[8][2] = {
    {kRegSDIOut1VPIDA, kRegSDIOut1VPIDB}, {kRegSDIOut2VPIDA, kRegSDIOut2VPIDB}, {kRegSDIOut3VPIDA, kRegSDIOut3VPIDB},
    {kRegSDIOut4VPIDA, kRegSDIOut4VPIDB}, {kRegSDIOut5VPIDA, kRegSDIOut5VPIDB}, {kRegSDIOut6VPIDA, kRegSDIOut6VPIDB},
    {kRegSDIOut7VPIDA, kRegSDIOut7VPIDB}, {kRegSDIOut8VPIDA, kRegSDIOut8VPIDB},
};

// Kinds of decoder for the error fields, kept apart from the decoders themselves because those
// belong to a RegisterExpert object and are not available to a constant table.
enum class ErrDec { Status, Count, Default };
// Describes one register of a receiver's block; its place in kSDIErrorFields is its offset from
// the receiver's status register.
struct SDIErrorField {
    const char* name;
    ErrDec decoder;
    // Held per field because a block mixes both kinds: the two frame reference counts are
    // read-only and the other four registers can be written.
    uint32_t access;
};
// The order is the register order, so Status must stay first and a new field belongs at the offset
// it really has. FrameRefCountLow, for example, is at offset 4.
const SDIErrorField kSDIErrorFields[6] = {
    {"Status", ErrDec::Status, RW},          {"CRCErrorCount", ErrDec::Count, RW},
    {"FrameCountLow", ErrDec::Default, RW},  {"FrameCountHigh", ErrDec::Default, RW},
    {"FrameRefCountLow", ErrDec::Default, RO}, {"FrameRefCountHigh", ErrDec::Default, RO},
};

}  // namespace

// Adds 32 registers, two identifiers for each of eight inputs and eight outputs. Inputs are
// read-only because they report what is received, while outputs can be written.
void AddVPIDRegisters(RegisterExpert& e) {
    for (uint32_t n = 0; n < 8; ++n) {
        const char* channel = RegisterExpert::ChannelRegClasses[n];
        // Each table row is an array of two, so the loop visits identifier A and then B.
        for (uint32_t reg : kInputVPIDRegs[n])
            e.AddRegister(reg, std::string(), &e.mDecodeInputVPID, RO, kRegClass_VPID, kRegClass_Input, channel);
        // SDI output 2's identifiers are filed under channel 1.
        const char* outputChannel = n == 1 ? kRegClass_Channel1 : channel;
        for (uint32_t reg : kOutputVPIDRegs[n])
            e.AddRegister(reg, std::string(), &e.mDecodeOutputVPID, RW, kRegClass_VPID, kRegClass_Output,
                          outputChannel);
    }
}

// Registers in three stages: the channel 1 and 2 words with the first LTC set, the second RP188
// words computed by stride, and the remaining registers. The timecode class comes first in every
// row, followed by the channel and in some cases a direction.
void AddTimecodeRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    // Shared by the DBB registers of all eight channels; the words holding the timecode bits use
    // the default decoder.
    const RegisterExpert::Decoder* const dbb = &e.mDecodeRP188InOutDBB;
    const char* const tc = kRegClass_Timecode;
    // Only the LTC rows here carry a direction: embedded LTC is filed as output and analog LTC as
    // input, both under channel 1.
    const QRX4RegTableRow first[] = {
        {kRegRP188InOut1DBB, nullptr, dbb, RW, {tc, kRegClass_Channel1}},
        {kRegRP188InOut1Bits0_31, nullptr, base, RW, {tc, kRegClass_Channel1}},
        {kRegRP188InOut1Bits32_63, nullptr, base, RW, {tc, kRegClass_Channel1}},
        {kRegRP188InOut2DBB, nullptr, dbb, RW, {tc, kRegClass_Channel2}},
        {kRegRP188InOut2Bits0_31, nullptr, base, RW, {tc, kRegClass_Channel2}},
        {kRegRP188InOut2Bits32_63, nullptr, base, RW, {tc, kRegClass_Channel2}},
        {kRegLTCEmbeddedBits0_31, nullptr, base, RW, {tc, kRegClass_Channel1, kRegClass_Output}},
        {kRegLTCEmbeddedBits32_63, nullptr, base, RW, {tc, kRegClass_Channel1, kRegClass_Output}},
        {kRegLTCAnalogBits0_31, nullptr, base, RW, {tc, kRegClass_Channel1, kRegClass_Input}},
        {kRegLTCAnalogBits32_63, nullptr, base, RW, {tc, kRegClass_Channel1, kRegClass_Input}},
    };
    AddRegTableRows(e, first, std::size(first));
    // Second RP188 words of each channel.
    for (uint32_t n = 0; n < 8; ++n) {
        // The offset is zero for channel 1 and three strides for channel 4. Both words of a
        // channel move by the same amount, which requires the second words of all channels to be
        // evenly spaced.
        const uint32_t stride = kRegRP188Words2Stride * n;
        e.AddRegister(kRegRP188InOut1Bits0_31_2 + stride, std::string(), base, RW, tc,
                      RegisterExpert::ChannelRegClasses[n]);
        e.AddRegister(kRegRP188InOut1Bits32_63_2 + stride, std::string(), base, RW, tc,
                      RegisterExpert::ChannelRegClasses[n]);
    }
    // The rows are not uniform, so copying one channel's group for another needs care. The second
    // analog LTC words are read-only and have no channel class, while the first analog words above
    // are writable and belong to channel 1. Within a group, channels 3 and 4 list the DBB register
    // first and channels 5 to 8 list it after the two RP188 words; each row names its own
    // register, so that order does not change the address.
    const QRX4RegTableRow rest[] = {
        {kRegLTCStatusControl, nullptr, &e.mDecodeLTCStatusControlReg, RW, {tc}},
        {kRegLTC2EmbeddedBits0_31, nullptr, base, RW, {tc, kRegClass_Channel2}},
        {kRegLTC2EmbeddedBits32_63, nullptr, base, RW, {tc, kRegClass_Channel2}},
        {kRegLTC2AnalogBits0_31, nullptr, base, RO, {tc}},
        {kRegLTC2AnalogBits32_63, nullptr, base, RO, {tc}},
        {kRegRP188InOut3DBB, nullptr, dbb, RW, {tc, kRegClass_Channel3}},
        {kRegRP188InOut3Bits0_31, nullptr, base, RW, {tc, kRegClass_Channel3}},
        {kRegRP188InOut3Bits32_63, nullptr, base, RW, {tc, kRegClass_Channel3}},
        {kRegRP188InOut4DBB, nullptr, dbb, RW, {tc, kRegClass_Channel4}},
        {kRegRP188InOut4Bits0_31, nullptr, base, RW, {tc, kRegClass_Channel4}},
        {kRegRP188InOut4Bits32_63, nullptr, base, RW, {tc, kRegClass_Channel4}},
        {kRegLTC3EmbeddedBits0_31, nullptr, base, RW, {tc, kRegClass_Channel3}},
        {kRegLTC3EmbeddedBits32_63, nullptr, base, RW, {tc, kRegClass_Channel3}},
        {kRegLTC4EmbeddedBits0_31, nullptr, base, RW, {tc, kRegClass_Channel4}},
        {kRegLTC4EmbeddedBits32_63, nullptr, base, RW, {tc, kRegClass_Channel4}},
        {kRegRP188InOut5Bits0_31, nullptr, base, RW, {tc, kRegClass_Channel5}},
        {kRegRP188InOut5Bits32_63, nullptr, base, RW, {tc, kRegClass_Channel5}},
        {kRegRP188InOut5DBB, nullptr, dbb, RW, {tc, kRegClass_Channel5}},
        {kRegLTC5EmbeddedBits0_31, nullptr, base, RW, {tc, kRegClass_Channel5}},
        {kRegLTC5EmbeddedBits32_63, nullptr, base, RW, {tc, kRegClass_Channel5}},
        {kRegRP188InOut6Bits0_31, nullptr, base, RW, {tc, kRegClass_Channel6}},
        {kRegRP188InOut6Bits32_63, nullptr, base, RW, {tc, kRegClass_Channel6}},
        {kRegRP188InOut6DBB, nullptr, dbb, RW, {tc, kRegClass_Channel6}},
        {kRegLTC6EmbeddedBits0_31, nullptr, base, RW, {tc, kRegClass_Channel6}},
        {kRegLTC6EmbeddedBits32_63, nullptr, base, RW, {tc, kRegClass_Channel6}},
        {kRegRP188InOut7Bits0_31, nullptr, base, RW, {tc, kRegClass_Channel7}},
        {kRegRP188InOut7Bits32_63, nullptr, base, RW, {tc, kRegClass_Channel7}},
        {kRegRP188InOut7DBB, nullptr, dbb, RW, {tc, kRegClass_Channel7}},
        {kRegLTC7EmbeddedBits0_31, nullptr, base, RW, {tc, kRegClass_Channel7}},
        {kRegLTC7EmbeddedBits32_63, nullptr, base, RW, {tc, kRegClass_Channel7}},
        {kRegRP188InOut8Bits0_31, nullptr, base, RW, {tc, kRegClass_Channel8}},
        {kRegRP188InOut8Bits32_63, nullptr, base, RW, {tc, kRegClass_Channel8}},
        {kRegRP188InOut8DBB, nullptr, dbb, RW, {tc, kRegClass_Channel8}},
        {kRegLTC8EmbeddedBits0_31, nullptr, base, RW, {tc, kRegClass_Channel8}},
        {kRegLTC8EmbeddedBits32_63, nullptr, base, RW, {tc, kRegClass_Channel8}},
    };
    AddRegTableRows(e, rest, std::size(rest));
}

// Adds 50 registers: six for each of eight receivers and the two halves of one free-running clock.
void AddSDIErrorRegisters(RegisterExpert& e) {
    // Counts from 1 for the sake of the name; the receiver lookup and the channel class both take
    // n - 1.
    for (uint32_t n = 1; n <= 8; ++n) {
        const std::string prefix = "kRegRXSDI" + std::to_string(n);
        for (uint32_t k = 0; k < std::size(kSDIErrorFields); ++k) {
            const SDIErrorField& f = kSDIErrorFields[k];
            // Starting from the default decoder means ErrDec::Default needs no branch of its own,
            // and a kind added without a branch would also end up here.
            const RegisterExpert::Decoder* decoder = &e.mDefaultDecoder;
            if (f.decoder == ErrDec::Status)
                decoder = &e.mDecodeSDIErrorStatus;
            else if (f.decoder == ErrDec::Count)
                decoder = &e.mDecodeSDIErrorCount;
            // For receiver 3 and k = 1 this gives QRX4SDIReceiverStatusReg(2) + 1, named
            // kRegRXSDI3CRCErrorCount, with the count decoder. The six fields must therefore
            // directly follow one another from the status register on.
            e.AddRegister(QRX4SDIReceiverStatusReg(n - 1) + k, prefix + f.name, decoder, f.access,
                          kRegClass_SDIError, RegisterExpert::ChannelRegClasses[n - 1], kRegClass_Input);
        }
    }
    // The clock exists once and not per receiver, so its two registers stand outside the loop and
    // have neither a channel nor an input class.
    e.AddRegister(kRegRXSDIFreeRunningClockLow, "kRegRXSDIFreeRunningClockLow", &e.mDefaultDecoder, RO,
                  kRegClass_SDIError);
    e.AddRegister(kRegRXSDIFreeRunningClockHigh, "kRegRXSDIFreeRunningClockHigh", &e.mDefaultDecoder, RO,
                  kRegClass_SDIError);
}
