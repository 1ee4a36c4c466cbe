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
const uint32_t kControlExtendedRegs[2] = {kRegCh1ControlExtended, kRegCh2ControlExtended};

}  // namespace

void AddBasicRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    const QRX4RegTableRow global[] = {
        {0, nullptr, &e.mDecodeGlobalControlReg, RW, {kRegClass_Channel1}},
        {267, nullptr, &e.mDecodeGlobalControl2, RW, {kRegClass_Channel1}},
        {108, nullptr, &e.mDecodeGlobalControl3, RW, {kRegClass_Channel1}},
    };
    AddRegTableRows(e, global, std::size(global));
    // Channel 1's global control is register 0, defined above.
    AddChannelRows(e, kQRX4GlobalControlRegs + 1, 7, {0, nullptr, &e.mDecodeGlobalControlChanReg, RW, {kChannel}}, 2);
    AddChannelRows(e, kQRX4ChannelControlRegs, 8, {0, nullptr, &e.mDecodeChannelControlReg, RW, {kChannel}});
    AddChannelRows(e, kQRX4PCIAccessFrameRegs, 8, {0, nullptr, base, RW, {kChannel}});
    AddChannelRows(e, kQRX4InputFrameRegs, 8, {0, nullptr, base, RW, {kRegClass_Input, kChannel}});
    AddChannelRows(e, kQRX4OutputFrameRegs, 8, {0, nullptr, base, RW, {kRegClass_Output, kChannel}});
    AddChannelRows(e, kQRX4SDIOutputControlRegs, 8,
                   {0, nullptr, &e.mDecodeSDIOutputControl, RW, {kRegClass_Output, kChannel}});
    AddChannelRows(e, kControlExtendedRegs, 2, {0, nullptr, &e.mDecodeChannelControlExtReg, RW, {kChannel}});

    const QRX4RegTableRow rows[] = {
        {50, nullptr, &e.mDecodeBoardID, RO, {kRegClass_Info}},
        {195, nullptr, &e.mDecodeFWUserID, RO, {kRegClass_Info}},
        {67, nullptr, &e.mDecodeCanDoStatus, RO, {kRegClass_Info}},
        {88, nullptr, &e.mDecodeBitfileDateTime, RO, {kRegClass_Info}},
        {89, nullptr, &e.mDecodeBitfileDateTime, RO, {kRegClass_Info}},
        {63, nullptr, &e.mDecodeCPLDVersion, RO, {kRegClass_Info}},
        {20, nullptr, &e.mDecodeVidIntControl, RW,
         {kRegClass_Interrupt, kRegClass_Channel1, kRegClass_Channel2, kRegClass_Channel3, kRegClass_Channel4}},
        {21, nullptr, &e.mDecodeStatusReg, RW,
         {kRegClass_Interrupt, kRegClass_Channel1, kRegClass_Channel2, kRegClass_Timecode}},
        {266, nullptr, &e.mDecodeVidIntControl2, RW,
         {kRegClass_Interrupt, kRegClass_Channel5, kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8}},
        {265, nullptr, &e.mDecodeStatus2Reg, RW,
         {kRegClass_Interrupt, kRegClass_Channel3, kRegClass_Channel4, kRegClass_Channel5, kRegClass_Channel6,
          kRegClass_Channel7, kRegClass_Channel8}},
        {22, nullptr, &e.mDecodeInputStatusReg, RO,
         {kRegClass_Input, kRegClass_Channel1, kRegClass_Channel2, kRegClass_Audio}},
        {232, nullptr, &e.mDecodeSDIInputStatusReg, RW, {kRegClass_Input, kRegClass_Channel1, kRegClass_Channel2}},
        {287, nullptr, &e.mDecodeSDIInputStatusReg, RW, {kRegClass_Input, kRegClass_Channel3, kRegClass_Channel4}},
        {457, nullptr, &e.mDecodeSDIInputStatusReg, RW,
         {kRegClass_Input, kRegClass_Channel5, kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8}},
        {288, nullptr, &e.mDecodeSDIInputStatus2Reg, RO, {kRegClass_Input, kRegClass_Channel3, kRegClass_Channel4}},
        {458, nullptr, &e.mDecodeSDIInputStatus2Reg, RO, {kRegClass_Input, kRegClass_Channel5, kRegClass_Channel6}},
        {459, nullptr, &e.mDecodeSDIInputStatus2Reg, RO, {kRegClass_Input, kRegClass_Channel7, kRegClass_Channel8}},
        {95, nullptr, &e.mDecodeWZ1RefSelectReg, RW, {kRegClass_Input, kRegClass_Timecode}},
        {119, nullptr, &e.mDecodeSysmonVccIntDieTemp, RO, {}},
        {256, nullptr, &e.mDecodeSDITransmitCtrl, RW,
         {kRegClass_Channel1, kRegClass_Channel2, kRegClass_Channel3, kRegClass_Channel4, kRegClass_Channel5,
          kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8}},
        {131, nullptr, &e.mDecodeConversionCtrl, RW, {kRegClass_Channel1, kRegClass_Channel2}},
        {310, nullptr, &e.mDecodeRelayCtrlStat, RW, {}},
        {311, nullptr, &e.mDecodeWatchdogTimeout, RW, {}},
        {312, nullptr, &e.mDecodeWatchdogKick, RW, {}},
        {313, nullptr, &e.mDecodeWatchdogKick, RW, {}},
        // Far above the name table: named here.
        {kRegIDSwitch, "kRegIDSwitch", &e.mDecodeIDSwitchStatus, RW, {}},
        {kRegPWMFanControl, "kRegPWMFanControl", &e.mDecodePWMFanControl, RW, {}},
        {kRegPWMFanStatus, "kRegPWMFanStatus", &e.mDecodePWMFanMonitor, RW, {}},
    };
    AddRegTableRows(e, rows, std::size(rows));
}
