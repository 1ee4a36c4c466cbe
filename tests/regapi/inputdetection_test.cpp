// What the card's inputs see, composed from the raw status fields, and the
// SDI receiver statistics.

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/regapi/regapifixture.h"
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4sdistatistics.h"
#include "vyxqrx4/src/registers/qrx4inputdetection.h"
#include "vyxqrx4/src/routing/qrx4vpid.h"

namespace {

// --- The decoding table ---

struct TableCase {
    const char* name;
    // The rate counts frames, not fields, so the interlaced 50 row uses rate 5, which is 25 frames
    // a second.
    uint32_t rate, standard;
    bool levelB;
    uint8_t geometry;
    // `squares` picks between the two forms of a four-part raster: standard 8 at rate 1 gives 102
    // with it and 212 without. In the smaller rasters it has no say, and those rows leave it true.
    bool psf, squares;
    uint32_t want;
};

// Rate 5 with standard 0 shows how the flags interact. Plain it is format 1, with PsF 28, and with
// level B as well 18, the 50-frame format. The 2K-wide geometry 8 outranks level B at this rate
// and gives 27. At rate 6 level B has a format only when the raster is 2K wide. Combinations
// without a format must give 0, not the nearest match.
const TableCase kTable[] = {
    {"i50", 5, 0, false, 4, false, true, 1},
    {"psf25", 5, 0, false, 4, true, true, 28},
    {"p50b_from_level_b_psf", 5, 0, true, 4, true, true, 18},
    {"psf25_2k_wide", 5, 0, true, 8, true, true, 27},
    {"i59_94", 4, 0, false, 4, false, true, 2},
    {"p59_94b", 4, 0, true, 4, true, true, 19},
    {"i60_psf30", 3, 0, false, 4, true, true, 30},
    {"p60b", 3, 7, true, 4, true, true, 20},
    {"psf24_2k_wide", 6, 7, false, 8, true, true, 16},
    {"psf24", 6, 0, false, 4, true, true, 7},
    {"level_b_24_needs_2k_wide", 6, 0, true, 4, false, true, 0},
    {"level_b_24_2k_wide", 6, 0, true, 8, false, true, 118},
    {"level_b_23_98_2k_wide", 7, 0, true, 8, false, true, 117},
    {"1080_at_50_is_no_format", 8, 0, false, 4, false, true, 0},
    {"720p60", 1, 1, false, 3, false, true, 5},
    {"720p50", 8, 1, false, 3, false, true, 17},
    {"720p23_98", 7, 1, false, 3, false, true, 21},
    {"720_at_25_is_no_format", 5, 1, false, 3, false, true, 0},
    {"525i", 4, 2, false, 1, false, true, 32},
    {"525psf", 4, 2, false, 1, true, true, 36},
    {"525_24", 6, 2, false, 1, false, true, 35},
    {"625i", 5, 3, false, 2, false, true, 33},
    {"625psf", 5, 3, false, 2, true, true, 37},
    {"1080p60", 1, 4, false, 4, false, true, 25},
    {"1080p50", 8, 4, false, 4, false, true, 23},
    {"1080p25", 5, 4, false, 4, false, true, 10},
    {"2kp60_wide", 1, 6, false, 8, false, true, 110},
    {"2kp50_wide", 8, 4, false, 8, false, true, 114},
    {"1080p48_either_width", 9, 4, false, 8, false, true, 116},
    {"1080p119_88", 12, 6, false, 4, false, true, 108},
    {"1080p_at_15_is_no_format", 13, 4, false, 4, false, true, 0},
    {"2k_1556_25", 5, 5, false, 9, false, true, 68},
    {"2k_1556_14_98", 14, 5, false, 9, false, true, 64},
    {"uhd60_squares", 1, 8, false, 0, false, true, 102},
    {"uhd60_tsi", 1, 8, false, 0, false, false, 212},
    {"uhd50_squares", 8, 8, false, 0, false, true, 100},
    {"uhd_at_48_is_no_format", 9, 8, false, 0, false, true, 0},
    {"4k47_95_squares", 10, 9, false, 0, false, true, 106},
    {"4k48_tsi", 9, 9, false, 0, false, false, 261},
    {"uhd2_60", 1, 12, false, 0, false, false, 357},
    {"8k50", 8, 13, false, 0, false, true, 407},
    {"uhd_interlaced_30_squares", 3, 14, false, 0, false, true, 95},
    {"uhd_interlaced_23_98_tsi", 7, 14, false, 0, false, false, 200},
    {"uhd_interlaced_at_60_is_no_format", 1, 14, false, 0, false, true, 0},
    {"4k_interlaced_25_tsi", 5, 15, false, 0, false, false, 252},
    {"hfr_has_no_format", 1, 10, false, 0, false, true, 0},
    {"invalid_standard", 1, 16, false, 0, false, true, 0},
    {"unknown_rate", 0, 4, false, 4, false, true, 0},
};

class FormatTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(FormatTable, RateAndStandardGiveTheFormat) {
    const TableCase& c = GetParam();
    EXPECT_EQ(c.want, uint32_t(QRX4VideoFormatFromRateAndStandard(QRX4FrameRate(c.rate), QRX4Standard(c.standard),
                                                                  c.levelB, c.geometry, c.psf, c.squares)));
}

INSTANTIATE_TEST_SUITE_P(RegApi, FormatTable, ::testing::ValuesIn(kTable),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(FormatFromScanGeometry, TakesTheStandardFromTheCodeAndProgressiveBit) {
    // 1125 lines interlaced is 1080, progressive 1080p; 2048-wide 1125 lines keeps its width.
    EXPECT_EQ(1u, uint32_t(QRX4VideoFormatFromScanGeometry(QRX4_FRAMERATE_2500, 4, false, false, false)));
    // The raster code and the rate are the same as in the check above it. Only the progressive bit
    // moves the answer from 1080i50 to 1080p25.
    EXPECT_EQ(10u, uint32_t(QRX4VideoFormatFromScanGeometry(QRX4_FRAMERATE_2500, 4, true, false, false)));
    EXPECT_EQ(26u, uint32_t(QRX4VideoFormatFromScanGeometry(QRX4_FRAMERATE_2500, 8, true, false, false)));
    EXPECT_EQ(33u, uint32_t(QRX4VideoFormatFromScanGeometry(QRX4_FRAMERATE_2500, 2, false, false, false)));
    // Code 0 names no raster, so even a valid rate gives no format.
    EXPECT_EQ(0u, uint32_t(QRX4VideoFormatFromScanGeometry(QRX4_FRAMERATE_2500, 0, false, false, false)));
}

// --- Inputs of a card ---

// The card's routing widgets as a test gives them, and a driver that may
// fill the statistics record itself.
class InputCard : public FeatureCard {
public:
    explicit InputCard(uint16_t index) : FeatureCard(index) {}
    // Empty by default, which means the card has no input widget and its SDI inputs report no
    // format until a test adds one.
    std::set<uint32_t> widgets;
    bool fillsStatistics = false;

    std::set<uint32_t> GetSupportedItems(uint32_t kind) override {
        // Kind 14 asks for the routing widgets, and other kinds keep the base card's answer.
        return kind == 14 ? widgets : FeatureCard::GetSupportedItems(kind);
    }
    bool QRX4Message(void* message) override {
        auto* header = static_cast<QRX4MessageHeader*>(message);
        // Only the statistics message is taken over. Returning here skips the base class, which is
        // what puts messages in the log, so a driver that fills the record leaves the log empty.
        // Entry 3 lies beyond the two inputs that the statistics tests configure.
        if (fillsStatistics && header->type == kQRX4TypeSDIStatistics) {
            QRX4SDIStatisticsEntry e = {};
            e.status = 0x4321;
            static_cast<QRX4SDIStatistics*>(message)->SetEntry(3, e);
            return true;
        }
        return FeatureCard::QRX4Message(message);
    }
};

class InputDetection : public RegApiTest {
protected:
    // `Open` prepares the simulated device and a card of the base type, which is then exchanged
    // for an `InputCard` on device 0. The old card is released before the new one is created, so
    // the two never have the device open together.
    void OpenModel(uint32_t deviceId) {
        Open(deviceId);
        card.reset();
        input = new InputCard(0);
        // Ownership passes to `card`. `input` stays a plain pointer to the same object for setting
        // its extra members, and is valid only until `card` is reset or another model is opened.
        card.reset(input);
        ASSERT_TRUE(card->IsOpen());
        Mark();
    }
    void SetUp() override { OpenModel(kEvIP); }
    InputCard* input = nullptr;
};

const uint32_t kRegInputStatus = 22;
const uint32_t kRegSDIInput3GStatus = 232;
const uint32_t kRegSDIIn1VPIDA = 188;
// Input 1's fields in register 22 and 232.
uint32_t Status1(uint32_t rate, uint32_t geometry, bool progressive) {
    // The rate's low three bits are bits 0 to 2 and its fourth is bit 28. The geometry uses bits 4
    // to 6 and bit 30, and bit 7 marks progressive. `Status1(8, 4, true)` is thus 0x100000C0: the
    // rate shows only in bit 28, the geometry as 0x40 and the progressive bit as 0x80.
    return (rate & 7) | ((rate >> 3) << 28) | ((geometry & 7) << 4) | ((geometry >> 3) << 30) |
           (progressive ? 0x80u : 0);
}
// Positions within input 1's byte of register 232. Other inputs have the same layout moved up by
// whole bytes.
const uint32_t k3G = 0x1, kVPIDValid = 0x10, k6G = 0x40, k12G = 0x80;

TEST_F(InputDetection, RateAndGeometryJoinTheirFourthBit) {
    SimPoke(kRegInputStatus, 0x3 | 0x10000000);  // input 1: low bits 3, bit 3 set
    EXPECT_EQ(QRX4_FRAMERATE_12000, card->GetSDIInputRate(0));
    // Input 2's low fields sit eight bits above input 1's, but its fourth bits only one above, at
    // 29 and 31. The rate is 3 + 8 = 11 and the geometry 7 + 8 = 15, with 0x8000 as the
    // progressive bit.
    SimPoke(kRegInputStatus, 0x300 | 0x20000000 | 0x7000 | 0x80000000 | 0x8000);  // input 2
    EXPECT_EQ(QRX4_FRAMERATE_12000, card->GetSDIInputRate(1));
    EXPECT_EQ(15u, card->GetSDIInputGeometry(1));
    EXPECT_TRUE(card->GetSDIInputIsProgressive(1));
    EXPECT_FALSE(card->GetSDIInputIsProgressive(0));
    SimPoke(kRegInputStatus, 0x7 | 0x10000000);
    EXPECT_EQ(QRX4_FRAMERATE_1900, card->GetSDIInputRate(0));
    SimPoke(kRegInputStatus, 0);
    EXPECT_EQ(QRX4_FRAMERATE_UNKNOWN, card->GetSDIInputRate(0));
}

TEST_F(InputDetection, InvalidInputOrFailedReadGivesTheNoValues) {
    bool present = true;
    EXPECT_EQ(QRX4_FRAMERATE_UNKNOWN, card->GetSDIInputRate(8));
    // 20 stands for no geometry. It cannot be mistaken for a reading, because four bits reach only
    // 15.
    EXPECT_EQ(20u, card->GetSDIInputGeometry(8));
    EXPECT_FALSE(card->GetSDIInputIsProgressive(8));
    EXPECT_FALSE(card->GetSDIInput12GPresent(present, 8));
    EXPECT_EQ(QRX4_FORMAT_UNKNOWN, card->GetSDIInputVideoFormat(8));
    // The general call numbers its sources in one row: 0 is analog, HDMI starts at 1 and SDI at 5.
    // Eight SDI inputs end at 12, so 13 is the first number refused.
    EXPECT_EQ(QRX4_FORMAT_UNKNOWN, card->GetInputVideoFormat(13));
    EXPECT_TRUE(Log().empty());
    SimPoke(kRegInputStatus, Status1(5, 4, true));
    Fail(RegFile::kRead, kRegInputStatus, 1, 1);  // the fourth bit's read
    // The low bits were read as 4, a valid geometry by itself. A failure of the second read must
    // discard them, since half a code could name the wrong raster.
    EXPECT_EQ(20u, card->GetSDIInputGeometry(0));
}

TEST_F(InputDetection, LaneBitsAreReadFromTheInputsByte) {
    // Input 8 uses the top byte of the register, so its 6G bit is 0x40 moved up by 24, or
    // 0x40000000. Input 7's byte starts at bit 16, where its 3G bit is the lowest.
    SimPoke(457, 0x40000000 | 0x00010000);  // input 8: 6G; input 7: 3G
    bool sixG = false, threeG = false, twelveG = true;
    EXPECT_TRUE(card->GetSDIInput6GPresent(sixG, 7));
    EXPECT_TRUE(card->GetSDIInput3GPresent(threeG, 6));
    EXPECT_TRUE(card->GetSDIInput12GPresent(twelveG, 7));
    EXPECT_TRUE(sixG);
    EXPECT_TRUE(threeG);
    EXPECT_FALSE(twelveG);
    const std::vector<std::string> want = {R(457, 0x40000000, 30, 1), R(457, 0x10000, 16, 1),
                                           R(457, 0x80000000, 31, 0)};
    EXPECT_EQ(want, Log());
}

// SDI input 1 on a card with the given routing widgets.
struct SDICase {
    const char* name;
    // Widget 10 gives input 1 a plain receiver, 12 a 3G one and 98 a 12G one. The receiver decides
    // which of the status bits are heeded.
    std::set<uint32_t> widgets;
    uint32_t status, status3G;
    uint32_t vpid;  // written when status3G marks it valid
    bool psf, feature79;
    uint32_t want;
};

// Builds the word with the same class that the card's code decodes it with, so the cases can name
// a format and need no raw payload.
uint32_t VPIDFor(QRX4VideoFormat format) {
    CQRX4VPID vpid;
    vpid.SetVPIDForFormat(format, false, false, false, false, 0);
    return vpid.GetVPID();
}

// A version-1 word whose standard byte names no format, progressive transport.
const uint32_t kVPIDNoFormat = 0xFE000000 | 0x800000;

const std::vector<SDICase>& SDICases() {
    // Built on the first call, because the entries hold sets and computed words, and then kept, so
    // the returned reference stays valid for the rest of the run. The plain receiver ignores the
    // 3G bit and stays at 28, where the 3G receiver reads level B and gives 18. A valid payload
    // word outranks the status: 720p50 gives 17 over an interlaced 1080 lane. With 12G set, a
    // payload word naming 1080p50 keeps 23 and is not enlarged to a four-part raster.
    static const std::vector<SDICase> cases = {
        {"no_input_widget", {}, Status1(5, 4, false), 0, 0, false, false, 0},
        {"plain_interlaced", {10}, Status1(5, 4, false), 0, 0, false, false, 1},
        {"plain_psf", {10}, Status1(5, 4, false), 0, 0, true, false, 28},
        {"plain_has_no_level_b", {10}, Status1(5, 4, false), k3G, 0, true, false, 28},
        {"rate_zero", {12}, Status1(0, 4, false), 0, 0, false, false, 0},
        {"3g_level_b_from_the_3g_bit", {12}, Status1(5, 4, false), k3G, 0, true, false, 18},
        {"3g_2k_wide", {12}, Status1(5, 8, false), 0, 0, true, false, 27},
        {"3g_progressive", {12}, Status1(8, 4, true), 0, 0, false, false, 23},
        {"vpid_wins_over_the_status", {12}, Status1(5, 4, false), kVPIDValid, VPIDFor(QRX4_FORMAT_720p50), false,
         false, 17},
        {"vpid_without_format_falls_back_to_the_input_bits", {12}, Status1(5, 4, false), kVPIDValid, kVPIDNoFormat,
         false, false, 1},
        {"vpid_version_0_is_ignored", {12}, Status1(5, 4, false), kVPIDValid, 0x7F000000 | 0x800000, false, false,
         1},
        {"12g_input_without_6g_stays_hd", {98}, Status1(8, 4, true), 0, 0, false, false, 23},
        {"12g_input_6g_squares", {98}, Status1(8, 4, true), k6G, 0, false, false, 100},
        {"12g_input_12g_tsi_with_feature_79", {98}, Status1(8, 4, true), k12G, 0, false, true, 210},
        {"12g_input_with_vpid_keeps_it", {98}, Status1(8, 4, true), k12G | kVPIDValid,
         VPIDFor(QRX4_FORMAT_1080p50a), false, false, 23},
        {"widget_of_another_input_does_not_count", {11, 13}, Status1(5, 4, false), 0, 0, false, false, 0},
    };
    return cases;
}

class SDIInputFormat : public InputDetection, public ::testing::WithParamInterface<SDICase> {};

TEST_P(SDIInputFormat, ComposesTheFormat) {
    const SDICase& c = GetParam();
    input->widgets = c.widgets;
    // In the table the 12G row with this feature on expects the second four-part form, 210, while
    // the 6G row with it off expects squares, 100.
    input->boolFeatures[79] = c.feature79;
    SimPoke(kRegInputStatus, c.status);
    SimPoke(kRegSDIInput3GStatus, c.status3G);
    SimPoke(kRegSDIIn1VPIDA, __builtin_bswap32(c.vpid));  // the card holds it byte-swapped
    EXPECT_EQ(c.want, uint32_t(card->GetSDIInputVideoFormat(0, c.psf)));
    // Source 5 is the first SDI input, so the general call must agree with the direct one in each
    // case.
    EXPECT_EQ(c.want, uint32_t(card->GetInputVideoFormat(5, c.psf)));
}

INSTANTIATE_TEST_SUITE_P(RegApi, SDIInputFormat, ::testing::ValuesIn(SDICases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The format cases rest on these words. If the payload class changes how it reads them, this test
// fails by itself and shows that the inputs of the cases moved, not the detection.
TEST_F(InputDetection, TestWordsAreWhatTheCasesSayTheyAre) {
    EXPECT_EQ(QRX4_FORMAT_720p50, CQRX4VPID(VPIDFor(QRX4_FORMAT_720p50)).GetVideoFormat());
    EXPECT_EQ(1u, CQRX4VPID(kVPIDNoFormat).GetVersion());
    EXPECT_EQ(QRX4_FORMAT_UNKNOWN, CQRX4VPID(kVPIDNoFormat).GetVideoFormat());
    EXPECT_TRUE(CQRX4VPID(kVPIDNoFormat).GetProgressiveTransport());
}

TEST_F(InputDetection, FirstDualInputModelTakesLevelBFromInputOne) {
    for (uint32_t model : {kHostOrderVPIDModel, kEvIP}) {
        SCOPED_TRACE(model);
        OpenModel(model);
        input->widgets = {11};
        // Moving the whole word by eight works only because rate 5 and geometry 4 fit in three
        // bits. A fourth bit belongs one place higher for input 2, not eight, and would be shifted
        // out of the word.
        SimPoke(kRegInputStatus, Status1(5, 4, false) << 8);  // input 2's lane
        SimPoke(kRegSDIInput3GStatus, k3G);                   // input 1's 3G bit only
        // With input 2's own 3G bit clear, only the model that borrows input 1's bit sees level B
        // and gives 18. The other stays at PsF 25, format 28.
        EXPECT_EQ(model == kHostOrderVPIDModel ? 18u : 28u, uint32_t(card->GetSDIInputVideoFormat(1, true)));
    }
}

// --- HDMI, analog and reference inputs ---

const uint32_t kOneHDMIInput = 0x10478300;

struct HDMICase {
    const char* name;
    uint32_t generation, status;
    uint32_t want;
};

// Generation 1 keeps the standard from bit 24 up, and its standard 5 gives 25 whatever the rate
// says: the row carries rate 8, which generation 2 reads as 50. From generation 2 on the standard
// is in bits 4 to 9, so the 3 left at bit 24 of the 1080p50 row has no effect. The last two rows
// share one status word, and only the generation turns 102 into 212.
const HDMICase kHDMI[] = {
    {"gen1_standard_5_is_1080p60a", 1, 1 | (5u << 24) | (8u << 28), 25},
    {"gen1_1080i50", 1, 1 | (0u << 24) | (5u << 28), 1},
    {"gen1_unlocked", 1, (0u << 24) | (5u << 28), 0},
    {"gen0_locked_has_no_format", 0, 1 | (5u << 28), 0},
    {"gen2_standard_from_bits_4_to_9", 2, 1 | (4u << 4) | (3u << 24) | (8u << 28), 23},
    {"gen2_2k_wide", 2, 1 | (6u << 4) | (1u << 28), 110},
    {"gen4_uhd_squares", 4, 1 | (8u << 4) | (1u << 28), 102},
    {"gen5_uhd_tsi", 5, 1 | (8u << 4) | (1u << 28), 212},
};

class HDMIInputFormat : public InputDetection, public ::testing::WithParamInterface<HDMICase> {};

TEST_P(HDMIInputFormat, ComposesTheFormatByGeneration) {
    OpenModel(kOneHDMIInput);
    // Set after opening, which lets one model stand in for all the generations in the table.
    card->numericFeatures[2003] = GetParam().generation;
    SimPoke(126, GetParam().status);
    EXPECT_EQ(GetParam().want, uint32_t(card->GetHDMIInputVideoFormat(0)));
    EXPECT_EQ(GetParam().want, uint32_t(card->GetInputVideoFormat(1)));
    // The status word is still filled in, so the 0 must come from refusing the input and not from
    // an empty register.
    EXPECT_EQ(0u, uint32_t(card->GetHDMIInputVideoFormat(1)));  // the model's only input is 0
}

INSTANTIATE_TEST_SUITE_P(RegApi, HDMIInputFormat, ::testing::ValuesIn(kHDMI),
                         [](const auto& tc) { return std::string(tc.param.name); });

struct AnalogCase {
    const char* name;
    uint32_t status, analog, composite;
};

// The analog format needs the lock in bit 0, then uses the standard from bit 24 and the rate from
// bit 28. Composite has its own signal bit, 0x10000. With it present, 0x40000 and 0x8000 both set
// mean 625 lines, both clear 525, and one alone names no format.
const AnalogCase kAnalog[] = {
    {"locked_525", 1 | (2u << 24) | (4u << 28), 32, 0},
    {"unlocked", (2u << 24) | (4u << 28), 0, 0},
    {"composite_625", 0x10000 | 0x40000 | 0x8000, 0, 33},
    {"composite_525", 0x10000, 0, 32},
    {"composite_mixed_bits", 0x10000 | 0x40000, 0, 0},
    {"no_composite_signal", 0x40000 | 0x8000, 0, 0},
};

class AnalogInputFormat : public InputDetection, public ::testing::WithParamInterface<AnalogCase> {};

TEST_P(AnalogInputFormat, ReadsTheAnalogStatus) {
    SimPoke(81, GetParam().status);
    EXPECT_EQ(GetParam().analog, uint32_t(card->GetAnalogInputVideoFormat()));
    EXPECT_EQ(GetParam().analog, uint32_t(card->GetInputVideoFormat(0)));
    EXPECT_EQ(GetParam().composite, uint32_t(card->GetAnalogCompositeInputVideoFormat()));
}

INSTANTIATE_TEST_SUITE_P(RegApi, AnalogInputFormat, ::testing::ValuesIn(kAnalog),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(InputDetection, ReferenceFormatFromTheInputStatusHighBits) {
    // The reference has its rate from bit 16, its geometry from bit 20 and its progressive bit at
    // 23, in the same register as the SDI inputs. Input 1 is given a different progressive signal
    // here, which must not leak into the answer 625i50.
    SimPoke(kRegInputStatus, (5u << 16) | (2u << 20) | Status1(1, 4, true));
    EXPECT_EQ(QRX4_FORMAT_625i50, card->GetReferenceVideoFormat());
    SimPoke(kRegInputStatus, (2u << 16) | (4u << 20) | 0x800000);
    EXPECT_EQ(QRX4_FORMAT_1080p59_94a, card->GetReferenceVideoFormat());
    Fail(RegFile::kRead, kRegInputStatus, 0, 1);
    EXPECT_EQ(QRX4_FORMAT_UNKNOWN, card->GetReferenceVideoFormat());
}

TEST_F(InputDetection, InputSelectIsTheWholeVirtualRegister) {
    ASSERT_TRUE(card->SetInputVideoSelect(0x12345));
    uint32_t value = 0;
    ASSERT_TRUE(card->GetInputVideoSelect(value));
    EXPECT_EQ(0x12345u, value);
    EXPECT_EQ((std::vector<std::string>{W(10020, 0xFFFFFFFF, 0, 0x12345), R(10020, 0xFFFFFFFF, 0, 0x12345)}), Log());
}

// --- Receiver statistics ---

class Statistics : public InputDetection {
protected:
    void SetUp() override {
        InputDetection::SetUp();
        // Feature 48 is what allows statistics at all, and feature 2038 sets the number of SDI
        // inputs to read, here two.
        card->boolFeatures[48] = true;
        card->numericFeatures[2038] = 2;
        stats.header = QRX4MessageHeader(kQRX4TypeSDIStatistics, sizeof(QRX4SDIStatistics));
        stats.entries.Allocate(8 * sizeof(QRX4SDIStatisticsEntry));
        // The buffer has room for eight entries, and the fill makes an untouched one recognisable.
        // The record must be cleared before anything is stored, so the entries of absent inputs
        // have to come out as 0.
        std::memset(stats.entries.GetHostPointer(), 0x5A, 8 * sizeof(QRX4SDIStatisticsEntry));
    }
    QRX4SDIStatistics stats;
};

TEST_F(Statistics, WithoutDriverSupportOneListReadFillsEveryInput) {
    // Each input has six words in a block of eight registers. In 0x01330007 the low half is the
    // tally 7, and 0x0133 above it sets bits 16, 20, 21 and 24, which are reported separately.
    // 0x00090002 holds error count A, 2, in its low half and B, 9, above it. The last two words
    // form the 64-bit reference count, low word first.
    const uint32_t values[2][6] = {{0x01330007, 0x00090002, 1, 2, 0x11111111, 0x22}, {0x00200000, 0x00050000, 3, 4, 5, 6}};
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t r = 0; r < 6; ++r)
            SimPoke(2048 + 8 * i + r, values[i][r]);
    // The clock is one pair of registers for the whole card, low word first, and its value is
    // copied into the entry of each input present.
    SimPoke(2112, 0xCAFE);
    SimPoke(2113, 0x7);
    ASSERT_TRUE(card->ReadSDIStatistics(stats));

    // The simulated driver takes the record and answers that it has no statistics.
    std::vector<std::string> want = {"M sdiS", "M regR"};
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t r = 0; r < 6; ++r)
            want.push_back(R(2048 + 8 * i + r, 0xFFFFFFFF, 0, values[i][r]));
    // The clock pair ends the list, so the single "regR" message covers fourteen reads: two inputs
    // of six words and these two.
    want.push_back(R(2112, 0xFFFFFFFF, 0, 0xCAFE));
    want.push_back(R(2113, 0xFFFFFFFF, 0, 0x7));
    EXPECT_EQ(want, Log());

    const QRX4SDIStatisticsEntry& a = stats.GetEntry(0);
    EXPECT_EQ(2u, a.crcErrorCountA);
    EXPECT_EQ(9u, a.crcErrorCountB);
    EXPECT_EQ(7u, a.status);  // the unlock tally only
    EXPECT_EQ(0x0000002211111111ull, a.frameRefCount);
    EXPECT_EQ(0x000000070000CAFEull, a.freeRunningClock);
    EXPECT_EQ(1u, a.statusBit24);
    EXPECT_EQ(1u, a.statusBit16);
    EXPECT_EQ(1u, a.statusBit20);
    EXPECT_EQ(1u, a.statusBit21);
    const QRX4SDIStatisticsEntry& b = stats.GetEntry(1);
    EXPECT_EQ(0u, b.crcErrorCountA);
    EXPECT_EQ(5u, b.crcErrorCountB);
    // The second input's first word has only bit 21 set, so its tally is 0. This would fail if the
    // whole word were stored as the status.
    EXPECT_EQ(0u, b.status);
    EXPECT_EQ(0x0000000600000005ull, b.frameRefCount);
    EXPECT_EQ(0x000000070000CAFEull, b.freeRunningClock);
    EXPECT_EQ(0u, b.statusBit24 | b.statusBit16 | b.statusBit20);
    EXPECT_EQ(1u, b.statusBit21);
    // Inputs the card does not have are cleared.
    EXPECT_EQ(0u, stats.GetEntry(2).status | stats.GetEntry(7).crcErrorCountA);
}

TEST_F(Statistics, DriverThatFillsTheRecordNeedsNoRegisters) {
    input->fillsStatistics = true;
    ASSERT_TRUE(card->ReadSDIStatistics(stats));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(0x4321u, stats.GetEntry(3).status);
    // Entry 0 held the 0x5A fill and the driver wrote only entry 3, so a 0 here shows that the
    // record is cleared before the driver gets it.
    EXPECT_EQ(0u, stats.GetEntry(0).status);
}

TEST_F(Statistics, FailsWholeAndCleared) {
    // This is the last register on the list. Its failure must discard the words already read for
    // both inputs, leaving no partly filled record.
    Fail(RegFile::kRead, 2113);
    EXPECT_FALSE(card->ReadSDIStatistics(stats));
    EXPECT_EQ(0u, stats.GetEntry(0).status | stats.GetEntry(1).crcErrorCountB);

    card->boolFeatures[48] = false;
    Mark();
    // The first call cleared the buffer, so it is filled again. Otherwise the check on entry 5
    // would pass even if the refused call did nothing.
    std::memset(stats.entries.GetHostPointer(), 0x5A, 8 * sizeof(QRX4SDIStatisticsEntry));
    EXPECT_FALSE(card->ReadSDIStatistics(stats));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(0u, stats.GetEntry(5).status);
}

TEST_F(Statistics, RecordWithoutRoomForTheEntriesFails) {
    // The header is valid but no entry buffer is allocated, so the call has nowhere to store its
    // results and must return false.
    QRX4SDIStatistics bare;
    bare.header = QRX4MessageHeader(kQRX4TypeSDIStatistics, sizeof(QRX4SDIStatistics));
    EXPECT_FALSE(card->ReadSDIStatistics(bare));
}

}  // namespace
