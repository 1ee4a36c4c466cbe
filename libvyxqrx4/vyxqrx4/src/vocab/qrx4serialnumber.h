#ifndef VYXQRX4_SRC_VOCAB_QRX4SERIALNUMBER_H
#define VYXQRX4_SRC_VOCAB_QRX4SERIALNUMBER_H

#include <cstdint>
#include <string>

// A card's serial number holds up to 8 characters (space, '-', digits, ASCII
// letters), the first one in the low byte.

// Empty when the first byte is 0 or a byte before the first 0 is not allowed.
std::string QRX4SerialNumberToString(uint64_t serial);
// Takes 8 characters, or 9 with the first dropped; serial is 0 on false.
bool QRX4SerialNumberFromString(const std::string& text, uint64_t& serial);

#endif
