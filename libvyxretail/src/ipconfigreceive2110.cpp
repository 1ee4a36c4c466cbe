/*
 * Finds a receive entry's enabled link and copies stream settings into the entry through the base
 * record's accessors, which turn entry, field and link into byte offsets.
 */
#include "libvyxretail/src/ipconfigreceive2110.h"

#include "vyxqrx4/src/st2110/qrx4receivestreamsettings.h"

int IpConfigReceive2110::activeLink(int entry) const
{
    for (int link = 0; link < kLinkCount; ++link)
        if (value(entry, IpConfig2110Field::LinkEnable, link) != 0)
            return link;
    return 0;
}

void IpConfigReceive2110::fillFrom(int entry, const QRX4ReceiveStreamSettings& settings)
{
    using F = IpConfig2110Field;
    for (int link = 0; link < kLinkCount; ++link) {
        // With both links disabled no address or port changes, yet the stream identity below is
        // still written.
        if (value(entry, F::LinkEnable, link) == 0)
            continue;
        setAddressOf(entry, F::SourceAddress, link, settings.sourceIP);
        setAddressOf(entry, F::DestAddress, link, settings.destIP);
        setValue(entry, F::SourcePort, settings.sourcePort, link);
        setValue(entry, F::DestPort, settings.destPort, link);
    }
    setValue(entry, F::Ssrc, settings.ssrc);
    setValue(entry, F::ExtraWord, settings.extraWord);
    setValue(entry, F::PayloadType, settings.payloadType);
    if (hasField(F::VideoFormat))
        setValue(entry, F::VideoFormat, settings.videoFormat);
    // Only the audio layout has these two fields, so one test covers both; for another kind the
    // offset assertion would fail.
    if (hasField(F::AudioChannels)) {
        setValue(entry, F::AudioChannels, settings.numAudioChannels);
        setValue(entry, F::PacketTime, settings.audioPktInterval);
    }
}
