#ifndef VYXQRX4_SRC_VOCAB_QRX4REGISTERNUMBERS_H
#define VYXQRX4_SRC_VOCAB_QRX4REGISTERNUMBERS_H

#include <cstdint>

// The card's hardware register numbers, each once. Where the register-name
// table gives a register more than a reserved name, this is that name. Header-only: the simulator and the
// program use it too. Include it from .cpp files only: tests keep literal
// numbers of their own under these names.

// Main register file.
inline constexpr uint32_t kRegGlobalControl = 0;
inline constexpr uint32_t kRegCh1Control = 1;
inline constexpr uint32_t kRegVidProc1Control = 9;
inline constexpr uint32_t kRegOutputTimingControl = 14;
inline constexpr uint32_t kRegFlashProgramReg = 17;
inline constexpr uint32_t kRegLineCount = 18;
inline constexpr uint32_t kRegVidIntControl = 20;
inline constexpr uint32_t kRegStatus = 21;
inline constexpr uint32_t kRegInputStatus = 22;
inline constexpr uint32_t kRegAud1Control = 24;
inline constexpr uint32_t kRegAud1Counter = 28;
inline constexpr uint32_t kRegRP188InOut1DBB = 29;
inline constexpr uint32_t kRegDMAControl = 48;
inline constexpr uint32_t kRegBoardID = 50;
inline constexpr uint32_t kRegSerialLow = 54;
inline constexpr uint32_t kRegSerialHigh = 55;
inline constexpr uint32_t kRegSerialLow2 = 56;
inline constexpr uint32_t kRegSerialHigh2 = 57;
inline constexpr uint32_t kRegMorloxFlashControlStatus = 58;
inline constexpr uint32_t kRegMorloxFlashAddress = 59;
inline constexpr uint32_t kRegMorloxFlashDIN = 60;
inline constexpr uint32_t kRegMorloxFlashDOUT = 61;
inline constexpr uint32_t kRegCPLDVersion = 63;
inline constexpr uint32_t kRegRP188InOut2DBB = 64;
inline constexpr uint32_t kRegCanDoStatus = 67;
inline constexpr uint32_t kRegCh1ColorCorrectionControl = 68;
inline constexpr uint32_t kRegCh2ColorCorrectionControl = 69;
inline constexpr uint32_t kRegAnalogInputStatus = 81;
inline constexpr uint32_t kRegAnalogInputControl = 82;
inline constexpr uint32_t kRegWZ1ProcAmpC1Y_C1CB = 84;
inline constexpr uint32_t kRegWZ1ProcAmpC1CR_C2CB = 85;
inline constexpr uint32_t kRegWZ1ProcAmpC2CROffsetY = 86;
inline constexpr uint32_t kRegBitfileDate = 88;
inline constexpr uint32_t kRegBitfileTime = 89;
inline constexpr uint32_t kRegWZ1ReferenceSelect = 95;
inline constexpr uint32_t kRegGlobalControl3 = 108;
inline constexpr uint32_t kRegLTCEmbeddedBits0_31 = 110;
inline constexpr uint32_t kRegLTCEmbeddedBits32_63 = 111;
inline constexpr uint32_t kRegLTCAnalogBits0_31 = 112;
inline constexpr uint32_t kRegLTCAnalogBits32_63 = 113;
inline constexpr uint32_t kRegRateExtension = 115;
inline constexpr uint32_t kRegSysmonVccIntDieTemp = 119;
inline constexpr uint32_t kRegHDMIOut3DControl = 124;
inline constexpr uint32_t kRegHDMIOutControl = 125;
inline constexpr uint32_t kRegHDMIInputStatus = 126;
inline constexpr uint32_t kRegHDMIInputControl = 127;
inline constexpr uint32_t kRegAnalogOutControl = 128;
inline constexpr uint32_t kRegSDIOut1Control = 129;
inline constexpr uint32_t kRegSDIOut2Control = 130;
inline constexpr uint32_t kRegConversionControl = 131;
inline constexpr uint32_t kRegCh1ControlExtended = 165;
inline constexpr uint32_t kRegCh2ControlExtended = 166;
inline constexpr uint32_t kRegSDIOut3Control = 169;
inline constexpr uint32_t kRegAudioOutputSourceMap = 190;
inline constexpr uint32_t kRegStereoCompressor = 192;
inline constexpr uint32_t kRegFirmwareUserID = 195;
inline constexpr uint32_t kRegSDIInput3GStatus = 232;
inline constexpr uint32_t kRegLTCStatusControl = 233;
inline constexpr uint32_t kRegLTC2EmbeddedBits0_31 = 252;
inline constexpr uint32_t kRegLTC2EmbeddedBits32_63 = 253;
inline constexpr uint32_t kRegLTC2AnalogBits0_31 = 254;
inline constexpr uint32_t kRegLTC2AnalogBits32_63 = 255;
inline constexpr uint32_t kRegStatus2 = 265;
inline constexpr uint32_t kRegVidIntControl2 = 266;
inline constexpr uint32_t kRegGlobalControl2 = 267;
inline constexpr uint32_t kRegSDIInput3GStatus2 = 287;
inline constexpr uint32_t kRegInputStatus2 = 288;
inline constexpr uint32_t kRegSDIWatchdogControlStatus = 310;
inline constexpr uint32_t kRegSDIWatchdogTimeout = 311;
inline constexpr uint32_t kRegSDIWatchdogKick1 = 312;
inline constexpr uint32_t kRegSDIWatchdogKick2 = 313;
inline constexpr uint32_t kRegHDMIHDRGreenPrimary = 330;
inline constexpr uint32_t kRegHDMIHDRBluePrimary = 331;
inline constexpr uint32_t kRegHDMIHDRRedPrimary = 332;
inline constexpr uint32_t kRegHDMIHDRWhitePoint = 333;
inline constexpr uint32_t kRegHDMIHDRMasteringLuminence = 334;
inline constexpr uint32_t kRegHDMIHDRLightLevel = 335;
inline constexpr uint32_t kRegHDMIHDRControl = 336;
inline constexpr uint32_t kRegLUTLoader = 343;
inline constexpr uint32_t kRegDC1 = 354;
inline constexpr uint32_t kRegRasterizerControl = 358;
inline constexpr uint32_t kRegLUTV2Control = 376;  // bits 24-25 page the 12-bit LUT window
inline constexpr uint32_t kRegSDI5678Input3GStatus = 457;
inline constexpr uint32_t kRegInput56Status = 458;
inline constexpr uint32_t kRegInput78Status = 459;
inline constexpr uint32_t kRegPCMControl4321 = 496;
inline constexpr uint32_t kRegPCMControl8765 = 497;

