/*
 * Pins the audio rows of the register expert: which registers are in the audio class, which of
 * them are read-only, and what names and decoders they carry. One helper builds the expected
 * register set, and the first two tests compare it with the class lookups. The others sample
 * single registers, including the gap at 2312 to 2317 and the registers from 13952, which have
 * names and decoders but no class.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <gtest/gtest.h>

#include "tests/regexpert/regtablecheck.h"

namespace {

class AudioTable : public RegTableTest {};

// The 73 audio-table registers: 47 below 512 and the 26 mixer registers.
std::set<uint32_t> AudioTableRegisters() {
    std::set<uint32_t> regs = {24,  240, 278, 279, 440, 444, 448, 452, 23,  282, 456, 25,  241, 280, 281, 441,
                               445, 449, 453, 19,  87,  304, 305, 492, 493, 494, 495, 26,  242, 283, 285, 442,
                               446, 450, 454, 27,  243, 284, 286, 443, 447, 451, 455, 496, 497, 28,  190};
    for (uint32_t reg = 2304; reg <= 2311; ++reg)
        regs.insert(reg);
    for (uint32_t reg = 2318; reg <= 2335; ++reg)
        regs.insert(reg);
    return regs;
}

TEST_F(AudioTable, AudioClassHoldsTheTableAndTheInputStatusRegister) {
    std::set<uint32_t> want = AudioTableRegisters();
    // Guards the expected set itself: a number typed twice would collapse in the set and lower the
    // count.
    ASSERT_EQ(73u, want.size());
    want.insert(22);  // from the basic table
    EXPECT_EQ(want, InClassWithin(kRegClass_Audio, 0, 9999));
}

TEST_F(AudioTable, ReadOnlyAreTheDetectCounterAndLevelRegisters) {
    std::set<uint32_t> want = {23, 282, 456, 28};
    for (uint32_t reg = 2318; reg <= 2335; ++reg)
        want.insert(reg);
    std::set<uint32_t> got;
    // Walks only this table's registers, because the read-only class is shared with other tables.
    // Register 22, read-only but owned by the basic table, therefore stays out of the result. The
    // expected total is 4 + 18 = 22.
    for (uint32_t reg : AudioTableRegisters())
        if (X().LookupRegisterInClass(reg, kRegClass_ReadOnly))
            got.insert(reg);
    EXPECT_EQ(want, got);
}

TEST_F(AudioTable, RegistersHaveExactlyTheirClasses) {
    // 2312 and 2317 are the two ends of the mixer gap, so a range that runs one too far on either
    // side is caught.
    ExpectClasses({
        {24, "Audio Channel1"},
        {452, "Audio Channel8"},
        {23, "Audio Channel1 Channel2 ReadOnly"},
        {282, "Audio Channel3 Channel4 ReadOnly"},
        {456, "Audio Channel5 Channel6 Channel7 Channel8 ReadOnly"},
        {453, "Audio Channel8"},
        {87, "Audio Channel2"},
        {285, "Audio Channel4 Output"},
        {286, "Audio Channel4 Input"},
        {496, "Audio Channel1 Channel2 Channel3 Channel4"},
        {497, "Audio Channel5 Channel6 Channel7 Channel8"},
        {28, "Audio ReadOnly"},
        {190, "Audio Output AES HDMI"},
        {2309, "Audio"},
        {2335, "Audio ReadOnly"},
        {2312, ""},
        {2317, ""},
        {13952, ""},
        {13956, ""},
    });
    EXPECT_EQ(std::set<uint32_t>{190}, X().LookupRegistersInClass(kRegClass_AES));
}

TEST_F(AudioTable, MixerAndBreakoutBoxRegistersAreNamedByTheirRows) {
    // The level registers are numbered from zero: pair p of the main inputs is 2320 + p and of the
    // main outputs 2328 + p, so 2327 and 2335 are both pair 7. The Reg 0x entries lie just past
    // the named ranges.
    ExpectNames({
        {2304, "kRegAudioMixerInputSelects"},         {2309, "kRegAudioMixerMutes"},
        {2311, "kRegAudioMixerAux2GainCh2"},          {2319, "kRegAudioMixerAux2InputLevels"},
        {2320, "kRegAudioMixerMainInputLevelsPair0"}, {2327, "kRegAudioMixerMainInputLevelsPair7"},
        {2328, "kRegAudioMixerMainOutputLevelsPair0"}, {2335, "kRegAudioMixerMainOutputLevelsPair7"},
        {13952, "kRegBOBStatus"},                     {13954, "kRegBOBGPIInterruptControl"},
        {13956, "kRegBOBAudioControl"},               {2312, "Reg 0x0908"},
        {2336, "Reg 0x0920"},                         {13957, "Reg 0x3685"},
    });
    EXPECT_EQ(std::vector<uint32_t>{2309}, LowerNameRegs("kregaudiomixermutes"));
    EXPECT_EQ(QRX4RegisterNumberToName(190), Name(190));
}

TEST_F(AudioTable, RowsCarryTheirDecoders) {
    const RegisterExpert& e = X();
    ExpectDecoders({
        {440, e.mDecodeAudControlReg},          {456, e.mDecodeAudDetectReg},
        {453, e.mDecodeAudSourceSelectReg},     {497, e.mDecodePCMControlReg},
        {190, e.mDecodeAudOutputSrcMap},        {2304, e.mDecodeAudioMixerInputSelectReg},
        {2306, e.mDecodeAudioMixerGainRegs},    {2308, e.mDecodeAudioMixerChannelSelectReg},
        {2309, e.mDecodeAudioMixerMutesReg},    {2330, e.mDecodeAudioMixerLevelsReg},
        {13952, e.mDecodeBOBStatus},            {13953, e.mDecodeBOBGPIIn},
        {13954, e.mDecodeBOBGPIInInterruptControl}, {13955, e.mDecodeBOBGPIOut},
        {13956, e.mDecodeBOBAudioControl},
    });
    // 2312 has no row at all; the other registers here are audio rows that decode to no text.
    for (uint32_t reg : {19u, 87u, 495u, 26u, 454u, 27u, 455u, 28u, 2312u})
        EXPECT_TRUE(NoText(reg));
}

}  // namespace
