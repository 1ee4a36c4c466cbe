#include "vyxqrx4/src/devices/qrx4supportedsets.h"

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4devicegroups.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

#include <iterator>

namespace {

struct Range {
    uint32_t first;
    uint32_t last;
};

// Models that share one set, and the set as inclusive value ranges. A model
// in no row supports nothing.
struct SetRow {
    const QRX4DeviceID* ids;
    size_t idCount;
    const Range* ranges;
    size_t rangeCount;
};

#define QRX4_SET_ROW(ids, ranges) \
    { ids, std::size(ids), ranges, std::size(ranges) }

// Video formats
const QRX4DeviceID kVideoFormatDevices0[] = {DEVICE_ID_PELKOR1};
const Range kVideoFormatRanges0[] = {{1, 12}, {15, 17}, {28, 30}, {32, 33}};
const QRX4DeviceID kVideoFormatDevices1[] = {QRX4_TZI_PAIR, DEVICE_ID_EVXT, DEVICE_ID_EV4KUFC, DEVICE_ID_OVRA4UFC};
const Range kVideoFormatRanges1[] = {{1, 30}, {32, 35}};
const QRX4DeviceID kVideoFormatDevices2[] = {DEVICE_ID_EVEXPRESS};
const Range kVideoFormatRanges2[] = {{1, 12}, {17, 17}, {28, 30}, {32, 33}};
const QRX4DeviceID kVideoFormatDevices3[] = {DEVICE_ID_PELKOR22, DEVICE_ID_PELKOR3G};
const Range kVideoFormatRanges3[] = {{1, 21}, {23, 30}, {32, 35}};
const QRX4DeviceID kVideoFormatDevices4[] = {DEVICE_ID_OVRA3G};
const Range kVideoFormatRanges4[] = {{1, 30}, {32, 37}, {110, 114}};
const QRX4DeviceID kVideoFormatDevices5[] = {DEVICE_ID_OVRA3GQUAD, DEVICE_ID_PELKOR24};
const Range kVideoFormatRanges5[] = {{1, 21}, {23, 30}, {32, 33}, {80, 93}, {96, 97}, {112, 113}};
const QRX4DeviceID kVideoFormatDevices6[] = {DEVICE_ID_OVRATZEPLUS, DEVICE_ID_QVEL};
const Range kVideoFormatRanges6[] = {{1, 17}, {26, 30}, {32, 33}};
const QRX4DeviceID kVideoFormatDevices7[] = {DEVICE_ID_EV4K,     DEVICE_ID_OVRA4,      DEVICE_ID_PELKOR88,
                                             DEVICE_ID_PELKOR44, DEVICE_ID_PELKORHEVC, DEVICE_ID_EV4KPLUS,
                                             DEVICE_ID_OVRA5};
const Range kVideoFormatRanges7[] = {{1, 20}, {23, 30}, {32, 33}, {36, 37}, {80, 93}, {96, 97}, {100, 107}, {110, 116}};
const QRX4DeviceID kVideoFormatDevices8[] = {DEVICE_ID_OVRAIP_2022};
const Range kVideoFormatRanges8[] = {{1, 21}, {23, 30}, {32, 35}, {112, 113}};
const QRX4DeviceID kVideoFormatDevices9[] = {DEVICE_ID_OVRAIP_4CH_2SFP, DEVICE_ID_OVRAIP_1RX_1TX_2110};
const Range kVideoFormatRanges9[] = {{1, 21}, {23, 30}, {32, 35}, {110, 116}};
const QRX4DeviceID kVideoFormatDevices10[] = {DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K, DEVICE_ID_OVRAIP_2TX_1SFP_J2K};
const Range kVideoFormatRanges10[] = {{1, 5}, {8, 14}, {17, 17}, {23, 26}, {32, 33}, {35, 35}, {110, 116}};
const QRX4DeviceID kVideoFormatDevices11[] = {DEVICE_ID_OVRAIP_2110, DEVICE_ID_OVRAIP_2110_RGB12, DEVICE_ID_EVIP_2110,
                                              DEVICE_ID_EVIP_2110_RGB12};
const Range kVideoFormatRanges11[] = {{1, 17},  {23, 30}, {32, 33},   {36, 37},
                                      {80, 93}, {96, 97}, {100, 107}, {110, 116}};
const QRX4DeviceID kVideoFormatDevices12[] = {DEVICE_ID_PELKORHBR};
const Range kVideoFormatRanges12[] = {{1, 5},   {8, 14},  {17, 20},   {23, 26},  {32, 33},
                                      {80, 93}, {96, 97}, {100, 107}, {110, 116}};
const QRX4DeviceID kVideoFormatDevices13[] = {DEVICE_ID_EVIP_2022};
const Range kVideoFormatRanges13[] = {{1, 21}, {23, 30}, {32, 33}, {35, 35}, {112, 113}};
const QRX4DeviceID kVideoFormatDevices14[] = {DEVICE_ID_OVRA1};
const Range kVideoFormatRanges14[] = {{1, 20}, {23, 30}, {32, 33}, {36, 37}, {110, 114}};
const QRX4DeviceID kVideoFormatDevices15[] = {DEVICE_ID_OVRAHDMI};
const Range kVideoFormatRanges15[] = {{1, 5},   {8, 14},  {17, 20}, {23, 26},   {32, 33},
                                      {83, 85}, {89, 93}, {96, 97}, {100, 107}, {110, 116}};
const QRX4DeviceID kVideoFormatDevices16[] = {DEVICE_ID_OVRA5_8KMK,     DEVICE_ID_OVRA5_8K,      DEVICE_ID_OVRA5_2X4K,
                                              DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K,
                                              DEVICE_ID_PELKOR44_2X4K};
const Range kVideoFormatRanges16[] = {{1, 20},    {23, 30},   {32, 33},   {36, 37},  {110, 116},
                                      {200, 212}, {250, 264}, {350, 357}, {400, 409}};
const QRX4DeviceID kVideoFormatDevices17[] = {QRX4_3DLUT_GROUP, QRX4_OE_GROUP};
const Range kVideoFormatRanges17[] = {{1, 20}, {23, 30}, {110, 116}, {200, 212}, {250, 264}};
const QRX4DeviceID kVideoFormatDevices18[] = {DEVICE_ID_PELKOR44_PLNR};
const Range kVideoFormatRanges18[] = {{1, 20},  {23, 30},   {32, 33},   {36, 37},   {80, 93},
                                      {96, 97}, {100, 107}, {110, 116}, {200, 212}, {250, 264}};
const QRX4DeviceID kVideoFormatDevices19[] = {DEVICE_ID_QVEL_PRO};
const Range kVideoFormatRanges19[] = {{1, 17},    {23, 30},   {32, 33},   {36, 37},  {110, 116},
                                      {203, 207}, {210, 212}, {253, 257}, {260, 264}};
const QRX4DeviceID kVideoFormatDevices20[] = {DEVICE_ID_EVX3};
const Range kVideoFormatRanges20[] = {{1, 20}, {23, 30}, {32, 33}, {36, 37}, {110, 116}};
const QRX4DeviceID kVideoFormatDevices21[] = {DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX};
const Range kVideoFormatRanges21[] = {{1, 17}, {23, 30}, {32, 33}, {36, 37}, {110, 116}, {200, 212}, {250, 264}};
const SetRow kVideoFormatRows[] = {
    QRX4_SET_ROW(kVideoFormatDevices0, kVideoFormatRanges0),
    QRX4_SET_ROW(kVideoFormatDevices1, kVideoFormatRanges1),
    QRX4_SET_ROW(kVideoFormatDevices2, kVideoFormatRanges2),
    QRX4_SET_ROW(kVideoFormatDevices3, kVideoFormatRanges3),
    QRX4_SET_ROW(kVideoFormatDevices4, kVideoFormatRanges4),
    QRX4_SET_ROW(kVideoFormatDevices5, kVideoFormatRanges5),
    QRX4_SET_ROW(kVideoFormatDevices6, kVideoFormatRanges6),
    QRX4_SET_ROW(kVideoFormatDevices7, kVideoFormatRanges7),
    QRX4_SET_ROW(kVideoFormatDevices8, kVideoFormatRanges8),
    QRX4_SET_ROW(kVideoFormatDevices9, kVideoFormatRanges9),
    QRX4_SET_ROW(kVideoFormatDevices10, kVideoFormatRanges10),
    QRX4_SET_ROW(kVideoFormatDevices11, kVideoFormatRanges11),
    QRX4_SET_ROW(kVideoFormatDevices12, kVideoFormatRanges12),
    QRX4_SET_ROW(kVideoFormatDevices13, kVideoFormatRanges13),
    QRX4_SET_ROW(kVideoFormatDevices14, kVideoFormatRanges14),
    QRX4_SET_ROW(kVideoFormatDevices15, kVideoFormatRanges15),
    QRX4_SET_ROW(kVideoFormatDevices16, kVideoFormatRanges16),
    QRX4_SET_ROW(kVideoFormatDevices17, kVideoFormatRanges17),
    QRX4_SET_ROW(kVideoFormatDevices18, kVideoFormatRanges18),
    QRX4_SET_ROW(kVideoFormatDevices19, kVideoFormatRanges19),
    QRX4_SET_ROW(kVideoFormatDevices20, kVideoFormatRanges20),
    QRX4_SET_ROW(kVideoFormatDevices21, kVideoFormatRanges21),
};

// Pixel formats
const QRX4DeviceID kPixelFormatDevices0[] = {DEVICE_ID_PELKOR1};
const Range kPixelFormatRanges0[] = {{0, 1}, {5, 5}};
const QRX4DeviceID kPixelFormatDevices1[] = {QRX4_TZI_PAIR,      DEVICE_ID_OVRA3G,  DEVICE_ID_OVRA3GQUAD,
                                             DEVICE_ID_EVXT,     DEVICE_ID_EV4KUFC, DEVICE_ID_OVRA4UFC,
                                             DEVICE_ID_PELKORHBR};
const Range kPixelFormatRanges1[] = {{0, 7}, {9, 9}, {11, 13}, {15, 16}};
const QRX4DeviceID kPixelFormatDevices2[] = {DEVICE_ID_EVEXPRESS, DEVICE_ID_QVEL};
const Range kPixelFormatRanges2[] = {{0, 1}, {5, 5}, {9, 9}, {11, 11}};
const QRX4DeviceID kPixelFormatDevices3[] = {DEVICE_ID_PELKOR22, DEVICE_ID_PELKOR3G};
const Range kPixelFormatRanges3[] = {{0, 7}, {12, 13}, {15, 15}};
const QRX4DeviceID kPixelFormatDevices4[] = {DEVICE_ID_OVRATZEPLUS};
const Range kPixelFormatRanges4[] = {{0, 7}, {9, 9}, {11, 13}, {15, 15}};
const QRX4DeviceID kPixelFormatDevices5[] = {DEVICE_ID_PELKOR24, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110,
                                             DEVICE_ID_EVIP_2110_RGB12, DEVICE_ID_OVRAHDMI};
const Range kPixelFormatRanges5[] = {{0, 7}, {12, 13}, {15, 16}};
const QRX4DeviceID kPixelFormatDevices6[] = {DEVICE_ID_EV4K,
                                             DEVICE_ID_OVRA4,
                                             DEVICE_ID_OVRAIP_2022,
                                             DEVICE_ID_OVRAIP_4CH_2SFP,
                                             DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                             DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                             DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                             DEVICE_ID_OVRAIP_2110,
                                             DEVICE_ID_OVRAIP_2110_RGB12,
                                             DEVICE_ID_EVX3};
const Range kPixelFormatRanges6[] = {{0, 7}, {12, 13}, {15, 16}, {24, 25}};
const QRX4DeviceID kPixelFormatDevices7[] = {DEVICE_ID_PELKOR88, DEVICE_ID_PELKOR44};
const Range kPixelFormatRanges7[] = {{0, 7}, {10, 10}, {12, 13}, {15, 16}, {23, 23}, {26, 27}};
const QRX4DeviceID kPixelFormatDevices8[] = {DEVICE_ID_PELKORHEVC};
const Range kPixelFormatRanges8[] = {{0, 1}, {5, 5}, {28, 31}};
const QRX4DeviceID kPixelFormatDevices9[] = {DEVICE_ID_EV4KPLUS,      DEVICE_ID_OVRA5_8KMK,  DEVICE_ID_OVRA5_8K,
                                             QRX4_3DLUT_GROUP,        QRX4_OE_GROUP,         DEVICE_ID_OVRA5_8K_MV_TX,
                                             DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K, DEVICE_ID_QVEL_PRO,
                                             DEVICE_ID_OVRAXM,        DEVICE_ID_OVRAX};
const Range kPixelFormatRanges9[] = {{0, 7}, {12, 13}, {15, 17}};
const QRX4DeviceID kPixelFormatDevices10[] = {DEVICE_ID_OVRA1};
const Range kPixelFormatRanges10[] = {{0, 8}, {12, 13}, {15, 16}};
const QRX4DeviceID kPixelFormatDevices11[] = {DEVICE_ID_OVRA5, DEVICE_ID_OVRA5_2X4K, DEVICE_ID_PELKOR44_2X4K};
const Range kPixelFormatRanges11[] = {{0, 7}, {10, 10}, {12, 13}, {15, 17}, {23, 23}, {26, 27}};
const QRX4DeviceID kPixelFormatDevices12[] = {DEVICE_ID_PELKOR44_PLNR};
const Range kPixelFormatRanges12[] = {{0, 1}, {5, 5}, {10, 10}, {23, 23}, {26, 27}};
const SetRow kPixelFormatRows[] = {
    QRX4_SET_ROW(kPixelFormatDevices0, kPixelFormatRanges0),
    QRX4_SET_ROW(kPixelFormatDevices1, kPixelFormatRanges1),
    QRX4_SET_ROW(kPixelFormatDevices2, kPixelFormatRanges2),
    QRX4_SET_ROW(kPixelFormatDevices3, kPixelFormatRanges3),
    QRX4_SET_ROW(kPixelFormatDevices4, kPixelFormatRanges4),
    QRX4_SET_ROW(kPixelFormatDevices5, kPixelFormatRanges5),
    QRX4_SET_ROW(kPixelFormatDevices6, kPixelFormatRanges6),
    QRX4_SET_ROW(kPixelFormatDevices7, kPixelFormatRanges7),
    QRX4_SET_ROW(kPixelFormatDevices8, kPixelFormatRanges8),
    QRX4_SET_ROW(kPixelFormatDevices9, kPixelFormatRanges9),
    QRX4_SET_ROW(kPixelFormatDevices10, kPixelFormatRanges10),
    QRX4_SET_ROW(kPixelFormatDevices11, kPixelFormatRanges11),
    QRX4_SET_ROW(kPixelFormatDevices12, kPixelFormatRanges12),
};

// Widgets
const QRX4DeviceID kWidgetDevices0[] = {DEVICE_ID_PELKOR1};
const Range kWidgetRanges0[] = {{0, 1}, {10, 10}, {16, 16}, {46, 46}};
const QRX4DeviceID kWidgetDevices1[] = {QRX4_TZI_PAIR};
const Range kWidgetRanges1[] = {{0, 1}, {4, 11}, {16, 17}, {31, 32}, {34, 36}, {38, 38}, {46, 46}};
const QRX4DeviceID kWidgetDevices2[] = {DEVICE_ID_EVEXPRESS};
const Range kWidgetRanges2[] = {{0, 0}, {8, 10}, {16, 16}, {32, 32}, {34, 36}, {39, 39}, {46, 46}};
const QRX4DeviceID kWidgetDevices3[] = {DEVICE_ID_PELKOR22};
const Range kWidgetRanges3[] = {{0, 1}, {4, 5}, {12, 13}, {20, 21}, {38, 38}, {46, 46}, {48, 48}};
const QRX4DeviceID kWidgetDevices4[] = {DEVICE_ID_OVRA3G};
const Range kWidgetRanges4[] = {{0, 1},   {4, 7},   {12, 13}, {20, 21}, {25, 26}, {29, 30},
                                {32, 32}, {35, 36}, {38, 39}, {46, 46}, {48, 48}};
const QRX4DeviceID kWidgetDevices5[] = {DEVICE_ID_PELKOR3G};
const Range kWidgetRanges5[] = {{0, 1}, {4, 5}, {12, 12}, {20, 20}, {38, 38}, {46, 46}};
const QRX4DeviceID kWidgetDevices6[] = {DEVICE_ID_OVRA3GQUAD};
const Range kWidgetRanges6[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30}, {32, 32},
                                {35, 35}, {38, 39}, {46, 46}, {48, 48}, {50, 57}};
