#ifndef VYXQRX4_SRC_VOCAB_QRX4CHANNELUTILS_H
#define VYXQRX4_SRC_VOCAB_QRX4CHANNELUTILS_H

#include "vyxqrx4/src/vocab/qrx4channeldefines.h"

#include <cstdint>
#include <set>
#include <string>

// Texts: compact set gives the short label, clear the identifier text; values
// without text give an empty string.
std::string QRX4ChannelToString(QRX4Channel value, bool compact = false);
std::string QRX4AudioSystemToString(QRX4AudioSystem value, bool compact = false);
std::string QRX4AudioChannelPairToString(QRX4AudioChannelPair value, bool compact = false);
std::string QRX4AudioChannelQuadToString(QRX4AudioChannelQuad value, bool compact = false);
std::string QRX4AudioFormatToString(QRX4AudioFormat value, bool compact = false);
std::string QRX4AudioRateToString(QRX4AudioRate value, bool compact = false);
std::string QRX4TCIndexToString(QRX4TCIndex value, bool compact = false);
std::string QRX4ReferenceSourceToString(QRX4ReferenceSource value, bool compact = false);
std::string QRX4HDMIAudioChannelsToString(QRX4HDMIAudioChannels value, bool compact = false);
std::string QRX4HDMIBitDepthToString(QRX4HDMIBitDepth value, bool compact = false);
std::string QRX4HDMIColorSpaceToString(QRX4HDMIColorSpace value, bool compact = false);
std::string QRX4HDMIProtocolToString(QRX4HDMIProtocol value, bool compact = false);
std::string QRX4HDMIRangeToString(QRX4HDMIRange value, bool compact = false);
std::string QRX4MixerModeToString(QRX4MixerMode value, bool compact = false);
std::string QRX4MixerInputControlToString(QRX4MixerInputControl value, bool compact = false);
std::string QRX4DownConvertModeToString(QRX4DownConvertMode value, bool compact = false);
std::string QRX4UpConvertModeToString(QRX4UpConvertMode value, bool compact = false);
std::string QRX4IsoConvertModeToString(QRX4IsoConvertMode value, bool compact = false);
std::string QRX4VideoLimitingToString(QRX4VideoLimiting value, bool compact = false);
std::string QRX4RegisterWriteModeToString(QRX4RegisterWriteMode value, bool compact = false);
std::string QRX4AncRegionToString(QRX4AncRegion value, bool compact = false);

// 48000, 96000 or 192000; 0 for anything else.
double QRX4AudioRateToSampleRate(QRX4AudioRate value);

// A channel above 7 gives QRX4_CHANNELXPT_INVALID.
QRX4ChannelCrosspoint QRX4ChannelToInputChannelCrosspoint(QRX4Channel channel);
QRX4ChannelCrosspoint QRX4ChannelToOutputChannelCrosspoint(QRX4Channel channel);

// LTC wins over VITC2; a channel above 7 gives QRX4_TCINDEX_INVALID.
QRX4TCIndex QRX4ChannelToTimecodeIndex(QRX4Channel channel, bool ltc = false, bool vitc2 = false);
// VITC, VITC2 and LTC of the channel's connector; empty above channel 7.
std::set<QRX4TCIndex> QRX4ChannelToTimecodeIndexes(QRX4Channel channel);

QRX4ReferenceSource QRX4InputSourceToReferenceSource(QRX4InputSource source);
QRX4AudioSource QRX4InputSourceToAudioSource(QRX4InputSource source);

// Size in bytes; 0 for a code outside 0-15.
uint32_t QRX4FramesizeToByteCount(QRX4Framesize code);

#endif
