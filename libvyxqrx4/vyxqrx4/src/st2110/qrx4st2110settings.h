#ifndef VYXQRX4_SRC_ST2110_QRX4ST2110SETTINGS_H
#define VYXQRX4_SRC_ST2110_QRX4ST2110SETTINGS_H

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "vyxqrx4/src/st2110/qrx4mcuchannel.h"
#include "vyxqrx4/src/st2110/qrx4networksettings.h"
#include "vyxqrx4/src/st2110/qrx4ptpinfo.h"
#include "vyxqrx4/src/st2110/qrx4receivestreamsettings.h"
#include "vyxqrx4/src/st2110/qrx4transmitstreamsettings.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"

// The host's view of the IP card's ST 2110 engine: link addresses, PTP
// state, receivers and transmitters. Reads the card's registers into the
// records and writes them back in the order the hardware needs. Links are 0
// (link 1) and 1 (link 2); streams 0-3 video, 4-7 audio, 8-11 ancillary data,
// 12 the 4K group. Keeps no configuration of its own and does not own the
// card. One thread at a time: the banked accesses share the stored bank.
class CQRX4St2110Settings : public CQRX4McuChannel {
public:
    enum StreamKindValue { kKindVideo = 0, kKindAudio = 1, kKindAnc = 2, kKind4K = 3, kKindInvalid = 4 };

    explicit CQRX4St2110Settings(CQRX4Card* card);
    ~CQRX4St2110Settings();

    // Always true; a failed register read leaves 0.
    bool ReadNetworkSettings(uint32_t link, QRX4NetworkSettings& outSettings);
    bool ReadPTPInfo(QRX4PTPInfo& outInfo);
    bool GetLLDPNeighbors(std::string& outChassisId0, std::string& outPortId0, std::string& outChassisId1,
                          std::string& outPortId1);
    bool WriteLLDPSystemName(const std::string& name);

    // Receivers. False with 13 on the RGB12 models (no register touched), 1
    // for a stream outside 0-11, 9 (writes) when the link is down. The four
    // write operations (these two and the transmit ones) make every write of
    // theirs whatever an earlier one did; when the card refused one, they
    // return false with 44 unless another reason is set, and GetWriteFailure
    // names the first register refused.
    bool ReadReceiveStream(uint32_t link, uint32_t stream, QRX4ReceiveStreamSettings& outSettings);
    bool ReadReceiveEnable(uint32_t link, uint32_t stream, bool& outEnabled);
    // Leaves the receiver disabled; the caller enables it.
    bool WriteReceiveStream(uint32_t link, uint32_t stream, const QRX4ReceiveStreamSettings& settings);
    bool WriteReceiveEnable(uint32_t link, uint32_t stream, bool enable);

    static StreamKindValue StreamKind(uint32_t stream);
    static uint32_t StreamChannel(uint32_t stream);
    static uint32_t ReceiveRegisterBase(uint32_t link, uint32_t stream);
    // 0 for a stream that has no decoder (ancillary, 4K group, invalid).
    static uint32_t ReceiveDecoderBase(uint32_t stream);
    // The segmented-frame ("sf") and interlaced formats.
    static bool IsSegmentedFrameFormat(uint32_t videoFormat);
    static bool IsInterlacedFormat(uint32_t videoFormat);
    // (rate << 8) | (geometry << 4) | standard, + 0x2000 for 2048 x 1080, + 0x8000 for "sf".
    static uint32_t VideoFormatWord(uint32_t videoFormat);

    bool ReadLinkAddressTexts(uint32_t link, std::string& outAddress, std::string& outMask,
                              std::string& outGateway);
    // Nothing for a stream that is not video.
    void WriteVideoFormatRegisters(uint32_t stream, uint32_t videoFormat, bool receive);

