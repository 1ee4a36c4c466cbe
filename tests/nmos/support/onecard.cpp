/*
 * Describes a fake card, creates the NMOS resources that belong to it and holds the JSON text
 * expected for each of them. SetUp() fills in the card first, because build() reads the
 * description and the interfaces from it while creating the objects; updateAll() then moves the
 * clock on and updates them. The ids, labels, formats and version in the golden table repeat
 * values set in these methods, so a change on one side needs the matching change on the other.
 */
#include "tests/nmos/support/onecard.h"

#include "nmos/device.h"
#include "nmos/flow.h"
#include "nmos/node.h"
#include "nmos/receiver.h"
#include "nmos/sender.h"
#include "nmos/source.h"

// Macros rather than constants, because the golden texts are put together from adjacent string
// literals, which a const char* cannot join. The pointers in the onecard namespace come from the
// same macros, so the objects and the expected JSON share one spelling of each id.
#define N_ID "559d549a-37a2-3b0f-803a-bb31f63403c4"
#define D_ID "b763b789-baf8-3fd5-be04-90a6d25bf698"
#define TV_ID "7cf39a80-1db3-311d-93a6-2321078cfc10"
#define SV_ID "5a1e0000-0000-3000-8000-000000000001"
#define FV_ID "f10e0000-0000-3000-8000-000000000001"
#define SA_ID "5a1e0000-0000-3000-8000-000000000002"
#define FA_ID "f10e0000-0000-3000-8000-000000000002"
#define TA_ID "7e000000-0000-3000-8000-000000000002"
#define SN_ID "5a1e0000-0000-3000-8000-000000000003"
#define FN_ID "f10e0000-0000-3000-8000-000000000003"
#define RV_ID "7ec00000-0000-3000-8000-000000000001"
#define RN_ID "7ec00000-0000-3000-8000-000000000003"
// Seconds and nanoseconds of the time updateAll() sets: 1500000000 ns is 1 s and 500000000 ns. It
// ends every golden object, since "version" sorts last among the keys, and therefore carries no
// comma.
#define VERSION "\"version\":\"1:500000000\""
// Brings its own trailing comma, so another member has to follow it. With the keys sorted, "tags"
// comes ahead of "transport", "type" and "version".
#define BASE_TAIL "\"tags\":{},"
// The expected audio source repeats the LEFT and RIGHT pair four times, for the 8 channels given
// to setAudioFormat().
#define LEFT "{\"label\":\"Left audio source channel\",\"symbol\":\"L\"}"
#define RIGHT "{\"label\":\"Right audio source channel\",\"symbol\":\"R\"}"

