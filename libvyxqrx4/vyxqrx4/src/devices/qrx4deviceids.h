#ifndef VYXQRX4_SRC_DEVICES_QRX4DEVICEIDS_H
#define VYXQRX4_SRC_DEVICES_QRX4DEVICEIDS_H

#include <cstdint>

// Model identifier a card reports in kRegBoardID. Signed so that the not-found
// value compares equal to -1; values not listed here are not devices (the gaps
// inside a series, such as 0x10646704, included).
enum QRX4DeviceID : int32_t {
    DEVICE_ID_PELKOR1 = 0x10244800,
    DEVICE_ID_OVRATZI = 0x10266400,
    DEVICE_ID_OVRATZIDVI = 0x10266401,
    DEVICE_ID_EVEXPRESS = 0x10280300,
    DEVICE_ID_PELKOR22 = 0x10293000,
    DEVICE_ID_OVRA3G = 0x10294700,
    DEVICE_ID_PELKOR3G = 0x10294900,
    DEVICE_ID_OVRA3GQUAD = 0x10322950,
    DEVICE_ID_OVRATZEPLUS = 0x10352300,
    DEVICE_ID_EVXT = 0x10378800,
    DEVICE_ID_PELKOR24 = 0x10402100,
    DEVICE_ID_QVEL = 0x10416000,
    DEVICE_ID_EV4K = 0x10478300,
    DEVICE_ID_EV4KUFC = 0x10478350,
    DEVICE_ID_OVRA4 = 0x10518400,
    DEVICE_ID_OVRA4UFC = 0x10518450,
    DEVICE_ID_PELKOR88 = 0x10538200,
    DEVICE_ID_PELKOR44 = 0x10565400,
    DEVICE_ID_PELKORHEVC = 0x10634500,
    DEVICE_ID_OVRAIP_2022 = 0x10646700,
    DEVICE_ID_OVRAIP_4CH_2SFP = 0x10646701,
    DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K = 0x10646702,
    DEVICE_ID_OVRAIP_2TX_1SFP_J2K = 0x10646703,
    DEVICE_ID_OVRAIP_1RX_1TX_2110 = 0x10646705,
    DEVICE_ID_OVRAIP_2110 = 0x10646706,
    DEVICE_ID_OVRAIP_2110_RGB12 = 0x10646707,
    DEVICE_ID_PELKORHBR = 0x10668200,
    DEVICE_ID_EV4KPLUS = 0x10710800,
    DEVICE_ID_EVIP_2022 = 0x10710850,
    DEVICE_ID_EVIP_2110 = 0x10710851,
    DEVICE_ID_EVIP_2110_RGB12 = 0x10710852,
    DEVICE_ID_OVRA1 = 0x10756600,
    DEVICE_ID_OVRAHDMI = 0x10767400,
    DEVICE_ID_OVRA5 = 0x10798400,
    DEVICE_ID_OVRA5_8KMK = 0x10798401,
    DEVICE_ID_OVRA5_8K = 0x10798402,
    DEVICE_ID_OVRA5_2X4K = 0x10798403,
    DEVICE_ID_OVRA5_3DLUT = 0x10798404,
    DEVICE_ID_OVRA5_OE1 = 0x10798405,
    DEVICE_ID_OVRA5_OE2 = 0x10798406,
    DEVICE_ID_OVRA5_OE3 = 0x10798407,
    DEVICE_ID_OVRA5_OE4 = 0x10798408,
    DEVICE_ID_OVRA5_OE5 = 0x10798409,
    DEVICE_ID_OVRA5_OE6 = 0x1079840A,
    DEVICE_ID_OVRA5_OE7 = 0x1079840B,
    DEVICE_ID_OVRA5_OE8 = 0x1079840C,
    DEVICE_ID_OVRA5_OE9 = 0x1079840D,
    DEVICE_ID_OVRA5_OE10 = 0x1079840E,
    DEVICE_ID_OVRA5_OE11 = 0x1079840F,
    DEVICE_ID_OVRA5_OE12 = 0x10798410,
    DEVICE_ID_OVRA5_8K_MV_TX = 0x10798420,
    DEVICE_ID_PELKOR44_8KMK = 0x10832400,
    DEVICE_ID_PELKOR44_8K = 0x10832401,
    DEVICE_ID_PELKOR44_2X4K = 0x10832402,
    DEVICE_ID_PELKOR44_PLNR = 0x10832403,
    DEVICE_ID_QVEL_PRO = 0x10879000,
    DEVICE_ID_EVX3 = 0x10920600,
    DEVICE_ID_YULK_3DLUT = 0x10922400,
    DEVICE_ID_YULK_OE1 = 0x10922401,
    DEVICE_ID_YULK_OE2 = 0x10922402,
    DEVICE_ID_YULK_OE3 = 0x10922403,
    DEVICE_ID_YULK_OE4 = 0x10922404,
    DEVICE_ID_YULK_OE5 = 0x10922405,
    DEVICE_ID_YULK_OE6 = 0x10922406,
    DEVICE_ID_YULK_OE7 = 0x10922407,
    DEVICE_ID_YULK_DIAGS = 0x10922499,
    DEVICE_ID_OVRAXM = 0x10958500,
    DEVICE_ID_OVRAX = 0x10958501,
    DEVICE_ID_NOTFOUND = -1,
};

// Number of model IDs above (DEVICE_ID_NOTFOUND not counted).
const uint32_t kQRX4DeviceIDCount = 68;

// Driver interrupt and event types.
enum QRX4InterruptEnum : uint32_t {
    eOutput1 = 0,
    eInterruptMask = 1,
    eInput1 = 2,
    eInput2 = 3,
    eAudio = 4,
    eAudioInWrap = 5,
    eAudioOutWrap = 6,
    eDMA1 = 7,
    eDMA2 = 8,
    eDMA3 = 9,
    eDMA4 = 10,
    eChangeEvent = 11,
    eGetIntCount = 12,
    eWrapRate = 13,
    eUart1Tx = 14,
    eUart1Rx = 15,
    eAuxVerticalInterrupt = 16,
    ePushButtonChange = 17,
    eLowPower = 18,
    eDisplayFIFO = 19,
    eSATAChange = 20,
    eTemp1High = 21,
    eTemp2High = 22,
    ePowerButtonChange = 23,
    eInput3 = 24,
    eInput4 = 25,
    eUart2Tx = 26,
    eUart2Rx = 27,
    eHDMIRxV2HotplugDetect = 28,
    eInput5 = 29,
    eInput6 = 30,
    eInput7 = 31,
    eInput8 = 32,
    eInterruptMask2 = 33,
    eOutput2 = 34,
    eOutput3 = 35,
    eOutput4 = 36,
    eOutput5 = 37,
    eOutput6 = 38,
    eOutput7 = 39,
    eOutput8 = 40,
};

// Name lookups for logs and decoders. Each returns a static text that lives for
// the whole process, never null; a value without a name gives "".
// The enumerator identifier ("DEVICE_ID_OVRA5_3DLUT"); "DEVICE_ID_NOTFOUND" for -1.
const char* QRX4DeviceIDToEnumName(QRX4DeviceID value);
// "eOutput1" ... "eOutput8" for 0-40.
const char* QRX4InterruptEnumToString(uint32_t value);
// The kReg name of direct registers 0-511.
const char* QRX4RegisterNumberToName(uint32_t value);

#endif
