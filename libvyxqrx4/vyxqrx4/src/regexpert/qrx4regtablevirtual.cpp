// The virtual-register table step: names, decoders, access and classes of
// the driver's virtual registers 10000 to 11023. Numbers without a name of
// their own are named "VIRTUALREG_START+" and their offset.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <iterator>
#include <string>

namespace {

// Registers the virtual range in stages, all under one lock. Register 10000 goes in by itself,
// then each other named number is looked up in a table of spans, which decides whether it is added
// with a decoder, access and classes or with a name alone. A sweep over the numbers after 10000
// then supplies what is still lacking, and a few extra class pairs close the step. The two
// constant tables hold the data, and the lambdas in the setup method turn their entries into
// calls. The sweep has to come after the named entries, because its fill-in names and default
// decoder are meant only for numbers that have none.
const uint32_t kVirtualFirst = 10000;
// Inclusive: the sweep in SetupVirtualRegisters tests with <=, so 11023 is itself registered.
// Together with 10000 that makes 1024 numbers, and the largest offset in a fill-in name is 1023.
const uint32_t kVirtualLast = 11023;

// Pairs a number with its name explicitly, because position in the table cannot give the number:
// the range has holes, for instance 10005 is followed by 10010. A number left out here, such as
// 10006, still gets registered by the later sweep, under its offset name.
struct VirtualName {
    // Related names do not always have adjacent numbers, so none should be worked out from its
    // neighbour. The Lo half of TimeStampLastOutput8Vertical is 10365, but its Hi half is 10376.
    uint32_t reg;
    // Handed on as it is, without a null check, so every entry needs a real string. The entries
    // use string literals, which live for the whole run of the program.
    const char* name;
};

// Every virtual register with a name of its own, ascending.
const VirtualName kNamedVirtualRegisters[] = {
    {10000, "kVRegDriverVersion"}, {10001, "kVRegAudioRecordPinDelay"}, {10002, "kVRegRelativeVideoPlaybackDelay"},
    {10003, "kVRegGlobalAudioPlaybackMode"}, {10004, "kVRegFlashProgramKey"}, {10005, "kVRegStrictTiming"},
    {10010, "kVRegDriverType"}, {10020, "kVRegInputSelect"}, {10021, "kVRegSecondaryFormatSelect"},
    {10022, "kVRegDigitalOutput1Select"}, {10023, "kVRegDigitalOutput2Select"}, {10024, "kVRegAnalogOutputSelect"},
    {10025, "kVRegAnalogOutputType"}, {10026, "kVRegAnalogOutBlackLevel"}, {10027, "kVRegInputSelectUser"},
    {10040, "kVRegVideoOutPauseMode"}, {10041, "kVRegPulldownPattern"}, {10042, "kVRegColorSpaceMode"},
    {10043, "kVRegGammaMode"}, {10044, "kVRegLUTType"}, {10045, "kVRegRGB10Range"}, {10046, "kVRegRGB10Endian"},
    {10047, "kVRegFanControl"}, {10050, "kVRegBitFileDownload"}, {10051, "kVRegSaveRegistersToRegistry"},
    {10052, "kVRegRecallRegistersFromRegistry"}, {10053, "kVRegClearAllSubscriptions"},
    {10054, "kVRegRestoreHardwareProcampRegisters"}, {10055, "kVRegAcquireReferenceCount"},
    {10056, "kVRegReleaseReferenceCount"}, {10060, "kVRegDTAudioMux0"}, {10061, "kVRegDTAudioMux1"},
    {10062, "kVRegDTAudioMux2"}, {10063, "kVRegDTFirmware"}, {10064, "kVRegDTVersionVyx"},
    {10065, "kVRegDTVersionQuenzo"}, {10066, "kVRegDTAudioCapturePinConnected"}, {10070, "kVRegTimeStampMode"},
    {10071, "kVRegTimeStampLastOutputVerticalLo"}, {10072, "kVRegTimeStampLastOutputVerticalHi"},
    {10073, "kVRegTimeStampLastInput1VerticalLo"}, {10074, "kVRegTimeStampLastInput1VerticalHi"},
    {10075, "kVRegTimeStampLastInput2VerticalLo"}, {10076, "kVRegTimeStampLastInput2VerticalHi"},
    {10077, "kVRegNumberVideoMappingRegisters"}, {10078, "kVRegNumberAudioMappingRegisters"},
    {10079, "kVRegAudioSyncTolerance"}, {10080, "kVRegDmaSerialize"}, {10081, "kVRegSyncChannel"},
    {10082, "kVRegSoftwareUartFifo"}, {10083, "kVRegTimeCodeCh1Delay"}, {10084, "kVRegTimeCodeCh2Delay"},
    {10085, "kVRegTimeCodeIn1Delay"}, {10086, "kVRegTimeCodeIn2Delay"}, {10087, "kVRegTimeCodeCh3Delay"},
    {10088, "kVRegTimeCodeCh4Delay"}, {10089, "kVRegTimeCodeIn3Delay"}, {10090, "kVRegTimeCodeIn4Delay"},
    {10091, "kVRegTimeCodeCh5Delay"}, {10092, "kVRegTimeCodeIn5Delay"}, {10093, "kVRegTimeCodeCh6Delay"},
    {10094, "kVRegTimeCodeIn6Delay"}, {10095, "kVRegTimeCodeCh7Delay"}, {10096, "kVRegTimeCodeIn7Delay"},
    {10097, "kVRegTimeCodeCh8Delay"}, {10098, "kVRegTimeCodeIn8Delay"}, {10100, "kVRegDebug1"},
    {10101, "kVRegDebugLastFormat"}, {10102, "kVRegDebugIPConfigTimeMS"}, {10120, "kVRegDisplayReferenceSelect"},
    {10121, "kVRegVANCMode"}, {10122, "kVRegDualStreamTransportType"}, {10123, "kVRegDSKMode"},
    {10124, "kVRegIsoConvertEnable"}, {10125, "kVRegDSKAudioMode"}, {10126, "kVRegDSKForegroundMode"},
    {10127, "kVRegDSKForegroundFade"}, {10128, "kVRegCaptureReferenceSelect"}, {10130, "kVRegUnfilterAnc"},
    {10131, "kVRegSDIOutput1RGBRange"}, {10132, "kVRegSDIInput1FormatSelect"}, {10133, "kVRegSDIInput2FormatSelect"},
    {10134, "kVRegSDIInput1RGBRange"}, {10135, "kVRegSDIInput2RGBRange"}, {10136, "kVRegSDIInput1Stereo3DMode"},
    {10137, "kVRegSDIInput2Stereo3DMode"}, {10138, "kVRegFrameBuffer1RGBRange"},
    {10139, "kVRegFrameBuffer1Stereo3DMode"}, {10140, "kVRegHDMIInRgbRange"}, {10141, "kVRegHDMIOutRgbRange"},
    {10142, "kVRegAnalogInBlackLevel"}, {10143, "kVRegAnalogInputType"}, {10144, "kVRegHDMIOutColorSpaceModeCtrl"},
    {10145, "kVRegHDMIOutProtocolMode"}, {10146, "kVRegHDMIOutStereoSelect"},
    {10147, "kVRegHDMIOutStereoCodecSelect"}, {10148, "kVRegHdmiOutSubSample"},
    {10149, "kVRegSDIInput1ColorSpaceMode"}, {10150, "kVRegSDIInput2ColorSpaceMode"},
    {10151, "kVRegSDIOutput2RGBRange"}, {10152, "kVRegSDIOutput1Stereo3DMode"},
    {10153, "kVRegSDIOutput2Stereo3DMode"}, {10154, "kVRegFrameBuffer2RGBRange"},
    {10155, "kVRegFrameBuffer2Stereo3DMode"}, {10156, "kVRegAudioGainDisable"}, {10157, "kVRegLTCOnRefInSelect"},
    {10158, "kVRegActiveVideoOutFilter"}, {10159, "kVRegAudioInputMapSelect"}, {10160, "kVRegAudioInputDelay"},
    {10161, "kVRegDSKGraphicFileIndex"}, {10162, "kVRegTimecodeBurnInMode"}, {10163, "kVRegUseQTTimecode"},
    {10164, "kVRegAvailable164"}, {10165, "kVRegRP188SourceSelect"}, {10166, "kVRegQTCodecModeDebug"},
    {10167, "kVRegHDMIOutColorSpaceModeStatus"}, {10168, "kVRegDeviceOnline"}, {10169, "kVRegIsDefaultDevice"},
    {10170, "kVRegDesktopFrameBufferStatus"}, {10171, "kVRegSDIOutput1ColorSpaceMode"},
    {10172, "kVRegSDIOutput2ColorSpaceMode"}, {10173, "kVRegAudioOutputDelay"}, {10174, "kVRegTimelapseEnable"},
    {10175, "kVRegTimelapseCaptureValue"}, {10176, "kVRegTimelapseCaptureUnits"},
    {10177, "kVRegTimelapseIntervalValue"}, {10178, "kVRegTimelapseIntervalUnits"}, {10179, "kVRegSDIOutConfig"},
    {10180, "kVRegAnalogInStandard"}, {10181, "kVRegOutputTimecodeOffset"}, {10182, "kVRegOutputTimecodeType"},
    {10183, "kVRegQuicktimeUsingBoard"}, {10184, "kVRegApplicationPID"}, {10185, "kVRegApplicationCode"},
    {10186, "kVRegReleaseApplication"}, {10187, "kVRegForceApplicationPID"}, {10188, "kVRegForceApplicationCode"},
    {10189, "kVRegIpConfigStreamRefresh"}, {10190, "kVRegSDIInConfig"}, {10191, "kVRegInputChangedCount"},
    {10192, "kVReg8kOutputTransportSelection"}, {10193, "kVRegAnalogIoSelect"},
    {10200, "kVRegProcAmpSDRegsInitialized"}, {10201, "kVRegProcAmpStandardDefBrightness"},
    {10202, "kVRegProcAmpStandardDefContrast"}, {10203, "kVRegProcAmpStandardDefSaturation"},
    {10204, "kVRegProcAmpStandardDefHue"}, {10205, "kVRegProcAmpStandardDefCbOffset"},
    {10206, "kVRegProcAmpStandardDefCrOffset"}, {10207, "kVRegProcAmpEndStandardDefRange"},
    {10220, "kVRegProcAmpHDRegsInitialized"}, {10221, "kVRegProcAmpHighDefBrightness"},
    {10222, "kVRegProcAmpHighDefContrast"}, {10223, "kVRegProcAmpHighDefSaturationCb"},
    {10224, "kVRegProcAmpHighDefSaturationCr"}, {10225, "kVRegProcAmpHighDefHue"},
    {10226, "kVRegProcAmpHighDefCbOffset"}, {10227, "kVRegProcAmpHighDefCrOffset"},
    {10228, "kVRegProcAmpEndHighDefRange"}, {10240, "kVRegChannel1UserBufferLevel"},
    {10241, "kVRegChannel2UserBufferLevel"}, {10242, "kVRegInput1UserBufferLevel"},
    {10243, "kVRegInput2UserBufferLevel"}, {10260, "kVRegProgressivePicture"}, {10261, "kVRegLUT2Type"},
    {10262, "kVRegLUT3Type"}, {10263, "kVRegLUT4Type"}, {10264, "kVRegDigitalOutput3Select"},
    {10265, "kVRegDigitalOutput4Select"}, {10266, "kVRegHDMIOutputSelect"}, {10267, "kVRegRGBRangeConverterLUTType"},
    {10268, "kVRegTestPatternChoice"}, {10269, "kVRegTestPatternFormat"}, {10270, "kVRegEveryFrameTaskFilter"},
    {10271, "kVRegDefaultInput"}, {10272, "kVRegDefaultVideoOutMode"}, {10273, "kVRegDefaultVideoFormat"},
    {10274, "kVRegDigitalOutput5Select"}, {10275, "kVRegLUT5Type"}, {10300, "kVRegMacUserModeDebugLevel"},
    {10301, "kVRegMacKernelModeDebugLevel"}, {10302, "kVRegMacUserModePingLevel"},
    {10303, "kVRegMacKernelModePingLevel"}, {10304, "kVRegLatencyTimerValue"}, {10306, "kVRegAudioInputSelect"},
    {10307, "kVRegSerialSuspended"}, {10308, "kVRegXilinxProgramming"}, {10309, "kVRegETTDiagLastSerialTimestamp"},
    {10310, "kVRegETTDiagLastSerialTimecode"}, {10311, "kVRegStartupStatusFlags"}, {10312, "kVRegRGBRangeMode"},
    {10313, "kVRegEnableQueuedDMAs"}, {10320, "kVRegBA0MemorySize"}, {10321, "kVRegBA1MemorySize"},
    {10322, "kVRegBA4MemorySize"}, {10323, "kVRegNumDmaDriverBuffers"},
    {10324, "kVRegDMADriverBufferPhysicalAddress"}, {10325, "kVRegBA2MemorySize"},
    {10326, "kVRegAcquireLinuxReferenceCount"}, {10327, "kVRegReleaseLinuxReferenceCount"},
    {10340, "kVRegAdvancedIndexing"}, {10341, "kVRegTimeStampLastInput3VerticalLo"},
    {10342, "kVRegTimeStampLastInput3VerticalHi"}, {10343, "kVRegTimeStampLastInput4VerticalLo"},
    {10344, "kVRegTimeStampLastInput4VerticalHi"}, {10345, "kVRegTimeStampLastInput5VerticalLo"},
    {10346, "kVRegTimeStampLastInput5VerticalHi"}, {10347, "kVRegTimeStampLastInput6VerticalLo"},
    {10348, "kVRegTimeStampLastInput6VerticalHi"}, {10349, "kVRegTimeStampLastInput7VerticalLo"},
    {10350, "kVRegTimeStampLastInput7VerticalHi"}, {10351, "kVRegTimeStampLastInput8VerticalLo"},
    {10352, "kVRegTimeStampLastInput8VerticalHi"}, {10353, "kVRegTimeStampLastOutput2VerticalLo"},
    {10354, "kVRegTimeStampLastOutput2VerticalHi"}, {10355, "kVRegTimeStampLastOutput3VerticalLo"},
    {10356, "kVRegTimeStampLastOutput3VerticalHi"}, {10357, "kVRegTimeStampLastOutput4VerticalLo"},
    {10358, "kVRegTimeStampLastOutput4VerticalHi"}, {10359, "kVRegTimeStampLastOutput5VerticalLo"},
    {10360, "kVRegTimeStampLastOutput5VerticalHi"}, {10361, "kVRegTimeStampLastOutput6VerticalLo"},
    {10362, "kVRegTimeStampLastOutput6VerticalHi"}, {10363, "kVRegTimeStampLastOutput7VerticalLo"},
    {10364, "kVRegTimeStampLastOutput7VerticalHi"}, {10365, "kVRegTimeStampLastOutput8VerticalLo"},
    {10366, "kVRegResetCycleCount"}, {10367, "kVRegUseProgressive"}, {10368, "kVRegFlashSize"},
    {10369, "kVRegFlashStatus"}, {10370, "kVRegFlashState"}, {10371, "kVRegPCIDeviceID"},
    {10372, "kVRegUartRxFifoSize"}, {10373, "kVRegEFTNeedsUpdating"}, {10374, "kVRegSuspendSystemAudio"},
    {10375, "kVRegAcquireReferenceCounter"}, {10376, "kVRegTimeStampLastOutput8VerticalHi"},
    {10377, "kVRegFramesPerVertical"}, {10378, "kVRegServicesInitialized"}, {10379, "kVRegFrameBufferGangCount"},
    {10380, "kVRegChannelCrosspointFirst"}, {10387, "kVRegChannelCrosspointLast"}, {10389, "kVRegMonAncField1Offset"},
    {10390, "kVRegMonAncField2Offset"}, {10391, "kVRegFollowInputFormat"}, {10392, "kVRegAncField1Offset"},
    {10393, "kVRegAncField2Offset"}, {10394, "kVRegAgentCheck"}, {10396, "kVReg4kOutputTransportSelection"},
    {10397, "kVRegCustomAncInputSelect"}, {10398, "kVRegUseThermostat"}, {10399, "kVRegThermalSamplingRate"},
    {10400, "kVRegFanSpeed"}, {10401, "kVRegVideoFormatCh1"}, {10402, "kVRegVideoFormatCh2"},
    {10403, "kVRegVideoFormatCh3"}, {10404, "kVRegVideoFormatCh4"}, {10405, "kVRegVideoFormatCh5"},
    {10406, "kVRegVideoFormatCh6"}, {10407, "kVRegVideoFormatCh7"}, {10408, "kVRegVideoFormatCh8"},
    {10409, "kVRegIPAddrEth0"}, {10410, "kVRegSubnetEth0"}, {10411, "kVRegGatewayEth0"}, {10412, "kVRegIPAddrEth1"},
    {10413, "kVRegSubnetEth1"}, {10414, "kVRegGatewayEth1"}, {10415, "kVRegRxcEnable1"},
    {10416, "kVRegRxcSfp1RxMatch1"}, {10417, "kVRegRxcSfp1SourceIp1"}, {10418, "kVRegRxcSfp1DestIp1"},
    {10419, "kVRegRxcSfp1SourcePort1"}, {10420, "kVRegRxcSfp1DestPort1"}, {10421, "kVRegRxcSfp1Vlan1"},
    {10422, "kVRegRxcSfp2RxMatch1"}, {10423, "kVRegRxcSfp2SourceIp1"}, {10424, "kVRegRxcSfp2DestIp1"},
    {10425, "kVRegRxcSfp2SourcePort1"}, {10426, "kVRegRxcSfp2DestPort1"}, {10427, "kVRegRxcSfp2Vlan1"},
    {10428, "kVRegRxcSsrc1"}, {10429, "kVRegRxcPlayoutDelay1"}, {10430, "kVRegRxcEnable2"},
    {10431, "kVRegRxcSfp1RxMatch2"}, {10432, "kVRegRxcSfp1SourceIp2"}, {10433, "kVRegRxcSfp1DestIp2"},
    {10434, "kVRegRxcSfp1SourcePort2"}, {10435, "kVRegRxcSfp1DestPort2"}, {10436, "kVRegRxcSfp1Vlan2"},
    {10437, "kVRegRxcSfp2RxMatch2"}, {10438, "kVRegRxcSfp2SourceIp2"}, {10439, "kVRegRxcSfp2DestIp2"},
    {10440, "kVRegRxcSfp2SourcePort2"}, {10441, "kVRegRxcSfp2DestPort2"}, {10442, "kVRegRxcSfp2Vlan2"},
    {10443, "kVRegRxcSsrc2"}, {10444, "kVRegRxcPlayoutDelay2"}, {10445, "kVRegTxcEnable3"},
    {10446, "kVRegTxcSfp1LocalPort3"}, {10447, "kVRegTxcSfp1RemoteIp3"}, {10448, "kVRegTxcSfp1RemotePort3"},
    {10449, "kVRegTxcSfp2LocalPort3"}, {10450, "kVRegTxcSfp2RemoteIp3"}, {10451, "kVRegTxcSfp2RemotePort3"},
    {10452, "kVRegTxcEnable4"}, {10453, "kVRegTxcSfp1LocalPort4"}, {10454, "kVRegTxcSfp1RemoteIp4"},
    {10455, "kVRegTxcSfp1RemotePort4"}, {10456, "kVRegTxcSfp2LocalPort4"}, {10457, "kVRegTxcSfp2RemoteIp4"},
    {10458, "kVRegTxcSfp2RemotePort4"}, {10459, "kVRegMailBoxAcquire"}, {10460, "kVRegMailBoxRelease"},
    {10461, "kVRegMailBoxAbort"}, {10462, "kVRegMailBoxTimeoutNS"}, {10463, "kVRegRxc_2DecodeSelectionMode1"},
    {10464, "kVRegRxc_2DecodeProgramNumber1"}, {10465, "kVRegRxc_2DecodeProgramPID1"},
    {10466, "kVRegRxc_2DecodeAudioNumber1"}, {10467, "kVRegRxc_2DecodeSelectionMode2"},
    {10468, "kVRegRxc_2DecodeProgramNumber2"}, {10469, "kVRegRxc_2DecodeProgramPID2"},
    {10470, "kVRegRxc_2DecodeAudioNumber2"}, {10471, "kVRegTxc_2EncodeVideoFormat1"},
    {10472, "kVRegTxc_2EncodeUllMode1"}, {10473, "kVRegTxc_2EncodeBitDepth1"},
    {10474, "kVRegTxc_2EncodeChromaSubSamp1"}, {10475, "kVRegTxc_2EncodeMbps1"},
    {10476, "kVRegTxc_2EncodeAudioChannels1"}, {10477, "kVRegTxc_2EncodeStreamType1"},
    {10478, "kVRegTxc_2EncodeProgramPid1"}, {10479, "kVRegTxc_2EncodeVideoPid1"}, {10480, "kVRegTxc_2EncodePcrPid1"},
    {10481, "kVRegTxc_2EncodeAudio1Pid1"}, {10482, "kVRegTxc_2EncodeVideoFormat2"},
    {10483, "kVRegTxc_2EncodeUllMode2"}, {10484, "kVRegTxc_2EncodeBitDepth2"},
    {10485, "kVRegTxc_2EncodeChromaSubSamp2"}, {10486, "kVRegTxc_2EncodeMbps2"},
    {10487, "kVRegTxc_2EncodeAudioChannels2"}, {10488, "kVRegTxc_2EncodeStreamType2"},
    {10489, "kVRegTxc_2EncodeProgramPid2"}, {10490, "kVRegTxc_2EncodeVideoPid2"}, {10491, "kVRegTxc_2EncodePcrPid2"},
    {10492, "kVRegTxc_2EncodeAudio1Pid2"}, {10493, "kVReg2022_7Enable"}, {10494, "kVReg2022_7NetworkPathDiff"},
    {10495, "kVRegOVIPRxCfgError"}, {10496, "kVRegOVIPTxCfgError"}, {10497, "kVRegOVIPEncCfgError"},
    {10498, "kVRegOVIPDecCfgError"}, {10499, "kVRegOVIPNetCfgError"}, {10500, "kVRegUseHDMI420Mode"},
    {10502, "kVRegUserDefinedDBB"}, {10503, "kVRegHDMIOutAudioChannels"}, {10505, "kVRegZeroHostAncPostCapture"},
    {10506, "kVRegZeroDeviceAncPostCapture"}, {10507, "kVRegAudioMonitorChannelSelect"},
    {10508, "kVRegAudioMixerOverrideState"}, {10509, "kVRegAudioMixerSourceMainEnable"},
    {10510, "kVRegAudioMixerSourceAux1Enable"}, {10511, "kVRegAudioMixerSourceAux2Enable"},
    {10512, "kVRegAudioMixerSourceMainGain"}, {10513, "kVRegAudioMixerSourceAux1Gain"},
    {10514, "kVRegAudioMixerSourceAux2Gain"}, {10515, "kVRegAudioCapMixerSourceMainEnable"},
    {10516, "kVRegAudioCapMixerSourceAux1Enable"}, {10517, "kVRegAudioCapMixerSourceAux2Enable"},
    {10518, "kVRegAudioCapMixerSourceMainGain"}, {10519, "kVRegAudioCapMixerSourceAux1Gain"},
    {10520, "kVRegAudioCapMixerSourceAux2Gain"}, {10521, "kVRegSwizzle4kInput"}, {10522, "kVRegSwizzle4kOutput"},
    {10523, "kVRegAnalogAudioIOConfiguration"}, {10524, "kVRegHdmiHdrOutChanged"}, {10525, "kVRegDisableAutoVPID"},
    {10526, "kVRegEnableBT2020"}, {10527, "kVRegHdmiHdrOutMode"}, {10528, "kVRegServicesForceInit"},
    {10529, "kVRegServicesModeFinal"}, {10530, "kVRegQRX4VPIDTransferCharacteristics1"},
    {10531, "kVRegQRX4VPIDColorimetry1"}, {10532, "kVRegQRX4VPIDLuminance1"},
    {10533, "kVRegQRX4VPIDTransferCharacteristics2"}, {10534, "kVRegQRX4VPIDColorimetry2"},
    {10535, "kVRegQRX4VPIDLuminance2"}, {10536, "kVRegQRX4VPIDTransferCharacteristics3"},
    {10537, "kVRegQRX4VPIDColorimetry3"}, {10538, "kVRegQRX4VPIDLuminance3"},
    {10539, "kVRegQRX4VPIDTransferCharacteristics4"}, {10540, "kVRegQRX4VPIDColorimetry4"},
    {10541, "kVRegQRX4VPIDLuminance4"}, {10542, "kVRegQRX4VPIDTransferCharacteristics5"},
    {10543, "kVRegQRX4VPIDColorimetry5"}, {10544, "kVRegQRX4VPIDLuminance5"},
    {10545, "kVRegQRX4VPIDTransferCharacteristics6"}, {10546, "kVRegQRX4VPIDColorimetry6"},
    {10547, "kVRegQRX4VPIDLuminance6"}, {10548, "kVRegQRX4VPIDTransferCharacteristics7"},
    {10549, "kVRegQRX4VPIDColorimetry7"}, {10550, "kVRegQRX4VPIDLuminance7"},
    {10551, "kVRegQRX4VPIDTransferCharacteristics8"}, {10552, "kVRegQRX4VPIDColorimetry8"},
    {10553, "kVRegQRX4VPIDLuminance8"}, {10554, "kVRegUserColorimetry"}, {10555, "kVRegUserTransfer"},
    {10556, "kVRegUserLuminance"}, {10557, "kVRegHdrColorimetryCh1"}, {10558, "kVRegHdrTransferCh1"},
    {10559, "kVRegHdrLuminanceCh1"}, {10560, "kVRegHdrGreenXCh1"}, {10561, "kVRegHdrGreenYCh1"},
    {10562, "kVRegHdrBlueXCh1"}, {10563, "kVRegHdrBlueYCh1"}, {10564, "kVRegHdrRedXCh1"}, {10565, "kVRegHdrRedYCh1"},
    {10566, "kVRegHdrWhiteXCh1"}, {10567, "kVRegHdrWhiteYCh1"}, {10568, "kVRegHdrMasterLumMaxCh1"},
    {10569, "kVRegHdrMasterLumMinCh1"}, {10570, "kVRegHdrMaxCLLCh1"}, {10571, "kVRegHdrMaxFALLCh1"},
    {10572, "kVRegHDROverrideState"}, {10573, "kVRegPCIMaxReadRequestSize"}, {10574, "kVRegUserInColorimetry"},
    {10575, "kVRegUserInTransfer"}, {10576, "kVRegUserInLuminance"}, {10577, "kVRegHdrInColorimetryCh1"},
    {10578, "kVRegHdrInTransferCh1"}, {10579, "kVRegHdrInLuminanceCh1"}, {10580, "kVRegHdrInGreenXCh1"},
    {10581, "kVRegHdrInGreenYCh1"}, {10582, "kVRegHdrInBlueXCh1"}, {10583, "kVRegHdrInBlueYCh1"},
    {10584, "kVRegHdrInRedXCh1"}, {10585, "kVRegHdrInRedYCh1"}, {10586, "kVRegHdrInWhiteXCh1"},
    {10587, "kVRegHdrInWhiteYCh1"}, {10588, "kVRegHdrInMasterLumMaxCh1"}, {10589, "kVRegHdrInMasterLumMinCh1"},
    {10590, "kVRegHdrInMaxCLLCh1"}, {10591, "kVRegHdrInMaxFALLCh1"}, {10592, "kVRegHDRInOverrideState"},
    {10593, "kVRegQRX4VPIDRGBRange1"}, {10594, "kVRegQRX4VPIDRGBRange2"}, {10595, "kVRegQRX4VPIDRGBRange3"},
    {10596, "kVRegQRX4VPIDRGBRange4"}, {10597, "kVRegQRX4VPIDRGBRange5"}, {10598, "kVRegQRX4VPIDRGBRange6"},
    {10599, "kVRegQRX4VPIDRGBRange7"}, {10600, "kVRegQRX4VPIDRGBRange8"}, {10601, "kVRegRotaryGainOverrideEnable"},
    {10602, "kVRegAudioMixerOutputGain"}, {10603, "kVRegAudioHeadphoneGain"}, {10604, "kVRegAudioMixerOutputEnable"},
    {10605, "kVRegAudioHeadphoneEnable"}, {10606, "kVRegAudioEncoderOutputEnable"},
    {10607, "kVRegAudioEncoderHeadphoneEnable"}, {10608, "kVRegDmaTransferRateC2H1"},
    {10609, "kVRegDmaHardwareRateC2H1"}, {10610, "kVRegDmaTransferRateH2C1"}, {10611, "kVRegDmaHardwareRateH2C1"},
    {10612, "kVRegDmaTransferRateC2H2"}, {10613, "kVRegDmaHardwareRateC2H2"}, {10614, "kVRegDmaTransferRateH2C2"},
    {10615, "kVRegDmaHardwareRateH2C2"}, {10616, "kVRegDmaTransferRateC2H3"}, {10617, "kVRegDmaHardwareRateC2H3"},
    {10618, "kVRegDmaTransferRateH2C3"}, {10619, "kVRegDmaHardwareRateH2C3"}, {10620, "kVRegDmaTransferRateC2H4"},
    {10621, "kVRegDmaHardwareRateC2H4"}, {10622, "kVRegDmaTransferRateH2C4"}, {10623, "kVRegDmaHardwareRateH2C4"},
    {10624, "kVRegHDMIInAviInfo1"}, {10625, "kVRegHDMIInDrmInfo1"}, {10626, "kVRegHDMIInDrmGreenPrimary1"},
    {10627, "kVRegHDMIInDrmBluePrimary1"}, {10628, "kVRegHDMIInDrmRedPrimary1"}, {10629, "kVRegHDMIInDrmWhitePoint1"},
    {10630, "kVRegHDMIInDrmMasteringLuminence1"}, {10631, "kVRegHDMIInDrmLightLevel1"},
    {10632, "kVRegHDMIInAviInfo2"}, {10633, "kVRegHDMIInDrmInfo2"}, {10634, "kVRegHDMIInDrmGreenPrimary2"},
    {10635, "kVRegHDMIInDrmBluePrimary2"}, {10636, "kVRegHDMIInDrmRedPrimary2"}, {10637, "kVRegHDMIInDrmWhitePoint2"},
    {10638, "kVRegHDMIInDrmMasteringLuminence2"}, {10639, "kVRegHDMIInDrmLightLevel2"},
    {10640, "kVRegBaseFirmwareDeviceID"}, {10641, "kVRegHDMIOutStatus1"}, {10642, "kVRegAudioOutputToneSelect"},
    {10643, "kVRegDynFirmwareUpdateCounts"}, {10644, "kVRegLastVYX"}, {10645, "kVRegFirstOEM"},
};

// Stands in for a decoder in the constant table. The decoder objects are members of a
// RegisterExpert, so their addresses exist only once there is an object; decoderOf turns each
// value into such an address during setup. The decoder of 10000 has no value here because that
// register is added directly and does not go through the table.
enum class VDec { Base, DriverType, FourCC, DMAXferRate, BoardID, HDMIOutputStatus, DynFWUpdateCounts };

// Registers with more than a name: a span, its decoder, access and classes.
// kChannelOfThree stands for the channel of three registers a channel.
const char kChannelOfThree[] = "<channel of three>";
// Describes a run of neighbouring registers that share everything except their names. A row takes
// effect only through numbers that also appear in kNamedVirtualRegisters, since the lookup starts
// from a name; a row over an unnamed number would do nothing.
struct VirtualRow {
    // Also the base for the channel calculation: where a row uses kChannelOfThree, this must be
    // the first register of the first channel, or all the channels after it shift.
    uint32_t first;
    // Inclusive, so a row for a single register repeats the same number in both fields, as 10010
    // does.
    uint32_t last;
    // Base selects the default decoder, the same one the sweep offers to numbers without a row.
    // Such a row is there for its classes rather than for its decoding.
    VDec decoder;
    // Passed unchanged to AddRegister. The rows give read-write except for the transfer-rate span
    // 10608 to 10623, which gives read-only.
    uint32_t access;
    // Unused places are null, because an initializer with fewer than three entries, or an empty
    // one, zero-fills the rest. The class for the virtual range is not listed here, since the
    // sweep adds it to each number after 10000; a row names only what comes on top of that.
    const char* classes[3];
};
// Rows are grouped roughly by class and not sorted by number. That is harmless because no two
// spans overlap, so a number matches one row at most and the order cannot change the outcome. Keep
// the spans disjoint when adding a row: the search stops at the first match, and a second row over
// the same number would be ignored. Where classes alternate, the spans shrink to single numbers:
// 10601, 10603, 10605 and 10607 have Audio alone, while 10602, 10604 and 10606 have Audio and
// Output.
const VirtualRow kVirtualRows[] = {
    {10010, 10010, VDec::DriverType, RegisterReadWrite, {}},
    {10185, 10185, VDec::FourCC, RegisterReadWrite, {}},
    {10392, 10393, VDec::Base, RegisterReadWrite, {kRegClass_Anc}},
    {10397, 10397, VDec::Base, RegisterReadWrite, {kRegClass_Anc}},
    {10505, 10506, VDec::Base, RegisterReadWrite, {kRegClass_Anc}},
    {10409, 10414, VDec::Base, RegisterReadWrite, {kRegClass_IP}},
    {10459, 10462, VDec::Base, RegisterReadWrite, {kRegClass_IP}},
    {10493, 10494, VDec::Base, RegisterReadWrite, {kRegClass_IP}},
    {10415, 10444, VDec::Base, RegisterReadWrite, {kRegClass_IP, kRegClass_Input}},
    {10463, 10470, VDec::Base, RegisterReadWrite, {kRegClass_IP, kRegClass_Input}},
    {10445, 10458, VDec::Base, RegisterReadWrite, {kRegClass_IP, kRegClass_Output}},
    {10471, 10492, VDec::Base, RegisterReadWrite, {kRegClass_IP, kRegClass_Output}},
    {10500, 10500, VDec::Base, RegisterReadWrite, {kRegClass_HDMI}},
    {10503, 10503, VDec::Base, RegisterReadWrite, {kRegClass_Audio, kRegClass_HDMI}},
    {10507, 10520, VDec::Base, RegisterReadWrite, {kRegClass_Audio}},
    {10523, 10523, VDec::Base, RegisterReadWrite, {kRegClass_Audio}},
    {10601, 10601, VDec::Base, RegisterReadWrite, {kRegClass_Audio}},
    {10603, 10603, VDec::Base, RegisterReadWrite, {kRegClass_Audio}},
    {10605, 10605, VDec::Base, RegisterReadWrite, {kRegClass_Audio}},
    {10607, 10607, VDec::Base, RegisterReadWrite, {kRegClass_Audio}},
    {10530, 10553, VDec::Base, RegisterReadWrite, {kRegClass_HDR, kRegClass_VPID, kChannelOfThree}},
    {10554, 10572, VDec::Base, RegisterReadWrite, {kRegClass_HDR}},
    {10573, 10573, VDec::Base, RegisterReadWrite, {kRegClass_DMA}},
    {10574, 10592, VDec::Base, RegisterReadWrite, {kRegClass_HDR, kRegClass_Input}},
    {10593, 10600, VDec::Base, RegisterReadWrite, {kRegClass_VPID}},
    {10602, 10602, VDec::Base, RegisterReadWrite, {kRegClass_Audio, kRegClass_Output}},
    {10604, 10604, VDec::Base, RegisterReadWrite, {kRegClass_Audio, kRegClass_Output}},
    {10606, 10606, VDec::Base, RegisterReadWrite, {kRegClass_Audio, kRegClass_Output}},
    {10642, 10642, VDec::Base, RegisterReadWrite, {kRegClass_Audio, kRegClass_Output}},
    {10608, 10623, VDec::DMAXferRate, RegisterReadOnly, {kRegClass_DMA}},
    {10624, 10625, VDec::Base, RegisterReadWrite, {kRegClass_HDMI, kRegClass_Input}},
    {10632, 10632, VDec::Base, RegisterReadWrite, {kRegClass_HDMI, kRegClass_Input}},
    // 10625's twin 10633 carries HDR, 10625 itself does not.
    {10626, 10631, VDec::Base, RegisterReadWrite, {kRegClass_HDMI, kRegClass_Input, kRegClass_HDR}},
    {10633, 10639, VDec::Base, RegisterReadWrite, {kRegClass_HDMI, kRegClass_Input, kRegClass_HDR}},
    {10640, 10640, VDec::BoardID, RegisterReadWrite, {}},
    {10641, 10641, VDec::HDMIOutputStatus, RegisterReadWrite, {kRegClass_HDMI, kRegClass_Output}},
    {10643, 10643, VDec::DynFWUpdateCounts, RegisterReadWrite, {}},
};

// Walks the rows from the top and returns the first whose inclusive span holds the number. For
// 10420 the earlier rows fail, and 10415 to 10444 matches, giving the IP and Input classes. The
// pointer refers to the constant table, so it stays valid and the caller must not free it.
const VirtualRow* RowOf(uint32_t reg) {
    for (const VirtualRow& row : kVirtualRows)
        if (reg >= row.first && reg <= row.last)
            return &row;
    // An ordinary result, not an error: many named registers, such as 10050, have nothing beyond a
    // name. The caller has to test for it before reading the row.
    return nullptr;
}

}  // namespace

