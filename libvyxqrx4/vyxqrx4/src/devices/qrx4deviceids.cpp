/*
 * Turns model IDs, interrupt types and register numbers into the text of their names. Model IDs
 * are looked up by value in a sorted table of ID and name pairs, while interrupt types and
 * register numbers count up from 0 without gaps and so serve directly as array indexes.
 * Compile-time assertions hold each table to its expected length, which matters most for the two
 * arrays where position is the only link between number and name. The three public functions only
 * read constant data, so they can be called in any order and from several threads at once. A value
 * with no name yields an empty string and never a null pointer.
 */
#include "vyxqrx4/src/devices/qrx4deviceids.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the model table. Rows are written as brace lists in the order ID, name, so the order
// of the two fields is part of how each row is read. A row holds just an enumerator and the
// address of a literal, which lets the whole table be laid down at compile time with no start-up
// code to run before the first lookup.
struct DeviceName {
    // The search key. IDs have to be distinct as well as ascending: the search stops at the first
    // of several equal rows, so a second row with the same ID could never be returned.
    QRX4DeviceID id;
    // Points to a string literal, which nobody owns or frees. The text repeats the enumerator
    // beside it by hand, and nothing ties the two together: renaming an enumerator forces an edit
    // to the first field, but the old text stays in the output until this field is edited too.
    const char* name;
};

