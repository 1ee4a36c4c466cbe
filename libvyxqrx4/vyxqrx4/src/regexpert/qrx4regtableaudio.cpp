// Table steps of the audio and breakout-box registers: the eight audio
// systems, PCM control, the output source map, the audio mixer and the
// breakout box. Registers below 512 keep the name table's names.

#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <iterator>
#include <string>

#include "vyxqrx4/src/regexpert/qrx4regtablerow.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t RW = RegisterReadWrite;
const uint32_t RO = RegisterReadOnly;
// AddRegTableRow finds this placeholder by comparing addresses, not text, so a row must use this
// pointer; a literal spelled the same would be passed on as an ordinary class. Only AddChannelRows
// supplies a channel class to put in its place.
const char* const kChannel = kRegTableChannelClass;

}  // namespace

// Goes from the per-channel register arrays to the fixed rows and ends with the two runs of level
// meters. Rows take the address of decoders that are members of e, so nothing is allocated here
// and the rows own nothing.
void AddAudioRegisters(RegisterExpert& e) {
    const RegisterExpert::Decoder* const base = &e.mDefaultDecoder;
    // The 0 in the template is overwritten by each array entry in turn. The entry at index 2, for
    // example, is registered with ChannelRegClasses[2] in place of kChannel.
    AddChannelRows(e, kQRX4AudioControlRegs, 8,
                   {0, nullptr, &e.mDecodeAudControlReg, RW, {kRegClass_Audio, kChannel}});
    // 456's channel classes go in from the highest channel down.
    const QRX4RegTableRow detect[] = {
        {kRegAud1Detect, nullptr, &e.mDecodeAudDetectReg, RO,
         {kRegClass_Audio, kRegClass_Channel1, kRegClass_Channel2}},
        {kRegAudDetect2, nullptr, &e.mDecodeAudDetectReg, RO,
         {kRegClass_Audio, kRegClass_Channel3, kRegClass_Channel4}},
        {kRegAudioDetect5678, nullptr, &e.mDecodeAudDetectReg, RO,
         {kRegClass_Audio, kRegClass_Channel8, kRegClass_Channel7, kRegClass_Channel6, kRegClass_Channel5}},
    };
    // The 5678 row has five classes: audio, channel 8 and channel 7 go in with the register, then
    // channels 6 and 5 follow one by one through AddRegisterClass.
    AddRegTableRows(e, detect, std::size(detect));
    AddChannelRows(e, kQRX4AudioSourceSelectRegs, 8,
                   {0, nullptr, &e.mDecodeAudSourceSelectReg, RW, {kRegClass_Audio, kChannel}});
    AddChannelRows(e, kQRX4AudioDelayRegs, 8, {0, nullptr, base, RW, {kRegClass_Audio, kChannel}});
    // Audio, channel and direction fill exactly the three slots that AddRegister takes, so no
    // class has to be added afterwards.
    AddChannelRows(e, kQRX4AudioOutputLastRegs, 8,
                   {0, nullptr, base, RW, {kRegClass_Audio, kChannel, kRegClass_Output}});
    AddChannelRows(e, kQRX4AudioInputLastRegs, 8, {0, nullptr, base, RW, {kRegClass_Audio, kChannel, kRegClass_Input}});

    // The mixer names are spelled out and differ from the constants: kRegMixerAux1Levels is
    // registered as kRegAudioMixerAux1InputLevels. A search for the one will not find the other.
    // The level rows are read-only, while the gain, mute and select rows can be written.
    const QRX4RegTableRow rows[] = {
        {kRegPCMControl4321, nullptr, &e.mDecodePCMControlReg, RW,
         {kRegClass_Audio, kRegClass_Channel1, kRegClass_Channel2, kRegClass_Channel3, kRegClass_Channel4}},
        {kRegPCMControl8765, nullptr, &e.mDecodePCMControlReg, RW,
         {kRegClass_Audio, kRegClass_Channel5, kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8}},
        {kRegAud1Counter, nullptr, base, RO, {kRegClass_Audio}},
        {kRegAudioOutputSourceMap, nullptr, &e.mDecodeAudOutputSrcMap, RW,
         {kRegClass_Audio, kRegClass_Output, kRegClass_AES, kRegClass_HDMI}},
        {kRegMixerInputSelects, "kRegAudioMixerInputSelects", &e.mDecodeAudioMixerInputSelectReg, RW,
         {kRegClass_Audio}},
        {kRegMixerMainGain, "kRegAudioMixerMainGain", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {kRegMixerAux1GainCh1, "kRegAudioMixerAux1GainCh1", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {kRegMixerAux2GainCh1, "kRegAudioMixerAux2GainCh1", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {kRegMixerChannelSelect, "kRegAudioMixerChannelSelect", &e.mDecodeAudioMixerChannelSelectReg, RW,
         {kRegClass_Audio}},
        {kRegMixerMutes, "kRegAudioMixerMutes", &e.mDecodeAudioMixerMutesReg, RW, {kRegClass_Audio}},
        {kRegMixerAux1GainCh2, "kRegAudioMixerAux1GainCh2", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {kRegMixerAux2GainCh2, "kRegAudioMixerAux2GainCh2", &e.mDecodeAudioMixerGainRegs, RW, {kRegClass_Audio}},
        {kRegMixerAux1Levels, "kRegAudioMixerAux1InputLevels", &e.mDecodeAudioMixerLevelsReg, RO, {kRegClass_Audio}},
        {kRegMixerAux2Levels, "kRegAudioMixerAux2InputLevels", &e.mDecodeAudioMixerLevelsReg, RO, {kRegClass_Audio}},
    };
    AddRegTableRows(e, rows, std::size(rows));
    // Pairs count from 0 in both the name and the register, so pair 3 is kRegMixerMainInputLevels
    // + 3 with a name ending in Pair3. This relies on the eight level registers being consecutive.
    for (uint32_t pair = 0; pair < 8; ++pair)
        e.AddRegister(kRegMixerMainInputLevels + pair, "kRegAudioMixerMainInputLevelsPair" + std::to_string(pair),
                      &e.mDecodeAudioMixerLevelsReg, RO, kRegClass_Audio);
    for (uint32_t pair = 0; pair < 8; ++pair)
        e.AddRegister(kRegMixerMainOutputLevels + pair, "kRegAudioMixerMainOutputLevelsPair" + std::to_string(pair),
                      &e.mDecodeAudioMixerLevelsReg, RO, kRegClass_Audio);
}

void AddBOBRegisters(RegisterExpert& e) {
    // An empty class list leaves all eight slots null, and AddRegTableRow then hands AddRegister
    // three empty strings and adds no further class.
    const QRX4RegTableRow rows[] = {
        {kRegBOBStatus, "kRegBOBStatus", &e.mDecodeBOBStatus, RW, {}},
        {kRegBOBGPIInData, "kRegBOBGPIInData", &e.mDecodeBOBGPIIn, RW, {}},
        {kRegBOBGPIInterruptControl, "kRegBOBGPIInterruptControl", &e.mDecodeBOBGPIInInterruptControl, RW, {}},
        {kRegBOBGPIOutData, "kRegBOBGPIOutData", &e.mDecodeBOBGPIOut, RW, {}},
        {kRegBOBAudioControl, "kRegBOBAudioControl", &e.mDecodeBOBAudioControl, RW, {}},
    };
    AddRegTableRows(e, rows, std::size(rows));
}
