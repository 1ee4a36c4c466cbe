/*
 * Expands constant tables of crosspoint names and widget rows into the lookup maps and sets of one
 * shared object. The constructor runs six fill steps, each taking the object's lock: two for
 * names, two for relations, then channels and types. The queries take the same lock and search
 * those maps, so nothing is computed from the tables after construction. Crosspoints, widgets,
 * types and channels appear in the tables as plain numbers and are cast to their enum types on
 * insertion. Two file-level counters, kept apart from the holder's reference count, feed the log
 * lines written at construction and destruction.
 */
#include "vyxqrx4/src/routing/qrx4routingexpert.h"

#include <cstdio>

#include "vyxbase/system/vyxatomic.h"
#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/vocab/qrx4routingutils.h"

namespace {

// A run of named crosspoints: the n-th (from firstN) is xpts[n - firstN]; the
// short name and the aliases are printf forms of n.
struct NameRun {
    // Only the first count entries are meaningful; a shorter run leaves the rest zero, and 0 is
    // itself a real output, so the loops go by count and not by a terminator.
    uint16_t xpts[8];
    uint8_t count;
    // Lets a run start above 1: the SDIIn row {48, 49, 69, ...} has firstN 3, so SDIIn3 is 48 and
    // SDIIn5 is 69.
    uint8_t firstN;
    // Keeps its capitals for display; the lookup key made from it is lower-cased. A form without
    // %d is allowed, since snprintf ignores the surplus argument.
    const char* shortForm;
    // Aliases go into the lookup map as written, so they must be in lower case here like the other
    // keys. nullptr means there is none.
    const char* alias1;
    const char* alias2;
};

// Names and relations are independent: input 41 belongs to widget 112 in kWidgets but has no row
// here, so it has relations and no name. Interleaved inputs need one run per kind, as with FB1 at
// 1, FB1B at 2 and FB2 at 3.
const NameRun kInputNames[] = {
    {{1, 3, 5, 7, 9, 11, 13, 15}, 8, 1, "FB%d", nullptr, nullptr},
    {{2, 4, 6, 8, 10, 12, 14, 16}, 8, 1, "FB%dB", nullptr, nullptr},
    {{17, 19, 21, 23, 25, 27, 29, 31}, 8, 1, "CSC%d", "csc%dvid", nullptr},
    {{18, 20, 22, 24, 26, 28, 30, 32}, 8, 1, "CSC%dKey", nullptr, nullptr},
    {{33, 34, 35, 36, 37, 38, 39, 40}, 8, 1, "LUT%d", nullptr, nullptr},
    {{45, 47, 49, 51, 53, 55, 57, 59}, 8, 1, "SDIOut%d", nullptr, nullptr},
    {{46, 48, 50, 52, 54, 56, 58, 60}, 8, 1, "SDIOut%dDS", "sdiout%dds2", nullptr},
    {{61, 63, 65, 67, 69, 71, 73, 75}, 8, 1, "DLIn%d", nullptr, nullptr},
    {{62, 64, 66, 68, 70, 72, 74, 76}, 8, 1, "DLIn%dDS", nullptr, nullptr},
    {{77, 78, 79, 80, 81, 82, 83, 84}, 8, 1, "DLOut%d", nullptr, nullptr},
    {{85, 89, 93, 97}, 4, 1, "Mixer%dBGKey", nullptr, nullptr},
    {{86, 90, 94, 98}, 4, 1, "Mixer%dBG", "mixer%dbgvid", nullptr},
    {{87, 91, 95, 99}, 4, 1, "Mixer%dFGKey", nullptr, nullptr},
    {{88, 92, 96, 100}, 4, 1, "Mixer%dFG", "mixer%dfgvid", nullptr},
    {{101}, 1, 1, "HDMIOutQ%d", nullptr, nullptr},
    {{102, 103, 104}, 3, 2, "HDMIOutQ%d", nullptr, nullptr},
    {{105, 106, 107, 108}, 4, 1, "4KDCQ%d", nullptr, nullptr},
    {{109, 111, 113, 115}, 4, 1, "425Mux%da", nullptr, nullptr},
    {{110, 112, 114, 116}, 4, 1, "425Mux%db", nullptr, nullptr},
    {{117}, 1, 1, "AnalogOut", "anlgout", nullptr},
    {{127}, 1, 1, "OEInput", nullptr, nullptr},
    {{128}, 1, 1, "Comp", "compress", "compressor"},
    {{129}, 1, 1, "Conv", "convert", "converter"},
    {{131}, 1, 1, "WZ2", nullptr, nullptr},
    {{132}, 1, 1, "WZ1", nullptr, nullptr},
};

// Where an output is listed in both a YUV and an RGB form, the RGB number is the YUV number plus
// 128: FB1 is 8 and FB1RGB is 136, CSC3 is 58 and CSC3RGB is 186. Output 0 has a name but no
// producing widget, so it can be looked up by name while IsOutputXptValid rejects it.
const NameRun kOutputNames[] = {
    {{0}, 1, 1, "Black", nullptr, nullptr},
    {{1, 2}, 2, 1, "SDIIn%d", nullptr, nullptr},
    {{30, 31}, 2, 1, "SDIIn%dDS2", nullptr, nullptr},
    {{48, 49, 69, 70, 73, 74}, 6, 3, "SDIIn%d", nullptr, nullptr},
    {{50, 51, 71, 72, 75, 76}, 6, 3, "SDIIn%dDS2", nullptr, nullptr},
    {{8, 15, 36, 37, 81, 82, 83, 84}, 8, 1, "FB%d", "fb%dyuv", nullptr},
    {{112, 113, 114, 115, 116, 117, 118, 119}, 8, 1, "FB%dYUVDS2", nullptr, nullptr},
    {{136, 143, 164, 165, 209, 210, 211, 212}, 8, 1, "FB%dRGB", nullptr, nullptr},
    {{240, 241, 242, 243, 244, 245, 246, 247}, 8, 1, "FB%dRGBDS2", nullptr, nullptr},
    {{5, 16, 58, 60, 44, 89, 91, 93}, 8, 1, "CSC%d", "csc%dvidyuv", "csc%dyuv"},
    {{14, 17, 59, 61, 45, 90, 92, 94}, 8, 1, "CSC%dKey", "csc%dkeyyuv", nullptr},
    {{133, 144, 186, 188, 172, 217, 219, 221}, 8, 1, "CSC%dRGB", "csc%dvidrgb", nullptr},
    {{4}, 1, 1, "LUT1YUV", nullptr, nullptr},
    {{132, 141, 169, 170, 171, 223, 224, 225}, 8, 1, "LUT%d", nullptr, nullptr},
    {{64}, 1, 1, "3DLUT1YUV", nullptr, nullptr},
    {{192}, 1, 1, "3DLUT1RGB", nullptr, nullptr},
    {{9, 10}, 2, 1, "WZ%dYUV", nullptr, nullptr},
    {{137, 138}, 2, 1, "WZ%dRGB", nullptr, nullptr},
    {{11, 28, 54, 56, 62, 98, 100, 102}, 8, 1, "DLOut%d", nullptr, nullptr},
    {{38, 39, 55, 57, 63, 99, 101, 103}, 8, 1, "DLOut%dDS", "dlout%dds2", nullptr},
    {{131, 168, 180, 181, 205, 206, 207, 208}, 8, 1, "DLIn%d", nullptr, nullptr},
    {{18, 32, 85, 87}, 4, 1, "Mixer%d", "mixer%dvid", "mixer%dvidyuv"},
    {{19, 33, 86, 88}, 4, 1, "Mixer%dKey", "mixer%dkeyyuv", nullptr},
    {{146}, 1, 1, "Mixer1RGB", "mixer1vidrgb", nullptr},
    {{20, 21, 24, 25}, 4, 1, "MLOut1DS%d", nullptr, nullptr},
    {{26, 27, 46, 47}, 4, 1, "MLOut2DS%d", nullptr, nullptr},
    {{6}, 1, 1, "Conv", "convert", nullptr},
    {{7}, 1, 1, "Comp", "compress", nullptr},
    {{12}, 1, 1, "AlphaOut", nullptr, nullptr},
    {{22}, 1, 1, "AnalogIn", nullptr, nullptr},
    {{34}, 1, 1, "OEOutYUV", nullptr, nullptr},
    {{162}, 1, 1, "OEOutRGB", nullptr, nullptr},
    {{68}, 1, 1, "4KDC", "4kdcyuv", nullptr},
    {{196}, 1, 1, "4KDCRGB", nullptr, nullptr},
    {{104, 106, 108, 110}, 4, 1, "425Mux%daYUV", nullptr, nullptr},
    {{105, 107, 109, 111}, 4, 1, "425Mux%dbYUV", nullptr, nullptr},
    {{232, 234, 236, 238}, 4, 1, "425Mux%daRGB", nullptr, nullptr},
    {{233, 235, 237, 239}, 4, 1, "425Mux%dbRGB", nullptr, nullptr},
    {{23}, 1, 1, "HDMIIn1", nullptr, nullptr},
    {{65, 66, 67}, 3, 2, "HDMIIn1Q%d", nullptr, nullptr},
    {{151}, 1, 1, "HDMIIn1RGB", nullptr, nullptr},
    {{193, 194, 195}, 3, 2, "HDMIIn1Q%dRGB", nullptr, nullptr},
    {{120}, 1, 1, "HDMIIn2", nullptr, nullptr},
    {{121, 122, 123}, 3, 2, "HDMIIn2Q%d", nullptr, nullptr},
    {{248}, 1, 1, "HDMIIn2RGB", nullptr, nullptr},
    {{249, 250, 251}, 3, 2, "HDMIIn2Q%dRGB", nullptr, nullptr},
    {{124, 125}, 2, 3, "HDMIIn%d", nullptr, nullptr},
    {{252, 253}, 2, 3, "HDMIIn%dRGB", nullptr, nullptr},
};

// One widget: type, channel, and its input and output crosspoints (each list
// ends at the first 0; no widget owns input 0 or produces black). Rows go
// type by type; relations are inserted in this order.
struct WidgetRow {
    // Unique in the table, which gives each widget exactly one type and one channel even though
    // the maps built from these rows are multimaps.
    uint8_t widget;
    uint8_t type;
    uint8_t channel;
    // One element longer than the longest list, five inputs here and eight outputs below, so the
    // zero fill always leaves a terminator. A list that used the full array would still end
    // correctly, at the array's end.
    uint8_t inputs[6];
    uint8_t outputs[9];
};

// A crosspoint may appear in several rows: output 1 belongs to widgets 10, 12 and 98, so a lookup
// by crosspoint yields a set of candidates and the caller must choose. Rows with two empty lists,
// such as widget 24, still supply a type and a channel but take no part in the relations.
const WidgetRow kWidgets[] = {
    // 0: frame stores
    {0, 0, 0, {1, 2}, {8, 112, 136, 240}},
    {1, 0, 1, {3, 4}, {15, 113, 143, 241}},
    {2, 0, 2, {5, 6}, {36, 114, 164, 242}},
    {3, 0, 3, {7, 8}, {37, 115, 165, 243}},
    {88, 0, 4, {9, 10}, {81, 116, 209, 244}},
    {89, 0, 5, {11, 12}, {82, 117, 210, 245}},
    {90, 0, 6, {13, 14}, {83, 118, 211, 246}},
    {91, 0, 7, {15, 16}, {84, 119, 212, 247}},
    // 1: colour-space converters
    {4, 1, 0, {17, 18}, {5, 14, 133}},
    {5, 1, 1, {19, 20}, {16, 17, 144}},
    {56, 1, 2, {21, 22}, {58, 59, 186}},
    {57, 1, 3, {23, 24}, {60, 61, 188}},
    {61, 1, 4, {25, 26}, {44, 45, 172}},
    {80, 1, 5, {27, 28}, {89, 90, 217}},
    {81, 1, 6, {29, 30}, {91, 92, 219}},
    {82, 1, 7, {31, 32}, {93, 94, 221}},
    // 2: LUTs
    {6, 2, 0, {33}, {132}},
    {7, 2, 1, {34}, {141}},
    {50, 2, 2, {35}, {169}},
    {51, 2, 3, {36}, {170}},
    {62, 2, 4, {37}, {171}},
    {83, 2, 5, {38}, {223}},
    {84, 2, 6, {39}, {224}},
    {85, 2, 7, {40}, {225}},
    // 3: frame synchronisers
    {8, 3, 0, {132}, {9, 137}},
    {9, 3, 1, {131}, {10, 138}},
    // 4: SDI inputs
    {10, 4, 0, {}, {1}},
    {11, 4, 1, {}, {2}},
    // 5: 3G SDI inputs
    {12, 5, 0, {}, {1, 30}},
    {13, 5, 1, {}, {2, 31}},
    {14, 5, 2, {}, {48, 50}},
    {15, 5, 3, {}, {49, 51}},
    {65, 5, 4, {}, {69, 71}},
    {66, 5, 5, {}, {70, 72}},
    {67, 5, 6, {}, {73, 75}},
    {68, 5, 7, {}, {74, 76}},
    // 6: SDI outputs
    {16, 6, 0, {45}, {}},
    {17, 6, 1, {47}, {}},
    {18, 6, 2, {49}, {}},
    {19, 6, 3, {51}, {}},
    // 7: 3G SDI outputs
    {20, 7, 0, {45, 46}, {}},
    {21, 7, 1, {47, 48}, {}},
    {22, 7, 2, {49, 50}, {}},
    {23, 7, 3, {51, 52}, {}},
    {69, 7, 4, {53, 54}, {}},
    {70, 7, 5, {55, 56}, {}},
    {71, 7, 6, {57, 58}, {}},
    {72, 7, 7, {59, 60}, {}},
    // 8: SDI monitor output
    {60, 8, 4, {53, 54}, {}},
    // 9: dual-link input
    {24, 9, 0, {}, {}},
    // 10: dual-link inputs, second version
    {25, 10, 0, {61, 62}, {131}},
    {26, 10, 1, {63, 64}, {168}},
    {52, 10, 2, {65, 66}, {180}},
    {53, 10, 3, {67, 68}, {181}},
    {73, 10, 4, {69, 70}, {205}},
    {74, 10, 5, {71, 72}, {206}},
    {75, 10, 6, {73, 74}, {207}},
    {76, 10, 7, {75, 76}, {208}},
    // 11: dual-link outputs
    {27, 11, 0, {}, {}},
    {28, 11, 1, {}, {}},
    // 12: dual-link outputs, second version
    {29, 12, 0, {77}, {11, 38}},
    {30, 12, 1, {78}, {28, 39}},
    {54, 12, 2, {79}, {54, 55}},
    {55, 12, 3, {80}, {56, 57}},
    {63, 12, 4, {81}, {62, 63}},
    {77, 12, 5, {82}, {98, 99}},
    {78, 12, 6, {83}, {100, 101}},
    {79, 12, 7, {84}, {102, 103}},
    // 13 to 15: analog
    {31, 13, 0, {}, {22}},
    {32, 14, 0, {117}, {}},
    {33, 15, 0, {119}, {}},
    // 16 to 20: HDMI inputs
    {34, 16, 0, {}, {23}},
    {58, 17, 0, {}, {23}},
    {92, 18, 0, {}, {23, 65, 66, 67, 151, 193, 194, 195}},
    {106, 19, 0, {}, {23, 65, 66, 67, 151, 193, 194, 195}},
    {107, 19, 1, {}, {120, 121, 122, 123, 248, 249, 250, 251}},
    {108, 19, 2, {}, {124, 252}},
    {109, 19, 3, {}, {125, 253}},
    {116, 20, 0, {}, {23, 151}},
    // 21: up/down converters, both on channel 0
    {36, 21, 0, {129}, {6}},
    {37, 21, 0, {}, {}},
    // 22: mixers
    {38, 22, 0, {85, 86, 87, 88}, {18, 19, 146}},
    {48, 22, 1, {89, 90, 91, 92}, {32, 33}},
    {86, 22, 2, {93, 94, 95, 96}, {85, 86}},
    {87, 22, 3, {97, 98, 99, 100}, {87, 88}},
    // 23 to 28
    {47, 23, 0, {}, {}},
    {39, 24, 0, {128}, {7}},
    {49, 25, 0, {120, 121}, {35}},
    {40, 26, 0, {}, {}},
    {46, 27, 0, {}, {}},
    {64, 28, 0, {105, 106, 107, 108}, {68, 196}},
    // 29 to 33: HDMI outputs; the second, third and fourth versions list
    // input 101 twice
    {35, 29, 0, {101}, {}},
    {59, 30, 0, {101, 102, 103, 104, 101}, {}},
    {93, 31, 0, {101, 102, 103, 104, 101}, {}},
    {110, 32, 0, {101, 102, 103, 104, 101}, {}},
    {111, 33, 0, {101}, {}},
    // 34: 425 multiplexers
    {94, 34, 0, {109, 110}, {104, 105, 232, 233}},
    {95, 34, 1, {111, 112}, {106, 107, 234, 235}},
    {96, 34, 2, {113, 114}, {108, 109, 236, 237}},
    {97, 34, 3, {115, 116}, {110, 111, 238, 239}},
    // 35: 12G SDI inputs
    {98, 35, 0, {}, {1, 30}},
    {99, 35, 1, {}, {2, 31}},
    {100, 35, 2, {}, {48, 50}},
    {101, 35, 3, {}, {49, 51}},
    // 36: 12G SDI outputs
    {102, 36, 0, {45, 46}, {}},
    {103, 36, 1, {47, 48}, {}},
    {104, 36, 2, {49, 50}, {}},
    {105, 36, 3, {51, 52}, {}},
    // 37 to 42
    {112, 37, 0, {41, 42}, {20, 21, 24, 25}},
    {114, 37, 1, {43, 44}, {26, 27, 46, 47}},
    {113, 38, 0, {118}, {64, 192}},
    {115, 39, 0, {127}, {162}},
    {41, 40, 0, {124}, {}},
    {42, 40, 1, {125}, {}},
    {43, 41, 0, {}, {149}},
    {44, 41, 1, {}, {155}},
    {45, 42, 0, {}, {29}},
};

// Classification sets.
const uint8_t kRGBOnlyInputs[] = {33, 34, 35, 36, 37, 38, 39, 40, 77, 78, 79, 80, 81, 82, 83, 84};
// Shares no member with the RGB-only list. Inputs such as 1 and 17 are in neither.
const uint8_t kYUVOnlyInputs[] = {61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 85, 86,
                                  87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 117, 119, 129};
// Cuts across the two lists above: 85 is both a key input and YUV-only, while 18 is only a key
// input.
const uint8_t kKeyInputs[] = {18, 20, 22, 24, 26, 28, 30, 32, 85, 87, 89, 91, 93, 95, 97, 99, 130};

// The result is cut at 31 characters; the forms in the tables stay well below that.
std::string Form(const char* form, int n) {
    char text[32];
    std::snprintf(text, sizeof text, form, n);
    return text;
}

std::string Lower(std::string text) { return VYXToLower(text); }

// Fills both directions of a name table in three passes: long names, short names, aliases. Each
// pass overwrites equal keys, so an alias beats a short name and a short name beats a long one.
// For the first input run, i = 2 gives crosspoint 5, display name "FB3" and key "fb3". Only the
// short name goes into the reverse map, so turning a number into text always gives that form.
template <typename Id, size_t N, typename ToText>
void FillNames(const NameRun (&runs)[N], std::map<std::string, Id>& byName, std::map<Id, std::string>& shortNames,
               ToText longName) {
    for (const NameRun& run : runs)
        for (int i = 0; i < run.count; ++i) {
            const Id xpt = static_cast<Id>(run.xpts[i]);
            shortNames[xpt] = Form(run.shortForm, run.firstN + i);
            // The long name comes from the crosspoint's number, not from the run, so this key does
            // not depend on firstN.
            byName[Lower(longName(xpt))] = xpt;
        }
    // Waits until every run has stored its long names; inside the loop above, a later run's long
    // name could replace an earlier short name.
    for (const auto& named : shortNames)
        byName[Lower(named.second)] = named.first;
    // Goes back to the runs because the aliases are not kept in shortNames.
    for (const NameRun& run : runs)
        for (int i = 0; i < run.count; ++i)
            for (const char* alias : {run.alias1, run.alias2})
                if (alias)
                    byName[Form(alias, run.firstN + i)] = static_cast<Id>(run.xpts[i]);
}

// (crosspoint, widget) for each crosspoint of each row's list, in row order,
// then the same pairs swapped.
template <size_t N, typename Xpt>
void FillRelations(const uint8_t (WidgetRow::*list)[N], std::multimap<Xpt, QRX4WidgetID>& byXpt,
                   std::multimap<QRX4WidgetID, Xpt>& byWidget) {
    // The list argument selects the inputs or outputs column, and N follows from that array's
    // size, so one body serves both.
    for (const WidgetRow& row : kWidgets)
        for (uint8_t xpt : row.*list) {
            if (!xpt)
                break;
            // A multimap keeps repeats: widget 59 lists input 101 twice and so gets two equal
            // pairs. ValuesOf removes them from query results, but code reading the multimaps
            // directly sees both.
            byXpt.emplace(static_cast<Xpt>(xpt), static_cast<QRX4WidgetID>(row.widget));
        }
    // Reads the finished map, so each widget's crosspoints end up in ascending order and not in
    // row order: widget 59 gets 101, 101, 102, 103, 104. It copies everything in byXpt, so both
    // maps must be empty on entry; a second call would duplicate the pairs.
    for (const auto& pair : byXpt)
        byWidget.emplace(pair.second, pair.first);
}

// The values of every pair with the key, each once; false when there is none.
template <typename Key, typename Value>
bool ValuesOf(const std::multimap<Key, Value>& map, Key key, std::set<Value>& outValues) {
    // Emptied before the search, so an unknown key leaves an empty set and not the caller's old
    // contents.
    outValues.clear();
    const auto range = map.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        outValues.insert(it->second);
    return !outValues.empty();
}

// Instances in existence and ever built; changed only atomically.
int32_t sExtant = 0;
// Never decremented, so it can exceed sExtant once an instance has been destroyed and another
// built.
int32_t sTotal = 0;

VYXSharedInstance<RoutingExpert> sShared;

}  // namespace

