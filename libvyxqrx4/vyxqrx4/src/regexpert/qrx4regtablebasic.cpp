// The basic registers' table step: global and channel control, frame
// pointers, identity, interrupts, input status and a few service registers.
// Registers below 512 keep the name table's names; this step runs first, so its
// decoders stand against every later table's.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <iterator>

#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t RW = RegisterReadWrite;
const uint32_t RO = RegisterReadOnly;
const char* const kChannel = kRegTableChannelClass;
// The position decides the channel: entry 0 gets the class of channel 1 and entry 1 that of
// channel 2. The count of 2 given to AddChannelRows has to match this array.
const uint32_t kControlExtendedRegs[2] = {kRegCh1ControlExtended, kRegCh2ControlExtended};

}  // namespace

// Registers the three global controls, then the per-channel arrays, then the single registers that
// need their own mix of classes. Since this step comes before the other tables, a register added
// here also settles which decoder it has when a later table lists it again.
void AddBasicRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    const QRX4RegTableRow global[] = {
        {kRegGlobalControl, nullptr, &e.mDecodeGlobalControlReg, RW, {kRegClass_Channel1}},
        {kRegGlobalControl2, nullptr, &e.mDecodeGlobalControl2, RW, {kRegClass_Channel1}},
        {kRegGlobalControl3, nullptr, &e.mDecodeGlobalControl3, RW, {kRegClass_Channel1}},
    };
    // The per-channel global controls that follow skip the first array entry. With seven entries
    // and a first channel of 2, index 0 takes ChannelRegClasses[1] and index 6 takes
    // ChannelRegClasses[7], so registers and channels stay in step.
    AddRegTableRows(e, global, std::size(global));
    // Channel 1's global control is register 0, defined above.
    AddChannelRows(e, kQRX4GlobalControlRegs + 1, 7, {0, nullptr, &e.mDecodeGlobalControlChanReg, RW, {kChannel}}, 2);
    // The array reaches AddChannelRows as a bare pointer, so the count is not checked against its
    // length. A number larger than the array would read past its end.
    AddChannelRows(e, kQRX4ChannelControlRegs, 8, {0, nullptr, &e.mDecodeChannelControlReg, RW, {kChannel}});
    AddChannelRows(e, kQRX4PCIAccessFrameRegs, 8, {0, nullptr, base, RW, {kChannel}});
    // The direction class comes before the channel class here and in the output steps below,
    // whereas the audio steps put the channel first. The order in the row is the order in which
    // the classes are passed on.
    AddChannelRows(e, kQRX4InputFrameRegs, 8, {0, nullptr, base, RW, {kRegClass_Input, kChannel}});
    AddChannelRows(e, kQRX4OutputFrameRegs, 8, {0, nullptr, base, RW, {kRegClass_Output, kChannel}});
    AddChannelRows(e, kQRX4SDIOutputControlRegs, 8,
                   {0, nullptr, &e.mDecodeSDIOutputControl, RW, {kRegClass_Output, kChannel}});
    AddChannelRows(e, kControlExtendedRegs, 2, {0, nullptr, &e.mDecodeChannelControlExtReg, RW, {kChannel}});

    // Registers shared by several channels list each channel as a class of its own. The split
    // differs between pairs: the interrupt controls divide into channels 1 to 4 and 5 to 8, but
    // the status registers into 1 and 2 and then 3 to 8. The transmit control row uses all eight
    // slots, the most a row can hold; a ninth class would not compile. Classes must be listed
    // without gaps after the third slot, because the first null there ends the list.
    const QRX4RegTableRow rows[] = {
        {kRegBoardID, nullptr, &e.mDecodeBoardID, RO, {kRegClass_Info}},
        {kRegFirmwareUserID, nullptr, &e.mDecodeFWUserID, RO, {kRegClass_Info}},
        {kRegCanDoStatus, nullptr, &e.mDecodeCanDoStatus, RO, {kRegClass_Info}},
        {kRegBitfileDate, nullptr, &e.mDecodeBitfileDateTime, RO, {kRegClass_Info}},
        {kRegBitfileTime, nullptr, &e.mDecodeBitfileDateTime, RO, {kRegClass_Info}},
        {kRegCPLDVersion, nullptr, &e.mDecodeCPLDVersion, RO, {kRegClass_Info}},
        {kRegVidIntControl, nullptr, &e.mDecodeVidIntControl, RW,
         {kRegClass_Interrupt, kRegClass_Channel1, kRegClass_Channel2, kRegClass_Channel3, kRegClass_Channel4}},
        {kRegStatus, nullptr, &e.mDecodeStatusReg, RW,
         {kRegClass_Interrupt, kRegClass_Channel1, kRegClass_Channel2, kRegClass_Timecode}},
        {kRegVidIntControl2, nullptr, &e.mDecodeVidIntControl2, RW,
         {kRegClass_Interrupt, kRegClass_Channel5, kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8}},
        {kRegStatus2, nullptr, &e.mDecodeStatus2Reg, RW,
         {kRegClass_Interrupt, kRegClass_Channel3, kRegClass_Channel4, kRegClass_Channel5, kRegClass_Channel6,
          kRegClass_Channel7, kRegClass_Channel8}},
        {kRegInputStatus, nullptr, &e.mDecodeInputStatusReg, RO,
         {kRegClass_Input, kRegClass_Channel1, kRegClass_Channel2, kRegClass_Audio}},
        {kRegSDIInput3GStatus, nullptr, &e.mDecodeSDIInputStatusReg, RW,
         {kRegClass_Input, kRegClass_Channel1, kRegClass_Channel2}},
        {kRegSDIInput3GStatus2, nullptr, &e.mDecodeSDIInputStatusReg, RW,
         {kRegClass_Input, kRegClass_Channel3, kRegClass_Channel4}},
        {kRegSDI5678Input3GStatus, nullptr, &e.mDecodeSDIInputStatusReg, RW,
         {kRegClass_Input, kRegClass_Channel5, kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8}},
        {kRegInputStatus2, nullptr, &e.mDecodeSDIInputStatus2Reg, RO,
         {kRegClass_Input, kRegClass_Channel3, kRegClass_Channel4}},
        {kRegInput56Status, nullptr, &e.mDecodeSDIInputStatus2Reg, RO,
         {kRegClass_Input, kRegClass_Channel5, kRegClass_Channel6}},
        {kRegInput78Status, nullptr, &e.mDecodeSDIInputStatus2Reg, RO,
         {kRegClass_Input, kRegClass_Channel7, kRegClass_Channel8}},
        {kRegWZ1ReferenceSelect, nullptr, &e.mDecodeWZ1RefSelectReg, RW, {kRegClass_Input, kRegClass_Timecode}},
        {kRegSysmonVccIntDieTemp, nullptr, &e.mDecodeSysmonVccIntDieTemp, RO, {}},
        {kRegSDITransmitControl, nullptr, &e.mDecodeSDITransmitCtrl, RW,
         {kRegClass_Channel1, kRegClass_Channel2, kRegClass_Channel3, kRegClass_Channel4, kRegClass_Channel5,
          kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8}},
        {kRegConversionControl, nullptr, &e.mDecodeConversionCtrl, RW, {kRegClass_Channel1, kRegClass_Channel2}},
        {kRegSDIWatchdogControlStatus, nullptr, &e.mDecodeRelayCtrlStat, RW, {}},
        {kRegSDIWatchdogTimeout, nullptr, &e.mDecodeWatchdogTimeout, RW, {}},
        {kRegSDIWatchdogKick1, nullptr, &e.mDecodeWatchdogKick, RW, {}},
        {kRegSDIWatchdogKick2, nullptr, &e.mDecodeWatchdogKick, RW, {}},
        // Far above the name table: named here.
        {kRegIDSwitch, "kRegIDSwitch", &e.mDecodeIDSwitchStatus, RW, {}},
        {kRegPWMFanControl, "kRegPWMFanControl", &e.mDecodePWMFanControl, RW, {}},
        {kRegPWMFanStatus, "kRegPWMFanStatus", &e.mDecodePWMFanMonitor, RW, {}},
    };
    // The row count is taken from the array itself, so a row can be added or removed without
    // touching this call. Rows are registered from top to bottom.
    AddRegTableRows(e, rows, std::size(rows));
}
