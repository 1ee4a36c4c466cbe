// A stand-in remote-device plug-in: the tests raise and lower its use count
// through these exports, as a real plug-in does when clients come and go.

#include <cstdint>
#include <map>
#include <string>

extern "C" {

__attribute__((visibility("default"))) bool GetRegistrationInfo(uint32_t /*hostVersion*/,
                                                                 std::map<std::string, std::string>& info) {
    info["Name"] = "testnub";
    return true;
}

__attribute__((visibility("default"))) int32_t TestNubAcquire(int32_t* slot) {
    return __atomic_add_fetch(slot, 1, __ATOMIC_SEQ_CST);
}

__attribute__((visibility("default"))) int32_t TestNubRelease(int32_t* slot) {
    return __atomic_sub_fetch(slot, 1, __ATOMIC_SEQ_CST);
}
}
