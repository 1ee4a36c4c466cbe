#ifndef VYXQRX4_SRC_VOCAB_QRX4URLDECODE_H
#define VYXQRX4_SRC_VOCAB_QRX4URLDECODE_H

#include <string>

// Percent-decodes text. Only letters, digits and "-./_~" pass through; every
// other plain character (space and '+' included) is dropped. A non-hex digit
// after '%' counts as 0; a '%' without two following characters gives nothing.
std::string QRX4UrlDecode(const std::string& text);

#endif
