// Decoders of the audio, mixer and breakout-box registers.
// Not decoded yet: each text stays empty, as the base decoder's.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

std::string RegisterExpert::DecodeAudDetectReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeAudControlReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeAudSourceSelectReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeAudOutputSrcMap::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeAudioMixerInputSelectReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeAudioMixerGainRegs::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeAudioMixerChannelSelectReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeAudioMixerMutesReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeAudioMixerLevelsReg::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeBOBStatus::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeBOBGPIIn::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeBOBGPIInInterruptControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeBOBGPIOut::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

std::string RegisterExpert::DecodeBOBAudioControl::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }
