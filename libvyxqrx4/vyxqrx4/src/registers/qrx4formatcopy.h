#ifndef VYXQRX4_SRC_REGISTERS_QRX4FORMATCOPY_H
#define VYXQRX4_SRC_REGISTERS_QRX4FORMATCOPY_H

#include <cstdint>

class CQRX4Card;

// CQRX4Card::CopyVideoFormat, also telling how many channels from first on
// were written completely (0 when the source could not be read).
bool QRX4CopyVideoFormatFields(CQRX4Card& card, uint32_t source, uint32_t first, uint32_t last,
                               uint32_t& outChannelsCopied);

#endif
