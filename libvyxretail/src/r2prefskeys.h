#ifndef LIBVYXRETAIL_SRC_R2PREFSKEYS_H
#define LIBVYXRETAIL_SRC_R2PREFSKEYS_H

#include "libvyxretail/src/r2prefssettings.h"

#include <cstdint>
#include <string>

// The device-settings keys, their defaults and where the settings record keeps them.
namespace R2PrefsKeys {

// How a general word is read.
enum GeneralRead {
    kReadInt,
    kReadDouble,          // a double key, truncated toward zero into the word
    kReadPlayoutDefault,  // default 4 when the device can play out, else 1
    kReadQuadSwapDefault, // default 1 when the card answers feature 105, else 0
    kReadNone,            // no key: the load sets the word to its default
};

struct GeneralKey {
    int word;
    std::string key;
    int32_t defaultValue;
    GeneralRead read;
};

struct IntKey {
    std::string key;
    int32_t defaultValue; // of the load
    int32_t initial;      // of a new settings record
};

// The general table in the order the load reads it (word 72 comes before 71).
int generalCount();
const GeneralKey& general(int index);
const IntKey& mixer(int index);
const IntKey& network(int index);
const IntKey& legacyIp(int index);

// base + " ch " c + " st " s + " fsp " f, numbers in plain decimal.
std::string receiveKey(const char* base, int entry, int stream, int link);
const char* urlBase(R2PrefsStreamKind kind);
const char* sdpBase(R2PrefsStreamKind kind);
const char* isSdpBase(R2PrefsStreamKind kind);
// The card stream numbers whose received-SDP keys the load reads: 0 for video, 4-7 audio,
// 8-11 ancillary data.
int firstStream(R2PrefsStreamKind kind);
int lastStream(R2PrefsStreamKind kind);

} // namespace R2PrefsKeys

#endif
