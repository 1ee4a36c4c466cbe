#ifndef VYXQRX4_SRC_REGISTERS_QRX4REGISTERLOG_H
#define VYXQRX4_SRC_REGISTERS_QRX4REGISTERLOG_H

#include <string>

// The register API's log lines: "0x<card address, 16 hex digits>::<method>: ".
std::string QRX4CardLogPrefix(const void* card, const char* method);

#endif
