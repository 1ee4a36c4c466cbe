/*
 * Finds the host's cards by opening indices from 0 upward and keeps one capability record for each
 * in a list shared by the whole process. Rescan rebuilds that list; counting and copying read it
 * as it stands unless a rescan is asked for. The open operations close the caller's card, rescan,
 * search the fresh records in order and open the first match, so no earlier scan is needed. A
 * device specifier goes straight to the card and bypasses the list.
 */
#include "vyxqrx4/src/card/qrx4devicescanner.h"

#include <memory>

#include "vyxbase/system/vyxlock.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4routingdefines.h"

namespace {

// Guards sDevices. Recursive: the Open operations rescan while holding it.
VYXLock& ScanLock() {
    // A local static is built on first use, so a scanner created during static initialisation
    // still finds a working lock.
    static VYXLock lock("CQRX4DeviceScanner");
    return lock;
}

// Hold ScanLock for as long as the returned reference or an element of it is in use, because a
// rescan destroys the elements.
std::vector<QRX4ScannedDevice>& Devices() {
    static std::vector<QRX4ScannedDevice> devices;
    return devices;
}

// The characters are packed with the first in the highest byte: 0x69, 0x73, 0x69-free order aside,
// read each constant from left to right as ASCII.
const uint32_t kFourCCSdi = 0x69736469;    // 'isdi'
const uint32_t kFourCCAes = 0x69616573;    // 'iaes'
const uint32_t kFourCCAnalog = 0x69616C67;  // 'ialg'
const uint32_t kFourCCOut = 0x6F757420;    // 'out '

// Record counts are 16 bits wide, so the feature value is narrowed here. A feature without an
// answer counts as 0.
uint16_t Count(CQRX4Card& card, uint32_t feature) { return uint16_t(card.GetFeatureValue(feature)); }
bool Flag(CQRX4Card& card, uint32_t feature) { return card.IsFeatureSupported(feature); }

// The card must be open, since the capability queries answer 0, false or an empty set on a closed
// one.
void Describe(CQRX4Card& card, QRX4ScannedDevice& d) {
    d.Reset();
    d.deviceID = card.GetDeviceID();
    d.deviceIndex = card.GetDeviceIndex();
    d.serialNumber = card.GetSerialNumber();
    // Feature 105 is a register bit that selects between names for a device ID, so the name
    // OpenByName searches depends on the card's state at scan time.
    d.name = QRX4DeviceIDToString(d.deviceID, card.IsFeatureSupported(105)) + " - " + std::to_string(d.deviceIndex);
    const std::set<uint32_t> widgets = card.GetSupportedItems(14);

    d.numVidInputs = Count(card, 2038);
    d.numVidOutputs = Count(card, 2039);
    d.numAnlgVidInputs = Count(card, 2017);
    d.numAnlgVidOutputs = Count(card, 2018);
    d.numHDMIVidInputs = Count(card, 2029);
    d.numHDMIVidOutputs = Count(card, 2030);
    d.count2031 = Count(card, 2031);
    d.count2034 = Count(card, 2034);
    d.count2037 = Count(card, 2037);
    d.count2022 = Count(card, 2022);
    d.count2002 = Count(card, 2002);
    d.feature30 = Flag(card, 30);
    d.feature44 = Flag(card, 44);
    d.feature23 = Flag(card, 23);
    d.feature42 = Flag(card, 42);
    d.feature28 = Flag(card, 28);
    d.feature43 = Flag(card, 43);
    d.feature53 = Flag(card, 53);
    d.feature22 = Flag(card, 22);
    d.feature19 = Flag(card, 19);
    d.feature39 = Flag(card, 39);
    d.feature45 = Flag(card, 45);
    d.feature17 = Flag(card, 17);
    d.alwaysFalse = false;
    d.feature3 = Flag(card, 3);
    d.feature7 = Flag(card, 7);
    d.feature82 = Flag(card, 82);
    d.feature4 = Flag(card, 4);
    d.feature41 = Flag(card, 41);
    d.has3GSDIOut1 = widgets.count(QRX4_Wgt3GSDIOut1) != 0;
    d.feature80 = Flag(card, 80);
    d.isIPDevice = Flag(card, 91);
    d.feature56 = Flag(card, 56);
    d.hasLTCInput = Count(card, 2042) > 0;
    d.hasLTCOutput = Count(card, 2043) > 0;
    d.feature32 = Flag(card, 32);
    d.feature51 = Flag(card, 51);
    d.feature50 = Flag(card, 50);
    d.feature34 = Flag(card, 34);

    const uint16_t audioSystems = Count(card, 2019);
    // Without audio systems the audio lists stay empty and the system count keeps the 0 from
    // Reset.
    if (audioSystems != 0) {
        d.audioSampleRates.push_back(48000);
        if (Flag(card, 15))
            d.audioSampleRates.push_back(96000);
        d.audioBitsPerSample.push_back(32);
        d.audioInSources.push_back(kFourCCSdi);
        uint32_t aes = 0;
        // Mask 0x200000 is bit 21, and the shift brings it down to 0 or 1. If the read fails, the
        // AES source is left out.
        if (card.ReadRegister(kRegAud1Control, aes, 0x200000, 21) && aes)
            d.audioInSources.push_back(kFourCCAes);
        if (Flag(card, 9))
            d.audioInSources.push_back(kFourCCAnalog);
        d.audioOutDestinations.push_back(kFourCCOut);
        // Locally, features 12, 13 and 14 compare the channel maximum with 2, 6 and 8, so a
        // six-channel card lists 2 and 6.
        if (Flag(card, 12))
            d.audioNumChannels.push_back(2);
        if (Flag(card, 13))
            d.audioNumChannels.push_back(6);
        if (Flag(card, 14))
            d.audioNumChannels.push_back(8);
        d.numAudioSystems = audioSystems;
    }
    // The order fixes what each slot of audioCounts means and must match the list at that field.
    const uint32_t audioFeatures[8] = {2015, 2013, 2023, 2027, 2016, 2014, 2024, 2028};
    for (int i = 0; i < 8; ++i)
        d.audioCounts[i] = Count(card, audioFeatures[i]);
    d.count2008 = Count(card, 2008);
    d.numSerialPorts = Count(card, 2036);
    d.value2010 = card.GetFeatureValue(2010);
}

}  // namespace

