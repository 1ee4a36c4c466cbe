#ifndef VYXQRX4_SRC_REGEXPERT_QRX4REGISTEREXPERTTABLES_H
#define VYXQRX4_SRC_REGEXPERT_QRX4REGISTEREXPERTTABLES_H

class RegisterExpert;

// Sixteen of the registry's eighteen table steps, in the order its constructor
// runs them (the crosspoint step comes after AddAuxExtractRegisters, the
// virtual-register step last). Each holds the registry's instance lock for its
// run, defines its rows through the define operations, reads no device and
// never fails.
void AddBasicRegisters(RegisterExpert& expert);
void AddVPIDRegisters(RegisterExpert& expert);
void AddAncInsertExtractRegisters(RegisterExpert& expert);
void AddAuxExtractRegisters(RegisterExpert& expert);
void AddDMARegisters(RegisterExpert& expert);
void AddTimecodeRegisters(RegisterExpert& expert);
void AddAudioRegisters(RegisterExpert& expert);
void AddMRRegisters(RegisterExpert& expert);
void AddMixerRegisters(RegisterExpert& expert);
void AddHDMIRegisters(RegisterExpert& expert);
void AddSDIErrorRegisters(RegisterExpert& expert);
void AddCSCRegisters(RegisterExpert& expert);
void AddBOBRegisters(RegisterExpert& expert);
void AddLEDRegisters(RegisterExpert& expert);
void AddCMWRegisters(RegisterExpert& expert);
void AddQRX6FrameStoreRegisters(RegisterExpert& expert);

#endif
