/*
 * Checks the per-model capability queries of the driver (video and pixel formats, widgets, input
 * sources, output destinations, conversion modes, time-code indexes) against tables written as
 * text. Each set table names models and value ranges; one parameterized test parses the rows into
 * a map and then asks the query about each probed ID and value, so a wrongly supported value fails
 * as well as a missing one. Separate tests compare single facts from a second angle, such as which
 * models have widget 5. The last group checks the lookup that turns rate, geometry and standard
 * into a format before asking whether the model supports it.
 */
#include "vyxqrx4/src/devices/qrx4supportedsets.h"

#include "tests/sdk/support/devicelists.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Models sharing a set and the set as the product's tables word it.
struct SetRow {
    // Comma-separated model names, read by ParseDevices. Phrases such as "the TZI pair" or "the
    // 3DLUT group" stand for several IDs, so one entry here can fill more than one place in the
    // count of 68.
    const char* devices;
    // Comma-separated values and inclusive ranges, read by ParseRanges: "0-1, 5" means 0, 1 and 5.
    // The word "none" is an empty set; such a model still needs its row, because the test counts
    // models.
    const char* values;
};

// Values are QRX4VideoFormat numbers. The row with 400-409 must name the same seven models as
// EightKFormatsOnlyOnTheEightKModels, and the row of the 3DLUT and OE groups is the only one with
// nothing from 32 to 37. Moving a model to another row can also change what kRateCases expects,
// since those cases depend on single formats here.
const SetRow kVideoFormatRows[] = {
    {"PELKOR1",
     "1-12, 15-17, 28-30, 32-33"},
    {"the TZI pair, EVXT, EV4KUFC, OVRA4UFC",
     "1-30, 32-35"},
    {"EVEXPRESS",
     "1-12, 17, 28-30, 32-33"},
    {"PELKOR22, PELKOR3G",
     "1-21, 23-30, 32-35"},
    {"OVRA3G",
     "1-30, 32-37, 110-114"},
    {"OVRA3GQUAD, PELKOR24",
     "1-21, 23-30, 32-33, 80-93, 96-97, 112-113"},
    {"OVRATZEPLUS, QVEL",
     "1-17, 26-30, 32-33"},
    {"EV4K, OVRA4, PELKOR88, PELKOR44, PELKORHEVC, EV4KPLUS, OVRA5",
     "1-20, 23-30, 32-33, 36-37, 80-93, 96-97, 100-107, 110-116"},
    {"OVRAIP_2022",
     "1-21, 23-30, 32-35, 112-113"},
    {"OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110",
     "1-21, 23-30, 32-35, 110-116"},
    {"OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K",
     "1-5, 8-14, 17, 23-26, 32-33, 35, 110-116"},
    {"OVRAIP_2110, OVRAIP_2110_RGB12, EVIP_2110, EVIP_2110_RGB12",
     "1-17, 23-30, 32-33, 36-37, 80-93, 96-97, 100-107, 110-116"},
    {"PELKORHBR",
     "1-5, 8-14, 17-20, 23-26, 32-33, 80-93, 96-97, 100-107, 110-116"},
    {"EVIP_2022",
     "1-21, 23-30, 32-33, 35, 112-113"},
    {"OVRA1",
     "1-20, 23-30, 32-33, 36-37, 110-114"},
    {"OVRAHDMI",
     "1-5, 8-14, 17-20, 23-26, 32-33, 83-85, 89-93, 96-97, 100-107, 110-116"},
    {"OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, "
      "PELKOR44_2X4K",
     "1-20, 23-30, 32-33, 36-37, 110-116, 200-212, 250-264, 350-357, 400-409"},
    {"the 3DLUT group, the OE group",
     "1-20, 23-30, 110-116, 200-212, 250-264"},
    {"PELKOR44_PLNR",
     "1-20, 23-30, 32-33, 36-37, 80-93, 96-97, 100-107, 110-116, 200-212, 250-264"},
    {"QVEL_PRO",
     "1-17, 23-30, 32-33, 36-37, 110-116, 203-207, 210-212, 253-257, 260-264"},
    {"EVX3",
     "1-20, 23-30, 32-33, 36-37, 110-116"},
    {"OVRAXM, OVRAX",
     "1-17, 23-30, 32-33, 36-37, 110-116, 200-212, 250-264"},
};