// Ascending by value for the binary search.
const DeviceName kDeviceNames[] = {
    {DEVICE_ID_PELKOR1, "DEVICE_ID_PELKOR1"},
    {DEVICE_ID_OVRATZI, "DEVICE_ID_OVRATZI"},
    {DEVICE_ID_OVRATZIDVI, "DEVICE_ID_OVRATZIDVI"},
    {DEVICE_ID_EVEXPRESS, "DEVICE_ID_EVEXPRESS"},
    {DEVICE_ID_PELKOR22, "DEVICE_ID_PELKOR22"},
    {DEVICE_ID_OVRA3G, "DEVICE_ID_OVRA3G"},
    {DEVICE_ID_PELKOR3G, "DEVICE_ID_PELKOR3G"},
    {DEVICE_ID_OVRA3GQUAD, "DEVICE_ID_OVRA3GQUAD"},
    {DEVICE_ID_OVRATZEPLUS, "DEVICE_ID_OVRATZEPLUS"},
    {DEVICE_ID_EVXT, "DEVICE_ID_EVXT"},
    {DEVICE_ID_PELKOR24, "DEVICE_ID_PELKOR24"},
    {DEVICE_ID_QVEL, "DEVICE_ID_QVEL"},
    {DEVICE_ID_EV4K, "DEVICE_ID_EV4K"},
    {DEVICE_ID_EV4KUFC, "DEVICE_ID_EV4KUFC"},
    {DEVICE_ID_OVRA4, "DEVICE_ID_OVRA4"},
    {DEVICE_ID_OVRA4UFC, "DEVICE_ID_OVRA4UFC"},
    {DEVICE_ID_PELKOR88, "DEVICE_ID_PELKOR88"},
    {DEVICE_ID_PELKOR44, "DEVICE_ID_PELKOR44"},
    {DEVICE_ID_PELKORHEVC, "DEVICE_ID_PELKORHEVC"},
    {DEVICE_ID_OVRAIP_2022, "DEVICE_ID_OVRAIP_2022"},
    {DEVICE_ID_OVRAIP_4CH_2SFP, "DEVICE_ID_OVRAIP_4CH_2SFP"},
    {DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K, "DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K"},
    {DEVICE_ID_OVRAIP_2TX_1SFP_J2K, "DEVICE_ID_OVRAIP_2TX_1SFP_J2K"},
    {DEVICE_ID_OVRAIP_1RX_1TX_2110, "DEVICE_ID_OVRAIP_1RX_1TX_2110"},
    {DEVICE_ID_OVRAIP_2110, "DEVICE_ID_OVRAIP_2110"},
    {DEVICE_ID_OVRAIP_2110_RGB12, "DEVICE_ID_OVRAIP_2110_RGB12"},
    {DEVICE_ID_PELKORHBR, "DEVICE_ID_PELKORHBR"},
    {DEVICE_ID_EV4KPLUS, "DEVICE_ID_EV4KPLUS"},
    {DEVICE_ID_EVIP_2022, "DEVICE_ID_EVIP_2022"},
    {DEVICE_ID_EVIP_2110, "DEVICE_ID_EVIP_2110"},
    {DEVICE_ID_EVIP_2110_RGB12, "DEVICE_ID_EVIP_2110_RGB12"},
    {DEVICE_ID_OVRA1, "DEVICE_ID_OVRA1"},
    {DEVICE_ID_OVRAHDMI, "DEVICE_ID_OVRAHDMI"},
    {DEVICE_ID_OVRA5, "DEVICE_ID_OVRA5"},
    {DEVICE_ID_OVRA5_8KMK, "DEVICE_ID_OVRA5_8KMK"},
    {DEVICE_ID_OVRA5_8K, "DEVICE_ID_OVRA5_8K"},
    {DEVICE_ID_OVRA5_2X4K, "DEVICE_ID_OVRA5_2X4K"},
    {DEVICE_ID_OVRA5_3DLUT, "DEVICE_ID_OVRA5_3DLUT"},
    {DEVICE_ID_OVRA5_OE1, "DEVICE_ID_OVRA5_OE1"},
    {DEVICE_ID_OVRA5_OE2, "DEVICE_ID_OVRA5_OE2"},
    {DEVICE_ID_OVRA5_OE3, "DEVICE_ID_OVRA5_OE3"},
    {DEVICE_ID_OVRA5_OE4, "DEVICE_ID_OVRA5_OE4"},
    {DEVICE_ID_OVRA5_OE5, "DEVICE_ID_OVRA5_OE5"},
    {DEVICE_ID_OVRA5_OE6, "DEVICE_ID_OVRA5_OE6"},
    {DEVICE_ID_OVRA5_OE7, "DEVICE_ID_OVRA5_OE7"},
    {DEVICE_ID_OVRA5_OE8, "DEVICE_ID_OVRA5_OE8"},
    {DEVICE_ID_OVRA5_OE9, "DEVICE_ID_OVRA5_OE9"},
    {DEVICE_ID_OVRA5_OE10, "DEVICE_ID_OVRA5_OE10"},
    {DEVICE_ID_OVRA5_OE11, "DEVICE_ID_OVRA5_OE11"},
    {DEVICE_ID_OVRA5_OE12, "DEVICE_ID_OVRA5_OE12"},
    {DEVICE_ID_OVRA5_8K_MV_TX, "DEVICE_ID_OVRA5_8K_MV_TX"},
    {DEVICE_ID_PELKOR44_8KMK, "DEVICE_ID_PELKOR44_8KMK"},
    {DEVICE_ID_PELKOR44_8K, "DEVICE_ID_PELKOR44_8K"},
    {DEVICE_ID_PELKOR44_2X4K, "DEVICE_ID_PELKOR44_2X4K"},
    {DEVICE_ID_PELKOR44_PLNR, "DEVICE_ID_PELKOR44_PLNR"},
    {DEVICE_ID_QVEL_PRO, "DEVICE_ID_QVEL_PRO"},
    {DEVICE_ID_EVX3, "DEVICE_ID_EVX3"},
    {DEVICE_ID_YULK_3DLUT, "DEVICE_ID_YULK_3DLUT"},
    {DEVICE_ID_YULK_OE1, "DEVICE_ID_YULK_OE1"},
    {DEVICE_ID_YULK_OE2, "DEVICE_ID_YULK_OE2"},
    {DEVICE_ID_YULK_OE3, "DEVICE_ID_YULK_OE3"},
    {DEVICE_ID_YULK_OE4, "DEVICE_ID_YULK_OE4"},
    {DEVICE_ID_YULK_OE5, "DEVICE_ID_YULK_OE5"},
    {DEVICE_ID_YULK_OE6, "DEVICE_ID_YULK_OE6"},
    {DEVICE_ID_YULK_OE7, "DEVICE_ID_YULK_OE7"},
    {DEVICE_ID_YULK_DIAGS, "DEVICE_ID_YULK_DIAGS"},
    {DEVICE_ID_OVRAXM, "DEVICE_ID_OVRAXM"},
    {DEVICE_ID_OVRAX, "DEVICE_ID_OVRAX"},
};

