// Decoders of the channel control, conversion and DMA registers.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/decodercase.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

// The format number is split: bits 1-4 hold its low part and bit 6 adds 16, so all bits set gives
// format 31. Bits 20 and 21 hold the frame size code, where 0, 1 and 3 show 2, 4 and 16 MB. The
// override line appears only when both register and device have it, as in the rows for register 1.
RegisterExpert::DecodeChannelControlReg gChannelControl;
// Value 5 sets bits 0 and 2, so the first and third lines read Enabled while the HDMI line between
// them stays Disabled.
RegisterExpert::DecodeChannelControlExtReg gChannelControlExt;
// The device decides how the value is read: with one or more converters it yields conversion
// settings, otherwise bitfile and memory test fields.
RegisterExpert::DecodeConversionCtrl gConversion;
// Bits 27 to 30 belong to DMA 1 to 4, each driving both its interrupt line and its busy line; bit
// 31 is the bus error. Bits 16-19 hold the lanes and the bits above them the generation, so 0x38
// there is generation 3 with 8 lanes. Generations 0 and 4 and 9 lanes are marked invalid, but 0
// lanes is not.
RegisterExpert::DecodeDMAControl gDMAControl;
// Enables sit at the bottom and active flags at the top. The low 0x15 enables DMA 1, DMA 3 and the
// bus error, while 0x90000000 marks DMA 2 and the bus error active.
RegisterExpert::DecodeDMAIntControl gDMAIntControl;
// The value is printed as signed, so all bits set shows -1.
RegisterExpert::DecodeDMAXferRate gDMAXferRate;

const QRX4DeviceID kWithOverride = DEVICE_ID_OVRAIP_2110;
const QRX4DeviceID kWithoutOverride = DEVICE_ID_QVEL;
const QRX4DeviceID kWithConverter = DEVICE_ID_EV4KUFC;
// The same model as kWithOverride: it has the frame size override but no converter.
const QRX4DeviceID kWithoutConverter = DEVICE_ID_OVRAIP_2110;
// An unknown device counts as having no converter, so the conversion register gives the bitfile
// text.
const QRX4DeviceID kAny = DEVICE_ID_NOTFOUND;

// Every conversion field holds something other than 0.
const uint32_t kConversionValue = 0xC152C3E1;
// Expected alike for two converters and for one, since the choice depends on having a converter
// and not on how many.
const char kConverterText[] =
    "Input Video Standard: 720p\nInput Video Frame Rate: 59.94\nOutput Video Standard: 1080p\n"
    "Output Video Frame Rate: 50.00\nUp Convert Mode: Zoomed Letterbox\nDown Convert Mode: Anamorphic\n"
    "SD Anamorphic ISO Convert Mode: Pass-Through\nDownCvt 2-3 Pulldown: Enabled\nVert Filter Preload: Disabled\n"
    "Output Vid Std PsF (Deint Mode): Enabled\nUp Conv Line21 Pass|Blank Mode: 1\nUFC Clock: Enabled";
// What the same kConversionValue must give on a device without a converter.
const char kBitfileText[] =
    "Bitfile ID: 0x02\nMemory Test: Start: N\nMemory Test: Done: N\nMemory Test: Passed: Y";

// The text is cut in two because the optional override line belongs between the frame size and the
// RGB range.
const char kOverrideValueText[] =
    "Mode: Display\nFormat: QRX4_FBF_48BIT_RGB\nChannel: Enabled\nViper Squeeze: Normal\nFlip Vertical: Normal\n"
    "DRT Display: Off\nFrame Buffer Mode: Frame\nDither: No dithering\nFrame Size: 16 MB\n";
const char kOverrideValueTail[] = "RGB Range: Black = 0\nVANC Data Shift: Normal 8 bit conversion";
// Bit 29 is the override, size code 3 gives 16 MB, and bit 6 alone gives format 16, the 48-bit RGB
// one. The second row clears bit 29 and nothing else, so only the override line may change.
const uint32_t kOverrideValue = (1u << 29) | (3u << 20) | (1u << 6);

