/*
 * Checks the lookups that turn register numbers, interrupt numbers and device ids into names,
 * comparing them with lists held apart from the lookups. The register and interrupt lists are
 * plain text that a small parser turns into number-to-name maps, while the device models come from
 * the shared test support. The tests walk these expected names and ask the lookup for each number,
 * so a failure means that the lookup and the list disagree. Fixed counts (512 registers, 41
 * interrupts, 68 models) guard against a list that has lost entries, which a walk alone would not
 * notice. Further tests feed numbers that have no name and require a non-null string back. The
 * tests share only constant text and can run in any order.
 */
#include "vyxqrx4/src/devices/qrx4deviceids.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/sdk/support/devicelists.h"

namespace {

// The register map as the product documents it: named registers, and the
// reserved numbers that are named after themselves.
const char* const kNamedRegisters =
    "0 kRegGlobalControl, 1 kRegCh1Control, 2 kRegCh1PCIAccessFrame, 3 kRegCh1OutputFrame, "
    "4 kRegCh1InputFrame, 5 kRegCh2Control, 6 kRegCh2PCIAccessFrame, 7 kRegCh2OutputFrame, "
    "8 kRegCh2InputFrame, 9 kRegVidProc1Control, 10 kRegVidProcXptControl, 11 kRegMixer1Coefficient, "
    "12 kRegSplitControl, 13 kRegFlatMatteValue, 14 kRegOutputTimingControl, 17 kRegFlashProgramReg, "
    "18 kRegLineCount, 19 kRegAud1Delay, 20 kRegVidIntControl, 21 kRegStatus, 22 kRegInputStatus, "
    "23 kRegAud1Detect, 24 kRegAud1Control, 25 kRegAud1SourceSelect, 26 kRegAud1OutputLastAddr, "
    "27 kRegAud1InputLastAddr, 28 kRegAud1Counter, 29 kRegRP188InOut1DBB, 30 kRegRP188InOut1Bits0_31, "
    "31 kRegRP188InOut1Bits32_63, 32 kRegDMA1HostAddr, 33 kRegDMA1LocalAddr, 34 kRegDMA1XferCount, "
    "35 kRegDMA1NextDesc, 36 kRegDMA2HostAddr, 37 kRegDMA2LocalAddr, 38 kRegDMA2XferCount, "
    "39 kRegDMA2NextDesc, 40 kRegDMA3HostAddr, 41 kRegDMA3LocalAddr, 42 kRegDMA3XferCount, "
    "43 kRegDMA3NextDesc, 44 kRegDMA4HostAddr, 45 kRegDMA4LocalAddr, 46 kRegDMA4XferCount, "
    "47 kRegDMA4NextDesc, 48 kRegDMAControl, 49 kRegDMAIntControl, 50 kRegBoardID, "
    "58 kRegMorloxFlashControlStatus, 59 kRegMorloxFlashAddress, 60 kRegMorloxFlashDIN, "
    "61 kRegMorloxFlashDOUT, 63 kRegCPLDVersion, 64 kRegRP188InOut2DBB, 65 kRegRP188InOut2Bits0_31, "
    "66 kRegRP188InOut2Bits32_63, 67 kRegCanDoStatus, 68 kRegCh1ColorCorrectionControl, "
    "69 kRegCh2ColorCorrectionControl, 70 kRegRS422Transmit, 71 kRegRS422Receive, 72 kRegRS422Control, "
    "81 kRegAnalogInputStatus, 82 kRegAnalogInputControl, 84 kRegWZ1ProcAmpC1Y_C1CB, "
    "85 kRegWZ1ProcAmpC1CR_C2CB, 86 kRegWZ1ProcAmpC2CROffsetY, 87 kRegAud2Delay, 88 kRegBitfileDate, "
    "89 kRegBitfileTime, 90 kRegWZ1I2CControl, 91 kRegWZ1I2C1Address, 92 kRegWZ1I2C1Data, "
    "93 kRegWZ1I2C2Address, 94 kRegWZ1I2C2Data, 95 kRegWZ1ReferenceSelect, "
    "96 kRegAverageAudioLevelChan1_2, 97 kRegAverageAudioLevelChan3_4, 98 kRegAverageAudioLevelChan5_6, "
    "99 kRegAverageAudioLevelChan7_8, 100 kRegDMA1HostAddrHigh, 101 kRegDMA1NextDescHigh, "
    "102 kRegDMA2HostAddrHigh, 103 kRegDMA2NextDescHigh, 104 kRegDMA3HostAddrHigh, "
    "105 kRegDMA3NextDescHigh, 106 kRegDMA4HostAddrHigh, 107 kRegDMA4NextDescHigh, "
    "108 kRegGlobalControl3, 110 kRegLTCEmbeddedBits0_31, 111 kRegLTCEmbeddedBits32_63, "
    "112 kRegLTCAnalogBits0_31, 113 kRegLTCAnalogBits32_63, 116 kRegSysmonControl, "
    "117 kRegSysmonConfig1_0, 118 kRegSysmonConfig2, 119 kRegSysmonVccIntDieTemp, "
    "120 kRegInternalExternalVoltage, 121 kRegFlashProgramReg2, 122 kRegHDMIOut3DStatus1, "
    "123 kRegHDMIOut3DStatus2, 124 kRegHDMIOut3DControl, 125 kRegHDMIOutControl, "
    "126 kRegHDMIInputStatus, 127 kRegHDMIInputControl, 128 kRegAnalogOutControl, "
    "129 kRegSDIOut1Control, 130 kRegSDIOut2Control, 131 kRegConversionControl, "
    "132 kRegFrameSync1Control, 133 kRegI2CWriteData, 134 kRegFrameSync2Control, "
    "135 kRegI2CWriteControl, 136 kRegXptSelectGroup1, 137 kRegXptSelectGroup2, 138 kRegXptSelectGroup3, "
    "139 kRegXptSelectGroup4, 140 kRegXptSelectGroup5, 141 kRegXptSelectGroup6, "
    "142 kRegCSCoefficients1_2, 143 kRegCSCoefficients3_4, 144 kRegCSCoefficients5_6, "
    "145 kRegCSCoefficients7_8, 146 kRegCSCoefficients9_10, 147 kRegCS2Coefficients1_2, "
    "148 kRegCS2Coefficients3_4, 149 kRegCS2Coefficients5_6, 150 kRegCS2Coefficients7_8, "
    "151 kRegCS2Coefficients9_10, 152 kRegField1Line21CaptionDecode, 153 kRegField2Line21CaptionDecode, "
    "154 kRegField1Line21CaptionEncode, 155 kRegField2Line21CaptionEncode, 156 kRegVANCGrabberSetup, "
    "157 kRegVANCGrabberStatus1, 158 kRegVANCGrabberStatus2, 159 kRegVANCGrabberDataBuffer, "
    "160 kRegVANCInserterSetup1, 161 kRegVANCInserterSetup2, 162 kRegVANCInserterDataBuffer, "
    "163 kRegXptSelectGroup7, 164 kRegXptSelectGroup8, 165 kRegCh1ControlExtended, "
    "166 kRegCh2ControlExtended, 167 kRegAFDVANCGrabber, 168 kRegWZ1DownConverter2Control, "
    "169 kRegSDIOut3Control, 170 kRegSDIOut4Control, 171 kRegAFDVANCInserterSDI1, "
    "172 kRegAFDVANCInserterSDI2, 173 kRegAudioChannelMappingCh1, 174 kRegXptSelectGroup36, "
    "175 kRegAudioChannelMappingCh3, 176 kRegAudioChannelMappingCh4, 177 kRegAudioChannelMappingCh5, "
    "178 kRegAudioChannelMappingCh6, 179 kRegAudioChannelMappingCh7, 180 kRegAudioChannelMappingCh8, "
    "188 kRegSDIIn1VPIDA, 189 kRegSDIIn1VPIDB, 190 kRegAudioOutputSourceMap, 191 kRegXptSelectGroup11, "
    "192 kRegStereoCompressor, 193 kRegXptSelectGroup12, 194 kRegFrameApertureOffset, "
    "195 kRegFirmwareUserID, 202 kRegRP188InOut1Bits0_31_2, 203 kRegRP188InOut1Bits32_63_2, "
    "204 kRegRP188InOut2Bits0_31_2, 205 kRegRP188InOut2Bits32_63_2, 206 kRegRP188InOut3Bits0_31_2, "
    "207 kRegRP188InOut3Bits32_63_2, 208 kRegRP188InOut4Bits0_31_2, 209 kRegRP188InOut4Bits32_63_2, "
    "210 kRegRP188InOut5Bits0_31_2, 211 kRegRP188InOut5Bits32_63_2, 212 kRegRP188InOut6Bits0_31_2, "
    "213 kRegRP188InOut6Bits32_63_2, 214 kRegRP188InOut7Bits0_31_2, 215 kRegRP188InOut7Bits32_63_2, "
    "216 kRegRP188InOut8Bits0_31_2, 217 kRegRP188InOut8Bits32_63_2, 232 kRegSDIInput3GStatus, "
    "233 kRegLTCStatusControl, 234 kRegSDIOut1VPIDA, 235 kRegSDIOut1VPIDB, 236 kRegSDIOut2VPIDA, "
    "237 kRegSDIOut2VPIDB, 238 kRegSDIIn2VPIDA, 239 kRegSDIIn2VPIDB, 240 kRegAud2Control, "
    "241 kRegAud2SourceSelect, 242 kRegAud2OutputLastAddr, 243 kRegAud2InputLastAddr, "
    "244 kRegRS4222Transmit, 245 kRegRS4222Receive, 246 kRegRS4222Control, 247 kRegVidProc2Control, "
    "248 kRegMixer2Coefficient, 249 kRegFlatMatte2Value, 250 kRegXptSelectGroup9, "
    "251 kRegXptSelectGroup10, 252 kRegLTC2EmbeddedBits0_31, 253 kRegLTC2EmbeddedBits32_63, "
    "254 kRegLTC2AnalogBits0_31, 255 kRegLTC2AnalogBits32_63, 256 kRegSDITransmitControl, "
    "257 kRegCh3Control, 258 kRegCh3OutputFrame, 259 kRegCh3InputFrame, 260 kRegCh4Control, "
    "261 kRegCh4OutputFrame, 262 kRegCh4InputFrame, 263 kRegXptSelectGroup13, 264 kRegXptSelectGroup14, "
    "265 kRegStatus2, 266 kRegVidIntControl2, 267 kRegGlobalControl2, 268 kRegRP188InOut3DBB, "
    "269 kRegRP188InOut3Bits0_31, 270 kRegRP188InOut3Bits32_63, 271 kRegSDIOut3VPIDA, "
    "272 kRegSDIOut3VPIDB, 273 kRegRP188InOut4DBB, 274 kRegRP188InOut4Bits0_31, "
    "275 kRegRP188InOut4Bits32_63, 276 kRegSDIOut4VPIDA, 277 kRegSDIOut4VPIDB, 278 kRegAud3Control, "
    "279 kRegAud4Control, 280 kRegAud3SourceSelect, 281 kRegAud4SourceSelect, 282 kRegAudDetect2, "
    "283 kRegAud3OutputLastAddr, 284 kRegAud3InputLastAddr, 285 kRegAud4OutputLastAddr, "
    "286 kRegAud4InputLastAddr, 287 kRegSDIInput3GStatus2, 288 kRegInputStatus2, "
    "289 kRegCh3PCIAccessFrame, 290 kRegCh4PCIAccessFrame, 291 kRegCS3Coefficients1_2, "
    "292 kRegCS3Coefficients3_4, 293 kRegCS3Coefficients5_6, 294 kRegCS3Coefficients7_8, "
    "295 kRegCS3Coefficients9_10, 296 kRegCS4Coefficients1_2, 297 kRegCS4Coefficients3_4, "
    "298 kRegCS4Coefficients5_6, 299 kRegCS4Coefficients7_8, 300 kRegCS4Coefficients9_10, "
    "301 kRegXptSelectGroup17, 302 kRegXptSelectGroup15, 303 kRegXptSelectGroup16, 304 kRegAud3Delay, "
    "305 kRegAud4Delay, 306 kRegSDIIn3VPIDA, 307 kRegSDIIn3VPIDB, 308 kRegSDIIn4VPIDA, "
    "309 kRegSDIIn4VPIDB, 310 kRegSDIWatchdogControlStatus, 311 kRegSDIWatchdogTimeout, "
    "312 kRegSDIWatchdogKick1, 313 kRegSDIWatchdogKick2, 316 kRegLTC3EmbeddedBits0_31, "
    "317 kRegLTC3EmbeddedBits32_63, 318 kRegLTC4EmbeddedBits0_31, 319 kRegLTC4EmbeddedBits32_63, "
    "329 kRegHDMITimeCode, 330 kRegHDMIHDRGreenPrimary, 331 kRegHDMIHDRBluePrimary, "
    "332 kRegHDMIHDRRedPrimary, 333 kRegHDMIHDRWhitePoint, 334 kRegHDMIHDRMasteringLuminence, "
    "335 kRegHDMIHDRLightLevel, 336 kRegHDMIHDRControl, 337 kRegSDIOut5Control, 338 kRegSDIOut5VPIDA, "
    "339 kRegSDIOut5VPIDB, 340 kRegRP188InOut5Bits0_31, 341 kRegRP188InOut5Bits32_63, "
    "342 kRegRP188InOut5DBB, 344 kRegLTC5EmbeddedBits0_31, 345 kRegLTC5EmbeddedBits32_63, "
    "346 kRegDL5Control, 347 kRegCS5Coefficients1_2, 348 kRegCS5Coefficients3_4, "
    "349 kRegCS5Coefficients5_6, 350 kRegCS5Coefficients7_8, 351 kRegCS5Coefficients9_10, "
    "352 kRegXptSelectGroup18, 354 kRegDC1, 355 kRegDC2, 356 kRegXptSelectGroup19, "
    "357 kRegXptSelectGroup20, 358 kRegRasterizerControl, 359 kRegHDMIV2I2C1Control, "
    "360 kRegHDMIV2I2C1Data, 361 kRegHDMIV2VideoSetup, 362 kRegHDMIV2HSyncDurationAndBackPorch, "
    "363 kRegHDMIV2HActive, 364 kRegHDMIV2VSyncDurationAndBackPorchField1, "
    "365 kRegHDMIV2VSyncDurationAndBackPorchField2, 366 kRegHDMIV2VActiveField1, "
    "367 kRegHDMIV2VActiveField2, 368 kRegHDMIV2VideoStatus, 369 kRegHDMIV2HorizontalMeasurements, "
    "370 kRegHDMIV2HBlankingMeasurements, 371 kRegHDMIV2HBlankingMeasurements1, "
    "372 kRegHDMIV2VerticalMeasurementsField0, 373 kRegHDMIV2VerticalMeasurementsField1, "
    "374 kRegHDMIV2i2c2Control, 375 kRegHDMIV2i2c2Data, 376 kRegLUTV2Control, 377 kRegGlobalControlCh2, "
    "378 kRegGlobalControlCh3, 379 kRegGlobalControlCh4, 380 kRegGlobalControlCh5, "
    "381 kRegGlobalControlCh6, 382 kRegGlobalControlCh7, 383 kRegGlobalControlCh8, 384 kRegCh5Control, "
    "385 kRegCh5OutputFrame, 386 kRegCh5InputFrame, 387 kRegCh5PCIAccessFrame, 388 kRegCh6Control, "
    "389 kRegCh6OutputFrame, 390 kRegCh6InputFrame, 391 kRegCh6PCIAccessFrame, 392 kRegCh7Control, "
    "393 kRegCh7OutputFrame, 394 kRegCh7InputFrame, 395 kRegCh7PCIAccessFrame, 396 kRegCh8Control, "
    "397 kRegCh8OutputFrame, 398 kRegCh8InputFrame, 399 kRegCh8PCIAccessFrame, 400 kRegXptSelectGroup21, "
    "401 kRegXptSelectGroup22, 402 kRegXptSelectGroup30, 403 kRegXptSelectGroup23, "
    "404 kRegXptSelectGroup24, 405 kRegXptSelectGroup25, 406 kRegXptSelectGroup26, "
    "407 kRegXptSelectGroup27, 408 kRegXptSelectGroup28, 409 kRegXptSelectGroup29, 410 kRegSDIIn5VPIDA, "
    "411 kRegSDIIn5VPIDB, 412 kRegSDIIn6VPIDA, 413 kRegSDIIn6VPIDB, 414 kRegSDIOut6VPIDA, "
    "415 kRegSDIOut6VPIDB, 416 kRegRP188InOut6Bits0_31, 417 kRegRP188InOut6Bits32_63, "
    "418 kRegRP188InOut6DBB, 419 kRegLTC6EmbeddedBits0_31, 420 kRegLTC6EmbeddedBits32_63, "
    "421 kRegSDIIn7VPIDA, 422 kRegSDIIn7VPIDB, 423 kRegSDIOut7VPIDA, 424 kRegSDIOut7VPIDB, "
    "425 kRegRP188InOut7Bits0_31, 426 kRegRP188InOut7Bits32_63, 427 kRegRP188InOut7DBB, "
    "428 kRegLTC7EmbeddedBits0_31, 429 kRegLTC7EmbeddedBits32_63, 430 kRegSDIIn8VPIDA, "
    "431 kRegSDIIn8VPIDB, 432 kRegSDIOut8VPIDA, 433 kRegSDIOut8VPIDB, 434 kRegRP188InOut8Bits0_31, "
    "435 kRegRP188InOut8Bits32_63, 436 kRegRP188InOut8DBB, 437 kRegLTC8EmbeddedBits0_31, "
    "438 kRegLTC8EmbeddedBits32_63, 439 kRegXptSelectGroup31, 440 kRegAud5Control, "
    "441 kRegAud5SourceSelect, 442 kRegAud5OutputLastAddr, 443 kRegAud5InputLastAddr, "
    "444 kRegAud6Control, 445 kRegAud6SourceSelect, 446 kRegAud6OutputLastAddr, "
    "447 kRegAud6InputLastAddr, 448 kRegAud7Control, 449 kRegAud7SourceSelect, "
    "450 kRegAud7OutputLastAddr, 451 kRegAud7InputLastAddr, 452 kRegAud8Control, "
    "453 kRegAud8SourceSelect, 454 kRegAud8OutputLastAddr, 455 kRegAud8InputLastAddr, "
    "456 kRegAudioDetect5678, 457 kRegSDI5678Input3GStatus, 458 kRegInput56Status, "
    "459 kRegInput78Status, 460 kRegCS6Coefficients1_2, 461 kRegCS6Coefficients3_4, "
    "462 kRegCS6Coefficients5_6, 463 kRegCS6Coefficients7_8, 464 kRegCS6Coefficients9_10, "
    "465 kRegCS7Coefficients1_2, 466 kRegCS7Coefficients3_4, 467 kRegCS7Coefficients5_6, "
    "468 kRegCS7Coefficients7_8, 469 kRegCS7Coefficients9_10, 470 kRegCS8Coefficients1_2, "
    "471 kRegCS8Coefficients3_4, 472 kRegCS8Coefficients5_6, 473 kRegCS8Coefficients7_8, "
    "474 kRegCS8Coefficients9_10, 475 kRegSDIOut6Control, 476 kRegSDIOut7Control, "
    "477 kRegSDIOut8Control, 478 kRegOutputTimingControlch2, 479 kRegOutputTimingControlch3, "
    "480 kRegOutputTimingControlch4, 481 kRegOutputTimingControlch5, 482 kRegOutputTimingControlch6, "
    "483 kRegOutputTimingControlch7, 484 kRegOutputTimingControlch8, 485 kRegVidProc3Control, "
    "486 kRegMixer3Coefficient, 487 kRegFlatMatte3Value, 488 kRegVidProc4Control, "
    "489 kRegMixer4Coefficient, 490 kRegFlatMatte4Value, 491 kRegTRSErrorStatus, 492 kRegAud5Delay, "
    "493 kRegAud6Delay, 494 kRegAud7Delay, 495 kRegAud8Delay, 496 kRegPCMControl4321, "
    "497 kRegPCMControl8765, 498 kRegCh1Control2MFrame, 499 kRegCh2Control2MFrame, "
    "500 kRegCh3Control2MFrame, 501 kRegCh4Control2MFrame, 502 kRegCh5Control2MFrame, "
    "503 kRegCh6Control2MFrame, 504 kRegCh7Control2MFrame, 505 kRegCh8Control2MFrame, "
    "506 kRegXptSelectGroup32, 507 kRegXptSelectGroup33, 508 kRegXptSelectGroup34, "
    "509 kRegXptSelectGroup35.";
// Inclusive ranges, with a lone number standing for itself. They cover 64 numbers, which together
// with the 448 named ones fill 0 to 511 without a gap. A number that gains a real name has to
// leave this list when it enters the named one, because the register test rejects a number found
// in both.
const char* const kReservedRegisters =
    "15-16, 51-57, 62, 73-80, 83, 109, 114-115, 181-187, 196-201, 218-231, 314-315, 320-328, 343, 353, 510-511";

// The numbers run from 0 to 40 without a gap. Neighbouring string literals are joined into one
// text, so each piece except the last has to end with a comma, or the entries on both sides of the
// break run together. The quotes are not part of the expected name, as the parser strips them.
const char* const kInterrupts =
    "0 \"eOutput1\", 1 \"eInterruptMask\", 2 \"eInput1\", 3 \"eInput2\", 4 \"eAudio\", 5 \"eAudioInWrap\", "
    "6 \"eAudioOutWrap\", 7 \"eDMA1\", 8 \"eDMA2\", 9 \"eDMA3\", 10 \"eDMA4\", 11 \"eChangeEvent\", "
    "12 \"eGetIntCount\", 13 \"eWrapRate\", 14 \"eUart1Tx\", 15 \"eUart1Rx\", 16 \"eAuxVerticalInterrupt\", "
    "17 \"ePushButtonChange\", 18 \"eLowPower\", 19 \"eDisplayFIFO\", 20 \"eSATAChange\", 21 \"eTemp1High\", "
    "22 \"eTemp2High\", 23 \"ePowerButtonChange\", 24 \"eInput3\", 25 \"eInput4\", 26 \"eUart2Tx\", 27 \"eUart2Rx\", "
    "28 \"eHDMIRxV2HotplugDetect\", 29 \"eInput5\", 30 \"eInput6\", 31 \"eInput7\", 32 \"eInput8\", "
    "33 \"eInterruptMask2\", 34 \"eOutput2\", 35 \"eOutput3\", 36 \"eOutput4\", 37 \"eOutput5\", 38 \"eOutput6\", "
    "39 \"eOutput7\", 40 \"eOutput8\".";

// "0 kRegA, 1 kRegB." or "0 "eA", 1 "eB".": number, blank, name (quotes dropped).
std::map<uint32_t, std::string> ParseNumberedNames(std::string text) {
    // The text is taken by value, so cutting the full stop leaves the caller's constant alone.
    // Left in place, the stop would stick to the last name: "kRegXptSelectGroup35." would match
    // nothing, and the last interrupt name would also keep its quotes because it would no longer
    // end in one.
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // The map keeps the numbers sorted and unique. The callers depend on the uniqueness when they
    // compare its size with an expected total.
    std::map<uint32_t, std::string> names;
    std::istringstream in(text);
    std::string entry;
    // Splitting at commas leaves a blank at the front of later entries, which the formatted reads
    // below skip. Empty text gives no entries and so an empty map, which the size checks in the
    // callers then reject.
    while (std::getline(in, entry, ',')) {
        std::istringstream fields(entry);
        uint32_t number = 0;
        std::string name;
        // Only the first two fields are read and the rest of an entry is ignored. If a comma is
        // lost, as in "5 kRegA 6 kRegB", the read succeeds with 5 and kRegA while 6 vanishes, so
        // only the caller's size check can show it. The checks here are EXPECT rather than ASSERT
        // because a fatal assertion returns without a value, which this non-void function does not
        // allow.
        EXPECT_TRUE(fields >> number >> name) << "unread entry: " << entry;
        // The length test comes first because a failed read can leave the name empty, and front()
        // or back() on an empty string is undefined. It also keeps a lone quote from counting as
        // both the opening and the closing one. For "eOutput1" in quotes the size is 10, so
        // substr(1, 8) yields the 8 characters between them.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        // This has to come before the assignment below, which creates or overwrites the entry and
        // would hide the duplicate. After a reported duplicate the later name wins and parsing
        // goes on, so one run can report several mistakes in a list.
        EXPECT_EQ(0u, names.count(number)) << number << " named twice";
        names[number] = name;
    }
    return names;
}

// Builds the complete expected map first, from the listed names plus generated ones for the
// reserved numbers, and only then queries the lookup. A mistake in the lists is thus reported
// separately from a wrong name in the lookup.
TEST(RegisterNames, EveryRegisterHasItsName) {
    std::map<uint32_t, std::string> names = ParseNumberedNames(kNamedRegisters);
    for (const auto& range : ParseRanges(kReservedRegisters)) {
        // Both ends belong to the range: 15-16 adds 15 and 16. With a strict comparison the last
        // number of every range would be missing and the total below would not be reached.
        for (uint32_t n = range.first; n <= range.second; ++n) {
            // Checked before the write below, which would replace the listed name with the
            // generated one.
            EXPECT_EQ(0u, names.count(n)) << n << " is both named and reserved";
            // Reserved registers are named after their own decimal number, so 62 becomes
            // kRegReserved62 and no text has to be listed for them.
            names[n] = "kRegReserved" + std::to_string(n);
        }
    }
    // Keys are unique, so a number absent from both lists leaves the size below 512. The assertion
    // is fatal, so an incomplete map is reported by itself and not followed by a loop that would
    // pass over the gap.
    ASSERT_EQ(512u, names.size());
    for (const auto& [number, name] : names) {
        // The assertions in the loop share the same source lines for all registers, so the trace
        // adds the number that failed to the message.
        SCOPED_TRACE(number);
        // Must precede the comparison, since comparing a std::string with a null char pointer is
        // undefined behaviour. Being fatal, it ends the test before that can happen.
        ASSERT_NE(nullptr, QRX4RegisterNumberToName(number));
        EXPECT_EQ(name, QRX4RegisterNumberToName(number));
    }
}

// Spot checks with literal names, independent of the parser and the lists. They include places
// where neighbours suggest another name: 174 lies between the audio channel mappings for Ch1 and
// Ch3 yet is kRegXptSelectGroup36, and 402 is group 30 between groups 22 and 23. Numbers 15 and
// 511 are the first and last reserved ones.
TEST(RegisterNames, FollowTheMapNotANumberingRule) {
    EXPECT_STREQ("kRegGlobalControl", QRX4RegisterNumberToName(0));
    EXPECT_STREQ("kRegBoardID", QRX4RegisterNumberToName(50));
    EXPECT_STREQ("kRegXptSelectGroup36", QRX4RegisterNumberToName(174));
    EXPECT_STREQ("kRegXptSelectGroup30", QRX4RegisterNumberToName(402));
    EXPECT_STREQ("kRegReserved15", QRX4RegisterNumberToName(15));
    EXPECT_STREQ("kRegReserved511", QRX4RegisterNumberToName(511));
}

TEST(RegisterNames, BeyondTheMapIsEmptyNotNull) {
    // 512 is the first number past the map. 0x10000 would turn into register 0 if the number were
    // cut to 16 bits, and 0xFFFFFFFF becomes -1 as a signed 32-bit value, which would slip under a
    // check that tests only the upper limit.
    for (uint32_t n : {512u, 513u, 0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(n);
        ASSERT_NE(nullptr, QRX4RegisterNumberToName(n));
        EXPECT_STREQ("", QRX4RegisterNumberToName(n));
    }
}

TEST(InterruptNames, EveryTypeHasItsName) {
    const std::map<uint32_t, std::string> names = ParseNumberedNames(kInterrupts);
    // Numbers 0 to 40 make 41 entries. An entry swallowed by a missing comma shows up here, as the
    // loop below visits only what was parsed.
    ASSERT_EQ(41u, names.size());
    for (const auto& [number, name] : names) {
        SCOPED_TRACE(number);
        EXPECT_EQ(name, QRX4InterruptEnumToString(number));
    }
    // The loop above passes plain numbers, so these lines tie the enumerators themselves to the
    // list, starting with its two ends, 0 and 40.
    EXPECT_STREQ("eOutput1", QRX4InterruptEnumToString(eOutput1));
    EXPECT_STREQ("eOutput8", QRX4InterruptEnumToString(eOutput8));
    // Compares enumerator values directly, without the lookup. An enumerator inserted or removed
    // earlier in the enum without explicit values would shift these two away from 12 and 33.
    EXPECT_EQ(12u, static_cast<uint32_t>(eGetIntCount));
    EXPECT_EQ(33u, static_cast<uint32_t>(eInterruptMask2));
    // 41 is the first value after eOutput8, so it catches an upper limit that is one too high.
    for (uint32_t n : {41u, 100u, 0xFFFFFFFFu}) {
        ASSERT_NE(nullptr, QRX4InterruptEnumToString(n));
        EXPECT_STREQ("", QRX4InterruptEnumToString(n)) << n;
    }
}

// The model list holds names without their prefix, so the expected text is put together as
// DEVICE_ID_ plus the model name. An id that is right in the list but attached to another
// enumerator shows up as a mismatch for that model.
TEST(DeviceEnumNames, EveryModelByItsRawValue) {
    // Looked up by the documented raw value, so a wrong enumerator value
    // leaves its name unreachable.
    for (const TestModel& model : TestModels()) {
        SCOPED_TRACE(model.name);
        EXPECT_EQ(std::string("DEVICE_ID_") + model.name, QRX4DeviceIDToEnumName(static_cast<QRX4DeviceID>(model.id)));
    }
    // The loop would pass on an empty or shortened list, so the size is fixed here too. The
    // library's own count has to agree, which means that adding a model involves the list, that
    // count and both of these numbers.
    EXPECT_EQ(68u, TestModels().size());
    EXPECT_EQ(68u, kQRX4DeviceIDCount);
}

TEST(DeviceEnumNames, NotFoundAndNonDevices) {
    // Unlike the other unmatched values below, the not-found id has a name of its own. The
    // enumerator and the raw value 0xFFFFFFFF must both lead to it.
    EXPECT_STREQ("DEVICE_ID_NOTFOUND", QRX4DeviceIDToEnumName(DEVICE_ID_NOTFOUND));
    EXPECT_STREQ("DEVICE_ID_NOTFOUND", QRX4DeviceIDToEnumName(static_cast<QRX4DeviceID>(0xFFFFFFFF)));
    EXPECT_STREQ("DEVICE_ID_OVRA5_3DLUT", QRX4DeviceIDToEnumName(static_cast<QRX4DeviceID>(0x10798404)));
    // The OE series counts in hex: 0x1079840A is the sixth.
    EXPECT_STREQ("DEVICE_ID_OVRA5_OE6", QRX4DeviceIDToEnumName(static_cast<QRX4DeviceID>(0x1079840A)));
    // Values that belong to no device. 0x10798411 shares its leading digits with the OVRA5 ids
    // above, so matching on only part of the id would wrongly give it a name. 0x7FFFFFFF differs
    // from the not-found value in the top bit alone and must not be taken for it.
    for (uint32_t v : {0u, 0x10646704u, 0x10798411u, 0x10244801u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(v);
        ASSERT_NE(nullptr, QRX4DeviceIDToEnumName(static_cast<QRX4DeviceID>(v)));
        EXPECT_STREQ("", QRX4DeviceIDToEnumName(static_cast<QRX4DeviceID>(v)));
    }
}

}  // namespace