const QRX4DeviceID kWidgetDevices7[] = {DEVICE_ID_OVRATZEPLUS};
const Range kWidgetRanges7[] = {{0, 1}, {4, 4}, {6, 6}, {10, 10}, {16, 17}, {31, 32}, {36, 36}, {38, 39}, {46, 46}};
const QRX4DeviceID kWidgetDevices8[] = {DEVICE_ID_EVXT};
const Range kWidgetRanges8[] = {{0, 1},   {4, 7},   {12, 13}, {20, 21}, {25, 26},
                                {29, 30}, {32, 32}, {34, 36}, {38, 39}, {46, 46}};
const QRX4DeviceID kWidgetDevices9[] = {DEVICE_ID_PELKOR24};
const Range kWidgetRanges9[] = {{0, 7}, {12, 15}, {20, 23}, {25, 26}, {29, 30}, {38, 38}, {46, 46}, {48, 48}, {50, 57}};
const QRX4DeviceID kWidgetDevices10[] = {DEVICE_ID_QVEL};
const Range kWidgetRanges10[] = {{0, 0}, {16, 16}, {35, 35}, {39, 39}, {46, 46}};
const QRX4DeviceID kWidgetDevices11[] = {DEVICE_ID_EV4K};
const Range kWidgetRanges11[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30},
                                 {38, 38}, {46, 46}, {48, 48}, {50, 64}, {94, 97}};