    // Transmitters. Every one refuses a stream outside 0-11 with 1 and
    // touches no register then.
    bool ReadTransmitStream(uint32_t stream, QRX4TransmitStreamSettings& outSettings);
    bool ReadTransmitEnable(uint32_t stream, bool& outLink1Enabled, bool& outLink2Enabled);
    // Configures both links' network blocks and the encoder; callers switch
    // the links off before (WriteTransmitEnable) and on after. False with 9 (link 1 down) or 43 (an audio stream
    // of no channels), nothing written; with 12 when a link's destination
    // hardware address was not resolved (the whole stream is then stopped and
    // an SDP without media pushed), 42 when a link never went idle or 44 when
    // the card refused a write; the rest of the stream is written in each case.
    bool WriteTransmitStream(uint32_t stream, const QRX4TransmitStreamSettings& settings);
    // Switches both links, pushes the stream's SDP file and starts (or stops)
    // the encoder. False with 9 or 10 (a link to enable is down, nothing
    // written), 42 (a link never went idle), the push's code (PushSDP; then
    // SdpPushFailed) or 44 (the card refused a write); the other steps still ran.
    bool WriteTransmitEnable(uint32_t stream, bool link1Enable, bool link2Enable);
    // The last WriteTransmitEnable's push did not reach the microcontroller.
    bool SdpPushFailed() const { return fSdpPushFailed; }

    // The encoder block of a video or audio stream after selecting the
    // stream's channel in it; 0, and no write, for other streams.
    uint32_t SelectTransmitEncoder(uint32_t stream, int32_t videoSamples);
    // The stream's sampling nibble of 0x4000F for the link; 0 for a stream that is not video.
    int32_t ReadVideoSamples(uint32_t link, uint32_t stream);
    // The two read-modify-writes of words every stream shares write nothing when their read
    // fails: the register is then noted as not written (GetWriteFailure), and the link
    // enable's returns false.
    void WriteVideoSamples(uint32_t link, uint32_t stream, int32_t value);
    bool ReadTransmitLinkEnable(uint32_t link, uint32_t stream, bool& outEnabled);
    bool WriteTransmitLinkEnable(uint32_t link, uint32_t stream, bool enable);
    // Stops the network block whose bank is selected and waits, bounded,
    // until it is idle; false with 42 when it stays busy.
    bool HaltTransmitLink(uint32_t block);
    bool SetTransmitLinkEnable(uint32_t link, uint32_t stream, bool enable);
    bool ReadTransmitLink(uint32_t link, uint32_t stream, QRX4TransmitStreamSettings& settings);
    // True when the link was configured and started.
    bool WriteTransmitLink(uint32_t link, uint32_t stream, const QRX4TransmitStreamSettings& settings);
    // The hardware address a link sends to: the multicast mapping, or the
    // destination (in the link's subnet) or its gateway as the
    // microcontroller resolves it. False with 12 after stopping the stream.
    bool ResolveDestinationMac(uint32_t link, uint32_t stream, const std::string& destination, uint32_t& outHigh,
                               uint32_t& outLow);
    // Transmit network block of a link (0 or 1) for a stream's kind.
    static uint32_t TransmitNetworkBlock(uint32_t link, uint32_t stream);

    // Writes the stream's SDP from the card's transmit configuration into
    // the SDP buffer (stream 12: the 4K group, any other number outside 0-11:
    // the session lines only) and, with push, hands it to the
    // microcontroller under the stream's file name. True without push;
    // otherwise PushSDP's result. The buffer keeps the text either way.
    bool GenerateSDP(bool link1Enabled, bool link2Enabled, uint32_t stream, bool push);
    // The text GenerateSDP wrote last.
    std::string GetSDPText() const { return fSdpText.str(); }
    void GenerateVideoMedia(std::ostringstream& sdp, uint32_t link, uint32_t stream, const std::string& ptpClock);
    void GenerateAudioMedia(std::ostringstream& sdp, uint32_t link, uint32_t stream, const std::string& ptpClock);
    void GenerateAncMedia(std::ostringstream& sdp, uint32_t link, uint32_t stream, const std::string& ptpClock);
    void GenerateVideo4KMedia(std::ostringstream& sdp, const std::string& ptpClock);
    static std::string IntToText(int32_t value);
    // The file name the microcontroller keeps a stream's SDP under ("tx" for no stream).
    static std::string SdpFileName(uint32_t stream);