// The member initialisers are the single source of the defaults, so a new field needs only its own
// initialiser to be reset.
void QRX4ScannedDevice::Reset() {
    *this = QRX4ScannedDevice();
}

CQRX4DeviceScanner::CQRX4DeviceScanner(bool scanNow) {
    // Without a scan the object sees whatever an earlier scan left in the shared list, which may
    // be nothing.
    if (scanNow)
        Rescan();
}

void CQRX4DeviceScanner::Rescan() {
    VYXAutoLock lock(&ScanLock());
    std::vector<QRX4ScannedDevice>& devices = Devices();
    // Old records go first, so a card that has disappeared does not stay listed.
    devices.clear();
    // The driver refuses index 32 and above, which ends the scan at the latest.
    for (uint32_t index = 0;; ++index) {
        std::unique_ptr<CQRX4Card> card(new CQRX4Card(uint16_t(index), std::string()));
        if (!card->IsOpen())
            break;  // a card that fails to open ends the scan
        // An index that opens without a known device gets no record, but the scan goes on. If this
        // happens at index 1, the card at index 2 lands at position 1.
        if (card->GetDeviceID() == DEVICE_ID_NOTFOUND) {
            card->Close();
            continue;
        }
        QRX4ScannedDevice device;
        Describe(*card, device);
        devices.push_back(device);
        card->Close();
    }
}

uint32_t CQRX4DeviceScanner::DeviceCount() {
    VYXAutoLock lock(&ScanLock());
    return uint32_t(Devices().size());
}

bool CQRX4DeviceScanner::CopyDeviceInfo(uint32_t position, QRX4ScannedDevice& outDevice, bool rescanFirst) {
    VYXAutoLock lock(&ScanLock());
    // Rescan takes the lock again on the same thread, and holding it here keeps the list unchanged
    // between the scan and the copy.
    if (rescanFirst)
        Rescan();
    const std::vector<QRX4ScannedDevice>& devices = Devices();
    if (position >= devices.size())
        return false;
    outDevice = devices[position];
    // The record has been copied even when this is false. False here means that the scan skipped
    // an index before this record.
    return outDevice.deviceIndex == position;
}

bool CQRX4DeviceScanner::OpenBySerial(uint64_t serialNumber, CQRX4Card& card) {
    return OpenFirst(card, [serialNumber](const QRX4ScannedDevice& d) { return d.serialNumber == serialNumber; });
}

bool CQRX4DeviceScanner::OpenByDeviceID(QRX4DeviceID deviceID, CQRX4Card& card) {
    return OpenFirst(card, [deviceID](const QRX4ScannedDevice& d) { return d.deviceID == deviceID; });
}

// Opens the card at the position of the first fresh record that matches.
bool CQRX4DeviceScanner::OpenFirst(CQRX4Card& card, const std::function<bool(const QRX4ScannedDevice&)>& match) {
    // Closing first means a lookup without a match leaves the card closed and not on its former
    // device.
    card.Close();
    VYXAutoLock lock(&ScanLock());
    Rescan();
    const std::vector<QRX4ScannedDevice>& devices = Devices();
    for (size_t i = 0; i < devices.size(); ++i)
        if (match(devices[i]))
            return card.Open(uint16_t(i));
    return false;
}

bool CQRX4DeviceScanner::OpenByName(const std::string& name, CQRX4Card& card) {
    card.Close();
    if (!VYXIsAlphaNumeric(name)) {
        // Only a name that is not purely alphanumeric can be a specifier. It is opened without a
        // scan or the lock.
        if (name.find(':') != std::string::npos)
            return card.Open(name);
        return false;
    }
    VYXAutoLock lock(&ScanLock());
    Rescan();
    // VYXToLower changes its argument, so it works on copies and the caller's name and the stored
    // records keep their case.
    std::string wanted = name;
    VYXToLower(wanted);
    const std::vector<QRX4ScannedDevice>& devices = Devices();
    // Gives the position of the first record whose name contains the text, or -1. When several
    // match, scan order decides.
    auto openFirstContaining = [&](const std::string& part) {
        for (size_t i = 0; i < devices.size(); ++i) {
            std::string recordName = devices[i].name;
            if (VYXToLower(recordName).find(part) != std::string::npos)
                return int(i);
        }
        return -1;
    };
    // A record with the plain name wins; the retail name is tried only if none is found and the
    // whole lower-cased name is equal, so "EV4KPlus" qualifies too.
    int found = openFirstContaining(wanted);
    // The retail name of that model does not contain its plain name.
    if (found < 0 && wanted == "ev4kplus")
        found = openFirstContaining("bervo qmxiv");
    // The sign test comes first, so -1 is never narrowed to an index.
    return found >= 0 && card.Open(uint16_t(found));
}
