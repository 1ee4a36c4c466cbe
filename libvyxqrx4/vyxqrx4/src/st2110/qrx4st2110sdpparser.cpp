#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

bool CQRX4St2110Settings::ParseAncSDP(std::string, QRX4ReceiveStreamSettings&) { return false; }
bool CQRX4St2110Settings::ParseAudioSDP(std::string, QRX4ReceiveStreamSettings&) { return false; }
bool CQRX4St2110Settings::ParseVideoSDP(std::string, QRX4ReceiveStreamSettings&) { return false; }
bool CQRX4St2110Settings::ParseVideo4KSDP(std::string, QRX4ReceiveStreamSettings (&)[4]) { return false; }
int32_t CQRX4St2110Settings::FindSdpLine(int32_t, const std::string&, std::string&) const { return -1; }
std::vector<std::string> CQRX4St2110Settings::SplitText(const std::string&, char) { return {}; }
std::string CQRX4St2110Settings::FindFmtpValue(const std::string&) const { return std::string(); }
QRX4FrameRate CQRX4St2110Settings::SdpRateToFrameRate(const std::string&) { return QRX4_FRAMERATE_UNKNOWN; }
