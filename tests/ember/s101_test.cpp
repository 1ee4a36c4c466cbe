/*
 * Tests S101 framing in both directions on hex text. The decoder takes one byte at a time and
 * hands each finished message to a callback, which gathers it as text for comparison. Messages
 * come out without frame bytes, escapes or CRC, while a damaged frame yields nothing and must not
 * harm the next. The encoder tests pin exact bytes and feed the result back through the same
 * decoder.
 */
#include "ember/s101decoder.h"

#include <gtest/gtest.h>

#include "ember/s101encoder.h"
#include "tests/ember/support/glowtext.h"

using glowtext::hex;
using glowtext::unhex;

namespace {

struct Collected {
    std::vector<std::string> messages;
    // Static, so that it can be passed as a plain function pointer; the context must point to a
    // Collected. The bytes are copied into text at once, so nothing refers to the decoder's range
    // after the call.
    static void add(const uint8_t* first, const uint8_t* last, void* context)
    {
        static_cast<Collected*>(context)->messages.push_back(hex(std::vector<uint8_t>(first, last)));
    }
};

// Feeds `chunks` one after the other into one decoder.
std::vector<std::string> decode(const std::vector<std::string>& chunks)
{
    // Shared by all the chunks, so a frame cut at any point between two reads has to be resumed
    // from the decoder's own state.
    S101Decoder decoder;
    Collected c;
    for (const std::string& chunk : chunks) {
        for (uint8_t b : unhex(chunk))
            decoder.read(b, &Collected::add, &c);
    }
    return c.messages;
}

struct DecodeCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> want;
};

// An escaping frame runs from FE to FF and ends in a two-byte CRC; FD marks a byte sent with bit
// 0x20 flipped, so FD DC stands for FC. A length frame is F8, the number of length bytes, the
// length with its high byte first, then raw data: F8 02 00 02 AA BB carries two bytes. It has no
// CRC, and FE or FF inside it is data. An empty string in the wanted list is one empty message,
// which differs from no message.
const DecodeCase kDecodeCases[] = {
    {"keep_alive_request", {"FE 00 0E 01 01 94 E4 FF"}, {"00 0E 01 01"}},
    {"bad_crc_dropped_next_decoded", {"FE 00 0E 01 01 95 E4 FF", "FE 00 0E 01 01 94 E4 FF"}, {"00 0E 01 01"}},
    {"end_after_one_byte_dropped", {"FE 00 FF FE 00 0E 01 01 94 E4 FF"}, {"00 0E 01 01"}},
    {"in_three_reads", {"FE 00 0E", "01 01 94", "E4 FF"}, {"00 0E 01 01"}},
    {"two_frames_one_read", {"FE 00 0E 01 01 94 E4 FF FE 00 0E 02 01 FD DC CE FF"}, {"00 0E 01 01", "00 0E 02 01"}},
    {"unfinished_frame_dropped_by_next_begin", {"FE 12 FE 00 0E 01 01 94 E4 FF"}, {"00 0E 01 01"}},
    {"bytes_outside_frames_discarded", {"00 12 FD FF FE 00 0E 01 01 94 E4 FF"}, {"00 0E 01 01"}},
    // The escape applies to the next byte that is not FD, FE or FF.
    {"escape_on_next_data_byte", {"FE 00 0E 02 01 FD FD DC CE FF"}, {"00 0E 02 01"}},
    {"length_frame", {"F8 01 03 AA BB CC"}, {"AA BB CC"}},
    {"length_frame_two_length_bytes", {"F8 02 00 02 AA BB"}, {"AA BB"}},
    {"length_frame_no_length_bytes", {"F8 00"}, {""}},
    {"length_frame_zero_length", {"F8 01 00"}, {""}},
    {"length_frame_count_high_bits_ignored", {"F8 09 02 AA BB"}, {"AA BB"}},
    {"length_frame_bytes_unescaped", {"F8 01 02 FE FF", "FE 00 0E 01 01 94 E4 FF"}, {"FE FF", "00 0E 01 01"}},
    {"length_frame_in_pieces", {"F8 01", "03 AA", "BB", "CC"}, {"AA BB CC"}},
};

class S101Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(S101Decode, YieldsTheMessages)
{
    EXPECT_EQ(GetParam().want, decode(GetParam().chunks));
}