// Values are QRX4FrameBufferFormat numbers. Each row holds 0, 1 and 5; 28-31 belong to PELKORHEVC
// alone, and 31 is also where the walk for this table is set to end.
const SetRow kPixelFormatRows[] = {
    {"PELKOR1",
     "0-1, 5"},
    {"the TZI pair, OVRA3G, OVRA3GQUAD, EVXT, EV4KUFC, OVRA4UFC, PELKORHBR",
     "0-7, 9, 11-13, 15-16"},
    {"EVEXPRESS, QVEL",
     "0-1, 5, 9, 11"},
    {"PELKOR22, PELKOR3G",
     "0-7, 12-13, 15"},
    {"OVRATZEPLUS",
     "0-7, 9, 11-13, 15"},
    {"PELKOR24, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRAHDMI",
     "0-7, 12-13, 15-16"},
    {"EV4K, OVRA4, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
      "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, EVX3",
     "0-7, 12-13, 15-16, 24-25"},
    {"PELKOR88, PELKOR44",
     "0-7, 10, 12-13, 15-16, 23, 26-27"},
    {"PELKORHEVC",
     "0-1, 5, 28-31"},
    {"EV4KPLUS, OVRA5_8KMK, OVRA5_8K, the 3DLUT group, the OE group, OVRA5_8K_MV_TX, "
      "PELKOR44_8KMK, PELKOR44_8K, QVEL_PRO, OVRAXM, OVRAX",
     "0-7, 12-13, 15-17"},
    {"OVRA1",
     "0-8, 12-13, 15-16"},
    {"OVRA5, OVRA5_2X4K, PELKOR44_2X4K",
     "0-7, 10, 12-13, 15-17, 23, 26-27"},
    {"PELKOR44_PLNR",
     "0-1, 5, 10, 23, 26-27"},
};