const QRX4DeviceID kWidgetDevices12[] = {DEVICE_ID_EV4KUFC};
const Range kWidgetRanges12[] = {{0, 1},   {4, 7},   {12, 13}, {20, 21}, {25, 26}, {29, 30},
                                 {36, 36}, {38, 39}, {46, 46}, {48, 48}, {60, 63}, {92, 93}};
const QRX4DeviceID kWidgetDevices13[] = {DEVICE_ID_OVRA4};
const Range kWidgetRanges13[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30}, {32, 32}, {38, 38},
                                 {46, 46}, {48, 48}, {50, 57}, {59, 59}, {61, 62}, {64, 64}, {94, 97}};
const QRX4DeviceID kWidgetDevices14[] = {DEVICE_ID_OVRA4UFC};
const Range kWidgetRanges14[] = {{0, 1},   {4, 7},   {12, 13}, {20, 21}, {25, 26}, {29, 30}, {32, 32},
                                 {36, 36}, {38, 39}, {46, 46}, {48, 48}, {63, 63}, {93, 93}};
const QRX4DeviceID kWidgetDevices15[] = {DEVICE_ID_PELKOR88};
const Range kWidgetRanges15[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30}, {38, 38},
                                 {46, 46}, {48, 48}, {50, 57}, {61, 63}, {65, 91}, {94, 97}};
