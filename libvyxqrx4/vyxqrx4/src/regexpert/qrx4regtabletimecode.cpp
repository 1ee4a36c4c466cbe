// Table steps of the VPID, timecode and SDI-error registers. VPID and
// timecode registers lie below 512 and keep the name table's names; the SDI
// receive-error blocks are named here.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <iterator>
#include <string>

#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"

namespace {

const uint32_t RW = RegisterReadWrite;
const uint32_t RO = RegisterReadOnly;

// Payload identifiers A and B of SDI input and output n.
const uint32_t kInputVPIDRegs[8][2] = {{188, 189}, {238, 239}, {306, 307}, {308, 309},
                                       {410, 411}, {412, 413}, {421, 422}, {430, 431}};
const uint32_t kOutputVPIDRegs[8][2] = {{234, 235}, {236, 237}, {271, 272}, {276, 277},
                                        {338, 339}, {414, 415}, {423, 424}, {432, 433}};

const uint32_t kFreeRunningClockLow = 2112;

enum class ErrDec { Status, Count, Default };
struct SDIErrorField {
    const char* name;
    ErrDec decoder;
    uint32_t access;
};
const SDIErrorField kSDIErrorFields[6] = {
    {"Status", ErrDec::Status, RW},          {"CRCErrorCount", ErrDec::Count, RW},
    {"FrameCountLow", ErrDec::Default, RW},  {"FrameCountHigh", ErrDec::Default, RW},
    {"FrameRefCountLow", ErrDec::Default, RO}, {"FrameRefCountHigh", ErrDec::Default, RO},
};

}  // namespace

void AddVPIDRegisters(RegisterExpert& e) {
    for (uint32_t n = 0; n < 8; ++n) {
        const char* channel = RegisterExpert::ChannelRegClasses[n];
        for (uint32_t reg : kInputVPIDRegs[n])
            e.AddRegister(reg, std::string(), &e.mDecodeInputVPID, RO, kRegClass_VPID, kRegClass_Input, channel);
        // SDI output 2's identifiers are filed under channel 1.
        const char* outputChannel = n == 1 ? kRegClass_Channel1 : channel;
        for (uint32_t reg : kOutputVPIDRegs[n])
            e.AddRegister(reg, std::string(), &e.mDecodeOutputVPID, RW, kRegClass_VPID, kRegClass_Output,
                          outputChannel);
    }
}

void AddTimecodeRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    const RegisterExpert::Decoder* const dbb = &e.mDecodeRP188InOutDBB;
    const char* const tc = kRegClass_Timecode;
    const QRX4RegTableRow first[] = {
        {29, nullptr, dbb, RW, {tc, kRegClass_Channel1}},
        {30, nullptr, base, RW, {tc, kRegClass_Channel1}},
        {31, nullptr, base, RW, {tc, kRegClass_Channel1}},
        {64, nullptr, dbb, RW, {tc, kRegClass_Channel2}},
        {65, nullptr, base, RW, {tc, kRegClass_Channel2}},
        {66, nullptr, base, RW, {tc, kRegClass_Channel2}},
        {110, nullptr, base, RW, {tc, kRegClass_Channel1, kRegClass_Output}},
        {111, nullptr, base, RW, {tc, kRegClass_Channel1, kRegClass_Output}},
        {112, nullptr, base, RW, {tc, kRegClass_Channel1, kRegClass_Input}},
        {113, nullptr, base, RW, {tc, kRegClass_Channel1, kRegClass_Input}},
    };
    AddRegTableRows(e, first, std::size(first));
    // Second RP188 words of channel n: 200 + 2n and 201 + 2n.
    for (uint32_t n = 1; n <= 8; ++n) {
        e.AddRegister(200 + 2 * n, std::string(), base, RW, tc, RegisterExpert::ChannelRegClasses[n - 1]);
        e.AddRegister(201 + 2 * n, std::string(), base, RW, tc, RegisterExpert::ChannelRegClasses[n - 1]);
    }
    const QRX4RegTableRow rest[] = {
        {233, nullptr, &e.mDecodeLTCStatusControlReg, RW, {tc}},
        {252, nullptr, base, RW, {tc, kRegClass_Channel2}},
        {253, nullptr, base, RW, {tc, kRegClass_Channel2}},
        {254, nullptr, base, RO, {tc}},
        {255, nullptr, base, RO, {tc}},
        {268, nullptr, dbb, RW, {tc, kRegClass_Channel3}},
        {269, nullptr, base, RW, {tc, kRegClass_Channel3}},
        {270, nullptr, base, RW, {tc, kRegClass_Channel3}},
        {273, nullptr, dbb, RW, {tc, kRegClass_Channel4}},
        {274, nullptr, base, RW, {tc, kRegClass_Channel4}},
        {275, nullptr, base, RW, {tc, kRegClass_Channel4}},
        {316, nullptr, base, RW, {tc, kRegClass_Channel3}},
        {317, nullptr, base, RW, {tc, kRegClass_Channel3}},
        {318, nullptr, base, RW, {tc, kRegClass_Channel4}},
        {319, nullptr, base, RW, {tc, kRegClass_Channel4}},
        {340, nullptr, base, RW, {tc, kRegClass_Channel5}},
        {341, nullptr, base, RW, {tc, kRegClass_Channel5}},
        {342, nullptr, dbb, RW, {tc, kRegClass_Channel5}},
        {344, nullptr, base, RW, {tc, kRegClass_Channel5}},
        {345, nullptr, base, RW, {tc, kRegClass_Channel5}},
        {416, nullptr, base, RW, {tc, kRegClass_Channel6}},
        {417, nullptr, base, RW, {tc, kRegClass_Channel6}},
        {418, nullptr, dbb, RW, {tc, kRegClass_Channel6}},
        {419, nullptr, base, RW, {tc, kRegClass_Channel6}},
        {420, nullptr, base, RW, {tc, kRegClass_Channel6}},
        {425, nullptr, base, RW, {tc, kRegClass_Channel7}},
        {426, nullptr, base, RW, {tc, kRegClass_Channel7}},
        {427, nullptr, dbb, RW, {tc, kRegClass_Channel7}},
        {428, nullptr, base, RW, {tc, kRegClass_Channel7}},
        {429, nullptr, base, RW, {tc, kRegClass_Channel7}},
        {434, nullptr, base, RW, {tc, kRegClass_Channel8}},
        {435, nullptr, base, RW, {tc, kRegClass_Channel8}},
        {436, nullptr, dbb, RW, {tc, kRegClass_Channel8}},
        {437, nullptr, base, RW, {tc, kRegClass_Channel8}},
        {438, nullptr, base, RW, {tc, kRegClass_Channel8}},
    };
    AddRegTableRows(e, rest, std::size(rest));
}

void AddSDIErrorRegisters(RegisterExpert& e) {
    for (uint32_t n = 1; n <= 8; ++n) {
        const std::string prefix = "kRegRXSDI" + std::to_string(n);
        for (uint32_t k = 0; k < std::size(kSDIErrorFields); ++k) {
            const SDIErrorField& f = kSDIErrorFields[k];
            const RegisterExpert::Decoder* decoder = &e.mDefaultDecoder;
            if (f.decoder == ErrDec::Status)
                decoder = &e.mDecodeSDIErrorStatus;
            else if (f.decoder == ErrDec::Count)
                decoder = &e.mDecodeSDIErrorCount;
            e.AddRegister(QRX4SDIReceiverStatusReg(n - 1) + k, prefix + f.name, decoder, f.access,
                          kRegClass_SDIError, RegisterExpert::ChannelRegClasses[n - 1], kRegClass_Input);
        }
    }
    e.AddRegister(kFreeRunningClockLow, "kRegRXSDIFreeRunningClockLow", &e.mDefaultDecoder, RO, kRegClass_SDIError);
    e.AddRegister(kFreeRunningClockLow + 1, "kRegRXSDIFreeRunningClockHigh", &e.mDefaultDecoder, RO,
                  kRegClass_SDIError);
}
