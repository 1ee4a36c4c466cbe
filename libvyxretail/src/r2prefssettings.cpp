/*
 * Sets the starting values of a settings record and maps each record kind to its image member, the
 * non-const lookup going through the const one.
 */
#include "libvyxretail/src/r2prefssettings.h"

#include "libvyxretail/src/r2prefskeys.h"

#include <algorithm>
#include <cassert>

R2PrefsSettings::R2PrefsSettings()
{
    std::fill(std::begin(general), std::end(general), 0);
    std::fill(std::begin(mixer), std::end(mixer), 0);
    std::fill(std::begin(network), std::end(network), 0);
    std::fill(std::begin(isSdp), std::end(isSdp), 0);
    // These words start from initial, which the key table keeps apart from the default the load
    // uses.
    for (int i = 0; i < kLegacyIpWords; ++i)
        legacyIp[i] = R2PrefsKeys::legacyIp(i).initial;
}

IpConfig2110Record& R2PrefsSettings::image(IpConfig2110RecordKind kind)
{
    // Dropping const is allowed because this overload runs only on a non-const record.
    return const_cast<IpConfig2110Record&>(static_cast<const R2PrefsSettings*>(this)->image(kind));
}

const IpConfig2110Record& R2PrefsSettings::image(IpConfig2110RecordKind kind) const
{
    switch (kind) {
    case kIpConfigNetwork2110:
        return ipConfigNetwork;
    case kIpConfigReceiveVideo2110:
        return ipConfigReceiveVideo;
    case kIpConfigReceiveAudio2110:
        return ipConfigReceiveAudio;
    case kIpConfigReceiveAnc2110:
        return ipConfigReceiveAnc;
    case kIpConfigTransmitVideo2110:
        return ipConfigTransmitVideo;
    case kIpConfigTransmitAudio2110:
        return ipConfigTransmitAudio;
    case kIpConfigTransmitAnc2110:
    // An unknown kind stops at the assert; with NDEBUG it gets the transmit ancillary image.
    default:
        assert(kind == kIpConfigTransmitAnc2110);
        return ipConfigTransmitAnc;
    }
}
