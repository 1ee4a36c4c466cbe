// Table steps of the multi-raster, mixer, LED and frame-store registers.
// The mixers lie below 512 and keep the name table's names; the others are
// named here. Mixer m serves channels 2m - 1 and 2m.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <iterator>
#include <string>

#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t RW = RegisterReadWrite;

// Offset within a frame-store block. It lies beyond the named fields, so the loop below tests for
// it separately, and the stride has to exceed 63 for the loop to reach it.
const uint32_t kFrameStoreInputSourceSelect = 63;

// Takes the array by reference with its length, so only an array of exactly four registers
// compiles. Here m counts from 0: index 2 is the third mixer and gets ChannelRegClasses[4] and
// [5], channels 5 and 6.
void AddMixerRows(RegisterExpert& e, const uint32_t (&regs)[4], const RegisterExpert::Decoder* decoder) {
    for (uint32_t m = 0; m < 4; ++m)
        e.AddRegister(regs[m], std::string(), decoder, RW, kRegClass_Mixer, RegisterExpert::ChannelRegClasses[2 * m],
                      RegisterExpert::ChannelRegClasses[2 * m + 1]);
}

}  // namespace

void AddMRRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    // No class is given here; the HDMI step later lists the four Q controls again with its own
    // classes, but not the other two registers.
    const QRX4RegTableRow rows[] = {
        {kRegMRQ1Control, "kRegMRQ1Control", base, RW, {}},   {kRegMRQ2Control, "kRegMRQ2Control", base, RW, {}},
        {kRegMRQ3Control, "kRegMRQ3Control", base, RW, {}},   {kRegMRQ4Control, "kRegMRQ4Control", base, RW, {}},
        {kRegMROutControl, "kRegMROutControl", base, RW, {}}, {kRegMRSupport, "kRegMRSupport", base, RW, {}},
    };
    AddRegTableRows(e, rows, std::size(rows));
}

void AddMixerRegisters(RegisterExpert& e) {
    AddMixerRows(e, kQRX4MixerControlRegs, &e.mDecodeVidProcControl);
    // The one split register belongs to channel 1 alone.
    e.AddRegister(kRegSplitControl, std::string(), &e.mDecodeSplitControl, RW, kRegClass_Mixer, kRegClass_Channel1);
    // Matte and coefficient registers use the same mixer-to-channel mapping as the controls and
    // differ only in decoder.
    AddMixerRows(e, kQRX4FlatMatteRegs, &e.mDecodeFlatMatteValue);
    AddMixerRows(e, kQRX4MixerCoefficientRegs, &e.mDefaultDecoder);
}

void AddLEDRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    const RegisterExpert::Decoder* const led = &e.mDecodeLEDControl;
    // The first four rows keep the default decoder, and the four that drive a connector's LED
    // share the LED decoder.
    const QRX4RegTableRow rows[] = {
        {kRegLEDReserved0, "kRegLEDReserved0", base, RW, {}},
        {kRegLEDClockDivide, "kRegLEDClockDivide", base, RW, {}},
        {kRegLEDReserved2, "kRegLEDReserved2", base, RW, {}},
        {kRegLEDReserved3, "kRegLEDReserved3", base, RW, {}},
        {kRegLEDSDI1Control, "kRegLEDSDI1Control", led, RW, {}},
        {kRegLEDSDI2Control, "kRegLEDSDI2Control", led, RW, {}},
        {kRegLEDHDMIInControl, "kRegLEDHDMIInControl", led, RW, {}},
        {kRegLEDHDMIOutControl, "kRegLEDHDMIOutControl", led, RW, {}},
    };
    AddRegTableRows(e, rows, std::size(rows));
}

// Offsets 0 to 22 have field names, 63 selects the input; the rest go by number.
void AddQRX6FrameStoreRegisters(RegisterExpert& e) {
    for (uint32_t n = 1; n <= 4; ++n) {
        // Store 2 begins one stride above the base. The inner loop covers a whole stride, so
        // consecutive stores neither overlap nor leave registers out.
        const uint32_t base = kRegQRX6FrameStoreBase + kRegQRX6FrameStoreStride * (n - 1);
        const std::string prefix = "kRegQRX6FS" + std::to_string(n) + "_";
        for (uint32_t k = 0; k < kRegQRX6FrameStoreStride; ++k) {
            // The limit follows the length of the name list, so a longer list widens both the
            // named and the decoded range.
            const bool named = k < std::size(RegisterExpert::QRX6FrameStoreFieldNames);
            const bool decoded = named || k == kFrameStoreInputSourceSelect;
            // The name list is read only when k is inside it. In store 2, offset 63 becomes
            // kRegQRX6FS2_InputSourceSelect, while an unnamed offset such as 40 becomes
            // kRegQRX6FS2_40 and keeps the default decoder.
            std::string field = named ? RegisterExpert::QRX6FrameStoreFieldNames[k]
                                      : k == kFrameStoreInputSourceSelect ? "InputSourceSelect" : std::to_string(k);
            e.AddRegister(base + k, prefix + field,
                          decoded ? static_cast<const RegisterExpert::Decoder*>(&e.mDecodeQRX6FSReg)
                                  : &e.mDefaultDecoder,
                          RW, kRegClass_QRX6FrameStore, RegisterExpert::ChannelRegClasses[n - 1]);
        }
    }
}
