#ifndef VYXQRX4_SRC_VOCAB_QRX4PRINTUWORDS_H
#define VYXQRX4_SRC_VOCAB_QRX4PRINTUWORDS_H

#include <cstdint>
#include <iosfwd>
#include <vector>

// "2 UWords: 0001 ABCD": the count, then each word in 4 upper-case hex digits.
std::ostream& QRX4PrintUWords(std::ostream& stream, const std::vector<uint16_t>& words);

#endif