    // Receive SDP parsers: fill what they find, keep the other fields, and
    // set matchFlags to the fields found. False with 30 (empty text), 31 (no
    // "v=", no "o=" after it, or a 4K group line missing or not MULTI-2SI),
    // 33 (no "m=video") or 34 (no "m=audio"); fields found before the failure
    // stay changed.
    bool ParseAncSDP(std::string sdp, QRX4ReceiveStreamSettings& settings);
    bool ParseAudioSDP(std::string sdp, QRX4ReceiveStreamSettings& settings);
    bool ParseVideoSDP(std::string sdp, QRX4ReceiveStreamSettings& settings);
    // The four media sections of a 4K group, in text order.
    bool ParseVideo4KSDP(std::string sdp, QRX4ReceiveStreamSettings (&settings)[4]);
    // Index of the first line from first on that contains key anywhere, with
    // the text after the key and one more character in outRest; -1, outRest
    // untouched, when none does.
    int32_t FindSdpLine(int32_t first, const std::string& key, std::string& outRest) const;
    // Every field between delimiters, empty ones included.
    static std::vector<std::string> SplitText(const std::string& text, char delimiter);
    // The text after key in the first token of the token list holding it, every ";" removed.
    std::string FindFmtpValue(const std::string& key) const;
    static QRX4FrameRate SdpRateToFrameRate(const std::string& rate);

protected:
    // The card is one of the two models without receivers.
    bool IsRgb12Model();
    // 0 when the read fails (locals never keep an old value), noted for GetReadFailure.
    uint32_t ReadCardRegister(uint32_t reg);

    std::ostringstream fSdpText;         // filled by the SDP writer
    std::vector<std::string> fSdpLines;  // working storage of the SDP parsers
    std::vector<std::string> fSdpTokens;
    bool fSdpPushFailed = false;

private:
    // Brackets one write operation (nested ones belong to the outermost).
    class WriteOperation {
    public:
        explicit WriteOperation(CQRX4St2110Settings& settings) : fSettings(settings) { fSettings.BeginWrites(); }
        ~WriteOperation() { fSettings.EndWrites(); }
        WriteOperation(const WriteOperation&) = delete;
        WriteOperation& operator=(const WriteOperation&) = delete;

    private:
        CQRX4St2110Settings& fSettings;
    };
    // ok, or false with 44 when the card refused a write of the running operation.
    bool WritesTaken(bool ok);

    // Steps shared by the receive operations; false with the reason set.
    bool CheckReceiver(uint32_t stream);

    // Transmit helpers. Banked reads give 0 when they fail.
    uint32_t ReadBanked(uint32_t reg);
    void SelectNetworkBlock(uint32_t link, uint32_t stream);
    uint32_t TransmitLinkEnableBit(uint32_t link, uint32_t stream);
    void WriteVideoEncoder(uint32_t stream, const QRX4TransmitStreamSettings& settings);

    // SDP writer helpers.
    std::string LinkAddressText(uint32_t link);
    void WriteMediaHead(std::ostringstream& sdp, const char* media, uint32_t link,
                        const QRX4TransmitStreamSettings& settings);
    void WriteVideoSection(std::ostringstream& sdp, uint32_t link, uint32_t stream, const std::string& ptpClock,
                           uint32_t encoderLink, bool alwaysYCbCr);

    // SDP parser helpers: the lines of the text into the line list; false with 30 when empty.
    bool SplitSdpLines(std::string sdp);
    bool ParseSingleStreamSDP(std::string sdp, StreamKindValue kind, QRX4ReceiveStreamSettings& settings);
    // The media section of line m (mediaRest: the text after its key) and
    // the lines after it: port, payload type, addresses and the kind's own
    // lines; adds the flags of what it found.
    void ParseSdpMedia(int32_t m, const std::string& mediaRest, StreamKindValue kind,
                       QRX4ReceiveStreamSettings& settings, uint32_t& flags);
};

#endif
