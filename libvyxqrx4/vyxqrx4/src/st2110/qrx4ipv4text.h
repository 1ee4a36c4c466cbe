#ifndef VYXQRX4_SRC_ST2110_QRX4IPV4TEXT_H
#define VYXQRX4_SRC_ST2110_QRX4IPV4TEXT_H

#include <cstdint>
#include <string>

// IPv4 address texts and the card's two register orders: host order keeps the
// first dotted byte in bits 31-24, network order in bits 7-0.

// The classic dotted conversion ("a.b.c.d", "a.b.c", "a.b", "a", each part
// decimal, 0-octal or 0x-hexadecimal) into host order; a text that does not
// convert, the empty text included, gives 0xFFFFFFFF (255.255.255.255).
uint32_t QRX4IPv4TextToHostOrder(const std::string& text);

// Exactly four decimal parts of 0-255, no signs, blanks or leading zeros:
// the only form that may go into a microcontroller command. False, with out
// untouched, otherwise.
bool QRX4ParseStrictIPv4(const std::string& text, uint32_t& outHostOrder);

std::string QRX4HostOrderToIPv4Text(uint32_t hostOrder);
std::string QRX4NetworkOrderToIPv4Text(uint32_t networkOrder);

// Between the two register orders (a byte swap both ways).
uint32_t QRX4SwapIPv4Order(uint32_t value);

#endif
