#ifndef VYXQRX4_SRC_DEVICES_QRX4VERSION_H
#define VYXQRX4_SRC_DEVICES_QRX4VERSION_H

#include <string>

// detailed: "QRX4 SDK version 17.1.0.297 built <UTC time> from <40 hex digits>";
// otherwise "v17.1.0.297 (<first 9 hex digits>)". A new string on every call.
std::string QRX4GetSDKVersionString(bool detailed);

#endif
