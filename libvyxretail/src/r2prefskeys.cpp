/*
 * Holds the store keys and defaults behind the settings words and puts together the keys of the
 * received-SDP entries. The tables are built on first use and then stay unchanged, so references
 * to their rows hold until the program ends. R2Prefs::loadAll walks them: a general row names the
 * word it fills, while mixer, network and legacy IP rows fill the word at their own position, so
 * their order must not change. The key texts are what stored values are found by; with another
 * spelling the old value is no longer found and the default is read.
 */
#include "libvyxretail/src/r2prefskeys.h"

#include <cassert>
#include <vector>

namespace R2PrefsKeys {

namespace {

// Rows are added in word order with a running number, except for one swapped pair, so inserting a
// row in the middle moves all later words. The words run from 0 to 102.
std::vector<GeneralKey> buildGeneral()
{
    std::vector<GeneralKey> t;
    int word = 0;
    // Gives the row the next free word. A null key becomes an empty one, since a std::string must
    // not be made from null.
    auto add = [&](const char* key, int32_t def, GeneralRead read = kReadInt) {
        t.push_back({word++, key ? key : "", def, read});
    };
    add("Everyframe Task Mode", 1);
    // Words 0 and 1 differ only when the key is missing: they are then 1 and 0. With 5 in the
    // store both are 5.
    add("Everyframe Task Mode", 0); // the same key once more, with its own default
    add("Tab Choice", 1);
    add("Video Format", 2);
    add("Capture Reference Select", 0);
    add("Display Reference Select", 0);
    add("TestPattern Choice", 1);
    add("TestPattern Format", 0);
    add("RP188 Input Source", 0);
    // The 1 here is not what a load uses: for this kind of read, loadAll takes 4 or 1 as the
    // default, by whether the device can play out.
    add("Default Video Output Mode", 1, kReadPlayoutDefault);
    add("Secondary Video Format", 2);
    add("Video Input", 0);
    // Seven keys with one default, words 12 to 18.
    for (const char* key : {"SDI Output 1 v2", "SDI Output 2 v2", "SDI Output 3 v2", "SDI Output 4 v2",
                            "SDI Output 5 v2", "HDMI Output Select v2", "Analog Output"})
        add(key, 12);
    for (const char* key : {"SDI Output 1 Transport Type", "4k Output Transport", "8k Output Transport",
                            "Audio Input v2", "LTC On Ref-In Select"})
        add(key, 0);
    add("Audio Gain Disable", 1);
    add("Audio Map Select", 0);
    add("Analog Audio Level", 1);
    add("Analog Audio Io Select", 2);
    for (int type = 0; type <= 14; ++type)
        t.push_back({word++, "HDR Value type " + std::to_string(type) + " index 0", 0, kReadInt});
    for (const char* key : {"HDR Colorimetry", "HDR Transfer", "HDR Luminance", "Audio Input Delay",
                            "Audio Output Delay"})
        add(key, 0);
    add("Video DAC Mode", 1);
    for (const char* key : {"Up Convert Mode", "Down Convert Mode", "Iso Convert Mode", "Iso Convert Enable"})
        add(key, 0);
    add("Analog Output Type", 1);
    add("Analog Input Type", 1);
    for (const char* key : {"Analog In Black Level", "Analog Out Black Level", "Analog Audio Monitor Out",
                            "Color Space Matrix", "Video hOffset", "Video vOffset", "Fan Control",
                            "Color Space Mode"})
        add(key, 0);
    add("Gamma Mode", 1);
    add("RGB Range Converter LUT", 2);
    for (const char* key : {"SDI Input1 RGB Range", "SDI Input2 RGB Range", "SDI Output1 RGB Range",
                            "SDI Output2 RGB Range", "SDI Input1 ColorSpace Mode",
                            "SDI Input2 ColorSpace Mode"})
        add(key, 0);
    // Word 72 is read before word 71.
    t.push_back({72, "SDI Output Config", 0, kReadInt});
    // The running number stands at 71 after the six rows before the pair. Row 71 therefore holds
    // word 72 and row 72 holds word 71, so a row's index must not be taken for its word.
    t.push_back({71, "SDI Input Config", 0, kReadInt});
    // The pair did not advance the number. Without this line the next row would take word 71 a
    // second time.
    word = 73;
    add("FrameBuffer1 RGB Range", 1);
    add("FrameBuffer2 RGB Range", 1);
    add("DSK Mode", 0);
    // Word 76 has no key and is set to 0 without asking the store. The row keeps the words after
    // it in their places.
    add(nullptr, 0, kReadNone);
    add("DSK Foreground Fade", 0);
    add("DSK Audio Mode", 1);
    add("Matte Color", 0x20080200);
    add("DSK Graphic File Index", 0);
    add("TC User Bits Enabled", 0);
    add("User LUT Type", 7);
    // Stored as a double but kept in an integer word, so loadAll cuts off the fraction.
    add("User LUT Gain Red", 1, kReadDouble);
    add("User LUT Offset Red", 0);
    add("Reference Video Format", 2);
    for (const char* key : {"HDMI Input Range", "HDMI Audio Channels", "HDMI Audio Channel Map",
                            "HDMI Input Color Space", "HDMI Output Color Space Mode v2",
                            "HDMI Output Sub Sample", "HDMI Output Protocol", "HDMI Input Channels",
                            "HDMI Input Channel Count", "HDMI Out Audio Ch 3/4 Swap",
                            "HDMI In Audio Ch 3/4 Swap", "VANC Mode"})
        add(key, 0);
    add("Use Progressive", 1);
    // For both quad-swap rows the default is 1 or 0 by a feature of the bound card, not the 0
    // given here.
    add("SDI In Quad Swap", 0, kReadQuadSwapDefault);
    add("SDI Out Quad Swap", 0, kReadQuadSwapDefault);
    add("User LUT File Index", 1);
    add("Follow Input Format Mode", 1);
    // Two checks: the running number must end at the size of the settings array, and there must be
    // one row per word. A new row needs kGeneralWords raised with it.
    assert(word == R2PrefsSettings::kGeneralWords && t.size() == size_t(word));
    return t;
}

// The position in this list is the word's index in mSettings.mixer, so a new row belongs where its
// word is, with kMixerWords raised to match.
std::vector<IntKey> buildMixer()
{
    // Gains are measured against this value, 65536. The headphone default 0x18666 is 99942, or
    // about 1.525 times as much.
    const int32_t unity = 0x10000;
    std::vector<IntKey> t = {
        {"Audio Mixer Main Gain", unity, 0},        {"Audio Mixer Aux1 Gain", unity, 0},
        {"Audio Mixer Aux2 Gain", unity, 0},        {"Audio Mixer Main Enable", 1, 0},
        {"Audio Mixer Aux1 Enable", 0, 0},          {"Audio Mixer Aux2 Enable", 0, 0},
        {"Audio Cap Mixer Main Gain", unity, 0},    {"Audio Cap Mixer Aux1 Gain", unity, 0},
        {"Audio Cap Mixer Aux2 Gain", unity, 0},    {"Audio Cap Mixer Main Enable", 1, 0},
        {"Audio Cap Mixer Aux1 Enable", 0, 0},      {"Audio Cap Mixer Aux2 Enable", 0, 0},
        {"Audio Mixer Master Gain", unity, 0},      {"Audio Mixer Headphone Gain", 0x18666, 0},
        {"Audio Mixer Master Enable", 1, 0},        {"Audio Mixer Headphone Enable", 1, 0},
        {"Audio Encoder Master Enable", 0, 0},      {"Audio Encoder Headphone Enable", 1, 0},
    };
    assert(t.size() == size_t(R2PrefsSettings::kMixerWords));
    return t;
}

// The order is that of mSettings.network: two general rows, then address, subnet and gateway for
// port 0 and again for port 1.
std::vector<IntKey> buildNetwork()
{
    std::vector<IntKey> t = {{"IP 2022-7 Enable", 0, 0}, {"IP Network Path Diff", 50, 0},
                             {"Eth 0 IP", 0, 0},         {"Eth 0 Subnet", 0, 0},
                             {"Eth 0 Gateway", 0, 0},    {"Eth 1 IP", 0, 0},
                             {"Eth 1 Subnet", 0, 0},     {"Eth 1 Gateway", 0, 0}};
    assert(t.size() == size_t(R2PrefsSettings::kNetworkWords));
    return t;
}

// An input takes 15 rows: Enable, six for either SFP, Ssrc and Playout Delay. An output takes 7:
// Enable and three for either SFP. Input 1 starts at row 0, input 2 at 15, output 3 at 30 and
// output 4 at 37, which makes 44 rows in all.
std::vector<IntKey> buildLegacyIp()
{
    std::vector<IntKey> t;
    for (int input = 1; input <= 2; ++input) {
        const std::string in = "IP Input " + std::to_string(input);
        t.push_back({in + " Enable", 0, 0});
        for (int sfp = 1; sfp <= 2; ++sfp) {
            const std::string p = in + " SFP" + std::to_string(sfp);
            // A new record starts with the first SFP's match criteria at 4; the load's
            // default is 0.
            t.push_back({p + " Match", 0, sfp == 1 ? 4 : 0});
            // The field names begin with a space because they are joined straight to the prefix.
            // Row 9, for example, is "IP Input 1 SFP2 Dest IP".
            for (const char* field : {" Source IP", " Dest IP", " Source Port", " Dest Port", " Vlan"})
                t.push_back({p + field, 0, 0});
        }
        t.push_back({in + " Ssrc", 0, 0});
        t.push_back({in + " Playout Delay", 50, 50});
    }
    // Outputs go on counting after the inputs, so their keys say 3 and 4, not 1 and 2.
    for (int output = 3; output <= 4; ++output) {
        const std::string out = "IP Output " + std::to_string(output);
        t.push_back({out + " Enable", 0, 0});
        for (int sfp = 1; sfp <= 2; ++sfp) {
            const std::string p = out + " SFP" + std::to_string(sfp);
            for (const char* field : {" Local Port", " Remote IP", " Remote Port"})
                t.push_back({p + field, 0, 0});
        }
    }
    assert(t.size() == size_t(R2PrefsSettings::kLegacyIpWords));
    return t;
}

const std::vector<GeneralKey>& generalTable()
{
    // A function of its own because generalCount and general must share one table. The static is
    // built once, on the first call.
    static const std::vector<GeneralKey> t = buildGeneral();
    return t;
}

// Row access for the four tables. The index must lie between 0 and the table's size less one; the
// assert checks this in debug builds.
template <typename T>
const T& at(const std::vector<T>& table, int index)
{
    assert(index >= 0 && size_t(index) < table.size());
    return table[size_t(index)];
}

// The three lists of base names are indexed by stream kind, in the order video, audio, anc; a new
// kind needs an entry in all of them and in the stream ranges below.
const char* const kUrlBase[kR2PrefsStreamKinds] = {"Ip Config Receive URL Video 2110v5",
                                                   "Ip Config Receive URL Audio 2110v5",
                                                   "Ip Config Receive URL Anc 2110v5"};
const char* const kSdpBase[kR2PrefsStreamKinds] = {"Ip Config Receive SDP Video 2110v5",
                                                   "Ip Config Receive SDP Audio 2110v5",
                                                   "Ip Config Receive SDP Anc 2110v5"};
const char* const kIsSdpBase[kR2PrefsStreamKinds] = {"Ip Config Receive Is SDP Video 2110v5",
                                                     "Ip Config Receive Is SDP Audio 2110v5",
                                                     "Ip Config Receive Is SDP Anc 2110v5"};
// First and last card stream of a kind, both included: video has stream 0 alone, audio 4 to 7 and
// anc 8 to 11. Streams 1 to 3 belong to no kind here.
const int kFirstStream[kR2PrefsStreamKinds] = {0, 4, 8};
const int kLastStream[kR2PrefsStreamKinds] = {0, 7, 11};

} // namespace

int generalCount()
{
    return int(generalTable().size());
}

const GeneralKey& general(int index)
{
    return at(generalTable(), index);
}

const IntKey& mixer(int index)
{
    // Built on the first call, as are the two tables below, so a program that does not ask for
    // them does not pay for them.
    static const std::vector<IntKey> t = buildMixer();
    return at(t, index);
}

const IntKey& network(int index)
{
    static const std::vector<IntKey> t = buildNetwork();
    return at(t, index);
}

const IntKey& legacyIp(int index)
{
    static const std::vector<IntKey> t = buildLegacyIp();
    return at(t, index);
}

// Joins base and numbers with fixed separators. The SDP base for video with entry 3, stream 0 and
// link 1 gives "Ip Config Receive SDP Video 2110v5 ch 3 st 0 fsp 1". Reads and writes must both
// come through here to meet at the same key.
std::string receiveKey(const char* base, int entry, int stream, int link)
{
    return std::string(base) + " ch " + std::to_string(entry) + " st " + std::to_string(stream)
           + " fsp " + std::to_string(link);
}

// The kind is used as an index as it stands, here and in the four calls below, so it must be
// smaller than kR2PrefsStreamKinds.
const char* urlBase(R2PrefsStreamKind kind)
{
    return kUrlBase[kind];
}

const char* sdpBase(R2PrefsStreamKind kind)
{
    return kSdpBase[kind];
}

const char* isSdpBase(R2PrefsStreamKind kind)
{
    return kIsSdpBase[kind];
}

int firstStream(R2PrefsStreamKind kind)
{
    return kFirstStream[kind];
}

// The last stream is itself part of the range, so loops over it must use <=, as
// readReceivedSdpKeys does.
int lastStream(R2PrefsStreamKind kind)
{
    return kLastStream[kind];
}

} // namespace R2PrefsKeys
