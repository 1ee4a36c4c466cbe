#ifndef VYXQRX4_SRC_CARD_QRX4CARD_H
#define VYXQRX4_SRC_CARD_QRX4CARD_H

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "vyxqrx4/src/driver/qrx4registerrecord.h"
#include "vyxqrx4/src/vocab/qrx4channeldefines.h"
#include "vyxqrx4/src/vocab/qrx4cscdefines.h"
#include "vyxqrx4/src/vocab/qrx4routingtypes.h"
#include "vyxqrx4/src/vocab/qrx4rp188value.h"
#include "vyxqrx4/src/vocab/qrx4sdidefines.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"
#include "vyxqrx4/src/vocab/qrx4videoprocdefines.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

class CQRX4RouteSet;
struct QRX4AutoCirculateCommand;
struct QRX4AutoCirculateTransferMessage;
struct QRX4AutoCirculateStatusMessage;
struct QRX4FrameStampMessage;
struct QRX4StreamBufferMessage;
class QRX4ByteBuffer;
class VYXLock;

// Ordered set of audio channel pairs (ascending, no duplicates).
typedef std::set<QRX4AudioChannelPair> QRX4AudioChannelPairs;
// Ordered set of audio systems.
typedef std::set<QRX4AudioSystem> QRX4AudioSystemSet;

// Ordered set of channels (ascending, no duplicates) for the set overloads.
typedef std::set<QRX4Channel> QRX4ChannelSet;

// Records of the device-information, HDMI and input-detection operations.
struct QRX4HDMIOutputStatus;
struct QRX4HDRFloatValues;
struct QRX4HDRRegisterValues;
struct QRX4SDIStatistics;

// The object through which the system talks to one card. Its operations are
// spread over the card, register, audio, routing and firmware sources; this
// header declares them all. Not locked: one thread at a time uses a card,
// except that vertical waits and the event counters may run on any thread.
//
// Every operation returns false on failure and sets out-parameters only on
// success unless its comment gives a first value.
class CQRX4Card : public CQRX4WinDriverInterface {
public:
    // Opens the card named by the specifier text (blanks stripped), or by
    // index when the text is empty. A failed open leaves a closed object:
    // the caller checks IsOpen().
    CQRX4Card(uint16_t deviceIndex, const std::string& deviceSpecifier = std::string());
    // A closed card object.
    CQRX4Card();
    ~CQRX4Card() override;

    // --- Identity (card/qrx4card.cpp) ---
    // "<model> - <index>".
    virtual bool GetDisplayName(std::string& outName);
    // The model's text; its retail form on DEVICE_ID_EV4KPLUS when feature 105 holds.
    virtual bool GetModelName(std::string& outName);
    // Register 21 bits 0-3; 0xFFFF when unreadable.
    virtual uint16_t GetStatusVersion();
    virtual bool GetModelNameText(std::string& outName);
    // "17.1.0.297" (a build type letter in place of the last dot); empty when unreadable.
    virtual bool GetDriverVersionString(std::string& outText);
    // All four 0 and false when kVRegDriverVersion is unreadable or 0.
    virtual bool GetDriverVersionComponents(uint16_t& outMajor, uint16_t& outMinor, uint16_t& outPoint,
                                            uint16_t& outBuild);
    virtual uint64_t GetSerialNumber();
    // False with "INVALID?" when the serial bytes are not printable.
    virtual bool GetSerialNumberString(std::string& outText);
    virtual bool GetPCIDeviceID(uint32_t& outValue);
    // 0 when closed or unreadable.
    virtual uint16_t GetBreakoutBoxType();
    // The object that answers feature queries: the card itself.
    virtual CQRX4DriverInterface** GetFeatureQueryObject() { return &fFeatureQuery; }
    // Model, quoted serial, host and index; empty when closed.
    std::string GetDescription() override;