// Works in a fixed order: 10000, the other named registers, the sweep, then the extra class pairs.
// Moving the sweep forward would let an offset name such as VIRTUALREG_START+10 reach register
// 10010 before its real name does.
void RegisterExpert::SetupVirtualRegisters() {
    // Held until the method returns, so the calls below, including those made inside the lambdas,
    // all run under a single hold of mLock.
    VYXAutoLock lock(&mLock);
    // Added by hand because it needs a decoder that VDec does not offer, and with its range class
    // given here because the sweep starts one number later. The name is taken by position, so the
    // entry for 10000 must stay first in the table.
    AddRegister(kVirtualFirst, kNamedVirtualRegisters[0].name, &mDecodeDriverVersion, RegisterReadWrite,
                kRegClass_Virtual);

    // Captures this because the results are addresses of decoder members in this very object, not
    // of copies. The return value is never null: each path ends in the address of a member.
    auto decoderOf = [this](VDec d) -> const Decoder* {
        // There is no default label, so a compiler that checks switches over enums can report a
        // newly added VDec value that has no case. Without a case, such a value would quietly end
        // up with the default decoder.
        switch (d) {
        case VDec::DriverType:
            return &mDecodeDriverType;
        // Used by one row, register 10185.
        case VDec::FourCC:
            return &mDecodeFourCC;
        // One decoder serves all sixteen registers from 10608 to 10623, so the row does not tell
        // transfer rates from hardware rates, nor one direction from the other; the names do that.
        case VDec::DMAXferRate:
            return &mDecodeDMAXferRate;
        case VDec::BoardID:
            return &mDecodeBoardID;
        case VDec::HDMIOutputStatus:
            return &mDecodeHDMIOutputStatus;
        case VDec::DynFWUpdateCounts:
            return &mDecodeDynFWUpdateCounts;
        // Leaves the switch to share the return below it, which also gives a value for anything
        // the cases do not cover.
        case VDec::Base:
            break;
        }
        return &mDefaultDecoder;
    };
    // Turns one named entry into registration calls, by way of RowOf and decoderOf. Capturing by
    // reference is fine here because the lambda is used only inside this method, while the locals
    // it refers to are still alive.
    auto define = [&](const VirtualName& named) {
        const VirtualRow* row = RowOf(named.reg);
        // With no row, only the name is recorded. Decoder, access and the range class are left for
        // the sweep, which reaches the same number later; 10050 takes this path.
        if (!row) {
            AddRegisterName(named.reg, named.name);
            return;
        }
        // Starts as three empty strings, so places that are null in the row stay empty and are
        // still passed on. Building a std::string from the null pointer itself would be undefined
        // behaviour, which is why the loop tests each place first.
        std::string classes[3];
        // The marker is recognised by address, not by its text, so a row must use kChannelOfThree
        // itself; another string with the same characters would be taken as a plain class name.
        // For a marked place the offset from the row's start, divided by three and rounded down,
        // is the channel index. Register 10541 gives 11 / 3 = 3, matching the 4 in its name, and
        // the last one, 10553, gives 23 / 3 = 7. ChannelRegClasses therefore needs at least eight
        // entries. The subtraction cannot wrap, because RowOf has already ensured that the number
        // is not below the row's start.
        for (size_t i = 0; i < 3; ++i)
            if (row->classes[i] == kChannelOfThree)
                classes[i] = ChannelRegClasses[(named.reg - row->first) / 3];
            else if (row->classes[i])
                classes[i] = row->classes[i];
        AddRegister(named.reg, named.name, decoderOf(row->decoder), row->access, classes[0], classes[1], classes[2]);
    };
    // 10002 goes before 10001; each number is named once, so only the class
    // pairs' order shows it.
    define(kNamedVirtualRegisters[2]);
    // Like 10002 before it, 10001 lies in no row, so both calls record just a name.
    define(kNamedVirtualRegisters[1]);
    // Starts at 3 because entries 0, 1 and 2 were dealt with above by position. Inserting an entry
    // among the first three would shift those indices, so one register would be defined out of
    // place or twice; new names belong further down, in ascending order.
    for (size_t i = 3; i < std::size(kNamedVirtualRegisters); ++i)
        define(kNamedVirtualRegisters[i]);

    // Every number but 10000 gets the fill-in name when it has none, the base
    // decoder when it has none, and the class of the range.
    for (uint32_t reg = kVirtualFirst + 1; reg <= kVirtualLast; ++reg) {
        // Runs for named numbers as well, which is why the named pass must already be done. Number
        // 10006 becomes VIRTUALREG_START+6, and everything after the last named entry, from 10646
        // on, gets its name this way.
        AddRegisterName(reg, "VIRTUALREG_START+" + std::to_string(reg - kVirtualFirst));
        // Matters for numbers that went through without a row, or have no name at all; a number
        // with a row was already given a decoder, be it a special one or the default.
        AddRegisterDecoder(reg, &mDefaultDecoder);
        SetRegisterAccess(reg, RegisterReadWrite);
        // Adds the range class beside those a row supplied, so 10500 is filed under both HDMI and
        // Virtual. Register 10000 is not reached here, having received this class in its own call.
        AddRegisterClass(reg, kRegClass_Virtual);
    }

    // These additions come after the sweep, so here they follow the range class. Registers 10389
    // and 10390 have names but no row, which makes this the only place that files them under Anc.
    // The rows for 10642, 10392 and 10393 already name the class given here, so for those three
    // the same pair is passed a second time.
    AddRegisterClass(10642, kRegClass_Audio);
    for (uint32_t reg : {10389u, 10390u, 10392u, 10393u})
        AddRegisterClass(reg, kRegClass_Anc);
}
