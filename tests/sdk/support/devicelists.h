#ifndef TESTS_SDK_SUPPORT_DEVICELISTS_H
#define TESTS_SDK_SUPPORT_DEVICELISTS_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

// Test-side reading of the capability tables as the product documents them:
// model names without the DEVICE_ID_ prefix, "all devices", "all devices
// except ...", the three groups, value rows and value ranges. Kept apart from
// the library's own tables so that a slip in either shows up as a mismatch.

struct TestModel {
    const char* name;
    uint32_t id;
};

// The 68 models by name and raw value.
const std::vector<TestModel>& TestModels();
QRX4DeviceID TestModelID(const std::string& name);

// Every model, then DEVICE_ID_NOTFOUND, 0 and two values inside ID series
// that are not devices.
const std::vector<QRX4DeviceID>& ProbeIDs();
std::string ProbeName(QRX4DeviceID id);

// "none", "all devices", "all devices except A, B", "A, the TZI pair, B".
// Unknown names fail the calling test.
std::set<QRX4DeviceID> ParseDevices(const std::string& text);

// "128 MB: A, B; 2: C; 4: all other devices" to the value of each model.
// Values may be decimal, 0x hex or "N MB" (bytes).
std::map<QRX4DeviceID, uint32_t> ParseValues(const std::string& text);

// "1-12, 15, 28-30" to inclusive ranges; "none" gives none.
std::vector<std::pair<uint32_t, uint32_t>> ParseRanges(const std::string& text);
bool InRanges(const std::vector<std::pair<uint32_t, uint32_t>>& ranges, uint32_t value);

#endif
