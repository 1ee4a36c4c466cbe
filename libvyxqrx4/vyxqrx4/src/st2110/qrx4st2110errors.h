#ifndef VYXQRX4_SRC_ST2110_QRX4ST2110ERRORS_H
#define VYXQRX4_SRC_ST2110_QRX4ST2110ERRORS_H

#include <cstdint>

// Reasons left in the mailbox's last-error field by the mailbox, the
// microcontroller channel and the ST 2110 configuration. The numbers are
// part of the card interface (logs and callers compare them): never renumber.
enum QRX4St2110Error : int32_t {
    kQRX4ErrNone = 0,
    kQRX4ErrBadStream = 1,          // not a video, audio or ancillary stream (0-11)
    kQRX4ErrLinkInactive = 9,       // the link given (or link 1) is down
    kQRX4ErrLink2Inactive = 10,     // link 2 asked to send and down
    kQRX4ErrMacNotResolved = 12,    // the hardware address of a destination was not resolved
    kQRX4ErrRgb12NoReceivers = 13,  // the RGB12 models have no receivers
    kQRX4ErrMarkerNotWritten = 14,
    kQRX4ErrSequenceNotWritten = 15,
    kQRX4ErrCountNotWritten = 16,
    kQRX4ErrNoReplyMarker = 17,
    kQRX4ErrNoReplySequence = 18,
    kQRX4ErrNoReplyCount = 19,
    kQRX4ErrReplyTooLong = 20,
    kQRX4ErrReplyEmpty = 21,        // also: commands 12, 13 and 8 when the exchange failed
    kQRX4ErrLockRefused = 22,
    kQRX4ErrBadReply = 23,
    kQRX4ErrReplyCount = 24,
    kQRX4ErrNoMac = 25,
    kQRX4ErrCommandRefused = 26,
    kQRX4ErrRequestTooLong = 27,    // the request would not fit the request buffer; nothing written
    kQRX4ErrSdpTooLong = 28,
    kQRX4ErrSdpEmpty = 30,          // the SDP parsers: no text
    kQRX4ErrSdpNoSession = 31,      // no "v=", no "o=" after it, or no accepted 4K group line
    kQRX4ErrSdpNoVideo = 33,        // no "m=video"
    kQRX4ErrSdpNoAudio = 34,        // no "m=audio"
    kQRX4ErrLldpNeighbors = 38,
    kQRX4ErrBadCommandValue = 39,   // a value would break the request's key=value list; nothing written
    kQRX4ErrTextNotWritten = 40,    // a text word of the request was not taken by the FIFO
    kQRX4ErrReplyTextMissing = 41,  // a text word of the reply did not arrive
    kQRX4ErrTransmitBusy = 42,      // a transmit network block stayed busy after being stopped
    kQRX4ErrNoAudioChannels = 43,   // an audio transmitter of no channels (the channel word would wrap)
    kQRX4ErrRegisterNotWritten = 44,  // the card refused a register write (GetWriteFailure names it)
};

#endif