const DeviceDecodeCase kCases[] = {
    {"channel_1_with_override", &gChannelControl, 1, kOverrideValue, kWithOverride,
     std::string(kOverrideValueText) + "Frame Size Override: Enabled\n" + kOverrideValueTail},
    {"channel_1_override_clear", &gChannelControl, 1, kOverrideValue & ~(1u << 29), kWithOverride,
     std::string(kOverrideValueText) + "Frame Size Override: Disabled\n" + kOverrideValueTail},
    {"channel_1_device_without_override", &gChannelControl, 1, kOverrideValue, kWithoutOverride,
     std::string(kOverrideValueText) + kOverrideValueTail},
    {"channel_5_never_override", &gChannelControl, 5, kOverrideValue, kWithOverride,
     std::string(kOverrideValueText) + kOverrideValueTail},
    {"channel_zero", &gChannelControl, 257, 0, kAny,
     "Mode: Display\nFormat: QRX4_FBF_10BIT_YCBCR\nChannel: Enabled\nViper Squeeze: Normal\nFlip Vertical: Normal\n"
     "DRT Display: Off\nFrame Buffer Mode: Frame\nDither: No dithering\nFrame Size: 2 MB\nRGB Range: Black = 0\n"
     "VANC Data Shift: Normal 8 bit conversion"},
    {"channel_all_set_format_31", &gChannelControl, 396, 0xFFFFFFFF, kWithOverride,
     "Mode: Capture\nFormat: QRX4_FBF_8BIT_YCBCR_422PL2\nChannel: Disabled\nViper Squeeze: Squeeze\n"
     "Flip Vertical: Upside Down\nDRT Display: On\nFrame Buffer Mode: Field\nDither: Dither 8-bit inputs\n"
     "Frame Size: 16 MB\nRGB Range: Black = 0x40\nVANC Data Shift: Enabled"},
    {"channel_frame_size_4", &gChannelControl, 5, (1u << 20) | (5u << 1), kAny,
     "Mode: Display\nFormat: QRX4_FBF_8BIT_YCBCR_YUY2\nChannel: Enabled\nViper Squeeze: Normal\n"
     "Flip Vertical: Normal\nDRT Display: Off\nFrame Buffer Mode: Frame\nDither: No dithering\nFrame Size: 4 MB\n"
     "RGB Range: Black = 0\nVANC Data Shift: Normal 8 bit conversion"},
    {"channel_ext_zero", &gChannelControlExt, 165, 0, kAny,
     "Input Video 2:1 Decimate: Disabled\nHDMI Rx Direct: Disabled\n3:2 Pulldown Mode: Disabled"},
    {"channel_ext_set", &gChannelControlExt, 166, 5, kAny,
     "Input Video 2:1 Decimate: Enabled\nHDMI Rx Direct: Disabled\n3:2 Pulldown Mode: Enabled"},
    {"conversion_with_converter", &gConversion, 131, kConversionValue, kWithConverter, kConverterText},
    {"conversion_with_one_converter", &gConversion, 131, kConversionValue, DEVICE_ID_OVRA3G, kConverterText},
    {"conversion_without_converter", &gConversion, 131, kConversionValue, kWithoutConverter, kBitfileText},
    {"conversion_unknown_device", &gConversion, 131, kConversionValue, kAny, kBitfileText},
    {"dma_control_zero", &gDMAControl, 48, 0, kAny,
     "DMA 1 Int Active?: N\nDMA 2 Int Active?: N\nDMA 3 Int Active?: N\nDMA 4 Int Active?: N\n"
     "Bus Error Int Active?: N\nDMA 1 Busy?: N\nDMA 2 Busy?: N\nDMA 3 Busy?: N\nDMA 4 Busy?: N\n"
     "Strap: Not Installed\nFirmware Rev: 0x00 (0)\nGen: 0 <invalid>\nLanes: 0"},
    {"dma_control_nine_lanes_invalid", &gDMAControl, 48, 0xF8294A80, kAny,
     "DMA 1 Int Active?: Y\nDMA 2 Int Active?: Y\nDMA 3 Int Active?: Y\nDMA 4 Int Active?: Y\n"
     "Bus Error Int Active?: Y\nDMA 1 Busy?: Y\nDMA 2 Busy?: Y\nDMA 3 Busy?: Y\nDMA 4 Busy?: Y\n"
     "Strap: Installed\nFirmware Rev: 0x4A (74)\nGen: 2\nLanes: 9 <invalid>"},
    {"dma_control_engine_2_gen_3_eight_lanes", &gDMAControl, 48, 0x10380000, kAny,
     "DMA 1 Int Active?: N\nDMA 2 Int Active?: Y\nDMA 3 Int Active?: N\nDMA 4 Int Active?: N\n"
     "Bus Error Int Active?: N\nDMA 1 Busy?: N\nDMA 2 Busy?: Y\nDMA 3 Busy?: N\nDMA 4 Busy?: N\n"
     "Strap: Not Installed\nFirmware Rev: 0x00 (0)\nGen: 3\nLanes: 8"},
    {"dma_control_gen_4_invalid", &gDMAControl, 48, 0x04410000, kAny,
     "DMA 1 Int Active?: N\nDMA 2 Int Active?: N\nDMA 3 Int Active?: N\nDMA 4 Int Active?: N\n"
     "Bus Error Int Active?: N\nDMA 1 Busy?: N\nDMA 2 Busy?: N\nDMA 3 Busy?: N\nDMA 4 Busy?: N\n"
     "Strap: Not Installed\nFirmware Rev: 0x00 (0)\nGen: 4 <invalid>\nLanes: 1"},
    {"dma_int_control", &gDMAIntControl, 49, 0x90000015, kAny,
     "DMA 1 Enabled?: Y\nDMA 2 Enabled?: N\nDMA 3 Enabled?: Y\nDMA 4 Enabled?: N\nBus Error Enabled?: Y\n"
     "DMA 1 Active?: N\nDMA 2 Active?: Y\nDMA 3 Active?: N\nDMA 4 Active?: N\nBus Error: Y"},
    {"dma_int_control_engine_4", &gDMAIntControl, 49, 0x40000008, kAny,
     "DMA 1 Enabled?: N\nDMA 2 Enabled?: N\nDMA 3 Enabled?: N\nDMA 4 Enabled?: Y\nBus Error Enabled?: N\n"
     "DMA 1 Active?: N\nDMA 2 Active?: N\nDMA 3 Active?: N\nDMA 4 Active?: Y\nBus Error: N"},
    {"xfer_rate_all_set_is_signed", &gDMAXferRate, 10000, 0xFFFFFFFF, kAny, "-1 [MB/sec] [kB/ms] [B/us]"},
    {"xfer_rate", &gDMAXferRate, 10000, 1234, kAny, "1234 [MB/sec] [kB/ms] [B/us]"},
};
TEST(ChannelDecoders, GiveTheirTextOnDevicesWithAndWithoutTheirFeatures) {
    // The rows rely on these devices having, or lacking, what the decoders ask.
    ASSERT_TRUE(QRX4DeviceSupportsFrameSizeOverride(kWithOverride));
    // Needed by the row that sets bit 29 on this device and still expects no override line.
    ASSERT_FALSE(QRX4DeviceSupportsFrameSizeOverride(kWithoutOverride));
    // Counts of 2, 1 and 0 are pinned because the conversion rows cover each of these cases.
    ASSERT_EQ(2u, QRX4DeviceUpDownConverterCount(kWithConverter));
    ASSERT_EQ(1u, QRX4DeviceUpDownConverterCount(DEVICE_ID_OVRA3G));
    ASSERT_EQ(0u, QRX4DeviceUpDownConverterCount(kWithoutConverter));
    ExpectDecodes(kCases);
}

}  // namespace