// The position in the list is the interrupt number, so eOutput1 is 0, eInput1 is 2 and eOutput8 is
// 40. Numbers are not grouped by kind: eInput2 is 3 but eInput3 is 24, and eOutput2 comes only at
// 34. Sorting the list or inserting a name in the middle would give every later number the wrong
// name, so a new type belongs at the end, with the assertion below raised to match.
const char* const kInterruptNames[] = {
    "eOutput1",
    "eInterruptMask",
    "eInput1",
    "eInput2",
    "eAudio",
    "eAudioInWrap",
    "eAudioOutWrap",
    "eDMA1",
    "eDMA2",
    "eDMA3",
    "eDMA4",
    "eChangeEvent",
    "eGetIntCount",
    "eWrapRate",
    "eUart1Tx",
    "eUart1Rx",
    "eAuxVerticalInterrupt",
    "ePushButtonChange",
    "eLowPower",
    "eDisplayFIFO",
    "eSATAChange",
    "eTemp1High",
    "eTemp2High",
    "ePowerButtonChange",
    "eInput3",
    "eInput4",
    "eUart2Tx",
    "eUart2Rx",
    "eHDMIRxV2HotplugDetect",
    "eInput5",
    "eInput6",
    "eInput7",
    "eInput8",
    "eInterruptMask2",
    "eOutput2",
    "eOutput3",
    "eOutput4",
    "eOutput5",
    "eOutput6",
    "eOutput7",
    "eOutput8",
};

