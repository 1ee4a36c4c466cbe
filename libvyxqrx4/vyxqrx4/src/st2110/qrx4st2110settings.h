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
    // for a stream outside 0-11, 9 (writes) when the link is down.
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

protected:
    // The card is one of the two models without receivers.
    bool IsRgb12Model();
    // 0 when the read fails (locals never keep an old value).
    uint32_t ReadCardRegister(uint32_t reg);
    void WriteCardRegister(uint32_t reg, uint32_t value);

    std::ostringstream fSdpText;         // filled by the SDP writer
    std::vector<std::string> fSdpLines;  // working storage of the SDP parsers
    std::vector<std::string> fSdpTokens;

private:
    // Steps shared by the receive operations; false with the reason set.
    bool CheckReceiver(uint32_t stream);
};

#endif
