#ifndef LIBVYXRETAIL_SRC_R2PREFSSETTINGS_H
#define LIBVYXRETAIL_SRC_R2PREFSSETTINGS_H

#include "libvyxretail/src/ipconfignetwork2110.h"
#include "libvyxretail/src/ipconfigreceive2110.h"
#include "libvyxretail/src/ipconfigtransmit2110.h"

#include <cstdint>
#include <string>

// Kinds of received stream, in the order of the settings record's SDP fields.
enum R2PrefsStreamKind { kR2PrefsVideo = 0, kR2PrefsAudio, kR2PrefsAnc, kR2PrefsStreamKinds };

// The value of every device-settings key as last loaded; the default of every later read.
struct R2PrefsSettings {
    static const int kGeneralWords = 103;
    static const int kMixerWords = 18;
    static const int kNetworkWords = 8;
    static const int kLegacyIpWords = 44;
    // Word of the general table read by the video-format getters.
    static const int kVideoFormatWord = 3;

    // Every word 0, texts empty, images zero, but for the legacy words the construction sets.
    R2PrefsSettings();

    int32_t general[kGeneralWords];
    int32_t mixer[kMixerWords];
    int32_t network[kNetworkWords];
    int32_t isSdp[kR2PrefsStreamKinds];
    std::string url[kR2PrefsStreamKinds];
    std::string sdp[kR2PrefsStreamKinds];
    int32_t legacyIp[kLegacyIpWords];

    IpConfigNetwork2110 ipConfigNetwork;
    IpConfigReceiveVideo2110 ipConfigReceiveVideo;
    IpConfigReceiveAudio2110 ipConfigReceiveAudio;
    IpConfigReceiveAnc2110 ipConfigReceiveAnc;
    IpConfigTransmitVideo2110 ipConfigTransmitVideo;
    IpConfigTransmitAudio2110 ipConfigTransmitAudio;
    IpConfigTransmitAnc2110 ipConfigTransmitAnc;

    IpConfig2110Record& image(IpConfig2110RecordKind kind);
    const IpConfig2110Record& image(IpConfig2110RecordKind kind) const;
};

#endif
