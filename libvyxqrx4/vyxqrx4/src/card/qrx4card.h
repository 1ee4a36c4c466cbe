#ifndef VYXQRX4_SRC_CARD_QRX4CARD_H
#define VYXQRX4_SRC_CARD_QRX4CARD_H

#include <cstdint>
#include <string>

#include "vyxqrx4/src/driver/qrx4registerrecord.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

// The object through which the system talks to one card. Its operations are
// spread over the card, register, audio, routing and firmware sources; this
// header declares them all. Not locked: one thread at a time uses a card.
class CQRX4Card : public CQRX4WinDriverInterface {
public:
    // Opens the card named by the specifier text (blanks stripped), or by
    // index when the text is empty. A failed open leaves a closed object:
    // the caller checks IsOpen().
    CQRX4Card(uint16_t deviceIndex, const std::string& deviceSpecifier = std::string());
    // A closed card object.
    CQRX4Card();
    ~CQRX4Card() override;

    // The object that answers feature queries: the card itself.
    virtual CQRX4DriverInterface** GetFeatureQueryObject() { return &fFeatureQuery; }

    // Mailbox lock kept by the driver: granted, released or aborted as a side
    // effect of reading a virtual register. A failed read reports "not granted".
    virtual bool AcquireMailBoxLock();
    virtual bool ReleaseMailBoxLock();
    virtual bool AbortMailBoxLock();

    // Banked register access: one bank-select request, or when the driver
    // refuses it, a plain write of the bank register then the target access.
    virtual bool BankSelectWriteRegister(const QRX4RegisterRecord& bankSelect, const QRX4RegisterRecord& target);
    virtual bool BankSelectReadRegister(const QRX4RegisterRecord& bankSelect, QRX4RegisterRecord& inOutTarget);

    // Waits for count output vertical interrupts of the channel index.
    virtual bool WaitForOutputVerticalInterrupt(uint32_t channel = 0, uint16_t count = 1);

private:
    CQRX4DriverInterface* fFeatureQuery;
};

#endif