// LUT windows: the 10-bit one per component, the 12-bit one for the component
// that kRegLUTV2Control pages in.
inline constexpr uint32_t kRegLUTRed = 512;
inline constexpr uint32_t kRegLUTGreen = 1024;
inline constexpr uint32_t kRegLUTBlue = 1536;
inline constexpr uint32_t kRegLUT12Bit = 14336;

// Per-input and per-LUT blocks above the main file.
inline constexpr uint32_t kRegSDIReceiverStatusBase = 2048;  // the CRC error count at +1
inline constexpr uint32_t kRegSDIReceiverStride = 8;
inline constexpr uint32_t kRegRXSDIFreeRunningClockLow = 2112;
inline constexpr uint32_t kRegRXSDIFreeRunningClockHigh = 2113;
inline constexpr uint32_t kRegInputAudioPairsBase = 2130;  // two per SDI input: pairs 1-8, then 9-16
inline constexpr uint32_t kRegInputAudioPairsStride = 2;
inline constexpr uint32_t kRegLUTLoaderBase = 2200;  // one per LUT

// Audio mixer window. The 18 level registers start with aux 1's.
inline constexpr uint32_t kRegMixerInputSelects = 2304;
inline constexpr uint32_t kRegMixerMainGain = 2305;
inline constexpr uint32_t kRegMixerChannelSelect = 2308;
inline constexpr uint32_t kRegMixerMutes = 2309;
inline constexpr uint32_t kRegMixerOutputGain = 2312;
inline constexpr uint32_t kRegMixerOutputGain2 = 2313;
inline constexpr uint32_t kRegMixerAux1Levels = 2318;
inline constexpr uint32_t kRegMixerMainInputLevels = 2320;
inline constexpr uint32_t kRegMixerMainOutputLevels = 2328;
inline constexpr uint32_t kRegHeadphone = 2368;

// Multi-raster and breakout box.
inline constexpr uint32_t kRegMRQ1Control = 5952;
inline constexpr uint32_t kRegMROutControl = 5956;
inline constexpr uint32_t kRegMRSupport = 5959;
inline constexpr uint32_t kRegBOBStatus = 13952;
inline constexpr uint32_t kRegBOBAudioControl = 13956;

