#ifndef VYXQRX4_SRC_ROUTING_QRX4SIGNALROUTER_H
#define VYXQRX4_SRC_ROUTING_QRX4SIGNALROUTER_H

#include <iosfwd>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/devices/qrx4supportedsets.h"
#include "vyxqrx4/src/driver/qrx4registerrecord.h"
#include "vyxqrx4/src/vocab/qrx4channeldefines.h"
#include "vyxqrx4/src/vocab/qrx4routingtypes.h"

class CQRX4RouteSet;

// Route ROM: registers 3072 to 4095, four per input crosspoint. Bit i of
// register r lets output ((r - 3072) & 3) * 32 + i feed input
// ((r - 3072) >> 2) + 1, and with it that output + 128; only outputs some
// widget produces count. The ROM's registers are kRegXptROM to kRegXptROMLast.

// Every out container is emptied first (GetRouteROMInfoFromReg: unless
// append is set). The queries of the routing expert answer as if it knew
// nothing when no instance can be had.

// The input (-1 first) and the legal outputs one route-ROM register gives;
// false for a register outside the ROM.
bool GetRouteROMInfoFromReg(uint32_t reg, uint32_t value, QRX4InputCrosspointID& outInput,
                            QRX4OutputCrosspointSet& outOutputs, bool append = false);
// (input, output) pairs of the list's route-ROM entries in list order;
// other registers are passed over. True when the map is not empty.
bool GetPossibleConnections(const QRX4RegisterRecordList& romValues, QRX4PossibleConnectionMap& outConnections);
// Read entries for the 1024 ROM registers, ascending.
bool MakeRouteROMRegisters(QRX4RegisterRecordList& outRegisters);
// The input crosspoints of every widget the device has; true when it has a widget.
bool GetAllWidgetInputs(QRX4DeviceID deviceID, QRX4InputCrosspointSet& outInputs);
bool GetWidgetInputs(QRX4WidgetID widget, QRX4InputCrosspointSet& outInputs);
// The lowest-numbered widget producing the output (117 first): of any device
// for -1, else of those the device has. True when one was found.
bool GetWidgetForOutput(QRX4OutputCrosspointID output, QRX4WidgetID& outWidget,
                        QRX4DeviceID deviceID = DEVICE_ID_NOTFOUND);
// The widget of the type serving the channel; 117 when none.
QRX4WidgetID GetWidgetForChannelAndType(QRX4WidgetType type, QRX4Channel channel);
// One whole-register read entry per distinct crosspoint-select register of the inputs, ascending.
bool MakeXptSelectRegisters(const QRX4InputCrosspointSet& inputs, QRX4RegisterRecordList& outRegisters);
// The connections the read values hold (black lanes left out); false at
// the first needed entry that is not a whole-register read.
bool GetConnectionsFromRegisters(const QRX4InputCrosspointSet& inputs, const QRX4RegisterRecordList& values,
                                 QRX4ConnectionMap& outConnections);

// "QRX4_XptFrameBuffer1Input, QRX4_XptCSC1VidInput"; "FB1,CSC1"; the set's
// own Print (not compact).
std::ostream& operator<<(std::ostream& stream, const QRX4InputCrosspointSet& inputs);
std::ostream& operator<<(std::ostream& stream, const QRX4WidgetSet& widgets);
std::ostream& operator<<(std::ostream& stream, const CQRX4RouteSet& routes);

#endif