const QRX4DeviceID kWidgetDevices16[] = {DEVICE_ID_PELKOR44};
const Range kWidgetRanges16[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30},
                                 {38, 38}, {46, 46}, {48, 48}, {50, 57}, {94, 97}};
const QRX4DeviceID kWidgetDevices17[] = {DEVICE_ID_PELKORHEVC};
const Range kWidgetRanges17[] = {{0, 5},   {12, 15}, {38, 38}, {46, 46}, {48, 48},
                                 {56, 57}, {69, 72}, {86, 91}, {94, 97}};
const QRX4DeviceID kWidgetDevices18[] = {DEVICE_ID_OVRAIP_2022, DEVICE_ID_OVRAIP_4CH_2SFP};
const Range kWidgetRanges18[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30}, {38, 38},
                                 {46, 46}, {48, 48}, {50, 57}, {61, 62}, {93, 93}};
const QRX4DeviceID kWidgetDevices19[] = {DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K};
const Range kWidgetRanges19[] = {{0, 7}, {12, 12}, {20, 20}, {38, 38}, {46, 46}, {48, 48}, {93, 93}};
const QRX4DeviceID kWidgetDevices20[] = {DEVICE_ID_OVRAIP_2TX_1SFP_J2K};
const Range kWidgetRanges20[] = {{0, 7}, {20, 21}, {38, 38}, {46, 46}, {48, 48}, {93, 93}};
const QRX4DeviceID kWidgetDevices21[] = {DEVICE_ID_OVRAIP_1RX_1TX_2110};
const Range kWidgetRanges21[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30},
                                 {38, 38}, {46, 46}, {48, 48}, {50, 57}, {93, 93}};
const QRX4DeviceID kWidgetDevices22[] = {DEVICE_ID_OVRAIP_2110};
const Range kWidgetRanges22[] = {{0, 7},   {12, 15}, {20, 23}, {29, 30}, {38, 38}, {46, 46},
                                 {48, 48}, {50, 51}, {54, 57}, {59, 59}, {64, 64}, {94, 97}};
const QRX4DeviceID kWidgetDevices23[] = {DEVICE_ID_OVRAIP_2110_RGB12};
const Range kWidgetRanges23[] = {{0, 1}, {4, 7}, {20, 23}, {29, 30}, {46, 46}, {50, 51}, {54, 57}, {59, 59}, {94, 97}};
const QRX4DeviceID kWidgetDevices24[] = {DEVICE_ID_PELKORHBR};
const Range kWidgetRanges24[] = {{0, 7}, {50, 51}, {56, 58}, {64, 64}};
const QRX4DeviceID kWidgetDevices25[] = {DEVICE_ID_EV4KPLUS};
const Range kWidgetRanges25[] = {{0, 7},   {13, 15}, {20, 21}, {23, 23}, {25, 26},   {29, 30},   {38, 38},  {46, 46},
                                 {48, 48}, {50, 57}, {60, 64}, {94, 98}, {104, 104}, {106, 106}, {110, 110}};
const QRX4DeviceID kWidgetDevices26[] = {DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110};
const Range kWidgetRanges26[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30}, {38, 38},
                                 {46, 46}, {48, 48}, {50, 57}, {60, 64}, {94, 97}, {110, 110}};
const QRX4DeviceID kWidgetDevices27[] = {DEVICE_ID_EVIP_2110_RGB12};
const Range kWidgetRanges27[] = {{0, 1},   {4, 7},   {20, 23}, {29, 30}, {46, 46},
                                 {50, 51}, {54, 57}, {60, 63}, {94, 95}, {110, 110}};
