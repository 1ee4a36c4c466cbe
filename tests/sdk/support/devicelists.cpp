/*
 * Turns the written device lists, value rows and number ranges of the expected capability tables
 * into sets, maps and pairs that tests can compare with the library's answers. The model table is
 * the base: names are looked up in it, groups are expanded through it, and "all devices" is built
 * from it. ParseDevices and ParseValues share the list reader, which reports a bad name as a
 * failure of the running test and then goes on. The probe list adds values that are no model, so
 * that queries are tried outside the table as well.
 */
#include "tests/sdk/support/devicelists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

// Strips only blanks and tabs, so a line break stays in the name and makes the lookup fail. Text
// of nothing but blanks gives an empty string.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Keeps empty parts in the middle but gives none after a final separator: "A, ,B" gives "A", ""
// and "B", while "A;" gives just "A". Empty text gives no parts at all. Trimming here lets the
// callers compare names exactly.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(Trim(part));
    return parts;
}

// An empty result means that the name is not a group, and ParseList then looks it up as a single
// model.
std::vector<std::string> GroupMembers(const std::string& name) {
    std::vector<std::string> members;
    if (name == "the TZI pair") {
        members = {"OVRATZI", "OVRATZIDVI"};
    } else if (name == "the 3DLUT group") {
        members = {"OVRA5_3DLUT", "YULK_3DLUT", "YULK_DIAGS"};
    } else if (name == "the OE group") {
        for (int i = 1; i <= 12; ++i)
            members.push_back("OVRA5_OE" + std::to_string(i));
        for (int i = 1; i <= 7; ++i)
            members.push_back("YULK_OE" + std::to_string(i));
    }
    return members;
}

std::set<QRX4DeviceID> AllModels() {
    std::set<QRX4DeviceID> all;
    for (const TestModel& model : TestModels())
        all.insert(static_cast<QRX4DeviceID>(model.id));
    return all;
}

// Members of a group merge into the set without a duplicate check, while a single name must not be
// in the set yet. A single name that follows a group containing it therefore counts as listed
// twice.
std::set<QRX4DeviceID> ParseList(const std::string& text) {
    std::set<QRX4DeviceID> ids;
    for (const std::string& name : Split(text, ',')) {
        const std::vector<std::string> members = GroupMembers(name);
        if (!members.empty()) {
            for (const std::string& member : members)
                ids.insert(TestModelID(member));
            continue;
        }
        const QRX4DeviceID id = TestModelID(name);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
        // Parsing goes on, so one run reports every bad name of the list.
        EXPECT_NE(DEVICE_ID_NOTFOUND, id) << "unknown model name '" << name << "'";
        EXPECT_EQ(0u, ids.count(id)) << name << " listed twice";
        ids.insert(id);
    }
    return ids;
}

// "128 MB" becomes 128 * 0x100000 = 0x08000000. Other text is read with base 0, so "0x10" is 16
// and a leading zero means octal. Digits end at the first character that does not fit, without an
// error.
uint32_t ParseValue(const std::string& text) {
    if (text.size() > 3 && text.compare(text.size() - 3, 3, " MB") == 0)
        return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)) * 0x100000u;
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

}  // namespace

const std::vector<TestModel>& TestModels() {
    // Built on the first call and kept until the program ends, so the returned reference and the
    // name pointers stay valid.
    static const std::vector<TestModel> models = {
        {"PELKOR1", 0x10244800},
        {"OVRATZI", 0x10266400},
        {"OVRATZIDVI", 0x10266401},
        {"EVEXPRESS", 0x10280300},
        {"PELKOR22", 0x10293000},
        {"OVRA3G", 0x10294700},
        {"PELKOR3G", 0x10294900},
        {"OVRA3GQUAD", 0x10322950},
        {"OVRATZEPLUS", 0x10352300},
        {"EVXT", 0x10378800},
        {"PELKOR24", 0x10402100},
        {"QVEL", 0x10416000},
        {"EV4K", 0x10478300},
        {"EV4KUFC", 0x10478350},
        {"OVRA4", 0x10518400},
        {"OVRA4UFC", 0x10518450},
        {"PELKOR88", 0x10538200},
        {"PELKOR44", 0x10565400},
        {"PELKORHEVC", 0x10634500},
        {"OVRAIP_2022", 0x10646700},
        {"OVRAIP_4CH_2SFP", 0x10646701},
        {"OVRAIP_1RX_1TX_1SFP_J2K", 0x10646702},
        {"OVRAIP_2TX_1SFP_J2K", 0x10646703},
        {"OVRAIP_1RX_1TX_2110", 0x10646705},
        {"OVRAIP_2110", 0x10646706},
        {"OVRAIP_2110_RGB12", 0x10646707},
        {"PELKORHBR", 0x10668200},
        {"EV4KPLUS", 0x10710800},
        {"EVIP_2022", 0x10710850},
        {"EVIP_2110", 0x10710851},
        {"EVIP_2110_RGB12", 0x10710852},
        {"OVRA1", 0x10756600},
        {"OVRAHDMI", 0x10767400},
        {"OVRA5", 0x10798400},
        {"OVRA5_8KMK", 0x10798401},
        {"OVRA5_8K", 0x10798402},
        {"OVRA5_2X4K", 0x10798403},
        {"OVRA5_3DLUT", 0x10798404},
        {"OVRA5_OE1", 0x10798405},
        {"OVRA5_OE2", 0x10798406},
        {"OVRA5_OE3", 0x10798407},
        {"OVRA5_OE4", 0x10798408},
        {"OVRA5_OE5", 0x10798409},
        {"OVRA5_OE6", 0x1079840A},
        {"OVRA5_OE7", 0x1079840B},
        {"OVRA5_OE8", 0x1079840C},
        {"OVRA5_OE9", 0x1079840D},
        {"OVRA5_OE10", 0x1079840E},
        {"OVRA5_OE11", 0x1079840F},
        {"OVRA5_OE12", 0x10798410},
        {"OVRA5_8K_MV_TX", 0x10798420},
        {"PELKOR44_8KMK", 0x10832400},
        {"PELKOR44_8K", 0x10832401},
        {"PELKOR44_2X4K", 0x10832402},
        {"PELKOR44_PLNR", 0x10832403},
        {"QVEL_PRO", 0x10879000},
        {"EVX3", 0x10920600},
        {"YULK_3DLUT", 0x10922400},
        {"YULK_OE1", 0x10922401},
        {"YULK_OE2", 0x10922402},
        {"YULK_OE3", 0x10922403},
        {"YULK_OE4", 0x10922404},
        {"YULK_OE5", 0x10922405},
        {"YULK_OE6", 0x10922406},
        {"YULK_OE7", 0x10922407},
        {"YULK_DIAGS", 0x10922499},
        {"OVRAXM", 0x10958500},
        {"OVRAX", 0x10958501},
    };
    return models;
}