// The names follow the card's register map, not a numbering rule: 174 is
// kRegXptSelectGroup36 and 402 kRegXptSelectGroup30.
const char* const kRegisterNames[] = {
    "kRegGlobalControl",
    "kRegCh1Control",
    "kRegCh1PCIAccessFrame",
    "kRegCh1OutputFrame",  // 0
    "kRegCh1InputFrame",
    "kRegCh2Control",
    "kRegCh2PCIAccessFrame",
    "kRegCh2OutputFrame",  // 4
    "kRegCh2InputFrame",
    "kRegVidProc1Control",
    "kRegVidProcXptControl",
    "kRegMixer1Coefficient",  // 8
    "kRegSplitControl",
    "kRegFlatMatteValue",
    "kRegOutputTimingControl",
    "kRegReserved15",  // 12
    "kRegReserved16",
    "kRegFlashProgramReg",
    "kRegLineCount",
    "kRegAud1Delay",  // 16
    "kRegVidIntControl",
    "kRegStatus",
    "kRegInputStatus",
    "kRegAud1Detect",  // 20
    "kRegAud1Control",
    "kRegAud1SourceSelect",
    "kRegAud1OutputLastAddr",
    "kRegAud1InputLastAddr",  // 24
    "kRegAud1Counter",
    "kRegRP188InOut1DBB",
    "kRegRP188InOut1Bits0_31",
    "kRegRP188InOut1Bits32_63",  // 28
    "kRegDMA1HostAddr",
    "kRegDMA1LocalAddr",
    "kRegDMA1XferCount",
    "kRegDMA1NextDesc",  // 32
    "kRegDMA2HostAddr",
    "kRegDMA2LocalAddr",
    "kRegDMA2XferCount",
    "kRegDMA2NextDesc",  // 36
    "kRegDMA3HostAddr",
    "kRegDMA3LocalAddr",
    "kRegDMA3XferCount",
    "kRegDMA3NextDesc",  // 40
    "kRegDMA4HostAddr",
    "kRegDMA4LocalAddr",
    "kRegDMA4XferCount",
    "kRegDMA4NextDesc",  // 44
    "kRegDMAControl",
    "kRegDMAIntControl",
    "kRegBoardID",
    "kRegReserved51",  // 48
    "kRegReserved52",
    "kRegReserved53",
    "kRegReserved54",
    "kRegReserved55",  // 52
    "kRegReserved56",
    "kRegReserved57",
    "kRegMorloxFlashControlStatus",
    "kRegMorloxFlashAddress",  // 56
    "kRegMorloxFlashDIN",
    "kRegMorloxFlashDOUT",
    "kRegReserved62",
    "kRegCPLDVersion",  // 60
    "kRegRP188InOut2DBB",
    "kRegRP188InOut2Bits0_31",
    "kRegRP188InOut2Bits32_63",
    "kRegCanDoStatus",  // 64
    "kRegCh1ColorCorrectionControl",
    "kRegCh2ColorCorrectionControl",
    "kRegRS422Transmit",
    "kRegRS422Receive",  // 68
    "kRegRS422Control",
    "kRegReserved73",
    "kRegReserved74",
    "kRegReserved75",  // 72
    "kRegReserved76",
    "kRegReserved77",
    "kRegReserved78",
    "kRegReserved79",  // 76
    "kRegReserved80",
    "kRegAnalogInputStatus",
    "kRegAnalogInputControl",
    "kRegReserved83",  // 80
    "kRegWZ1ProcAmpC1Y_C1CB",
    "kRegWZ1ProcAmpC1CR_C2CB",
    "kRegWZ1ProcAmpC2CROffsetY",
    "kRegAud2Delay",  // 84
    "kRegBitfileDate",
    "kRegBitfileTime",
    "kRegWZ1I2CControl",
    "kRegWZ1I2C1Address",  // 88
    "kRegWZ1I2C1Data",
    "kRegWZ1I2C2Address",
    "kRegWZ1I2C2Data",
    "kRegWZ1ReferenceSelect",  // 92
    "kRegAverageAudioLevelChan1_2",
    "kRegAverageAudioLevelChan3_4",
    "kRegAverageAudioLevelChan5_6",
    "kRegAverageAudioLevelChan7_8",  // 96
    "kRegDMA1HostAddrHigh",
    "kRegDMA1NextDescHigh",
    "kRegDMA2HostAddrHigh",
    "kRegDMA2NextDescHigh",  // 100
    "kRegDMA3HostAddrHigh",
    "kRegDMA3NextDescHigh",
    "kRegDMA4HostAddrHigh",
    "kRegDMA4NextDescHigh",  // 104
    "kRegGlobalControl3",
    "kRegReserved109",
    "kRegLTCEmbeddedBits0_31",
    "kRegLTCEmbeddedBits32_63",  // 108
    "kRegLTCAnalogBits0_31",
    "kRegLTCAnalogBits32_63",
    "kRegReserved114",
    "kRegReserved115",  // 112
    "kRegSysmonControl",
    "kRegSysmonConfig1_0",
    "kRegSysmonConfig2",
    "kRegSysmonVccIntDieTemp",  // 116
    "kRegInternalExternalVoltage",
    "kRegFlashProgramReg2",
    "kRegHDMIOut3DStatus1",
    "kRegHDMIOut3DStatus2",  // 120
    "kRegHDMIOut3DControl",
    "kRegHDMIOutControl",
    "kRegHDMIInputStatus",
    "kRegHDMIInputControl",  // 124
    "kRegAnalogOutControl",
    "kRegSDIOut1Control",
    "kRegSDIOut2Control",
    "kRegConversionControl",  // 128
    "kRegFrameSync1Control",
    "kRegI2CWriteData",
    "kRegFrameSync2Control",
    "kRegI2CWriteControl",  // 132
    "kRegXptSelectGroup1",
    "kRegXptSelectGroup2",
    "kRegXptSelectGroup3",
    "kRegXptSelectGroup4",  // 136
    "kRegXptSelectGroup5",
    "kRegXptSelectGroup6",
    "kRegCSCoefficients1_2",
    "kRegCSCoefficients3_4",  // 140
    "kRegCSCoefficients5_6",
    "kRegCSCoefficients7_8",
    "kRegCSCoefficients9_10",
    "kRegCS2Coefficients1_2",  // 144
    "kRegCS2Coefficients3_4",
    "kRegCS2Coefficients5_6",
    "kRegCS2Coefficients7_8",
    "kRegCS2Coefficients9_10",  // 148
    "kRegField1Line21CaptionDecode",
    "kRegField2Line21CaptionDecode",
    "kRegField1Line21CaptionEncode",
    "kRegField2Line21CaptionEncode",  // 152
    "kRegVANCGrabberSetup",
    "kRegVANCGrabberStatus1",
    "kRegVANCGrabberStatus2",
    "kRegVANCGrabberDataBuffer",  // 156
    "kRegVANCInserterSetup1",
    "kRegVANCInserterSetup2",
    "kRegVANCInserterDataBuffer",
    "kRegXptSelectGroup7",  // 160
    "kRegXptSelectGroup8",
    "kRegCh1ControlExtended",
    "kRegCh2ControlExtended",
    "kRegAFDVANCGrabber",  // 164
    "kRegWZ1DownConverter2Control",
    "kRegSDIOut3Control",
    "kRegSDIOut4Control",
    "kRegAFDVANCInserterSDI1",  // 168
    "kRegAFDVANCInserterSDI2",
    "kRegAudioChannelMappingCh1",
    "kRegXptSelectGroup36",
    "kRegAudioChannelMappingCh3",  // 172
    "kRegAudioChannelMappingCh4",
    "kRegAudioChannelMappingCh5",
    "kRegAudioChannelMappingCh6",
    "kRegAudioChannelMappingCh7",  // 176
    "kRegAudioChannelMappingCh8",
    "kRegReserved181",
    "kRegReserved182",
    "kRegReserved183",  // 180
    "kRegReserved184",
    "kRegReserved185",
    "kRegReserved186",
    "kRegReserved187",  // 184
    "kRegSDIIn1VPIDA",
    "kRegSDIIn1VPIDB",
    "kRegAudioOutputSourceMap",
    "kRegXptSelectGroup11",  // 188
    "kRegStereoCompressor",
    "kRegXptSelectGroup12",
    "kRegFrameApertureOffset",
    "kRegFirmwareUserID",  // 192
    "kRegReserved196",
    "kRegReserved197",
    "kRegReserved198",
    "kRegReserved199",  // 196
    "kRegReserved200",
    "kRegReserved201",
    "kRegRP188InOut1Bits0_31_2",
    "kRegRP188InOut1Bits32_63_2",  // 200
    "kRegRP188InOut2Bits0_31_2",
    "kRegRP188InOut2Bits32_63_2",
    "kRegRP188InOut3Bits0_31_2",
    "kRegRP188InOut3Bits32_63_2",  // 204
    "kRegRP188InOut4Bits0_31_2",
    "kRegRP188InOut4Bits32_63_2",
    "kRegRP188InOut5Bits0_31_2",
    "kRegRP188InOut5Bits32_63_2",  // 208
    "kRegRP188InOut6Bits0_31_2",
    "kRegRP188InOut6Bits32_63_2",
    "kRegRP188InOut7Bits0_31_2",
    "kRegRP188InOut7Bits32_63_2",  // 212
    "kRegRP188InOut8Bits0_31_2",
    "kRegRP188InOut8Bits32_63_2",
    "kRegReserved218",
    "kRegReserved219",  // 216
    "kRegReserved220",
    "kRegReserved221",
    "kRegReserved222",
    "kRegReserved223",  // 220
    "kRegReserved224",
    "kRegReserved225",
    "kRegReserved226",
    "kRegReserved227",  // 224
    "kRegReserved228",
    "kRegReserved229",
    "kRegReserved230",
    "kRegReserved231",  // 228
    "kRegSDIInput3GStatus",
    "kRegLTCStatusControl",
    "kRegSDIOut1VPIDA",
    "kRegSDIOut1VPIDB",  // 232
    "kRegSDIOut2VPIDA",
    "kRegSDIOut2VPIDB",
    "kRegSDIIn2VPIDA",
    "kRegSDIIn2VPIDB",  // 236
    "kRegAud2Control",
    "kRegAud2SourceSelect",
    "kRegAud2OutputLastAddr",
    "kRegAud2InputLastAddr",  // 240
    "kRegRS4222Transmit",
    "kRegRS4222Receive",
    "kRegRS4222Control",
    "kRegVidProc2Control",  // 244
    "kRegMixer2Coefficient",
    "kRegFlatMatte2Value",
    "kRegXptSelectGroup9",
    "kRegXptSelectGroup10",  // 248
    "kRegLTC2EmbeddedBits0_31",
    "kRegLTC2EmbeddedBits32_63",
    "kRegLTC2AnalogBits0_31",
    "kRegLTC2AnalogBits32_63",  // 252
    "kRegSDITransmitControl",
    "kRegCh3Control",
    "kRegCh3OutputFrame",
    "kRegCh3InputFrame",  // 256
    "kRegCh4Control",
    "kRegCh4OutputFrame",
    "kRegCh4InputFrame",
    "kRegXptSelectGroup13",  // 260
    "kRegXptSelectGroup14",
    "kRegStatus2",
    "kRegVidIntControl2",
    "kRegGlobalControl2",  // 264
    "kRegRP188InOut3DBB",
    "kRegRP188InOut3Bits0_31",
    "kRegRP188InOut3Bits32_63",
    "kRegSDIOut3VPIDA",  // 268
    "kRegSDIOut3VPIDB",
    "kRegRP188InOut4DBB",
    "kRegRP188InOut4Bits0_31",
    "kRegRP188InOut4Bits32_63",  // 272
    "kRegSDIOut4VPIDA",
    "kRegSDIOut4VPIDB",
    "kRegAud3Control",
    "kRegAud4Control",  // 276
    "kRegAud3SourceSelect",
    "kRegAud4SourceSelect",
    "kRegAudDetect2",
    "kRegAud3OutputLastAddr",  // 280
    "kRegAud3InputLastAddr",
    "kRegAud4OutputLastAddr",
    "kRegAud4InputLastAddr",
    "kRegSDIInput3GStatus2",  // 284
    "kRegInputStatus2",
    "kRegCh3PCIAccessFrame",
    "kRegCh4PCIAccessFrame",
    "kRegCS3Coefficients1_2",  // 288
    "kRegCS3Coefficients3_4",
    "kRegCS3Coefficients5_6",
    "kRegCS3Coefficients7_8",
    "kRegCS3Coefficients9_10",  // 292
    "kRegCS4Coefficients1_2",
    "kRegCS4Coefficients3_4",
    "kRegCS4Coefficients5_6",
    "kRegCS4Coefficients7_8",  // 296
    "kRegCS4Coefficients9_10",
    "kRegXptSelectGroup17",
    "kRegXptSelectGroup15",
    "kRegXptSelectGroup16",  // 300
    "kRegAud3Delay",
    "kRegAud4Delay",
    "kRegSDIIn3VPIDA",
    "kRegSDIIn3VPIDB",  // 304
    "kRegSDIIn4VPIDA",
    "kRegSDIIn4VPIDB",
    "kRegSDIWatchdogControlStatus",
    "kRegSDIWatchdogTimeout",  // 308
    "kRegSDIWatchdogKick1",
    "kRegSDIWatchdogKick2",
    "kRegReserved314",
    "kRegReserved315",  // 312
    "kRegLTC3EmbeddedBits0_31",
    "kRegLTC3EmbeddedBits32_63",
    "kRegLTC4EmbeddedBits0_31",
    "kRegLTC4EmbeddedBits32_63",  // 316
    "kRegReserved320",
    "kRegReserved321",
    "kRegReserved322",
    "kRegReserved323",  // 320
    "kRegReserved324",
    "kRegReserved325",
    "kRegReserved326",
    "kRegReserved327",  // 324
    "kRegReserved328",
    "kRegHDMITimeCode",
    "kRegHDMIHDRGreenPrimary",
    "kRegHDMIHDRBluePrimary",  // 328
    "kRegHDMIHDRRedPrimary",
    "kRegHDMIHDRWhitePoint",
    "kRegHDMIHDRMasteringLuminence",
    "kRegHDMIHDRLightLevel",  // 332
    "kRegHDMIHDRControl",
    "kRegSDIOut5Control",
    "kRegSDIOut5VPIDA",
    "kRegSDIOut5VPIDB",  // 336
    "kRegRP188InOut5Bits0_31",
    "kRegRP188InOut5Bits32_63",
    "kRegRP188InOut5DBB",
    "kRegReserved343",  // 340
    "kRegLTC5EmbeddedBits0_31",
    "kRegLTC5EmbeddedBits32_63",
    "kRegDL5Control",
    "kRegCS5Coefficients1_2",  // 344
    "kRegCS5Coefficients3_4",
    "kRegCS5Coefficients5_6",
    "kRegCS5Coefficients7_8",
    "kRegCS5Coefficients9_10",  // 348
    "kRegXptSelectGroup18",
    "kRegReserved353",
    "kRegDC1",
    "kRegDC2",  // 352
    "kRegXptSelectGroup19",
    "kRegXptSelectGroup20",
    "kRegRasterizerControl",
    "kRegHDMIV2I2C1Control",  // 356
    "kRegHDMIV2I2C1Data",
    "kRegHDMIV2VideoSetup",
    "kRegHDMIV2HSyncDurationAndBackPorch",
    "kRegHDMIV2HActive",  // 360
    "kRegHDMIV2VSyncDurationAndBackPorchField1",
    "kRegHDMIV2VSyncDurationAndBackPorchField2",
    "kRegHDMIV2VActiveField1",
    "kRegHDMIV2VActiveField2",  // 364
    "kRegHDMIV2VideoStatus",
    "kRegHDMIV2HorizontalMeasurements",
    "kRegHDMIV2HBlankingMeasurements",
    "kRegHDMIV2HBlankingMeasurements1",  // 368
    "kRegHDMIV2VerticalMeasurementsField0",
    "kRegHDMIV2VerticalMeasurementsField1",
    "kRegHDMIV2i2c2Control",
    "kRegHDMIV2i2c2Data",  // 372
    "kRegLUTV2Control",
    "kRegGlobalControlCh2",
    "kRegGlobalControlCh3",
    "kRegGlobalControlCh4",  // 376
    "kRegGlobalControlCh5",
    "kRegGlobalControlCh6",
    "kRegGlobalControlCh7",
    "kRegGlobalControlCh8",  // 380
    "kRegCh5Control",
    "kRegCh5OutputFrame",
    "kRegCh5InputFrame",
    "kRegCh5PCIAccessFrame",  // 384
    "kRegCh6Control",
    "kRegCh6OutputFrame",
    "kRegCh6InputFrame",
    "kRegCh6PCIAccessFrame",  // 388
    "kRegCh7Control",
    "kRegCh7OutputFrame",
    "kRegCh7InputFrame",
    "kRegCh7PCIAccessFrame",  // 392
    "kRegCh8Control",
    "kRegCh8OutputFrame",
    "kRegCh8InputFrame",
    "kRegCh8PCIAccessFrame",  // 396
    "kRegXptSelectGroup21",
    "kRegXptSelectGroup22",
    "kRegXptSelectGroup30",
    "kRegXptSelectGroup23",  // 400
    "kRegXptSelectGroup24",
    "kRegXptSelectGroup25",
    "kRegXptSelectGroup26",
    "kRegXptSelectGroup27",  // 404
    "kRegXptSelectGroup28",
    "kRegXptSelectGroup29",
    "kRegSDIIn5VPIDA",
    "kRegSDIIn5VPIDB",  // 408
    "kRegSDIIn6VPIDA",
    "kRegSDIIn6VPIDB",
    "kRegSDIOut6VPIDA",
    "kRegSDIOut6VPIDB",  // 412
    "kRegRP188InOut6Bits0_31",
    "kRegRP188InOut6Bits32_63",
    "kRegRP188InOut6DBB",
    "kRegLTC6EmbeddedBits0_31",  // 416
    "kRegLTC6EmbeddedBits32_63",
    "kRegSDIIn7VPIDA",
    "kRegSDIIn7VPIDB",
    "kRegSDIOut7VPIDA",  // 420
    "kRegSDIOut7VPIDB",
    "kRegRP188InOut7Bits0_31",
    "kRegRP188InOut7Bits32_63",
    "kRegRP188InOut7DBB",  // 424
    "kRegLTC7EmbeddedBits0_31",
    "kRegLTC7EmbeddedBits32_63",
    "kRegSDIIn8VPIDA",
    "kRegSDIIn8VPIDB",  // 428
    "kRegSDIOut8VPIDA",
    "kRegSDIOut8VPIDB",
    "kRegRP188InOut8Bits0_31",
    "kRegRP188InOut8Bits32_63",  // 432
    "kRegRP188InOut8DBB",
    "kRegLTC8EmbeddedBits0_31",
    "kRegLTC8EmbeddedBits32_63",
    "kRegXptSelectGroup31",  // 436
    "kRegAud5Control",
    "kRegAud5SourceSelect",
    "kRegAud5OutputLastAddr",
    "kRegAud5InputLastAddr",  // 440
    "kRegAud6Control",
    "kRegAud6SourceSelect",
    "kRegAud6OutputLastAddr",
    "kRegAud6InputLastAddr",  // 444
    "kRegAud7Control",
    "kRegAud7SourceSelect",
    "kRegAud7OutputLastAddr",
    "kRegAud7InputLastAddr",  // 448
    "kRegAud8Control",
    "kRegAud8SourceSelect",
    "kRegAud8OutputLastAddr",
    "kRegAud8InputLastAddr",  // 452
    "kRegAudioDetect5678",
    "kRegSDI5678Input3GStatus",
    "kRegInput56Status",
    "kRegInput78Status",  // 456
    "kRegCS6Coefficients1_2",
    "kRegCS6Coefficients3_4",
    "kRegCS6Coefficients5_6",
    "kRegCS6Coefficients7_8",  // 460
    "kRegCS6Coefficients9_10",
    "kRegCS7Coefficients1_2",
    "kRegCS7Coefficients3_4",
    "kRegCS7Coefficients5_6",  // 464
    "kRegCS7Coefficients7_8",
    "kRegCS7Coefficients9_10",
    "kRegCS8Coefficients1_2",
    "kRegCS8Coefficients3_4",  // 468
    "kRegCS8Coefficients5_6",
    "kRegCS8Coefficients7_8",
    "kRegCS8Coefficients9_10",
    "kRegSDIOut6Control",  // 472
    "kRegSDIOut7Control",
    "kRegSDIOut8Control",
    "kRegOutputTimingControlch2",
    "kRegOutputTimingControlch3",  // 476
    "kRegOutputTimingControlch4",
    "kRegOutputTimingControlch5",
    "kRegOutputTimingControlch6",
    "kRegOutputTimingControlch7",  // 480
    "kRegOutputTimingControlch8",
    "kRegVidProc3Control",
    "kRegMixer3Coefficient",
    "kRegFlatMatte3Value",  // 484
    "kRegVidProc4Control",
    "kRegMixer4Coefficient",
    "kRegFlatMatte4Value",
    "kRegTRSErrorStatus",  // 488
    "kRegAud5Delay",
    "kRegAud6Delay",
    "kRegAud7Delay",
    "kRegAud8Delay",  // 492
    "kRegPCMControl4321",
    "kRegPCMControl8765",
    "kRegCh1Control2MFrame",
    "kRegCh2Control2MFrame",  // 496
    "kRegCh3Control2MFrame",
    "kRegCh4Control2MFrame",
    "kRegCh5Control2MFrame",
    "kRegCh6Control2MFrame",  // 500
    "kRegCh7Control2MFrame",
    "kRegCh8Control2MFrame",
    "kRegXptSelectGroup32",
    "kRegXptSelectGroup33",  // 504
    "kRegXptSelectGroup34",
    "kRegXptSelectGroup35",
    "kRegReserved510",
    "kRegReserved511",  // 508
};

