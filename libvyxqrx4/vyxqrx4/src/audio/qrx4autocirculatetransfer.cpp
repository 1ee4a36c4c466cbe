// AutoCirculate transfer: one frame between the host and a running ring, with
// the time codes prepared before and chosen after, and on the ST 2110 models
// the ancillary buffers turned into the form the card sends and back.

#include "vyxqrx4/src/card/qrx4card.h"

#include <cstdio>
#include <string>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/audio/qrx4aclog.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatetransfermessage.h"
#include "vyxqrx4/src/registers/qrx4ancblocks.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

VYX_LOG_FILE("qrx4autocirculatetransfer");

namespace {

const char* const kMethod = "CQRX4Card::AutoCirculateTransfer";
const uint32_t kRP188SourceSDI1 = 1;
const uint32_t kRP188SourceSDI1Field2 = 2;
const uint32_t kRP188SourceLTC1 = 254;
const uint32_t kDBBLTCValid = 0x20000;
// A capture buffer the caller left empty still takes what the card received.
const uint32_t kCaptureAncBytes = 2048;

std::string Hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// The frame stamp's entry that stands for the default time code when the
// maker's services run the every-frame tasks.
QRX4TCIndex DefaultTimeCodeIndex(bool input2, bool sourceRead, uint32_t source) {
    if (sourceRead && source == kRP188SourceLTC1)
        return QRX4_TCINDEX_LTC1;
    if (sourceRead && source == kRP188SourceSDI1)
        return input2 ? QRX4_TCINDEX_SDI2 : QRX4_TCINDEX_SDI1;
    if (sourceRead && source == kRP188SourceSDI1Field2)
        return input2 ? QRX4_TCINDEX_SDI2_2 : QRX4_TCINDEX_SDI1_2;
    return input2 ? QRX4_TCINDEX_SDI2_LTC : QRX4_TCINDEX_SDI1_LTC;
}

// An LTC value with both time-code words set is marked as one the reader saw.
bool LooksReceived(uint32_t word) { return word != 0 && word != 0xFFFFFFFF; }

}  // namespace

