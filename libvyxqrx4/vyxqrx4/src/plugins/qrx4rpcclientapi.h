#ifndef VYXQRX4_SRC_PLUGINS_QRX4RPCCLIENTAPI_H
#define VYXQRX4_SRC_PLUGINS_QRX4RPCCLIENTAPI_H

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>

#include "vyxqrx4/src/plugins/parammap.h"

class QRX4ByteBuffer;
struct QRX4AutoCirculateCommand;
class QRX4Plugin;
template <typename T>
class VYXCountedRef;

// The remote client a plug-in makes for a remote device. Plug-ins are built
// against this class, so its virtual operations and their order are an ABI:
// never insert, remove or reorder one. On this ABI the virtual destructor
// fills the first two slots (complete and deleting); the four reserved
// operations after GetConnectParams keep their places.
class QRX4RPCClientAPI {
public:
    virtual ~QRX4RPCClientAPI() {}
    virtual std::string GetRemoteClientText() const = 0;
    virtual std::string GetDescription() const = 0;
    virtual std::ostream& Print(std::ostream& stream) const = 0;
    virtual bool QRX4Connect() = 0;
    virtual bool QRX4Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual ParamMap GetConnectParams() const = 0;
    virtual bool Reserved9() { return false; }
    virtual bool Reserved10() { return false; }
    virtual bool Reserved11() { return false; }
    virtual bool Reserved12() { return false; }
    virtual bool ReadRegister(uint32_t reg, uint32_t& outValue, uint32_t mask, uint32_t shift) = 0;
    virtual bool WriteRegister(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) = 0;
    virtual bool AutoCirculate(QRX4AutoCirculateCommand& command) = 0;
    virtual bool WaitForInterrupt(uint32_t interruptType, uint32_t timeoutMs) = 0;
    virtual bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, QRX4ByteBuffer& hostBuffer,
                             uint32_t cardOffset, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                             bool synchronous) = 0;
    virtual bool QRX4Message(void* message) = 0;
    // True when the client answered; false lets the caller use its own tables.
    virtual bool GetBoolFeature(uint32_t feature, uint32_t& outFlag) = 0;
    virtual bool GetNumericFeature(uint32_t feature, uint32_t& outValue) = 0;
    virtual bool GetSupportedItems(uint32_t kind, std::set<uint32_t>& outItems) = 0;

    // A new client for the parsed specifier from its validated plug-in,
    // owned by the caller, or null. The map gains what the plug-in loader
    // derives. outPlugin keeps the plug-in's library loaded: hold it until
    // the client has been deleted (empty for a client of a factory).
    static QRX4RPCClientAPI* CreateClient(ParamMap& params, VYXCountedRef<QRX4Plugin>& outPlugin);

    // Stands in for the plug-in loader (driver tests install fakes);
    // returns the factory it replaces. Null: clients come from plug-ins.
    typedef QRX4RPCClientAPI* (*Factory)(ParamMap& params);
    static Factory SetFactory(Factory factory);
};

#endif