const QRX4DeviceID kWidgetDevices28[] = {DEVICE_ID_OVRA1};
const Range kWidgetRanges28[] = {{0, 1}, {4, 7}, {12, 12}, {20, 20}, {25, 25}, {29, 29}, {38, 38}, {46, 46}};
const QRX4DeviceID kWidgetDevices29[] = {DEVICE_ID_OVRAHDMI};
const Range kWidgetRanges29[] = {{0, 7}, {46, 46}, {50, 51}, {56, 57}, {61, 62}, {80, 85}, {94, 97}, {106, 109}};
const QRX4DeviceID kWidgetDevices30[] = {DEVICE_ID_OVRA5};
const Range kWidgetRanges30[] = {{0, 7},   {13, 15}, {20, 21}, {23, 23}, {25, 26}, {29, 30},   {38, 38},  {46, 46},
                                 {48, 48}, {50, 57}, {61, 62}, {64, 64}, {94, 98}, {104, 104}, {110, 110}};
const QRX4DeviceID kWidgetDevices31[] = {DEVICE_ID_OVRA5_8KMK};
const Range kWidgetRanges31[] = {{0, 5}, {38, 38}, {46, 46}, {98, 105}, {110, 110}, {112, 112}};
const QRX4DeviceID kWidgetDevices32[] = {DEVICE_ID_OVRA5_8K};
const Range kWidgetRanges32[] = {{0, 3}, {25, 26}, {29, 30}, {46, 46}, {52, 55}, {98, 105}, {110, 110}, {112, 112}};
const QRX4DeviceID kWidgetDevices33[] = {DEVICE_ID_OVRA5_2X4K};
const Range kWidgetRanges33[] = {{0, 1},   {4, 7},   {25, 26},  {29, 30},   {38, 38},
                                 {46, 46}, {52, 55}, {98, 105}, {110, 110}, {112, 112}};
const QRX4DeviceID kWidgetDevices34[] = {QRX4_3DLUT_GROUP};
const Range kWidgetRanges34[] = {{0, 1},   {4, 7},   {25, 25},   {29, 30},   {38, 38},  {50, 51},
                                 {56, 57}, {98, 99}, {102, 103}, {110, 110}, {113, 113}};
const QRX4DeviceID kWidgetDevices35[] = {QRX4_OE_GROUP};
const Range kWidgetRanges35[] = {{0, 1},   {4, 5},   {25, 25},   {30, 30},   {38, 38},
                                 {56, 57}, {98, 99}, {102, 103}, {110, 110}, {115, 115}};
const QRX4DeviceID kWidgetDevices36[] = {DEVICE_ID_OVRA5_8K_MV_TX};
const Range kWidgetRanges36[] = {{0, 3},   {25, 25},   {29, 30},   {46, 46},  {54, 55},
                                 {98, 98}, {102, 105}, {110, 110}, {112, 112}};
const QRX4DeviceID kWidgetDevices37[] = {DEVICE_ID_PELKOR44_8KMK};
const Range kWidgetRanges37[] = {{0, 5}, {38, 38}, {46, 46}, {48, 48}, {56, 56}, {98, 105}, {112, 112}};
const QRX4DeviceID kWidgetDevices38[] = {DEVICE_ID_PELKOR44_8K};
const Range kWidgetRanges38[] = {{0, 3}, {25, 26}, {29, 30}, {46, 46}, {52, 55}, {98, 105}, {112, 112}};
const QRX4DeviceID kWidgetDevices39[] = {DEVICE_ID_PELKOR44_2X4K};
const Range kWidgetRanges39[] = {{0, 1},   {4, 7},   {25, 26},  {29, 30},  {38, 38},
                                 {46, 46}, {52, 55}, {98, 105}, {112, 112}};
const QRX4DeviceID kWidgetDevices40[] = {DEVICE_ID_PELKOR44_PLNR};
const Range kWidgetRanges40[] = {{0, 3}, {46, 46}, {98, 102}};
const QRX4DeviceID kWidgetDevices41[] = {DEVICE_ID_QVEL_PRO};
const Range kWidgetRanges41[] = {{0, 0}, {4, 4}, {6, 6}, {29, 29}, {46, 46}, {102, 102}, {111, 111}};
const QRX4DeviceID kWidgetDevices42[] = {DEVICE_ID_EVX3};
const Range kWidgetRanges42[] = {{0, 7},   {12, 15}, {20, 23}, {25, 26}, {29, 30},
                                 {38, 38}, {46, 46}, {48, 48}, {50, 59}};
const QRX4DeviceID kWidgetDevices43[] = {DEVICE_ID_OVRAXM};
const Range kWidgetRanges43[] = {{0, 5},   {25, 26}, {29, 30},   {38, 38},   {46, 46},
                                 {56, 56}, {98, 99}, {102, 103}, {111, 111}, {116, 116}};
const QRX4DeviceID kWidgetDevices44[] = {DEVICE_ID_OVRAX};
const Range kWidgetRanges44[] = {{0, 1},   {4, 7},   {25, 26},   {29, 30},   {38, 38},  {46, 46},
                                 {56, 56}, {98, 99}, {102, 103}, {111, 111}, {116, 116}};
