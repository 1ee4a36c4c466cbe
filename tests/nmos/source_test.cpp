/*
 * Tests what a source takes from its card: grain rate, audio channels, label and version. The
 * card's format is set first, then update() reads it in, and the JSON or the version shows the
 * result. Some tests build a source on a stream of their own through makeSource, while others use
 * the fixture's three sources to see which of them a change reaches.
 */
#include "nmos/source.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "tests/nmos/support/onecard.h"

namespace {

using namespace onecard;

class SourceResource : public OneCardFixture {
protected:
    // The index is both the stream number and the last two digits of the id, padded with a zero so
    // that the id keeps its full length: 4 ends in "04".
    Source* makeSource(ResourceFormat format, int index)
    {
        Source* s = new Source(QStringLiteral("S"), QStringLiteral("5a1e0000-0000-3000-8000-0000000000%1").arg(index, 2, 10, QLatin1Char('0')),
                               format, kDevice, index, 0, &hw);
        // Called once here so that the source has taken in the card's current format before a test
        // reads its JSON.
        s->update();
        return s;
    }
};

struct GrainCase {
    const char* name;
    QRX4VideoFormat format;
    int numerator;
    int denominator;
};
// The rate counts whole frames, so 50 interlaced fields become 25/1. An unknown format gives 0/1,
// with a denominator that stays non-zero.
const GrainCase kGrains[] = {
    {"p23_98", QRX4_FORMAT_1080p23_98, 24000, 1001},
    {"p25", QRX4_FORMAT_1080p25, 25, 1},
    {"i50_is_25_frames", QRX4_FORMAT_1080i50, 25, 1},
    {"p59_94", QRX4_FORMAT_720p59_94, 60000, 1001},
    {"unknown_rate", QRX4_FORMAT_UNKNOWN, 0, 1},
};

class SourceGrainRate : public SourceResource, public ::testing::WithParamInterface<GrainCase> {};

TEST_P(SourceGrainRate, ComesFromTheFrameRate)
{
    // Must come before makeSource, whose update() reads the format.
    hw.setVideoFormat(0, 4, GetParam().format);
    const QJsonObject g = makeSource(ResourceFormat::Video, 4)->toJson(13).value(QStringLiteral("grain_rate")).toObject();
    EXPECT_EQ(GetParam().numerator, g.value(QStringLiteral("numerator")).toInt());
    EXPECT_EQ(GetParam().denominator, g.value(QStringLiteral("denominator")).toInt());
}

INSTANTIATE_TEST_SUITE_P(Nmos, SourceGrainRate, ::testing::ValuesIn(kGrains),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SourceResource, AudioChannelsComeInLeftRightPairs)
{
    // Channels are listed in whole pairs, so an odd one is left out: 3 channels give one pair,
    // "LR", and a single channel gives an empty list.
    const struct {
        int channels;
        const char* symbols;
    } cases[] = {{8, "LRLRLRLR"}, {3, "LR"}, {2, "LR"}, {1, ""}, {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        hw.setAudioFormat(0, 3, c.channels, 0);
        Source* s = makeSource(ResourceFormat::Audio, 3);
        QString symbols;
        for (const QJsonValue& ch : s->toJson(12).value(QStringLiteral("channels")).toArray())
            symbols += ch.toObject().value(QStringLiteral("symbol")).toString();
        EXPECT_EQ(QString::fromLatin1(c.symbols), symbols);
        // The next round builds a source with the same id again, so this one has to be gone first.
        Resource::deleteAll();
    }
}

TEST_F(SourceResource, ChannelCountChangeRenewsTheAudioSource)
{
    hw.setAudioFormat(0, 2, 16, 0);
    hw.setTimeNs(5000000000ull);
    // The channel count alone makes the source report a change, and the version follows the clock:
    // 5000000000 ns gives "5:0".
    EXPECT_TRUE(audioSource->update());
    EXPECT_EQ(QStringLiteral("5:0"), audioSource->getVersion());
    EXPECT_EQ(16, audioSource->toJson(12).value(QStringLiteral("channels")).toArray().size());
}

TEST_F(SourceResource, AudioAndAncSourcesSeeTheVideoFormatOfTheirStreamNumber)
{
    // The audio source is stream 2, the anc source stream 1.
    hw.setVideoFormat(0, 2, QRX4_FORMAT_1080p25);
    EXPECT_TRUE(audioSource->update());
    // The change was on stream 2, so the source on stream 1 must stay as it was.
    EXPECT_FALSE(ancSource->update());
    hw.setVideoFormat(0, 1, QRX4_FORMAT_1080p25);
    EXPECT_TRUE(ancSource->update());
    // The video source is on stream 1 too. It still reports the change after the ancillary source
    // has done so, because one source's update() does not use it up for another.
    EXPECT_TRUE(videoSource->update());
}

TEST_F(SourceResource, LabelsUseTheKindWordWithAHyphen)
{
    EXPECT_EQ(QStringLiteral("OVRAIP-1A2B3C-Src-Video1"), videoSource->getLabel());
    EXPECT_EQ(QStringLiteral("OVRAIP-1A2B3C-Src-Audio2"), audioSource->getLabel());
    EXPECT_EQ(QStringLiteral("OVRAIP-1A2B3C-Src-AncData1"), ancSource->getLabel());
}

}  // namespace