// Values are QRX4WidgetID numbers. Three later tests lean on the same facts: widget 0 is in each
// row and is the only such value, widget 5 must agree with the list in
// SecondColourConverterIsBooleanFeature57, and the QVEL_PRO row is repeated number by number in
// WidgetIDsReplaceWhatTheSetHeld.
const SetRow kWidgetRows[] = {
    {"PELKOR1",
     "0-1, 10, 16, 46"},
    {"the TZI pair",
     "0-1, 4-11, 16-17, 31-32, 34-36, 38, 46"},
    {"EVEXPRESS",
     "0, 8-10, 16, 32, 34-36, 39, 46"},
    {"PELKOR22",
     "0-1, 4-5, 12-13, 20-21, 38, 46, 48"},
    {"OVRA3G",
     "0-1, 4-7, 12-13, 20-21, 25-26, 29-30, 32, 35-36, 38-39, 46, 48"},
    {"PELKOR3G",
     "0-1, 4-5, 12, 20, 38, 46"},
    {"OVRA3GQUAD",
     "0-7, 12-15, 20-23, 25-26, 29-30, 32, 35, 38-39, 46, 48, 50-57"},
    {"OVRATZEPLUS",
     "0-1, 4, 6, 10, 16-17, 31-32, 36, 38-39, 46"},
    {"EVXT",
     "0-1, 4-7, 12-13, 20-21, 25-26, 29-30, 32, 34-36, 38-39, 46"},
    {"PELKOR24",
     "0-7, 12-15, 20-23, 25-26, 29-30, 38, 46, 48, 50-57"},
    {"QVEL",
     "0, 16, 35, 39, 46"},
    {"EV4K",
     "0-7, 12-15, 20-23, 25-26, 29-30, 38, 46, 48, 50-64, 94-97"},
    {"EV4KUFC",
     "0-1, 4-7, 12-13, 20-21, 25-26, 29-30, 36, 38-39, 46, 48, 60-63, 92-93"},
    {"OVRA4",
     "0-7, 12-15, 20-23, 25-26, 29-30, 32, 38, 46, 48, 50-57, 59, 61-62, 64, 94-97"},
    {"OVRA4UFC",
     "0-1, 4-7, 12-13, 20-21, 25-26, 29-30, 32, 36, 38-39, 46, 48, 63, 93"},
    {"PELKOR88",
     "0-7, 12-15, 20-23, 25-26, 29-30, 38, 46, 48, 50-57, 61-63, 65-91, 94-97"},
    {"PELKOR44",
     "0-7, 12-15, 20-23, 25-26, 29-30, 38, 46, 48, 50-57, 94-97"},
    {"PELKORHEVC",
     "0-5, 12-15, 38, 46, 48, 56-57, 69-72, 86-91, 94-97"},
    {"OVRAIP_2022, OVRAIP_4CH_2SFP",
     "0-7, 12-15, 20-23, 25-26, 29-30, 38, 46, 48, 50-57, 61-62, 93"},
    {"OVRAIP_1RX_1TX_1SFP_J2K",
     "0-7, 12, 20, 38, 46, 48, 93"},
    {"OVRAIP_2TX_1SFP_J2K",
     "0-7, 20-21, 38, 46, 48, 93"},
    {"OVRAIP_1RX_1TX_2110",
     "0-7, 12-15, 20-23, 25-26, 29-30, 38, 46, 48, 50-57, 93"},
    {"OVRAIP_2110",
     "0-7, 12-15, 20-23, 29-30, 38, 46, 48, 50-51, 54-57, 59, 64, 94-97"},
    {"OVRAIP_2110_RGB12",
     "0-1, 4-7, 20-23, 29-30, 46, 50-51, 54-57, 59, 94-97"},
    {"PELKORHBR",
     "0-7, 50-51, 56-58, 64"},
    {"EV4KPLUS",
     "0-7, 13-15, 20-21, 23, 25-26, 29-30, 38, 46, 48, 50-57, 60-64, 94-98, 104, 106, 110"},
    {"EVIP_2022, EVIP_2110",
     "0-7, 12-15, 20-23, 25-26, 29-30, 38, 46, 48, 50-57, 60-64, 94-97, 110"},
    {"EVIP_2110_RGB12",
     "0-1, 4-7, 20-23, 29-30, 46, 50-51, 54-57, 60-63, 94-95, 110"},
    {"OVRA1",
     "0-1, 4-7, 12, 20, 25, 29, 38, 46"},
    {"OVRAHDMI",
     "0-7, 46, 50-51, 56-57, 61-62, 80-85, 94-97, 106-109"},
    {"OVRA5",
     "0-7, 13-15, 20-21, 23, 25-26, 29-30, 38, 46, 48, 50-57, 61-62, 64, 94-98, 104, 110"},
    {"OVRA5_8KMK",
     "0-5, 38, 46, 98-105, 110, 112"},
    {"OVRA5_8K",
     "0-3, 25-26, 29-30, 46, 52-55, 98-105, 110, 112"},
    {"OVRA5_2X4K",
     "0-1, 4-7, 25-26, 29-30, 38, 46, 52-55, 98-105, 110, 112"},
    {"the 3DLUT group",
     "0-1, 4-7, 25, 29-30, 38, 50-51, 56-57, 98-99, 102-103, 110, 113"},
    {"the OE group",
     "0-1, 4-5, 25, 30, 38, 56-57, 98-99, 102-103, 110, 115"},
    {"OVRA5_8K_MV_TX",
     "0-3, 25, 29-30, 46, 54-55, 98, 102-105, 110, 112"},
    {"PELKOR44_8KMK",
     "0-5, 38, 46, 48, 56, 98-105, 112"},
    {"PELKOR44_8K",
     "0-3, 25-26, 29-30, 46, 52-55, 98-105, 112"},
    {"PELKOR44_2X4K",
     "0-1, 4-7, 25-26, 29-30, 38, 46, 52-55, 98-105, 112"},
    {"PELKOR44_PLNR",
     "0-3, 46, 98-102"},
    {"QVEL_PRO",
     "0, 4, 6, 29, 46, 102, 111"},
    {"EVX3",
     "0-7, 12-15, 20-23, 25-26, 29-30, 38, 46, 48, 50-59"},
    {"OVRAXM",
     "0-5, 25-26, 29-30, 38, 46, 56, 98-99, 102-103, 111, 116"},
    {"OVRAX",
     "0-1, 4-7, 25-26, 29-30, 38, 46, 56, 98-99, 102-103, 111, 116"},
};

