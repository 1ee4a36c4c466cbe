#ifndef VYXQRX4_SRC_REGISTERS_QRX4CARDLOGPREFIX_H
#define VYXQRX4_SRC_REGISTERS_QRX4CARDLOGPREFIX_H

#include <string>

// "0x<the object's address, 16 hex digits>::<method>: ", the start of every
// card diagnostic.
std::string QRX4CardLogPrefix(const void* card, const char* method);

#endif
