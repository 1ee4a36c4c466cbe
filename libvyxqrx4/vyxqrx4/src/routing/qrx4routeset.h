#ifndef VYXQRX4_SRC_ROUTING_QRX4ROUTESET_H
#define VYXQRX4_SRC_ROUTING_QRX4ROUTESET_H

#include <iosfwd>

#include "vyxqrx4/src/driver/qrx4registerrecord.h"
#include "vyxqrx4/src/vocab/qrx4routingtypes.h"

// A routing that callers hand to the card's route-set operations. The SDK
// only calls it; callers bring the implementation.
class CQRX4RouteSet {
public:
    virtual ~CQRX4RouteSet() = default;
    // The output feeds the input.
    virtual void AddConnection(QRX4InputCrosspointID input, QRX4OutputCrosspointID output) = 0;
    // Empties the set.
    virtual void Reset() = 0;
    // The register writes that make the card's routing equal to the set;
    // false when the set cannot say.
    virtual bool GetRegisterWrites(QRX4RegisterRecordList& outWrites) const = 0;
    virtual std::ostream& Print(std::ostream& stream, bool compact) const = 0;
};

#endif