bool CQRX4Card::AutoCirculateTransfer(uint32_t inChannel, QRX4AutoCirculateTransferMessage& inOutMessage) {
    uint32_t crosspoint = QRX4AutoCirculateTransferMessage::kNoChannel;
    if (!GetChannelCrosspoint(inChannel, crosspoint))
        return false;
    const QRX4Channel channel = QRX4Channel(inChannel);
    const bool capture = crosspoint == uint32_t(QRX4ChannelToInputChannelCrosspoint(channel));
    uint32_t taskMode = 2;
    if (!GetEveryFrameTaskMode(taskMode))
        taskMode = 2;

    // Time codes before the transfer.
    if (capture) {
        // Every entry reads invalid unless the driver fills it.
        inOutMessage.transferStatus.frameStamp.inputTimeCodes.Fill(0xFFFFFFFF);
    } else {
        bool progressive = false;
        if (!IsProgressiveStandard(progressive, inChannel))
            progressive = false;
        if (inOutMessage.outputTimeCode.IsValid())
            inOutMessage.SetOutputTimeCodes(inOutMessage.outputTimeCode, !progressive);
        QRX4RP188Value first;
        if (inOutMessage.GetOutputTimeCode(first, 0) && first.IsValid())
            inOutMessage.SetOutputTimeCodes(first, !progressive);
    }

    // Ancillary buffers of the ST 2110 models.
    const bool st2110 = IsFeatureSupported(kFeatureST2110);
    QRX4ByteBuffer* const fields[2] = {&inOutMessage.ancField1Buffer, &inOutMessage.ancField2Buffer};
    QRX4ByteBuffer saved[2];
    bool temporary[2] = {false, false};
    if (st2110 && !capture) {
        uint32_t f1 = 0, f2 = 0;
        uint32_t sizes[2] = {0, 0};
        const bool f1Read = GetAncRegionOffsetFromBottom(f1, QRX4_AncRgn_Field1);
        const bool mainRead = GetAncRegionOffsetFromBottom(f2, QRX4_AncRgn_Field2) && f1Read;
        if (mainRead) {
            sizes[0] = f1 > f2 ? f1 - f2 : f2 - f1;
            sizes[1] = f2;
        }
        if (QRX4AncBlocks::HasMonitorRegions(GetDeviceID())) {
            uint32_t f1Mon = 0, f2Mon = 0;
            // All four are read, so the warning shows the layout as it stands.
            const bool f1MonRead = GetAncRegionOffsetFromBottom(f1Mon, QRX4_AncRgn_MonField1);
            const bool f2MonRead = GetAncRegionOffsetFromBottom(f2Mon, QRX4_AncRgn_MonField2);
            if (mainRead && f1MonRead && f2MonRead && f2Mon < f2 && f2 < f1Mon && f1Mon < f1) {
                sizes[0] = f1 - f2;
                sizes[1] = f2;
            } else {
                VYX_LOG(Anc2110Xmit, Warning,
                        QRX4ACLogText(this, kMethod,
                                      "EvIP 2110 playout anc rgns disordered (offsets from bottom): F2Mon=" +
                                          Hex8(f2Mon) + " F2=" + Hex8(f2) + " F1Mon=" + Hex8(f1Mon) +
                                          " F1=" + Hex8(f1)));
                sizes[0] = sizes[1] = 0;
            }
            // The card sends whole regions: a short buffer grows to its
            // region, zero past the caller's bytes, and stays with the message.
            for (int i = 0; i < 2; ++i) {
                saved[i] = *fields[i];
                if (fields[i]->GetByteCount() < sizes[i] && fields[i]->Allocate(sizes[i]) &&
                    saved[i].IsAllocated()) {
                    fields[i]->Fill(0);
                    fields[i]->CopyFrom(saved[i], 0, 0, saved[i].GetByteCount());
                }
            }
        } else {
            for (int i = 0; i < 2; ++i) {
                if (fields[i]->IsAllocated())
                    saved[i] = *fields[i];
                else if (sizes[i])
                    temporary[i] = fields[i]->Allocate(sizes[i]);
            }
        }
        // A failed conversion leaves the client's bytes, which go out as they stand.
        S2110DeviceAncToXferBuffers(inChannel, inOutMessage);
    } else if (st2110) {
        for (int i = 0; i < 2; ++i)
            if (!fields[i]->IsAllocated())
                temporary[i] = fields[i]->Allocate(kCaptureAncBytes);
    }

    inOutMessage.channelSpec = crosspoint;
    const bool ok = QRX4Message(&inOutMessage);

    if (ok && capture) {
        // The frame came whatever the conversion makes of its ancillary data;
        // a buffer it could not read keeps the card's form.
        if (st2110)
            S2110DeviceAncFromXferBuffers(inChannel, inOutMessage);
        if (taskMode == 1) {
            uint32_t input = 0, source = 0;
            const bool input2 = ReadRegister(kVRegInputSelect, input) && input == 1;
            const bool sourceRead = ReadRegister(kVRegRP188SourceSelect, source);
            QRX4RP188Value value;
            inOutMessage.GetFrameStampTimeCode(value, DefaultTimeCodeIndex(input2, sourceRead, source));
            if (sourceRead && source == kRP188SourceLTC1 && LooksReceived(value.low) && LooksReceived(value.high))
                value.dbb |= kDBBLTCValid;
            inOutMessage.transferStatus.frameStamp.SetInputTimecode(QRX4_TCINDEX_DEFAULT, value);
        }
    }
    // The client gets its own bytes back, also when the driver refused the
    // frame: the converted form is the card's, not the client's.
    if (st2110 && !capture)
        for (int i = 0; i < 2; ++i)
            if (saved[i].IsAllocated())
                *fields[i] = saved[i];
    for (int i = 0; i < 2; ++i)
        if (temporary[i])
            fields[i]->Deallocate();

    // Every frame passes here: the success line is built only for a listener.
    VYX_LOG_AS(VYX_DebugUnit_AutoCirculate, ok ? VYX_DebugSeverity_Debug : VYX_DebugSeverity_Error,
               QRX4ACLogText(this, kMethod,
                             (ok ? "Transfer successful for Ch" : "Transfer failed on Ch") +
                                 std::to_string(inChannel + 1)));
    return ok;
}
