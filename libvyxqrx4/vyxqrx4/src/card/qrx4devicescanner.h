#ifndef VYXQRX4_SRC_CARD_QRX4DEVICESCANNER_H
#define VYXQRX4_SRC_CARD_QRX4DEVICESCANNER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

class CQRX4Card;

// One card found by a scan: identity and a snapshot of its capabilities.
// Copied whole.
struct QRX4ScannedDevice {
    QRX4DeviceID deviceID = DEVICE_ID_NOTFOUND;
    uint32_t deviceIndex = 0;
    uint64_t serialNumber = 0;
    std::string name;  // "<model> - <index>"
    uint16_t numVidInputs = 0;
    uint16_t numVidOutputs = 0;
    uint16_t numAnlgVidInputs = 0;
    uint16_t numAnlgVidOutputs = 0;
    uint16_t numHDMIVidInputs = 0;
    uint16_t numHDMIVidOutputs = 0;
    uint16_t count2031 = 0;
    uint16_t count2034 = 0;
    uint16_t count2037 = 0;
    uint16_t count2022 = 0;
    uint16_t count2002 = 0;
    // Boolean features in the record's order; the meaning of most lives in the tables.
    bool feature30 = false, feature44 = false, feature23 = false, feature42 = false, feature28 = false,
         feature43 = false, feature53 = false, feature22 = false, feature19 = false, feature39 = false,
         feature45 = false, feature17 = false;
    bool alwaysFalse = false;
    bool feature3 = false, feature7 = false, feature82 = false, feature4 = false, feature41 = false;
    bool has3GSDIOut1 = false;
    bool feature80 = false, isIPDevice = false, feature56 = false;
    bool hasLTCInput = false, hasLTCOutput = false;
    bool feature32 = false, feature51 = false, feature50 = false, feature34 = false;
    std::vector<uint32_t> audioSampleRates;    // Hz
    std::vector<uint32_t> audioNumChannels;
    std::vector<uint32_t> audioBitsPerSample;
    std::vector<uint32_t> audioInSources;      // 'isdi', 'iaes', 'ialg'
    std::vector<uint32_t> audioOutDestinations;  // 'out '
    uint16_t numAudioSystems = 0;
    uint16_t audioCounts[8] = {};  // numeric features 2015, 2013, 2023, 2027, 2016, 2014, 2024, 2028
    uint16_t count2008 = 0;
    uint16_t numSerialPorts = 0;
    uint32_t value2010 = 0;

    // Device ID -1, numbers 0, flags false, texts and lists empty.
    void Reset();
};

// The process-wide list of the cards on this host, in scan order. A scan opens
// index 0, 1, ... and stops at the first index that does not open. Every
// operation holds one static recursive lock; the objects have no state.
class CQRX4DeviceScanner {
public:
    explicit CQRX4DeviceScanner(bool scanNow = true);

    void Rescan();
    uint32_t DeviceCount();
    // False past the end; otherwise whether the record's index equals the position.
    bool CopyDeviceInfo(uint32_t position, QRX4ScannedDevice& outDevice, bool rescanFirst = false);

    // Each closes the card first and leaves it open on success, closed otherwise.
    bool OpenBySerial(uint64_t serialNumber, CQRX4Card& card);
    bool OpenByDeviceID(QRX4DeviceID deviceID, CQRX4Card& card);
    // Case-blind substring of the record names; "ev4kplus" also finds the
    // retail QmxIV name. A name with a colon is a device specifier.
    bool OpenByName(const std::string& name, CQRX4Card& card);

private:
    bool OpenFirst(CQRX4Card& card, const std::function<bool(const QRX4ScannedDevice&)>& match);
};

#endif
