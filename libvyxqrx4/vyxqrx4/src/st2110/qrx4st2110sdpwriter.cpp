#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

bool CQRX4St2110Settings::GenerateSDP(bool, bool, uint32_t, bool) { return false; }
void CQRX4St2110Settings::GenerateVideoMedia(std::ostringstream&, uint32_t, uint32_t, const std::string&) {}
void CQRX4St2110Settings::GenerateAudioMedia(std::ostringstream&, uint32_t, uint32_t, const std::string&) {}
void CQRX4St2110Settings::GenerateAncMedia(std::ostringstream&, uint32_t, uint32_t, const std::string&) {}
void CQRX4St2110Settings::GenerateVideo4KMedia(std::ostringstream&, const std::string&) {}
std::string CQRX4St2110Settings::IntToText(int32_t value) { return std::to_string(value); }
std::string CQRX4St2110Settings::SdpFileName(uint32_t) { return "tx"; }
