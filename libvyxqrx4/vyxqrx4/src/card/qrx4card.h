#ifndef VYXQRX4_SRC_CARD_QRX4CARD_H
#define VYXQRX4_SRC_CARD_QRX4CARD_H

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "vyxqrx4/src/driver/qrx4registerrecord.h"
#include "vyxqrx4/src/registers/qrx4sdidefines.h"
#include "vyxqrx4/src/vocab/qrx4channeldefines.h"
#include "vyxqrx4/src/vocab/qrx4rp188value.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

struct QRX4AutoCirculateCommand;
struct QRX4AutoCirculateStatusMessage;
struct QRX4FrameStampMessage;
struct QRX4StreamBufferMessage;
class QRX4ByteBuffer;

// Ordered set of audio channel pairs (ascending, no duplicates).
typedef std::set<QRX4AudioChannelPair> QRX4AudioChannelPairs;
// Ordered set of audio systems.
typedef std::set<QRX4AudioSystem> QRX4AudioSystemSet;

// Ordered set of channels (ascending, no duplicates) for the set overloads.
typedef std::set<QRX4Channel> QRX4ChannelSet;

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
    // The model's text; its retail form on 0x10710800 when feature 105 holds.
    virtual bool GetModelName(std::string& outName);
    // Register 21 bits 0-3; 0xFFFF when unreadable.
    virtual uint16_t GetStatusVersion();
    virtual bool GetModelNameText(std::string& outName);
    // "17.1.0.297" (a build type letter in place of the last dot); empty when unreadable.
    virtual bool GetDriverVersionString(std::string& outText);
    // All four 0 and false when register 10000 is unreadable or 0.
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
    // Mode 3 first.
    virtual bool GetVANCMode(QRX4VANCMode& outMode, uint32_t channel = 0);
    virtual bool SetEnableVANCData(bool enable, bool taller, uint32_t channel = 0);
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
    // The ST 2110 identity of an inserter; IP cards only, nothing written otherwise.
    virtual bool AncInsertSetIPParams(uint16_t inserter, uint16_t ipChannel, uint32_t payloadType, uint32_t ssrc);
    // Needs boolean feature 20.
    virtual bool SetAncFieldOffsets(uint32_t field1Size, uint32_t field2Size);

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
    // gives source 5 and input 8 first. Bounded by numeric feature 2046.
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
    // Legacy reads by crosspoint into the caller's 80-byte status record or
    // frame-stamp record; false for a closed card.
    virtual bool GetAutoCirculate(uint32_t crosspoint, void* outRecord);
    virtual bool GetFrameStamp(uint32_t crosspoint, uint32_t frame, void* inOutRecord);
    // The crosspoint the channel's mode selects; 18 first.
    virtual bool GetChannelCrosspoint(uint32_t inChannel, uint32_t& outCrosspoint);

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
