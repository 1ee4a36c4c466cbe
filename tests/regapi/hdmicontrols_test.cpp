// The HDMI input status and control forms and the HDMI output fields.

#include <gtest/gtest.h>

#include <functional>

#include "tests/regapi/regapifixture.h"
#include "vyxqrx4/src/driver/records/qrx4hdmioutputstatus.h"
#include "vyxqrx4/src/vocab/qrx4hdrfloatvalues.h"
#include "vyxqrx4/src/vocab/qrx4hdrregistervalues.h"

namespace {

const uint32_t kOneInputGen2 = 0x10478300;  // one HDMI input and the output, generation 2
const uint32_t kFourInputs = 0x10767400;    // four HDMI inputs, no output, generation 4
const uint32_t kTwoBitLock = 0x10266401;    // one input whose lock is two bits, generation 1
const uint32_t kNoHDMI = kRelayModel;

class HDMIControls : public RegApiTest {};

struct StatusRegisterCase {
    // GoogleTest uses this string as the suffix of the test's name, so it must be unique within
    // the table and hold only letters, digits and underscores.
    const char* name;
    uint32_t model, input;
    bool control, ok;
    // The register number expected back. Refused rows hold 0 because the call stores 0 in its
    // output when it returns false.
    uint32_t want;
};

// A one-input card uses 126 for status and 127 for control. On the four-input card each input has
// its own block, and the blocks are not evenly spaced: the third input's status is 11283 and the
// fourth's 12307, 1024 apart, while the first's is 7445, 3838 below the third's. The numbers
// therefore have to be looked up for each input and cannot be computed from a stride.
const StatusRegisterCase kStatusRegisters[] = {
    {"one_input_status", kOneInputGen2, 0, false, true, 126},
    {"one_input_control", kOneInputGen2, 0, true, true, 127},
    {"one_input_has_no_second", kOneInputGen2, 1, false, false, 0},
    {"four_inputs_first_status", kFourInputs, 0, false, true, 7445},
    {"four_inputs_second_control", kFourInputs, 1, true, true, 9494},
    {"four_inputs_third_control", kFourInputs, 2, true, true, 11284},
    {"four_inputs_fourth_status", kFourInputs, 3, false, true, 12307},
    {"four_inputs_have_no_fifth", kFourInputs, 4, true, false, 0},
    {"no_hdmi_input", kEvIP, 0, false, false, 0},
};

class HDMIStatusRegister : public HDMIControls, public ::testing::WithParamInterface<StatusRegisterCase> {};

TEST_P(HDMIStatusRegister, NamesTheInputsRegister) {
    const StatusRegisterCase& c = GetParam();
    Open(c.model);
    // 99 is no register in the table, so a call that leaves its output alone fails the comparison
    // with `want` on the refused rows as well.
    uint32_t reg = 99;
    EXPECT_EQ(c.ok, card->GetHDMIInputStatusRegister(reg, c.input, c.control));
    EXPECT_EQ(c.want, reg);
    if (c.ok) {
        // The pattern differs for each input and has bits set at both ends of the word. Input 1
        // gets 0xA5000002, so a read of another input's register or of a masked part of the word
        // gives a different value.
        SimPoke(c.want, 0xA5000001 + c.input);
        uint32_t value = 0;
        EXPECT_TRUE(card->GetHDMIInputStatus(value, c.input, c.control));
        EXPECT_EQ(0xA5000001 + c.input, value);
        EXPECT_EQ(std::vector<std::string>{R(c.want, 0xFFFFFFFF, 0, value)}, Log());
    } else {
        uint32_t value = 7;
        // An input the card lacks is refused before the driver is asked, which is why the log has
        // to stay empty and not merely hold a failed read.
        EXPECT_FALSE(card->GetHDMIInputStatus(value, c.input, c.control));
        EXPECT_TRUE(Log().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(RegApi, HDMIStatusRegister, ::testing::ValuesIn(kStatusRegisters),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Fields read from the input's status word.
struct StatusFormCase {
    const char* name;
    uint32_t model, input, reg, value;
    bool locked;
    uint32_t protocol, depth;
    bool depthOk;
};

// Generation 2 takes the depth from bits 12 and 13 of control register 127: 0x2000 gives 2, and
// 0x3000 gives 3, which is stored although the call returns false. Generation 1 takes it from bit
// 3 of the status word and needs both low bits for lock, so 0x3 is locked and 0x1 is not. Bit 27
// of the status word is the protocol.
const StatusFormCase kStatusForms[] = {
    {"gen2_depth_3_is_stored_and_false", kOneInputGen2, 0, 127, 0x3000, false, 2, 3, false},
    {"gen2_depth_from_the_control_register", kOneInputGen2, 0, 127, 0x2000, false, 2, 2, true},
    {"gen1_depth_bit_3_of_the_status", kTwoBitLock, 0, 126, 0x8 | 0x8000000 | 0x3, true, 1, 1, true},
    {"two_bit_lock_needs_both", kTwoBitLock, 0, 126, 0x1, false, 0, 0, true},
    {"four_input_status_word", kFourInputs, 2, 11283, 0x1 | 0x8000000, true, 1, 0, true},
};

class HDMIStatusForm : public HDMIControls, public ::testing::WithParamInterface<StatusFormCase> {};

TEST_P(HDMIStatusForm, DecodesLockProtocolAndDepth) {
    const StatusFormCase& c = GetParam();
    Open(c.model);
    SimPoke(c.reg, c.value);
    // Starting from the opposite of the expected answer means a getter that returns true without
    // storing anything is caught.
    bool locked = !c.locked;
    QRX4HDMIProtocol protocol = QRX4_HDMIProtocolInvalid;
    QRX4HDMIBitDepth depth = QRX4_HDMI8Bit;
    // Lock and protocol live in the status word, so they are compared only for rows that fill 126
    // or 11283. In rows that fill control register 127, the `locked` and `protocol` columns are
    // not looked at.
    if (c.reg == 126 || c.reg == 11283) {
        EXPECT_TRUE(card->GetHDMIInputLocked(locked, c.input));
        EXPECT_EQ(c.locked, locked);
        EXPECT_TRUE(card->GetHDMIInputProtocol(protocol, c.input));
        EXPECT_EQ(c.protocol, uint32_t(protocol));
    }
    EXPECT_EQ(c.depthOk, card->GetHDMIInputColorDepth(depth, c.input));
    EXPECT_EQ(c.depth, uint32_t(depth));
}

INSTANTIATE_TEST_SUITE_P(RegApi, HDMIStatusForm, ::testing::ValuesIn(kStatusForms),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Input 1 does not exist on this card. Each getter must still overwrite its output with a neutral
// or invalid value, so the variables start with different ones, and neither the getters nor the
// setter may reach a register.
TEST_F(HDMIControls, RefusedInputsKeepTheFirstValues) {
    Open(kOneInputGen2);
    bool locked = true;
    QRX4HDMIProtocol protocol = QRX4_HDMIProtocolDVI;
    QRX4HDMIBitDepth depth = QRX4_HDMI8Bit;
    QRX4HDMIAudioChannels channels = QRX4_HDMIAudio8Channels;
    bool swap = true;
    EXPECT_FALSE(card->GetHDMIInputLocked(locked, 1));
    EXPECT_FALSE(card->GetHDMIInputProtocol(protocol, 1));
    EXPECT_FALSE(card->GetHDMIInputColorDepth(depth, 1));
    EXPECT_FALSE(card->GetHDMIInputAudioChannels(channels, 1));
    EXPECT_FALSE(card->GetHDMIInAudioChannel34Swap(swap, 1));
    EXPECT_FALSE(card->SetHDMIInput8ChannelAudio(true, 1));
    EXPECT_FALSE(locked);
    EXPECT_EQ(QRX4_HDMIProtocolInvalid, protocol);
    EXPECT_EQ(QRX4_HDMIBitDepthInvalid, depth);
    EXPECT_EQ(QRX4_HDMIAudioInvalid, channels);
    EXPECT_FALSE(swap);
    EXPECT_TRUE(Log().empty());
}

TEST_F(HDMIControls, ColourAndAVIRangeGateOnlyFourInputCards) {
    Open(kOneInputGen2);
    uint32_t rgb = 9;
    SimPoke(126, 0x4);
    EXPECT_TRUE(card->GetHDMIInputColor(rgb, 3));  // a one-input card reads its register for any input
    EXPECT_EQ(1u, rgb);
    Open(kFourInputs);
    EXPECT_FALSE(card->GetHDMIInputColor(rgb, 4));
    EXPECT_TRUE(Log().empty());
    // Input 3 reads its own control register, 12308. The range is bit 31 and comes back shifted
    // down, as 1 and not as 0x80000000.
    SimPoke(12308, 0x80000000);
    uint32_t range = 0;
    EXPECT_TRUE(card->GetHDMIInputAVIRange(range, 3));
    EXPECT_EQ(1u, range);
    // A log entry holds the register, the mask, the shift and the value after shifting. `Open`
    // starts a new log and `SimPoke` leaves no entry, so only the getter's read is expected.
    EXPECT_EQ(std::vector<std::string>{R(12308, 0x80000000, 31, 1)}, Log());
}

TEST_F(HDMIControls, EightChannelAudioIsTheInvertedSourceOffBit) {
    Open(kOneInputGen2);
    // Enabling eight channels clears bit 4 of register 127, and the getter inverts the bit again.
    // The expected log below therefore shows 0 both for the write of `true` and for the read that
    // yields `true`.
    ASSERT_TRUE(card->SetHDMIInput8ChannelAudio(true, 0));
    bool enabled = false;
    ASSERT_TRUE(card->GetHDMIInput8ChannelAudio(enabled, 0));
    EXPECT_TRUE(enabled);
    // The channel count comes from the status register, not from the bit just written: bit 12 set
    // means two channels, even though eight-channel audio was enabled above.
    SimPoke(126, 0x1000);
    QRX4HDMIAudioChannels channels = QRX4_HDMIAudioInvalid;
    ASSERT_TRUE(card->GetHDMIInputAudioChannels(channels, 0));
    EXPECT_EQ(QRX4_HDMIAudio2Channels, channels);
    const std::vector<std::string> want = {W(127, 0x10, 4, 0), R(127, 0x10, 4, 0), R(126, 0xFFFFFFFF, 0, 0x1000)};
    EXPECT_EQ(want, Log());
}

TEST_F(HDMIControls, InputAudioSwapUsesTheInputsBlockOnlyOnTheFourInputCard) {
    Open(kFourInputs);
    SimPoke(12308, 0x20);
    bool swap = false;
    EXPECT_TRUE(card->GetHDMIInAudioChannel34Swap(swap, 3));
    EXPECT_TRUE(swap);
    EXPECT_EQ(std::vector<std::string>{R(12308, 0x20, 5, 1)}, Log());
    // The same bit 5 is used on both models, but here it sits in the shared control register 127
    // and not in a block per input.
    Open(kOneInputGen2);
    ASSERT_TRUE(card->SetHDMIInAudioChannel34Swap(true, 0));
    EXPECT_EQ(std::vector<std::string>{W(127, 0x20, 5, 1)}, Log());
}

TEST_F(HDMIControls, ValidateWritesNothing) {
    Open(kOneInputGen2);
    // Setting 2 is refused for input 0 and setting 3 accepted, while input 1 is refused even with
    // the accepted setting. The check touches no register, not even to read.
    EXPECT_FALSE(card->ValidateHDMIInputSetting(2, 0));
    EXPECT_TRUE(card->ValidateHDMIInputSetting(3, 0));
    EXPECT_FALSE(card->ValidateHDMIInputSetting(3, 1));
    EXPECT_TRUE(Log().empty());
}

TEST_F(HDMIControls, DRMInfoFramesNeedTheValidBit) {
    Open(kOneInputGen2);
    QRX4HDRRegisterValues values;
    // A stale value from an earlier call must not survive a refusal, so the field starts at 7 and
    // has to be 0 afterwards.
    values.maxContentLightLevel = 7;
    SimPoke(10633, 0x2200);  // input 2, not valid
    EXPECT_FALSE(card->GetHDMIInputDRMInfo(values, 1));
    EXPECT_EQ(0u, values.maxContentLightLevel);
    EXPECT_FALSE(card->GetHDMIInputDRMInfo(values, 2));

    SimPoke(10633, 0x1201);
    // Two 16-bit fields share each value register. For the primaries and the white point, x is in
    // the low half and y in the high half. The two luminance registers keep the maximum in the low
    // half, with the minimum or the frame average above it.
    SimPoke(10634, (15000u << 16) | 8500);    // green
    SimPoke(10637, (16450u << 16) | 15635);   // white
    SimPoke(10638, (50u << 16) | 1000);       // mastering max 1000, min 50
    SimPoke(10639, (400u << 16) | 1000);      // light levels
    Fail(RegFile::kRead, 10636);              // red: its fields stay 0
    // The refused calls above left their own reads in the log. Dropping them lets the count of
    // seven below cover this one call, in which the failed read of red is counted too.
    Mark();
    ASSERT_TRUE(card->GetHDMIInputDRMInfo(values, 1));
    EXPECT_EQ(2u, values.electroOpticalTransferFunction);
    EXPECT_EQ(1u, values.constantLuminance);
    EXPECT_EQ(8500u, values.greenPrimaryX);
    EXPECT_EQ(15000u, values.greenPrimaryY);
    EXPECT_EQ(0u, values.redPrimaryX);
    EXPECT_EQ(16450u, values.whitePointY);
    EXPECT_EQ(1000u, values.maxMasteringLuminance);
    EXPECT_EQ(50u, values.minMasteringLuminance);
    EXPECT_EQ(1000u, values.maxContentLightLevel);
    EXPECT_EQ(400u, values.maxFrameAverageLightLevel);
    EXPECT_EQ(7u, Log().size());  // the info word and its six value registers

    QRX4HDRFloatValues floats;
    ASSERT_TRUE(card->GetHDMIInputHDRValues(floats, 1));
    // The float form scales the register units: 8500 / 50000 is 0.17, and a minimum luminance of
    // 50 / 10000 is 0.005.
    EXPECT_FLOAT_EQ(0.17f, floats.greenPrimaryX);
    EXPECT_FLOAT_EQ(0.005f, floats.minMasteringLuminance);
}

TEST_F(HDMIControls, AviInfoBitsOfTheFirstTwoInputs) {
    Open(kOneInputGen2);
    // 0x1B is binary 11011, so the low four bits are 0xB and bit 4 is set. Input 2 is refused
    // below, and the 5 stored beforehand must become 0.
    SimPoke(10632, 0x1B);
    uint32_t bits = 0;
    bool bit4 = false;
    EXPECT_TRUE(card->GetHDMIInputAviInfoBits0To3(bits, 1));
    EXPECT_TRUE(card->GetHDMIInputAviInfoBit4(bit4, 1));
    EXPECT_EQ(0xBu, bits);
    EXPECT_TRUE(bit4);
    bits = 5;
    EXPECT_FALSE(card->GetHDMIInputAviInfoBits0To3(bits, 2));
    EXPECT_EQ(0u, bits);
}

// --- Output ---

TEST_F(HDMIControls, BitDepthTakesThreeFieldsAndReadsBackFromTwo) {
    Open(kOneInputGen2);
    ASSERT_TRUE(card->SetHDMIOutBitDepth(QRX4_HDMI12Bit));
    // Twelve bits clears bit 14 and puts 2 in bits 20 and 21 of register 125, then sets bit 26 of
    // register 127. The ten-bit round trip below shows that the getter can tell the two depths
    // apart.
    const std::vector<std::string> want = {W(125, 0x4000, 14, 0), W(125, 0x300000, 20, 2), W(127, 0x4000000, 26, 1)};
    EXPECT_EQ(want, Log());
    QRX4HDMIBitDepth depth = QRX4_HDMI8Bit;
    ASSERT_TRUE(card->GetHDMIOutBitDepth(depth));
    EXPECT_EQ(QRX4_HDMI12Bit, depth);
    ASSERT_TRUE(card->SetHDMIOutBitDepth(QRX4_HDMI10Bit));
    ASSERT_TRUE(card->GetHDMIOutBitDepth(depth));
    EXPECT_EQ(QRX4_HDMI10Bit, depth);

    // Every write is attempted; one refused makes it false.
    Fail(RegFile::kWrite, 125, 0, 1);
    Mark();
    // Only the first write to 125 is refused, yet three entries are expected: the setter carries
    // on and reports the failure at the end.
    EXPECT_FALSE(card->SetHDMIOutBitDepth(QRX4_HDMI8Bit));
    EXPECT_EQ(3u, Log().size());
    Mark();
    EXPECT_FALSE(card->SetHDMIOutBitDepth(QRX4_HDMIBitDepthInvalid));
    EXPECT_TRUE(Log().empty());
}

TEST_F(HDMIControls, OutOfRangeOutputValuesWriteNothing) {
    Open(kOneInputGen2);
    // `QRX4_FRAMERATE_UNKNOWN` and `QRX4_FRAMERATE_END` lie just outside the accepted rates at
    // either end. The refusals have to come before any register access, because the log is checked
    // before the two accepted calls.
    EXPECT_FALSE(card->SetHDMIOutFrameRate(QRX4_FRAMERATE_UNKNOWN));
    EXPECT_FALSE(card->SetHDMIOutFrameRate(QRX4_FRAMERATE_END));
    EXPECT_FALSE(card->SetHDMIOutSourceColorSampling(3));
    EXPECT_FALSE(card->SetHDMIOutRange(QRX4_HDMIRangeInvalid));
    EXPECT_FALSE(card->SetHDMIOutProtocol(QRX4_HDMIProtocolInvalid));
    EXPECT_FALSE(card->SetHDMIOutColorSpace(QRX4_HDMIColorSpaceAuto));
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(card->SetHDMIOutFrameRate(QRX4_FRAMERATE_1798));
    EXPECT_TRUE(card->SetHDMIOutColorSpace(QRX4_HDMIColorSpaceYCbCr));
    const std::vector<std::string> want = {W(125, 0x1E00, 9, 18), W(125, 0x100, 8, 0)};
    EXPECT_EQ(want, Log());
}

TEST_F(HDMIControls, StandardFieldWidthFollowsTheGeneration) {
    Open(kTwoBitLock);  // generation 1: three bits
    ASSERT_TRUE(card->SetHDMIOutVideoStandard(QRX4_STANDARD_2Kx1080p));
    // Opening another model restarts the log, so the generation 1 write is not in the list
    // compared below. Generation 2 uses the four-bit mask 0xF, which the value 8 for 3840x2160p
    // needs, since three bits stop at 7.
    Open(kOneInputGen2);
    ASSERT_TRUE(card->SetHDMIOutVideoStandard(QRX4_STANDARD_3840x2160p));
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    ASSERT_TRUE(card->GetHDMIOutVideoStandard(standard));
    EXPECT_EQ(QRX4_STANDARD_3840x2160p, standard);
    EXPECT_EQ((std::vector<std::string>{W(125, 0xF, 0, 8), R(125, 0xF, 0, 8)}), Log());

    Open(kNoHDMI);
    standard = QRX4_STANDARD_1080;
    EXPECT_FALSE(card->GetHDMIOutVideoStandard(standard));
    EXPECT_EQ(QRX4_STANDARD_INVALID, standard);
    EXPECT_FALSE(card->SetHDMIOutVideoStandard(QRX4_STANDARD_1080));
    EXPECT_TRUE(Log().empty());
}

// This model has HDMI inputs but no output. A refused getter still sets its flag to false, and no
// gated call may reach a register.
TEST_F(HDMIControls, OutputGatesRefuseCardsWithoutAnOutput) {
    Open(kFourInputs);
    QRX4HDMIColorSpace space = QRX4_HDMIColorSpaceAuto;
    bool flag = true;
    EXPECT_FALSE(card->GetHDMIOutColorSpace(space));
    EXPECT_FALSE(card->SetHDMIOut3DPresent(true));
    EXPECT_FALSE(card->SetHDMIPrefer420(true));
    EXPECT_FALSE(card->GetHDMIOutAudioChannel34Swap(flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(card->SetRasterizerControlBit4(true));
    EXPECT_FALSE(card->GetHDMIInputStatusBit10(flag));
    EXPECT_TRUE(Log().empty());
    // The force and centre-cut bits are ungated and store the bit even after a failed read.
    Fail(RegFile::kRead, 127, 0, 1);
    // The flag starts true so that the stored false is visible although the getter fails.
    flag = true;
    EXPECT_FALSE(card->GetHDMIForceOutputParams(flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(card->SetHDMITxCenterCut(true));
}

TEST_F(HDMIControls, OutputStatusNeedsGenerationFour) {
    Open(kEvIP);
    SimPoke(10641, 0xFFFFFFFF);
    QRX4HDMIOutputStatus status;
    status.enabled = true;
    // The feature is changed on the open card and takes effect at the next call. Generation 3 is
    // refused without a read and clears the record, although the register already has its bits
    // set.
    card->numericFeatures[2003] = 3;
    EXPECT_FALSE(card->GetHDMIOutStatus(status));
    EXPECT_FALSE(status.enabled);
    EXPECT_TRUE(Log().empty());
    card->numericFeatures[2003] = 4;
    EXPECT_TRUE(card->GetHDMIOutStatus(status));
    EXPECT_TRUE(status.enabled);
}

TEST_F(HDMIControls, RasterizerBitsNeedGenerationTwoAndAnOutput) {
    Open(kEvIP);
    card->numericFeatures[2003] = 1;
    EXPECT_FALSE(card->SetRasterizerControlMode(2));
    EXPECT_FALSE(card->SetRasterizerControlBit8(true));
    card->numericFeatures[2003] = 2;
    // With generation 2 but feature 2030 at 0, the mode is accepted while bit 8 is still refused.
    // The expected log therefore holds the mode write first and a bit 8 write only after 2030
    // becomes 1.
    card->numericFeatures[2030] = 0;
    EXPECT_FALSE(card->SetRasterizerControlBit8(true));
    EXPECT_TRUE(card->SetRasterizerControlMode(2));
    card->numericFeatures[2030] = 1;
    EXPECT_TRUE(card->SetRasterizerControlBit8(true));
    EXPECT_EQ((std::vector<std::string>{W(358, 0x3, 0, 2), W(358, 0x100, 8, 1)}), Log());
}

}  // namespace