INSTANTIATE_TEST_SUITE_P(Ember, S101Decode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(S101Crc, IsX25)
{
    // The catalogue check value of CRC-16/X-25 over "123456789".
    uint16_t crc = 0xFFFF;
    for (char c : std::string("123456789"))
        crc = s101::crcStep(crc, uint8_t(c));
    // The complement is computed as an int, whose upper bits would spoil the comparison without
    // the cast back to 16 bits.
    EXPECT_EQ(0x906E, uint16_t(~crc));
}

TEST(S101Decode, EscapedBytesDecodeAndRawF9Stays)
{
    // The encoder escapes FE and F9; a peer may send F9 raw.
    S101Encoder e;
    for (uint8_t b : unhex("00 FE F9 07"))
        e.append(b);
    e.finish();
    std::string frame = hex(e.frame());
    EXPECT_NE(std::string::npos, frame.find("FD DE FD D9"));
    EXPECT_EQ(std::vector<std::string>{"00 FE F9 07"}, decode({frame}));
    // The same frame with F9 sent raw still carries F9.
    frame.replace(frame.find("FD D9"), 5, "F9");
    EXPECT_EQ(std::vector<std::string>{"00 FE F9 07"}, decode({frame}));
}

struct EncodeCase {
    const char* name;
    std::string payload;
    std::string wantInFrame;
};

// Escaping starts at F8. In the F7 case the 02 is the last header byte, so finding "02 F7" shows
// that no FD came between header and payload.
const EncodeCase kEncodeCases[] = {
    {"fe_escaped", "FE", "FD DE"},
    {"f8_escaped", "F8", "FD D8"},
    {"fd_escaped", "FD", "FD DD"},
    {"f7_plain", "F7", "02 F7"},
};

class S101Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(S101Encode, EscapesAndRoundTrips)
{
    const std::vector<uint8_t> frame = S101Encoder::emberPacket(unhex(GetParam().payload));
    const std::string text = hex(frame);
    // Position 0 means the frame starts with this text: FE, then slot 00, type 0E, command 00,
    // version 01, flags C0, DTD 01 and a count of 02 for the application bytes 32 02. The payload
    // follows directly.
    EXPECT_EQ(0u, text.find("FE 00 0E 00 01 C0 01 02 32 02 ")) << text;
    EXPECT_NE(std::string::npos, text.find(GetParam().wantInFrame)) << text;
    EXPECT_EQ(std::vector<std::string>{"00 0E 00 01 C0 01 02 32 02 " + hex(unhex(GetParam().payload))},
              decode({text}));
}

INSTANTIATE_TEST_SUITE_P(Ember, S101Encode, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(S101Encode, KeepAliveResponseBytes)
{
    // The CRC bytes are FC CE, and FC lies in the escaped range, so this fixed frame also covers
    // escaping within the CRC.
    EXPECT_EQ("FE 00 0E 02 01 FD DC CE FF", hex(S101Encoder::keepAliveResponse()));
}

TEST(S101Encode, FinishTwiceAddsNothing)
{
    S101Encoder e;
    e.append(0x00);
    e.finish();
    const auto once = e.frame();
    // A second finish must not append another CRC and end byte, which would corrupt a frame
    // already complete.
    e.finish();
    EXPECT_EQ(once, e.frame());
}

// A frame past the bound is dropped whole; the next one still decodes.
TEST(S101Bound, OversizedFramesDroppedNextDecoded)
{
    struct Oversized {
        const char* name;
        std::vector<uint8_t> head;
        size_t fill;
    };
    // With two bytes taken off for the CRC, the escaping frame still exceeds the bound by one.
    const size_t over = s101::kMaxFrameBytes + 3;
    // A length frame that announces more than the bound, and an escaping
    // frame that goes on past it.
    const Oversized cases[] = {
        {"length", {0xF8, 0x04, uint8_t(over >> 24), uint8_t(over >> 16), uint8_t(over >> 8), uint8_t(over)}, over},
        {"escaping", {0xFE}, over},
    };
    for (const Oversized& c : cases) {
        SCOPED_TRACE(c.name);
        S101Decoder decoder;
        Collected got;
        for (uint8_t b : c.head)
            decoder.read(b, &Collected::add, &got);
        // The length case gets exactly as many bytes as it announced, so the decoder can count the
        // dropped frame to its end. 11 needs no escape, so each byte counts once in the other case
        // too.
        for (size_t i = 0; i < c.fill; ++i)
            decoder.read(0x11, &Collected::add, &got);
        // Only the escaping frame needs an end byte; a length frame ends by its count.
        if (c.head[0] == 0xFE)
            decoder.read(0xFF, &Collected::add, &got);
        // Checked before the good frame is sent, since a decoder still dropping would swallow it.
        // The single message at the end also shows that no part of the oversized frame was
        // delivered.
        EXPECT_EQ(S101Decoder::Idle, decoder.state());
        for (uint8_t b : unhex("FE 00 0E 01 01 94 E4 FF"))
            decoder.read(b, &Collected::add, &got);
        EXPECT_EQ(std::vector<std::string>{"00 0E 01 01"}, got.messages);
    }
}

}  // namespace