const SetRow kWidgetRows[] = {
    QRX4_SET_ROW(kWidgetDevices0, kWidgetRanges0),   QRX4_SET_ROW(kWidgetDevices1, kWidgetRanges1),
    QRX4_SET_ROW(kWidgetDevices2, kWidgetRanges2),   QRX4_SET_ROW(kWidgetDevices3, kWidgetRanges3),
    QRX4_SET_ROW(kWidgetDevices4, kWidgetRanges4),   QRX4_SET_ROW(kWidgetDevices5, kWidgetRanges5),
    QRX4_SET_ROW(kWidgetDevices6, kWidgetRanges6),   QRX4_SET_ROW(kWidgetDevices7, kWidgetRanges7),
    QRX4_SET_ROW(kWidgetDevices8, kWidgetRanges8),   QRX4_SET_ROW(kWidgetDevices9, kWidgetRanges9),
    QRX4_SET_ROW(kWidgetDevices10, kWidgetRanges10), QRX4_SET_ROW(kWidgetDevices11, kWidgetRanges11),
    QRX4_SET_ROW(kWidgetDevices12, kWidgetRanges12), QRX4_SET_ROW(kWidgetDevices13, kWidgetRanges13),
    QRX4_SET_ROW(kWidgetDevices14, kWidgetRanges14), QRX4_SET_ROW(kWidgetDevices15, kWidgetRanges15),
    QRX4_SET_ROW(kWidgetDevices16, kWidgetRanges16), QRX4_SET_ROW(kWidgetDevices17, kWidgetRanges17),
    QRX4_SET_ROW(kWidgetDevices18, kWidgetRanges18), QRX4_SET_ROW(kWidgetDevices19, kWidgetRanges19),
    QRX4_SET_ROW(kWidgetDevices20, kWidgetRanges20), QRX4_SET_ROW(kWidgetDevices21, kWidgetRanges21),
    QRX4_SET_ROW(kWidgetDevices22, kWidgetRanges22), QRX4_SET_ROW(kWidgetDevices23, kWidgetRanges23),
    QRX4_SET_ROW(kWidgetDevices24, kWidgetRanges24), QRX4_SET_ROW(kWidgetDevices25, kWidgetRanges25),
    QRX4_SET_ROW(kWidgetDevices26, kWidgetRanges26), QRX4_SET_ROW(kWidgetDevices27, kWidgetRanges27),
    QRX4_SET_ROW(kWidgetDevices28, kWidgetRanges28), QRX4_SET_ROW(kWidgetDevices29, kWidgetRanges29),
    QRX4_SET_ROW(kWidgetDevices30, kWidgetRanges30), QRX4_SET_ROW(kWidgetDevices31, kWidgetRanges31),
    QRX4_SET_ROW(kWidgetDevices32, kWidgetRanges32), QRX4_SET_ROW(kWidgetDevices33, kWidgetRanges33),
    QRX4_SET_ROW(kWidgetDevices34, kWidgetRanges34), QRX4_SET_ROW(kWidgetDevices35, kWidgetRanges35),
    QRX4_SET_ROW(kWidgetDevices36, kWidgetRanges36), QRX4_SET_ROW(kWidgetDevices37, kWidgetRanges37),
    QRX4_SET_ROW(kWidgetDevices38, kWidgetRanges38), QRX4_SET_ROW(kWidgetDevices39, kWidgetRanges39),
    QRX4_SET_ROW(kWidgetDevices40, kWidgetRanges40), QRX4_SET_ROW(kWidgetDevices41, kWidgetRanges41),
    QRX4_SET_ROW(kWidgetDevices42, kWidgetRanges42), QRX4_SET_ROW(kWidgetDevices43, kWidgetRanges43),
    QRX4_SET_ROW(kWidgetDevices44, kWidgetRanges44),
};

// Input sources
const QRX4DeviceID kInputSourceDevices0[] = {DEVICE_ID_PELKOR1, DEVICE_ID_PELKOR3G, DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                             DEVICE_ID_OVRA1, DEVICE_ID_OVRA5_8K_MV_TX};
const Range kInputSourceRanges0[] = {{5, 5}};
const QRX4DeviceID kInputSourceDevices1[] = {QRX4_TZI_PAIR};
const Range kInputSourceRanges1[] = {{0, 1}, {5, 5}};
const QRX4DeviceID kInputSourceDevices2[] = {DEVICE_ID_EVEXPRESS};
const Range kInputSourceRanges2[] = {{1, 1}, {5, 5}};
const QRX4DeviceID kInputSourceDevices3[] = {DEVICE_ID_PELKOR22, DEVICE_ID_OVRA3G, DEVICE_ID_OVRA4UFC, QRX4_3DLUT_GROUP,
                                             QRX4_OE_GROUP};
const Range kInputSourceRanges3[] = {{5, 6}};
const QRX4DeviceID kInputSourceDevices4[] = {
    DEVICE_ID_OVRA3GQUAD,  DEVICE_ID_PELKOR24,      DEVICE_ID_OVRA4,           DEVICE_ID_PELKOR44,
    DEVICE_ID_PELKORHEVC,  DEVICE_ID_OVRAIP_2022,   DEVICE_ID_OVRAIP_4CH_2SFP, DEVICE_ID_OVRAIP_1RX_1TX_2110,
    DEVICE_ID_OVRAIP_2110, DEVICE_ID_EVIP_2022,     DEVICE_ID_EVIP_2110,       DEVICE_ID_OVRA5,
    DEVICE_ID_OVRA5_8KMK,  DEVICE_ID_OVRA5_8K,      DEVICE_ID_OVRA5_2X4K,      DEVICE_ID_PELKOR44_8KMK,
    DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_PELKOR44_PLNR};
