#include "vyxqrx4/src/card/qrx4card.h"

CQRX4Card::CQRX4Card(uint16_t deviceIndex, const std::string& deviceSpecifier) : fFeatureQuery(this) {
    // Opening by specifier and filling the cached frame-buffer values come
    // with the card's construction proper.
    (void)deviceSpecifier;
    Open(deviceIndex);
}

CQRX4Card::CQRX4Card() : fFeatureQuery(this) {}

CQRX4Card::~CQRX4Card() {
    if (IsOpen())
        Close();
}