// With create false the caller must be ready for there being no instance.
RoutingExpertHolder* RoutingExpert::GetInstance(bool create) { return sShared.Acquire(create); }

// Works from the holder alone, without sShared, so the caller must pass back the holder it got
// from GetInstance.
void RoutingExpert::Release(RoutingExpertHolder* holder) { VYXSharedInstance<RoutingExpert>::Release(holder); }

// The six steps fill separate containers, and both counters move only after all of them, so an
// instance is counted once its tables are complete.
RoutingExpert::RoutingExpert() {
    InitInputXptNames();
    InitOutputXptNames();
    InitInputXptRelations();
    InitOutputXptRelations();
    InitWidgetChannels();
    InitWidgetTypes();
    // The log line uses the values returned by the increments instead of reading the counters
    // again, so another thread's change in between does not alter what is reported.
    const int32_t total = VYXAtomic::Increment(&sTotal);
    const int32_t extant = VYXAtomic::Increment(&sExtant);
    VYX_LOG(RoutingGeneric, Notice, "0x%016llx::RoutingExpert::RoutingExpert: %d extant, %d total",
            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)), extant, total);
}

// Lowers only the extant count; the total is merely read for the log. The containers free
// themselves.
RoutingExpert::~RoutingExpert() {
    const int32_t extant = VYXAtomic::Decrement(&sExtant);
    VYX_LOG(RoutingGeneric, Notice, "0x%016llx::RoutingExpert::~RoutingExpert: %d extant, %d total",
            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)), extant, VYXAtomic::Load(&sTotal));
}

