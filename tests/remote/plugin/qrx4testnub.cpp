// A stand-in remote-device plug-in. Its clients count themselves in the
// host's slot and log the calls they get; the extra exports let the tests
// move the count directly and read that log. Its registration details come
// from "<stem>.reg" beside the library (key, tab, value lines), so each copy
// of it can register as a test needs.

#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <vector>

namespace {

std::vector<std::string> gCalls;

bool ReadRegistration(ParamMap& outInfo) {
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&ReadRegistration), &self) == 0 || !self.dli_fname)
        return false;
    std::string path = self.dli_fname;
    const size_t dot = path.rfind(".so");
    if (dot == std::string::npos)
        return false;
    std::ifstream file(path.substr(0, dot) + ".reg");
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            outInfo[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return true;
}

class TestNubClient : public QRX4RPCClientAPI {
public:
    TestNubClient(int32_t* slot, const ParamMap& params) : mSlot(slot), mParams(params) {
        const auto id = mParams.find("boardid");
        mBoardId = id == mParams.end() ? 0x10646706 : uint32_t(std::strtoul(id->second.c_str(), nullptr, 0));
        if (mSlot)
            __atomic_add_fetch(mSlot, 1, __ATOMIC_SEQ_CST);
    }
    ~TestNubClient() override {
        gCalls.push_back("destructor");
        if (mSlot)
            __atomic_sub_fetch(mSlot, 1, __ATOMIC_SEQ_CST);
    }
    std::string GetRemoteClientText() const override { return "testnub"; }
    std::string GetDescription() const override { return "testnub client"; }
    std::ostream& Print(std::ostream& stream) const override {
        gCalls.push_back("Print");
        return stream << "testnub";
    }
    bool QRX4Connect() override {
        gCalls.push_back("QRX4Connect");
        return true;
    }
    bool QRX4Disconnect() override {
        gCalls.push_back("QRX4Disconnect");
        return true;
    }
    bool IsConnected() const override {
        gCalls.push_back("IsConnected");
        return false;
    }
    ParamMap GetConnectParams() const override { return mParams; }
    bool ReadRegister(uint32_t reg, uint32_t& outValue, uint32_t, uint32_t) override {
        if (reg != 50)
            return false;
        outValue = mBoardId;
        return true;
    }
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
    uint32_t mBoardId;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool GetRegistrationInfo(uint32_t hostVersion, ParamMap& outInfo) {
    if (hostVersion != kQRX4PluginHostVersion)
        return false;
    if (!ReadRegistration(outInfo))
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

// The calls this copy's clients got, oldest first.
__attribute__((visibility("default"))) std::vector<std::string>* TestNubCalls() {
    return &gCalls;
}
}

static_assert(std::is_same<decltype(&GetRegistrationInfo), QRX4GetRegistrationInfoFunction>::value,
              "registration export as the host calls it");
static_assert(std::is_same<decltype(&CreateClient), QRX4CreateClientFunction>::value,
              "client export as the host calls it");