// For the models that kTCCases also uses as inputs, the number of values from 5 upwards equals the
// SDI input count given there: PELKOR88 has 5-12, which is eight, and OVRA3G has 5-6, which is
// two. A change to one table should be checked against the other.
const SetRow kInputSourceRows[] = {
    {"PELKOR1, PELKOR3G, OVRAIP_1RX_1TX_1SFP_J2K, OVRA1, OVRA5_8K_MV_TX",
     "5"},
    {"the TZI pair",
     "0-1, 5"},
    {"EVEXPRESS",
     "1, 5"},
    {"PELKOR22, OVRA3G, OVRA4UFC, the 3DLUT group, the OE group",
     "5-6"},
    {"OVRA3GQUAD, PELKOR24, OVRA4, PELKOR44, PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, "
      "OVRAIP_1RX_1TX_2110, OVRAIP_2110, EVIP_2022, EVIP_2110, OVRA5, OVRA5_8KMK, OVRA5_8K, "
      "OVRA5_2X4K, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR",
     "5-8"},
    {"OVRATZEPLUS",
     "0, 5"},
    {"EVXT, EV4KUFC, OVRAXM, OVRAX",
     "1, 5-6"},
    {"QVEL, OVRAIP_2TX_1SFP_J2K, OVRAIP_2110_RGB12, EVIP_2110_RGB12, QVEL_PRO",
     "none"},
    {"EV4K, EV4KPLUS, EVX3",
     "1, 5-8"},
    {"PELKOR88",
     "5-12"},
    {"PELKORHBR",
     "1"},
    {"OVRAHDMI",
     "1-4"},
};

// The values from 2 upwards match the SDI output counts in kTCCases: EV4K has 2-6 for five
// outputs, EV4KUFC has 2-4 for three, and OVRAHDMI has none.
const SetRow kOutputDestRows[] = {
    {"PELKOR1, PELKOR3G, OVRA1, PELKOR44_PLNR",
     "2"},
    {"the TZI pair, EVEXPRESS",
     "0-2"},
    {"PELKOR22",
     "2-3"},
    {"OVRA3G, EVXT, OVRA4UFC",
     "0-3"},
    {"OVRA3GQUAD, OVRA4",
     "0-5"},
    {"OVRATZEPLUS",
     "0, 2-3"},
    {"PELKOR24, PELKOR44, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K",
     "2-5"},
    {"QVEL, OVRAIP_1RX_1TX_1SFP_J2K, QVEL_PRO",
     "1-2"},
    {"EV4K, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12",
     "1-6"},
    {"EV4KUFC",
     "1-4"},
    {"PELKOR88, PELKORHEVC",
     "2-9"},
    {"OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, OVRA5, "
      "OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, EVX3",
     "1-5"},
    {"OVRAIP_2TX_1SFP_J2K, the 3DLUT group, the OE group, OVRAXM, OVRAX",
     "1-3"},
    {"PELKORHBR, OVRAHDMI",
     "none"},
};

// The long "none" row is needed although it lists no values: without it the map would fall short
// of 68 models and the test would stop before asking anything.
const SetRow kConversionModeRows[] = {
    {"PELKOR1, PELKOR22, PELKOR3G, OVRA3GQUAD, PELKOR24, QVEL, EV4K, OVRA4, PELKOR88, PELKOR44, "
      "PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
      "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, EV4KPLUS, EVIP_2022, "
      "EVIP_2110, EVIP_2110_RGB12, OVRA1, OVRAHDMI, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, "
      "the 3DLUT group, the OE group, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, "
      "PELKOR44_PLNR, QVEL_PRO, EVX3, OVRAXM, OVRAX",
     "none"},
    {"the TZI pair, EVXT",
     "0-26"},
    {"EVEXPRESS, OVRATZEPLUS",
     "0-3, 12"},
    {"OVRA3G, EV4KUFC, OVRA4UFC",
     "0-29"},
};