// Inputs and outputs need separate name maps because their names overlap: "fb1" is input 1 but
// output 8, and "conv" is input 129 but output 6.
void RoutingExpert::InitInputXptNames() {
    VYXAutoLock lock(&mLock);
    FillNames(kInputNames, StrToInputXptMap, InputXptToStrMap,
              [](QRX4InputCrosspointID x) { return QRX4InputCrosspointIDToString(x, false); });
    // The HDMI output's first input has a second long name.
    StrToInputXptMap[Lower("QRX4_XptHDMIOutQ1Input")] = QRX4_XptHDMIOutInput;
}

// Same three passes as for the inputs, with the output long-name function.
void RoutingExpert::InitOutputXptNames() {
    VYXAutoLock lock(&mLock);
    FillNames(kOutputNames, StrToOutputXptMap, OutputXptToStrMap,
              [](QRX4OutputCrosspointID x) { return QRX4OutputCrosspointIDToString(x, false); });
}

// Fills the input relations in both directions, then the three classification sets. Those sets
// come from their own lists, so a new input row in kWidgets is not classified until it is added
// there as well.
void RoutingExpert::InitInputXptRelations() {
    VYXAutoLock lock(&mLock);
    FillRelations(&WidgetRow::inputs, InputXptToWidgetsMMap, WidgetToInputXptsMMap);
    for (uint8_t x : kRGBOnlyInputs)
        RGBOnlyInputXpts.insert(static_cast<QRX4InputCrosspointID>(x));
    for (uint8_t x : kYUVOnlyInputs)
        YUVOnlyInputXpts.insert(static_cast<QRX4InputCrosspointID>(x));
    for (uint8_t x : kKeyInputs)
        KeyInputXpts.insert(static_cast<QRX4InputCrosspointID>(x));
}

