#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

bool CQRX4St2110Settings::ReadTransmitStream(uint32_t, QRX4TransmitStreamSettings&) { return false; }
bool CQRX4St2110Settings::ReadTransmitEnable(uint32_t, bool&, bool&) { return false; }
bool CQRX4St2110Settings::WriteTransmitStream(uint32_t, const QRX4TransmitStreamSettings&) { return false; }
bool CQRX4St2110Settings::WriteTransmitEnable(uint32_t, bool, bool) { return false; }
uint32_t CQRX4St2110Settings::SelectTransmitEncoder(uint32_t, int32_t) { return 0; }
int32_t CQRX4St2110Settings::ReadVideoSamples(uint32_t, uint32_t) { return 0; }
void CQRX4St2110Settings::WriteVideoSamples(uint32_t, uint32_t, int32_t) {}
bool CQRX4St2110Settings::ReadTransmitLinkEnable(uint32_t, uint32_t, bool&) { return false; }
bool CQRX4St2110Settings::WriteTransmitLinkEnable(uint32_t, uint32_t, bool) { return false; }
bool CQRX4St2110Settings::HaltTransmitLink(uint32_t) { return false; }
bool CQRX4St2110Settings::SetTransmitLinkEnable(uint32_t, uint32_t, bool) { return false; }
bool CQRX4St2110Settings::ReadTransmitLink(uint32_t, uint32_t, QRX4TransmitStreamSettings&) { return false; }
bool CQRX4St2110Settings::WriteTransmitLink(uint32_t, uint32_t, const QRX4TransmitStreamSettings&) { return false; }
bool CQRX4St2110Settings::ResolveDestinationMac(uint32_t, uint32_t, const std::string&, uint32_t&, uint32_t&) {
    return false;
}
uint32_t CQRX4St2110Settings::TransmitNetworkBlock(uint32_t, uint32_t) { return 0; }
