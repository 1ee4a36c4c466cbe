#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class FakeHW;
class HWInterface;

// The fake card of the API tests, with the few settings they change. Makes
// sure a QCoreApplication exists (the node's queued calls need one).
class WebApiTestEnv {
public:
    WebApiTestEnv();
    ~WebApiTestEnv();

    HWInterface* hw();
    FakeHW* fake() { return fake_.get(); }

    void setTimeNs(uint64_t ns);
    void setLeg(int card, int stream, int format, int leg, const char* sourceIp, const char* sourcePort,
                const char* destinationIp, const char* destinationPort, bool enabled);
    // The card port address of a leg; the fake keeps one per card and leg.
    void setSfpAddress(int card, int format, int stream, int leg, const char* address);
    void setAudioChannels(int card, int stream, int channels);
    void setVideoFormat(int card, int stream, int format);
    // Audio and video formats of card 0 stream 1 back to zero.
    void resetCard();

private:
    std::unique_ptr<FakeHW> fake_;
};
