// A stand-in remote-device plug-in. Its clients count themselves in the
// host's slot; the extra exports let the tests move the count directly.

#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"

#include <ostream>

namespace {

class TestNubClient : public QRX4RPCClientAPI {
public:
    TestNubClient(int32_t* slot, const ParamMap& params) : mSlot(slot), mParams(params) {
        if (mSlot)
            __atomic_add_fetch(mSlot, 1, __ATOMIC_SEQ_CST);
    }
    ~TestNubClient() override {
        if (mSlot)
            __atomic_sub_fetch(mSlot, 1, __ATOMIC_SEQ_CST);
    }
    std::string GetRemoteClientText() const override { return "testnub"; }
    std::string GetDescription() const override { return "testnub client"; }
    std::ostream& Print(std::ostream& stream) const override { return stream << "testnub"; }
    bool QRX4Connect() override { return false; }
    bool QRX4Disconnect() override { return false; }
    bool IsConnected() const override { return false; }
    ParamMap GetConnectParams() const override { return mParams; }
    bool ReadRegister(uint32_t, uint32_t&, uint32_t, uint32_t) override { return false; }
    bool WriteRegister(uint32_t, uint32_t, uint32_t, uint32_t) override { return false; }
    bool AutoCirculate(QRX4AutoCirculateCommand&) override { return false; }
    bool WaitForInterrupt(uint32_t, uint32_t) override { return false; }
    bool DmaTransfer(uint32_t, bool, uint32_t, QRX4ByteBuffer&, uint32_t, uint32_t, uint32_t, uint32_t, bool) override {
        return false;
    }
    bool QRX4Message(void*) override { return false; }
    bool GetBoolFeature(uint32_t, uint32_t&) override { return false; }
    bool GetNumericFeature(uint32_t, uint32_t&) override { return false; }
    bool GetSupportedItems(uint32_t, std::set<uint32_t>&) override { return false; }

private:
    int32_t* mSlot;
    ParamMap mParams;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool GetRegistrationInfo(uint32_t hostVersion, ParamMap& outInfo) {
    if (hostVersion != kQRX4PluginHostVersion)
        return false;
    outInfo["Name"] = "testnub";
    return true;
}

__attribute__((visibility("default"))) QRX4RPCClientAPI* CreateClient(int32_t* useCountSlot, ParamMap& params,
                                                                     uint32_t hostVersion) {
    return hostVersion == kQRX4PluginHostVersion ? new TestNubClient(useCountSlot, params) : nullptr;
}

__attribute__((visibility("default"))) int32_t TestNubAcquire(int32_t* slot) {
    return __atomic_add_fetch(slot, 1, __ATOMIC_SEQ_CST);
}

__attribute__((visibility("default"))) int32_t TestNubRelease(int32_t* slot) {
    return __atomic_sub_fetch(slot, 1, __ATOMIC_SEQ_CST);
}
}

static_assert(std::is_same<decltype(&GetRegistrationInfo), QRX4GetRegistrationInfoFunction>::value,
              "registration export as the host calls it");
static_assert(std::is_same<decltype(&CreateClient), QRX4CreateClientFunction>::value,
              "client export as the host calls it");