const Range kInputSourceRanges4[] = {{5, 8}};
const QRX4DeviceID kInputSourceDevices5[] = {DEVICE_ID_OVRATZEPLUS};
const Range kInputSourceRanges5[] = {{0, 0}, {5, 5}};
const QRX4DeviceID kInputSourceDevices6[] = {DEVICE_ID_EVXT, DEVICE_ID_EV4KUFC, DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX};
const Range kInputSourceRanges6[] = {{1, 1}, {5, 6}};
const QRX4DeviceID kInputSourceDevices8[] = {DEVICE_ID_EV4K, DEVICE_ID_EV4KPLUS, DEVICE_ID_EVX3};
const Range kInputSourceRanges8[] = {{1, 1}, {5, 8}};
const QRX4DeviceID kInputSourceDevices9[] = {DEVICE_ID_PELKOR88};
const Range kInputSourceRanges9[] = {{5, 12}};
const QRX4DeviceID kInputSourceDevices10[] = {DEVICE_ID_PELKORHBR};
const Range kInputSourceRanges10[] = {{1, 1}};
const QRX4DeviceID kInputSourceDevices11[] = {DEVICE_ID_OVRAHDMI};
const Range kInputSourceRanges11[] = {{1, 4}};
const SetRow kInputSourceRows[] = {
    QRX4_SET_ROW(kInputSourceDevices0, kInputSourceRanges0),
    QRX4_SET_ROW(kInputSourceDevices1, kInputSourceRanges1),
    QRX4_SET_ROW(kInputSourceDevices2, kInputSourceRanges2),
    QRX4_SET_ROW(kInputSourceDevices3, kInputSourceRanges3),
    QRX4_SET_ROW(kInputSourceDevices4, kInputSourceRanges4),
    QRX4_SET_ROW(kInputSourceDevices5, kInputSourceRanges5),
    QRX4_SET_ROW(kInputSourceDevices6, kInputSourceRanges6),
    QRX4_SET_ROW(kInputSourceDevices8, kInputSourceRanges8),
    QRX4_SET_ROW(kInputSourceDevices9, kInputSourceRanges9),
    QRX4_SET_ROW(kInputSourceDevices10, kInputSourceRanges10),
    QRX4_SET_ROW(kInputSourceDevices11, kInputSourceRanges11),
};

// Output destinations
const QRX4DeviceID kOutputDestDevices0[] = {DEVICE_ID_PELKOR1, DEVICE_ID_PELKOR3G, DEVICE_ID_OVRA1,
                                            DEVICE_ID_PELKOR44_PLNR};
const Range kOutputDestRanges0[] = {{2, 2}};
const QRX4DeviceID kOutputDestDevices1[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS};
const Range kOutputDestRanges1[] = {{0, 2}};
const QRX4DeviceID kOutputDestDevices2[] = {DEVICE_ID_PELKOR22};
const Range kOutputDestRanges2[] = {{2, 3}};
const QRX4DeviceID kOutputDestDevices3[] = {DEVICE_ID_OVRA3G, DEVICE_ID_EVXT, DEVICE_ID_OVRA4UFC};
const Range kOutputDestRanges3[] = {{0, 3}};
const QRX4DeviceID kOutputDestDevices4[] = {DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRA4};
const Range kOutputDestRanges4[] = {{0, 5}};
const QRX4DeviceID kOutputDestDevices5[] = {DEVICE_ID_OVRATZEPLUS};
const Range kOutputDestRanges5[] = {{0, 0}, {2, 3}};
const QRX4DeviceID kOutputDestDevices6[] = {DEVICE_ID_PELKOR24, DEVICE_ID_PELKOR44, DEVICE_ID_PELKOR44_8KMK,
                                            DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K};
const Range kOutputDestRanges6[] = {{2, 5}};
const QRX4DeviceID kOutputDestDevices7[] = {DEVICE_ID_QVEL, DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K, DEVICE_ID_QVEL_PRO};
const Range kOutputDestRanges7[] = {{1, 2}};
const QRX4DeviceID kOutputDestDevices8[] = {DEVICE_ID_EV4K, DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022,
                                            DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12};
const Range kOutputDestRanges8[] = {{1, 6}};
const QRX4DeviceID kOutputDestDevices9[] = {DEVICE_ID_EV4KUFC};
const Range kOutputDestRanges9[] = {{1, 4}};
const QRX4DeviceID kOutputDestDevices10[] = {DEVICE_ID_PELKOR88, DEVICE_ID_PELKORHEVC};
const Range kOutputDestRanges10[] = {{2, 9}};
const QRX4DeviceID kOutputDestDevices11[] = {DEVICE_ID_OVRAIP_2022,
                                             DEVICE_ID_OVRAIP_4CH_2SFP,
                                             DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                             DEVICE_ID_OVRAIP_2110,
                                             DEVICE_ID_OVRAIP_2110_RGB12,
                                             DEVICE_ID_OVRA5,
                                             DEVICE_ID_OVRA5_8KMK,
                                             DEVICE_ID_OVRA5_8K,
                                             DEVICE_ID_OVRA5_2X4K,
                                             DEVICE_ID_OVRA5_8K_MV_TX,
                                             DEVICE_ID_EVX3};
const Range kOutputDestRanges11[] = {{1, 5}};
const QRX4DeviceID kOutputDestDevices12[] = {DEVICE_ID_OVRAIP_2TX_1SFP_J2K, QRX4_3DLUT_GROUP, QRX4_OE_GROUP,
                                             DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX};
const Range kOutputDestRanges12[] = {{1, 3}};
const SetRow kOutputDestRows[] = {
    QRX4_SET_ROW(kOutputDestDevices0, kOutputDestRanges0),   QRX4_SET_ROW(kOutputDestDevices1, kOutputDestRanges1),
    QRX4_SET_ROW(kOutputDestDevices2, kOutputDestRanges2),   QRX4_SET_ROW(kOutputDestDevices3, kOutputDestRanges3),
    QRX4_SET_ROW(kOutputDestDevices4, kOutputDestRanges4),   QRX4_SET_ROW(kOutputDestDevices5, kOutputDestRanges5),
    QRX4_SET_ROW(kOutputDestDevices6, kOutputDestRanges6),   QRX4_SET_ROW(kOutputDestDevices7, kOutputDestRanges7),
    QRX4_SET_ROW(kOutputDestDevices8, kOutputDestRanges8),   QRX4_SET_ROW(kOutputDestDevices9, kOutputDestRanges9),
    QRX4_SET_ROW(kOutputDestDevices10, kOutputDestRanges10), QRX4_SET_ROW(kOutputDestDevices11, kOutputDestRanges11),
    QRX4_SET_ROW(kOutputDestDevices12, kOutputDestRanges12),
};