namespace onecard {
// The extern declarations in the header give these pointers external linkage, which a const at
// namespace scope lacks by default. They are initialised from literals, so static initialisers in
// other files can already read them.
const char* const kNode = N_ID;
const char* const kDevice = D_ID;
const char* const kVideoSender = TV_ID;
const char* const kVideoSource = SV_ID;
const char* const kVideoFlow = FV_ID;
const char* const kAudioSource = SA_ID;
const char* const kAudioFlow = FA_ID;
const char* const kAudioSender = TA_ID;
const char* const kAncSource = SN_ID;
const char* const kAncFlow = FN_ID;
const char* const kVideoReceiver = RV_ID;
const char* const kAncReceiver = RN_ID;

// apiVersion 0: the same text for 1.2 and 1.3.
const Golden kGoldens[] = {
    {"node_v12", N_ID, 12, "node.json",
     "{\"api\":{\"endpoints\":[{\"host\":\"192.168.10.20\",\"port\":4003,\"protocol\":\"http\"}],"
     "\"versions\":[\"v1.2\",\"v1.3\"]},\"caps\":{},"
     "\"clocks\":[{\"gmid\":\"00-11-22-ff-fe-33-44-55\",\"locked\":true,\"name\":\"clk0\",\"ref_type\":\"ptp\","
     "\"traceable\":true,\"version\":\"IEEE1588-2008\"}],"
     "\"description\":\"VYX NMOS Node\",\"hostname\":\"host1\",\"href\":\"http://192.168.10.20:4003\","
     "\"id\":\"" N_ID "\","
     "\"interfaces\":[{\"chassis_id\":\"00-0c-17-aa-00-01\",\"name\":\"eth0\",\"port_id\":\"00-0c-17-aa-00-01\"},"
     "{\"chassis_id\":\"00-0c-17-aa-00-02\",\"name\":\"eth1\",\"port_id\":\"00-0c-17-aa-00-02\"}],"
     "\"label\":\"host1-Node\",\"services\":[]," BASE_TAIL VERSION "}"},
    {"node_v13", N_ID, 13, "node.json",
     "{\"api\":{\"endpoints\":[{\"authorization\":false,\"host\":\"192.168.10.20\",\"port\":4003,"
     "\"protocol\":\"http\"}],\"versions\":[\"v1.2\",\"v1.3\"]},\"caps\":{},"
     "\"clocks\":[{\"gmid\":\"00-11-22-ff-fe-33-44-55\",\"locked\":true,\"name\":\"clk0\",\"ref_type\":\"ptp\","
     "\"traceable\":true,\"version\":\"IEEE1588-2008\"}],"
     "\"description\":\"VYX NMOS Node\",\"hostname\":\"host1\",\"href\":\"http://192.168.10.20:4003\","
     "\"id\":\"" N_ID "\","
     "\"interfaces\":[{\"attached_network_device\":{\"chassis_id\":\"7c-fe-90-00-00-01\","
     "\"port_id\":\"Ethernet1/1\"},\"chassis_id\":\"00-0c-17-aa-00-01\",\"name\":\"eth0\","
     "\"port_id\":\"00-0c-17-aa-00-01\"},"
     "{\"chassis_id\":\"00-0c-17-aa-00-02\",\"name\":\"eth1\",\"port_id\":\"00-0c-17-aa-00-02\"}],"
     "\"label\":\"host1-Node\",\"services\":[]," BASE_TAIL VERSION "}"},
    {"device_v12", D_ID, 12, "device.json",
     "{\"controls\":[{\"href\":\"http://192.168.10.20:4003/x-nmos/connection/v1.0/\","
     "\"type\":\"urn:x-nmos:control:sr-ctrl/v1.0\"},"
     "{\"href\":\"http://192.168.10.20:4003/x-nmos/connection/v1.1/\",\"type\":\"urn:x-nmos:control:sr-ctrl/v1.1\"}],"
     "\"description\":\"VYX OvraIP S2110\",\"flows\":[\"" FV_ID "\",\"" FA_ID "\",\"" FN_ID "\"],"
     "\"id\":\"" D_ID "\",\"label\":\"OVRAIP-1A2B3C-Device1\",\"node_id\":\"" N_ID "\","
     "\"receivers\":[\"" RV_ID "\",\"" RN_ID "\"],\"senders\":[\"" TV_ID "\",\"" TA_ID "\"],"
     "\"sources\":[\"" SV_ID "\",\"" SA_ID "\",\"" SN_ID "\"]," BASE_TAIL
     "\"type\":\"urn:x-nmos:device:pipeline\"," VERSION "}"},
    {"device_v13", D_ID, 13, "device.json",
     "{\"controls\":[{\"authorization\":false,\"href\":\"http://192.168.10.20:4003/x-nmos/connection/v1.0/\","
     "\"type\":\"urn:x-nmos:control:sr-ctrl/v1.0\"},"
     "{\"authorization\":false,\"href\":\"http://192.168.10.20:4003/x-nmos/connection/v1.1/\","
     "\"type\":\"urn:x-nmos:control:sr-ctrl/v1.1\"}],"
     "\"description\":\"VYX OvraIP S2110\",\"flows\":[\"" FV_ID "\",\"" FA_ID "\",\"" FN_ID "\"],"
     "\"id\":\"" D_ID "\",\"label\":\"OVRAIP-1A2B3C-Device1\",\"node_id\":\"" N_ID "\","
     "\"receivers\":[\"" RV_ID "\",\"" RN_ID "\"],\"senders\":[\"" TV_ID "\",\"" TA_ID "\"],"
     "\"sources\":[\"" SV_ID "\",\"" SA_ID "\",\"" SN_ID "\"]," BASE_TAIL
     "\"type\":\"urn:x-nmos:device:pipeline\"," VERSION "}"},
    {"source_video", SV_ID, 0, "source.json",
     "{\"caps\":{},\"clock_name\":\"clk0\",\"description\":\"Video Source\",\"device_id\":\"" D_ID "\","
     "\"format\":\"urn:x-nmos:format:video\",\"grain_rate\":{\"denominator\":1001,\"numerator\":30000},"
     "\"id\":\"" SV_ID "\",\"label\":\"OVRAIP-1A2B3C-Src-Video1\",\"parents\":[]," BASE_TAIL VERSION "}"},
    {"source_audio", SA_ID, 0, "source.json",
     "{\"caps\":{},\"channels\":[" LEFT "," RIGHT "," LEFT "," RIGHT "," LEFT "," RIGHT "," LEFT "," RIGHT "],"
     "\"clock_name\":\"clk0\",\"description\":\"Audio Source\",\"device_id\":\"" D_ID "\","
     "\"format\":\"urn:x-nmos:format:audio\",\"id\":\"" SA_ID "\",\"label\":\"OVRAIP-1A2B3C-Src-Audio2\","
     "\"parents\":[]," BASE_TAIL VERSION "}"},
    {"source_anc", SN_ID, 0, "source.json",
     "{\"caps\":{},\"clock_name\":\"clk0\",\"description\":\"Anc Source\",\"device_id\":\"" D_ID "\","
     "\"format\":\"urn:x-nmos:format:data\",\"id\":\"" SN_ID "\",\"label\":\"OVRAIP-1A2B3C-Src-AncData1\","
     "\"parents\":[]," BASE_TAIL VERSION "}"},
    {"flow_video", FV_ID, 0, "flow_video_raw.json",
     "{\"colorspace\":\"BT709\",\"components\":[{\"bit_depth\":10,\"height\":1080,\"name\":\"Y\",\"width\":1920},"
     "{\"bit_depth\":10,\"height\":1080,\"name\":\"Cb\",\"width\":960},"
     "{\"bit_depth\":10,\"height\":1080,\"name\":\"Cr\",\"width\":960}],"
     "\"description\":\"Video Flow\",\"device_id\":\"" D_ID "\",\"format\":\"urn:x-nmos:format:video\","
     "\"frame_height\":1080,\"frame_width\":1920,\"id\":\"" FV_ID "\",\"interlace_mode\":\"interlaced_tff\","
     "\"label\":\"OVRAIP-1A2B3C-Flow-Video1\",\"media_type\":\"video/raw\",\"parents\":[],"
     "\"source_id\":\"" SV_ID "\"," BASE_TAIL VERSION "}"},
    {"flow_audio", FA_ID, 0, "flow_audio_raw.json",
     "{\"bit_depth\":24,\"description\":\"Audio Flow\",\"device_id\":\"" D_ID "\","
     "\"format\":\"urn:x-nmos:format:audio\",\"id\":\"" FA_ID "\",\"label\":\"OVRAIP-1A2B3C-Flow-Audio2\","
     "\"media_type\":\"audio/L24\",\"parents\":[],\"sample_rate\":{\"numerator\":48000},"
     "\"source_id\":\"" SA_ID "\"," BASE_TAIL VERSION "}"},
    {"flow_anc", FN_ID, 0, "flow_sdianc_data.json",
     "{\"description\":\"Anc Flow\",\"device_id\":\"" D_ID "\",\"format\":\"urn:x-nmos:format:data\","
     "\"id\":\"" FN_ID "\",\"label\":\"OVRAIP-1A2B3C-Flow-AncData1\",\"media_type\":\"video/smpte291\","
     "\"parents\":[],\"source_id\":\"" SN_ID "\"," BASE_TAIL VERSION "}"},
    {"sender_video_dual_path", TV_ID, 0, "sender.json",
     "{\"description\":\"Video Sender\",\"device_id\":\"" D_ID "\",\"flow_id\":\"" FV_ID "\",\"id\":\"" TV_ID "\","
     "\"interface_bindings\":[\"eth1\",\"eth0\"],\"label\":\"OVRAIP-1A2B3C-TxVideo1\","
     "\"manifest_href\":\"http://192.168.10.20:4003/sdp/" TV_ID "\","
     "\"subscription\":{\"active\":false,\"receiver_id\":null}," BASE_TAIL
     "\"transport\":\"urn:x-nmos:transport:rtp.mcast\"," VERSION "}"},
    {"sender_audio_single_path", TA_ID, 0, "sender.json",
     "{\"description\":\"Audio Sender\",\"device_id\":\"" D_ID "\",\"flow_id\":\"" FA_ID "\",\"id\":\"" TA_ID "\","
     "\"interface_bindings\":[\"eth1\"],\"label\":\"OVRAIP-1A2B3C-TxAudio2\","
     "\"manifest_href\":\"http://192.168.10.20:4003/sdp/" TA_ID "\","
     "\"subscription\":{\"active\":false,\"receiver_id\":null}," BASE_TAIL
     "\"transport\":\"urn:x-nmos:transport:rtp.mcast\"," VERSION "}"},
    {"receiver_video", RV_ID, 0, "receiver.json",
     "{\"caps\":{\"media_types\":[\"video/raw\"]},\"description\":\"Video Receiver\",\"device_id\":\"" D_ID "\","
     "\"format\":\"urn:x-nmos:format:video\",\"id\":\"" RV_ID "\",\"interface_bindings\":[\"eth0\"],"
     "\"label\":\"OVRAIP-1A2B3C-RxVideo1\",\"subscription\":{\"active\":false,\"sender_id\":null}," BASE_TAIL
     "\"transport\":\"urn:x-nmos:transport:rtp.mcast\"," VERSION "}"},
    {"receiver_anc_stream3", RN_ID, 0, "receiver.json",
     "{\"caps\":{\"media_types\":[\"video/smpte291\"]},\"description\":\"Anc Receiver\",\"device_id\":\"" D_ID "\","
     "\"format\":\"urn:x-nmos:format:data\",\"id\":\"" RN_ID "\",\"interface_bindings\":[\"eth1\"],"
     "\"label\":\"OVRAIP-1A2B3C-RxAncData3\",\"subscription\":{\"active\":false,\"sender_id\":null}," BASE_TAIL
     "\"transport\":\"urn:x-nmos:transport:rtp.mcast\"," VERSION "}"},
};
// Computed here because the header declares the array without a bound, where sizeof cannot be
// used. The count follows the table when a row is added or removed.
const int kGoldenCount = int(sizeof(kGoldens) / sizeof(kGoldens[0]));

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Golden.
void PrintTo(const Golden& g, std::ostream* os)
{
    *os << g.name;
}
}  // namespace onecard

