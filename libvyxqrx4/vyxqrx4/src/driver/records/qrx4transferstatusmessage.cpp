/*
 * Starts a transfer answer zeroed, with the nested frame stamp built by its own constructor.
 */
#include "vyxqrx4/src/driver/records/qrx4transferstatusmessage.h"

QRX4TransferStatusMessage::QRX4TransferStatusMessage()
    : header(kQRX4TypeTransferStatus, sizeof(QRX4TransferStatusMessage)), driverWords(), alignment(0),
      frameStamp(), driverWide1(0), driverWide2(0), trailer() {}
