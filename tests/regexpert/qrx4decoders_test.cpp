// Register-value decoders of the ancillary blocks and of the identity,
// firmware and driver registers, called as the registry calls them.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

namespace {

// Synchronize is a two-bit choice: neither bit gives field, bit 25 alone gives immediate, and both
// give unknown. The memory write flag is a disable bit, so zero prints Enabled.
RegisterExpert::DecodeAncExtControlReg gAncExtControl;
RegisterExpert::DecodeAuxExtControlReg gAuxExtControl;
// Picks its labels by the register's offset in the block: 5 for cutoff, 9 for VBL start, 11 for
// field ID, 17 for analog start. F1 or the high field ID comes from the low half and the other
// from the high half. Line numbers are cut to 12 bits, so 0xF00F reads as 15.
RegisterExpert::DecodeAncExtFieldLinesReg gAncExtFieldLines;
// The byte count takes the low 24 bits and the overrun flag is bit 28, so 0x0F000003 is 3 bytes
// without overrun. An unexpected offset replaces just the label, and the count and flag still
// follow it.
RegisterExpert::DecodeAncExtStatusReg gAncExtStatus;
// Lists the lowest byte first, so 0x00FF0A45 reads 45, 0A, FF, 00.
RegisterExpert::DecodeAncExtIgnoreDIDReg gAncExtIgnoreDID;
RegisterExpert::DecodeAncExtAnalogFilterReg gAncExtAnalogFilter;
RegisterExpert::DecodeAncInsControlReg gAncInsControl;
// Field widths change with the offset: with all bits set, offset 4 gives 1023 and 2047 (10 and 11
// bits) and offset 6 gives 2047 and 4095 (11 and 12 bits). One shared mask for both halves would
// break these rows.
RegisterExpert::DecodeAncInsValuePairReg gAncInsValuePair;
RegisterExpert::DecodeAncInsChromaBlankReg gAncInsChromaBlank;
// Reads the hex digits as decimal ones, so 0x20230415 is 04/15/2023. A month, day, hour or minute
// out of range, or a year as early as 2015, makes the whole value print as raw hex. Register 88 is
// the date and 89 the time; another register gives empty text.
RegisterExpert::DecodeBitfileDateTime gBitfileDateTime;
RegisterExpert::DecodeBoardID gBoardID;
// The two rows are bitwise complements: 0x113 sets bits 0, 1, 4 and 8, and 0xFFFFFEEC sets all the
// others. Together they show that no other bit reaches the text.
RegisterExpert::DecodeCPLDVersion gCPLDVersion;
RegisterExpert::DecodeCanDoStatus gCanDoStatus;
RegisterExpert::DecodeDriverType gDriverType;
// The type letter and build number join the version string except for a release, which prints
// 16.5.2 although its build number is 12. The separate Build Number line stays in both cases.
RegisterExpert::DecodeDriverVersion gDriverVersion;
// Attempts are the high half and successes the low half, though attempts are printed first.
RegisterExpert::DecodeDynFWUpdateCounts gDynFWUpdateCounts;

// First register of extractor 1, inserter 1 and aux extractor 1.
const uint32_t kExt1 = 4096;
// A multiple of 64, like the other two bases, so the low bits of a register number are its offset
// in the block. That is why register 5 decodes just like kIns1 + 5.
const uint32_t kIns1 = 4608;
const uint32_t kAux1 = 7616;

// Packs the fields the driver version decoder takes apart: type in bits 30-31, major in 22-28,
// minor in 16-21, point in 10-15, build in 0-9. Bit 29 is left clear. For example (1, 16, 5, 2,
// 12) gives 0x4405080C. Nothing is masked, so a build above 1023 or a minor above 63 would spill
// into the next field.
uint32_t DriverVersion(uint32_t type, uint32_t major, uint32_t minor, uint32_t point, uint32_t build) {
    return (type << 30) | (major << 22) | (minor << 16) | (point << 10) | build;
}

struct DecodeCase {
    const char* name;
    // Points to one of the globals above and owns nothing. The call goes through the base class,
    // so the derived text appears because the call operator is virtual.
    const RegisterExpert::Decoder* decoder;
    uint32_t reg;
    uint32_t value;
    const char* want;
};
// Zero and all-ones rows come in pairs where a register is mostly flags: zero shows the default
// wording and all ones shows that each flag is read. Rows named for another offset or register pin
// the fallback text. In the unknown board row the question marks are escaped because two of them
// followed by a quote form a trigraph, which older language modes turn into another character.
const DecodeCase kCases[] = {
    {"ext_control_zero", &gAncExtControl, kExt1, 0,
     "HANC Y enable: N\nVANC Y enable: N\nHANC C enable: N\nVANC C enable: N\nProgressive video: N\n"
     "Synchronize: field\nMemory writes: Enabled\nSD Y+C Demux: Disabled\nMetadata from: MSBs"},
    {"ext_control_all_set", &gAncExtControl, kExt1, 0xFFFFFFFF,
     "HANC Y enable: Y\nVANC Y enable: Y\nHANC C enable: Y\nVANC C enable: Y\nProgressive video: Y\n"
     "Synchronize: unknown\nMemory writes: Disabled\nSD Y+C Demux: Enabled\nMetadata from: LSBs"},
    {"ext_control_sync_immediate", &gAncExtControl, kExt1, 1u << 25,
     "HANC Y enable: N\nVANC Y enable: N\nHANC C enable: N\nVANC C enable: N\nProgressive video: N\n"
     "Synchronize: immediate\nMemory writes: Enabled\nSD Y+C Demux: Disabled\nMetadata from: MSBs"},
    {"aux_control_zero", &gAuxExtControl, kAux1, 0,
     "Progressive video: N\nSynchronize: field\nMemory writes: Enabled\nFilter inclusion: Disabled"},
    {"aux_control_frame_filter", &gAuxExtControl, kAux1, (1u << 24) | (1u << 29) | (1u << 16),
     "Progressive video: Y\nSynchronize: frame\nMemory writes: Enabled\nFilter inclusion: Enabled"},
    {"field_lines_cutoff", &gAncExtFieldLines, kExt1 + 5, 0x00200010, "F1 cutoff line: 16\nF2 cutoff line: 32"},
    {"field_lines_vbl_twelve_bits", &gAncExtFieldLines, kExt1 + 9, 0xF00FF00F,
     "F1 VBL start line: 15\nF2 VBL start line: 15"},
    {"field_lines_field_id", &gAncExtFieldLines, kExt1 + 11, 0x00150014,
     "Field ID high on line: 20\nField ID low on line: 21"},
    {"field_lines_analog_in_aux_block", &gAncExtFieldLines, kAux1 + 17, 0x00020001,
     "F1 analog start line: 1\nF2 analog start line: 2"},
    {"field_lines_other_offset", &gAncExtFieldLines, kExt1 + 6, 0x00020001, "Invalid register type"},
    {"status_total", &gAncExtStatus, kExt1 + 6, 0x0F000003, "Total bytes: 3\nOverrun: N"},
    {"status_f1_overrun", &gAncExtStatus, kExt1 + 7, (1u << 28) | 1024, "Total F1 bytes: 1024\nOverrun: Y"},
    {"status_f2", &gAncExtStatus, kExt1 + 8, 0xFFFFFF, "Total F2 bytes: 16777215\nOverrun: N"},
    {"status_other_offset_keeps_fields", &gAncExtStatus, kExt1 + 10, 5, "Invalid register type5\nOverrun: N"},
    {"ignore_did_low_byte_first", &gAncExtIgnoreDID, kExt1 + 12, 0x00FF0A45, "Ignoring DIDs 45, 0A, FF, 00"},
    {"analog_filter_f1_y", &gAncExtAnalogFilter, kExt1 + 18, 0,
     "Each 1 bit specifies capturing F1 Y line as analog, else digital"},
    {"analog_filter_f2_c", &gAncExtAnalogFilter, kExt1 + 21, 0xFFFFFFFF,
     "Each 1 bit specifies capturing F2 C line as analog, else digital"},
    {"analog_filter_other_offset", &gAncExtAnalogFilter, kExt1 + 22, 0, "Invalid register type"},
    {"ins_control_zero", &gAncInsControl, kIns1 + 1, 0,
     "HANC Y enable: N\nVANC Y enable: N\nHANC C enable: N\nVANC C enable: N\nPayload Y insert: N\n"
     "Payload C insert: N\nPayload F1 insert: N\nPayload F2 insert: N\nProgressive video: N\n"
     "Memory reads: Enabled\nSD Packet Split: Disabled"},
    {"ins_control_all_set", &gAncInsControl, kIns1 + 1, 0xFFFFFFFF,
     "HANC Y enable: Y\nVANC Y enable: Y\nHANC C enable: Y\nVANC C enable: Y\nPayload Y insert: Y\n"
     "Payload C insert: Y\nPayload F1 insert: Y\nPayload F2 insert: Y\nProgressive video: Y\n"
     "Memory reads: Disabled\nSD Packet Split: Enabled"},
    {"value_pair_byte_count_low", &gAncInsValuePair, kIns1, 0xFFFF0001,
     "F1 byte count low: 1\nF2 byte count low: 65535"},
    {"value_pair_pixel_delays_differ_in_width", &gAncInsValuePair, kIns1 + 4, 0xFFFFFFFF,
     "HANC pixel delay: 1023\nVANC pixel delay: 2047"},
    {"value_pair_first_active_line", &gAncInsValuePair, kIns1 + 5, 0xFFFFFFFF,
     "F1 first active line: 2047\nF2 first active line: 2047"},
    {"value_pair_line_lengths", &gAncInsValuePair, kIns1 + 6, 0xFFFFFFFF,
     "Active line length: 2047\nTotal line length: 4095"},
    {"value_pair_field_id", &gAncInsValuePair, kIns1 + 8, 0x00150014,
     "Field ID high on line: 20\nField ID low on line: 21"},
    {"value_pair_chroma_blank_start", &gAncInsValuePair, kIns1 + 11, 0x00150014,
     "F1 chroma blnk start line: 20\nF2 chroma blnk start line: 21"},
    {"value_pair_byte_count_high", &gAncInsValuePair, kIns1 + 14, 0x00020001,
     "F1 byte count high: 1\nF2 byte count high: 2"},
    {"value_pair_any_block_by_low_bits", &gAncInsValuePair, 5, 0x00020001,
     "F1 first active line: 1\nF2 first active line: 2"},
    {"value_pair_other_offset", &gAncInsValuePair, kIns1 + 7, 0, "Invalid register type"},
    {"chroma_blank_f1", &gAncInsChromaBlank, kIns1 + 12, 0,
     "Each 1 bit specifies if chroma in F1 should be blanked or passed thru"},
    {"chroma_blank_f2", &gAncInsChromaBlank, kIns1 + 13, 0,
     "Each 1 bit specifies if chroma in F2 should be blanked or passed thru"},
    {"chroma_blank_other_offset", &gAncInsChromaBlank, kIns1 + 14, 0, "Invalid register type"},

    {"bitfile_date", &gBitfileDateTime, 88, 0x20230415, "Bitfile Date: 04/15/2023"},
    {"bitfile_date_year_2015_is_hex", &gBitfileDateTime, 88, 0x20150415, "Bitfile Date: 0x20150415"},
    {"bitfile_date_month_13_is_hex", &gBitfileDateTime, 88, 0x20231315, "Bitfile Date: 0x20231315"},
    {"bitfile_date_month_0_is_hex", &gBitfileDateTime, 88, 0x20230015, "Bitfile Date: 0x20230015"},
    {"bitfile_date_day_0_is_hex", &gBitfileDateTime, 88, 0x20230400, "Bitfile Date: 0x20230400"},
    {"bitfile_date_day_32_is_hex", &gBitfileDateTime, 88, 0x20230132, "Bitfile Date: 0x20230132"},
    {"bitfile_date_small_value_zero_filled", &gBitfileDateTime, 88, 0x5, "Bitfile Date: 0x00000005"},
    {"bitfile_time", &gBitfileDateTime, 89, 0x00235959, "Bitfile Time: 23:59:59"},
    {"bitfile_time_zero_filled", &gBitfileDateTime, 89, 0x00010203, "Bitfile Time: 01:02:03"},
    {"bitfile_time_top_byte_ignored", &gBitfileDateTime, 89, 0xFF000000, "Bitfile Time: 00:00:00"},
    {"bitfile_time_hour_24_is_hex", &gBitfileDateTime, 89, 0x00245959, "Bitfile Time: 0x00245959"},
    {"bitfile_time_minute_60_is_hex", &gBitfileDateTime, 89, 0x00236000, "Bitfile Time: 0x00236000"},
    {"bitfile_other_register", &gBitfileDateTime, 87, 0x20230415, ""},
    {"board_id_two_names", &gBoardID, 50, 0x10710851,
     "QRX4DeviceID: DEVICE_ID_EVIP_2110\nDevice Name: 'EvIP-s2110'\nRetail Device Name: 'Bervo QmxIP s2110'"},
    {"board_id_one_name", &gBoardID, 50, 0x10646706,
     "QRX4DeviceID: DEVICE_ID_OVRAIP_2110\nDevice Name: 'OvraIP s2110'"},
    {"board_id_unknown", &gBoardID, 50, 0x12345678,
     "QRX4DeviceID: \nDevice Name: '?\?\?'\nRetail Device Name: 'Unknown'"},
    {"cpld_all_fields", &gCPLDVersion, 63, 0x113, "CPLD Version: 3\nFailsafe Bitfile Loaded: Yes\nForce Reload: Y"},
    {"cpld_zero", &gCPLDVersion, 63, 0xFFFFFEEC, "CPLD Version: 0\nFailsafe Bitfile Loaded: No\nForce Reload: N"},
    {"can_do_route_rom", &gCanDoStatus, 67, 1, "Has CanConnect Xpt Route ROM: Y\nAudioSystems can start on VBI: N"},
    {"can_do_vbi", &gCanDoStatus, 67, 2, "Has CanConnect Xpt Route ROM: N\nAudioSystems can start on VBI: Y"},
    {"driver_type", &gDriverType, 10000, 0xFFFFFFFF, "(Normal)"},
    {"driver_version_beta", &gDriverVersion, 10000, DriverVersion(1, 16, 5, 2, 12),
     "Driver Version: 16.5.2b12\nMajor Version: 16\nMinor Version: 5\nPoint Version: 2\nBuild Type: Beta\n"
     "Build Number: 12"},
    {"driver_version_release_has_no_suffix", &gDriverVersion, 10000, DriverVersion(0, 16, 5, 2, 12),
     "Driver Version: 16.5.2\nMajor Version: 16\nMinor Version: 5\nPoint Version: 2\nBuild Type: Release\n"
     "Build Number: 12"},
    {"driver_version_alpha", &gDriverVersion, 10000, DriverVersion(2, 1, 0, 0, 1023),
     "Driver Version: 1.0.0a1023\nMajor Version: 1\nMinor Version: 0\nPoint Version: 0\nBuild Type: Alpha\n"
     "Build Number: 1023"},
    {"driver_version_bit_29_ignored", &gDriverVersion, 10000, DriverVersion(3, 127, 63, 63, 7) | (1u << 29),
     "Driver Version: 127.63.63d7\nMajor Version: 127\nMinor Version: 63\nPoint Version: 63\n"
     "Build Type: Development\nBuild Number: 7"},
    {"fw_update_counts", &gDynFWUpdateCounts, 10000, 0xFFFF0002, "# attempts: 65535\n# successes: 2"},
};
class Decoders : public ::testing::TestWithParam<DecodeCase> {};
TEST_P(Decoders, GiveTheirText) {
    const DecodeCase& c = GetParam();
    // Every row runs with the same unknown device, so this table suits just decoders whose text
    // doesn't depend on device features.
    EXPECT_EQ(c.want, (*c.decoder)(c.reg, c.value, DEVICE_ID_NOTFOUND));
}
// The row name becomes part of the test name, so it must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(RegisterExpert, Decoders, ::testing::ValuesIn(kCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A decoder without its own text yields an empty string whatever the value, so the base class can
// be created and called by itself.
TEST(RegisterExpertDecoders, BaseDecoderGivesEmptyText) {
    RegisterExpert::Decoder base;
    EXPECT_EQ("", base(0, 0xFFFFFFFF, DEVICE_ID_NOTFOUND));
}

}  // namespace