// The order is fixed: base set-up, card values, build(), updateAll(). A derived fixture that
// changes the card after this has to call updateAll() again for the resources to be updated.
void OneCardFixture::SetUp()
{
    // Has to come first: it empties the process-wide resource list, which would otherwise also
    // drop the objects made below. It also sets the clock to 1 s, so the resources are created at
    // an earlier time than they are updated.
    ResourceFixture::SetUp();
    // The name, address and port return in the goldens, for example in the node's label and href
    // and in each sender's manifest_href. build() passes the host name to Node as a separate
    // literal, so both places have to agree.
    hw.setHostName(QStringLiteral("host1"));
    hw.setHostAddress(QStringLiteral("192.168.10.20"));
    hw.setHttpPort(4003);
    hw.setDeviceCount(1);
    // node_v13 expects attached_network_device for eth0 only, and node_v12 for neither interface,
    // so the two entries cover both outcomes.
    hw.setInterfaces(0, {{"eth0", "00-0c-17-aa-00-01", "7c-fe-90-00-00-01", "Ethernet1/1"},
                         {"eth1", "00-0c-17-aa-00-02", "7c-fe-90-00-00-01", ""}});
    hw.setSfpAddress(0, 0, QStringLiteral("10.10.0.11"));
    hw.setSfpAddress(0, 1, QStringLiteral("10.20.0.11"));
    // Prefix of the expected labels: the device becomes "OVRAIP-1A2B3C-Device1" and the video
    // sender "OVRAIP-1A2B3C-TxVideo1".
    hw.setDeviceLabel(0, QStringLiteral("OVRAIP-1A2B3C"));
    hw.setDeviceDescription(0, QStringLiteral("VYX OvraIP S2110"));
    hw.setPtpGrandmaster(QStringLiteral("00-11-22-ff-fe-33-44-55"));
    // Gives the video goldens their numbers: 59.94 fields a second are 29.97 frames, written as
    // grain rate 30000/1001, with a 1920x1080 interlaced_tff picture and chroma components 960
    // wide.
    hw.setVideoFormat(0, 1, QRX4_FORMAT_1080i59_94);
    // The second argument is the stream number, 2, which the audio objects in build() use as well.
    hw.setAudioFormat(0, 2, 8, 1);
    // Video sender 1 is therefore expected to bind both "eth1" and "eth0", while audio sender 2,
    // which gets no such call, binds "eth1" alone.
    hw.setDualPath(0, 1, true, true);
    build();
    updateAll();
}