// The crosspoint side of this pair also decides IsOutputXptValid: an output is valid exactly when
// some row of kWidgets lists it.
void RoutingExpert::InitOutputXptRelations() {
    VYXAutoLock lock(&mLock);
    FillRelations(&WidgetRow::outputs, OutputXptToWidgetsMMap, WidgetToOutputXptsMMap);
}

// Takes every row, including those without crosspoints, so such widgets can still be found by type
// and channel.
void RoutingExpert::InitWidgetChannels() {
    VYXAutoLock lock(&mLock);
    for (const WidgetRow& row : kWidgets)
        WidgetToChannelMMap.emplace(static_cast<QRX4WidgetID>(row.widget), static_cast<QRX4Channel>(row.channel));
}

// The widget-to-type map comes from the rows, but the groups below are written out by hand. A new
// type number in kWidgets belongs to no group until it is added here, to the direction set and to
// the family set that contains it.
void RoutingExpert::InitWidgetTypes() {
    VYXAutoLock lock(&mLock);
    for (const WidgetRow& row : kWidgets)
        WidgetToWidgetTypeMMap.emplace(static_cast<QRX4WidgetID>(row.widget), static_cast<QRX4WidgetType>(row.type));
    // The union of the SDI input and output sets below: {4, 5, 35} and {6, 7, 8, 36}.
    SDIWidgetTypes = {4, 5, 6, 7, 8, 35, 36};
    // Together with the 12G set this covers only part of the SDI family; types 4, 6 and 8 are in
    // neither.
    SDI3GWidgetTypes = {5, 7};
    SDI12GWidgetTypes = {35, 36};
    SDIInWidgetTypes = {4, 5, 35};
    SDIOutWidgetTypes = {6, 7, 8, 36};
    // Again the union of its input and output sets, {9, 10} and {11, 12}.
    DualLinkWidgetTypes = {9, 10, 11, 12};
    DualLinkInWidgetTypes = {9, 10};
    DualLinkOutWidgetTypes = {11, 12};
    // Also a union: 16 to 20 are the inputs and 29 to 33 the outputs.
    HDMIWidgetTypes = {16, 17, 18, 19, 20, 29, 30, 31, 32, 33};
    HDMIInWidgetTypes = {16, 17, 18, 19, 20};
    HDMIOutWidgetTypes = {29, 30, 31, 32, 33};
    AnalogWidgetTypes = {13, 14, 15};
}

