// The HDMI and HDR registers' table step: control and status, the output's
// HDR metadata, the multi-raster controls seen from the output, the HDMI
// input registers 359 to 375 and the HDMI input and output register blocks.
// The multi-raster table runs earlier and keeps its names and decoder.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <iterator>
#include <string>

#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t RW = RegisterReadWrite;

// Unlike a plain list, each entry states its offset, because the HDMI blocks have gaps and the
// position in the array does not give the register.
struct BlockField {
    uint32_t offset;
    const char* name;
};

// Offsets 23 to 29 are left out, so the 25 entries span 32 registers. Channels 1 and 2 share this
// list, and with it the same names; only the register number and the channel class tell their
// registers apart.
const BlockField kHDMIIn4Fields[] = {
    {0, "reg_hdmiin4_videocontrol"},        {1, "reg_hdmiin4_videodetect0"},
    {2, "reg_hdmiin4_videodetect1"},        {3, "reg_hdmiin4_videodetect2"},
    {4, "reg_hdmiin4_videodetect3"},        {5, "reg_hdmiin4_videodetect4"},
    {6, "reg_hdmiin4_videodetect5"},        {7, "reg_hdmiin4_videodetect6"},
    {8, "reg_hdmiin4_videodetect7"},        {9, "reg_hdmiin4_auxcontrol"},
    {10, "reg_hdmiin4_receiverstatus"},     {11, "reg_hdmiin4_auxpacketignore0"},
    {12, "reg_hdmiin4_auxpacketignore1"},   {13, "reg_hdmiin4_auxpacketignore2"},
    {14, "reg_hdmiin4_auxpacketignore3"},   {15, "reg_hdmiin4_redrivercontrol"},
    {16, "reg_hdmiin4_refclockfrequency"},  {17, "reg_hdmiin4_tmdsclockfrequency"},
    {18, "reg_hdmiin4_rxclockfrequency"},   {19, "reg_hdmiin4_rxoversampling"},
    {20, "reg_hdmiin4_output_config"},      {21, "reg_hdmiin4_input_status"},
    {22, "reg_hdmiin4_control"},            {30, "reg_hdmiin4_croplocation"},
    {31, "reg_hdmiin4_pixelcontrol"},
};

// A different layout from the one above, used for inputs 3 and 4. Offsets 16 and 17 are left out,
// so the output configuration is at 18 here but at 20 in the other list.
const BlockField kHDMIInFields[] = {
    {0, "reg_hdmiin_i2c_control"},         {1, "reg_hdmiin_i2c_data"},
    {2, "reg_hdmiin_video_setup"},         {3, "reg_hdmiin_hsync_duration"},
    {4, "reg_hdmiin_h_active"},            {5, "reg_hdmiin_vsync_duration_fld1"},
    {6, "reg_hdmiin_vsync_duration_fld2"}, {7, "reg_hdmiin_v_active_fld1"},
    {8, "reg_hdmiin_v_active_fld2"},       {9, "reg_hdmiin_video_status"},
    {10, "reg_hdmiin_horizontal_data"},    {11, "reg_hdmiin_hblank_data0"},
    {12, "reg_hdmiin_hblank_data1"},       {13, "reg_hdmiin_vertical_data_fld1"},
    {14, "reg_hdmiin_vertical_data_fld2"}, {15, "reg_hdmiin_color_depth"},
    {18, "reg_hdmiin_output_config"},      {19, "reg_hdmiin_input_status"},
    {20, "reg_hdmiin_control"},
};

// Offsets 10, 12 to 14 and 25 to 29 have no entry and are not registered by this step.
const BlockField kHDMIOut4Fields[] = {
    {0, "reg_hdmiout4_videocontrol"},        {1, "reg_hdmiout4_videosetup0"},
    {2, "reg_hdmiout4_videosetup1"},         {3, "reg_hdmiout4_videosetup2"},
    {4, "reg_hdmiout4_videosetup3"},         {5, "reg_hdmiout4_videosetup4"},
    {6, "reg_hdmiout4_videosetup5"},         {7, "reg_hdmiout4_videosetup6"},
    {8, "reg_hdmiout4_videosetup7"},         {9, "reg_hdmiout4_auxcontrol"},
    {11, "reg_hdmiout4_audiocontrol"},       {15, "reg_hdmiout4_redrivercontrol"},
    {16, "reg_hdmiout4_refclockfrequency"},  {17, "reg_hdmiout4_tmdsclockfrequency"},
    {18, "reg_hdmiout4_txclockfrequency"},   {19, "reg_hdmiout4_fpllclockfrequency"},
    {20, "reg_hdmiout4_audio_cts1"},         {21, "reg_hdmiout4_audio_cts2"},
    {22, "reg_hdmiout4_audio_cts3"},         {23, "reg_hdmiout4_audio_cts4"},
    {24, "reg_hdmiout4_audio_n"},            {30, "reg_hdmiout4_croplocation"},
    {31, "reg_hdmiout4_pixelcontrol"},       {32, "reg_hdmiout4_i2ccontrol"},
    {33, "reg_hdmiout4_i2cedid"},
};