// One query together with its table, so that a single test body serves all six sets.
struct SetCase {
    const char* name;
    // A plain function pointer, which the lambdas in kSetCases convert to because they capture
    // nothing. It takes a raw number so the test can pass values that no enumerator has; the cast
    // to the query's own enum happens inside the lambda.
    bool (*member)(QRX4DeviceID id, uint32_t value);
    const SetRow* rows;
    // Carried beside the pointer because the tables differ in length and an array loses its size
    // once it is held as a pointer.
    size_t rowCount;
    uint32_t walkedLast;  // the range the driver's query walks
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages. Without it the struct would be dumped as raw bytes.
void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.name;
}

// The last number of each case is walkedLast. It may lie above the highest value listed in the
// rows, as with 414 over 409 for video formats or 36 over 29 for conversion modes, and the values
// between are then expected to be unsupported. It must not lie below it, or listed values would go
// unasked.
const SetCase kSetCases[] = {
    {"VideoFormat",
     [](QRX4DeviceID id, uint32_t v) { return QRX4DeviceSupportsVideoFormat(id, static_cast<QRX4VideoFormat>(v)); },
     kVideoFormatRows, std::size(kVideoFormatRows), 414},
    {"PixelFormat",
     [](QRX4DeviceID id, uint32_t v) {
         // The cast lets numbers outside the enumerators through unchanged, which the values past
         // the walked range depend on.
         return QRX4DeviceSupportsPixelFormat(id, static_cast<QRX4FrameBufferFormat>(v));
     },
     kPixelFormatRows, std::size(kPixelFormatRows), 31},
    {"Widget", [](QRX4DeviceID id, uint32_t v) { return QRX4DeviceHasWidget(id, static_cast<QRX4WidgetID>(v)); },
     kWidgetRows, std::size(kWidgetRows), 116},
    {"InputSource",
     [](QRX4DeviceID id, uint32_t v) { return QRX4DeviceSupportsInputSource(id, static_cast<QRX4InputSource>(v)); },
     kInputSourceRows, std::size(kInputSourceRows), 12},
    {"OutputDest",
     [](QRX4DeviceID id, uint32_t v) {
         return QRX4DeviceSupportsOutputDest(id, static_cast<QRX4OutputDestination>(v));
     },
     kOutputDestRows, std::size(kOutputDestRows), 12},
    {"ConversionMode",
     [](QRX4DeviceID id, uint32_t v) {
         return QRX4DeviceSupportsConversionMode(id, static_cast<QRX4ConversionMode>(v));
     },
     kConversionModeRows, std::size(kConversionModeRows), 36},
};

// The parameterized suite runs under the name Devices/SupportedSet, so the plain TESTs below can
// use SupportedSet as their suite name without mixing two fixtures in one suite.
class SupportedSet : public ::testing::TestWithParam<SetCase> {};