// Stops the build when a model is added to the ID list without a row here, or the other way round.
// DEVICE_ID_NOTFOUND has no row, so the count must not include it. Only the number of rows is
// checked, not their order: a new row has to be put in its place by value, because a misplaced one
// can make the binary search miss it or its neighbours.
static_assert(std::size(kDeviceNames) == kQRX4DeviceIDCount, "one name per model");
// The array takes its length from its initialiser, so a dropped name shortens it instead of
// leaving a null entry at the end. A forgotten comma does the same, since the language joins
// adjacent literals: "eDMA1" "eDMA2" would become the single entry "eDMA1eDMA2" and leave 40
// names. Either slip moves the later names down by one, and this check turns that into a build
// error.
static_assert(std::size(kInterruptNames) == 41, "interrupt types 0-40");
// Guards against the same slips in the register list. To find a place there, note that a number at
// the end of a line is the index of the first of the four names that end on that line, not of the
// name it stands beside: the line marked 20 holds kRegAud1Detect, which is 23, and the group
// begins with kRegVidIntControl at 20. The kRegReserved names help too, because their number is
// their own index, as with kRegReserved511 in the last place.
static_assert(std::size(kRegisterNames) == 512, "registers 0-511");

}  // namespace

// Finds the row by binary search and returns the enumerator's full spelling, prefix included, so
// DEVICE_ID_OVRA4 gives "DEVICE_ID_OVRA4". Three outcomes can be told apart: a model's name, the
// text for DEVICE_ID_NOTFOUND, and an empty string for a number that is no listed model, such as
// one cast from a raw value. A caller that needs to detect the last case tests for an empty
// string, not for null.
const char* QRX4DeviceIDToEnumName(QRX4DeviceID value) {
    // Handled ahead of the search because this value has no row. Without the test it would come
    // out as an empty string, and "no device" could not be told from an unlisted ID.
    if (value == DEVICE_ID_NOTFOUND)
        return "DEVICE_ID_NOTFOUND";
    // Finds the first row whose ID is not below the wanted one, in about seven comparisons for the
    // 68 rows. The comparison takes the row first and the bare ID second, which is the order
    // lower_bound passes them in, and so no dummy row has to be built for the search. It must stay
    // a strict less-than: with <= the search would step past the matching row, and the test that
    // follows would then reject every listed model.
    const auto it = std::lower_bound(std::begin(kDeviceNames), std::end(kDeviceNames), value,
                                     [](const DeviceName& row, QRX4DeviceID id) { return row.id < id; });
    // The search gives a position even when nothing matches, so the hit has to be confirmed. An ID
    // above the last row gives the end position, which must not be dereferenced, and that is why
    // this test comes first. An ID that falls between two rows gives the higher of them, and its
    // different ID shows that there was no match.
    if (it == std::end(kDeviceNames) || it->id != value)
        return "";
    // Hands out the table's own pointer, not a copy. It stays valid for the life of the program,
    // so callers may store it, but they must not free it or write through it.
    return it->name;
}

// Takes a plain number, so a value read from elsewhere can be passed without first being cast to
// an enum. 24 gives "eInput3" and 40 gives "eOutput8", while 41 and above give an empty string.
// The pointer refers to a literal and may be kept.
const char* QRX4InterruptEnumToString(uint32_t value) {
    // The upper limit is the only one needed, because the parameter is unsigned: a -1 passed in
    // arrives as 4294967295 and fails the same test. Taking the limit from the array keeps the two
    // in step when names are added.
    return value < std::size(kInterruptNames) ? kInterruptNames[value] : "";
}

// Works from the number alone and does not touch the card. 21 gives "kRegStatus", 511 gives
// "kRegReserved511" and 512 gives an empty string. Reserved registers have entries like the rest,
// so a non-empty result shows only that the number is below 512, not that the register has a use.
const char* QRX4RegisterNumberToName(uint32_t value) {
    // The comparison has to come before the indexing. Only the chosen side of the conditional is
    // evaluated, so for a number past the end the array is not read at all. As every slot is
    // filled, a number within range cannot produce a null pointer either.
    return value < std::size(kRegisterNames) ? kRegisterNames[value] : "";
}