// One register block in the address space: where it starts, which field list describes it, and the
// classes its registers get. Several blocks may share a field list, since offsets are relative to
// the base.
struct Block {
    uint32_t base;
    const BlockField* fields;
    // Must be the size of the array that fields points to, as the pointer itself carries no
    // length.
    size_t count;
    const char* direction;
    const char* channel;
};

// The input blocks use channels 1 to 4 and the single output block uses channel 1 again, so the
// direction class is what separates the first input from the output. The five blocks add 113
// registers in all.
const Block kBlocks[] = {
    {kRegHDMIIn4Block1, kHDMIIn4Fields, std::size(kHDMIIn4Fields), kRegClass_Input, kRegClass_Channel1},
    {kRegHDMIIn4Block2, kHDMIIn4Fields, std::size(kHDMIIn4Fields), kRegClass_Input, kRegClass_Channel2},
    {kRegHDMIInBlock3, kHDMIInFields, std::size(kHDMIInFields), kRegClass_Input, kRegClass_Channel3},
    {kRegHDMIInBlock4, kHDMIInFields, std::size(kHDMIInFields), kRegClass_Input, kRegClass_Channel4},
    {kRegHDMIOut4Block1, kHDMIOut4Fields, std::size(kHDMIOut4Fields), kRegClass_Output, kRegClass_Channel1},
};

// Besides the three colour primaries, the white point, mastering luminance and light level
// registers are in this list, and all six get the primary decoder.
const uint32_t kHDRPrimaryRegs[6] = {
    kRegHDMIHDRGreenPrimary, kRegHDMIHDRBluePrimary, kRegHDMIHDRRedPrimary, kRegHDMIHDRWhitePoint,
    kRegHDMIHDRMasteringLuminence, kRegHDMIHDRLightLevel,
};
const uint32_t kMRControlRegs[4] = {kRegMRQ1Control, kRegMRQ2Control, kRegMRQ3Control, kRegMRQ4Control};

}  // namespace

// Has to run after AddMRRegisters. The four multi-raster controls appear in both steps, with full
// names there but an empty name and another decoder here, and the earlier registration is the one
// that counts for both.
void AddHDMIRegisters(RegisterExpert& e) {
    const QRX4RegTableRow control[] = {
        {kRegHDMIOutControl, nullptr, &e.mDecodeHDMIOutputControl, RW,
         {kRegClass_HDMI, kRegClass_Output, kRegClass_Channel1}},
        {kRegHDMIInputStatus, nullptr, &e.mDecodeHDMIInputStatus, RW,
         {kRegClass_HDMI, kRegClass_Input, kRegClass_Channel1}},
        {kRegHDMIInputControl, nullptr, &e.mDecodeHDMIInputControl, RW,
         {kRegClass_HDMI, kRegClass_Input, kRegClass_Channel1}},
    };
    AddRegTableRows(e, control, std::size(control));
    // These registers are given the HDR class in the slot where the control rows above have
    // channel 1, so the metadata is found under HDR and not under a channel.
    for (uint32_t reg : kHDRPrimaryRegs)
        e.AddRegister(reg, std::string(), &e.mDecodeHDMIOutHDRPrimary, RW, kRegClass_HDMI, kRegClass_Output,
                      kRegClass_HDR);
    e.AddRegister(kRegHDMIHDRControl, std::string(), &e.mDecodeHDMIOutHDRControl, RW, kRegClass_HDMI, kRegClass_Output,
                  kRegClass_HDR);
    // Named, and given their decoder, by the multi-raster table first.
    for (uint32_t reg : kMRControlRegs)
        e.AddRegister(reg, std::string(), &e.mDecodeHDMIOutMRControl, RW, kRegClass_HDMI, kRegClass_Output,
                      kRegClass_Channel1);
    // The upper bound is included: 359 to 375 makes 17 registers, and a strict comparison would
    // drop the last. The loop depends on the two constants being the lowest and highest of an
    // unbroken range.
    for (uint32_t reg = kRegHDMIV2I2C1Control; reg <= kRegHDMIV2i2c2Data; ++reg)
        e.AddRegister(reg, std::string(), &e.mDefaultDecoder, RW, kRegClass_HDMI, kRegClass_Input);
    // The register is the block's base plus the field's offset. For the second block, the field
    // with offset 30 is registered at kRegHDMIIn4Block2 + 30 under the HDMI, input and channel 2
    // classes.
    for (const Block& block : kBlocks)
        for (size_t i = 0; i < block.count; ++i)
            e.AddRegister(block.base + block.fields[i].offset, block.fields[i].name, &e.mDefaultDecoder, RW,
                          kRegClass_HDMI, block.direction, block.channel);
}