// Works in two passes: the rows are first turned into a map from ID to ranges, with duplicates and
// gaps reported, and then each probed ID is asked about each value. Both answers count, so the
// table is an exact description and not a minimum.
TEST_P(SupportedSet, HoldsExactlyTheListedValuesPerModel) {
    std::map<QRX4DeviceID, std::vector<std::pair<uint32_t, uint32_t>>> sets;
    for (size_t r = 0; r < GetParam().rowCount; ++r) {
        const SetRow& row = GetParam().rows[r];
        for (QRX4DeviceID id : ParseDevices(row.devices)) {
            // Checked before the assignment below, since that replaces an earlier entry. A model
            // named in two rows would otherwise be tested quietly against the later one only.
            EXPECT_EQ(0u, sets.count(id)) << ProbeName(id) << " is in two rows";
            sets[id] = ParseRanges(row.values);
        }
    }
    // Fatal, because a model without a row would be expected to support nothing and would bury the
    // real cause under one failure per value. Adding a model means raising this number and giving
    // it a row in all six tables.
    ASSERT_EQ(68u, sets.size()) << "every model has a row";

    // Past the walked range too: nothing there is ever supported.
    std::vector<uint32_t> values;
    // Goes two values past the end: with walkedLast 12 the loop asks 0 to 14, so a range that ends
    // one too late is seen.
    for (uint32_t v = 0; v <= GetParam().walkedLast + 2; ++v)
        values.push_back(v);
    values.push_back(1000);
    // The largest value the parameter can carry. It would expose a query that uses the value as an
    // index or adds to it without a bounds check.
    values.push_back(0xFFFFFFFF);

    for (QRX4DeviceID id : ProbeIDs()) {
        SCOPED_TRACE(ProbeName(id));
        // Uses find and not operator[], which would insert an empty entry for an ID that has no
        // row.
        const auto it = sets.find(id);
        for (uint32_t v : values) {
            // An ID without a row, such as one that is no device, is expected to support nothing
            // at all, so the query must answer false for it and not fall back to another model.
            const bool expected = it != sets.end() && InRanges(it->second, v);
            EXPECT_EQ(expected, GetParam().member(id, v)) << "value " << v;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique, which binds the name field of each case.
INSTANTIATE_TEST_SUITE_P(Devices, SupportedSet, ::testing::ValuesIn(kSetCases),
                         [](const auto& c) { return std::string(c.param.name); });

// States the rule for formats 400-409 by itself, so that a slip made in both the driver and the
// row of kVideoFormatRows is still caught.
TEST(SupportedSet, EightKFormatsOnlyOnTheEightKModels) {
    const std::set<QRX4DeviceID> eightK = ParseDevices(
        "OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K");
    for (QRX4DeviceID id : ProbeIDs()) {
        SCOPED_TRACE(ProbeName(id));
        for (uint32_t f = 400; f <= 409; ++f)
            EXPECT_EQ(eightK.count(id) == 1, QRX4DeviceSupportsVideoFormat(id, static_cast<QRX4VideoFormat>(f)));
        // Numbers that no row of kVideoFormatRows lists: just past 350-357, just past 400-409, and
        // inside the gaps between the lower ranges. They must be refused on the 8K models too.
        for (uint32_t f : {358u, 359u, 360u, 410u, 414u, 0u, 31u, 38u, 63u, 122u, 199u})
            EXPECT_FALSE(QRX4DeviceSupportsVideoFormat(id, static_cast<QRX4VideoFormat>(f))) << f;
    }
}

// The expected list is written out independently of kWidgetRows, so the two have to be kept in
// step. OVRA5_8K, for example, has widgets 0-3 and then 25, so it lacks 5 and stands among the
// exceptions.
TEST(SupportedSet, SecondColourConverterIsBooleanFeature57) {
    // The boolean table lists the models with widget 5 on its own.
    const std::set<QRX4DeviceID> expected = ParseDevices(
        "all devices except PELKOR1, EVEXPRESS, OVRATZEPLUS, QVEL, OVRA5_8K, OVRA5_8K_MV_TX, PELKOR44_8K, "
        "PELKOR44_PLNR, QVEL_PRO");
    for (QRX4DeviceID id : ProbeIDs()) {
        SCOPED_TRACE(ProbeName(id));
        EXPECT_EQ(expected.count(id) == 1, QRX4DeviceHasWidget(id, QRX4_WgtCSC2));
    }
}

// Intersects the widget sets of all the test models. PELKOR1 starts it with 0, 1, 10, 16 and 46;
// EVEXPRESS removes 1, PELKOR22 removes 10 and 16, and PELKORHBR removes 46, which leaves widget
// 0.
TEST(SupportedSet, WidgetZeroIsTheOnlyWidgetOfEveryModel) {
    std::set<QRX4WidgetID> common;
    // Any model could supply the starting set, as the result of an intersection does not depend on
    // order. Starting from an empty set would keep it empty throughout.
    GetWidgetIDs(DEVICE_ID_PELKOR1, common);
    for (const TestModel& model : TestModels()) {
        std::set<QRX4WidgetID> widgets;
        GetWidgetIDs(static_cast<QRX4DeviceID>(model.id), widgets);
        // Collected in a new set, so that common is not changed while it is still being used for
        // the lookups.
        std::set<QRX4WidgetID> both;
        for (QRX4WidgetID w : widgets)
            if (common.count(w))
                both.insert(w);
        common = both;
    }
    // Compares the whole set, so the test fails if widget 0 is dropped from one model and also if
    // another widget becomes common to all of them.
    EXPECT_EQ(std::set<QRX4WidgetID>{QRX4_WgtFrameBuffer1}, common);
}

TEST(SupportedSet, WidgetIDsReplaceWhatTheSetHeld) {
    // 116 is not among the widgets of QVEL_PRO, so it would remain in the result if the call only
    // added to the set.
    std::set<QRX4WidgetID> widgets = {QRX4WidgetID(116)};
    GetWidgetIDs(DEVICE_ID_QVEL_PRO, widgets);
    EXPECT_EQ((std::set<QRX4WidgetID>{QRX4WidgetID(0), QRX4WidgetID(4), QRX4WidgetID(6), QRX4WidgetID(29),
                                      QRX4WidgetID(46), QRX4WidgetID(102), QRX4WidgetID(111)}),
              widgets);
    // The set still holds the seven widgets from the call above. An ID that is no device must
    // empty it, not leave the previous model's answer in place.
    GetWidgetIDs(DEVICE_ID_NOTFOUND, widgets);
    EXPECT_TRUE(widgets.empty());
}

// Expected time-code indexes worked out from each model's SDI and LTC counts
// and whether it has second VITC.
struct TCCase {
    const char* name;
    QRX4DeviceID id;
    // True asks the input query, false the output query. The same model can differ between them,
    // as PELKOR88 does by index 8.
    bool input;
    // Range text as in SetRow; an index from 0 to 30 that is not named here is expected to be
    // unsupported.
    const char* indexes;
};

void PrintTo(const TCCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows follow one pattern. SDI connectors 1-4 give indexes 1-4 and connectors 5-8 give 9-12;
// connectors 1-2 also give 5-6, and 3-8 give 13-18. The first LTC gives 7 and the second 8, while
// second VITC adds 19-26, one per SDI connector. EV4K out with five SDI and one LTC therefore has
// 0-4, 9, 5-6, 13-15, 7 and 19-23.
const TCCase kTCCases[] = {
    // 8 SDI in, 2 LTC in, second VITC: everything.
    {"pelkor88_in", DEVICE_ID_PELKOR88, true, "0-26"},
    // 8 SDI out but 1 LTC out.
    {"pelkor88_out", DEVICE_ID_PELKOR88, false, "0-7, 9-26"},
    {"qvel_in", DEVICE_ID_QVEL, true, "0"},
    // 4 SDI in, 1 LTC in, second VITC.
    {"ev4k_in", DEVICE_ID_EV4K, true, "0-7, 13-14, 19-22"},
    // 5 SDI out, 1 LTC out.
    {"ev4k_out", DEVICE_ID_EV4K, false, "0-7, 9, 13-15, 19-23"},
    // 4 SDI in, 2 LTC in, no second VITC.
    {"pelkor24_in", DEVICE_ID_PELKOR24, true, "0-8, 13-14"},
    // 4 SDI out, no LTC out.
    {"ovraip_2110_out", DEVICE_ID_OVRAIP_2110, false, "0-6, 13-14, 19-22"},
    // 1 SDI in, 1 LTC in, no second VITC.
    {"pelkor1_in", DEVICE_ID_PELKOR1, true, "0-1, 5, 7"},
    // The thresholds between: 2 SDI in, 2 LTC in, no second VITC; 3 SDI out,
    // 1 LTC out, second VITC (an off-by-one threshold went unseen).
    {"ovra3g_in", DEVICE_ID_OVRA3G, true, "0-2, 5-8"},
    {"ev4kufc_out", DEVICE_ID_EV4KUFC, false, "0-3, 5-7, 13, 19-21"},
    // No SDI out, no LTC out, no second VITC.
    {"ovrahdmi_out", DEVICE_ID_OVRAHDMI, false, "0"},
    // The default index holds even for IDs that are no device.
    {"notfound_in", DEVICE_ID_NOTFOUND, true, "0"},
    {"notfound_out", DEVICE_ID_NOTFOUND, false, "0"},
    {"gap_in", static_cast<QRX4DeviceID>(0x10646704), true, "0"},
};

class TimecodeIndexes : public ::testing::TestWithParam<TCCase> {};

// Asks one query in one direction for each case and compares each index, supported or not.
TEST_P(TimecodeIndexes, FollowTheConnectorCounts) {
    const auto ranges = ParseRanges(GetParam().indexes);
    // Runs four past 26, the highest index in the table, so an upper bound that is too wide shows
    // up.
    for (uint32_t i = 0; i <= 30; ++i) {
        const auto index = static_cast<QRX4TCIndex>(i);
        const bool got = GetParam().input ? QRX4DeviceSupportsInputTCIndex(GetParam().id, index)
                                          : QRX4DeviceSupportsOutputTCIndex(GetParam().id, index);
        EXPECT_EQ(InRanges(ranges, i), got) << "index " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TimecodeIndexes, ::testing::ValuesIn(kTCCases),
                         [](const auto& c) { return std::string(c.param.name); });

// A rate, geometry and standard as a caller would give them, with the expected support answer. The
// three do not always name one format: several formats can share them, and only the first match is
// then asked about.
struct RateCase {
    const char* name;
    QRX4DeviceID id;
    QRX4FrameRate rate;
    QRX4FrameGeometry geometry;
    QRX4Standard standard;
    // False covers three situations: the first matching format is not supported by the model, no
    // format matches, or the ID is no device.
    bool expected;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

// Several models are chosen because they tell two candidate formats apart. OVRAIP_2110 supports
// format 1 but not 18, so the answer would turn false if 18 were found first. OVRA5_8K supports
// 200 and 203 but not 80, so the answer would turn true if the search went on after the first
// match.
const RateCase kRateCases[] = {
    // 1080i59.94 (format 2).
    {"interlaced_hd", DEVICE_ID_PELKOR1, QRX4_FRAMERATE_2997, QRX4_FG_1920x1080, QRX4_STANDARD_1080, true},
    // The VANC raster is stripped first.
    {"vanc_geometry", DEVICE_ID_PELKOR1, QRX4_FRAMERATE_2997, QRX4_FG_1920x1112, QRX4_STANDARD_1080, true},
    // 1080p29.97 (format 8).
    {"progressive_hd", DEVICE_ID_OVRAIP_2TX_1SFP_J2K, QRX4_FRAMERATE_2997, QRX4_FG_1920x1080,
     QRX4_STANDARD_1080p, true},
    // 1080i50 (format 1) comes before 1080p50b (18), which has the same properties.
    {"level_b_after_interlaced", DEVICE_ID_OVRAIP_2110, QRX4_FRAMERATE_2500, QRX4_FG_1920x1080, QRX4_STANDARD_1080, true},
    // UHDsf23.98 (80) decides before UHDp23.98 and the two-sample-interleave
    // formats (200, 203), which this model supports.
    {"first_match_decides", DEVICE_ID_OVRA5_8K, QRX4_FRAMERATE_2398, QRX4_FG_4x1920x1080,
     QRX4_STANDARD_3840x2160p, false},
    {"first_match_supported", DEVICE_ID_EV4K, QRX4_FRAMERATE_2398, QRX4_FG_4x1920x1080, QRX4_STANDARD_3840x2160p,
     true},
    {"eight_k", DEVICE_ID_OVRA5_8K, QRX4_FRAMERATE_6000, QRX4_FG_4x4096x2160, QRX4_STANDARD_8192, true},
    {"eight_k_not_on_ev4k", DEVICE_ID_EV4K, QRX4_FRAMERATE_6000, QRX4_FG_4x4096x2160, QRX4_STANDARD_8192, false},
    {"no_such_format", DEVICE_ID_PELKOR88, QRX4_FRAMERATE_12000, QRX4_FG_1920x1080, QRX4_STANDARD_1080, false},
    {"unknown_device", DEVICE_ID_NOTFOUND, QRX4_FRAMERATE_2997, QRX4_FG_1920x1080, QRX4_STANDARD_1080, false},
};

class RateGeometryStandard : public ::testing::TestWithParam<RateCase> {};

// Fails if the lookup returns true because some later matching format is supported, which is the
// difference between asking about the first match and asking about any match.
TEST_P(RateGeometryStandard, FirstMatchingFormatDecides) {
    EXPECT_EQ(GetParam().expected, QRX4DeviceSupportsRateGeometryStandard(GetParam().id, GetParam().rate,
                                                                         GetParam().geometry, GetParam().standard));
}

INSTANTIATE_TEST_SUITE_P(Devices, RateGeometryStandard, ::testing::ValuesIn(kRateCases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
