#ifndef VYXQRX4_SRC_QRX4SYSTEMAPI_H
#define VYXQRX4_SRC_QRX4SYSTEMAPI_H

// The system calls the driver transport is written against: the Win32 headers
// on Windows, our layer over the simulated driver on Linux. The build names
// the header (QRX4_SYSTEM_API_HEADER), so the transport depends on neither.
#include QRX4_SYSTEM_API_HEADER

#endif
