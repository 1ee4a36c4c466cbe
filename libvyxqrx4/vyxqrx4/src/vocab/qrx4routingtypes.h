#ifndef VYXQRX4_SRC_VOCAB_QRX4ROUTINGTYPES_H
#define VYXQRX4_SRC_VOCAB_QRX4ROUTINGTYPES_H

#include <cstdint>
#include <map>
#include <set>

#include "vyxqrx4/src/vocab/qrx4routingdefines.h"

// Routing values; every container iterates in ascending key order.
typedef std::set<QRX4InputCrosspointID> QRX4InputCrosspointSet;
typedef std::set<QRX4OutputCrosspointID> QRX4OutputCrosspointSet;
typedef std::set<QRX4WidgetID> QRX4WidgetSet;
// The output that feeds each input; at most one entry per input.
typedef std::map<QRX4InputCrosspointID, QRX4OutputCrosspointID> QRX4ConnectionMap;
// Every output an input may take; equal inputs keep the order they were added in.
typedef std::multimap<QRX4InputCrosspointID, QRX4OutputCrosspointID> QRX4PossibleConnectionMap;

// The kind of a widget, 0 to 42; the kinds have numbers only.
typedef int32_t QRX4WidgetType;

#endif
