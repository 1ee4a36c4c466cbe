#ifndef VYXQRX4_SRC_VOCAB_QRX4HDRUTILS_H
#define VYXQRX4_SRC_VOCAB_QRX4HDRUTILS_H

struct QRX4HDRFloatValues;
struct QRX4HDRRegisterValues;

// False, with out unchanged, for a chromaticity outside 0-1 or a minimum
// luminance outside 0-6.5535. Values are truncated toward zero.
bool QRX4HDRFloatValuesToRegisterValues(const QRX4HDRFloatValues& in, QRX4HDRRegisterValues& out);
// False, with out unchanged, for a chromaticity register above 50000.
bool QRX4HDRRegisterValuesToFloatValues(const QRX4HDRRegisterValues& in, QRX4HDRFloatValues& out);

void QRX4SetHDRRegisterValuesBT2020(QRX4HDRRegisterValues& out);
void QRX4SetHDRRegisterValuesDCIP3(QRX4HDRRegisterValues& out);

#endif
