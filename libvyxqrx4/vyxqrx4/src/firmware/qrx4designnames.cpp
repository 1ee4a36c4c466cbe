#include "vyxqrx4/src/firmware/qrx4designnames.h"

// ---------------------------------------------------------------------------
// PLACEHOLDER NAMES. Every name below was made up for this tree: distinct
// identifiers of letters, digits and '_', one per device. Real firmware files
// may carry other names; replace these rows with the names the FPGA builds
// write when they are known. Nothing else depends on the texts themselves.
// ---------------------------------------------------------------------------

const QRX4DesignNameRow kQRX4DesignNames[kQRX4DesignNameCount] = {
    {0x10244800, "pelkor1"},        {0x10266400, "ovratzi"},           {0x10280300, "evexpress"},
    {0x10293000, "pelkor22"},       {0x10294700, "ovra3g"},            {0x10294900, "pelkor3g"},
    {0x10322950, "ovra3gquad"},     {0x10352300, "ovratzeplus"},       {0x10378800, "evxt"},
    {0x10402100, "pelkor24"},       {0x10416000, "qvel"},              {0x10478300, "ev4k"},
    {0x10478350, "ev4kufc"},        {0x10518400, "ovra4"},             {0x10518450, "ovra4ufc"},
    {0x10538200, "pelkor88"},       {0x10565400, "pelkor44"},          {0x10634500, "pelkorhevc"},
    {0x10646706, "ovraip_2110"},    {0x10646707, "ovraip_2110_rgb12"}, {0x10668200, "pelkorhbr"},
    {0x10710800, "ev4kplus"},       {0x10710850, "evip_2022"},         {0x10710851, "evip_2110"},
    {0x10710852, "evip_2110_rgb12"}, {0x10756600, "ovra1"},            {0x10767400, "ovrahdmi"},
    {0x10798400, "ovra5"},          {0x10798401, "ovra5_8kmk"},        {0x10798402, "ovra5_8k"},
    {0x10798403, "ovra5_2x4k"},     {0x10798404, "ovra5_3dlut"},       {0x10798405, "ovra5_oe1"},
    {0x10798406, "ovra5_oe2"},      {0x10798407, "ovra5_oe3"},         {0x10798408, "ovra5_oe4"},
    {0x10798409, "ovra5_oe5"},      {0x1079840A, "ovra5_oe6"},         {0x1079840B, "ovra5_oe7"},
    {0x1079840C, "ovra5_oe8"},      {0x1079840D, "ovra5_oe9"},         {0x1079840E, "ovra5_oe10"},
    {0x1079840F, "ovra5_oe11"},     {0x10798410, "ovra5_oe12"},        {0x10798420, "ovra5_8k_mv_tx"},
    {0x10832400, "pelkor44_8kmk"},  {0x10832401, "pelkor44_8k"},       {0x10832402, "pelkor44_2x4k"},
    {0x10832403, "pelkor44_plnr"},  {0x10879000, "qvel_pro"},          {0x10920600, "evx3"},
    {0x10922400, "yulk_3dlut"},     {0x10922401, "yulk_oe1"},          {0x10922402, "yulk_oe2"},
    {0x10922403, "yulk_oe3"},       {0x10922404, "yulk_oe4"},          {0x10922405, "yulk_oe5"},
    {0x10922406, "yulk_oe6"},       {0x10922407, "yulk_oe7"},          {0x10922499, "yulk_diags"},
    {0x10958500, "ovraxm"},         {0x10958501, "ovrax"},
};

const char* const kQRX4DesignAliases[kQRX4DesignAliasCount] = {
    "ovra3g_legacy",     "Ovra3G_Legacy",      // 0x10294700
    "ovra3gquad_legacy", "Ovra3GQuad_Legacy",  // 0x10322950
    "pelkor88_legacy",   "Pelkor88_Legacy",    // 0x10538200
    "pelkor88_rev2",                           // 0x10538200
    "pelkor44_rev2",                           // 0x10565400
    "pelkorhbr_legacy",  "PelkorHBR_Legacy",   // 0x10668200
    "ovrahdmi_rev2",                           // 0x10767400
    "ovra5_family",                            // the compatible family
    "pelkor44_8k_family",                      // 0x10832400 to 0x10832403
};
