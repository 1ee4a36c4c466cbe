#pragma once

#include <QString>

#include <ostream>

#include "tests/nmos/support/resourcefixture.h"

class Node;
class Device;
class Source;
class Flow;
class Sender;
class Receiver;

// Card 0 of host "host1" as the node controller would build it, then updated
// once at TAI 1.5 s: a dual-path video sender 1, a single-path audio sender
// 1 (8 channels), an anc source and flow 1, a video receiver 1 and an anc
// receiver 3.
class OneCardFixture : public ResourceFixture {
protected:
    void SetUp() override;
    void build();
    void updateAll();

    Node* node = nullptr;
    Device* device = nullptr;
    Source* videoSource = nullptr;
    Flow* videoFlow = nullptr;
    Sender* videoSender = nullptr;
    Source* audioSource = nullptr;
    Flow* audioFlow = nullptr;
    Sender* audioSender = nullptr;
    Source* ancSource = nullptr;
    Flow* ancFlow = nullptr;
    Receiver* videoReceiver = nullptr;
    Receiver* ancReceiver = nullptr;
};

// Ids of the fixture: the first three are host1's name-based ids.
namespace onecard {
extern const char* const kNode;
extern const char* const kDevice;
extern const char* const kVideoSender;
extern const char* const kVideoSource;
extern const char* const kVideoFlow;
extern const char* const kAudioSource;
extern const char* const kAudioFlow;
extern const char* const kAudioSender;
extern const char* const kAncSource;
extern const char* const kAncFlow;
extern const char* const kVideoReceiver;
extern const char* const kAncReceiver;

struct Golden {
    const char* name;
    const char* id;
    int apiVersion;
    const char* schema;  // file under tests/nmos/schemas
    const char* json;    // compact, keys sorted
};
// Test names instead of raw bytes in failure reports.
void PrintTo(const Golden& g, std::ostream* os);
extern const Golden kGoldens[];
extern const int kGoldenCount;
}  // namespace onecard
