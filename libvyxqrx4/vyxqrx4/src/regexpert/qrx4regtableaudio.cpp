// Table steps of the audio and breakout-box registers: the eight audio
// systems, PCM control, the output source map, the audio mixer and the
// breakout box. Registers below 512 keep the name table's names.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <iterator>
#include <string>

#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"

namespace {

const uint32_t RW = RegisterReadWrite;
const uint32_t RO = RegisterReadOnly;
const char* const kChannel = kRegTableChannelClass;

// Per audio system 1 to 8.
const uint32_t kAudControlRegs[8] = {24, 240, 278, 279, 440, 444, 448, 452};
const uint32_t kAudSourceSelectRegs[8] = {25, 241, 280, 281, 441, 445, 449, 453};
const uint32_t kAudDelayRegs[8] = {19, 87, 304, 305, 492, 493, 494, 495};
const uint32_t kAudOutputLastAddrRegs[8] = {26, 242, 283, 285, 442, 446, 450, 454};
const uint32_t kAudInputLastAddrRegs[8] = {27, 243, 284, 286, 443, 447, 451, 455};

const uint32_t kMixerMainInputLevels = 2320;
const uint32_t kMixerMainOutputLevels = 2328;

}  // namespace

void AddAudioRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    AddChannelRows(e, kAudControlRegs, 8, {0, nullptr, &e.mDecodeAudControlReg, RW, {kRegClass_Audio, kChannel}});
    // 456's channel classes go in from the highest channel down.
    const QRX4RegTableRow detect[] = {
        {23, nullptr, &e.mDecodeAudDetectReg, RO, {kRegClass_Audio, kRegClass_Channel1, kRegClass_Channel2}},
        {282, nullptr, &e.mDecodeAudDetectReg, RO, {kRegClass_Audio, kRegClass_Channel3, kRegClass_Channel4}},
        {456, nullptr, &e.mDecodeAudDetectReg, RO,
         {kRegClass_Audio, kRegClass_Channel8, kRegClass_Channel7, kRegClass_Channel6, kRegClass_Channel5}},
    };
    AddRegTableRows(e, detect, std::size(detect));
    AddChannelRows(e, kAudSourceSelectRegs, 8,
                   {0, nullptr, &e.mDecodeAudSourceSelectReg, RW, {kRegClass_Audio, kChannel}});
    AddChannelRows(e, kAudDelayRegs, 8, {0, nullptr, base, RW, {kRegClass_Audio, kChannel}});
    AddChannelRows(e, kAudOutputLastAddrRegs, 8, {0, nullptr, base, RW, {kRegClass_Audio, kChannel, kRegClass_Output}});
    AddChannelRows(e, kAudInputLastAddrRegs, 8, {0, nullptr, base, RW, {kRegClass_Audio, kChannel, kRegClass_Input}});

    const QRX4RegTableRow rows[] = {
        {496, nullptr, &e.mDecodePCMControlReg, RW,
         {kRegClass_Audio, kRegClass_Channel1, kRegClass_Channel2, kRegClass_Channel3, kRegClass_Channel4}},
        {497, nullptr, &e.mDecodePCMControlReg, RW,
         {kRegClass_Audio, kRegClass_Channel5, kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8}},
        {28, nullptr, base, RO, {kRegClass_Audio}},
        {190, nullptr, &e.mDecodeAudOutputSrcMap, RW, {kRegClass_Audio, kRegClass_Output, kRegClass_AES, kRegClass_HDMI}},
        {2304, "kRegAudioMixerInputSelects", &e.mDecodeAudioMixerInputSelectReg, RW, {kRegClass_Audio}},
        {2305, "kRegAudioMixerMainGain", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {2306, "kRegAudioMixerAux1GainCh1", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {2307, "kRegAudioMixerAux2GainCh1", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {2308, "kRegAudioMixerChannelSelect", &e.mDecodeAudioMixerChannelSelectReg, RW, {kRegClass_Audio}},
        {2309, "kRegAudioMixerMutes", &e.mDecodeAudioMixerMutesReg, RW, {kRegClass_Audio}},
        {2310, "kRegAudioMixerAux1GainCh2", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {2311, "kRegAudioMixerAux2GainCh2", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {2318, "kRegAudioMixerAux1InputLevels", &e.mDecodeAudioMixerLevelsReg, RO, {kRegClass_Audio}},
        {2319, "kRegAudioMixerAux2InputLevels", &e.mDecodeAudioMixerLevelsReg, RO, {kRegClass_Audio}},
    };
    AddRegTableRows(e, rows, std::size(rows));
    for (uint32_t pair = 0; pair < 8; ++pair)
        e.AddRegister(kMixerMainInputLevels + pair, "kRegAudioMixerMainInputLevelsPair" + std::to_string(pair),
                      &e.mDecodeAudioMixerLevelsReg, RO, kRegClass_Audio);
    for (uint32_t pair = 0; pair < 8; ++pair)
        e.AddRegister(kMixerMainOutputLevels + pair, "kRegAudioMixerMainOutputLevelsPair" + std::to_string(pair),
                      &e.mDecodeAudioMixerLevelsReg, RO, kRegClass_Audio);
}

void AddBOBRegisters(RegisterExpert& e) {
    const QRX4RegTableRow rows[] = {
        {13952, "kRegBOBStatus", &e.mDecodeBOBStatus, RW, {}},
        {13953, "kRegBOBGPIInData", &e.mDecodeBOBGPIIn, RW, {}},
        {13954, "kRegBOBGPIInterruptControl", &e.mDecodeBOBGPIInInterruptControl, RW, {}},
        {13955, "kRegBOBGPIOutData", &e.mDecodeBOBGPIOut, RW, {}},
        {13956, "kRegBOBAudioControl", &e.mDecodeBOBAudioControl, RW, {}},
    };
    AddRegTableRows(e, rows, std::size(rows));
}