// The microcontroller and IP block at 0x40000. Per-link registers keep link 2
// right after link 1 unless a stride says otherwise.
inline constexpr uint32_t kRegMcuResetFamily = 0x40000;  // 1 Ovra IP, 2 Ev IP; taken by the reset
inline constexpr uint32_t kRegPWMFanControl = 0x40001;
inline constexpr uint32_t kRegFlashReady = 0x40002;
// A write of 1 to the flash-ready register resets the microcontroller.
inline constexpr uint32_t kRegMcuReset = kRegFlashReady;
inline constexpr uint32_t kRegResetPulses = 0x40003;
inline constexpr uint32_t kRegMcuReadyCount = 0x40004;
inline constexpr uint32_t kRegMcuReady = 0x40005;
inline constexpr uint32_t kRegPackageRevision = 0x4000B;
inline constexpr uint32_t kRegMcuValid = 0x4000C;
inline constexpr uint32_t kRegVideoSamples = 0x4000F;
inline constexpr uint32_t kRegEth0MacHigh = 0x40010;  // the low word at +1
inline constexpr uint32_t kRegMacLinkStride = 2;
inline constexpr uint32_t kRegEth1MacHigh = kRegEth0MacHigh + kRegMacLinkStride;
inline constexpr uint32_t kRegLinkIp = 0x40014;
inline constexpr uint32_t kRegLinkMask = 0x40016;
inline constexpr uint32_t kRegLinkGateway = 0x40018;
inline constexpr uint32_t kRegLinkState = 0x4001A;
inline constexpr uint32_t kRegStreamStatus = 0x4001D;  // a byte per stream: its transmit video format
inline constexpr uint32_t kRegKeepMulticast = 0x4001E;
inline constexpr uint32_t kRegIpFeatures = 0x40020;  // bit 2: a microcontroller behind a mailbox
// The cards with ID switches show their states in the same register, bits 28-31.
inline constexpr uint32_t kRegIDSwitch = kRegIpFeatures;
inline constexpr uint32_t kRegPWMFanStatus = 0x40021;
inline constexpr uint32_t kRegFifoTx = 0x41C00;
inline constexpr uint32_t kRegFifoRx = 0x41C02;
inline constexpr uint32_t kRegFifoStatus = 0x41C04;
inline constexpr uint32_t kRegPtpDomain = 0x42004;
inline constexpr uint32_t kRegPtpClockId = 0x42007;
inline constexpr uint32_t kRegPtpStatus = 0x4200B;
inline constexpr uint32_t kRegPtpTimeHigh = 0x42025;
inline constexpr uint32_t kRegPtpTimeLow = 0x42026;
inline constexpr uint32_t kRegMulticastEntries = 0x43864;
inline constexpr uint32_t kRegRxVideoFormat = 0x4392C;  // + stream
inline constexpr uint32_t kRegTxVideoFormat = 0x43930;  // + stream

// Network blocks at 0x80000: encoders and decoders by stream, receive filters
// and transmit blocks per link.
inline constexpr uint32_t kRegCodecStride = 0x400;
inline constexpr uint32_t kRegVideoEncoders = 0x80000;
inline constexpr uint32_t kRegRgbVideoEncoders = 0x81000;  // 12-bit RGB on the RGB12 models
inline constexpr uint32_t kRegRxDecoderVideo = 0x82000;
inline constexpr uint32_t kRegRxDecoderAudio = 0x83000;
inline constexpr uint32_t kRegTxVideoBlockLink1 = 0x84000;
inline constexpr uint32_t kRegRxFilterLink1 = 0x84400;
inline constexpr uint32_t kRegTxOtherBlockLink1 = 0x84800;  // audio and anc
inline constexpr uint32_t kRegTxVideoBlockLink2 = 0x84C00;
inline constexpr uint32_t kRegTxOtherBlockLink2 = 0x85000;
inline constexpr uint32_t kRegTxLinkEnableVideo = 0x85400;
inline constexpr uint32_t kRegTxLinkEnableOther = 0x85401;
// Two tables indexed by stream number: the video streams' format words, and
// at the anc streams' numbers their SSRC and payload type.
inline constexpr uint32_t kRegRxFormatWord = 0x85408;
inline constexpr uint32_t kRegTxFormatWord = 0x8540C;
inline constexpr uint32_t kRegAncSsrc = kRegRxFormatWord;
inline constexpr uint32_t kRegAncPayloadType = kRegTxFormatWord;
inline constexpr uint32_t kRegRxFilterLink2 = 0x85800;
inline constexpr uint32_t kRegAudioEncoders = 0x88000;
inline constexpr uint32_t kRegAudioChannelWords = 0x8C000;  // by audio stream
inline constexpr uint32_t kRegAudioChannelWordsStride = 4;