// The name must match exactly, including case. DEVICE_ID_NOTFOUND is the answer for an unknown
// name, which ParseList turns into a test failure.
QRX4DeviceID TestModelID(const std::string& name) {
    for (const TestModel& model : TestModels())
        if (name == model.name)
            return static_cast<QRX4DeviceID>(model.id);
    return DEVICE_ID_NOTFOUND;
}

const std::vector<QRX4DeviceID>& ProbeIDs() {
    // The lambda fills the list once, models first in table order, followed by the values that no
    // model has.
    static const std::vector<QRX4DeviceID> ids = [] {
        std::vector<QRX4DeviceID> all;
        for (const TestModel& model : TestModels())
            all.push_back(static_cast<QRX4DeviceID>(model.id));
        all.push_back(DEVICE_ID_NOTFOUND);
        all.push_back(static_cast<QRX4DeviceID>(0));
        all.push_back(static_cast<QRX4DeviceID>(0x10646704));  // gap in the IP series
        all.push_back(static_cast<QRX4DeviceID>(0x10798411));  // one past the last OE model
        return all;
    }();
    return ids;
}

// A value without a model is shown in hex, so a failure on the gap value reads "0x10646704"
// instead of a decimal number.
std::string ProbeName(QRX4DeviceID id) {
    for (const TestModel& model : TestModels())
        if (static_cast<QRX4DeviceID>(model.id) == id)
            return model.name;
    std::ostringstream out;
    out << "0x" << std::hex << static_cast<uint32_t>(id);
    return out.str();
}

std::set<QRX4DeviceID> ParseDevices(const std::string& text) {
    const std::string all = "all devices";
    const std::string except = "all devices except ";
    if (text == "none")
        return {};
    if (text == all)
        return AllModels();
    // Text shorter than the prefix cannot match, because compare then sees different lengths.
    if (text.compare(0, except.size(), except) == 0) {
        std::set<QRX4DeviceID> ids = AllModels();
        for (QRX4DeviceID id : ParseList(text.substr(except.size())))
            ids.erase(id);
        return ids;
    }
    return ParseList(text);
}

// The order of the rows matters. In "2: EV4K; 4: all other devices" EV4K gets 2 first and the last
// row gives 4 to the remaining models. A row that names models after the catch-all row would
// report two values for each of them.
std::map<QRX4DeviceID, uint32_t> ParseValues(const std::string& text) {
    std::map<QRX4DeviceID, uint32_t> values;
    for (const std::string& row : Split(text, ';')) {
        // The separator is a colon with a blank after it; the name list starts two characters
        // further on.
        const size_t colon = row.find(": ");
        EXPECT_NE(std::string::npos, colon) << "row without value: " << row;
        if (colon == std::string::npos)
            continue;
        const uint32_t value = ParseValue(row.substr(0, colon));
        const std::string devices = row.substr(colon + 2);
        if (devices == "all other devices" || devices == "all devices") {
            for (QRX4DeviceID id : AllModels())
                values.emplace(id, value);  // keeps the values of earlier rows
            continue;
        }
        for (QRX4DeviceID id : ParseList(devices)) {
            EXPECT_EQ(0u, values.count(id)) << ProbeName(id) << " has two values";
            values[id] = value;
        }
    }
    return values;
}

// strtoul stops at the dash, so "28-30" gives 28 from the start of the part and 30 from behind the
// dash. A single "15" becomes the pair 15, 15.
std::vector<std::pair<uint32_t, uint32_t>> ParseRanges(const std::string& text) {
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    if (text == "none")
        return ranges;
    for (const std::string& part : Split(text, ',')) {
        const size_t dash = part.find('-');
        const uint32_t first = static_cast<uint32_t>(std::strtoul(part.c_str(), nullptr, 10));
        const uint32_t last = dash == std::string::npos
                                  ? first
                                  : static_cast<uint32_t>(std::strtoul(part.c_str() + dash + 1, nullptr, 10));
        ranges.emplace_back(first, last);
    }
    return ranges;
}

// Both ends belong to the range. An empty list contains no value, which is how "none" works here.
bool InRanges(const std::vector<std::pair<uint32_t, uint32_t>>& ranges, uint32_t value) {
    for (const auto& range : ranges)
        if (value >= range.first && value <= range.second)
            return true;
    return false;
}
