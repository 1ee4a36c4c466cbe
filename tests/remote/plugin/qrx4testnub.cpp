// A stand-in remote-device plug-in. Its clients count themselves in the
// host's slot and log the calls they get; the extra exports let the tests
// move the count directly and read that log. Its registration details come
// from "<stem>.reg" beside the library (key, tab, value lines), so each copy
// of it can register as a test needs.
//
// A client answers what its specifier's query gives it: "boardid" (register
// 50), "interrupts" (the types whose wait succeeds, "3.5"), "bool" and
// "numeric" (answered features, "26_1.2000_0x80000000") and "items"
// (answered supported-item kinds, "6_1-2-3.16_"). The query is URL-decoded
// before it gets here, so only unreserved characters separate. Everything
// else it refuses, after scribbling over the caller's out value, as a
// careless client may.
//
// Built twice more: needing a companion library that it finds through its
// $ORIGIN run path, and as a library nobody signed, which a test must never
// find loaded.

#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"

#ifdef QRX4_TEST_NUB_COMPANION
#include "qrx4testcompanion.h"
#endif

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <fstream>
#include <ostream>
#include <vector>

namespace {

std::vector<std::string> gCalls;

// "k_v.k_v" into a map; a missing value is empty.
std::map<uint32_t, std::string> Pairs(const std::string& text) {
    std::map<uint32_t, std::string> out;
    std::istringstream list(text);
    std::string item;
    while (std::getline(list, item, '.')) {
        const size_t colon = item.find('_');
        out[uint32_t(std::strtoul(item.substr(0, colon).c_str(), nullptr, 0))] =
            colon == std::string::npos ? std::string() : item.substr(colon + 1);
    }
    return out;
}

std::string Call(const char* name, uint32_t a) { return std::string(name) + " " + std::to_string(a); }

bool ReadRegistration(ParamMap& outInfo) {
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&ReadRegistration), &self) == 0 || !self.dli_fname)
        return false;
    std::string path = self.dli_fname;
    // Loaded through a descriptor, the name is that descriptor's link.
    if (path.compare(0, 14, "/proc/self/fd/") == 0) {
        char target[4096];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return false;
        path.assign(target, size_t(n));
    }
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
        mInterrupts = Pairs(Param("interrupts"));
        mBool = Pairs(Param("bool"));
        mNumeric = Pairs(Param("numeric"));
        mItems = Pairs(Param("items"));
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
    bool WaitForInterrupt(uint32_t interruptType, uint32_t timeoutMs) override {
        gCalls.push_back(Call("WaitForInterrupt", interruptType) + " " + std::to_string(timeoutMs));
        return mInterrupts.count(interruptType) != 0;
    }
    bool DmaTransfer(uint32_t, bool, uint32_t, QRX4ByteBuffer&, uint32_t, uint32_t, uint32_t, uint32_t, bool) override {
        return false;
    }
    bool QRX4Message(void*) override { return false; }
    bool GetBoolFeature(uint32_t feature, uint32_t& outFlag) override {
        gCalls.push_back(Call("GetBoolFeature", feature));
        return Answer(mBool, feature, outFlag);
    }
    bool GetNumericFeature(uint32_t feature, uint32_t& outValue) override {
        gCalls.push_back(Call("GetNumericFeature", feature));
        return Answer(mNumeric, feature, outValue);
    }
    bool GetSupportedItems(uint32_t kind, std::set<uint32_t>& outItems) override {
        gCalls.push_back(Call("GetSupportedItems", kind));
        const auto found = mItems.find(kind);
        if (found == mItems.end()) {
            outItems.insert(0xBAD);
            return false;
        }
        std::istringstream list(found->second);
        std::string value;
        while (std::getline(list, value, '-'))
            outItems.insert(uint32_t(std::strtoul(value.c_str(), nullptr, 0)));
        return true;
    }

private:
    std::string Param(const char* key) const {
        const auto found = mParams.find(key);
        return found == mParams.end() ? std::string() : found->second;
    }
    static bool Answer(const std::map<uint32_t, std::string>& answers, uint32_t key, uint32_t& outValue) {
        const auto found = answers.find(key);
        if (found == answers.end()) {
            outValue = 0xDEAD;
            return false;
        }
        outValue = uint32_t(std::strtoul(found->second.c_str(), nullptr, 0));
        return true;
    }

    int32_t* mSlot;
    ParamMap mParams;
    uint32_t mBoardId;
    std::map<uint32_t, std::string> mInterrupts, mBool, mNumeric, mItems;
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

#ifdef QRX4_TEST_NUB_COMPANION
__attribute__((visibility("default"))) const char* TestNubCompanionWord() {
    return QRX4TestCompanionWord();
}
#endif

#ifdef QRX4_TEST_NUB_UNSIGNED
__attribute__((visibility("default"))) int TestNubUnsigned() {
    return 1;
}
#endif

// The calls this copy's clients got, oldest first.
__attribute__((visibility("default"))) std::vector<std::string>* TestNubCalls() {
    return &gCalls;
}
}

static_assert(std::is_same<decltype(&GetRegistrationInfo), QRX4GetRegistrationInfoFunction>::value,
              "registration export as the host calls it");
static_assert(std::is_same<decltype(&CreateClient), QRX4CreateClientFunction>::value,
              "client export as the host calls it");