// Creates the objects in the order of their references: a source before its flow, a flow before
// its sender. The links are made by id string, not by pointer. The fixture deletes none of them
// itself; Resource::deleteAll() in the base class ends them, so the members must not be used after
// TearDown().
void OneCardFixture::build()
{
    using namespace onecard;
    // Read back from the card, so the text set in SetUp() is what the device goldens show.
    const QString description = hw.getDeviceDescription(0);
    // The interfaces are fetched at this moment and handed to the constructor, which is why
    // setInterfaces() has to run before build().
    node = new Node(QStringLiteral("VYX NMOS Node"), kNode, QStringLiteral("host1"), hw.getInterfaces(0, 0), &hw);
    device = new Device(description, kDevice, kNode, 0, 0, &hw);
    // The 1 after the device id is the stream number; it ends the expected label, "Src-Video1",
    // and is the number the video format was set for.
    videoSource = new Source(QStringLiteral("Video Source"), kVideoSource, ResourceFormat::Video, kDevice, 1, 0, &hw);
    videoFlow = new Flow(QStringLiteral("Video Flow"), kVideoFlow, ResourceFormat::Video, kDevice, kVideoSource, 1,
                         0, &hw);
    // Takes the flow's id, not the source's: the sender golden has it as flow_id, and the source
    // is reached through the flow's source_id.
    videoSender = new Sender(QStringLiteral("Video Sender"), kVideoSender, ResourceFormat::Video, kDevice,
                             kVideoFlow, 1, 0, &hw);
    // Stream number 2 here and in the two audio objects below, so the labels end in "Audio2" and
    // show a number that differs from the video's.
    audioSource = new Source(QStringLiteral("Audio Source"), kAudioSource, ResourceFormat::Audio, kDevice, 2, 0, &hw);
    audioFlow = new Flow(QStringLiteral("Audio Flow"), kAudioFlow, ResourceFormat::Audio, kDevice, kAudioSource, 2,
                         0, &hw);
    audioSender = new Sender(QStringLiteral("Audio Sender"), kAudioSender, ResourceFormat::Audio, kDevice,
                             kAudioFlow, 2, 0, &hw);
    // There is an anc source and an anc flow but no anc sender, so the device goldens list three
    // sources and three flows against two senders.
    ancSource = new Source(QStringLiteral("Anc Source"), kAncSource, ResourceFormat::Anc, kDevice, 1, 0, &hw);
    ancFlow = new Flow(QStringLiteral("Anc Flow"), kAncFlow, ResourceFormat::Anc, kDevice, kAncSource, 1, 0, &hw);
    videoReceiver = new Receiver(QStringLiteral("Video Receiver"), kVideoReceiver, ResourceFormat::Video, kDevice, 1,
                                 0, &hw);
    // Stream 3, with no anc receivers 1 and 2 beside it: the expected label ends in "RxAncData3"
    // and the binding is "eth1", where video receiver 1 has "eth0".
    ancReceiver = new Receiver(QStringLiteral("Anc Receiver"), kAncReceiver, ResourceFormat::Anc, kDevice, 3, 0, &hw);
}

// Sets the same time on every call, so a test that needs a newer version has to move the clock and
// update the resources itself.
void OneCardFixture::updateAll()
{
    // Set before the loop so that the updates see it. It lies half a second after the time of
    // creation, which lets the goldens tell an updated version, "1:500000000", from the "1:0" of
    // the base fixture.
    hw.setTimeNs(1500000000ull);
    for (Resource* r : Resource::listByChannel(0))
        r->update();
}