// Conversion modes
const QRX4DeviceID kConversionModeDevices1[] = {QRX4_TZI_PAIR, DEVICE_ID_EVXT};
const Range kConversionModeRanges1[] = {{0, 26}};
const QRX4DeviceID kConversionModeDevices2[] = {DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRATZEPLUS};
const Range kConversionModeRanges2[] = {{0, 3}, {12, 12}};
const QRX4DeviceID kConversionModeDevices3[] = {DEVICE_ID_OVRA3G, DEVICE_ID_EV4KUFC, DEVICE_ID_OVRA4UFC};
const Range kConversionModeRanges3[] = {{0, 29}};
const SetRow kConversionModeRows[] = {
    QRX4_SET_ROW(kConversionModeDevices1, kConversionModeRanges1),
    QRX4_SET_ROW(kConversionModeDevices2, kConversionModeRanges2),
    QRX4_SET_ROW(kConversionModeDevices3, kConversionModeRanges3),
};

template <size_t N>
bool InSet(const SetRow (&rows)[N], QRX4DeviceID id, uint32_t value) {
    for (const SetRow& row : rows) {
        for (size_t i = 0; i < row.idCount; ++i) {
            if (row.ids[i] != id)
                continue;
            for (size_t r = 0; r < row.rangeCount; ++r)
                if (value >= row.ranges[r].first && value <= row.ranges[r].last)
                    return true;
            return false;
        }
    }
    return false;
}

// Shared rule of the input and output time-code indexes over the SDI and LTC
// connector counts of that direction.
bool SupportsTCIndex(QRX4DeviceID id, QRX4TCIndex index, uint32_t sdi, uint32_t ltc) {
    if (index > QRX4_TCINDEX_SDI8_2)
        return false;
    if (index >= QRX4_TCINDEX_SDI1_2 && !QRX4DeviceSupportsAudioDelay(id))
        return false;
    switch (index) {
    case QRX4_TCINDEX_DEFAULT:
        return true;  // even for unknown IDs
    case QRX4_TCINDEX_SDI1:
    case QRX4_TCINDEX_SDI1_LTC:
    case QRX4_TCINDEX_SDI1_2:
        return sdi >= 1;
    case QRX4_TCINDEX_SDI2:
    case QRX4_TCINDEX_SDI2_LTC:
    case QRX4_TCINDEX_SDI2_2:
        return sdi >= 2;
    case QRX4_TCINDEX_SDI3:
    case QRX4_TCINDEX_SDI3_LTC:
    case QRX4_TCINDEX_SDI3_2:
        return sdi >= 3;
    case QRX4_TCINDEX_SDI4:
    case QRX4_TCINDEX_SDI4_LTC:
    case QRX4_TCINDEX_SDI4_2:
        return sdi >= 4;
    case QRX4_TCINDEX_SDI5:
    case QRX4_TCINDEX_SDI5_LTC:
    case QRX4_TCINDEX_SDI5_2:
        return sdi >= 5;
    case QRX4_TCINDEX_LTC1:
        return ltc >= 1;
    case QRX4_TCINDEX_LTC2:
        return ltc >= 2;
    default:
        // SDI 6-8: no model has 6 or 7 connectors, so more than 5 means 8.
        return sdi > 5;
    }
}

}  // namespace

bool QRX4DeviceSupportsVideoFormat(QRX4DeviceID id, QRX4VideoFormat format) {
    return InSet(kVideoFormatRows, id, format);
}

bool QRX4DeviceSupportsPixelFormat(QRX4DeviceID id, QRX4FrameBufferFormat format) {
    return InSet(kPixelFormatRows, id, format);
}

bool QRX4DeviceHasWidget(QRX4DeviceID id, QRX4WidgetID widget) {
    return InSet(kWidgetRows, id, widget);
}

bool QRX4DeviceSupportsInputSource(QRX4DeviceID id, QRX4InputSource source) {
    return InSet(kInputSourceRows, id, source);
}

bool QRX4DeviceSupportsOutputDest(QRX4DeviceID id, QRX4OutputDestination dest) {
    return InSet(kOutputDestRows, id, dest);
}

bool QRX4DeviceSupportsInputTCIndex(QRX4DeviceID id, QRX4TCIndex index) {
    return SupportsTCIndex(id, index, QRX4DeviceSDIVideoInputCount(id), QRX4DeviceLTCInputCount(id));
}

bool QRX4DeviceSupportsOutputTCIndex(QRX4DeviceID id, QRX4TCIndex index) {
    return SupportsTCIndex(id, index, QRX4DeviceSDIVideoOutputCount(id), QRX4DeviceLTCOutputCount(id));
}

bool QRX4DeviceSupportsConversionMode(QRX4DeviceID id, QRX4ConversionMode mode) {
    return InSet(kConversionModeRows, id, mode);
}

bool GetWidgetIDs(QRX4DeviceID id, std::set<QRX4WidgetID>& widgets) {
    widgets.clear();
    for (uint32_t w = 0; w < QRX4_WIDGET_INVALID; ++w)
        if (QRX4DeviceHasWidget(id, static_cast<QRX4WidgetID>(w)))
            widgets.insert(static_cast<QRX4WidgetID>(w));
    return !widgets.empty();
}

bool QRX4DeviceSupportsRateGeometryStandard(QRX4DeviceID id, QRX4FrameRate rate, QRX4FrameGeometry geometry,
                                            QRX4Standard standard) {
    const QRX4FrameGeometry bare = QRX4FrameGeometryWithoutVanc(geometry);
    for (uint32_t f = 1; f < QRX4_FORMAT_END; ++f) {
        const QRX4VideoFormat format = static_cast<QRX4VideoFormat>(f);
        if (!QRX4IsValidVideoFormat(format))
            continue;
        // The first match decides, even when a later format of the same
        // properties would be supported.
        if (QRX4VideoFormatToFrameRate(format) == rate && QRX4VideoFormatToFrameGeometry(format) == bare &&
            QRX4VideoFormatToStandard(format) == standard)
            return QRX4DeviceSupportsVideoFormat(id, format);
    }
    return false;
}