// --- Word offsets inside the network blocks (this group only) ---
// A transmit block: the bank register takes the channel index and banks every
// word of the block but itself and the status.
inline constexpr uint32_t kRegTxBlockControl = 0;  // 0 stops, 2 runs
inline constexpr uint32_t kRegTxBlockStatus = 1;   // bit 1: still sending
inline constexpr uint32_t kRegTxBlockBank = 2;
inline constexpr uint32_t kRegTxBlockLinkEnable = 0x20;
inline constexpr uint32_t kRegTxBlockMacLow = 0x21;
inline constexpr uint32_t kRegTxBlockMacHigh = 0x22;
inline constexpr uint32_t kRegTxBlockTosTtl = 0x24;
inline constexpr uint32_t kRegTxBlockSourceIp = 0x26;
inline constexpr uint32_t kRegTxBlockDestIp = 0x2A;
inline constexpr uint32_t kRegTxBlockSourcePort = 0x2E;
inline constexpr uint32_t kRegTxBlockDestPort = 0x2F;
inline constexpr uint32_t kRegTxBlockSpan = 0x400;
// A link's receive filters: video stream n's at 32 n, audio stream n's 16
// after video stream n's, anc stream n's at 128 + 16 n.
inline constexpr uint32_t kRegRxFilterStreamStride = 32;
inline constexpr uint32_t kRegRxFilterAudioAt = 16;
inline constexpr uint32_t kRegRxFilterAncAt = 128;
inline constexpr uint32_t kRegRxFilterAncStride = 16;
// One receive filter.
inline constexpr uint32_t kRegRxFilterControl = 0;
inline constexpr uint32_t kRegRxFilterSourceIp = 2;
inline constexpr uint32_t kRegRxFilterDestIp = 3;
inline constexpr uint32_t kRegRxFilterSourcePort = 4;
inline constexpr uint32_t kRegRxFilterDestPort = 5;
inline constexpr uint32_t kRegRxFilterPayloadType = 6;
inline constexpr uint32_t kRegRxFilterSsrc = 7;
inline constexpr uint32_t kRegRxFilterMatch = 8;
// A receive decoder; the audio ones take their format at +1.
inline constexpr uint32_t kRegRxDecoderControl = 0;
inline constexpr uint32_t kRegRxDecoderAudioFormat = 1;  // channels, samples per packet << 8
// An encoder, video or audio: the control word, then the format words.
inline constexpr uint32_t kRegEncoderControl = 0;
inline constexpr uint32_t kRegVideoEncoderPixels = 0x4;
inline constexpr uint32_t kRegVideoEncoderLines = 0x6;  // per field
inline constexpr uint32_t kRegVideoEncoderSampling = 0x8;
inline constexpr uint32_t kRegVideoEncoderPackets = 0xA;
inline constexpr uint32_t kRegVideoEncoderPayload = 0xC;
inline constexpr uint32_t kRegVideoEncoderLastPayload = 0xE;
inline constexpr uint32_t kRegVideoEncoderSsrc = 0x10;
inline constexpr uint32_t kRegVideoEncoderPayloadType = 0x12;
inline constexpr uint32_t kRegVideoEncoderChannel = 0x16;
inline constexpr uint32_t kRegVideoEncoderPixelField = 0x1A;
inline constexpr uint32_t kRegVideoEncoderInterlaced = 0x1E;
inline constexpr uint32_t kRegAudioEncoderSamples = 0x4;
inline constexpr uint32_t kRegAudioEncoderChannels = 0x6;
inline constexpr uint32_t kRegAudioEncoderPayload = 0x8;
inline constexpr uint32_t kRegAudioEncoderChannel = 0xA;
inline constexpr uint32_t kRegAudioEncoderPayloadType = 0xC;
inline constexpr uint32_t kRegAudioEncoderSsrc = 0xE;
// --- end of the network-block offsets ---

// The newer cards' AXI Quad SPI flash core, at byte address 0x300000.
inline constexpr uint32_t kRegAxiSpiControl = 0xC0018;
inline constexpr uint32_t kRegAxiSpiStatus = 0xC0019;
inline constexpr uint32_t kRegAxiSpiTransmit = 0xC001A;
inline constexpr uint32_t kRegAxiSpiReceive = 0xC001B;
inline constexpr uint32_t kRegAxiSpiSelect = 0xC001C;

#endif