    // --- Capability queries (card/qrx4cardcapabilities.cpp) ---
    virtual bool IsVideoFormatSupported(uint32_t format);
    virtual bool IsPixelFormatSupported(uint32_t format);
    virtual bool IsWidgetSupported(uint32_t widget);
    virtual bool IsConversionModeSupported(uint32_t mode);
    virtual bool IsSupportedKind16(uint32_t value);
    virtual bool IsInputSourceSupported(uint32_t source);
    virtual bool IsVideoFormatValidFor(QRX4FrameRate rate, QRX4FrameGeometry geometry, QRX4Standard standard);
    virtual uint32_t GetFrameBufferSizeFor(QRX4FrameGeometry geometry, QRX4FrameBufferFormat format);
    virtual uint32_t GetDefaultFrameBufferSize();
    virtual uint32_t GetLastFrameIndexFor(QRX4FrameGeometry geometry, QRX4FrameBufferFormat format);
    virtual uint32_t GetFrameCountLessReserve();
    virtual uint32_t GetLastVideoFrameIndexFor(QRX4FrameGeometry geometry, QRX4FrameBufferFormat format);
    virtual uint32_t GetLastVideoFrameIndex();
    virtual uint32_t GetNumberOfFrames();
    virtual uint32_t GetFrameCountFor(QRX4FrameGeometry geometry, QRX4FrameBufferFormat format);
    virtual bool HasAudioMixer();
    virtual bool IsQmxIVProduct();
    virtual bool IsQmxIVProduct2() { return IsQmxIVProduct(); }
    virtual bool CanStartAudioOnVBI();
    virtual bool HasCrosspointROM();
    virtual bool SetAncFieldOffsetsIfCapable(uint32_t field1Size, uint32_t field2Size);
    // Whole-register reads; false for a null pointer without touching the card.
    virtual bool ReadGlobalControl(uint32_t* outValue);
    virtual bool ReadStatusRegister(uint32_t* outValue);
    virtual bool ReadInputStatusRegister(uint32_t* outValue);
    virtual bool ReadSDIInput3GStatusRegister(uint32_t* outValue);
    virtual bool ReadStatus2Register(uint32_t* outValue);
    virtual bool ReadSDIInput3GStatus2Register(uint32_t* outValue);
    virtual bool ReadInputStatus2Register(uint32_t* outValue);
    virtual bool ReadSDI5678Input3GStatusRegister(uint32_t* outValue);
    virtual bool ReadInput56StatusRegister(uint32_t* outValue);
    virtual bool ReadInput78StatusRegister(uint32_t* outValue);
    virtual bool WriteGlobalControl(uint32_t value);
    virtual bool ReadRegisterBool(uint32_t reg, bool& outFlag, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    virtual bool IsChannelValid(uint32_t channel) { return !IsChannelInvalid(channel); }
    // The whole index counts: 0x10000 is no channel 1.
    virtual bool IsChannelInvalid(uint32_t channel) { return channel > 7; }
    virtual bool IsSDIOutputInvalid(uint32_t output);
    virtual bool IsSDIInputInvalid(uint32_t input);
    virtual bool IsAuxExtractorInvalid(uint32_t index);

    // --- Crosspoint routing (routing/qrx4regroute.cpp). An input's lane is
    // found through the register expert; diagnostics go to the routing unit. ---
    // 255 first; false when the input has no usable lane or the read fails.
    virtual bool GetConnectedOutput(QRX4InputCrosspointID input, QRX4OutputCrosspointID& outOutput);
    // The lowest input the output feeds, -1 when none; always true.
    virtual bool GetConnectedInput(QRX4OutputCrosspointID output, QRX4InputCrosspointID& outInput);
    // False for output 0 or above 254, and when no input takes the output.
    virtual bool GetConnectedInputs(QRX4OutputCrosspointID output, QRX4InputCrosspointSet& outInputs);
    // Output 0 disconnects. With validate, a route the ROM refuses is not
    // written; one the ROM cannot judge is written unchecked.
    virtual bool Connect(QRX4InputCrosspointID input, QRX4OutputCrosspointID output, bool validate = false);
    virtual bool Disconnect(QRX4InputCrosspointID input);
    // The flag stays as the caller set it when the lane cannot be read.
    virtual bool IsConnected(QRX4InputCrosspointID input, bool& outConnected);
    virtual bool IsConnectedTo(QRX4InputCrosspointID input, QRX4OutputCrosspointID output, bool& outConnected);
    // True when the route ROM answered; false without a ROM or for numbers outside it.
    virtual bool CanConnect(QRX4InputCrosspointID input, QRX4OutputCrosspointID output, bool& outLegal);
    // Connects every pair, going on after failures; true when none failed.
    virtual bool ApplySignalRoute(const QRX4ConnectionMap& connections, bool replace = false);
    // The set's register writes as one batch write.
    virtual bool ApplySignalRouter(const CQRX4RouteSet& routes, bool replace = false);
    virtual bool DisconnectInputs(const QRX4InputCrosspointSet& inputs);
    // Writes 0 to every routing register up to the highest register, going
    // on after failures; true when none failed.
    virtual bool ClearRouting();
    // Reads input by input; false only when the device has no widget.
    virtual bool GetRouting(CQRX4RouteSet& outRoutes);
    // One batch read of the select registers; inputs fed by black have no entry.
    virtual bool GetConnections(QRX4ConnectionMap& outConnections);
    // The connections on the paths into the channel's SDI output, nearest
    // first, each input followed once; false only for a channel above 7.
    virtual bool GetRoutingForChannel(QRX4Channel channel, CQRX4RouteSet& outRoutes);
    // Every connection the crosspoint ROM allows, from one read of the ROM
    // (registers/qrx4deviceinfo.cpp); false, empty, without feature 110.
    virtual bool GetPossibleConnections(QRX4PossibleConnectionMap& outConnections);

    // --- Firmware identity (card/qrx4card.cpp) ---
    // "<date> at <time>" for selector 0; "Unavailable" otherwise or on failure.
    virtual bool GetBitfileBuildDateString(std::string& outText, uint32_t bitfileSelector = 0);
    // Register 48 bits 8-15; 0xFFFF when unreadable.
    virtual uint16_t GetFirmwareRevisionNumber();
    virtual bool GetFirmwareRevisionString(std::string& outText);
    virtual bool GetInstalledBitfileInfo(uint32_t& outDesignWord, std::string& outDate, std::string& outTime);
    virtual bool GetBitfileInfoString(std::string& outText, const QRX4BitFileInfo& info);
    virtual bool IsFailSafeBitfileLoaded(bool& outLoaded);
    virtual bool CanForceReload(bool& outCan);
    // Raw serial words, registers 54 and 55; 0 when unreadable.
    virtual uint32_t GetSerialNumberLow();
    virtual uint32_t GetSerialNumberHigh();

    // --- Dynamic partial-bitstream loading (firmware/qrx4dynamicdevice.cpp).
    // The queries answer false, an empty set or DEVICE_ID_NOTFOUND on any
    // failure; the load logs its failure. The bitfiles are the process's,
    // shared by every card, and not locked: callers serialise these calls. ---
    virtual bool IsDynamicDevice();
    virtual bool IsDynamicFirmwareLoaded();
    virtual QRX4DeviceID GetBaseFirmwareDeviceID();
    virtual std::vector<QRX4DeviceID> GetDynamicDeviceList();
    virtual std::set<QRX4DeviceID> GetDynamicDeviceIDs();
    virtual bool CanLoadDynamicDevice(QRX4DeviceID id);
    // Writes the running design's clear bitstream, then id's partial one.
    virtual bool LoadDynamicDevice(QRX4DeviceID id);
    virtual bool AddDynamicBitfile(const std::string& path);
    virtual bool AddDynamicDirectory(const std::string& folder);
    // Register 195: design ID, version, bitfile ID, version from the top byte
    // down; 0 first.
    virtual bool GetRunningFirmwareUserID(uint32_t& outValue);
    // Bit 8 of register 63, on devices that can force a reload.
    virtual bool SetForceReload(bool force);

    // --- Register API (registers/). This group is not complete: the other
    // getters and setters of the register API join it in the same files. ---

    // Register access foundation (registers/qrx4register.cpp).
    // Banked register access: one bank-select request, or when the driver
    // refuses it, a plain write of the bank register then the target access.
    virtual bool BankSelectWriteRegister(const QRX4RegisterRecord& bankSelect, const QRX4RegisterRecord& target);
    // The target's value field gets the register's field value.
    virtual bool BankSelectReadRegister(const QRX4RegisterRecord& bankSelect, QRX4RegisterRecord& inOutTarget);
    // One list-write request, record by record when the driver refuses it;
    // false when the card is closed or any record failed (logged once).
    virtual bool WriteRegisters(const QRX4RegisterRecords& records);
    // The driver's tagged data blocks; the memory stays the caller's.
    virtual bool WriteVirtualData(uint32_t tag, const void* data, uint32_t byteCount);
    virtual bool ReadVirtualData(uint32_t tag, void* outData, uint32_t byteCount);
    // Mailbox lock kept by the driver: granted, released or aborted as a side
    // effect of reading a virtual register. A failed read reports "not granted".
    virtual bool AcquireMailBoxLock();
    virtual bool ReleaseMailBoxLock();
    virtual bool AbortMailBoxLock();
    virtual bool IsMultiRasterChannel(uint32_t channel);
    virtual bool HasMultiRasterWidget();
    // On the breakout-board model: register 13952 bits 0-3 read as zero.
    virtual bool IsBreakoutBoardConnected();
    virtual bool IsIndependentChannelModeActive();
    virtual bool SetIndependentChannelMode(bool enable);
    virtual bool GetIndependentChannelMode(bool& outEnable);

    // --- Video format, frame buffers, quad modes, VANC and output timing
    // (registers/qrx4videoformat.cpp, qrx4framebuffers.cpp, qrx4quadmodes.cpp,
    // qrx4vancoutputtiming.cpp). The format fields of a channel are channel
    // 1's unless independent channel mode is active; the multi-raster channel
    // has fixed answers. ---

    // Writes the format's standard, geometry, rate, link B, format record,
    // frame modes, progressive flag and output timing in that order. Every
    // step runs; false when a write was refused (a device without quad or
    // quad-quad modes refusing those is no failure) or for a 2SI format the
    // device does not list, in which case nothing is written.
    virtual bool SetVideoFormat(QRX4VideoFormat format, bool retail = false, uint32_t channel = 0);
    virtual bool SetVideoFormat(const QRX4ChannelSet& channels, QRX4VideoFormat format, bool retail = false);
    // Composed from standard, geometry, rate, link B and progressive picture,
    // never taken from the format record.
    virtual bool GetVideoFormat(QRX4VideoFormat& outFormat, uint32_t channel = 0);
    // The register holds standards 0-5: larger ones are written as their quarter's.
    virtual bool SetStandard(QRX4Standard standard, uint32_t channel = 0);
    virtual bool GetStandard(QRX4Standard& outStandard, uint32_t channel = 0);
    virtual bool IsProgressiveStandard(bool& outProgressive, uint32_t channel = 0);
    virtual bool IsSDStandard(bool& outSD, uint32_t channel = 0);
    // Also recomputes the cached frame-buffer size and count.
    virtual bool SetFrameGeometry(QRX4FrameGeometry geometry, uint32_t channel = 0);
    // Geometry 20 first.
    virtual bool GetFrameGeometry(QRX4FrameGeometry& outGeometry, uint32_t channel = 0);
    virtual bool SetFrameRate(QRX4FrameRate rate, uint32_t channel = 0);
    // Rate 0 first.
    virtual bool GetFrameRate(QRX4FrameRate& outRate, uint32_t channel = 0);
    virtual bool SetSMPTE372Mode(bool enable, uint32_t channel = 0);
    virtual bool GetSMPTE372Mode(bool& outEnabled, uint32_t channel = 0);
    virtual bool SetProgressivePicture(uint32_t value);
    // 0 when the read fails.
    virtual bool GetProgressivePicture(uint32_t& outValue);
    struct FrameDimensions {
        uint32_t width = 0;
        uint32_t height = 0;
    };
    // The raster of the channel's standard and VANC mode; 0 x 0 on failure.
    virtual FrameDimensions GetActiveFrameDimensions(uint32_t channel = 0);
    virtual bool GetActiveFrameDimensions(FrameDimensions& outDimensions, uint32_t channel);
    // Lines of channel 1's raster; 0 first.
    virtual bool GetNumberActiveLines(uint32_t& outLines);
    // Mode 1: the maker's services run the every-frame tasks.
    virtual bool GetEveryFrameTaskMode(uint32_t& outMode);
    virtual bool SetEveryFrameTaskMode(uint32_t mode);
    virtual bool SetDefaultVideoOutMode(uint32_t mode);
    virtual bool GetDefaultVideoOutMode(uint32_t& outMode);
    virtual bool SetSecondaryVideoFormat(QRX4VideoFormat format);
    virtual bool GetSecondaryVideoFormat(QRX4VideoFormat& outFormat);
    // Sources 8-18 are coded with the extension and PTP bits.
    virtual bool SetReference(QRX4ReferenceSource source, bool keepFramePulse = false);
    virtual bool GetReference(QRX4ReferenceSource& outSource);
    virtual bool SetFramePulseEnable(bool enable);
    virtual bool GetFramePulseEnable(bool& outEnable);
    virtual bool SetFramePulseReference(QRX4ReferenceSource source);
    virtual bool GetFramePulseReference(QRX4ReferenceSource& outSource);
    // 2K, UHD and 4K standards as a plain standard with the 2K x 1080 mode.
    virtual bool SetSDIOutputStandard(uint32_t output, QRX4Standard standard);
    virtual bool SetSDIOutputStandardForOutputs(const QRX4IndexSet& outputs, QRX4Standard standard);
    // Standard 16 first.
    virtual bool GetSDIOutputStandard(uint32_t output, QRX4Standard& outStandard);

    // Frame buffers and channel control. A pixel-format change is logged and
    // recomputes the cached frame-buffer size and count; the three VPID
    // values are written in every case once the old format was read.
    virtual bool SetFrameBufferFormat(uint32_t channel, QRX4FrameBufferFormat format,
                                      uint32_t transferCharacteristics = 0, uint32_t colorimetry = 0,
                                      uint32_t luminance = 0);
    virtual bool SetFrameBufferFormat(const QRX4ChannelSet& channels, QRX4FrameBufferFormat format,
                                      uint32_t transferCharacteristics = 0, uint32_t colorimetry = 0,
                                      uint32_t luminance = 0);
    // Format 1 for the multi-raster channel.
    virtual bool GetFrameBufferFormat(uint32_t channel, QRX4FrameBufferFormat& outFormat);
    // Channel 1's geometry and the channel's format.
    virtual bool GetFrameGeometryAndFormat(uint32_t channel, QRX4FrameGeometry& outGeometry,
                                           QRX4FrameBufferFormat& outFormat);
    // The format of channel 1 or 2 whose frame buffers are larger.
    virtual bool GetLargestFrameBufferFormat(QRX4FrameBufferFormat& outFormat);
    // 1 capture, 0 display.
    virtual bool SetMode(uint32_t channel, uint32_t mode);
    virtual bool SetMode(const QRX4ChannelSet& channels, uint32_t mode);
    virtual bool GetMode(uint32_t channel, uint32_t& outMode);
    virtual bool SetFrameBufferOrientation(uint32_t channel, uint32_t value);
    virtual bool GetFrameBufferOrientation(uint32_t channel, uint32_t& outValue);
    virtual bool SetDRTDisplay(uint32_t channel, uint32_t value);
    virtual bool GetDRTDisplay(uint32_t channel, uint32_t& outValue);
    virtual bool SetDitherFor8BitInputs(uint32_t channel, uint32_t value);
    virtual bool GetDitherFor8BitInputs(uint32_t channel, uint32_t& outValue);
    virtual bool SetChannelControlBit18(uint32_t channel, uint32_t value);
    virtual bool GetChannelControlBit18(uint32_t channel, uint32_t& outValue);
    virtual bool SetChannel1ControlBit5(uint32_t value);
    virtual bool GetChannel1ControlBit5(uint32_t& outValue);
    // Modes 0-7 over bits 17 and 25-26; the getter gives 5 first.
    virtual bool SetFrameBufferConversionMode(uint32_t channel, uint32_t mode);
    virtual bool GetFrameBufferConversionMode(uint32_t channel, uint32_t& outMode);
    virtual bool SetPulldownMode(uint32_t channel, bool enable);
    virtual bool GetPulldownMode(uint32_t channel, bool& outEnable);
    virtual bool SetInputFrame(uint32_t channel, uint32_t frame);
    virtual bool GetInputFrame(uint32_t channel, uint32_t& outFrame);
    // The multi-raster channel has no output frame: 0 and false.
    virtual bool SetOutputFrame(uint32_t channel, uint32_t frame);
    virtual bool GetOutputFrame(uint32_t channel, uint32_t& outFrame);
    // With the wait flag, then waits for one output vertical (its result unused).
    virtual bool SetPCIAccessFrame(uint32_t channel, uint32_t frame, bool waitForVertical = true);
    virtual bool GetPCIAccessFrame(uint32_t channel, uint32_t& outFrame);
    // Swaps the two frames, then waits for one output vertical; each step
    // only after the previous one succeeded.
    virtual bool SwapPCIAccessAndOutputFrames(uint32_t channel);
    virtual bool DisableChannel(uint32_t channel);
    virtual bool EnableChannel(uint32_t channel);
    virtual bool IsChannelEnabled(uint32_t channel, bool& outEnabled);
    virtual bool DisableChannels(const QRX4ChannelSet& channels);
    // Enables the members among the frame stores, and disables the others
    // when asked; only failed enables count.
    virtual bool EnableChannels(const QRX4ChannelSet& channels, bool disableOthers = false);
    virtual bool GetEnabledChannels(QRX4ChannelSet& outChannels);
    virtual bool GetDisabledChannels(QRX4ChannelSet& outChannels);
    // Code 16 first; the size lives in channel 1's control register whatever the channel.
    virtual bool GetFrameBufferSizeCode(uint32_t channel, uint32_t& outCode);
    // The code bits alone, without the override bit or the cache.
    virtual bool SetFrameBufferSizeBits(uint32_t channel, uint32_t code);
    // The code with the override bit, then the cache recomputed.
    virtual bool SetFrameBufferSizeCode(uint32_t code);
    virtual bool IsFrameBufferSizeOverridden();
    // Declines (false, outputs untouched) without the size override.
    virtual bool RefreshFrameBufferSizeAndCount(uint32_t& outSize, uint32_t& outCount);
    virtual bool IsFrameSizeChangeNeededForFormat(QRX4FrameGeometry geometry, QRX4FrameBufferFormat oldFormat,
                                                  QRX4FrameBufferFormat newFormat);
    virtual bool IsFrameSizeChangeNeededForGeometry(QRX4FrameGeometry oldGeometry, QRX4FrameGeometry newGeometry,
                                                    QRX4FrameBufferFormat format);
    virtual bool SetMultiRasterEnable(bool enable);
    // True when any of the four quadrants is enabled.
    virtual bool IsMultiRasterEnabled(bool& outEnabled);

    // Quad, quad-quad and 2SI frame modes. Enabling copies the channel's
    // format to the group it forms; multi-step switches stop at the first
    // failed write. Getters' out values start false.
    virtual bool SetQuadModeEnable(bool enable, uint32_t channel = 0);
    virtual bool GetQuadModeEnable(bool& outEnable, uint32_t channel = 0);
    // 2SI on devices that have it, square division otherwise.
    virtual bool SetQuadFrameEnable(bool enable, uint32_t channel = 0);
    virtual bool GetQuadFrameEnable(bool& outEnable, uint32_t channel = 0);
    virtual bool SetTsiFrameEnable(bool enable, uint32_t channel = 0);
    virtual bool GetTsiFrameEnable(bool& outEnable, uint32_t channel = 0);
    virtual bool SetQuadQuadFrameEnable(bool enable, uint32_t channel = 0);
    // True with false on a device without quad-quad modes.
    virtual bool GetQuadQuadFrameEnable(bool& outEnable, uint32_t channel = 0);
    virtual bool SetQuadQuadSquaresEnable(bool enable);
    virtual bool GetQuadQuadSquaresEnable(bool& outEnable);
    virtual bool GetTsiMuxSyncFail(bool& outFailed, uint32_t mux);
    // Copies source's standard, rate, link B, geometry and format record to
    // channels first..last; stops after a channel not fully written.
    virtual bool CopyVideoFormat(uint32_t source, uint32_t first, uint32_t last);

    // VANC mode (through the geometry), VANC data shift, output timing and
    // video limiting.
    virtual bool SetVANCMode(QRX4VANCMode mode, uint32_t channel = 0);
    virtual bool SetVANCMode(const QRX4ChannelSet& channels, QRX4VANCMode mode);
    // The single-channel form on channel; the two middle arguments are not used.
    virtual bool SetVANCModeForChannel(QRX4VANCMode mode, uint32_t, uint32_t, uint32_t channel) {
        return SetVANCMode(mode, channel);
    }
    // Mode 3 first.
    virtual bool GetVANCMode(QRX4VANCMode& outMode, uint32_t channel = 0);
    virtual bool SetEnableVANCData(bool enable, bool taller, uint32_t channel = 0);
    // Every channel of the set: off without enable (whatever taller says),
    // else tall or taller.
    virtual bool SetEnableVANCData(const QRX4ChannelSet& channels, bool enable, bool taller) {
        return SetVANCMode(channels, enable ? (taller ? QRX4_VANCMODE_TALLER : QRX4_VANCMODE_TALL) : QRX4_VANCMODE_OFF);
    }
    // Refuses taller without enable.
    virtual bool SetEnableVANCData(bool enable, bool taller, bool unused, uint32_t channel);
    virtual bool SetVANCShiftMode(uint32_t channel, bool enable);
    virtual bool SetVANCShiftMode(const QRX4ChannelSet& channels, bool enable);
    virtual bool GetVANCShiftMode(uint32_t channel, bool& outEnable);
    // Fixed limits, given only while channel 1's format can be read.
    virtual bool GetVideoOffsetLimits(uint32_t& outHorizontalDefault, uint32_t& outHorizontalMin,
                                      uint32_t& outHorizontalMax, uint32_t& outVerticalDefault,
                                      uint32_t& outVerticalMin, uint32_t& outVerticalMax);
    // Offsets from the default position, clamped to the limits when set.
    virtual bool GetVideoHorizontalOffset(int32_t& outOffset, uint32_t output = 0);
    // A one-unit step goes two past and waits for the line counter to move
    // (a bounded number of reads) before settling; false when it never moves.
    virtual bool SetVideoHorizontalOffset(int32_t offset, uint32_t output = 0);
    virtual bool GetVideoVerticalOffset(int32_t& outOffset, uint32_t output = 0);
    virtual bool SetVideoVerticalOffset(int32_t offset, uint32_t output = 0);
    virtual bool ReadOutputTimingControl(uint32_t& outValue, uint32_t output = 0);
    // Outside independent channel mode also to the other outputs' registers.
    virtual bool WriteOutputTimingControl(uint32_t value, uint32_t output = 0);
    virtual bool ReadLineCount(uint32_t& outCount);
    virtual bool SetVideoLimiting(QRX4VideoLimiting limiting);
    virtual bool GetVideoLimiting(QRX4VideoLimiting& outLimiting);

    // Interrupts and event waits (registers/qrx4interrupts.cpp).
    virtual bool EnableInterrupt(uint32_t interruptType);
    virtual bool EnableOutputInterrupt(uint32_t channel = 0);
    virtual bool EnableInputInterrupt(uint32_t channel = 0);
    virtual bool EnableInputInterrupt(const QRX4ChannelSet& channels);
    // The vertical types stay enabled: true without a request.
    virtual bool DisableInterrupt(uint32_t interruptType);
    virtual bool DisableOutputInterrupt(uint32_t channel = 0);
    virtual bool DisableInputInterrupt(uint32_t channel = 0);
    virtual bool DisableInputInterrupt(const QRX4ChannelSet& channels);
    virtual bool GetCurrentInterruptMasks(uint32_t& outMask, uint32_t& outMask2);
    virtual bool SubscribeEvent(uint32_t interruptType);
    virtual bool UnsubscribeEvent(uint32_t interruptType);
    virtual bool SubscribeOutputVerticalEvent(uint32_t channel);
    virtual bool SubscribeOutputVerticalEvent(const QRX4ChannelSet& channels);
    virtual bool SubscribeInputVerticalEvent(uint32_t channel = 0);
    virtual bool SubscribeInputVerticalEvent(const QRX4ChannelSet& channels);
    virtual bool UnsubscribeOutputVerticalEvent(uint32_t channel);
    virtual bool UnsubscribeOutputVerticalEvent(const QRX4ChannelSet& channels);
    virtual bool UnsubscribeInputVerticalEvent(uint32_t channel = 0);
    virtual bool UnsubscribeInputVerticalEvent(const QRX4ChannelSet& channels);
    // The driver's interrupt counts; out 0 first.
    virtual bool GetOutputVerticalInterruptCount(uint32_t& outCount, uint32_t channel = 0);
    virtual bool GetInputVerticalInterruptCount(uint32_t& outCount, uint32_t channel = 0);
    // This object's event counters (successful waits since subscribing); out 0 first.
    virtual bool GetOutputVerticalEventCount(uint32_t& outCount, uint32_t channel = 0);
    virtual bool GetInputVerticalEventCount(uint32_t& outCount, uint32_t channel = 0);
    virtual bool SetOutputVerticalEventCount(uint32_t count, uint32_t channel = 0);
    virtual bool SetInputVerticalEventCount(uint32_t count, uint32_t channel = 0);
    // 2 and false when the status register is unreadable.
    virtual bool GetOutputFieldID(uint32_t channel, uint32_t& outFieldID);
    virtual bool GetInputFieldID(uint32_t channel, uint32_t& outFieldID);
    // Waits for count vertical interrupts of the channel index, at most 50 ms
    // each, stopping at the first that does not come. Unsubscribed: false
    // after 50 ms. False at once for a channel above 7 or a count of 0.
    virtual bool WaitForOutputVerticalInterrupt(uint32_t channel = 0, uint16_t count = 1);
    virtual bool WaitForInputVerticalInterrupt(uint32_t channel = 0, uint16_t count = 1);
    // Returns after the vertical interrupt that starts the field, at most two waits.
    virtual bool WaitForOutputFieldID(uint32_t fieldID, uint32_t channel = 0);
    virtual bool WaitForInputFieldID(uint32_t fieldID, uint32_t channel = 0);
    virtual bool SetRegisterWriteMode(uint32_t mode, uint32_t channel = 0);
    virtual bool GetRegisterWriteMode(uint32_t& outMode, uint32_t channel = 0);
    virtual bool SetRegisterWriteModeAlias(uint32_t mode, uint32_t channel = 0) {
        return SetRegisterWriteMode(mode, channel);
    }
    // False for a null pointer.
    virtual bool SetRegisterWriteModeByPointer(const uint32_t* mode, uint32_t channel = 0) {
        return mode && SetRegisterWriteMode(*mode, channel);
    }
    virtual bool SetDMAControlBit4(uint32_t value);
    virtual bool GetDMAControlBit4(uint32_t* outValue);
    virtual bool GetDMAControlBit5(uint32_t* outValue);

    // SDI connectors, relays, serial ports, system monitor (registers/qrx4sdicontrols.cpp).
    // Output bits; the index is an output 0-7.
    virtual bool SetSDIOut2Kx1080Mode(uint32_t output, bool enable);
    virtual bool GetSDIOut2Kx1080Mode(uint32_t output, bool& outEnable);
    virtual bool SetSDIOut3GEnable(uint32_t output, bool enable);
    virtual bool GetSDIOut3GEnable(uint32_t output, bool& outEnable);
    virtual bool SetSDIOut3GbEnable(uint32_t output, bool enable);
    virtual bool GetSDIOut3GbEnable(uint32_t output, bool& outEnable);
    // 6G and 12G exclude each other: enabling one first clears the other.
    virtual bool SetSDIOut6GEnable(uint32_t output, bool enable);
    virtual bool SetSDIOut12GEnable(uint32_t output, bool enable);
    // 6G set and 12G clear; false after a failed first read.
    virtual bool GetSDIOut6GEnable(uint32_t output, bool& outEnable);
    virtual bool GetSDIOut12GEnable(uint32_t output, bool& outEnable);
    // These two getters store false also when the read fails.
    virtual bool SetSDIOut3GaTo3GbConversion(uint32_t output, bool enable);
    virtual bool GetSDIOut3GaTo3GbConversion(uint32_t output, bool& outEnable);
    virtual bool SetSDIOutControlBit22(uint32_t output, bool enable);
    virtual bool GetSDIOutControlBit22(uint32_t output, bool& outEnable);
    virtual bool SetSDIOut3GaTo3GbConversionForOutputs(const QRX4IndexSet& outputs, bool enable);
    virtual bool SetSDIOutControlBit22ForOutputs(const QRX4IndexSet& outputs, bool enable);
    // The audio system embedded in data stream 1 or 2; getters give 8 first.
    virtual bool SetSDIOutputAudioSystem(uint32_t output, uint32_t audioSystem);
    virtual bool GetSDIOutputAudioSystem(uint32_t output, uint32_t& outAudioSystem);
    virtual bool SetSDIOutputDS2AudioSystem(uint32_t output, uint32_t audioSystem);
    virtual bool GetSDIOutputDS2AudioSystem(uint32_t output, uint32_t& outAudioSystem);
    virtual bool SetSDIOutputAudioSystemForOutputs(const QRX4ChannelSet& outputs, uint32_t audioSystem,
                                                   bool dataStream2);
    // Direction of bidirectional connectors; a fixed-direction card answers
    // "transmit" and takes a setting without writing.
    virtual bool SetSDITransmitEnable(uint32_t connector, bool enable);
    virtual bool GetSDITransmitEnable(uint32_t connector, bool& outEnable);
    // Always true; the set holds the connectors that transmit.
    virtual bool GetSDITransmitters(QRX4ChannelSet& outConnectors);
    virtual bool SetSDITransmitEnableForChannels(const QRX4ChannelSet& connectors, bool enable);
    virtual bool SetSDIIn3GbTo3GaConversion(uint32_t input, bool enable);
    virtual bool GetSDIIn3GbTo3GaConversion(uint32_t input, bool& outEnable);
    virtual bool SetSDIIn3GbTo3GaConversionForInputs(const QRX4IndexSet& inputs, bool enable);
    // Receiver status; false or 0 without error checks, for a bad input or a failed read.
    virtual bool GetSDIInputLock(uint32_t input);
    virtual bool GetSDIInputTRSError(uint32_t input);
    virtual uint32_t GetSDIInputUnlockTally(uint32_t input);
    virtual uint32_t GetSDIInputCRCErrorCountA(uint32_t input);
    virtual uint32_t GetSDIInputCRCErrorCountB(uint32_t input);
    // Bypass relays of pair 0 (SDI 1-2) and 1 (SDI 3-4); setters kick the
    // watchdog first and write nothing when the kick fails.
    virtual bool GetSDIRelayPosition(uint32_t& outPosition, uint32_t pair);
    virtual bool GetSDIRelayManualControl(uint32_t& outPosition, uint32_t pair);
    virtual bool SetSDIRelayManualControl(uint32_t position, uint32_t pair);
    virtual bool GetSDIWatchdogEnable(bool& outEnable, uint32_t pair);
    virtual bool SetSDIWatchdogEnable(bool enable, uint32_t pair);
    virtual bool GetSDIWatchdogStatus(uint32_t& outPosition);
    // In 8 ns ticks.
    virtual bool GetSDIWatchdogTimeout(uint32_t& outTicks);
    virtual bool SetSDIWatchdogTimeout(uint32_t ticks);
    // Kick word 2, then kick word 1.
    virtual bool KickSDIWatchdog();
    virtual bool SetDC1Bit0(bool enable);
    virtual bool SetDC1Bit1(bool enable);
    virtual bool SetDC1Bit2(bool enable);
    virtual bool SetDC1Bit3(bool enable);
    // Store false also when the read fails.
    virtual bool GetDC1Bit0(bool& outEnable);
    virtual bool GetDC1Bit1(bool& outEnable);
    virtual bool GetDC1Bit2(bool& outEnable);
    virtual bool GetDC1Bit3(bool& outEnable);
    // 38400, 19200 or 9600; the getter gives 0 first.
    virtual bool SetRS422BaudRate(uint32_t port, uint32_t baud);
    virtual bool GetRS422BaudRate(uint32_t port, uint32_t& outBaud);
    virtual bool SetRS422Parity(uint32_t port, uint32_t parity);
    // 255 first.
    virtual bool GetRS422Parity(uint32_t port, uint32_t& outParity);
    // Out 0 first.
    virtual bool GetDieTemperature(double& outTemperature, uint32_t scale);
    virtual bool GetDieVoltage(double& outVolts);

    // Analog LTC and the reference BNC (registers/qrx4ltc.cpp). Inputs and
    // outputs from 0, refused at or above the card's LTC counts.
    virtual bool SetLTCInputEnable(bool enable);
    virtual bool GetLTCInputEnable(bool& outEnable);
    virtual bool SetLTCInputEnableAlias(bool enable) { return SetLTCInputEnable(enable); }
    virtual bool GetLTCInputEnableAlias(bool& outEnable) { return GetLTCInputEnable(outEnable); }
    virtual bool GetLTCInputPresent(bool& outPresent, uint32_t input);
    // Invalid first; DBB 0 once the input is accepted.
    virtual bool ReadAnalogLTCInput(uint32_t input, QRX4RP188Value& outValue);
    virtual bool ReadAnalogLTCInputValue(uint32_t input, QRX4TimecodeWords& outWords);
    virtual bool GetLTCInputTimingChannel(uint32_t input, uint32_t& outChannel);
    virtual bool SetLTCInputTimingChannel(uint32_t input, uint32_t channel);
    // The DBB word is not written.
    virtual bool WriteAnalogLTCOutput(uint32_t output, const QRX4RP188Value& value);
    virtual bool WriteAnalogLTCOutputValue(uint32_t output, const QRX4TimecodeWords& words);
    // Only in independent channel mode.
    virtual bool GetLTCOutputTimingChannel(uint32_t output, uint32_t& outChannel);
    virtual bool SetLTCOutputTimingChannel(uint32_t output, uint32_t channel);
    virtual bool SetLTCEmbeddedInEnable(bool enable);
    virtual bool GetLTCEmbeddedInEnable(bool& outEnable);

    // SDI payload identifiers (registers/qrx4vpidregisters.cpp). Input
    // identifiers are returned and taken in the same form on every model.
    // VPID A of 0 stops insertion and clears both words.
    virtual bool SetSDIOutVPID(uint32_t vpidA, uint32_t vpidB, uint32_t output);
    virtual bool GetSDIOutVPID(uint32_t& outVpidA, uint32_t& outVpidB, uint32_t output);
    // Both 0 and false when link A carries none.
    virtual bool ReadSDIInVPID(uint32_t input, uint32_t& outVpidA, uint32_t& outVpidB);
    virtual bool IsSDIInVPIDLinkAValid(uint32_t input);
    virtual bool IsSDIInVPIDLinkBValid(uint32_t input);
    virtual bool WriteSDIInVPID(uint32_t input, uint32_t vpidA, uint32_t vpidB);
    virtual bool SetVPIDTransferCharacteristics(uint32_t value, uint32_t channel);
    virtual bool GetVPIDTransferCharacteristics(uint32_t& outValue, uint32_t channel);
    virtual bool SetVPIDColorimetry(uint32_t value, uint32_t channel);
    virtual bool GetVPIDColorimetry(uint32_t& outValue, uint32_t channel);
    virtual bool SetVPIDLuminance(uint32_t value, uint32_t channel);
    virtual bool GetVPIDLuminance(uint32_t& outValue, uint32_t channel);
    virtual bool SetVPIDRGBRange(uint32_t value, uint32_t channel);
    virtual bool GetVPIDRGBRange(uint32_t& outValue, uint32_t channel);

    // Ancillary inserter (registers/qrx4ancinserter.cpp).
    // The ST 2110 identity of inserter 0..7: IP channel, payload type, SSRC in
    // that order; IP cards only, nothing written otherwise.
    virtual bool AncInsertSetIPParams(uint16_t inserter, uint16_t ipChannel, uint32_t payloadType, uint32_t ssrc);
    // Needs boolean feature 20. Field 1's offset from the end of the frame is
    // both sizes, field 2's its own size.
    virtual bool SetAncFieldOffsets(uint32_t field1Size, uint32_t field2Size);

    // Ancillary extractors and inserters, HDMI auxiliary extractors
    // (registers/qrx4ancinserter.cpp, qrx4ancextractor.cpp, qrx4auxextractor.cpp).
    // Outputs and inputs are SDI indexes 0..7, auxiliary extractors 0..3. A
    // failed feature or index gate touches nothing; writes made before a
    // failure stay. Out values start at 0 or false. Address setters take the
    // frame-size code 2, 3 or 15, or read the channel's; they fail when the
    // frame ends past the card's memory, F1 < F2 or F1 exceeds the frame.
    virtual bool AncInsertInit(uint16_t output, uint32_t channel, QRX4Standard standard);
    // HANC bits only where inserter control bit 29 holds; true without them otherwise.
    virtual bool AncInsertSetComponents(uint16_t output, bool vancY, bool vancC, bool hancY, bool hancC);
    virtual bool AncInsertSetEnable(uint16_t output, bool enable);
    virtual bool AncInsertIsEnabled(uint16_t output, bool& outEnabled);
    virtual bool AncInsertSetReadParams(uint16_t output, uint32_t frame, uint32_t field1Bytes, uint32_t channel,
                                        uint32_t sizeCode);
    virtual bool AncInsertSetField2ReadParams(uint16_t output, uint32_t frame, uint32_t field2Bytes,
                                              uint32_t channel, uint32_t sizeCode);
    virtual bool AncInsertGetReadInfo(uint16_t output, uint64_t& outF1Start, uint64_t& outF2Start);
    virtual bool AncExtractInit(uint16_t input, uint32_t channel, QRX4Standard standard);
    virtual bool AncExtractSetComponents(uint16_t input, bool vancY, bool vancC, bool hancY, bool hancC);
    virtual bool AncExtractSetEnable(uint16_t input, bool enable);
    virtual bool AncExtractIsEnabled(uint16_t input, bool& outEnabled);
    virtual bool AncExtractSetWriteParams(uint16_t input, uint32_t frame, uint32_t channel,
                                          uint32_t sizeCode);
    virtual bool AncExtractSetField2WriteParams(uint16_t input, uint32_t frame, uint32_t channel,
                                                uint32_t sizeCode);
    // All four only when every read succeeded.
    virtual bool AncExtractGetWriteInfo(uint16_t input, uint64_t& outF1Start, uint64_t& outF1End,
                                        uint64_t& outF2Start, uint64_t& outF2End);
    // Unreadable registers count as empty.
    virtual bool AncExtractGetFilterDIDs(uint16_t input, QRX4DIDSet& outDids);
    // The twenty smallest DIDs; all five registers are written, false when any write failed.
    virtual bool AncExtractSetFilterDIDs(uint16_t input, const QRX4DIDSet& dids);
    // False while the field's overrun bit is set.
    virtual bool AncExtractGetField1Size(uint16_t input, uint32_t& outBytes);
    virtual bool AncExtractGetField2Size(uint16_t input, uint32_t& outBytes);
    // which: 0 total, 1 field 1, 2 field 2.
    virtual bool AncExtractGetBufferOverrun(uint16_t input, bool& outOverrun, uint32_t which);
    virtual bool AncExtractIsProgressive(uint16_t input, bool& outProgressive);
    virtual bool AuxExtractInit(uint16_t index, uint32_t channel, QRX4Standard standard);
    virtual bool AuxExtractSetEnable(uint16_t index, bool enable);
    virtual bool AuxExtractIsEnabled(uint16_t index, bool& outEnabled);
    virtual bool AuxExtractSetWriteParams(uint16_t index, uint32_t frame, uint32_t channel,
                                          uint32_t sizeCode);
    virtual bool AuxExtractSetField2WriteParams(uint16_t index, uint32_t frame, uint32_t channel,
                                                uint32_t sizeCode);
    // Field 2's end is computed: its region is as long as field 1's.
    virtual bool AuxExtractGetWriteInfo(uint16_t index, uint64_t& outF1Start, uint64_t& outF1End,
                                        uint64_t& outF2Start, uint64_t& outF2End);
    virtual bool AuxExtractGetField1Size(uint16_t index, uint32_t& outBytes);
    virtual bool AuxExtractGetField2Size(uint16_t index, uint32_t& outBytes);
    virtual bool AuxExtractGetFilterDIDs(uint16_t index, QRX4DIDSet& outTypes);
    // The sixteen smallest packet types; false when any write failed.
    virtual bool AuxExtractSetFilterDIDs(uint16_t index, const QRX4DIDSet& types);
    virtual bool AuxExtractSetFilterInclusionMode(uint16_t index, bool on);
    virtual bool AuxExtractGetFilterInclusionMode(uint16_t index, bool& outOn);
    virtual bool AuxExtractGetBufferOverrun(uint16_t index, bool& outOverrun, uint32_t which);
    virtual bool AuxExtractIsProgressive(uint16_t index, bool& outProgressive);

    // Ancillary regions at the end of each frame (registers/qrx4ancregions.cpp).
    // Offset from the start of a frame and size of a region (or of all of
    // them); both 0 first. Feature 20.
    virtual bool GetAncRegionOffsetAndSize(uint32_t& outOffset, uint32_t& outSize, QRX4AncRegion region);
    // The region's distance from the end of the frame; 0 first. Monitor
    // regions only with a driver that has them.
    virtual bool GetAncRegionOffsetFromBottom(uint32_t& outOffsetFromBottom, QRX4AncRegion region);

    // --- ST 2110 ancillary transfer conversion (audio/qrx4s2110anc.cpp):
    // between the clients' byte-packet form and the RTP form the card sends
    // and receives, adding VPID and time-code packets on the way out and
    // taking them apart on the way in. ---
    virtual bool S2110DeviceAncToXferBuffers(uint32_t channel, QRX4AutoCirculateTransferMessage& message);
    virtual bool S2110DeviceAncToBuffers(uint32_t channel, QRX4ByteBuffer& field1, QRX4ByteBuffer& field2);
    virtual bool S2110DeviceAncFromXferBuffers(uint32_t channel, QRX4AutoCirculateTransferMessage& message);
    virtual bool S2110DeviceAncFromBuffers(uint32_t channel, QRX4ByteBuffer& field1, QRX4ByteBuffer& field2);

    // --- DMA transfers and frame-memory geometry (registers/qrx4dma.cpp).
    // Transfers run on engine 7 and wait for the end; the driver logs a
    // failed request. Addresses this code computes are checked in 64 bits:
    // a transfer whose end lies past 4 GB or past the frame memory (numeric
    // feature 2000, where the tables know it) fails before the driver sees it. ---
    // The driver places frame n and adds the offset.
    virtual bool DMARead(uint32_t frame, void* hostBuffer, uint32_t cardOffset, uint32_t byteCount);
    virtual bool DMAWrite(uint32_t frame, const void* hostBuffer, uint32_t cardOffset, uint32_t byteCount);
    // At frame x the channel's frame size (x 4 in quad, x 4 again in
    // quad-quad frame mode); channels above 7 take the form without channel.
    // False when the frame size cannot be read.
    virtual bool DMAReadFrame(uint32_t frame, void* hostBuffer, uint32_t byteCount, uint32_t channel);
    virtual bool DMAReadFrame(uint32_t frame, void* hostBuffer, uint32_t byteCount);
    virtual bool DMAWriteFrame(uint32_t frame, const void* hostBuffer, uint32_t byteCount, uint32_t channel);
    virtual bool DMAWriteFrame(uint32_t frame, const void* hostBuffer, uint32_t byteCount);
    virtual bool DMAReadSegments(uint32_t frame, void* hostBuffer, uint32_t cardOffset, uint32_t bytesPerSegment,
                                 uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch);
    virtual bool DMAWriteSegments(uint32_t frame, const void* hostBuffer, uint32_t cardOffset,
                                  uint32_t bytesPerSegment, uint32_t segmentCount, uint32_t hostPitch,
                                  uint32_t cardPitch);
    // Peer-to-peer: the target form fills the caller's record for a peer,
    // the transfer form hands it back to the driver.
    virtual bool DmaP2PTargetFrame(uint32_t channel, uint32_t frame, uint32_t cardOffset,
                                   CHANNEL_P2P_STRUCT*& inOutP2PData);
    virtual bool DmaP2PTransferFrame(uint32_t engine, uint32_t frame, uint32_t cardOffset, uint32_t byteCount,
                                     uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                                     CHANNEL_P2P_STRUCT*& inOutP2PData);
    // Offset counts from the start of the audio system's playout buffer;
    // false for a transfer that runs past its 8 MB region.
    virtual bool DMAReadAudio(uint32_t audioSystem, void* hostBuffer, uint32_t offset, uint32_t byteCount);
    virtual bool DMAWriteAudio(uint32_t audioSystem, const void* hostBuffer, uint32_t offset, uint32_t byteCount);
    // The field 1 and field 2 regions at the end of a frame (feature 20),
    // min(region, buffer) bytes each; an empty buffer is skipped. False for
    // offsets that do not fit the frame (field 1 below field 2, or above the
    // frame size). On the ST 2110 models the buffers pass through the anc
    // conversion; the write gives empty buffers 2048-byte temporaries and
    // leaves them empty again.
    virtual bool DMAReadAnc(uint32_t frame, QRX4ByteBuffer& field1, QRX4ByteBuffer& field2, uint32_t channel = 0);
    virtual bool DMAWriteAnc(uint32_t frame, QRX4ByteBuffer& field1, QRX4ByteBuffer& field2, uint32_t channel = 0);
    // At frame address + block x 256 KB; channel 0's frame size.
    virtual bool DMAWriteFrameBlock(uint32_t frame, const void* hostBuffer, uint32_t blockIndex, uint32_t byteCount);
    // "bflk" records; the memory stays the caller's. False when the card is
    // closed, and for lock and unlock also for an empty buffer.
    virtual bool DMABufferLock(const void* hostBuffer, uint32_t byteCount, bool map = false, bool rdma = false);
    virtual bool DMABufferLock(const QRX4ByteBuffer& buffer, bool map = false, bool rdma = false);
    virtual bool DMABufferUnlock(const void* hostBuffer, uint32_t byteCount);
    virtual bool DMABufferUnlock(const QRX4ByteBuffer& buffer);
    virtual bool DMABufferUnlockAll();
    virtual bool DMAStreamControl(bool enable, bool map, uint64_t value);
    // Zero-fills the region (or all of them) in frames first..last, without
    // the ST 2110 conversion; stops at the first failed frame. An empty range
    // succeeds.
    virtual bool DMAClearAncRegion(uint16_t firstFrame, uint16_t lastFrame, QRX4AncRegion region,
                                   uint32_t channel = 0);
    // Where a channel's frame lies in frame memory, with the channel modes
    // that size it. Every output is 0 or false first; false (address 0) when
    // the frame does not lie inside the frame memory.
    virtual bool GetDeviceFrameInfo(uint32_t frame, uint32_t channel, uint32_t& outBaseFrameBytes,
                                    bool& outIndependent, bool& outQuadFrame, bool& outQuadQuadFrame,
                                    bool& outQuadMode, bool& outTsiMode, uint64_t& outAddress,
                                    uint64_t& outFrameBytes);
    virtual bool GetDeviceFrameInfo(uint32_t frame, uint32_t channel, uint64_t& outAddress, uint64_t& outFrameBytes);
    // The frame an address lies in (the inverse of GetDeviceFrameInfo); 0
    // first, false for an address past the frame memory or beyond frame 65535.
    virtual bool DeviceAddressToFrameNumber(uint64_t address, uint16_t& outFrame, uint32_t channel = 0);

    // --- Device information, firmware registers, mappings and RP188
    // (registers/qrx4deviceinfo.cpp); HDMI inputs and output
    // (registers/qrx4hdmicontrols.cpp); input signal detection
    // (registers/qrx4inputdetection.cpp). Gates fail before any access. ---

    // Build date and time of the running firmware, from BCD registers 88 and
    // 89 (boolean feature 95). The decoded numbers stay in the outputs (0 when
    // unread); false also for an implausible date or time.
    virtual bool GetRunningFirmwareDate(uint16_t& outYear, uint16_t& outMonth, uint16_t& outDay);
    virtual bool GetRunningFirmwareTime(uint16_t& outHours, uint16_t& outMinutes, uint16_t& outSeconds);
    // "2023/09/15" and "08:05:03"; both empty first.
    virtual bool GetRunningFirmwareDate(std::string& outDate, std::string& outTime);
    // Out 0 first.
    virtual bool GetRunningFirmwareRevision(uint16_t& outRevision);
    // IP cards only; out 0 first.
    virtual bool GetRunningFirmwarePackageRevision(uint32_t& outRevision);
    virtual bool ReadFlashProgramControl(uint32_t& outValue);
    virtual bool IsFlashProgramBit9Set();
    // Progress of a flash run as the programmer publishes it.
    struct ProgramStatus {
        uint32_t size = 0;    // units of the current phase
        uint32_t status = 0;  // units done
        uint32_t state = 0;   // the phase
    };
    // Always true; an unreadable register reports 0 (state: 5).
    virtual bool GetProgramStatus(ProgramStatus& outStatus);
    // Writes a bitfile into the main flash block through a programmer of its
    // own on this card's index, and optionally resets the IP card's
    // microcontroller. The reason of a failure goes to the debug log.
    virtual bool ProgramMainFlash(const std::string& bitfilePath, bool resetMicrocontroller, bool quiet);
    // Mapped windows, mapped on first use; the memory is the driver's.
    virtual bool GetBaseAddress(uint32_t*& outAddress);
    // The frame the channel's host-access register names (frame 0 past the last).
    virtual bool GetChannelFrameAddress(uint32_t channel, uint32_t*& outAddress);
    // False past the mapped register window.
    virtual bool GetRegisterAddress(uint32_t reg, uint32_t*& outAddress);
    virtual bool GetMorlo2FlashBaseAddress(uint32_t*& outAddress);
    virtual bool IsIPCardPCIDeviceIDA();
    virtual bool IsIPCardPCIDeviceIDB();
    virtual bool SetLEDState(uint32_t value);
    virtual bool GetLEDState(uint32_t& outValue);
    // RP188 controls of channel 0-7 (DBB register fields).
    virtual bool EnableRP188Bypass(uint32_t channel);
    virtual bool DisableRP188Bypass(uint32_t channel);
    virtual bool IsRP188BypassEnabled(uint32_t channel, bool& outEnabled);
    // Source input 0-7.
    virtual bool SetRP188BypassSource(uint32_t channel, uint32_t source);
    virtual bool GetRP188BypassSource(uint32_t channel, uint16_t& outSource);
    // The invalid value is refused; stops at the first failed write.
    virtual bool SetRP188Data(uint32_t channel, const QRX4RP188Value& value);
    // Invalid first; words not read stay invalid.
    virtual bool GetRP188Data(uint32_t channel, QRX4RP188Value& outValue);
    virtual bool SetRP188OutputEnable(uint32_t channel, bool enable);
    // 2 when the read fails.
    virtual bool GetRP188OutputEnable(uint32_t channel, uint32_t& outEnable);
    virtual bool SetRP188SourceFilter(uint32_t channel, uint16_t filter);
    virtual bool GetRP188SourceFilter(uint32_t channel, uint16_t& outFilter);
    virtual bool SetGlobalControlBit23(bool value);
    // False first.
    virtual bool GetGlobalControlBit23(bool& outValue);
    virtual bool SetGlobalControlBit27(bool value);
    virtual bool GetGlobalControlBit27(bool& outValue);
    virtual bool SetAnalogOutControlBits0To4(uint32_t value);
    virtual bool GetAnalogOutControlBits0To4(uint32_t& outValue);
    virtual bool SetAnalogOutControlBits24To31(uint32_t value);
    virtual bool GetAnalogOutControlBits24To31(uint32_t& outValue);
    virtual bool SetSDIOut1ControlBits24To31(uint32_t value);
    // False for a null pointer.
    virtual bool GetSDIOut1ControlBits24To31(uint32_t* outValue);
    virtual bool SetSDIOut2ControlBits24To31(uint32_t value);
    virtual bool GetSDIOut2ControlBits24To31(uint32_t* outValue);

    // HDMI inputs, from 0, counted for the model the card was opened as: one
    // (registers 126 and 127) or four (a block each).
    // Register 0 first.
    virtual bool GetHDMIInputStatusRegister(uint32_t& outRegister, uint32_t input, bool control);
    virtual bool GetHDMIInputStatus(uint32_t& outValue, uint32_t input, bool control);
    // False first.
    virtual bool GetHDMIInputLocked(bool& outLocked, uint32_t input);
    // 2 (invalid) first.
    virtual bool GetHDMIInputProtocol(QRX4HDMIProtocol& outProtocol, uint32_t input);
    // The RGB bit; a one-input card reads its register for any input.
    virtual bool GetHDMIInputColor(uint32_t& outRGB, uint32_t input);
    virtual bool GetHDMIInputAVIRange(uint32_t& outRange, uint32_t input);
    // 3 first; a depth of 3 is stored and reported false.
    virtual bool GetHDMIInputColorDepth(QRX4HDMIBitDepth& outDepth, uint32_t input);
    // These six: input 0 only.
    virtual bool SetHDMIInputRange(QRX4HDMIRange range, uint32_t input);
    virtual bool GetHDMIInputRange(QRX4HDMIRange& outRange, uint32_t input);
    virtual bool SetHDMIInputAudioControl(uint32_t value, uint32_t input);
    virtual bool GetHDMIInputAudioControl(uint32_t& outValue, uint32_t input);
    // 2 first.
    virtual bool GetHDMIInputAudioChannels(QRX4HDMIAudioChannels& outChannels, uint32_t input);
    virtual bool SetHDMIInput8ChannelAudio(bool enable, uint32_t input);
    virtual bool GetHDMIInput8ChannelAudio(bool& outEnable, uint32_t input);
    // The getter gives false first.
    virtual bool SetHDMIInAudioChannel34Swap(bool swap, uint32_t input);
    virtual bool GetHDMIInAudioChannel34Swap(bool& outSwap, uint32_t input);
    // Writes nothing.
    virtual bool ValidateHDMIInputSetting(int32_t value, uint32_t input);
    // Inputs 0 and 1, from the driver's infoframe registers; 0 or false first.
    virtual bool GetHDMIInputAviInfoBits0To3(uint32_t& outValue, uint32_t input);
    virtual bool GetHDMIInputAviInfoBit4(bool& outValue, uint32_t input);
    // Cleared first; false when the infoframe is not marked valid.
    virtual bool GetHDMIInputDRMInfo(QRX4HDRRegisterValues& outValues, uint32_t input);
    virtual bool GetHDMIInputHDRValues(QRX4HDRFloatValues& outValues, uint32_t input);
    virtual bool GetHDMIInputStatusBit10(bool& outValue);
    virtual bool GetHDMIInputStatusBit11(bool& outValue);
    // HDMI output, gated on the model the card reports now. Values out of
    // range are refused without a write.
    virtual bool SetHDMIOutVideoStandard(QRX4Standard standard);
    // 16 and false without HDMI.
    virtual bool GetHDMIOutVideoStandard(QRX4Standard& outStandard);
    virtual bool SetHDMIOutFrameRate(QRX4FrameRate rate);
    virtual bool GetHDMIOutFrameRate(QRX4FrameRate& outRate);
    virtual bool SetHDMIOutSourceColorSampling(uint32_t sampling);
    virtual bool GetHDMIOutSourceColorSampling(uint32_t& outSampling);
    virtual bool SetHDMIOutRange(QRX4HDMIRange range);
    virtual bool GetHDMIOutRange(QRX4HDMIRange& outRange);
    virtual bool SetHDMIOutProtocol(QRX4HDMIProtocol protocol);
    virtual bool GetHDMIOutProtocol(QRX4HDMIProtocol& outProtocol);
    // RGB or YCbCr.
    virtual bool SetHDMIOutColorSpace(QRX4HDMIColorSpace colorSpace);
    virtual bool GetHDMIOutColorSpace(QRX4HDMIColorSpace& outColorSpace);
    // The raw bit, ungated; the getter stores 0 after a failed read.
    virtual bool SetHDMIOutColorSpaceBit(uint32_t value);
    virtual bool GetHDMIOutColorSpaceBit(uint32_t& outValue);
    // Three fields in two registers, all written; the getter gives 3 first.
    virtual bool SetHDMIOutBitDepth(QRX4HDMIBitDepth depth);
    virtual bool GetHDMIOutBitDepth(QRX4HDMIBitDepth& outDepth);
    virtual bool SetHDMIOutControlBit1(bool enable);
    virtual bool GetHDMIOutControlBit1(bool& outEnable);
    virtual bool SetHDMIOutControlBit7(bool enable);
    virtual bool SetHDMIOut3DPresent(bool present);
    virtual bool GetHDMIOut3DPresent(bool& outPresent);
    virtual bool SetHDMIOut3DMode(uint32_t mode);
    virtual bool GetHDMIOut3DMode(uint32_t& outMode);
    virtual bool SetHDMIPrefer420(bool prefer);
    virtual bool GetHDMIPrefer420(bool& outPrefer);
    // The getter gives false first.
    virtual bool SetHDMIOutAudioChannel34Swap(bool swap);
    virtual bool GetHDMIOutAudioChannel34Swap(bool& outSwap);
    // Ungated; the getters store the bit (false) also after a failed read.
    virtual bool SetHDMIForceOutputParams(bool force);
    virtual bool GetHDMIForceOutputParams(bool& outForce);
    virtual bool SetHDMITxCenterCut(bool enable);
    virtual bool GetHDMITxCenterCut(bool& outEnable);
    virtual bool SetRasterizerControlBit2(bool enable);
    virtual bool GetRasterizerControlBit2(bool& outEnable);
    virtual bool SetRasterizerControlBit4(bool enable);
    virtual bool GetRasterizerControlBit4(bool& outEnable);
    virtual bool SetRasterizerControlBit8(bool enable);
    virtual bool GetRasterizerControlBit8(bool& outEnable);
    virtual bool SetRasterizerControlMode(uint32_t mode);
    virtual bool GetRasterizerControlMode(uint32_t& outMode);
    // Cleared first; needs HDMI generation 4 or later.
    virtual bool GetHDMIOutStatus(QRX4HDMIOutputStatus& outStatus);

    // Formats the inputs see, 0 for no signal or no match: source 0 analog,
    // 1-4 HDMI inputs 1-4, 5-12 SDI inputs 1-8. psf reads an interlaced SDI
    // signal without a payload identifier as segmented frames.
    virtual QRX4VideoFormat GetInputVideoFormat(uint32_t source, bool psf = false);
    virtual QRX4VideoFormat GetSDIInputVideoFormat(uint32_t input, bool psf = false);
    virtual QRX4VideoFormat GetHDMIInputVideoFormat(uint32_t input);
    virtual QRX4VideoFormat GetAnalogInputVideoFormat();
    virtual QRX4VideoFormat GetAnalogCompositeInputVideoFormat();
    virtual QRX4VideoFormat GetReferenceVideoFormat();
    // 0 (unknown) for an invalid input or a failed read.
    virtual QRX4FrameRate GetSDIInputRate(uint32_t input);
    // The scan-geometry code; 20 for an invalid input, a failed read or a code of 20 or more.
    virtual uint32_t GetSDIInputGeometry(uint32_t input);
    virtual bool GetSDIInputIsProgressive(uint32_t input);
    // The input's lane bit; the flag is set from the read whatever it gave.
    virtual bool GetSDIInput3GPresent(bool& outPresent, uint32_t input);
    virtual bool GetSDIInput3GbPresent(bool& outPresent, uint32_t input);
    virtual bool GetSDIInput6GPresent(bool& outPresent, uint32_t input);
    virtual bool GetSDIInput12GPresent(bool& outPresent, uint32_t input);
    virtual bool SetInputVideoSelect(uint32_t value);
    virtual bool GetInputVideoSelect(uint32_t& outValue);
    // Receiver statistics of every SDI input (boolean feature 48) in one
    // driver request, or in one list read where the driver does not fill the
    // record. The caller's record holds the eight entries; all cleared first,
    // never partly filled.
    virtual bool ReadSDIStatistics(QRX4SDIStatistics& outStatistics);

private:
    uint32_t HDMIInputCount();
    uint32_t HDMIInAudioSwapRegister(uint32_t input);
    bool HasHDMIOutput();
    bool HasRasterizerBits();

public:
    // --- Mixing and colour: mixer and keyer, conversion and proc amp, HDMI
    // HDR metadata (registers/), colour-space converters and LUTs (audio/). ---

    // Mixers and keyers (registers/qrx4mixerkeyer.cpp). The mixer index is
    // below the mixer count; a refused index touches no register. Getters
    // with a first value store it before the index check.
    virtual bool SetMixerVancOutputFromForeground(uint16_t mixer, bool fromForeground);
    virtual bool GetMixerVancOutputFromForeground(uint16_t mixer, bool& outFromForeground);
    virtual bool SetMixerFGInputControl(uint16_t mixer, QRX4MixerInputControl control);
    // QRX4MIXERINPUTCONTROL_INVALID first.
    virtual bool GetMixerFGInputControl(uint16_t mixer, QRX4MixerInputControl& outControl);
    virtual bool SetMixerBGInputControl(uint16_t mixer, QRX4MixerInputControl control);
    // QRX4MIXERINPUTCONTROL_INVALID first.
    virtual bool GetMixerBGInputControl(uint16_t mixer, QRX4MixerInputControl& outControl);
    virtual bool SetMixerMode(uint16_t mixer, QRX4MixerMode mode);
    // QRX4MIXERMODE_INVALID first.
    virtual bool GetMixerMode(uint16_t mixer, QRX4MixerMode& outMode);
    virtual bool SetMixerCoefficient(uint16_t mixer, uint32_t coefficient);
    // 0 first.
    virtual bool GetMixerCoefficient(uint16_t mixer, uint32_t& outCoefficient);
    virtual bool GetMixerSyncStatus(uint16_t mixer, bool& outInSync);
    // false first.
    virtual bool GetMixerFGMatteEnabled(uint16_t mixer, bool& outEnabled);
    virtual bool SetMixerFGMatteEnabled(uint16_t mixer, bool enabled);
    // false first.
    virtual bool GetMixerBGMatteEnabled(uint16_t mixer, bool& outEnabled);
    virtual bool SetMixerBGMatteEnabled(uint16_t mixer, bool enabled);
    // (0, 0, 0) first.
    virtual bool GetMixerMatteColor(uint16_t mixer, QRX4YCbCrColor& outColor);
    // Components are cut to 10 bits; a y below 64 is black.
    virtual bool SetMixerMatteColor(uint16_t mixer, QRX4YCbCrColor color);
    // false first.
    virtual bool IsMixerControlBit26Set(uint16_t mixer, bool& outSet);
    virtual bool SetMixerRGBRange(uint16_t mixer, uint32_t value);
    virtual bool GetMixerRGBRange(uint16_t mixer, uint32_t& outValue);

    // Up/down converter (registers/qrx4conversion.cpp). Values wider than
    // their field are cut by its mask.
    virtual bool SetUpConvertMode(QRX4UpConvertMode mode);
    virtual bool GetUpConvertMode(QRX4UpConvertMode& outMode);
    virtual bool SetConverterOutStandard(QRX4Standard standard);
    virtual bool GetConverterOutStandard(QRX4Standard& outStandard);
    virtual bool SetConverterOutRate(QRX4FrameRate rate);
    virtual bool GetConverterOutRate(QRX4FrameRate& outRate);
    virtual bool SetConverterInStandard(QRX4Standard standard);
    virtual bool GetConverterInStandard(QRX4Standard& outStandard);
    virtual bool SetConverterInRate(QRX4FrameRate rate);
    virtual bool GetConverterInRate(QRX4FrameRate& outRate);
    virtual bool SetConverterPulldown(uint32_t value);
    virtual bool GetConverterPulldown(uint32_t& outValue);
    virtual bool SetUpConvertLine21Mode(uint32_t value);
    virtual bool GetUpConvertLine21Mode(uint32_t& outValue);
    // Bit 17 alone, which is also the upper bit of the line-21 mode.
    virtual bool SetUpConvertLine21PassBlank(uint32_t value);
    virtual bool GetUpConvertLine21PassBlank(uint32_t& outValue);
    virtual bool SetDownConvertMode(QRX4DownConvertMode mode);
    virtual bool GetDownConvertMode(QRX4DownConvertMode& outMode);
    virtual bool SetIsoConvertMode(QRX4IsoConvertMode mode);
    virtual bool GetIsoConvertMode(QRX4IsoConvertMode& outMode);
    virtual bool SetUFCClockEnable(bool enable);
    virtual bool GetUFCClockEnable(bool& outEnable);
    virtual bool SetDeinterlaceMode(uint32_t value);
    virtual bool GetDeinterlaceMode(uint32_t& outValue);
    // Writes the mode's standards, rates (two-converter devices), pulldown and
    // deinterlace bits, every step even after a refused one; false for a mode
    // above 30 (nothing written) or when any write was refused.
    virtual bool SetConversionMode(QRX4ConversionMode mode);
    // 37 when the standards match no mode; false when a standard is
    // unreadable (out untouched) or the input standard is above 1080p.
    virtual bool GetConversionMode(QRX4ConversionMode& outMode);
    // Proc amp kept by the driver in virtual registers, whole values.
    virtual bool SetProcAmpSDRegsInitialized(uint32_t value);
    virtual bool SetProcAmpStandardDefBrightness(uint32_t value);
    virtual bool SetProcAmpStandardDefContrast(uint32_t value);
    virtual bool SetProcAmpStandardDefSaturation(uint32_t value);
    virtual bool SetProcAmpStandardDefHue(uint32_t value);
    virtual bool SetProcAmpStandardDefCbOffset(uint32_t value);
    virtual bool SetProcAmpStandardDefCrOffset(uint32_t value);
    virtual bool SetProcAmpHDRegsInitialized(uint32_t value);
    virtual bool SetProcAmpHighDefBrightness(uint32_t value);
    virtual bool SetProcAmpHighDefContrast(uint32_t value);
    virtual bool SetProcAmpHighDefSaturationCb(uint32_t value);
    virtual bool SetProcAmpHighDefSaturationCr(uint32_t value);
    virtual bool SetProcAmpHighDefCbOffset(uint32_t value);
    virtual bool SetProcAmpHighDefCrOffset(uint32_t value);
    virtual bool GetProcAmpSDRegsInitialized(uint32_t& outValue);
    virtual bool GetProcAmpStandardDefBrightness(uint32_t& outValue);
    virtual bool GetProcAmpStandardDefContrast(uint32_t& outValue);
    virtual bool GetProcAmpStandardDefSaturation(uint32_t& outValue);
    virtual bool GetProcAmpStandardDefHue(uint32_t& outValue);
    virtual bool GetProcAmpStandardDefCbOffset(uint32_t& outValue);
    virtual bool GetProcAmpStandardDefCrOffset(uint32_t& outValue);
    virtual bool GetProcAmpHDRegsInitialized(uint32_t& outValue);
    virtual bool GetProcAmpHighDefBrightness(uint32_t& outValue);
    virtual bool GetProcAmpHighDefContrast(uint32_t& outValue);
    virtual bool GetProcAmpHighDefSaturationCb(uint32_t& outValue);
    virtual bool GetProcAmpHighDefSaturationCr(uint32_t& outValue);
    virtual bool GetProcAmpHighDefCbOffset(uint32_t& outValue);
    virtual bool GetProcAmpHighDefCrOffset(uint32_t& outValue);
    // The frame synchroniser's proc-amp coefficients, 12-bit fields.
    virtual bool SetWZ1ProcAmpC1Y(uint32_t value);
    virtual bool SetWZ1ProcAmpC1CB(uint32_t value);
    virtual bool SetWZ1ProcAmpC1CR(uint32_t value);
    virtual bool SetWZ1ProcAmpC2CB(uint32_t value);
    virtual bool SetWZ1ProcAmpC2CR(uint32_t value);
    virtual bool SetWZ1ProcAmpOffsetY(uint32_t value);
    virtual bool GetWZ1ProcAmpC1Y(uint32_t& outValue);
    virtual bool GetWZ1ProcAmpC1CB(uint32_t& outValue);
    virtual bool GetWZ1ProcAmpC1CR(uint32_t& outValue);
    virtual bool GetWZ1ProcAmpC2CB(uint32_t& outValue);
    virtual bool GetWZ1ProcAmpC2CR(uint32_t& outValue);
    virtual bool GetWZ1ProcAmpOffsetY(uint32_t& outValue);
    virtual bool SetAnalogInputMode(uint32_t mode);
    virtual bool GetAnalogInputMode(uint32_t& outMode);
    // Analog output and the stereo compressor's raw fields.
    virtual bool SetAnalogOutControlBits13To15(uint32_t value);
    virtual bool GetAnalogOutControlBits13To15(uint32_t& outValue);
    // Field A, then field B only when A was written; false for a type above 14.
    virtual bool SetAnalogOutputType(QRX4AnalogOutputType type);
    virtual bool SetAnalogOutControlBits21To24(uint32_t value);
    // The first type of the pair read; false for a pair that names none.
    virtual bool GetAnalogOutputType(QRX4AnalogOutputType& outType);
    virtual bool GetAnalogOutControlBits21To24(uint32_t& outValue);
    virtual bool SetStereoCompressorBits0To3(uint32_t value);
    virtual bool GetStereoCompressorBits0To3(uint32_t& outValue);
    virtual bool SetStereoCompressorBits4To7(uint32_t value);
    virtual bool GetStereoCompressorBits4To7(uint32_t& outValue);
    virtual bool SetStereoCompressorBit4(uint32_t value);
    virtual bool GetStereoCompressorBit4(uint32_t& outValue);
    virtual bool SetStereoCompressorBit5(uint32_t value);
    virtual bool GetStereoCompressorBit5(uint32_t& outValue);
    virtual bool SetStereoCompressorBit6(uint32_t value);
    virtual bool GetStereoCompressorBit6(uint32_t& outValue);
    virtual bool SetStereoCompressorBit7(uint32_t value);
    virtual bool GetStereoCompressorBit7(uint32_t& outValue);
    virtual bool SetStereoCompressorBits8To10(uint32_t value);
    virtual bool GetStereoCompressorBits8To10(uint32_t& outValue);
    virtual bool SetStereoCompressorBits16To23(uint32_t value);
    virtual bool GetStereoCompressorBits16To23(uint32_t& outValue);
    virtual bool SetStereoCompressorBits24To31(uint32_t value);
    virtual bool GetStereoCompressorBits24To31(uint32_t& outValue);

    // HDMI HDR static metadata (registers/qrx4hdmihdr.cpp). Everything needs
    // HDR over HDMI. Setters write the driver's virtual register, and the
    // hardware field too unless the every-frame task mode is 1 or 2; false
    // when either write was refused. Chromaticities above 50000 are refused
    // unwritten. Getters read the virtual register.
    virtual bool SetHDMIHDRGreenPrimaryX(uint16_t value);
    virtual bool GetHDMIHDRGreenPrimaryX(uint16_t& outValue);
    virtual bool SetHDMIHDRGreenPrimaryY(uint16_t value);
    virtual bool GetHDMIHDRGreenPrimaryY(uint16_t& outValue);
    virtual bool SetHDMIHDRBluePrimaryX(uint16_t value);
    virtual bool GetHDMIHDRBluePrimaryX(uint16_t& outValue);
    virtual bool SetHDMIHDRBluePrimaryY(uint16_t value);
    virtual bool GetHDMIHDRBluePrimaryY(uint16_t& outValue);
    virtual bool SetHDMIHDRRedPrimaryX(uint16_t value);
    virtual bool GetHDMIHDRRedPrimaryX(uint16_t& outValue);
    virtual bool SetHDMIHDRRedPrimaryY(uint16_t value);
    virtual bool GetHDMIHDRRedPrimaryY(uint16_t& outValue);
    virtual bool SetHDMIHDRWhitePointX(uint16_t value);
    virtual bool GetHDMIHDRWhitePointX(uint16_t& outValue);
    virtual bool SetHDMIHDRWhitePointY(uint16_t value);
    virtual bool GetHDMIHDRWhitePointY(uint16_t& outValue);
    virtual bool SetHDMIHDRMaxMasteringLuminance(uint16_t value);
    virtual bool GetHDMIHDRMaxMasteringLuminance(uint16_t& outValue);
    virtual bool SetHDMIHDRMinMasteringLuminance(uint16_t value);
    virtual bool GetHDMIHDRMinMasteringLuminance(uint16_t& outValue);
    virtual bool SetHDMIHDRMaxContentLightLevel(uint16_t value);
    virtual bool GetHDMIHDRMaxContentLightLevel(uint16_t& outValue);
    virtual bool SetHDMIHDRMaxFrameAverageLightLevel(uint16_t value);
    virtual bool GetHDMIHDRMaxFrameAverageLightLevel(uint16_t& outValue);
    virtual bool SetHDMIHDRTransferFunction(uint8_t value);
    virtual bool GetHDMIHDRTransferFunction(uint8_t& outValue);
    virtual bool SetHDMIHDRColorimetry(uint8_t value);
    virtual bool GetHDMIHDRColorimetry(uint8_t& outValue);
    virtual bool SetHDMIHDRConstantLuminance(bool value);
    // False also when unreadable.
    virtual bool GetHDMIHDRConstantLuminance();
    // Then waits for output field 0 of channel 1; the write's result.
    virtual bool SetHDMIHDREnabled(bool enable);
    virtual bool GetHDMIHDREnabled();
    virtual bool SetHDMIOutDolbyVisionEnabled(bool enable);
    virtual bool GetHDMIOutDolbyVisionEnabled();
    // The fourteen fields in record order; the record's last byte is the
    // colorimetry. False only when the driver refused a write: a chromaticity
    // above 50000 is left unwritten, and without HDR nothing is written.
    virtual bool SetHDMIHDRData(const QRX4HDRRegisterValues& values);
    // Fields whose read fails keep their content; true.
    virtual bool GetHDMIHDRData(QRX4HDRRegisterValues& outValues);
    // False, nothing written, for values the conversion refuses.
    virtual bool SetHDMIHDRDataFromValues(const QRX4HDRFloatValues& values);
    // False without HDR over HDMI or when the conversion refuses.
    virtual bool GetHDMIHDRDataValues(QRX4HDRFloatValues& outValues);
    // HDR output off, the preset's fields, HDR output on; false when the
    // driver refused a write.
    virtual bool SetHDMIHDRBT2020();
    virtual bool SetHDMIHDRDCIP3();

    // Colour-space converters 0-7 (audio/qrx4csc.cpp).
    virtual bool SetColorSpaceMatrixSelect(QRX4ColorSpaceMatrixType matrix, uint32_t converter);
    virtual bool GetColorSpaceMatrixSelect(QRX4ColorSpaceMatrixType& outMatrix, uint32_t converter);
    virtual bool SetColorSpaceUseCustomCoefficient(uint32_t use, uint32_t converter);
    virtual bool GetColorSpaceUseCustomCoefficient(uint32_t& outUse, uint32_t converter);
    // Writes 0 or 1.
    virtual bool SetColorSpaceMakeAlphaFromKey(uint32_t make, uint32_t converter);
    virtual bool GetColorSpaceMakeAlphaFromKey(uint32_t& outMake, uint32_t converter);
    // Stores false unless the read succeeds and the bit is set.
    virtual bool GetColorSpaceVideoKeySyncFail(bool& outFail, uint32_t converter);
    // 1 SMPTE range, 0 full; the getter stores 2 first.
    virtual bool SetColorSpaceRGBBlackRange(uint32_t range, uint32_t converter);
    virtual bool GetColorSpaceRGBBlackRange(uint32_t& outRange, uint32_t converter);
    // Ten field writes in order, stopping at the first refused one (the
    // later registers keep their values).
    virtual bool SetColorSpaceCustomCoefficients(const QRX4ColorSpaceCustomCoefficients& values, uint32_t converter);
    virtual bool GetColorSpaceCustomCoefficients(QRX4ColorSpaceCustomCoefficients& outValues, uint32_t converter);
    // 13-bit coefficients; what the setter writes the getter reads back.
    virtual bool SetColorSpaceCustomCoefficients12Bit(const QRX4ColorSpaceCustomCoefficients& values,
                                                      uint32_t converter);
    virtual bool GetColorSpaceCustomCoefficients12Bit(QRX4ColorSpaceCustomCoefficients& outValues,
                                                      uint32_t converter);
    // The group method is allowed on converters 0 and 4 only.
    virtual bool SetColorSpaceMethod(QRX4ColorSpaceMethod method, uint32_t converter);
    // QRX4_CSC_METHOD_NONE first.
    virtual bool GetColorSpaceMethod(QRX4ColorSpaceMethod& outMethod, uint32_t converter);
    // 0 when the method is unreadable.
    virtual uint32_t GetColorSpaceMethodValue(uint32_t converter);

    // Look-up tables 0-7 (audio/qrx4lut.cpp). Tables shorter than 1024
    // (12-bit: 4096) entries are refused before any access; only the first
    // entries of longer ones are used. Callers serialise LUT loads per card.
    virtual bool DownloadLUTToHW(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                 const std::vector<uint16_t>& blue, uint32_t lut, uint32_t bank);
    virtual bool DownloadLUTToHW(const std::vector<double>& red, const std::vector<double>& green,
                                 const std::vector<double>& blue, uint32_t lut, uint32_t bank);
    virtual bool Download12BitLUTToHW(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                      const std::vector<uint16_t>& blue, uint32_t lut, uint32_t bank);
    virtual bool Download12BitLUTToHW(const std::vector<double>& red, const std::vector<double>& green,
                                      const std::vector<double>& blue, uint32_t lut, uint32_t bank);
    // One table for all three components.
    virtual bool LoadLUTTableToBank(const std::vector<double>& table, uint32_t lut, uint32_t bank);
    virtual bool LoadLUTTable(const std::vector<double>& table);
    // Doubles are rounded half up and clamped to the entry range.
    virtual bool LoadLUTTables(const std::vector<double>& red, const std::vector<double>& green,
                               const std::vector<double>& blue);
    virtual bool Load12BitLUTTables(const std::vector<double>& red, const std::vector<double>& green,
                                    const std::vector<double>& blue);
    // Into the window of the host access bank; every register is tried and
    // the failures counted.
    virtual bool WriteLUTTables(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                const std::vector<uint16_t>& blue);
    virtual bool Write12BitLUTTables(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                     const std::vector<uint16_t>& blue);
    // Always the 10-bit window; the tables become 1024 entries long.
    virtual bool ReadLUTTables(std::vector<uint16_t>& outRed, std::vector<uint16_t>& outGreen,
                               std::vector<uint16_t>& outBlue);
    // False, tables untouched, outside 12-bit mode.
    virtual bool Read12BitLUTTables(std::vector<uint16_t>& outRed, std::vector<uint16_t>& outGreen,
                                    std::vector<uint16_t>& outBlue);
    virtual bool GetLUTTables(std::vector<double>& outRed, std::vector<double>& outGreen,
                              std::vector<double>& outBlue);
    virtual bool Get12BitLUTTables(std::vector<double>& outRed, std::vector<double>& outGreen,
                                   std::vector<double>& outBlue);
    // Host access of one LUT (version 2 LUTs; others need none).
    virtual bool SetLUTEnable(bool enable, uint32_t lut);
    // 2 x LUT + bank.
    virtual bool SetColorCorrectionHostAccessBank(uint32_t value);
    virtual bool GetColorCorrectionHostAccessBank(uint32_t& outValue, uint32_t lut);
    virtual bool SetColorCorrectionOutputBank(uint32_t lut, uint32_t bank);
    virtual bool GetColorCorrectionOutputBank(uint32_t lut, uint32_t& outBank);
    virtual bool SetLUTV2HostAccessBank(uint32_t value);
    virtual bool GetLUTV2HostAccessBank(uint32_t& outValue, uint32_t lut);
    virtual bool SetLUTV2OutputBank(uint32_t lut, uint32_t bank);
    virtual bool GetLUTV2OutputBank(uint32_t lut, uint32_t& outBank);
    virtual bool Is12BitLUTMode();
    // 3 red, 2 green, 1 blue; false outside 12-bit mode.
    virtual bool Set12BitLUTPage(uint32_t page);
    virtual bool Get12BitLUTPage(uint32_t& outPage);
    virtual bool SetColorCorrectionMode(uint32_t channel, uint32_t mode);
    virtual bool GetColorCorrectionMode(uint32_t channel, uint32_t& outMode);
    virtual bool SetColorCorrectionSaturation(uint32_t channel, uint32_t value);
    virtual bool GetColorCorrectionSaturation(uint32_t channel, uint32_t& outValue);
    virtual bool SetLUT5Select(uint32_t value);
    virtual bool GetLUT5Select(uint32_t& outValue);
    // Source of a table in frame memory, in 32-bit words from a frame of
    // channel 1's size; false, nothing written, past the 30-bit field.
    virtual bool SetLUTTableFrameLocation(uint32_t frame, uint32_t offsetIndex);
    virtual bool LoadLUTFromFrameLocation();
    virtual bool SetLUTTableFrameLocationForLUT(uint32_t lut, uint32_t frame, uint32_t offsetIndex);
    virtual bool LoadLUTFromFrameLocationForLUT(uint32_t lut);
    // --- Card audio and streaming (audio/): audio systems, AutoCirculate
    // control and status, stream channels and buffers, HEVC codec messages. ---
    // Audio systems (audio/qrx4audio.cpp): audio system 0-7 (8 and above
    // fail without a register access). Getters set their out value only when
    // the read succeeds unless a first value is given.
    virtual bool SetAudioCaptureEnable(uint32_t audioSystem, bool enable);
    virtual bool GetAudioCaptureEnable(uint32_t audioSystem, bool& outEnable);
    // IP devices only.
    virtual bool SetAudioControlBit2(uint32_t audioSystem, bool value);
    virtual bool GetAudioControlBit2(uint32_t audioSystem, bool& outValue);
    // Mode 1 first sets the board-reference clock; the getter gives 2 first.
    virtual bool SetAudioLoopBack(uint32_t mode, uint32_t audioSystem);
    virtual bool GetAudioLoopBack(uint32_t& outMode, uint32_t audioSystem);
    virtual bool StopAudioInput(uint32_t audioSystem);
    virtual bool IsAudioInputRunning(uint32_t audioSystem, bool& outRunning);
    virtual bool StopAudioOutput(uint32_t audioSystem);
    virtual bool IsAudioOutputRunning(uint32_t audioSystem, bool& outRunning);
    // Capture or playout runs; at vertical blanking only with boolean feature 108.
    virtual bool StartAudioInput(uint32_t audioSystem, bool atVBI = false);
    virtual bool StartAudioOutput(uint32_t audioSystem, bool atVBI = false);
    // Reset set: stopped. Set stops, clear starts at once (not at the vertical);
    // the getters report the reset as the inverse of running.
    virtual bool SetAudioOutputReset(uint32_t audioSystem, bool reset);
    virtual bool GetAudioOutputReset(uint32_t audioSystem, bool& outReset);
    virtual bool SetAudioInputReset(uint32_t audioSystem, bool reset);
    virtual bool GetAudioInputReset(uint32_t audioSystem, bool& outReset);
    virtual bool SetAudioOutputPause(uint32_t audioSystem, bool pause);
    virtual bool GetAudioOutputPause(uint32_t audioSystem, bool& outPause);
    // 6, 8 or 16.
    virtual bool SetNumberAudioChannels(uint32_t channels, uint32_t audioSystem);
    virtual bool GetNumberAudioChannels(uint32_t& outChannels, uint32_t audioSystem);
    // 0 48 kHz, 1 96 kHz, 2 192 kHz (not on audio system 1); other rates set 48 kHz.
    virtual bool SetAudioRate(uint32_t rate, uint32_t audioSystem);
    virtual bool GetAudioRate(uint32_t& outRate, uint32_t audioSystem);
    // Code 1 4 MB, 0 1 MB; devices that size frames from memory have 4 MB only.
    virtual bool SetAudioBufferSize(uint32_t sizeCode, uint32_t audioSystem);
    virtual bool GetAudioBufferSize(uint32_t& outSizeCode, uint32_t audioSystem);
    virtual bool SetAudioControlBit19(uint32_t value, uint32_t audioSystem);
    virtual bool GetAudioControlBit19(uint32_t& outValue, uint32_t audioSystem);
    // Only where the device tables list multi-link audio; the getter gives false first.
    virtual bool SetMultiLinkAudioMode(uint32_t audioSystem, bool enable);
    virtual bool GetMultiLinkAudioMode(uint32_t audioSystem, bool& outEnable);
    // The frame-memory byte address of an offset into the playout (or
    // capture) buffer; 0 first. Bounded by numeric feature 2047; false where
    // the buffer would lie below 0 or above 4 GB.
    virtual bool GetAudioMemoryOffset(uint32_t offset, uint32_t& outAddress, uint32_t audioSystem, bool capture);
    virtual bool GetAudioReadOffset(uint32_t& outOffset, uint32_t audioSystem);
    virtual bool GetAudioWrapAddress(uint32_t& outOffset, uint32_t audioSystem);
    // Whole system non-PCM (source select bit 17).
    virtual bool SetAudioPCMControl(uint32_t audioSystem, bool nonPCM);
    virtual bool GetAudioPCMControl(uint32_t audioSystem, bool& outNonPCM);
    // Pairs 0-7, needing boolean feature 35; the set getter also answers the
    // whole-system bit as every pair of the system.
    virtual bool SetAudioPCMControl(uint32_t audioSystem, uint32_t pair, bool nonPCM);
    virtual bool GetAudioPCMControl(uint32_t audioSystem, uint32_t pair, bool& outNonPCM);
    virtual bool SetAudioPCMControl(uint32_t audioSystem, const QRX4AudioChannelPairs& nonPCMPairs);
    virtual bool GetAudioPCMControl(uint32_t audioSystem, QRX4AudioChannelPairs& outNonPCMPairs);
    // Bounded also by numeric feature 2047.
    virtual bool SetAudioOutputEraseMode(uint32_t audioSystem, bool enable);
    virtual bool GetAudioOutputEraseMode(uint32_t audioSystem, bool& outEnable);
    virtual bool SetAudioOutputAESSyncModeBit(uint32_t audioSystem, bool enable);
    virtual bool GetAudioOutputAESSyncModeBit(uint32_t audioSystem, bool& outEnable);
    // 0 board reference, 1 video input.
    virtual bool SetEmbeddedAudioClock(uint32_t clock, uint32_t audioSystem);
    virtual bool GetEmbeddedAudioClock(uint32_t& outClock, uint32_t audioSystem);
    virtual bool WriteAudioSource(uint32_t value, uint32_t audioSystem);
    virtual bool ReadAudioSource(uint32_t& outValue, uint32_t audioSystem);
    // SDI input 0-7; audio systems 5-8 reach inputs 5-8 with the same bits.
    virtual bool SetEmbeddedAudioInput(uint32_t input, uint32_t audioSystem);
    virtual bool GetEmbeddedAudioInput(uint32_t& outInput, uint32_t audioSystem);
    // Source 0 embedded, 1 AES, 2 analog, 3 HDMI, 4 the fifth; the getter
    // gives source 5 and input 8 first. Bounded by numeric feature 2046. On
    // breakout-board devices the board's analog input follows source 2.
    virtual bool SetAudioSystemInputSource(uint32_t audioSystem, uint32_t source, uint32_t embeddedInput);
    virtual bool GetAudioSystemInputSource(uint32_t audioSystem, uint32_t& outSource, uint32_t& outEmbeddedInput);
    // Boolean feature 16.
    virtual bool SetAudioInputDelay(uint32_t audioSystem, uint32_t delay);
    virtual bool GetAudioInputDelay(uint32_t audioSystem, uint32_t& outDelay);
    virtual bool SetAudioOutputDelay(uint32_t audioSystem, uint32_t delay);
    virtual bool GetAudioOutputDelay(uint32_t audioSystem, uint32_t& outDelay);
    // The getter gives false first.
    virtual bool SetAudioPlayCaptureModeEnable(uint32_t audioSystem, bool enable);
    virtual bool GetAudioPlayCaptureModeEnable(uint32_t audioSystem, bool& outEnable);
    virtual bool ReadAudioLastOut(uint32_t& outValue, uint32_t audioSystem);
    virtual bool ReadAudioLastIn(uint32_t& outValue, uint32_t audioSystem);
    virtual bool GetRawAudioCounter(uint32_t& outValue, uint32_t audioSystem);
    virtual bool SetSuspendHostAudio(bool suspend);
    virtual bool GetSuspendHostAudio(bool& outSuspend);
    // Each member in ascending order, on after a failure; true when none
    // failed (also for an empty set).
    virtual bool SetAudioLoopBack(uint32_t mode, const QRX4AudioSystemSet& audioSystems);
    virtual bool SetNumberAudioChannels(uint32_t channels, const QRX4AudioSystemSet& audioSystems);
    virtual bool SetAudioBufferSize(uint32_t sizeCode, const QRX4AudioSystemSet& audioSystems);
    // Sets are cleared first.
    virtual bool GetDetectedAudioChannelPairs(uint32_t audioSystem, QRX4AudioChannelPairs& outPairs);
    // Out false first.
    virtual bool IsAudioChannelPairPresent(uint32_t audioSystem, uint32_t pair, bool& outPresent);
    // Every AES input pair 0-7 whose absence flag is clear; boolean feature 8.
    virtual bool GetDetectedAESChannelPairs(QRX4AudioChannelPairs& outPairs);
    // SDI input 0-7 below numeric feature 2038; boolean feature 36.
    virtual bool GetInputAudioPairsSet(uint32_t input, QRX4AudioChannelPairs& outPairs);
    virtual bool GetInputAudioPairsClear(uint32_t input, QRX4AudioChannelPairs& outPairs);
    virtual bool IsAudioChannelPairClear(uint32_t input, uint32_t pair, bool& outClear);

    // Audio mixer, output maps, analog and HDMI audio (audio/qrx4audiomixer.cpp).
    // Mixer input 0 main, 1 and 2 auxiliary; every mixer call but the sample
    // count fails without the mixer. Getters give 0 first unless noted.
    virtual bool SetAudioMixerInputAudioSystem(uint32_t input, uint32_t audioSystem);
    virtual bool GetAudioMixerInputAudioSystem(uint32_t input, uint32_t& outAudioSystem);  // 8 first
    // Only the main input has a pair select; the getter gives 64 first, 0 for the others.
    virtual bool SetAudioMixerInputChannelSelect(uint32_t input, uint32_t pair);
    virtual bool GetAudioMixerInputChannelSelect(uint32_t input, uint32_t& outPair);
    virtual bool SetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t gain);
    virtual bool GetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t& outGain);
    virtual bool SetAudioMixerOutputGain(uint32_t gain);
    virtual bool GetAudioMixerOutputGain(uint32_t& outGain);
    virtual bool SetAudioMixerInputChannelsMute(uint32_t input, uint32_t mutes);
    virtual bool GetAudioMixerInputChannelsMute(uint32_t input, uint32_t& outMutes);
    virtual bool SetAudioMixerOutputChannelsMute(uint32_t mutes);
    virtual bool GetAudioMixerOutputChannelsMute(uint32_t& outMutes);
    // 1 to 32768 samples, rounded down to a power of two.
    virtual bool SetAudioMixerLevelsSampleCount(uint32_t count);
    virtual bool GetAudioMixerLevelsSampleCount(uint32_t& outCount);
    // Two levels per pair (first channel first) from one bulk read; an empty
    // set means every pair of the input. Zeros when the read fails.
    virtual bool GetAudioMixerInputLevels(uint32_t input, const QRX4AudioChannelPairs& pairs,
                                          std::vector<uint32_t>& outLevels);
    virtual bool GetAudioMixerOutputLevels(const QRX4AudioChannelPairs& pairs, std::vector<uint32_t>& outLevels);
    // AES output group 0-3 from audio system x quad; the getter gives 8 and 32 first.
    virtual bool SetAESOutputSource(uint32_t group, uint32_t audioSystem, uint32_t quad);
    virtual bool GetAESOutputSource(uint32_t group, uint32_t& outAudioSystem, uint32_t& outQuad);
    virtual bool SetAudioOutputMonitorSource(uint32_t pair, uint32_t audioSystem);
    virtual bool GetAudioOutputMonitorSource(uint32_t& outPair, uint32_t& outAudioSystem);
    // SDI output 0-7; the getter gives true first.
    virtual bool SetAudioOutputEmbedderState(uint32_t output, bool enabled);
    virtual bool GetAudioOutputEmbedderState(uint32_t output, bool& outEnabled);
    // Analog bank 0 (channels 1-4) or 1 (5-8); configuration bit 0 = bank 0
    // receives, bit 1 = bank 1 receives. The getter gives false first.
    virtual bool SetAnalogAudioTransmitEnable(uint32_t bank, bool transmit);
    virtual bool GetAnalogAudioTransmitEnable(uint32_t bank, bool& outTransmit);
    virtual bool SetAnalogAudioIOConfiguration(uint32_t configuration);
    virtual bool GetAnalogAudioIOConfiguration(uint32_t& outConfiguration);
    // On the breakout board when one is connected, else on audio system 1.
    virtual bool SetAudioAnalogLevel(uint32_t level);
    virtual bool GetAudioAnalogLevel(uint32_t& outLevel);
    virtual bool EnableBOBAnalogAudioInput(bool enable);
    virtual bool SetHeadphoneOutputLevel(uint32_t level);
    virtual bool GetHeadphoneOutputLevel(uint32_t& outLevel);
    // HDMI output audio; the source's registers
    // depend on the HDMI generation (below 4: the output source map).
    virtual bool SetHDMIOutAudioChannels(QRX4HDMIAudioChannels channels);
    virtual bool GetHDMIOutAudioChannels(QRX4HDMIAudioChannels& outChannels);
    virtual bool SetHDMIOutAudioField(uint32_t value);
    virtual bool GetHDMIOutAudioField(uint32_t& outValue);
    virtual bool SetHDMIInputAudioField(uint32_t value);
    virtual bool GetHDMIInputAudioField(uint32_t& outValue);
    virtual bool SetHDMIOutAudioSource2Channel(uint32_t pair, uint32_t audioSystem);
    virtual bool GetHDMIOutAudioSource2Channel(uint32_t& outPair, uint32_t& outAudioSystem);
    virtual bool SetHDMIOutAudioSource8Channel(uint32_t octet, uint32_t audioSystem);
    virtual bool GetHDMIOutAudioSource8Channel(uint32_t& outOctet, uint32_t& outAudioSystem);
    bool ReadMixerLevels(uint32_t firstReg, const QRX4AudioChannelPairs& pairs, std::vector<uint32_t>& outLevels);

    // AutoCirculate control: every command but stop goes to the crosspoint
    // the channel's mode selects (capture: input, display: output). False
    // without a report for a closed card, a channel above 7 or an unreadable
    // mode; a driver refusal is reported and false.
    virtual bool AutoCirculateStart(uint32_t inChannel, uint64_t inStartTime = 0);
    // To both crosspoints, input first. A stop that leaves the ring active is
    // retried once as an abort; false when the mode after the stop was unreadable.
    virtual bool AutoCirculateStop(uint32_t inChannel, bool inAbort = false);
    // Every channel is stopped; true when none failed (also for an empty set).
    virtual bool AutoCirculateStopChannels(const QRX4ChannelSet& inChannels, bool inAbort = false);
    virtual bool AutoCirculatePause(uint32_t inChannel);
    virtual bool AutoCirculateResume(uint32_t inChannel, bool inClearDropCount = false);
    virtual bool AutoCirculateFlush(uint32_t inChannel, bool inClearDropCount = false);
    virtual bool AutoCirculatePreRoll(uint32_t inChannel, int32_t inPrerollFrames);
    virtual bool AutoCirculateSetActiveFrame(uint32_t inChannel, int32_t inActiveFrame);
    // The record is cleared first (crosspoint 18); the driver fills it.
    virtual bool AutoCirculateGetStatus(uint32_t inChannel, QRX4AutoCirculateStatusMessage& inOutStatus);
    virtual bool AutoCirculateGetFrameStamp(int32_t inChannel, uint32_t inFrame, QRX4FrameStampMessage& inOutStamp);
    // AutoCirculate set-up (audio/qrx4autocirculatesetup.cpp): a ring of
    // frames start..end (explicit when either is non-zero, else inFrameCount
    // frames are searched for) under the process-wide frame-allocation lock.
    virtual bool AutoCirculateInitForInput(uint32_t inChannel, uint16_t inFrameCount = 7,
                                           uint32_t inAudioSystem = 8, uint32_t inOptions = 0,
                                           uint8_t inNumChannels = 1, uint16_t inStartFrame = 0,
                                           uint16_t inEndFrame = 0);
    virtual bool AutoCirculateInitForOutput(uint32_t inChannel, uint16_t inFrameCount = 7,
                                            uint32_t inAudioSystem = 8, uint32_t inOptions = 0,
                                            uint8_t inNumChannels = 1, uint16_t inStartFrame = 0,
                                            uint16_t inEndFrame = 0);
    // First fit of inFrameCount frames of the ring's size in memory no one
    // uses; the outputs are -1 unless found. inChannel 8: no channel.
    virtual bool FindUnallocatedFrames(uint16_t inFrameCount, int32_t& outStartFrame, int32_t& outEndFrame,
                                       uint32_t inChannel = 8);
    // The process-wide lock every set-up holds while it allocates frames.
    static VYXLock* GetFBAllocLock();
    bool AutoCirculateInit(bool capture, uint32_t inChannel, uint16_t inFrameCount, uint32_t inAudioSystem,
                           uint32_t inOptions, uint8_t inNumChannels, uint16_t inStartFrame, uint16_t inEndFrame);
    // Legacy reads by crosspoint into the caller's 80-byte status record or
    // frame-stamp record; false for a closed card.
    virtual bool GetAutoCirculate(uint32_t crosspoint, void* outRecord);
    virtual bool GetFrameStamp(uint32_t crosspoint, uint32_t frame, void* inOutRecord);
    // The crosspoint the channel's mode selects; 18 first.
    virtual bool GetChannelCrosspoint(uint32_t inChannel, uint32_t& outCrosspoint);

    // AutoCirculate transfer (audio/qrx4autocirculatetransfer.cpp): one frame
    // with its audio, ancillary data and time codes between the host and the
    // running ring of the channel (capture or playout by its mode). The
    // message is the caller's; ancillary buffers this call allocates for
    // itself are freed before it returns. False without a report for a closed
    // card, a channel above 7 or an unreadable mode; else the driver's result.
    virtual bool AutoCirculateTransfer(uint32_t inChannel, QRX4AutoCirculateTransferMessage& inOutMessage);

    // Stream channels and buffers: the driver's stream state, 10 when the
    // request fails. The buffer stays the caller's; the message only views it.
    virtual uint32_t StreamChannelOp1(uint32_t channel);
    virtual uint32_t StreamChannelOp2(uint32_t channel);
    virtual uint32_t StreamChannelOp4(uint32_t channel, QRX4StreamChannelMessage& inOutMessage);
    virtual uint32_t StreamChannelOp8(uint32_t channel, QRX4StreamChannelMessage& inOutMessage);
    virtual uint32_t StreamChannelOp16(uint32_t channel, QRX4StreamChannelMessage& inOutMessage);
    virtual uint32_t StreamChannelOp32(uint32_t channel, QRX4StreamChannelMessage& inOutMessage);
    virtual uint32_t StreamChannelOp64(uint32_t channel, QRX4StreamChannelMessage& inOutMessage);
    virtual uint32_t StreamBufferOp2(uint32_t channel, const QRX4ByteBuffer& buffer, uint64_t value,
                                     QRX4StreamBufferMessage& inOutMessage);
    virtual uint32_t StreamBufferOp4(uint32_t channel, QRX4StreamBufferMessage& inOutMessage);
    virtual uint32_t StreamBufferOp8(uint32_t channel, uint64_t value, QRX4StreamBufferMessage& inOutMessage);

    // HEVC codec messages: the caller's record of the type's size (380, 176,
    // 68, 1128, 2600 bytes) goes out and comes back; false for a null
    // pointer or a refused message, which leaves the record as it was.
    virtual bool HevcSendMessageType1(void* inOutRecord);
    virtual bool HevcWriteRegister(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    virtual bool HevcReadRegister(uint32_t reg, uint32_t* outValue, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    virtual bool HevcSendMessageType3(void* inOutRecord);
    virtual bool HevcSendMessageType4(void* inOutRecord);
    virtual bool HevcSendMessageType5(void* inOutRecord);
    virtual bool HevcSendMessageType6(void* inOutBuffer);

    // A status register and the bit that holds a channel's field ID.
    struct FieldBit {
        uint32_t reg;
        uint32_t bit;
    };

private:
    CQRX4DriverInterface* fFeatureQuery;

    // fn with the channel's vertical type from types; false for a channel above 7.
    bool WithVertical(const uint32_t* types, uint32_t channel, const std::function<bool(uint32_t)>& fn);
    bool WaitForVertical(uint32_t interruptType, uint16_t count);
    bool ReadFieldID(const FieldBit* table, uint32_t channel, uint32_t& outFieldID);

    // One bit of an SDI output's control register; false for an output the test refuses.
    bool WriteSDIOutBit(uint32_t output, uint32_t bit, bool enable);
    bool ReadSDIOutBit(uint32_t output, uint32_t bit, bool& outEnable);
    // The register that holds an output's 6G and 12G bits.
    uint32_t SDIOut6G12GRegister(uint32_t output);
    bool SetAudioSystemBits(uint32_t output, uint32_t audioSystem, const uint32_t* bits);
    bool GetAudioSystemBits(uint32_t output, uint32_t& outAudioSystem, const uint32_t* bits);
    bool HasRelayPair(uint32_t pair);
    uint32_t ReadReceiverField(uint32_t input, uint32_t reg, uint32_t mask, uint32_t shift);
    bool WriteVPIDVirtual(const uint32_t* regs, uint32_t value, uint32_t channel);
    bool ReadVPIDVirtual(const uint32_t* regs, uint32_t& outValue, uint32_t channel);
    void FillFrameBufferCache();
    // Register of the channel's video format fields: its own in independent
    // channel mode, else channel 1's.
    uint32_t FormatControlRegister(uint32_t channel);
    // Card audio and streaming helpers (audio/).
    bool WriteAudioControlBit(uint32_t audioSystem, uint32_t bit, uint32_t value);
    bool ReadAudioControlBit(uint32_t audioSystem, uint32_t bit, uint32_t& outValue);
    bool WriteSourceSelectBit(uint32_t audioSystem, uint32_t bit, uint32_t value);
    bool ReadSourceSelectBit(uint32_t audioSystem, uint32_t bit, uint32_t& outValue);
    bool GetInputAudioPairs(uint32_t input, bool set, QRX4AudioChannelPairs& outPairs);
    bool StartAudio(uint32_t audioSystem, bool atVBI, bool capture);
    void WarnOfAudioOverlap(uint32_t audioSystem, const char* method);
    uint32_t StreamChannelCommand(uint32_t channel, uint32_t flags, QRX4StreamChannelMessage& inOutMessage);
    uint32_t StreamBufferCommand(uint32_t channel, const QRX4ByteBuffer& buffer, uint64_t value, uint32_t flags,
                                 QRX4StreamBufferMessage& inOutMessage);
    bool HevcSendRecord(uint32_t type, uint32_t recordBytes, void* inOutRecord, uint32_t callerBytes);
    // Sends the command to the crosspoint the channel's mode selects and
    // logs done or failed; false without a line when none can be chosen.
    bool SendToChannelCrosspoint(QRX4AutoCirculateCommand& command, uint32_t channel, const char* method,
                                 const std::string& done, const std::string& failed);
};

#endif