// False covers both an unknown widget and one without inputs, such as widget 10; the set is empty
// either way.
bool RoutingExpert::GetWidgetInputs(QRX4WidgetID widget, QRX4InputCrosspointSet& outInputs) const {
    VYXAutoLock lock(&mLock);
    return ValuesOf(WidgetToInputXptsMMap, widget, outInputs);
}

// The set is ordered by widget number: output 1 gives {10, 12, 98}, whatever card is in use.
bool RoutingExpert::GetWidgetsForOutput(QRX4OutputCrosspointID output, QRX4WidgetSet& outWidgets) const {
    VYXAutoLock lock(&mLock);
    return ValuesOf(OutputXptToWidgetsMMap, output, outWidgets);
}

// Output 29 is valid through widget 45; output 0 has no producer and is not.
bool RoutingExpert::IsOutputXptValid(QRX4OutputCrosspointID output) const {
    VYXAutoLock lock(&mLock);
    return OutputXptToWidgetsMMap.count(output) != 0;
}

// Walks the widgets in ascending order and stops at the first match, which makes the result the
// lowest number. For type 10, channel 2 it passes 25 (channel 0) and 26 (channel 1) and returns
// 52. Widgets 36 and 37 share type 21 and channel 0, so this lookup always gives 36.
QRX4WidgetID RoutingExpert::GetWidgetForChannelAndType(QRX4WidgetType type, QRX4Channel channel) const {
    VYXAutoLock lock(&mLock);
    for (const auto& typed : WidgetToWidgetTypeMMap) {
        if (typed.second != type)
            continue;
        // Reset for each candidate, so a channel found for an earlier widget cannot carry over.
        QRX4Channel widgetChannel = QRX4_CHANNEL_INVALID;
        {
            VYXAutoLock again(&mLock);
            // lower_bound lands on the next higher widget when the key is absent, hence the key
            // comparison that follows.
            const auto it = WidgetToChannelMMap.lower_bound(typed.first);
            if (it != WidgetToChannelMMap.end() && it->first == typed.first)
                widgetChannel = it->second;
        }
        if (widgetChannel == channel)
            return typed.first;
    }
    // Reached when the type is unknown or none of its widgets serves the channel, as for type 6
    // with channel 4.
    return QRX4_WIDGET_INVALID;
}
